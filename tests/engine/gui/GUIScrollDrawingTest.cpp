// Tests of drawn sliders and scroll panels on a real device (SDL's offscreen driver): the knob
// at the minimum, the middle and the maximum of its track; a scroll panel's content clipped to
// the panel and moved by one wheel notch that reaches the GUI by a real mouse event. The screen
// is 128 x 128 pixels and the GUI draws through the batched sprite into a target of that size.
// Each picture is also written to test-output/ of the build folder.

#define QUINDLE_TEST_COMPILES_SHADERS
#include "tests/platform/OffscreenTestSupport.h"
#include "tests/engine/graphics/SpriteTestSupport.h"

#include "engine/devices/D3DInterface.h"
#include "engine/devices/InputStates.h"
#include "engine/graphics/ImageFile.h"
#include "engine/graphics/SpritePair.h"
#include "engine/graphics/Texture.h"
#include "engine/gui/GUIScrollPanel.h"
#include "engine/gui/GUISlider.h"
#include "engine/gui/GUISystem.h"
#include "tests/engine/gui/GUIWindowTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace Lanthorn;
using namespace GUIWindowTestSupport;

namespace {

constexpr int kSize = 128;
constexpr DWORD kBlack = 0xFF000000;
constexpr DWORD kRed = 0xFFFF0000;
constexpr DWORD kGreen = 0xFF00FF00;
constexpr DWORD kBlue = 0xFF0000FF;
constexpr DWORD kWhite = 0xFFFFFFFF;
constexpr DWORD kGrey = 0xFF808080;

// The device (a 128 x 128 screen) and the shipped sprite effect.
class ScrollDrawingEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        effect = startSpriteDevice(kSize, kSize, 1024, 768, {{kSize, kSize, 60, 22}, {1024, 768, 60, 22}});
        ASSERT_NE(effect, nullptr);
        ASSERT_EQ(D3DInterface::getInstance()->getWidth(), kSize);
    }
    static inline Effect* effect = nullptr;
};

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new ScrollDrawingEnvironment);

class GUIScrollDrawingTest : public GUIWindowFixture {
protected:
    void SetUp() override
    {
        m_target = std::make_unique<TestPixelTarget>(kSize, true);
        ASSERT_TRUE(m_target->ok());
        ASSERT_TRUE(m_target->use(kBlack));
        sprite().setEffect(ScrollDrawingEnvironment::effect);
        system()->setGUISprite(&sprite());
        mouse.axisMoved.connect(system(), &GUISystem::onMouseAxis);
    }
    void TearDown() override
    {
        system()->setGUISprite(nullptr);
        m_target.reset();
        GUIWindowFixture::TearDown();
    }

    static GUISystem* system() { return GUISystem::getInstance(); }
    static Sprite& sprite() { return *D3DInterface::getInstance()->getSpritePair()->getSprite(); }

    // Gives the window's slot a picture of one colour, in its state and its goals.
    static void paint(GUIWindow& window, DWORD colour,
                      GUIDrawOptions::TextureSlot slot = GUIDrawOptions::TEX_NORMAL)
    {
        Texture2D* texture = createTexelTexture(1, 1, [colour](unsigned, unsigned) { return colour; });
        window.getDrawOptions().setTexture(slot, texture);
        GUIGoalBlend& goals = window.getGoalBlend();
        goals.getStartGoal().drawOptions.setTexture(slot, texture);
        goals.getCurrentGoal().drawOptions.setTexture(slot, texture);
        texture->release();
    }

    std::vector<DWORD> drawAll(const std::string& name)
    {
        EXPECT_TRUE(m_target->use(kBlack));
        system()->draw();
        std::vector<DWORD> pixels = m_target->pixels();
        writePng(pixels, name);
        return pixels;
    }
    static DWORD at(const std::vector<DWORD>& pixels, int x, int y) { return pixels.at(std::size_t(y) * kSize + x); }
    // How many pixels of the box [left, right) x [top, bottom) have the colour.
    static int count(const std::vector<DWORD>& pixels, int left, int top, int right, int bottom, DWORD colour)
    {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                n += at(pixels, x, y) == colour ? 1 : 0;
        return n;
    }
    static void writePng(const std::vector<DWORD>& pixels, const std::string& name)
    {
        std::vector<std::uint8_t> bytes;
        ASSERT_TRUE(encodePngToMemory(reinterpret_cast<const std::uint8_t*>(pixels.data()), kSize, kSize, bytes));
        const std::filesystem::path folder = std::filesystem::path(QUINDLE_BINARY_DIR) / "test-output";
        std::filesystem::create_directories(folder);
        std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    static void load(const std::wstring& windows) { GUIWindowFixture::load(L"<GUI>" + windows + L"</GUI>"); }

    void moveMouse(float x, float y)
    {
        mouse.absoluteX = x;
        mouse.absoluteY = y;
        mouse.relativeX = x / float(kSize);
        mouse.relativeY = y / float(kSize);
        mouse.axisMoved.emit(mouse, ACHSE_X);
    }
    // One wheel notch towards the player, as the input devices deliver it.
    void wheelTowardsPlayer()
    {
        mouse.rawState.lZ = -120;
        mouse.deltaWheel = -120.0f;
        mouse.axisMoved.emit(mouse, ACHSE_W_MINUS);
        mouse.axisMoved.emit(mouse, ACHSE_W);
    }

    std::unique_ptr<TestPixelTarget> m_target;
    MouseState mouse;
};

TEST_F(GUIScrollDrawingTest, TheKnobStandsAtTheStartMiddleAndEndOfItsTrack)
{
    // A blue track 100 wide at (14, 54), a green 20 x 20 knob, the range 0 to 10.
    load(L"<WINDOW TYPE=\"SLIDER\" NAME=\"S\"><WINDOW_PARAMS>" + placed(14, 54, 100, 20) +
         L"<OPTIONS LAYOUTMANAGER=\"DEFAULT\"/></WINDOW_PARAMS><SLIDER_PARAMS VALUE=\"0\"><SLIDER_INNEN "
         L"NAME=\"Knob\"><WINDOW_PARAMS>" +
         placed(0, 0, 20, 20) + L"</WINDOW_PARAMS></SLIDER_INNEN></SLIDER_PARAMS></WINDOW>");
    auto* slider = dynamic_cast<GUISlider*>(system()->findWindow(L"S"));
    ASSERT_NE(slider, nullptr);
    paint(*slider->getOuter(), kBlue);
    paint(*slider->getInner(), kGreen);
    const struct {
        float value;
        int knobLeft;
        const char* png;
    } cases[] = {{0.0f, 14, "slider_min.png"}, {5.0f, 54, "slider_middle.png"}, {10.0f, 94, "slider_max.png"}};
    for (const auto& c : cases) {
        slider->setValue(c.value);
        const std::vector<DWORD> pixels = drawAll(c.png);
        EXPECT_EQ(count(pixels, c.knobLeft, 54, c.knobLeft + 20, 74, kGreen), 20 * 20) << c.png;
        EXPECT_EQ(count(pixels, 14, 54, 114, 74, kGreen), 20 * 20) << c.png << ": the knob alone is green";
        EXPECT_EQ(count(pixels, 14, 54, 114, 74, kBlue), 80 * 20) << c.png << ": the rest of the track";
        EXPECT_EQ(at(pixels, 13, 60), kBlack);
        EXPECT_EQ(at(pixels, 114, 60), kBlack);
    }
}

TEST_F(GUIScrollDrawingTest, PanelContentIsClippedAndMovedByOneWheelNotch)
{
    // A 128 x 128 scroll panel with a 28-wide vertical bar: the panel is 100 wide. Four bands of
    // 128 x 40 (wider than the panel), red, green, blue and white, stacked from the top; a
    // notch scrolls 16 pixels.
    std::wstring bands;
    const wchar_t* names[4] = {L"Red", L"Green", L"Blue", L"White"};
    for (int i = 0; i < 4; ++i)
        bands += windowText(names[i], placed(0, float(i) * 40.0f, 128, 40));
    load(L"<WINDOW TYPE=\"SCROLL_PANEL\" NAME=\"S\"><WINDOW_PARAMS>" + placed(0, 0, 128, 128) +
         L"</WINDOW_PARAMS><SCROLL_PANEL_PARAMS VERTICAL_SCROLL=\"1\" SIZE_ABSOLUT=\"28\"><VERTICAL_PARAMS "
         L"SCROLL_CHANGE_WHEEL=\"16 0\"/></SCROLL_PANEL_PARAMS>" +
         bands + L"</WINDOW>");
    auto* panel = dynamic_cast<GUIScrollPanel*>(system()->findWindow(L"S"));
    ASSERT_NE(panel, nullptr);
    const DWORD colours[4] = {kRed, kGreen, kBlue, kWhite};
    for (int i = 0; i < 4; ++i)
        paint(*system()->findWindow(names[i]), colours[i]);
    paint(*panel->getPart(GUIScrollPanel::TRACK_V), kGrey);
    // The panel clips its content to its shape.
    paint(*panel->getPanel(), kWhite, GUIDrawOptions::TEX_SHAPE);

    const std::vector<DWORD> before = drawAll("scroll_panel_top.png");
    EXPECT_EQ(count(before, 0, 0, 100, 40, kRed), 100 * 40);
    EXPECT_EQ(count(before, 0, 120, 100, 128, kWhite), 100 * 8) << "the last band is cut at the bottom";
    EXPECT_EQ(count(before, 100, 0, 128, 128, kRed), 0) << "nothing of the content right of the panel";
    EXPECT_EQ(count(before, 100, 28, 128, 100, kGrey), 28 * 72) << "the track between the buttons";

    moveMouse(50, 50);
    wheelTowardsPlayer();
    const std::vector<DWORD> after = drawAll("scroll_panel_wheel.png");
    EXPECT_EQ(count(after, 0, 0, 100, 24, kRed), 100 * 24);
    EXPECT_EQ(count(after, 0, 24, 100, 64, kGreen), 100 * 40);
    EXPECT_EQ(count(after, 0, 64, 100, 104, kBlue), 100 * 40);
    EXPECT_EQ(count(after, 0, 104, 100, 128, kWhite), 100 * 24);
    EXPECT_EQ(count(after, 100, 0, 128, 128, kWhite), 0);
}

} // namespace
