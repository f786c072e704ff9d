// Tests of the GUI theme generator (tools/guiart) and of the loading screen's definition that
// uses it. The build has run the generator into build/generated-data and packed that with
// data/ into build/quindle.gob; the tests mount the archive and read the texture list and the
// definition the way the game does, and decode the pictures with the engine's decoder. Every
// picture has its size, the border bands repeat without a seam with their gold edge facing
// the screen's middle, the white square is white, the title picture fades out at its edge and
// the progress fill lies inside its frame, the nine pieces of each box join without a seam and
// stretch cleanly, the dialogs and tooltips are opaque inside their rim, and the widgets'
// states look apart. The table screen's bars are even along
// their width with their gold edge facing the table, its glyphs are gold in a dark outline
// inside the icon button's face, mirrored where they go the other way, and the hint button
// turns from grey to lit. The framed-box sets are white and
// stretch cleanly, and the publisher card shows its cards and name on white. The definition parses with the property
// reader, names the loading screen's windows and goals, and every texture it names is in the
// list.

#include "engine/core/Text.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/graphics/ImageFile.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureInitParams.h"
#include "engine/graphics/TextureList.h"
#include "engine/graphics/TextureManager.h"

#include "ToolTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cwchar>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

using namespace Lanthorn;
namespace fs = std::filesystem;

namespace {

using ToolTest::channel;
using ToolTest::GENERATED;
using ToolTest::narrow;

const wchar_t* const THEME_LIST = L"data\\GUI\\Theme.tex";

// The largest difference of one channel (alpha included) between two pixels.
int channelDistance(std::uint32_t a, std::uint32_t b)
{
    int largest = 0;
    for (int shift = 0; shift < 32; shift += 8)
        largest = std::max(largest, std::abs(channel(a, shift) - channel(b, shift)));
    return largest;
}

// Gold: opaque, red above green well above blue.
bool isGold(std::uint32_t colour)
{
    return channel(colour, 24) > 200 && channel(colour, 16) > 140 && channel(colour, 16) >= channel(colour, 8) &&
           channel(colour, 8) > channel(colour, 0) + 40;
}

// Runs the generator with the arguments and returns its exit status.
int runGuiart(const std::vector<std::string>& args)
{
    return ToolTest::runTool(QUINDLE_GUIART, args);
}

// Every element below `node` (itself included), depth first.
void allNodes(XMLNode& node, std::vector<XMLNode*>& out)
{
    out.push_back(&node);
    for (XMLNode* child : node.children())
        allNodes(*child, out);
}

// The value of the node's attribute, "<none>" without one.
std::wstring valueOf(const XMLNode* node, const wchar_t* key)
{
    const XMLAttribute* attribute = node ? node->getAttribute(key) : nullptr;
    return attribute ? attribute->getValue() : L"<none>";
}

// Loads the theme's texture list from the mounted archive (ToolTestSupport.h).
class GuiartTest : public ToolTest::GameArchiveTest {
protected:
    void SetUp() override
    {
        ToolTest::GameArchiveTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(readXML(m_list, THEME_LIST, 0)) << "cannot read the theme's texture list";
        m_manager.loadTextures(m_list, TextureSizeLimits());
    }

    // Decodes the picture of the listed texture of that name.
    DecodedImage picture(const std::wstring& name)
    {
        DecodedImage image;
        Texture2D* texture = m_manager.getTexture2D(name);
        if (!texture) {
            ADD_FAILURE() << "no texture " << narrow(name);
            return image;
        }
        const std::string png = packed(texture->getSourceFileName());
        EXPECT_TRUE(decodeImageFromMemory(reinterpret_cast<const std::uint8_t*>(png.data()), png.size(), image,
                                          nullptr, L"picture"))
            << narrow(name);
        return image;
    }

    XMLNode m_list;
    TextureManager m_manager;
};

} // namespace

// [SECTION] The theme's pictures

TEST_F(GuiartTest, TheListNamesEveryPictureAtItsSize)
{
    EXPECT_EQ(packed(THEME_LIST).substr(0, 2), "\xFF\xFE") << "data files are UTF-16 with a byte-order mark";
    struct Case {
        const wchar_t* name;
        unsigned width, height;
    };
    const Case cases[] = {
        {L"LS_TitlePicture", 1600, 900}, {L"R_LEFT", 64, 256},      {L"R_RIGHT", 64, 256},
        {L"R_TOP", 256, 64},             {L"R_BOTTOM", 256, 64},    {L"PB_Back", 1200, 54},
        {L"PB_Fill", 1200, 54},          {L"Co_White", 8, 8},
        {L"BTN_Normal", 520, 100},       {L"BTN_Mark", 520, 100},   {L"BTN_Press", 520, 100},
        {L"BTN_Disabled", 520, 100},     {L"CB_Off", 64, 64},       {L"CB_OffMark", 64, 64},
        {L"CB_On", 64, 64},              {L"CB_OnMark", 64, 64},    {L"DLG_TL", 48, 48},
        {L"DLG_FILL", 48, 48},           {L"PNL_BR", 48, 48},       {L"TT_T", 24, 24},
        {L"TT_FILL", 24, 24},
        {L"HUD_BarTop", 16, 128},        {L"HUD_BarBottom", 16, 128},
        {L"ICON_Normal", 128, 128},      {L"ICON_Disabled", 128, 128},
        {L"GLYPH_Undo", 128, 128},       {L"GLYPH_Statistics", 128, 128},
        {L"TIPP_Empty", 128, 128},       {L"TIPP_FullMark", 128, 128},
        {L"HUD_Medal", 64, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(narrow(c.name));
        Texture2D* texture = m_manager.getTexture2D(c.name);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->getWidth(), c.width);
        EXPECT_EQ(texture->getHeight(), c.height);
        const DecodedImage image = picture(c.name);
        EXPECT_EQ(image.width, c.width);
        EXPECT_EQ(image.height, c.height);
    }
}

TEST_F(GuiartTest, BandsRepeatWithoutASeamWithTheirGoldEdgeInside)
{
    // For each band: whether it runs down the screen, and whether its inner edge is its last
    // column or row (right, bottom) rather than its first.
    struct Case {
        const wchar_t* name;
        bool vertical;
        bool innerLast;
    };
    const Case cases[] = {{L"R_LEFT", true, true},       {L"R_RIGHT", true, false},
                          {L"R_TOP", false, true},       {L"R_BOTTOM", false, false},
                          {L"HUD_BarTop", false, true},  {L"HUD_BarBottom", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(narrow(c.name));
        const DecodedImage image = picture(c.name);
        ASSERT_GT(image.width * image.height, 0u);
        const unsigned length = c.vertical ? image.height : image.width;
        const unsigned across = c.vertical ? image.width : image.height;
        // (along, across) to the pixel.
        auto at = [&](unsigned along, unsigned side) {
            return c.vertical ? image.at(side, along) : image.at(along, side);
        };
        // Across the seam (last line, then the first again) the band changes no more than
        // between two neighbouring lines inside it, and it is opaque everywhere.
        int seam = 0;
        for (unsigned i = 0; i < across; ++i)
            seam = std::max(seam, channelDistance(at(length - 1, i), at(0, i)));
        EXPECT_LE(seam, 4);
        for (unsigned along = 0; along < length; ++along)
            for (unsigned i = 0; i < across; ++i)
                ASSERT_EQ(channel(at(along, i), 24), 0xFF);
        // The gold line lies along the inner edge; the outer edge is dark felt.
        const unsigned inner = c.innerLast ? across - 3 : 2;
        const unsigned outer = c.innerLast ? 0 : across - 1;
        for (unsigned along = 0; along < length; along += 17) {
            EXPECT_TRUE(isGold(at(along, inner))) << along;
            EXPECT_LT(channel(at(along, outer), 8), 60) << along;
        }
    }
}

TEST_F(GuiartTest, TheWhiteSquareIsOpaqueWhite)
{
    const DecodedImage image = picture(L"Co_White");
    for (unsigned y = 0; y < image.height; ++y)
        for (unsigned x = 0; x < image.width; ++x)
            ASSERT_EQ(image.at(x, y), 0xFFFFFFFFu) << x << "," << y;
}

TEST_F(GuiartTest, TheTitlePictureFadesAtItsEdgeAndShowsCardsAndName)
{
    const DecodedImage image = picture(L"LS_TitlePicture");
    ASSERT_EQ(image.width, 1600u);
    const unsigned w = image.width, h = image.height;
    // The outermost pixels are clear, so the picture sits on any clear colour; a little way
    // in it is opaque felt.
    for (unsigned x : {0u, w / 2, w - 1})
        for (unsigned y : {0u, h - 1})
            EXPECT_EQ(channel(image.at(x, y), 24), 0) << x << "," << y;
    for (unsigned y : {0u, h / 2})
        EXPECT_EQ(channel(image.at(0, y), 24), 0);
    EXPECT_EQ(channel(image.at(w / 2, 40), 24), 0xFF);
    EXPECT_EQ(channel(image.at(40, h / 2), 24), 0xFF);
    EXPECT_EQ(channel(image.at(w - 41, h / 2), 24), 0xFF);

    // Count paper-white pixels over the fan (the upper half) and gold pixels over the name
    // (the band below it); the bar's place at the bottom stays plain felt.
    unsigned paper = 0, gold = 0, barArea = 0;
    for (unsigned y = 80; y < 480; y += 4)
        for (unsigned x = 400; x < 1200; x += 4)
            paper += channel(image.at(x, y), 0) > 220 && channel(image.at(x, y), 16) > 220;
    for (unsigned y = 520; y < 640; y += 2)
        for (unsigned x = 400; x < 1200; x += 2)
            gold += isGold(image.at(x, y));
    for (unsigned y = 765; y < 801; y += 2)
        for (unsigned x = 400; x < 1200; x += 4)
            barArea += isGold(image.at(x, y)) || channel(image.at(x, y), 0) > 200;
    EXPECT_GT(paper, 3000u) << "the fan of cards";
    EXPECT_GT(gold, 2000u) << "the name";
    EXPECT_EQ(barArea, 0u) << "the progress bar's place";
}

TEST_F(GuiartTest, TheProgressFillLiesInsideItsFrame)
{
    const DecodedImage back = picture(L"PB_Back");
    const DecodedImage fill = picture(L"PB_Fill");
    ASSERT_EQ(back.width, fill.width);
    ASSERT_EQ(back.height, fill.height);
    unsigned filled = 0;
    for (unsigned y = 0; y < back.height; ++y)
        for (unsigned x = 0; x < back.width; ++x)
            if (channel(fill.at(x, y), 24) > 0) {
                ++filled;
                ASSERT_EQ(channel(back.at(x, y), 24), 0xFF) << x << "," << y;
            }
    EXPECT_GT(filled, back.width * back.height / 2) << "the fill covers most of the bar";
    // Rounded ends: the corners are clear, the rim is gold, the groove dark.
    EXPECT_EQ(channel(back.at(0, 0), 24), 0);
    EXPECT_EQ(channel(back.at(back.width - 1, back.height - 1), 24), 0);
    EXPECT_TRUE(isGold(back.at(back.width / 2, 2)));
    EXPECT_LT(channel(back.at(back.width / 2, back.height / 2), 16), 60);
}

// [SECTION] The widgets' pictures

// The nine pieces of each box join without a seam: across every border between two pieces
// the picture changes no more than between two neighbouring lines inside a piece. The top and
// bottom edges and the fill are even along their length and the fill is flat, so stretching
// them shows nothing.
TEST_F(GuiartTest, NinePiecesJoinWithoutASeamAndStretchCleanly)
{
    const wchar_t* pieces[9] = {L"TL", L"T", L"TR", L"L", L"FILL", L"R", L"BL", L"B", L"BR"};
    for (const wchar_t* prefix : {L"DLG_", L"PNL_", L"TT_"}) {
        SCOPED_TRACE(narrow(prefix));
        std::vector<DecodedImage> images;
        for (const wchar_t* piece : pieces)
            images.push_back(picture(std::wstring(prefix) + piece));
        const unsigned c = images[0].width;
        for (const DecodedImage& image : images)
            ASSERT_TRUE(image.width == c && image.height == c);
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 2; ++column) {
                const DecodedImage& left = images[row * 3 + column];
                const DecodedImage& right = images[row * 3 + column + 1];
                for (unsigned y = 0; y < c; ++y)
                    EXPECT_LE(channelDistance(left.at(c - 1, y), right.at(0, y)), 40)
                        << row << "," << column << "," << y;
            }
        for (int row = 0; row < 2; ++row)
            for (int column = 0; column < 3; ++column) {
                const DecodedImage& top = images[row * 3 + column];
                const DecodedImage& bottom = images[(row + 1) * 3 + column];
                for (unsigned x = 0; x < c; ++x)
                    EXPECT_LE(channelDistance(top.at(x, c - 1), bottom.at(x, 0)), 40)
                        << row << "," << column << "," << x;
            }
        for (int piece : {1, 4, 7})
            for (unsigned y = 0; y < c; ++y)
                for (unsigned x = 1; x < c; ++x)
                    ASSERT_LE(channelDistance(images[piece].at(x, y), images[piece].at(0, y)), 2)
                        << narrow(pieces[piece]) << " " << x << "," << y;
        for (unsigned y = 0; y < c; ++y)
            ASSERT_EQ(images[4].at(c / 2, y), images[4].at(0, 0)) << "the fill is flat";
    }
}

// The dialogs and tooltips, which hold text over the card table, let none of it show through:
// inside their rim (the fill, and the inner half of each edge piece) every pixel is opaque.
TEST_F(GuiartTest, TextBoxesOverTheTableAreOpaqueInsideTheirRim)
{
    for (const wchar_t* prefix : {L"DLG_", L"TT_"}) {
        SCOPED_TRACE(narrow(prefix));
        const DecodedImage fill = picture(std::wstring(prefix) + L"FILL");
        const DecodedImage top = picture(std::wstring(prefix) + L"T");
        const DecodedImage bottom = picture(std::wstring(prefix) + L"B");
        const DecodedImage left = picture(std::wstring(prefix) + L"L");
        const DecodedImage right = picture(std::wstring(prefix) + L"R");
        const unsigned c = fill.width;
        ASSERT_GT(c, 0u);
        const unsigned half = c / 2;
        for (unsigned y = 0; y < c; ++y)
            for (unsigned x = 0; x < c; ++x) {
                ASSERT_EQ(channel(fill.at(x, y), 24), 255) << "fill " << x << "," << y;
                // Each edge piece's half that faces the fill.
                const std::uint32_t facing[4] = {top.at(x, std::max(y, half)), bottom.at(x, std::min(y, half - 1)),
                                                 left.at(std::max(x, half), y), right.at(std::min(x, half - 1), y)};
                for (const std::uint32_t colour : facing)
                    ASSERT_EQ(channel(colour, 24), 255) << "an edge piece at " << x << "," << y;
            }
    }
}

// The states are told apart at a glance: the normal button is green felt, the marked one
// lighter, the pressed one darker, the disabled one grey; the check boxes show the red tick
// only when on, and all four are paper around the middle.
TEST_F(GuiartTest, ButtonStatesAndCheckBoxesLookApart)
{
    auto middle = [&](const wchar_t* name) {
        const DecodedImage image = picture(name);
        return image.width ? image.at(image.width / 2, image.height * 3 / 4) : 0u;
    };
    const std::uint32_t normal = middle(L"BTN_Normal"), mark = middle(L"BTN_Mark"), press = middle(L"BTN_Press"),
                        disabled = middle(L"BTN_Disabled");
    EXPECT_GT(channel(normal, 8), channel(normal, 16) + 30) << "green";
    EXPECT_GT(channel(mark, 8), channel(normal, 8)) << "lighter";
    EXPECT_LT(channel(press, 8) + channel(press, 16) + channel(press, 0),
              channel(normal, 8) + channel(normal, 16) + channel(normal, 0) + 60);
    EXPECT_LE(std::abs(channel(disabled, 16) - channel(disabled, 8)), 12) << "grey";
    EXPECT_LE(std::abs(channel(disabled, 8) - channel(disabled, 0)), 12) << "grey";

    for (const auto& [name, ticked] : {std::pair{L"CB_Off", false}, std::pair{L"CB_OffMark", false},
                                       std::pair{L"CB_On", true}, std::pair{L"CB_OnMark", true}}) {
        SCOPED_TRACE(narrow(name));
        const DecodedImage image = picture(name);
        unsigned red = 0;
        for (unsigned y = 0; y < image.height; ++y)
            for (unsigned x = 0; x < image.width; ++x)
                red += channel(image.at(x, y), 16) > 120 && channel(image.at(x, y), 8) < 60;
        EXPECT_EQ(red > 60, ticked) << red << " red pixels";
        EXPECT_EQ(channel(image.at(0, 0), 24), 0) << "clear around the box";
        EXPECT_GT(channel(image.at(image.width / 5, image.height / 2), 0), 150) << "paper";
    }
}

// Each glyph is gold in a dark outline, keeps inside the icon button's face (a clear margin
// around it), and differs from every other glyph; the redo glyphs mirror the undo glyphs.
TEST_F(GuiartTest, GlyphsAreGoldInADarkOutlineInsideTheButtonsFace)
{
    const wchar_t* const glyphs[] = {L"GLYPH_UndoStart", L"GLYPH_Undo", L"GLYPH_Redo",  L"GLYPH_RedoEnd",
                                     L"GLYPH_Shuffle",   L"GLYPH_Save", L"GLYPH_Load",  L"GLYPH_Info",
                                     L"GLYPH_Menu",      L"GLYPH_Help", L"GLYPH_Statistics"};
    std::set<std::vector<std::uint8_t>> seen;
    for (const wchar_t* name : glyphs) {
        SCOPED_TRACE(narrow(name));
        const DecodedImage image = picture(name);
        ASSERT_EQ(image.width, 128u);
        unsigned gold = 0, ink = 0, outside = 0;
        for (unsigned y = 0; y < image.height; ++y)
            for (unsigned x = 0; x < image.width; ++x) {
                const std::uint32_t p = image.at(x, y);
                const bool margin = x < 16 || y < 16 || x >= 112 || y >= 112;
                outside += margin && channel(p, 24) > 0;
                gold += isGold(p);
                ink += channel(p, 24) > 200 && channel(p, 16) < 60 && channel(p, 8) < 40;
            }
        EXPECT_EQ(outside, 0u) << "pixels in the button's rim";
        EXPECT_GT(gold, 500u);
        EXPECT_GT(ink, 200u) << "the outline";
        EXPECT_TRUE(seen.insert(image.pixels).second) << "the same picture as another glyph";
    }
    for (const auto& [left, right] : {std::pair{L"GLYPH_Undo", L"GLYPH_Redo"}, std::pair{L"GLYPH_UndoStart", L"GLYPH_RedoEnd"}}) {
        SCOPED_TRACE(narrow(left));
        const DecodedImage a = picture(left), b = picture(right);
        int largest = 0;
        for (unsigned y = 0; y < a.height; ++y)
            for (unsigned x = 0; x < a.width; ++x)
                largest = std::max(largest, channelDistance(a.at(x, y), b.at(a.width - 1 - x, y)));
        EXPECT_LE(largest, 40) << "mirrored";
    }
}

// The hint button is a grey button with a dim bulb while it recharges and a green one with a
// yellow, glowing bulb when the hint is ready.
TEST_F(GuiartTest, TheHintButtonTurnsFromGreyToLit)
{
    const DecodedImage empty = picture(L"TIPP_Empty"), full = picture(L"TIPP_Full");
    ASSERT_EQ(empty.width, full.width);
    auto yellow = [](const DecodedImage& image) {
        unsigned count = 0;
        for (unsigned y = 0; y < image.height; ++y)
            for (unsigned x = 0; x < image.width; ++x) {
                const std::uint32_t p = image.at(x, y);
                count += channel(p, 16) > 220 && channel(p, 8) > 190 && channel(p, 0) < 150;
            }
        return count;
    };
    EXPECT_EQ(yellow(empty), 0u);
    EXPECT_GT(yellow(full), 400u);
    const std::uint32_t grey = empty.at(24, 100), green = full.at(24, 100);
    EXPECT_LE(std::abs(channel(grey, 16) - channel(grey, 8)), 12) << "grey";
    EXPECT_GT(channel(green, 8), channel(green, 16) + 30) << "green";
}

// [SECTION] The pictures the game's loading reads

TEST_F(GuiartTest, TheFramedBoxSetsAreWhiteAndStretchCleanly)
{
    XMLNode list;
    ASSERT_TRUE(readXML(list, L"Data\\Menu\\rects.tex", 0)) << "the archive's names are found in any case";
    m_manager.loadTextures(list, TextureSizeLimits());
    const DecodedImage image = picture(L"RECTS");
    ASSERT_EQ(image.width, 900u);
    ASSERT_EQ(image.height, 100u);
    for (unsigned set = 0; set < 9; ++set) {
        SCOPED_TRACE(set);
        const unsigned left = set * 100;
        for (unsigned y = 0; y < 100; ++y)
            for (unsigned x = 0; x < 100; ++x) {
                const std::uint32_t pixel = image.at(left + x, y);
                if (x >= 90 || y >= 90) {
                    ASSERT_EQ(channel(pixel, 24), 0) << "clear between the sets " << x << "," << y;
                } else if (channel(pixel, 24) > 0) {
                    ASSERT_EQ(pixel | 0xFF000000u, 0xFFFFFFFFu) << "white, tinted by the game " << x << "," << y;
                }
            }
        // The edges and the centre stretch: each is even along its length.
        for (unsigned across = 0; across < 30; ++across)
            for (unsigned along = 31; along < 60; ++along) {
                ASSERT_EQ(image.at(left + along, across), image.at(left + 30, across)) << "top";
                ASSERT_EQ(image.at(left + along, 60 + across), image.at(left + 30, 60 + across)) << "bottom";
                ASSERT_EQ(image.at(left + across, along), image.at(left + across, 30)) << "left";
                ASSERT_EQ(image.at(left + 60 + across, along), image.at(left + 60 + across, 30)) << "right";
                ASSERT_EQ(image.at(left + along, 30 + across), image.at(left + 30, 30)) << "centre";
            }
        // The fills' centre is opaque (the pause veil is the first one's, tinted); the rims' is clear.
        EXPECT_EQ(channel(image.at(left + 45, 45), 24), set < 3 ? 0xFF : 0);
    }
    EXPECT_EQ(channel(image.at(0, 0), 24), 0) << "the first fill's corners are round";
    EXPECT_EQ(channel(image.at(100, 0), 24), 0xFF) << "the second fill's are square";
}

TEST_F(GuiartTest, ThePublisherCardShowsCardsAndTheStudioOnWhite)
{
    XMLNode list;
    ASSERT_TRUE(readXML(list, L"data\\textures\\publisher.tex", 0));
    m_manager.loadTextures(list, TextureSizeLimits());
    const DecodedImage image = picture(L"PUBLISHER_SPLASH");
    ASSERT_EQ(image.width, 1600u);
    ASSERT_EQ(image.height, 1000u);
    for (unsigned x : {0u, image.width - 1})
        for (unsigned y : {0u, image.height - 1})
            EXPECT_EQ(image.at(x, y), 0xFFFFFFFFu) << "white like the screen around it";
    unsigned red = 0, ink = 0;
    for (unsigned y = 200; y < 560; y += 2)
        for (unsigned x = 500; x < 1100; x += 2)
            red += channel(image.at(x, y), 16) > 150 && channel(image.at(x, y), 8) < 60;
    for (unsigned y = 620; y < 900; y += 2)
        for (unsigned x = 300; x < 1300; x += 2)
            ink += channel(image.at(x, y), 16) < 140 && channel(image.at(x, y), 0) < 100;
    EXPECT_GT(red, 500u) << "the heart";
    EXPECT_GT(ink, 3000u) << "the studio's name";
}

// [SECTION] Running the generator

TEST_F(GuiartTest, ASecondRunWritesTheSameBytes)
{
    const fs::path again = fs::temp_directory_path() / ("quindle-guiart-" + std::to_string(::getpid()));
    fs::remove_all(again);
    ASSERT_EQ(runGuiart({again.string()}), 0);
    const std::map<std::string, std::string> built = ToolTest::filesBelow(GENERATED);
    const std::map<std::string, std::string> second = ToolTest::filesBelow(again);
    fs::remove_all(again);
    ASSERT_TRUE(second.count("GUI/Theme.tex"));
    for (const auto& [name, bytes] : second) {
        auto other = built.find(name);
        ASSERT_NE(other, built.end()) << name;
        EXPECT_TRUE(bytes == other->second) << name << " differs between runs";
    }
}

TEST_F(GuiartTest, BadArgumentsAndAnUnwritableFolderAreRefused)
{
    EXPECT_EQ(runGuiart({}), 2);
    EXPECT_EQ(runGuiart({"one", "two"}), 2);
    const fs::path blocked = fs::temp_directory_path() / ("quindle-guiart-blocked-" + std::to_string(::getpid()));
    std::ofstream(blocked) << "a file";
    EXPECT_EQ(runGuiart({blocked.string()}), 1);
    fs::remove(blocked);
}

// [SECTION] The loading screen's definition

TEST_F(GuiartTest, TheLoadingScreenDefinitionNamesItsWindowsGoalsAndListedTextures)
{
    XMLNode root;
    ASSERT_TRUE(readXML(root, L"data\\GUI\\Loadscreen.gui", 0));

    // It loads the theme's list, and nothing else.
    XMLNode* files = root.getChild(L"TEXTURE_2DFILES");
    ASSERT_NE(files, nullptr);
    ASSERT_EQ(files->getChildCount(L"TEXTURE_2D_FILE"), 1u);
    EXPECT_EQ(valueOf(files->getChild(L"TEXTURE_2D_FILE"), L"FILENAME"), THEME_LIST);

    // The window tree: the screen, the picture inside it, the bar inside the picture.
    ASSERT_EQ(root.getChildCount(L"WINDOW"), 1u);
    XMLNode* screen = root.getChild(L"WINDOW");
    EXPECT_EQ(valueOf(screen, L"NAME"), L"LoadingScreens");
    XMLNode* splash = screen->getChild(L"WINDOW");
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(valueOf(splash, L"NAME"), L"L_SplashScreen");
    XMLNode* bar = splash->getChild(L"WINDOW");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(valueOf(bar, L"NAME"), L"LS_SplashProgress");
    EXPECT_EQ(valueOf(bar, L"TYPE"), L"PROGRESSBAR");
    XMLNode* barParams = bar->getChild(L"PROGRESSBAR_PARAMS");
    ASSERT_NE(barParams, nullptr);
    EXPECT_EQ(valueOf(barParams, L"TYP"), L"LEFT_RIGHT");
    EXPECT_EQ(valueOf(barParams->getChild(L"TEXTURES_2D_PROGRESS"), L"TEX_NORMAL"), L"PB_Fill");

    // The picture keeps the title picture's shape both ways and is centred.
    XMLNode* rect = splash->getChild(L"WINDOW_PARAMS")->getChild(L"GUIRECT");
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(valueOf(rect, L"PARAMS_X"), L"AS_VERH");
    EXPECT_EQ(valueOf(rect, L"PARAMS_Y"), L"AS_VERH");
    ASSERT_NE(rect->getChild(L"POS_CC"), nullptr);
    EXPECT_EQ(valueOf(rect->getChild(L"POS_CC"), L"X_REL"), L"0.5");
    EXPECT_EQ(valueOf(rect->getChild(L"POS_CC"), L"Y_REL"), L"0.5");
    Texture2D* title = m_manager.getTexture2D(L"LS_TitlePicture");
    ASSERT_NE(title, nullptr);
    const XMLNode* aspect = rect->getChild(L"PARAMS");
    auto ratio = [&](const wchar_t* key) {
        double a = 0, b = 1;
        std::swscanf(valueOf(aspect, key).c_str(), L"%lf %lf", &a, &b);
        return a / b;
    };
    EXPECT_NEAR(ratio(L"X_REL"), double(title->getWidth()) / title->getHeight(), 1e-6);
    EXPECT_NEAR(ratio(L"Y_REL"), double(title->getHeight()) / title->getWidth(), 1e-6);

    // "AN" shows the screen, "AUS" hides it (not only by its alpha); each keeps the window's
    // rectangle or gives one, and restates the layer, which the start state shares.
    XMLNode* params = screen->getChild(L"WINDOW_PARAMS");
    ASSERT_NE(params, nullptr);
    EXPECT_EQ(valueOf(params, L"ANIMATION_GOAL"), L"AUS") << "the screen starts hidden";
    const std::wstring layer = valueOf(params->getChild(L"DRAWOPTIONS"), L"EBENE");
    std::map<std::wstring, XMLNode*> goals;
    for (unsigned i = 0; i < params->getChildCount(L"ANIMATION_GOAL"); ++i) {
        XMLNode* goal = params->getChild(L"ANIMATION_GOAL", int(i));
        goals[valueOf(goal, L"NAME")] = goal;
    }
    ASSERT_EQ(goals.size(), 2u);
    for (const auto& [name, visible] : {std::pair{L"AN", L"1"}, std::pair{L"AUS", L"0"}}) {
        SCOPED_TRACE(narrow(name));
        XMLNode* goal = goals[name];
        ASSERT_NE(goal, nullptr);
        EXPECT_TRUE(goal->getChild(L"GUIRECT") || valueOf(goal, L"INTERPOLATE_GUIRECTS") == L"0");
        EXPECT_EQ(valueOf(goal->getChild(L"DRAWOPTIONS"), L"EBENE"), layer);
        EXPECT_EQ(valueOf(goal->getChild(L"OPTIONS"), L"VISIBLE"), visible);
        EXPECT_EQ(valueOf(goal->getChild(L"DRAWOPTIONS"), L"ALPHA"), visible);
    }

    // Every texture a window names is in the theme's list.
    std::vector<XMLNode*> nodes;
    allNodes(root, nodes);
    std::set<std::wstring> named;
    for (XMLNode* node : nodes)
        for (const XMLAttribute* attribute : node->attributes())
            if (attribute->getName().rfind(L"TEX_", 0) == 0)
                named.insert(attribute->getValue());
    EXPECT_EQ(named, (std::set<std::wstring>{L"LS_TitlePicture", L"PB_Back", L"PB_Fill"}));
    for (const std::wstring& name : named)
        EXPECT_NE(m_manager.getTexture2D(name), nullptr) << narrow(name);
}
