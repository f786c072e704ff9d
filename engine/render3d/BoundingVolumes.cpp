/*
 * Grows and tests boxes and spheres with plain per-axis arithmetic. Since a cleared box is a real
 * point, merging into one keeps the origin inside; to enclose objects elsewhere, start from the
 * first object's box.
 */
#include "engine/render3d/BoundingVolumes.h"

#include <algorithm>
#include <cmath>

namespace Lanthorn {

AABB& AABB::clear()
{
    minCorner = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    maxCorner = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    return *this;
}

bool AABB::containsBox(const AABB& other) const
{
    for (int axis = 0; axis < 3; ++axis) {
        const float low = minCorner[axis];
        const float high = maxCorner[axis];
        const float otherLow = other.minCorner[axis];
        const float otherHigh = other.maxCorner[axis];
        // Both corners are tested against both limits because neither box is known to be sorted.
        if (otherLow < low || otherLow > high)
            return false;
        if (otherHigh < low || otherHigh > high)
            return false;
    }
    return true;
}

bool AABB::containsPoint(const D3DXVECTOR3& p) const
{
    return minCorner.x <= p.x && p.x <= maxCorner.x && minCorner.y <= p.y && p.y <= maxCorner.y
           && minCorner.z <= p.z && p.z <= maxCorner.z;
}

void AABB::getCorners(D3DXVECTOR3 out[8]) const
{
    for (int i = 0; i < 8; ++i) {
        // Corner 5 (binary 101) is max x, min y, max z.
        out[i].x = (i & 4) ? maxCorner.x : minCorner.x;
        out[i].y = (i & 2) ? maxCorner.y : minCorner.y;
        out[i].z = (i & 1) ? maxCorner.z : minCorner.z;
    }
}

D3DXVECTOR3& AABB::getPointAt(D3DXVECTOR3& out, const D3DXVECTOR3& t) const
{
    // t is not clamped: from 2 to 6, 0.25 gives 3 and 1.5 gives 8.
    out.x = minCorner.x + (maxCorner.x - minCorner.x) * t.x;
    out.y = minCorner.y + (maxCorner.y - minCorner.y) * t.y;
    out.z = minCorner.z + (maxCorner.z - minCorner.z) * t.z;
    return out;
}

void AABB::merge(const AABB& other)
{
    D3DXVec3Minimize(&minCorner, &minCorner, &other.minCorner);
    D3DXVec3Maximize(&maxCorner, &maxCorner, &other.maxCorner);
}

void AABB::addPoint(const D3DXVECTOR3& p)
{
    D3DXVec3Minimize(&minCorner, &minCorner, &p);
    D3DXVec3Maximize(&maxCorner, &maxCorner, &p);
}

void BoundingSphere::merge(const BoundingSphere& other)
{
    const double dx = double(other.center.x) - double(center.x);
    const double dy = double(other.center.y) - double(center.y);
    const double dz = double(other.center.z) - double(center.z);
    const float distance = float(std::sqrt(dx * dx + dy * dy + dz * dz));
    // Reach of the other sphere's far side: distance 3 and radius 1 need 4. A sphere already
    // inside gives no more than the present radius and changes nothing.
    const float candidate = distance + other.radius;
    if (candidate > radius)
        radius = candidate;
    radiusSquared = radius * radius;
}

} // namespace Lanthorn
