#pragma once
// The device's cache of meshes: the static meshes and the animated meshes the world objects
// draw, each found by its exact name.
//
// The device interface (engine/devices/D3DInterface.h) creates the cache with itself and
// deletes it with itself. Mesh lists (`loadList`, read by engine/world/MeshLoader.h) add
// meshes under their names; mesh objects and the deferred renderer look them up with
// `findMesh` and `findAnimatedMesh`, which hand out the resource without a reference (an
// object that keeps one adds its own). Each listed mesh holds one reference, released by
// `clear` and the destructor. When the device is lost, the cache releases its static meshes'
// buffers; each mesh makes them again when it is next drawn.

#include "engine/core/Signals.h"

#include <string>
#include <vector>

namespace Lanthorn {

class AnimatedMesh;
class D3DInterface;
class StaticMesh;
class TextureManager;

class MeshCache : public has_slots {
public:
    // An empty cache; with the device interface, it follows the device's losses and finds
    // the textures of loaded meshes in the interface's texture manager.
    explicit MeshCache(D3DInterface* device = nullptr);
    // Releases every mesh.
    ~MeshCache() override;
    MeshCache(const MeshCache&) = delete;
    MeshCache& operator=(const MeshCache&) = delete;

    // Releases every static mesh, then every animated mesh, and empties both lists; a second
    // call does nothing.
    void clear();
    // The first static mesh of exactly that name, or null (no reference added).
    StaticMesh* findMesh(const std::wstring& name) const;
    // The first animated mesh of exactly that name, or null (no reference added).
    AnimatedMesh* findAnimatedMesh(const std::wstring& name) const;

    // Appends a mesh, taking over the caller's reference (null is ignored). A name listed
    // already stays found first.
    void addMesh(StaticMesh* mesh);
    void addAnimatedMesh(AnimatedMesh* mesh);

    // Loads the mesh list file (engine path, "<MESHES> <MESH NAME=".." FILE=".."/> </MESHES>")
    // and adds each mesh that loads under its name; a second list adds to the first. Returns
    // the number of meshes added. What cannot be loaded is logged with the file and line.
    unsigned loadList(const std::wstring& listFile);

    const std::vector<StaticMesh*>& getMeshes() const { return m_staticMeshes; }
    const std::vector<AnimatedMesh*>& getAnimatedMeshes() const { return m_animatedMeshes; }

    // Releases the device buffers of every static mesh (the device-loss slot).
    void releaseBuffers();

private:
    D3DInterface* m_device = nullptr;
    std::vector<StaticMesh*> m_staticMeshes;     // one reference each
    std::vector<AnimatedMesh*> m_animatedMeshes; // one reference each
};

} // namespace Lanthorn
