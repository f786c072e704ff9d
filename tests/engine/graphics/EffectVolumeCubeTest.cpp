// Tests of volume and cube texture parameters of effects drawn through the device (SDL's
// offscreen driver), as the game draws: the effect binds its textures with the device's
// SetTexture and its sampler states go to the device's shadow table. A 2D texture shares the
// program, so each kind must get its own texture unit.

#define QUINDLE_TEST_COMPILES_SHADERS
#include "tests/platform/OffscreenTestSupport.h"
#include "tests/engine/devices/DeviceInterfaceTestSupport.h"

#include "engine/devices/D3DDevice.h"
#include "engine/devices/D3DInterface.h"
#include "engine/graphics/Effect.h"
#include "engine/graphics/EffectCache.h"
#include "tests/engine/graphics/EffectTextureKinds.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

using namespace Lanthorn;

namespace {

// g_Kind picks what the whole target shows: 0 the 2D texture, 1 the volume at g_Coord, 2 the
// cube along g_Coord.
const char* const SOURCE = R"(
param texture g_Flat : DIFFUSE
param texture3D g_Volume : VOLUME
param textureCUBE g_Cube : ENVIRONMENT
param int g_Kind = 0
param float3 g_Coord = 0 0 0
code VS
const vec2 corners[6] = vec2[6](vec2(-1,-1), vec2(1,-1), vec2(1,1), vec2(-1,-1), vec2(1,1), vec2(-1,1));
void main() { gl_Position = vec4(corners[gl_VertexID], 0.0, 1.0); }
end
code PS
out vec4 o_Colour;
void main()
{
    if (g_Kind == 0)
        o_Colour = texture(g_Flat, vec2(0.5));
    else if (g_Kind == 1)
        o_Colour = texture(g_Volume, g_Coord);
    else
        o_Colour = texture(g_Cube, g_Coord);
}
end
technique T
  pass
    vertex VS
    fragment PS
    state ZENABLE = FALSE
    state CULLMODE = NONE
    sampler g_Volume MINFILTER = POINT
    sampler g_Volume MAGFILTER = POINT
    sampler g_Volume ADDRESSW = CLAMP
    sampler g_Cube MINFILTER = POINT
    sampler g_Cube MAGFILTER = POINT
  end
end
)";

class DeviceEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        setEffectCacheEnabled(false);
        ASSERT_TRUE(startDeviceInterface(64, 64, 1024, 768, {{64, 64, 60, 22}, {1024, 768, 60, 22}}));
    }
};

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new DeviceEnvironment);

std::string hex(DWORD value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%06X", unsigned(value & 0xFFFFFFu));
    return text;
}

class EffectVolumeCubeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dev = D3DInterface::getInstance()->getDevice();
        ASSERT_NE(dev, nullptr);
        ASSERT_TRUE(effect.loadFromSource(SOURCE, L"data\\FX\\VolumeCube.fx"));
        ASSERT_TRUE(effect.setTechnique(L"T"));
        glGenVertexArrays(1, &vao);
    }

    void TearDown() override { glDeleteVertexArrays(1, &vao); }

    // Draws the effect over the whole back buffer and returns the colour of one pixel.
    DWORD drawAndRead()
    {
        dev->clear(0xFF000000u);
        unsigned passes = 0;
        EXPECT_TRUE(effect.begin(&passes));
        for (unsigned i = 0; i < passes; ++i) {
            EXPECT_TRUE(effect.beginPass(i));
            glBindVertexArray(vao);
            glDrawArrays(GL_TRIANGLES, 0, 6);
            effect.endPass();
        }
        effect.end();
        std::vector<DWORD> pixels;
        UINT width = 0, height = 0;
        EXPECT_TRUE(dev->readPixels(pixels, width, height));
        return pixels.empty() ? 0 : pixels[std::size_t(height / 2) * width + width / 2];
    }

    D3DDevice* dev = nullptr;
    Effect effect;
    GLuint vao = 0;
};

} // namespace

TEST_F(EffectVolumeCubeTest, DeviceBindsEachKindOnItsOwnUnit)
{
    using namespace EffectTextureKinds;
    auto volume = makeVolume();
    auto cube = makeCube();
    auto flat = makeFlat();
    ASSERT_TRUE(volume && cube && flat);

    ASSERT_TRUE(effect.setTexture("DIFFUSE", flat.get()));
    ASSERT_TRUE(effect.setTexture("VOLUME", volume.get()));
    ASSERT_TRUE(effect.setTexture("ENVIRONMENT", cube.get()));

    effect.setInt("g_Kind", 0);
    EXPECT_EQ(hex(drawAndRead()), hex(FLAT_COLOUR));

    // The texel at each coordinate; the pass clamps w, so a depth past 1 stays on slice 1.
    struct VolumeCase {
        float u, v, w;
        DWORD expected;
    } volumeCases[] = {
        {0.25f, 0.25f, 0.25f, volumeTexel(0, 0, 0)}, {0.75f, 0.25f, 0.25f, volumeTexel(1, 0, 0)},
        {0.25f, 0.75f, 0.75f, volumeTexel(0, 1, 1)}, {0.75f, 0.75f, 0.75f, volumeTexel(1, 1, 1)},
        {0.25f, 0.25f, 1.25f, volumeTexel(0, 0, 1)},
    };
    effect.setInt("g_Kind", 1);
    for (const VolumeCase& c : volumeCases) {
        effect.setVector("g_Coord", D3DXVECTOR4(c.u, c.v, c.w, 0.f));
        EXPECT_EQ(hex(drawAndRead()), hex(c.expected)) << c.u << "," << c.v << "," << c.w;
    }

    // Along each axis the cube shows that face: +X, -X, +Y, -Y, +Z, -Z.
    effect.setInt("g_Kind", 2);
    for (unsigned face = 0; face < 6; ++face) {
        effect.setVector("g_Coord", D3DXVECTOR4(AXES[face][0], AXES[face][1], AXES[face][2], 0.f));
        EXPECT_EQ(hex(drawAndRead()), hex(FACE_COLOURS[face])) << "face " << face;
    }

    // `end` puts the device's sampler states back.
    for (DWORD stage = 0; stage < 3; ++stage) {
        DWORD address = 0;
        dev->GetSamplerState(stage, D3DSAMP_ADDRESSW, &address);
        EXPECT_EQ(address, DWORD(D3DTADDRESS_WRAP)) << "stage " << stage;
    }
}

// A texture freed while an effect still holds it (its object was deleted) is not bound: the
// next pass samples no texture instead of reading the freed one.
TEST_F(EffectVolumeCubeTest, ATextureFreedWhileSetIsNotBound)
{
    auto flat = EffectTextureKinds::makeFlat();
    ASSERT_TRUE(flat);
    ASSERT_TRUE(effect.setTexture("DIFFUSE", flat.get()));
    effect.setInt("g_Kind", 0);
    EXPECT_EQ(hex(drawAndRead()), hex(EffectTextureKinds::FLAT_COLOUR));

    flat.reset();
    EXPECT_EQ(hex(drawAndRead()), hex(0));
}
