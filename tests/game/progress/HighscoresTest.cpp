// Highscores: the lists that finished games fill (five best, the older of equal scores first,
// sharing the game's statistics), the HIGHSCORES element read and written back, and the
// player's style choice kept in it.
//
// [SECTION] Fixture
// [SECTION] Finished games
// [SECTION] The HIGHSCORES element

#include "game/progress/HighscoreEintrag.h"

#include "tests/engine/core/LogCapture.h"

#include "engine/core/Text.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "game/progress/ProfilManager.h"
#include "game/progress/SolVariant.h"
#include "game/progress/SolitaireManager.h"
#include "game/progress/StatistikManager.h"
#include "game/table/Kartenmanager.h"
#include "game/table/Kartenset.h"
#include "game/table/StyleManager.h"
#include "tests/game/table/TableTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <limits>
#include <filesystem>
#include <string>
#include <vector>

using namespace Solitaire;
using Lanthorn::toNarrow;
using Lanthorn::XMLNode;
namespace fs = std::filesystem;

namespace {

// [SECTION] Fixture

// A variant element of that name playing the shipped Pyramid.
std::wstring pyramidVariant(const std::wstring& name)
{
    // finishGame() really starts the variant, so FILE must name a level that exists; the shipped
    // one is found from the source folder.
    const std::string file = (fs::path(QUINDLE_SOURCE_DIR) / "data" / "Level" / "Pyramid.sol").string();
    return L"<VARIANTE NAME=\"" + name + L"\" FILE=\"" + Lanthorn::fromOsPath(file) + L"\" PREVIEW_FILE=\"\"/>";
}

// A clean table with the card sets "K" and "SAVED", a catalogue "K/G" of the Pyramid variants
// "V" and "W", and the active profile "Anna".
class HighscoresTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        startCleanTable(L"<STYLES><STYLE NAME=\"S\"/><GAMESTYLE NAME=\"G\"/></STYLES>",
                        L"<KARTENSET NAME=\"K\" DEFAULT_SIZE=\"88 128\"/>");
        XMLNode set = parseTableText(L"<KARTENSET NAME=\"SAVED\" DEFAULT_SIZE=\"88 128\"/>");
        // The style manager keeps a reference of its own, so the one made by new is given back
        // right after the set is added. SAVED stays listed through the manager alone.
        auto* saved = new Kartenset(set);
        StyleManager::getInstance()->addKartenset(saved);
        saved->release();
        // The selection starts away from SAVED, so a test that later finds SAVED listed knows that
        // loading the highscores put it there.
        StyleManager::getInstance()->selectKartensetSet(L"DEFAULT");

        // Both variants play the same level file and differ only in name. Lists that stay apart
        // are therefore kept by variant and not by file.
        XMLNode root = parseTableText(L"<C><KATEGORIE NAME=\"K\"><GAME NAME=\"G\">" + pyramidVariant(L"V") + pyramidVariant(L"W") +
                                      L"</GAME></KATEGORIE></C>");
        catalogue.load(root);
        // The first profile added to an empty list becomes active, which is why entries get the
        // name Anna. The list takes over the reference made by new, so nothing is released here,
        // unlike the card set above.
        ProfilManager::getInstance()->addProfil(new Profil(L"Anna"));
    }

    void TearDown() override
    {
        // The catalogue's statistics are ended while the profile and the table still exist; only
        // then are those taken down.
        catalogue.endStatistik(false);
        ProfilManager* profiles = ProfilManager::getInstance();
        profiles->setActiveProfil(nullptr);
        profiles->removeProfil(profiles->findProfil(L"Anna"));
        Kartenmanager::destroyInstance();
        StyleManager::destroyInstance();
        // The statistics are a singleton that outlives the fixture. Without the reset the counts
        // of one test would run on into the next.
        StatistikManager::getInstance()->reset();
    }

    // Plays a game of "K/G/<variant>" numbered `gameName` to the score and enters it.
    void finishGame(const std::wstring& variant, float score, const std::wstring& gameName)
    {
        // A failed ASSERT leaves only this helper, not the test that called it. The test then goes
        // on and fails at its list, which lacks the entry.
        ASSERT_TRUE(catalogue.selectVariantByNames(L"K", L"G", variant));
        ASSERT_TRUE(catalogue.startVariant());
        Kartenmanager* table = Kartenmanager::getInstance();
        table->startGame(nullptr, gameName, true, {}, {}, 0.0f);
        // addPoints() adds to what the table already has, so the difference is passed: a game that
        // stands at 5 and should end at 50 gets 45.
        table->addPoints(score - table->getScore());
        // The game is entered before its statistics are ended, because the entry keeps a share of
        // the statistics that are running at that moment.
        catalogue.addHighscore();
        catalogue.endStatistik(true);
    }

    // A variant's list as "score:game number" in order.
    std::string listed(const std::wstring& variant)
    {
        std::string text;
        // Selecting the variant is a side effect that callers use: after listed(L"V") the
        // catalogue's actual variant is V, until another variant is listed or played.
        EXPECT_TRUE(catalogue.selectVariantByNames(L"K", L"G", variant));
        for (const HighscoreEintrag* entry : catalogue.getActualVariant()->highscores)
            text += (text.empty() ? "" : " ") + std::to_string(int(entry->getScore())) + ":" +
                    toNarrow(entry->getGameName());
        return text;
    }

    // Each test has a catalogue of its own instead of the singleton, so every test starts with
    // empty lists.
    SolitaireManager catalogue;
};

// [SECTION] Finished games

TEST_F(HighscoresTest, TheListKeepsTheFiveBestAndTheOlderOfEqualScoresFirst)
{
    // Played as games 1 to 6. Games 2 and 4 tie at 50 and keep their order of play; game 6 with 5
    // points would be sixth and is dropped.
    const float scores[] = {10, 50, 30, 50, 20, 5};
    for (int i = 0; i < 6; ++i)
        finishGame(L"V", scores[i], std::to_wstring(i + 1));
    EXPECT_EQ(listed(L"V"), "50:2 50:4 30:3 20:5 10:1") << "5 did not reach the five best";

    // The list is full and ends with 10:1. The new 10 ties with it, goes behind it as the younger
    // one, and so becomes the sixth.
    finishGame(L"V", 10, L"7");
    EXPECT_EQ(listed(L"V"), "50:2 50:4 30:3 20:5 10:1") << "a new 10 sorts behind the older one and drops out";
    // V is still the actual variant here because listed(L"V") has just selected it. The reference
    // stays with V's entry when W is listed further down.
    const HighscoreEintrag& best = *catalogue.getActualVariant()->highscores.at(0);
    EXPECT_EQ(best.getName(), L"Anna") << "named after the active profile";
    // ASSERT, because the checks below read through this pointer.
    ASSERT_NE(best.getStatistik(), nullptr);
    EXPECT_EQ(best.getStatistik()->won, 1u) << "the entry shares the game's statistics, which count the win";
    EXPECT_EQ(best.getStatistik()->started, 1u);
    EXPECT_EQ(listed(L"W"), "") << "each variant keeps its own list";
}

// Every comparison with NaN is false, so ordering by a plain greater-than would make NaN equal to
// 50 and to -1000 alike. That is no strict weak ordering, and std::stable_sort is undefined
// without one.
TEST_F(HighscoresTest, AScoreThatIsNoNumberRanksBehindEveryOther)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    HighscoreEintrag broken(L"Nan", nan, L"1", nullptr);
    HighscoreEintrag low(L"Low", -1000.0f, L"2", nullptr);
    HighscoreEintrag high(L"High", 50.0f, L"3", nullptr);
    // The broken entry starts in front, so the sort has to move it. The low score is far below
    // zero, so treating NaN as 0 would not pass either. Only pointers are sorted, hence the checks
    // compare addresses.
    std::vector<HighscoreEintrag*> list = {&broken, &high, &low};
    std::stable_sort(list.begin(), list.end(), HighscoreEintrag::ranksBefore);
    EXPECT_EQ(list[0], &high);
    EXPECT_EQ(list[1], &low);
    EXPECT_EQ(list[2], &broken);
    EXPECT_FALSE(HighscoreEintrag::ranksBefore(&broken, &broken)) << "the order stays strict";
}

// [SECTION] The HIGHSCORES element

// Three entries of "V" (one dated by hour and minute only, one with a sixth date number), and
// lists naming no variant of the catalogue.
const wchar_t* const SAVED_LISTS =
    L"<HIGHSCORES SAVED_KS=\"SAVED\">\n"
    L"<VARIANT_HIGHSCORES CAT_NAME=\"K\" GAME_NAME=\"G\" VAR_NAME=\"V\">\n"
    L"<HIGHSCORE NAME=\"Anna\" GAME_NAME=\"4711\" SCORE=\"5120\" DATE=\"14 5 3 11 2025\">"
    L"<STATISTIK NAME=\"STATS\" CLICK=\"5\"/></HIGHSCORE>\n"
    L"<HIGHSCORE NAME=\"Ben\" GAME_NAME=\"12\" SCORE=\"1234567\" DATE=\"9 30\"/>\n"
    L"<HIGHSCORE NAME=\"Carl\" GAME_NAME=\"13\" SCORE=\"5120\" DATE=\"1 2 3 4 2020 99\"/>\n"
    L"</VARIANT_HIGHSCORES>\n"
    L"<VARIANT_HIGHSCORES CAT_NAME=\"K\" GAME_NAME=\"G\" VAR_NAME=\"GONE\"><HIGHSCORE NAME=\"X\"/></VARIANT_HIGHSCORES>\n"
    L"<VARIANT_HIGHSCORES CAT_NAME=\"K\" GAME_NAME=\"G\"><HIGHSCORE NAME=\"Y\"/></VARIANT_HIGHSCORES>\n"
    L"</HIGHSCORES>";

TEST_F(HighscoresTest, ListsReadSortedAndWriteBackWithTheirDatesAndExactScores)
{
    XMLNode highscores = parseTableText(SAVED_LISTS);
    finishGame(L"W", 99, L"1"); // replaced by the file's lists
    // Capturing starts after the game above, so the text holds what loading reports.
    LogCapture log;
    catalogue.loadHighscores(highscores);
    // 5120 occurs twice; 4711 stands before 13 in the file and keeps that place after sorting.
    EXPECT_EQ(listed(L"V"), "1234567:12 5120:4711 5120:13");
    EXPECT_EQ(listed(L"W"), "");
    // The list of GONE is in the seventh row of SAVED_LISTS, counted by its line breaks. Adding a
    // row above it changes the number expected here.
    EXPECT_NE(log.text.find("profile.prf:7:"), std::string::npos) << log.text;
    EXPECT_NE(log.text.find("K/G/GONE"), std::string::npos) << "the list of an unknown variant is named";

    // listed(L"W") left W selected, so V has to be chosen again before its list is taken.
    EXPECT_TRUE(catalogue.selectVariantByNames(L"K", L"G", L"V"));
    const std::vector<HighscoreEintrag*>& list = catalogue.getActualVariant()->highscores;
    const std::time_t now = std::time(nullptr);
    std::tm today{};
    localtime_r(&now, &today);
    struct Date {
        unsigned hour, minute, day, month, year;
        bool operator==(const Date&) const = default;
    };
    // The members follow the order of the numbers in DATE: hour, minute, day, month, year.
    const auto dateOf = [](const HighscoreEintrag* e) {
        return Date{e->getHour(), e->getMinute(), e->getDay(), e->getMonth(), e->getYear()};
    };
    // After sorting, Ben is first. tm_mon counts from 0 and tm_year from 1900, hence the
    // additions.
    EXPECT_TRUE(dateOf(list[0]) == (Date{9, 30, unsigned(today.tm_mday), unsigned(today.tm_mon + 1),
                                         unsigned(today.tm_year + 1900)}))
        << "two numbers set hour and minute; the date stays today's";
    EXPECT_TRUE(dateOf(list[1]) == (Date{14, 5, 3, 11, 2025}));
    EXPECT_TRUE(dateOf(list[2]) == (Date{1, 2, 3, 4, 2020})) << "numbers past the fifth are ignored";
    ASSERT_NE(list[1]->getStatistik(), nullptr);
    EXPECT_EQ(list[1]->getStatistik()->click, 5u);
    EXPECT_EQ(list[0]->getStatistik(), nullptr);

    XMLNode saved(L"HIGHSCORES");
    catalogue.saveHighscores(saved);
    const std::wstring text = Lanthorn::dumpXML(saved);
    // The one child is V's list. W's list was emptied by loading and is not written either.
    EXPECT_EQ(saved.getChildCount(), 1u) << "lists of unknown variants are gone: " << toNarrow(text);
    // 1234567 lies below 2 to the power of 24, so a float holds it exactly, but the usual six
    // significant digits would turn it into 1.23457e+06. The searched text stops after the minute
    // because the rest of Ben's date is today's.
    EXPECT_NE(text.find(L"HIGHSCORE(NAME=\"Ben\", GAME_NAME=\"12\", SCORE=\"1234567\", DATE=\"9 30 "),
              std::wstring::npos)
        << "the score keeps every digit, and an entry without statistics is written without: " << toNarrow(text);
    EXPECT_NE(text.find(L"DATE=\"14 5 3 11 2025\", STATISTIK(NAME=\"STATS\", MOUSE_KM=\"0\", CLICK=\"5\""),
              std::wstring::npos)
        << toNarrow(text);

    // The second round is compared with the first one's output and not with SAVED_LISTS, since the
    // first reading completes Ben's date and drops the lists it cannot place.
    catalogue.loadHighscores(saved);
    XMLNode again(L"HIGHSCORES");
    catalogue.saveHighscores(again);
    EXPECT_EQ(Lanthorn::dumpXML(again), text) << "read and written again, nothing changes";
}

TEST_F(HighscoresTest, TheKeptCardSetComesBackAtStartAndWithTheNextVariant)
{
    XMLNode highscores = parseTableText(SAVED_LISTS);
    StyleManager* styles = StyleManager::getInstance();
    catalogue.loadHighscores(highscores);
    EXPECT_EQ(styles->getListedName(), L"SAVED") << "the player's card set is selected at once";
    EXPECT_TRUE(catalogue.getSavedStyle().hasKartenset);

    // K now stands in for a card set the player did not choose, while SAVED is still the kept
    // choice. Starting a variant must bring SAVED back.
    styles->selectKartensetByName(L"K"); // as an override left it when the program ended
    finishGame(L"V", 1, L"1");            // a variant without a card-set override
    EXPECT_EQ(styles->getListedName(), L"SAVED");
    EXPECT_FALSE(catalogue.getSavedStyle().hasKartenset) << "given back, the choice is no longer kept";

    XMLNode saved(L"HIGHSCORES");
    catalogue.saveHighscores(saved);
    // Once the choice is given back the attribute must be left out, or the next load would select
    // SAVED again over a newer choice.
    EXPECT_EQ(saved.getAttribute(L"SAVED_KS"), nullptr);
}

} // namespace
