#pragma once
// A box mesh for mesh object tests: the cube from -1 to 1, four corners per face with the
// face's normal, texture coordinates over the whole face, and tangent and binormal along u
// and v; one subset of one white material. Listed in the device interface's mesh cache.

#include "engine/devices/D3DInterface.h"
#include "engine/world/MeshCache.h"
#include "engine/world/StaticMesh.h"

#include <cstdint>
#include <string>
#include <vector>

namespace MeshObjektTest {

// The box as a static mesh named `name` (one reference, the caller's).
inline Lanthorn::StaticMesh* makeBoxMesh(const std::wstring& name)
{
    struct Face {
        D3DXVECTOR3 normal, tangent, binormal;
    };
    const Face faces[6] = {
        {{0, 0, -1}, {1, 0, 0}, {0, -1, 0}}, {{0, 0, 1}, {-1, 0, 0}, {0, -1, 0}}, {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
        {{-1, 0, 0}, {0, 0, -1}, {0, -1, 0}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
    };
    std::vector<Lanthorn::MeshVertex> vertices;
    std::vector<std::uint32_t> indices;
    for (const Face& face : faces) {
        const std::uint32_t first = std::uint32_t(vertices.size());
        for (int corner = 0; corner < 4; ++corner) {
            const float u = float(corner == 1 || corner == 2);
            const float v = float(corner >= 2);
            Lanthorn::MeshVertex vertex;
            vertex.position = face.normal + (2 * u - 1) * face.tangent + (2 * v - 1) * face.binormal;
            vertex.normal = face.normal;
            vertex.uv = D3DXVECTOR2(u, v);
            vertex.tangent = face.tangent;
            vertex.binormal = face.binormal;
            vertices.push_back(vertex);
        }
        for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
            indices.push_back(first + i);
    }
    auto* mesh = new Lanthorn::StaticMesh(name);
    mesh->setGeometry(vertices, indices);
    D3DMATERIAL9 white = {};
    white.Diffuse = {1, 1, 1, 1};
    white.Power = 255;
    mesh->materials.push_back(white);
    mesh->subsetCount = 1;
    mesh->subsetMaterials = {0};
    D3DXATTRIBUTERANGE range = {};
    range.FaceCount = 12;
    range.VertexCount = DWORD(vertices.size());
    mesh->attributeTable = {range};
    return mesh;
}

// Lists a box mesh of that name in the device interface's cache unless one is listed; the
// cache holds it from then on.
inline Lanthorn::StaticMesh* listBoxMesh(const std::wstring& name)
{
    Lanthorn::MeshCache* cache = Lanthorn::D3DInterface::getInstance()->getMeshCache();
    if (Lanthorn::StaticMesh* mesh = cache->findMesh(name))
        return mesh;
    Lanthorn::StaticMesh* mesh = makeBoxMesh(name);
    cache->addMesh(mesh);
    return mesh;
}

} // namespace MeshObjektTest
