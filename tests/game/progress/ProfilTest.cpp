// Player profiles: the PROFIL element read and written back, the card words, god charges and
// points that keep their value, the tutorial bookkeeping, unlocks, the campaign records and
// the hand-over of the stored data to the managers while a profile is active.

#include "game/progress/Profil.h"

#include "engine/core/Text.h"
#include "engine/core/XMLFile.h"
#include "game/progress/AchivementManager.h"
#include "game/progress/SolTutorialManager.h"
#include "game/progress/SolVariant.h"
#include "game/progress/SolitaireManager.h"
#include "game/progress/StatistikManager.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

using namespace Solitaire;
using Lanthorn::XMLNode;

namespace {

// The element text read into a tree.
XMLNode parse(const std::wstring& text)
{
    // The checks here are non-fatal, because a fatal assertion cannot be used in a function that
    // returns a value. A broken fixture is reported and the test still goes on with whatever tree
    // was read.
    XMLNode root;
    bool recovered = false;
    EXPECT_TRUE(Lanthorn::readXML(root, text, 1, recovered)) << "fixture does not read";
    EXPECT_FALSE(recovered) << "fixture is not well formed";
    return root;
}

// The profile saved into a PROFIL element, in one line.
std::wstring saved(Profil& profil)
{
    // The dump puts attributes and children in one bracketed list behind the element name, so an
    // empty element shows as STORY() and a list entry as a bare quoted word. The searched strings
    // in the tests rely on that form.
    XMLNode element(L"PROFIL");
    profil.save(element);
    return Lanthorn::dumpXML(element);
}

// The profile saved into a PROFIL element, as the file writes it (without the byte-order mark).
std::wstring savedText(Profil& profil)
{
    XMLNode element(L"PROFIL");
    profil.save(element);
    const std::string bytes = Lanthorn::formatXML(element);
    // The bytes are UTF-16, so the mark is two bytes long. Both the start and the length are moved
    // by 2, which relies on the writer putting the mark first.
    return Lanthorn::decodeUtf16Le(reinterpret_cast<const unsigned char*>(bytes.data()) + 2, bytes.size() - 2);
}

// A campaign layout with chapters of the given numbers of levels.
std::vector<std::vector<std::wstring>> layout(const std::vector<unsigned>& levelCounts)
{
    // The level names are all the same word, so only the counts carry meaning: {3, 5} gives two
    // chapters, with three and five entries.
    std::vector<std::vector<std::wstring>> chapters;
    for (unsigned count : levelCounts)
        chapters.push_back(std::vector<std::wstring>(count, L"LEVEL"));
    return chapters;
}

// The campaign in one line: "chapter:result[level:result ...]" per record.
std::string campaign(const Profil& profil)
{
    // A chapter 0 that is open with levels 1 and 0 prints as "0:1[0:1 1:0] ". The space after the
    // closing bracket also follows the last chapter, so expected strings must end with it.
    std::string text;
    for (const Profil::Kapitel& chapter : profil.kapitel) {
        text += std::to_string(chapter.number) + ":" + std::to_string(chapter.result) + "[";
        // The loop runs over references, so comparing addresses with back() finds the last level
        // and leaves out the space after it. A copy in the loop variable would break that
        // comparison.
        for (const Profil::Level& level : chapter.levels)
            text += std::to_string(level.number) + ":" + std::to_string(level.result) +
                    (&level == &chapter.levels.back() ? "" : " ");
        text += "] ";
    }
    return text;
}

// A PROFIL element as the file writes it, with every kind of content.
const wchar_t* const FULL_PROFIL =
    L"<PROFIL NAME=\"Anna\" POINTS=\"1234567\">\n"
    L"\t<TUTORIAL SHOW=\"0\"> \"|TUTORIALMENU|\" \"|HAUPTMENU|\" </TUTORIAL>\n"
    L"\t<SOLITAIRE_TUTORIALS> \"|SOLITAIRE_KLONDIKE|\" </SOLITAIRE_TUTORIALS>\n"
    L"\t<STORY> \"|STORY_INTRO|\" </STORY>\n"
    L"\t<KAMPAGNE>\n"
    L"\t\t<KAPITEL KAPITEL=\"0\" RESULT=\"1\">\n"
    L"\t\t\t<LEVEL LEVEL=\"0\" RESULT=\"4\" STARS_FOUND=\"2\"/>\n"
    L"\t\t\t<LEVEL LEVEL=\"1\" RESULT=\"1\" STARS_FOUND=\"0\"/>\n"
    L"\t\t</KAPITEL>\n"
    L"\t</KAMPAGNE>\n"
    L"\t<UNLOCKS> \"|GOD0|\" \"|BUILDING_0|\" </UNLOCKS>\n"
    L"\t<PROFILE_DATA>\n"
    L"\t\t<VARIANT_DATA CAT_NAME=\"KLASSIK\" GAME_NAME=\"KLONDIKE\" VAR_NAME=\"DRAW1\">\n"
    L"\t\t\t<STATISTIK NAME=\"VAR_STATS\" CLICK=\"3\"/>\n"
    L"\t\t</VARIANT_DATA>\n"
    L"\t</PROFILE_DATA>\n"
    L"\t<STATISTIK>\n"
    L"\t\t<STATISTIK NAME=\"DEFAULT\" MOUSE_KM=\"10\" CLICK=\"4\" DBL_CLICK=\"0\" FAIL_DBL_CLICK=\"0\" STARTED=\"2\" "
    L"WON=\"1\" END=\"1\" UNDOS=\"0\" TIME=\"123456.7\" TIPPS=\"0\" MOVED=\"9\" MIX=\"0\" MAX_COMBO=\"3\" "
    L"ANZ_COMBOS=\"0\" COMBOS=\"1\"/>\n"
    L"\t</STATISTIK>\n"
    L"\t<ACHIVEMENT_DATA>\n"
    L"\t\t<ACHIVEMENT NAME=\"KARTEN_MOVED\" VALUE=\"12\" UNLOCKED=\"1\"/>\n"
    L"\t</ACHIVEMENT_DATA>\n"
    L"\t<WILDCARD FARBE=\"KARO\" WERT=\"7\"/>\n"
    L"\t<JOKER FARBE=\"HERZ\" WERT=\"K\u00D6NIG\"/>\n"
    L"\t<PERCENT_GODS> \"|0.|\" \"|0.5|\" \"|0.25|\" \"|1.|\" </PERCENT_GODS>\n"
    L"</PROFIL>";

// The managers are singletons that outlive a single test, so the fixture empties them both before
// and after each one. Without this, counts and achievement states from one test would show up in
// the next.
class ProfilTest : public ::testing::Test {
protected:
    // A catalogue of the one variant FULL_PROFIL has data for, and its one achievement.
    void SetUp() override
    {
        StatistikManager::getInstance()->reset();
        AchivementManager::getInstance()->clear();
        AchivementManager::getInstance()->addAchivement(new Achivement(L"KARTEN_MOVED", 10, 100, 1000, false));
        // Destroying the instance first makes the following getInstance() start from an empty
        // catalogue, so load() does not add to variants of an earlier test.
        SolitaireManager::destroyInstance();
        // The three names must match those in the VARIANT_DATA of FULL_PROFIL, as the activation
        // test expects the stored statistics to pass through this variant and come back.
        XMLNode catalogue = parse(L"<C><KATEGORIE NAME=\"KLASSIK\"><GAME NAME=\"KLONDIKE\">"
                                  L"<VARIANTE NAME=\"DRAW1\" FILE=\"k.sol\" PREVIEW_FILE=\"\"/></GAME></KATEGORIE></C>");
        SolitaireManager::getInstance()->load(catalogue);
    }
    void TearDown() override
    {
        StatistikManager::getInstance()->reset();
        AchivementManager::getInstance()->clear();
        SolitaireManager::destroyInstance();
    }
};

// [SECTION] The PROFIL element

TEST_F(ProfilTest, ANewProfileWritesEveryElementEmpty)
{
    // The whole dump is compared, so this also fixes the order of the elements. Cards have no
    // empty container: with none set, no WILDCARD or JOKER appears. The four god charges are
    // written even when all are zero.
    Profil profil(L"Ben");
    EXPECT_EQ(saved(profil), L"PROFIL(NAME=\"Ben\", POINTS=\"0\", TUTORIAL(SHOW=\"1\"), SOLITAIRE_TUTORIALS(), "
                             L"STORY(), KAMPAGNE(), UNLOCKS(), PROFILE_DATA(), STATISTIK(), ACHIVEMENT_DATA(), "
                             L"PERCENT_GODS(\"0.\", \"0.\", \"0.\", \"0.\"))");
}

// The text is compared character by character, so FULL_PROFIL has to follow the writer's element
// order, attribute order and tabs, and a change to save() needs the same change there. The profile
// is not activated, so statistics and achievements come from its own stored copy; that is why the
// variant's statistic keeps its lone CLICK attribute instead of gaining the other counters.
TEST_F(ProfilTest, AProfileReadsBackAsItWasWritten)
{
    XMLNode element = parse(FULL_PROFIL);
    Profil profil(element);
    EXPECT_EQ(savedText(profil), FULL_PROFIL);
    EXPECT_EQ(profil.getName(), L"Anna");
    EXPECT_FALSE(profil.getShowTutorials());
    // An exact comparison is right here: 1234567 lies below 2^24, up to which a float holds every
    // whole number.
    EXPECT_EQ(profil.getPoints(), 1234567.0f) << "six digits would make it 1234570";
    EXPECT_FLOAT_EQ(profil.getPercentGod(1), 0.5f);
    // Fatal, because the next line dereferences the chapter.
    ASSERT_NE(profil.getKapitel(0), nullptr);
    EXPECT_EQ(profil.getKapitel(0)->getLevel(0)->starsFoundRun, 2u) << "the current stars start as the best";
    EXPECT_EQ(profil.getJokers(), (std::vector<FarbeWert>{{FARBE_HERZ, WERT_KOENIG}}));
}

TEST_F(ProfilTest, CardWordsOfBothSpellingsRead)
{
    // Each case gives one element and the card it must become. Missing and unknown words are
    // different cases: the first falls back to a real card, the second to the NICHTS values.
    struct Case {
        const wchar_t* element;
        FarbeWert card;
        const wchar_t* why;
    } cases[] = {
        {L"<WILDCARD FARBE=\"PIK\" WERT=\"K\u00D6NIG\"/>", {FARBE_PIK, WERT_KOENIG}, L"the card vocabulary's word"},
        {L"<WILDCARD FARBE=\"PIK\" WERT=\"KOENIG\"/>", {FARBE_PIK, WERT_KOENIG}, L"spelled without the umlaut"},
        {L"<WILDCARD FARBE=\"KREUZ\" WERT=\"BUBE\"/>", {FARBE_KREUZ, WERT_BUBE}, L"a face card"},
        {L"<WILDCARD/>", {FARBE_HERZ, WERT_ASS}, L"missing words read as HERZ and ASS"},
        {L"<WILDCARD FARBE=\"GRUEN\" WERT=\"ZWOELF\"/>", {FARBE_NICHTS, WERT_NICHTS}, L"unknown words read as NICHTS"},
    };
    for (const Case& c : cases) {
        XMLNode element = parse(std::wstring(L"<PROFIL>") + c.element + L"</PROFIL>");
        Profil profil(element);
        // Even an element with unknown words yields an entry, so the size is 1 in every case. The
        // check is fatal because the next line reads entry 0.
        ASSERT_EQ(profil.getWildcards().size(), 1u) << c.why;
        EXPECT_EQ(profil.getWildcards()[0], c.card) << c.why;
    }

    // The setter works with the enum values, so the spelling in the file is chosen on writing; a
    // profile read with KOENIG would be written with the umlaut.
    Profil profil(L"Ben");
    profil.setWildcards({{FARBE_PIK, WERT_KOENIG}});
    EXPECT_NE(saved(profil).find(L"WILDCARD(FARBE=\"PIK\", WERT=\"K\u00D6NIG\")"), std::wstring::npos)
        << "written as the card vocabulary writes it";
}

TEST_F(ProfilTest, NumbersKeepTheirValueThroughTheFile)
{
    // The values strain the number text in different ways: 0.1 has no exact binary form, 16777215
    // is 2^24 - 1 and needs all eight digits, 2.5e-7 needs a negative exponent or many zeros, and
    // 3.4e38 is close to the largest float.
    for (float points : {0.1f, 999999.0f, 1234567.0f, 16777215.0f, 2.5e-7f, 3.4e38f}) {
        Profil profil(L"Ben");
        profil.setPoints(points);
        profil.setPercentGod(2, points);
        XMLNode element(L"PROFIL");
        profil.save(element);
        // The second profile is built straight from the saved element. The comparisons below are
        // exact, so the written digits must lead back to the very same float, not merely a near
        // one.
        Profil read(element);
        EXPECT_EQ(read.getPoints(), points);
        EXPECT_EQ(read.getPercentGod(2), points);
    }
    // Widened to double, 0.1f is about 0.10000000149, so printing with a fixed high precision
    // would pass the round trip above but fail here.
    Profil profil(L"Ben");
    profil.setPoints(0.1f);
    EXPECT_NE(saved(profil).find(L"POINTS=\"0.1\""), std::wstring::npos) << "no more digits than it needs";

    // Results are signed, so a reader or writer going through an unsigned type would turn -1 into
    // a huge number.
    XMLNode negative = parse(L"<PROFIL> <KAMPAGNE> <KAPITEL KAPITEL=\"0\" RESULT=\"-1\"/> </KAMPAGNE> </PROFIL>");
    Profil odd(negative);
    EXPECT_NE(saved(odd).find(L"KAPITEL(KAPITEL=\"0\", RESULT=\"-1\")"), std::wstring::npos)
        << "a result below 0 reads back as it was";
}

TEST_F(ProfilTest, NumbersThatAreNotFiniteAreRefusedAndNeverSaved)
{
    // The first three are words that common number parsers accept as valid. The last is an
    // ordinary number too large even for a double, so it becomes infinite only through conversion.
    for (const wchar_t* bad : {L"nan", L"inf", L"-INFINITY", L"1e999"}) {
        SCOPED_TRACE(Lanthorn::toUtf8(bad));
        // The same bad word goes into an attribute and into a list. The good 0.5 ahead of it shows
        // that one bad entry does not discard the rest of the list.
        XMLNode element = parse(L"<PROFIL NAME=\"Ben\" POINTS=\"" + std::wstring(bad) +
                                L"\"> <PERCENT_GODS> \"|0.5|\" \"|" + bad + L"|\" </PERCENT_GODS> </PROFIL>");
        Profil profil(element);
        EXPECT_EQ(profil.getPoints(), 0.0f) << "the default stays";
        EXPECT_EQ(profil.percentGods, (std::vector<float>{0.5f, 0, 0, 0}));
        EXPECT_NE(saved(profil).find(L"POINTS=\"0\""), std::wstring::npos);
    }
    // Here the bad values come in through the setters and not from a file, so save() itself has to
    // keep them out of the text.
    Profil profil(L"Ben");
    profil.setPoints(std::numeric_limits<float>::infinity());
    profil.setPercentGod(1, std::numeric_limits<float>::quiet_NaN());
    const std::wstring text = saved(profil);
    EXPECT_NE(text.find(L"POINTS=\"0\""), std::wstring::npos) << text;
    EXPECT_EQ(text.find(L"inf"), std::wstring::npos) << text;
    EXPECT_EQ(text.find(L"nan"), std::wstring::npos) << text;
}

TEST_F(ProfilTest, GodIndicesPastTheEndAddressTheLastGod)
{
    // Six values meet four places: 1, 2 and 3 fill indices 0 to 2, then 4, 5 and 6 all land on
    // index 3, where the last one written remains.
    XMLNode element = parse(L"<PROFIL> <PERCENT_GODS> \"|1|\" \"|2|\" \"|3|\" \"|4|\" \"|5|\" \"|6|\" </PERCENT_GODS> "
                            L"</PROFIL>");
    Profil profil(element);
    EXPECT_EQ(profil.percentGods, (std::vector<float>{1, 2, 3, 6})) << "extra values overwrite the last god";
    EXPECT_EQ(profil.getPercentGod(7), 6.0f);
    // Writing clamps the index as reading does: 9 becomes 3, so the 6 stored there is replaced by
    // 0.5 and the list does not grow.
    profil.setPercentGod(9, 0.5f);
    EXPECT_EQ(profil.getPercentGod(3), 0.5f);

    // A short list is filled up with zeros, so the four places exist whatever the file holds.
    XMLNode few = parse(L"<PROFIL> <PERCENT_GODS> \"|0.75|\" </PERCENT_GODS> </PROFIL>");
    EXPECT_EQ(Profil(few).percentGods, (std::vector<float>{0.75f, 0, 0, 0}));
}

// [SECTION] Tutorials and unlocks

TEST_F(ProfilTest, TutorialsShowOnceAndFollowTheSwitch)
{
    // The profile gets only a name, so the name itself decides the kind of tutorial. The switch
    // acts differently on each: for HAUPTMENU it governs showing and enabling but not recording,
    // for STORY_INTRO nothing, and for SOLITAIRE_KLONDIKE showing and recording while it still
    // counts as enabled.
    struct Case {
        const wchar_t* name;
        bool switchOn;
        bool shouldShowBefore;
        bool recorded;
        bool enabled;
    } cases[] = {
        {L"HAUPTMENU", true, true, true, true},
        {L"HAUPTMENU", false, false, true, false},      // recorded even with the switch off
        {L"STORY_INTRO", true, true, true, true},
        {L"STORY_INTRO", false, true, true, true},      // the switch does not matter
        {L"SOLITAIRE_KLONDIKE", true, true, true, true},
        {L"SOLITAIRE_KLONDIKE", false, false, false, true}, // not recorded while the switch is off
    };
    for (const Case& c : cases) {
        Profil profil(L"Ben");
        profil.setShowTutorials(c.switchOn);
        // Both questions are asked before anything is recorded, so the answers depend on the name
        // and the switch alone.
        EXPECT_EQ(profil.shouldShowTutorial(c.name), c.shouldShowBefore) << c.name << " switch " << c.switchOn;
        EXPECT_EQ(profil.isTutorialEnabled(c.name), c.enabled) << c.name << " switch " << c.switchOn;
        // Recorded twice on purpose: a second entry for the same name would make the count below 2
        // instead of 1.
        profil.setTutorialShown(c.name);
        profil.setTutorialShown(c.name);
        // The three lists are added up so that one number serves every kind of name, whichever
        // list it goes to.
        const size_t recordedCount =
            profil.tutorialsShown.size() + profil.storyShown.size() + profil.solitaireTutorialsShown.size();
        EXPECT_EQ(recordedCount, c.recorded ? 1u : 0u) << c.name << " switch " << c.switchOn;
        // With the switch on again, only the record can still hold a tutorial back.
        // SOLITAIRE_KLONDIKE, passed over while the switch was off, is therefore due to be shown.
        profil.setShowTutorials(true);
        EXPECT_EQ(profil.shouldShowTutorial(c.name), !c.recorded) << c.name << " once shown, never again";
    }

    Profil profil(L"Ben");
    profil.setTutorialShown(L"HAUPTMENU");
    profil.setTutorialShown(L"STORY_INTRO");
    profil.setTutorialShown(L"SOLITAIRE_KLONDIKE");
    EXPECT_TRUE(profil.hasShownTutorial(L"HAUPTMENU"));
    // Clears the menu and solitaire records in one go; the story records have their own call,
    // clearStory(), further down.
    profil.resetTutorials();
    EXPECT_FALSE(profil.hasShownTutorial(L"HAUPTMENU"));
    EXPECT_TRUE(profil.shouldShowTutorial(L"SOLITAIRE_KLONDIKE"));
    EXPECT_FALSE(profil.shouldShowTutorial(L"STORY_INTRO")) << "resetting tutorials keeps the story";
    profil.clearStory();
    EXPECT_TRUE(profil.shouldShowTutorial(L"STORY_INTRO"));
}

TEST_F(ProfilTest, TheSeenTutorialListsHoldNoEmptyName)
{
    // A file written while a variant without a tutorial was recorded under the empty name.
    XMLNode element = parse(L"<PROFIL NAME=\"Anna\"><TUTORIAL SHOW=\"1\"> \"||\" \"|HAUPTMENU|\" \"||\" </TUTORIAL>"
                            L"<SOLITAIRE_TUTORIALS> \"||\" </SOLITAIRE_TUTORIALS>"
                            L"<STORY> \"|STORY_INTRO|\" \"||\" </STORY></PROFIL>");
    // Empty names are dropped while reading, so old files are cleaned on load: of the three
    // TUTORIAL entries only HAUPTMENU is kept.
    Profil profil(element);
    EXPECT_EQ(profil.tutorialsShown, (std::vector<std::wstring>{L"HAUPTMENU"}));
    EXPECT_TRUE(profil.solitaireTutorialsShown.empty());
    EXPECT_EQ(profil.storyShown, (std::vector<std::wstring>{L"STORY_INTRO"}));

    // Asking for the tutorial of a variant that has none records nothing.
    SolTutorialManager* tutorials = SolTutorialManager::getInstance();
    // The manager is given the address of a local profile, so it must be set back to nullptr
    // before this test ends, or the singleton would keep a dangling pointer.
    tutorials->setProfil(&profil);
    // Both calls answer false, yet they differ in effect: the empty name leaves no trace, while
    // the unknown strip is entered in the list, as the check below shows.
    EXPECT_FALSE(tutorials->showTutorial(L"", false, false, D3DXVECTOR2(0.0f, 0.0f)));
    EXPECT_FALSE(tutorials->showTutorial(L"NO_SUCH_STRIP", false, false, D3DXVECTOR2(0.0f, 0.0f)));
    tutorials->setProfil(nullptr);
    profil.setTutorialShown(L"");
    EXPECT_EQ(profil.tutorialsShown, (std::vector<std::wstring>{L"HAUPTMENU", L"NO_SUCH_STRIP"}))
        << "a strip that does not exist is still recorded, the empty name never";

    // Written and read again: the same lists, no empty entry in the file.
    const std::wstring written = saved(profil);
    // In the dump an empty list entry would appear as two adjacent quotes. No attribute of this
    // profile is empty either, so the search cannot hit anything else.
    EXPECT_EQ(written.find(L"\"\""), std::wstring::npos) << std::string(written.begin(), written.end());
    XMLNode again = parse(savedText(profil));
    Profil reread(again);
    EXPECT_EQ(reread.tutorialsShown, profil.tutorialsShown);
    EXPECT_EQ(reread.storyShown, profil.storyShown);
    EXPECT_TRUE(reread.solitaireTutorialsShown.empty());
}

TEST_F(ProfilTest, ALastingUnlockReplacesATemporaryOne)
{
    // Temporary and lasting unlocks live in separate lists. isUnlocked() also counts the temporary
    // ones, but save() writes only the lasting list. Each kind is added twice to show that neither
    // list takes duplicates.
    Profil profil(L"Ben");
    profil.addUnlock(L"GOD1", true);
    profil.addUnlock(L"GOD1", true);
    EXPECT_EQ(profil.temporaryUnlocks, std::vector<std::wstring>{L"GOD1"});
    EXPECT_TRUE(profil.isUnlocked(L"GOD1"));
    EXPECT_EQ(saved(profil).find(L"GOD1"), std::wstring::npos) << "temporary unlocks are not saved";

    // The name moves over: it leaves the temporary list as it enters the lasting one, so it is not
    // held in both.
    profil.addUnlock(L"GOD1", false);
    profil.addUnlock(L"GOD1", false);
    EXPECT_TRUE(profil.temporaryUnlocks.empty());
    EXPECT_EQ(profil.unlocks, std::vector<std::wstring>{L"GOD1"});
    EXPECT_NE(saved(profil).find(L"UNLOCKS(\"GOD1\")"), std::wstring::npos);
    EXPECT_FALSE(profil.isUnlocked(L"GOD2"));
}

// [SECTION] Campaign

TEST_F(ProfilTest, InitKampagneAddsMissingChaptersAndOpensTheFirst)
{
    // Chapters and levels start with result 0, locked. Only the first chapter and its first level
    // are raised to 1, which is open.
    Profil profil(L"Ben");
    profil.initKampagne(layout({3, 5, 2}));
    EXPECT_EQ(campaign(profil), "0:1[0:1 1:0 2:0] 1:0[0:0 1:0 2:0 3:0 4:0] 2:0[0:0 1:0] ");
    profil.initKampagne(layout({3, 5, 2, 1}));
    EXPECT_EQ(campaign(profil), "0:1[0:1 1:0 2:0] 1:0[0:0 1:0 2:0 3:0 4:0] 2:0[0:0 1:0] 3:0[0:0] ")
        << "only the new chapter is appended, locked";
    // The layout now gives chapter 0 six levels, but a chapter that already has a record is not
    // compared level by level, so its three remain.
    profil.initKampagne(layout({6, 5, 2, 1}));
    EXPECT_EQ(profil.getKapitel(0)->levels.size(), 3u) << "existing records keep their levels";

    // Chapters are matched by their number, not by position: 1 and 2 are found and only 0 is
    // created. Chapter 2 stays without levels although the layout gives it one.
    XMLNode element = parse(L"<PROFIL> <KAMPAGNE> <KAPITEL KAPITEL=\"1\"> <LEVEL LEVEL=\"0\"/> </KAPITEL> "
                            L"<KAPITEL KAPITEL=\"2\"/> </KAMPAGNE> </PROFIL>");
    Profil gaps(element);
    gaps.initKampagne(layout({1, 1, 1}));
    EXPECT_EQ(campaign(gaps), "1:1[0:1] 2:0[] 0:0[0:0] ") << "the missing chapter 0 goes last; the first record opens";

    // An empty layout leaves no first record to open, so the opening step must cope with an empty
    // list.
    Profil none(L"Ben");
    none.initKampagne({});
    EXPECT_TRUE(none.kapitel.empty());
}

TEST_F(ProfilTest, UnlockNextLevelOpensTheNextLevelOrChapter)
{
    // A request names the level just finished. The answer tells whether a next one exists, and the
    // out values name it or come out as -1. Without intoNext, the last level of a chapter leads
    // nowhere; with it, the search goes on at level 0 of the following chapter.
    struct Case {
        int kapitel, level;
        bool intoNext;
        bool answer;
        int outKapitel, outLevel;
        const char* campaignAfter;
    } cases[] = {
        {0, 1, false, true, 0, 2, "0:1[0:1 1:0 2:1 3:0 4:0] 1:0[0:0 1:0] "},
        {0, 4, false, false, -1, -1, "0:1[0:1 1:0 2:0 3:0 4:0] 1:0[0:0 1:0] "},
        {0, 4, true, true, 1, 0, "0:1[0:1 1:0 2:0 3:0 4:0] 1:1[0:1 1:0] "},
        {1, 1, true, false, -1, -1, "0:1[0:1 1:0 2:0 3:0 4:0] 1:0[0:0 1:0] "},  // no chapter 2
        {-1, 7, true, true, 0, 0, "0:1[0:1 1:0 2:0 3:0 4:0] 1:0[0:0 1:0] "},   // no chapter -1: chapter 0 stays
        {0, 2147483647, false, false, -1, -1, "0:1[0:1 1:0 2:0 3:0 4:0] 1:0[0:0 1:0] "}, // no level past the largest int
    };
    for (const Case& c : cases) {
        // Every case needs its own profile, because a successful call changes the records and the
        // whole campaign is compared afterwards.
        Profil profil(L"Ben");
        profil.initKampagne(layout({5, 2}));
        int outKapitel = -1, outLevel = -1;
        EXPECT_EQ(profil.unlockNextLevel(c.kapitel, c.level, outKapitel, outLevel, c.intoNext), c.answer)
            << c.kapitel << "/" << c.level;
        EXPECT_EQ(outKapitel, c.outKapitel) << c.kapitel << "/" << c.level;
        EXPECT_EQ(outLevel, c.outLevel) << c.kapitel << "/" << c.level;
        EXPECT_EQ(campaign(profil), c.campaignAfter) << c.kapitel << "/" << c.level;
    }

    // A level that already has a result above 0 still counts as the next level, so the answer is
    // true, but its 4 must not fall back to 1.
    Profil medals(L"Ben");
    medals.initKampagne(layout({2}));
    medals.getKapitel(0)->getLevel(1)->result = 4;
    int outKapitel = 0, outLevel = 0;
    EXPECT_TRUE(medals.unlockNextLevel(0, 0, outKapitel, outLevel, false));
    EXPECT_EQ(medals.getKapitel(0)->getLevel(1)->result, 4) << "a medal stays";
}

TEST_F(ProfilTest, AllLevelsOpenAndStarsMerge)
{
    // Opening everything raises only what is still 0: the result 3 set by hand survives, and the
    // locked chapter 1 is opened along with its levels.
    Profil profil(L"ZUMVA");
    profil.initKampagne(layout({2, 2}));
    profil.getKapitel(1)->getLevel(1)->result = 3;
    profil.unlockAllLevels();
    EXPECT_EQ(campaign(profil), "0:1[0:1 1:1] 1:1[0:1 1:3] ");

    Profil::Level& level = *profil.getKapitel(0)->getLevel(1);
    // Merging leaves both fields at the larger of the two. With best 2 and current 3 the best
    // rises to 3; with current 0 afterwards the best holds and the current count is filled up to 3
    // again.
    level.starsFound = 2;
    level.starsFoundRun = 3;
    profil.mergeStarsFound();
    EXPECT_EQ(level.starsFound, 3u);
    level.starsFoundRun = 0;
    profil.mergeStarsFound();
    EXPECT_EQ(level.starsFound, 3u);
    EXPECT_EQ(level.starsFoundRun, 3u);
}

// [SECTION] Activation

TEST_F(ProfilTest, TheActiveProfileSavesTheManagersLiveData)
{
    XMLNode element = parse(FULL_PROFIL);
    Profil profil(element);
    // Activation copies the stored data into the managers. From here until deactivate() they hold
    // the live values, and save() has to fetch them from there.
    profil.activate();
    EXPECT_TRUE(profil.isActive());
    StatistikManager& statistiken = *StatistikManager::getInstance();
    ASSERT_EQ(statistiken.getDefaultStatistik()->click, 4u) << "DEFAULT counts for the profile";
    // This reference is used again after another profile has been activated, so the test relies on
    // activation updating the achievement in place rather than replacing the object.
    Achivement& moved = *AchivementManager::getInstance()->findAchivement(L"KARTEN_MOVED");
    EXPECT_EQ(moved.value, 12.0f);
    EXPECT_TRUE(moved.unlocked) << "the profile's state unlocks it";
    // Both changes go to the managers, past the profile: the value goes from 12 to 13 and the
    // clicks from 4 to 5. The saved text can show them only if save() asks the managers.
    moved.setValue(13.0f);
    statistiken.incClick();

    const std::wstring whileActive = saved(profil);
    EXPECT_NE(whileActive.find(L"CLICK=\"5\""), std::wstring::npos) << "the live count, not the stored copy";
    // FULL_PROFIL stores only CLICK for this variant. MOUSE_KM="0" appears now because the
    // statistic went through a live object, which writes its other counters too.
    EXPECT_NE(whileActive.find(L"VARIANT_DATA(CAT_NAME=\"KLASSIK\", GAME_NAME=\"KLONDIKE\", VAR_NAME=\"DRAW1\", "
                               L"STATISTIK(NAME=\"VAR_STATS\", MOUSE_KM=\"0\", CLICK=\"3\""),
              std::wstring::npos)
        << "per-variant data comes back from the catalogue";
    EXPECT_NE(whileActive.find(L"ACHIVEMENT(NAME=\"KARTEN_MOVED\""), std::wstring::npos)
        << "the achievement's state comes back";
    EXPECT_NE(whileActive.find(L"ACHIVEMENT(NAME=\"KARTEN_MOVED\", VALUE=\"13\", UNLOCKED=\"1\")"), std::wstring::npos)
        << "with its live value";

    // Deactivating takes the live data back into the profile's own copy. The click counted
    // afterwards belongs to nobody here, so the saved text must still show 5.
    profil.deactivate();
    EXPECT_FALSE(profil.isActive());
    statistiken.incClick();
    EXPECT_EQ(saved(profil), whileActive) << "an inactive profile writes what it took back";

    // The managers still hold Anna's values at this point. Activating a profile without any data
    // must therefore clear them actively and not merely skip what it has nothing for.
    Profil fresh(L"Ben");
    fresh.activate();
    EXPECT_EQ(statistiken.getDefaultStatistik()->click, 0u) << "a profile without statistics starts at zero";
    EXPECT_EQ(moved.value, 0.0f) << "nor with the other player's achievements";
    EXPECT_FALSE(moved.unlocked);
    EXPECT_EQ(SolitaireManager::getInstance()->getAllVariants()[0]->statistik, nullptr)
        << "nor does the catalogue keep the other player's variant data";
    fresh.deactivate();
}

} // namespace
