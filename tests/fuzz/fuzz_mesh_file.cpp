// Fuzz target of mesh lists and mesh files. The first byte chooses what the rest of the input
// is; the rest is that file's bytes exactly, so a crash inside the importer is reported with
// the file that caused it (after its selector byte):
//   0 a mesh list, naming any of the files below;
//   1 an OBJ file "w\in.obj" (its library "w\in.mtl" is a fixed sound one);
//   2 an MTL library "w\in.mtl", read by a fixed OBJ file "w\lib.obj";
//   3 a glTF file "w\in.gltf" (its buffer "w\in.bin" is a fixed sound one);
//   4 a binary glTF file "w\in.glb".
// Files are handed to the loader from memory through its file reader, as the file layer hands
// them. Whatever loads must be a sound mesh: subsets within the index list, indices within the
// vertices, finite bounds, and picking must answer.

#include "engine/core/Logger.h"
#include "engine/world/MeshCache.h"
#include "engine/world/MeshLoader.h"
#include "engine/world/StaticMesh.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

using namespace Lanthorn;

namespace {

void trapUnless(bool ok)
{
    if (!ok)
        __builtin_trap();
}

const char kObj[] = "mtllib in.mtl\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
                    "vn 0 0 1\nusemtl a\nf 1/1/1 2/2/1 3/3/1 4/4/1\n";
const char kLibObj[] = "mtllib in.mtl\nv 0 0 0\nv 1 0 0\nv 1 1 0\nusemtl a\nf 1 2 3\nusemtl b\nf 3 2 1\n";
const char kMtl[] = "newmtl a\nKd 1 0 0\nmap_Kd bricks.png\nnewmtl b\nKd 0 1 0\nd 0.5\n";

// The buffer of a triangle: three positions and three 16-bit indices (with two bytes of padding).
std::vector<std::uint8_t> triangleBuffer()
{
    const float positions[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const std::uint16_t indices[4] = {0, 1, 2, 0};
    std::vector<std::uint8_t> bytes(sizeof positions + sizeof indices);
    std::memcpy(bytes.data(), positions, sizeof positions);
    std::memcpy(bytes.data() + sizeof positions, indices, sizeof indices);
    return bytes;
}

std::vector<std::uint8_t> bytesOf(const char* text)
{
    return std::vector<std::uint8_t>(text, text + std::strlen(text));
}

// Checks a loaded mesh the way the drawing and picking code will use it.
void check(const StaticMesh& mesh)
{
    const size_t vertices = mesh.getVertices().size();
    const size_t indices = mesh.getIndices().size();
    trapUnless(indices % 3 == 0 && indices > 0);
    for (std::uint32_t index : mesh.getIndices())
        trapUnless(index < vertices);
    trapUnless(mesh.subsetCount == mesh.subsetMaterials.size() && mesh.subsetCount == mesh.attributeTable.size());
    trapUnless(mesh.materials.size() == mesh.diffuseTextures.size());
    for (const D3DXATTRIBUTERANGE& range : mesh.attributeTable) {
        trapUnless(range.AttribId < mesh.materials.size());
        trapUnless(std::uint64_t(range.FaceStart + range.FaceCount) * 3 <= indices);
        trapUnless(std::uint64_t(range.VertexStart) + range.VertexCount <= vertices);
        for (std::uint64_t i = std::uint64_t(range.FaceStart) * 3; i < (range.FaceStart + range.FaceCount) * 3ull; ++i)
            trapUnless(mesh.getIndices()[i] >= range.VertexStart &&
                       mesh.getIndices()[i] < range.VertexStart + range.VertexCount);
    }
    trapUnless(mesh.getPickMesh() != nullptr);
    PickHit hit;
    mesh.getPickMesh()->intersect(D3DXVECTOR3(0.25f, 0.25f, -10.0f), D3DXVECTOR3(0, 0, 1), &hit);
    trapUnless(!std::isnan(mesh.localSphere.radius));
}

} // namespace

// Some of the importer's error paths leak what they had built (its OBJ reader's, for one);
// that memory is the library's own. Our objects, the file streams among them, are checked.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libassimp.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static bool quiet = false;
    if (!quiet) {
        MyLogger_buff::getInstance().setConsoleWriter([](const std::string&) {}, false);
        quiet = true;
    }
    if (size < 1)
        return 0;
    const std::vector<std::uint8_t> input(data + 1, data + size);
    std::map<std::wstring, std::vector<std::uint8_t>> files = {
        {L"w\\in.obj", bytesOf(kObj)},  {L"w\\lib.obj", bytesOf(kLibObj)}, {L"w\\in.mtl", bytesOf(kMtl)},
        {L"w\\in.bin", triangleBuffer()},
    };
    std::wstring target;
    switch (data[0] % 5) {
    case 0:
        files[L"list.msh"] = input;
        break;
    case 1:
        files[target = L"w\\in.obj"] = input;
        break;
    case 2:
        files[L"w\\in.mtl"] = input;
        target = L"w\\lib.obj";
        break;
    case 3:
        files[target = L"w\\in.gltf"] = input;
        break;
    default:
        files[target = L"w\\in.glb"] = input;
        break;
    }
    MeshLoader loader(nullptr);
    loader.setFileReader([&files](const std::wstring& name, std::uint64_t maxBytes, std::vector<std::uint8_t>& bytes,
                                  std::wstring& error) {
        auto found = files.find(name);
        if (found == files.end() || found->second.size() > maxBytes) {
            error = L"cannot be read";
            return false;
        }
        bytes = found->second;
        return true;
    });
    // Small limits keep each run short; the checks are the same at any size.
    MeshLimits limits;
    limits.maxFileBytes = 1u << 20;
    limits.maxVertices = 1u << 16;
    limits.maxFaces = 1u << 16;
    loader.setLimits(limits);
    if (target.empty()) {
        MeshCache cache;
        loader.loadList(L"list.msh", cache);
        for (const StaticMesh* mesh : cache.getMeshes())
            check(*mesh);
        return 0;
    }
    if (StaticMesh* mesh = loader.loadMesh(L"fuzz", target)) {
        check(*mesh);
        mesh->release();
    }
    return 0;
}
