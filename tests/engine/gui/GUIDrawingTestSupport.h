#pragma once
// Helpers of the GUI drawing tests on a real device (SDL's offscreen driver): the device and the
// shipped sprite effect for the whole program, and a fixture that draws into a fresh 64 x 64
// target with a stencil buffer through the batched sprite as the GUI sprite, reads the pixels
// back and writes them as PNG files for inspection. Include once per program.

#define QUINDLE_TEST_COMPILES_SHADERS
#include "tests/platform/OffscreenTestSupport.h"
#include "tests/engine/graphics/SpriteTestSupport.h"
#include "tests/engine/gui/GUIWindowTestSupport.h"

#include "engine/devices/D3DDevice.h"
#include "engine/devices/D3DInterface.h"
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

constexpr int kSize = 64;
constexpr DWORD kBlack = 0xFF000000;
constexpr DWORD kRed = 0xFFFF0000;
constexpr DWORD kGreen = 0xFF00FF00;
constexpr DWORD kBlue = 0xFF0000FF;
constexpr DWORD kWhite = 0xFFFFFFFF;

// The device and the shipped sprite effect, kept for the whole program.
class GUIDrawingEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        effect = startSpriteDevice(640, 480, 1024, 768, {{640, 480, 60, 22}, {1024, 768, 60, 22}});
        ASSERT_NE(effect, nullptr);
    }
    static inline Effect* effect = nullptr;
};

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new GUIDrawingEnvironment);

// Writes the pixels as a PNG file into test-output/ of the build folder; false on failure.
inline bool writePng(const std::vector<DWORD>& pixels, const std::string& name)
{
    std::vector<std::uint8_t> bytes;
    if (!encodePngToMemory(reinterpret_cast<const std::uint8_t*>(pixels.data()), kSize, kSize, bytes))
        return false;
    const std::filesystem::path folder = std::filesystem::path(QUINDLE_BINARY_DIR) / "test-output";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return out.good();
}

// A rectangle of pixels, [left, right) x [top, bottom).
struct Box {
    int left, top, right, bottom;
    bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

// Each test draws into a fresh 64 x 64 target (with stencil) cleared to opaque black, through
// the batched sprite as the GUI sprite.
class GUIDrawingFixture : public GUIWindowFixture {
protected:
    void SetUp() override
    {
        ASSERT_NE(device(), nullptr);
        m_target = std::make_unique<TestPixelTarget>(kSize, true);
        ASSERT_TRUE(m_target->ok());
        useTarget();
        sprite().setEffect(GUIDrawingEnvironment::effect);
        GUISystem::getInstance()->setGUISprite(&sprite());
        GUISystem::getInstance()->setUseQualityStencil(true);
    }

    void TearDown() override
    {
        if (sprite().isInBatch())
            sprite().End();
        for (GUIWindow* window : m_windows)
            window->release();
        m_windows.clear();
        GUISystem::getInstance()->setGUISprite(nullptr);
        m_target.reset();
        GUIWindowFixture::TearDown();
    }

    static D3DDevice* device() { return D3DInterface::getInstance()->getDevice(); }
    static Sprite& sprite() { return *D3DInterface::getInstance()->getSpritePair()->getSprite(); }

    void useTarget() { ASSERT_TRUE(m_target->use(kBlack)); }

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

    std::vector<DWORD> pixels() { return m_target->pixels(); }
    static DWORD at(const std::vector<DWORD>& values, int x, int y) { return values.at(std::size_t(y) * kSize + x); }

    // Compares every pixel with `expected`; reports the first few that differ.
    void expectPicture(const std::function<DWORD(int, int)>& expected, const std::string& what)
    {
        const std::vector<DWORD> values = pixels();
        int wrong = 0;
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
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

    std::unique_ptr<TestPixelTarget> m_target;
    std::vector<GUIWindow*> m_windows;
};

// The text of a window of the root at (x, y), w x h, with more WINDOW_PARAMS and children.
inline std::wstring box(const std::wstring& name, float x, float y, float w, float h, const std::wstring& more = L"",
                 const std::wstring& children = L"")
{
    return windowText(name, placed(x, y, w, h) + more, children);
}

} // namespace GUIDrawingTestSupport
