/*
 * Keeps the Direct3D 9 render and sampler states as tables of DWORDs and turns them into OpenGL
 * state on request. The setters of the shadow table store a value and mark it dirty only when it
 * changes; `applyRenderStates` then sends the dirty states to GL in groups, and
 * `applySamplerStates` writes one sampler stage into a GL sampler object. One table of known
 * render states drives name parsing, validity checks, dirty marks and the choice of what a state
 * block puts back. State blocks copy the device's state in `Capture` and return it through the
 * device's setters in `Apply`, so `Capture` must come first. Alpha testing and the clip-space fix
 * are done by GLSL snippets that programs include.
 */
#include "engine/devices/RenderStates.h"

#include "engine/devices/D3DDevice.h"
#include "engine/devices/GLTexture.h"

#include <epoxy/gl.h>

#include <cstdlib>
#include <cstring>
#include <cwctype>

namespace Lanthorn {

namespace {

// [SECTION] Name tables

struct NamedValue {
    const wchar_t* name;
    DWORD value;
};

// The kinds of value a render state holds, for reading value names.
enum class ValueKind { Number, Bool, Float, Blend, BlendOp, Compare, Cull, Fill, Shade, StencilOp, ZBuffer, Material };

// One row per render state the program knows. A number without a row is refused by
// `setRenderState`, has no name and is never marked dirty by `markAllDirty`, so a new state must
// be added here before anything else can use it.
struct RenderStateInfo {
    D3DRENDERSTATETYPE state;
    const wchar_t* name;  // without the D3DRS_ prefix
    // Chooses how `renderStateValueFromName` reads a text: which name table it searches, or for
    // Float that the number is stored as its bit pattern.
    ValueKind kind;
    // `pixel` and `vertex` decide which partial state blocks put the state back. A state may have
    // both flags, as SHADEMODE has, or neither, as DEBUGMONITORTOKEN has; the latter is restored
    // only by a D3DSBT_ALL block.
    bool pixel;
    bool vertex;
};

// Each state number must be below `kRenderStateCount`, since `makeRenderStateIndex` uses it as an
// array index without a check. The row order is also the order in which a state block sets its
// states.
constexpr RenderStateInfo kRenderStates[] = {
    {D3DRS_ZENABLE, L"ZENABLE", ValueKind::ZBuffer, true, false},
    {D3DRS_FILLMODE, L"FILLMODE", ValueKind::Fill, true, false},
    {D3DRS_SHADEMODE, L"SHADEMODE", ValueKind::Shade, true, true},
    {D3DRS_ZWRITEENABLE, L"ZWRITEENABLE", ValueKind::Bool, true, false},
    {D3DRS_ALPHATESTENABLE, L"ALPHATESTENABLE", ValueKind::Bool, true, false},
    {D3DRS_LASTPIXEL, L"LASTPIXEL", ValueKind::Bool, true, false},
    {D3DRS_SRCBLEND, L"SRCBLEND", ValueKind::Blend, true, false},
    {D3DRS_DESTBLEND, L"DESTBLEND", ValueKind::Blend, true, false},
    {D3DRS_CULLMODE, L"CULLMODE", ValueKind::Cull, false, true},
    {D3DRS_ZFUNC, L"ZFUNC", ValueKind::Compare, true, false},
    {D3DRS_ALPHAREF, L"ALPHAREF", ValueKind::Number, true, false},
    {D3DRS_ALPHAFUNC, L"ALPHAFUNC", ValueKind::Compare, true, false},
    {D3DRS_DITHERENABLE, L"DITHERENABLE", ValueKind::Bool, true, false},
    {D3DRS_ALPHABLENDENABLE, L"ALPHABLENDENABLE", ValueKind::Bool, true, false},
    {D3DRS_FOGENABLE, L"FOGENABLE", ValueKind::Bool, true, true},
    {D3DRS_SPECULARENABLE, L"SPECULARENABLE", ValueKind::Bool, true, true},
    {D3DRS_FOGCOLOR, L"FOGCOLOR", ValueKind::Number, true, true},
    {D3DRS_FOGTABLEMODE, L"FOGTABLEMODE", ValueKind::Number, true, true},
    {D3DRS_FOGSTART, L"FOGSTART", ValueKind::Float, true, true},
    {D3DRS_FOGEND, L"FOGEND", ValueKind::Float, true, true},
    {D3DRS_FOGDENSITY, L"FOGDENSITY", ValueKind::Float, true, true},
    {D3DRS_RANGEFOGENABLE, L"RANGEFOGENABLE", ValueKind::Bool, false, true},
    {D3DRS_STENCILENABLE, L"STENCILENABLE", ValueKind::Bool, true, false},
    {D3DRS_STENCILFAIL, L"STENCILFAIL", ValueKind::StencilOp, true, false},
    {D3DRS_STENCILZFAIL, L"STENCILZFAIL", ValueKind::StencilOp, true, false},
    {D3DRS_STENCILPASS, L"STENCILPASS", ValueKind::StencilOp, true, false},
    {D3DRS_STENCILFUNC, L"STENCILFUNC", ValueKind::Compare, true, false},
    {D3DRS_STENCILREF, L"STENCILREF", ValueKind::Number, true, false},
    {D3DRS_STENCILMASK, L"STENCILMASK", ValueKind::Number, true, false},
    {D3DRS_STENCILWRITEMASK, L"STENCILWRITEMASK", ValueKind::Number, true, false},
    {D3DRS_TEXTUREFACTOR, L"TEXTUREFACTOR", ValueKind::Number, true, false},
    {D3DRS_WRAP0, L"WRAP0", ValueKind::Number, true, false},
    {D3DRS_WRAP1, L"WRAP1", ValueKind::Number, true, false},
    {D3DRS_WRAP2, L"WRAP2", ValueKind::Number, true, false},
    {D3DRS_WRAP3, L"WRAP3", ValueKind::Number, true, false},
    {D3DRS_WRAP4, L"WRAP4", ValueKind::Number, true, false},
    {D3DRS_WRAP5, L"WRAP5", ValueKind::Number, true, false},
    {D3DRS_WRAP6, L"WRAP6", ValueKind::Number, true, false},
    {D3DRS_WRAP7, L"WRAP7", ValueKind::Number, true, false},
    {D3DRS_CLIPPING, L"CLIPPING", ValueKind::Bool, false, true},
    {D3DRS_LIGHTING, L"LIGHTING", ValueKind::Bool, false, true},
    {D3DRS_AMBIENT, L"AMBIENT", ValueKind::Number, false, true},
    {D3DRS_FOGVERTEXMODE, L"FOGVERTEXMODE", ValueKind::Number, false, true},
    {D3DRS_COLORVERTEX, L"COLORVERTEX", ValueKind::Bool, false, true},
    {D3DRS_LOCALVIEWER, L"LOCALVIEWER", ValueKind::Bool, false, true},
    {D3DRS_NORMALIZENORMALS, L"NORMALIZENORMALS", ValueKind::Bool, false, true},
    {D3DRS_DIFFUSEMATERIALSOURCE, L"DIFFUSEMATERIALSOURCE", ValueKind::Material, false, true},
    {D3DRS_SPECULARMATERIALSOURCE, L"SPECULARMATERIALSOURCE", ValueKind::Material, false, true},
    {D3DRS_AMBIENTMATERIALSOURCE, L"AMBIENTMATERIALSOURCE", ValueKind::Material, false, true},
    {D3DRS_EMISSIVEMATERIALSOURCE, L"EMISSIVEMATERIALSOURCE", ValueKind::Material, false, true},
    {D3DRS_VERTEXBLEND, L"VERTEXBLEND", ValueKind::Number, false, true},
    {D3DRS_CLIPPLANEENABLE, L"CLIPPLANEENABLE", ValueKind::Number, false, true},
    {D3DRS_POINTSIZE, L"POINTSIZE", ValueKind::Float, false, true},
    {D3DRS_POINTSIZE_MIN, L"POINTSIZE_MIN", ValueKind::Float, false, true},
    {D3DRS_POINTSPRITEENABLE, L"POINTSPRITEENABLE", ValueKind::Bool, false, true},
    {D3DRS_POINTSCALEENABLE, L"POINTSCALEENABLE", ValueKind::Bool, false, true},
    {D3DRS_POINTSCALE_A, L"POINTSCALE_A", ValueKind::Float, false, true},
    {D3DRS_POINTSCALE_B, L"POINTSCALE_B", ValueKind::Float, false, true},
    {D3DRS_POINTSCALE_C, L"POINTSCALE_C", ValueKind::Float, false, true},
    {D3DRS_MULTISAMPLEANTIALIAS, L"MULTISAMPLEANTIALIAS", ValueKind::Bool, false, true},
    {D3DRS_MULTISAMPLEMASK, L"MULTISAMPLEMASK", ValueKind::Number, false, true},
    {D3DRS_PATCHEDGESTYLE, L"PATCHEDGESTYLE", ValueKind::Number, false, true},
    {D3DRS_DEBUGMONITORTOKEN, L"DEBUGMONITORTOKEN", ValueKind::Number, false, false},
    {D3DRS_POINTSIZE_MAX, L"POINTSIZE_MAX", ValueKind::Float, false, true},
    {D3DRS_INDEXEDVERTEXBLENDENABLE, L"INDEXEDVERTEXBLENDENABLE", ValueKind::Bool, false, true},
    {D3DRS_COLORWRITEENABLE, L"COLORWRITEENABLE", ValueKind::Number, true, false},
    {D3DRS_TWEENFACTOR, L"TWEENFACTOR", ValueKind::Float, false, true},
    {D3DRS_BLENDOP, L"BLENDOP", ValueKind::BlendOp, true, false},
    {D3DRS_POSITIONDEGREE, L"POSITIONDEGREE", ValueKind::Number, false, true},
    {D3DRS_NORMALDEGREE, L"NORMALDEGREE", ValueKind::Number, false, true},
    {D3DRS_SCISSORTESTENABLE, L"SCISSORTESTENABLE", ValueKind::Bool, true, false},
    {D3DRS_SLOPESCALEDEPTHBIAS, L"SLOPESCALEDEPTHBIAS", ValueKind::Float, true, false},
    {D3DRS_ANTIALIASEDLINEENABLE, L"ANTIALIASEDLINEENABLE", ValueKind::Bool, true, false},
    {D3DRS_MINTESSELLATIONLEVEL, L"MINTESSELLATIONLEVEL", ValueKind::Float, false, true},
    {D3DRS_MAXTESSELLATIONLEVEL, L"MAXTESSELLATIONLEVEL", ValueKind::Float, false, true},
    {D3DRS_ADAPTIVETESS_X, L"ADAPTIVETESS_X", ValueKind::Float, false, true},
    {D3DRS_ADAPTIVETESS_Y, L"ADAPTIVETESS_Y", ValueKind::Float, false, true},
    {D3DRS_ADAPTIVETESS_Z, L"ADAPTIVETESS_Z", ValueKind::Float, false, true},
    {D3DRS_ADAPTIVETESS_W, L"ADAPTIVETESS_W", ValueKind::Float, false, true},
    {D3DRS_ENABLEADAPTIVETESSELLATION, L"ENABLEADAPTIVETESSELLATION", ValueKind::Bool, false, true},
    {D3DRS_TWOSIDEDSTENCILMODE, L"TWOSIDEDSTENCILMODE", ValueKind::Bool, true, false},
    {D3DRS_CCW_STENCILFAIL, L"CCW_STENCILFAIL", ValueKind::StencilOp, true, false},
    {D3DRS_CCW_STENCILZFAIL, L"CCW_STENCILZFAIL", ValueKind::StencilOp, true, false},
    {D3DRS_CCW_STENCILPASS, L"CCW_STENCILPASS", ValueKind::StencilOp, true, false},
    {D3DRS_CCW_STENCILFUNC, L"CCW_STENCILFUNC", ValueKind::Compare, true, false},
    {D3DRS_COLORWRITEENABLE1, L"COLORWRITEENABLE1", ValueKind::Number, true, false},
    {D3DRS_COLORWRITEENABLE2, L"COLORWRITEENABLE2", ValueKind::Number, true, false},
    {D3DRS_COLORWRITEENABLE3, L"COLORWRITEENABLE3", ValueKind::Number, true, false},
    {D3DRS_BLENDFACTOR, L"BLENDFACTOR", ValueKind::Number, true, false},
    {D3DRS_SRGBWRITEENABLE, L"SRGBWRITEENABLE", ValueKind::Bool, true, false},
    {D3DRS_DEPTHBIAS, L"DEPTHBIAS", ValueKind::Float, true, false},
    {D3DRS_WRAP8, L"WRAP8", ValueKind::Number, true, false},
    {D3DRS_WRAP9, L"WRAP9", ValueKind::Number, true, false},
    {D3DRS_WRAP10, L"WRAP10", ValueKind::Number, true, false},
    {D3DRS_WRAP11, L"WRAP11", ValueKind::Number, true, false},
    {D3DRS_WRAP12, L"WRAP12", ValueKind::Number, true, false},
    {D3DRS_WRAP13, L"WRAP13", ValueKind::Number, true, false},
    {D3DRS_WRAP14, L"WRAP14", ValueKind::Number, true, false},
    {D3DRS_WRAP15, L"WRAP15", ValueKind::Number, true, false},
    {D3DRS_SEPARATEALPHABLENDENABLE, L"SEPARATEALPHABLENDENABLE", ValueKind::Bool, true, false},
    {D3DRS_SRCBLENDALPHA, L"SRCBLENDALPHA", ValueKind::Blend, true, false},
    {D3DRS_DESTBLENDALPHA, L"DESTBLENDALPHA", ValueKind::Blend, true, false},
    {D3DRS_BLENDOPALPHA, L"BLENDOPALPHA", ValueKind::BlendOp, true, false},
};

struct SamplerStateInfo {
    D3DSAMPLERSTATETYPE state;
    const wchar_t* name;  // without the D3DSAMP_ prefix
};

// Used for names only. `setSamplerState` goes by the numeric range instead, so a row added here
// does not by itself widen what can be set.
constexpr SamplerStateInfo kSamplerStates[] = {
    {D3DSAMP_ADDRESSU, L"ADDRESSU"},       {D3DSAMP_ADDRESSV, L"ADDRESSV"},
    {D3DSAMP_ADDRESSW, L"ADDRESSW"},       {D3DSAMP_BORDERCOLOR, L"BORDERCOLOR"},
    {D3DSAMP_MAGFILTER, L"MAGFILTER"},     {D3DSAMP_MINFILTER, L"MINFILTER"},
    {D3DSAMP_MIPFILTER, L"MIPFILTER"},     {D3DSAMP_MIPMAPLODBIAS, L"MIPMAPLODBIAS"},
    {D3DSAMP_MAXMIPLEVEL, L"MAXMIPLEVEL"}, {D3DSAMP_MAXANISOTROPY, L"MAXANISOTROPY"},
    {D3DSAMP_SRGBTEXTURE, L"SRGBTEXTURE"}, {D3DSAMP_ELEMENTINDEX, L"ELEMENTINDEX"},
    {D3DSAMP_DMAPOFFSET, L"DMAPOFFSET"},
};

// This and the value tables below hold upper-case names without their Direct3D prefix. The callers
// bring a text into that form before the search, so an entry in lower case or with its prefix
// would never be found.
constexpr NamedValue kBlendNames[] = {
    {L"ZERO", D3DBLEND_ZERO},
    {L"ONE", D3DBLEND_ONE},
    {L"SRCCOLOR", D3DBLEND_SRCCOLOR},
    {L"INVSRCCOLOR", D3DBLEND_INVSRCCOLOR},
    {L"SRCALPHA", D3DBLEND_SRCALPHA},
    {L"INVSRCALPHA", D3DBLEND_INVSRCALPHA},
    {L"DESTALPHA", D3DBLEND_DESTALPHA},
    {L"INVDESTALPHA", D3DBLEND_INVDESTALPHA},
    {L"DESTCOLOR", D3DBLEND_DESTCOLOR},
    {L"INVDESTCOLOR", D3DBLEND_INVDESTCOLOR},
    {L"SRCALPHASAT", D3DBLEND_SRCALPHASAT},
    {L"BOTHSRCALPHA", D3DBLEND_BOTHSRCALPHA},
    {L"BOTHINVSRCALPHA", D3DBLEND_BOTHINVSRCALPHA},
    {L"BLENDFACTOR", D3DBLEND_BLENDFACTOR},
    {L"INVBLENDFACTOR", D3DBLEND_INVBLENDFACTOR},
};

constexpr NamedValue kBlendOpNames[] = {
    {L"ADD", D3DBLENDOP_ADD}, {L"SUBTRACT", D3DBLENDOP_SUBTRACT}, {L"REVSUBTRACT", D3DBLENDOP_REVSUBTRACT},
    {L"MIN", D3DBLENDOP_MIN}, {L"MAX", D3DBLENDOP_MAX},
};

constexpr NamedValue kCompareNames[] = {
    {L"NEVER", D3DCMP_NEVER},       {L"LESS", D3DCMP_LESS},         {L"EQUAL", D3DCMP_EQUAL},
    {L"LESSEQUAL", D3DCMP_LESSEQUAL}, {L"GREATER", D3DCMP_GREATER}, {L"NOTEQUAL", D3DCMP_NOTEQUAL},
    {L"GREATEREQUAL", D3DCMP_GREATEREQUAL}, {L"ALWAYS", D3DCMP_ALWAYS},
};

constexpr NamedValue kCullNames[] = {{L"NONE", D3DCULL_NONE}, {L"CW", D3DCULL_CW}, {L"CCW", D3DCULL_CCW}};

constexpr NamedValue kFillNames[] = {
    {L"POINT", D3DFILL_POINT}, {L"WIREFRAME", D3DFILL_WIREFRAME}, {L"SOLID", D3DFILL_SOLID}};

constexpr NamedValue kShadeNames[] = {
    {L"FLAT", D3DSHADE_FLAT}, {L"GOURAUD", D3DSHADE_GOURAUD}, {L"PHONG", D3DSHADE_PHONG}};

constexpr NamedValue kStencilOpNames[] = {
    {L"KEEP", D3DSTENCILOP_KEEP},       {L"ZERO", D3DSTENCILOP_ZERO},       {L"REPLACE", D3DSTENCILOP_REPLACE},
    {L"INCRSAT", D3DSTENCILOP_INCRSAT}, {L"DECRSAT", D3DSTENCILOP_DECRSAT}, {L"INVERT", D3DSTENCILOP_INVERT},
    {L"INCR", D3DSTENCILOP_INCR},       {L"DECR", D3DSTENCILOP_DECR},
};

// TRUE and FALSE are listed here because `renderStateValueFromName` keeps its general boolean
// words away from ZBuffer states; all three words, with or without D3DZB_, are found through this
// one table.
constexpr NamedValue kZBufferNames[] = {
    {L"FALSE", D3DZB_FALSE}, {L"TRUE", D3DZB_TRUE}, {L"USEW", D3DZB_USEW}};

constexpr NamedValue kMaterialNames[] = {
    {L"MATERIAL", D3DMCS_MATERIAL}, {L"COLOR1", D3DMCS_COLOR1}, {L"COLOR2", D3DMCS_COLOR2}};

constexpr NamedValue kAddressNames[] = {
    {L"WRAP", D3DTADDRESS_WRAP},     {L"MIRROR", D3DTADDRESS_MIRROR},         {L"CLAMP", D3DTADDRESS_CLAMP},
    {L"BORDER", D3DTADDRESS_BORDER}, {L"MIRRORONCE", D3DTADDRESS_MIRRORONCE},
};

// Shared by the magnification, minification and mip filters, so each of the three accepts every
// name here.
constexpr NamedValue kFilterNames[] = {
    {L"NONE", D3DTEXF_NONE},
    {L"POINT", D3DTEXF_POINT},
    {L"LINEAR", D3DTEXF_LINEAR},
    {L"ANISOTROPIC", D3DTEXF_ANISOTROPIC},
    {L"PYRAMIDALQUAD", D3DTEXF_PYRAMIDALQUAD},
    {L"GAUSSIANQUAD", D3DTEXF_GAUSSIANQUAD},
};

// Converts one character at a time with the C locale's rules, so the length never changes.
std::wstring upper(const std::wstring& text)
{
    std::wstring result;
    result.reserve(text.size());
    for (wchar_t c : text)
        result += wchar_t(std::towupper(wint_t(c)));
    return result;
}

// Moves two bounds inwards over white space: for "  ONE " they stop at 2 and 5, giving the three
// characters "ONE". A text of nothing but white space makes the bounds meet and gives an empty
// string.
std::wstring trimmed(const std::wstring& text)
{
    size_t first = 0;
    size_t last = text.size();
    while (first < last && std::iswspace(wint_t(text[first])))
        ++first;
    while (last > first && std::iswspace(wint_t(text[last - 1])))
        --last;
    return text.substr(first, last - first);
}

// The upper-case text without the prefix, when it starts with it.
std::wstring withoutPrefix(const std::wstring& text, const wchar_t* prefix)
{
    // The comparison is case-sensitive, hence the callers' upper-casing first: "D3DBLEND_ONE"
    // gives "ONE". The text must be longer than the prefix, so a bare "D3DBLEND_" comes back whole
    // and then matches no entry instead of turning into an empty name.
    std::wstring p(prefix);
    if (text.size() > p.size() && text.compare(0, p.size(), p) == 0)
        return text.substr(p.size());
    return text;
}

// The table's entries by state number (null for numbers that name no state).
using RenderStateIndex = std::array<const RenderStateInfo*, kRenderStateCount>;

RenderStateIndex makeRenderStateIndex()
{
    // The braces set every pointer to null, which is what marks the gaps between state numbers.
    // The entries point into the constant table and so stay valid for the whole run.
    RenderStateIndex index{};
    for (const RenderStateInfo& info : kRenderStates)
        index[info.state] = &info;
    return index;
}

// Looked up for every state set, so by number rather than by a search of the table.
const RenderStateInfo* findRenderState(D3DRENDERSTATETYPE state)
{
    // Built on the first call and kept. The range check below has to come before the array access,
    // as callers may pass any number as a state.
    static const RenderStateIndex index = makeRenderStateIndex();
    return state < kRenderStateCount ? index[state] : nullptr;
}

// Takes any of the value tables, with the length deduced from the array. `value` is written only
// on a match, so a caller's earlier content survives a failed search.
template <size_t N>
bool findValue(const NamedValue (&table)[N], const std::wstring& name, DWORD& value)
{
    for (const NamedValue& entry : table) {
        if (name == entry.name) {
            value = entry.value;
            return true;
        }
    }
    return false;
}

// Reads a whole decimal or 0x hexadecimal number; a leading minus wraps as C's strtoul does.
bool readInteger(const std::wstring& text, DWORD& value)
{
    if (text.empty())
        return false;
    // strtoull needs narrow characters. Anything beyond ASCII is refused rather than cut down,
    // because a cast would turn U+0131, for example, into 0x31, the digit 1.
    std::string narrow;
    for (wchar_t c : text) {
        if (c > 127)
            return false;
        narrow += char(c);
    }
    const char* begin = narrow.c_str();
    char* end = nullptr;
    errno = 0;
    // Base 0 lets the text choose its own base: "0X1F" gives 31 and "31" gives 31 too, while a
    // leading 0 reads as octal, so "010" gives 8.
    unsigned long long number = std::strtoull(begin, &end, 0);
    // The number must take up the whole text. "ONE" leaves `end` at the beginning and "12AB"
    // leaves it at the A; both are refused, which lets the callers go on to the name tables.
    if (end == begin || *end != '\0')
        return false;
    // Keeps the low 32 bits, so "-1" becomes 0xFFFFFFFF, a handy way to write a full mask.
    value = DWORD(number);
    return true;
}

// Reads a float and hands back its bit pattern, the form in which float states are stored: "1.0F"
// loses its suffix, is read as 1.0 and gives 0x3F800000. An empty text fails at the `end` check,
// since strtof consumes nothing.
bool readFloat(const std::wstring& text, DWORD& bits)
{
    std::string narrow;
    for (wchar_t c : text) {
        if (c > 127)
            return false;
        narrow += char(c);
    }
    if (!narrow.empty() && (narrow.back() == 'f' || narrow.back() == 'F'))
        narrow.pop_back();
    const char* begin = narrow.c_str();
    char* end = nullptr;
    float number = std::strtof(begin, &end);
    if (end == begin || *end != '\0')
        return false;
    std::memcpy(&bits, &number, sizeof bits);
    return true;
}

DWORD floatBits(float value)
{
    DWORD bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The inverse of `floatBits`, used when a float state is handed to GL.
float bitsFloat(DWORD bits)
{
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// [SECTION] GL mappings

GLenum glStencilOperation(DWORD op)
{
    // The names cross over: GL_INCR stops at the highest value, so it stands for INCRSAT, while
    // Direct3D's INCR wraps round and needs GL_INCR_WRAP. The DECR pair works the same way.
    switch (op) {
    case D3DSTENCILOP_ZERO: return GL_ZERO;
    case D3DSTENCILOP_REPLACE: return GL_REPLACE;
    case D3DSTENCILOP_INCRSAT: return GL_INCR;
    case D3DSTENCILOP_DECRSAT: return GL_DECR;
    case D3DSTENCILOP_INVERT: return GL_INVERT;
    case D3DSTENCILOP_INCR: return GL_INCR_WRAP;
    case D3DSTENCILOP_DECR: return GL_DECR_WRAP;
    // Covers KEEP and also any number that is no operation, which then leaves the stencil buffer
    // as it is.
    default: return GL_KEEP;
    }
}

GLenum glAddress(DWORD mode)
{
    // CLAMP maps to the edge variant, which repeats the outermost texel and never mixes in the
    // border colour; BORDER is the mode that uses that colour. WRAP and unknown numbers repeat.
    switch (mode) {
    case D3DTADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
    case D3DTADDRESS_MIRRORONCE: return GL_MIRRORED_REPEAT;
    default: return GL_REPEAT;
    }
}

// Everything beyond POINT and NONE counts as linear, including ANISOTROPIC, whose extra samples
// are switched on separately in `applySamplerStates`.
bool isLinear(DWORD filter)
{
    return filter != D3DTEXF_POINT && filter != D3DTEXF_NONE;
}

// [SECTION] Groups of render states applied together

enum Group { Blend, Depth, Cull, Fill, ColorMask, Stencil, Scissor, Srgb, Clip, GroupCount };

// States share a group when GL takes them in the same calls or they serve one GL feature:
// glBlendFuncSeparate, for instance, needs four factors at once, so a change to one must send them
// all. A state that gains GL code in `applyRenderStates` has to be listed here as well, or
// changing it will not trigger that code.
Group groupOf(unsigned state)
{
    switch (state) {
    case D3DRS_ALPHABLENDENABLE:
    case D3DRS_SRCBLEND:
    case D3DRS_DESTBLEND:
    case D3DRS_BLENDOP:
    case D3DRS_SEPARATEALPHABLENDENABLE:
    case D3DRS_SRCBLENDALPHA:
    case D3DRS_DESTBLENDALPHA:
    case D3DRS_BLENDOPALPHA:
    case D3DRS_BLENDFACTOR: return Blend;
    case D3DRS_ZENABLE:
    case D3DRS_ZWRITEENABLE:
    case D3DRS_ZFUNC:
    case D3DRS_DEPTHBIAS:
    case D3DRS_SLOPESCALEDEPTHBIAS: return Depth;
    case D3DRS_CULLMODE: return Cull;
    case D3DRS_FILLMODE: return Fill;
    case D3DRS_COLORWRITEENABLE: return ColorMask;
    case D3DRS_STENCILENABLE:
    case D3DRS_STENCILFAIL:
    case D3DRS_STENCILZFAIL:
    case D3DRS_STENCILPASS:
    case D3DRS_STENCILFUNC:
    case D3DRS_STENCILREF:
    case D3DRS_STENCILMASK:
    case D3DRS_STENCILWRITEMASK:
    case D3DRS_TWOSIDEDSTENCILMODE:
    case D3DRS_CCW_STENCILFAIL:
    case D3DRS_CCW_STENCILZFAIL:
    case D3DRS_CCW_STENCILPASS:
    case D3DRS_CCW_STENCILFUNC: return Stencil;
    case D3DRS_SCISSORTESTENABLE: return Scissor;
    case D3DRS_SRGBWRITEENABLE: return Srgb;
    case D3DRS_CLIPPING:
    case D3DRS_CLIPPLANEENABLE: return Clip;
    default: return GroupCount;  // kept only: no GL state (fixed-function or shader-side)
    }
}

// Whether the driver filters anisotropically. Asked once: the lookup searches the context's
// extension list, and sampler states are applied at many draws of every frame.
bool hasAnisotropicFiltering()
{
    // The first call needs a current GL context, since epoxy reads the extension list from it. The
    // answer is then kept for the rest of the run, whichever context is current later. Either
    // extension will do, as both use the same parameter number.
    static const bool available = epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") ||
                                  epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic");
    return available;
}

} // namespace

// [SECTION] GL mappings shared with the effects' direct state target


unsigned glBlendFactorOf(DWORD blend)
{
    // The two BLENDFACTOR entries refer to the constant colour that `applyRenderStates` sets with
    // glBlendColor from D3DRS_BLENDFACTOR.
    switch (blend) {
    case D3DBLEND_ZERO: return GL_ZERO;
    case D3DBLEND_ONE: return GL_ONE;
    case D3DBLEND_SRCCOLOR: return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR: return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA: return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA: return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR: return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR: return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT: return GL_SRC_ALPHA_SATURATE;
    case D3DBLEND_BLENDFACTOR: return GL_CONSTANT_COLOR;
    case D3DBLEND_INVBLENDFACTOR: return GL_ONE_MINUS_CONSTANT_COLOR;
    // BOTHSRCALPHA and BOTHINVSRCALPHA end here too, because one factor cannot express them.
    // `applyRenderStates` replaces both colour factors when the source state holds either of them.
    default: return GL_ONE;
    }
}

unsigned glBlendEquationOf(DWORD op)
{
    // SUBTRACT is source minus destination in both APIs and REVSUBTRACT the other way round, so
    // the operands need no swap. Unknown numbers, 0 included, add.
    switch (op) {
    case D3DBLENDOP_SUBTRACT: return GL_FUNC_SUBTRACT;
    case D3DBLENDOP_REVSUBTRACT: return GL_FUNC_REVERSE_SUBTRACT;
    case D3DBLENDOP_MIN: return GL_MIN;
    case D3DBLENDOP_MAX: return GL_MAX;
    default: return GL_FUNC_ADD;
    }
}

// Serves the depth and the stencil test. Direct3D and GL both put the incoming value on the left
// of the comparison, so LESS stays LESS. An unknown number lets everything pass.
unsigned glCompareFunctionOf(DWORD func)
{
    switch (func) {
    case D3DCMP_NEVER: return GL_NEVER;
    case D3DCMP_LESS: return GL_LESS;
    case D3DCMP_EQUAL: return GL_EQUAL;
    case D3DCMP_LESSEQUAL: return GL_LEQUAL;
    case D3DCMP_GREATER: return GL_GREATER;
    case D3DCMP_NOTEQUAL: return GL_NOTEQUAL;
    case D3DCMP_GREATEREQUAL: return GL_GEQUAL;
    default: return GL_ALWAYS;
    }
}

// [SECTION] Shader helpers

const char* const kAlphaTestGLSL = R"GLSL(
uniform vec3 lan_AlphaTest;
void lan_alphaTest(float alpha)
{
    if (lan_AlphaTest.x < 0.5)
        return;
    float a = floor(clamp(alpha, 0.0, 1.0) * 255.0 + 0.5);
    float ref = lan_AlphaTest.z;
    int func = int(lan_AlphaTest.y + 0.5);
    bool pass = true;
    if (func == 1) pass = false;
    else if (func == 2) pass = a < ref;
    else if (func == 3) pass = a == ref;
    else if (func == 4) pass = a <= ref;
    else if (func == 5) pass = a > ref;
    else if (func == 6) pass = a != ref;
    else if (func == 7) pass = a >= ref;
    if (!pass)
        discard;
}
)GLSL";

// The GLSL text spells out the size 6 and one line per plane, as a raw string cannot read the C++
// constant; a change of the count must be made in both. `lan_d3dClip` measures the planes on the
// position before it is adjusted, then scales y and remaps depth as z * y-part + w * z-part of
// `lan_ClipFix`. With 2 and -1 there, for example, z = 0 becomes -w and z = w stays w, which turns
// Direct3D's depth range into GL's.
static_assert(kClipPlaneCount == 6, "kClipFixGLSL writes six clip distances");
// gl_ClipDistance is unsized in GLSL 3.30: only constant indices may reach it, hence one line
// per plane. Fragment stages may not write it at all. Only programs that ask for the planes
// (LAN_CLIP_PLANES) write it: the software renderer clips every primitive of a program that
// writes clip distances, which made each frame of the card table some 35 ms slower to show.
const char* const kClipFixGLSL = R"GLSL(
uniform vec4 lan_ClipFix;
#if defined(LAN_CLIP_PLANES) && !defined(LAN_FRAGMENT_STAGE)
uniform vec4 lan_ClipPlanes[6];
#endif
vec4 lan_d3dClip(vec4 p)
{
#if defined(LAN_CLIP_PLANES) && !defined(LAN_FRAGMENT_STAGE)
    gl_ClipDistance[0] = dot(lan_ClipPlanes[0], p);
    gl_ClipDistance[1] = dot(lan_ClipPlanes[1], p);
    gl_ClipDistance[2] = dot(lan_ClipPlanes[2], p);
    gl_ClipDistance[3] = dot(lan_ClipPlanes[3], p);
    gl_ClipDistance[4] = dot(lan_ClipPlanes[4], p);
    gl_ClipDistance[5] = dot(lan_ClipPlanes[5], p);
#endif
    return vec4(p.x, p.y * lan_ClipFix.x, p.z * lan_ClipFix.y + p.w * lan_ClipFix.z, p.w);
}
)GLSL";

// [SECTION] Names

bool renderStateFromName(const std::wstring& name, D3DRENDERSTATETYPE& state)
{
    // Trimming and upper-casing come before the prefix is removed, because that step compares
    // exactly: " d3drs_zEnable " becomes "ZENABLE". The table is then searched row by row, and
    // `state` is left alone when nothing matches.
    std::wstring key = withoutPrefix(upper(trimmed(name)), L"D3DRS_");
    for (const RenderStateInfo& info : kRenderStates) {
        if (key == info.name) {
            state = info.state;
            return true;
        }
    }
    return false;
}

std::wstring renderStateName(D3DRENDERSTATETYPE state)
{
    const RenderStateInfo* info = findRenderState(state);
    // An unknown state gives an empty string. A name from here can be passed back to
    // `renderStateFromName`, which removes the prefix again.
    return info ? std::wstring(L"D3DRS_") + info->name : std::wstring();
}

bool samplerStateFromName(const std::wstring& name, D3DSAMPLERSTATETYPE& state)
{
    std::wstring key = withoutPrefix(upper(trimmed(name)), L"D3DSAMP_");
    for (const SamplerStateInfo& info : kSamplerStates) {
        if (key == info.name) {
            state = info.state;
            return true;
        }
    }
    return false;
}

std::wstring samplerStateName(D3DSAMPLERSTATETYPE state)
{
    for (const SamplerStateInfo& info : kSamplerStates) {
        if (info.state == state)
            return std::wstring(L"D3DSAMP_") + info.name;
    }
    return std::wstring();
}

bool renderStateValueFromName(D3DRENDERSTATETYPE state, const std::wstring& text, DWORD& value)
{
    // Tries the readings in a fixed order: float states take only a float, other states first a
    // number, then TRUE or FALSE, then the names of their kind. A state without a table row
    // accepts no value at all.
    const RenderStateInfo* info = findRenderState(state);
    if (!info)
        return false;
    std::wstring key = upper(trimmed(text));
    // Float states must leave before the integer reading: "1" has to be stored as 0x3F800000, the
    // bits of 1.0, and not as the integer 1.
    if (info->kind == ValueKind::Float)
        return readFloat(key, value);
    // Numbers are accepted for every remaining kind and are not checked against its table, so a
    // number with no name there passes as well.
    if (readInteger(key, value))
        return true;
    if (key == L"TRUE" && info->kind != ValueKind::ZBuffer) {
        value = 1;
        return true;
    }
    if (key == L"FALSE" && info->kind != ValueKind::ZBuffer) {
        value = 0;
        return true;
    }
    // Each kind removes only its own prefix, so "D3DCMP_LESS" is accepted for ZFUNC but not for
    // CULLMODE. Number and Bool have no names of their own and fail here.
    switch (info->kind) {
    case ValueKind::Blend: return findValue(kBlendNames, withoutPrefix(key, L"D3DBLEND_"), value);
    case ValueKind::BlendOp: return findValue(kBlendOpNames, withoutPrefix(key, L"D3DBLENDOP_"), value);
    case ValueKind::Compare: return findValue(kCompareNames, withoutPrefix(key, L"D3DCMP_"), value);
    case ValueKind::Cull: return findValue(kCullNames, withoutPrefix(key, L"D3DCULL_"), value);
    case ValueKind::Fill: return findValue(kFillNames, withoutPrefix(key, L"D3DFILL_"), value);
    case ValueKind::Shade: return findValue(kShadeNames, withoutPrefix(key, L"D3DSHADE_"), value);
    case ValueKind::StencilOp: return findValue(kStencilOpNames, withoutPrefix(key, L"D3DSTENCILOP_"), value);
    case ValueKind::ZBuffer: return findValue(kZBufferNames, withoutPrefix(key, L"D3DZB_"), value);
    case ValueKind::Material: return findValue(kMaterialNames, withoutPrefix(key, L"D3DMCS_"), value);
    default: return false;
    }
}

bool samplerStateValueFromName(D3DSAMPLERSTATETYPE state, const std::wstring& text, DWORD& value)
{
    std::wstring key = upper(trimmed(text));
    switch (state) {
    case D3DSAMP_ADDRESSU:
    case D3DSAMP_ADDRESSV:
    case D3DSAMP_ADDRESSW:
        // The number is tried first and the name only if that fails; `value` is written by
        // whichever succeeds. The filter states below work alike.
        return readInteger(key, value) || findValue(kAddressNames, withoutPrefix(key, L"D3DTADDRESS_"), value);
    case D3DSAMP_MAGFILTER:
    case D3DSAMP_MINFILTER:
    case D3DSAMP_MIPFILTER:
        return readInteger(key, value) || findValue(kFilterNames, withoutPrefix(key, L"D3DTEXF_"), value);
    // The bias is the one sampler state kept as a float's bit pattern; `applySamplerStates` turns
    // it back.
    case D3DSAMP_MIPMAPLODBIAS: return readFloat(key, value);
    case D3DSAMP_SRGBTEXTURE:
        if (key == L"TRUE" || key == L"FALSE") {
            value = key == L"TRUE" ? 1 : 0;
            return true;
        }
        return readInteger(key, value);
    default:
        // Sampler state numbers start at 1, so slot 0 of a stage's array is never a valid state.
        // The states that reach this branch have no named values and take numbers only.
        if (state == 0 || state >= kSamplerStateCount)
            return false;
        return readInteger(key, value);
    }
}

bool isRenderState(D3DRENDERSTATETYPE state)
{
    return findRenderState(state) != nullptr;
}

// Tells callers that the state's DWORD must be read as the bits of a float and not as an integer.
bool isFloatRenderState(D3DRENDERSTATETYPE state)
{
    const RenderStateInfo* info = findRenderState(state);
    return info && info->kind == ValueKind::Float;
}

// This and the vertex query below report the flags by which partial state blocks choose. Unknown
// states answer false.
bool isPixelRenderState(D3DRENDERSTATETYPE state)
{
    const RenderStateInfo* info = findRenderState(state);
    return info && info->pixel;
}

bool isVertexRenderState(D3DRENDERSTATETYPE state)
{
    const RenderStateInfo* info = findRenderState(state);
    return info && info->vertex;
}

// [SECTION] Defaults

void RenderStateValues::setDefaults(bool withDepthBuffer)
{
    // Zero is the default of every state not set below. It also serves the float states among
    // them, such as FOGSTART, since the bits of 0.0f are all zero. Enumerations that begin at 1,
    // such as comparisons, cull modes and stencil operations, have no valid zero and need an
    // explicit value.
    render.fill(0);
    DWORD* r = render.data();
    // The one default that depends on the caller: the depth test starts switched on only where
    // there is a depth buffer.
    r[D3DRS_ZENABLE] = withDepthBuffer ? D3DZB_TRUE : D3DZB_FALSE;
    r[D3DRS_FILLMODE] = D3DFILL_SOLID;
    r[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
    r[D3DRS_ZWRITEENABLE] = TRUE;
    r[D3DRS_LASTPIXEL] = TRUE;
    r[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    r[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    r[D3DRS_CULLMODE] = D3DCULL_CCW;
    r[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
    r[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
    // Float states go through `floatBits`; a plain 1 stored here would be read back as a tiny
    // number close to zero.
    r[D3DRS_FOGEND] = floatBits(1.0f);
    r[D3DRS_FOGDENSITY] = floatBits(1.0f);
    r[D3DRS_STENCILFAIL] = D3DSTENCILOP_KEEP;
    r[D3DRS_STENCILZFAIL] = D3DSTENCILOP_KEEP;
    r[D3DRS_STENCILPASS] = D3DSTENCILOP_KEEP;
    r[D3DRS_STENCILFUNC] = D3DCMP_ALWAYS;
    r[D3DRS_STENCILMASK] = 0xFFFFFFFFu;
    r[D3DRS_STENCILWRITEMASK] = 0xFFFFFFFFu;
    r[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFFu;
    r[D3DRS_CLIPPING] = TRUE;
    r[D3DRS_LIGHTING] = TRUE;
    r[D3DRS_COLORVERTEX] = TRUE;
    r[D3DRS_LOCALVIEWER] = TRUE;
    r[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
    r[D3DRS_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;
    r[D3DRS_POINTSIZE] = floatBits(1.0f);
    r[D3DRS_POINTSIZE_MIN] = floatBits(1.0f);
    r[D3DRS_POINTSCALE_A] = floatBits(1.0f);
    r[D3DRS_MULTISAMPLEANTIALIAS] = TRUE;
    r[D3DRS_MULTISAMPLEMASK] = 0xFFFFFFFFu;
    r[D3DRS_DEBUGMONITORTOKEN] = 0xBAADCAFEu;
    r[D3DRS_POINTSIZE_MAX] = floatBits(64.0f);
    // 0xF is red 1, green 2, blue 4 and alpha 8 together, so all channels are written.
    r[D3DRS_COLORWRITEENABLE] = 0x0000000Fu;
    r[D3DRS_BLENDOP] = D3DBLENDOP_ADD;
    r[D3DRS_POSITIONDEGREE] = 3;  // cubic
    r[D3DRS_NORMALDEGREE] = 1;    // linear
    r[D3DRS_MINTESSELLATIONLEVEL] = floatBits(1.0f);
    r[D3DRS_MAXTESSELLATIONLEVEL] = floatBits(1.0f);
    r[D3DRS_ADAPTIVETESS_Z] = floatBits(1.0f);
    r[D3DRS_CCW_STENCILFAIL] = D3DSTENCILOP_KEEP;
    r[D3DRS_CCW_STENCILZFAIL] = D3DSTENCILOP_KEEP;
    r[D3DRS_CCW_STENCILPASS] = D3DSTENCILOP_KEEP;
    r[D3DRS_CCW_STENCILFUNC] = D3DCMP_ALWAYS;
    r[D3DRS_COLORWRITEENABLE1] = 0x0000000Fu;
    r[D3DRS_COLORWRITEENABLE2] = 0x0000000Fu;
    r[D3DRS_COLORWRITEENABLE3] = 0x0000000Fu;
    r[D3DRS_BLENDFACTOR] = 0xFFFFFFFFu;
    r[D3DRS_SRCBLENDALPHA] = D3DBLEND_ONE;
    r[D3DRS_DESTBLENDALPHA] = D3DBLEND_ZERO;
    r[D3DRS_BLENDOPALPHA] = D3DBLENDOP_ADD;

    // Every stage gets the same defaults: repeat, nearest texel, base level only. The states left
    // at 0 are a transparent black border, no bias, starting from the most detailed level, and no
    // sRGB decoding.
    for (auto& stage : sampler) {
        stage.fill(0);
        stage[D3DSAMP_ADDRESSU] = D3DTADDRESS_WRAP;
        stage[D3DSAMP_ADDRESSV] = D3DTADDRESS_WRAP;
        stage[D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
        stage[D3DSAMP_MAGFILTER] = D3DTEXF_POINT;
        stage[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
        stage[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
        stage[D3DSAMP_MAXANISOTROPY] = 1;
    }
}

// [SECTION] The shadow table

RenderStateShadow::RenderStateShadow()
{
    // Fills the table and marks everything, so the first apply sends a complete state to GL
    // whatever the context held before.
    reset(false);
}

void RenderStateShadow::reset(bool withDepthBuffer)
{
    // `m_lastFlipY` is kept across a reset. That does no harm, because the cull mode is marked
    // dirty here and is worked out afresh from the next call's `flipY`.
    m_values.setDefaults(withDepthBuffer);
    markAllDirty();
}

bool RenderStateShadow::setRenderState(D3DRENDERSTATETYPE state, DWORD value)
{
    if (!findRenderState(state))
        return false;
    // Setting the value already held costs no GL call later. The table therefore has to match GL:
    // after code that changes GL state directly, setting the same value again repairs nothing, and
    // `markDirty` or `markAllDirty` is needed. A mark stays once set, so changing a state and
    // changing it back before the next apply still sends its group.
    if (m_values.render[state] != value) {
        m_values.render[state] = value;
        m_dirty.set(state);
    }
    return true;
}

DWORD RenderStateShadow::getRenderState(D3DRENDERSTATETYPE state) const
{
    return state < kRenderStateCount ? m_values.render[state] : 0;
}

bool RenderStateShadow::setSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value)
{
    // False means the stage or state number is out of range and nothing was stored.
    if (sampler >= kSamplerCount || type == 0 || type >= kSamplerStateCount)
        return false;
    if (m_values.sampler[sampler][type] != value) {
        m_values.sampler[sampler][type] = value;
        // One mark per stage is enough, since `applySamplerStates` always writes the whole stage.
        m_samplerDirty[sampler] = true;
    }
    return true;
}

DWORD RenderStateShadow::getSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type) const
{
    if (sampler >= kSamplerCount || type >= kSamplerStateCount)
        return 0;
    return m_values.sampler[sampler][type];
}

void RenderStateShadow::markAllDirty()
{
    // Marks only numbers that have a row in the table, the same ones `applyRenderStates` looks at.
    for (const RenderStateInfo& info : kRenderStates)
        m_dirty.set(info.state);
    m_samplerDirty.fill(true);
}

void RenderStateShadow::markDirty(D3DRENDERSTATETYPE state)
{
    if (state < kRenderStateCount)
        m_dirty.set(state);
}

bool RenderStateShadow::isDirty(D3DRENDERSTATETYPE state) const
{
    return state < kRenderStateCount && m_dirty.test(state);
}

void RenderStateShadow::markSamplerDirty(DWORD sampler, bool dirty)
{
    // Works both ways: passing false drops a pending mark, for a caller that has brought the stage
    // up to date by other means.
    if (sampler < kSamplerCount)
        m_samplerDirty[sampler] = dirty;
}

int RenderStateShadow::applyRenderStates(bool flipY)
{
    // The winding sent to GL depends on `flipY` as well as on the cull mode. Without this mark,
    // switching between the back buffer and a texture target would keep the old winding and cull
    // the wrong side.
    if (flipY != m_lastFlipY) {
        m_lastFlipY = flipY;
        m_dirty.set(D3DRS_CULLMODE);
    }
    // Collects the dirty states into groups, so that ten changed blend states still cost one round
    // of blend calls. States without a group only lose their mark.
    bool groups[GroupCount] = {};
    for (const RenderStateInfo& info : kRenderStates) {
        if (!m_dirty.test(info.state))
            continue;
        Group group = groupOf(info.state);
        if (group != GroupCount)
            groups[group] = true;
    }
    // Cleared before the groups are sent; from here on the `groups` array alone says what is left
    // to do.
    m_dirty.reset();
    const DWORD* r = m_values.render.data();
    int applied = 0;

    if (groups[Blend]) {
        ++applied;
        if (r[D3DRS_ALPHABLENDENABLE])
            glEnable(GL_BLEND);
        else
            glDisable(GL_BLEND);
        // Without separate alpha blending the alpha channel takes the colour channels' final
        // factors and operation, including the pair set by BOTHSRCALPHA. The stored alpha states
        // are kept but have no effect until the switch is turned on.
        bool separate = r[D3DRS_SEPARATEALPHABLENDENABLE] != 0;
        GLenum src = glBlendFactorOf(r[D3DRS_SRCBLEND]);
        GLenum dst = glBlendFactorOf(r[D3DRS_DESTBLEND]);
        // BOTHSRCALPHA and BOTHINVSRCALPHA set both factors from the source factor.
        if (r[D3DRS_SRCBLEND] == D3DBLEND_BOTHSRCALPHA) {
            src = GL_SRC_ALPHA;
            dst = GL_ONE_MINUS_SRC_ALPHA;
        } else if (r[D3DRS_SRCBLEND] == D3DBLEND_BOTHINVSRCALPHA) {
            src = GL_ONE_MINUS_SRC_ALPHA;
            dst = GL_SRC_ALPHA;
        }
        GLenum srcAlpha = separate ? glBlendFactorOf(r[D3DRS_SRCBLENDALPHA]) : src;
        GLenum dstAlpha = separate ? glBlendFactorOf(r[D3DRS_DESTBLENDALPHA]) : dst;
        glBlendFuncSeparate(src, dst, srcAlpha, dstAlpha);
        glBlendEquationSeparate(glBlendEquationOf(r[D3DRS_BLENDOP]),
                                glBlendEquationOf(separate ? r[D3DRS_BLENDOPALPHA] : r[D3DRS_BLENDOP]));
        // Direct3D packs the colour as alpha, red, green, blue from the top byte down, while GL
        // wants red first. 0x80FF4000 gives red 1.0, green 64/255 = 0.251, blue 0 and alpha
        // 128/255 = 0.502.
        DWORD factor = r[D3DRS_BLENDFACTOR];
        glBlendColor(float((factor >> 16) & 0xFF) / 255.0f, float((factor >> 8) & 0xFF) / 255.0f,
                     float(factor & 0xFF) / 255.0f, float(factor >> 24) / 255.0f);
    }
    if (groups[Depth]) {
        ++applied;
        // Compared with FALSE rather than TRUE so that USEW turns the test on as well. With the
        // test off GL writes no depth either, whatever the mask says.
        if (r[D3DRS_ZENABLE] != D3DZB_FALSE)
            glEnable(GL_DEPTH_TEST);
        else
            glDisable(GL_DEPTH_TEST);
        // GL applies this mask to glClear too, so a depth clear that follows has no effect while
        // it is false.
        glDepthMask(r[D3DRS_ZWRITEENABLE] ? GL_TRUE : GL_FALSE);
        glDepthFunc(glCompareFunctionOf(r[D3DRS_ZFUNC]));
        // Both values are stored as float bits. A bias of 0.0001, for example, becomes 0.0001 *
        // 16777215, about 1678 units.
        float bias = bitsFloat(r[D3DRS_DEPTHBIAS]);
        float slope = bitsFloat(r[D3DRS_SLOPESCALEDEPTHBIAS]);
        if (bias != 0.0f || slope != 0.0f) {
            glEnable(GL_POLYGON_OFFSET_FILL);
            // Direct3D's bias is in depth units (1 = the whole range); GL's units are the
            // smallest resolvable step of a 24-bit buffer.
            glPolygonOffset(slope, bias * 16777215.0f);
        } else {
            glDisable(GL_POLYGON_OFFSET_FILL);
        }
    }
    if (groups[Cull]) {
        ++applied;
        // Both count winding as the image is seen. On the back buffer (no flip) Direct3D's
        // clockwise is GL's clockwise; in a texture target the image is stored upside down,
        // which turns the winding round.
        DWORD cull = r[D3DRS_CULLMODE];
        // GL is always told to cull its back faces, and the Direct3D mode is expressed by choosing
        // which winding counts as front.
        if (cull == D3DCULL_NONE) {
            glDisable(GL_CULL_FACE);
        } else {
            glEnable(GL_CULL_FACE);
            glCullFace(GL_BACK);
            // CCW without a flip compares true with false, so clockwise faces are the front and
            // counter-clockwise ones are dropped. With a flip the same mode gives true and true,
            // and the front turns counter-clockwise. CW gives the opposite in both cases.
            bool cullD3DCounterClockwise = cull == D3DCULL_CCW;
            // Front faces are those not culled.
            bool frontIsGLCounterClockwise = cullD3DCounterClockwise == flipY;
            glFrontFace(frontIsGLCounterClockwise ? GL_CCW : GL_CW);
        }
    }
    if (groups[Fill]) {
        ++applied;
        // Both faces are set together, as the core profile allows nothing else. An unknown mode
        // fills.
        DWORD fill = r[D3DRS_FILLMODE];
        glPolygonMode(GL_FRONT_AND_BACK,
                      fill == D3DFILL_POINT ? GL_POINT : fill == D3DFILL_WIREFRAME ? GL_LINE : GL_FILL);
    }
    if (groups[ColorMask]) {
        ++applied;
        // A mask of 7, for example, writes red, green and blue and protects alpha. As with depth,
        // GL obeys this mask in glClear too.
        DWORD mask = r[D3DRS_COLORWRITEENABLE];
        glColorMask((mask & D3DCOLORWRITEENABLE_RED) != 0, (mask & D3DCOLORWRITEENABLE_GREEN) != 0,
                    (mask & D3DCOLORWRITEENABLE_BLUE) != 0, (mask & D3DCOLORWRITEENABLE_ALPHA) != 0);
    }
    if (groups[Stencil]) {
        ++applied;
        if (r[D3DRS_STENCILENABLE])
            glEnable(GL_STENCIL_TEST);
        else
            glDisable(GL_STENCIL_TEST);
        // GL clamps the reference to the buffer's bits; with 8 bits, 0xFFFFFFFF becomes 0xFF,
        // which compares the same under any 8-bit mask.
        GLint ref = GLint(r[D3DRS_STENCILREF] > 0xFFu ? 0xFFu : r[D3DRS_STENCILREF]);
        // GL applies the read mask to both the reference and the stored value before it compares
        // them. The write mask below is a separate setting and also limits a stencil clear.
        glStencilFuncSeparate(GL_FRONT_AND_BACK, glCompareFunctionOf(r[D3DRS_STENCILFUNC]), ref, r[D3DRS_STENCILMASK]);
        glStencilOpSeparate(GL_FRONT_AND_BACK, glStencilOperation(r[D3DRS_STENCILFAIL]),
                            glStencilOperation(r[D3DRS_STENCILZFAIL]), glStencilOperation(r[D3DRS_STENCILPASS]));
        glStencilMask(r[D3DRS_STENCILWRITEMASK]);
    }
    if (groups[Scissor]) {
        ++applied;
        // Switches the test only; the rectangle is not part of this table. While it is on, GL
        // confines clears to the rectangle as well.
        if (r[D3DRS_SCISSORTESTENABLE])
            glEnable(GL_SCISSOR_TEST);
        else
            glDisable(GL_SCISSOR_TEST);
    }
    if (groups[Srgb]) {
        ++applied;
        // GL converts on writing only where the target has an sRGB format; on other targets the
        // switch changes nothing.
        if (r[D3DRS_SRGBWRITEENABLE])
            glEnable(GL_FRAMEBUFFER_SRGB);
        else
            glDisable(GL_FRAMEBUFFER_SRGB);
    }
    if (groups[Clip]) {
        ++applied;
        // Each plane has its own GL switch, so all of them are set every time and planes no longer
        // wanted go off. Plane bits of 5 enable planes 0 and 2 and disable the rest.
        const DWORD planes = activeClipPlaneBits(m_values);
        for (unsigned i = 0; i < kClipPlaneCount; ++i) {
            if (planes & (1u << i))
                glEnable(GL_CLIP_DISTANCE0 + i);
            else
                glDisable(GL_CLIP_DISTANCE0 + i);
        }
    }
    // The number of groups sent, 0 when nothing had changed.
    return applied;
}

void RenderStateShadow::applySamplerStates(DWORD sampler, unsigned glSampler, bool hasMipmaps)
{
    if (sampler >= kSamplerCount)
        return;
    // Writes the whole stage without asking whether it is dirty; that decision belongs to the
    // caller. The values go into the sampler object `glSampler`, not into a texture, so the same
    // texture can be sampled differently at another stage.
    const auto& s = m_values.sampler[sampler];
    glSamplerParameteri(glSampler, GL_TEXTURE_WRAP_S, GLint(glAddress(s[D3DSAMP_ADDRESSU])));
    glSamplerParameteri(glSampler, GL_TEXTURE_WRAP_T, GLint(glAddress(s[D3DSAMP_ADDRESSV])));
    glSamplerParameteri(glSampler, GL_TEXTURE_WRAP_R, GLint(glAddress(s[D3DSAMP_ADDRESSW])));
    // The same alpha-first packing as the blend factor, reordered to GL's red, green, blue, alpha.
    DWORD border = s[D3DSAMP_BORDERCOLOR];
    float colour[4] = {float((border >> 16) & 0xFF) / 255.0f, float((border >> 8) & 0xFF) / 255.0f,
                       float(border & 0xFF) / 255.0f, float(border >> 24) / 255.0f};
    glSamplerParameterfv(glSampler, GL_TEXTURE_BORDER_COLOR, colour);
    glSamplerParameteri(glSampler, GL_TEXTURE_MAG_FILTER, isLinear(s[D3DSAMP_MAGFILTER]) ? GL_LINEAR : GL_NEAREST);
    bool minLinear = isLinear(s[D3DSAMP_MINFILTER]);
    // A texture with only its base level is incomplete in GL under a mipmap filter and samples as
    // black, so the mip filter is dropped for it whatever the state says.
    DWORD mip = hasMipmaps ? s[D3DSAMP_MIPFILTER] : DWORD(D3DTEXF_NONE);
    GLint minFilter = minLinear ? GL_LINEAR : GL_NEAREST;
    // In GL's names the first word is the filter within a level and the last the one between
    // levels: LINEAR minification with a POINT mip filter gives GL_LINEAR_MIPMAP_NEAREST. Without
    // a mip filter the plain name set above stays and only the base level is read.
    if (mip == D3DTEXF_POINT)
        minFilter = minLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    else if (mip != D3DTEXF_NONE)
        minFilter = minLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    glSamplerParameteri(glSampler, GL_TEXTURE_MIN_FILTER, minFilter);
    glSamplerParameterf(glSampler, GL_TEXTURE_LOD_BIAS, bitsFloat(s[D3DSAMP_MIPMAPLODBIAS]));
    // Direct3D's MAXMIPLEVEL is the largest (most detailed) level used.
    glSamplerParameterf(glSampler, GL_TEXTURE_MIN_LOD, float(s[D3DSAMP_MAXMIPLEVEL]));
    if (hasAnisotropicFiltering()) {
        bool anisotropic =
            s[D3DSAMP_MINFILTER] == D3DTEXF_ANISOTROPIC || s[D3DSAMP_MAGFILTER] == D3DTEXF_ANISOTROPIC;
        // GL rejects amounts below 1, so a stored 0 is raised to 1. The amount is written even
        // when anisotropy is not asked for, because the sampler object would otherwise keep the
        // one from an earlier use.
        float amount = anisotropic ? float(s[D3DSAMP_MAXANISOTROPY] < 1 ? 1 : s[D3DSAMP_MAXANISOTROPY]) : 1.0f;
        glSamplerParameterf(glSampler, GL_TEXTURE_MAX_ANISOTROPY_EXT, amount);
    }
    m_samplerDirty[sampler] = false;
}

AlphaTestValues RenderStateShadow::getAlphaTest() const
{
    AlphaTestValues values;
    values.enabled = m_values.render[D3DRS_ALPHATESTENABLE] != 0;
    values.func = m_values.render[D3DRS_ALPHAFUNC];
    // The reference stays on the 0 to 255 scale, and `kAlphaTestGLSL` rounds the shader's alpha to
    // the same steps. With a reference of 128, an alpha of 0.5 becomes floor(127.5 + 0.5) = 128,
    // which passes GREATEREQUAL and fails GREATER. The function goes over as Direct3D's number, 1
    // to 8, which the shader compares directly; 8, ALWAYS, matches none of its branches and
    // passes.
    values.ref = float(m_values.render[D3DRS_ALPHAREF] & 0xFFu);
    return values;
}

DWORD activeClipPlaneBits(const RenderStateValues& values)
{
    // With clipping off no plane is active, whatever the enable bits hold. Otherwise the mask (1
    // << 6) - 1 = 0x3F drops bits beyond the last plane, so 0x41 leaves only plane 0.
    if (!values.render[D3DRS_CLIPPING])
        return 0;
    return values.render[D3DRS_CLIPPLANEENABLE] & ((1u << kClipPlaneCount) - 1);
}

// [SECTION] State blocks

D3DStateBlock::D3DStateBlock(D3DDevice& device, D3DSTATEBLOCKTYPE type) : m_device(device), m_type(type)
{
    // The loops in `Capture` and `Apply` run to these constants over arrays sized in the class, so
    // a mismatch would read or write past their end.
    static_assert(sizeof(m_clipPlanes) / sizeof(m_clipPlanes[0]) == kClipPlaneCount, "one entry per clip plane");
    static_assert(sizeof(m_streams) / sizeof(m_streams[0]) == kStreamCount, "one entry per stream");
    // The block starts with default states and identity matrices, not with the device's present
    // state; until `Capture` has run, `Apply` would set these. It goes on using the device and so
    // must not outlive it.
    m_values.setDefaults(false);
    D3DXMatrixIdentity(&m_world);
    m_view = m_projection = m_world;
}

HRESULT D3DStateBlock::Capture()
{
    // Everything is captured whatever the block's type; only `Apply` looks at the type. Capturing
    // again overwrites the earlier content.
    m_values = m_device.getStateShadow().values();
    for (DWORD stage = 0; stage < kSamplerCount; ++stage)
        m_textures[stage] = m_device.GetTexture(stage);
    m_device.GetViewport(&m_viewport);
    m_device.GetScissorRect(&m_scissor);
    m_device.GetTransform(D3DTS_WORLD, &m_world);
    m_device.GetTransform(D3DTS_VIEW, &m_view);
    m_device.GetTransform(D3DTS_PROJECTION, &m_projection);
    for (DWORD plane = 0; plane < kClipPlaneCount; ++plane)
        m_device.GetClipPlane(plane, m_clipPlanes[plane].data());
    captureVertexInput();
    return D3D_OK;
}

void D3DStateBlock::captureVertexInput()
{
    // Buffers, declaration and textures are remembered as plain pointers and may be destroyed
    // before the block is applied. That is why applying asks `isAlive` about each before handing
    // it back.
    m_declaration = m_device.GetVertexDeclaration();
    m_fvf = m_device.GetFVF();
    for (UINT stream = 0; stream < kStreamCount; ++stream)
        m_device.GetStreamSource(stream, &m_streams[stream].buffer, &m_streams[stream].offset, &m_streams[stream].stride);
    m_indices = m_device.GetIndices();
}

void D3DStateBlock::applyVertexInput()
{
    // A nonzero FVF is the one to restore. Only without it is the declaration used, and a
    // declaration destroyed since the capture is replaced by none.
    if (m_fvf != 0)
        m_device.SetFVF(m_fvf);
    else
        m_device.SetVertexDeclaration(D3DVertexDeclaration::isAlive(m_declaration) ? m_declaration : nullptr);
    // A vertex-state block ends here: it restores how vertices are laid out but leaves the bound
    // buffers and indices alone.
    if (m_type != D3DSBT_ALL)
        return;
    for (UINT stream = 0; stream < kStreamCount; ++stream) {
        const Stream& s = m_streams[stream];
        // A stream whose buffer is gone, or which had none, is unbound with offset and stride 0,
        // so no stale pointer reaches the device.
        if (D3DVertexBuffer::isAlive(s.buffer))
            m_device.SetStreamSource(stream, s.buffer, s.offset, s.stride);
        else
            m_device.SetStreamSource(stream, nullptr, 0, 0);
    }
    m_device.SetIndices(D3DIndexBuffer::isAlive(m_indices) ? m_indices : nullptr);
}

HRESULT D3DStateBlock::Apply()
{
    // States that hold the block's value already are passed over: setting them again would
    // change nothing, and a block is applied after every sprite batch.
    const RenderStateValues& current = m_device.getStateShadow().values();
    for (const RenderStateInfo& info : kRenderStates) {
        // A complete block holds every row; the partial ones go by the row's flags. A state with
        // both flags, such as FOGENABLE, is restored by either kind.
        bool holds = m_type == D3DSBT_ALL || (m_type == D3DSBT_PIXELSTATE && info.pixel) ||
                     (m_type == D3DSBT_VERTEXSTATE && info.vertex);
        if (holds && current.render[info.state] != m_values.render[info.state])
            m_device.SetRenderState(info.state, m_values.render[info.state]);
    }
    // Sampler states belong to pixel-state blocks; a vertex-state block leaves them untouched.
    bool samplers = m_type == D3DSBT_ALL || m_type == D3DSBT_PIXELSTATE;
    if (samplers) {
        for (DWORD stage = 0; stage < kSamplerCount; ++stage) {
            // Compares the stage's whole array at once. If anything differs, all its states are
            // set again, starting at 1 because 0 names no sampler state.
            if (current.sampler[stage] == m_values.sampler[stage])
                continue;
            for (unsigned type = 1; type < kSamplerStateCount; ++type) {
                m_device.SetSamplerState(stage, D3DSAMPLERSTATETYPE(type), m_values.sampler[stage][type]);
            }
        }
    }
    // Textures, viewport, scissor rectangle, matrices and clip plane equations come back only with
    // a complete block. The clip plane enable bits are a render state and were handled above.
    if (m_type == D3DSBT_ALL) {
        for (DWORD stage = 0; stage < kSamplerCount; ++stage) {
            GLTexture* texture = m_textures[stage];
            // A texture destroyed since the capture leaves its stage empty.
            m_device.SetTexture(stage, GLTexture::isAlive(texture) ? texture : nullptr);
        }
        // A viewport captured on another target may not fit the current one; it is then
        // left as it is, as Direct3D refuses it too.
        m_device.SetViewport(m_viewport);
        m_device.SetScissorRect(m_scissor);
        m_device.SetTransform(D3DTS_WORLD, &m_world);
        m_device.SetTransform(D3DTS_VIEW, &m_view);
        m_device.SetTransform(D3DTS_PROJECTION, &m_projection);
        for (DWORD plane = 0; plane < kClipPlaneCount; ++plane)
            m_device.SetClipPlane(plane, m_clipPlanes[plane].data());
    }
    if (m_type == D3DSBT_ALL || m_type == D3DSBT_VERTEXSTATE)
        applyVertexInput();
    // The setters' results are not looked at, so one refused value does not keep the others from
    // being restored, and the call reports success regardless.
    return D3D_OK;
}

} // namespace Lanthorn
