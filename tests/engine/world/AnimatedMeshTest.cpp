// Animated meshes built from what the importer reads: the frame hierarchy with its containers,
// skins and animation controller; a pose worked out by hand through loader, controller and
// skinning together; damaged skins and animations refused with a log line naming the file; and
// a glTF file through the importer, its keys passed on in the file's order so that keys out
// of order are refused too.

#include "engine/core/Text.h"
#include "engine/world/AnimatedMesh.h"
#include "engine/world/AnimationController.h"
#include "engine/world/MeshCache.h"
#include "engine/world/MeshLoader.h"
#include "engine/world/MeshSkinning.h"
#include "engine/world/StaticMesh.h"
#include "tests/engine/core/LogCapture.h"
#include "tests/engine/world/AnimatedMeshTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

using namespace Lanthorn;

namespace {

// Drives the mesh loader by two routes and compares what comes out with small shapes whose numbers
// can be checked on paper. One route hands a ready import structure to `build`, where a case can
// spoil a single field. The other writes glTF text and bytes into a map, gives the loader a file
// reader over that map and asks for a mesh by name, so parsing and checks before the import run
// too. Refusals are read from a null result together with the captured log, so a log shared by
// several loads is cleared between them.
const wchar_t* const kAnimFile = L"w\\anim.gltf";

// Meshes are given up through `release()`, not `delete`, so the smart pointer needs this deleter.
// `unique_ptr` skips the deleter when it holds null, which lets a refused build be wrapped in the
// same way as a good one.
struct MeshReleaser {
    void operator()(AnimatedMesh* mesh) const { mesh->release(); }
};
using MeshPointer = std::unique_ptr<AnimatedMesh, MeshReleaser>;

// Takes the import by value, so whatever the loader does to it leaves the caller's structure
// alone. The loader is a local and is gone on return, so the mesh handed back has to live without
// it. A refusal comes back as a null pointer.
MeshPointer build(Platform::ImportedAnimatedMesh imported)
{
    MeshLoader loader(nullptr);
    return MeshPointer(loader.buildAnimatedMesh(L"twobone", kAnimFile, imported));
}

// The helper lists its frames as Root, Arm, Hand, Skin with the parents -1, 0, 1, 0. The walk
// below follows from that: children hang on `firstChild`, further children of the same parent are
// chained through `sibling`, in the order of the import.
TEST(AnimatedMeshBuildTest, FramesContainersSkinsAndTheControllerComeFromTheImport)
{
    MeshPointer mesh = build(AnimatedMeshTest::twoBoneMesh());
    ASSERT_NE(mesh, nullptr);
    MeshFrame* root = mesh->getRootFrame();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->name, L"Root");
    ASSERT_NE(root->firstChild, nullptr);
    MeshFrame* arm = root->firstChild;
    EXPECT_EQ(arm->name, L"Arm");
    ASSERT_NE(arm->sibling, nullptr);
    MeshFrame* skin = arm->sibling;
    EXPECT_EQ(skin->name, L"Skin");
    ASSERT_NE(arm->firstChild, nullptr);
    EXPECT_EQ(arm->firstChild->name, L"Hand");
    EXPECT_EQ(root->sibling, nullptr);

    ASSERT_NE(skin->meshContainer, nullptr);
    MeshContainer& container = *skin->meshContainer;
    ASSERT_NE(container.skinInfo, nullptr);
    ASSERT_EQ(container.skinInfo->bones.size(), 3u);
    // Bones point at the frames' own combined matrices instead of holding copies, so updating the
    // hierarchy is enough to move the skin. Bone 1 belongs to Arm and bone 2 to Hand, because the
    // helper names its bones after the first three frames in order.
    EXPECT_EQ(container.boneMatrixPointers[1], &arm->combinedMatrix);
    EXPECT_EQ(container.boneMatrixPointers[2], &arm->firstChild->combinedMatrix);
    EXPECT_EQ(container.sourceMesh, container.mesh) << "skinning reads the mesh's own vertices";
    ASSERT_EQ(container.getMaterialCount(), 1u);
    EXPECT_EQ(container.materials[0].material.Diffuse.r, 1.0f);
    ASSERT_EQ(container.attributeTable.size(), 1u);
    EXPECT_EQ(mesh->skinningMethod, 0);
    // The corners are (0, 0, 0), (1, 1, 0) and (0, 2, 0), and neither Skin nor Root shifts them,
    // so the box ends at x = 1 and y = 2.
    EXPECT_NEAR(mesh->localBox.maxCorner.y, 2.0f, 1e-5f);
    EXPECT_NEAR(mesh->localBox.maxCorner.x, 1.0f, 1e-5f);

    AnimationController* controller = mesh->animationController.get();
    ASSERT_NE(controller, nullptr);
    ASSERT_EQ(controller->getAnimationSetCount(), 1u);
    EXPECT_EQ(controller->getAnimationSet(0)->getName(), L"Swing");
    EXPECT_DOUBLE_EQ(controller->getAnimationSet(0)->getPeriod(), 2.0);
    EXPECT_EQ(controller->getTrackAnimationSet(0), controller->getAnimationSet(0)) << "track 0 plays the first set";
    TrackDescription track;
    ASSERT_TRUE(controller->getTrackDescription(0, track));
    EXPECT_TRUE(track.enable);
    // Four outputs match the four frames of the mesh, although Swing has a channel for Arm alone.
    EXPECT_EQ(controller->getMaxOutputs(), 4u);
    EXPECT_EQ(controller->getMaxTracks(), AnimationController::TRACK_COUNT);
}

// At one second the arm has turned 90 degrees about z: the corner on the arm swings from
// (1, 1, 0) to (0, 2, 0), the one on the hand from (0, 2, 0) to (-1, 1, 0); the root's stays.
TEST(AnimatedMeshBuildTest, TheSkinFollowsTheAnimatedBonesToThePoseWorkedOutByHand)
{
    MeshPointer mesh = build(AnimatedMeshTest::twoBoneMesh());
    ASSERT_NE(mesh, nullptr);
    // Root's first child is Arm, and Arm's sibling is Skin, which carries the container.
    MeshContainer& container = *mesh->getRootFrame()->firstChild->sibling->meshContainer;
    const D3DXVECTOR3 bind[3] = {{0, 0, 0}, {1, 1, 0}, {0, 2, 0}};
    // Corner 1 by hand: its bone's offset takes (1, 1, 0) down to (1, 0, 0), the quarter turn
    // gives (0, 1, 0), and Arm's height of 1 lifts it to (0, 2, 0). Corner 2 goes to the origin by
    // its offset, up to (0, 1, 0) by Hand's height, to (-1, 0, 0) by the turn and to (-1, 1, 0) by
    // Arm.
    const D3DXVECTOR3 turned[3] = {{0, 0, 0}, {0, 2, 0}, {-1, 1, 0}};
    // Position 2 is the end of the period. Arm is unturned in both the first and the last key, so
    // the bind pose is expected there whether the position wraps to 0 or stays on the last key.
    for (double position : {0.0, 1.0, 2.0}) {
        SCOPED_TRACE("position " + std::to_string(position));
        mesh->animationController->setTrackPosition(0, position);
        // A step of 0 evaluates the tracks where they stand, without moving them on. The order of
        // these calls matters: the controller writes the frames' own matrices,
        // `updateFrameMatrices` combines them down the hierarchy, and `computeBoneMatrices` reads
        // the combined ones. Swapping two of them would skin with the previous pose.
        mesh->animationController->advanceTime(0.0);
        mesh->updateFrameMatrices(nullptr, nullptr);
        std::vector<D3DXMATRIX> bones;
        computeBoneMatrices(container, bones);
        std::vector<MeshVertex> out;
        std::vector<float> scratch;
        D3DXMATRIX identity;
        D3DXMatrixIdentity(&identity);
        // The identity is the matrix for vertices that no bone moves. Here each corner hangs on
        // one bone with weight 1, so it has no effect on the result.
        skinVertices(*container.skinInfo, bones, identity, container.sourceMesh->getVertices(), out, scratch);
        ASSERT_EQ(out.size(), 3u);
        const D3DXVECTOR3* expected = position == 1.0 ? turned : bind;
        for (int v = 0; v < 3; ++v) {
            EXPECT_NEAR(out[size_t(v)].position.x, expected[v].x, 1e-4f) << "vertex " << v;
            EXPECT_NEAR(out[size_t(v)].position.y, expected[v].y, 1e-4f) << "vertex " << v;
        }
    }
}

TEST(AnimatedMeshBuildTest, DamagedSkinsAndAnimationsAreRefusedWithALogLineNamingTheFile)
{
    using Damage = std::function<void(Platform::ImportedAnimatedMesh&)>;
    // The return type is spelled out because a lambda would otherwise deduce a plain value, and
    // the damage would be done to a copy. Frame 3 is Skin, which holds the one container.
    auto bones = [](Platform::ImportedAnimatedMesh& m) -> std::vector<Platform::ImportedBone>& {
        return m.frames[3].containers[0].bones;
    };
    auto swing = [](Platform::ImportedAnimatedMesh& m) -> Platform::ImportedAnimation& { return m.animations[0]; };
    struct Case {
        const char* what;
        Damage damage;
        const char* reason;
    };
    // Each entry spoils one thing in an otherwise sound mesh and names the words its refusal must
    // contain. For the key times 0, 1, 2 in a period of 2, setting key 1 to 2.5 leaves the period,
    // while setting key 2 to 0.5 puts it before key 1. The first also leaves key 2 behind key 1,
    // but the expected reason is that of the earlier key.
    const Case cases[] = {
        {"bone past the skeleton", [&](auto& m) { bones(m)[1].frameName = "Elbow"; },
         "bone 1 (\"Elbow\") names no frame of the skeleton"},
        {"bone moving a vertex past the mesh", [&](auto& m) { bones(m)[2].vertices = {7}; },
         "moves vertex 7, past the 3 vertices"},
        {"weights without their vertices", [&](auto& m) { bones(m)[0].weights = {1.0f, 0.5f}; },
         "gives 2 weights for 1 vertices"},
        {"weight no number", [&](auto& m) { bones(m)[0].weights = {std::numeric_limits<float>::quiet_NaN()}; },
         "weight that is no finite number"},
        {"too many bones", [&](auto& m) { bones(m).resize(MeshLoader::MAX_BONES + 1, bones(m)[0]); },
         "has 257 bones, more than 256"},
        {"key past the period", [&](auto& m) { swing(m).channels[0].rotations[1].time = 2.5; },
         "rotation key 1 lies outside the period"},
        {"keys running back", [&](auto& m) { swing(m).channels[0].rotations[2].time = 0.5; },
         "rotation key 2 is out of time order"},
        {"zero period", [&](auto& m) { swing(m).period = 0.0; }, "animation \"Swing\" has no positive period"},
        {"channel naming no frame", [&](auto& m) { swing(m).channels[0].frameName = "Tail"; },
         "moves frame \"Tail\", which the mesh lacks"},
        {"frame before its parent", [&](auto& m) { m.frames[1].parent = 2; }, "frame 1 has no parent before it"},
        {"transform no number",
         [&](auto& m) { m.frames[2].transform[13] = std::numeric_limits<float>::infinity(); },
         "frame \"Hand\" has a transform that is no finite number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh mesh for each case keeps one damage from adding to the next, so the logged
        // reason belongs to this case.
        Platform::ImportedAnimatedMesh imported = AnimatedMeshTest::twoBoneMesh();
        c.damage(imported);
        LogCapture log;
        EXPECT_EQ(build(imported), nullptr);
        EXPECT_NE(log.text.find("w\\anim.gltf"), std::string::npos) << log.text;
        EXPECT_NE(log.text.find(c.reason), std::string::npos) << log.text;
    }
    // An import without a single frame has no root to build from. It stands outside the table
    // because the table's cases start from the sound mesh.
    Platform::ImportedAnimatedMesh empty;
    LogCapture log;
    EXPECT_EQ(build(empty), nullptr);
    EXPECT_NE(log.text.find("holds no frame"), std::string::npos) << log.text;
}

// [SECTION] Through the importer

// A glTF of one skinned triangle on two joints and an animation of the first joint whose
// times are `times` (three of them), with its buffer.
struct SkinnedGltf {
    // The text refers to its buffer as "anim.bin", so `buffer` has to be served under that name
    // beside the glTF file, or be put into the binary form by `glbOf`.
    std::string json;
    std::vector<std::uint8_t> buffer;
};

// The times go into the buffer alone; the text is the same for any `times`, with the stated
// minimum 0 and maximum 2 left as they are. A test can therefore change the keys by replacing just
// the buffer file.
SkinnedGltf skinnedGltf(const float times[3])
{
    SkinnedGltf out;
    auto put = [&out](const void* data, size_t bytes) {
        const auto* p = static_cast<const std::uint8_t*>(data);
        out.buffer.insert(out.buffer.end(), p, p + bytes);
    };
    const float positions[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    // Four joint numbers per vertex, matched with four weights below. Since the first weight is 1
    // and the others 0, vertex 0 follows joint 0 and vertices 1 and 2 follow joint 1.
    const std::uint8_t joints[12] = {0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    const float weights[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    // Three indices are used, as the accessor's count says. The fourth fills the block up to 8
    // bytes, so the matrices after it start at 104, a multiple of 4 as floats need.
    const std::uint16_t indices[4] = {0, 1, 2, 0};
    // glTF stores matrices by columns, which puts the translation in elements 12 to 14. The second
    // matrix moves down by 1 and so undoes the height of J1, which stands at (0, 1, 0).
    const float inverse[32] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1,
                               1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -1, 0, 1};
    const float rotations[12] = {0, 0, 0, 1, 0, 0, 0.7071068f, 0.7071068f, 0, 0, 0, 1};
    // The order and sizes of these blocks are repeated as offsets in the buffer views below: 0,
    // 36, 48, 96, 104, 232 and 244, ending at 292, the buffer's stated length. Changing one block
    // means changing the views after it and that total.
    put(positions, 36);
    put(joints, 12);
    put(weights, 48);
    put(indices, 8);
    put(inverse, 128);
    put(times, 12);
    put(rotations, 48);
    out.json = R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}],
"nodes": [{"name": "Root", "children": [1, 2]}, {"name": "Body", "mesh": 0, "skin": 0},
          {"name": "J0", "children": [3]}, {"name": "J1", "translation": [0, 1, 0]}],
"meshes": [{"primitives": [{"attributes": {"POSITION": 0, "JOINTS_0": 1, "WEIGHTS_0": 2}, "indices": 3}]}],
"skins": [{"inverseBindMatrices": 4, "joints": [2, 3]}],
"animations": [{"name": "Nod", "channels": [{"sampler": 0, "target": {"node": 2, "path": "rotation"}}],
                "samplers": [{"input": 5, "output": 6}]}],
"buffers": [{"uri": "anim.bin", "byteLength": 292}],
"bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 36}, {"buffer": 0, "byteOffset": 36, "byteLength": 12},
                {"buffer": 0, "byteOffset": 48, "byteLength": 48}, {"buffer": 0, "byteOffset": 96, "byteLength": 8},
                {"buffer": 0, "byteOffset": 104, "byteLength": 128}, {"buffer": 0, "byteOffset": 232, "byteLength": 12},
                {"buffer": 0, "byteOffset": 244, "byteLength": 48}],
"accessors": [{"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3", "min": [0, 0, 0], "max": [1, 1, 0]},
              {"bufferView": 1, "componentType": 5121, "count": 3, "type": "VEC4"},
              {"bufferView": 2, "componentType": 5126, "count": 3, "type": "VEC4"},
              {"bufferView": 3, "componentType": 5123, "count": 3, "type": "SCALAR"},
              {"bufferView": 4, "componentType": 5126, "count": 2, "type": "MAT4"},
              {"bufferView": 5, "componentType": 5126, "count": 3, "type": "SCALAR", "min": [0], "max": [2]},
              {"bufferView": 6, "componentType": 5126, "count": 3, "type": "VEC4"}]})";
    return out;
}

// The binary form of a glTF file: the JSON chunk (without the buffer's file name, padded to 4
// bytes) and the buffer chunk. `chunkLength` replaces the JSON chunk's length when not 0.
std::vector<std::uint8_t> glbOf(std::string json, const std::vector<std::uint8_t>& buffer,
                                std::uint32_t chunkLength = 0)
{
    // In the binary form a first buffer without a `uri` stands for the binary chunk. Leaving the
    // name in would send the importer to a separate file instead.
    const std::string uri = "\"uri\": \"anim.bin\", ";
    const size_t at = json.find(uri);
    if (at != std::string::npos)
        json.erase(at, uri.size());
    // Chunks must end on a multiple of 4 bytes, and the JSON chunk is filled up with spaces
    // because they do not change its meaning. The buffer needs no filling, as its 292 bytes are
    // already such a multiple.
    while (json.size() % 4)
        json += ' ';
    std::vector<std::uint8_t> glb;
    // Writes the lowest byte first, whatever the byte order of the machine: 2 becomes the bytes 2,
    // 0, 0, 0.
    auto put32 = [&glb](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            glb.push_back(std::uint8_t(v >> (8 * i)));
    };
    put32(0x46546C67);
    put32(2);
    // The whole length counts the file header of 12 bytes and 8 bytes before each of the two
    // chunks. It stays true even when `chunkLength` is given, so that a false chunk length
    // contradicts the size of the file.
    put32(std::uint32_t(12 + 8 + json.size() + 8 + buffer.size()));
    put32(chunkLength ? chunkLength : std::uint32_t(json.size()));
    put32(0x4E4F534A);
    glb.insert(glb.end(), json.begin(), json.end());
    put32(std::uint32_t(buffer.size()));
    put32(0x004E4942);
    glb.insert(glb.end(), buffer.begin(), buffer.end());
    return glb;
}

// A loader reading the files of the map.
MeshLoader memoryLoader(const std::map<std::wstring, std::vector<std::uint8_t>>& files)
{
    MeshLoader loader(nullptr);
    // The reader keeps a reference to the map, not a copy. The map must outlive the loader, so
    // callers pass a named variable rather than a temporary; in return, entries replaced later are
    // seen by later reads. Names are looked up exactly as the loader passes them.
    loader.setFileReader([&files](const std::wstring& name, std::uint64_t, std::vector<std::uint8_t>& bytes,
                                  std::wstring& error) {
        auto found = files.find(name);
        if (found == files.end()) {
            error = L"cannot be opened";
            return false;
        }
        bytes = found->second;
        return true;
    });
    return loader;
}

TEST(AnimatedMeshImportTest, AGltfSkinAndAnimationLoadAndKeysOutOfOrderAreRefused)
{
    const float sound[3] = {0.0f, 1.0f, 2.0f};
    SkinnedGltf gltf = skinnedGltf(sound);
    std::map<std::wstring, std::vector<std::uint8_t>> files = {
        {L"w\\anim.gltf", std::vector<std::uint8_t>(gltf.json.begin(), gltf.json.end())}, {L"w\\anim.bin", gltf.buffer}};
    MeshLoader loader = memoryLoader(files);
    LogCapture log;
    // Asked for with a forward slash while the map's key has a backslash, so this loads because
    // the loader brings the name into the map's form before reading.
    MeshPointer mesh(loader.loadAnimatedMesh(L"nod", L"w/anim.gltf", 0));
    ASSERT_NE(mesh, nullptr) << log.text;
    ASSERT_NE(mesh->animationController, nullptr);
    const AnimationSet* nod = mesh->animationController->getAnimationSet(0);
    ASSERT_NE(nod, nullptr);
    EXPECT_NEAR(nod->getPeriod(), 2.0, 1e-6);
    ASSERT_EQ(nod->getChannels().size(), 1u);
    EXPECT_EQ(nod->getChannels()[0].frameName, L"J0");
    EXPECT_EQ(nod->getChannels()[0].rotations.size(), 3u);
    // The skinned container hangs under the mesh's node, its two bones on the joints' frames.
    const MeshContainer* found = nullptr;
    // Searches the hierarchy with a stack instead of recursion. The sibling is pushed before the
    // first child, so the child is taken first and a whole branch is searched before the next one.
    std::vector<MeshFrame*> pending{mesh->getRootFrame()};
    while (!pending.empty() && !found) {
        MeshFrame* frame = pending.back();
        pending.pop_back();
        if (frame->meshContainer)
            found = frame->meshContainer;
        for (MeshFrame* next : {frame->sibling, frame->firstChild})
            if (next)
                pending.push_back(next);
    }
    ASSERT_NE(found, nullptr);
    ASSERT_NE(found->skinInfo, nullptr);
    ASSERT_EQ(found->skinInfo->bones.size(), 2u);
    EXPECT_EQ(found->skinInfo->bones[1].name, L"J1");
    // Left-handed: the bone one up stays one up; its offset moves it back down.
    EXPECT_NEAR(found->boneOffsetMatrices[1]._42, -1.0f, 1e-5f);
    EXPECT_EQ(log.text, "");

    // Keys running back past the last one (the importer's own check refuses those), and two
    // keys at one time (ours does).
    const float backwards[3] = {0.0f, 1.5f, 1.0f};
    const float twice[3] = {0.0f, 1.0f, 1.0f};
    // `times` points at one of the two arrays, so the comparison with `twice` below asks which
    // array it is, not whether the values agree.
    for (const float* times : {backwards, twice}) {
        gltf = skinnedGltf(times);
        files[L"w\\anim.bin"] = gltf.buffer;
        MeshLoader second = memoryLoader(files);
        // The log is shared by the whole test. Without clearing it, lines from an earlier load
        // could satisfy the searches below.
        log.text.clear();
        EXPECT_EQ(second.loadAnimatedMesh(L"nod", L"w/anim.gltf", 0), nullptr);
        EXPECT_NE(log.text.find("w\\anim.gltf"), std::string::npos) << log.text;
        if (times == twice)
            EXPECT_NE(log.text.find("rotation key 2 is out of time order"), std::string::npos) << log.text;
    }
    MeshLoader second = memoryLoader(files);

    EXPECT_EQ(second.loadAnimatedMesh(L"nod", L"w/anim.obj", 0), nullptr) << "only glTF files are animated";

    // The binary form loads alike; one whose JSON chunk claims more bytes than the file holds
    // (the importer would allocate them) is refused.
    gltf = skinnedGltf(sound);
    files[L"w\\anim.glb"] = glbOf(gltf.json, gltf.buffer);
    // The claimed length is close to 4 GB against a file of a few thousand bytes, so it fails
    // before any memory of that size is needed.
    files[L"w\\long.glb"] = glbOf(gltf.json, gltf.buffer, 0xF8000000u);
    MeshLoader binary = memoryLoader(files);
    log.text.clear();
    MeshPointer fromGlb(binary.loadAnimatedMesh(L"nod", L"w\\anim.glb", 0));
    ASSERT_NE(fromGlb, nullptr) << log.text;
    EXPECT_EQ(fromGlb->animationController->getAnimationSetCount(), 1u);
    EXPECT_EQ(binary.loadAnimatedMesh(L"long", L"w\\long.glb", 0), nullptr);
    EXPECT_NE(log.text.find("w\\long.glb"), std::string::npos) << log.text;
    EXPECT_NE(log.text.find("longer than the file"), std::string::npos) << log.text;
}

// The importer reads through a null accessor for a skin without inverse bind matrices; such
// files are refused before it reads them, as animated and as static meshes, in both forms.
TEST(AnimatedMeshImportTest, ASkinWithoutInverseBindMatricesIsRefusedBeforeTheImport)
{
    const float sound[3] = {0.0f, 1.0f, 2.0f};
    SkinnedGltf gltf = skinnedGltf(sound);
    // The comma and the space go too, so that what is left is still well-formed JSON and the skin
    // is the reason for the refusal.
    const std::string cut = "\"inverseBindMatrices\": 4, ";
    const size_t at = gltf.json.find(cut);
    // `erase` throws when given `npos`, so the test stops here if the text of `skinnedGltf` no
    // longer contains this entry.
    ASSERT_NE(at, std::string::npos);
    std::string json = gltf.json;
    json.erase(at, cut.size());
    const std::vector<std::uint8_t> glb = glbOf(json, gltf.buffer);
    const std::map<std::wstring, std::vector<std::uint8_t>> files = {
        {L"w\\anim.gltf", std::vector<std::uint8_t>(json.begin(), json.end())},
        {L"w\\anim.bin", gltf.buffer},
        {L"w\\anim.glb", glb}};
    MeshLoader loader = memoryLoader(files);
    for (const wchar_t* file : {L"w\\anim.gltf", L"w\\anim.glb"}) {
        SCOPED_TRACE(toNarrow(file));
        LogCapture log;
        EXPECT_EQ(loader.loadAnimatedMesh(L"nod", file, 0), nullptr);
        EXPECT_EQ(loader.loadMesh(L"nod", file), nullptr);
        EXPECT_NE(log.text.find("has a skin without inverse bind matrices"), std::string::npos) << log.text;
    }
    // Nesting past what the importer's reader follows is refused as well.
    const std::string deep = "{\"asset\": {\"version\": \"2.0\"}, \"extras\": " + std::string(100, '[') +
                             std::string(100, ']') + "}";
    const std::map<std::wstring, std::vector<std::uint8_t>> deepFiles = {
        {L"w\\deep.gltf", std::vector<std::uint8_t>(deep.begin(), deep.end())}};
    MeshLoader deepLoader = memoryLoader(deepFiles);
    LogCapture log;
    EXPECT_EQ(deepLoader.loadAnimatedMesh(L"deep", L"w\\deep.gltf", 0), nullptr);
    EXPECT_NE(log.text.find("nests deeper than 64 levels"), std::string::npos) << log.text;
}

TEST(AnimatedMeshImportTest, TheListReadsAnimeshEntriesAndSkinsOnTheProcessorWhateverItAsks)
{
    const float sound[3] = {0.0f, 1.0f, 2.0f};
    const SkinnedGltf gltf = skinnedGltf(sound);
    const std::string list = "<MESHES>\n<ANIMESH NAME=\"nod\" FILE=\"w\\anim.gltf\" SKINNING=\"2\"/>\n"
                             "<ANIMESH NAME=\"gone\" FILE=\"w\\gone.gltf\"/>\n<ANIMESH FILE=\"w\\anim.gltf\"/>\n"
                             "</MESHES>\n";
    const std::map<std::wstring, std::vector<std::uint8_t>> files = {
        {L"list.msh", std::vector<std::uint8_t>(list.begin(), list.end())},
        {L"w\\anim.gltf", std::vector<std::uint8_t>(gltf.json.begin(), gltf.json.end())},
        {L"w\\anim.bin", gltf.buffer}};
    MeshLoader loader = memoryLoader(files);
    MeshCache cache;
    LogCapture log;
    // The count covers meshes that were loaded, so the two failed entries neither add to it nor
    // stop the list.
    EXPECT_EQ(loader.loadList(L"list.msh", cache), 1u);
    ASSERT_NE(cache.findAnimatedMesh(L"nod"), nullptr);
    EXPECT_EQ(cache.findAnimatedMesh(L"nod")->skinningMethod, 0);
    EXPECT_NE(log.text.find("list.msh:2"), std::string::npos) << log.text;
    EXPECT_NE(log.text.find("SKINNING 2 is not available"), std::string::npos) << log.text;
    EXPECT_NE(log.text.find("ANIMESH \"gone\" not loaded"), std::string::npos) << log.text;
    EXPECT_NE(log.text.find("ANIMESH without NAME"), std::string::npos) << log.text;
}

} // namespace
