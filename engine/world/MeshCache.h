#pragma once
// The device's cache of loaded meshes (static and animated).
//
// Minimal until the 3D world objects are built: the device interface creates it empty, hands
// it out and deletes it.

namespace Lanthorn {

// Cache of meshes; minimal until the 3D world objects exist (see the file comment).
class MeshCache {
public:
    MeshCache() = default;
    MeshCache(const MeshCache&) = delete;
    MeshCache& operator=(const MeshCache&) = delete;
};

} // namespace Lanthorn
