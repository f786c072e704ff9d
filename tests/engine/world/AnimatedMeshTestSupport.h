#pragma once
// A small animated mesh as the importer would give it, for animated mesh tests: the frames
// "Root" with the children "Arm" (one up, turning) and "Skin", "Arm" with the child "Hand"
// (one up again); "Skin" holds a skinned triangle whose corners follow "Root", "Arm" and "Hand",
// and the animation "Swing" of period 2 turns "Arm" about z by 0, 90 and 0 degrees at 0, 1 and 2
// seconds.

#include "platform/MeshImport.h"

#include <cmath>
#include <cstring>

namespace AnimatedMeshTest {

inline void setTranslation(float* m, float x, float y, float z)
{
    const float values[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
    std::memcpy(m, values, sizeof values);
}

inline Platform::ImportedAnimatedMesh twoBoneMesh()
{
    Platform::ImportedAnimatedMesh out;
    out.frames.resize(4);
    const char* names[4] = {"Root", "Arm", "Hand", "Skin"};
    const int parents[4] = {-1, 0, 1, 0};
    const float heights[4] = {0, 1, 1, 0};
    for (int f = 0; f < 4; ++f) {
        out.frames[size_t(f)].name = names[f];
        out.frames[size_t(f)].parent = parents[f];
        setTranslation(out.frames[size_t(f)].transform, 0, heights[f], 0);
    }
    Platform::ImportedContainer container;
    container.name = "Triangle";
    const float corners[3][3] = {{0, 0, 0}, {1, 1, 0}, {0, 2, 0}};
    for (const auto& corner : corners) {
        Platform::ImportedVertex vertex{};
        std::memcpy(vertex.position, corner, sizeof corner);
        vertex.normal[2] = -1;
        container.mesh.vertices.push_back(vertex);
    }
    container.mesh.indices = {0, 1, 2};
    D3DXATTRIBUTERANGE range{};
    range.FaceCount = 1;
    range.VertexCount = 3;
    container.mesh.subsets = {range};
    Platform::ImportedMaterial material{};
    material.material.Diffuse = {1, 0, 0, 1};
    container.mesh.materials = {material};
    for (int b = 0; b < 3; ++b) {
        Platform::ImportedBone bone;
        bone.frameName = names[b];
        bone.vertices = {std::uint32_t(b)};
        bone.weights = {1.0f};
        setTranslation(bone.offset, 0, -float(b), 0); // the bind pose: the frames unturned
        container.bones.push_back(bone);
    }
    out.frames[3].containers.push_back(container);

    Platform::ImportedAnimation swing;
    swing.name = "Swing";
    swing.period = 2.0;
    Platform::ImportedChannel channel;
    channel.frameName = "Arm";
    const double halfTurn = std::acos(-1.0) / 4; // half of 90 degrees
    channel.rotations = {{0.0, {0, 0, 0, 1}},
                         {1.0, {0, 0, float(std::sin(halfTurn)), float(std::cos(halfTurn))}},
                         {2.0, {0, 0, 0, 1}}};
    channel.positions = {{0.0, {0, 1, 0, 0}}};
    swing.channels.push_back(channel);
    out.animations.push_back(swing);
    return out;
}

} // namespace AnimatedMeshTest
