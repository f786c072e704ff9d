// The catalogue: what a variant, game and category take from their elements and what they
// default to, the goal lists (one value for all medals, later values for the lower ones), the
// card limit that must stay "no limit" for every spelling of it, preview pictures, the lookups
// by name, and a broken catalogue file that is logged with file and line while loading goes on.
// Then starting a variant on the shipped Pyramid game file (style overrides one after another,
// the game's statistics, an unreadable game file), the per-variant player data of a profile and
// the quick saves.
//
// [SECTION] Fixture
// [SECTION] Defaults and keys
// [SECTION] Goal lists
// [SECTION] Preview pictures
// [SECTION] Lookups
// [SECTION] Texts and broken files
// [SECTION] Starting a variant
// [SECTION] Per-variant player data and quick saves

#include "game/progress/SolitaireManager.h"

#include "tests/engine/core/LogCapture.h"

#include "engine/core/File.h"
#include "engine/core/LanthornEngine.h"
#include "engine/core/NamedObject.h"
#include "engine/core/Text.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/devices/D3DInterface.h"
#include "engine/graphics/ImageFile.h"
#include "engine/graphics/LanguageManager.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureManager.h"
#include "game/progress/SolCategorie.h"
#include "game/progress/SolSolitaire.h"
#include "game/progress/SolVariant.h"
#include "game/progress/StatistikManager.h"
#include "game/table/Background.h"
#include "game/table/GameStyle.h"
#include "game/table/Kartenmanager.h"
#include "game/table/Kartenset.h"
#include "game/table/StyleManager.h"
#include "tests/game/table/TableTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

using namespace Solitaire;
using Lanthorn::toNarrow;
namespace fs = std::filesystem;

namespace {

// [SECTION] Fixture

constexpr float NO_TIME_LIMIT = std::numeric_limits<float>::max();
// Equals 4294967295, as the card-limit test shows by reading that number from a file. A float
// cannot hold it: the nearest float is 2^32, one more than fits in 32 bits, so a limit read
// through a float would miss this value.
constexpr unsigned NO_LIMIT = UNLIMITED_REST_CARDS;

// GoogleTest builds a new fixture object for each test, so `catalogue` and `logged` start fresh.
// The engine, style, statistics and table managers are shared by the whole process; the derived
// fixtures have to set up and clear those themselves.
class SolitaireManagerTest : public ::testing::Test {
protected:
    // Loads the catalogue text into the test's own catalogue; what loading logged is in `logged`.
    void load(const std::wstring& text)
    {
        // The parsed tree dies when load() returns, while the tests read the catalogue long
        // afterwards. The catalogue therefore has to take over all it needs from the nodes during
        // its own load().
        Lanthorn::XMLNode root;
        // ASSERT_TRUE needs a function returning void, and on failure it leaves only load(), not
        // the test that called it. The test then runs on with whatever catalogue the previous load
        // left.
        ASSERT_TRUE(Lanthorn::readXML(root, text, 1));
        // The capture begins after the parse, so `logged` receives what the catalogue reports and
        // nothing from reading the XML text.
        LogCapture log;
        // The path serves only as the label of the messages; the content comes from `root`. The
        // broken-file tests look for exactly this path in front of the line number.
        catalogue.load(root, L"data\\Level\\Test.dat");
        // Assigned, not appended: after several loads in one test, `logged` speaks of the last one
        // alone. Messages from starting a variant never get here; the test of unreadable game
        // files opens its own LogCapture for them.
        logged = log.text;
    }

    // The catalogue of one category "K" with one game "G" holding the given variant elements.
    void loadVariants(const std::wstring& variants, const std::wstring& gameKeys = L"")
    {
        // The whole catalogue is written on one line, which is why tests using this helper expect
        // their messages at "Test.dat:1". Both arguments go into the text as they are, so callers
        // have to pass well-formed XML.
        load(L"<CATALOGUE><KATEGORIE NAME=\"K\"><GAME NAME=\"G\" " + gameKeys + L">" + variants +
             L"</GAME></KATEGORIE></CATALOGUE>");
    }

    // The only variant of a catalogue of one variant element with the given keys.
    const SolVariant& variantWith(const std::wstring& keys)
    {
        // Giving PREVIEW_FILE keeps the loader from deriving "data\Level\V.png" from FILE. That
        // picture does not exist and would be logged, and the tests that expect an empty `logged`
        // would fail.
        loadVariants(L"<VARIANTE NAME=\"V\" FILE=\"data\\Level\\V.sol\" PREVIEW_FILE=\"\" " + keys + L"/>");
        // The reference points into the current catalogue, and the next load replaces that
        // catalogue. Use the result before calling variantWith() or load() again. at(0) throws if
        // no variant was built, so a failed load shows up as a failing test rather than a wild
        // read.
        return *catalogue.getAllVariants().at(0);
    }

    // Looks the game up anew on each call. After a second load a reference from an earlier call is
    // stale, so tests that reload call this again.
    const SolSolitaire& firstGame() const { return *catalogue.getCategories().at(0)->getGames().at(0); }

    // Destroyed with the fixture, hence after TearDown() of a derived fixture has run. Whatever
    // the catalogue still holds then, such as preview textures, is given up only after the
    // managers were emptied.
    SolitaireManager catalogue;
    std::string logged;
};

// [SECTION] Defaults and keys

TEST_F(SolitaireManagerTest, AVariantOfANameAndAFileTakesEveryDefault)
{
    // PREVIEW_FILE and TUTORIAL_FILE are left out on purpose, because their derived values are
    // part of what is checked. The missing picture may be logged here, so this test makes no claim
    // about `logged`.
    loadVariants(L"<VARIANTE NAME=\"DRAW_ONE\" FILE=\"data\\Level\\Klondike.sol\"/>");
    const SolVariant& v = *catalogue.getAllVariants().at(0);
    EXPECT_EQ(v.getName(), L"DRAW_ONE");
    EXPECT_EQ(v.file, L"data\\Level\\Klondike.sol");
    EXPECT_EQ(v.previewFile, L"data\\Level\\Klondike.png");
    EXPECT_EQ(v.tutorialFile, L"data\\Level\\Klondike.tut");
    EXPECT_EQ(v.textId, L"VAR_DRAW_ONE");
    EXPECT_EQ(v.gameName, L"NAME_DRAW_ONE");
    EXPECT_EQ(v.helpFile, L"");
    // The five texts are joined and compared once: the result is empty only if each of them is.
    EXPECT_EQ(v.startTutorial + v.showTutorial + v.showExtendedTutorial + v.unlocksPre + v.unlocks, L"");
    EXPECT_TRUE(v.showInAuswahl);
    EXPECT_FALSE(v.showExtraBanner);
    EXPECT_EQ(v.alternativHg, 0);
    // Time and remaining cards are limits, so leaving them out has to mean the largest value,
    // which nothing exceeds. A default of 0 would be the strictest limit instead. The other goals
    // start at 0.
    for (int slot = 0; slot < 3; ++slot) {
        EXPECT_EQ(v.time[slot], NO_TIME_LIMIT) << slot;
        EXPECT_EQ(v.restCards[slot], NO_LIMIT) << slot;
        EXPECT_EQ(v.punkte[slot] + v.verh[slot], 0.0f) << slot;
        EXPECT_EQ(v.combo[slot] + v.extraCards[slot], 0u) << slot;
    }
    EXPECT_EQ(v.stars, 0u);
    // Three states share this number: 1 switches right-mouse moves on, -1 switches them off, and 0
    // means the element says nothing, so that an outer level can decide.
    EXPECT_EQ(v.overrides.useRightMouse, 0);
    EXPECT_FALSE(v.overrides.hasGameStyle || v.overrides.hasKartenset || v.overrides.hasBackground ||
                 v.overrides.hasStyleParam || v.overrides.hasScale);
    // `scale` holds 0.4 even without an override, so its value alone tells nothing. Code that
    // applies overrides has to ask `hasScale` first.
    EXPECT_FLOAT_EQ(v.overrides.scale, 0.4f);
    // The set appears when the variant is first started or when a profile brings statistics for
    // it. Until then readers of this pointer must expect null.
    EXPECT_EQ(v.statistik, nullptr);
    EXPECT_TRUE(v.quickSave.isEmpty());
    // The game and the category name their captions after themselves.
    EXPECT_EQ(firstGame().textId, L"GAME_G");
    EXPECT_EQ(catalogue.getCategories()[0]->textId, L"CAT_K");
}

// The cut is made at the last dot, not the first, and the length of the ending does not matter. In
// "data\Level.v2\Klondike.draw.sol" the dots in the folder and in "Klondike.draw" survive, and
// only "sol" is exchanged for "png" or "tut".
TEST_F(SolitaireManagerTest, TheFileNamesThePreviewAndTutorialUpToItsLastDot)
{
    struct Case {
        const wchar_t* file;
        const wchar_t* preview;  // "" when nothing is derived
        const wchar_t* tutorial;
    } cases[] = {
        {L"data\\Level.v2\\Klondike.draw.sol", L"data\\Level.v2\\Klondike.draw.png", L"data\\Level.v2\\Klondike.draw.tut"},
        {L"Golf.variant", L"Golf.png", L"Golf.tut"},
        {L"data\\Level\\Golf", L"", L""}, // no dot: nothing derived
    };
    for (const Case& c : cases) {
        // A new catalogue for each case, so no file name can be left over from the case before. It
        // is loaded without a file label, and under a root called "C" instead of "CATALOGUE": the
        // loader does not depend on the root's name.
        SolitaireManager fresh;
        Lanthorn::XMLNode root;
        ASSERT_TRUE(Lanthorn::readXML(root,
                                      std::wstring(L"<C><KATEGORIE><GAME><VARIANTE NAME=\"V\" FILE=\"") + c.file +
                                          L"\"/></GAME></KATEGORIE></C>",
                                      1));
        LogCapture quiet; // the derived pictures are not there
        fresh.load(root);
        const SolVariant& v = *fresh.getAllVariants().at(0);
        EXPECT_EQ(v.previewFile, c.preview) << toNarrow(c.file);
        EXPECT_EQ(v.tutorialFile, c.tutorial) << toNarrow(c.file);
    }
}

TEST_F(SolitaireManagerTest, ExplicitKeysReplaceTheDefaults)
{
    // Nearly every value differs from the default checked above. A key that the loader ignored
    // would therefore leave its default behind and be noticed.
    const SolVariant& v = variantWith(
        L"TUTORIAL_FILE=\"t.tut\" HELP_FILE=\"h\" TEXT_ID=\"CAPTION\" GAMENAME=\"BANNER\" START_TUTORIAL=\"S\" "
        L"SHOW_TUTORIAL=\"T\" SHOW_EXTENDEDTUTORIAL=\"E\" SHOW_IN_AUSWAHL=\"0\" SHOW_EXTRA_BANNER=\"1\" "
        L"ALTERNATIV_HG=\"-3\" UNLOCKS_PRE=\"GOD0\" UNLOCKS=\"GOD1\" UNLOCKS_POST=\"GOD2\"");
    EXPECT_EQ(v.tutorialFile, L"t.tut");
    EXPECT_EQ(v.helpFile, L"h");
    EXPECT_EQ(v.textId, L"CAPTION");
    EXPECT_EQ(v.gameName, L"BANNER");
    // Joining the three fields checks their places as well: if two keys were stored in each
    // other's field, the result would be "TSE" or "SET", not "STE".
    EXPECT_EQ(v.startTutorial + v.showTutorial + v.showExtendedTutorial, L"STE");
    EXPECT_FALSE(v.showInAuswahl);
    EXPECT_TRUE(v.showExtraBanner);
    EXPECT_EQ(v.alternativHg, -3);
    EXPECT_EQ(v.unlocksPre, L"GOD0");
    EXPECT_EQ(v.unlocks, L"GOD2") << "UNLOCKS_POST replaces UNLOCKS";
    EXPECT_EQ(logged, "");
}

TEST_F(SolitaireManagerTest, AnOverrideKeyCountsWhateverItsValue)
{
    struct Case {
        const wchar_t* keys;
        // "0" in the file has to become -1 here, since a plain 0 is already taken by "no
        // override". Storing the file's number directly would lose the wish to switch right-mouse
        // moves off.
        signed char rightMouse;
        bool style, kartenset, background, param, scale;
        float scaleValue;
    } cases[] = {
        {L"", 0, false, false, false, false, false, 0.4f},
        {L"OVERRIDE_USE_RIGHT_MOUSE=\"1\"", 1, false, false, false, false, false, 0.4f},
        {L"OVERRIDE_USE_RIGHT_MOUSE=\"0\"", -1, false, false, false, false, false, 0.4f},
        {L"OVERRIDE_GAMESTYLE=\"\" OVERRIDE_KARTENSET=\"Classic\"", 0, true, true, false, false, false, 0.4f},
        {L"OVERRIDE_BACKGROUND=\"Felt\" OVERRIDE_STYLEPARAM=\"0.5\" OVERRIDE_SCALE=\"0.6\"", 0, false, false, true,
         true, true, 0.6f},
    };
    for (const Case& c : cases) {
        // Each round loads a new catalogue, so `o` is good for this round only. The row with
        // OVERRIDE_GAMESTYLE left blank still expects `hasGameStyle`: the presence of the key
        // counts, not its text.
        const SolOverrides& o = variantWith(c.keys).overrides;
        SCOPED_TRACE(toNarrow(c.keys));
        EXPECT_EQ(o.useRightMouse, c.rightMouse);
        EXPECT_EQ(o.hasGameStyle, c.style);
        EXPECT_EQ(o.hasKartenset, c.kartenset);
        EXPECT_EQ(o.hasBackground, c.background);
        EXPECT_EQ(o.hasStyleParam, c.param);
        EXPECT_EQ(o.hasScale, c.scale);
        EXPECT_FLOAT_EQ(o.scale, c.scaleValue);
    }
}

TEST_F(SolitaireManagerTest, ElementsWithoutANameAreNamedByTheirSerialId)
{
    // The serial counter is shared by the process and has moved on by an amount that depends on
    // the tests run before. Setting it to 500 makes the names predictable: the category becomes
    // "500" and its game "501".
    Lanthorn::NamedObject::resetSerialCounter(500);
    load(L"<C><KATEGORIE IS_STORY=\"1\" ALTERNATIV_HG=\"70000\"><GAME/></KATEGORIE></C>");
    const SolCategorie& categorie = *catalogue.getCategories().at(0);
    // The category takes its id before its games are built.
    EXPECT_EQ(categorie.getName(), L"500");
    EXPECT_EQ(categorie.textId, L"CAT_500");
    EXPECT_EQ(categorie.getGames().at(0)->textId, L"GAME_501");
    EXPECT_TRUE(categorie.isStory);
    // The sign decides whether the alternative background is on, so the value is clamped and not
    // truncated. Truncation would turn 40000 into -25536 and switch off what the file wanted on;
    // clamping gives 32767.
    EXPECT_EQ(categorie.alternativHg, 32767) << "held to 16 bits, still switching on";
}

// [SECTION] Goal lists

TEST_F(SolitaireManagerTest, AGoalListFillsGoldSilverAndBronze)
{
    // The slots stand for gold, silver and bronze in that order. A missing later value repeats the
    // last one given, so "5 3" becomes 5, 3, 3.
    struct Case {
        const wchar_t* value;
        float expected[3];
        const char* why;
        // Cleared in the row with 2.5, because COMBO is a whole-number goal and its reading of a
        // fraction is not what this table describes. Rows that leave it out compare COMBO too.
        bool wholeNumbers = true; // COMBO reads the same values
    } cases[] = {
        {L"5", {5, 5, 5}, "one value sets every medal"},
        {L"5 3", {5, 3, 3}, "a second value sets silver and bronze"},
        {L"5 3 1", {5, 3, 1}, "a third sets bronze"},
        {L"5 3 1 9", {5, 3, 1}, "a fourth is ignored"},
        {L"  5   3 ", {5, 3, 3}, "blanks around and between values do not count"},
        {L"", {0, 0, 0}, "an empty list keeps the defaults"},
        {L"2.5 1e3", {2.5f, 1000, 1000}, "decimal numbers", false},
    };
    for (const Case& c : cases) {
        const std::wstring value = c.value;
        // The same list goes to four keys at once, which holds them all to one filling rule. A
        // change to the list reader that suits one key only will fail here for the others.
        const SolVariant& v = variantWith(L"PUNKTE=\"" + value + L"\" VERH=\"" + value + L"\" COMBO=\"" + value +
                                          L"\" TIME=\"" + value + L"\"");
        for (int slot = 0; slot < 3; ++slot) {
            SCOPED_TRACE(std::string(c.why) + ", slot " + std::to_string(slot));
            EXPECT_FLOAT_EQ(v.punkte[slot], c.expected[slot]);
            EXPECT_FLOAT_EQ(v.verh[slot], c.expected[slot]);
            if (c.wholeNumbers)
                EXPECT_EQ(v.combo[slot], unsigned(c.expected[slot]));
            // TIME is compared apart because its default differs: an empty list leaves it at "no
            // limit", while points and the other goals stay at 0.
            EXPECT_FLOAT_EQ(v.time[slot], value.empty() ? NO_TIME_LIMIT : c.expected[slot]);
        }
    }
}

TEST_F(SolitaireManagerTest, TheFourthExtraCardsValueIsTheStarsOnOffer)
{
    // The stars come from the fourth value if there is one, otherwise from the first. "3 2 1 5"
    // offers 5 stars, "3 2 1" offers 3, and "4 1" offers 4 although silver and bronze are 1.
    struct Case {
        const wchar_t* value;
        unsigned goals[3];
        unsigned stars;
    } cases[] = {
        {L"2", {2, 2, 2}, 2},
        {L"3 2 1 5", {3, 2, 1}, 5},
        {L"3 2 1", {3, 2, 1}, 3},
        {L"4 1", {4, 1, 1}, 4},
    };
    for (const Case& c : cases) {
        const SolVariant& v = variantWith(std::wstring(L"EXTRA_CARDS=\"") + c.value + L"\"");
        SCOPED_TRACE(toNarrow(c.value));
        EXPECT_EQ(std::vector<unsigned>(v.extraCards, v.extraCards + 3), std::vector<unsigned>(c.goals, c.goals + 3));
        EXPECT_EQ(v.stars, c.stars);
    }
}

TEST_F(SolitaireManagerTest, TheCardLimitStaysNoLimitForEverySpellingOfIt)
{
    // The order of the checks matters for these rows. A negative value counts as "no limit" only
    // if it is still negative after cutting: "-2" gives the limit, "-0.5" is cut to 0 first. And
    // 16777217 is 2^24 + 1, which a float would turn into 16777216.
    struct Case {
        const wchar_t* value;
        unsigned expected;
        const char* why;
    } cases[] = {
        {L"-1", NO_LIMIT, "the files' word for no limit"},
        {L"4294967295", NO_LIMIT, "the limit itself, which a float would round up to 2^32 and cut to 0"},
        {L"4294967296", NO_LIMIT, "beyond 32 bits"},
        {L"1e30", NO_LIMIT, "far beyond 64 bits"},
        {L"-2", NO_LIMIT, "any negative whole number"},
        {L"16777217", 16777217u, "exact where a float is not"},
        {L"2.9", 2u, "cut toward zero"},
        {L"-0.5", 0u, "cut toward zero"},
        {L"0", 0u, "no card may remain"},
    };
    for (const Case& c : cases) {
        const SolVariant& v = variantWith(std::wstring(L"REST_CARDS=\"") + c.value + L"\"");
        // The last slot is read on purpose: a single value has to reach bronze unchanged, so this
        // checks conversion and copying in one go.
        EXPECT_EQ(v.restCards[2], c.expected) << toNarrow(c.value) << ": " << c.why;
        // These are all accepted spellings, so none of them may produce a message, not even the
        // ones far out of range.
        EXPECT_EQ(logged, "") << toNarrow(c.value);
    }
    // In a list the limit has to survive as well. Gold demands that no card remains, and the
    // second value spreads "no limit" to silver and bronze.
    const SolVariant& list = variantWith(L"REST_CARDS=\"0 4294967295\"");
    EXPECT_EQ(std::vector<unsigned>(list.restCards, list.restCards + 3), (std::vector<unsigned>{0, NO_LIMIT, NO_LIMIT}));
}

TEST_F(SolitaireManagerTest, AGameAddsUpItsVariantsStarsOnlyWhenItHasStarGoals)
{
    // "A" offers 3 stars through its fourth value and "B" offers 2 through its only one, so the
    // game's sum of 5 covers both ways of stating them.
    const std::wstring variants = L"<VARIANTE NAME=\"A\" FILE=\"a.sol\" PREVIEW_FILE=\"\" EXTRA_CARDS=\"1 1 1 3\"/>"
                                  L"<VARIANTE NAME=\"B\" FILE=\"b.sol\" PREVIEW_FILE=\"\" EXTRA_CARDS=\"2\"/>";
    loadVariants(variants);
    EXPECT_EQ(firstGame().totalStars, 0u) << "no EXTRA_CARDS on the game";
    // EXTRA_CARDS on the game is what turns the adding up on; its own numbers 4 and 2 do not enter
    // the sum of 5. GOLD, SILVER and BRONZE are three separate lists here, each with three slots
    // filled by the same rule as a variant's goals.
    loadVariants(variants, L"EXTRA_CARDS=\"4 2\" GOLD=\"3\" SILVER=\"3 2\" BRONZE=\"3 2 1\"");
    const SolSolitaire& game = firstGame();
    EXPECT_EQ(game.totalStars, 5u);
    EXPECT_EQ(std::vector<unsigned>(game.extraCards, game.extraCards + 3), (std::vector<unsigned>{4, 2, 2}));
    EXPECT_EQ(std::vector<unsigned>(game.gold, game.gold + 3), (std::vector<unsigned>{3, 3, 3}));
    EXPECT_EQ(std::vector<unsigned>(game.silver, game.silver + 3), (std::vector<unsigned>{3, 2, 2}));
    EXPECT_EQ(std::vector<unsigned>(game.bronze, game.bronze + 3), (std::vector<unsigned>{3, 2, 1}));
}

// [SECTION] Preview pictures

// A loose 2 x 2 PNG picture in a fresh folder, and a texture "Listed" in the device's list.
class SolitaireManagerPreviewTest : public SolitaireManagerTest {
protected:
    void SetUp() override
    {
        // The process id keeps two test runs on one machine from writing into, or deleting, each
        // other's folder.
        folder = fs::temp_directory_path() / ("catalogue-preview-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        // Four bytes for each of the four pixels, 16 in all, set to 0xff. The content is of no
        // interest; the encoder just needs a full buffer for the size it is told.
        const std::vector<std::uint8_t> pixels(2 * 2 * 4, 0xff);
        std::vector<std::uint8_t> png;
        ASSERT_TRUE(Lanthorn::encodePngToMemory(pixels.data(), 2, 2, png));
        // The stream is a temporary and closes at the end of this statement, so the file is
        // complete on disk before a catalogue refers to it.
        std::ofstream(folder / "pic.png", std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());
        picture = Lanthorn::fromOsPath((folder / "pic.png").string());

        // The fixture never releases this texture itself: after addTexture() the list's reference
        // is the only one, as the final count of 1 in the second preview test shows. `listed` is
        // then a borrowed pointer for comparing and counting.
        listed = new Lanthorn::Texture2D;
        listed->setName(L"Listed");
        textures()->addTexture(listed, true);
    }
    void TearDown() override
    {
        // The texture manager belongs to the device and outlives the test. Without this "Listed"
        // would still be found by later tests, which rely on their names not being loaded.
        textures()->releaseAll();
        fs::remove_all(folder);
    }

    static Lanthorn::TextureManager* textures()
    {
        return Lanthorn::D3DInterface::getInstance()->getTextureManager();
    }

    fs::path folder;
    std::wstring picture;
    Lanthorn::Texture2D* listed = nullptr;
};

TEST_F(SolitaireManagerPreviewTest, AVariantShowsItsFileOrTheListedTextureItNames)
{
    // The third variant has a usable file and a PREVIEW that names nothing. PREVIEW decides alone
    // as soon as it is present, so the variant ends up without a picture instead of falling back
    // to the file.
    loadVariants(L"<VARIANTE NAME=\"FILE\" FILE=\"x.sol\" PREVIEW_FILE=\"" + picture + L"\"/>"
                 L"<VARIANTE NAME=\"LISTED\" FILE=\"x.sol\" PREVIEW=\"Listed\"/>"
                 L"<VARIANTE NAME=\"UNLISTED\" FILE=\"x.sol\" PREVIEW_FILE=\"" + picture + L"\" PREVIEW=\"Nothing\"/>");
    const std::vector<SolVariant*> variants = catalogue.getAllVariants();
    ASSERT_NE(variants[0]->getPreviewTexture(), nullptr);
    EXPECT_TRUE(variants[0]->getPreviewTexture()->isSuspended()) << "loaded when first drawn";
    EXPECT_EQ(variants[0]->getPreviewTexture()->getSourceFileName(), picture);
    EXPECT_EQ(variants[1]->getPreviewTexture(), listed);
    // The count stays at 2 after getPreviewTexture() was called on the variant, so that call hands
    // out a borrowed pointer which the caller must not release.
    EXPECT_EQ(listed->getRefCount(), 2) << "the list and the variant";
    EXPECT_EQ(variants[2]->getPreviewTexture(), nullptr) << "a variant naming no listed texture has no picture";
    // The message is searched for, not compared with the whole log, so further messages of the
    // same load do not disturb the test.
    EXPECT_NE(logged.find("Test.dat:1: VARIANTE: PREVIEW names no loaded texture \"Nothing\""), std::string::npos)
        << logged;
}

TEST_F(SolitaireManagerPreviewTest, AGameShowsItsFirstVariantsPictureOrItsOwn)
{
    // PREVIEW_FILE on a game is stored but does not displace the picture taken from its first
    // variant. That is why the name "other.png" is kept while the texture is still the listed one.
    loadVariants(L"<VARIANTE NAME=\"A\" FILE=\"x.sol\" PREVIEW=\"Listed\"/>", L"PREVIEW_FILE=\"other.png\"");
    EXPECT_EQ(firstGame().getPreviewTexture(), listed) << "a file name of its own keeps the variant's picture";
    EXPECT_EQ(firstGame().previewFile, L"other.png");

    // Here a game differs from a variant: a PREVIEW without a match makes the game load its own
    // file, where a variant would have no picture at all.
    loadVariants(L"<VARIANTE NAME=\"A\" FILE=\"x.sol\" PREVIEW=\"Listed\"/>",
                 L"PREVIEW=\"Nothing\" PREVIEW_FILE=\"" + picture + L"\"");
    ASSERT_NE(firstGame().getPreviewTexture(), nullptr);
    EXPECT_EQ(firstGame().getPreviewTexture()->getSourceFileName(), picture)
        << "a game naming no listed texture loads its file";
    // Two catalogues in a row have used "Listed" by now. A count of 2 proves that the first one
    // gave back its references when it was replaced; otherwise the number would grow with each
    // load.
    EXPECT_EQ(listed->getRefCount(), 2) << "the list and the variant";

    loadVariants(L"", L"PREVIEW=\"Listed\"");
    EXPECT_EQ(firstGame().getPreviewTexture(), listed);
    EXPECT_EQ(firstGame().previewFile, L"") << "the listed texture's source file";
    // Loading an empty tree clears the catalogue. The temporary node lives until the end of this
    // statement, which covers the whole call.
    catalogue.load(*std::make_unique<Lanthorn::XMLNode>());
    EXPECT_EQ(listed->getRefCount(), 1) << "a new catalogue released the old one's pictures";
}

// [SECTION] Lookups

TEST_F(SolitaireManagerTest, LookupsTakeTheFirstExactMatchInCatalogueOrder)
{
    // "FREE" occurs twice and "free" once, to separate three questions: whether case matters,
    // which of two equal names getCategorie() returns, and whether the search by three names goes
    // on past a category that lacks the game.
    load(L"<C><KATEGORIE NAME=\"FREE\"><GAME NAME=\"KLONDIKE\"><VARIANTE NAME=\"ONE\" FILE=\"1.sol\" PREVIEW_FILE=\"\"/>"
         L"</GAME></KATEGORIE>"
         L"<KATEGORIE NAME=\"free\"/>"
         L"<KATEGORIE NAME=\"FREE\"><GAME NAME=\"SPIDER\"><VARIANTE NAME=\"ONE\" FILE=\"2.sol\" PREVIEW_FILE=\"\"/>"
         L"<VARIANTE NAME=\"TWO\" FILE=\"3.sol\" PREVIEW_FILE=\"\"/></GAME></KATEGORIE>"
         L"<KATEGORIE NAME=\"KAMPAGNE\" IS_STORY=\"1\"><GAME NAME=\"KAPITEL_0\">"
         L"<VARIANTE NAME=\"LEVEL_0\" FILE=\"4.sol\" PREVIEW_FILE=\"\"/></GAME></KATEGORIE></C>");
    const std::vector<SolCategorie*>& categories = catalogue.getCategories();
    ASSERT_EQ(categories.size(), 4u);
    EXPECT_EQ(catalogue.getCategorie(L"FREE"), categories[0]);
    EXPECT_EQ(catalogue.getCategorie(L"free"), categories[1]);
    EXPECT_EQ(catalogue.getCategorie(L"Free"), nullptr);

    std::vector<std::wstring> files;
    // Variants come in the order of the file across all categories, story categories included.
    // "ONE" appears twice because the list is not reduced to distinct names.
    for (const SolVariant* variant : catalogue.getAllVariants())
        files.push_back(variant->file);
    EXPECT_EQ(files, (std::vector<std::wstring>{L"1.sol", L"2.sol", L"3.sol", L"4.sol"}));

    // The second "FREE" holds the only game "SPIDER".
    ASSERT_TRUE(catalogue.selectVariantByNames(L"FREE", L"SPIDER", L"ONE"));
    // Not the category getCategorie(L"FREE") returns: that one has no "SPIDER". The three names
    // have to match together, so the search may not settle on the first category of the right
    // name.
    EXPECT_EQ(catalogue.getActualCategorie(), categories[2]);
    EXPECT_EQ(catalogue.getActualSolitaire(), categories[2]->getGames()[0]);
    EXPECT_EQ(catalogue.getActualVariant()->file, L"2.sol");
    EXPECT_EQ(catalogue.getSelectedCategorie(), nullptr) << "the panels' selection stays";
    EXPECT_FALSE(catalogue.isStoryCategorie());

    // Each row spoils a different one of the three names, so a lookup that ignored one of them
    // would wrongly succeed.
    for (const auto& names : std::vector<std::vector<std::wstring>>{
             {L"FREE", L"SPIDER", L"THREE"}, {L"FREE", L"GOLF", L"ONE"}, {L"NONE", L"SPIDER", L"ONE"}})
        EXPECT_FALSE(catalogue.selectVariantByNames(names[0], names[1], names[2]));
    EXPECT_EQ(catalogue.getActualVariant()->file, L"2.sol") << "a failed lookup changes nothing";

    ASSERT_TRUE(catalogue.selectVariantByNames(L"KAMPAGNE", L"KAPITEL_0", L"LEVEL_0"));
    EXPECT_TRUE(catalogue.isStoryCategorie());
}

TEST_F(SolitaireManagerTest, TheProcessCatalogueStartsEmptyAndIsBuiltAfresh)
{
    // The other tests here work on catalogues of their own, so the shared one has no content yet.
    // After destroyInstance() the pointer `first` is stale and is not used again; a new instance
    // may even get the same address, so comparing pointers would prove nothing.
    SolitaireManager* first = SolitaireManager::getInstance();
    EXPECT_EQ(SolitaireManager::getInstance(), first);
    EXPECT_TRUE(first->getCategories().empty());
    EXPECT_EQ(first->getActualVariant(), nullptr);
    EXPECT_FALSE(first->isStoryCategorie());
    EXPECT_FALSE(first->connectFreeGameFrame()) << "the free-game screen has no frame yet";
    SolitaireManager::destroyInstance();
    EXPECT_TRUE(SolitaireManager::getInstance()->getCategories().empty());
    // Leaves no instance behind, so a later test again gets one built from scratch.
    SolitaireManager::destroyInstance();
}

// [SECTION] Texts and broken files

TEST_F(SolitaireManagerTest, TextFilesMergeTheirTextsKeepingTextsAlreadyThere)
{
    // The language manager belongs to the engine, and the texts added here stay after the test.
    // Their names are therefore peculiar to this test, so that they cannot change a caption
    // checked elsewhere.
    Lanthorn::LanguageManager* texts = Lanthorn::LanthornEngine::getInstance()->getLanguageManager();
    Lanthorn::XMLNode first;
    ASSERT_TRUE(Lanthorn::readXML(first,
                                  L"<TEXTE><TEXT NAME=\"CAT_TEST_KEPT\" LANG=\"ENGLISH\"> \"|First|\" </TEXT></TEXTE>", 1));
    texts->load(first, L"first.lng");

    const fs::path file = fs::temp_directory_path() / ("catalogue-texts-" + std::to_string(::getpid()) + ".lng");
    std::ofstream(file) << "<TEXTE><TEXT NAME=\"CAT_TEST_KEPT\" LANG=\"ENGLISH\"> \"|Second|\" </TEXT>"
                           "<TEXT NAME=\"CAT_TEST_NEW\" LANG=\"ENGLISH\"> \"|New|\" </TEXT></TEXTE>";
    // The first TEXT_FILE has no FILE and must not stop the second from being read. The second
    // stands behind the category to show that its place in the file makes no difference.
    load(L"<C><TEXT_FILE/><KATEGORIE NAME=\"A\"/><TEXT_FILE FILE=\"" + Lanthorn::fromOsPath(file.string()) +
         L"\"/></C>");
    // The file can go at once: load() has read the texts into the language manager and needs it no
    // more.
    fs::remove(file);
    EXPECT_EQ(texts->getString(L"CAT_TEST_NEW"), L"New") << "a text file after the categories is read first too";
    // The text loaded first wins. A catalogue's text file can add missing texts but cannot
    // overwrite ones that are already there.
    EXPECT_EQ(texts->getString(L"CAT_TEST_KEPT"), L"First");
    EXPECT_NE(logged.find("Test.dat:1: TEXT_FILE: no FILE; skipped"), std::string::npos) << logged;
    EXPECT_EQ(catalogue.getCategories().size(), 1u);
}

TEST_F(SolitaireManagerTest, ABrokenCatalogueIsLoggedWithFileAndLineAndLoadingGoesOn)
{
    load(L"<CATALOGUE>\n"
         L"<TEXT_FILE FILE=\"data\\Level\\Missing.lng\"/>\n"
         L"<KATEGORIE NAME=\"A\" SHOW_IN_AUSWAHL=\"true\">\n"
         L"<GAME NAME=\"G\" GOLD=\"x 2\">\n"
         L"<VARIANTE NAME=\"NO_FILE\" PUNKTE=\"nan 7\"/>\n"
         L"<VARIANTE NAME=\"OK\" FILE=\"ok.sol\" PREVIEW_FILE=\"data\\Level\\Missing.png\" REST_CARDS=\"some\"/>\n"
         L"</GAME></KATEGORIE>\n"
         L"<KATEGORIE NAME=\"B\"/>\n"
         L"</CATALOGUE>");
    for (const char* line : {
             "data\\Level\\Test.dat:2: TEXT_FILE: the language file \"data\\Level\\Missing.lng\" cannot be read",
             "data\\Level\\Test.dat:3: KATEGORIE: SHOW_IN_AUSWAHL=\"true\" is not 1 or 0; read as 0",
             "data\\Level\\Test.dat:4: GAME: GOLD: \"x\" is not a number; read as 0",
             "data\\Level\\Test.dat:5: VARIANTE: no FILE: the variant cannot be played",
             "data\\Level\\Test.dat:5: VARIANTE: PUNKTE: \"nan\" is not a number; read as 0",
             "data\\Level\\Test.dat:6: VARIANTE: no preview picture \"data\\Level\\Missing.png\"",
             "data\\Level\\Test.dat:6: VARIANTE: REST_CARDS: \"some\" is not a number; read as 0",
         })
        EXPECT_NE(logged.find(line), std::string::npos) << line << "\nin:\n" << logged;
    ASSERT_EQ(catalogue.getCategories().size(), 2u);
    EXPECT_FALSE(catalogue.getCategories()[0]->showInAuswahl);
    const std::vector<SolVariant*> variants = catalogue.getAllVariants();
    // The variant without a FILE stays in the catalogue, though it cannot be played. Dropping it
    // would shift the places of those behind it.
    ASSERT_EQ(variants.size(), 2u);
    // A word that is no number still uses up its slot: "nan 7" is read as 0 and 7, and 7 then
    // fills silver and bronze. Skipping the word would give 7 for all three.
    EXPECT_EQ(std::vector<float>(variants[0]->punkte, variants[0]->punkte + 3), (std::vector<float>{0, 7, 7}));
    // An unreadable card limit becomes 0, the strictest value, and not "no limit". Only leaving
    // the key out keeps the unlimited default.
    EXPECT_EQ(variants[1]->restCards[0], 0u);
    EXPECT_EQ(firstGame().gold[0], 0u);
    EXPECT_EQ(firstGame().gold[1], 2u);
}

// The campaign numbers its chapters and levels by place and by name: a name that does not carry
// its place is logged, the catalogue still loads as written.
TEST_F(SolitaireManagerTest, CampaignChaptersAndLevelsOutOfTheirPlacesAreLogged)
{
    // Places count from 0 and start again in each chapter. The second chapter should be
    // "KAPITEL_1", and the second level inside it "LEVEL_1". The category has no IS_STORY key, so
    // its name alone brings on the check.
    load(L"<CATALOGUE>\n"
         L"<KATEGORIE NAME=\"KAMPAGNE\">\n"
         L"<GAME NAME=\"KAPITEL_0\"><VARIANTE NAME=\"LEVEL_0\"/><VARIANTE NAME=\"LEVEL_1\"/></GAME>\n"
         L"<GAME NAME=\"KAPITEL_2\">\n"
         L"<VARIANTE NAME=\"LEVEL_0\"/>\n"
         L"<VARIANTE NAME=\"LEVEL_2\"/>\n"
         L"</GAME></KATEGORIE>\n"
         L"<KATEGORIE NAME=\"KLASSIKER\"><GAME NAME=\"KLONDIKE\"><VARIANTE NAME=\"DRAW_ONE\"/></GAME></KATEGORIE>\n"
         L"</CATALOGUE>");
    for (const char* line : {"data\\Level\\Test.dat:4: GAME: \"KAPITEL_2\" stands at the campaign's place of \"KAPITEL_1\"",
                             "data\\Level\\Test.dat:6: VARIANTE: \"LEVEL_2\" stands at the campaign's place of \"LEVEL_1\""})
        EXPECT_NE(logged.find(line), std::string::npos) << line << "\nin:\n" << logged;
    EXPECT_EQ(logged.find("KAPITEL_0\" stands"), std::string::npos) << logged;
    // "DRAW_ONE" stands first in its game, at the place a campaign would call "LEVEL_0". If the
    // rule reached other categories, this very text would be in the log.
    EXPECT_EQ(logged.find("place of \"LEVEL_0\""), std::string::npos) << "other categories are no campaign:\n" << logged;
    ASSERT_EQ(catalogue.getCategories()[0]->getGames().size(), 2u);
    EXPECT_EQ(catalogue.getCategories()[0]->getGames()[1]->getName(), L"KAPITEL_2");
}

// [SECTION] Starting a variant

// The shipped Pyramid game file, by its place in the source tree.
std::wstring pyramidFile()
{
    return Lanthorn::fromOsPath((fs::path(QUINDLE_SOURCE_DIR) / "data" / "Level" / "Pyramid.sol").string());
}

// A variant element of that name playing Pyramid, with further keys.
std::wstring pyramid(const std::wstring& name, const std::wstring& keys = L"")
{
    return L"<VARIANTE NAME=\"" + name + L"\" FILE=\"" + pyramidFile() + L"\" PREVIEW_FILE=\"\" " + keys + L"/>";
}

// Fresh card, style and statistics managers: the player's own choices are the card set, game
// style and background "MINE", style parameter 0.25 and card scale 1; "CAT", "VAR", "OTHER" and
// "ALT" are there for the overrides.
class VariantStartTest : public SolitaireManagerTest {
protected:
    void SetUp() override
    {
        // This has to come first: the card sets and backgrounds below are added to the managers it
        // leaves behind.
        startCleanTable(L"<STYLES><STYLE NAME=\"S\"/><GAMESTYLE NAME=\"MINE\"/><GAMESTYLE NAME=\"OTHER\"/></STYLES>",
                        L"<KARTENSET NAME=\"MINE\" DEFAULT_SIZE=\"88 128\"/>");
        for (const wchar_t* name : {L"CAT", L"VAR"}) {
            Lanthorn::XMLNode node = parseTableText(L"<KARTENSET NAME=\"" + std::wstring(name) + L"\" DEFAULT_SIZE=\"88 128\"/>");
            // The manager keeps a reference of its own, so the creating one is released right
            // after adding. Skipping the release would leave the object alive after the manager is
            // destroyed.
            auto* kartenset = new Kartenset(node);
            styles()->addKartenset(kartenset);
            kartenset->release();
        }
        styles()->selectKartensetSet(L"DEFAULT");
        // The tests expect "MINE" to be the background in force, yet nothing in this function
        // selects it. The order of the two names may therefore matter; check the expected states
        // before changing it.
        for (const wchar_t* name : {L"MINE", L"ALT"}) {
            Lanthorn::XMLNode node = parseTableText(L"<BACKGROUND NAME=\"" + std::wstring(name) + L"\"/>");
            auto* background = new Background(node);
            styles()->addBackground(background);
            background->release();
        }
        // These are global variables, not members. The values are chosen to differ from the
        // overrides 0.75 and 0.6, so a missing change or a missing return to the player's value
        // shows in state().
        styleParam = 0.25f;
        scaleParam = 0.5f;
        variantCardScale = 1.0f;
    }

    void TearDown() override
    {
        // Ends a game the test may have left running while the table and statistics managers still
        // exist. If no game runs it counts nothing, so it is fine after any test.
        catalogue.endStatistik(false);
        Kartenmanager::destroyInstance();
        StyleManager::destroyInstance();
        StatistikManager::getInstance()->reset();
        // Later tests in the same process read these globals too, so they go back to neutral
        // values.
        styleParam = 0.0f;
        variantCardScale = 1.0f;
    }

    static StyleManager* styles() { return StyleManager::getInstance(); }

    // A catalogue with overrides at every level: "OVR" (card set "CAT", alternative
    // background) holds the game "G" (right-mouse moves off) with the variants "VAR_CARDS"
    // (card set "VAR", no alternative background) and "INHERITS"; "FREE" holds "G" with "PLAIN"
    // and "ALL" (every other kind overridden).
    void loadOverrides()
    {
        load(L"<C><KATEGORIE NAME=\"OVR\" OVERRIDE_KARTENSET=\"CAT\" ALTERNATIV_HG=\"1\">"
             L"<GAME NAME=\"G\" OVERRIDE_USE_RIGHT_MOUSE=\"0\">" +
             pyramid(L"VAR_CARDS", L"OVERRIDE_KARTENSET=\"VAR\" ALTERNATIV_HG=\"-1\"") + pyramid(L"INHERITS") +
             L"</GAME></KATEGORIE><KATEGORIE NAME=\"FREE\"><GAME NAME=\"G\">" + pyramid(L"PLAIN") +
             pyramid(L"ALL", L"OVERRIDE_STYLEPARAM=\"0.75\" OVERRIDE_SCALE=\"0.6\" OVERRIDE_GAMESTYLE=\"OTHER\" "
                             L"OVERRIDE_BACKGROUND=\"ALT\" OVERRIDE_USE_RIGHT_MOUSE=\"1\"") +
             L"</GAME></KATEGORIE></C>");
    }

    // Makes "<category>/G/<variant>" actual and starts it.
    bool start(const std::wstring& categorie, const std::wstring& variant)
    {
        // EXPECT_TRUE is used because an ASSERT cannot return from a function with a bool result.
        // After a failed lookup the previous variant is still the actual one, and the next line
        // would start that instead.
        EXPECT_TRUE(catalogue.selectVariantByNames(categorie, L"G", variant));
        return catalogue.startVariant();
    }

    // The style choice in force, what is kept of the player's, and the running game's flags.
    std::string state()
    {
        // One string for the whole state makes a single comparison cover everything, and a failure
        // prints all of it. The parts in front of "kept" are card set, game style, background,
        // style parameter and card scale.
        std::ostringstream text;
        text << toNarrow(styles()->getListedName()) << " " << toNarrow(styles()->getGameStyle()->getName()) << " "
             << toNarrow(styles()->getBackground()->getName()) << " " << styleParam << " " << variantCardScale
             << " | kept";
        // Only kinds whose flag is set are printed, in the same order as above. "kept MINE" thus
        // means a card set alone, and "kept MINE MINE 0.25 1" in these tests means everything but
        // the card set. The reader has to tell them apart by their number.
        const SolOverrides& kept = catalogue.getSavedStyle();
        if (kept.hasKartenset)
            text << " " << toNarrow(kept.kartenset);
        if (kept.hasGameStyle)
            text << " " << toNarrow(kept.gameStyle);
        if (kept.hasBackground)
            text << " " << toNarrow(kept.background);
        if (kept.hasStyleParam)
            text << " " << kept.styleParam;
        if (kept.hasScale)
            text << " " << kept.scale;
        text << " | alternative " << catalogue.getAlternativHg() << " right mouse "
             << Kartenmanager::getInstance()->getUseRightMouse();
        return text.str();
    }

    // The names of the recording statistics sets.
    static std::string recording()
    {
        std::string names;
        for (const Statistik* statistik : StatistikManager::getInstance()->getRecording())
            names += (names.empty() ? "" : " ") + toNarrow(statistik->getName());
        return names;
    }
};

TEST_F(VariantStartTest, OverridesFollowOneAnotherAndThePlayersChoiceComesBack)
{
    loadOverrides();
    // The steps build on each other: each starts from what the previous one left in force and in
    // the kept style. Reordering them, or running one alone, changes the expected texts.
    struct Step {
        const wchar_t* categorie;
        const wchar_t* variant;
        const char* state;
        const char* why;
    } steps[] = {
        {L"OVR", L"VAR_CARDS", "VAR MINE MINE 0.25 1 | kept MINE | alternative 0 right mouse 0",
         "the variant's card set wins over its category's; -1 on the variant beats 1 on the category"},
        {L"OVR", L"INHERITS", "CAT MINE MINE 0.25 1 | kept MINE | alternative 1 right mouse 0",
         "the category's card set; the player's card set stays kept, not the override's; 0 leaves 1"},
        {L"FREE", L"ALL", "MINE OTHER ALT 0.75 0.6 | kept MINE MINE 0.25 1 | alternative 0 right mouse 1",
         "no card-set override gives the player's back; every other kind is kept once"},
        {L"FREE", L"ALL", "MINE OTHER ALT 0.75 0.6 | kept MINE MINE 0.25 1 | alternative 0 right mouse 1",
         "the same overrides again keep what was kept"},
        {L"FREE", L"PLAIN", "MINE MINE MINE 0.25 1 | kept | alternative 0 right mouse 1",
         "without overrides everything of the player's is back and nothing is kept"},
    };
    for (const Step& step : steps) {
        ASSERT_TRUE(start(step.categorie, step.variant)) << toNarrow(step.variant);
        // Step four guards the saving: if the start kept whatever is in force at that moment, it
        // would now record "OTHER ALT 0.75 0.6" and the player's own choice would be lost. A kind
        // that is already kept must not be kept again.
        EXPECT_EQ(state(), step.state) << toNarrow(step.variant) << ": " << step.why;
    }
    EXPECT_FALSE(Kartenmanager::getInstance()->getStapel().empty()) << "the game file was loaded";
}

TEST_F(VariantStartTest, AGameCountsInThreeSetsAndTheVariantKeepsItsOwn)
{
    loadOverrides();
    StatistikManager& statistiken = *StatistikManager::getInstance();
    ASSERT_TRUE(start(L"FREE", L"PLAIN"));
    SolVariant& variant = *catalogue.getActualVariant();
    ASSERT_NE(variant.statistik, nullptr) << "a variant played for the first time gets its set";
    EXPECT_EQ(variant.statistik->getName(), L"VAR_STATS");
    // "DEFAULT" records all the time, "STATS" belongs to the running game, and "VAR_STATS" to the
    // variant. The last two join at the start and leave when the game ends.
    EXPECT_EQ(recording(), "DEFAULT STATS VAR_STATS");
    statistiken.incClick();
    // Starting counted 1 and the click counts 1, so each of the three sets must show 2. A set that
    // joined the list only after the start was counted would show 1.
    for (const Statistik* statistik : statistiken.getRecording())
        EXPECT_EQ(statistik->started + statistik->click, 2u) << toNarrow(statistik->getName());

    // true means the game was won. The win has to be counted before the two sets leave the
    // recording list, or they would miss it.
    catalogue.endStatistik(true);
    EXPECT_EQ(recording(), "DEFAULT");
    EXPECT_EQ(catalogue.getGameStatistik(), nullptr);
    EXPECT_EQ(variant.statistik->won, 1u);
    EXPECT_EQ(statistiken.getDefaultStatistik()->won, 1u);
    EXPECT_EQ(variant.statistik->getRefCount(), 1) << "only the variant holds its set now";
    catalogue.endStatistik(false);
    EXPECT_EQ(statistiken.getDefaultStatistik()->end, 0u) << "no game runs: nothing is counted";

    // A start while a game runs leaves that game: it counts as ended without a win, so that
    // dealing again never raises the success rate.
    ASSERT_TRUE(start(L"FREE", L"PLAIN"));
    ASSERT_TRUE(start(L"FREE", L"PLAIN"));
    EXPECT_EQ(recording(), "DEFAULT STATS VAR_STATS");
    // One start from the won game above and two from here. `end` is only 1, because it counts
    // games given up: the win went into `won`, and the last game is still running.
    EXPECT_EQ(variant.statistik->started, 3u);
    EXPECT_EQ(variant.statistik->end, 1u);
    EXPECT_EQ(statistiken.getDefaultStatistik()->end, 1u);
    EXPECT_EQ(variant.statistik->getRefCount(), 3) << "the variant, the running game and the list";
}

TEST_F(VariantStartTest, AGameFileThatCannotBeReadIsLoggedByNameAndChangesNothing)
{
    const fs::path garbage = fs::temp_directory_path() / ("not-a-variant-" + std::to_string(::getpid()) + ".sol");
    std::ofstream(garbage) << "no element in here";
    const std::wstring garbageFile = Lanthorn::fromOsPath(garbage.string());
    // This file is never created, so the two cases are a file that exists but holds no element and
    // a file that is not there.
    const std::wstring missingFile = garbageFile + L".missing";
    load(L"<C><KATEGORIE NAME=\"FREE\" OVERRIDE_KARTENSET=\"CAT\" ALTERNATIV_HG=\"1\"><GAME NAME=\"G\">" +
         pyramid(L"PLAIN") + L"<VARIANTE NAME=\"GARBAGE\" FILE=\"" + garbageFile + L"\" PREVIEW_FILE=\"\"/>" +
         L"<VARIANTE NAME=\"MISSING\" FILE=\"" + missingFile + L"\" PREVIEW_FILE=\"\"/></GAME></KATEGORIE></C>");
    // A good start first, so there is something to lose: the card set "CAT" is in force, the
    // alternative background is on, and the table is filled.
    ASSERT_TRUE(start(L"FREE", L"PLAIN"));
    // Ends that game so "DEFAULT" alone is recording. Otherwise a set still left from it could not
    // be told from one added by a failed start.
    catalogue.endStatistik(false);
    const std::string before = state();
    const std::size_t piles = Kartenmanager::getInstance()->getStapel().size();

    for (const std::wstring& name : {std::wstring(L"GARBAGE"), std::wstring(L"MISSING")}) {
        LogCapture log;
        EXPECT_FALSE(start(L"FREE", name));
        const std::wstring file = name == L"GARBAGE" ? garbageFile : missingFile;
        EXPECT_NE(log.text.find(toNarrow(file) + ": cannot be read"), std::string::npos) << log.text;
        EXPECT_NE(log.text.find("the variant FREE/G/" + toNarrow(name) + " does not start"), std::string::npos)
            << log.text;
        // The lookup succeeded, so the unreadable variant is the actual one although it did not
        // start. It must have no statistics set, which means the game file has to be read before a
        // set is created or a start is counted.
        EXPECT_EQ(catalogue.getActualVariant()->statistik, nullptr) << toNarrow(name);
        EXPECT_EQ(recording(), "DEFAULT") << toNarrow(name);
        EXPECT_EQ(Kartenmanager::getInstance()->getStapel().size(), piles) << "the table stays";
        EXPECT_FALSE(catalogue.getAlternativHg()) << "only the alternative background is reset";
    }
    // Compared with the state before, only "alternative 1" has turned into 0. The overrides stay
    // applied, and the player's "MINE" stays kept for the next start that succeeds.
    EXPECT_EQ(state(), "CAT MINE MINE 0.25 1 | kept MINE | alternative 0 right mouse 1")
        << "the styles stay as the last start left them (was: " << before << ")";
    fs::remove(garbage);

    SolitaireManager empty;
    EXPECT_FALSE(empty.startVariant()) << "no actual variant";
}

// [SECTION] Per-variant player data and quick saves

TEST_F(SolitaireManagerTest, VariantDataReadsBackAsItWasSaved)
{
    loadVariants(L"<VARIANTE NAME=\"A\" FILE=\"a.sol\" PREVIEW_FILE=\"\"/><VARIANTE NAME=\"B\" FILE=\"b.sol\" "
                 L"PREVIEW_FILE=\"\"/><VARIANTE NAME=\"C\" FILE=\"c.sol\" PREVIEW_FILE=\"\"/>");
    Lanthorn::XMLNode data;
    ASSERT_TRUE(Lanthorn::readXML(
        data,
        L"<PROFILE_DATA>"
        // A quick save alone.
        L"<VARIANT_DATA CAT_NAME=\"K\" GAME_NAME=\"G\" VAR_NAME=\"A\"><QUICK_SAVE GAME_NAME=\"7\"><KARTE ID=\"0\"/>"
        L"<STATISTIK NAME=\"STATS\" CLICK=\"1\"/></QUICK_SAVE></VARIANT_DATA>"
        // Statistics alone, then the same variant again: its statistics are read into the same
        // set, its quick save is taken.
        L"<VARIANT_DATA CAT_NAME=\"K\" GAME_NAME=\"G\" VAR_NAME=\"B\"><STATISTIK NAME=\"VAR_STATS\" CLICK=\"3\"/>"
        L"</VARIANT_DATA>"
        L"<VARIANT_DATA CAT_NAME=\"K\" GAME_NAME=\"G\" VAR_NAME=\"B\"><QUICK_SAVE><STAPEL ID=\"1\"/></QUICK_SAVE>"
        L"<STATISTIK NAME=\"DEFAULT\" WON=\"2\"/></VARIANT_DATA>"
        // Names no variant, lacks a name, and a quick save without a table: all left out.
        L"<VARIANT_DATA CAT_NAME=\"K\" GAME_NAME=\"G\" VAR_NAME=\"GONE\"><STATISTIK CLICK=\"9\"/></VARIANT_DATA>"
        L"<VARIANT_DATA CAT_NAME=\"K\" VAR_NAME=\"A\"><STATISTIK CLICK=\"9\"/></VARIANT_DATA>"
        L"<VARIANT_DATA CAT_NAME=\"K\" GAME_NAME=\"G\" VAR_NAME=\"C\"><QUICK_SAVE><STATISTIK NAME=\"STATS\"/>"
        L"</QUICK_SAVE></VARIANT_DATA>"
        L"</PROFILE_DATA>",
        1));
    catalogue.loadVariantData(data);
    const std::vector<SolVariant*> variants = catalogue.getAllVariants();
    ASSERT_NE(variants[1]->statistik, nullptr);
    // The first element brought 3 clicks and the second 2 wins. The second names no CLICK and
    // leaves the 3 alone, so reading adds to the existing set and does not reset what is missing.
    EXPECT_EQ(variants[1]->statistik->click, 3u);
    EXPECT_EQ(variants[1]->statistik->won, 2u);
    EXPECT_EQ(variants[1]->statistik->getName(), L"VAR_STATS") << "a variant's set keeps the name the list knows";
    // The quick save of "C" held statistics but no card or pile, so it counts as none and is not
    // stored.
    EXPECT_TRUE(variants[2]->quickSave.isEmpty() && !variants[2]->statistik);

    // Variants follow in catalogue order, and "C" has no element because it has nothing to save.
    // The quick save comes out just as it was read, while the variant's statistics are written in
    // full, zero counters included.
    const std::wstring expected =
        L"PROFILE_DATA(VARIANT_DATA(CAT_NAME=\"K\", GAME_NAME=\"G\", VAR_NAME=\"A\", QUICK_SAVE(GAME_NAME=\"7\", "
        L"KARTE(ID=\"0\"), STATISTIK(NAME=\"STATS\", CLICK=\"1\"))), "
        L"VARIANT_DATA(CAT_NAME=\"K\", GAME_NAME=\"G\", VAR_NAME=\"B\", QUICK_SAVE(STAPEL(ID=\"1\")), "
        L"STATISTIK(NAME=\"VAR_STATS\", MOUSE_KM=\"0\", CLICK=\"3\", DBL_CLICK=\"0\", FAIL_DBL_CLICK=\"0\", "
        L"STARTED=\"0\", WON=\"2\", END=\"0\", UNDOS=\"0\", TIME=\"0\", TIPPS=\"0\", MOVED=\"0\", MIX=\"0\", "
        L"MAX_COMBO=\"0\", ANZ_COMBOS=\"0\", COMBOS=\"0\")))";
    Lanthorn::XMLNode saved(L"PROFILE_DATA");
    catalogue.saveVariantData(saved);
    EXPECT_EQ(Lanthorn::dumpXML(saved), expected);

    // What was written reads back the same, and another profile's data replaces all of it.
    catalogue.loadVariantData(saved);
    Lanthorn::XMLNode again(L"PROFILE_DATA");
    catalogue.saveVariantData(again);
    EXPECT_EQ(Lanthorn::dumpXML(again), expected);
    Lanthorn::XMLNode nothing(L"PROFILE_DATA");
    // A profile without variant data must clear quick saves and statistics of all variants.
    // Otherwise the next player would find the games and numbers of the one before.
    catalogue.loadVariantData(nothing);
    for (const SolVariant* variant : catalogue.getAllVariants())
        EXPECT_TRUE(variant->quickSave.isEmpty() && !variant->statistik) << toNarrow(variant->getName());
}

TEST_F(VariantStartTest, AQuickSaveOfADecidedGameKeepsTheOneThereWas)
{
    EXPECT_FALSE(catalogue.saveQuickSave()) << "no actual variant: nothing is stored";
    loadOverrides();
    ASSERT_TRUE(start(L"FREE", L"PLAIN"));
    Kartenmanager* km = Kartenmanager::getInstance();
    km->startGame(nullptr, L"4711", true, {}, {}, 0.0f);
    // Starting a variant and a game stores nothing by itself; a quick save exists only after
    // saveQuickSave().
    EXPECT_FALSE(catalogue.hasQuickSave());
    EXPECT_FALSE(catalogue.loadQuickSave());

    catalogue.getGameStatistik()->click = 5;
    // The value 5 set just before is a marker: it has to travel into the quick save's STATISTIK
    // child and come back on loading.
    ASSERT_TRUE(catalogue.saveQuickSave());
    ASSERT_TRUE(catalogue.hasQuickSave());
    SolVariant& variant = *catalogue.getActualVariant();
    ASSERT_NE(variant.quickSave.getChild(L"STATISTIK"), nullptr);
    EXPECT_EQ(variant.quickSave.getChild(L"STATISTIK")->getAttribute(L"CLICK")->getValue(), L"5");
    const std::wstring good = Lanthorn::dumpXML(variant.quickSave);

    // The game is decided: the card manager writes no table, and the good quick save stays.
    Lanthorn::XMLNode decided = parseTableText(L"<QUICK_SAVE GAMESTATUS=\"1\"/>");
    // Loading a node with that status reaches a decided game without playing one. It goes straight
    // to the card manager, so the variant's stored quick save is not touched by it.
    ASSERT_TRUE(km->loadQuickSave(decided));
    // Saving must not write into the variant's quick save until the card manager has delivered a
    // table. Clearing it beforehand would destroy the good one in exactly this case.
    EXPECT_FALSE(catalogue.saveQuickSave());
    EXPECT_EQ(Lanthorn::dumpXML(variant.quickSave), good);

    // Loading restores the open game and its statistics and keeps the quick save.
    catalogue.getGameStatistik()->click = 0;
    // The table is in the decided state and the click counter at 0, so the open status and the 5
    // clicks checked next can only come from the stored node.
    ASSERT_TRUE(catalogue.loadQuickSave());
    EXPECT_EQ(km->getGameStatus(), GAMESTATUS_OPEN);
    EXPECT_EQ(catalogue.getGameStatistik()->click, 5u);
    EXPECT_EQ(catalogue.getGameStatistik()->getName(), L"STATS");
    EXPECT_EQ(Lanthorn::dumpXML(variant.quickSave), good);

    // Without its statistics the game's set starts afresh at the saved time.
    variant.quickSave.getChild(L"STATISTIK")->setName(L"NOT_STATISTIK");
    // Renaming the child hides the statistics from the loader while the table stays intact. The
    // load still succeeds, but the counter must be 0 and not the 5 of the game before, with the
    // time taken from the card manager.
    ASSERT_TRUE(catalogue.loadQuickSave());
    EXPECT_EQ(catalogue.getGameStatistik()->click, 0u);
    EXPECT_FLOAT_EQ(catalogue.getGameStatistik()->time, km->getTime());

    // A node without a table is no quick save.
    variant.quickSave = parseTableText(L"<QUICK_SAVE><STATISTIK NAME=\"STATS\"/></QUICK_SAVE>");
    // Both calls have to judge alike. If hasQuickSave() accepted a node that loadQuickSave()
    // refuses, a caller would offer the player a game that cannot be continued.
    EXPECT_FALSE(catalogue.hasQuickSave());
    EXPECT_FALSE(catalogue.loadQuickSave());
}

} // namespace
