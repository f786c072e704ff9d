#pragma once
// The processor's copy of a mesh's triangles, kept for ray picking.
//
// A static mesh (engine/world/StaticMesh.h) keeps one beside its drawing buffers: the vertex
// positions and three indices per triangle, in mesh space. Mesh objects turn a pick ray into
// mesh space and ask `intersect` for the nearest triangle it crosses, as the Direct3D mesh
// intersection answers: the face, the barycentric weights of the hit and its distance.

#include "platform/D3DXMath.h"

#include <cstdint>
#include <vector>

namespace Lanthorn {

// What a ray met: the nearest triangle crossed, where and how far, and how many it crossed.
struct PickHit {
    DWORD faceIndex = 0; // the triangle's number (its first index is 3 x faceIndex)
    float u = 0.0f;      // weight of the triangle's second corner at the hit
    float v = 0.0f;      // weight of its third corner (the point is p0 + u (p1 - p0) + v (p2 - p0))
    float distance = 0.0f; // in lengths of the ray's direction
    DWORD hitCount = 0;  // triangles the ray crosses in front of its start
};

class PickMesh {
public:
    // An empty mesh: no ray hits it.
    PickMesh() = default;
    // Takes the positions and the triangles' indices (three per triangle; a trailing one or
    // two are ignored). The caller has checked that every index names a position.
    PickMesh(std::vector<D3DXVECTOR3> positions, std::vector<std::uint32_t> indices);

    // Whether the ray from `origin` along `direction` crosses a triangle in front of its start;
    // on a hit `hit` (when not null) gets the nearest one. A zero direction never hits.
    bool intersect(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, PickHit* hit) const;

    const std::vector<D3DXVECTOR3>& getPositions() const { return m_positions; }
    const std::vector<std::uint32_t>& getIndices() const { return m_indices; }
    // The number of triangles.
    DWORD getFaceCount() const { return DWORD(m_indices.size() / 3); }

private:
    std::vector<D3DXVECTOR3> m_positions;
    std::vector<std::uint32_t> m_indices;
};

} // namespace Lanthorn
