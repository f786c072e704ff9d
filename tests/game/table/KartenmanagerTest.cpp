// The card manager: the defaults `reset` restores, the root keys of a variant file, includes
// before and after the file's own piles (nested, missing, and including themselves), templates
// and piles in file order, the dynamic pile positions, the small queries, the game-style
// reactions and the signals, and broken files that load without crash or hang and say what
// they skipped.

#include "game/table/Kartenmanager.h"

#include "game/app/DisplayPositions.h"
#include "game/particles/PartikelManager.h"
#include "game/progress/StatistikManager.h"
#include "game/table/GameStyle.h"
#include "game/table/Karte.h"
#include "game/table/Kartenset.h"
#include "game/table/Kartenstapel.h"
#include "game/table/Style.h"
#include "game/table/StyleManager.h"

#include "engine/core/File.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "tests/engine/core/LogCapture.h"

#include "tests/game/table/TableTestSupport.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

using namespace Solitaire;

namespace {

// [SECTION] Fixture

// A fresh style manager (one style, the game styles "G1" and "G2", one card set), a fresh card
// manager, empty particle and statistics records, and a temporary folder searched for files,
// where a test writes the variant files it includes.
class KartenmanagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // G1 is the game style in use when a test starts. The second one lets tests switch styles
        // and check that the manager follows.
        startCleanTable(L"<STYLES><STYLE NAME=\"S\"/><GAMESTYLE NAME=\"G1\"/><GAMESTYLE NAME=\"G2\"/></STYLES>",
                        L"<KARTENSET NAME=\"K\" DEFAULT_SIZE=\"88 128\"/>");
        // The display positions are process-wide variables that some tests assign, so without this
        // a value from an earlier test would carry over into the next one.
        resetDisplayPositions();
        // The lambda holds a pointer to this fixture, so TearDown has to clear the observer before
        // the fixture object is gone.
        setSoundObserver([this](const std::wstring& name) { m_sounds.push_back(name); });

        // The process id and the test name together give each test its own folder, so test
        // processes running at the same time do not write over each other's variant files.
        m_folder = std::filesystem::temp_directory_path() /
                   ("kartenmanager-test-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A folder left by an aborted run with the same process id would bring old files into the
        // search. Removing a path that does not exist is no error.
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
        // searchFolders returns a reference to a shared list. It is copied here and put back in
        // TearDown, so that the temporary folder does not stay in the list for later tests.
        m_savedSearchFolders = Lanthorn::searchFolders();
        Lanthorn::searchFolders() = {m_folder.wstring()};
    }

    void TearDown() override
    {
        // The observer goes first because it points into this fixture. Both singletons are then
        // destroyed, so the next getInstance builds them anew and no cards, piles or styles reach
        // the next test.
        setSoundObserver(nullptr);
        Kartenmanager::destroyInstance();
        StyleManager::destroyInstance();
        Lanthorn::searchFolders() = m_savedSearchFolders;
        std::filesystem::remove_all(m_folder);
    }

    static Lanthorn::XMLNode parse(const std::wstring& text) { return parseTableText(text); }

    // Fetches the instance on every call instead of keeping a pointer, so it stays right in tests
    // that destroy the manager and go on with a new one.
    static Kartenmanager* km() { return Kartenmanager::getInstance(); }

    // Loads a variant file given as text, as read from the file `name`.
    static void loadText(const std::wstring& text, const std::wstring& name = L"test.sol")
    {
        // There is no reset in here. Tests that load several texts in a row call reset before each
        // one, otherwise keys and piles of the previous text could still be in place. The name
        // matters to tests that look for it in the log.
        Lanthorn::XMLNode root = parse(text);
        km()->load(root, name);
    }

    // Writes a file into the searched folder.
    void writeFile(const std::string& name, const std::string& text)
    {
        // Binary mode writes the bytes as given, without newline translation. The stream closes at
        // the end of the function, so the file is complete before the test loads it.
        std::ofstream out(m_folder / name, std::ios::binary);
        out << text;
    }

    // The names of the piles, in pile order.
    static std::vector<std::wstring> stapelNames()
    {
        std::vector<std::wstring> names;
        for (Kartenstapel* stapel : km()->getStapel())
            names.push_back(stapel->getName());
        return names;
    }

    std::filesystem::path m_folder;
    std::vector<std::wstring> m_savedSearchFolders;
    std::vector<std::wstring> m_sounds;
};

using Names = std::vector<std::wstring>;

// Checks every default that `reset` restores.
void expectDefaults(Kartenmanager& m)
{
    // These checks use EXPECT, not ASSERT, so one run reports all defaults that differ. The
    // variant name and the player points are left out because they outlast a reset.
    EXPECT_EQ(m.getAnzahlKarten(), 52u);
    EXPECT_EQ(m.getKartenFarbe(), FARBE_ALLES);
    EXPECT_EQ(m.getKartenWert(0), WERT_ALLES);
    EXPECT_EQ(m.getKartenWert(1), WERT_ALLES);
    EXPECT_FALSE(m.isAlternateCardCreation());
    EXPECT_EQ(m.getAnzahlSterne(), 0u);
    EXPECT_EQ(m.getSterneTyp(), 0u);
    EXPECT_EQ(m.getAnzNotInGoal(), 0);
    EXPECT_EQ(m.getGlobalMakeKartenVisibleVerh(), 0.0f);
    EXPECT_EQ(m.getGlobalMakeWildcardVerh(), 0.0f);
    EXPECT_EQ(m.getGlobalMakeJokerVerh(), 0.0f);
    EXPECT_TRUE(m.getUseRightMouse());
    EXPECT_TRUE(m.getAutoCheckEnd());
    EXPECT_FALSE(m.getDblClickZielOnly());
    EXPECT_EQ(m.getShowStapelTyp(), STAPELTYP_TABLEAU);
    EXPECT_EQ(m.getRemoveQuellstapelTyp(), STAPELTYP_TABLEAU);
    EXPECT_EQ(m.getRemoveZielstapelName(), L"STAPEL_ABLAGE");
    EXPECT_EQ(m.getShuffleStapelName(), L"STAPEL_ABLAGE");
    EXPECT_EQ(m.getSpecialStapelName(), L"");
    EXPECT_EQ(m.getExtraSpace(), D3DXVECTOR4(0.05f, 0.05f, 0.05f, 0.05f));
    EXPECT_FALSE(m.getNewBorderCalc());
    EXPECT_TRUE(m.isScrollAllowed());
    EXPECT_TRUE(m.getUpdateCamRect());
    EXPECT_TRUE(m.getDynamicStapelPoses().empty());
    EXPECT_EQ(m.getScorePlus(), 1000.0f);
    EXPECT_EQ(m.getDisplayedScorePlus(), 1000.0f);
    EXPECT_EQ(m.getScoreMinus(), 0.0f);
    EXPECT_EQ(m.getScore(), 1000.0f);
    EXPECT_EQ(m.getTime(), 0.0f);
    EXPECT_EQ(m.getExtraCardsFound(), 0u);
    EXPECT_EQ(m.getKartenDone(), 0u);
    EXPECT_EQ(m.getAutoFinishCount(), -1);
    EXPECT_EQ(m.getClickMode(), CLICKMODE_NONE);
    EXPECT_TRUE(m.getWildcards().empty());
    EXPECT_TRUE(m.getJokers().empty());
    EXPECT_TRUE(m.getAllowedKartenUsernames().empty());
    EXPECT_TRUE(m.getAllowedStapelUsernames().empty());
    EXPECT_TRUE(m.getKarten().empty());
    EXPECT_TRUE(m.getStapel().empty());
    EXPECT_TRUE(m.getStapelVorlagen().empty());
    // The card list is empty at this point, yet 52 cards remain: the count follows the configured
    // number of cards and the number done, 52 and 0, not the cards that exist.
    EXPECT_EQ(m.getRemainingKartenCount(), 52u);
    EXPECT_EQ(m.getProgress(), 0.0f);
}

// [SECTION] Defaults and root keys

TEST_F(KartenmanagerTest, AFileWithoutKeysLeavesTheDefaults)
{
    loadText(L"<SOLITAIRE/>");
    expectDefaults(*km());
}

TEST_F(KartenmanagerTest, ResetRestoresTheDefaultsButKeepsTheName)
{
    // Each key gets a value other than its default. That way expectDefaults at the end proves that
    // reset restored it, and a field that reset forgets shows up as a failure.
    loadText(L"<SOLITAIRE NAME=\"Klondike\" KARTEN_FARBE=\"HERZ\" KARTEN_WERT=\"ZAHLEN k7\" "
             L"ANZAHL_KARTEN=\"104\" ANZAHL_STERNE=\"3\" STERNETYP=\"2\" ANZ_NOT_IN_GOAL=\"4\" "
             L"SCORE_START=\"250\" GLOBAL_MAKE_KARTEN_VISIBLE_VERH=\"0.5\" GLOBAL_MAKE_WILDCARD_VERH=\"0.25\" "
             L"GLOBAL_MAKE_JOKER_VERH=\"0.125\" USE_RIGHT_MOUSE=\"0\" REMOVE_ZIELSTAPEL_NAME=\"MUELL\" "
             L"REMOVE_QUELLSTAPEL_TYP=\"RESERVE\" SHOW_STAPEL_TYP=\"VORRAT\" SHUFFLE_STAPEL_NAME=\"MIX\" "
             L"AUTO_CHECK_END=\"0\" SPECIAL_STAPEL=\"SPECIAL\" DBL_CLICK_ZIEL_ONLY=\"1\" "
             L"ALTERNATE_CARD_CREATION=\"1\" EXTRA_SPACE=\"0.1 0.2 0.3 0.4\" NEW_BORDER_CALC=\"1\" "
             L"ALLOW_SCROLL=\"0\" UPDATE_CAM_RECT=\"0\">"
             L"<STAPEL_VORLAGE NAME=\"T\"/><STAPEL NAME=\"A\"/>"
             L"<DYNAMIC_STAPEL_POSES><STAPEL_POS NAME=\"A\"/></DYNAMIC_STAPEL_POSES></SOLITAIRE>");
    Kartenmanager& m = *km();
    EXPECT_EQ(m.getName(), L"Klondike");
    EXPECT_EQ(m.getKartenFarbe(), FARBE_HERZ);
    // Two words fill the two value codes separately. The k numbers count from one, so "k7" is the
    // first k code plus 6.
    EXPECT_EQ(m.getKartenWert(0), WERT_ZAHLEN);
    EXPECT_EQ(m.getKartenWert(1), WERT_K_FIRST + 6);
    EXPECT_EQ(m.getAnzahlKarten(), 104u);
    EXPECT_EQ(m.getAnzahlSterne(), 3u);
    EXPECT_EQ(m.getSterneTyp(), 2u);
    EXPECT_EQ(m.getAnzNotInGoal(), 4);
    // One SCORE_START key sets four values: the score, the player points and the displayed form of
    // both. Without the displayed ones the shown number would differ from the real one right after
    // loading.
    EXPECT_EQ(m.getScorePlus(), 250.0f);
    EXPECT_EQ(m.getDisplayedScorePlus(), 250.0f);
    EXPECT_EQ(m.getPlayerPoints(), 250.0f);
    EXPECT_EQ(m.getDisplayedPlayerPoints(), 250.0f);
    EXPECT_EQ(m.getGlobalMakeKartenVisibleVerh(), 0.5f);
    EXPECT_EQ(m.getGlobalMakeWildcardVerh(), 0.25f);
    EXPECT_EQ(m.getGlobalMakeJokerVerh(), 0.125f);
    EXPECT_FALSE(m.getUseRightMouse());
    EXPECT_EQ(m.getRemoveZielstapelName(), L"MUELL");
    EXPECT_EQ(m.getRemoveQuellstapelTyp(), STAPELTYP_RESERVE);
    EXPECT_EQ(m.getShowStapelTyp(), STAPELTYP_VORRAT);
    EXPECT_EQ(m.getShuffleStapelName(), L"MIX");
    EXPECT_FALSE(m.getAutoCheckEnd());
    EXPECT_EQ(m.getSpecialStapelName(), L"SPECIAL");
    EXPECT_TRUE(m.getDblClickZielOnly());
    EXPECT_TRUE(m.isAlternateCardCreation());
    EXPECT_EQ(m.getExtraSpace(), D3DXVECTOR4(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_TRUE(m.getNewBorderCalc());
    EXPECT_FALSE(m.isScrollAllowed());
    EXPECT_FALSE(m.getUpdateCamRect());
    EXPECT_EQ(m.getStapel().size(), 1u);
    EXPECT_EQ(m.getStapelVorlagen().size(), 1u);
    EXPECT_EQ(m.getDynamicStapelPoses().size(), 1u);

    // The text above has no key for these two lists, so they are filled by hand. The getters
    // return references into the manager, which gives reset something to clear.
    m.getAllowedKartenUsernames().push_back(L"X");
    m.getAllowedStapelUsernames().push_back(L"Y");
    m.reset();
    // The score is back at 1000 here, while the player points below still hold the 250 from
    // SCORE_START. The two part ways at a reset.
    expectDefaults(m);
    EXPECT_EQ(m.getName(), L"Klondike") << "NAME belongs to the variant until the next one is read";
    EXPECT_EQ(m.getPlayerPoints(), 250.0f) << "the player points wait for the next game's start";
}

TEST_F(KartenmanagerTest, ExtraSpaceValuesFillTheRemainingSides)
{
    struct Case {
        const wchar_t* value;
        D3DXVECTOR4 margins;
        bool newBorderCalc;
    };
    // A missing side takes the last number given: "0.1 0.2" becomes 0.1, 0.2, 0.2, 0.2. A fifth
    // number is no margin but the switch for the new border calculation, where 1 turns it on and 0
    // leaves it off. An empty value changes nothing, so the default 0.05 stays on all sides. Tabs,
    // double blanks and blanks at the ends are accepted as separators.
    const Case cases[] = {
        {L"0.1", {0.1f, 0.1f, 0.1f, 0.1f}, false},
        {L"0.1 0.2", {0.1f, 0.2f, 0.2f, 0.2f}, false},
        {L"0.1 0.2 0.3", {0.1f, 0.2f, 0.3f, 0.3f}, false},
        {L"0.1 0.2 0.3 0.4 1", {0.1f, 0.2f, 0.3f, 0.4f}, true},
        {L"  0.1\t0.2  0.3 0.4 0 ", {0.1f, 0.2f, 0.3f, 0.4f}, false},
        {L"", {0.05f, 0.05f, 0.05f, 0.05f}, false},
    };
    for (const Case& c : cases) {
        // The empty row needs this reset: without it, the margins of the row before would still be
        // set and the default could not be seen.
        km()->reset();
        loadText(std::wstring(L"<SOLITAIRE EXTRA_SPACE=\"") + c.value + L"\"/>");
        // Narrowing character by character works because the values are plain ASCII. The trace
        // names the row in a failure message.
        SCOPED_TRACE(std::string("EXTRA_SPACE \"") + std::string(c.value, c.value + wcslen(c.value)) + "\"");
        EXPECT_EQ(km()->getExtraSpace(), c.margins);
        EXPECT_EQ(km()->getNewBorderCalc(), c.newBorderCalc);
    }
}

TEST_F(KartenmanagerTest, NewBorderCalcIsReadAfterExtraSpace)
{
    // NEW_BORDER_CALC stands first in the text and still wins, so the reading order is set by the
    // loader and not by the order of the attributes.
    loadText(L"<SOLITAIRE NEW_BORDER_CALC=\"0\" EXTRA_SPACE=\"0.1 0.1 0.1 0.1 1\"/>");
    EXPECT_FALSE(km()->getNewBorderCalc()) << "the key itself wins over the fifth EXTRA_SPACE value";
}

TEST_F(KartenmanagerTest, CardValueKeyWithOneWordSetsBothCodes)
{
    // With two words, as in "ZAHLEN k7", each code gets its own word. With one word the second
    // code must not stay at its default, which would be WERT_ALLES.
    loadText(L"<SOLITAIRE KARTEN_WERT=\"FIGUREN\"/>");
    EXPECT_EQ(km()->getKartenWert(0), WERT_FIGUREN);
    EXPECT_EQ(km()->getKartenWert(1), WERT_FIGUREN);
}

TEST_F(KartenmanagerTest, GameStyleKeySelectsTheGameStyle)
{
    loadText(L"<SOLITAIRE GAMESTYLE=\"G2\"/>");
    ASSERT_NE(km()->getGameStyle(), nullptr);
    EXPECT_EQ(km()->getGameStyle()->getName(), L"G2");
    // The same object must come from both sides: the key switches the style manager too, rather
    // than giving the card manager a style of its own.
    EXPECT_EQ(km()->getGameStyle(), StyleManager::getInstance()->getGameStyle());
}

TEST_F(KartenmanagerTest, SetUseRightMouseOverridesTheFile)
{
    // The setter has to come after the load, since loading writes the value from the key.
    loadText(L"<SOLITAIRE USE_RIGHT_MOUSE=\"1\"/>");
    km()->setUseRightMouse(false);
    EXPECT_FALSE(km()->getUseRightMouse());
}

// [SECTION] Includes

TEST_F(KartenmanagerTest, IncludedPilesComeBeforeAndAfterTheFilesOwnAndTheOutermostKeysWin)
{
    // Four files set SCORE_START to different numbers, 10, 20, 30 and 500, so the final value
    // tells which file was read last.
    writeFile("before.sol", "<SOLITAIRE SCORE_START=\"10\" ANZAHL_KARTEN=\"104\">"
                            "<KARTEN_FILE FILE=\"nested.sol\"/><STAPEL NAME=\"B\"/></SOLITAIRE>");
    writeFile("nested.sol", "<SOLITAIRE SCORE_START=\"20\" SPECIAL_STAPEL=\"N\"><STAPEL NAME=\"N\"/></SOLITAIRE>");
    writeFile("after.sol", "<SOLITAIRE SCORE_START=\"30\"><STAPEL_VORLAGE NAME=\"TA\"/><STAPEL NAME=\"P\"/>"
                           "<DYNAMIC_STAPEL_POSES><STAPEL_POS NAME=\"FROM_AFTER\"/></DYNAMIC_STAPEL_POSES>"
                           "</SOLITAIRE>");
    // The include tags stand out of reading order here: the POST tag comes before the first pile
    // and the plain include between OWN1 and OWN2. The kind of tag decides the order, not its
    // place in the file.
    loadText(L"<SOLITAIRE SCORE_START=\"500\"><KARTEN_FILE_POST FILE=\"after.sol\"/><STAPEL NAME=\"OWN1\"/>"
             L"<STAPEL_VORLAGE NAME=\"TO\"/><KARTEN_FILE FILE=\"before.sol\"/><STAPEL NAME=\"OWN2\"/>"
             L"<DYNAMIC_STAPEL_POSES><STAPEL_POS NAME=\"OWN\"/></DYNAMIC_STAPEL_POSES></SOLITAIRE>");

    // before.sol is read first and begins with its own include, which gives N and then B. The
    // file's own piles OWN1 and OWN2 follow, and after.sol adds P at the end.
    EXPECT_EQ(stapelNames(), (Names{L"N", L"B", L"OWN1", L"OWN2", L"P"}));
    ASSERT_EQ(km()->getStapelVorlagen().size(), 2u);
    EXPECT_EQ(km()->getStapelVorlagen()[0]->getName(), L"TO");
    EXPECT_EQ(km()->getStapelVorlagen()[1]->getName(), L"TA");
    EXPECT_EQ(km()->getScorePlus(), 500.0f) << "the including file's keys are read last";
    EXPECT_EQ(km()->getAnzahlKarten(), 104u) << "a key only an include sets stays";
    EXPECT_EQ(km()->getSpecialStapelName(), L"N");
    // Piles from includes add up, but the dynamic positions do not: FROM_AFTER is gone although
    // after.sol comes last in the pile order.
    ASSERT_EQ(km()->getDynamicStapelPoses().size(), 1u);
    EXPECT_EQ(km()->getDynamicStapelPoses()[0].name, L"OWN") << "the including file's list replaces the include's";
}

TEST_F(KartenmanagerTest, EachListIsNumberedFromZeroAcrossIncludes)
{
    writeFile("inc.sol", "<SOLITAIRE><STAPEL_VORLAGE NAME=\"T0\"/><STAPEL NAME=\"P0\"/></SOLITAIRE>");
    loadText(L"<SOLITAIRE><KARTEN_FILE FILE=\"inc.sol\"/><STAPEL_VORLAGE NAME=\"T1\"/>"
             L"<STAPEL NAME=\"P1\"/><STAPEL NAME=\"P2\"/></SOLITAIRE>");
    // A pile's index must equal its place in the list. P0 from the include gets 0, and P1 and P2
    // go on with 1 and 2. Templates count on their own, so T0 is 0 and T1 is 1 whatever the number
    // of piles.
    for (unsigned i = 0; i < km()->getStapel().size(); ++i)
        EXPECT_EQ(km()->getStapel()[i]->getIndex(), i);
    for (unsigned i = 0; i < km()->getStapelVorlagen().size(); ++i)
        EXPECT_EQ(km()->getStapelVorlagen()[i]->getIndex(), i);
}

TEST_F(KartenmanagerTest, AnIncludeThatIsMissingOrUnreadableIsSkippedWithALogLine)
{
    writeFile("broken.sol", "this is no property file");
    LogCapture log;
    // Three failing includes in one file: missing.sol was not written, the bare tag names no file,
    // and broken.sol exists but holds no element. The own pile and the own card count must still
    // be read, and the log has to name the including file as well as the include.
    loadText(L"<SOLITAIRE ANZAHL_KARTEN=\"32\"><KARTEN_FILE FILE=\"missing.sol\"/><KARTEN_FILE/>"
             L"<STAPEL NAME=\"A\"/><KARTEN_FILE_POST FILE=\"broken.sol\"/></SOLITAIRE>",
             L"outer.sol");
    EXPECT_EQ(stapelNames(), (Names{L"A"}));
    EXPECT_EQ(km()->getAnzahlKarten(), 32u);
    EXPECT_NE(log.text.find("outer.sol"), std::string::npos) << log.text;
    EXPECT_NE(log.text.find("missing.sol"), std::string::npos) << log.text;
    EXPECT_NE(log.text.find("broken.sol"), std::string::npos) << log.text;
}

TEST_F(KartenmanagerTest, FilesThatIncludeThemselvesAreReadOnce)
{
    // self.sol includes itself; a.sol and b.sol include each other, once before and once after.
    writeFile("self.sol", "<SOLITAIRE><KARTEN_FILE FILE=\"self.sol\"/><STAPEL NAME=\"SELF\"/></SOLITAIRE>");
    writeFile("a.sol", "<SOLITAIRE><KARTEN_FILE FILE=\"b.sol\"/><STAPEL NAME=\"A\"/></SOLITAIRE>");
    // The include is written in capitals while the file on disk is a.sol. It must still not be
    // read a second time, and the log repeats the name as written here.
    writeFile("b.sol", "<SOLITAIRE><STAPEL NAME=\"B\"/><KARTEN_FILE_POST FILE=\"A.SOL\"/></SOLITAIRE>");

    LogCapture log;
    // A refused include does not make the load fail: the outer file was read, so the result is
    // true.
    EXPECT_TRUE(km()->loadFile(L"self.sol"));
    EXPECT_EQ(stapelNames(), (Names{L"SELF"}));
    EXPECT_NE(log.text.find("self.sol"), std::string::npos) << log.text;

    // Empties the pile list, so the next check sees the piles of a.sol and b.sol without SELF.
    km()->reset();
    EXPECT_TRUE(km()->loadFile(L"a.sol"));
    // a.sol first reads b.sol, which adds B. The include back to a.sol is refused because a.sol is
    // still open, and only then does a.sol add its own pile A.
    EXPECT_EQ(stapelNames(), (Names{L"B", L"A"}));
    EXPECT_NE(log.text.find("A.SOL"), std::string::npos) << "the refused include is named: " << log.text;
}

TEST_F(KartenmanagerTest, AFileMayBeIncludedTwiceSideBySide)
{
    // Only an include of a file that is still being read is refused, not a repeated one.
    writeFile("column.sol", "<SOLITAIRE><STAPEL NAME=\"C\"/></SOLITAIRE>");
    // The first include is finished before the second begins, so the file is not open at that
    // moment. Both piles stay, although they share the name C.
    loadText(L"<SOLITAIRE><KARTEN_FILE FILE=\"column.sol\"/><KARTEN_FILE FILE=\"column.sol\"/></SOLITAIRE>");
    EXPECT_EQ(stapelNames(), (Names{L"C", L"C"}));
}

TEST_F(KartenmanagerTest, AnEndlessChainOfIncludesStopsAtTheDepthLimit)
{
    // level0.sol includes level1.sol, which includes level2.sol, ... far past the limit.
    const int levels = Kartenmanager::MAX_INCLUDE_DEPTH + 5;
    for (int i = 0; i < levels; ++i)
        writeFile("level" + std::to_string(i) + ".sol",
                  "<SOLITAIRE><KARTEN_FILE FILE=\"level" + std::to_string(i + 1) + ".sol\"/><STAPEL NAME=\"L" +
                      std::to_string(i) + "\"/></SOLITAIRE>");
    LogCapture log;
    EXPECT_TRUE(km()->loadFile(L"level0.sol"));
    const size_t read = km()->getStapel().size();
    // The range allows one file either way, so the test does not fix whether the outermost file
    // counts as a level. It does fix that reading goes on almost to the limit and then stops.
    EXPECT_GE(read, size_t(Kartenmanager::MAX_INCLUDE_DEPTH - 1));
    EXPECT_LE(read, size_t(Kartenmanager::MAX_INCLUDE_DEPTH + 1));
    // Includes are read before a file's own piles, so the deepest file adds its pile first and
    // level0.sol adds L0 last.
    EXPECT_EQ(km()->getStapel().back()->getName(), L"L0") << "the outer files go on after the skipped include";
    EXPECT_NE(log.text.find("deeper"), std::string::npos) << log.text;
}

TEST_F(KartenmanagerTest, AVariantFileThatCannotBeReadLeavesTheTableEmpty)
{
    writeFile("garbage.sol", "no element here");
    LogCapture log;
    // nowhere.sol does not exist and garbage.sol has no element. Unlike a failing include, a
    // failing outermost file makes loadFile return false.
    EXPECT_FALSE(km()->loadFile(L"nowhere.sol"));
    EXPECT_FALSE(km()->loadFile(L"garbage.sol"));
    EXPECT_TRUE(km()->getStapel().empty());
    // A failed load must not leave half of a variant behind, so the full set of defaults is
    // checked after both attempts.
    expectDefaults(*km());
    EXPECT_NE(log.text.find("nowhere.sol"), std::string::npos) << log.text;
    EXPECT_NE(log.text.find("garbage.sol"), std::string::npos) << log.text;
}

// [SECTION] Piles, templates and lookups

TEST_F(KartenmanagerTest, PilesOfTheSameNameAreKeptAndLookupsFindTheFirst)
{
    loadText(L"<SOLITAIRE><STAPEL_VORLAGE NAME=\"T\" STAPELTYP=\"RESERVE\"/><STAPEL_VORLAGE NAME=\"T\"/>"
             L"<STAPEL NAME=\"X\" STAPELTYP=\"ZELLE\"/><STAPEL NAME=\"X\" STAPELTYP=\"RESERVE\"/>"
             L"<STAPEL NAME=\"Y\"/></SOLITAIRE>");
    ASSERT_EQ(km()->getStapel().size(), 3u);
    // Compares pointers, not names: both piles are called X, so a name check could not tell which
    // of them was found.
    EXPECT_EQ(km()->findStapel(L"X"), km()->getStapel()[0]);
    EXPECT_EQ(km()->findStapel(L"Y"), km()->getStapel()[2]);
    EXPECT_EQ(km()->findStapel(L"x"), nullptr) << "names compare exactly";
    EXPECT_EQ(km()->findStapel(L"T"), nullptr) << "templates are no piles";
    EXPECT_EQ(km()->findStapelVorlage(L"T"), km()->getStapelVorlagen()[0]);
    EXPECT_EQ(km()->findStapelVorlage(L"X"), nullptr);
}

TEST_F(KartenmanagerTest, APileReadsTheTemplateOfItsFile)
{
    // F1 has no STAPELTYP of its own, so the kind checked below can only come from the template.
    loadText(L"<SOLITAIRE><STAPEL_VORLAGE NAME=\"CELL\" STAPELTYP=\"ZELLE\"/>"
             L"<STAPEL NAME=\"F1\" VORLAGE=\"CELL\"/></SOLITAIRE>");
    ASSERT_NE(km()->findStapel(L"F1"), nullptr);
    EXPECT_EQ(km()->findStapel(L"F1")->getStapelTyp(), STAPELTYP_ZELLE);
}

TEST_F(KartenmanagerTest, PilesByKindAndTheJokerAndWildcardPiles)
{
    struct Case {
        const wchar_t* kinds; // STAPELTYP of the piles P0, P1, ...
        int joker;            // index of the joker pile, -1 for none
        int wildcard;         // index of the wildcard pile, -1 for none
    };
    // A pile made for one purpose wins over a WILDCARD_JOKER pile, even if it stands later: in
    // "WILDCARD_JOKER JOKER WILDCARD" the joker pile is 1 and the wildcard pile 2. The combined
    // pile fills in for a purpose that has no pile of its own, as in "WILDCARD WILDCARD_JOKER",
    // where it serves as the joker pile. Of two equal kinds the first is taken.
    const Case cases[] = {
        {L"", -1, -1},
        {L"TABLEAU BASIS", -1, -1},
        {L"WILDCARD_JOKER", 0, 0},
        {L"WILDCARD_JOKER JOKER WILDCARD", 1, 2},
        {L"WILDCARD WILDCARD_JOKER", 1, 0},
        {L"JOKER JOKER", 0, -1},
    };
    for (const Case& c : cases) {
        km()->reset();
        std::wstring text = L"<SOLITAIRE>";
        std::wstring kinds = c.kinds;
        size_t index = 0;
        // Cuts the kinds at the blanks and makes one pile per word. For "TABLEAU BASIS" the first
        // word runs from 0 to 7 and gives P0, the second from 8 to 13 and gives P1; start is then
        // 14 and the loop ends. An empty text gives no pile.
        for (size_t start = 0; start < kinds.size();) {
            size_t end = kinds.find(L' ', start);
            // The last word has no blank after it. Without this, end + 1 would wrap round to 0 and
            // the loop would begin again without end.
            if (end == std::wstring::npos)
                end = kinds.size();
            text += L"<STAPEL NAME=\"P" + std::to_wstring(index++) + L"\" STAPELTYP=\"" +
                    kinds.substr(start, end - start) + L"\"/>";
            start = end + 1;
        }
        loadText(text + L"</SOLITAIRE>");
        SCOPED_TRACE(std::string("kinds \"") + std::string(kinds.begin(), kinds.end()) + "\"");
        const auto& stapel = km()->getStapel();
        // The test for a negative index has to come first, since -1 turned into size_t would index
        // far outside the list.
        EXPECT_EQ(km()->getJokerStapel(), c.joker < 0 ? nullptr : stapel[size_t(c.joker)]);
        EXPECT_EQ(km()->getWildcardStapel(), c.wildcard < 0 ? nullptr : stapel[size_t(c.wildcard)]);
    }

    km()->reset();
    loadText(L"<SOLITAIRE><STAPEL NAME=\"A\" STAPELTYP=\"ZELLE\"/><STAPEL NAME=\"B\"/>"
             L"<STAPEL NAME=\"C\" STAPELTYP=\"ZELLE\"/></SOLITAIRE>");
    const auto& stapel = km()->getStapel();
    // Both ZELLE piles come back in pile order, and B between them is left out. A kind without
    // piles gives an empty list, not a failure.
    EXPECT_EQ(km()->getStapelByTyp(STAPELTYP_ZELLE), (std::vector<Kartenstapel*>{stapel[0], stapel[2]}));
    EXPECT_TRUE(km()->getStapelByTyp(STAPELTYP_JOKER).empty());
}

TEST_F(KartenmanagerTest, FindByUsernameListsAPileOncePerMatchingName)
{
    loadText(L"<SOLITAIRE><STAPEL NAME=\"A\" USERNAME=\"left\"/><STAPEL NAME=\"B\" USERNAME=\"right\"/>"
             L"<STAPEL NAME=\"C\" USERNAME=\"left\"/></SOLITAIRE>");
    const auto& stapel = km()->getStapel();
    // The order is pile by pile, not name by name: A matches "left" twice and is listed twice
    // before C. A name asked for twice is not merged, and an unknown name adds nothing.
    EXPECT_EQ(km()->findStapelByUsername({L"left", L"nobody", L"left"}),
              (std::vector<KartenObjekt*>{stapel[0], stapel[0], stapel[2], stapel[2]}));
    EXPECT_EQ(km()->findStapelByUsername({L"right"}), (std::vector<KartenObjekt*>{stapel[1]}));
    EXPECT_TRUE(km()->findStapelByUsername({}).empty());
}

TEST_F(KartenmanagerTest, FindByUsernameListsPilesBeforeCards)
{
    loadText(L"<SOLITAIRE ANZAHL_KARTEN=\"3\"><STAPEL NAME=\"A\" USERNAME=\"tip\"/></SOLITAIRE>");
    // Loading a file only sets the number of cards. The cards themselves exist after this call.
    km()->createKarten();
    const auto& karten = km()->getKarten();
    ASSERT_EQ(karten.size(), 3u);
    // The names are set on card 2 before card 0, but the result lists card 0 first: it follows the
    // card order, not the order of naming.
    karten[2]->setUserName(L"tip");
    karten[0]->setUserName(L"tip");
    EXPECT_EQ(km()->findStapelByUsername({L"tip"}),
              (std::vector<KartenObjekt*>{km()->getStapel()[0], karten[0], karten[2]}));
}

// [SECTION] Dynamic pile positions

TEST_F(KartenmanagerTest, DynamicPilePositionsTakeTheirDefaultsAndKeys)
{
    // The first STAPEL_POS has no keys and shows the defaults; the second sets each key to
    // something else. The OTHER tag and the whole second list have to be passed over.
    loadText(L"<SOLITAIRE><DYNAMIC_STAPEL_POSES><STAPEL_POS/>"
             L"<STAPEL_POS NAME=\"D\" POSITION_REL=\"0.25 0.75\" RENDER_INDEX=\"0.9\" SCALE=\"0.5\" "
             L"IS_END_SIZE=\"1\" DRAW_IF_LEER=\"0\"/><OTHER/></DYNAMIC_STAPEL_POSES>"
             L"<DYNAMIC_STAPEL_POSES><STAPEL_POS NAME=\"SECOND_LIST\"/></DYNAMIC_STAPEL_POSES></SOLITAIRE>");
    const auto& poses = km()->getDynamicStapelPoses();
    ASSERT_EQ(poses.size(), 2u) << "only the first list, and only its STAPEL_POS children";
    EXPECT_EQ(poses[0].name, L"");
    EXPECT_EQ(poses[0].positionRel, D3DXVECTOR2(0.0f, 0.0f));
    EXPECT_EQ(poses[0].renderIndex, 0.5f);
    EXPECT_EQ(poses[0].scale, 1.0f);
    EXPECT_FALSE(poses[0].isEndSize);
    EXPECT_TRUE(poses[0].drawIfLeer);
    EXPECT_EQ(poses[1].name, L"D");
    EXPECT_EQ(poses[1].positionRel, D3DXVECTOR2(0.25f, 0.75f));
    EXPECT_EQ(poses[1].renderIndex, 0.9f);
    EXPECT_EQ(poses[1].scale, 0.5f);
    EXPECT_TRUE(poses[1].isEndSize);
    EXPECT_FALSE(poses[1].drawIfLeer);
    // The result points into the manager's own list and is no copy, so it should not be kept
    // beyond a reset.
    EXPECT_EQ(km()->findStapelPos(L"D"), &poses[1]);
    EXPECT_EQ(km()->findStapelPos(L"SECOND_LIST"), nullptr);
}

TEST_F(KartenmanagerTest, RelativePositionsDivideByTheThirdAndFourthNumber)
{
    struct Case {
        const wchar_t* value;
        D3DXVECTOR2 position;
        bool logged; // a zero divisor is skipped with a log line
    };
    // The third number divides both coordinates unless a fourth is given for the second: "512 384
    // 1024" gives 0.5 and 384 / 1024 = 0.375, while a fourth number 768 gives 384 / 768 = 0.5. A
    // zero divisor leaves its coordinate undivided. In "1 2 4 0" the second stays 2 and does not
    // fall back to the divisor 4.
    const Case cases[] = {
        {L"512 384 1024 768", {0.5f, 0.5f}, false},
        {L"512 384 1024", {0.5f, 0.375f}, false},
        {L"0.3", {0.3f, 0.0f}, false},
        {L"512 384 0", {512.0f, 384.0f}, true},
        {L"1 2 0 4", {1.0f, 0.5f}, true},
        {L"1 2 4 0", {0.25f, 2.0f}, true},
    };
    for (const Case& c : cases) {
        km()->reset();
        // A new capture for each row, so a message from an earlier row cannot count for this one.
        LogCapture log;
        loadText(std::wstring(L"<SOLITAIRE><DYNAMIC_STAPEL_POSES><STAPEL_POS NAME=\"D\" POSITION_REL=\"") + c.value +
                 L"\"/></DYNAMIC_STAPEL_POSES></SOLITAIRE>");
        SCOPED_TRACE(std::string("POSITION_REL \"") + std::string(c.value, c.value + wcslen(c.value)) + "\"");
        ASSERT_EQ(km()->getDynamicStapelPoses().size(), 1u);
        EXPECT_EQ(km()->getDynamicStapelPoses()[0].positionRel, c.position);
        // Checks both directions: a zero divisor must be logged, and a good value must not be.
        EXPECT_EQ(log.text.find("POSITION_REL") != std::string::npos, c.logged) << log.text;
    }
}

TEST_F(KartenmanagerTest, TheCursorIsOnADynamicPileOnlyOverACardOfItWhileNothingIsHeld)
{
    loadText(L"<SOLITAIRE><STAPEL NAME=\"HAND\"/><STAPEL NAME=\"TABLE\"/>"
             L"<DYNAMIC_STAPEL_POSES><STAPEL_POS NAME=\"HAND\"/></DYNAMIC_STAPEL_POSES></SOLITAIRE>");
    // The test owns this card through the reference it gets from new and gives it back with
    // release at the end. The card is not in the manager's list, so a reset does not remove it.
    Karte* karte = new Karte(WERT_ASS, FARBE_HERZ, 0, 0);
    Kartenmanager& m = *km();
    EXPECT_FALSE(m.isCursorOnDynamicStapel()) << "no card under the cursor";

    m.setKarteUnderCursor(karte);
    EXPECT_FALSE(m.isCursorOnDynamicStapel()) << "the card lies on no pile";
    karte->setStapel(m.findStapel(L"TABLE"), L"TABLE");
    EXPECT_FALSE(m.isCursorOnDynamicStapel());
    karte->setStapel(m.findStapel(L"HAND"), L"HAND");
    EXPECT_TRUE(m.isCursorOnDynamicStapel());
    // The card still lies on HAND and is still under the cursor, so the changed answer comes from
    // the held card alone.
    m.setHeldKarte(karte);
    EXPECT_FALSE(m.isCursorOnDynamicStapel()) << "a card is held";

    m.reset();
    EXPECT_EQ(m.getHeldKarte(), nullptr);
    EXPECT_EQ(m.getKarteUnderCursor(), nullptr);
    // The reset has dropped the piles, so the card's link to HAND is cleared before the card is
    // released.
    karte->setStapel(nullptr, L"");
    karte->release();
}

// [SECTION] Broken files

TEST_F(KartenmanagerTest, HugeCountsAreCappedWithALogLine)
{
    struct Case {
        const wchar_t* attributes;
        unsigned karten;
        unsigned sterne;
        bool logged;
    };
    // A negative number in an unsigned count turns into a huge one, so "-1" ends at the limit like
    // 4000000 does. A capped count leaves the other one alone, as the 7 stars show. 416 passes
    // unchanged and unlogged, and 0 is a valid count that is not replaced by the default 52.
    const Case cases[] = {
        {L"ANZAHL_KARTEN=\"-1\"", Kartenmanager::MAX_ANZAHL_KARTEN, 0, true},
        {L"ANZAHL_STERNE=\"-1\"", 52, Kartenmanager::MAX_ANZAHL_STERNE, true},
        {L"ANZAHL_KARTEN=\"4000000\" ANZAHL_STERNE=\"7\"", Kartenmanager::MAX_ANZAHL_KARTEN, 7, true},
        {L"ANZAHL_KARTEN=\"416\" ANZAHL_STERNE=\"0\"", 416, 0, false},
        {L"ANZAHL_KARTEN=\"0\"", 0, 0, false},
    };
    for (const Case& c : cases) {
        km()->reset();
        LogCapture log;
        loadText(std::wstring(L"<SOLITAIRE ") + c.attributes + L"/>", L"counts.sol");
        SCOPED_TRACE(std::string(c.attributes, c.attributes + wcslen(c.attributes)));
        EXPECT_EQ(km()->getAnzahlKarten(), c.karten);
        EXPECT_EQ(km()->getAnzahlSterne(), c.sterne);
        EXPECT_EQ(log.text.find("counts.sol") != std::string::npos, c.logged) << log.text;
    }
}

TEST_F(KartenmanagerTest, UnknownWordsTakeTheFallbackCodesAndAreLogged)
{
    struct Case {
        const wchar_t* attribute;
        // A function and not a value, because the code must be read after the row's text has been
        // loaded.
        std::function<int()> code;
        int expected;
        bool logged;
    };
    // An unknown colour or card value gives the same code as the word NICHTS, so only the log
    // tells them apart. An unknown pile kind becomes BASIS instead. FOUNDATION gives BASIS as well
    // but is a known word and is not logged. In "ASS ELF" the fault concerns the second code.
    const Case cases[] = {
        {L"KARTEN_FARBE=\"LILA\"", [] { return km()->getKartenFarbe(); }, FARBE_NICHTS, true},
        {L"KARTEN_FARBE=\"NICHTS\"", [] { return km()->getKartenFarbe(); }, FARBE_NICHTS, false},
        {L"KARTEN_WERT=\"ELF\"", [] { return km()->getKartenWert(0); }, WERT_NICHTS, true},
        {L"KARTEN_WERT=\"ASS ELF\"", [] { return km()->getKartenWert(1); }, WERT_NICHTS, true},
        {L"SHOW_STAPEL_TYP=\"TISCH\"", [] { return km()->getShowStapelTyp(); }, STAPELTYP_BASIS, true},
        {L"REMOVE_QUELLSTAPEL_TYP=\"FOUNDATION\"", [] { return km()->getRemoveQuellstapelTyp(); },
         STAPELTYP_BASIS, false},
    };
    for (const Case& c : cases) {
        km()->reset();
        LogCapture log;
        loadText(std::wstring(L"<SOLITAIRE ") + c.attribute + L"/>", L"words.sol");
        SCOPED_TRACE(std::string(c.attribute, c.attribute + wcslen(c.attribute)));
        EXPECT_EQ(c.code(), c.expected);
        EXPECT_EQ(log.text.find("words.sol") != std::string::npos, c.logged) << log.text;
    }
}

TEST_F(KartenmanagerTest, FaultyPileNodesAndStrayChildrenStillLoad)
{
    LogCapture log;
    // The word nan is accepted as a number by the usual C conversions, so the loader has to refuse
    // it itself. Otherwise it would spread through each sum made with the score.
    loadText(L"<SOLITAIRE SCORE_START=\"nan\"><STAPEL/><STAPEL NAME=\"A\" STAPELTYP=\"???\" SCALE=\"x\">"
             L"<ANORDNUNG/></STAPEL><STAPEL_POS NAME=\"stray\"/><UNKNOWN_CHILD/>"
             L"<DYNAMIC_STAPEL_POSES/></SOLITAIRE>",
             L"faulty.sol");
    EXPECT_EQ(km()->getStapel().size(), 2u) << "a faulty pile node still gives a pile";
    EXPECT_TRUE(km()->getDynamicStapelPoses().empty());
    EXPECT_EQ(km()->getScorePlus(), 1000.0f) << "a start score that is no number is skipped";
    EXPECT_NE(log.text.find("faulty.sol:1: SCORE_START"), std::string::npos) << log.text;
}

// [SECTION] Style reactions and signals

TEST_F(KartenmanagerTest, ResetAnnouncesAnEmptyTooltip)
{
    std::vector<std::pair<std::wstring, bool>> seen;
    // Declared after the vector and therefore destroyed before it, so the listener is gone before
    // the vector that the slot writes to.
    Lanthorn::has_slots listener;
    km()->tooltipTextChanged.connect(&listener, std::function<void(const std::wstring&, const bool&)>(
                                                    [&](const std::wstring& text, const bool& show) {
                                                        seen.emplace_back(text, show);
                                                    }));
    km()->reset();
    // Exactly one signal is expected, even though nothing was shown before: a display listening to
    // it can rely on being cleared at each reset.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].first, L"");
    EXPECT_FALSE(seen[0].second);
}

TEST_F(KartenmanagerTest, TheManagerFollowsTheCurrentGameStyleOnly)
{
    StyleManager* styles = StyleManager::getInstance();
    GameStyle* g1 = styles->getGameStyle();
    ASSERT_NE(g1, nullptr);
    EXPECT_EQ(km()->getGameStyle(), g1);

    std::vector<unsigned long> combos;
    Lanthorn::has_slots listener;
    km()->comboChanged.connect(&listener, std::function<void(const unsigned long&)>(
                                              [&](const unsigned long& count) { combos.push_back(count); }));
    g1->addCombo();
    // The first combo step of a style reports 1.
    EXPECT_EQ(combos, (std::vector<unsigned long>{1}));

    styles->selectGameStyleByName(L"G2");
    GameStyle* g2 = styles->getGameStyle();
    ASSERT_NE(g2, g1);
    EXPECT_EQ(km()->getGameStyle(), g2);
    g1->addCombo();
    EXPECT_EQ(combos, (std::vector<unsigned long>{1})) << "the old game style is no longer heard";
    g2->addCombo();
    g2->addCombo();
    // Each style counts for itself: G2 begins again at 1 and goes on to 2, although G1 already
    // stands at 2 by now.
    EXPECT_EQ(combos, (std::vector<unsigned long>{1, 1, 2}));

    km()->setGameStyle(nullptr);
    g2->addCombo();
    // The size is enough here, because a signal that still got through would add a fourth entry.
    EXPECT_EQ(combos.size(), 3u);
}

TEST_F(KartenmanagerTest, AGameStyleHeldByTheManagerOutlivesTheStyleManager)
{
    GameStyle* held = km()->getGameStyle();
    ASSERT_NE(held, nullptr);
    StyleManager::destroyInstance();
    // The pointer in this test is a plain one and does not count. Without the manager's reference
    // the style would have been destroyed together with the style manager.
    EXPECT_EQ(held->getRefCount(), 1) << "only the manager's own reference is left";
    held->addCombo(); // still alive and connected
    // A reset follows the style manager built anew.
    Lanthorn::XMLNode styles = parse(L"<STYLES><GAMESTYLE NAME=\"NEW\"/></STYLES>");
    StyleManager::getInstance()->load(styles);
    // The reset makes the manager take its style from the new style manager and give up the old
    // one. That was the last reference, so held must not be used from here on.
    km()->reset();
    ASSERT_NE(km()->getGameStyle(), nullptr);
    EXPECT_EQ(km()->getGameStyle()->getName(), L"NEW");
    Lanthorn::XMLNode more = parse(L"<STYLES><GAMESTYLE NAME=\"LATER\"/></STYLES>");
    StyleManager::getInstance()->load(more);
    StyleManager::getInstance()->selectGameStyleByName(L"LATER");
    EXPECT_EQ(km()->getGameStyle()->getName(), L"LATER") << "the new style manager's signal reaches the manager";
}

TEST_F(KartenmanagerTest, CardBacksFollowTheStyleManagerOnlyWithTheStyleBackground)
{
    loadText(L"<SOLITAIRE ANZAHL_KARTEN=\"8\"/>");
    km()->createKarten();
    ASSERT_EQ(km()->getKarten().size(), 8u);
    std::vector<int> before;
    for (Karte* karte : km()->getKarten())
        before.push_back(karte->getBackNumber());

    StyleManager* styles = StyleManager::getInstance();
    ASSERT_NE(styles->getStyle(), nullptr);
    styles->getStyle()->useStyleBackground = false;
    // Picks a number that differs from the back of the first card, so a change that wrongly gets
    // through would be visible.
    styles->setCardsBgNr(before[0] == 2 ? 3 : 2);
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(km()->getKarten()[i]->getBackNumber(), before[i]) << "card " << i;

    styles->getStyle()->useStyleBackground = true;
    struct Case {
        int number;
        int back;
    };
    // Calls the handler directly with the flag now on. Numbers outside 0 to 3 are brought to the
    // nearest end: 200 becomes 3 and -7 becomes 0.
    for (const Case& c : {Case{1, 1}, Case{3, 3}, Case{200, 3}, Case{-7, 0}}) {
        km()->onCardsBgNrChanged(c.number);
        for (Karte* karte : km()->getKarten())
            EXPECT_EQ(karte->getBackNumber(), c.back) << "back number " << c.number;
    }
}

TEST_F(KartenmanagerTest, ANewCardSetAsksForNewCameraLimits)
{
    EXPECT_FALSE(km()->areCameraLimitsDirty());
    Lanthorn::XMLNode node = parse(L"<KARTENSET NAME=\"OTHER\" DEFAULT_SIZE=\"60 90\"/>");
    auto* kartenset = new Kartenset(node);
    StyleManager::getInstance()->addKartenset(kartenset);
    StyleManager::getInstance()->selectKartenset(kartenset);
    // Gives up the test's own reference only after both calls, so the pointer stays valid while
    // the set is added and selected.
    kartenset->release();
    EXPECT_TRUE(km()->areCameraLimitsDirty());
}

TEST_F(KartenmanagerTest, ComboCountsPlayTheirSoundsAndSpawnAtTheComboDisplay)
{
    comboDisplayPos = D3DXVECTOR2(300.0f, 40.0f);
    struct Case {
        unsigned count;
        const wchar_t* sound; // empty: none
    };
    // The sound starts at a count of 5 with COMBO_START, and higher counts play COMBO. At 4 there
    // is no sound, but the emitter is still spawned, so sound and particles follow different
    // conditions.
    const Case cases[] = {{4, L""}, {5, L"COMBO_START"}, {6, L"COMBO"}, {40, L"COMBO"}};
    for (const Case& c : cases) {
        m_sounds.clear();
        PartikelManager::getInstance()->clearSpawnRecords();
        km()->onComboChanged(c.count);
        SCOPED_TRACE("combo count " + std::to_string(c.count));
        EXPECT_EQ(m_sounds, std::wstring(c.sound).empty() ? Names{} : Names{c.sound});
        const auto& records = PartikelManager::getInstance()->getSpawnRecords();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].templateName, L"ADDCOMBO_EMITTER");
        EXPECT_EQ(records[0].from, comboDisplayPos);
        EXPECT_EQ(records[0].to, comboDisplayPos);
    }
    const Statistik* statistik = StatistikManager::getInstance()->getDefaultStatistik();
    // The statistics are not cleared between the rows: 40 is the largest count of the four calls,
    // and combos has grown by one per call.
    EXPECT_EQ(statistik->maxCombo, 40u);
    EXPECT_EQ(statistik->combos, 4u);
}

TEST_F(KartenmanagerTest, AComboOfTwoOrMoreEndsWithItsSound)
{
    // A combo of one step ends without sound and without particles. The records need no clearing
    // before the next call because this one must leave them empty.
    km()->onComboEnded(1);
    EXPECT_TRUE(m_sounds.empty());
    EXPECT_TRUE(PartikelManager::getInstance()->getSpawnRecords().empty());
    km()->onComboEnded(2);
    EXPECT_EQ(m_sounds, (Names{L"COMBO_END"}));
    ASSERT_EQ(PartikelManager::getInstance()->getSpawnRecords().size(), 1u);
    EXPECT_EQ(PartikelManager::getInstance()->getSpawnRecords()[0].templateName, L"ENDCOMBO_EMITTER");
    EXPECT_EQ(StatistikManager::getInstance()->getDefaultStatistik()->maxCombo, 2u);
}

TEST_F(KartenmanagerTest, MultiplierChangesSpawnAtTheMultiplierDisplayAndKeepTheLargest)
{
    multiplierDisplayPos = D3DXVECTOR2(10.0f, 20.0f);
    // The order matters: the lower values 2 and 1 come after 3 and must not overwrite the largest
    // multiplier. The first two calls give records 0 and 1, the drop gives record 2.
    km()->onMultiplierRaised(3.0f);
    km()->onMultiplierRaised(2.0f);
    km()->onMultiplierDropped(1.0f);
    const auto& records = PartikelManager::getInstance()->getSpawnRecords();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].templateName, L"ADDMULTIPLIER_EMITTER");
    EXPECT_EQ(records[0].from, multiplierDisplayPos);
    EXPECT_EQ(records[0].amplitude, 0.25f);
    EXPECT_EQ(records[0].halfWaves, 2u);
    EXPECT_EQ(records[2].templateName, L"REMOVEMULTIPLIER_EMITTER");
    EXPECT_EQ(StatistikManager::getInstance()->getDefaultStatistik()->maxMultiplier, 3.0f);
}

TEST_F(KartenmanagerTest, ComboStepsCountInTheStatistics)
{
    GameStyle* style = km()->getGameStyle();
    ASSERT_NE(style, nullptr);
    // Goes through the style's own signals instead of calling the handlers, so this also covers
    // the connection between the style and the manager.
    style->addCombo();
    style->addCombo();
    style->addCombo();
    const Statistik* statistik = StatistikManager::getInstance()->getDefaultStatistik();
    EXPECT_EQ(statistik->anzCombos, 3u);
    EXPECT_EQ(statistik->combos, 3u);
    EXPECT_EQ(statistik->maxCombo, 3u);
    bool maxComboSpawned = false;
    // Several kinds of emitter are spawned by these steps, so the loop looks for the name in all
    // records and does not rely on a position.
    for (const PartikelSpawnRecord& record : PartikelManager::getInstance()->getSpawnRecords())
        maxComboSpawned = maxComboSpawned || record.templateName == L"MAXCOMBO_EMITTER";
    EXPECT_TRUE(maxComboSpawned);
}

// [SECTION] Score and process-wide object

TEST_F(KartenmanagerTest, PlayerPointsJumpOnlyWhenAsked)
{
    // True moves the displayed points along at once. With false the real points become 40 while
    // the display stays at 100, so the two differ until something brings them together.
    km()->setPlayerPoints(100.0f, true);
    km()->setPlayerPoints(40.0f, false);
    EXPECT_EQ(km()->getPlayerPoints(), 40.0f);
    EXPECT_EQ(km()->getDisplayedPlayerPoints(), 100.0f);
    km()->setPlayerPoints(7.0f, true);
    EXPECT_EQ(km()->getDisplayedPlayerPoints(), 7.0f);
}

TEST_F(KartenmanagerTest, ProgressWithoutCardsIsZero)
{
    loadText(L"<SOLITAIRE ANZAHL_KARTEN=\"0\"/>");
    // With no cards there is nothing to divide by, and the result has to be a plain 0 instead of
    // an undefined number.
    EXPECT_EQ(km()->getProgress(), 0.0f);
    EXPECT_EQ(km()->getRemainingKartenCount(), 0u);
}

TEST_F(KartenmanagerTest, ResetDropsTheCardsAndTheUndoHistory)
{
    loadText(L"<SOLITAIRE ANZAHL_KARTEN=\"5\"><STAPEL NAME=\"A\"/></SOLITAIRE>");
    km()->createKarten();
    km()->saveUndoStep();
    km()->saveUndoStep();
    // Makes sure there is a history to drop; otherwise the checks after the reset would pass
    // without proving anything.
    ASSERT_GT(km()->getUndoStepCount(), 0);
    km()->reset();
    EXPECT_EQ(km()->getUndoStepCount(), 0);
    // An empty history has the position -1, since 0 would already be the first step.
    EXPECT_EQ(km()->getUndoPosition(), -1);
    EXPECT_TRUE(km()->getKarten().empty());
    EXPECT_TRUE(km()->getStapel().empty());
}

TEST_F(KartenmanagerTest, DestroyInstanceGivesAFreshManager)
{
    loadText(L"<SOLITAIRE NAME=\"Old\"><STAPEL NAME=\"A\"/></SOLITAIRE>");
    Kartenmanager::destroyInstance();
    // Here the name is empty again, unlike after a reset, which keeps it. Destroying the instance
    // is therefore the way to lose it without loading another file.
    EXPECT_EQ(km()->getName(), L"");
    expectDefaults(*km());
}

} // namespace
