// Fuzz target of animated mesh files. The first byte chooses what the rest of the input is:
//   0 a glTF file "w\in.gltf" (its buffer "w\in.bin" is a fixed sound one: a triangle skinned
//     to two joints and an animation of three rotation keys);
//   1 a binary glTF file "w\in.glb".
// The file goes through the importer and the animated mesh's checks as the mesh list hands it
// on. Whatever loads must be sound to animate and draw: an object's clone of the controller is
// advanced over a few steps of the walk, the frames' combined matrices computed, and every
// container skinned; indices, subsets and bones must stay within their meshes.

#include "engine/core/Logger.h"
#include "engine/world/AnimatedMesh.h"
#include "engine/world/AnimationController.h"
#include "engine/world/MeshLoader.h"
#include "engine/world/MeshSkinning.h"
#include "engine/world/StaticMesh.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace Lanthorn;

namespace {

void trapUnless(bool ok)
{
    if (!ok)
        __builtin_trap();
}

// The buffer of the seed files: three positions, joints and weights per corner, three 16-bit
// indices (with padding), two inverse bind matrices, three key times and three rotations.
std::vector<std::uint8_t> skinBuffer()
{
    std::vector<std::uint8_t> out;
    auto put = [&out](const void* data, size_t bytes) {
        const auto* p = static_cast<const std::uint8_t*>(data);
        out.insert(out.end(), p, p + bytes);
    };
    const float positions[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const std::uint8_t joints[12] = {0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    const float weights[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    const std::uint16_t indices[4] = {0, 1, 2, 0};
    const float inverse[32] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1,
                               1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -1, 0, 1};
    const float times[3] = {0, 1, 2};
    const float rotations[12] = {0, 0, 0, 1, 0, 0, 0.7071068f, 0.7071068f, 0, 0, 0, 1};
    put(positions, sizeof positions);
    put(joints, sizeof joints);
    put(weights, sizeof weights);
    put(indices, sizeof indices);
    put(inverse, sizeof inverse);
    put(times, sizeof times);
    put(rotations, sizeof rotations);
    return out;
}

void checkContainer(const MeshContainer& container)
{
    trapUnless(container.mesh != nullptr);
    const StaticMesh& mesh = *container.mesh;
    const size_t vertices = mesh.getVertices().size();
    for (std::uint32_t index : mesh.getIndices())
        trapUnless(index < vertices);
    for (const D3DXATTRIBUTERANGE& range : mesh.attributeTable)
        trapUnless(std::uint64_t(range.FaceStart + range.FaceCount) * 3 <= mesh.getIndices().size());
    if (!container.skinInfo)
        return;
    trapUnless(container.skinInfo->bones.size() == container.boneMatrixPointers.size());
    trapUnless(container.skinInfo->bones.size() == container.boneOffsetMatrices.size());
    for (size_t b = 0; b < container.skinInfo->bones.size(); ++b) {
        trapUnless(container.boneMatrixPointers[b] != nullptr);
        for (DWORD v : container.skinInfo->bones[b].vertices)
            trapUnless(v < vertices);
    }
}

// Animates and skins the mesh as an object would, over a few steps.
void exercise(AnimatedMesh& mesh)
{
    std::unique_ptr<AnimationController> controller;
    if (mesh.animationController)
        controller.reset(mesh.animationController->clone());
    D3DXMATRIX world;
    D3DXMatrixIdentity(&world);
    std::vector<MeshVertex> skinned;
    std::vector<float> scratch;
    for (double step : {0.0, 0.3, 1.7, 2.0}) {
        if (controller)
            controller->advanceTime(step);
        mesh.updateFrameMatrices(nullptr, &world);
        std::vector<MeshFrame*> pending{mesh.getRootFrame()};
        while (!pending.empty()) {
            MeshFrame* frame = pending.back();
            pending.pop_back();
            if (!frame)
                continue;
            for (MeshContainer* container = frame->meshContainer; container; container = container->next) {
                checkContainer(*container);
                if (!container->skinInfo)
                    continue;
                computeBoneMatrices(*container, mesh.boneMatrices);
                skinVertices(*container->skinInfo, mesh.boneMatrices, frame->combinedMatrix,
                             container->mesh->getVertices(), skinned, scratch);
                trapUnless(skinned.size() == container->mesh->getVertices().size());
            }
            pending.push_back(frame->sibling);
            pending.push_back(frame->firstChild);
        }
    }
}

} // namespace

// Some of the importer's error paths leak what they had built; that memory is the library's own.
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
    static const std::vector<std::uint8_t> buffer = skinBuffer();
    const std::wstring target = data[0] % 2 ? L"w\\in.glb" : L"w\\in.gltf";
    std::map<std::wstring, std::vector<std::uint8_t>> files = {
        {target, std::vector<std::uint8_t>(data + 1, data + size)}, {L"w\\in.bin", buffer}};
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
    limits.maxVertices = 1u << 14;
    limits.maxFaces = 1u << 14;
    loader.setLimits(limits);
    if (AnimatedMesh* mesh = loader.loadAnimatedMesh(L"fuzz", target, 0)) {
        exercise(*mesh);
        mesh->release();
    }
    return 0;
}
