// Tests of the effects' screen-space vertex helper `lan_d3dScreen`, drawn through the device as
// the post-effect chain draws: a pre-transformed quad (D3DFVF_XYZRHW | D3DFVF_TEX2, 32-byte
// vertices) at Direct3D 9's half-pixel offsets from (-0.5, -0.5) to (w - 0.5, h - 0.5), with
// linear filtering, so that a copy half a pixel off would blend neighbouring texels. A
// one-pixel checkerboard must come through unchanged, also after many copies back and forth
// between texture targets.

#define QUINDLE_TEST_COMPILES_SHADERS
#include "tests/platform/OffscreenTestSupport.h"
#include "tests/engine/devices/DeviceInterfaceTestSupport.h"

#include "engine/devices/D3DBuffers.h"
#include "engine/devices/D3DDevice.h"
#include "engine/devices/D3DInterface.h"
#include "engine/devices/GLRenderTarget.h"
#include "engine/devices/GLTexture.h"
#include "engine/graphics/Effect.h"
#include "engine/graphics/EffectCache.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace Lanthorn;

namespace {

constexpr UINT WIDTH = 128;
constexpr UINT HEIGHT = 96;
// Two colours that differ in every channel, so no blend of them is either.
constexpr DWORD DARK = 0xFF1040C0u;
constexpr DWORD LIGHT = 0xFFF0C020u;

// A plain copy, as a post effect's "RenderPost" technique writes it.
const char* const COPY_SOURCE = R"(define LAN_CLIP_PLANES 1
param texture g_Textur_SRC
sampler g_Textur_SRC MINFILTER = LINEAR
sampler g_Textur_SRC MAGFILTER = LINEAR
sampler g_Textur_SRC ADDRESSU = CLAMP
sampler g_Textur_SRC ADDRESSV = CLAMP
code VS
layout(location = 0) in vec4 a_Position;
layout(location = 2) in vec2 a_TexCoord0;
out vec2 v_TexCoord;
void main()
{
    v_TexCoord = a_TexCoord0;
    gl_Position = lan_d3dScreen(a_Position);
}
end
code PS
in vec2 v_TexCoord;
out vec4 o_Colour;
void main() { o_Colour = texture(g_Textur_SRC, v_TexCoord); }
end
technique RenderPost
  pass
    vertex VS
    fragment PS
    state ZENABLE = FALSE
  end
end
)";

class DeviceEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        setEffectCacheEnabled(false);
        ASSERT_TRUE(startDeviceInterface(WIDTH, HEIGHT, 1024, 768, {{WIDTH, HEIGHT, 60, 22}, {1024, 768, 60, 22}}));
    }
};

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new DeviceEnvironment);

DWORD checker(UINT x, UINT y) { return (x + y) % 2 ? LIGHT : DARK; }

std::string hex(DWORD value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", unsigned(value));
    return text;
}

// The first pixel that differs from the checkerboard, as text; empty when none does.
std::string firstDifference(const std::vector<DWORD>& pixels, UINT width, UINT height)
{
    if (width != WIDTH || height != HEIGHT || pixels.size() != size_t(WIDTH) * HEIGHT)
        return "target of " + std::to_string(width) + " x " + std::to_string(height);
    for (UINT y = 0; y < HEIGHT; ++y)
        for (UINT x = 0; x < WIDTH; ++x) {
            const DWORD pixel = pixels[size_t(y) * WIDTH + x] | 0xFF000000u; // the back buffer has no alpha
            if (pixel != checker(x, y))
                return "pixel " + std::to_string(x) + ", " + std::to_string(y) + " is " + hex(pixel) + ", not " +
                       hex(checker(x, y));
        }
    return std::string();
}

// A target texture of the test's size with its framebuffer.
struct Target {
    std::unique_ptr<GLTexture> texture;
    std::unique_ptr<GLRenderTarget> target;
};

class EffectScreenQuadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dev = D3DInterface::getInstance()->getDevice();
        ASSERT_NE(dev, nullptr);
        ASSERT_TRUE(effect.loadFromSource(COPY_SOURCE, L"data\\FX\\ScreenQuad.fx"));
        ASSERT_TRUE(effect.setTechnique(L"RenderPost"));
        source = makeChecker();
        ASSERT_TRUE(source);

        // The chain's quad: x, y, z, rhw, then two texture-coordinate pairs.
        const float w = float(WIDTH), h = float(HEIGHT);
        const float quad[4][8] = {
            {-0.5f, -0.5f, 1, 1, 0, 0, 0, 0},
            {w - 0.5f, -0.5f, 1, 1, 1, 0, 1, 0},
            {-0.5f, h - 0.5f, 1, 1, 0, 1, 0, 1},
            {w - 0.5f, h - 0.5f, 1, 1, 1, 1, 1, 1},
        };
        ASSERT_EQ(dev->CreateVertexBuffer(sizeof quad, D3DUSAGE_DYNAMIC, 0, quadBuffer), D3D_OK);
        void* data = nullptr;
        ASSERT_EQ(quadBuffer->Lock(0, 0, &data, D3DLOCK_DISCARD), D3D_OK);
        std::memcpy(data, quad, sizeof quad);
        ASSERT_EQ(quadBuffer->Unlock(), D3D_OK);
    }

    void TearDown() override
    {
        if (dev) {
            dev->SetRenderTarget(nullptr);
            dev->SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
            dev->SetStreamSource(0, nullptr, 0, 0);
            for (DWORD stage = 0; stage < 4; ++stage)
                dev->SetTexture(stage, nullptr);
        }
    }

    static std::unique_ptr<GLTexture> makeChecker()
    {
        std::string error;
        auto texture = GLTexture::create(WIDTH, HEIGHT, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &error);
        D3DLOCKED_RECT locked{};
        if (!texture || texture->LockRect(0, &locked, nullptr, 0) != D3D_OK) {
            ADD_FAILURE() << "no checkerboard: " << error;
            return nullptr;
        }
        for (UINT y = 0; y < HEIGHT; ++y)
            for (UINT x = 0; x < WIDTH; ++x) {
                const DWORD texel = checker(x, y);
                std::memcpy(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch + x * 4, &texel, 4);
            }
        EXPECT_EQ(texture->UnlockRect(0), D3D_OK);
        return texture;
    }

    static Target makeTarget()
    {
        Target made;
        std::string error;
        made.texture = GLTexture::create(WIDTH, HEIGHT, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &error);
        if (made.texture)
            made.target = GLRenderTarget::create(*made.texture, false, D3DFMT_D24S8, &error);
        EXPECT_TRUE(made.target) << error;
        return made;
    }

    // Draws `from` through the quad into the current target, as one post effect does.
    void copy(GLTexture& from)
    {
        ASSERT_TRUE(effect.setTexture("g_Textur_SRC", &from));
        dev->clear(0xFF000000u);
        ASSERT_EQ(dev->SetStreamSource(0, quadBuffer.get(), 0, 32), D3D_OK);
        ASSERT_EQ(dev->SetFVF(D3DFVF_XYZRHW | D3DFVF_TEX2), D3D_OK);
        unsigned passes = 0;
        ASSERT_TRUE(effect.begin(&passes));
        for (unsigned i = 0; i < passes; ++i) {
            ASSERT_TRUE(effect.beginPass(i));
            EXPECT_EQ(dev->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
            effect.endPass();
        }
        effect.end();
    }

    // The current target against the checkerboard: empty when equal.
    std::string compareTarget()
    {
        std::vector<DWORD> pixels;
        UINT width = 0, height = 0;
        if (!dev->readPixels(pixels, width, height))
            return "nothing read";
        return firstDifference(pixels, width, height);
    }

    D3DDevice* dev = nullptr;
    Effect effect;
    std::unique_ptr<GLTexture> source;
    std::unique_ptr<D3DVertexBuffer> quadBuffer;
};

} // namespace

TEST_F(EffectScreenQuadTest, CheckerboardCopiesUnchangedToTheBackBufferAndToATextureTarget)
{
    // Back buffer: y as it is.
    dev->SetRenderTarget(nullptr);
    copy(*source);
    EXPECT_EQ(compareTarget(), "") << "back buffer";

    // Texture target: the device turns the image round; rows must still land where they were.
    Target target = makeTarget();
    ASSERT_TRUE(target.target);
    ASSERT_EQ(dev->SetRenderTarget(target.target.get()), D3D_OK);
    copy(*source);
    EXPECT_EQ(compareTarget(), "") << "texture target";
}

TEST_F(EffectScreenQuadTest, SixCopiesBackAndForthBetweenTargetsKeepEveryTexel)
{
    // As a chain of six copy effects draws: each reads what the one before drew. Any sub-pixel
    // error would add up to a blur, any row or column slip would shift the board.
    Target pair[2] = {makeTarget(), makeTarget()};
    ASSERT_TRUE(pair[0].target && pair[1].target);
    GLTexture* from = source.get();
    for (int step = 0; step < 6; ++step) {
        Target& to = pair[step % 2];
        ASSERT_EQ(dev->SetRenderTarget(to.target.get()), D3D_OK);
        copy(*from);
        from = to.texture.get();
    }
    EXPECT_EQ(compareTarget(), "") << "after six copies";
    dev->SetRenderTarget(nullptr);
    copy(*from);
    EXPECT_EQ(compareTarget(), "") << "shown on the back buffer";
}

TEST_F(EffectScreenQuadTest, UserClipPlanesDoNotCutScreenSpaceQuads)
{
    // A plane that would cut every clip-space vertex away, left in force by an earlier pass.
    const float everything[4] = {0.f, 0.f, 0.f, -1.f};
    ASSERT_EQ(dev->SetClipPlane(0, everything), D3D_OK);
    dev->SetRenderState(D3DRS_CLIPPING, TRUE);
    dev->SetRenderState(D3DRS_CLIPPLANEENABLE, 1);
    Target target = makeTarget();
    ASSERT_TRUE(target.target);
    ASSERT_EQ(dev->SetRenderTarget(target.target.get()), D3D_OK);
    copy(*source);
    EXPECT_EQ(compareTarget(), "");
}
