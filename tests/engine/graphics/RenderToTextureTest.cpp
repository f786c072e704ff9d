// Render-to-texture targets on a real device (SDL's offscreen driver): building with the
// display format and the depth choices, drawing into the texture through `render` and
// `begin`/`end` (the pixels land in the texture, the screen is untouched and comes back as
// the target), and the rebuild around a device loss and reset.

#define QUINDLE_TEST_COMPILES_SHADERS
#include "tests/platform/OffscreenTestSupport.h"
#include "tests/engine/devices/DeviceInterfaceTestSupport.h"

#include "engine/devices/AppWindow.h"
#include "engine/devices/D3DDevice.h"
#include "engine/devices/D3DInterface.h"
#include "engine/devices/GLRenderTarget.h"
#include "engine/graphics/RenderToTexture.h"
#include "platform/Display.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Lanthorn;

// Registered as a global environment, so SetUp runs once before the first test. A fatal failure in
// it keeps gtest from running the tests, which is why they use the device without checking that it
// exists.
class DeviceEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // The screen starts at 320x240. The viewport check after rendering relies on that width.
        ASSERT_TRUE(startDeviceInterface(320, 240, 1024, 768, {{320, 240, 60, 22}, {1024, 768, 60, 22}}));
    }
};

// The initialiser registers the environment before main runs the tests. gtest owns the object and
// deletes it, so nothing here may free it.
const ::testing::Environment* const g_environment = ::testing::AddGlobalTestEnvironment(new DeviceEnvironment);

D3DDevice* device()
{
    return D3DInterface::getInstance()->getDevice();
}

// The colour of the current target's pixel.
DWORD pixelAt(unsigned x, unsigned y)
{
    // Reads back the whole target to get one pixel. A failed read or a coordinate outside the
    // target gives 0xDEADBEEF, which matches no colour used here, so the caller's comparison fails
    // instead of indexing past the end.
    std::vector<DWORD> pixels;
    UINT width = 0, height = 0;
    if (!device()->readPixels(pixels, width, height) || x >= width || y >= height)
        return 0xDEADBEEF;
    // Pixels lie row by row: (15, 7) in a 16 pixel wide target is entry 7 * 16 + 15 = 127, the
    // last of 128.
    return pixels[y * width + x];
}

TEST(RenderToTextureTest, BuildsWithTheDisplayFormatAndTheDepthAsked)
{
    // The first three fields are what is asked for, the last three what must come out. An unknown
    // format becomes the display's, a depth format is ignored when withDepth is false, and an
    // unknown depth format with withDepth set becomes D24S8.
    struct Case {
        D3DFORMAT format, depthFormat;
        bool withDepth;
        D3DFORMAT builtFormat, builtDepth;
        bool depthBuffer;
    };
    const Case cases[] = {
        {D3DFMT_UNKNOWN, D3DFMT_D24S8, false, D3DFMT_X8R8G8B8, D3DFMT_UNKNOWN, false},
        {D3DFMT_A8R8G8B8, D3DFMT_UNKNOWN, true, D3DFMT_A8R8G8B8, D3DFMT_D24S8, true},
        {D3DFMT_A8R8G8B8, D3DFMT_D24X8, true, D3DFMT_A8R8G8B8, D3DFMT_D24X8, true},
    };
    for (const Case& c : cases) {
        RenderToTexture target(RECT{0, 0, 16, 8}, c.format, c.depthFormat, c.withDepth);
        int createdSignals = 0;
        target.created.connect(nullptr, [&createdSignals](RenderToTexture&) { ++createdSignals; });
        EXPECT_FALSE(target.isCreated()) << "nothing is built before recreate";
        target.recreate();
        // Fatal, because the surface is dereferenced below.
        ASSERT_TRUE(target.isCreated());
        EXPECT_EQ(createdSignals, 1);
        EXPECT_EQ(target.getBuiltFormat(), c.builtFormat);
        EXPECT_EQ(target.getBuiltDepthFormat(), c.builtDepth);
        ASSERT_NE(*target.getSurface(), nullptr);
        EXPECT_EQ((*target.getSurface())->hasDepth(), c.depthBuffer);
        EXPECT_EQ(target.getTexture().getName(), L"RT_RENDER");
        EXPECT_FALSE(target.getTexture().canSuspend());
        EXPECT_EQ(target.getTexture().getWidth(), 16u);
        EXPECT_EQ(target.getTexture().getHeight(), 8u);
    }
}

TEST(RenderToTextureTest, DrawingLandsInTheTextureAndTheScreenComesBack)
{
    RenderToTexture target(RECT{0, 0, 16, 8}, D3DFMT_A8R8G8B8, D3DFMT_UNKNOWN, false);
    target.recreate();
    ASSERT_TRUE(target.isCreated());
    device()->clear(0xFF0000FFu); // the screen: blue

    // Starts at a value that is not the expected green, so a draw signal that never fires also
    // fails the check.
    DWORD seen = 0;
    target.draw.connect(nullptr, [&seen](RenderToTexture&) {
        device()->clear(0xFF00FF00u);
        // The last pixel of the 16x8 texture, read while the signal runs because the target
        // changes back afterwards.
        seen = pixelAt(15, 7);
    });
    target.render();
    EXPECT_EQ(seen, 0xFF00FF00u) << "the draw signal runs with the texture as the target";
    // A null render target stands for the screen.
    EXPECT_EQ(device()->GetRenderTarget(), nullptr) << "back on the screen";
    // This point lies outside the 16x8 texture. Had the texture stayed the target, pixelAt would
    // return its error value.
    EXPECT_EQ(pixelAt(100, 100), 0xFF0000FFu) << "the screen was not drawn on";
    D3DVIEWPORT9 viewport{};
    device()->GetViewport(&viewport);
    EXPECT_EQ(viewport.Width, 320u) << "the screen's viewport is back";

    ASSERT_TRUE(target.begin());
    device()->clear(0x80FF0000u);
    EXPECT_EQ(pixelAt(0, 0), 0x80FF0000u);
    // The refused begin must leave the first scene open, since the next end still has to succeed.
    // The end after that has nothing left to close.
    EXPECT_FALSE(target.begin()) << "no second scene inside the first";
    EXPECT_TRUE(target.end());
    EXPECT_FALSE(target.end());
}

TEST(RenderToTextureTest, LossAndResetRebuildTheTarget)
{
    RenderToTexture target(RECT{0, 0, 8, 8}, D3DFMT_A8R8G8B8, D3DFMT_UNKNOWN, false);
    target.recreate();
    int createdSignals = 0, drawSignals = 0;
    // Connected after the first recreate, so the count covers the rebuild alone and ends at 1, not
    // 2.
    target.created.connect(nullptr, [&createdSignals](RenderToTexture&) { ++createdSignals; });
    target.draw.connect(nullptr, [&drawSignals](RenderToTexture&) { ++drawSignals; });

    // The signal is emitted by hand. The target has to drop its texture in answer to the signal,
    // with no call made on it directly.
    D3DInterface::getInstance()->deviceLost.emit();
    EXPECT_FALSE(target.isCreated());
    target.render();
    EXPECT_EQ(drawSignals, 0) << "nothing is drawn while lost";
    EXPECT_FALSE(target.begin());
    EXPECT_FALSE(target.end());

    // No recreate call follows: the reset signal by itself must rebuild the target and fire
    // created again.
    D3DInterface::getInstance()->deviceReset.emit();
    EXPECT_TRUE(target.isCreated());
    EXPECT_EQ(createdSignals, 1);
    target.render();
    EXPECT_EQ(drawSignals, 1);
}

} // namespace
