#include "engine/core/Geometry2D.h"

#include <algorithm>
#include <cmath>

namespace Lanthorn {

namespace {

// The z component of the cross product (b - a) x (p - a): its sign tells on which side of the
// line a->b the point p lies, 0 on the line.
float sideOf(const D3DXVECTOR2& a, const D3DXVECTOR2& b, const D3DXVECTOR2& p)
{
    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

// True when p lies on the same side of the edge a->b as the opposite corner c, or on the
// edge's line. False when c itself lies on the line (no inside) or anything is NaN.
bool onInnerSide(const D3DXVECTOR2& a, const D3DXVECTOR2& b, const D3DXVECTOR2& c, const D3DXVECTOR2& p)
{
    const float inner = sideOf(a, b, c);
    const float side = sideOf(a, b, p);
    return (inner > 0.0f && side >= 0.0f) || (inner < 0.0f && side <= 0.0f);
}

float distance(const D3DXVECTOR2& a, const D3DXVECTOR2& b)
{
    const D3DXVECTOR2 edge = b - a;
    return D3DXVec2Length(&edge);
}

} // namespace

// [SECTION] Lanthorn2DTriangle

Lanthorn2DTriangle::Lanthorn2DTriangle(const D3DXVECTOR2& c0, const D3DXVECTOR2& c1, const D3DXVECTOR2& c2)
    : corners{c0, c1, c2}, degenerate(c0 == c1 || c1 == c2 || c0 == c2)
{
}

bool Lanthorn2DTriangle::contains(const D3DXVECTOR2& point) const
{
    if (degenerate)
        return false;
    return onInnerSide(corners[0], corners[1], corners[2], point)
        && onInnerSide(corners[1], corners[2], corners[0], point)
        && onInnerSide(corners[2], corners[0], corners[1], point);
}

float Lanthorn2DTriangle::getArea() const
{
    return 0.5f * std::fabs(sideOf(corners[0], corners[1], corners[2]));
}

float Lanthorn2DTriangle::getPerimeter() const
{
    return distance(corners[0], corners[1]) + distance(corners[1], corners[2]) + distance(corners[2], corners[0]);
}

// [SECTION] Lanthorn2DQuad

Lanthorn2DQuad::Lanthorn2DQuad(const D3DXVECTOR2& q0, const D3DXVECTOR2& q1, const D3DXVECTOR2& q2,
                               const D3DXVECTOR2& q3)
    : triangles{Lanthorn2DTriangle(q0, q1, q2), Lanthorn2DTriangle(q0, q2, q3)}
{
}

const D3DXVECTOR2& Lanthorn2DQuad::corner(int i) const
{
    switch (i) {
    case 0: return triangles[0].corners[0];
    case 1: return triangles[0].corners[1];
    case 2: return triangles[0].corners[2];
    default: return triangles[1].corners[2];
    }
}

bool Lanthorn2DQuad::contains(const D3DXVECTOR2& point) const
{
    return triangles[0].contains(point) || triangles[1].contains(point);
}

float Lanthorn2DQuad::getArea() const
{
    return triangles[0].getArea() + triangles[1].getArea();
}

float Lanthorn2DQuad::getPerimeter() const
{
    return distance(corner(1), corner(2)) + distance(corner(0), corner(1)) + distance(corner(2), corner(3))
        + distance(corner(3), corner(0));
}

RectF Lanthorn2DQuad::getBounds() const
{
    RectF bounds(corner(0).x, corner(0).y, corner(0).x, corner(0).y);
    for (int i = 1; i < 4; ++i)
        bounds.unite(RectF(corner(i).x, corner(i).y, corner(i).x, corner(i).y));
    return bounds;
}

} // namespace Lanthorn
