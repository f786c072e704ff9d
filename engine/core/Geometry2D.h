#pragma once
// Flat shapes for hit tests: Lanthorn::Lanthorn2DTriangle and Lanthorn::Lanthorn2DQuad under
// the abstract Lanthorn::Lanthorn2DGeom.
//
// The sprite code builds a quad from a placed sprite's four transformed corners, so that a
// rotated or sheared card or window can be hit-tested exactly; the triangle is the quad's
// building block. Each shape answers whether it contains a point, its area and perimeter.

#include "engine/core/RectF.h"
#include "platform/D3DXMath.h"

namespace Lanthorn {

// The interface of the 2D shapes.
class Lanthorn2DGeom {
public:
    virtual ~Lanthorn2DGeom() = default;

    // Whether the point lies inside the shape or on its border.
    virtual bool contains(const D3DXVECTOR2& point) const = 0;
    // The enclosed area.
    virtual float getArea() const = 0;
    // The length of the outline.
    virtual float getPerimeter() const = 0;
};

// A triangle given by three corners. One with two equal corners is `degenerate` and contains
// nothing; so does one whose corners lie on a line (it has no inside).
class Lanthorn2DTriangle : public Lanthorn2DGeom {
public:
    D3DXVECTOR2 corners[3];
    bool degenerate = true;

    // All corners at (0, 0): degenerate.
    Lanthorn2DTriangle() = default;
    // The triangle (c0, c1, c2); degenerate when two corners are exactly equal.
    Lanthorn2DTriangle(const D3DXVECTOR2& c0, const D3DXVECTOR2& c1, const D3DXVECTOR2& c2);

    // True when the point lies on the inner side of every edge or on an edge.
    bool contains(const D3DXVECTOR2& point) const override;
    // Half the absolute cross product of the two edges from corner 0.
    float getArea() const override;
    // The sum of the three edge lengths.
    float getPerimeter() const override;
};

// A quad of four corners q0..q3 in order around it, split along the diagonal q0-q2 into the
// triangles (q0, q1, q2) and (q0, q2, q3).
class Lanthorn2DQuad : public Lanthorn2DGeom {
public:
    Lanthorn2DTriangle triangles[2];

    // All corners at (0, 0): contains nothing.
    Lanthorn2DQuad() = default;
    // The quad with the corners q0, q1, q2, q3 in order around it.
    Lanthorn2DQuad(const D3DXVECTOR2& q0, const D3DXVECTOR2& q1, const D3DXVECTOR2& q2, const D3DXVECTOR2& q3);

    // True when either triangle contains the point.
    bool contains(const D3DXVECTOR2& point) const override;
    // The sum of the two triangles' areas.
    float getArea() const override;
    // The length of the four outer edges (the diagonal is not counted).
    float getPerimeter() const override;
    // The smallest rectangle holding the four corners.
    RectF getBounds() const;

    // Corner i (0 to 3) of the quad.
    const D3DXVECTOR2& corner(int i) const;
};

} // namespace Lanthorn
