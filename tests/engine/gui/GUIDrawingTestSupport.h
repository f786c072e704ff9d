#pragma once
// Helpers of the GUI drawing tests on a real device (SDL's offscreen driver): the device and the
// shipped sprite effect for the whole program, drawing into a fresh square target with a stencil
// buffer through the batched sprite as the GUI sprite, reading the pixels back and writing them
// as PNG files for inspection, and a fixture that draws single windows into a 64 x 64 target.

#define QUINDLE_TEST_COMPILES_SHADERS
#include "tests/platform/OffscreenTestSupport.h"
#include "tests/engine/graphics/SpriteTestSupport.h"
#include "tests/engine/gui/GUITestSupport.h"
#include "tests/engine/gui/GUIWindowTestSupport.h"

#include "engine/devices/D3DDevice.h"
#include "engine/devices/D3DInterface.h"
#include "engine/devices/InputStates.h"
#include "engine/graphics/ImageFile.h"
#include "engine/graphics/SpritePair.h"
#include "engine/graphics/Texture.h"
#include "engine/gui/GUISystem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace GUIDrawingTestSupport {

using namespace Lanthorn;
using namespace GUIWindowTestSupport;

constexpr DWORD kBlack = 0xFF000000;
constexpr DWORD kRed = 0xFFFF0000;
constexpr DWORD kGreen = 0xFF00FF00;
constexpr DWORD kBlue = 0xFF0000FF;
constexpr DWORD kWhite = 0xFFFFFFFF;

// The device with a screen of the given size and the shipped sprite effect, kept for the whole
// program. A test program registers one.
class GUIDrawingEnvironment : public ::testing::Environment {
public:
    GUIDrawingEnvironment(unsigned screenWidth, unsigned screenHeight) : m_width(screenWidth), m_height(screenHeight) {}

    void SetUp() override
    {
        effect = startSpriteDevice(m_width, m_height, 1024, 768, {{m_width, m_height, 60, 22}, {1024, 768, 60, 22}});
        ASSERT_NE(effect, nullptr);
        ASSERT_EQ(D3DInterface::getInstance()->getWidth(), m_width);
    }
    static inline Effect* effect = nullptr;

private:
    unsigned m_width, m_height;
};

// A rectangle of pixels, [left, right) x [top, bottom).
struct Box {
    int left, top, right, bottom;
    bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

// Gives the window's slot a texture of one colour, in its state and every goal (blends write
// the goals' textures).
inline void paintWithGoals(GUIWindow& window, GUIDrawOptions::TextureSlot slot, DWORD colour)
{
    Texture2D* texture = createTexelTexture(1, 1, [colour](unsigned, unsigned) { return colour; });
    window.getDrawOptions().setTexture(slot, texture);
    GUIGoalBlend& goals = window.getGoalBlend();
    goals.getStartGoal().drawOptions.setTexture(slot, texture);
    goals.getCurrentGoal().drawOptions.setTexture(slot, texture);
    for (GUIAnimationsGoal& goal : goals.getGoals())
        goal.drawOptions.setTexture(slot, texture);
    texture->release();
}

// A size x size target (with stencil) that the GUI system draws into through the batched sprite
// as the GUI sprite, its pixels read back and written as PNG files into test-output/ of the
// build folder, and a mouse whose moves reach the GUI system. A window fixture derives from it
// too and calls startDrawing and stopDrawing from its SetUp and TearDown.
class GUIScreenDrawing {
protected:
    explicit GUIScreenDrawing(int size) : m_size(size) {}

    // Makes the target, clears it to opaque black and makes the batched sprite the GUI sprite.
    void startDrawing()
    {
        m_target = std::make_unique<TestPixelTarget>(m_size, true);
        ASSERT_TRUE(m_target->ok());
        useTarget();
        sprite().setEffect(GUIDrawingEnvironment::effect);
        GUISystem::getInstance()->setGUISprite(&sprite());
        mouse.axisMoved.connect(GUISystem::getInstance(), &GUISystem::onMouseAxis);
    }
    // Takes the sprite from the GUI system and drops the target.
    void stopDrawing()
    {
        GUISystem::getInstance()->setGUISprite(nullptr);
        m_target.reset();
    }

    static Sprite& sprite() { return *D3DInterface::getInstance()->getSpritePair()->getSprite(); }

    // Draws into the target from now on, cleared to opaque black.
    void useTarget() { ASSERT_TRUE(m_target->use(kBlack)); }
    std::vector<DWORD> pixels() { return m_target->pixels(); }

    // Loads a GUI file holding the window texts into the GUI system.
    static void loadWindows(const std::wstring& windows)
    {
        XMLNode root = GUITestSupport::parseNode(L"<GUI>" + windows + L"</GUI>");
        GUISystem::getInstance()->load(root);
    }

    // Clears the target, draws the GUI system's windows and returns the pixels; `name` names
    // the PNG written.
    std::vector<DWORD> drawAll(const std::string& name)
    {
        EXPECT_TRUE(m_target->use(kBlack));
        GUISystem::getInstance()->draw();
        std::vector<DWORD> values = pixels();
        EXPECT_TRUE(writePng(values, name));
        return values;
    }

    DWORD at(const std::vector<DWORD>& values, int x, int y) const { return values.at(std::size_t(y) * m_size + x); }
    // How many pixels of the box [left, right) x [top, bottom) have the colour.
    int count(const std::vector<DWORD>& values, int left, int top, int right, int bottom, DWORD colour) const
    {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                n += at(values, x, y) == colour ? 1 : 0;
        return n;
    }

    // Writes the pixels as a PNG file into test-output/ of the build folder; false on failure.
    bool writePng(const std::vector<DWORD>& values, const std::string& name) const
    {
        std::vector<std::uint8_t> bytes;
        if (!encodePngToMemory(reinterpret_cast<const std::uint8_t*>(values.data()), m_size, m_size, bytes))
            return false;
        const std::filesystem::path folder = std::filesystem::path(QUINDLE_BINARY_DIR) / "test-output";
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return out.good();
    }

    // Moves the cursor to (x, y) on the screen as one movement event.
    void moveMouse(float x, float y)
    {
        mouse.absoluteX = x;
        mouse.absoluteY = y;
        mouse.relativeX = x / float(m_size);
        mouse.relativeY = y / float(m_size);
        mouse.axisMoved.emit(mouse, ACHSE_X);
    }

    const int m_size;
    std::unique_ptr<TestPixelTarget> m_target;
    MouseState mouse;
};

// Each test draws into a fresh 64 x 64 target (with stencil) cleared to opaque black, through
// the batched sprite as the GUI sprite, with the quality stencil.
class GUIDrawingFixture : public GUIWindowFixture, public GUIScreenDrawing {
protected:
    GUIDrawingFixture() : GUIScreenDrawing(64) {}

    void SetUp() override
    {
        ASSERT_NE(device(), nullptr);
        startDrawing();
        GUISystem::getInstance()->setUseQualityStencil(true);
    }

    void TearDown() override
    {
        if (sprite().isInBatch())
            sprite().End();
        for (GUIWindow* window : m_windows)
            window->release();
        m_windows.clear();
        stopDrawing();
        GUIWindowFixture::TearDown();
    }

    static D3DDevice* device() { return D3DInterface::getInstance()->getDevice(); }

    // A top-level window read from a WINDOW text and placed; released after the test.
    GUIWindow& build(const std::wstring& text)
    {
        GUIWindow* window = windowFrom(text);
        window->updateRect();
        m_windows.push_back(window);
        return *window;
    }
    GUIWindow& child(GUIWindow& root, const std::wstring& name)
    {
        GUIWindow* found = root.findWindow(name);
        EXPECT_NE(found, nullptr) << std::string(name.begin(), name.end());
        return *found;
    }

    // Gives the slot a texture of one colour (width x height texels).
    static void paint(GUIWindow& window, GUIDrawOptions::TextureSlot slot, DWORD colour, unsigned width = 1,
                      unsigned height = 1)
    {
        Texture2D* texture = createTexelTexture(width, height, [colour](unsigned, unsigned) { return colour; });
        window.getDrawOptions().setTexture(slot, texture);
        texture->release();
    }

    static void drawRoot(GUIWindow& root) { root.drawAsRoot(true); }

    // Compares every pixel with `expected`; reports the first few that differ.
    void expectPicture(const std::function<DWORD(int, int)>& expected, const std::string& what)
    {
        const std::vector<DWORD> values = pixels();
        int wrong = 0;
        for (int y = 0; y < m_size; ++y) {
            for (int x = 0; x < m_size; ++x) {
                if (at(values, x, y) == expected(x, y))
                    continue;
                if (++wrong <= 3)
                    ADD_FAILURE() << what << " at " << x << "," << y << ": " << hexColour(at(values, x, y)) << ", expected "
                                  << hexColour(expected(x, y));
            }
        }
        EXPECT_EQ(wrong, 0) << what << ": pixels that differ";
    }
    // Only `box` in `inside`, black elsewhere.
    void expectBox(const Box& box, DWORD inside, const std::string& what)
    {
        expectPicture([&](int x, int y) { return box.contains(x, y) ? inside : kBlack; }, what);
    }

    std::vector<GUIWindow*> m_windows;
};

// The text of a window of the root at (x, y), w x h, with more WINDOW_PARAMS and children.
inline std::wstring box(const std::wstring& name, float x, float y, float w, float h, const std::wstring& more = L"",
                 const std::wstring& children = L"")
{
    return windowText(name, placed(x, y, w, h) + more, children);
}

} // namespace GUIDrawingTestSupport
