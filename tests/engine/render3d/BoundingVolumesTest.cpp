// Tests of the axis-aligned box and the bounding sphere: the cleared box is a point at the
// origin (not an empty set), inclusive faces, the fixed corner order and the sphere merge
// that keeps its centre.

#include "engine/render3d/BoundingVolumes.h"

#include <gtest/gtest.h>

namespace {
namespace BoundingVolumesTests {

using Lanthorn::AABB;
using Lanthorn::BoundingSphere;

void expectVector(const D3DXVECTOR3& actual, float x, float y, float z)
{
    EXPECT_FLOAT_EQ(actual.x, x);
    EXPECT_FLOAT_EQ(actual.y, y);
    EXPECT_FLOAT_EQ(actual.z, z);
}

TEST(AABBTest, ClearedBoxIsThePointAtTheOrigin)
{
    AABB box(D3DXVECTOR3(5, 6, 7), D3DXVECTOR3(8, 9, 10));
    box.clear();
    expectVector(box.minCorner, 0, 0, 0);
    expectVector(box.maxCorner, 0, 0, 0);

    // Merging a far box keeps the origin in the result.
    AABB merged = box;
    merged.merge(AABB(D3DXVECTOR3(10, 20, 30), D3DXVECTOR3(11, 21, 31)));
    expectVector(merged.minCorner, 0, 0, 0);
    expectVector(merged.maxCorner, 11, 21, 31);

    AABB grown = box;
    grown.addPoint(D3DXVECTOR3(2, 3, 4));
    expectVector(grown.minCorner, 0, 0, 0);
    expectVector(grown.maxCorner, 2, 3, 4);
    grown.addPoint(D3DXVECTOR3(-1, 5, 1));
    expectVector(grown.minCorner, -1, 0, 0);
    expectVector(grown.maxCorner, 2, 5, 4);
}

TEST(AABBTest, ContainmentCountsTheFacesAsInside)
{
    const AABB box(D3DXVECTOR3(-1, -2, -3), D3DXVECTOR3(1, 2, 3));
    EXPECT_TRUE(box.containsBox(box));
    EXPECT_TRUE(box.containsBox(AABB(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(1, 2, 3))));

    // Moving any one face of the other box outwards, by however little, puts it outside.
    for (int face = 0; face < 6; ++face) {
        AABB other = box;
        float* corner = face < 3 ? static_cast<float*>(other.minCorner) : static_cast<float*>(other.maxCorner);
        corner[face % 3] += face < 3 ? -0.001f : 0.001f;
        EXPECT_FALSE(box.containsBox(other)) << "face " << face;
    }
    // A box beside this one, or one with its max corner below this min, is not contained.
    EXPECT_FALSE(box.containsBox(AABB(D3DXVECTOR3(2, 0, 0), D3DXVECTOR3(3, 1, 1))));
    EXPECT_FALSE(box.containsBox(AABB(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, -5, 0))));

    EXPECT_TRUE(box.containsPoint(D3DXVECTOR3(1, 0, 0)));
    EXPECT_TRUE(box.containsPoint(D3DXVECTOR3(-1, -2, -3)));
    EXPECT_FALSE(box.containsPoint(D3DXVECTOR3(0, 2.01f, 0)));
    EXPECT_FALSE(box.containsPoint(D3DXVECTOR3(0, 0, -3.01f)));
}

TEST(AABBTest, CornersComeInTheFixedOrderAndMatchGetPointAt)
{
    const AABB box(D3DXVECTOR3(1, 2, 3), D3DXVECTOR3(4, 5, 6));
    D3DXVECTOR3 corners[8];
    box.getCorners(corners);
    const float expected[8][3] = {{1, 2, 3}, {1, 2, 6}, {1, 5, 3}, {1, 5, 6},
                                  {4, 2, 3}, {4, 2, 6}, {4, 5, 3}, {4, 5, 6}};
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        expectVector(corners[i], expected[i][0], expected[i][1], expected[i][2]);
        // Corner i is the point at t = (bit 2, bit 1, bit 0).
        D3DXVECTOR3 point;
        box.getPointAt(point, D3DXVECTOR3(float((i >> 2) & 1), float((i >> 1) & 1), float(i & 1)));
        EXPECT_EQ(point, corners[i]);
    }
    D3DXVECTOR3 centre;
    expectVector(box.getPointAt(centre, D3DXVECTOR3(0.5f, 0.5f, 0.5f)), 2.5f, 3.5f, 4.5f);
}

TEST(BoundingSphereTest, MergeGrowsTheRadiusAroundTheSameCentre)
{
    BoundingSphere sphere(D3DXVECTOR3(0, 0, 0), 1.0f);
    EXPECT_FLOAT_EQ(sphere.radiusSquared, 1.0f);

    sphere.merge(BoundingSphere(D3DXVECTOR3(3, 0, 0), 1.0f));
    expectVector(sphere.center, 0, 0, 0);
    EXPECT_FLOAT_EQ(sphere.radius, 4.0f);
    EXPECT_FLOAT_EQ(sphere.radiusSquared, 16.0f);

    // A sphere already inside changes nothing.
    sphere.merge(BoundingSphere(D3DXVECTOR3(1, 0, 0), 0.5f));
    EXPECT_FLOAT_EQ(sphere.radius, 4.0f);
    EXPECT_FLOAT_EQ(sphere.radiusSquared, 16.0f);

    // The distance counts in all three axes: (2, 3, 6) is 7 away.
    sphere.merge(BoundingSphere(D3DXVECTOR3(2, 3, 6), 0.5f));
    EXPECT_FLOAT_EQ(sphere.radius, 7.5f);
    EXPECT_FLOAT_EQ(sphere.radiusSquared, 56.25f);
}

} // namespace BoundingVolumesTests
} // namespace
