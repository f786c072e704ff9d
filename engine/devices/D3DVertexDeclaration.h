#pragma once
// A vertex layout as Direct3D describes it (a list of D3DVERTEXELEMENT9, or an FVF code), and
// the fixed table that gives each vertex semantic its GL attribute location.
//
// The device (engine/devices/D3DDevice.h) turns the declaration set with
// `SetVertexDeclaration` or `SetFVF`, together with the vertex buffers of the streams, into
// glVertexAttribPointer calls right before a draw. Shaders declare their inputs with the
// locations of `vertexAttributeLocation`:
//   POSITION/POSITIONT 0, COLOR0 1, TEXCOORD0 2, TEXCOORD1 3, TEXCOORD2..7 4..9, NORMAL 10,
//   TANGENT 11, BINORMAL 12, COLOR1 13, BLENDWEIGHT 14, BLENDINDICES 15.
// Element types arrive as floats: D3DCOLOR as vec4(r, g, b, a) from 0 to 1 (bytes B, G, R, A
// in memory), UBYTE4 and SHORT2/SHORT4 as their plain values, the N types normalised, FLOAT16
// as half floats; missing components read (0, 0, 0, 1) as in Direct3D.

#include "platform/WinTypes.h"

#include <memory>
#include <vector>

// [SECTION] Direct3D vertex values (global namespace, Direct3D's numbers)

// Types of a vertex element.
enum D3DDECLTYPE : BYTE {
    D3DDECLTYPE_FLOAT1 = 0,
    D3DDECLTYPE_FLOAT2 = 1,
    D3DDECLTYPE_FLOAT3 = 2,
    D3DDECLTYPE_FLOAT4 = 3,
    D3DDECLTYPE_D3DCOLOR = 4,
    D3DDECLTYPE_UBYTE4 = 5,
    D3DDECLTYPE_SHORT2 = 6,
    D3DDECLTYPE_SHORT4 = 7,
    D3DDECLTYPE_UBYTE4N = 8,
    D3DDECLTYPE_SHORT2N = 9,
    D3DDECLTYPE_SHORT4N = 10,
    D3DDECLTYPE_USHORT2N = 11,
    D3DDECLTYPE_USHORT4N = 12,
    D3DDECLTYPE_FLOAT16_2 = 15,
    D3DDECLTYPE_FLOAT16_4 = 16,
    D3DDECLTYPE_UNUSED = 17,
};

// How an element is computed; only the default exists here.
enum D3DDECLMETHOD : BYTE {
    D3DDECLMETHOD_DEFAULT = 0,
};

// What an element means.
enum D3DDECLUSAGE : BYTE {
    D3DDECLUSAGE_POSITION = 0,
    D3DDECLUSAGE_BLENDWEIGHT = 1,
    D3DDECLUSAGE_BLENDINDICES = 2,
    D3DDECLUSAGE_NORMAL = 3,
    D3DDECLUSAGE_PSIZE = 4,
    D3DDECLUSAGE_TEXCOORD = 5,
    D3DDECLUSAGE_TANGENT = 6,
    D3DDECLUSAGE_BINORMAL = 7,
    D3DDECLUSAGE_TESSFACTOR = 8,
    D3DDECLUSAGE_POSITIONT = 9,
    D3DDECLUSAGE_COLOR = 10,
    D3DDECLUSAGE_FOG = 11,
    D3DDECLUSAGE_DEPTH = 12,
    D3DDECLUSAGE_SAMPLE = 13,
};

// One element of a vertex declaration: stream, byte offset in the stream's vertex, type,
// method, usage and usage index.
struct D3DVERTEXELEMENT9 {
    WORD Stream;
    WORD Offset;
    BYTE Type;
    BYTE Method;
    BYTE Usage;
    BYTE UsageIndex;
};

// The element that ends every declaration list.
#define D3DDECL_END() {0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0}

// Flexible vertex format bits.
constexpr DWORD D3DFVF_XYZ = 0x002;
constexpr DWORD D3DFVF_XYZRHW = 0x004;
constexpr DWORD D3DFVF_XYZW = 0x4002;
constexpr DWORD D3DFVF_POSITION_MASK = 0x400E;
constexpr DWORD D3DFVF_NORMAL = 0x010;
constexpr DWORD D3DFVF_PSIZE = 0x020;
constexpr DWORD D3DFVF_DIFFUSE = 0x040;
constexpr DWORD D3DFVF_SPECULAR = 0x080;
constexpr DWORD D3DFVF_TEXCOUNT_MASK = 0xF00;
constexpr DWORD D3DFVF_TEXCOUNT_SHIFT = 8;
constexpr DWORD D3DFVF_TEX0 = 0x000;
constexpr DWORD D3DFVF_TEX1 = 0x100;
constexpr DWORD D3DFVF_TEX2 = 0x200;
constexpr DWORD D3DFVF_TEX3 = 0x300;
constexpr DWORD D3DFVF_TEX4 = 0x400;

namespace Lanthorn {

// Vertex streams a device has.
constexpr unsigned kStreamCount = 16;
// GL attribute locations the semantic table uses (0 to 15, the least GL 3.3 guarantees).
constexpr unsigned kVertexAttributeCount = 16;

// The GL attribute location of a semantic (usage and usage index); -1 for one that no shader
// input takes (PSIZE, FOG, TESSFACTOR, DEPTH, SAMPLE, indices past the table).
int vertexAttributeLocation(BYTE usage, BYTE usageIndex);
// Bytes of an element of that type; 0 for an unknown type.
UINT vertexElementSize(BYTE type);

// A vertex declaration; see the file comment. Made by `D3DDevice::CreateVertexDeclaration`
// or `fromFVF`; the device keeps a pointer while it is set and unsets it when it is destroyed.
class D3DVertexDeclaration {
public:
    ~D3DVertexDeclaration();
    D3DVertexDeclaration(const D3DVertexDeclaration&) = delete;
    D3DVertexDeclaration& operator=(const D3DVertexDeclaration&) = delete;

    // A declaration of the elements up to D3DDECL_END. Null for a null list, an element of
    // an unknown type, a stream past `kStreamCount`, or more than 64 elements without an end.
    static std::unique_ptr<D3DVertexDeclaration> create(const D3DVERTEXELEMENT9* elements);
    // The declaration of an FVF code (stream 0, elements in the FVF's order: position,
    // normal, point size, diffuse, specular, texture coordinates of 2 floats each). Null for
    // a code without a position or with bits this device does not know.
    static std::unique_ptr<D3DVertexDeclaration> fromFVF(DWORD fvf);
    // Bytes of one vertex of an FVF code (0 for a code `fromFVF` refuses).
    static UINT strideOfFVF(DWORD fvf);

    // The elements, without the end marker.
    const std::vector<D3DVERTEXELEMENT9>& getElements() const { return m_elements; }
    // Copies the elements followed by D3DDECL_END into `out` (room for count + 1) and
    // tells their number with the end marker.
    HRESULT GetDeclaration(D3DVERTEXELEMENT9* out, UINT* count) const;
    // Whether an element has that usage and index.
    bool has(BYTE usage, BYTE usageIndex = 0) const;

    // Whether the declaration still exists (state blocks check what they captured).
    static bool isAlive(const D3DVertexDeclaration* declaration);

private:
    D3DVertexDeclaration();
    std::vector<D3DVERTEXELEMENT9> m_elements;
};

} // namespace Lanthorn
