#pragma once
// Value records of meshes as the Direct3D interfaces describe them: a surface material
// (`D3DMATERIAL9` with its `D3DCOLORVALUE` colours) and one range of a mesh's attribute table
// (`D3DXATTRIBUTERANGE`: which faces and vertices a subset draws).
//
// The mesh cache's resources (engine/world/StaticMesh.h, AnimatedMesh.h) keep their
// materials and subsets in these records, and the world objects read them when they set
// their shader constants and draw a subset. Global namespace, Direct3D's field names.

#include "platform/WinTypes.h"

// A colour of four floats: red, green, blue, alpha (0 to 1 displayable).
struct D3DCOLORVALUE {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;
};

// A surface material: diffuse, ambient, specular and emissive colours and the specular power.
struct D3DMATERIAL9 {
    D3DCOLORVALUE Diffuse;
    D3DCOLORVALUE Ambient;
    D3DCOLORVALUE Specular;
    D3DCOLORVALUE Emissive;
    float Power = 0.0f;
};

// One subset of a mesh: its attribute id, its faces (FaceStart, FaceCount, in triangles of the
// index buffer) and the vertices they use (VertexStart, VertexCount).
struct D3DXATTRIBUTERANGE {
    DWORD AttribId = 0;
    DWORD FaceStart = 0;
    DWORD FaceCount = 0;
    DWORD VertexStart = 0;
    DWORD VertexCount = 0;
};
