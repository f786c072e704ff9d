// Tests of effects on a real GL context (SDL's offscreen driver): programs drawn into an
// offscreen target and read back, parameters by name and semantic, pass states, the alpha
// test, pools, annotations and renames, parameter descriptions, vector arrays and the walk over
// top-level parameters and their annotations, the "Fehler!" report, techniques built on first use,
// the compiled-effect cache, 2D, volume and cube textures sampled by one program, and user
// clip planes cutting what vertex stages draw.

#include "engine/core/ApplicationInfo.h"
#include "engine/core/File.h"
#include "engine/graphics/Effect.h"
#include "engine/graphics/EffectCache.h"
#include "platform/AtomicFile.h"
#include "platform/FileSystem.h"
#include "platform/GLContext.h"
#include "platform/Window.h"
#include "tests/engine/core/LogCapture.h"
#include "tests/engine/graphics/EffectTextureKinds.h"

#define QUINDLE_TEST_COMPILES_SHADERS
#include "tests/platform/OffscreenTestSupport.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include <sys/stat.h>

using namespace Lanthorn;

namespace {

constexpr int TARGET_SIZE = 8;

// A vertex shader that draws a full-target quad from two triangles without buffers, plus a
// fragment shader that writes g_Colour with g_Green added.
const char* const SOURCE = R"(
param float4 g_Colour = 0 0 0 1
param float g_Green : GREENNESS = 0
param texture g_Tex
code VS
const vec2 corners[6] = vec2[6](vec2(-1,-1), vec2(1,-1), vec2(1,1), vec2(-1,-1), vec2(1,1), vec2(-1,1));
void main() { gl_Position = vec4(corners[gl_VertexID], 0.0, 1.0); }
end
code PS
out vec4 o_Colour;
void main() { o_Colour = g_Colour + vec4(0.0, g_Green, 0.0, 0.0); lan_alphaTest(o_Colour.a); }
end
code TexPS
out vec4 o_Colour;
void main() { o_Colour = texture(g_Tex, gl_FragCoord.xy / 8.0); }
end
technique Plain
  pass
    vertex VS
    fragment PS
  end
end
technique Blend
  @int TEX_COUNT = 3
  pass First
    @float fScaleX = 2.5
    vertex VS
    fragment PS
    state ALPHABLENDENABLE = TRUE
    state SRCBLEND = SRCALPHA
    state DESTBLEND = INVSRCALPHA
  end
end
technique AlphaTest
  pass
    vertex VS
    fragment PS
    state ALPHATESTENABLE = TRUE
    state ALPHAFUNC = GREATER
    state ALPHAREF = 128
  end
end
technique Textured
  pass
    vertex VS
    fragment TexPS
    sampler g_Tex MINFILTER = POINT
    sampler g_Tex MAGFILTER = POINT
  end
end
sampler g_Tex ADDRESSU = CLAMP
sampler g_Tex MINFILTER = LINEAR
)";

class EffectTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        setenv("QUINDLE_NO_DIALOGS", "1", 1);
        s_dataHome = std::filesystem::temp_directory_path() / ("effect_test_" + std::to_string(getpid()));
        std::filesystem::create_directories(s_dataHome);
        setenv("XDG_DATA_HOME", s_dataHome.c_str(), 1);
        ApplicationInfo::resetInstance();
        // Cache files go under this process's own data folder, not the shared working folder.
        ApplicationInfo::getInstance()->setSavePathBase(ApplicationInfo::BASE_USER_DATA);
        std::string error;
        ASSERT_TRUE(startOffscreenVideo(error)) << error;
        s_window = Platform::Window::create(
            L"EffectTest", 0, 0, 64, 64,
            [](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
                return Platform::defWindowProc(hwnd, message, wParam, lParam);
            },
            &error);
        ASSERT_NE(s_window, nullptr) << error;
        s_context = Platform::GLContext::create(s_window->handle(), &error).release();
        ASSERT_NE(s_context, nullptr) << error;

        glGenFramebuffers(1, &s_framebuffer);
        glGenTextures(1, &s_target);
        glBindTexture(GL_TEXTURE_2D, s_target);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, TARGET_SIZE, TARGET_SIZE, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glBindFramebuffer(GL_FRAMEBUFFER, s_framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, s_target, 0);
        ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
        glViewport(0, 0, TARGET_SIZE, TARGET_SIZE);
        glGenVertexArrays(1, &s_vao);
        glBindVertexArray(s_vao);
    }

    static void TearDownTestSuite()
    {
        glDeleteVertexArrays(1, &s_vao);
        glDeleteTextures(1, &s_target);
        glDeleteFramebuffers(1, &s_framebuffer);
        delete s_context;
        s_context = nullptr;
        if (s_window)
            Platform::destroyWindow(s_window->handle());
        std::error_code ignored;
        std::filesystem::remove_all(s_dataHome, ignored);
    }

    void SetUp() override
    {
        setEffectCacheEnabled(true);
        setEffectCacheWriteEnabled(true);
        setEffectCacheDriverIdOverride("");
        std::error_code ignored;
        std::filesystem::remove_all(s_dataHome / "quindle", ignored);
    }

    // Clears the target to a colour (0..255 each).
    static void clear(int r, int g, int b, int a = 255)
    {
        glClearColor(r / 255.f, g / 255.f, b / 255.f, a / 255.f);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    // Draws the current technique's every pass over the whole target.
    static void draw(Effect& effect)
    {
        unsigned passes = 0;
        ASSERT_TRUE(effect.begin(&passes));
        for (unsigned i = 0; i < passes; ++i) {
            ASSERT_TRUE(effect.beginPass(i));
            glDrawArrays(GL_TRIANGLES, 0, 6);
            effect.endPass();
        }
        effect.end();
    }

    static std::array<int, 4> pixel(int x, int y)
    {
        unsigned char rgba[4] = {};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return {rgba[0], rgba[1], rgba[2], rgba[3]};
    }

    // The technique of that name built (or found built); whether it came from the cache.
    static bool builtFromCache(Effect& effect, const wchar_t* technique)
    {
        EXPECT_TRUE(effect.validateTechnique(effect.getTechniqueByName(technique))) << toNarrow(technique);
        return effect.isTechniqueFromCache(effect.getTechniqueByName(technique));
    }

    static inline std::filesystem::path s_dataHome;
    static inline Platform::Window* s_window = nullptr;
    static inline Platform::GLContext* s_context = nullptr;
    static inline GLuint s_framebuffer = 0, s_target = 0, s_vao = 0;
};

} // namespace

TEST_F(EffectTest, DrawsWithParametersSetByNameAndBySemantic)
{
    Effect effect;
    ASSERT_TRUE(effect.loadFromSource(SOURCE, L"data\\FX\\Test.fx"));
    ASSERT_TRUE(effect.setTechnique(L"Plain"));
    EXPECT_TRUE(effect.setVector("g_Colour", D3DXVECTOR4(1.f, 0.f, 0.5f, 1.f)));
    EXPECT_TRUE(effect.setFloat("GREENNESS", 0.25f)); // found by its semantic
    EXPECT_FALSE(effect.setFloat("g_Nothing", 1.f));
    EXPECT_FALSE(effect.setFloat("g_Tex", 1.f)); // a texture takes no numbers
    clear(0, 0, 0);
    draw(effect);
    EXPECT_EQ(pixel(3, 3), (std::array<int, 4>{255, 64, 128, 255}));

    // A change inside a pass reaches the program with commitChanges.
    unsigned passes = 0;
    ASSERT_TRUE(effect.begin(&passes));
    ASSERT_TRUE(effect.beginPass(0));
    effect.setVector(effect.getParameter(L"g_Colour"), D3DXVECTOR4(0.f, 0.f, 1.f, 1.f));
    effect.setFloat(effect.getParameterBySemantic("greenness"), 0.f);
    EXPECT_TRUE(effect.commitChanges());
    glDrawArrays(GL_TRIANGLES, 0, 6);
    effect.endPass();
    effect.end();
    EXPECT_EQ(pixel(0, 7), (std::array<int, 4>{0, 0, 255, 255}));
}

TEST_F(EffectTest, PassStatesApplyAndEndPutsThemBack)
{
    Effect effect;
    ASSERT_TRUE(effect.loadFromSource(SOURCE, L"data\\FX\\Test.fx"));
    ASSERT_TRUE(effect.setTechnique(L"Blend"));
    effect.setVector("g_Colour", D3DXVECTOR4(1.f, 0.f, 0.f, 0.5f));
    struct Case {
        float alpha;
        std::array<int, 4> expected;
    } cases[] = {{0.f, {0, 0, 255, 255}}, {0.5f, {128, 0, 127, 255}}, {1.f, {255, 0, 0, 255}}};
    for (const Case& c : cases) {
        effect.setVector("g_Colour", D3DXVECTOR4(1.f, 0.f, 0.f, c.alpha));
        clear(0, 0, 255);
        draw(effect);
        std::array<int, 4> got = pixel(4, 4);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(got[i], c.expected[i], 1) << "alpha " << c.alpha << " channel " << i;
        // end puts the blend switch back (GL gets it before the next draw)
        EXPECT_EQ(Effect::getStateTarget().getRenderState(D3DRS_ALPHABLENDENABLE), 0u);
        EXPECT_EQ(Effect::getStateTarget().getRenderState(D3DRS_SRCBLEND), DWORD(D3DBLEND_ONE));
    }
}

TEST_F(EffectTest, AlphaTestStateReachesTheShader)
{
    Effect effect;
    ASSERT_TRUE(effect.loadFromSource(SOURCE, L"data\\FX\\Test.fx"));
    ASSERT_TRUE(effect.setTechnique(L"AlphaTest"));
    // Alpha 0.4 (102) is not greater than 128: discarded. 0.6 (153) passes.
    effect.setVector("g_Colour", D3DXVECTOR4(0.f, 1.f, 0.f, 0.4f));
    clear(10, 20, 30);
    draw(effect);
    EXPECT_EQ(pixel(1, 1), (std::array<int, 4>{10, 20, 30, 255}));
    effect.setVector("g_Colour", D3DXVECTOR4(0.f, 1.f, 0.f, 0.6f));
    draw(effect);
    EXPECT_EQ(pixel(1, 1), (std::array<int, 4>{0, 255, 0, 153}));
    // Without the state, the same shader keeps everything.
    ASSERT_TRUE(effect.setTechnique(L"Plain"));
    effect.setVector("g_Colour", D3DXVECTOR4(1.f, 0.f, 0.f, 0.1f));
    draw(effect);
    EXPECT_EQ(pixel(1, 1)[0], 255);
}

TEST_F(EffectTest, TexturesAreSampledWithThePassSamplerStates)
{
    Effect effect;
    ASSERT_TRUE(effect.loadFromSource(SOURCE, L"data\\FX\\Test.fx"));
    ASSERT_TRUE(effect.setTechnique(L"Textured"));
    // A 2x2 texture: each quarter of the target shows one texel, point-sampled.
    const unsigned char texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    ASSERT_TRUE(effect.setGLTexture("g_Tex", texture));
    clear(0, 0, 0);
    draw(effect);
    EXPECT_EQ(pixel(0, 0), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(pixel(7, 0), (std::array<int, 4>{0, 255, 0, 255}));
    EXPECT_EQ(pixel(0, 7), (std::array<int, 4>{0, 0, 255, 255}));
    EXPECT_EQ(pixel(7, 7), (std::array<int, 4>{255, 255, 255, 255}));
    glDeleteTextures(1, &texture);
}

// An effect with a 2D, a volume (shared through a pool) and a cube texture in one program.
// g_Kind picks what the pass shows: 0 the 2D texture at the pixel, 1 the volume at the pixel
// and depth g_W, 2 the cube along g_Dir.
const char* const VOLUME_CUBE_SOURCE = R"(
param texture g_Flat
shared texture3D g_Volume : VOLUME
param textureCUBE g_Cube : ENVIRONMENT
param int g_Kind = 0
param float g_W = 0
param float3 g_Dir = 1 0 0
code VS
const vec2 corners[6] = vec2[6](vec2(-1,-1), vec2(1,-1), vec2(1,1), vec2(-1,-1), vec2(1,1), vec2(-1,1));
void main() { gl_Position = vec4(corners[gl_VertexID], 0.0, 1.0); }
end
code PS
out vec4 o_Colour;
void main()
{
    vec2 uv = gl_FragCoord.xy / 8.0;
    if (g_Kind == 0)
        o_Colour = texture(g_Flat, uv);
    else if (g_Kind == 1)
        o_Colour = texture(g_Volume, vec3(uv, g_W));
    else
        o_Colour = texture(g_Cube, g_Dir);
}
end
technique T
  pass
    vertex VS
    fragment PS
    sampler g_Volume ADDRESSW = CLAMP
    sampler g_Cube MAGFILTER = POINT
  end
end
)";

// A texel value 0xAARRGGBB as the RGBA bytes read back.
std::array<int, 4> rgba(DWORD argb)
{
    return {int(argb >> 16 & 0xFF), int(argb >> 8 & 0xFF), int(argb & 0xFF), int(argb >> 24)};
}

TEST_F(EffectTest, VolumeAndCubeTexturesAreSampledThroughTheirParameters)
{
    using namespace EffectTextureKinds;
    EffectPool pool;
    Effect writer, effect;
    ASSERT_TRUE(writer.loadFromSource(VOLUME_CUBE_SOURCE, L"data\\FX\\VolumeCubeA.fx", &pool));
    ASSERT_TRUE(effect.loadFromSource(VOLUME_CUBE_SOURCE, L"data\\FX\\VolumeCubeB.fx", &pool));
    ASSERT_TRUE(effect.setTechnique(L"T"));

    auto volume = makeVolume();
    auto cube = makeCube();
    auto flat = makeFlat();
    ASSERT_TRUE(volume && cube && flat);

    // Each parameter takes only a texture of its own kind; none is always allowed.
    EXPECT_FALSE(effect.setTexture("g_Cube", volume.get()));
    EXPECT_FALSE(effect.setTexture("g_Flat", cube.get()));
    EXPECT_FALSE(effect.setTexture("VOLUME", flat.get()));
    EXPECT_FALSE(effect.setFloat("g_Volume", 1.f)); // no numbers either
    EXPECT_TRUE(effect.setTexture("g_Cube", nullptr));
    // Set by name, by semantic, and the volume through the other effect of the pool.
    ASSERT_TRUE(effect.setTexture("g_Flat", flat.get()));
    ASSERT_TRUE(effect.setTexture("ENVIRONMENT", cube.get()));
    ASSERT_TRUE(writer.setTexture("g_Volume", volume.get()));

    effect.setInt("g_Kind", 0);
    clear(0, 0, 0);
    draw(effect);
    EXPECT_EQ(pixel(5, 2), rgba(FLAT_COLOUR));

    // Each quarter of the target shows one texel of a slice; the pass clamps w, so a depth
    // past 1 stays on the last slice.
    effect.setInt("g_Kind", 1);
    struct VolumeCase {
        float w;
        unsigned slice;
    } volumeCases[] = {{0.25f, 0}, {0.75f, 1}, {1.25f, 1}};
    for (const VolumeCase& c : volumeCases) {
        effect.setFloat("g_W", c.w);
        clear(0, 0, 0);
        draw(effect);
        EXPECT_EQ(pixel(0, 0), rgba(volumeTexel(0, 0, c.slice))) << "w " << c.w;
        EXPECT_EQ(pixel(7, 0), rgba(volumeTexel(1, 0, c.slice))) << "w " << c.w;
        EXPECT_EQ(pixel(0, 7), rgba(volumeTexel(0, 1, c.slice))) << "w " << c.w;
        EXPECT_EQ(pixel(7, 7), rgba(volumeTexel(1, 1, c.slice))) << "w " << c.w;
    }

    // Along each axis the cube shows that face: +X, -X, +Y, -Y, +Z, -Z.
    effect.setInt("g_Kind", 2);
    for (unsigned face = 0; face < 6; ++face) {
        effect.setVector("g_Dir", D3DXVECTOR4(AXES[face][0], AXES[face][1], AXES[face][2], 0.f));
        clear(0, 0, 0);
        draw(effect);
        EXPECT_EQ(pixel(3, 3), rgba(FACE_COLOURS[face])) << "face " << face;
    }

    // A plain GL name on a volume parameter binds as a volume, replacing the volume object
    // bound before on that unit.
    const unsigned char plainTexel[4] = {9, 99, 199, 255};
    GLuint plain = 0;
    glGenTextures(1, &plain);
    glBindTexture(GL_TEXTURE_3D, plain);
    glTexImage3D(GL_TEXTURE_3D, 0, GL_RGBA8, 1, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, plainTexel);
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAX_LEVEL, 0);
    glBindTexture(GL_TEXTURE_3D, 0);
    ASSERT_TRUE(effect.setGLTexture("g_Volume", plain));
    effect.setInt("g_Kind", 1);
    clear(0, 0, 0);
    draw(effect);
    EXPECT_EQ(pixel(2, 5), (std::array<int, 4>{9, 99, 199, 255}));
    EXPECT_TRUE(effect.setGLTexture("g_Volume", 0));
    draw(effect); // leaves no dangling name bound
    glDeleteTextures(1, &plain);
}

TEST_F(EffectTest, TablesAnnotationsAndRenames)
{
    Effect effect;
    ASSERT_TRUE(effect.loadFromSource(SOURCE, L"data\\FX\\Test.fx"));
    EXPECT_EQ(effect.getTechniqueCount(), 4u);
    EXPECT_EQ(effect.getTechnique(1), effect.getTechniqueByName(L"Blend"));
    EXPECT_EQ(effect.getTechnique(4), 0u);
    EffectHandle blend = effect.getTechniqueByName(L"Blend");
    ASSERT_TRUE(effect.getAnnotation(blend, "TEX_COUNT"));
    EXPECT_EQ(effect.getAnnotation(blend, "TEX_COUNT")->intValue, 3);
    ASSERT_TRUE(effect.getPassAnnotation(blend, 0, "fScaleX"));
    EXPECT_FLOAT_EQ(effect.getPassAnnotation(blend, 0, "fScaleX")->floatValue, 2.5f);
    EXPECT_EQ(effect.getPassAnnotation(blend, 1, "fScaleX"), nullptr);
    EXPECT_TRUE(effect.isParameterUsed(effect.getParameter(L"g_Tex"), effect.getTechniqueByName(L"Textured")));
    EXPECT_FALSE(effect.isParameterUsed(effect.getParameter(L"g_Tex"), blend));

    // A rename: only the user name finds the entry; renaming onto a taken name hides it.
    EffectHandle colour = effect.getParameter(L"g_Colour");
    ASSERT_TRUE(effect.setParameterUserName(L"g_Colour", L"Tint"));
    EXPECT_EQ(effect.getParameter(L"g_Colour"), 0u);
    EXPECT_EQ(effect.getParameter(L"Tint"), colour);
    ASSERT_TRUE(effect.setParameterUserName(L"g_Green", L"Tint"));
    EXPECT_EQ(effect.getParameter(L"Tint"), colour);
    EXPECT_EQ(effect.getParameter(L"g_Green"), 0u);
    EXPECT_FALSE(effect.setTechniqueUserName(L"Nope", L"X"));
    EXPECT_TRUE(effect.setTechniqueUserName(L"Plain", L"Simple"));
    EXPECT_EQ(effect.getTechniqueByName(L"Simple"), effect.getTechnique(0));
}

TEST_F(EffectTest, ParameterDescriptionsCountAsDirect3DDoes)
{
    const char* const source = R"(
param int g_Int = 3
param bool g_Bool = TRUE
param float g_Float : TIME
param float2 g_Float2
param float3 g_Float3
param float4 g_Float4
param float4x4 g_Matrix : WORLD
param float2 g_Offsets[5]
param float4 g_Vectors[3]
param float4x4 g_Bones[2]
param float g_Weights[7]
param int g_Modes[2]
param texture g_Picture
param texture3D g_Volume
param textureCUBE g_Cube
shared float4 g_Shared
code VS
void main() { gl_Position = vec4(0.0); }
end
code PS
out vec4 o_Colour;
void main() { o_Colour = vec4(1.0); }
end
technique T
  pass
    vertex VS
    fragment PS
  end
end
)";
    Effect effect;
    ASSERT_TRUE(effect.loadFromSource(source, L"data\\FX\\Sizes.fx"));
    struct Case {
        const wchar_t* name;
        EffectParamType type;
        unsigned rows, columns, elements, bytes;
    };
    const Case cases[] = {
        {L"g_Int", EffectParamType::Int, 1, 1, 1, 4},
        {L"g_Bool", EffectParamType::Bool, 1, 1, 1, 4},
        {L"g_Float", EffectParamType::Float, 1, 1, 1, 4},
        {L"g_Float2", EffectParamType::Float2, 1, 2, 1, 8},
        {L"g_Float3", EffectParamType::Float3, 1, 3, 1, 12},
        {L"g_Float4", EffectParamType::Float4, 1, 4, 1, 16},
        {L"g_Matrix", EffectParamType::Float4x4, 4, 4, 1, 64},
        {L"g_Offsets", EffectParamType::Float2, 1, 2, 5, 40},
        {L"g_Vectors", EffectParamType::Float4, 1, 4, 3, 48},
        {L"g_Bones", EffectParamType::Float4x4, 4, 4, 2, 128},
        {L"g_Weights", EffectParamType::Float, 1, 1, 7, 28},
        {L"g_Modes", EffectParamType::Int, 1, 1, 2, 8},
        {L"g_Picture", EffectParamType::Texture, 0, 0, 1, 4},
        {L"g_Volume", EffectParamType::Texture3D, 0, 0, 1, 4},
        {L"g_Cube", EffectParamType::TextureCube, 0, 0, 1, 4},
        {L"g_Shared", EffectParamType::Float4, 1, 4, 1, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(toNarrow(c.name));
        EffectParameterDesc desc;
        ASSERT_TRUE(effect.getParameterDesc(effect.getParameter(c.name), desc));
        EXPECT_EQ(desc.name, c.name);
        EXPECT_EQ(desc.type, c.type);
        EXPECT_EQ(desc.rows, c.rows);
        EXPECT_EQ(desc.columns, c.columns);
        EXPECT_EQ(desc.elements, c.elements);
        EXPECT_EQ(desc.bytes, c.bytes);
    }

    // A value as long as the description says fills the parameter exactly.
    EffectParameterDesc offsets;
    ASSERT_TRUE(effect.getParameterDesc(effect.getParameter(L"g_Offsets"), offsets));
    std::vector<float> values(offsets.bytes / sizeof(float), 0.f);
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = float(i + 1);
    ASSERT_TRUE(effect.setValue(effect.getParameter(L"g_Offsets"), values.data(), offsets.bytes));
    std::vector<float> back(values.size() + 2, -1.f);
    ASSERT_TRUE(effect.getFloatArray(effect.getParameter(L"g_Offsets"), back.data(), unsigned(back.size())));
    EXPECT_EQ(back[9], 10.f);
    EXPECT_EQ(back[10], 0.f); // nothing past the parameter's end

    EffectParameterDesc desc;
    ASSERT_TRUE(effect.getParameterDesc(effect.getParameter(L"g_Matrix"), desc));
    EXPECT_EQ(desc.semantic, "WORLD");
    EXPECT_FALSE(desc.shared);
    ASSERT_TRUE(effect.getParameterDesc(effect.getParameter(L"g_Shared"), desc));
    EXPECT_TRUE(desc.shared);

    // No such parameter: false, the description as it was.
    desc.bytes = 77;
    EXPECT_FALSE(effect.getParameterDesc(0, desc));
    EXPECT_FALSE(effect.getParameterDesc(effect.getTechnique(0), desc));
    EXPECT_FALSE(effect.getParameterDesc(effect.getParameterCount() + 1, desc));
    EXPECT_EQ(desc.bytes, 77u);
}

TEST_F(EffectTest, TopLevelParametersAndTheirAnnotationsCanBeWalked)
{
    // As a post effect finds the parameters to convert: by a string annotation naming another.
    const char* const source = R"(
define SAMPLES 4
param float2 g_PixelOffsets[4] = 1 0  -1 0  0 1  0 -1
param float2 g_TexelOffsets[4]
  @string ConvertPixelsToTexels = "g_PixelOffsets"
  @float Weight = 0.25
  @int Samples = SAMPLES
  @bool Visible = TRUE
param float4 g_Colour
  @string UIName = "Colour with spaces"
param texture g_Textur_SRC
code VS
void main() { gl_Position = vec4(0.0); }
end
code PS
out vec4 o_Colour;
void main() { o_Colour = vec4(1.0); }
end
technique RenderPost
  @string Kind = "copy"
  pass
    @float fScaleX = 0.5
    vertex VS
    fragment PS
  end
end
)";
    Effect effect;
    ASSERT_TRUE(effect.loadFromSource(source, L"data\\FX\\Walk.fx"));
    ASSERT_EQ(effect.getParameterCount(), 4u);
    const wchar_t* const order[] = {L"g_PixelOffsets", L"g_TexelOffsets", L"g_Colour", L"g_Textur_SRC"};
    for (unsigned i = 0; i < 4; ++i) {
        EffectParameterDesc desc;
        ASSERT_TRUE(effect.getParameterDesc(effect.getParameterByIndex(i), desc));
        EXPECT_EQ(desc.name, order[i]);
        EXPECT_EQ(effect.getParameterByIndex(i), effect.getParameter(order[i]));
    }
    EXPECT_EQ(effect.getParameterByIndex(4), 0u);

    // The walk a chain makes: every parameter with the string annotation, and what it names.
    std::vector<std::pair<std::wstring, std::string>> conversions;
    for (unsigned i = 0; EffectHandle handle = effect.getParameterByIndex(i); ++i) {
        const EffectAnnotation* named = effect.getAnnotation(handle, "ConvertPixelsToTexels");
        EffectParameterDesc desc;
        if (named && named->type == EffectAnnotation::Type::String && effect.getParameterDesc(handle, desc))
            conversions.emplace_back(desc.name, named->text);
    }
    ASSERT_EQ(conversions.size(), 1u);
    EXPECT_EQ(conversions[0].first, L"g_TexelOffsets");
    EXPECT_EQ(conversions[0].second, "g_PixelOffsets");

    // Each annotation by index, in the order written, with its type and value.
    EffectHandle texels = effect.getParameter(L"g_TexelOffsets");
    ASSERT_EQ(effect.getAnnotationCount(texels), 4u);
    struct Expected {
        const char* name;
        EffectAnnotation::Type type;
        int intValue;
        float floatValue;
        const char* text;
    };
    const Expected expected[] = {
        {"ConvertPixelsToTexels", EffectAnnotation::Type::String, 0, 0.f, "g_PixelOffsets"},
        {"Weight", EffectAnnotation::Type::Float, 0, 0.25f, "0.25"},
        {"Samples", EffectAnnotation::Type::Int, 4, 4.f, "4"},
        {"Visible", EffectAnnotation::Type::Bool, 1, 1.f, "TRUE"},
    };
    for (unsigned i = 0; i < 4; ++i) {
        SCOPED_TRACE(expected[i].name);
        const EffectAnnotation* annotation = effect.getAnnotationByIndex(texels, i);
        ASSERT_NE(annotation, nullptr);
        EXPECT_EQ(annotation->name, expected[i].name);
        EXPECT_EQ(annotation->type, expected[i].type);
        EXPECT_EQ(annotation->intValue, expected[i].intValue);
        EXPECT_FLOAT_EQ(annotation->floatValue, expected[i].floatValue);
        EXPECT_EQ(annotation->text, expected[i].text);
        EXPECT_EQ(annotation, effect.getAnnotation(texels, expected[i].name));
    }
    EXPECT_EQ(effect.getAnnotationByIndex(texels, 4), nullptr);
    EffectParameterDesc desc;
    ASSERT_TRUE(effect.getParameterDesc(texels, desc));
    EXPECT_EQ(desc.annotations, 4u);

    EffectHandle colour = effect.getParameter(L"g_Colour");
    ASSERT_EQ(effect.getAnnotationCount(colour), 1u);
    EXPECT_EQ(effect.getAnnotationByIndex(colour, 0)->text, "Colour with spaces");
    EXPECT_EQ(effect.getAnnotationCount(effect.getParameter(L"g_Textur_SRC")), 0u);
    EXPECT_EQ(effect.getAnnotationByIndex(effect.getParameter(L"g_Textur_SRC"), 0), nullptr);

    // Techniques have theirs; no handle has none.
    EffectHandle technique = effect.getTechniqueByName(L"RenderPost");
    ASSERT_EQ(effect.getAnnotationCount(technique), 1u);
    EXPECT_EQ(effect.getAnnotationByIndex(technique, 0)->text, "copy");
    EXPECT_EQ(effect.getAnnotationCount(0), 0u);
    EXPECT_EQ(effect.getAnnotationByIndex(0, 0), nullptr);

    // A renamed parameter is listed under the name that finds it.
    ASSERT_TRUE(effect.setParameterUserName(L"g_Colour", L"Tint"));
    ASSERT_TRUE(effect.getParameterDesc(effect.getParameterByIndex(2), desc));
    EXPECT_EQ(desc.name, L"Tint");
    EXPECT_EQ(effect.getParameter(desc.name), effect.getParameterByIndex(2));
}

TEST_F(EffectTest, VectorArraysTakeAsManyComponentsAsEachElementHas)
{
    const char* const source = R"(
param float2 g_PixelOffsets[3] = 2 4  -6 8  10 -12
param float2 g_TexelOffsets[3]
param float3 g_Direction = 1 2 3
param float g_Weights[2] = 0.5 0.25
param float4x4 g_Matrix
param texture g_Picture
code VS
void main() { gl_Position = vec4(0.0); }
end
code PS
out vec4 o_Colour;
void main() { o_Colour = vec4(1.0); }
end
technique T
  pass
    vertex VS
    fragment PS
  end
end
)";
    Effect effect;
    ASSERT_TRUE(effect.loadFromSource(source, L"data\\FX\\Vectors.fx"));
    const EffectHandle pixels = effect.getParameter(L"g_PixelOffsets");
    const EffectHandle texels = effect.getParameter(L"g_TexelOffsets");

    // Pixel offsets to texel offsets for a 4 x 8 target, as a post effect converts them: as
    // many vectors as the elements say, even when the caller's buffer is longer.
    EffectParameterDesc desc;
    ASSERT_TRUE(effect.getParameterDesc(pixels, desc));
    D3DXVECTOR4 vectors[5];
    for (D3DXVECTOR4& vector : vectors)
        vector = D3DXVECTOR4(-1.f, -1.f, -1.f, -1.f);
    ASSERT_TRUE(effect.getVectorArray(pixels, vectors, 5));
    EXPECT_EQ(vectors[1], D3DXVECTOR4(-6.f, 8.f, 0.f, 0.f));
    EXPECT_EQ(vectors[3], D3DXVECTOR4(0.f, 0.f, 0.f, 0.f)); // past the elements
    for (unsigned i = 0; i < desc.elements; ++i) {
        vectors[i].x /= 4.f;
        vectors[i].y /= 8.f;
    }
    ASSERT_TRUE(effect.setVectorArray(texels, vectors, 5)); // the extra ones are not written
    float packed[8];
    std::fill(packed, packed + 8, -1.f);
    ASSERT_TRUE(effect.getFloatArray(texels, packed, 8));
    const float expected[8] = {0.5f, 0.5f, -1.5f, 1.f, 2.5f, -1.5f, 0.f, 0.f};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(packed[i], expected[i]) << i;
    ASSERT_TRUE(effect.getVectorArray(pixels, vectors, 1));
    EXPECT_EQ(vectors[0], D3DXVECTOR4(2.f, 4.f, 0.f, 0.f)); // the source keeps its pixels

    // Other widths: a float3 takes x, y, z; a float array one number per vector.
    const D3DXVECTOR4 up(0.f, 1.f, 0.f, 9.f);
    ASSERT_TRUE(effect.setVectorArray(effect.getParameter(L"g_Direction"), &up, 1));
    ASSERT_TRUE(effect.getVectorArray(effect.getParameter(L"g_Direction"), vectors, 1));
    EXPECT_EQ(vectors[0], D3DXVECTOR4(0.f, 1.f, 0.f, 0.f));
    ASSERT_TRUE(effect.getVectorArray(effect.getParameter(L"g_Weights"), vectors, 2));
    EXPECT_EQ(vectors[1], D3DXVECTOR4(0.25f, 0.f, 0.f, 0.f));

    // Matrices, textures and no handle take no vectors.
    EXPECT_FALSE(effect.setVectorArray(effect.getParameter(L"g_Matrix"), &up, 1));
    EXPECT_FALSE(effect.getVectorArray(effect.getParameter(L"g_Picture"), vectors, 1));
    EXPECT_FALSE(effect.getVectorArray(0, vectors, 1));
    EXPECT_FALSE(effect.setVectorArray(texels, nullptr, 1));
}

TEST_F(EffectTest, SharedParametersLiveInThePool)
{
    const char* source = "shared float4 g_Shared = 1 2 3 4\nparam float g_Own\ncode VS\nvoid main() { gl_Position = g_Shared * g_Own; }\n"
                         "end\ncode PS\nout vec4 c;\nvoid main() { c = vec4(1.0); }\nend\ntechnique T\npass\nvertex VS\n"
                         "fragment PS\nend\nend\n";
    EffectPool pool;
    Effect first, second, alone;
    ASSERT_TRUE(first.loadFromSource(source, L"data\\FX\\A.fx", &pool));
    ASSERT_TRUE(second.loadFromSource(source, L"data\\FX\\B.fx", &pool));
    ASSERT_TRUE(alone.loadFromSource(source, L"data\\FX\\C.fx"));
    first.setVector("g_Shared", D3DXVECTOR4(5.f, 6.f, 7.f, 8.f));
    first.setFloat("g_Own", 9.f);
    float values[4] = {};
    second.getFloatArray(second.getParameter(L"g_Shared"), values, 4);
    EXPECT_EQ(values[2], 7.f);
    second.getFloatArray(second.getParameter(L"g_Own"), values, 1);
    EXPECT_EQ(values[0], 0.f);
    alone.getFloatArray(alone.getParameter(L"g_Shared"), values, 4);
    EXPECT_EQ(values[2], 3.f); // no pool: its own default
}

TEST_F(EffectTest, ATransposedMatrixIsStoredColumnsAsRows)
{
    const char* source = "param float4x4 g_WorldTransposeInv\ncode VS\nvoid main() { gl_Position = vec4(1.0) * g_WorldTransposeInv; }\n"
                         "end\ncode PS\nout vec4 c;\nvoid main() { c = vec4(1.0); }\nend\ntechnique T\npass\nvertex VS\n"
                         "fragment PS\nend\nend\n";
    Effect effect;
    ASSERT_TRUE(effect.loadFromSource(source, L"data\\FX\\T.fx"));
    D3DXMATRIX matrix;
    for (int i = 0; i < 16; ++i)
        matrix.m[i / 4][i % 4] = float(i);
    ASSERT_TRUE(effect.setMatrixTranspose("g_WorldTransposeInv", matrix));
    float values[16] = {};
    ASSERT_TRUE(effect.getFloatArray(effect.getParameter(L"g_WorldTransposeInv"), values, 16));
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_EQ(values[row * 4 + column], matrix.m[column][row]) << row << "," << column;
    EXPECT_FALSE(effect.setMatrixTranspose("g_Missing", matrix));
}

// A broken source is refused with a "Fehler!" report naming the file and the failing step:
// what loading checks without GL (the words of the file, the states and their values).
TEST_F(EffectTest, BrokenSourcesAreReportedAndLeaveTheEffectUnloaded)
{
    struct Case {
        std::string source;
        std::string step;
        std::string detail;
    } cases[] = {
        {"param float x\nbroken line\n", "D3DXCreateEffectCompiler() schlug fehl", "Bad.fx(2): unknown word"},
        {"code VS\nvoid main() { gl_Position = vec4(0.0); }\nend\ncode PS\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n"
         "end\ntechnique T\npass\nvertex VS\nfragment PS\nstate SRCBLEND = SIDEWAYS\nend\nend\n",
         "D3DXCreateEffect() schlug fehl", "SIDEWAYS"},
    };
    for (const Case& c : cases) {
        Effect effect;
        testing::internal::CaptureStderr();
        EXPECT_FALSE(effect.loadFromSource(c.source, L"data\\FX\\Bad.fx"));
        std::string output = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(effect.isLoaded());
        EXPECT_EQ(effect.getD3DXEffect(), nullptr);
        EXPECT_NE(output.find("Fehler!"), std::string::npos) << output;
        EXPECT_NE(output.find("data\\FX\\Bad.fx"), std::string::npos) << output;
        EXPECT_NE(output.find(c.step), std::string::npos) << output;
        EXPECT_NE(output.find(c.detail), std::string::npos) << output;
        EXPECT_EQ(effect.getTechnique(0), 0u);
    }
}

// Loading builds no program; a technique is built when it is first set, validated, begun or
// asked about, and only that one.
TEST_F(EffectTest, TechniquesAreBuiltOnFirstUse)
{
    Effect effect;
    ASSERT_TRUE(effect.loadFromSource(SOURCE, L"data\\FX\\Test.fx"));
    const EffectHandle plain = effect.getTechniqueByName(L"Plain"), blend = effect.getTechniqueByName(L"Blend"),
                       alpha = effect.getTechniqueByName(L"AlphaTest"),
                       textured = effect.getTechniqueByName(L"Textured");
    auto built = [&] {
        std::string text;
        for (EffectHandle technique : {plain, blend, alpha, textured})
            text += effect.isTechniqueBuilt(technique) ? "1" : "0";
        return text;
    };
    EXPECT_EQ(built(), "0000");
    ASSERT_NE(effect.getAnnotation(blend, "TEX_COUNT"), nullptr); // the tables need no programs
    EXPECT_EQ(built(), "0000");

    ASSERT_TRUE(effect.setTechnique(blend));
    EXPECT_EQ(built(), "0100");
    EXPECT_TRUE(effect.isParameterUsed(effect.getParameter(L"g_Tex"), textured));
    EXPECT_FALSE(effect.isParameterUsed(effect.getParameter(L"g_Tex"), blend));
    EXPECT_EQ(built(), "0101");
    EXPECT_TRUE(effect.validateTechnique(alpha));
    EXPECT_FALSE(effect.validateTechnique(0));
    EXPECT_EQ(built(), "0111");
    EXPECT_EQ(effect.getCurrentTechnique(), blend); // validating does not choose

    // begin builds the current technique, which is the first one after loading.
    Effect fresh;
    ASSERT_TRUE(fresh.loadFromSource(SOURCE, L"data\\FX\\Test.fx"));
    fresh.setVector("g_Colour", D3DXVECTOR4(0.f, 1.f, 0.f, 1.f));
    clear(0, 0, 0);
    draw(fresh);
    EXPECT_EQ(pixel(4, 4), (std::array<int, 4>{0, 255, 0, 255}));
    EXPECT_TRUE(fresh.isTechniqueBuilt(fresh.getTechnique(0)));
    EXPECT_FALSE(fresh.isTechniqueBuilt(fresh.getTechnique(1)));
}

// A technique whose shader does not compile is reported when first used (file, technique,
// compiler text, the code blocks' legend), once, and refused from then on; the effect's other
// techniques draw.
TEST_F(EffectTest, ATechniqueThatDoesNotBuildIsRefusedWhileTheOthersDraw)
{
    const char* source = R"(
param float4 g_Colour = 0 0 1 1
code VS
const vec2 corners[6] = vec2[6](vec2(-1,-1), vec2(1,-1), vec2(1,1), vec2(-1,-1), vec2(1,1), vec2(-1,1));
void main() { gl_Position = vec4(corners[gl_VertexID], 0.0, 1.0); }
end
code PS
out vec4 o_Colour;
void main() { o_Colour = g_Colour; }
end
code BrokenPS
out vec4 o_Colour;
void main() { o_Colour = nonsense; }
end
technique Broken
  pass
    vertex VS
    fragment BrokenPS
  end
end
technique Good
  pass
    vertex VS
    fragment PS
  end
end
)";
    Effect effect;
    ASSERT_TRUE(effect.loadFromSource(source, L"data\\FX\\Mixed.fx"));
    const EffectHandle broken = effect.getTechniqueByName(L"Broken"), good = effect.getTechniqueByName(L"Good");

    // The first technique is current after loading: begin builds it, fails and draws nothing.
    testing::internal::CaptureStderr();
    unsigned passes = 0;
    EXPECT_FALSE(effect.begin(&passes));
    std::string output = testing::internal::GetCapturedStderr();
    for (const char* part : {"Fehler!", "data\\FX\\Mixed.fx", "CompileEffect() schlug fehl", "technique Broken, pass P0",
                             "nonsense", "source 3 = code BrokenPS"})
        EXPECT_NE(output.find(part), std::string::npos) << part << " in " << output;

    // Refused from then on, without building or reporting again.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(effect.setTechnique(broken));
    EXPECT_FALSE(effect.validateTechnique(broken));
    EXPECT_FALSE(effect.begin(&passes));
    EXPECT_FALSE(effect.isParameterUsed(effect.getParameter(L"g_Colour"), broken));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(effect.isTechniqueBuilt(broken));
    EXPECT_TRUE(effect.isLoaded());

    ASSERT_TRUE(effect.setTechnique(good));
    EXPECT_FALSE(effect.setTechnique(broken));
    EXPECT_EQ(effect.getCurrentTechnique(), good); // a refused choice keeps the current one
    clear(0, 0, 0);
    draw(effect);
    EXPECT_EQ(pixel(3, 3), (std::array<int, 4>{0, 0, 255, 255}));
}

TEST_F(EffectTest, CachePathFollowsNameSourceAndMacros)
{
    Effect effect;
    effect.setName(L"E");
    std::wstring base = ApplicationInfo::getInstance()->getSavePath();
    EXPECT_EQ(effect.makeCachePath(L"data\\FX\\S.fx"), base + L"\\FXCache\\E_S.fxo");
    EffectMacroList macros;
    macros.macros = {{"A", "1"}, {"B", "x"}};
    effect.addMacros(macros);
    EXPECT_EQ(effect.makeCachePath(L"data\\FX\\S.fx"), base + L"\\FXCache\\E_S_(A_1_B_x).fxo");
    // A macro value cannot lead the file out of the cache folder.
    macros.macros = {{"B", "..\\..\\evil"}};
    effect.addMacros(macros);
    std::wstring path = effect.makeCachePath(L"data\\FX\\S.fx");
    EXPECT_EQ(path.find(L"\\", (base + L"\\FXCache\\").size()), std::wstring::npos) << Platform::toOsPath(path);
    // addMacros keeps the last definition of each name, in order.
    ASSERT_EQ(effect.getMacros().macros.size(), 2u);
    EXPECT_EQ(effect.getMacros().macros[0].name, "A");
    EXPECT_EQ(effect.getMacros().macros[1].definition, "..\\..\\evil");
}

// The cache: programs are stored per technique as it is built; a later load reads them (hits
// counted); an edited technique recompiles; a file of another driver or a damaged one is
// logged, ignored and written anew; a binary the driver refuses falls back to compiling; a
// disabled cache neither reads nor writes.
TEST_F(EffectTest, CompiledEffectCache)
{
    if (!effectCacheBinariesSupported())
        GTEST_SKIP() << "this driver hands out no program binaries (Mesa's shader cache is off)";
    MyLogger_buff& logger = MyLogger_buff::getInstance();
    const int warnings = logger.getPriority(LOG_KIND_WARNING);
    logger.setPriority(0, LOG_PRIORITY_WARNING);
    LogCapture log;
    const std::wstring file = L"data\\FX\\Cached.fx";
    std::string source = SOURCE;
    auto load = [&](const std::string& text) {
        auto effect = std::make_unique<Effect>();
        effect->setName(L"Cached");
        EXPECT_TRUE(effect->loadFromSource(text, file));
        return effect;
    };
    // No user data folder (its problem is told where it is made): no cache, and nothing said.
    auto cold = load(source);
    const std::string osPath = Platform::toOsPath(cold->getCachePath());
    EXPECT_FALSE(builtFromCache(*cold, L"Plain"));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(osPath).parent_path()));
    EXPECT_EQ(log.text, "");

    ASSERT_TRUE(ApplicationInfo::getInstance()->createSaveFolder());
    cold = load(source);
    EXPECT_FALSE(std::filesystem::exists(osPath)) << "loading alone builds and writes nothing";
    EXPECT_FALSE(builtFromCache(*cold, L"Plain"));
    ASSERT_TRUE(std::filesystem::exists(osPath)) << osPath;

    // A second load reads what the first built; what it builds besides joins the file.
    const EffectCacheStats before = effectCacheStats();
    auto warm = load(source);
    EXPECT_TRUE(builtFromCache(*warm, L"Plain"));
    EXPECT_EQ(effectCacheStats().hits, before.hits + 1);
    EXPECT_FALSE(builtFromCache(*warm, L"Textured"));
    EXPECT_EQ(effectCacheStats().misses, before.misses + 1);
    auto third = load(source);
    EXPECT_TRUE(builtFromCache(*third, L"Textured"));
    EXPECT_TRUE(builtFromCache(*third, L"Plain"));
    EXPECT_FALSE(std::filesystem::exists(Platform::backupPathOf(osPath))); // a cache keeps no backup
    // The cached program draws as the compiled one does.
    warm->setTechnique(L"Plain");
    warm->setVector("g_Colour", D3DXVECTOR4(0.f, 0.f, 1.f, 1.f));
    clear(0, 0, 0);
    draw(*warm);
    EXPECT_EQ(pixel(2, 2), (std::array<int, 4>{0, 0, 255, 255}));

    // An edited shader recompiles and draws as edited; the file then holds the edited one.
    std::string edited = source;
    const std::string body = "o_Colour = g_Colour + vec4(0.0, g_Green, 0.0, 0.0);";
    ASSERT_NE(edited.find(body), std::string::npos);
    edited.replace(edited.find(body), body.size(), "o_Colour = vec4(1.0, 1.0, 0.0, 1.0) + 0.0 * g_Colour * g_Green;");
    auto changed = load(edited);
    EXPECT_FALSE(builtFromCache(*changed, L"Plain"));
    EXPECT_TRUE(builtFromCache(*changed, L"Textured")); // its shaders did not change
    changed->setTechnique(L"Plain");
    clear(0, 0, 0);
    draw(*changed);
    EXPECT_EQ(pixel(2, 2), (std::array<int, 4>{255, 255, 0, 255}));
    EXPECT_TRUE(builtFromCache(*load(edited), L"Plain"));

    // Another driver's file is not read, and is replaced.
    setEffectCacheDriverIdOverride("Another vendor|Another renderer|9.9");
    log.text.clear();
    EXPECT_FALSE(builtFromCache(*load(edited), L"Plain"));
    EXPECT_NE(log.text.find("made by another driver"), std::string::npos) << log.text;
    EXPECT_TRUE(builtFromCache(*load(edited), L"Plain"));
    setEffectCacheDriverIdOverride("");
    EXPECT_FALSE(builtFromCache(*load(source), L"Plain"));

    // Corrupt the binaries (keep the header and keys): the driver refuses, the source compiles.
    {
        std::fstream stream(osPath, std::ios::in | std::ios::out | std::ios::binary);
        stream.seekg(0, std::ios::end);
        std::streamoff size = stream.tellg();
        for (std::streamoff at = size - 200; at < size; at += 7) {
            stream.seekp(at);
            stream.put(char(0x5A));
        }
    }
    unsigned refusedBefore = effectCacheStats().refused;
    EXPECT_FALSE(builtFromCache(*load(source), L"Plain"));
    EXPECT_EQ(effectCacheStats().refused, refusedBefore + 1);

    // A truncated file or a stranger's file is logged with its path, ignored and written anew.
    for (const std::string& damage : {std::string("truncate"), std::string("NOT A CACHE FILE AT ALL")}) {
        if (damage == "truncate")
            std::filesystem::resize_file(osPath, 20);
        else
            std::ofstream(osPath, std::ios::binary | std::ios::trunc) << damage;
        log.text.clear();
        EXPECT_FALSE(builtFromCache(*load(source), L"Plain")) << damage;
        EXPECT_NE(log.text.find(osPath + " is not used"), std::string::npos) << log.text;
        EXPECT_TRUE(builtFromCache(*load(source), L"Plain")) << damage;
    }
    // A FIFO is not waited on.
    std::filesystem::remove(osPath);
    ASSERT_EQ(::mkfifo(osPath.c_str(), 0600), 0);
    EXPECT_FALSE(builtFromCache(*load(source), L"Plain"));

    // Cache off: nothing read, nothing written, even with writing on.
    setEffectCacheEnabled(false);
    deleteEffectCacheFile(cold->getCachePath());
    EXPECT_FALSE(builtFromCache(*load(source), L"Plain"));
    EXPECT_FALSE(std::filesystem::exists(osPath));
    setEffectCacheEnabled(true);

    // PRE_COMPILE off for one effect does the same.
    auto noPre = std::make_unique<Effect>();
    noPre->setName(L"Cached");
    noPre->setPreCompile(false);
    ASSERT_TRUE(noPre->loadFromSource(source, file));
    EXPECT_FALSE(builtFromCache(*noPre, L"Plain"));
    EXPECT_FALSE(std::filesystem::exists(osPath));
    logger.setPriority(warnings, LOG_PRIORITY_WARNING);
}

// The shipped "Sprite" effect: eight texture slots chosen per vertex, coloured by the vertex.
TEST_F(EffectTest, SpriteEffectPicksTheTextureOfTheVertexSlot)
{
    searchFolders().push_back(fromOsPath(QUINDLE_SOURCE_DIR));
    std::ifstream in(std::string(QUINDLE_SOURCE_DIR) + "/data/FX/Sprite.fx");
    std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Effect effect;
    ASSERT_TRUE(effect.loadFromSource(source, L"data\\FX\\Sprite.fx"));
    for (const wchar_t* name : {L"Render2D", L"Render2DAlpha", L"Render3D", L"Render3DAlpha", L"Render3DAlphaTest"})
        EXPECT_NE(effect.getTechniqueByName(name), 0u) << name;
    ASSERT_TRUE(effect.getAnnotation(effect.getTechniqueByName(L"Render2D"), "TEX_COUNT"));
    EXPECT_EQ(effect.getAnnotation(effect.getTechniqueByName(L"Render2D"), "TEX_COUNT")->intValue, 8);

    // Eight 1x1 textures of different colours.
    GLuint textures[8];
    glGenTextures(8, textures);
    for (int i = 0; i < 8; ++i) {
        unsigned char texel[4] = {static_cast<unsigned char>(i * 30), static_cast<unsigned char>(255 - i * 30), 0, 255};
        glBindTexture(GL_TEXTURE_2D, textures[i]);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        ASSERT_TRUE(effect.setGLTexture("g_Textur" + std::to_string(i), textures[i]));
    }
    // One quad covering the left half (slot 5, white), one the right half (slot 2, half grey).
    struct Vertex {
        float position[4];
        unsigned colour;
        float uv[2];
        float slot;
        float centre[4];
    };
    static_assert(sizeof(Vertex) == 48);
    auto quad = [](float left, float right, unsigned colour, float slot, Vertex* out) {
        const float xs[6] = {left, right, right, left, right, left};
        const float ys[6] = {0, 0, TARGET_SIZE, 0, TARGET_SIZE, TARGET_SIZE};
        for (int i = 0; i < 6; ++i)
            out[i] = Vertex{{xs[i], ys[i], 0.f, 1.f}, colour, {0.5f, 0.5f}, slot, {0, 0, 0, 1}};
    };
    Vertex vertices[12];
    quad(0, TARGET_SIZE / 2, 0xFFFFFFFFu, 5.f, vertices);
    quad(TARGET_SIZE / 2, TARGET_SIZE, 0xFF808080u, 2.f, vertices + 6);
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof vertices, vertices, GL_STATIC_DRAW);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 48, reinterpret_cast<void*>(0));
    glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 48, reinterpret_cast<void*>(16));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 48, reinterpret_cast<void*>(20));
    glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, 48, reinterpret_cast<void*>(28));
    glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, 48, reinterpret_cast<void*>(32));
    for (GLuint i = 0; i < 5; ++i)
        glEnableVertexAttribArray(i);

    ASSERT_TRUE(effect.setTechnique(L"Render2D"));
    clear(0, 0, 0);
    unsigned passes = 0;
    ASSERT_TRUE(effect.begin(&passes));
    ASSERT_TRUE(effect.beginPass(0));
    glDrawArrays(GL_TRIANGLES, 0, 12);
    effect.endPass();
    effect.end();
    EXPECT_EQ(pixel(1, 1), (std::array<int, 4>{150, 105, 0, 255}));
    std::array<int, 4> right = pixel(6, 6);
    EXPECT_NEAR(right[0], 30, 1);
    EXPECT_NEAR(right[1], 98, 1);

    for (GLuint i = 0; i < 5; ++i)
        glDisableVertexAttribArray(i);
    glDeleteBuffers(1, &buffer);
    glDeleteTextures(8, textures);
}

namespace {
// A state target that records what effects do and feeds a chosen alpha test, as the device does.
class RecordingTarget : public EffectStateTarget {
public:
    void setRenderState(D3DRENDERSTATETYPE state, DWORD value) override
    {
        log.push_back("set " + std::to_string(state) + "=" + std::to_string(value));
        values[state] = value;
    }
    DWORD getRenderState(D3DRENDERSTATETYPE state) override { return values.count(state) ? values[state] : 0; }
    void setSamplerState(DWORD stage, D3DSAMPLERSTATETYPE type, DWORD value) override
    {
        log.push_back("sampler " + std::to_string(stage) + "." + std::to_string(type) + "=" + std::to_string(value));
    }
    DWORD getSamplerState(DWORD, D3DSAMPLERSTATETYPE) override { return 0; }
    void bindTexture(DWORD stage, GLTexture*, unsigned, unsigned) override { log.push_back("texture " + std::to_string(stage)); }
    void prepareDraw() override { log.push_back("prepare"); }
    AlphaTestValues getAlphaTest() override { return alpha; }
    void getClipFix(float out[4]) override
    {
        out[0] = 1.f;
        out[1] = 2.f;
        out[2] = -1.f;
        out[3] = 0.f;
    }

    std::map<unsigned, DWORD> values;
    std::vector<std::string> log;
    AlphaTestValues alpha;
};
} // namespace

// Pass states go to the state target, which also feeds the alpha test; end restores.
TEST_F(EffectTest, StatesGoThroughTheStateTarget)
{
    RecordingTarget target;
    target.values[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    Effect::setStateTarget(&target);
    Effect effect;
    ASSERT_TRUE(effect.loadFromSource(SOURCE, L"data\\FX\\Test.fx"));
    ASSERT_TRUE(effect.setTechnique(L"Blend"));
    effect.setVector("g_Colour", D3DXVECTOR4(1.f, 1.f, 1.f, 1.f));
    clear(0, 0, 0);
    draw(effect);
    const std::vector<std::string> expected = {
        "set 27=1", "set 19=5", "set 20=6", "prepare",  // the pass: ALPHABLENDENABLE, SRCBLEND, DESTBLEND
        "set 20=0", "set 19=2", "set 27=0",             // end: back to what was there, in reverse
    };
    EXPECT_EQ(target.log, expected);

    // The device's alpha test reaches the shader: GREATER 128 drops alpha 0.4.
    target.log.clear();
    ASSERT_TRUE(effect.setTechnique(L"Textured"));
    draw(effect);
    // The texture's own ADDRESSU and MINFILTER, then the pass's MINFILTER and MAGFILTER (the
    // pass's win), and at end what was there before, in reverse.
    EXPECT_EQ(target.log, (std::vector<std::string>{"sampler 0.1=3", "sampler 0.6=2", "sampler 0.6=1", "sampler 0.5=1",
                                                    "texture 0", "prepare", "sampler 0.5=0", "sampler 0.6=0",
                                                    "sampler 0.1=0"}));
    ASSERT_TRUE(effect.setTechnique(L"Plain"));
    target.alpha = AlphaTestValues{true, D3DCMP_GREATER, 128.f};
    effect.setVector("g_Colour", D3DXVECTOR4(1.f, 1.f, 1.f, 0.4f));
    clear(0, 0, 0);
    draw(effect);
    EXPECT_EQ(pixel(2, 2), (std::array<int, 4>{0, 0, 0, 255}));
    target.alpha.enabled = false;
    draw(effect);
    EXPECT_EQ(pixel(2, 2), (std::array<int, 4>{255, 255, 255, 102}));
    Effect::setStateTarget(nullptr);
}

namespace {
// A state target that also holds user clip planes, as the device does, and counts uploads.
class ClippingTarget : public RecordingTarget {
public:
    void uploadClipPlanes(int location, unsigned long long& uploaded) override
    {
        ++asked;
        if (location < 0 || uploaded == serial)
            return;
        glUniform4fv(location, 6, planes);
        uploaded = serial;
        ++uploads;
    }

    float planes[24] = {};
    unsigned long long serial = 1;
    int asked = 0;
    int uploads = 0;
};

// A full-target quad whose vertex shader ends with lan_d3dClip; the first line asks for the
// user clip planes (`unclippedSource` leaves it out).
const char* const CLIP_SOURCE = R"(define LAN_CLIP_PLANES 1
param float4 g_Colour = 1 0 0 1
code VS
const vec2 corners[6] = vec2[6](vec2(-1,-1), vec2(1,-1), vec2(1,1), vec2(-1,-1), vec2(1,1), vec2(-1,1));
void main() { gl_Position = lan_d3dClip(vec4(corners[gl_VertexID], 0.5, 1.0)); }
end
code PS
out vec4 o_Colour;
void main() { o_Colour = g_Colour; }
end
technique Clipped
  pass
    vertex VS
    fragment PS
  end
end
)";
} // namespace

std::string unclippedSource()
{
    std::string source = CLIP_SOURCE;
    return source.substr(source.find('\n') + 1);
}

// Every vertex stage of an effect that asks for the planes clips by the planes of the state
// target; fragment stages still build. An effect that does not ask (the 2D drawing) is drawn
// whole and given no planes.
TEST_F(EffectTest, VertexStagesWriteClipDistancesFromTheTargetsPlanes)
{
    ClippingTarget target;
    Effect::setStateTarget(&target);
    Effect effect;
    ASSERT_TRUE(effect.loadFromSource(CLIP_SOURCE, L"data\\FX\\Clip.fx"));
    ASSERT_TRUE(effect.setTechnique(L"Clipped"));
    target.planes[0] = 1.f;  // plane 0: clip x > 0
    glEnable(GL_CLIP_DISTANCE0);
    clear(0, 0, 0);
    draw(effect);
    EXPECT_EQ(pixel(1, 4), (std::array<int, 4>{0, 0, 0, 255})) << "left of the plane";
    EXPECT_EQ(pixel(6, 4), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(target.uploads, 1);
    draw(effect);
    EXPECT_EQ(target.asked, 2);
    EXPECT_EQ(target.uploads, 1) << "a pass keeps the planes it was given";

    // Switched off as the device does it: GL's switch off and the plane sent again as zeros.
    glDisable(GL_CLIP_DISTANCE0);
    target.planes[0] = 0.f;
    target.serial = 2;
    clear(0, 0, 0);
    draw(effect);
    EXPECT_EQ(target.uploads, 2) << "newer planes reach the pass";
    EXPECT_EQ(pixel(1, 4), (std::array<int, 4>{255, 0, 0, 255})) << "the plane switched off";

    Effect unclipped;
    ASSERT_TRUE(unclipped.loadFromSource(unclippedSource(), L"data\\FX\\Flat.fx"));
    ASSERT_TRUE(unclipped.setTechnique(L"Clipped"));
    target.planes[0] = 1.f;
    target.serial = 3;
    glEnable(GL_CLIP_DISTANCE0);
    clear(0, 0, 0);
    draw(unclipped);
    glDisable(GL_CLIP_DISTANCE0);
    EXPECT_EQ(pixel(1, 4), (std::array<int, 4>{255, 0, 0, 255})) << "an effect without the planes";
    EXPECT_EQ(target.uploads, 2) << "no planes for an effect without them";
    Effect::setStateTarget(nullptr);
}
