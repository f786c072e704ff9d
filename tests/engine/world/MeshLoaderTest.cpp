// Mesh lists and mesh files: the generated world meshes through the packed archive, a small
// glTF written here, and broken files that must be left out with a log line while the rest of
// the list loads.

#include "engine/core/File.h"
#include "engine/core/GOBFile.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureInitParams.h"
#include "engine/graphics/TextureManager.h"
#include "engine/world/MeshCache.h"
#include "engine/world/MeshLoader.h"
#include "engine/world/StaticMesh.h"
#include "tests/engine/core/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

using namespace Lanthorn;

namespace {

// Copies exactly the string's length, zero bytes included and without a terminator, so binary
// buffers held in a std::string come through whole.
std::vector<std::uint8_t> bytesOf(const std::string& text)
{
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

// A texture manager holding a named 2D texture (without pixels) for each name.
void addTextures(TextureManager& manager, std::initializer_list<const wchar_t*> names)
{
    for (const wchar_t* name : names) {
        auto* texture = new Texture2D();
        texture->setName(name);
        manager.addTexture(texture, true);
    }
}

// The outward normal of a mesh's face, from its corners' positions in the clockwise front-face
// order of the loaded mesh (left-handed).
D3DXVECTOR3 faceNormal(const StaticMesh& mesh, DWORD face)
{
    // For corners (0,0,0), (0,1,0), (1,0,0), which run clockwise for a viewer looking along +z, e1
    // is (0,1,0) and e2 is (1,0,0); their cross product is (0,0,-1), toward that viewer. Swapping
    // two corners would turn the normal round.
    const auto& v = mesh.getVertices();
    const auto& i = mesh.getIndices();
    const D3DXVECTOR3 a = v[i[3 * face]].position, b = v[i[3 * face + 1]].position, c = v[i[3 * face + 2]].position;
    D3DXVECTOR3 e1 = b - a, e2 = c - a, n;
    D3DXVec3Cross(&n, &e1, &e2);
    // A face without area has a zero cross product and so can't give a positive dot product; the
    // "greater than 0" checks of the callers therefore catch degenerate faces as well as reversed
    // ones.
    D3DXVec3Normalize(&n, &n);
    return n;
}

// [SECTION] The generated world meshes, through the game's archive

class GeneratedMeshesTest : public ::testing::Test {
protected:
    // The archive manager is one instance shared by the whole test program, so it is emptied first
    // and no archive of an earlier test can answer a read. The ASSERT stands before the archive is
    // added: when the file isn't open, the test body doesn't run and the manager stays empty.
    void SetUp() override
    {
        GOBManager* archives = GOBManager::getInstance();
        archives->reset();
        m_archive = new GOBFile(L"GAME", fromOsPath(QUINDLE_BINARY_DIR "/quindle.gob"), 0);
        ASSERT_TRUE(m_archive->isOpen()) << "the build packs build/quindle.gob before the tests";
        archives->addGOBFile(m_archive);
        archives->sortDefaultOrder(1);
    }
    // Empties the shared manager again, so that later tests don't read from this archive.
    void TearDown() override { GOBManager::getInstance()->reset(); }

    GOBFile* m_archive = nullptr;
};

// Loads the world's textures and then its mesh list, and checks the meshes by group: the shapes
// with pictures, the crate's subsets, the marker's coloured parts, and the dome and disc seen from
// inside. The counts and sizes follow the generated data, so a change to that data has to be
// matched here.
TEST_F(GeneratedMeshesTest, TheWorldListLoadsEveryShapeWithItsMaterialsAndTextures)
{
    // The pictures' own list, read for the sizes only (no device here).
    TextureManager textures;
    XMLNode list;
    ASSERT_TRUE(readXML(list, L"data\\World\\Textures\\world.tex", 0));
    LogCapture log;
    // The textures come before the meshes because the loaded meshes hold pointers to the manager's
    // textures, which the loader finds by name.
    textures.loadTextures(list, TextureSizeLimits(0, 0xFFFFFFFFu, true, true), true);
    EXPECT_EQ(textures.getTexture2DCount(), 6u);
    MeshCache cache;
    MeshLoader loader(&textures);
    // The 16 are the seven shapes, the seven parts of the coordinate marker, the sky's dome and
    // the sun's disc, each looked up by name below. The empty log shows that none of them loaded
    // with a complaint.
    EXPECT_EQ(loader.loadList(L"data\\World\\Meshes\\meshes.msh", cache), 16u) << log.text;
    EXPECT_EQ(log.text, "");
    // Every face of every shape is clockwise seen from the side its normals face (the
    // device's front faces), and every material has its picture.
    for (const wchar_t* name : {L"box", L"plane", L"crate", L"pillar", L"arch", L"pane", L"tower"}) {
        // The range constructor narrows the name one character at a time, which is enough for
        // these ASCII names.
        SCOPED_TRACE(std::string(name, name + wcslen(name)));
        const StaticMesh* mesh = cache.findMesh(name);
        ASSERT_NE(mesh, nullptr);
        for (DWORD face = 0; face < mesh->getIndices().size() / 3; ++face)
            for (int corner = 0; corner < 3; ++corner) {
                // All three corners are compared, since a corner's normal may differ from the flat
                // face's. A positive dot product asks only that both point to the same side, not
                // that they are equal.
                const D3DXVECTOR3 n = faceNormal(*mesh, face);
                EXPECT_GT(D3DXVec3Dot(&n, &mesh->getVertices()[mesh->getIndices()[3 * face + corner]].normal), 0.0f)
                    << "face " << face;
            }
        // The check works both ways: the pane must have no picture and each other shape must have
        // one for every material. Making a std::wstring of one side compares the text; two plain
        // literals would compare as pointers.
        for (size_t m = 0; m < mesh->materials.size(); ++m)
            EXPECT_EQ(mesh->diffuseTextures[m] != nullptr, name != std::wstring(L"pane")) << "material " << m;
    }

    // The crate: planks on the sides, metal lids, each its own subset with its own faces.
    StaticMesh* crate = cache.findMesh(L"crate");
    ASSERT_NE(crate, nullptr);
    ASSERT_EQ(crate->subsetCount, 2u);
    // Comparing pointers shows that the mesh uses the manager's own texture and not a second one
    // of the same name.
    EXPECT_EQ(crate->diffuseTextures[0], textures.getTexture2D(L"planks"));
    EXPECT_EQ(crate->diffuseTextures[1], textures.getTexture2D(L"metal"));
    EXPECT_NEAR(crate->materials[1].Power, 64.0f, 1e-4f);
    EXPECT_NEAR(crate->materials[1].Specular.r, 0.8f, 1e-4f);
    EXPECT_EQ(crate->attributeTable[0].FaceCount, 8u); // four sides of two triangles
    EXPECT_EQ(crate->attributeTable[1].FaceCount, 4u);
    // FaceStart counts triangles, not indices: the lids start after the 8 side triangles, which is
    // index 24.
    EXPECT_EQ(crate->attributeTable[1].FaceStart, 8u);
    // The subsets' vertex ranges meet without a gap or an overlap, so each subset draws from
    // vertices of its own.
    EXPECT_EQ(crate->attributeTable[0].VertexStart + crate->attributeTable[0].VertexCount,
              crate->attributeTable[1].VertexStart);

    // The arch's bricks take the normal map as their bump texture; the pane is see-through.
    EXPECT_EQ(cache.findMesh(L"arch")->bumpTextures[0], textures.getTexture2D(L"normals"));
    EXPECT_NEAR(cache.findMesh(L"pane")->materials[0].Diffuse.a, 0.35f, 1e-4f);

    // The coordinate marker's parts: plain colours, red, green and blue along x, y and z, every
    // face facing the way its normals do (none degenerate).
    const struct {
        const wchar_t* name;
        D3DXVECTOR3 tip; // the point farthest along the arrow
        float red, green, blue;
    } arrows[] = {
        {L"coords_arrow_x", {1.5f, 0, 0}, 0.9f, 0.1f, 0.1f},
        {L"coords_arrow_y", {0, 1.5f, 0}, 0.1f, 0.8f, 0.1f},
        {L"coords_arrow_z", {0, 0, 1.5f}, 0.15f, 0.3f, 0.95f},
    };
    for (const auto& arrow : arrows) {
        const StaticMesh* mesh = cache.findMesh(arrow.name);
        ASSERT_NE(mesh, nullptr);
        // Along its own axis the arrow reaches 1.5, across it only 0.1. For the x arrow the
        // largest corner is thus (1.5, 0.1, 0.1), and std::max picks the right one of the two for
        // each axis.
        EXPECT_NEAR(mesh->localBox.maxCorner.x, std::max(arrow.tip.x, 0.1f), 1e-4f);
        EXPECT_NEAR(mesh->localBox.maxCorner.y, std::max(arrow.tip.y, 0.1f), 1e-4f);
        EXPECT_NEAR(mesh->localBox.maxCorner.z, std::max(arrow.tip.z, 0.1f), 1e-4f);
        ASSERT_EQ(mesh->materials.size(), 1u);
        EXPECT_NEAR(mesh->materials[0].Diffuse.r, arrow.red, 1e-4f);
        EXPECT_NEAR(mesh->materials[0].Diffuse.g, arrow.green, 1e-4f);
        EXPECT_NEAR(mesh->materials[0].Diffuse.b, arrow.blue, 1e-4f);
    }
    for (const wchar_t* name : {L"coords_arrow_x", L"coords_arrow_y", L"coords_arrow_z", L"coords_rings",
                                L"coords_cube", L"coords_sphere", L"coords_velocity"}) {
        SCOPED_TRACE(std::string(name, name + wcslen(name)));
        const StaticMesh* mesh = cache.findMesh(name);
        ASSERT_NE(mesh, nullptr);
        // No picture is expected: the colour of these parts comes from the material alone.
        EXPECT_EQ(mesh->diffuseTextures[0], nullptr);
        for (DWORD face = 0; face < mesh->getIndices().size() / 3; ++face) {
            const D3DXVECTOR3 n = faceNormal(*mesh, face);
            const D3DXVECTOR3& corner = mesh->getVertices()[mesh->getIndices()[3 * face]].normal;
            EXPECT_GT(D3DXVec3Dot(&n, &corner), 0.0f) << "face " << face;
        }
    }
    EXPECT_EQ(cache.findMesh(L"coords_rings")->subsetCount, 3u);

    // The sky's dome and the sun's disc face the centre they are seen from; the disc lies
    // around +z, where the sky effect turns it towards the sun.
    for (const wchar_t* name : {L"skydome", L"sundisc"}) {
        SCOPED_TRACE(std::string(name, name + wcslen(name)));
        const StaticMesh* mesh = cache.findMesh(name);
        ASSERT_NE(mesh, nullptr);
        for (DWORD face = 0; face < mesh->getIndices().size() / 3; ++face) {
            const D3DXVECTOR3 n = faceNormal(*mesh, face);
            const MeshVertex& corner = mesh->getVertices()[mesh->getIndices()[3 * face]];
            EXPECT_GT(D3DXVec3Dot(&n, &corner.normal), 0.0f) << "face " << face;
            // The position is also the vector from the centre to the corner, so a negative product
            // means that the normal points back to the centre. At the top of the dome, (0, 100, 0)
            // with the normal (0, -1, 0) gives -100.
            EXPECT_LT(D3DXVec3Dot(&corner.normal, &corner.position), 0.0f) << "face " << face;
        }
    }
    EXPECT_NEAR(cache.findMesh(L"skydome")->localBox.maxCorner.y, 100.0f, 1e-3f);
    EXPECT_NEAR(cache.findMesh(L"skydome")->localBox.minCorner.y, -100.0f, 1e-3f);
    // The smallest and the largest z are both 1, so the disc is flat and lies one unit from the
    // centre.
    EXPECT_NEAR(cache.findMesh(L"sundisc")->localBox.minCorner.z, 1.0f, 1e-4f);
    EXPECT_NEAR(cache.findMesh(L"sundisc")->localBox.maxCorner.z, 1.0f, 1e-4f);
}

// Loads a single mesh without a texture manager and without a cache. It checks the counts, bounds
// and tangents first and then uses the pick mesh, whose face numbers must refer to the same index
// list that faceNormal reads.
TEST_F(GeneratedMeshesTest, TheBoxHasItsBoundsTangentsAndPicksTheFaceARayMeets)
{
    MeshLoader loader(nullptr);
    StaticMesh* box = loader.loadMesh(L"box", L"data\\World\\Meshes\\box.obj");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->subsetCount, 1u);
    // Six sides of two triangles with three corners each.
    EXPECT_EQ(box->getIndices().size(), 36u);
    EXPECT_EQ(box->getVertices().size(), 24u); // four corners per face, each face its own normal
    EXPECT_EQ(box->localBox.minCorner, D3DXVECTOR3(-0.5f, -0.5f, -0.5f));
    EXPECT_EQ(box->localBox.maxCorner, D3DXVECTOR3(0.5f, 0.5f, 0.5f));
    // Half the box's diagonal: the square root of 3 x 0.5 x 0.5, about 0.866.
    EXPECT_NEAR(box->localSphere.radius, std::sqrt(0.75f), 1e-5f);
    EXPECT_NEAR(box->localSphere.center.x, 0.0f, 1e-6f);
    for (const MeshVertex& vertex : box->getVertices()) {
        // Each tangent has unit length and is perpendicular to its normal, as a base for normal
        // mapping needs.
        EXPECT_NEAR(D3DXVec3Length(&vertex.tangent), 1.0f, 1e-3f);
        EXPECT_NEAR(D3DXVec3Dot(&vertex.tangent, &vertex.normal), 0.0f, 1e-3f);
    }
    // Every face is clockwise seen from outside (the device's front faces).
    for (DWORD face = 0; face < 12; ++face) {
        const auto& v = box->getVertices();
        const D3DXVECTOR3 n = faceNormal(*box, face);
        // The box's sides are flat, so the corner normals must match the face's almost exactly;
        // the limit is 0.99 here and not just 0.
        EXPECT_GT(D3DXVec3Dot(&n, &v[box->getIndices()[3 * face]].normal), 0.99f) << "face " << face;
    }

    const PickMesh* pick = box->getPickMesh();
    ASSERT_NE(pick, nullptr);
    PickHit hit;
    // The point (0.1, 0.2) lies on neither diagonal of a side, so the ray crosses one triangle of
    // each side and no edge that two triangles share. That makes the hit count of 2 exact.
    ASSERT_TRUE(pick->intersect(D3DXVECTOR3(0.1f, 0.2f, -10.0f), D3DXVECTOR3(0, 0, 1), &hit));
    // From z = -10 to the near side at z = -0.5. The direction has unit length, so the distance is
    // in world units.
    EXPECT_NEAR(hit.distance, 9.5f, 1e-5f);
    EXPECT_EQ(hit.hitCount, 2u); // in through the near face, out through the far one
    // With two hits the nearer one must be reported; the far side's normal would have z = +1.
    const D3DXVECTOR3 facing = faceNormal(*box, hit.faceIndex);
    EXPECT_NEAR(facing.z, -1.0f, 1e-5f) << "the face toward the ray's start";
    // The barycentric weights give the hit point back.
    const auto& v = box->getVertices();
    const auto& i = box->getIndices();
    const D3DXVECTOR3 p0 = v[i[3 * hit.faceIndex]].position, p1 = v[i[3 * hit.faceIndex + 1]].position,
                      p2 = v[i[3 * hit.faceIndex + 2]].position;
    // u is the weight of the face's second corner and v that of the third; the first gets the
    // rest, 1 - u - v. Swapped weights would give a different point.
    const D3DXVECTOR3 point = p0 + hit.u * (p1 - p0) + hit.v * (p2 - p0);
    EXPECT_NEAR(point.x, 0.1f, 1e-5f);
    EXPECT_NEAR(point.y, 0.2f, 1e-5f);

    EXPECT_FALSE(pick->intersect(D3DXVECTOR3(2.0f, 0.0f, -10.0f), D3DXVECTOR3(0, 0, 1), &hit)) << "beside the box";
    // The line through the box is the same kind as before, but the box lies behind the start; hits
    // at a negative distance don't count.
    EXPECT_FALSE(pick->intersect(D3DXVECTOR3(0.0f, 0.0f, -10.0f), D3DXVECTOR3(0, 0, -1), &hit)) << "pointing away";
    EXPECT_FALSE(pick->intersect(D3DXVECTOR3(0.0f, 0.0f, -10.0f), D3DXVECTOR3(0, 0, 0), &hit)) << "no direction";
    // loadMesh hands its reference to the caller, and no cache has taken this mesh, so the test
    // releases it.
    box->release();
}

// [SECTION] Files from memory

// Two quads side by side, each with a material of its own, in a glTF with a ".bin" buffer.
struct GltfQuads {
    std::string json;
    // 280 bytes without gaps: 96 of positions, 96 of normals, 64 of texture coordinates and 24 of
    // 16-bit indices.
    std::vector<std::uint8_t> buffer;
};

// Both parameters are pasted into the JSON as text, while the buffer stays the same. A test can so
// claim more indices than the buffer holds, or name another buffer file, and leave the rest valid.
GltfQuads gltfQuads(const std::string& secondIndexCount = "6", const std::string& bufferUri = "quads.bin")
{
    GltfQuads out;
    const float positions[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {2, 0, 0}, {3, 0, 0}, {3, 1, 0}, {2, 1, 0}};
    const float normals[8][3] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    const float uvs[8][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}};
    // Both quads index one shared list of eight vertices: the first uses 0 to 3, the second 4 to
    // 7. The loader has to give each subset just its own four.
    const std::uint16_t indices[12] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    auto append = [&](const void* data, size_t size) {
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        out.buffer.insert(out.buffer.end(), bytes, bytes + size);
    };
    // The order of these four calls fixes the byte offsets written in the bufferViews below: 0,
    // 96, 192 and 256. Moving or resizing an array means changing the offsets, the lengths and the
    // total of 280 too.
    append(positions, sizeof positions);
    append(normals, sizeof normals);
    append(uvs, sizeof uvs);
    append(indices, sizeof indices);
    // The two index accessors share one view; the second starts at byte 12, after six indices of
    // two bytes. The node's translation of 5 along z is there to show that node transforms reach
    // the vertices, and only the second material has a picture.
    out.json = R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],
"nodes":[{"mesh":0,"translation":[0,0,5]}],
"meshes":[{"primitives":[
 {"attributes":{"POSITION":0,"NORMAL":1,"TEXCOORD_0":2},"indices":3,"material":0},
 {"attributes":{"POSITION":0,"NORMAL":1,"TEXCOORD_0":2},"indices":4,"material":1}]}],
"materials":[{"name":"red","pbrMetallicRoughness":{"baseColorFactor":[1,0,0,1]}},
 {"name":"blue","pbrMetallicRoughness":{"baseColorFactor":[0,0,1,0.5],"baseColorTexture":{"index":0}}}],
"textures":[{"source":0}],"images":[{"uri":"maps/planks.png"}],
"buffers":[{"uri":")" + bufferUri + R"(","byteLength":280}],
"bufferViews":[{"buffer":0,"byteOffset":0,"byteLength":96},{"buffer":0,"byteOffset":96,"byteLength":96},
 {"buffer":0,"byteOffset":192,"byteLength":64},{"buffer":0,"byteOffset":256,"byteLength":24}],
"accessors":[
 {"bufferView":0,"componentType":5126,"count":8,"type":"VEC3","min":[0,0,0],"max":[3,1,0]},
 {"bufferView":1,"componentType":5126,"count":8,"type":"VEC3"},
 {"bufferView":2,"componentType":5126,"count":8,"type":"VEC2"},
 {"bufferView":3,"byteOffset":0,"componentType":5123,"count":6,"type":"SCALAR"},
 {"bufferView":3,"byteOffset":12,"componentType":5123,"count":)" +
               secondIndexCount + R"(,"type":"SCALAR"}]})";
    return out;
}

// Six quads over eight positions, with texture coordinates but no normals. The numbers of a face
// count from 1 and read position/texture. The library is named relative to the OBJ file, so the
// fixture stores it in the same folder.
const char* const kBoxObj = "mtllib box.mtl\nv -1 -1 -1\nv 1 -1 -1\nv 1 1 -1\nv -1 1 -1\n"
                            "v -1 -1 1\nv 1 -1 1\nv 1 1 1\nv -1 1 1\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
                            "usemtl grey\nf 1/1 4/4 3/3 2/2\nf 5/1 6/2 7/3 8/4\nf 1/1 5/2 8/3 4/4\n"
                            "f 2/1 3/2 7/3 6/4\nf 4/1 8/2 7/3 3/4\nf 1/1 2/2 6/3 5/4\n";
const char* const kBoxMtl = "newmtl grey\nKd 0.5 0.5 0.5\nNs 10\n";

// A loader that reads from a table of files in memory.
class MemoryMeshesTest : public ::testing::Test {
protected:
    // Every test starts with a valid box and its library; the tests add files of their own or
    // replace these. The reader looks in the table at the time of the call, so files set after the
    // construction are seen.
    MemoryMeshesTest() : loader(&textures)
    {
        files[L"w\\box.obj"] = bytesOf(kBoxObj);
        files[L"w\\box.mtl"] = bytesOf(kBoxMtl);
        loader.setFileReader([this](const std::wstring& name, std::uint64_t maxBytes, std::vector<std::uint8_t>& bytes,
                                    std::wstring& error) {
            // Noted before the lookup, so a request for a file that isn't in the table is recorded
            // as well.
            requested.push_back(name);
            // The name must match the key exactly, backslashes included, so the loader has to
            // bring its paths into that form before it asks.
            auto found = files.find(name);
            if (found == files.end()) {
                error = L"No such file or directory";
                return false;
            }
            // A file of exactly maxBytes is still accepted.
            if (found->second.size() > maxBytes) {
                error = L"too large";
                return false;
            }
            bytes = found->second;
            return true;
        });
    }

    std::map<std::wstring, std::vector<std::uint8_t>> files;
    std::vector<std::wstring> requested;
    // Declared before the loader, which takes its address in the constructor, and before the
    // cache. Members are destroyed in reverse order, so the textures outlive both.
    TextureManager textures;
    MeshLoader loader;
    MeshCache cache;
};

// Follows one file through the whole loader: the side file, the materials, the split into subsets,
// the change to left-handed space, the texture coordinates and the pick mesh.
TEST_F(MemoryMeshesTest, AGltfWithABufferFileGivesASubsetPerMaterialInLeftHandedSpace)
{
    GltfQuads quads = gltfQuads();
    files[L"w\\quads.gltf"] = bytesOf(quads.json);
    files[L"w\\quads.bin"] = quads.buffer;
    // The glTF names maps/planks.png; the folder and the extension must be dropped for this name
    // to be found.
    addTextures(textures, {L"planks"});
    LogCapture log;
    // The slash is deliberate: the table's key is w\quads.gltf, so the load succeeds only if the
    // loader turns slashes into backslashes.
    StaticMesh* mesh = loader.loadMesh(L"quads", L"w/quads.gltf");
    ASSERT_NE(mesh, nullptr) << log.text;
    EXPECT_EQ(mesh->getName(), L"quads");
    ASSERT_EQ(mesh->subsetCount, 2u);
    // Each subset uses the material of its own number, so subset and material indices agree for
    // this mesh.
    EXPECT_EQ(mesh->subsetMaterials, (std::vector<std::int32_t>{0, 1}));
    EXPECT_TRUE(mesh->attributeRemap.empty());
    EXPECT_NEAR(mesh->materials[0].Diffuse.r, 1.0f, 1e-6f);
    EXPECT_NEAR(mesh->materials[1].Diffuse.b, 1.0f, 1e-6f);
    EXPECT_NEAR(mesh->materials[1].Diffuse.a, 0.5f, 1e-6f);
    EXPECT_EQ(mesh->diffuseTextures[0], nullptr);
    EXPECT_EQ(mesh->diffuseTextures[1], textures.getTexture2D(L"planks")) << "found by the picture's file name";
    for (const D3DXATTRIBUTERANGE& range : mesh->attributeTable) {
        EXPECT_EQ(range.FaceCount, 2u);
        EXPECT_EQ(range.VertexCount, 4u);
    }
    // Subset 0 has faces 0 and 1 with vertices 0 to 3; subset 1 goes on with faces 2 and 3 and
    // vertices 4 to 7.
    EXPECT_EQ(mesh->attributeTable[1].FaceStart, 2u);
    EXPECT_EQ(mesh->attributeTable[1].VertexStart, 4u);
    // The node's translation is applied and z turned into the left-handed direction.
    EXPECT_EQ(mesh->localBox.minCorner, D3DXVECTOR3(0, 0, -5));
    // In the file z is 0 + 5 after the translation; the change of handedness makes it -5. The
    // quads are flat, so both corners of the box have the same z.
    EXPECT_EQ(mesh->localBox.maxCorner, D3DXVECTOR3(3, 1, -5));
    EXPECT_NEAR(mesh->localSphere.center.x, 1.5f, 1e-6f);
    for (const MeshVertex& vertex : mesh->getVertices()) {
        // The file's normals point along +z; they must be turned together with the positions, or
        // lighting would see the quads from behind.
        EXPECT_NEAR(vertex.normal.z, -1.0f, 1e-5f);
        EXPECT_NEAR(D3DXVec3Length(&vertex.tangent), 1.0f, 1e-3f);
        EXPECT_NEAR(D3DXVec3Length(&vertex.binormal), 1.0f, 1e-3f);
    }
    // Texture row 0 at the top, as glTF counts rows already: the quads' lower corners read v = 1.
    for (const MeshVertex& vertex : mesh->getVertices())
        EXPECT_NEAR(vertex.uv.y, vertex.position.y == 0.0f ? 1.0f : 0.0f, 1e-6f);
    PickHit hit;
    // x = 2.5 lies in the second quad, which spans 2 to 3, and the way from z = -10 to -5 is 5.
    // The point is on the diagonal between the quad's two triangles, so either of faces 2 and 3 is
    // a right answer.
    ASSERT_TRUE(mesh->getPickMesh()->intersect(D3DXVECTOR3(2.5f, 0.5f, -10.0f), D3DXVECTOR3(0, 0, 1), &hit));
    EXPECT_NEAR(hit.distance, 5.0f, 1e-5f);
    EXPECT_GE(hit.faceIndex, 2u) << "a face of the second quad";
    mesh->release();
    EXPECT_EQ(log.text, "");
}

TEST_F(MemoryMeshesTest, SideFilesOutsideTheMeshFolderAreNotRead)
{
    // Seen from the folder w, this path leads to secret.bin beside it. That file is in the table
    // with valid contents, so the load can fail only because the loader won't leave the mesh's
    // folder.
    GltfQuads quads = gltfQuads("6", "../secret.bin");
    files[L"w\\quads.gltf"] = bytesOf(quads.json);
    files[L"secret.bin"] = quads.buffer;
    LogCapture log;
    EXPECT_EQ(loader.loadMesh(L"quads", L"w\\quads.gltf"), nullptr);
    EXPECT_NE(log.text.find("w\\quads.gltf"), std::string::npos) << log.text;
    // The failure alone isn't enough: the reader must not even have been asked for the file.
    for (const std::wstring& name : requested)
        EXPECT_NE(name, L"secret.bin");
}

// One broken entry of a list: the files it brings, its list line, and what the log must name.
struct BrokenCase {
    const char* what;
    std::map<std::wstring, std::string> files;
    // Becomes the third line of the list, so the log must name list.msh:3 for every case, besides
    // the text in logged.
    std::string entry;
    std::string logged;
};

TEST_F(MemoryMeshesTest, ABrokenEntryIsLoggedAndTheRestOfTheListLoads)
{
    const GltfQuads quads = gltfQuads();
    // Claims 2^31 indices for the second quad, where the buffer has six; the loader must refuse
    // the count instead of reading or allocating by it.
    const GltfQuads huge = gltfQuads("2147483648");
    const std::string gltf(quads.json);
    // Built from the byte range, because the buffer is full of zero bytes at which a C string
    // would end.
    std::string farBuffer(quads.buffer.begin(), quads.buffer.end());
    // The indices start at byte 256 and take two bytes each, so index 5 is at byte 266. Its low
    // byte changes from 3 to 99, past the eight vertices.
    farBuffer[256 + 2 * 5] = 99; // the last index of the first quad
    // An empty quads.bin means "use the valid buffer", which the loop below fills in; the case
    // then fails only for its named reason. The four bytes of the short buffer aren't empty and so
    // stay as they are.
    const BrokenCase cases[] = {
        {"truncated file", {{L"w\\cut.gltf", gltf.substr(0, gltf.size() / 2)}, {L"w\\quads.bin", ""}},
         R"(<MESH NAME="cut" FILE="w\cut.gltf"/>)", "w\\cut.gltf"},
        {"buffer shorter than it says", {{L"w\\short.gltf", gltf}, {L"w\\quads.bin", "0123"}},
         R"(<MESH NAME="short" FILE="w\short.gltf"/>)", "w\\short.gltf"},
        {"index past the vertices", {{L"w\\far.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 99\n"}},
         R"(<MESH NAME="far" FILE="w\far.obj"/>)", "w\\far.obj"},
        {"glTF index past the vertices", {{L"w\\farindex.gltf", gltf}, {L"w\\quads.bin", farBuffer}},
         R"(<MESH NAME="farindex" FILE="w\farindex.gltf"/>)", "w\\farindex.gltf"},
        {"huge face count", {{L"w\\huge.gltf", huge.json}, {L"w\\quads.bin", ""}},
         R"(<MESH NAME="huge" FILE="w\huge.gltf"/>)", "w\\huge.gltf"},
        {"no triangle", {{L"w\\points.obj", "v 0 0 0\nv 1 0 0\np 1 2\n"}},
         R"(<MESH NAME="points" FILE="w\points.obj"/>)", "w\\points.obj"},
        {"unknown extension", {{L"w\\box.x", kBoxObj}}, R"(<MESH NAME="x" FILE="w\box.x"/>)", "w\\box.x"},
        {"missing file", {}, R"(<MESH NAME="gone" FILE="w\gone.obj"/>)", "w\\gone.obj"},
        {"entry without FILE", {}, R"(<MESH NAME="nofile"/>)", "list.msh:3"},
        {"entry without NAME", {}, R"(<MESH FILE="w\box.obj"/>)", "list.msh:3"},
        {"name loaded already", {}, R"(<MESH NAME="before" FILE="w\box.obj"/>)", "list.msh:3"},
    };
    for (const BrokenCase& broken : cases) {
        SCOPED_TRACE(broken.what);
        // Without this the mesh "before" of the last round would still be in the cache, and its
        // entry would be refused as a name loaded already.
        cache.clear();
        for (const auto& [name, text] : broken.files)
            files[name] = bytesOf(text);
        if (!files.count(L"w\\quads.bin") || files[L"w\\quads.bin"].empty())
            files[L"w\\quads.bin"] = quads.buffer;
        // One good entry stands on each side of the broken one, which shows that the list is read
        // on past the failure.
        files[L"list.msh"] = bytesOf("<MESHES>\n<MESH NAME=\"before\" FILE=\"w\\box.obj\"/>\n" + broken.entry +
                                     "\n<MESH NAME=\"after\" FILE=\"w\\box.obj\"/>\n</MESHES>\n");
        LogCapture log;
        EXPECT_EQ(loader.loadList(L"list.msh", cache), 2u) << log.text;
        EXPECT_NE(cache.findMesh(L"before"), nullptr);
        EXPECT_NE(cache.findMesh(L"after"), nullptr);
        // For the repeated name this shows that the loader itself refuses it, as the cache would
        // accept a second mesh of the same name.
        EXPECT_EQ(cache.getMeshes().size(), 2u);
        EXPECT_NE(log.text.find(broken.logged), std::string::npos) << log.text;
        EXPECT_NE(log.text.find("list.msh:3"), std::string::npos) << log.text;
        // The files of earlier rounds stay in the table under names of their own; quads.bin is the
        // one name that cases share, so it is put back.
        files[L"w\\quads.bin"] = quads.buffer;
    }
}

TEST_F(MemoryMeshesTest, ALibraryKeepsOnlyWhatFollowsItsFirstMaterial)
{
    // A picture and a number before any material once made the importer write through an
    // empty material; such statements belong to no material and are dropped.
    files[L"w\\box.mtl"] = bytesOf(std::string("norm x.png\naniso 1\nKd 0 1 0\n") + kBoxMtl);
    LogCapture log;
    StaticMesh* box = loader.loadMesh(L"box", L"w\\box.obj");
    ASSERT_NE(box, nullptr) << log.text;
    // The stray Kd has red 0 and the grey material's own has 0.5, so this tells which of the two
    // was used.
    EXPECT_NEAR(box->materials[0].Diffuse.r, 0.5f, 1e-6f);
    EXPECT_EQ(box->bumpTextures[0], nullptr);
    box->release();
}

// Both good lists load the same file under different names, which gives two separate meshes. A
// second list adds to the first one's meshes.
TEST_F(MemoryMeshesTest, ListsAddToTheCacheAndBrokenListsLoadNothing)
{
    files[L"a.msh"] = bytesOf(R"(<MESHES><MESH NAME="one" FILE="w\box.obj"/></MESHES>)");
    files[L"b.msh"] = bytesOf(R"(<MESHES><MESH NAME="two" FILE="w\box.obj"/></MESHES>)");
    files[L"wrong.msh"] = bytesOf(R"(<MESHLIST><MESH NAME="three" FILE="w\box.obj"/></MESHLIST>)");
    files[L"empty.msh"] = bytesOf("");
    EXPECT_EQ(loader.loadList(L"a.msh", cache), 1u);
    EXPECT_EQ(loader.loadList(L"b.msh", cache), 1u);
    EXPECT_NE(cache.findMesh(L"one"), nullptr);
    EXPECT_NE(cache.findMesh(L"two"), nullptr);
    // Three ways to fail: a root element of another name around a valid entry, a file without
    // contents, and a file the reader doesn't have. Each must name the list in the log.
    for (const wchar_t* list : {L"wrong.msh", L"empty.msh", L"missing.msh"}) {
        LogCapture log;
        EXPECT_EQ(loader.loadList(list, cache), 0u);
        EXPECT_NE(log.text.find(std::string(list, list + wcslen(list))), std::string::npos) << log.text;
    }
    // Still the meshes of the two good lists: a broken list neither adds to the cache nor empties
    // it.
    EXPECT_EQ(cache.getMeshes().size(), 2u);
}

TEST_F(MemoryMeshesTest, FilesPastTheLimitsAreRefusedBeforeAndAfterTheImport)
{
    MeshLimits limits;
    // The box's OBJ text is longer than 64 bytes and its library is shorter, so the mesh file is
    // the one that breaks the limit.
    limits.maxFileBytes = 64;
    loader.setLimits(limits);
    LogCapture log;
    EXPECT_EQ(loader.loadMesh(L"box", L"w\\box.obj"), nullptr);
    EXPECT_NE(log.text.find("w\\box.obj"), std::string::npos) << log.text;

    // Back to the defaults first; with the 64 bytes still in force the file would be refused
    // before its faces are counted.
    limits = MeshLimits();
    limits.maxFaces = 5; // the box has six quads
    loader.setLimits(limits);
    // Removes the first refusal's text, so the word found below comes from the second load.
    log.text.clear();
    EXPECT_EQ(loader.loadMesh(L"box", L"w\\box.obj"), nullptr);
    EXPECT_NE(log.text.find("faces"), std::string::npos) << log.text;

    // 8 is the smallest limit whose corners, 8 x 3 = 24, cover those of six quads; 7 would give
    // 21.
    limits.maxFaces = 8; // six faces of 24 corners, which give at most 8 x 3
    loader.setLimits(limits);
    StaticMesh* box = loader.loadMesh(L"box", L"w\\box.obj");
    ASSERT_NE(box, nullptr);
    // 36 indices are 12 triangles, more than maxFaces: the limit applies to the faces as the file
    // has them, not to the triangles made from them.
    EXPECT_EQ(box->getIndices().size(), 36u) << "quads become two triangles each";
    box->release();
}

} // namespace
