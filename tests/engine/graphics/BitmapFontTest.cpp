// Bitmap fonts: glyph data from the font file, the guarded glyph index, the bitmap-font
// interface in the font manager, text layout (words, lines, alignment, wrapping, clipping,
// measuring) and drawn pixels.
//
// One device for the whole program (SDL's offscreen driver, 1024 x 768). The layout tests use
// a small font of block letters whose sizes make every position easy to check by hand.

#define QUINDLE_TEST_COMPILES_SHADERS
#include "tests/platform/OffscreenTestSupport.h"
#include "tests/engine/devices/DeviceInterfaceTestSupport.h"

#include "engine/core/File.h"
#include "engine/core/Logger.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/devices/D3DInterface.h"
#include "engine/devices/GLRenderTarget.h"
#include "engine/graphics/BitmapFont.h"
#include "engine/graphics/FontManager.h"
#include "engine/graphics/FontStyle.h"
#include "engine/graphics/ImageFile.h"
#include "engine/graphics/Texture.h"
#include "platform/TextFormatFlags.h"
#include "tests/engine/core/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

using namespace Lanthorn;

namespace {

// [SECTION] Fixture

class BitmapFontDevice : public ::testing::Environment {
public:
    // The source folder joins the search path before the device starts, and the fonts are created
    // last, with the device running. If the device does not start, the fatal assertion leaves this
    // method before the fonts are touched.
    void SetUp() override
    {
        searchFolders().push_back(fromOsPath(QUINDLE_SOURCE_DIR));
        ASSERT_TRUE(startDeviceInterface(1024, 768, 1920, 1080, {{1024, 768, 60, 22}, {1920, 1080, 60, 22}}));
        FontManager::getInstance()->createFonts();
    }
    void TearDown() override { FontManager::getInstance()->clear(); }
};

// Registering in a static initializer puts the environment in place before the tests run, without
// a main function of its own. GoogleTest takes ownership of the object and deletes it, so nothing
// here may.
const auto* const g_device = ::testing::AddGlobalTestEnvironment(new BitmapFontDevice);

XMLNode parse(const std::wstring& text)
{
    XMLNode root;
    // A non-fatal check, because the ASSERT macros return without a value and so do not compile in
    // a function that returns one. After a failure the caller still gets the root node.
    EXPECT_TRUE(readXML(root, text, 1));
    return root;
}

// Writes a rectangle as left, top, right, bottom, so that one string comparison checks all four
// edges and a mismatch prints the whole rectangle.
std::string show(const RECT& r)
{
    return "{" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
           std::to_string(r.bottom) + "}";
}

// Glyph data drawn at 20 pixels: 'a', 'b' and the marks are 10 wide, the blank 5, 'w' 30;
// letters sit side by side on one row of the page, 20 high.
BitmapFontData* makeBlockData(Texture2D* page = nullptr)
{
    // The caller receives the data with a reference of its own and has to release it, as the
    // fixture's TearDown does.
    auto* data = new BitmapFontData(L"blocks");
    data->setReferenceHeight(20.0f);
    // Left edge of the next cell. The calls below give 'a' 0..10, 'b' 10..20, the blank 20..25,
    // '-' 25..35, '/' 35..45 and 'w' 45..75. The clipping and pixel tests rely on these numbers,
    // so a letter inserted or reordered here changes their expected values.
    int left = 0;
    auto add = [&](wchar_t code, int width) {
        BitmapFontLetter letter;
        letter.texture = page;
        letter.cell = RECT{left, 0, left + width, 20};
        letter.width = float(width);
        letter.height = 20.0f;
        // B carries the whole width, so the pen advances by exactly the cell width and positions
        // are plain sums: "ab" puts 'b' at 10 and is 20 wide.
        letter.B = float(width);
        data->addLetter(unsigned(code), letter);
        left += width;
    };
    add(L'a', 10);
    add(L'b', 10);
    add(L' ', 5);
    add(L'-', 10);
    add(L'/', 10);
    add(L'w', 30);
    data->setValid(true);
    return data;
}

// A laid-out text in a block font of height 20 (glyph scale 1, line height 20).
struct Laid {
    // Declared before the text, which holds a plain pointer to the font: members are destroyed in
    // reverse order, so the text goes first.
    std::unique_ptr<BitmapFont> font;
    std::unique_ptr<BitmapFontText> text;
};

// Runs the layout alone, with no manager and no drawing: the fields of the text are filled in by
// hand and layout() is called directly. The data is borrowed from the caller. The glyph scale is
// the height over the data's reference height, so the default gives 20 / 20 = 1.
Laid layOut(const std::wstring& text, RECT target, unsigned flags, BitmapFontData* data, int height = 20)
{
    Laid out;
    out.font.reset(new BitmapFont(L"blockfont", data));
    // Without this the height would depend on the screen size, and the expected positions would no
    // longer be the plain numbers of the font.
    out.font->setScaledWithScreen(false);
    out.font->setHeight(height);
    out.text = std::make_unique<BitmapFontText>(out.font.get(), FontStyle());
    out.text->text = text;
    out.text->flags = flags;
    out.text->target = target;
    out.text->measured = target;
    out.text->layout();
    return out;
}

// Each line as "width:quad lefts" for compact comparisons.
std::string showLines(const BitmapFontText& text)
{
    // The casts drop fractions, so this suits layouts at whole pixels. The lefts are those after
    // clipping, and a glyph that was clipped away does not appear. An empty line between others
    // shows as "[0:]", while a text without lines gives an empty string.
    std::string out;
    for (const BitmapTextLine& line : text.lines) {
        out += "[" + std::to_string(int(line.width)) + ":";
        for (const GlyphPlacement& p : line.placements)
            out += " " + std::to_string(int(p.quadLeft));
        out += "]";
    }
    return out;
}

// Gives every test an empty font manager and fresh block data. The data cannot be shared between
// tests, because some change it (offsets) or swap it for another (the pixel fixture).
class BitmapFontTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager().clear();
        m_data = makeBlockData();
    }
    void TearDown() override
    {
        m_data->release();
        manager().clear();
    }
    static FontManager& manager() { return *FontManager::getInstance(); }

    BitmapFontData* m_data = nullptr;
};

// [SECTION] Glyph data from the font file

TEST_F(BitmapFontTest, LettersReadCellsSpacingAndPagesFromTheFontFile)
{
    LogCapture log;
    // Six letters go in and four come out: the third has no TYPE and the fourth an empty one. The
    // second 'A' does not replace the first in the list; it takes an entry of its own and the
    // index moves to it.
    XMLNode root = parse(L"<FONTS><BITMAPFONT_DATA NAME=\"d\" TEXTUR=\"none\" ZERO_SIZE=\"16\" OFFSETS=\"-1 -2 3\">"
                         L"<LETTER TYPE=\"A\" L=\"10\" W=\"5\" T=\"0\" H=\"20\"/>"
                         L"<LETTER TYPE=\"B\" L=\"2\" R=\"9\" W=\"50\" T=\"3\" B=\"7\" H=\"50\" ABC=\"-1 6 2.5\"/>"
                         L"<LETTER L=\"1\" W=\"1\"/>"
                         L"<LETTER TYPE=\"\" L=\"1\" W=\"1\"/>"
                         L"<LETTER L=\"40\" W=\"4\"><TYPE>\"|Cx|\"</TYPE></LETTER>"
                         L"<LETTER TYPE=\"A\" L=\"60\" W=\"6\"/>"
                         L"</BITMAPFONT_DATA></FONTS>");
    BitmapFontData data(*root.getChild(L"BITMAPFONT_DATA"), L"test.fnt");
    EXPECT_TRUE(data.isValid());
    EXPECT_EQ(data.getName(), L"d");
    // ZERO_SIZE is the height the glyphs were drawn at, and it is kept as its inverse so that
    // scaling is a multiplication: a font of height 8 would get 8 x 1/16 = 0.5.
    EXPECT_FLOAT_EQ(data.getInverseReferenceHeight(), 1.0f / 16.0f);
    EXPECT_FLOAT_EQ(data.getOffsets()[0], -1.0f);
    EXPECT_FLOAT_EQ(data.getOffsets()[1], -2.0f);
    EXPECT_FLOAT_EQ(data.getOffsets()[2], 3.0f);
    // OFFSETS names three values, so the fourth keeps its zero.
    EXPECT_FLOAT_EQ(data.getOffsets()[3], 0.0f);
    ASSERT_EQ(data.getLetters().size(), 4u) << "letters without a TYPE are skipped";

    const BitmapFontLetter& a = data.getLetters()[0];
    // Without R and B the far edges are derived: 10 + 5 = 15 and 0 + 20 = 20.
    EXPECT_EQ(show(a.cell), "{10, 0, 15, 20}");
    EXPECT_EQ(a.width, 5.0f);
    EXPECT_EQ(a.height, 20.0f);
    EXPECT_EQ(a.A, 0.0f);
    // With no ABC given, the advance is the cell width alone, with no space before or after the
    // glyph.
    EXPECT_EQ(a.B, 5.0f);
    EXPECT_EQ(a.C, 0.0f);

    const BitmapFontLetter* b = data.findLetter(L'B');
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(show(b->cell), "{2, 3, 9, 7}") << "R and B win over W and H";
    EXPECT_EQ(b->A, -1.0f);
    EXPECT_EQ(b->B, 6.0f);
    EXPECT_EQ(b->C, 2.5f);

    ASSERT_NE(data.findLetter(L'C'), nullptr) << "the first character of a TYPE child's value";
    EXPECT_EQ(data.findLetter(L'C')->cell.left, 40);
    EXPECT_EQ(data.findLetter(L'A')->cell.left, 60) << "a later letter of the same character wins";
    // The fallback is the first entry of the list, here the older 'A' at left 10, and not the one
    // the index now holds for 'A'.
    EXPECT_EQ(data.findLetter(L'Z'), &data.getLetters()[0]) << "characters without a letter use the first";

    // An unknown page is logged with the name of the font file but does not make the data invalid,
    // as the check further up shows.
    EXPECT_NE(log.text.find("test.fnt"), std::string::npos) << log.text;
    EXPECT_NE(log.text.find("\"none\""), std::string::npos) << "an unknown page is reported: " << log.text;
}

TEST_F(BitmapFontTest, GlyphIndexIsGuardedForCodesBeyondTheTable)
{
    LogCapture log;
    // The reference height is used as a divisor, so zero cannot be taken over: the inverse stays 1
    // and the log names the attribute.
    XMLNode root = parse(L"<FONTS><BITMAPFONT_DATA NAME=\"d\" ZERO_SIZE=\"0\">"
                         L"<LETTER TYPE=\"a\" W=\"3\"/>"
                         L"</BITMAPFONT_DATA></FONTS>");
    BitmapFontData data(*root.getChild(L"BITMAPFONT_DATA"), L"test.fnt");
    EXPECT_FLOAT_EQ(data.getInverseReferenceHeight(), 1.0f) << "a zero height keeps the default";
    EXPECT_NE(log.text.find("ZERO_SIZE"), std::string::npos) << log.text;

    BitmapFontLetter letter;
    // The index ends at 0xFFFE, so 0xFFFF is the first code refused. A refused letter must not
    // reach the list either, which the count below checks.
    EXPECT_FALSE(data.addLetter(0xFFFF, letter));
    EXPECT_FALSE(data.addLetter(0x1F600, letter));
    EXPECT_EQ(data.getLetters().size(), 1u);
    for (unsigned code : {0xFFFFu, 0x10000u, 0x1F600u, 0xFFFFFFFFu})
        EXPECT_EQ(data.findLetter(code), nullptr) << code;
    // The last code inside the table. It has no letter of its own and therefore gets the first
    // one, whereas codes outside the table get null, so callers have to handle both answers.
    EXPECT_NE(data.findLetter(0xFFFE), nullptr);

    // Characters beyond the table are skipped in a text, not read out of bounds.
    Laid laid = layOut(std::wstring(L"a") + wchar_t(0xFFFF) + wchar_t(0x1F600) + wchar_t(-5) + L"a",
                       RECT{0, 0, 500, 100}, DT_CALCRECT, &data, 1);
    ASSERT_EQ(laid.text->lines.size(), 1u);
    // Of the five characters just the two 'a' are placed. The negative one turns into a huge value
    // once taken as an unsigned code, so a single upper limit catches it too.
    EXPECT_EQ(laid.text->lines[0].placements.size(), 2u);

    // No letters at all: nothing is laid out.
    BitmapFontData empty(L"empty");
    // The fallback needs a first letter, so with an empty list even a code inside the table gives
    // null.
    EXPECT_EQ(empty.findLetter(L'a'), nullptr);
    Laid none = layOut(L"ab", RECT{0, 0, 100, 40}, DT_CALCRECT, &empty);
    EXPECT_TRUE(none.text->lines.empty());
    // Left and top hold the target's right and bottom, and the other way round, because no glyph
    // has widened the bounds. This differs from an empty text in a usable font, which measures as
    // a point in the middle of the target.
    EXPECT_EQ(show(none.text->measured), "{100, 40, 0, 0}") << "the inside-out rectangle";
}

// [SECTION] The bitmap-font interface in the font manager

TEST_F(BitmapFontTest, FontsFindTheirDataAndTheManagerRoutesBitmapFontsFirst)
{
    LogCapture log;
    // The fonts stand before the glyph data they name, so data must be looked up after the whole
    // file has been read. The name "byKey" is used for a bitmap font and a system font, and
    // "glyphs" for two sets of data, to show which one wins.
    XMLNode root = parse(L"<FONTS>"
                         L"<FONTSTYLE NAME=\"plain\"/>"
                         L"<BITMAPFONT NAME=\"byKey\" BITMAPFONT_DATA=\"glyphs\" HEIGHT=\"8\" SCALE_WITH_SCREEN=\"0\"/>"
                         L"<BITMAPFONT NAME=\"byFace\" FONT_NAME=\"glyphs\" BITMAPFONT_DATA=\"unknown\"/>"
                         L"<BITMAPFONT NAME=\"orphan\" FONT_NAME=\"nothing\"/>"
                         L"<D3DXFONT NAME=\"byKey\" FONT_NAME=\"DejaVu Sans\" SCALE_WITH_SCREEN=\"0\"/>"
                         L"<BITMAPFONT_DATA NAME=\"glyphs\" ZERO_SIZE=\"4\"><LETTER TYPE=\"x\" W=\"2\" H=\"4\"/>"
                         L"</BITMAPFONT_DATA>"
                         L"<BITMAPFONT_DATA NAME=\"glyphs\"/>"
                         L"</FONTS>");
    manager().load(root, L"test.fnt");
    BitmapFontInterface& bitmaps = manager().getBitmapFontInterface();
    BitmapFontData* glyphs = bitmaps.findFontData(L"glyphs");
    ASSERT_NE(glyphs, nullptr);
    EXPECT_EQ(glyphs->getLetters().size(), 1u) << "the first data of a name stays";
    EXPECT_NE(log.text.find("BITMAPFONT_DATA \"glyphs\" is defined twice"), std::string::npos) << log.text;
    EXPECT_NE(log.text.find("BITMAPFONT \"orphan\" names no known glyph data"), std::string::npos) << log.text;

    // The cast tells the two kinds of font apart: had the system font of this name been returned,
    // the result would be null.
    auto* byKey = dynamic_cast<BitmapFont*>(manager().getFont(L"byKey"));
    ASSERT_NE(byKey, nullptr) << "bitmap fonts win over system fonts of the same name";
    EXPECT_EQ(byKey->getData(), glyphs) << "data defined after the font is found";
    EXPECT_TRUE(byKey->isCreated());
    auto* byFace = dynamic_cast<BitmapFont*>(manager().getFont(L"byFace"));
    ASSERT_NE(byFace, nullptr);
    EXPECT_EQ(byFace->getData(), glyphs) << "unknown data falls back to the face name";

    // Null and data that is already registered are refused, while data under a new name is taken
    // and can be found at once.
    EXPECT_FALSE(bitmaps.addFontData(nullptr));
    EXPECT_FALSE(bitmaps.addFontData(glyphs));
    EXPECT_TRUE(bitmaps.addFontData(m_data));
    EXPECT_EQ(bitmaps.findFontData(L"blocks"), m_data);
    EXPECT_FALSE(bitmaps.addFont(nullptr));
    // The system font shares its name with a bitmap font, so the answer has to come from the font
    // itself and not from a lookup by name.
    EXPECT_FALSE(bitmaps.isOwnFont(manager().getD3DXFontInterface().getFont(L"byKey")));

    // Measuring through the manager: 'x' is 2 wide at 4 pixels, drawn at 8.
    RECT rect{10, 10, 110, 50};
    // The scale is 8 / 4 = 2, so each 'x' is 4 wide and 8 high, and two of them starting at (10,
    // 10) end at (18, 18). With DT_CALCRECT the result is written back into the rectangle.
    manager().drawTextByFontAndStyleName(L"byKey", L"xx", rect, DT_CALCRECT, L"plain");
    EXPECT_EQ(show(rect), "{10, 10, 18, 18}");
    RECT unchanged{10, 10, 110, 50};
    // A style name that is not known ends the call early, and the caller's rectangle must come
    // back as it was.
    manager().drawTextByFontAndStyleName(L"byKey", L"xx", unchanged, DT_CALCRECT, L"no such style");
    EXPECT_EQ(show(unchanged), "{10, 10, 110, 50}");

    // Clearing releases the data with the fonts.
    glyphs->addRef();
    manager().clear();
    EXPECT_EQ(bitmaps.findFontData(L"glyphs"), nullptr);
    // The reference taken above keeps the object alive past the clearing, so its count can still
    // be read. A count of 1 proves that the manager and both fonts using the data gave up theirs.
    EXPECT_EQ(glyphs->getRefCount(), 1);
    glyphs->release();
}

// [SECTION] Layout

TEST_F(BitmapFontTest, WordsAndSpacesFollowTheBreakingMarks)
{
    // The expected strings can be added up by hand. In "a - b" the letter takes 0..10, a blank
    // 10..15, the dash 15..25, another blank 25..30 and 'b' 30..40. In the case with mixed line
    // ends, CR LF counts as one break and each lone CR as one, which leaves an empty line between
    // 'a' and 'b'.
    const struct {
        const wchar_t* text;
        const char* lines;
    } cases[] = {
        {L"a-b", "[30: 0 10 20]"},                 // no space after a hyphen
        {L"a - b", "[40: 0 10 15 25 30]"},         // but the blank after a free-standing dash stays
        {L"a -b", "[35: 0 10 15 25]"},
        {L"a/b", "[35: 0 10 20 25]"},              // a space after a slash
        {L"a  b", "[25: 0 10 15]"},                // two blanks give one space
        {L"  \ta", "[10: 0]"},                     // leading blanks give none
        {L"ab\tab", "[45: 0 10 20 25 35]"},
        {L"\n\r\na\r\rb\n\n", "[10: 0][0:][10: 0]"},  // CR LF once; outer empty lines go
        {L"", ""},
        {L" \n ", ""},
    };
    for (const auto& c : cases) {
        // The target is wider than any of the texts and clipping is off, so the lefts are the bare
        // pen positions.
        Laid laid = layOut(c.text, RECT{0, 0, 500, 200}, DT_NOCLIP, m_data);
        EXPECT_EQ(showLines(*laid.text), c.lines) << testing::PrintToString(std::wstring(c.text));
    }
}

TEST_F(BitmapFontTest, AlignmentWrappingAndMeasuringAreExact)
{
    // When both are set, DT_RIGHT wins over DT_CENTER and DT_BOTTOM over DT_VCENTER. Halves are
    // rounded down: 20 pixels centred in 10..111 leave 81, so the text starts at 10 + 40 = 50, and
    // 40 rows in 101 start at 30. The empty text gives the middle of its target, (50, 25).
    const struct {
        const wchar_t* text;
        RECT target;
        unsigned flags;
        const char* measured;
    } cases[] = {
        {L"ab", {10, 20, 110, 100}, 0, "{10, 20, 30, 40}"},
        {L"ab", {10, 20, 110, 100}, DT_RIGHT | DT_CENTER, "{90, 20, 110, 40}"},
        {L"ab", {10, 20, 111, 100}, DT_CENTER, "{50, 20, 70, 40}"},
        {L"a\nb", {0, 0, 100, 100}, DT_BOTTOM | DT_VCENTER, "{0, 60, 10, 100}"},
        {L"a\nb", {0, 0, 100, 101}, DT_VCENTER, "{0, 30, 10, 70}"},
        {L"a\n\nb", {0, 0, 100, 100}, 0, "{0, 0, 10, 60}"},
        // "aa bb" needs 45: it wraps in 40 pixels, not in 46.
        {L"aa bb", {0, 0, 40, 100}, DT_WORDBREAK, "{0, 0, 20, 40}"},
        {L"aa bb", {0, 0, 46, 100}, DT_WORDBREAK, "{0, 0, 45, 20}"},
        // A word wider than the target keeps a line of its own and is cut only by clipping.
        {L"a www b", {0, 0, 20, 100}, DT_WORDBREAK | DT_NOCLIP, "{0, 0, 90, 60}"},
        {L"a www b", {0, 0, 20, 100}, DT_WORDBREAK, "{0, 0, 20, 60}"},
        {L"", {0, 0, 101, 51}, 0, "{50, 25, 50, 25}"},
    };
    for (const auto& c : cases) {
        // Measuring still clips: the three 'w' are 90 wide, but without DT_NOCLIP the result ends
        // at the target's 20.
        Laid laid = layOut(c.text, c.target, c.flags | DT_CALCRECT, m_data);
        EXPECT_EQ(show(laid.text->measured), c.measured)
            << testing::PrintToString(std::wstring(c.text)) << " flags " << c.flags;
    }
    Laid wrapped = layOut(L"a www b", RECT{0, 0, 20, 100}, DT_WORDBREAK | DT_NOCLIP, m_data);
    // The blanks at which the lines were broken leave no placement and add no width, so the first
    // and last line are 10 wide and not 15.
    EXPECT_EQ(showLines(*wrapped.text), "[10: 0][90: 0 30 60][10: 0]") << "the long word is not split";
}

TEST_F(BitmapFontTest, ClippingCutsQuadAndSourceByTheSameFraction)
{
    // The glyphs span rows 5..25 and the target ends at row 15: the lower half is cut.
    Laid clipped = layOut(L"ab", RECT{-5, 5, 100, 15}, 0, m_data);
    ASSERT_EQ(clipped.text->lines.size(), 1u);
    const std::vector<GlyphPlacement>& kept = clipped.text->lines[0].placements;
    // Both letters are partly visible and stay. Clipping drops a glyph when nothing of it is left.
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_FLOAT_EQ(kept[0].quadLeft, -5.0f);
    EXPECT_FLOAT_EQ(kept[0].quadTop, 5.0f);
    EXPECT_FLOAT_EQ(kept[0].quadBottom, 15.0f);
    EXPECT_FLOAT_EQ(kept[0].srcTop, 0.0f) << "the target starts at the glyph's top";
    // The quad keeps 10 of its 20 rows, so the source keeps 20 x 10 / 20 = 10 rows as well.
    // Cutting the quad alone would squeeze the whole letter into the remaining half.
    EXPECT_FLOAT_EQ(kept[0].srcBottom, 10.0f) << "half of the 20-pixel cell";

    Laid overhang = layOut(L"abab", RECT{0, 0, 30, 40}, DT_RIGHT, m_data);
    // Width 40 in 30 pixels: pen starts at -10; 'a' lies outside, 'b' fully inside from 0.
    ASSERT_EQ(overhang.text->lines[0].placements.size(), 3u);
    // The first 'a' spans -10..0 and merely touches the target's edge, which counts as outside.
    // The first placement left is therefore 'b', with its source still starting at its own cell's
    // 10.
    EXPECT_FLOAT_EQ(overhang.text->lines[0].placements[0].quadLeft, 0.0f);
    EXPECT_FLOAT_EQ(overhang.text->lines[0].placements[0].srcLeft, 10.0f);

    Laid halfOut = layOut(L"wa", RECT{0, 0, 25, 40}, DT_RIGHT, m_data);
    // Width 40 in 25: pen at -15, 'w' (cell 45..75) spans -15..15: from its middle onwards.
    const GlyphPlacement& w = halfOut.text->lines[0].placements[0];
    EXPECT_FLOAT_EQ(w.quadLeft, 0.0f);
    EXPECT_FLOAT_EQ(w.quadRight, 15.0f);
    // The cut removes 15 of the quad's 30 pixels, so the source starts at 45 + 15 = 60, while both
    // right edges stay where they were.
    EXPECT_FLOAT_EQ(w.srcLeft, 60.0f);
    EXPECT_FLOAT_EQ(w.srcRight, 75.0f);
    const GlyphPlacement& a = halfOut.text->lines[0].placements[1];
    // This letter spans 15..25 and ends exactly on the target's edge, so nothing is cut from it.
    EXPECT_FLOAT_EQ(a.quadRight, 25.0f);
    EXPECT_FLOAT_EQ(a.srcRight, 10.0f);

    Laid whole = layOut(L"wa", RECT{0, 0, 25, 40}, DT_RIGHT | DT_NOCLIP, m_data);
    // Same text and target as before, but with clipping off both the quad and the source keep
    // their full extent.
    EXPECT_FLOAT_EQ(whole.text->lines[0].placements[0].quadLeft, -15.0f);
    EXPECT_FLOAT_EQ(whole.text->lines[0].placements[0].srcLeft, 45.0f);
}

TEST_F(BitmapFontTest, GlyphsScaleWithTheFontHeightAndTheDataOffsets)
{
    // The order is left, top, right, bottom. The offsets move the edges of each quad by screen
    // pixels and are not multiplied by the glyph scale, which is why the checks below add them
    // unscaled.
    m_data->setOffsets(-2.0f, -1.0f, 3.0f, 4.0f);
    Laid laid = layOut(L"a b", RECT{0, 0, 500, 500}, DT_CALCRECT, m_data, 40);
    ASSERT_EQ(laid.text->lines.size(), 1u);
    // At scale 2 the glyphs take 20 + 10 + 20 pixels. The offsets widen the quads but do not enter
    // the line width or the pen position.
    EXPECT_FLOAT_EQ(laid.text->lines[0].width, 50.0f) << "glyph scale 2";
    // Index 2, because the blank has a placement of its own between the two letters.
    const GlyphPlacement& b = laid.text->lines[0].placements[2];
    EXPECT_FLOAT_EQ(b.quadLeft, 30.0f - 2.0f);
    EXPECT_FLOAT_EQ(b.quadRight, 50.0f + 3.0f);
    EXPECT_FLOAT_EQ(b.quadTop, -1.0f + 1.0f) << "clipped at the target's top";
    EXPECT_FLOAT_EQ(b.quadBottom, 44.0f);
    // The right edge is 50 + 3 and the bottom 40 + 4. On the left and top the offsets point out of
    // the target and are clipped back to 0.
    EXPECT_EQ(show(laid.text->measured), "{0, 0, 53, 44}");

    // A clone keeps everything, lines included.
    std::unique_ptr<FontText> copy(laid.text->clone());
    // The clone comes back as the base type, so the cast also checks that a bitmap text was copied
    // and not just its base part.
    auto* bitmapCopy = dynamic_cast<BitmapFontText*>(copy.get());
    ASSERT_NE(bitmapCopy, nullptr);
    EXPECT_EQ(showLines(*bitmapCopy), showLines(*laid.text));
}

// [SECTION] Drawn pixels

constexpr int kWidth = 64;
constexpr int kHeight = 32;
constexpr DWORD kBackground = 0xFF000000;

// Adds a small render target and a page of real texels to the block font, so that a text can be
// drawn through the manager and the resulting pixels read back.
class BitmapFontPixelTest : public BitmapFontTest {
protected:
    void SetUp() override
    {
        BitmapFontTest::SetUp();
        D3DDevice* device = D3DInterface::getInstance()->getDevice();
        ASSERT_NE(device, nullptr);
        m_target = DeviceTexture2D::create(kWidth, kHeight, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT);
        ASSERT_NE(m_target, nullptr);
        m_renderTarget = GLRenderTarget::create(*m_target->getGLTexture(), false);
        ASSERT_TRUE(m_renderTarget);
        // The device is given a plain pointer while this fixture owns the target, so TearDown has
        // to take it away from the device before destroying it.
        ASSERT_EQ(device->SetRenderTarget(m_renderTarget.get()), D3D_OK);

        // A page whose letters are solid white blocks, with a data that draws from it.
        m_page = new Texture2D();
        ASSERT_TRUE(m_page->createEmpty(128, 32, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED));
        D3DLOCKED_RECT locked{};
        RECT all{0, 0, 128, 32};
        ASSERT_TRUE(m_page->lockRect(0, locked, &all, 0));
        // The pitch is in bytes and may be larger than a row of texels, so rows are stepped by a
        // quarter of it and not by 128. The columns 20..24 are the blank's cell: white with zero
        // alpha, so drawing a blank changes nothing.
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 128; ++x)
                static_cast<DWORD*>(locked.pBits)[y * (locked.Pitch / 4) + x] =
                    (x >= 20 && x < 25) ? 0x00FFFFFF : 0xFFFFFFFF;  // the blank's cell stays clear
        ASSERT_TRUE(m_page->unlockRect(0));
        // The base fixture's data has no page. It is released and replaced by data that draws from
        // the new page, and the base TearDown then releases the replacement.
        m_data->release();
        m_data = makeBlockData(m_page);
        // The page is handed to the data's texture list. The fixture does not release it itself,
        // and its pointer must not be used once the data is gone.
        m_data->getTextures().addTexture(m_page, true);
    }
    void TearDown() override
    {
        // The order matters: first the device lets go of the target, then the target object is
        // destroyed, then the texture beneath it is released, and the fonts come last.
        D3DInterface::getInstance()->getDevice()->SetRenderTarget(nullptr);
        m_renderTarget.reset();
        if (m_target)
            m_target->Release();
        BitmapFontTest::TearDown();
    }

    // Draws one text on a cleared target and returns the target's pixels. The text takes the path
    // the engine uses: a font registered in the interface, then drawn by name through the manager.
    std::vector<DWORD> draw(const std::wstring& text, RECT rect, unsigned flags, const FontStyle& style)
    {
        D3DDevice* device = D3DInterface::getInstance()->getDevice();
        device->clear(D3DCLEAR_TARGET, kBackground, 1.0f, 0);
        auto* font = new BitmapFont(L"pixels", m_data);
        font->setScaledWithScreen(false);
        font->setHeight(20);
        EXPECT_TRUE(manager().getBitmapFontInterface().addFont(font));
        // The interface holds its own reference once the font is added, so the one from creation
        // is given up here. The pointer is not used after this.
        font->release();
        manager().drawTextByFontName(L"pixels", text, rect, flags, &style);
        std::vector<DWORD> pixels;
        UINT width = 0;
        UINT height = 0;
        EXPECT_TRUE(device->readPixels(pixels, width, height));
        EXPECT_EQ(width, UINT(kWidth));
        // Empties the interface so that the next call in the same test can register the name
        // "pixels" again.
        manager().getBitmapFontInterface().clear();
        return pixels;
    }
    // Picks one pixel from the row-by-row data and drops its alpha, so expected values are plain
    // RGB. The coordinates are not checked against the target's size.
    static DWORD at(const std::vector<DWORD>& pixels, int x, int y) { return pixels[size_t(y) * kWidth + x] & 0xFFFFFF; }

    Texture2D* m_page = nullptr;
    DeviceTexture2D* m_target = nullptr;
    std::unique_ptr<GLRenderTarget> m_renderTarget;
};

TEST_F(BitmapFontPixelTest, GlyphsClippingAndShadowHaloShowInThePixels)
{
    FontStyle red;
    red.setForeground(D3DXCOLOR(1.0f, 0.0f, 0.0f, 1.0f));
    // "a b" at (4, 4): blocks 4..14 and 19..29, rows 4..24; clipped at x = 24.
    std::vector<DWORD> pixels = draw(L"a b", RECT{4, 4, 24, 30}, 0, red);
    EXPECT_EQ(at(pixels, 5, 5), 0xFF0000u);
    EXPECT_EQ(at(pixels, 13, 23), 0xFF0000u);
    EXPECT_EQ(at(pixels, 16, 10), 0x000000u) << "the space";
    EXPECT_EQ(at(pixels, 22, 10), 0xFF0000u);
    EXPECT_EQ(at(pixels, 26, 10), 0x000000u) << "clipped at the target's right edge";
    EXPECT_EQ(at(pixels, 5, 26), 0x000000u);

    // A shadow below one sample: the halo colour moved by (3, 2), under the glyph.
    FontStyle shadow = red;
    shadow.setDrawHalo(true);
    shadow.setHalo(D3DXCOLOR(0.0f, 0.0f, 1.0f, 1.0f));
    shadow.setShadow(D3DXVECTOR2(3.0f, 2.0f));
    pixels = draw(L"a", RECT{4, 4, 60, 30}, DT_NOCLIP, shadow);
    // The glyph covers columns 4..14 and rows 4..24, its shadow 7..17 and 6..26. At (10, 10) both
    // lie on top of each other and red must win. (15, 10) is reached by the shadow to the right of
    // the glyph, (10, 25) by the shadow below it, and (3, 3) by neither.
    EXPECT_EQ(at(pixels, 10, 10), 0xFF0000u);
    EXPECT_EQ(at(pixels, 15, 10), 0x0000FFu);
    EXPECT_EQ(at(pixels, 10, 25), 0x0000FFu);
    EXPECT_EQ(at(pixels, 3, 3), 0x000000u);

    // Counts between 0 and 1 divide by 1: one ring at the radius, to the right.
    FontStyle odd = shadow;
    odd.setShadow(D3DXVECTOR2(0.0f, 0.0f));
    odd.setSamples(0.5f);
    odd.setRings(0.5f);
    odd.setRadius(2.0f);
    pixels = draw(L"a", RECT{4, 4, 60, 30}, DT_NOCLIP, odd);
    EXPECT_EQ(at(pixels, 10, 10), 0xFF0000u);
    // The shadow offset is zero here, so this blue can come only from the ring: a copy moved right
    // by the radius spans 6..16, past the glyph's own edge at 14.
    EXPECT_EQ(at(pixels, 15, 10), 0x0000FFu);
}

// [SECTION] Generated glyph pages

TEST(BitmapFontGenerationTest, WantedCodesFollowRangesAndTheDefaultSet)
{
    // A range without END is a single code, one without START begins at 32, and one with neither
    // is 32..256. Reversed bounds select nothing, and an end beyond the table is cut to 65534.
    // Ranges apply in order, so a later ADD="0" takes codes out again. The default set, which
    // includes the characters of the texts, is used if there is no range or if DEFAULT_RANGES asks
    // for it.
    const struct {
        const wchar_t* params;
        std::vector<unsigned> wanted;
        std::vector<unsigned> unwanted;
    } cases[] = {
        {L"<CREATE_PARAMS><RANGE START=\"65\"/></CREATE_PARAMS>", {65}, {64, 66, 32}},
        {L"<CREATE_PARAMS><RANGE/></CREATE_PARAMS>", {32, 200, 256}, {31, 257, 8364}},
        {L"<CREATE_PARAMS><RANGE END=\"40\"/></CREATE_PARAMS>", {32, 40}, {41}},
        {L"<CREATE_PARAMS><RANGE START=\"70\" END=\"60\"/></CREATE_PARAMS>", {}, {60, 65, 70}},
        {L"<CREATE_PARAMS><RANGE START=\"60\" END=\"70\"/><RANGE ADD=\"0\" START=\"62\" END=\"68\"/>"
         L"</CREATE_PARAMS>",
         {60, 61, 69, 70}, {62, 68}},
        {L"<CREATE_PARAMS><RANGE START=\"65000\" END=\"4000000000\"/></CREATE_PARAMS>", {65000, 65534}, {}},
        {L"<CREATE_PARAMS/>", {32, 128, 167, 252, 8364, 8734, 0x4E2D}, {31, 129, 0}},
        {L"<CREATE_PARAMS DEFAULT_RANGES=\"1\"><RANGE START=\"9000\"/></CREATE_PARAMS>", {9000, 65, 0x4E2D}, {}},
        {L"<CREATE_PARAMS><RANGE START=\"9000\"/></CREATE_PARAMS>", {9000}, {65, 0x4E2D}},
    };
    // One character that no range above names, to show that codes from the texts are picked up,
    // and a zero, which must not be marked as wanted.
    const std::vector<char16_t> texts = {u'\u4E2D', 0};
    for (const auto& c : cases) {
        XMLNode root = parse(std::wstring(L"<FONTS>") + c.params + L"</FONTS>");
        std::vector<char> wanted;
        BitmapFont::markWantedCodes(*root.getChild(L"CREATE_PARAMS"), texts, wanted);
        // Fatal, because the loops below index the vector directly with codes up to 65534.
        ASSERT_EQ(wanted.size(), size_t(BitmapFontData::GLYPH_INDEX_SIZE));
        for (unsigned code : c.wanted)
            EXPECT_TRUE(wanted[code]) << code << " in " << testing::PrintToString(std::wstring(c.params));
        for (unsigned code : c.unwanted)
            EXPECT_FALSE(wanted[code]) << code << " in " << testing::PrintToString(std::wstring(c.params));
    }
}

TEST(BitmapFontGenerationTest, AutomaticPageSizeGrowsInPowersOfTwo)
{
    // Equal area is not enough: 4096 square pixels would fill 64 x 64 exactly but get 128 x 64,
    // and 490,000 get 1024 x 1024 although 1024 x 512 = 524,288 would hold them. As 128 x 64
    // shows, the width is doubled before the height.
    const struct {
        double totalWidth;
        int cellHeight;
        unsigned width, height;
    } cases[] = {
        {49000, 10, 1024, 1024},  // 490,000 square pixels
        {1000, 10, 128, 128},
        {4096, 1, 128, 64},
        {1e9, 100, 1024, 1024},   // at most 1024
        {0, 20, 1, 1},            // no cells: no area
    };
    for (const auto& c : cases) {
        unsigned width = 0, height = 0;
        BitmapFont::automaticPageSize(c.totalWidth, c.cellHeight, width, height);
        EXPECT_EQ(width, c.width) << c.totalWidth << " x " << c.cellHeight;
        EXPECT_EQ(height, c.height) << c.totalWidth << " x " << c.cellHeight;
    }
}

// Adds nothing to its base; it gives the generation tests a suite name of their own while they
// share the render target.
class BitmapFontGenerationPixelTest : public BitmapFontPixelTest {};

TEST_F(BitmapFontGenerationPixelTest, GeneratedPagesHoldTheGlyphsAndSaveAsPng)
{
    // Six capitals on pages of 64 x 32: two rows of 20 pixels do not fit, so the glyphs go
    // on over several pages.
    XMLNode root = parse(L"<FONTS><FONTSTYLE NAME=\"white\"/>"
                         L"<BITMAPFONT NAME=\"gen\" FONT_NAME=\"DejaVu Sans\" HEIGHT=\"20\" SCALE_WITH_SCREEN=\"0\""
                         L" CREATE_BITMAP_FONT_DATA=\"1\">"
                         L"<CREATE_PARAMS SIZE_TABLES=\"64 32\" SPACE=\"1\"><RANGE START=\"65\" END=\"70\"/>"
                         L"<FONTSTYLE COLOR_VG=\"FFFFFFFF\"/></CREATE_PARAMS>"
                         L"</BITMAPFONT></FONTS>");
    manager().load(root, L"test.fnt");
    std::vector<std::wstring> unread;
    // Has to come after the load, since it lists what nobody has read from the XML by then. A
    // misspelt attribute in this test or one the loader ignores would show up here.
    root.collectUnread(L"FONTS", unread);
    EXPECT_TRUE(unread.empty()) << testing::PrintToString(unread);
    auto* font = dynamic_cast<BitmapFont*>(manager().getFont(L"gen"));
    ASSERT_NE(font, nullptr);
    BitmapFontData* data = font->getData();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->isValid());
    ASSERT_EQ(data->getLetters().size(), 6u);
    EXPECT_GE(data->getTextures().getTexture2DCount(), 2u);
    // Letters are stored in the order of their codes, so 65 comes first and 70 sixth.
    EXPECT_EQ(data->findLetter(L'A'), &data->getLetters()[0]);
    EXPECT_EQ(data->findLetter(L'F'), &data->getLetters()[5]);
    EXPECT_NE(data->getLetters()[0].texture, data->getLetters()[5].texture) << "a second page";

    // Every page received ink: some texel of each letter's cell is opaque.
    for (const BitmapFontLetter& letter : data->getLetters()) {
        ASSERT_NE(letter.texture, nullptr);
        // Looks for the most opaque texel, because a cell also holds empty texels around the
        // strokes. The cell's right and bottom are exclusive.
        float best = 0.0f;
        for (LONG y = letter.cell.top; y < letter.cell.bottom; ++y)
            for (LONG x = letter.cell.left; x < letter.cell.right; ++x) {
                D3DXCOLOR texel;
                ASSERT_TRUE(letter.texture->readPixel(texel, unsigned(x), unsigned(y)));
                best = std::max(best, texel.a);
            }
        EXPECT_GT(best, 0.5f) << "cell " << show(letter.cell);
    }

    // Drawn text shows the glyphs.
    FontStyle red;
    red.setForeground(D3DXCOLOR(1.0f, 0.0f, 0.0f, 1.0f));
    D3DDevice* device = D3DInterface::getInstance()->getDevice();
    // Clearing, drawing and reading back all work on the device's current target, so the test's
    // own target is set again after the font has been loaded.
    ASSERT_EQ(device->SetRenderTarget(m_renderTarget.get()), D3D_OK);
    device->clear(D3DCLEAR_TARGET, kBackground, 1.0f, 0);
    RECT rect{2, 2, 60, 30};
    manager().drawText(font, L"AF", rect, 0, &red);
    std::vector<DWORD> pixels;
    UINT width = 0, height = 0;
    ASSERT_TRUE(device->readPixels(pixels, width, height));
    // Counts pixels that are clearly red and have little blue. Smoothed edges give darker shades,
    // so the test uses thresholds and a low minimum instead of exact pixels, which would depend on
    // the installed font.
    int redPixels = 0;
    for (DWORD p : pixels)
        redPixels += ((p >> 16) & 0xFF) > 128 && (p & 0xFF) < 64;
    EXPECT_GT(redPixels, 20);

    // A page saved as PNG reads back with the same size and pixels.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "bitmapfont-test";
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "page0.png").string();
    Texture2D* page = data->getLetters()[0].texture;
    ASSERT_TRUE(saveTextureAsPng(*page, path));
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    DecodedImage decoded;
    ASSERT_TRUE(decodeImageFromMemory(file.data(), file.size(), decoded, nullptr, L"page0.png"));
    EXPECT_EQ(decoded.width, 64u);
    EXPECT_EQ(decoded.height, 32u);
    D3DXCOLOR texel;
    const RECT& cell = data->getLetters()[0].cell;
    // The middle of the first letter's cell, used as the one texel to compare between the page and
    // the decoded file.
    const unsigned x = unsigned(cell.left + cell.right) / 2, y = unsigned(cell.top + cell.bottom) / 2;
    ASSERT_TRUE(page->readPixel(texel, x, y));
    // The page gives alpha as a float from 0 to 1 and the decoded image as the top byte of a
    // 32-bit colour. Adding 0.5 rounds to the nearest step: 0.5 x 255 = 127.5 becomes 128.
    EXPECT_EQ(decoded.at(x, y) >> 24, unsigned(texel.a * 255.0f + 0.5f));

    // A path below a plain file cannot be written: a failure, not a crash.
    std::ofstream(folder / "blocker") << "x";
    EXPECT_FALSE(saveTextureAsPng(*page, (folder / "blocker" / "page.png").string()));
    std::filesystem::remove_all(folder);
}

TEST_F(BitmapFontGenerationPixelTest, PagesTooSmallForAGlyphStayBounded)
{
    // Pages of 1 x 1 pixel hold no 20-pixel cell: every glyph starts a page, until the page
    // limit leaves the rest out.
    LogCapture log;
    // The range 33..126 asks for 94 characters. With one page per glyph the page limit is reached
    // before the last of them, so fewer letters must come out, the font must still have data, and
    // the log must say that some were left out.
    XMLNode root = parse(L"<FONTS><BITMAPFONT NAME=\"tiny\" FONT_NAME=\"DejaVu Sans\" HEIGHT=\"20\""
                         L" SCALE_WITH_SCREEN=\"0\" CREATE_BITMAP_FONT_DATA=\"1\">"
                         L"<CREATE_PARAMS SIZE_TABLES=\"1\"><RANGE START=\"33\" END=\"126\"/></CREATE_PARAMS>"
                         L"</BITMAPFONT></FONTS>");
    manager().load(root, L"test.fnt");
    auto* font = dynamic_cast<BitmapFont*>(manager().getFont(L"tiny"));
    ASSERT_NE(font, nullptr);
    ASSERT_NE(font->getData(), nullptr);
    EXPECT_LT(font->getData()->getLetters().size(), 94u);
    EXPECT_NE(log.text.find("the rest are left out"), std::string::npos) << log.text;
    // A character left out is measured with the first letter.
    const FontStyle plain;
    RECT rect{0, 0, 100, 100};
    // '~' is code 126, the last of the range, and therefore among those left out. The lookup falls
    // back to the first letter, so the text still gets a width; how wide it is depends on the
    // font, so the check asks only for more than zero.
    manager().drawText(font, L"~", rect, DT_CALCRECT, &plain);
    EXPECT_EQ(rect.left, 0);
    EXPECT_GT(rect.right, 0);
}

} // namespace
