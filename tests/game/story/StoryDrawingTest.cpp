// A story part drawn on a real (offscreen) device into its story window: an element's picture
// cropped by its texture rectangle, and an element's text in its font, its style tinted by the
// element's colour, centred in the text rectangle. The picture is written to
// test-output/story_element.png in the build folder for people to look at.

#include "tests/engine/gui/GUIDrawingTestSupport.h"
#include "tests/engine/gui/GUIFontTestSupport.h"
#include "tests/game/story/StoryTestSupport.h"

#include "engine/devices/D3DInterface.h"
#include "engine/graphics/FontManager.h"
#include "engine/graphics/TextureAnimationLibrary.h"
#include "engine/graphics/TextureManager.h"
#include "game/story/StoryPart.h"

#include <gtest/gtest.h>

using namespace Lanthorn;
using namespace GUIFontTestSupport;
using namespace GUIWindowTestSupport;
using namespace GUIDrawingTestSupport;

namespace {

constexpr int kSize = 128;
constexpr DWORD kYellow = 0xFFFFFF00;

class StoryDrawingEnvironment : public GUIDrawingEnvironment {
public:
    StoryDrawingEnvironment() : GUIDrawingEnvironment(kSize, kSize) {}
    void SetUp() override
    {
        GUIDrawingEnvironment::SetUp();
        FontManager::getInstance()->createFonts();
    }
};

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new StoryDrawingEnvironment);

class StoryDrawingTest : public GUIWindowFixture, public GUIScreenDrawing {
protected:
    StoryDrawingTest() : GUIScreenDrawing(kSize) {}

    void SetUp() override
    {
        startDrawing();
        clearFonts();
        addBlockFont(L"blocks");
        loadFonts(plainStyle(L"StoryText", L"FFFFFF00"));
        loadTexts(text(L"STORY_TEST_TEXT", L"ab"));
        Solitaire::StoryManager::getInstance()->clear();
        // A picture whose left half is red and right half blue, as the animation's one frame.
        Texture2D* picture = createTexelTexture(64, 64, [](unsigned x, unsigned) { return x < 32 ? kRed : kBlue; });
        picture->setName(L"STORY_TEST_PICTURE");
        D3DInterface::getInstance()->getTextureManager()->addTexture(picture, true);
        XMLNode animations = StoryTestSupport::parse(
            L"<ANIMATIONS><ANIMATION_2D NAME=\"STORY_TEST\" ANIMSPEED=\"0\"><FRAMES TEXTUR=\"STORY_TEST_PICTURE\">"
            L"<FRAME_PARAMS ANZ_FRAMES=\"1\" SPALTEN=\"1\" RECT_START=\"0 0 64 64\"/></FRAMES></ANIMATION_2D></ANIMATIONS>");
        TextureAnimationLibrary::getInstance()->load(animations, L"test.ani");
    }
    void TearDown() override
    {
        Solitaire::StoryManager::getInstance()->clear();
        stopDrawing();
        GUIWindowFixture::TearDown();
        clearFonts();
    }
};

} // namespace

TEST_F(StoryDrawingTest, AnElementShowsItsCroppedPictureAndItsTintedText)
{
    XMLNode root = StoryTestSupport::parse(
        L"<STORY><STORY_PART NAME=\"P\"><SWITCH/>"
        L"<PART_PART NAME=\"PICTURE\" ANIMATION=\"STORY_TEST\"><POSITION R=\"1\" B=\"0.5\"/>"
        L"<TEX_RECT L=\"0\" T=\"0\" R=\"0.5\" B=\"1\"/></PART_PART>"
        L"<PART_PART NAME=\"TEXT\" TEXT_ID=\"STORY_TEST_TEXT\" FONT_NAME=\"blocks\" FONT_STYLE=\"StoryText\">"
        L"<POSITION T=\"0.5\" R=\"1\" B=\"1\"/><COLOR COLOR=\"FF00FFFF\"/></PART_PART></STORY_PART></STORY>");
    Solitaire::StoryManager::getInstance()->load(root, L"test.str");
    ASSERT_EQ(Solitaire::StoryManager::getInstance()->getParts().size(), 1u);
    Solitaire::StoryPart& part = *Solitaire::StoryManager::getInstance()->getParts()[0];

    GUIWindow* window = windowFrom(windowText(L"T_STORY_BILD", placed(16, 16, 96, 96)));
    window->updateRect();
    ASSERT_FLOAT_EQ(window->getAbsoluteRect().left, 16.0f);
    useTarget();
    ASSERT_TRUE(sprite().Begin(SPRITE_ALPHABLEND, nullptr));
    part.render(*window);
    sprite().End();
    const std::vector<DWORD> values = pixels();
    EXPECT_TRUE(writePng(values, "story_element.png"));
    window->release();

    // The picture fills the window's top half (16..112 x 16..64) with the red left half of the
    // frame; filtering may tint the last columns at the crop's edge.
    EXPECT_EQ(count(values, 16, 16, 108, 64, kRed), 92 * 48);
    EXPECT_EQ(count(values, 0, 0, kSize, kSize, kBlue), 0) << "the crop leaves out the blue half";
    EXPECT_EQ(count(values, 0, 16, 16, 64, kBlack), 16 * 48) << "nothing left of the window";
    // "ab" is two blocks of 10 x 20, centred in the bottom half (16..112 x 64..112): x 54..74,
    // y 78..98, yellow text times the element's cyan: green.
    EXPECT_EQ(count(values, 54, 78, 74, 98, kGreen), 20 * 20);
    EXPECT_EQ(count(values, 16, 64, 112, 112, kGreen), 20 * 20) << "nothing else of the text";
    EXPECT_EQ(count(values, 0, 0, kSize, 16, kBlack), kSize * 16) << "nothing outside the window";
}
