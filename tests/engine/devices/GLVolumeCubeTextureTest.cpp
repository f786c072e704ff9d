// Tests of the device's volume and cube textures on one real GL context (SDL's offscreen
// driver): texels written through box and face locks are sampled with point sampling by a
// small shader at chosen (u, v, w) coordinates and directions, and read back as exact pixels;
// cube faces keep Direct3D's order and orientation; a stage switches between texture kinds
// without leaving a stale binding; creation and locking refuse what they cannot hold.

#define QUINDLE_TEST_COMPILES_SHADERS
#include "tests/platform/OffscreenTestSupport.h"
#include "tests/engine/devices/GLDeviceTestSupport.h"

#include <cstring>

namespace {

using DeviceTest::device;
using DeviceTest::hex;
using Lanthorn::D3DDevice;
using Lanthorn::GLTexture;

constexpr DWORD kVolumeStage = 0;
constexpr DWORD kCubeStage = 1;

// A program that colours its pixels with one sample of a volume (uKind 0) or a cube (uKind 1)
// texture at the coordinate uCoord.
struct SamplingProgram {
    GLuint program = 0;
    GLint transform = -1, clipFix = -1, kind = -1, coord = -1;
    std::string error;

    SamplingProgram()
    {
        const std::string vertex = DeviceTest::positionVertexShader();
        const std::string fragment = R"GLSL(#version 330 core
uniform int uKind;
uniform vec3 uCoord;
uniform sampler3D uVolume;
uniform samplerCube uCube;
out vec4 outColour;
void main()
{
    outColour = uKind == 0 ? texture(uVolume, uCoord) : texture(uCube, uCoord);
}
)GLSL";
        program = Platform::buildGLProgram(vertex, fragment, error);
        transform = glGetUniformLocation(program, "uTransform");
        clipFix = glGetUniformLocation(program, "lan_ClipFix");
        kind = glGetUniformLocation(program, "uKind");
        coord = glGetUniformLocation(program, "uCoord");
        glUseProgram(program);
        glUniform1i(glGetUniformLocation(program, "uVolume"), GLint(kVolumeStage));
        glUniform1i(glGetUniformLocation(program, "uCube"), GLint(kCubeStage));
        glUseProgram(0);
    }
};

class GLVolumeCubeTextureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dev = device();
        ASSERT_NE(dev, nullptr);
        static SamplingProgram shared;
        program = &shared;
        ASSERT_NE(program->program, 0u) << program->error;
        dev->SetRenderTarget(nullptr);
        dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        dev->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        dev->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        for (DWORD stage : {kVolumeStage, kCubeStage}) {
            dev->SetSamplerState(stage, D3DSAMP_MINFILTER, D3DTEXF_POINT);
            dev->SetSamplerState(stage, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
            dev->SetSamplerState(stage, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
            for (D3DSAMPLERSTATETYPE address : {D3DSAMP_ADDRESSU, D3DSAMP_ADDRESSV, D3DSAMP_ADDRESSW})
                dev->SetSamplerState(stage, address, D3DTADDRESS_CLAMP);
        }
        dev->clear(0xFF000000u);
    }

    // The colour a one-pixel quad gets from the texture at the coordinate.
    DWORD sample(GLTexture& texture, float a, float b, float c)
    {
        const bool cube = texture.getType() == D3DRTYPE_CUBETEXTURE;
        const DWORD stage = cube ? kCubeStage : kVolumeStage;
        dev->SetTexture(stage, &texture);
        dev->applyStateChanges();
        glUseProgram(program->program);
        D3DXMATRIX projection = DeviceTest::pixelProjection(*dev);
        Lanthorn::uploadMatrixUniform(program->transform, &projection._11);
        Lanthorn::ClipFix fix = dev->getClipFix();
        glUniform4f(program->clipFix, fix.flipY, fix.zScale, fix.zOffset, 0.0f);
        glUniform1i(program->kind, cube ? 1 : 0);
        glUniform3f(program->coord, a, b, c);
        DeviceTest::Kit& kit = DeviceTest::kit();
        const std::vector<DeviceTest::Vertex> quad = DeviceTest::quad(0, 0, 1, 1, 0xFFFFFFFFu);
        glBindVertexArray(kit.vao);
        glBindBuffer(GL_ARRAY_BUFFER, kit.vbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(quad.size() * sizeof(DeviceTest::Vertex)), quad.data(), GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(quad.size()));
        dev->SetTexture(stage, nullptr);
        return DeviceTest::readTarget(*dev).at(0, 0);
    }

    D3DDevice* dev = nullptr;
    SamplingProgram* program = nullptr;
};

// [SECTION] Volume textures

DWORD volumeTexel(UINT x, UINT y, UINT z)
{
    return 0xFF000000u | (x * 60) << 16 | (y * 200) << 8 | (z * 100 + 10);
}

TEST_F(GLVolumeCubeTextureTest, VolumeSamplesTheTexelOfEachCoordinate)
{
    std::string error;
    auto volume = GLTexture::createVolume(4, 2, 3, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &error);
    ASSERT_TRUE(volume) << error;
    EXPECT_EQ(volume->getGLTarget(), unsigned(GL_TEXTURE_3D));
    D3DLOCKED_BOX box{};
    ASSERT_EQ(volume->LockBox(0, &box, nullptr, 0), D3D_OK);
    EXPECT_EQ(box.RowPitch, 16);
    EXPECT_EQ(box.SlicePitch, 32);
    for (UINT z = 0; z < 3; ++z)
        for (UINT y = 0; y < 2; ++y)
            for (UINT x = 0; x < 4; ++x) {
                const DWORD value = volumeTexel(x, y, z);
                std::memcpy(static_cast<BYTE*>(box.pBits) + z * box.SlicePitch + y * box.RowPitch + x * 4, &value, 4);
            }
    ASSERT_EQ(volume->UnlockBox(0), D3D_OK);
    // A box lock writes that box only.
    const D3DBOX one{1, 1, 2, 2, 2, 3};
    ASSERT_EQ(volume->LockBox(0, &box, &one, 0), D3D_OK);
    const DWORD white = 0xFFFFFFFFu;
    std::memcpy(box.pBits, &white, 4);
    ASSERT_EQ(volume->UnlockBox(0), D3D_OK);

    struct Case {
        UINT x, y, z;
        DWORD expected;
    };
    const Case cases[] = {
        {0, 0, 0, volumeTexel(0, 0, 0)}, {3, 0, 0, volumeTexel(3, 0, 0)}, {0, 1, 0, volumeTexel(0, 1, 0)},
        {2, 1, 1, volumeTexel(2, 1, 1)}, {3, 1, 2, volumeTexel(3, 1, 2)}, {1, 1, 2, white},
        {0, 1, 2, volumeTexel(0, 1, 2)},
    };
    for (const Case& c : cases) {
        const float u = (float(c.x) + 0.5f) / 4, v = (float(c.y) + 0.5f) / 2, w = (float(c.z) + 0.5f) / 3;
        EXPECT_EQ(hex(sample(*volume, u, v, w)), hex(c.expected)) << c.x << "," << c.y << "," << c.z;
    }
}

// [SECTION] Cube textures

DWORD faceColour(UINT face)
{
    static const DWORD colours[6] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u, 0xFFFF00FFu, 0xFF00FFFFu};
    return colours[face];
}

// Corner 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right of a face.
DWORD cornerColour(UINT face, UINT corner)
{
    return 0xFF000000u | (face * 40 + 20) << 16 | (corner * 60 + 30) << 8 | 0x55;
}

// A cube with 4 x 4 faces: the middle 2 x 2 in the face's colour, each corner marked.
std::unique_ptr<GLTexture> makeMarkedCube()
{
    std::string error;
    auto cube = GLTexture::createCube(4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &error);
    EXPECT_TRUE(cube) << error;
    if (!cube)
        return cube;
    for (UINT face = 0; face < 6; ++face) {
        D3DLOCKED_RECT locked{};
        EXPECT_EQ(cube->LockRect(D3DCUBEMAP_FACES(face), 0, &locked, nullptr, 0), D3D_OK);
        for (UINT y = 0; y < 4; ++y)
            for (UINT x = 0; x < 4; ++x) {
                DWORD value = 0xFF808080u;
                if ((x == 1 || x == 2) && (y == 1 || y == 2))
                    value = faceColour(face);
                if ((x == 0 || x == 3) && (y == 0 || y == 3))
                    value = cornerColour(face, (x == 3 ? 1 : 0) + (y == 3 ? 2 : 0));
                std::memcpy(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch + x * 4, &value, 4);
            }
        EXPECT_EQ(cube->UnlockRect(D3DCUBEMAP_FACES(face), 0), D3D_OK);
    }
    return cube;
}

TEST_F(GLVolumeCubeTextureTest, CubeFacesSampleInDirect3DOrderAndOrientation)
{
    auto cube = makeMarkedCube();
    ASSERT_TRUE(cube);
    EXPECT_EQ(cube->getGLTarget(), unsigned(GL_TEXTURE_CUBE_MAP));

    // Along the six axes: faces +X, -X, +Y, -Y, +Z, -Z in this order.
    const float axes[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (UINT face = 0; face < 6; ++face)
        EXPECT_EQ(hex(sample(*cube, axes[face][0], axes[face][1], axes[face][2])), hex(faceColour(face))) << face;

    // Off the axes, towards a corner: row 0 of a face is its top as Direct3D looks at it (+X
    // has u towards -z and v towards -y, +Y has u towards +x and v towards +z, and so on).
    struct Case {
        float x, y, z;
        UINT face, corner;
    };
    const Case cases[] = {
        {1, 0.75f, 0.75f, 0, 0},  {1, -0.75f, 0.75f, 0, 2},   {-1, 0.75f, 0.75f, 1, 1},
        {0.75f, 1, 0.75f, 2, 3},  {-0.75f, 1, -0.75f, 2, 0},  {0.75f, -1, 0.75f, 3, 1},
        {0.75f, 0.75f, 1, 4, 1},  {-0.75f, -0.75f, 1, 4, 2},  {0.75f, 0.75f, -1, 5, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hex(sample(*cube, c.x, c.y, c.z)), hex(cornerColour(c.face, c.corner)))
            << c.x << "," << c.y << "," << c.z;
}

TEST_F(GLVolumeCubeTextureTest, StageSwitchesBetweenKindsWithoutStaleBindings)
{
    auto cube = makeMarkedCube();
    ASSERT_TRUE(cube);
    std::string error;
    auto flat = GLTexture::create(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &error);
    ASSERT_TRUE(flat) << error;
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(flat->LockRect(0, &locked, nullptr, 0), D3D_OK);
    const DWORD blue = 0xFF0000FFu;
    std::memcpy(locked.pBits, &blue, 4);
    ASSERT_EQ(flat->UnlockRect(0), D3D_OK);

    auto boundOnUnit0 = [](GLenum binding) {
        GLint name = 0;
        glActiveTexture(GL_TEXTURE0);
        glGetIntegerv(binding, &name);
        return name;
    };
    dev->SetTexture(0, cube.get());
    EXPECT_EQ(boundOnUnit0(GL_TEXTURE_BINDING_CUBE_MAP), GLint(cube->getGLName()));
    dev->SetTexture(0, flat.get()); // the cube leaves the unit
    EXPECT_EQ(boundOnUnit0(GL_TEXTURE_BINDING_CUBE_MAP), 0);
    EXPECT_EQ(boundOnUnit0(GL_TEXTURE_BINDING_2D), GLint(flat->getGLName()));
    dev->SetTexture(0, cube.get());
    dev->SetTexture(0, nullptr);
    EXPECT_EQ(boundOnUnit0(GL_TEXTURE_BINDING_CUBE_MAP), 0);
    // A cube destroyed while bound leaves the stage empty.
    dev->SetTexture(kCubeStage, cube.get());
    cube.reset();
    EXPECT_EQ(dev->GetTexture(kCubeStage), nullptr);

    // 2D drawing on the same stage still samples the 2D texture.
    DeviceTest::drawQuad(*dev, 0, 0, 4, 4, 0xFFFFFFFFu, 0.5f, flat.get());
    EXPECT_EQ(hex(DeviceTest::readTarget(*dev).at(1, 1)), hex(blue));
}

// [SECTION] Creation and locking rules

TEST_F(GLVolumeCubeTextureTest, MipChainsAndRefusals)
{
    auto volume = GLTexture::createVolume(8, 4, 2, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    ASSERT_TRUE(volume);
    ASSERT_EQ(volume->GetLevelCount(), 4u);
    const UINT sizes[4][3] = {{8, 4, 2}, {4, 2, 1}, {2, 1, 1}, {1, 1, 1}};
    for (UINT level = 0; level < 4; ++level) {
        EXPECT_EQ(volume->getWidth(level), sizes[level][0]) << level;
        EXPECT_EQ(volume->getHeight(level), sizes[level][1]) << level;
        EXPECT_EQ(volume->getDepth(level), sizes[level][2]) << level;
        EXPECT_EQ(volume->getLevelData(level).size(), size_t(sizes[level][0]) * sizes[level][1] * sizes[level][2] * 4);
    }
    auto cube = GLTexture::createCube(8, 0, 0, D3DFMT_R5G6B5, D3DPOOL_MANAGED);
    ASSERT_TRUE(cube);
    EXPECT_EQ(cube->GetLevelCount(), 4u);
    EXPECT_EQ(cube->getFaceLevelData(D3DCUBEMAP_FACE_NEGATIVE_Z, 3).size(), 2u);
    EXPECT_TRUE(cube->getFaceLevelData(D3DCUBEMAP_FACES(6), 0).empty());

    // Locks of the wrong kind, level, face or area are refused; a refused lock locks nothing.
    D3DLOCKED_RECT rect{};
    D3DLOCKED_BOX box{};
    const D3DBOX outside{0, 0, 8, 4, 1, 3};
    const D3DBOX empty{0, 0, 8, 4, 1, 1};
    EXPECT_EQ(volume->LockRect(0, &rect, nullptr, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(volume->LockBox(4, &box, nullptr, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(volume->LockBox(0, &box, &outside, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(volume->LockBox(0, &box, &empty, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(volume->UnlockBox(0), D3DERR_INVALIDCALL);
    EXPECT_EQ(cube->LockRect(0, &rect, nullptr, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(cube->LockRect(D3DCUBEMAP_FACES(6), 0, &rect, nullptr, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(cube->LockRect(D3DCUBEMAP_FACE_POSITIVE_Y, 4, &rect, nullptr, 0), D3DERR_INVALIDCALL);
    ASSERT_EQ(cube->LockRect(D3DCUBEMAP_FACE_POSITIVE_Y, 1, &rect, nullptr, 0), D3D_OK);
    EXPECT_EQ(cube->LockRect(D3DCUBEMAP_FACE_POSITIVE_Y, 1, &rect, nullptr, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(cube->UnlockRect(D3DCUBEMAP_FACE_POSITIVE_Y, 1), D3D_OK);

    struct Refusal {
        const char* what;
        std::unique_ptr<GLTexture> texture;
    };
    Refusal refusals[] = {
        {"volume of depth 0", GLTexture::createVolume(4, 4, 0, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED)},
        {"volume over the edge limit", GLTexture::createVolume(4, 4, 4096, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED)},
        {"volume of 2 GB", GLTexture::createVolume(2048, 2048, 128, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM)},
        {"volume render target", GLTexture::createVolume(4, 4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT)},
        {"cube of size 0", GLTexture::createCube(0, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED)},
        {"cube of 6 x 256 MB", GLTexture::createCube(8192, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM)},
        {"cube render target outside the default pool",
         GLTexture::createCube(4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED)},
        {"cube of unknown format", GLTexture::createCube(4, 1, 0, D3DFORMAT(12345), D3DPOOL_MANAGED)},
    };
    for (const Refusal& r : refusals)
        EXPECT_FALSE(r.texture) << r.what;
}

} // namespace
