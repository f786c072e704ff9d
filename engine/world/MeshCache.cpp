/*
 * Holds the loaded static and animated meshes in two separate lists, so a static and an animated
 * mesh may share a name without clashing.
 */
#include "engine/world/MeshCache.h"

#include "engine/core/NamedObject.h"
#include "engine/devices/D3DInterface.h"
#include "engine/world/AnimatedMesh.h"
#include "engine/world/MeshLoader.h"
#include "engine/world/StaticMesh.h"

namespace Lanthorn {

MeshCache::MeshCache(D3DInterface* device) : m_device(device)
{
    // A cache made without a device is never told of a loss, so releaseBuffers then runs only when
    // called directly.
    if (m_device)
        m_device->deviceLost.connect(this, &MeshCache::releaseBuffers);
}

MeshCache::~MeshCache()
{
    clear();
}

void MeshCache::clear()
{
    releaseAll(m_staticMeshes);
    releaseAll(m_animatedMeshes);
}

StaticMesh* MeshCache::findMesh(const std::wstring& name) const
{
    return findByName(m_staticMeshes, name);
}

AnimatedMesh* MeshCache::findAnimatedMesh(const std::wstring& name) const
{
    return findByName(m_animatedMeshes, name);
}

void MeshCache::addMesh(StaticMesh* mesh)
{
    if (mesh)
        m_staticMeshes.push_back(mesh);
}

void MeshCache::addAnimatedMesh(AnimatedMesh* mesh)
{
    if (mesh)
        m_animatedMeshes.push_back(mesh);
}

unsigned MeshCache::loadList(const std::wstring& listFile)
{
    // With no device the loader gets no texture manager, and its meshes load with null textures.
    MeshLoader loader(m_device ? m_device->getTextureManager() : nullptr);
    return loader.loadList(listFile, *this);
}

void MeshCache::releaseBuffers()
{
    for (StaticMesh* mesh : m_staticMeshes)
        mesh->releaseBuffers();
}

} // namespace Lanthorn
