// Tests of Lanthorn::RectF: the order of its constructors' arguments against its storage
// order, and its union, growing, keeping inside bounds and overlap test.

#include "engine/core/RectF.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>

namespace Lanthorn {

// Failures print a rectangle in its storage order.
void PrintTo(const RectF& r, std::ostream* out)
{
    *out << "{left " << r.left << ", right " << r.right << ", top " << r.top << ", bottom " << r.bottom << "}";
}

namespace {

// A rectangle from its edges named in storage order, so the expectations read plainly.
RectF edges(float left, float right, float top, float bottom)
{
    // Sets the fields by name and leaves the four-number constructor out, whose arguments run
    // left, top, right, bottom. The expected values therefore don't depend on the constructor
    // under test.
    RectF r;
    r.left = left;
    r.right = right;
    r.top = top;
    r.bottom = bottom;
    return r;
}

TEST(RectF, ConstructorsTakeLeftTopRightBottomAndStoreLeftRightTopBottom)
{
    RectF fromFloats(1, 2, 3, 4);
    EXPECT_EQ(fromFloats, edges(1, 3, 2, 4));
    float stored[4];
    // Copies the raw bytes because comparing by field name can't reveal the storage order. This
    // relies on the four floats lying at the start of the object.
    std::memcpy(stored, &fromFloats, sizeof(stored));
    EXPECT_EQ(stored[1], 3.0f) << "the second float in memory is the right edge";

    EXPECT_EQ(RectF(D3DXVECTOR4(1, 2, 3, 4)), edges(1, 3, 2, 4)) << "a record of four numbers, same order";
    // The second vector is added to the first: right is 10 + 30 = 40 and bottom is 20 + 40 = 60.
    EXPECT_EQ(RectF(D3DXVECTOR2(10, 20), D3DXVECTOR2(30, 40)), edges(10, 40, 20, 60)) << "position and size";
    RECT integer = {-5, 6, 7, 8};
    EXPECT_EQ(RectF(integer), edges(-5, 7, 6, 8));
    EXPECT_EQ(RectF(), edges(0, 0, 0, 0));
    // The two differ in the bottom edge alone, so a comparison that left out the last field would
    // fail here.
    EXPECT_NE(RectF(0, 0, 1, 1), RectF(0, 0, 1, 2));
}

TEST(RectF, UniteTakesTheOuterEdges)
{
    struct Case {
        RectF start, other, expected;
        const char* why;
    };
    // The third case shows that an empty rectangle is not a neutral start: min(0, 50) keeps left
    // at 0. Code that gathers a bounding box has to start from its first rectangle.
    const Case cases[] = {
        {edges(0, 10, 0, 10), edges(5, 20, -5, 8), edges(0, 20, -5, 10), "overlapping"},
        {edges(0, 10, 0, 10), edges(2, 3, 2, 3), edges(0, 10, 0, 10), "other inside: unchanged"},
        {edges(0, 0, 0, 0), edges(50, 60, 70, 80), edges(0, 60, 0, 80), "a start at the origin keeps it"},
    };
    for (const Case& c : cases) {
        RectF r = c.start;
        r.unite(c.other);
        EXPECT_EQ(r, c.expected) << c.why;
    }
}

TEST(RectF, GrowUsesXForLeftAndTopAndYForRightAndBottom)
{
    RectF r = edges(0, 100, 0, 50);
    r.grow(D3DXVECTOR2(10, 10));
    EXPECT_EQ(r, edges(-10, 110, -10, 60));

    // Equal amounts can't show which component moves which edge. With 1 and 2, left and top go to
    // -1, while right goes to 102 and bottom to 52.
    RectF uneven = edges(0, 100, 0, 50);
    uneven.grow(D3DXVECTOR2(1, 2));
    EXPECT_EQ(uneven, edges(-1, 102, -1, 52));
}

TEST(RectF, MoveInsideKeepsTheSize)
{
    const RectF bounds = edges(0, 100, 0, 80);
    struct Case {
        RectF start, expected;
        const char* why;
    };
    // In the third case right is 30 too far and bottom 15, so the whole rectangle shifts by (-30,
    // -15). When it can't fit, the right or bottom edge decides: a width of 200 ending at 100
    // starts at -100.
    const Case cases[] = {
        {edges(10, 20, 10, 20), edges(10, 20, 10, 20), "already inside: unchanged"},
        {edges(-15, 5, -3, 7), edges(0, 20, 0, 10), "sticks out left and top: moved right and down"},
        {edges(90, 130, 70, 95), edges(60, 100, 55, 80), "sticks out right and bottom: moved left and up"},
        {edges(-50, 150, 10, 20), edges(-100, 100, 10, 20), "wider than the bounds: ends on the right edge"},
        {edges(0, 10, -10, 100), edges(0, 10, -30, 80), "taller than the bounds: ends on the bottom edge"},
    };
    for (const Case& c : cases) {
        RectF r = c.start;
        r.moveInside(bounds);
        EXPECT_EQ(r, c.expected) << c.why;
    }
}

TEST(RectF, IntersectsCountsTouchingEdges)
{
    const RectF screen = edges(0, 800, 0, 600);
    struct Case {
        RectF other;
        bool expected;
        const char* why;
    };
    // The covering case has no corner inside the screen, so testing corners alone would miss it.
    // 800 against 800 counts as a hit and 801 does not.
    const Case cases[] = {
        {edges(100, 200, 100, 200), true, "inside"},
        {edges(-50, 50, -50, 50), true, "over a corner"},
        {edges(-100, 900, -100, 700), true, "covering the whole screen"},
        {edges(800, 900, 100, 200), true, "touching the right edge"},
        {edges(-10, 0, -10, 0), true, "touching the top-left corner"},
        {edges(801, 900, 100, 200), false, "right of the screen"},
        {edges(100, 200, -60, -1), false, "above the screen"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(screen.intersects(c.other), c.expected) << c.why;
        EXPECT_EQ(c.other.intersects(screen), c.expected) << c.why << " (asked the other way)";
    }
}

} // namespace
} // namespace Lanthorn
