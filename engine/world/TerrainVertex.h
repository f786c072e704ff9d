#pragma once
// One vertex of a height-map terrain as the vertex buffer holds it (36 bytes, FVF XYZ NORMAL
// DIFFUSE TEX1): world position, normal, an opaque white colour and the texture coordinate.

#include "platform/D3DXMath.h"
#include "platform/WinTypes.h"

namespace Lanthorn {

struct TerrainVertex {
    D3DXVECTOR3 position{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 normal{0.0f, 1.0f, 0.0f};
    DWORD diffuse = 0xFFFFFFFFu;
    float u = 0.0f;
    float v = 0.0f;

    void setPosition(const D3DXVECTOR3& value) { position = value; }
    void setNormal(const D3DXVECTOR3& value) { normal = value; }
    void setTexCoord(float textureU, float textureV)
    {
        u = textureU;
        v = textureV;
    }
};

static_assert(sizeof(TerrainVertex) == 36, "the vertex buffer holds 36-byte vertices");

} // namespace Lanthorn
