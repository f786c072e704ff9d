// Tests of GUI labels: literal and keyed texts, the LABEL_PARAMS keys, the text style chosen by
// the active factor of the label or its parent and by disabled ancestors (the mouse moved by
// real events, time advanced by fixed steps), measuring, templates and copies. Drawn pixels
// are in GUIWidgetDrawingTest.cpp.

#include "tests/engine/gui/GUISystemTestSupport.h"

#include "engine/core/File.h"
#include "engine/graphics/FontManager.h"
#include "engine/graphics/FontStyle.h"
#include "engine/gui/GUILabel.h"
#include "platform/TextFormatFlags.h"
#include "tests/engine/gui/GUIFontTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace Lanthorn;
using namespace GUISystemTestSupport;
using namespace GUIFontTestSupport;
using GUIWindowTestSupport::placed;
using GUIWindowTestSupport::windowText;

namespace {

// A LABEL window text: placement params and LABEL_PARAMS attributes (and content).
std::wstring labelText(const std::wstring& name, const std::wstring& params, const std::wstring& labelParams,
                       const std::wstring& labelContent = L"", const std::wstring& attributes = L"")
{
    // The attributes string lands on the WINDOW tag itself, where VORLAGE_PRE has to stand, while
    // labelParams become attributes of LABEL_PARAMS and labelContent its child elements, such as a
    // FLAGS child. An empty labelParams still writes the element, so a label can be loaded with
    // nothing set.
    return L"<WINDOW TYPE=\"LABEL\" NAME=\"" + name + L"\" " + attributes + L"><WINDOW_PARAMS>" + params +
           L"</WINDOW_PARAMS><LABEL_PARAMS " + labelParams + L">" + labelContent + L"</LABEL_PARAMS></WINDOW>";
}

// Rectangles are compared as text so that a failed check prints all four edges, in the order left,
// top, right, bottom.
std::string show(const RECT& r)
{
    return "{" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
           std::to_string(r.bottom) + "}";
}

// Packs the colour into one 0xAARRGGBB number, so a blended result can be compared with a literal:
// opaque red is 0xFFFF0000.
DWORD foreground(const FontStyle& style)
{
    return colourToD3D(style.getForeground());
}

// Gives each test one font, "blocks", and four plain styles whose colours tell them apart. No font
// named "default" is added, and several tests count on that: a label that names no font gets a
// null one. In "blocks" the characters used here are 10 pixels wide and a line is 20 high, which
// is where the expected rectangles come from.
class GUILabelTest : public GUISystemFixture {
protected:
    void SetUp() override
    {
        GUISystemFixture::SetUp();
        // The font manager is a singleton that outlives a single test, so the fonts are cleared
        // both here and in TearDown. A font left over from another test could turn an expected
        // null font into a real one.
        clearFonts();
        FontManager::getInstance()->createFonts();
        addBlockFont(L"blocks");
        loadFonts(plainStyle(L"default", L"FFFFFFFF") + plainStyle(L"Red", L"FFFF0000") +
                  plainStyle(L"Blue", L"FF0000FF") + plainStyle(L"Grey", L"FF808080"));
        // A function-local static is initialised once per process, so the text table is loaded by
        // the first test that runs and shared by the later ones. The comma expression only gives
        // the static a value to hold. GREETING must keep the text "ab", since the tests compare
        // with it.
        static const bool texts = (loadTexts(text(L"GREETING", L"ab")), true);
        (void)texts;
    }
    void TearDown() override
    {
        // Runs in the reverse order of SetUp: the base fixture is taken down before the fonts,
        // because labels hand out pointers to fonts that the font manager holds.
        GUISystemFixture::TearDown();
        clearFonts();
    }

    // The name must be that of a loaded LABEL window; a window of another type fails the cast and
    // is reported by name. The reference belongs to the loaded window, so it must be fetched anew
    // after each reset and load.
    GUILabel& label(const std::wstring& name)
    {
        auto* found = dynamic_cast<GUILabel*>(find(name));
        EXPECT_NE(found, nullptr) << std::string(name.begin(), name.end());
        return *found;
    }
};

// [SECTION] Texts

TEST_F(GUILabelTest, TextsAreLiteralOrByKeyAndAMissingKeyShowsNothing)
{
    // The mode follows from whether TEXT_ID is present, not from whether its key is found:
    // NO_SUCH_KEY shows an empty text yet still counts as keyed, while a label without parameters
    // is a literal one with an empty text.
    const struct {
        const wchar_t* params;
        const wchar_t* shown;
        bool keyed;
    } cases[] = {
        {L"TEXT=\"abc\"", L"abc", false},
        {L"TEXT_ID=\"GREETING\"", L"ab", true},
        {L"TEXT_ID=\"NO_SUCH_KEY\"", L"", true},
        // The key is read last and wins.
        {L"TEXT=\"abc\" TEXT_ID=\"GREETING\"", L"ab", true},
        {L"", L"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.params)));
        load(guiFile(labelText(L"L", placed(0, 0, 100, 40), c.params)));
        GUILabel& shown = label(L"L");
        EXPECT_EQ(shown.getText(), c.shown);
        EXPECT_EQ(shown.isTextIdMode(), c.keyed);
        // Every case loads a window with the same name, so the system is emptied before the next
        // one; otherwise the lookup could meet the previous case's label.
        system()->reset();
    }
}

TEST_F(GUILabelTest, SettingATextKeepsTheOtherModesTextAndAlwaysTellsListeners)
{
    // This label is built directly and not loaded from a file, so the test needs only the text
    // table from SetUp to resolve GREETING to "ab".
    GUILabel label(L"L");
    int told = 0;
    label.textChanged.connect(this, [&told](GUILabel&) { ++told; });
    label.setText(L"abc");
    label.setTextId(L"GREETING");
    EXPECT_EQ(label.getText(), L"ab");
    EXPECT_EQ(label.getTextId(), L"GREETING");
    label.setText(L"abc");
    EXPECT_EQ(label.getText(), L"abc") << "the literal text came back";
    EXPECT_EQ(label.getTextId(), L"GREETING") << "the key is kept";
    label.setText(L"abc");
    // The four calls are three of setText and one of setTextId. The last setText repeats the text
    // already shown and is still counted, so listeners cannot take the signal as proof of a
    // change.
    EXPECT_EQ(told, 4) << "also when nothing changed";
}

// [SECTION] LABEL_PARAMS

TEST_F(GUILabelTest, FlagWordsAddTheirBitsAndAFlagsChildOverridesTheAttribute)
{
    // DT_LEFT and DT_TOP are 0, so "LEFT  TOP NOCLIP" leaves just DT_NOCLIP, and the double blank
    // adds no word. Words match by exact case: "center" is passed over like UNKNOWN, leaving
    // DT_WORDBREAK. A child replaces the attribute's bits instead of joining them, so RIGHT BOTTOM
    // with a CENTER child gives DT_CENTER alone.
    const struct {
        const wchar_t* attribute;
        const wchar_t* child;
        unsigned flags;
    } cases[] = {
        {nullptr, nullptr, GUILabel::DEFAULT_FLAGS},
        {L"RIGHT BOTTOM", nullptr, DT_RIGHT | DT_BOTTOM},
        {L"LEFT  TOP NOCLIP", nullptr, DT_NOCLIP},
        {L"center WORDBREAK UNKNOWN", nullptr, DT_WORDBREAK},
        {L"RIGHT BOTTOM", L"\"|CENTER|\"", DT_CENTER},
        {nullptr, L"\"|VCENTER|\" \"|RIGHT|\"", DT_VCENTER | DT_RIGHT},
    };
    for (const auto& c : cases) {
        // A null entry leaves the attribute out altogether, which is what brings in DEFAULT_FLAGS.
        // Once a list is given it starts from 0, as the RIGHT BOTTOM case shows by having no
        // default bits.
        const std::wstring attribute = c.attribute ? L"FLAGS=\"" + std::wstring(c.attribute) + L"\"" : L"";
        const std::wstring child = c.child ? L"<FLAGS>" + std::wstring(c.child) + L"</FLAGS>" : L"";
        SCOPED_TRACE(testing::PrintToString(attribute + child));
        load(guiFile(labelText(L"L", placed(0, 0, 100, 40), attribute, child)));
        EXPECT_EQ(label(L"L").getTextFlags(), c.flags);
        system()->reset();
    }
}

TEST_F(GUILabelTest, StyleNamesFontAndSwitchesAreRead)
{
    // The two labels cover opposite gaps: Styled overrides the disabled style and leaves the
    // marked one to FONT_STYLENAME, Plain does the reverse. Styled also names a font that exists
    // and keeps the default for ACTIVATE_PARENT, where Plain switches it off.
    load(guiFile(labelText(L"Styled", placed(0, 0, 100, 40),
                           L"FONT_STYLENAME=\"Red\" FONT_STYLENAME_DISABLED=\"Grey\" FONT_NAME=\"blocks\" "
                           L"INPUT_IGNORE=\"5\"") +
                 labelText(L"Plain", placed(0, 0, 100, 40), L"FONT_STYLENAME=\"Red\" FONT_STYLENAME_MARK=\"Blue\" "
                                                           L"ACTIVATE_PARENT=\"0\"")));
    GUILabel& styled = label(L"Styled");
    EXPECT_EQ(styled.getFontStyleName(GUILabel::STYLE_NORMAL), L"Red");
    EXPECT_EQ(styled.getFontStyleName(GUILabel::STYLE_MARKED), L"Red") << "FONT_STYLENAME names all three";
    EXPECT_EQ(styled.getFontStyleName(GUILabel::STYLE_DISABLED), L"Grey");
    EXPECT_NE(styled.getFont(), nullptr);
    EXPECT_EQ(styled.getOptions().inputIgnore, 1u) << "read as a flag";
    EXPECT_TRUE(styled.getOptions().activateParent) << "on by default";
    GUILabel& plain = label(L"Plain");
    EXPECT_EQ(plain.getFontStyleName(GUILabel::STYLE_MARKED), L"Blue");
    EXPECT_EQ(plain.getFontStyleName(GUILabel::STYLE_DISABLED), L"Red");
    EXPECT_EQ(plain.getFont(), nullptr) << "the default font \"default\" is not loaded";
    EXPECT_FALSE(plain.getOptions().activateParent);

    // The slots are numbered 0 to 2, so 3 is the first index out of range. The loop checks all
    // three real slots, since a write that wrapped round or was clamped would show up in one of
    // them.
    plain.setFontStyle(L"Grey", 3);
    for (unsigned state = 0; state < 3; ++state)
        EXPECT_NE(plain.getFontStyleName(state), L"Grey") << "a fourth slot changes nothing";
}

// [SECTION] Style choice

TEST_F(GUILabelTest, MarkingTheParentBlendsFromTheNormalToTheMarkedStyle)
{
    // The caption takes the mark of its parent: the hover reaches the panel, whose active
    // factor rises over ACTIVE_BLEND = 1 s. A label that does not activate its parent blends
    // by its own factor.
    const std::wstring captions =
        labelText(L"Caption", placed(0, 0, 100, 40), L"FONT_STYLENAME=\"Red\" FONT_STYLENAME_MARK=\"Blue\"") +
        labelText(L"Own", placed(0, 50, 100, 40),
                  L"FONT_STYLENAME=\"Red\" FONT_STYLENAME_MARK=\"Blue\" ACTIVATE_PARENT=\"0\"");
    // On screen the panel covers 100 to 300 across and 100 to 200 down. Caption lies at 100 to 200
    // across and 100 to 140 down, Own below it at 150 to 190, so one x of 150 reaches either label
    // and only y decides which.
    load(guiFile(screenWindow(L"Panel", 100, 100, 200, 100,
                              L"<DRAWOPTIONS ACTIVE_BLEND=\"1\" INACTIVE_BLEND=\"1\" EBENE=\"1\"/>", captions)));
    GUILabel& caption = label(L"Caption");
    GUILabel& own = label(L"Own");
    FontStyle style;
    caption.getTextStyle(style);
    EXPECT_EQ(foreground(style), 0xFFFF0000u) << "unmarked: the normal style";

    moveMouse(150, 120); // over the caption
    EXPECT_EQ(system()->getMarkedWindow(), find(L"Panel"));
    // Half of the one-second blend brings the factor to 0.5. Red falls from 255 to 127.5 while
    // blue rises by the same amount, and both round to 0x80, giving 0xFF800080.
    system()->update(0.5);
    caption.getTextStyle(style);
    EXPECT_EQ(foreground(style), 0xFF800080u) << "half way";
    own.getTextStyle(style);
    EXPECT_EQ(foreground(style), 0xFFFF0000u) << "its own factor has not risen";
    system()->update(0.5);
    caption.getTextStyle(style);
    EXPECT_EQ(foreground(style), 0xFF0000FFu) << "fully marked";

    moveMouse(150, 170); // over the label that keeps the mark
    // One full second is enough for both directions, because ACTIVE_BLEND and INACTIVE_BLEND are
    // both 1: Own rises to blue in the same step in which the panel, and with it Caption, falls
    // back to red.
    system()->update(1.0);
    own.getTextStyle(style);
    EXPECT_EQ(foreground(style), 0xFF0000FFu);
    caption.getTextStyle(style);
    EXPECT_EQ(foreground(style), 0xFFFF0000u) << "the panel lost the mark";
}

TEST_F(GUILabelTest, ADisabledLabelOrAncestorUsesTheDisabledStyle)
{
    // The marked style is not named apart, so it is Red as well. Grey can therefore only come from
    // the disabled state and not from a mark.
    const std::wstring styles = L"FONT_STYLENAME=\"Red\" FONT_STYLENAME_DISABLED=\"Grey\"";
    load(guiFile(screenWindow(L"Outer", 0, 0, 400, 300, L"",
                              windowText(L"Inner", placed(0, 0, 400, 300),
                                         labelText(L"Deep", placed(0, 0, 100, 40), styles)))));
    GUILabel& deep = label(L"Deep");
    FontStyle style;
    deep.getTextStyle(style);
    EXPECT_EQ(foreground(style), 0xFFFF0000u);
    // The option is changed directly and no update follows, so getTextStyle has to look up the
    // chain of parents at each call. The change is immediate and does not blend over time as a
    // mark does.
    find(L"Outer")->getOptions().enabled = false;
    deep.getTextStyle(style);
    EXPECT_EQ(foreground(style), 0xFF808080u) << "a disabled grandparent";
    // The ancestor is enabled again before the label itself is disabled, so each check has a
    // single cause.
    find(L"Outer")->getOptions().enabled = true;
    deep.getOptions().enabled = false;
    deep.getTextStyle(style);
    EXPECT_EQ(foreground(style), 0xFF808080u) << "disabled itself";
    deep.getOptions().enabled = true;
    find(L"Inner")->getOptions().visible = false;
    deep.getTextStyle(style);
    EXPECT_EQ(foreground(style), 0xFFFF0000u) << "visibility plays no part";
}

TEST_F(GUILabelTest, FontsAndStylesLoadedLaterAreFoundAtTheNextUse)
{
    load(guiFile(labelText(L"L", placed(100, 100, 100, 60), L"TEXT=\"ab\" FONT_NAME=\"later\" "
                                                             L"FONT_STYLENAME=\"LateStyle\"")));
    GUILabel& late = label(L"L");
    RECT rect{};
    EXPECT_EQ(show(late.calcTextRect(rect)), "{100, 100, 200, 160}") << "no font: the window's rectangle";
    FontStyle style;
    late.getTextStyle(style);
    EXPECT_EQ(foreground(style), FontStyle::DEFAULT_FOREGROUND);

    // The label is not reloaded and its names are not set again. It keeps the names "later" and
    // "LateStyle" and resolves them when it measures or draws, so a failed first lookup must not
    // be remembered as final.
    addBlockFont(L"later");
    loadFonts(plainStyle(L"LateStyle", L"FF00FF00"));
    // "ab" is 20 by 20 pixels and the default flags centre it in the 100 by 60 window: 100 + (100
    // - 20) / 2 = 140 across and 100 + (60 - 20) / 2 = 120 down.
    EXPECT_EQ(show(late.calcTextRect(rect)), "{140, 120, 160, 140}");
    late.getTextStyle(style);
    EXPECT_EQ(foreground(style), 0xFF00FF00u);
}

// [SECTION] Measuring

TEST_F(GUILabelTest, MeasuringPlacesTheTextByTheFlagsInWholePixels)
{
    // For RIGHT BOTTOM the 20 by 20 text ends at 200 and 160, so it starts at 180 and 140. The
    // twelve characters of "wwwwww abcww" would need 120 pixels where 100 are free, so the line
    // breaks into 60 and 50 pixels, two lines high. WORDBREAK alone sets no alignment bits and so
    // means left and top.
    const struct {
        const wchar_t* text;
        const wchar_t* flags;
        const char* measured;
    } cases[] = {
        {L"ab", L"", "{140, 120, 160, 140}"}, // CENTER VCENTER WORDBREAK
        {L"ab", L"FLAGS=\"LEFT TOP\"", "{100, 100, 120, 120}"},
        {L"ab", L"FLAGS=\"RIGHT BOTTOM\"", "{180, 140, 200, 160}"},
        // Wrapped at the blank: two lines, the wider 60.
        {L"wwwwww abcww", L"FLAGS=\"WORDBREAK\"", "{100, 100, 160, 140}"},
        // Measuring never clips: the long word keeps its width.
        {L"wwwwwwwwwwww", L"FLAGS=\"WORDBREAK\"", "{100, 100, 220, 120}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        // 100.7 and 160.9: the window's edges are truncated.
        load(guiFile(labelText(L"L", placed(100.7f, 100.2f, 99.6f, 59.9f),
                               L"TEXT=\"" + std::wstring(c.text) + L"\" FONT_NAME=\"blocks\" " + c.flags)));
        // The window runs from 100.7 to 200.3 across and from 100.2 to 160.1 down. Cut to whole
        // pixels that is 100, 100, 200, 160, the frame in which every case is aligned; rounding
        // would move the left edge to 101.
        RECT rect{};
        EXPECT_EQ(show(label(L"L").calcTextRect(rect)), c.measured);
        system()->reset();
    }
}

// A single line too wide for its label takes room towards its start within the parent, and
// where that is not enough it keeps its start and loses its end: a figure never loses its
// leading digits.
TEST_F(GUILabelTest, ATextTooWideForItsLabelKeepsItsStart)
{
    // The parent spans 100 to 500 and the label 200 to 300. Fifteen characters overflow by 50:
    // RIGHT takes it all on the left (150), CENTER 25 on each side (175 to 325). Twenty-five with
    // RIGHT would start at 50, so the rectangle stops at the parent's 100 and turns to left
    // alignment. Forty-five with CENTER want 25 to 475; only the left side is cut, yet that is
    // enough to switch to DT_LEFT.
    const struct {
        int characters;
        const wchar_t* flags;
        const char* rect;
        unsigned drawnFlags;
        const char* why;
    } cases[] = {
        {5, L"RIGHT", "{200, 0, 300, 20}", DT_RIGHT, "fits: the label's rectangle"},
        {15, L"RIGHT", "{150, 0, 300, 20}", DT_RIGHT, "widened to the left by the overflow"},
        {25, L"RIGHT", "{100, 0, 300, 20}", DT_LEFT, "the parent's edge: the start shows, the end goes"},
        {15, L"CENTER", "{175, 0, 325, 20}", DT_CENTER, "widened on both sides"},
        {45, L"CENTER", "{100, 0, 475, 20}", DT_LEFT, "wider than the parent allows"},
        {15, L"LEFT", "{200, 0, 300, 20}", DT_LEFT, "a left-aligned text shows its start already"},
        {15, L"RIGHT WORDBREAK", "{200, 0, 300, 20}", DT_RIGHT | DT_WORDBREAK, "wrapped texts keep the label"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const std::wstring text(std::size_t(c.characters), L'a');
        load(guiFile(windowText(L"P", placed(100, 0, 400, 100),
                                labelText(L"L", placed(100, 0, 100, 20),
                                          L"TEXT=\"" + text + L"\" FONT_NAME=\"blocks\" FLAGS=\"TOP " + c.flags + L"\""))));
        unsigned flags = 0;
        EXPECT_EQ(show(label(L"L").textPlacement(text, flags)), c.rect);
        // Only alignment and wrapping are compared, as the flags may carry other bits. DT_LEFT is
        // 0, so a left-aligned result shows as the absence of the right and centre bits.
        EXPECT_EQ(flags & (DT_LEFT | DT_RIGHT | DT_CENTER | DT_WORDBREAK), c.drawnFlags);
        system()->reset();
    }
}

// [SECTION] Templates and copies

TEST_F(GUILabelTest, TemplatesPassTextsFontsAndFlagsByGroup)
{
    const std::wstring templates =
        L"<VORLAGEN>" +
        labelText(L"Tpl", placed(0, 0, 10, 10),
                  L"TEXT_ID=\"GREETING\" FONT_NAME=\"blocks\" FONT_STYLENAME=\"Blue\" FLAGS=\"RIGHT\"") +
        L"</VORLAGEN>";
    // VORLAGE_PRE names the template first and then the groups to take; a word with "!" takes a
    // group out again, as ALL !TEXTIDS does. What no group brings stays at the label's default:
    // empty text, style "default", DEFAULT_FLAGS.
    const struct {
        const wchar_t* groups;
        const wchar_t* text;
        const wchar_t* style;
        unsigned flags;
    } cases[] = {
        {L"Tpl TEXTIDS", L"ab", L"default", GUILabel::DEFAULT_FLAGS},
        {L"Tpl FONTSTYLES", L"", L"Blue", GUILabel::DEFAULT_FLAGS},
        {L"Tpl OPTIONS", L"", L"default", DT_RIGHT},
        {L"Tpl ALL !TEXTIDS", L"", L"Blue", DT_RIGHT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.groups)));
        load(guiFile(templates + labelText(L"L", placed(0, 0, 100, 40), L"", L"",
                                           L"VORLAGE_PRE=\"" + std::wstring(c.groups) + L"\"")));
        GUILabel& copied = label(L"L");
        EXPECT_EQ(copied.getText(), c.text);
        EXPECT_EQ(copied.getFontStyleName(GUILabel::STYLE_MARKED), c.style);
        EXPECT_EQ(copied.getTextFlags(), c.flags);
        // The font belongs to the same group as the styles, so it arrives exactly in the cases
        // where the style is Blue. In the others the label is left with the default font name, for
        // which no font is loaded.
        EXPECT_EQ(copied.getFont() != nullptr, std::wstring(c.style) == L"Blue");
        system()->reset();
    }
}

TEST_F(GUILabelTest, ACopyHasTheTextsFontStylesAndCursorButNoListeners)
{
    load(guiFile(labelText(L"L", placed(0, 0, 100, 40),
                           L"TEXT=\"abc\" FONT_NAME=\"blocks\" FONT_STYLENAME=\"Red\" FLAGS=\"RIGHT\"")));
    GUILabel& source = label(L"L");
    source.setCursorVisible(true);
    source.setCursorPosition(1);
    source.setCursorChar(L'_');
    int told = 0;
    // Connected before the copy is made, so a clone that took over the source's listeners would
    // raise the count when its own text is set below.
    source.textChanged.connect(this, [&told](GUILabel&) { ++told; });
    GUIWindow* copy = source.clone();
    auto* label = dynamic_cast<GUILabel*>(copy);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getText(), L"abc");
    EXPECT_EQ(label->getFont(), source.getFont());
    EXPECT_EQ(label->getFontStyleName(GUILabel::STYLE_DISABLED), L"Red");
    EXPECT_EQ(label->getTextFlags(), unsigned(DT_RIGHT));
    EXPECT_TRUE(label->isCursorVisible());
    EXPECT_EQ(label->getCursorPosition(), 1u);
    EXPECT_EQ(label->getCursorChar(), L'_');
    label->setText(L"x");
    EXPECT_EQ(told, 0);
    // The clone is not one of the windows loaded into the system, so the test has to release it;
    // the source stays with the system.
    copy->release();
}

} // namespace
