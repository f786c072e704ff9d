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

class MeshCache;
class StaticMesh;
class TextureManager;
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

private:
    TextureManager* m_textures = nullptr;
    MeshFileReader m_reader;
    MeshLimits m_limits;
};

} // namespace Lanthorn
