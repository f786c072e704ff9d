#pragma once
// The terrain's query and edit interface: height, surface point and normal under a position,
// world positions turned into terrain coordinates, and a few height edits bracketed by
// `beginEdit` and `endEdit`.
//
// Terrain objects implement it as their second base. Users never hold a terrain's concrete
// type: they find the world object by name (`findHeightMap`) and work through this interface.
// Terrain coordinates (u, v) cover the terrain with [0, 1] x [0, 1]: u runs along the
// terrain's local x axis, v along its local z axis.

#include "platform/D3DXMath.h"

#include <string>

namespace Lanthorn {

class HeightMap {
public:
    virtual ~HeightMap() = default;

    // Sets the height under a world point to the point's own y.
    virtual void setHeight(const D3DXVECTOR3& point) = 0;
    // Sets the heights of the grid cell at (u, v).
    virtual void setHeightAtUV(const D3DXVECTOR2& uv, double height) = 0;
    // Pulls the ground within `radius` of `centre` (horizontally) towards the centre's height.
    virtual void levelAround(const D3DXVECTOR3& centre, double radius, float strength) = 0;
    // Adds a distance term around `centre` to the height expression (expression terrain only).
    virtual void addDistanceTerm(const D3DXVECTOR2& centre, const D3DXVECTOR2& value, double radius) = 0;
    // Adds `delta` to one height at (u, v).
    virtual void addHeightAtUV(const D3DXVECTOR2& uv, double delta) = 0;
    // The height at terrain coordinates (u, v).
    virtual float getHeightAtUV(const D3DXVECTOR2& uv) const = 0;
    // The height under a world point.
    virtual float getHeight(const D3DXVECTOR3& point) const = 0;
    // The height under the world point (x, 0, z).
    virtual float getHeightAtXZ(const D3DXVECTOR2& xz) const = 0;
    // The surface point at (u, v), written to `out`, which is returned.
    virtual D3DXVECTOR3& getPositionAtUV(D3DXVECTOR3& out, const D3DXVECTOR2& uv) const = 0;
    // The terrain coordinates of a world point, not clamped.
    virtual void getUV(D3DXVECTOR2& uv, const D3DXVECTOR3& point) const = 0;
    // The surface normal at (u, v): blended from the vertex normals when `smooth`, else the
    // normal of the triangle under the point.
    virtual void getNormalAtUV(D3DXVECTOR3& normal, const D3DXVECTOR2& uv, bool smooth) const = 0;
    // The surface normal under a world point.
    virtual void getNormal(D3DXVECTOR3& normal, const D3DXVECTOR3& point, bool smooth) const = 0;
    // The surface normal under the world point (x, 0, z).
    virtual void getNormalAtXZ(D3DXVECTOR3& normal, const D3DXVECTOR2& xz, bool smooth) const = 0;
    // Opens an edit; edits may nest.
    virtual void beginEdit() = 0;
    // Closes every open edit and brings what is drawn up to date.
    virtual void endEdit() = 0;
};

// The terrain registered under `name` in the engine's object manager, or null when there is
// no such object or it is no terrain.
HeightMap* findHeightMap(const std::wstring& name);

} // namespace Lanthorn
