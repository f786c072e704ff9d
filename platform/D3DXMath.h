#pragma once
// The math layer: vectors, colours, matrices, quaternions and planes with the layout, names
// and conventions of the Direct3D math library that the engine was designed around (row
// vectors, left-handed frames, translation in the fourth row), written for this system.
//
// Include this header wherever such values are used; it brings:
// - platform/D3DXVector.h: D3DXVECTOR2/3/4, D3DXCOLOR, D3DX_PI, D3DXToRadian and the
//   vector and colour functions (length, dot, cross, normalise, lerp, Catmull-Rom);
// - platform/D3DXMatrix.h: D3DXMATRIX, D3DXQUATERNION, D3DXPLANE, the transforms of
//   vectors, the matrix builders (rotations, placements, views, projections), the
//   quaternion and plane functions and the ray-triangle test.
// The small Windows value types (DWORD, RECT, HRESULT ...) come from platform/WinTypes.h.

#include "platform/WinTypes.h"
#include "platform/D3DXVector.h"
#include "platform/D3DXMatrix.h"
