// The splash pictures: their order, the fades, skipping by key and click, fades longer than
// the display time, broken pictures and a quit request. The engine runs on SDL's offscreen
// driver; a message source is asked once per pass of the splash loop: it moves a fake clock
// on, reads the middle pixel of what was presented last, and delivers a message when told.

#define QUINDLE_TEST_COMPILES_SHADERS
#include "tests/platform/OffscreenTestSupport.h"

#include "engine/core/ApplicationInfo.h"
#include "engine/core/LanthornEngine.h"
#include "platform/Clock.h"
#include "platform/FileSystem.h"
#include "platform/MessageQueue.h"

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Lanthorn::LanthornEngine;

LanthornEngine* engine()
{
    return LanthornEngine::getInstance();
}

class SplashEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        setenv("QUINDLE_NO_DIALOGS", "1", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::string error;
        ASSERT_TRUE(startOffscreenVideo(error)) << error;
        Lanthorn::EngineParams& params = engine()->getEngineParams();
        params.d3dParams.presentParams.Windowed = TRUE;
        params.d3dParams.displayMode.Width = 64;
        params.d3dParams.displayMode.Height = 48;
        ASSERT_TRUE(engine()->init());
    }
};

const ::testing::Environment* const g_environment = ::testing::AddGlobalTestEnvironment(new SplashEnvironment);

// What one pass of the splash loop saw: the clock and the presented middle pixel's red.
struct Pass {
    std::uint64_t ms;
    int red;
};

class SplashImagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = L"splash-test-" + std::to_wstring(::getpid());
        osFolder = Platform::toOsPath(Lanthorn::ApplicationInfo::getInstance()->getApplicationPath() + L"\\" + folder);
        fs::create_directories(osFolder);
    }

    void TearDown() override
    {
        Platform::MessageQueue::instance().setMessageSource({});
        Platform::MessageQueue::instance().clear();
        fs::remove_all(osFolder);
    }

    // An 8 x 8 picture of one colour, as PNG or JPEG by the name's ending.
    void writePicture(const std::string& name, unsigned char r, unsigned char g, unsigned char b)
    {
        std::vector<unsigned char> pixels;
        for (int i = 0; i < 64; ++i)
            pixels.insert(pixels.end(), {r, g, b});
        const std::string path = (fs::path(osFolder) / name).string();
        if (name.ends_with(".png"))
            stbi_write_png(path.c_str(), 8, 8, 3, pixels.data(), 8 * 3);
        else
            stbi_write_jpg(path.c_str(), 8, 8, 3, pixels.data(), 95);
    }

    // Runs the splash with the clock moving `stepMs` per pass; `at` (pass number, message)
    // pairs are delivered on those passes.
    std::vector<Pass> run(unsigned displayMs, unsigned fadeInMs, unsigned fadeOutMs, unsigned stepMs,
                          std::vector<std::pair<int, UINT>> at = {})
    {
        Platform::ManualTickSource clock(10000);
        std::vector<Pass> passes;
        int pass = 0;
        Platform::MessageQueue::instance().setMessageSource([&](MSG& out) {
            std::vector<DWORD> pixels;
            UINT width = 0, height = 0;
            int red = -1;
            if (engine()->getD3DInterface()->getDevice()->readPixels(pixels, width, height) && !pixels.empty())
                red = int((pixels[(height / 2) * width + width / 2] >> 16) & 0xFF);
            passes.push_back(Pass{clock.now() - 10000, red});
            clock.advance(stepMs);
            ++pass;
            for (const auto& [when, message] : at) {
                if (when == pass) {
                    out = MSG{};
                    out.message = message;
                    return true;
                }
            }
            return false;
        });
        engine()->showSplashImages(folder, displayMs, fadeInMs, fadeOutMs);
        Platform::MessageQueue::instance().setMessageSource({});
        return passes;
    }

    std::wstring folder;
    std::string osFolder;
};

TEST_F(SplashImagesTest, PicturesShowInTheOrderOfTheirNamesAndBrokenOnesAreSkipped)
{
    writePicture("a.png", 0, 200, 0);
    writePicture("B.jpg", 250, 0, 0);
    writePicture("c.jpg", 0, 0, 250);
    std::ofstream(fs::path(osFolder) / "broken.png") << "not a picture";

    const std::vector<Pass> passes = run(300, 0, 0, 100);
    // Red (B.jpg) first, then no red while a.png and c.jpg show.
    ASSERT_GE(passes.size(), 9u);
    EXPECT_GT(passes[2].red, 200) << "B.jpg sorts before a.png";
    EXPECT_LT(passes[5].red, 30);
    EXPECT_LT(passes[8].red, 30);
    EXPECT_LE(passes.size(), 12u) << "three pictures of 300 ms";
}

TEST_F(SplashImagesTest, FadesAndSkippingKeepTheBrightness)
{
    writePicture("white.png", 255, 255, 255);
    struct Case {
        const char* what;
        unsigned display, fadeIn, fadeOut;
        std::vector<std::pair<int, UINT>> at;
        std::uint64_t endsBy; // ms of the last pass
    };
    const std::vector<Case> cases = {
        {"no fades: a key ends it at once", 5000, 0, 0, {{3, WM_KEYDOWN}}, 400},
        {"a click 400 ms into the fade-in jumps to 400 ms before the end", 3000, 1000, 1000, {{5, WM_LBUTTONDOWN}}, 1000},
        {"a click in the hold starts the fade-out", 3000, 1000, 1000, {{15, WM_RBUTTONDOWN}}, 2600},
        {"fades longer than the display are cut to it", 1000, 5000, 5000, {}, 1200},
    };
    for (const Case& c : cases) {
        const std::vector<Pass> passes = run(c.display, c.fadeIn, c.fadeOut, 100, c.at);
        ASSERT_FALSE(passes.empty()) << c.what;
        EXPECT_LE(passes.back().ms, c.endsBy) << c.what;
    }

    // Brightness on both sides of a click in the fade-in stays the same. Pass i shows the
    // frame drawn at (i - 1) x 100 ms; pass 5 takes the click at 400 ms and draws nothing.
    const std::vector<Pass> passes = run(3000, 1000, 1000, 100, {{5, WM_LBUTTONDOWN}});
    ASSERT_GE(passes.size(), 8u);
    EXPECT_NEAR(passes[4].red, 77, 8) << "300 ms into a 1000 ms fade-in";
    EXPECT_NEAR(passes[6].red, passes[4].red, 8) << "the same brightness 300 ms before the end of the fade-out";
    EXPECT_LT(passes[7].red, passes[6].red) << "and fading on";
}

TEST_F(SplashImagesTest, QuitRequestEndsTheSplashAndReachesTheMainLoop)
{
    writePicture("one.png", 255, 255, 255);
    writePicture("two.png", 255, 255, 255);
    const std::vector<Pass> passes = run(5000, 0, 0, 100, {{2, WM_QUIT}});
    EXPECT_LE(passes.size(), 3u) << "the second picture is not shown";
    MSG message{};
    ASSERT_TRUE(Platform::peekMessage(message, PM_REMOVE));
    EXPECT_EQ(message.message, UINT(WM_QUIT));
}

} // namespace
