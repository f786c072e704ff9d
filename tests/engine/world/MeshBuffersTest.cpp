// A static mesh's device objects: made at the first request, never at load, drawn through its
// declaration and attribute table with the device's front faces, released by a device loss
// and made again at the next request. One real GL context (SDL's offscreen driver).

#define QUINDLE_TEST_COMPILES_SHADERS
#include "tests/platform/OffscreenTestSupport.h"
#include "tests/engine/devices/GLDeviceTestSupport.h"

#include "engine/devices/D3DInterface.h"
#include "engine/world/MeshCache.h"
#include "engine/world/MeshLoader.h"
#include "engine/world/StaticMesh.h"

#include <cstring>

namespace {

using DeviceTest::device;
using DeviceTest::hex;
using DeviceTest::readTarget;
using namespace Lanthorn;

constexpr DWORD kBlack = 0xFF000000u;
constexpr DWORD kWhite = 0xFFFFFFFFu;

// A square of 2 x 2 around the origin in the file's x-y plane, facing the file's +z (its
// corners counter-clockwise seen from there): after loading it faces -z, toward a camera
// that looks along +z.
StaticMesh* loadSquare()
{
    MeshLoader loader(nullptr);
    loader.setFileReader([](const std::wstring& name, std::uint64_t, std::vector<std::uint8_t>& bytes, std::wstring&) {
        const char text[] = "v -1 -1 0\nv 1 -1 0\nv 1 1 0\nv -1 1 0\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
                            "f 1/1 2/2 3/3 4/4\n";
        bytes.assign(text, text + std::strlen(text));
        return name == L"square.obj";
    });
    return loader.loadMesh(L"square", L"square.obj");
}

// Draws every subset of the mesh, 3 in front of an orthographic camera that sees 4 x 4 units.
void drawMesh(D3DDevice& dev, StaticMesh& mesh)
{
    D3DXMATRIX world, view, projection;
    D3DXMatrixTranslation(&world, 0.0f, 0.0f, 3.0f);
    D3DXMatrixIdentity(&view);
    D3DXMatrixOrthoLH(&projection, 4.0f, 4.0f, 0.1f, 10.0f);
    dev.SetTransform(D3DTS_WORLD, &world);
    dev.SetTransform(D3DTS_VIEW, &view);
    dev.SetTransform(D3DTS_PROJECTION, &projection);
    ASSERT_EQ(dev.SetVertexDeclaration(mesh.getVertexDeclaration()), D3D_OK);
    ASSERT_EQ(dev.SetStreamSource(0, mesh.getVertexBuffer(), 0, mesh.vertexStride), D3D_OK);
    ASSERT_EQ(dev.SetIndices(mesh.getIndexBuffer()), D3D_OK);
    for (UINT subset = 0; subset < mesh.subsetCount; ++subset) {
        const D3DXATTRIBUTERANGE& range = mesh.attributeTable[mesh.subsetMaterials[subset]];
        EXPECT_EQ(dev.DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, range.VertexStart, range.VertexCount,
                                           3 * range.FaceStart, range.FaceCount),
                  D3D_OK);
    }
    dev.SetStreamSource(0, nullptr, 0, 0);
    dev.SetIndices(nullptr);
    dev.SetVertexDeclaration(nullptr);
}

// The centre pixel and a corner pixel after drawing the mesh on black with the cull mode.
std::pair<DWORD, DWORD> centreAndCorner(D3DDevice& dev, StaticMesh& mesh, DWORD cullMode)
{
    dev.SetRenderState(D3DRS_CULLMODE, cullMode);
    dev.clear(kBlack);
    drawMesh(dev, mesh);
    DeviceTest::Pixels pixels = readTarget(dev);
    dev.SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    return {pixels.at(DeviceTest::kWidth / 2, DeviceTest::kHeight / 2), pixels.at(1, 1)};
}

TEST(MeshBuffersTest, BuffersAreMadeAtTheFirstRequestAndDrawWithTheDevicesFrontFaces)
{
    D3DDevice* dev = device();
    ASSERT_NE(dev, nullptr);
    StaticMesh* mesh = loadSquare();
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->getVertexBuffer(), nullptr) << "nothing on the device at load";
    EXPECT_EQ(mesh->getIndexBuffer(), nullptr);

    ASSERT_TRUE(mesh->prepareBuffers(*dev));
    ASSERT_NE(mesh->getVertexBuffer(), nullptr);
    const auto& vertexBytes = mesh->getVertexBuffer()->getBytes();
    ASSERT_EQ(vertexBytes.size(), mesh->getVertices().size() * sizeof(MeshVertex));
    EXPECT_EQ(std::memcmp(vertexBytes.data(), mesh->getVertices().data(), vertexBytes.size()), 0);
    EXPECT_EQ(mesh->getIndexBuffer()->getFormat(), D3DFMT_INDEX16);
    EXPECT_EQ(mesh->getIndexBuffer()->getSize(), mesh->getIndices().size() * 2);
    D3DVertexBuffer* first = mesh->getVertexBuffer();
    EXPECT_TRUE(mesh->prepareBuffers(*dev));
    EXPECT_EQ(mesh->getVertexBuffer(), first) << "made once";

    // The device culls counter-clockwise faces by default: the loaded square's front is drawn;
    // culling clockwise faces hides it.
    auto [centre, corner] = centreAndCorner(*dev, *mesh, D3DCULL_CCW);
    EXPECT_EQ(centre, kWhite) << hex(centre);
    EXPECT_EQ(corner, kBlack) << hex(corner);
    std::tie(centre, corner) = centreAndCorner(*dev, *mesh, D3DCULL_CW);
    EXPECT_EQ(centre, kBlack) << hex(centre);
    mesh->release();
}

TEST(MeshBuffersTest, ADeviceLossReleasesTheBuffersAndTheNextRequestMakesThemAgain)
{
    D3DDevice* dev = device();
    ASSERT_NE(dev, nullptr);
    D3DInterface devices; // its signals; the drawing goes to the test's device
    MeshCache cache(&devices);
    StaticMesh* mesh = loadSquare();
    ASSERT_NE(mesh, nullptr);
    cache.addMesh(mesh);
    ASSERT_TRUE(mesh->prepareBuffers(*dev));

    devices.deviceLost.emit();
    EXPECT_EQ(mesh->getVertexBuffer(), nullptr);
    EXPECT_EQ(mesh->getIndexBuffer(), nullptr);
    devices.deviceReset.emit();
    EXPECT_EQ(mesh->getVertexBuffer(), nullptr) << "made again only when needed";

    ASSERT_TRUE(mesh->prepareBuffers(*dev));
    const auto [centre, corner] = centreAndCorner(*dev, *mesh, D3DCULL_CCW);
    EXPECT_EQ(centre, kWhite) << hex(centre);
    EXPECT_EQ(corner, kBlack) << hex(corner);
}

TEST(MeshBuffersTest, AMeshWithoutTrianglesMakesNothing)
{
    D3DDevice* dev = device();
    ASSERT_NE(dev, nullptr);
    StaticMesh empty(L"empty");
    EXPECT_FALSE(empty.prepareBuffers(*dev));
    EXPECT_EQ(empty.getVertexBuffer(), nullptr);
    EXPECT_EQ(empty.getPickMesh(), nullptr);
}

} // namespace
