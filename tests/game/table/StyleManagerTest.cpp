// Tests of the style manager: loading a styles node with card sets and backgrounds from files
// in a temp folder, the defaults it creates, replacement by name, card-set sets and their
// selection, the saved choice and its round trip, card sizes and the clamped back choice.
// The shipped "data\Styles.sty" is loaded with its card sets through the archive the build
// packs.

#include "tests/engine/core/BuiltArchive.h"
#include "tests/engine/graphics/TextureTestSupport.h"

#include "engine/core/GOBFile.h"
#include "engine/core/Logger.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/graphics/ImageFile.h"
#include "engine/graphics/Texture.h"
#include "game/table/Background.h"
#include "game/table/GameStyle.h"
#include "game/table/Kartenset.h"
#include "game/table/Style.h"
#include "game/table/StyleManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <unistd.h>

using namespace Lanthorn;
using namespace Solitaire;
namespace fs = std::filesystem;

namespace {

// Keeps one char per wide character, so only ASCII text comes through unchanged. Test names, file
// contents and messages that pass through here must therefore stay ASCII.
std::string narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

// Calls readXML with 1 as the last argument, which makes the second one the XML text itself; the
// shipped-file tests pass 0 and a path. A failed read is recorded with the text, but the root is
// still returned and the test goes on.
XMLNode parse(const std::wstring& text)
{
    XMLNode root;
    EXPECT_TRUE(readXML(root, text, 1)) << narrow(text);
    return root;
}

// Records the manager's signals as text, in emission order.
class ManagerRecorder : public has_slots {
public:
    // Hears only what is emitted from here on. A test that wants the signals of loading builds the
    // recorder before load(); one that doesn't builds it afterwards or throws the text away with
    // take().
    explicit ManagerRecorder(StyleManager& manager)
    {
        manager.styleChanged.connect(this, &ManagerRecorder::onStyle);
        manager.gameStyleChanged.connect(this, &ManagerRecorder::onGameStyle);
        manager.kartensetChanged.connect(this, &ManagerRecorder::onKartenset);
        manager.cardsBgNrChanged.connect(this, &ManagerRecorder::onCardsBgNr);
        manager.tooltipTypeChanged.connect(this, &ManagerRecorder::onTooltip);
        manager.partikelSpawnMultChanged.connect(this, &ManagerRecorder::onPartikel);
    }
    // Hands out the text so far and empties the stream, so the next call reports only what was
    // emitted in between. With no signal since the last call the result is an empty string.
    std::string take()
    {
        std::string result = m_events.str();
        m_events.str("");
        return result;
    }

private:
    void onStyle(Style* s) { m_events << "style " << narrow(s->getName()) << ' '; }
    void onGameStyle(GameStyle* g) { m_events << "game " << narrow(g->getName()) << ' '; }
    void onKartenset(Kartenset* k) { m_events << "cards " << narrow(k->getName()) << ' '; }
    void onCardsBgNr(int n) { m_events << "back " << n << ' '; }
    void onTooltip(TooltipType t) { m_events << "tooltip " << int(t) << ' '; }
    void onPartikel(float f) { m_events << "particles " << f << ' '; }

    std::ostringstream m_events;
};

// A temp folder for card-set and background files, and clean process-wide parameters.
class StyleManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id in the folder name keeps test processes that run at the same time from
        // writing into, or removing, each other's files.
        m_folder = fs::temp_directory_path() / ("quindle-stylemanager-test-" + std::to_string(::getpid()));
        fs::create_directories(m_folder);
        // These four values outlive a single manager, and loading or setScaleParam() changes some
        // of them. Each test starts from the same numbers, and TearDown puts them back for other
        // tests in this process.
        styleParam = 0.0f;
        scaleParam = 0.5f;
        variantCardScale = 1.0f;
        displayScale = 1.0f;
    }
    void TearDown() override
    {
        fs::remove_all(m_folder);
        styleParam = 0.0f;
        scaleParam = 0.5f;
        variantCardScale = 1.0f;
        displayScale = 1.0f;
    }

    // Writes a file and returns the element that names it in a styles node.
    std::wstring listed(const std::wstring& element, const std::string& fileName, const std::wstring& content)
    {
        const fs::path path = m_folder / fileName;
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a manager opens it by the returned element.
        std::ofstream(path, std::ios::binary) << narrow(content);
        return L"<" + element + L" FILE=\"" + path.wstring() + L"\"/>";
    }

    // A card set of that name in the given sets ("A", "X", "B", "Y" pairs), 88 x 128 to 132 x 192.
    std::wstring cardSet(const std::wstring& name, const std::wstring& memberships = L"")
    {
        // The words are wrapped one by one: "A X" becomes "|A|" "|X|" inside KARTENSET_SETS, a set
        // name followed by the name the card set is listed under there. Without memberships the
        // element is left out, and the card set ends up in the set "DEFAULT" under its own name.
        std::wstring sets;
        if (!memberships.empty()) {
            sets = L"<KARTENSET_SETS>";
            std::wistringstream words(memberships);
            std::wstring word;
            while (words >> word)
                sets += L" \"|" + word + L"|\"";
            sets += L" </KARTENSET_SETS>";
        }
        // The running number keeps file names apart even if two entries share a name. Tests join
        // several of these calls with +, whose operands may be evaluated in either order, so no
        // test may depend on which number a file gets.
        return listed(L"KARTENSET", narrow(name) + std::to_string(m_files++) + ".kset",
                      L"<KARTENSET NAME=\"" + name + L"\" DEFAULT_SIZE=\"88 128 132 192\">" + sets + L"</KARTENSET>");
    }

    std::wstring background(const std::wstring& name)
    {
        return listed(L"BACKGROUND", narrow(name) + std::to_string(m_files++) + ".bgr",
                      L"<BACKGROUND NAME=\"" + name + L"\"/>");
    }

    // Loads a styles node built from the children.
    void load(StyleManager& manager, const std::wstring& children, const std::wstring& attributes = L"")
    {
        // The attributes sit on the root element beside the children, so one node can carry both
        // the catalogue and the choice made from it.
        XMLNode root = parse(L"<STYLES " + attributes + L">" + children + L"</STYLES>");
        manager.load(root, L"test.sty");
    }

    // The choice the manager saves, as a node.
    static XMLNode saved(StyleManager& manager)
    {
        // The root is named SOLITAIRE, not STYLES. The tests hand this node straight back to
        // StyleManager::load(), which takes the choice from its attributes.
        XMLNode node(L"SOLITAIRE");
        manager.save(node);
        return node;
    }

    // "set/listed/NAME" of the current card set.
    static std::string choice(StyleManager& manager)
    {
        // The check comes first because the set and the card set are dereferenced below. The last
        // two parts can differ: a card set "X" listed as "Renamed" in set "B" gives "B/Renamed/X".
        if (!manager.getKartenset())
            return "none";
        return narrow(manager.getKartensetSet()->name) + "/" + narrow(manager.getListedName()) + "/" +
               narrow(manager.getKartenset()->getName());
    }

    fs::path m_folder;
    // Counts the files written by this fixture object. The test framework builds a new object for
    // each test, so it starts at 0 every time.
    int m_files = 0;
};

// Joins the names in list order with a space after each, so a comparison checks order and count as
// well as the names.
std::string names(const std::vector<Background*>& list)
{
    std::string out;
    for (Background* b : list)
        out += narrow(b->getName()) + ' ';
    return out;
}

} // namespace

// [SECTION] Loading

TEST_F(StyleManagerTest, EmptyNodeGivesDefaultStyleAndGameStyle)
{
    StyleManager manager;
    // Connected before load(), so the signals of loading itself are recorded.
    ManagerRecorder recorder(manager);
    load(manager, L"");
    ASSERT_NE(manager.getStyle(), nullptr);
    ASSERT_NE(manager.getGameStyle(), nullptr);
    EXPECT_EQ(manager.getStyle()->getName(), L"DEFAULT");
    EXPECT_EQ(manager.getGameStyle()->getName(), L"DEFAULT");
    // The default style is announced when it becomes current and again when the parameter
    // is applied at the end; no card set or background exists.
    EXPECT_EQ(recorder.take(), "style DEFAULT game DEFAULT style DEFAULT ");
    EXPECT_EQ(manager.getKartenset(), nullptr);
    EXPECT_EQ(manager.getBackground(), nullptr);
}

TEST_F(StyleManagerTest, CatalogueAndChoiceFromOneNode)
{
    StyleManager manager;
    ManagerRecorder recorder(manager);
    // No ACTUAL_STYLE is given, so the first style, "CALM", stays current. The background and the
    // game style name the second entry of their kind, which shows that the attribute wins over the
    // first one loaded.
    load(manager,
         cardSet(L"Classic") + cardSet(L"Contrast") + background(L"Felt") + background(L"Wood") +
             L"<STYLE NAME=\"CALM\"><STAPEL VERSCHIEBUNG=\"0 10\" VERSCHIEBUNG_MAX=\"0 20\"/></STYLE>"
             L"<STYLE NAME=\"LIVELY\"/>"
             L"<GAMESTYLE NAME=\"CLASSIC\" UNDO_PENALTY=\"0\"/><GAMESTYLE NAME=\"SCORING\"/>",
         L"STYLE_PARAM=\"0.5\" ACTUAL_BACKGROUND=\"Wood\" ACTUAL_GAMESTYLE=\"SCORING\" CARDS_BG=\"1\" "
         L"CARDS_BG_NR=\"2\" TOOLTIP_TYPE=\"1\" PARTIKEL_SPAWN_MULT=\"0.25\"");
    EXPECT_EQ(narrow(manager.getStyle()->getName()), "CALM");
    // The offset lies between VERSCHIEBUNG and VERSCHIEBUNG_MAX by the style parameter: 10 + (20 -
    // 10) * 0.5 = 15.
    EXPECT_EQ(manager.getStyle()->verschiebung.y, 15.0f) << "the style parameter is applied";
    EXPECT_EQ(narrow(manager.getGameStyle()->getName()), "SCORING");
    EXPECT_EQ(narrow(manager.getBackground()->getName()), "Wood");
    EXPECT_EQ(choice(manager), "DEFAULT/Classic/Classic");
    EXPECT_EQ(manager.getCardsBg(), 1);
    EXPECT_EQ(manager.getCardsBgNr(), 2);
    EXPECT_EQ(manager.getTooltipType(), TOOLTIP_AT_CURSOR);
    EXPECT_EQ(manager.getPartikelSpawnMult(), 0.25f);
    // Stored settings are not announced; the card set is, when selected and at the end.
    EXPECT_EQ(recorder.take(), "style CALM game CLASSIC game SCORING cards Classic style CALM cards Classic ");
}

TEST_F(StyleManagerTest, LaterNameReplacesEarlier)
{
    StyleManager manager;
    XMLNode feltNode = parse(L"<B NAME=\"Felt\"/>");
    XMLNode woodNode = parse(L"<B NAME=\"Wood\"/>");
    // The test owns one reference to each object it creates and gives it up with release() below.
    // That keeps the replaced objects alive long enough to inspect them after the manager has
    // dropped them.
    auto* felt = new Background(feltNode);
    auto* wood = new Background(woodNode);
    auto* felt2 = new Background(feltNode);
    manager.addBackground(felt);
    manager.addBackground(wood);
    EXPECT_EQ(manager.getBackground(), felt);
    manager.addBackground(felt2);
    manager.addBackground(nullptr);
    // The replaced entry leaves the list and the newcomer goes to the end, so "Wood" moves to the
    // front. The null pointer adds no entry.
    EXPECT_EQ(names(manager.getBackgrounds()), "Wood Felt ");
    EXPECT_EQ(manager.getBackgrounds().back(), felt2);
    // The replaced one was current: the newcomer takes its place, and nothing holds the old one.
    EXPECT_EQ(manager.getBackground(), felt2);
    EXPECT_EQ(felt->getRefCount(), 1);
    // A background that isn't in the list also gives index 0, the same as the first entry, "Wood".
    // A caller can't tell the two apart by the index alone.
    EXPECT_EQ(manager.indexOfBackground(felt), 0u);
    EXPECT_EQ(manager.indexOfBackground(felt2), 1u);
    for (Background* b : {felt, wood, felt2})
        b->release();

    ManagerRecorder recorder(manager);
    XMLNode first = parse(L"<GAMESTYLE NAME=\"G\" WIN=\"1\"/>");
    XMLNode second = parse(L"<GAMESTYLE NAME=\"G\" WIN=\"2\"/>");
    auto* g1 = new GameStyle(first);
    auto* g2 = new GameStyle(second);
    manager.addGameStyle(g1);
    manager.addGameStyle(g2);
    EXPECT_EQ(manager.getGameStyles().size(), 1u);
    EXPECT_EQ(manager.getGameStyle()->win, 2.0f);
    // Replacing the current game style announces it again although the name is the same, because
    // the object behind it, and with it the win value, has changed.
    EXPECT_EQ(recorder.take(), "game G game G ");
    g1->release();
    g2->release();
}

TEST_F(StyleManagerTest, MalformedChoiceKeepsValues)
{
    StyleManager manager;
    // The starting values differ from those set in SetUp(), so a malformed attribute that reset a
    // parameter to its default would show up as well as one that was taken over.
    load(manager, L"", L"STYLE_PARAM=\"0.25\" SCALE_PARAM=\"0.75\" TOOLTIP_TYPE=\"2\" PARTIKEL_SPAWN_MULT=\"0.5\"");
    struct Case {
        const wchar_t* attributes;
        const char* why;
    };
    // All cases run on the same manager, one after another. "1e39" is a well-formed number but
    // exceeds the largest float, about 3.4e38, which is why it counts as infinite.
    const Case cases[] = {
        {L"STYLE_PARAM=\"nan\"", "a NaN would reach every card offset"},
        {L"SCALE_PARAM=\"huge\"", "a word as the scale"},
        {L"SCALE_PARAM=\"1e39\"", "an infinite card size"},
        {L"TOOLTIP_TYPE=\"7\"", "no such tooltip place"},
        {L"PARTIKEL_SPAWN_MULT=\"inf\"", "an infinite particle amount"},
        {L"CARDS_BG=\"many\"", "a word as the back family"},
        {L"ACTUAL_STYLE=\"NOPE\" ACTUAL_GAMESTYLE=\"\" ACTUAL_CARDSET_SET=\"NONE\" ACTUAL_CARDSET=\"NONE\"",
         "names that match nothing"},
    };
    for (const Case& c : cases) {
        XMLNode node = parse(std::wstring(L"<SOLITAIRE ") + c.attributes + L"/>");
        manager.load(node, L"config.cfg");
        // Every value is checked after every case, not just the one the case names, so a bad
        // attribute must not disturb its neighbours either.
        EXPECT_EQ(styleParam, 0.25f) << c.why;
        EXPECT_EQ(scaleParam, 0.75f) << c.why;
        EXPECT_EQ(manager.getTooltipType(), TOOLTIP_NONE) << c.why;
        EXPECT_EQ(manager.getPartikelSpawnMult(), 0.5f) << c.why;
        EXPECT_EQ(manager.getCardsBg(), 0) << c.why;
        EXPECT_EQ(narrow(manager.getStyle()->getName()), "DEFAULT") << c.why;
    }
}

// [SECTION] Card-set sets

TEST_F(StyleManagerTest, CardSetsListedInSets)
{
    StyleManager manager;
    load(manager, cardSet(L"Plain") + cardSet(L"X", L"A X B X") + cardSet(L"Y", L"A Y"));
    // The three sets are "DEFAULT" for "Plain", then "A" and "B" in the order in which the card
    // sets first mention them; the index of "B" below relies on that order.
    ASSERT_EQ(manager.getKartensetSetCount(), 3u);
    KartensetSet* defaults = manager.findKartensetSet(L"DEFAULT");
    KartensetSet* a = manager.findKartensetSet(L"A");
    KartensetSet* b = manager.findKartensetSet(L"B");
    ASSERT_TRUE(defaults && a && b);
    EXPECT_EQ(manager.findKartensetSet(L"C"), nullptr);
    // "X" and "Y" name their own sets, so they are not listed in "DEFAULT" as well.
    ASSERT_EQ(defaults->entries.size(), 1u);
    EXPECT_EQ(defaults->entries[0].listedName, L"Plain");
    // "X" is in two sets, the same object in both, referenced once per listing (plus none
    // for being current, since the first set's first card set, "Plain", is current).
    ASSERT_EQ(a->entries.size(), 2u);
    ASSERT_EQ(b->entries.size(), 1u);
    EXPECT_EQ(a->entries[0].kartenset, b->entries[0].kartenset);
    EXPECT_EQ(a->entries[0].kartenset->getRefCount(), 2);
    EXPECT_EQ(manager.indexOfKartensetSet(b), 2u);
    EXPECT_EQ(choice(manager), "DEFAULT/Plain/Plain");
}

TEST_F(StyleManagerTest, SwitchingSetsKeepsTheListedName)
{
    StyleManager manager;
    load(manager, cardSet(L"X", L"A X B X") + cardSet(L"Y", L"A Y") + cardSet(L"Z", L"B Z"));
    ManagerRecorder recorder(manager);
    manager.selectKartensetSet(L"A");
    manager.selectKartensetByName(L"Y");
    EXPECT_EQ(choice(manager), "A/Y/Y");
    // Set B lists no "Y": the card set stays.
    manager.selectKartensetSet(L"B");
    EXPECT_EQ(choice(manager), "B/Y/Y");
    manager.selectKartensetSet(L"A");
    manager.selectKartensetByName(L"X");
    // Index 1 is "B": each card set here names its sets, so no "DEFAULT" comes first and "A" has
    // index 0. "B" lists "X" too, so the listed name carries over.
    manager.selectKartensetSetByIndex(1);
    EXPECT_EQ(choice(manager), "B/X/X");
    // Names and indexes that match nothing change nothing and announce nothing.
    recorder.take();
    manager.selectKartensetSet(L"Q");
    manager.selectKartensetSetByIndex(9);
    manager.selectKartensetByName(L"Q");
    manager.selectKartenset(nullptr);
    manager.selectStyleByName(L"Q");
    manager.selectGameStyleByName(L"Q");
    manager.selectBackgroundByIndex(-1);
    // Even index 0 matches nothing here, because no background was loaded.
    manager.selectBackgroundByIndex(0);
    EXPECT_EQ(recorder.take(), "");
    EXPECT_EQ(choice(manager), "B/X/X");
}

TEST_F(StyleManagerTest, OnlyTheCurrentCardSetIsActive)
{
    const std::string picture = (m_folder / "p.png").string();
    {
        // A 4 x 4 picture with 4 bytes per pixel, all bytes 0xff, encoded to a real PNG so that
        // the joker has something to load.
        std::vector<std::uint8_t> pixels(4 * 4 * 4, 0xff), png;
        ASSERT_TRUE(encodePngToMemory(pixels.data(), 4, 4, png));
        std::ofstream(picture, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    }
    auto withJoker = [&](const std::wstring& name) {
        return listed(L"KARTENSET", narrow(name) + ".kset",
                      L"<KARTENSET NAME=\"" + name + L"\"><TEXTUR2D NAME=\"JOKER\"><FILE FILENAME=\"" +
                          std::wstring(picture.begin(), picture.end()) + L"\"/></TEXTUR2D></KARTENSET>");
    };
    StyleManager manager;
    load(manager, withJoker(L"One") + withJoker(L"Two"));
    Kartenset* one = manager.getKartenset();
    manager.selectKartensetByName(L"Two");
    Kartenset* two = manager.getKartenset();
    ASSERT_NE(one, two);
    // Choosing "Two" suspends the pictures of "One", so the card set left behind doesn't keep its
    // textures active.
    EXPECT_TRUE(one->joker->isSuspended());
    // The current set's pictures load at their first draw.
    ASSERT_NE(two->joker->getTextureRef(), nullptr);
    EXPECT_FALSE(two->joker->isSuspended());
    manager.selectKartensetByName(L"One");
    EXPECT_TRUE(two->joker->isSuspended());
}

// [SECTION] Saved choice

TEST_F(StyleManagerTest, SavedChoiceComesBackForEveryCardSet)
{
    // "R" is listed under another name than its own: the saved choice must still find it.
    const std::wstring catalogue = cardSet(L"Plain") + cardSet(L"X", L"A X B Renamed") + cardSet(L"Y", L"A Y") +
                                   background(L"Felt") + background(L"Wood") +
                                   L"<STYLE NAME=\"CALM\"/><STYLE NAME=\"LIVELY\"/>";
    StyleManager original;
    load(original, catalogue);
    // A second manager over the same catalogue. It keeps its choice from one round to the next, so
    // each saved node has to replace the one before it completely.
    StyleManager restored;
    load(restored, catalogue);
    for (KartensetSet* set : original.getKartensetSets()) {
        for (const KartensetSet::Entry& entry : set->entries) {
            // The set is chosen before the entry, so that the listed name is looked up with its
            // own set current: "Renamed" exists only in "B".
            original.selectKartensetSet(set->name);
            original.selectKartensetByName(entry.listedName);
            original.selectStyleByName(L"LIVELY");
            original.selectBackgroundByIndex(1);
            original.setCardsBgNr(3);
            XMLNode node = saved(original);
            restored.load(node, L"config.cfg");
            EXPECT_EQ(choice(restored), choice(original));
            EXPECT_EQ(restored.getStyle()->getName(), L"LIVELY");
            EXPECT_EQ(restored.getBackground()->getName(), L"Wood");
            EXPECT_EQ(restored.getCardsBgNr(), 3);
        }
    }
}

TEST_F(StyleManagerTest, SaveWritesTheChoiceAsAttributes)
{
    StyleManager manager;
    load(manager, cardSet(L"X", L"B Listed") + background(L"Felt"));
    manager.setTooltipType(TOOLTIP_NONE);
    manager.setPartikelSpawnMult(0.5f);
    manager.setStyleParam(0.25f);
    XMLNode node = saved(manager);
    std::string text;
    for (XMLAttribute* attribute : node.attributes())
        text += narrow(attribute->getName()) + "=" + narrow(attribute->getValue()) + " ";
    // The text is compared as a whole, so the order of the attributes counts too. The card set is
    // saved as "Listed", its name in set "B", not as its own name "X", and SCALE_PARAM is still
    // the 0.5 from SetUp().
    EXPECT_EQ(text, "ACTUAL_STYLE=DEFAULT ACTUAL_CARDSET_SET=B ACTUAL_CARDSET=Listed ACTUAL_BACKGROUND=Felt "
                    "STYLE_PARAM=0.25 SCALE_PARAM=0.5 CARDS_BG=0 CARDS_BG_NR=0 TOOLTIP_TYPE=2 "
                    "PARTIKEL_SPAWN_MULT=0.5 ");
}

// [SECTION] Settings

TEST_F(StyleManagerTest, CardSizeFollowsTheScale)
{
    StyleManager manager;
    ManagerRecorder recorder(manager);
    // Without a card set the scale is only stored.
    manager.setScaleParam(1.0f);
    EXPECT_EQ(recorder.take(), "");
    load(manager, cardSet(L"X"), L"SCALE_PARAM=\"0.5\"");
    Kartenset* set = manager.getKartenset();
    ASSERT_NE(set, nullptr);
    // Drops the signals of loading, so that each case below sees just its own.
    recorder.take();
    struct Case {
        float scale;
        float variant;
        float display;
        float width;
        float height;
    };
    // Width runs from 88 to 132 and height from 128 to 192: scale 0.5 gives 88 + 44 * 0.5 = 110
    // and 128 + 64 * 0.5 = 160. Doubling it by the variant reaches the maximum. The display factor
    // works on the result and may go below the minimum: 132 * 0.5 = 66.
    const Case cases[] = {
        {0.5f, 1.0f, 1.0f, 110.0f, 160.0f},
        {0.0f, 1.0f, 1.0f, 88.0f, 128.0f},
        {1.0f, 1.0f, 1.0f, 132.0f, 192.0f},
        {0.5f, 2.0f, 1.0f, 132.0f, 192.0f},
        {1.0f, 1.0f, 0.5f, 66.0f, 96.0f},
        // No card may shrink to nothing: the minimum size stands in.
        {-10.0f, 1.0f, 1.0f, 88.0f, 128.0f},
        {1.0f, 1.0f, 0.0f, 88.0f, 128.0f},
    };
    for (const Case& c : cases) {
        // Both factors are set before setScaleParam(), because that call works out the card size
        // from all three values.
        variantCardScale = c.variant;
        displayScale = c.display;
        manager.setScaleParam(c.scale);
        EXPECT_EQ(set->cardSize.x, c.width) << c.scale << ' ' << c.variant << ' ' << c.display;
        EXPECT_EQ(set->cardSize.y, c.height) << c.scale << ' ' << c.variant << ' ' << c.display;
        // The card set is announced on each call, even if its size stays the same, as between the
        // last two cases, which both end at 88 x 128.
        EXPECT_EQ(recorder.take(), "cards X ");
    }
}

TEST_F(StyleManagerTest, BackChoiceStaysInsideTheEightPictures)
{
    StyleManager manager;
    load(manager, L"", L"CARDS_BG=\"257\" CARDS_BG_NR=\"260\"");
    // Low 8 bits first (1 and 4), then the family 0..1 and the number 0..3.
    EXPECT_EQ(manager.getCardsBg(), 1);
    EXPECT_EQ(manager.getCardsBgNr(), 3);
    load(manager, L"", L"CARDS_BG=\"2\" CARDS_BG_NR=\"-1\"");
    EXPECT_EQ(manager.getCardsBg(), 1);
    EXPECT_EQ(manager.getCardsBgNr(), 3) << "-1 is 255 in its low 8 bits";

    ManagerRecorder recorder(manager);
    // The setters clamp the number itself and don't take its low 8 bits first: -4 ends at 0, while
    // 252, its low 8 bits, would end at 3. An unknown tooltip type comes out as 2, TOOLTIP_NONE.
    manager.setCardsBgNr(7);
    manager.setCardsBgNr(-4);
    manager.setCardsBgNr(2);
    manager.setTooltipType(TooltipType(9));
    EXPECT_EQ(recorder.take(), "back 3 back 0 back 2 tooltip 2 ");
    manager.setCardsBg(-1);
    EXPECT_EQ(manager.getCardsBg(), 0);
}

TEST_F(StyleManagerTest, StyleParamReachesTheCurrentStyle)
{
    StyleManager manager;
    load(manager, L"<STYLE NAME=\"S\"><STAPEL VERSCHIEBUNG=\"0 10\" VERSCHIEBUNG_MAX=\"0 30\"/></STYLE>");
    ManagerRecorder recorder(manager);
    manager.setStyleParam(0.5f);
    EXPECT_EQ(styleParam, 0.5f);
    // The offset follows at once, without another load: 10 + (30 - 10) * 0.5 = 20.
    EXPECT_EQ(manager.getStyle()->verschiebung.y, 20.0f);
    EXPECT_EQ(recorder.take(), "style S ");
}

// [SECTION] The shipped styles file

TEST_F(StyleManagerTest, ShippedStylesFileLoadsAndEveryChoiceComesBack)
{
    // The archive has to be mounted before the first read, because the "data\\" paths below are
    // looked up through it.
    ASSERT_TRUE(mountBuiltArchive()) << "the build packs build/quindle.gob before the tests";

    XMLNode root;
    ASSERT_TRUE(readXML(root, L"data\\Styles.sty", 0));
    StyleManager original;
    original.load(root, L"data\\Styles.sty");
    std::vector<std::wstring> unread;
    // Runs after load(), when the tree knows which of its keys were asked for. Whatever is left
    // over, such as a misspelt attribute, fails the test by name.
    root.collectUnread(L"STYLES", unread);
    for (const std::wstring& key : unread)
        ADD_FAILURE() << "no loader reads " << narrow(key);

    std::string styles, gameStyles;
    for (Style* s : original.getStyles())
        styles += narrow(s->getName()) + ' ';
    for (GameStyle* g : original.getGameStyles())
        gameStyles += narrow(g->getName()) + ' ';
    EXPECT_EQ(styles, "CLASSIC LIVELY ");
    EXPECT_EQ(gameStyles, "CLASSIC SCORING ");
    EXPECT_EQ(original.getGameStyle()->undoPenalty, 0.0f) << "undo works from the start";
    EXPECT_EQ(names(original.getBackgrounds()), "Felt Wood Slate ");
    for (Background* b : original.getBackgrounds())
        EXPECT_NE(b->getTexture(), nullptr) << narrow(b->getName());

    // The second manager gets a tree of its own, so it doesn't depend on what the first load did
    // to the nodes.
    XMLNode again;
    ASSERT_TRUE(readXML(again, L"data\\Styles.sty", 0));
    StyleManager restored;
    restored.load(again, L"data\\Styles.sty");
    std::string listedNames;
    for (KartensetSet* set : original.getKartensetSets()) {
        for (const KartensetSet::Entry& entry : set->entries) {
            listedNames += narrow(set->name) + "/" + narrow(entry.listedName) + " ";
            original.selectKartensetSet(set->name);
            original.selectKartensetByName(entry.listedName);
            original.selectStyleByName(L"LIVELY");
            original.selectGameStyleByName(L"SCORING");
            original.selectBackgroundByName(L"Slate");
            XMLNode node = saved(original);
            restored.load(node, L"config.cfg");
            EXPECT_EQ(choice(restored), choice(original));
            EXPECT_EQ(restored.getStyle()->getName(), L"LIVELY");
            EXPECT_EQ(restored.getBackground()->getName(), L"Slate");
            // Goes beyond comparing names: the restored card set must also deliver an actual card
            // picture.
            EXPECT_NE(restored.getKartenset()->getFace(0, 0), nullptr);
        }
    }
    EXPECT_EQ(listedNames, "Classic/STANDARD Contrast/STANDARD ") << "each card set is a set of its own";
    // The archive manager is shared by the whole process, so it is reset here to keep later tests
    // from reading through this archive.
    GOBManager::getInstance()->reset();
}

TEST(ShippedStylesTest, EverySoundOfEveryGameStyleIsInTheSoundList)
{
    // Reads the files straight from the source tree, so this test needs neither the packed archive
    // nor the temp folder of the fixture.
    const fs::path data = fs::path(QUINDLE_SOURCE_DIR) / "data";
    XMLNode styles, sounds;
    ASSERT_TRUE(readXML(styles, (data / "Styles.sty").wstring(), 0));
    ASSERT_TRUE(readXML(sounds, (data / "Sounds" / "sounds.snd").wstring(), 0));
    std::set<std::wstring> known;
    for (XMLNode* sound : sounds.children())
        if (XMLAttribute* name = sound->getAttribute(L"NAME"))
            known.insert(name->getValue());
    bool anyGameStyle = false;
    for (XMLNode* child : styles.children()) {
        if (child->getName() != L"GAMESTYLE")
            continue;
        anyGameStyle = true;
        GameStyle gameStyle(*child);
        // Walks the enum by number up to GAME_SOUND_COUNT, so a sound added before that end marker
        // is checked without a change here.
        for (int event = 0; event < GAME_SOUND_COUNT; ++event) {
            const std::wstring& name = gameStyle.getSound(GameSound(event));
            EXPECT_TRUE(known.count(name)) << narrow(gameStyle.getName()) << " plays the unknown sound " << narrow(name);
        }
    }
    // Without this the test would pass with nothing checked if the styles file had no GAMESTYLE
    // child.
    EXPECT_TRUE(anyGameStyle);
}
