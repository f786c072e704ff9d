/*
 * Finds the nearest triangle a ray crosses by testing every complete index triple in turn, with no
 * spatial index, so the cost grows with the triangle count.
 */
#include "engine/world/PickMesh.h"

#include <utility>

namespace Lanthorn {

PickMesh::PickMesh(std::vector<D3DXVECTOR3> positions, std::vector<std::uint32_t> indices)
    : m_positions(std::move(positions))
    , m_indices(std::move(indices))
{
    // Integer division drops an incomplete last triangle: 7 indices become 6.
    m_indices.resize(m_indices.size() / 3 * 3);
}

bool PickMesh::intersect(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, PickHit* hit) const
{
    if (direction.x == 0.0f && direction.y == 0.0f && direction.z == 0.0f)
        return false;
    PickHit nearest;
    bool found = false;
    const size_t count = m_positions.size();
    for (size_t i = 0; i + 2 < m_indices.size(); i += 3) {
        const std::uint32_t a = m_indices[i], b = m_indices[i + 1], c = m_indices[i + 2];
        // Skips a triangle that would read past the positions.
        if (a >= count || b >= count || c >= count)
            continue;
        float u = 0.0f, v = 0.0f, distance = 0.0f;
        if (!D3DXIntersectTri(&m_positions[a], &m_positions[b], &m_positions[c], &origin, &direction, &u, &v,
                              &distance))
            continue;
        ++nearest.hitCount;
        // The strict comparison keeps the earlier triangle when distances are equal.
        if (!found || distance < nearest.distance) {
            nearest.faceIndex = DWORD(i / 3);
            nearest.u = u;
            nearest.v = v;
            nearest.distance = distance;
            found = true;
        }
    }
    // A miss leaves the caller's `hit` untouched.
    if (found && hit)
        *hit = nearest;
    return found;
}

} // namespace Lanthorn
