// Fonts: the font file, text styles, font resources, system-font creation and scaling, text
// layout (alignment, word wrapping, clipping, measuring) and drawn pixels.
//
// One device for the whole program: the process's device interface is started on SDL's
// offscreen driver with a 1024 x 768 window (fonts scale from 1024 x 768, so sizes read as
// they are written). Reference images live in tests/data/fonts/; run with
// QUINDLE_UPDATE_REFERENCES=1 to write them again after a deliberate change.

#define QUINDLE_TEST_COMPILES_SHADERS
#include "tests/platform/OffscreenTestSupport.h"
#include "tests/engine/devices/DeviceInterfaceTestSupport.h"
#include "tests/engine/graphics/SpriteTestSupport.h"

#include "engine/core/File.h"
#include "engine/core/Logger.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/devices/AppWindow.h"
#include "engine/devices/D3DInitParams.h"
#include "engine/devices/D3DInterface.h"
#include "engine/graphics/D3DXFont.h"
#include "engine/graphics/D3DXFontInterface.h"
#include "engine/graphics/D3DXFontStandIn.h"
#include "engine/graphics/D3DXSprite.h"
#include "engine/graphics/FontManager.h"
#include "engine/graphics/FontResourceHandle.h"
#include "engine/graphics/FontStyle.h"
#include "engine/graphics/FontText.h"
#include "engine/graphics/ImageFile.h"
#include "engine/devices/GLRenderTarget.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/SpritePair.h"
#include "engine/graphics/Texture.h"
#include "platform/Display.h"
#include "platform/TextFormatFlags.h"
#include "tests/engine/core/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace Lanthorn;

namespace {

// [SECTION] Fixture: the device and the manager

D3DDISPLAYMODE mode(unsigned width, unsigned height)
{
    // The display tests ask for 1920 x 1080 and 1024 x 768, the two sizes that FontDevice::SetUp
    // hands to the device interface at the start.
    return D3DDISPLAYMODE{width, height, 60, D3DFMT_X8R8G8B8};
}

// GoogleTest runs this environment's SetUp once before the first test and its TearDown once after
// the last. The tests therefore share one device and one font manager, and a test that changes the
// display mode has to set it back.
class FontDevice : public ::testing::Environment {
public:
    void SetUp() override
    {
        // The tests name data files relative to the source tree, such as data\font.fnt, so the
        // source folder must be a search folder before a test loads one.
        searchFolders().push_back(fromOsPath(QUINDLE_SOURCE_DIR));
        ASSERT_TRUE(startDeviceInterface(1024, 768, 1920, 1080, {{1024, 768, 60, 22}, {1920, 1080, 60, 22}}));
        // The expected sizes rest on a scale of 1. At a height of 768 a stored font height of 15
        // gives 768 / 768 x 15 = 15, and another height would shift the numbers of the scaled
        // fonts.
        ASSERT_EQ(D3DInterface::getInstance()->getHeight(), 768);
        // The manager is still empty here. The call matters for what follows: fonts added after it
        // are built at once, so the tests can measure right after a load.
        FontManager::getInstance()->createFonts();
    }
    void TearDown() override { FontManager::getInstance()->clear(); }
};

// The registration has to happen before the tests run, hence the initializer of a namespace-scope
// constant. GoogleTest takes ownership of the environment, so nothing here deletes it.
const auto* const g_device = ::testing::AddGlobalTestEnvironment(new FontDevice);

// Turns XML text into its root node. A parse error is reported with EXPECT because the ASSERT
// macros return without a value and do not compile in a function that returns one; the caller then
// goes on with the root as it stands.
XMLNode parse(const std::wstring& text)
{
    XMLNode root;
    EXPECT_TRUE(readXML(root, text, 1));
    return root;
}

// Every test starts from an empty manager.
class FontTest : public ::testing::Test {
protected:
    // The first definition of a name wins, so a font or style left by an earlier test would hide
    // one of the same name here. Clearing on both sides keeps the tests independent of their
    // order.
    void SetUp() override { manager().clear(); }
    void TearDown() override { manager().clear(); }
    static FontManager& manager() { return *FontManager::getInstance(); }

    // Loads a font file from its text.
    void load(const std::wstring& text)
    {
        // There is no file called test.fnt. The name is the label that log messages carry, and
        // BrokenEntriesAreLoggedAndSkippedWithoutHarm looks for "test.fnt:1:".
        XMLNode root = parse(text);
        manager().load(root, L"test.fnt");
    }

    // A system font of DejaVu Sans at that height (not scaled), created and registered.
    D3DXFont* addFont(const std::wstring& name, int height, int weight = 400)
    {
        // The weight goes into the key SIZE. The name is pasted into the XML unescaped, so it must
        // not contain quotes, ampersands or angle brackets.
        load(L"<FONTS><D3DXFONT NAME=\"" + name + L"\" FONT_NAME=\"DejaVu Sans\" HEIGHT=\"" + std::to_wstring(height) +
             L"\" SIZE=\"" + std::to_wstring(weight) + L"\" SCALE_WITH_SCREEN=\"0\"/></FONTS>");
        // The pointer is borrowed: the registry holds the font's one reference, and the pointer is
        // good until the manager is cleared. It is null when the font is missing or of another
        // kind, so callers check it.
        auto* font = dynamic_cast<D3DXFont*>(manager().getFont(name));
        EXPECT_NE(font, nullptr);
        EXPECT_NE(font ? font->getD3DXFont() : nullptr, nullptr);
        return font;
    }
};

// Gives a rectangle as "{left, top, right, bottom}". Comparing these strings lets one EXPECT_EQ
// check four edges and print both rectangles when it fails.
std::string show(const RECT& r)
{
    return "{" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
           std::to_string(r.bottom) + "}";
}

// [SECTION] Text styles

TEST(FontStyleTest, ReadsColoursHaloAndShadowAndKeepsDefaultsForMissingKeys)
{
    // The two colours are written differently on purpose: eight hex digits alone and with a 0x
    // prefix both read as AARRGGBB. DRAW_HG is 2 to show that a number other than 1 also turns the
    // halo on.
    XMLNode root = parse(L"<FONTS>"
                         L"<FONTSTYLE NAME=\"full\" COLOR_VG=\"80FF0000\" COLOR_HG=\"0x400000FF\" DRAW_HG=\"2\""
                         L" RADIUS=\"2.5\" SAMPLES=\"8\" RINGS=\"2\" SHADOW=\"3 1\"/>"
                         L"<FONTSTYLE NAME=\"bare\"/>"
                         L"</FONTS>");
    FontStyle full(*root.getChild(L"FONTSTYLE", 0));
    EXPECT_EQ(full.getName(), L"full");
    EXPECT_EQ(colourToD3D(full.getForeground()), 0x80FF0000u);
    EXPECT_EQ(colourToD3D(full.getHalo()), 0x400000FFu);
    EXPECT_TRUE(full.getDrawHalo());
    EXPECT_FLOAT_EQ(full.getRadius(), 2.5f);
    EXPECT_FLOAT_EQ(full.getSamples(), 8.0f);
    EXPECT_FLOAT_EQ(full.getRings(), 2.0f);

    // Index 1 picks the second FONTSTYLE child. It has a name and nothing else, so what is read
    // from it here are the defaults: the two colour constants, no halo, and zeros.
    FontStyle bare(*root.getChild(L"FONTSTYLE", 1));
    EXPECT_EQ(colourToD3D(bare.getForeground()), FontStyle::DEFAULT_FOREGROUND);
    EXPECT_EQ(colourToD3D(bare.getHalo()), FontStyle::DEFAULT_HALO);
    EXPECT_FALSE(bare.getDrawHalo());
    EXPECT_EQ(bare.getRadius(), 0.0f);
    EXPECT_EQ(bare.getShadow().x, 0.0f);
    EXPECT_EQ(bare.getShadow().y, 0.0f);
}

// The SHADOW attribute is read first and the SHADOW child then replaces just the axis it names.
// One number counts for both axes, so "3" gives (3, 3), and a child with X="-2" turns that into
// (-2, 3). Empty or unreadable text gives (0, 0).
TEST(FontStyleTest, ShadowAttributeAndChildCombine)
{
    const struct {
        const wchar_t* element;
        float x, y;
    } cases[] = {
        {L"<FONTSTYLE SHADOW=\"3\"/>", 3, 3},
        {L"<FONTSTYLE SHADOW=\"3 1\"/>", 3, 1},
        {L"<FONTSTYLE SHADOW=\"3 1\"><SHADOW Y=\"5\"/></FONTSTYLE>", 3, 5},
        {L"<FONTSTYLE SHADOW=\"3\"><SHADOW X=\"-2\"/></FONTSTYLE>", -2, 3},
        {L"<FONTSTYLE SHADOW=\"\"/>", 0, 0},
        {L"<FONTSTYLE SHADOW=\"abc\"/>", 0, 0},
    };
    for (const auto& c : cases) {
        // The element is wrapped in a FONTS root because getChild looks among the children of the
        // node it is called on.
        XMLNode root = parse(std::wstring(L"<FONTS>") + c.element + L"</FONTS>");
        FontStyle style(*root.getChild(L"FONTSTYLE", 0));
        EXPECT_FLOAT_EQ(style.getShadow().x, c.x) << testing::PrintToString(std::wstring(c.element));
        EXPECT_FLOAT_EQ(style.getShadow().y, c.y) << testing::PrintToString(std::wstring(c.element));
    }
}

TEST(FontStyleTest, InterpolateBlendsEveryNumberAndKeepsAHaloFromEitherSide)
{
    // This side leaves the halo flag, samples and rings at their defaults, so the blend below also
    // covers values that just one side sets.
    FontStyle from;
    from.setForeground(D3DXCOLOR(0.0f, 0.2f, 0.4f, 1.0f));
    from.setHalo(D3DXCOLOR(1.0f, 1.0f, 1.0f, 0.0f));
    from.setRadius(1.0f);
    from.setShadow(D3DXVECTOR2(2.0f, -2.0f));
    FontStyle to;
    to.setForeground(D3DXCOLOR(1.0f, 0.4f, 0.0f, 0.5f));
    to.setHalo(D3DXCOLOR(0.0f, 0.0f, 0.0f, 1.0f));
    to.setDrawHalo(true);
    to.setRadius(3.0f);
    to.setSamples(8.0f);
    to.setRings(2.0f);
    to.setShadow(D3DXVECTOR2(4.0f, 2.0f));

    FontStyle out;
    // Each number is from + 0.25 x (to - from). Green goes 0.2 + 0.25 x 0.2 = 0.25, alpha 1 - 0.25
    // x 0.5 = 0.875, the radius 1 + 0.25 x 2 = 1.5, and the shadow's y -2 + 0.25 x 4 = -1. Samples
    // and rings start from 0 and reach 2 and 0.5.
    FontStyle::interpolate(out, from, to, 0.25f);
    EXPECT_FLOAT_EQ(out.getForeground().r, 0.25f);
    EXPECT_FLOAT_EQ(out.getForeground().g, 0.25f);
    EXPECT_FLOAT_EQ(out.getForeground().b, 0.3f);
    EXPECT_FLOAT_EQ(out.getForeground().a, 0.875f);
    EXPECT_FLOAT_EQ(out.getHalo().r, 0.75f);
    EXPECT_FLOAT_EQ(out.getHalo().a, 0.25f);
    EXPECT_FLOAT_EQ(out.getRadius(), 1.5f);
    EXPECT_FLOAT_EQ(out.getSamples(), 2.0f);
    EXPECT_FLOAT_EQ(out.getRings(), 0.5f);
    EXPECT_FLOAT_EQ(out.getShadow().x, 2.5f);
    EXPECT_FLOAT_EQ(out.getShadow().y, -1.0f);
    EXPECT_TRUE(out.getDrawHalo()) << "the halo of either side is drawn while blending";

    // The output may be one of the inputs.
    FontStyle::interpolate(from, from, to, 1.0f);
    // A factor of 1 gives the second style's values, so the radius is 3 although the result was
    // written over the first input.
    EXPECT_FLOAT_EQ(from.getRadius(), 3.0f);
    EXPECT_TRUE(from.getDrawHalo());
}

TEST(FontStyleTest, ColoursConvertWithClampingAndRounding)
{
    const struct {
        float value;
        DWORD expected;
    } cases[] = {{1.0f, 255}, {1.5f, 255}, {0.0f, 0}, {-0.5f, 0}, {0.5f, 128}, {0.2f, 51}, {NAN, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(colourToD3D(D3DXCOLOR(c.value, 0.0f, 0.0f, 1.0f)), 0xFF000000u | (c.expected << 16)) << c.value;
    // Green and blue alone, with alpha 0, pin down where each channel lies in the 0xAARRGGBB word.
    // The table above varies just red.
    EXPECT_EQ(colourToD3D(D3DXCOLOR(0.0f, 1.0f, 0.0f, 0.0f)), 0x0000FF00u);
    EXPECT_EQ(colourToD3D(D3DXCOLOR(0.0f, 0.0f, 1.0f, 0.0f)), 0x000000FFu);
}

TEST(FontStyleTest, HaloOffsetsFollowSamplesRingsRadiusAndShadow)
{
    FontStyle style;
    std::vector<POINT> offsets;
    style.setShadow(D3DXVECTOR2(3.7f, -1.2f));
    // The shadow is set already, yet without the halo flag there is no offset for it: the flag
    // governs the shadow copy as well as the ring.
    style.haloOffsets(offsets);
    EXPECT_TRUE(offsets.empty()) << "no halo flag, no copies";

    style.setDrawHalo(true);
    style.haloOffsets(offsets);
    // The one copy lies at the shadow offset, cut toward zero: 3.7 becomes 3 and -1.2 becomes -1,
    // where rounding down would give -2.
    ASSERT_EQ(offsets.size(), 1u) << "SAMPLES 0: one shadow copy";
    EXPECT_EQ(offsets[0].x, 3);
    EXPECT_EQ(offsets[0].y, -1);

    // 8 directions, rings at radius 1 and 2.
    style.setShadow(D3DXVECTOR2(0.0f, 0.0f));
    style.setSamples(8.0f);
    style.setRings(2.0f);
    style.setRadius(2.0f);
    // The offsets run direction by direction in steps of 45 degrees, with the inner ring before
    // the outer one. At 45 degrees, radius 1 gives 0.707 on both axes and is cut to (0, 0), while
    // radius 2 gives 1.414 and is cut to (1, 1). Eight directions times two rings make 16 entries,
    // repeated (0, 0)s included.
    style.haloOffsets(offsets);
    std::vector<std::pair<int, int>> got;
    for (const POINT& p : offsets)
        got.emplace_back(p.x, p.y);
    const std::vector<std::pair<int, int>> expected = {
        {1, 0}, {2, 0}, {0, 0}, {1, 1}, {0, 1}, {0, 2}, {0, 0}, {-1, 1}, {-1, 0}, {-2, 0},
        {0, 0}, {-1, -1}, {0, -1}, {0, -2}, {0, 0}, {1, -1}};
    EXPECT_EQ(got, expected);
}

TEST(FontStyleTest, HaloCountsBetweenZeroAndOneOrHugeOrNotANumberStayBounded)
{
    FontStyle style;
    style.setDrawHalo(true);
    std::vector<POINT> offsets;

    // 0 < SAMPLES < 1 draws the shadow and one halo copy; the truncated divisors count as 1.
    style.setSamples(0.5f);
    style.setRings(0.5f);
    style.setRadius(4.0f);
    style.haloOffsets(offsets);
    // Entry 0 is the shadow copy. Entry 1 points along the first direction, angle 0, and with the
    // ring divisor taken as 1 it lies at the full radius of 4.
    ASSERT_EQ(offsets.size(), 2u);
    EXPECT_EQ(offsets[1].x, 4);
    EXPECT_EQ(offsets[1].y, 0);

    // The counts are capped, so the list has a fixed largest size. The offsets are capped too,
    // because converting a float such as 1e30 to an integer is undefined behaviour in C++.
    style.setSamples(1e30f);
    style.setRings(1e30f);
    style.setRadius(1e30f);
    style.haloOffsets(offsets);
    EXPECT_EQ(offsets.size(), size_t(FontStyle::MAX_HALO_SAMPLES * FontStyle::MAX_HALO_RINGS));
    for (const POINT& p : offsets)
        EXPECT_LE(std::abs(p.x), 1000000);

    // The vector still holds the many offsets of the call before. That it ends up empty shows that
    // the call replaces the old contents instead of adding to them.
    style.setSamples(NAN);
    style.haloOffsets(offsets);
    EXPECT_TRUE(offsets.empty());
}

// [SECTION] The font file

TEST_F(FontTest, ShippedFontFileDefinesEveryFontAndStyleTheProgramLooksUp)
{
    // The lists below are the names the program asks for. Renaming or removing one of these
    // entries in data\font.fnt fails here, where the message names the entry.
    ASSERT_TRUE(manager().loadFile(L"data\\font.fnt"));
    for (const wchar_t* name : {L"default", L"PauseFont", L"StoryFont", L"ActiveProfilFont", L"ProfilFont",
                                L"ActiveSolKategorieFont", L"ActiveSolGameFont", L"ActiveSolVariantFont",
                                L"SolKategorieFont", L"SolGameFont", L"SolVariantFont"}) {
        auto* font = dynamic_cast<D3DXFont*>(manager().getFont(name));
        ASSERT_NE(font, nullptr) << testing::PrintToString(std::wstring(name));
        EXPECT_NE(font->getD3DXFont(), nullptr) << testing::PrintToString(std::wstring(name));
        // A font object alone could come from the fallback face. A resource as well shows that the
        // font found one of the font files that data\font.fnt registers.
        EXPECT_NE(font->getFontResource(), nullptr) << testing::PrintToString(std::wstring(name));
    }
    for (const wchar_t* name :
         {L"default", L"PauseText", L"StoryText", L"ACTIVE_PROFIL_NORMAL", L"ACTIVE_PROFIL_MARKED",
          L"INACTIVE_PROFIL_NORMAL", L"INACTIVE_PROFIL_MARKED", L"ACTIVE_FG_NORMAL", L"ACTIVE_FG_MARKED",
          L"INACTIVE_FG_NORMAL", L"INACTIVE_FG_MARKED", L"NP_FontStyle_OK", L"NP_FontStyle_ERR",
          L"HIGHSCORE_EIGEN_FONTSTYLE", L"HIGHSCORE_FREMD_FONTSTYLE", L"HighscoreStyleWon"})
        EXPECT_NE(manager().getFontStyle(name), nullptr) << testing::PrintToString(std::wstring(name));
    for (const wchar_t* name : {L"DejaVuSans", L"DejaVuSansBold", L"DejaVuSansOblique"}) {
        FontResourceHandle* resource = manager().findFontResource(name);
        ASSERT_NE(resource, nullptr);
        // A handle of 0 marks a resource whose file did not open or held no font, so it must
        // differ from 0 for the shipped files.
        EXPECT_NE(resource->getHandle(), 0u);
        EXPECT_EQ(resource->getFontCount(), 1u);
    }
}

// The second "plain" and the second "s" carry other values than the first ones. Had they won, the
// face would read DejaVu Sans, the height 40 and the colour green.
TEST_F(FontTest, FontWithoutKeysTakesTheDefaultsAndTheFirstDefinitionOfANameWins)
{
    // The capture has to exist before the load, since the messages checked at the end are logged
    // while the file is read.
    LogCapture log;
    load(L"<FONTS>"
         L"<D3DXFONT NAME=\"plain\"/>"
         L"<FONTSTYLE NAME=\"s\" COLOR_VG=\"FFFF0000\"/>"
         L"<D3DXFONT NAME=\"plain\" FONT_NAME=\"DejaVu Sans\" HEIGHT=\"40\"/>"
         L"<FONTSTYLE NAME=\"s\" COLOR_VG=\"FF00FF00\"/>"
         L"</FONTS>");
    Font* font = manager().getFont(L"plain");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->getFaceName(), L"Arial");
    EXPECT_EQ(font->getStoredHeight(), 15);
    EXPECT_EQ(font->getWidth(), 0);
    EXPECT_EQ(font->getWeight(), 400);
    EXPECT_FALSE(font->isItalic());
    EXPECT_TRUE(font->isScaledWithScreen());
    EXPECT_TRUE(font->isCreated()) << "fonts added after createFonts are created at once";
    // The line height equals the stored height because the screen is 768 high. This font scales,
    // as the check for isScaledWithScreen shows.
    EXPECT_EQ(dynamic_cast<D3DXFont*>(font)->getD3DXFont()->getLineHeight(), 15);
    EXPECT_EQ(colourToD3D(manager().getFontStyle(L"s")->getForeground()), 0xFFFF0000u);
    EXPECT_NE(log.text.find("D3DXFONT \"plain\" is defined twice"), std::string::npos) << log.text;
    EXPECT_NE(log.text.find("FONTSTYLE \"s\" is defined twice"), std::string::npos) << log.text;
}

TEST_F(FontTest, BrokenEntriesAreLoggedAndSkippedWithoutHarm)
{
    LogCapture log;
    // Each entry is wrong in its own way: a file that is not there, a file that is no font, an
    // empty file name, heights that are huge, negative or zero, a bitmap font without glyph data,
    // and an unknown element. Reading must get past each one to reach the next.
    load(L"<FONTS>"
         L"<FONT_RESOURCE NAME=\"missing\" FILENAME=\"data\\Fonts\\NoSuchFont.ttf\"/>"
         L"<FONT_RESOURCE NAME=\"notAFont\" FILENAME=\"data\\font.fnt\"/>"
         L"<FONT_RESOURCE FILENAME=\"\"/>"
         L"<D3DXFONT NAME=\"huge\" FONT_NAME=\"DejaVu Sans\" HEIGHT=\"99999999\" SCALE_WITH_SCREEN=\"0\"/>"
         L"<D3DXFONT NAME=\"negative\" HEIGHT=\"-30\" WIDTH=\"-5\" SIZE=\"-1\" SCALE_WITH_SCREEN=\"0\"/>"
         L"<D3DXFONT NAME=\"zero\" HEIGHT=\"0\"/>"
         L"<BITMAPFONT NAME=\"bitmap\"/>"
         L"<SOMETHING/>"
         L"</FONTS>");
    // A resource whose file does not open is kept, without registration.
    ASSERT_NE(manager().findFontResource(L"missing"), nullptr);
    EXPECT_EQ(manager().findFontResource(L"missing")->getHandle(), 0u);
    ASSERT_NE(manager().findFontResource(L"notAFont"), nullptr);
    EXPECT_EQ(manager().findFontResource(L"notAFont")->getHandle(), 0u);
    EXPECT_NE(log.text.find("test.fnt:1: FONT_RESOURCE \"missing\""), std::string::npos) << log.text;
    EXPECT_NE(log.text.find("holds no font"), std::string::npos) << log.text;
    EXPECT_NE(log.text.find("SOMETHING \"\" skipped"), std::string::npos) << log.text;
    EXPECT_NE(log.text.find("BITMAPFONT \"bitmap\" names no known glyph data"), std::string::npos) << log.text;

    // Fonts that cannot be built draw and measure nothing.
    auto* huge = dynamic_cast<D3DXFont*>(manager().getFont(L"huge"));
    ASSERT_NE(huge, nullptr);
    // hasCreationFailed is asked of a font that the manager still hands out. A font that cannot be
    // built stays registered, and its callers find out through this flag or a null font object.
    EXPECT_TRUE(huge->hasCreationFailed());
    // The four edges differ and none is 0, so a measurement written into the rectangle would show.
    RECT rect{10, 20, 30, 40};
    manager().drawText(huge, L"text", rect, DT_CALCRECT, nullptr);
    EXPECT_EQ(rect.left, 10);
    EXPECT_EQ(rect.bottom, 40);
    manager().drawText(huge, L"text", rect, 0, nullptr);

    auto* zero = dynamic_cast<D3DXFont*>(manager().getFont(L"zero"));
    ASSERT_NE(zero, nullptr);
    EXPECT_TRUE(zero->hasCreationFailed());

    // A negative height is the character height, as in GDI; the odd width and weight are
    // taken as none.
    auto* negative = dynamic_cast<D3DXFont*>(manager().getFont(L"negative"));
    ASSERT_NE(negative, nullptr);
    ASSERT_NE(negative->getD3DXFont(), nullptr);
    // A positive height sets the height of the whole line: 20 gives a line height of 20. A
    // negative one sets the character height without the extra room above it, so -30 gives a line
    // taller than 30.
    EXPECT_GT(negative->getD3DXFont()->getLineHeight(), 30);
}

TEST_F(FontTest, FontsKeepTheirResourceAliveAndFindItByFaceNameWithoutTheKey)
{
    // The font is read into memory because this test builds the resource from bytes, not from a
    // file name as the FONT_RESOURCE entries do.
    std::ifstream in(std::string(QUINDLE_SOURCE_DIR) + "/data/Fonts/DejaVuSans-Bold.ttf", std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty());
    auto* resource = new FontResourceHandle(L"Bold Face", bytes.data(), unsigned(bytes.size()));
    EXPECT_EQ(resource->getFontCount(), 1u);
    // Adding takes a reference of the manager's own, and the test gives up the one from `new`
    // further down. A refused add takes none, so `sameName` has just the test's reference and the
    // release there ends it.
    EXPECT_TRUE(manager().addFontResource(resource));
    EXPECT_FALSE(manager().addFontResource(resource)) << "the same resource twice";
    EXPECT_FALSE(manager().addFontResource(nullptr));
    auto* sameName = new FontResourceHandle(L"Bold Face", nullptr, 0);
    EXPECT_FALSE(manager().addFontResource(sameName)) << "a name that is kept already";
    sameName->release();
    resource->release();

    // The two fonts reach the same resource in different ways: "f" has a face name equal to the
    // resource's name, and "g" names it in USE_FONT_RESOURCE.
    load(L"<FONTS><D3DXFONT NAME=\"f\" FONT_NAME=\"Bold Face\"/>"
         L"<D3DXFONT NAME=\"g\" FONT_NAME=\"DejaVu Sans\" USE_FONT_RESOURCE=\"Bold Face\"/></FONTS>");
    EXPECT_EQ(manager().getFont(L"f")->getFontResource(), resource);
    EXPECT_EQ(manager().getFont(L"g")->getFontResource(), resource);
    EXPECT_EQ(resource->getRefCount(), 3) << "the manager and both fonts";

    Font* f = manager().getFont(L"f");
    // This extra reference keeps "f" alive through the clear. The clear drops the manager's
    // reference to the resource and destroys "g" with its reference, so the count falls from 3 to
    // the one that "f" holds.
    f->addRef();
    manager().clear();
    EXPECT_EQ(resource->getRefCount(), 1) << "the font keeps its resource after the manager let go";
    // The last reference to the font goes here, and the resource goes with it. Neither pointer may
    // be used after this.
    f->release();
}

TEST_F(FontTest, UnknownFacesFallBackToTheDefaultFaceAndTwoFailuresDrawNothing)
{
    load(L"<FONTS><D3DXFONT NAME=\"odd\" FONT_NAME=\"No Such Face\" SCALE_WITH_SCREEN=\"0\"/></FONTS>");
    auto* odd = dynamic_cast<D3DXFont*>(manager().getFont(L"odd"));
    ASSERT_NE(odd, nullptr);
    ASSERT_NE(odd->getD3DXFont(), nullptr);
    // The family name comes back in lower case whatever the case in the font file or the request.
    EXPECT_EQ(odd->getD3DXFont()->getFamilyName(), L"dejavu sans");

    // Building a font takes up to two tries, the face asked for and then "Arial", so two failures
    // are needed to end without one. The load builds the font at once and uses up both, which
    // leaves none to upset a later creation.
    D3DXFontStandIn::failNextCreations(2);
    load(L"<FONTS><D3DXFONT NAME=\"none\" FONT_NAME=\"DejaVu Sans\"/></FONTS>");
    auto* none = dynamic_cast<D3DXFont*>(manager().getFont(L"none"));
    ASSERT_NE(none, nullptr);
    // isCreated says that creation was attempted, not that it worked. The next two checks show the
    // difference.
    EXPECT_TRUE(none->isCreated());
    EXPECT_TRUE(none->hasCreationFailed());
    EXPECT_EQ(none->getD3DXFont(), nullptr);

    D3DXFontStandIn::failNextCreations(1);
    // Setting the height builds the font again. The planned failure hits the try with "DejaVu
    // Sans", so the second try succeeds, and the description names "Arial" as the face that was
    // asked for.
    none->setHeight(20);
    EXPECT_FALSE(none->hasCreationFailed()) << "the second try, with \"Arial\", worked";
    ASSERT_NE(none->getD3DXFont(), nullptr);
    D3DXFONT_DESCW desc;
    none->getD3DXFont()->GetDesc(&desc);
    EXPECT_EQ(desc.FaceName, L"Arial");
}

TEST_F(FontTest, WeightAndItalicPickTheBoldAndObliqueFaces)
{
    // The shipped file registers the bold and oblique faces that the weight of 700 and ITALIC are
    // to pick from.
    ASSERT_TRUE(manager().loadFile(L"data\\font.fnt"));
    // Gives 0 for a font that is missing or was not built, so the comparisons below fail instead
    // of reading through a null pointer.
    auto advance = [&](const wchar_t* fontName) {
        auto* font = dynamic_cast<D3DXFont*>(manager().getFont(fontName));
        return font && font->getD3DXFont() ? font->getD3DXFont()->getAdvance(L'm') : 0;
    };
    load(L"<FONTS><D3DXFONT NAME=\"r\" FONT_NAME=\"DejaVu Sans\" HEIGHT=\"40\"/>"
         L"<D3DXFONT NAME=\"b\" FONT_NAME=\"DejaVu Sans\" HEIGHT=\"40\" SIZE=\"700\"/>"
         L"<D3DXFONT NAME=\"i\" FONT_NAME=\"arial\" HEIGHT=\"40\" ITALIC=\"1\"/></FONTS>");
    EXPECT_GT(advance(L"b"), advance(L"r")) << "the bold face is wider";
    EXPECT_GT(advance(L"r"), 0);
    EXPECT_GT(advance(L"i"), 0);
}

TEST_F(FontTest, FontsOfOneFaceAtSeveralSizesKeepTheirOwnSizeWhateverWasDrawnLast)
{
    // The fonts share one face; each glyph and kerning pair must still come at its own size,
    // also when another size was used in between (and a stretched width must not leak).
    D3DXFont* alone = addFont(L"alone", 18);
    ASSERT_TRUE(alone && alone->getD3DXFont());
    // The baseline is taken before the other sizes exist, while the shared face has been used at
    // no other size by this test.
    const int expected = alone->getD3DXFont()->getAdvance(L'M');
    // "AVAVA" is made of pairs that kern, so a kerning value taken at another size would change
    // the measured width.
    RECT measured{0, 0, 400, 100};
    alone->getD3DXFont()->DrawText(nullptr, L"AVAVA", -1, &measured, DT_CALCRECT, 0);

    D3DXFont* small = addFont(L"small", 18);
    D3DXFont* big = addFont(L"big", 40);
    load(L"<FONTS><D3DXFONT NAME=\"wide\" FONT_NAME=\"DejaVu Sans\" HEIGHT=\"18\" WIDTH=\"30\""
         L" SCALE_WITH_SCREEN=\"0\"/></FONTS>");
    auto* wide = dynamic_cast<D3DXFont*>(manager().getFont(L"wide"));
    ASSERT_TRUE(small && big && wide && wide->getD3DXFont());
    EXPECT_GT(big->getD3DXFont()->getAdvance(L'M'), expected);
    // The advance of the stretched font is asked for right before that of the small one, and the
    // big font's right before the small one's text. The results matter little; the calls leave the
    // shared face at another size, which is the state the test is about.
    EXPECT_GT(wide->getD3DXFont()->getAdvance(L'W'), 0);
    EXPECT_EQ(small->getD3DXFont()->getAdvance(L'M'), expected);
    big->getD3DXFont()->getAdvance(L'A');
    RECT again{0, 0, 400, 100};
    small->getD3DXFont()->DrawText(nullptr, L"AVAVA", -1, &again, DT_CALCRECT, 0);
    EXPECT_EQ(show(again), show(measured)) << "the same width, kerning included";
}

TEST_F(FontTest, RegistriesRouteByKindAndAcceptOnlyTheirOwnFonts)
{
    D3DXFontInterface& system = manager().getD3DXFontInterface();
    EXPECT_FALSE(system.addFont(nullptr));
    // The font starts with the test's own reference and is not registered yet. Adding takes a
    // second one, removing gives that back, and the release at the end of this block drops the
    // test's.
    auto* font = new D3DXFont(L"routed");
    EXPECT_TRUE(system.addFont(font));
    EXPECT_FALSE(system.addFont(font));
    EXPECT_EQ(manager().getFont(L"routed"), font);
    EXPECT_TRUE(system.hasFont(L"routed"));
    EXPECT_TRUE(font->isCreated());
    EXPECT_TRUE(system.removeFont(font));
    // A second removal answers false and must not give up a reference again, because the one that
    // is left belongs to the test.
    EXPECT_FALSE(system.removeFont(font));
    EXPECT_EQ(manager().getFont(L"routed"), nullptr);
    font->release();

    // A prepared text measures into its measured rectangle; copies hold their own reference.
    D3DXFont* known = addFont(L"known", 20);
    ASSERT_NE(known, nullptr);
    FontStyle style;
    FontText prepared(known, style);
    prepared.text = L"Hello, World";
    prepared.flags = DT_CALCRECT | DT_RIGHT;
    prepared.target = RECT{0, 0, 200, 50};
    // clone returns a new object that the caller owns, hence the unique_ptr. The copy is drawn and
    // the original is not, so the result must land in the copy.
    std::unique_ptr<FontText> copy(prepared.clone());
    EXPECT_EQ(known->getRefCount(), 3) << "the registry, the text and its copy";
    EXPECT_TRUE(system.isOwnText(copy.get()));
    system.drawFontText(*copy);
    // The text is 105 wide and 20 high. Aligned to the right edge at 200 it starts at 200 - 105 =
    // 95. Unlike drawText, which writes into the caller's rectangle, a prepared text keeps its
    // target and stores the result in `measured`.
    EXPECT_EQ(show(copy->measured), "{95, 0, 200, 20}");
    EXPECT_EQ(copy->target.left, 0) << "the target stays";

    // Unknown names and styles draw nothing and leave the rectangle alone.
    RECT rect{0, 0, 100, 100};
    // DT_CALCRECT makes a successful call visible: measuring "x" at height 20 would pull both the
    // right and the bottom edge in from 100.
    manager().drawTextByFontName(L"unknown", L"x", rect, DT_CALCRECT, nullptr);
    manager().drawTextByFontAndStyleName(L"known", L"x", rect, DT_CALCRECT, L"no style");
    manager().drawText(nullptr, L"x", rect, DT_CALCRECT, nullptr);
    EXPECT_EQ(rect.right, 100);
    EXPECT_EQ(rect.bottom, 100);
}

// [SECTION] Sizes scaled with the screen

TEST_F(FontTest, HeightsScaleFromA768PixelScreenAndFontsRebuildOnReset)
{
    load(L"<FONTS><D3DXFONT NAME=\"scaled\" FONT_NAME=\"DejaVu Sans\" WIDTH=\"10\"/>"
         L"<D3DXFONT NAME=\"fixed\" FONT_NAME=\"DejaVu Sans\" SCALE_WITH_SCREEN=\"0\"/></FONTS>");
    auto* scaled = dynamic_cast<D3DXFont*>(manager().getFont(L"scaled"));
    auto* fixed = dynamic_cast<D3DXFont*>(manager().getFont(L"fixed"));
    ASSERT_TRUE(scaled && fixed);
    // The listener is connected after the load has built the font, so the count holds just the
    // rebuilds from here on.
    int created = 0;
    has_slots listener;
    scaled->fontCreated.connect(&listener, [&](Font&) { ++created; });
    EXPECT_EQ(scaled->getHeight(true), 15.0f);
    EXPECT_EQ(scaled->getD3DXFont()->getLineHeight(), 15);
    const int narrow = scaled->getD3DXFont()->getAdvance(L'n');

    D3DInterface* device = D3DInterface::getInstance();
    // The mode change resets the device and the fonts are built again during it. Font objects are
    // therefore fetched anew through getD3DXFont afterwards, not kept from before.
    ASSERT_TRUE(device->changeDisplayMode(mode(1920, 1080), 0, false));
    // The height follows the screen's height and the width follows its width, both cut to whole
    // numbers: 21.09 becomes 21 and 18.75 becomes 18. getHeight(false) still gives the stored
    // value.
    EXPECT_EQ(scaled->getHeight(true), 21.0f) << "trunc(1080 / 768 x 15)";
    EXPECT_EQ(scaled->getHeight(false), 15.0f);
    EXPECT_EQ(scaled->getScaledWidth(), 18) << "trunc(1920 / 1024 x 10)";
    EXPECT_EQ(created, 1) << "rebuilt after the reset";
    ASSERT_NE(scaled->getD3DXFont(), nullptr);
    EXPECT_EQ(scaled->getD3DXFont()->getLineHeight(), 21);
    EXPECT_GT(scaled->getD3DXFont()->getAdvance(L'n'), narrow);
    EXPECT_EQ(fixed->getHeight(true), 15.0f);
    EXPECT_EQ(fixed->getD3DXFont()->getLineHeight(), 15);

    // The device is shared by the whole program, so the mode goes back to the one whose scale is
    // 1. This also shows that sizes are worked out from the stored 15, not from the scaled 21.
    ASSERT_TRUE(device->changeDisplayMode(mode(1024, 768), 0, false));
    EXPECT_EQ(scaled->getD3DXFont()->getLineHeight(), 15);
}

// [SECTION] Layout and measuring

// Measures a text with the flags in the rectangle through the manager.
RECT measure(Font* font, const std::wstring& text, RECT rect, unsigned flags)
{
    // The rectangle comes in by value and drawText writes the extent into that copy, so callers
    // can pass the same constant target again and again.
    FontManager::getInstance()->drawText(font, text, rect, flags | DT_CALCRECT, nullptr);
    return rect;
}

// These numbers hold for DejaVu Sans at height 20 and are the base of the other layout tests. If
// the font file or the rasterizing changes, this test shows it first.
TEST_F(FontTest, MeasuredSizesAreExact)
{
    D3DXFont* font = addFont(L"m", 20);
    ASSERT_TRUE(font && font->getD3DXFont());
    ID3DXFont* object = font->getD3DXFont();
    EXPECT_EQ(object->getLineHeight(), 20);
    EXPECT_EQ(object->getAscent(), 16);
    EXPECT_EQ(show(measure(font, L"Hello, World", RECT{0, 0, 400, 100}, 0)), "{0, 0, 105, 20}");
    // Kerning pulls A and V together: narrower than the three advances.
    EXPECT_EQ(object->getAdvance(L'A') * 2 + object->getAdvance(L'V'), 36);
    // The width is 2 less than the sum of the advances, 36, through the pairs AV and VA.
    EXPECT_EQ(show(measure(font, L"AVA", RECT{0, 0, 400, 100}, 0)), "{0, 0, 34, 20}");
    // With no line to place, the extent shrinks to a point in the middle of the rectangle, cut to
    // whole numbers: (10 + 31) / 2 = 20 and (20 + 41) / 2 = 30.
    EXPECT_EQ(show(measure(font, L"", RECT{10, 20, 31, 41}, 0)), "{20, 30, 20, 30}") << "the centre point";
    EXPECT_EQ(show(measure(font, L"\n\r\n", RECT{10, 20, 31, 41}, 0)), "{20, 30, 20, 30}") << "only empty lines";

    // The text's height is what a draw returns.
    RECT rect{0, 0, 400, 100};
    // Two lines of 20 give 40.
    EXPECT_EQ(object->DrawText(nullptr, L"one\ntwo", -1, &rect, DT_CALCRECT, 0), 40);
}

TEST_F(FontTest, EveryAlignmentPlacesTheLineBox)
{
    D3DXFont* font = addFont(L"m", 20);
    ASSERT_TRUE(font);
    const RECT target{100, 50, 300, 150}; // "Hello, World" is 105 x 20
    // The target is 200 x 100. Right alignment gives 300 - 105 = 195, DT_VCENTER (50 + 150 - 20) /
    // 2 = 90 and DT_BOTTOM 150 - 20 = 130. When two flags for one direction are set, DT_RIGHT wins
    // over DT_CENTER and DT_BOTTOM over DT_VCENTER.
    const struct {
        unsigned flags;
        const char* expected;
    } cases[] = {
        {DT_LEFT | DT_TOP, "{100, 50, 205, 70}"},
        {DT_CENTER, "{147, 50, 252, 70}"}, // trunc((100 + 300 - 105) / 2)
        {DT_RIGHT, "{195, 50, 300, 70}"},
        {DT_RIGHT | DT_CENTER, "{195, 50, 300, 70}"},
        {DT_VCENTER, "{100, 90, 205, 110}"},
        {DT_BOTTOM, "{100, 130, 205, 150}"},
        {DT_BOTTOM | DT_VCENTER, "{100, 130, 205, 150}"},
        {DT_CENTER | DT_VCENTER, "{147, 90, 252, 110}"},
        {DT_RIGHT | DT_BOTTOM | DT_NOCLIP, "{195, 130, 300, 150}"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(show(measure(font, L"Hello, World", target, c.flags)), c.expected) << "flags " << c.flags;

    // Two lines: each line is aligned on its own, the block as a whole.
    EXPECT_EQ(show(measure(font, L"Hello, World\nHello", target, DT_RIGHT | DT_BOTTOM)), "{195, 110, 300, 150}");
    // The block of two lines is 40 high, so its top lies at (50 + 150 - 40) / 2 = 80. The extent
    // is as wide as the longer line.
    EXPECT_EQ(show(measure(font, L"Hello, World\nHello", target, DT_VCENTER)), "{100, 80, 205, 120}");
}

TEST_F(FontTest, WordsWrapLinesBreakAndBlanksCollapse)
{
    D3DXFont* font = addFont(L"m", 20);
    ASSERT_TRUE(font && font->getD3DXFont());
    ID3DXFont* object = font->getD3DXFont();
    const int space = object->getAdvance(L' ');
    // The default right edge of 1000 is wide enough that these texts do not wrap. Tests of
    // wrapping pass a narrower one.
    auto width = [&](const std::wstring& text, unsigned flags = 0, LONG right = 1000) {
        RECT r = measure(font, text, RECT{0, 0, right, 500}, flags);
        return r.right - r.left;
    };
    auto height = [&](const std::wstring& text, unsigned flags = 0, LONG right = 1000) {
        RECT r = measure(font, text, RECT{0, 0, right, 500}, flags);
        return r.bottom - r.top;
    };
    // The words are measured singly and the expected widths are put together from them, so most
    // checks here do not depend on the pixel sizes of the font.
    const int hello = width(L"Hello,");
    const int world = width(L"World");

    EXPECT_EQ(width(L"Hello, World"), hello + space + world);
    EXPECT_EQ(width(L"  Hello,   \t World  "), hello + space + world) << "runs of blanks give one space";
    // "Hello, World" takes 105 of the 120 pixels, so the next "Hello," no longer fits and starts a
    // second line.
    EXPECT_EQ(height(L"Hello, World Hello, World", DT_WORDBREAK, 120), 40) << "two lines";
    EXPECT_EQ(width(L"Hello, World Hello, World", DT_WORDBREAK, 120), 105);
    EXPECT_EQ(height(L"Hello, World Hello, World", 0, 120), 20) << "no wrapping without DT_WORDBREAK";
    EXPECT_EQ(width(L"Hello,", DT_WORDBREAK, 10), hello) << "a word wider than the line is not split";
    // Both words are wider than 10, so each gets a line of its own and sticks out of it.
    EXPECT_EQ(height(L"Hello, World", DT_WORDBREAK, 10), 40);
    EXPECT_EQ(width(L"a-b"), width(L"a-") + width(L"b")) << "no space after a hyphen";
    EXPECT_EQ(width(L"a/b"), width(L"a/") + width(L"b"));
    EXPECT_EQ(width(L"a - b"), width(L"a") + space + width(L"-") + space + width(L"b"))
        << "the blank after a free-standing dash stays";
    EXPECT_EQ(width(L"a -b"), width(L"a") + space + width(L"-b"));
    // The line is 2 pixels wider than "alpha-", too narrow for "beta" as well, so the break falls
    // behind the hyphen.
    EXPECT_EQ(height(L"alpha-beta", DT_WORDBREAK, width(L"alpha-") + 2), 40) << "a hyphen is a break";

    EXPECT_EQ(height(L"\n\nHello\r\n\r\nWorld\n\n"), 60) << "outer empty lines go, the inner one stays";
    EXPECT_EQ(height(L"Hello\r\nWorld"), 40) << "CR LF is one line break";
    // LF ends the first line and the CR after it ends another, empty one: three lines of 20. Just
    // the order CR LF counts as a pair.
    EXPECT_EQ(height(L"Hello\n\rWorld"), 60) << "LF CR is two";
    EXPECT_EQ(height(L"Hello\nWorld", DT_SINGLELINE), 20);
    // With DT_SINGLELINE a line break acts as a blank and gives the same single space between the
    // words.
    EXPECT_EQ(width(L"Hello,\nWorld", DT_SINGLELINE), hello + space + world);
    RECT counted{0, 0, 1000, 500};
    object->DrawText(nullptr, L"Hello, World and more", 12, &counted, DT_CALCRECT, 0);
    EXPECT_EQ(counted.right, 105) << "only the first 12 characters";
}

// Lays the same text out twice, with and without clipping, and compares the quads. A clipped quad
// must lose the same number of texels as pixels, or the rest of the glyph would be squeezed or
// shifted.
TEST_F(FontTest, ClippingCutsGlyphQuadsAndTheirSourceAlike)
{
    D3DXFont* font = addFont(L"m", 20);
    ASSERT_TRUE(font && font->getD3DXFont());
    ID3DXFont* object = font->getD3DXFont();
    TextLayout whole;
    TextLayout clipped;
    // Right-aligned in a narrow rectangle: the text starts left of it and ends at its right edge.
    const RECT target{40, 10, 80, 26};
    // The text is 105 wide and the target 40, so the line starts at 80 - 105 = -25 and some glyph
    // has to cross the left edge at 40. The target is also 4 pixels lower than the line.
    object->layoutText(L"Hello, World", -1, target, DT_RIGHT | DT_NOCLIP, whole);
    object->layoutText(L"Hello, World", -1, target, DT_RIGHT, clipped);
    // This is an ASSERT because front() on an empty list is undefined.
    ASSERT_FALSE(whole.glyphs.empty());
    EXPECT_LT(whole.glyphs.front().dest.left, target.left);
    EXPECT_LT(clipped.glyphs.size(), whole.glyphs.size()) << "glyphs wholly outside are dropped";
    // The comparison inside the inner loop runs just for matching quads. Without this flag the
    // test would also pass if no pair was ever found.
    bool cutSomewhere = false;
    for (const TextLayoutGlyph& g : clipped.glyphs) {
        EXPECT_GE(g.dest.left, target.left);
        EXPECT_LE(g.dest.right, target.right);
        EXPECT_GE(g.dest.top, target.top);
        EXPECT_LE(g.dest.bottom, target.bottom);
        EXPECT_EQ(g.dest.right - g.dest.left, g.source.right - g.source.left) << "one texel per pixel";
        EXPECT_EQ(g.dest.bottom - g.dest.top, g.source.bottom - g.source.top);
        // The matching unclipped quad: cut by the same amounts on the source.
        for (const TextLayoutGlyph& w : whole.glyphs)
            if (w.source.right == g.source.right && w.source.bottom == g.source.bottom && w.dest.right == g.dest.right &&
                w.dest.left != g.dest.left) {
                // The two quads were matched by their right and bottom edges, which a cut on the
                // left does not move. What differs is the left edge, and the source must have
                // moved by the same amount as the destination.
                EXPECT_EQ(g.source.left - w.source.left, g.dest.left - w.dest.left);
                cutSomewhere = true;
            }
    }
    EXPECT_TRUE(cutSomewhere) << "a glyph crosses the left edge";
    // Without a wrap the clipped text cannot grow the measured extent beyond the line box.
    RECT measured = target;
    object->DrawText(nullptr, L"Hello, World", -1, &measured, DT_RIGHT | DT_CALCRECT, 0);
    // Measuring ignores the clipping: the box starts at -25, left of the target, and its bottom is
    // 10 + 20 = 30, below the target's 26.
    EXPECT_EQ(show(measured), "{-25, 10, 80, 30}");
}

// [SECTION] Drawn pixels

constexpr int kImageWidth = 160;
constexpr int kImageHeight = 48;
// The colour is none of those the tests draw with, since inkBox takes each pixel of a different
// colour as ink.
constexpr DWORD kBackground = 0xFF306090;

// Draws into a small texture target and reads it back.
class FontPixelTest : public FontTest {
protected:
    void SetUp() override
    {
        // The base class clears the manager, so it must come before the font file is loaded at the
        // end of this method.
        FontTest::SetUp();
        ASSERT_NE(device(), nullptr);
        m_texture = DeviceTexture2D::create(kImageWidth, kImageHeight, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                            D3DPOOL_DEFAULT);
        ASSERT_NE(m_texture, nullptr);
        m_target = GLRenderTarget::create(*m_texture->getGLTexture(), false);
        ASSERT_TRUE(m_target);
        // From here on clears, draws and readPixels go to the small texture instead of the window,
        // which is why `draw` can expect 160 x 48 pixels back.
        ASSERT_EQ(device()->SetRenderTarget(m_target.get()), D3D_OK);
        ASSERT_TRUE(manager().loadFile(L"data\\font.fnt"));
    }
    void TearDown() override
    {
        // The order is the reverse of SetUp: the device lets go of the target, then the target
        // goes, then the texture it was made from. GoogleTest also calls TearDown when SetUp
        // stopped early, so the texture may still be null.
        device()->SetRenderTarget(nullptr);
        m_target.reset();
        if (m_texture)
            m_texture->Release();
        FontTest::TearDown();
    }
    static D3DDevice* device() { return D3DInterface::getInstance()->getDevice(); }

    // Clears the target, draws the text and returns the pixels (0xAARRGGBB, rows from the top).
    std::vector<DWORD> draw(const std::wstring& fontName, const std::wstring& text, RECT rect, unsigned flags,
                            const std::wstring& styleName)
    {
        // Each picture starts from a fresh background, so a test can draw several texts in turn
        // and compare them.
        device()->clear(D3DCLEAR_TARGET, kBackground, 1.0f, 0);
        manager().drawTextByFontAndStyleName(fontName, text, rect, flags, styleName);
        std::vector<DWORD> pixels;
        UINT width = 0;
        UINT height = 0;
        EXPECT_TRUE(device()->readPixels(pixels, width, height));
        EXPECT_EQ(width, UINT(kImageWidth));
        EXPECT_EQ(height, UINT(kImageHeight));
        return pixels;
    }

    // The bounding box of pixels that differ from the background ({0,0,0,0} when none).
    static RECT inkBox(const std::vector<DWORD>& pixels)
    {
        // The box starts inside out, so the first ink pixel sets the four edges. Right and bottom
        // are one past the last ink pixel, as is usual for a RECT. The right edge is thus at least
        // 1 once there is ink, and 0 can stand for none.
        RECT box{kImageWidth, kImageHeight, 0, 0};
        for (int y = 0; y < kImageHeight; ++y)
            for (int x = 0; x < kImageWidth; ++x)
                if ((pixels[size_t(y) * kImageWidth + x] & 0xFFFFFF) != (kBackground & 0xFFFFFF)) {
                    box.left = std::min<LONG>(box.left, x);
                    box.top = std::min<LONG>(box.top, y);
                    box.right = std::max<LONG>(box.right, x + 1);
                    box.bottom = std::max<LONG>(box.bottom, y + 1);
                }
        return box.right == 0 ? RECT{0, 0, 0, 0} : box;
    }

    // Looks for an exact match of red, green and blue and leaves alpha out. Pixels at the edge of
    // a glyph are blended with what lies below, so a hit means a fully covered pixel.
    static bool hasColour(const std::vector<DWORD>& pixels, DWORD colour)
    {
        return std::find_if(pixels.begin(), pixels.end(), [colour](DWORD p) {
                   return (p & 0xFFFFFF) == (colour & 0xFFFFFF);
               }) != pixels.end();
    }

    // Compares with the reference image tests/data/fonts/<name>.png: every channel of every
    // pixel within 48 and on average within 2 (drivers may round and filter a little
    // differently). With QUINDLE_UPDATE_REFERENCES=1 the reference is written instead.
    void expectLikeReference(const std::vector<DWORD>& pixels, const std::string& name)
    {
        const std::string path = std::string(QUINDLE_SOURCE_DIR) + "/tests/data/fonts/" + name + ".png";
        // The pixels are copied as they lie in memory, four bytes each, which is blue, green, red,
        // alpha on a little-endian machine.
        std::vector<std::uint8_t> bytes(pixels.size() * 4);
        std::memcpy(bytes.data(), pixels.data(), bytes.size());
        const char* update = std::getenv("QUINDLE_UPDATE_REFERENCES");
        // Just the value "1" writes images. The method then returns without comparing, so such a
        // run says nothing about whether the picture is right.
        if (update && std::string(update) == "1") {
            std::vector<std::uint8_t> png;
            // A failed ASSERT leaves this method but not the test that called it, which goes on
            // with its own checks.
            ASSERT_TRUE(encodePngToMemory(bytes.data(), kImageWidth, kImageHeight, png));
            std::ofstream out(path, std::ios::binary);
            out.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
            ASSERT_TRUE(out.good()) << path;
            return;
        }
        std::ifstream in(path, std::ios::binary);
        ASSERT_TRUE(in.good()) << path << " is missing: run with QUINDLE_UPDATE_REFERENCES=1";
        std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        DecodedImage reference;
        ASSERT_TRUE(decodeImageFromMemory(file.data(), file.size(), reference, nullptr, fromOsPath(path)));
        // The sizes are checked before the loop below reads the reference at each pixel of the
        // drawn image.
        ASSERT_EQ(reference.width, unsigned(kImageWidth));
        ASSERT_EQ(reference.height, unsigned(kImageHeight));
        int worst = 0;
        double total = 0;
        for (int y = 0; y < kImageHeight; ++y)
            for (int x = 0; x < kImageWidth; ++x) {
                const DWORD got = pixels[size_t(y) * kImageWidth + x];
                const DWORD want = reference.at(unsigned(x), unsigned(y));
                // The shifts 0, 8 and 16 cover blue, green and red; alpha is not compared. This is
                // why the average divides by 3 channels per pixel.
                for (int shift = 0; shift < 24; shift += 8) {
                    const int d = std::abs(int((got >> shift) & 0xFF) - int((want >> shift) & 0xFF));
                    worst = std::max(worst, d);
                    total += d;
                }
            }
        EXPECT_LE(worst, 48) << name;
        // The second limit catches what the first lets pass: a small difference spread over the
        // whole picture, such as text shifted by part of a pixel. Over 160 x 48 x 3 = 23040 values
        // the differences may add up to 46080.
        EXPECT_LE(total / (kImageWidth * kImageHeight * 3), 2.0) << name;
    }

    DeviceTexture2D* m_texture = nullptr;
    std::unique_ptr<GLRenderTarget> m_target;
};

TEST_F(FontPixelTest, TextInTheDefaultStyleWithItsShadowLooksLikeTheReference)
{
    const std::vector<DWORD> pixels =
        draw(L"default", L"Quindle Solitaire", RECT{4, 4, 156, 44}, DT_CENTER | DT_VCENTER, L"default");
    expectLikeReference(pixels, "default_style");
    EXPECT_TRUE(hasColour(pixels, 0xFFFFFFFF)) << "the white foreground";
    // The shadow (one pixel right and down) darkens pixels below and right of the ink.
    const RECT ink = inkBox(pixels);
    EXPECT_GT(ink.right, ink.left);
}

TEST_F(FontPixelTest, HaloAndShadowStylesDrawTheHaloColourAroundTheText)
{
    const FontStyle* title = manager().getFontStyle(L"Title");
    ASSERT_NE(title, nullptr);
    // Copying the shipped "Title" style takes over its radius, samples and rings. Just the name
    // and the colours are changed, so the halo's reach of 2 pixels tested below comes from
    // data\font.fnt.
    auto* halo = new FontStyle(*title);
    halo->setName(L"GreenHalo");
    halo->setForeground(D3DXCOLOR(0xFFFFFFFF));
    halo->setHalo(D3DXCOLOR(0xFF00FF00));
    ASSERT_TRUE(manager().addFontStyle(halo));
    // The manager took a reference of its own when the style was added, so the test gives up the
    // one from `new` and does not use the pointer again.
    halo->release();
    auto* shadow = new FontStyle();
    shadow->setName(L"RedShadow");
    shadow->setHalo(D3DXCOLOR(0xFFFF0000));
    // With the samples left at their default the halo is one copy at the shadow offset, drawn in
    // the halo colour. The shadow needs this flag even though no ring is wanted.
    shadow->setDrawHalo(true);
    shadow->setShadow(D3DXVECTOR2(3.0f, 3.0f));
    ASSERT_TRUE(manager().addFontStyle(shadow));
    shadow->release();

    const RECT rect{4, 4, 156, 44};
    // The plain picture is the measure for the other two: same font, text and rectangle, so a
    // difference in the ink boxes comes from the style.
    const std::vector<DWORD> plain = draw(L"Big", L"Halo", rect, DT_CENTER | DT_VCENTER, L"Plain");
    const std::vector<DWORD> ringed = draw(L"Big", L"Halo", rect, DT_CENTER | DT_VCENTER, L"GreenHalo");
    const std::vector<DWORD> shadowed = draw(L"Big", L"Halo", rect, DT_CENTER | DT_VCENTER, L"RedShadow");
    expectLikeReference(ringed, "halo_style");
    expectLikeReference(shadowed, "shadow_style");

    EXPECT_TRUE(hasColour(ringed, 0xFF00FF00)) << "a solid halo ring";
    EXPECT_FALSE(hasColour(plain, 0xFF00FF00));
    const RECT plainInk = inkBox(plain);
    const RECT ringInk = inkBox(ringed);
    EXPECT_EQ(ringInk.left, plainInk.left - 2) << "the halo reaches 2 pixels out";
    EXPECT_EQ(ringInk.right, plainInk.right + 2);
    EXPECT_EQ(ringInk.top, plainInk.top - 2);
    EXPECT_EQ(ringInk.bottom, plainInk.bottom + 2);

    const RECT shadowInk = inkBox(shadowed);
    EXPECT_TRUE(hasColour(shadowed, 0xFFFF0000));
    // The shadow moves right and down and so lies within the text's own left edge. Just the right
    // and bottom edges grow.
    EXPECT_EQ(shadowInk.left, plainInk.left);
    EXPECT_EQ(shadowInk.right, plainInk.right + 3) << "the shadow lies 3 pixels right";
    EXPECT_EQ(shadowInk.bottom, plainInk.bottom + 3) << "and 3 pixels down";
}

TEST_F(FontPixelTest, AlignmentWrappingAndClippingShowInThePixels)
{
    // Every alignment puts the ink into its corner of the rectangle.
    const RECT rect{10, 6, 150, 42};
    const struct {
        unsigned flags;
        bool left, top, right, bottom; // the ink lies near that edge
    } cases[] = {
        {DT_LEFT | DT_TOP, true, true, false, false},
        {DT_RIGHT | DT_TOP, false, true, true, false},
        {DT_LEFT | DT_BOTTOM, true, false, false, true},
        {DT_RIGHT | DT_BOTTOM, false, false, true, true},
        {DT_CENTER | DT_VCENTER, false, false, false, false},
    };
    for (const auto& c : cases) {
        // "Ag" has a capital that reaches high and a letter that reaches below the baseline, so
        // the ink fills most of the line's height.
        const RECT ink = inkBox(draw(L"Small", L"Ag", rect, c.flags, L"Plain"));
        // Each comparison is set equal to the expected flag, so it also fails when the ink lies
        // near an edge it should be away from. The vertical limit is larger because the line box
        // has room above and below the ink.
        EXPECT_EQ(ink.left - rect.left <= 2, c.left) << c.flags;
        EXPECT_EQ(ink.top - rect.top <= 5, c.top) << c.flags;
        EXPECT_EQ(rect.right - ink.right <= 2, c.right) << c.flags;
        EXPECT_EQ(rect.bottom - ink.bottom <= 5, c.bottom) << c.flags;
        if (c.flags == (DT_CENTER | DT_VCENTER)) {
            // Left plus right is twice the centre, which avoids halving odd sums. The limits of 3
            // and 6 thus allow 1.5 pixels across and 3 pixels down.
            EXPECT_LE(std::abs((ink.left + ink.right) - (rect.left + rect.right)), 3);
            EXPECT_LE(std::abs((ink.top + ink.bottom) - (rect.top + rect.bottom)), 6);
        }
    }

    // Wrapped into a narrow rectangle the text takes two lines; clipped, nothing leaves it.
    const RECT narrow{20, 4, 50, 44};
    // DT_NOCLIP is needed here: the rectangle is 30 pixels wide, and clipping would cut off the
    // overhanging words that the last check of this block looks for.
    const std::vector<DWORD> wrapped = draw(L"Small", L"Quindle Solitaire", narrow, DT_WORDBREAK | DT_NOCLIP, L"Plain");
    expectLikeReference(wrapped, "wrapped");
    const RECT wrappedInk = inkBox(wrapped);
    EXPECT_GT(wrappedInk.bottom - wrappedInk.top, 20) << "two lines";
    EXPECT_GT(wrappedInk.right, narrow.right) << "words wider than the rectangle are not split";

    // The rectangle is 40 x 10, shorter than the text and lower than its line of 18, so the
    // clipping has to cut at the right and at the bottom.
    const RECT small{20, 10, 60, 20};
    const RECT clippedInk = inkBox(draw(L"default", L"Quindle Solitaire", small, 0, L"Plain"));
    EXPECT_GE(clippedInk.left, small.left);
    EXPECT_LE(clippedInk.right, small.right);
    EXPECT_GE(clippedInk.top, small.top);
    EXPECT_LE(clippedInk.bottom, small.bottom);
    const RECT freeInk = inkBox(draw(L"default", L"Quindle Solitaire", small, DT_NOCLIP, L"Plain"));
    EXPECT_GT(freeInk.right, small.right + 40) << "with DT_NOCLIP the text runs on";
    EXPECT_GT(freeInk.bottom, small.bottom);

    // Measuring draws nothing.
    RECT measured = small;
    device()->clear(D3DCLEAR_TARGET, kBackground, 1.0f, 0);
    manager().drawTextByFontAndStyleName(L"default", L"Quindle", measured, DT_CALCRECT, L"Plain");
    std::vector<DWORD> pixels;
    UINT w = 0, h = 0;
    ASSERT_TRUE(device()->readPixels(pixels, w, h));
    // inkBox gives a right edge of 0 just when the whole picture is background.
    EXPECT_EQ(inkBox(pixels).right, 0);
    EXPECT_EQ(measured.left, small.left);
    EXPECT_EQ(measured.bottom, small.top + 18);
}

TEST_F(FontPixelTest, TextInTheBatchedSpritesBatchJoinsItAndLooksAsThroughThePlainSprite)
{
    // The default style draws a shadow copy under the white text: both go into the running
    // batch of the batched sprite without a draw call of their own and without ending it, and
    // the batch shows them as the plain sprite does.
    static Effect* const shipped = loadShippedSpriteEffect();
    ASSERT_NE(shipped, nullptr);
    Sprite& batched = *D3DInterface::getInstance()->getSpritePair()->getSprite();
    batched.setEffect(shipped);
    Font* font = manager().getFont(L"default");
    const FontStyle* style = manager().getFontStyle(L"default");
    ASSERT_NE(font, nullptr);
    ASSERT_NE(style, nullptr);
    const RECT rect{4, 4, 156, 44};
    // textSprite is shared by the whole program, so its old value is kept and put back after the
    // last draw.
    BaseSprite* previous = FontManager::textSprite;

    // With no text sprite set, the manager draws through its plain sprite. This picture is the one
    // to compare with.
    FontManager::textSprite = nullptr;
    device()->clear(D3DCLEAR_TARGET, kBackground, 1.0f, 0);
    RECT plainRect = rect;
    manager().drawText(font, L"Quindle Solitaire", plainRect, DT_CENTER | DT_VCENTER, style);
    std::vector<DWORD> plain;
    UINT w = 0, h = 0;
    ASSERT_TRUE(device()->readPixels(plain, w, h));

    FontManager::textSprite = &batched;
    device()->clear(D3DCLEAR_TARGET, kBackground, 1.0f, 0);
    ASSERT_TRUE(batched.Begin(SPRITE_ALPHABLEND));
    // The count is read after Begin, so draw calls made while starting the batch would not be
    // charged to the text.
    const unsigned long long callsBefore = device()->getDrawCallCount();
    RECT batchRect = rect;
    manager().drawText(font, L"Quindle Solitaire", batchRect, DT_CENTER | DT_VCENTER, style);
    EXPECT_EQ(device()->getDrawCallCount(), callsBefore) << "the text waits for the batch";
    EXPECT_TRUE(batched.isInBatch());
    // "Quindle Solitaire" has 7 + 9 = 16 letters; the blank between them queues no quad. With the
    // shadow copies that makes 32.
    EXPECT_EQ(batched.getQueued2D(), 2u * 16u) << "16 glyphs, each with its shadow copy";
    // The queued quads reach the target here, so the pixels may be read just after this call.
    batched.End();
    EXPECT_EQ(device()->getDrawCallCount(), callsBefore + 1) << "the whole text in one draw call";
    std::vector<DWORD> inBatch;
    ASSERT_TRUE(device()->readPixels(inBatch, w, h));
    FontManager::textSprite = previous;
    // The sprite belongs to the device's sprite pair and outlives the test, so the effect is taken
    // off again.
    batched.setEffect(nullptr);

    ASSERT_EQ(inBatch.size(), plain.size());
    int worst = 0;
    for (size_t i = 0; i < plain.size(); ++i)
        for (int shift = 0; shift < 24; shift += 8)
            worst = std::max(worst, std::abs(int((plain[i] >> shift) & 0xFF) - int((inBatch[i] >> shift) & 0xFF)));
    EXPECT_LE(worst, 2) << "the same pixels as through the plain sprite";
    EXPECT_TRUE(hasColour(inBatch, 0xFFFFFFFF)) << "the white foreground";
}

TEST_F(FontPixelTest, GlyphPagesHoldTheGlyphsDrawnAndGrowWithoutChangingTheText)
{
    // Every printable ASCII and Latin-1 character: far more rows than a first text needs.
    std::wstring many;
    // This gives 94 characters, and the loop after it adds 64 more, 158 in all. Few of them occur
    // in "Quindle", so nearly all need new glyphs.
    for (wchar_t c = 0x21; c < 0x7F; ++c)
        many += c;
    for (wchar_t c = 0xC0; c <= 0xFF; ++c)
        many += c;
    static Effect* const shipped = loadShippedSpriteEffect();
    ASSERT_NE(shipped, nullptr);
    Sprite& batched = *D3DInterface::getInstance()->getSpritePair()->getSprite();
    batched.setEffect(shipped);
    BaseSprite* previous = FontManager::textSprite;
    // The two bands meet at y = 24 without overlapping, so neither text can hide faults in the
    // other.
    const RECT top{4, 2, 156, 24};
    const RECT bottom{4, 24, 156, 46};

    // Both texts in one running batch of the batched sprite: the second one's glyphs outgrow
    // the page texture that the first one's queued quads use; those quads must still draw.
    auto drawBoth = [&] {
        // The whole sequence runs inside one Begin and End. Ending the batch between the texts
        // would draw the first one's quads before the page grows and miss the case under test.
        FontManager::textSprite = &batched;
        device()->clear(D3DCLEAR_TARGET, kBackground, 1.0f, 0);
        EXPECT_TRUE(batched.Begin(SPRITE_ALPHABLEND));
        RECT first = top;
        manager().drawTextByFontAndStyleName(L"Big", L"Quindle", first, DT_LEFT | DT_SINGLELINE, L"Plain");
        RECT second = bottom;
        manager().drawTextByFontAndStyleName(L"Big", many, second, DT_LEFT | DT_SINGLELINE, L"Plain");
        batched.End();
        std::vector<DWORD> pixels;
        UINT w = 0, h = 0;
        EXPECT_TRUE(device()->readPixels(pixels, w, h));
        return pixels;
    };

    auto* font = dynamic_cast<D3DXFont*>(manager().getFont(L"Big"));
    ASSERT_NE(font, nullptr);
    ID3DXFont& object = *font->getD3DXFont();
    // This has to come before the first draw with "Big". SetUp has just loaded the fonts anew, so
    // no earlier test has filled the pages.
    EXPECT_EQ(object.getPageCount(), 0) << "no glyph before the first text";
    const std::vector<DWORD> firstOnly = draw(L"Big", L"Quindle", top, DT_LEFT | DT_SINGLELINE, L"Plain");
    // The seven letters of "Quindle" all differ, so each needs a glyph of its own: 7 + 1 = 8.
    EXPECT_EQ(object.getCachedGlyphCount(), 8) << "the text's seven and the blank the layout measures, no more";
    ASSERT_EQ(object.getPageCount(), 1);
    // The number of rows is kept as a plain value, to compare with after the page has grown.
    const int firstRows = object.getPageTextureRows(0);
    EXPECT_GE(firstRows, object.getPageRows(0));
    EXPECT_LE(firstRows, 64) << "a texture for the rows filled, not a whole page";

    // During this call the first text's quads are already queued when the second text enlarges the
    // page. The next call draws the same with the glyphs in place, so the two pictures must agree.
    const std::vector<DWORD> grown = drawBoth();
    EXPECT_GT(object.getPageTextureRows(0), firstRows) << "the page grew for the new glyphs";
    EXPECT_GE(object.getPageTextureRows(0), object.getPageRows(0));
    const std::vector<DWORD> cached = drawBoth(); // every glyph cached now: nothing grows
    // The same texels at other texture coordinates: equal up to the rounding of a filter weight.
    auto worstDifference = [](const std::vector<DWORD>& a, const std::vector<DWORD>& b) {
        // Pictures of different sizes count as the largest possible difference, so the check fails
        // instead of comparing just the part they share. Alpha is compared here as well, since the
        // shifts go up to 24.
        int worst = a.size() == b.size() ? 0 : 255;
        for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
            for (int shift = 0; shift < 32; shift += 8)
                worst = std::max(worst, std::abs(int((a[i] >> shift) & 0xFF) - int((b[i] >> shift) & 0xFF)));
        return worst;
    };
    EXPECT_LE(worstDifference(grown, cached), 1) << "the text drawn while its page grew looks as drawn from the cache";
    EXPECT_LE(worstDifference(draw(L"Big", L"Quindle", top, DT_LEFT | DT_SINGLELINE, L"Plain"), firstOnly), 1)
        << "the first text after the growth: the same pixels";
    EXPECT_TRUE(hasColour(cached, 0xFFFFFFFF)) << "the text was drawn";

    // drawBoth leaves textSprite on the batched sprite, so it is put back once, after the last
    // draw.
    FontManager::textSprite = previous;
    batched.setEffect(nullptr);
}

TEST_F(FontPixelTest, TextDrawnInsideAnotherSpritesBatchLiesAboveItsEarlierQuads)
{
    // Another sprite, in a batch, has queued a grey quad over the whole target; the text comes
    // next, across the middle, then a red quad over the right half. Both kinds of sprite: a
    // second plain one, and the batched one with the shipped effect (which draws its quads only
    // when its batch ends).
    static Effect* const shipped = loadShippedSpriteEffect();
    ASSERT_NE(shipped, nullptr);
    // This sprite is local, and textSprite points at it during its case. The old value is
    // therefore put back at the end, before the sprite goes out of scope.
    D3DXSprite otherPlain;
    ASSERT_TRUE(otherPlain.init());
    Sprite& batched = *D3DInterface::getInstance()->getSpritePair()->getSprite();
    batched.setEffect(shipped);
    const struct {
        const char* name;
        BaseSprite* sprite;
    } cases[] = {{"plain sprite", &otherPlain}, {"batched sprite", &batched}};

    Texture2D grey;
    Texture2D red;
    // Each texture is a single texel of one colour, which draw2D stretches to the size it is
    // given.
    for (auto [texture, colour] : {std::pair{&grey, 0xFF808080u}, std::pair{&red, 0xFFFF0000u}}) {
        ASSERT_TRUE(texture->createEmpty(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED));
        D3DLOCKED_RECT locked{};
        const RECT texel{0, 0, 1, 1};
        ASSERT_TRUE(texture->lockRect(0, locked, &texel, 0));
        *static_cast<DWORD*>(locked.pBits) = colour;
        ASSERT_TRUE(texture->unlockRect(0));
    }

    BaseSprite* previous = FontManager::textSprite;
    for (const auto& c : cases) {
        // The checks are the same for both sprites, so the trace adds the sprite's name to a
        // failure.
        SCOPED_TRACE(c.name);
        BaseSprite& other = *c.sprite;
        FontManager::textSprite = &other;
        device()->clear(D3DCLEAR_TARGET, kBackground, 1.0f, 0);
        ASSERT_TRUE(other.Begin(D3DXSPRITE_ALPHABLEND));
        const D3DXVECTOR2 whole{float(kImageWidth), float(kImageHeight)};
        const D3DXVECTOR2 origin(0.0f, 0.0f);
        ASSERT_TRUE(other.draw2D(&grey, nullptr, &whole, nullptr, 0.0f, &origin, 0xFFFFFFFF));
        RECT rect{0, 0, kImageWidth, kImageHeight};
        // The text is centred and so crosses x = 80, where the red quad begins. Each half then
        // tests one side of the order: above what came before, below what came after.
        manager().drawText(manager().getFont(L"Big"), L"Top", rect, DT_CENTER | DT_VCENTER,
                           manager().getFontStyle(L"Plain"));
        EXPECT_TRUE(other.isInBatch()) << "the caller's batch goes on after the text";
        const D3DXVECTOR2 rightHalf{float(kImageWidth / 2), float(kImageHeight)};
        const D3DXVECTOR2 middle(float(kImageWidth / 2), 0.0f);
        EXPECT_TRUE(other.draw2D(&red, nullptr, &rightHalf, nullptr, 0.0f, &middle, 0xFFFFFFFF));
        other.End();

        std::vector<DWORD> pixels;
        UINT w = 0, h = 0;
        ASSERT_TRUE(device()->readPixels(pixels, w, h));
        // The corners lie outside the text: the first pixel is on the grey half and the last on
        // the red one.
        EXPECT_EQ(pixels[0] & 0xFFFFFF, 0x808080u) << "the grey quad was drawn";
        EXPECT_EQ(pixels.back() & 0xFFFFFF, 0xFF0000u) << "the quad queued after the text was drawn";
        // Just pure white counts as text, since edge pixels mix with the quad below. Text drawn
        // too early would be hidden by the grey quad and leave the first flag false; text drawn
        // too late would lie on the red quad and set the second.
        bool textOnGrey = false;
        bool textOnRed = false;
        for (int y = 0; y < kImageHeight; ++y)
            for (int x = 0; x < kImageWidth; ++x)
                if ((pixels[size_t(y) * kImageWidth + x] & 0xFFFFFF) == 0xFFFFFF)
                    (x < kImageWidth / 2 ? textOnGrey : textOnRed) = true;
        EXPECT_TRUE(textOnGrey) << "the text lies above the quad queued before it";
        EXPECT_FALSE(textOnRed) << "the quad queued after the text lies above it";
    }
    // Both cases set textSprite, so one reset after the loop is enough. The batched sprite also
    // gives up the effect it was lent.
    FontManager::textSprite = previous;
    batched.setEffect(nullptr);
}

} // namespace
