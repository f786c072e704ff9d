// Tests of the 2D hit-test shapes: triangles and quads.

#include "engine/core/Geometry2D.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Lanthorn;

// Builds shapes from literal corners and checks contains() against tables of points, then area,
// perimeter and bounds against values worked by hand. The triangle tests settle the rules the quad
// tests build on: the border counts as inside, the winding changes nothing, and a shape without
// area contains no point at all. Each test makes its own shapes, so no state passes between them.
TEST(Lanthorn2DTriangleTest, ContainsInsideAndBorderInBothWindings)
{
    const D3DXVECTOR2 a(0, 0), b(4, 0), c(0, 3);
    struct Case {
        D3DXVECTOR2 point;
        bool inside;
        const char* why;
    };
    // The slanted edge is x/4 + y/3 = 1: (2, 1.5) gives exactly 1 and counts as inside, (3, 3)
    // gives 1.75 and is out. The NaN row matters because comparisons with NaN are false, so a
    // check that only looks for reasons to reject would accept the point.
    const Case cases[] = {
        {{1, 1}, true, "inside"},
        {{2, 0}, true, "on an edge"},
        {{2, 1.5f}, true, "on the slanted edge"},
        {{4, 0}, true, "a corner"},
        {{3, 3}, false, "beyond the slanted edge"},
        {{-0.01f, 1}, false, "just left of an edge"},
        {{5, 0}, false, "on an edge's line, past the corner"},
        {{std::nanf(""), 1}, false, "a NaN point"},
    };
    const Lanthorn2DTriangle counterClockwise(a, b, c);
    const Lanthorn2DTriangle clockwise(a, c, b);
    EXPECT_FALSE(counterClockwise.degenerate);
    for (const Case& k : cases) {
        EXPECT_EQ(counterClockwise.contains(k.point), k.inside) << k.why;
        EXPECT_EQ(clockwise.contains(k.point), k.inside) << k.why << " (other winding)";
    }
}

TEST(Lanthorn2DTriangleTest, TrianglesWithoutAnInsideContainNothing)
{
    struct Case {
        Lanthorn2DTriangle triangle;
        bool degenerate;
        const char* why;
    };
    // The flag reports equal corners only. The last row therefore needs a refusal of its own
    // inside contains(), without help from the flag.
    const Case cases[] = {
        {Lanthorn2DTriangle(), true, "default: all corners at the origin"},
        {Lanthorn2DTriangle({1, 1}, {1, 1}, {5, 2}), true, "corners 0 and 1 equal"},
        {Lanthorn2DTriangle({1, 1}, {5, 2}, {5, 2}), true, "corners 1 and 2 equal"},
        {Lanthorn2DTriangle({5, 2}, {1, 1}, {5, 2}), true, "corners 0 and 2 equal"},
        // Not flagged degenerate, but flat: a sprite squeezed to zero width must not catch
        // every click on the screen.
        {Lanthorn2DTriangle({0, 0}, {1, 1}, {2, 2}), false, "three corners on one line"},
    };
    // Several probes lie exactly on the flat shapes, such as (1.5, 1.5) between (0, 0) and (2, 2).
    // The rule that a border point is inside must not apply there.
    const D3DXVECTOR2 probes[] = {{1, 1}, {5, 2}, {1.5f, 1.5f}, {100, -50}, {0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.triangle.degenerate, c.degenerate) << c.why;
        for (const D3DXVECTOR2& p : probes)
            EXPECT_FALSE(c.triangle.contains(p)) << c.why << " at (" << p.x << ", " << p.y << ")";
    }
}

TEST(Lanthorn2DTriangleTest, AreaAndPerimeter)
{
    const Lanthorn2DTriangle triangle({1, 1}, {1, 4}, {5, 1}); // legs 3 and 4, hypotenuse 5
    EXPECT_FLOAT_EQ(triangle.getArea(), 6.0f);
    EXPECT_FLOAT_EQ(triangle.getPerimeter(), 12.0f);
    // Corners 1 and 2 are swapped, which flips the sign of a cross product; the area must still
    // come out positive.
    EXPECT_FLOAT_EQ(Lanthorn2DTriangle({1, 1}, {5, 1}, {1, 4}).getArea(), 6.0f) << "winding does not matter";
}

TEST(Lanthorn2DQuadTest, RotatedQuadHitsAreaPerimeterAndBounds)
{
    // A square of side sqrt(2) standing on a corner, as a rotated sprite gives it.
    const Lanthorn2DQuad diamond({0, -1}, {1, 0}, {0, 1}, {-1, 0});
    EXPECT_TRUE(diamond.contains({0, 0}));
    EXPECT_TRUE(diamond.contains({0, 0.5f})) << "on the inner diagonal";
    EXPECT_TRUE(diamond.contains({-0.4f, 0.1f})) << "inside the second triangle";
    EXPECT_TRUE(diamond.contains({0.5f, 0.5f})) << "on an outer edge";
    // A point is in this diamond when |x| + |y| is at most 1; here the sum is 1.8, although both
    // coordinates are within the bounds.
    EXPECT_FALSE(diamond.contains({0.9f, 0.9f})) << "inside the bounds, outside the quad";
    EXPECT_FLOAT_EQ(diamond.getArea(), 2.0f);
    EXPECT_FLOAT_EQ(diamond.getPerimeter(), 4.0f * std::sqrt(2.0f)) << "the diagonal is not counted";
    EXPECT_EQ(diamond.getBounds(), RectF(-1, -1, 1, 1));
}

TEST(Lanthorn2DQuadTest, FlatAndDefaultQuadsContainNothing)
{
    // Corners 0 and 1 coincide, and so do 2 and 3, so both halves are flat. The bounds still give
    // the extent of the line.
    const Lanthorn2DQuad zeroWidth({3, 0}, {3, 0}, {3, 10}, {3, 10});
    EXPECT_FALSE(zeroWidth.contains({3, 5}));
    EXPECT_FALSE(zeroWidth.contains({50, 5}));
    EXPECT_FLOAT_EQ(zeroWidth.getArea(), 0.0f);
    EXPECT_EQ(zeroWidth.getBounds(), RectF(3, 0, 3, 10));

    const Lanthorn2DQuad none;
    EXPECT_FALSE(none.contains({0, 0}));
    EXPECT_FLOAT_EQ(none.getPerimeter(), 0.0f);
}
