/*
 * Builds vertex layouts from element lists or FVF codes, and holds the tables for element sizes
 * and attribute locations. The two factories, create and fromFVF, refuse bad input with null and
 * otherwise hand the caller sole ownership. The constructor and destructor keep a registry of
 * existing declarations, through which isAlive answers for pointers held elsewhere.
 */
#include "engine/devices/D3DVertexDeclaration.h"

#include "engine/devices/D3DBuffers.h"
#include "engine/devices/D3DTypes.h"

#include <unordered_set>

namespace Lanthorn {

namespace {

// A function-local static is built on first use, so the registry is there for the first
// declaration whenever that is made. It holds addresses and owns nothing.
std::unordered_set<const D3DVertexDeclaration*>& liveDeclarations()
{
    static std::unordered_set<const D3DVertexDeclaration*> live;
    return live;
}

constexpr UINT kMaxElements = 64;

} // namespace

int vertexAttributeLocation(BYTE usage, BYTE usageIndex)
{
    switch (usage) {
    case D3DDECLUSAGE_POSITION:
    case D3DDECLUSAGE_POSITIONT: return usageIndex == 0 ? 0 : -1;
    // The second colour sits at 13 because 2 to 9 belong to the texture coordinates and 10 to 12
    // to normal, tangent and binormal.
    case D3DDECLUSAGE_COLOR: return usageIndex == 0 ? 1 : usageIndex == 1 ? 13 : -1;
    case D3DDECLUSAGE_TEXCOORD: return usageIndex < 8 ? 2 + int(usageIndex) : -1;
    case D3DDECLUSAGE_NORMAL: return usageIndex == 0 ? 10 : -1;
    case D3DDECLUSAGE_TANGENT: return usageIndex == 0 ? 11 : -1;
    case D3DDECLUSAGE_BINORMAL: return usageIndex == 0 ? 12 : -1;
    case D3DDECLUSAGE_BLENDWEIGHT: return usageIndex == 0 ? 14 : -1;
    case D3DDECLUSAGE_BLENDINDICES: return usageIndex == 0 ? 15 : -1;
    default: return -1;
    }
}

// The 0 for unknown types is also what create tests to refuse an element, so a new type must get
// its size here before a declaration can use it.
UINT vertexElementSize(BYTE type)
{
    switch (type) {
    case D3DDECLTYPE_FLOAT1: return 4;
    case D3DDECLTYPE_FLOAT2: return 8;
    case D3DDECLTYPE_FLOAT3: return 12;
    case D3DDECLTYPE_FLOAT4: return 16;
    case D3DDECLTYPE_D3DCOLOR:
    case D3DDECLTYPE_UBYTE4:
    case D3DDECLTYPE_UBYTE4N:
    case D3DDECLTYPE_SHORT2:
    case D3DDECLTYPE_SHORT2N:
    case D3DDECLTYPE_USHORT2N:
    case D3DDECLTYPE_FLOAT16_2: return 4;
    case D3DDECLTYPE_SHORT4:
    case D3DDECLTYPE_SHORT4N:
    case D3DDECLTYPE_USHORT4N:
    case D3DDECLTYPE_FLOAT16_4: return 8;
    default: return 0;
    }
}

D3DVertexDeclaration::D3DVertexDeclaration()
{
    liveDeclarations().insert(this);
}

D3DVertexDeclaration::~D3DVertexDeclaration()
{
    // The notice goes out while the object is still whole and registered.
    notifyVertexInputDestroyed(this);
    liveDeclarations().erase(this);
}

bool D3DVertexDeclaration::isAlive(const D3DVertexDeclaration* declaration)
{
    // The address is looked up and the object not read, so a pointer to a destroyed declaration
    // may be passed.
    return declaration && liveDeclarations().count(declaration) != 0;
}

std::unique_ptr<D3DVertexDeclaration> D3DVertexDeclaration::create(const D3DVERTEXELEMENT9* elements)
{
    if (!elements)
        return nullptr;
    std::unique_ptr<D3DVertexDeclaration> declaration(new D3DVertexDeclaration());
    for (UINT i = 0;; ++i) {
        // Tested before the entry is read, so a list without an end marker is not followed past
        // entry 63. The marker itself must be among the first 64 entries.
        if (i >= kMaxElements)
            return nullptr;
        const D3DVERTEXELEMENT9& element = elements[i];
        if (element.Stream == 0xFF)
            break;
        if (element.Stream >= kStreamCount || vertexElementSize(element.Type) == 0)
            return nullptr;
        declaration->m_elements.push_back(element);
    }
    return declaration;
}

// Adding up the sizes works because fromFVF packs elements without gaps. Position, normal and one
// texture set (0x112) give 12 + 12 + 8 = 32.
UINT D3DVertexDeclaration::strideOfFVF(DWORD fvf)
{
    std::unique_ptr<D3DVertexDeclaration> declaration = fromFVF(fvf);
    if (!declaration)
        return 0;
    UINT stride = 0;
    for (const D3DVERTEXELEMENT9& element : declaration->m_elements)
        stride += vertexElementSize(element.Type);
    return stride;
}

std::unique_ptr<D3DVertexDeclaration> D3DVertexDeclaration::fromFVF(DWORD fvf)
{
    const DWORD known = D3DFVF_POSITION_MASK | D3DFVF_NORMAL | D3DFVF_PSIZE | D3DFVF_DIFFUSE | D3DFVF_SPECULAR
                        | D3DFVF_TEXCOUNT_MASK;
    if ((fvf & ~known) != 0)
        return nullptr;
    const DWORD position = fvf & D3DFVF_POSITION_MASK;
    const DWORD textures = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    // The position bits are compared as a whole, since D3DFVF_XYZW contains the bit of D3DFVF_XYZ.
    // The count field could say up to 15, but the attribute table has 8 texture sets.
    if ((position != D3DFVF_XYZ && position != D3DFVF_XYZRHW && position != D3DFVF_XYZW) || textures > 8)
        return nullptr;
    std::unique_ptr<D3DVertexDeclaration> declaration(new D3DVertexDeclaration());
    WORD offset = 0;
    // Each call places its element where the last one ended, so the order of the calls below is
    // the memory layout.
    auto add = [&](BYTE type, BYTE usage, BYTE index) {
        declaration->m_elements.push_back({0, offset, type, D3DDECLMETHOD_DEFAULT, usage, index});
        offset = WORD(offset + vertexElementSize(type));
    };
    if (position == D3DFVF_XYZ)
        add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0);
    else if (position == D3DFVF_XYZW)
        add(D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITION, 0);
    else
        add(D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITIONT, 0);
    if (fvf & D3DFVF_NORMAL)
        add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL, 0);
    if (fvf & D3DFVF_PSIZE)
        add(D3DDECLTYPE_FLOAT1, D3DDECLUSAGE_PSIZE, 0);
    if (fvf & D3DFVF_DIFFUSE)
        add(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0);
    if (fvf & D3DFVF_SPECULAR)
        add(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 1);
    for (DWORD set = 0; set < textures; ++set)
        add(D3DDECLTYPE_FLOAT2, D3DDECLUSAGE_TEXCOORD, BYTE(set));
    return declaration;
}

HRESULT D3DVertexDeclaration::GetDeclaration(D3DVERTEXELEMENT9* out, UINT* count) const
{
    // A caller can pass a null out first to learn the count, then call again with enough room.
    if (!count)
        return D3DERR_INVALIDCALL;
    *count = UINT(m_elements.size()) + 1;
    if (out) {
        for (std::size_t i = 0; i < m_elements.size(); ++i)
            out[i] = m_elements[i];
        out[m_elements.size()] = D3DVERTEXELEMENT9 D3DDECL_END();
    }
    return D3D_OK;
}

bool D3DVertexDeclaration::has(BYTE usage, BYTE usageIndex) const
{
    for (const D3DVERTEXELEMENT9& element : m_elements)
        if (element.Usage == usage && element.UsageIndex == usageIndex)
            return true;
    return false;
}

} // namespace Lanthorn
