#pragma once
// Reads mesh lists and mesh files into static meshes of the mesh cache.
//
// A mesh list is a property file:
//   <MESHES>
//     <MESH NAME="crate" FILE="data\World\Meshes\crate.obj"/>
//   </MESHES>
// Each entry names a mesh file (an engine path, read through the file layer, so from the disk
// or the packed archive): Wavefront OBJ with its MTL material library, or glTF 2.0 (".gltf"
// with its ".bin" buffers, or ".glb"). The importer (platform/MeshImport.h) reads every file,
// side files included, through the loader's reader, and gives the mesh in Direct3D's
// conventions with one subset per material used; this loader makes a `StaticMesh`
// (engine/world/StaticMesh.h) of it. The diffuse, bump and reflection textures are looked up
// in the texture manager by the name the file gives (as written, else the file name without
// folder and extension); a name the manager does not hold leaves that texture empty.
//
// Animated meshes are listed beside them:
//     <ANIMESH NAME="walker" FILE="data\World\Meshes\walker.gltf" SKINNING="0"/>
// A glTF 2.0 file whose nodes become the frames of an `AnimatedMesh` (engine/world/AnimatedMesh.h),
// each mesh of a node a container of its frame, skins the containers' bones with their offset
// matrices, and animations the sets of the mesh's animation controller (track 0 plays the
// first). "SKINNING" chooses where skinned containers are skinned: 0 on the processor, the one
// way this program has, so any other value is logged and skinned on the processor as well.
// Besides the importer's checks, a skin is refused when a bone names no frame of the
// hierarchy, names vertices past its mesh, or gives weights that are no finite number or that
// do not match its vertices one to one; an animation when its period is not a positive finite
// number, its keys run out of time order or past the period, or a channel names no frame.
// Such a file is logged with its name and the reason and left out.
//
// A file is checked for a known extension before anything is read, and by the importer for
// its size, its vertex and face counts and its indices. A file that fails is logged with its
// name (and the list's file and line) and left out; the rest of the list loads.
//
// [SECTION] Limits and file reading
// [SECTION] MeshLoader

#include "platform/MeshImport.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Lanthorn {

class AnimatedMesh;
class MeshCache;
class StaticMesh;
class TextureManager;
class XMLAttribute;
class XMLNode;

// [SECTION] Limits and file reading

// What a mesh file may hold (file size, vertices, faces).
using MeshLimits = Platform::MeshLimits;

// Reads a whole file (engine path) into `bytes`; a file larger than `maxBytes` is refused
// before it is read. False with the reason in `error`.
using MeshFileReader =
    std::function<bool(const std::wstring& name, std::uint64_t maxBytes, std::vector<std::uint8_t>& bytes,
                       std::wstring& error)>;

// The reader of the file layer: the default search order (the disk, the packed archive).
bool readMeshFileFromFileLayer(const std::wstring& name, std::uint64_t maxBytes, std::vector<std::uint8_t>& bytes,
                               std::wstring& error);

// Whether the file name ends in an extension the loader reads (".obj", ".gltf", ".glb", in
// any case).
bool isMeshFileName(const std::wstring& name);

// [SECTION] MeshLoader

class MeshLoader {
public:
    // A loader that finds textures in `textures` (null: meshes get no textures) and reads
    // through the file layer.
    explicit MeshLoader(TextureManager* textures);

    // Reads files through `reader` instead of the file layer (tests and the fuzzer).
    void setFileReader(MeshFileReader reader) { m_reader = std::move(reader); }
    void setLimits(const MeshLimits& limits) { m_limits = limits; }
    const MeshLimits& getLimits() const { return m_limits; }

    // Reads the list file and adds every mesh that loads to the cache under its name;
    // returns how many it added. An entry whose name the cache holds already is skipped.
    unsigned loadList(const std::wstring& listFile, MeshCache& cache);
    // The same for a list already read; `listFile` names it in log lines.
    unsigned loadList(const XMLNode& root, const std::wstring& listFile, MeshCache& cache);

    // Loads one mesh file into a new static mesh of that name (reference count 1, the
    // caller's); null, with a log line naming the file, when it cannot be loaded.
    StaticMesh* loadMesh(const std::wstring& name, const std::wstring& file);

    // The most bones a skinned container may have.
    static constexpr unsigned MAX_BONES = 256;

    // Loads one animated mesh file into a new animated mesh of that name (reference count 1,
    // the caller's), skinned as `skinning` asks (see the file comment); null, with a log line
    // naming the file, when it cannot be loaded.
    AnimatedMesh* loadAnimatedMesh(const std::wstring& name, const std::wstring& file, int skinning);
    // Builds the animated mesh from what the importer read of `file` (named in log lines);
    // null, logged, when the skins or animations are refused.
    AnimatedMesh* buildAnimatedMesh(const std::wstring& name, const std::wstring& file,
                                    Platform::ImportedAnimatedMesh& imported);

private:
    unsigned loadAnimatedList(const XMLNode& root, const std::wstring& listFile, MeshCache& cache);
    // Reads the NAME and FILE of a MESH or ANIMESH entry of a mesh list; false (logged with
    // the list's file and line) when either is missing or empty.
    static bool readListEntry(const XMLNode& entry, const std::wstring& listFile, const XMLAttribute*& name,
                              const XMLAttribute*& file);

    TextureManager* m_textures = nullptr;
    MeshFileReader m_reader;
    MeshLimits m_limits;
};

} // namespace Lanthorn
