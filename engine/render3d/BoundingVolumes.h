#pragma once
// The space a thing occupies, as two plain value records: the axis-aligned box `AABB` and the
// `BoundingSphere`. World objects keep one of each in world space, the scene graph's nodes own
// boxes, cameras classify boxes against their frustum (Camera::classifyBox) and the shadow
// passes grow boxes over several objects. Both copy by assignment, allocate nothing and have
// no "empty" state: a cleared box is the point at the origin.

#include "platform/D3DXMath.h"

namespace Lanthorn {

// An axis-aligned box given by its smallest and its largest corner. Nothing checks or repairs
// min <= max; every operation takes the corners as they are.
struct AABB {
    D3DXVECTOR3 minCorner;
    D3DXVECTOR3 maxCorner;

    // The box at the origin (both corners 0).
    AABB() = default;
    // A box with these corners, taken unchanged (not sorted).
    AABB(const D3DXVECTOR3& min, const D3DXVECTOR3& max) : minCorner(min), maxCorner(max) {}

    // Makes this the box at the origin (all six values 0); returns the box.
    AABB& clear();
    // Whether both corners of the other box lie in this box; faces count as inside.
    bool containsBox(const AABB& other) const;
    // Whether the point lies in this box; faces count as inside.
    bool containsPoint(const D3DXVECTOR3& p) const;
    // The eight corners: corner i takes max x for bit 2 of i, max y for bit 1, max z for bit 0.
    void getCorners(D3DXVECTOR3 out[8]) const;
    // The point min + (max - min) * t per axis: t = 0 is min, 1 is max, 0.5 the centre.
    D3DXVECTOR3& getPointAt(D3DXVECTOR3& out, const D3DXVECTOR3& t) const;
    // Grows this box to the union of both boxes.
    void merge(const AABB& other);
    // Grows this box so that it holds the point.
    void addPoint(const D3DXVECTOR3& p);
};

// A sphere with its radius squared kept beside the radius.
struct BoundingSphere {
    D3DXVECTOR3 center;
    float radius = 0.0f;
    float radiusSquared = 0.0f;

    // The point sphere at the origin.
    BoundingSphere() = default;
    // A sphere of this centre and radius.
    BoundingSphere(const D3DXVECTOR3& centre, float r) : center(centre), radius(r), radiusSquared(r * r) {}

    // Grows the radius until the other sphere fits around this centre; the centre never moves,
    // so the result is not the smallest sphere around both.
    void merge(const BoundingSphere& other);
};

} // namespace Lanthorn
