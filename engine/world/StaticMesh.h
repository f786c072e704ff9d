#pragma once
// A static mesh of the mesh cache: the geometry, materials and subsets that mesh objects draw.
//
// The mesh loader (engine/world/MeshLoader.h) fills one from a mesh file and the cache
// (engine/world/MeshCache.h) lists it under its name; mesh objects find it there, take a
// reference and read the public fields: per material its colours and its diffuse, bump and
// reflection textures, per subset its material, the attribute table that says which faces and
// vertices a subset draws, the bounds in mesh space and the processor copy for picking.
//
// The vertices (`MeshVertex`, 56 bytes: position, normal, texture coordinates, tangent,
// binormal) and the indices stay in processor memory; the vertex buffer, index buffer and
// declaration are made on the device at the first `prepareBuffers`, when the mesh is first
// drawn, never at load. A device loss releases the two buffers (the cache tells its meshes),
// and the next `prepareBuffers` makes them again. Indices are 16-bit when every vertex can be
// reached with them, else 32-bit; a subset's indices are absolute (base vertex 0).

#include "engine/core/NamedObject.h"
#include "engine/devices/D3DBuffers.h"
#include "engine/devices/D3DVertexDeclaration.h"
#include "engine/render3d/BoundingVolumes.h"
#include "engine/world/PickMesh.h"
#include "platform/D3DMeshTypes.h"
#include "platform/D3DXMath.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Lanthorn {

class BaseTexture;
class D3DDevice;

// One vertex of a static mesh, in the order of its vertex declaration.
struct MeshVertex {
    D3DXVECTOR3 position;
    D3DXVECTOR3 normal;
    D3DXVECTOR2 uv;
    D3DXVECTOR3 tangent;
    D3DXVECTOR3 binormal;
};

class StaticMesh : public NamedObject {
public:
    // An empty mesh of that name (no materials, no subsets, nothing to pick).
    explicit StaticMesh(const std::wstring& name);
    // Releases the textures' references and the device objects.
    ~StaticMesh() override;
    StaticMesh(const StaticMesh&) = delete;
    StaticMesh& operator=(const StaticMesh&) = delete;

    // [SECTION] What mesh objects read

    std::vector<BaseTexture*> diffuseTextures;    // by material; null where none; one reference each
    std::vector<BaseTexture*> bumpTextures;       // by material
    std::vector<BaseTexture*> reflectionTextures; // by material
    std::vector<D3DMATERIAL9> materials;          // by material
    UINT subsetCount = 0;                         // subsets drawn
    std::vector<std::int32_t> subsetMaterials;    // the material of each subset
    std::vector<D3DXATTRIBUTERANGE> attributeTable; // by attribute index
    // The attribute index of each material; empty means the material index is the attribute
    // index; a negative entry means the material's subset is not drawn.
    std::vector<std::int32_t> attributeRemap;
    UINT vertexStride = sizeof(MeshVertex);       // bytes per vertex of stream 0
    AABB localBox;                                 // bounds in mesh space
    BoundingSphere localSphere;                    // centre = mean of the vertices, radius = farthest one

    // The processor copy for ray picking; null while the mesh has no triangles.
    const PickMesh* getPickMesh() const { return m_pickMesh.get(); }

    // [SECTION] Geometry

    // Takes the vertices and the triangles' indices (three per triangle, each below the vertex
    // count: the loader checks), and computes the bounds and the picking copy from them.
    // Device objects made before are released.
    void setGeometry(std::vector<MeshVertex> vertices, std::vector<std::uint32_t> indices);
    const std::vector<MeshVertex>& getVertices() const { return m_vertices; }
    const std::vector<std::uint32_t>& getIndices() const { return m_indices; }
    // Sets the textures of a material (null for none), taking a reference on each; the three
    // lists grow to the material count with nulls.
    void setTextures(unsigned material, BaseTexture* diffuse, BaseTexture* bump, BaseTexture* reflection);

    // [SECTION] Device objects

    // Makes the vertex buffer, index buffer and declaration on the device when they are
    // missing; true when all three are there (false for a mesh without triangles or when the
    // device refuses).
    bool prepareBuffers(D3DDevice& device);
    // The device objects; null until `prepareBuffers` made them.
    D3DVertexBuffer* getVertexBuffer() const { return m_vertexBuffer.get(); }
    D3DIndexBuffer* getIndexBuffer() const { return m_indexBuffer.get(); }
    D3DVertexDeclaration* getVertexDeclaration() const { return m_declaration.get(); }
    // Releases the vertex and index buffers (the device loss); the declaration stays.
    void releaseBuffers();

    // The vertex declaration of `MeshVertex` (stream 0: POSITION, NORMAL, TEXCOORD0, TANGENT,
    // BINORMAL), ending with D3DDECL_END.
    static const D3DVERTEXELEMENT9* vertexElements();

private:
    std::vector<MeshVertex> m_vertices;
    std::vector<std::uint32_t> m_indices;
    std::unique_ptr<PickMesh> m_pickMesh;
    std::unique_ptr<D3DVertexBuffer> m_vertexBuffer;
    std::unique_ptr<D3DIndexBuffer> m_indexBuffer;
    std::unique_ptr<D3DVertexDeclaration> m_declaration;
};

} // namespace Lanthorn
