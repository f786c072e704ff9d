#pragma once
// Importing mesh files (Wavefront OBJ with MTL, glTF 2.0) into plain vertex, index, subset and
// material lists, in Direct3D's conventions.
//
// The importer (Assimp, in platform/mesh/AssimpMeshImport.cpp) lives in a module of its own
// (libquindle_meshimport.so), which `importMesh` and `importAnimatedMesh` load the first time a mesh file is read, so
// that a start that loads no mesh never loads Assimp's libraries. The engine's mesh loader
// (engine/world/MeshLoader.h) calls `importMesh` with a reader over its file layer and turns
// the result into a static mesh; every file the importer asks for, side files included, comes
// through that reader, and side files only from the mesh file's own folder or below it.
//
// What comes back: the node transforms applied to the vertices, polygons triangulated, points
// and lines dropped, normals made where the file has none, tangents and binormals computed,
// left-handed coordinates with clockwise front faces and texture row 0 at the top, and the
// triangles grouped into one subset per material used, in the order the materials are first
// used. Files are checked after the importer read them and before anything is computed from
// them: the vertex and face limits, and every index naming a vertex of its mesh (also where
// the importer would only drop the faces with a warning). glTF files are checked before as
// well, for what the importer does not check itself: lengths in a binary file's header and
// chunks within the file, JSON nesting within 64 levels, and every skin naming its inverse
// bind matrices.

#include "platform/D3DMeshTypes.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Platform {

// What a mesh file may hold.
struct MeshLimits {
    std::uint64_t maxFileBytes = 32u << 20; // per file read, side files included
    std::uint32_t maxVertices = 1u << 20;   // after the node transforms are applied
    std::uint32_t maxFaces = 1u << 21;      // faces, and corners over 3
};

// One vertex: position, normal, texture coordinates, tangent, binormal (56 bytes).
struct ImportedVertex {
    float position[3];
    float normal[3];
    float uv[2];
    float tangent[3];
    float binormal[3];
};

// One material: its colours and the file names of its diffuse, bump (normal or height map)
// and reflection pictures as the file gives them (UTF-8; empty for none or for a picture
// inside the file).
struct ImportedMaterial {
    D3DMATERIAL9 material;
    std::string diffuseMap;
    std::string bumpMap;
    std::string reflectionMap;
};

// A whole mesh: subset s uses material s (AttribId = s) and its range of faces and vertices;
// the indices are absolute.
struct ImportedMesh {
    std::vector<ImportedVertex> vertices;
    std::vector<std::uint32_t> indices;
    std::vector<D3DXATTRIBUTERANGE> subsets;
    std::vector<ImportedMaterial> materials;
};

// [SECTION] Animated meshes

// A bone of a skinned mesh: the frame that moves it, the vertices it moves with their weights,
// and its offset matrix (mesh space to the bone's space, Direct3D's row-vector form).
struct ImportedBone {
    std::string frameName;
    std::vector<std::uint32_t> vertices;
    std::vector<float> weights;
    float offset[16];
};

// A mesh of a frame, in the frame's own space; skinned when it has bones.
struct ImportedContainer {
    std::string name;
    ImportedMesh mesh;
    std::vector<ImportedBone> bones;
};

// A node of the hierarchy: its transform relative to its parent (row-vector form) and its
// meshes. Frames come parents first; `parent` is the index of the parent frame, -1 for the root.
struct ImportedFrame {
    std::string name;
    int parent = -1;
    float transform[16];
    std::vector<ImportedContainer> containers;
};

// A key of a position or scale (x, y, z) or rotation (x, y, z, w) channel; time in seconds.
struct ImportedKey {
    double time = 0.0;
    float value[4] = {0.0f, 0.0f, 0.0f, 1.0f};
};

// The keys of one frame in one animation, in the file's order.
struct ImportedChannel {
    std::string frameName;
    std::vector<ImportedKey> positions;
    std::vector<ImportedKey> rotations;
    std::vector<ImportedKey> scales;
};

// An animation: its name, its period in seconds and its channels.
struct ImportedAnimation {
    std::string name;
    double period = 0.0;
    std::vector<ImportedChannel> channels;
};

// A whole animated mesh: its frames (at least the root) and its animations.
struct ImportedAnimatedMesh {
    std::vector<ImportedFrame> frames;
    std::vector<ImportedAnimation> animations;
};

// Reads a whole file (an engine path, UTF-8) into `bytes`; a file larger than `maxBytes` is
// refused before it is read. False with the reason in `error`.
using MeshImportReader = std::function<bool(const std::string& name, std::uint64_t maxBytes,
                                            std::vector<std::uint8_t>& bytes, std::string& error)>;

// Imports the mesh file (an engine path, UTF-8; ".obj", ".gltf" or ".glb") through the
// reader. False with the reason in `error` (a sentence without the file's name) when the file
// cannot be read, imported, or passes a limit, holds a bad index or no triangle, or when the
// importer module cannot be loaded.
bool importMesh(const std::string& file, const MeshImportReader& reader, const MeshLimits& limits,
                ImportedMesh& out, std::string& error);

// Imports an animated mesh file (".gltf" or ".glb") through the reader, keeping the node
// hierarchy, the skins and the animations; the same limits and checks as `importMesh`, with
// the node count within the vertex limit. False with the reason in `error`.
bool importAnimatedMesh(const std::string& file, const MeshImportReader& reader, const MeshLimits& limits,
                        ImportedAnimatedMesh& out, std::string& error);

// The module's functions and its file name.
using ImportMeshFunction = bool (*)(const std::string& file, const MeshImportReader& reader,
                                    const MeshLimits& limits, ImportedMesh& out, std::string& error);
constexpr const char* MESH_IMPORT_FUNCTION = "quindle_import_mesh";
using ImportAnimatedMeshFunction = bool (*)(const std::string& file, const MeshImportReader& reader,
                                            const MeshLimits& limits, ImportedAnimatedMesh& out, std::string& error);
constexpr const char* ANIMATED_MESH_IMPORT_FUNCTION = "quindle_import_animated_mesh";
constexpr const char* MESH_IMPORT_MODULE = "libquindle_meshimport.so";

} // namespace Platform
