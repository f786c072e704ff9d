// Tests of drawing into textures through D3DRenderToSurface as the 3D passes do: the mip chain
// of D3DUSAGE_AUTOGENMIPMAP targets rebuilt when a scene ends, culling of front faces drawn with
// a camera into targets and with a mirrored view, and which way up a target is sampled with
// projected texture coordinates. Real pixels on SDL's offscreen driver.

#define QUINDLE_TEST_COMPILES_SHADERS
#include "tests/platform/OffscreenTestSupport.h"
#include "tests/engine/devices/GLDeviceTestSupport.h"

#include "engine/core/Text.h"
#include "engine/devices/D3DRenderToSurface.h"

#include <cstring>

namespace {

using DeviceTest::device;
using DeviceTest::drawTriangles;
using DeviceTest::hex;
using DeviceTest::readTarget;
using DeviceTest::Vertex;
using Lanthorn::D3DDevice;
using Lanthorn::D3DRenderToSurface;
using Lanthorn::GLTexture;

constexpr DWORD kBlack = 0xFF000000u;
constexpr DWORD kRed = 0xFFFF0000u;
constexpr DWORD kGreen = 0xFF00FF00u;

class RenderToSurfaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dev = device();
        ASSERT_NE(dev, nullptr);
        dev->SetRenderTarget(nullptr);
        ASSERT_EQ(dev->reset(dev->getPresentParameters()), D3D_OK);
        dev->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        dev->clear(kBlack);
    }

    void TearDown() override
    {
        if (dev)
            dev->SetRenderTarget(nullptr);
    }

    D3DDevice* dev = nullptr;
};

// A camera at (0, 0, -5) looking at the origin, y up: view x projection.
D3DXMATRIX cameraViewProjection(float aspect, const D3DXMATRIX* mirror = nullptr)
{
    D3DXMATRIX view, projection, result;
    const D3DXVECTOR3 eye(0, 0, -5), at(0, 0, 0), up(0, 1, 0);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    if (mirror)
        D3DXMatrixMultiply(&view, mirror, &view);  // the world mirrored first, as reflectView does
    D3DXMatrixPerspectiveFovLH(&projection, D3DX_PI / 3, aspect, 1.0f, 100.0f);
    D3DXMatrixMultiply(&result, &view, &projection);
    return result;
}

// A level of a texture as GL holds it, four floats a texel (red, green, blue, alpha), row 0
// at the top.
std::vector<float> glLevel(GLTexture& texture, int level, UINT& width)
{
    GLint w = 0, h = 0;
    glBindTexture(GL_TEXTURE_2D, texture.getGLName());
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &h);
    std::vector<float> texels(size_t(w) * size_t(h) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_FLOAT, texels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    width = UINT(w);
    return texels;
}

// [SECTION] Mip chains

TEST_F(RenderToSurfaceTest, EndingASceneRebuildsTheMipChainOfAnAutoGenTarget)
{
    // The formats of the shadow map (R32F) and of the reflection and water maps (X8R8G8B8).
    struct Case {
        D3DFORMAT format;
        int channels;     // compared: red only for R32F
        float tolerance;  // one step of the stored value, for rounding of the mean
    };
    const Case cases[] = {{D3DFMT_R32F, 1, 1e-6f}, {D3DFMT_X8R8G8B8, 3, 1.0f / 255.0f + 1e-6f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(Lanthorn::toNarrow(Lanthorn::formatToName(c.format)));
        std::unique_ptr<GLTexture> texture = GLTexture::create(
            8, 8, 0, D3DUSAGE_RENDERTARGET | D3DUSAGE_AUTOGENMIPMAP, c.format, D3DPOOL_DEFAULT);
        ASSERT_TRUE(texture);
        ASSERT_TRUE(texture->hasMipmaps());
        D3DRenderToSurface helper(*dev, 8, 8, c.format, true);
        // Two scenes with different pictures: the chain follows each.
        for (DWORD round = 0; round < 2; ++round) {
            ASSERT_EQ(helper.BeginScene(texture.get(), nullptr), D3D_OK);
            dev->clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 1.0f, 0);
            std::vector<Vertex> pattern;
            for (DWORD y = 0; y < 8; ++y) {
                for (DWORD x = 0; x < 8; ++x) {
                    const DWORD red = (x * 37 + y * 91 + round * 53) & 0xFF;
                    const DWORD green = (x * 13 + y * 29 + round * 101) & 0xFF;
                    const DWORD blue = (x * 71 + y * 5) & 0xFF;
                    const DWORD colour = 0xFF000000u | (red << 16) | (green << 8) | blue;
                    std::vector<Vertex> texel =
                        DeviceTest::quad(float(x), float(y), float(x + 1), float(y + 1), colour);
                    pattern.insert(pattern.end(), texel.begin(), texel.end());
                }
            }
            drawTriangles(*dev, pattern);
            ASSERT_EQ(helper.EndScene(), D3D_OK);

            UINT width0 = 0, width1 = 0;
            const std::vector<float> level0 = glLevel(*texture, 0, width0);
            const std::vector<float> level1 = glLevel(*texture, 1, width1);
            ASSERT_EQ(width0, 8u);
            ASSERT_EQ(width1, 4u);
            EXPECT_NEAR(level0[(3 * 8 + 2) * 4], float((2 * 37 + 3 * 91 + round * 53) & 0xFF) / 255.0f, c.tolerance)
                << "level 0 holds the picture drawn";
            for (UINT y = 0; y < 4; ++y) {
                for (UINT x = 0; x < 4; ++x) {
                    for (int channel = 0; channel < c.channels; ++channel) {
                        auto at = [&](UINT px, UINT py) { return level0[(py * 8 + px) * 4 + UINT(channel)]; };
                        const float mean =
                            (at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) + at(2 * x + 1, 2 * y + 1)) /
                            4.0f;
                        EXPECT_NEAR(level1[(y * 4 + x) * 4 + UINT(channel)], mean, c.tolerance)
                            << "round " << round << ", texel " << x << "," << y << ", channel " << channel;
                    }
                }
            }
        }
    }
}

// [SECTION] Culling and orientation

TEST_F(RenderToSurfaceTest, FrontFacesSurviveInTargetsAndMirroredViewsNeedTheCullModeToggled)
{
    std::unique_ptr<GLTexture> texture =
        GLTexture::create(16, 16, 0, D3DUSAGE_RENDERTARGET | D3DUSAGE_AUTOGENMIPMAP, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT);
    ASSERT_TRUE(texture);
    D3DRenderToSurface helper(*dev, 16, 16, D3DFMT_X8R8G8B8, true);
    D3DXMATRIX mirror;
    const D3DXPLANE mirrorPlane(1, 0, 0, 0);  // the plane x = 0
    D3DXMatrixReflect(&mirror, &mirrorPlane);
    // Clockwise as the camera sees it: Direct3D's front face under the default D3DCULL_CCW.
    const std::vector<Vertex> triangle = {
        {-1, -1, 0, kRed, 0, 0}, {0, 1, 0, kRed, 0, 0}, {1, -1, 0, kRed, 0, 0}};

    for (bool intoTexture : {false, true}) {
        for (bool mirrored : {false, true}) {
            // D3DInterface::toggleCullMode turns the default D3DCULL_CCW into D3DCULL_CW.
            for (bool toggled : {false, true}) {
                if (intoTexture) {
                    ASSERT_EQ(helper.BeginScene(texture.get(), nullptr), D3D_OK);
                }
                dev->clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 1.0f, 0);
                dev->SetRenderState(D3DRS_CULLMODE, toggled ? D3DCULL_CW : D3DCULL_CCW);
                const float aspect = float(dev->getTargetWidth()) / float(dev->getTargetHeight());
                const D3DXMATRIX viewProjection = cameraViewProjection(aspect, mirrored ? &mirror : nullptr);
                drawTriangles(*dev, triangle, nullptr, &viewProjection);
                const DeviceTest::Pixels pixels = readTarget(*dev);
                const bool drawn = pixels.at(pixels.width / 2, pixels.height / 2) == kRed;
                if (intoTexture) {
                    ASSERT_EQ(helper.EndScene(), D3D_OK);
                }
                EXPECT_EQ(drawn, mirrored == toggled) << (intoTexture ? "into a texture" : "on the screen")
                                                      << (mirrored ? ", mirrored view" : ", plain view")
                                                      << (toggled ? ", cull mode toggled" : ", default cull mode");
            }
        }
    }
    dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
}

TEST_F(RenderToSurfaceTest, ATargetIsSampledWithVZeroAtTheTopOfWhatTheCameraSaw)
{
    std::unique_ptr<GLTexture> texture =
        GLTexture::create(16, 16, 0, D3DUSAGE_RENDERTARGET | D3DUSAGE_AUTOGENMIPMAP, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT);
    ASSERT_TRUE(texture);
    D3DRenderToSurface helper(*dev, 16, 16, D3DFMT_X8R8G8B8, true);
    const D3DXMATRIX viewProjection = cameraViewProjection(1.0f);

    // The world above y = 0 red, below green, filling the camera's view.
    ASSERT_EQ(helper.BeginScene(texture.get(), nullptr), D3D_OK);
    dev->clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 1.0f, 0);
    std::vector<Vertex> scene = DeviceTest::quad(-10, 10, 10, 0, kRed, 0);
    const std::vector<Vertex> lower = DeviceTest::quad(-10, 0, 10, -10, kGreen, 0);
    scene.insert(scene.end(), lower.begin(), lower.end());
    drawTriangles(*dev, scene, nullptr, &viewProjection);
    ASSERT_EQ(helper.EndScene(), D3D_OK);

    ASSERT_TRUE(texture->readBack(0));
    auto texel = [&](UINT x, UINT y) {
        DWORD value = 0;
        std::memcpy(&value, texture->getLevelData(0).data() + (size_t(y) * 16 + x) * 4, 4);
        return value;
    };
    EXPECT_EQ(hex(texel(8, 0)), hex(kRed)) << "row 0 is the top of the picture";
    EXPECT_EQ(hex(texel(8, 15)), hex(kGreen));

    // Projected texture coordinates of a world point, as the shadow and water effects form
    // them: u = x / w * 0.5 + 0.5, v = 0.5 - y / w * 0.5. They find what the camera saw there.
    struct Probe {
        D3DXVECTOR4 world;
        DWORD expected;
    };
    const Probe probes[] = {{D3DXVECTOR4(0.5f, 1.0f, 0, 1), kRed}, {D3DXVECTOR4(-0.5f, -1.0f, 0, 1), kGreen}};
    for (const Probe& probe : probes) {
        D3DXVECTOR4 clip;
        D3DXVec4Transform(&clip, &probe.world, &viewProjection);
        const float u = clip.x / clip.w * 0.5f + 0.5f;
        const float v = 0.5f - clip.y / clip.w * 0.5f;
        std::vector<Vertex> spot = DeviceTest::quad(0, 0, 4, 4, 0xFFFFFFFFu);
        for (Vertex& corner : spot) {
            corner.u = u;
            corner.v = v;
        }
        dev->clear(D3DCLEAR_TARGET, kBlack, 1.0f, 0);
        drawTriangles(*dev, spot, texture.get());
        EXPECT_EQ(hex(readTarget(*dev).at(1, 1)), hex(probe.expected)) << "world y " << probe.world.y << ", v " << v;
    }
}

} // namespace
