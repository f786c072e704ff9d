// Tests of cube textures as render targets: each face drawn through D3DRenderToSurface with a
// camera at the centre looking along the face's axis (90 degrees, aspect 1, Direct3D's face up
// vectors) must be what a shader sampling the cube in that direction reads, the right way
// round; the faces read back row 0 at the top; the targets refuse what they cannot draw into.
// Real pixels on SDL's offscreen driver.

#define QUINDLE_TEST_COMPILES_SHADERS
#include "tests/platform/OffscreenTestSupport.h"
#include "tests/engine/devices/GLDeviceTestSupport.h"

#include "engine/devices/D3DRenderToSurface.h"

#include <cmath>
#include <cstring>

namespace {

using DeviceTest::device;
using DeviceTest::hex;
using DeviceTest::Vertex;
using Lanthorn::D3DDevice;
using Lanthorn::D3DRenderToSurface;
using Lanthorn::GLRenderTarget;
using Lanthorn::GLTexture;

constexpr UINT kEdge = 32;
constexpr DWORD kCubeStage = 1;

// The walls of a box around the origin, one colour per axis, in face order +X, -X, +Y, -Y, +Z, -Z.
constexpr DWORD kWall[6] = {0xFFFF0000u, 0xFF00FFFFu, 0xFF00FF00u, 0xFFFF00FFu, 0xFF0000FFu, 0xFFFFFF00u};
// An off-centre mark on each wall, so that a face turned or mirrored shows it elsewhere.
constexpr DWORD kMark[6] = {0xFF800000u, 0xFF008080u, 0xFF008000u, 0xFF800080u, 0xFF000080u, 0xFF808000u};

const D3DXVECTOR3 kAxis[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
// Direct3D's up vector of each face camera.
const D3DXVECTOR3 kUp[6] = {{0, 1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}, {0, 1, 0}, {0, 1, 0}};

// The two axes a wall spans, both positive.
void wallTangents(int face, D3DXVECTOR3& a, D3DXVECTOR3& b)
{
    const int axis = face / 2;
    a = axis == 0 ? D3DXVECTOR3(0, 1, 0) : D3DXVECTOR3(1, 0, 0);
    b = axis == 2 ? D3DXVECTOR3(0, 1, 0) : D3DXVECTOR3(0, 0, 1);
}

// A square at `centre` spanned by the tangents of `face`, half size `half`.
void addSquare(std::vector<Vertex>& out, const D3DXVECTOR3& centre, int face, float half, DWORD colour)
{
    D3DXVECTOR3 a, b;
    wallTangents(face, a, b);
    const D3DXVECTOR3 p0 = centre - a * half - b * half, p1 = centre + a * half - b * half;
    const D3DXVECTOR3 p2 = centre + a * half + b * half, p3 = centre - a * half + b * half;
    for (const D3DXVECTOR3* p : {&p0, &p1, &p2, &p0, &p2, &p3})
        out.push_back(Vertex{p->x, p->y, p->z, colour, 0.0f, 0.0f});
}

// Where the mark of a wall sits: on the wall, +2.5 along both its tangents.
D3DXVECTOR3 markCentre(int face, float distance)
{
    D3DXVECTOR3 a, b;
    wallTangents(face, a, b);
    return kAxis[face] * distance + a * 2.5f + b * 2.5f;
}

// The box of side 10 with its six walls and marks (the marks a little inside).
std::vector<Vertex> boxScene()
{
    std::vector<Vertex> scene;
    for (int face = 0; face < 6; ++face) {
        addSquare(scene, kAxis[face] * 5.0f, face, 5.0f, kWall[face]);
        addSquare(scene, markCentre(face, 4.9f), face, 1.0f, kMark[face]);
    }
    return scene;
}

// View x projection of the camera of a face.
D3DXMATRIX faceCamera(int face)
{
    D3DXMATRIX view, projection, result;
    const D3DXVECTOR3 eye(0, 0, 0);
    D3DXMatrixLookAtLH(&view, &eye, &kAxis[face], &kUp[face]);
    D3DXMatrixPerspectiveFovLH(&projection, D3DX_PI / 2, 1.0f, 0.1f, 50.0f);
    D3DXMatrixMultiply(&result, &view, &projection);
    return result;
}

// A program colouring its pixels with one sample of the cube on stage 1 in direction uCoord.
struct CubeSampler {
    GLuint program = 0;
    GLint transform = -1, clipFix = -1, coord = -1;
    std::string error;

    CubeSampler()
    {
        const std::string vertex = DeviceTest::positionVertexShader();
        const std::string fragment = R"GLSL(#version 330 core
uniform vec3 uCoord;
uniform samplerCube uCube;
out vec4 outColour;
void main()
{
    outColour = texture(uCube, uCoord);
}
)GLSL";
        program = Platform::buildGLProgram(vertex, fragment, error);
        transform = glGetUniformLocation(program, "uTransform");
        clipFix = glGetUniformLocation(program, "lan_ClipFix");
        coord = glGetUniformLocation(program, "uCoord");
        glUseProgram(program);
        glUniform1i(glGetUniformLocation(program, "uCube"), GLint(kCubeStage));
        glUseProgram(0);
    }
};

class GLCubeTargetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dev = device();
        ASSERT_NE(dev, nullptr);
        static CubeSampler shared;
        sampler = &shared;
        ASSERT_NE(sampler->program, 0u) << sampler->error;
        dev->SetRenderTarget(nullptr);
        ASSERT_EQ(dev->reset(dev->getPresentParameters()), D3D_OK);
        dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        dev->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
        dev->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
        dev->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        dev->SetSamplerState(kCubeStage, D3DSAMP_MINFILTER, D3DTEXF_POINT);
        dev->SetSamplerState(kCubeStage, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
        dev->SetSamplerState(kCubeStage, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
        dev->clear(0xFF000000u);
    }

    void TearDown() override
    {
        if (dev) {
            dev->SetRenderTarget(nullptr);
            dev->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        }
    }

    // Draws the box into the six faces, each through its face camera.
    void drawFaces(GLTexture& cube, D3DRenderToSurface& helper)
    {
        const std::vector<Vertex> scene = boxScene();
        for (int face = 0; face < 6; ++face) {
            SCOPED_TRACE("face " + std::to_string(face));
            ASSERT_EQ(helper.BeginScene(&cube, D3DCUBEMAP_FACES(face), nullptr), D3D_OK);
            ASSERT_EQ(dev->getTargetWidth(), kEdge);
            dev->clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
            const D3DXMATRIX camera = faceCamera(face);
            DeviceTest::drawTriangles(*dev, scene, nullptr, &camera);
            ASSERT_EQ(helper.EndScene(), D3D_OK);
        }
    }

    // The colour the cube gives in a direction, drawn into pixel (0, 0) of the back buffer.
    DWORD sample(GLTexture& cube, const D3DXVECTOR3& direction)
    {
        dev->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        dev->SetTexture(kCubeStage, &cube);
        dev->applyStateChanges();
        glUseProgram(sampler->program);
        D3DXMATRIX projection = DeviceTest::pixelProjection(*dev);
        Lanthorn::uploadMatrixUniform(sampler->transform, &projection._11);
        Lanthorn::ClipFix fix = dev->getClipFix();
        glUniform4f(sampler->clipFix, fix.flipY, fix.zScale, fix.zOffset, 0.0f);
        glUniform3f(sampler->coord, direction.x, direction.y, direction.z);
        DeviceTest::Kit& kit = DeviceTest::kit();
        const std::vector<Vertex> quad = DeviceTest::quad(0, 0, 1, 1, 0xFFFFFFFFu);
        glBindVertexArray(kit.vao);
        glBindBuffer(GL_ARRAY_BUFFER, kit.vbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(quad.size() * sizeof(Vertex)), quad.data(), GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(quad.size()));
        dev->SetTexture(kCubeStage, nullptr);
        dev->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
        return DeviceTest::readTarget(*dev).at(0, 0);
    }

    D3DDevice* dev = nullptr;
    CubeSampler* sampler = nullptr;
};

std::unique_ptr<GLTexture> makeCubeTarget(DWORD usage = D3DUSAGE_RENDERTARGET)
{
    std::string error;
    auto cube = GLTexture::createCube(kEdge, 1, usage, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &error);
    EXPECT_TRUE(cube) << error;
    return cube;
}

// [SECTION] Orientation

TEST_F(GLCubeTargetTest, EachFaceSamplesWhatItsCameraSawTheRightWayRound)
{
    auto cube = makeCubeTarget();
    ASSERT_TRUE(cube);
    D3DRenderToSurface helper(*dev, kEdge, kEdge, D3DFMT_A8R8G8B8, true);
    drawFaces(*cube, helper);
    EXPECT_EQ(dev->GetRenderTarget(), nullptr);  // the outer target is back

    for (int face = 0; face < 6; ++face) {
        SCOPED_TRACE("face " + std::to_string(face));
        // Along the axis: the wall's colour.
        EXPECT_EQ(hex(sample(*cube, kAxis[face])), hex(kWall[face]));
        // Towards the mark: the mark; towards its mirror images across either tangent: the
        // wall, so a face turned or flipped either way fails.
        D3DXVECTOR3 a, b;
        wallTangents(face, a, b);
        const D3DXVECTOR3 mark = markCentre(face, 5.0f);
        EXPECT_EQ(hex(sample(*cube, mark)), hex(kMark[face]));
        EXPECT_EQ(hex(sample(*cube, mark - a * 5.0f)), hex(kWall[face]));
        EXPECT_EQ(hex(sample(*cube, mark - b * 5.0f)), hex(kWall[face]));
    }
}

TEST_F(GLCubeTargetTest, FacesReadBackWithRowZeroAtTheTopAsDirect3DLaysThemOut)
{
    auto cube = makeCubeTarget();
    ASSERT_TRUE(cube);
    D3DRenderToSurface helper(*dev, kEdge, kEdge, D3DFMT_A8R8G8B8, true);
    drawFaces(*cube, helper);

    // Where each mark lies in its face as Direct3D lays the faces out (u to the right, v down):
    // +X has u towards -z and v towards -y, +Y u towards +x and v towards +z, -Y u towards +x
    // and v towards -z, +Z u towards +x and v towards -y, -Z u towards -x and v towards -y.
    struct Case {
        UINT x, y;
    };
    const UINT low = kEdge / 4, high = kEdge * 3 / 4;
    const Case marks[6] = {{low, low}, {high, low}, {high, high}, {high, low}, {high, low}, {low, low}};
    for (int face = 0; face < 6; ++face) {
        SCOPED_TRACE("face " + std::to_string(face));
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(cube->LockRect(D3DCUBEMAP_FACES(face), 0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        auto texel = [&](UINT x, UINT y) {
            DWORD value = 0;
            std::memcpy(&value, static_cast<const BYTE*>(locked.pBits) + y * UINT(locked.Pitch) + x * 4, 4);
            return value;
        };
        EXPECT_EQ(hex(texel(marks[face].x, marks[face].y)), hex(kMark[face]));
        EXPECT_EQ(hex(texel(kEdge - 1 - marks[face].x, marks[face].y)), hex(kWall[face]));
        EXPECT_EQ(hex(texel(marks[face].x, kEdge - 1 - marks[face].y)), hex(kWall[face]));
        ASSERT_EQ(cube->UnlockRect(D3DCUBEMAP_FACES(face), 0), D3D_OK);
    }
}

// [SECTION] Targets and helpers

TEST_F(GLCubeTargetTest, AFaceTargetIsTheDevicesTargetAndMovesBetweenFaces)
{
    auto cube = makeCubeTarget();
    ASSERT_TRUE(cube);
    std::string error;
    auto target = GLRenderTarget::createFace(*cube, D3DCUBEMAP_FACE_NEGATIVE_Y, true, D3DFMT_D24X8, &error);
    ASSERT_TRUE(target) << error;
    EXPECT_TRUE(target->isCubeFace());
    EXPECT_EQ(target->getFace(), D3DCUBEMAP_FACE_NEGATIVE_Y);
    EXPECT_TRUE(target->hasDepth());
    EXPECT_EQ(target->getWidth(), kEdge);

    dev->SetRenderTarget(target.get());
    dev->clear(D3DCLEAR_TARGET, kWall[3], 1.0f, 0);
    ASSERT_TRUE(target->setFace(D3DCUBEMAP_FACE_POSITIVE_Z));
    dev->SetRenderTarget(target.get());
    dev->clear(D3DCLEAR_TARGET, kWall[4], 1.0f, 0);
    EXPECT_EQ(hex(DeviceTest::readTarget(*dev).at(3, 3)), hex(kWall[4]));
    dev->SetRenderTarget(nullptr);
    EXPECT_FALSE(target->setFace(D3DCUBEMAP_FACES(6)));

    EXPECT_EQ(hex(sample(*cube, kAxis[3])), hex(kWall[3]));
    EXPECT_EQ(hex(sample(*cube, kAxis[4])), hex(kWall[4]));
    EXPECT_EQ(hex(sample(*cube, kAxis[0]) & 0x00FFFFFFu), hex(0u));  // untouched faces stay 0
}

TEST_F(GLCubeTargetTest, AnAutoMipCubeRebuildsItsSmallerLevelsAfterEachFace)
{
    std::string error;
    auto cube = GLTexture::createCube(kEdge, 0, D3DUSAGE_RENDERTARGET | D3DUSAGE_AUTOGENMIPMAP, D3DFMT_A8R8G8B8,
                                      D3DPOOL_DEFAULT, &error);
    ASSERT_TRUE(cube) << error;
    ASSERT_TRUE(cube->hasMipmaps());
    D3DRenderToSurface helper(*dev, kEdge, kEdge, D3DFMT_A8R8G8B8, true);
    ASSERT_EQ(helper.BeginScene(cube.get(), D3DCUBEMAP_FACE_POSITIVE_X, nullptr), D3D_OK);
    dev->clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kWall[0], 1.0f, 0);
    ASSERT_EQ(helper.EndScene(), D3D_OK);

    // The last level of face +X (1 x 1) holds the face's colour.
    DWORD texel = 0;
    glBindTexture(GL_TEXTURE_CUBE_MAP, cube->getGLName());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    const GLint last = GLint(std::log2(double(kEdge)));
    glGetTexImage(GL_TEXTURE_CUBE_MAP_POSITIVE_X, last, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, &texel);
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    EXPECT_EQ(hex(texel), hex(kWall[0]));
}

TEST_F(GLCubeTargetTest, RefusalsOfCubeTargetsAndFaces)
{
    std::string error;
    // Cubes as render targets need the default pool and a drawable format; volumes never are.
    EXPECT_FALSE(GLTexture::createCube(kEdge, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &error));
    EXPECT_FALSE(GLTexture::createCube(kEdge, 1, D3DUSAGE_RENDERTARGET, D3DFMT_DXT1, D3DPOOL_DEFAULT, &error));
    EXPECT_FALSE(
        GLTexture::createVolume(4, 4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &error));

    auto cube = makeCubeTarget();
    auto plainCube = makeCubeTarget(0);
    auto flat = GLTexture::create(kEdge, kEdge, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &error);
    ASSERT_TRUE(cube && plainCube && flat);

    // Faces only of render-target cubes; whole targets only of 2D textures.
    error.clear();
    EXPECT_FALSE(GLRenderTarget::createFace(*cube, D3DCUBEMAP_FACES(6), false, D3DFMT_D24S8, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(GLRenderTarget::createFace(*plainCube, D3DCUBEMAP_FACE_POSITIVE_X, false));
    EXPECT_FALSE(GLRenderTarget::createFace(*flat, D3DCUBEMAP_FACE_POSITIVE_X, false));
    EXPECT_FALSE(GLRenderTarget::create(*cube, false));
    auto flatTarget = GLRenderTarget::create(*flat, false);
    ASSERT_TRUE(flatTarget);
    EXPECT_FALSE(flatTarget->isCubeFace());
    EXPECT_FALSE(flatTarget->setFace(D3DCUBEMAP_FACE_NEGATIVE_X));

    // The helper takes a cube face only through the face call, of its own size.
    D3DRenderToSurface helper(*dev, kEdge, kEdge, D3DFMT_A8R8G8B8, true);
    EXPECT_EQ(helper.BeginScene(cube.get(), nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(helper.BeginScene(flat.get(), D3DCUBEMAP_FACE_POSITIVE_X, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(helper.BeginScene(cube.get(), D3DCUBEMAP_FACES(6), nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(helper.BeginScene(plainCube.get(), D3DCUBEMAP_FACE_POSITIVE_X, nullptr), D3DERR_INVALIDCALL);
    D3DRenderToSurface smaller(*dev, kEdge / 2, kEdge / 2, D3DFMT_A8R8G8B8, true);
    EXPECT_EQ(smaller.BeginScene(cube.get(), D3DCUBEMAP_FACE_POSITIVE_X, nullptr), D3DERR_INVALIDCALL);
    // A viewport whose corner wraps round in 32 bits is outside.
    const D3DVIEWPORT9 wrapping{0xFFFFFFF0u, 0, 0x20u, 4, 0.0f, 1.0f};
    EXPECT_EQ(helper.BeginScene(cube.get(), D3DCUBEMAP_FACE_POSITIVE_X, &wrapping), D3DERR_INVALIDCALL);
    EXPECT_FALSE(helper.inScene());
    EXPECT_EQ(dev->GetRenderTarget(), nullptr);
}

} // namespace
