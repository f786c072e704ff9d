// One update of a walker of 5,000 vertices on the processor: its controller advanced by a
// frame of 60 Hz, the frames' combined matrices computed, the bone matrices formed and every
// vertex skinned (position, normal, tangent, binormal). The walker is built in memory as the
// importer would give it: seven bones (hips, upper and lower arms, legs) and a walk cycle of one
// second turning six of them; each vertex follows two bones. Goal: under 0.5 ms of CPU time.

#include "engine/world/AnimatedMesh.h"
#include "engine/world/AnimationController.h"
#include "engine/world/MeshLoader.h"
#include "engine/world/MeshSkinning.h"
#include "engine/world/StaticMesh.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr unsigned kVertices = 5000;

void translation(float* m, float x, float y, float z)
{
    const float values[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
    std::memcpy(m, values, sizeof values);
}

// The walker: frame 0 the figure, frame 1 its skinned body, frames 2 .. 8 the bones.
Platform::ImportedAnimatedMesh walker()
{
    struct Bone {
        const char* name;
        int parent; // frame index
        float x, y;
    };
    const Bone bones[7] = {{"Hips", 0, 0, 0.9f},     {"ArmL", 2, -0.32f, 0.55f}, {"ForearmL", 3, 0, -0.3f},
                           {"ArmR", 2, 0.32f, 0.55f}, {"ForearmR", 5, 0, -0.3f},  {"LegL", 2, -0.12f, 0},
                           {"LegR", 2, 0.12f, 0}};
    Platform::ImportedAnimatedMesh out;
    out.frames.resize(9);
    out.frames[0].name = "Walker";
    translation(out.frames[0].transform, 0, 0, 0);
    out.frames[1].name = "Body";
    out.frames[1].parent = 0;
    translation(out.frames[1].transform, 0, 0, 0);
    float origin[7][2];
    for (int b = 0; b < 7; ++b) {
        Platform::ImportedFrame& frame = out.frames[size_t(b) + 2];
        frame.name = bones[b].name;
        frame.parent = bones[b].parent;
        translation(frame.transform, bones[b].x, bones[b].y, 0);
        const int parentBone = bones[b].parent - 2;
        origin[b][0] = bones[b].x + (parentBone >= 0 ? origin[parentBone][0] : 0);
        origin[b][1] = bones[b].y + (parentBone >= 0 ? origin[parentBone][1] : 0);
    }
    Platform::ImportedContainer body;
    body.name = "Body";
    for (unsigned v = 0; v < kVertices; ++v) {
        Platform::ImportedVertex vertex{};
        vertex.position[0] = float(v % 10) * 0.05f - 0.25f;
        vertex.position[1] = float(v) / kVertices * 1.8f;
        vertex.position[2] = float(v % 7) * 0.03f;
        vertex.normal[2] = -1;
        vertex.tangent[0] = 1;
        vertex.binormal[1] = 1;
        body.mesh.vertices.push_back(vertex);
    }
    for (unsigned i = 0; i + 2 < kVertices; i += 3)
        body.mesh.indices.insert(body.mesh.indices.end(), {i, i + 1, i + 2});
    D3DXATTRIBUTERANGE range{};
    range.FaceCount = DWORD(body.mesh.indices.size() / 3);
    range.VertexCount = kVertices;
    body.mesh.subsets = {range};
    body.mesh.materials.resize(1);
    for (int b = 0; b < 7; ++b) {
        Platform::ImportedBone bone;
        bone.frameName = bones[b].name;
        translation(bone.offset, -origin[b][0], -origin[b][1], 0);
        // Each vertex on two neighbouring bones, 0.7 and 0.3.
        for (unsigned v = 0; v < kVertices; ++v) {
            if (int(v % 7) == b) {
                bone.vertices.push_back(v);
                bone.weights.push_back(0.7f);
            } else if (int((v + 1) % 7) == b) {
                bone.vertices.push_back(v);
                bone.weights.push_back(0.3f);
            }
        }
        body.bones.push_back(bone);
    }
    out.frames[1].containers.push_back(body);
    Platform::ImportedAnimation walk;
    walk.name = "Walk";
    walk.period = 1.0;
    for (int b = 1; b < 7; ++b) {
        Platform::ImportedChannel channel;
        channel.frameName = bones[b].name;
        for (int k = 0; k <= 4; ++k) {
            const float half = std::sin(float(k) * 1.5707964f) * 0.26f;
            channel.rotations.push_back({0.25 * k, {std::sin(half), 0, 0, std::cos(half)}});
        }
        walk.channels.push_back(channel);
    }
    out.animations.push_back(walk);
    return out;
}

void BM_WalkerUpdateAndSkinning(benchmark::State& state)
{
    Platform::ImportedAnimatedMesh imported = walker();
    Lanthorn::MeshLoader loader(nullptr);
    Lanthorn::AnimatedMesh* mesh = loader.buildAnimatedMesh(L"walker", L"bench.gltf", imported);
    if (!mesh) {
        state.SkipWithError("the walker did not build");
        return;
    }
    std::unique_ptr<Lanthorn::AnimationController> controller(mesh->animationController->clone());
    Lanthorn::MeshFrame* body = mesh->getRootFrame()->firstChild;
    Lanthorn::MeshContainer& container = *body->meshContainer;
    D3DXMATRIX world;
    D3DXMatrixTranslation(&world, 1.5f, 0, -1);
    std::vector<Lanthorn::MeshVertex> skinned;
    std::vector<float> scratch;
    for (auto _ : state) {
        controller->advanceTime(1.0 / 60.0);
        mesh->updateFrameMatrices(nullptr, &world);
        Lanthorn::computeBoneMatrices(container, mesh->boneMatrices);
        Lanthorn::skinVertices(*container.skinInfo, mesh->boneMatrices, body->combinedMatrix,
                               container.sourceMesh->getVertices(), skinned, scratch);
        benchmark::DoNotOptimize(skinned.data());
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
    controller.reset();
    mesh->release();
}
BENCHMARK(BM_WalkerUpdateAndSkinning)->Unit(benchmark::kMicrosecond);

} // namespace
