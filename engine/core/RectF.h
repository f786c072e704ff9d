#pragma once
// Lanthorn::RectF: the float rectangle of the whole engine.

#include "platform/D3DXMath.h"
#include "platform/WinTypes.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace Lanthorn {

// A rectangle of floats given by its four edges, stored in the order left, right, top,
// bottom (x1, x2, y1, y2); y grows downwards on the screen, so top is normally the smaller.
// Sprites, textures, GUI windows, the card table and its piles use it for draw areas,
// bounds, clip rectangles and hit areas. Note that the constructor from four numbers takes
// them in the order left, top, right, bottom, unlike the storage order.
class RectF {
public:
    float left = 0.0f;
    float right = 0.0f;
    float top = 0.0f;
    float bottom = 0.0f;

    // All edges 0.
    RectF() = default;

    // From the edges given as left, top, right, bottom.
    RectF(float left_, float top_, float right_, float bottom_)
        : left(left_), right(right_), top(top_), bottom(bottom_) {}

    // From a top-left position and a size: right = x + width, bottom = y + height.
    RectF(const D3DXVECTOR2& position, const D3DXVECTOR2& size)
        : left(position.x), right(position.x + size.x), top(position.y), bottom(position.y + size.y) {}

    // From one record of four numbers in the order left, top, right, bottom (x, y, z, w).
    explicit RectF(const D3DXVECTOR4& edges) : left(edges.x), right(edges.z), top(edges.y), bottom(edges.w) {}

    // From an integer rectangle, each edge converted to float.
    explicit RectF(const RECT& rect)
        : left(static_cast<float>(rect.left)), right(static_cast<float>(rect.right)),
          top(static_cast<float>(rect.top)), bottom(static_cast<float>(rect.bottom)) {}

    // Grows this rectangle to hold `other` as well: left and top take the smaller, right
    // and bottom the larger of the two values.
    void unite(const RectF& other)
    {
        left = std::min(left, other.left);
        top = std::min(top, other.top);
        right = std::max(right, other.right);
        bottom = std::max(bottom, other.bottom);
    }

    // Moves left and top out by margin.x and right and bottom out by margin.y (callers
    // pass the same margin twice for an even border).
    void grow(const D3DXVECTOR2& margin)
    {
        left -= margin.x;
        top -= margin.x;
        right += margin.y;
        bottom += margin.y;
    }

    // Shifts the rectangle, keeping its size, until it lies inside `bounds`: first its left
    // and top edges come to the bounds' left and top when they stick out, then its right and
    // bottom edges; a rectangle larger than the bounds ends on their right and bottom edges.
    void moveInside(const RectF& bounds)
    {
        if (left < bounds.left) {
            shift(bounds.left - left, 0.0f);
        }
        if (right > bounds.right) {
            shift(bounds.right - right, 0.0f);
        }
        if (top < bounds.top) {
            shift(0.0f, bounds.top - top);
        }
        if (bottom > bounds.bottom) {
            shift(0.0f, bounds.bottom - bottom);
        }
    }

    // True when the two rectangles overlap or touch (a shared edge counts).
    bool intersects(const RectF& other) const
    {
        return left <= other.right && other.left <= right && top <= other.bottom && other.top <= bottom;
    }

    // Exact comparison of the four edges.
    bool operator==(const RectF& other) const
    {
        return left == other.left && right == other.right && top == other.top && bottom == other.bottom;
    }
    bool operator!=(const RectF& other) const { return !(*this == other); }

private:
    // Moves the rectangle by (dx, dy).
    void shift(float dx, float dy)
    {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
};

static_assert(offsetof(RectF, left) == 0 && offsetof(RectF, right) == 4 && offsetof(RectF, top) == 8
                  && offsetof(RectF, bottom) == 12,
              "RectF keeps its edges in the order left, right, top, bottom");

// The rectangle with each edge truncated to a whole pixel (towards 0).
inline RectF truncated(const RectF& rect)
{
    return RectF(std::trunc(rect.left), std::trunc(rect.top), std::trunc(rect.right), std::trunc(rect.bottom));
}

} // namespace Lanthorn
