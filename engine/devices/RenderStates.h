#pragma once
// Render and sampler states under their Direct3D names and numbers, the device's shadow table
// of them, and state snapshots.
//
// Everything that draws sets states on the device (engine/devices/D3DDevice.h) as it would on a
// Direct3D device: `SetRenderState (D3DRS_SRCBLEND, D3DBLEND_SRCALPHA)`. The device keeps them
// in a `RenderStateShadow` and hands to OpenGL only what changed, just before the next draw.
// Effect files name states and values as text ("SrcBlend = SrcAlpha"); `renderStateFromName`,
// `samplerStateFromName` and `stateValueFromName` read them. `D3DStateBlock` captures and
// restores a set of states, as Direct3D state blocks do.
//
// Alpha test has no OpenGL state: the shadow table only keeps it, and shaders read it through
// `AlphaTestValues` (the GLSL helper for it is `kAlphaTestGLSL`).

#include "platform/D3DXMatrix.h"
#include "platform/WinTypes.h"

#include <array>
#include <bitset>
#include <string>

// [SECTION] Render-state names and values (Direct3D's numbers, global namespace)

// The render states; numbers as Direct3D 9 has them.
enum D3DRENDERSTATETYPE : unsigned {
    D3DRS_ZENABLE = 7,
    D3DRS_FILLMODE = 8,
    D3DRS_SHADEMODE = 9,
    D3DRS_ZWRITEENABLE = 14,
    D3DRS_ALPHATESTENABLE = 15,
    D3DRS_LASTPIXEL = 16,
    D3DRS_SRCBLEND = 19,
    D3DRS_DESTBLEND = 20,
    D3DRS_CULLMODE = 22,
    D3DRS_ZFUNC = 23,
    D3DRS_ALPHAREF = 24,
    D3DRS_ALPHAFUNC = 25,
    D3DRS_DITHERENABLE = 26,
    D3DRS_ALPHABLENDENABLE = 27,
    D3DRS_FOGENABLE = 28,
    D3DRS_SPECULARENABLE = 29,
    D3DRS_FOGCOLOR = 34,
    D3DRS_FOGTABLEMODE = 35,
    D3DRS_FOGSTART = 36,
    D3DRS_FOGEND = 37,
    D3DRS_FOGDENSITY = 38,
    D3DRS_RANGEFOGENABLE = 48,
    D3DRS_STENCILENABLE = 52,
    D3DRS_STENCILFAIL = 53,
    D3DRS_STENCILZFAIL = 54,
    D3DRS_STENCILPASS = 55,
    D3DRS_STENCILFUNC = 56,
    D3DRS_STENCILREF = 57,
    D3DRS_STENCILMASK = 58,
    D3DRS_STENCILWRITEMASK = 59,
    D3DRS_TEXTUREFACTOR = 60,
    D3DRS_WRAP0 = 128,
    D3DRS_WRAP1 = 129,
    D3DRS_WRAP2 = 130,
    D3DRS_WRAP3 = 131,
    D3DRS_WRAP4 = 132,
    D3DRS_WRAP5 = 133,
    D3DRS_WRAP6 = 134,
    D3DRS_WRAP7 = 135,
    D3DRS_CLIPPING = 136,
    D3DRS_LIGHTING = 137,
    D3DRS_AMBIENT = 139,
    D3DRS_FOGVERTEXMODE = 140,
    D3DRS_COLORVERTEX = 141,
    D3DRS_LOCALVIEWER = 142,
    D3DRS_NORMALIZENORMALS = 143,
    D3DRS_DIFFUSEMATERIALSOURCE = 145,
    D3DRS_SPECULARMATERIALSOURCE = 146,
    D3DRS_AMBIENTMATERIALSOURCE = 147,
    D3DRS_EMISSIVEMATERIALSOURCE = 148,
    D3DRS_VERTEXBLEND = 151,
    D3DRS_CLIPPLANEENABLE = 152,
    D3DRS_POINTSIZE = 154,
    D3DRS_POINTSIZE_MIN = 155,
    D3DRS_POINTSPRITEENABLE = 156,
    D3DRS_POINTSCALEENABLE = 157,
    D3DRS_POINTSCALE_A = 158,
    D3DRS_POINTSCALE_B = 159,
    D3DRS_POINTSCALE_C = 160,
    D3DRS_MULTISAMPLEANTIALIAS = 161,
    D3DRS_MULTISAMPLEMASK = 162,
    D3DRS_PATCHEDGESTYLE = 163,
    D3DRS_DEBUGMONITORTOKEN = 165,
    D3DRS_POINTSIZE_MAX = 166,
    D3DRS_INDEXEDVERTEXBLENDENABLE = 167,
    D3DRS_COLORWRITEENABLE = 168,
    D3DRS_TWEENFACTOR = 170,
    D3DRS_BLENDOP = 171,
    D3DRS_POSITIONDEGREE = 172,
    D3DRS_NORMALDEGREE = 173,
    D3DRS_SCISSORTESTENABLE = 174,
    D3DRS_SLOPESCALEDEPTHBIAS = 175,
    D3DRS_ANTIALIASEDLINEENABLE = 176,
    D3DRS_MINTESSELLATIONLEVEL = 178,
    D3DRS_MAXTESSELLATIONLEVEL = 179,
    D3DRS_ADAPTIVETESS_X = 180,
    D3DRS_ADAPTIVETESS_Y = 181,
    D3DRS_ADAPTIVETESS_Z = 182,
    D3DRS_ADAPTIVETESS_W = 183,
    D3DRS_ENABLEADAPTIVETESSELLATION = 184,
    D3DRS_TWOSIDEDSTENCILMODE = 185,
    D3DRS_CCW_STENCILFAIL = 186,
    D3DRS_CCW_STENCILZFAIL = 187,
    D3DRS_CCW_STENCILPASS = 188,
    D3DRS_CCW_STENCILFUNC = 189,
    D3DRS_COLORWRITEENABLE1 = 190,
    D3DRS_COLORWRITEENABLE2 = 191,
    D3DRS_COLORWRITEENABLE3 = 192,
    D3DRS_BLENDFACTOR = 193,
    D3DRS_SRGBWRITEENABLE = 194,
    D3DRS_DEPTHBIAS = 195,
    D3DRS_WRAP8 = 198,
    D3DRS_WRAP9 = 199,
    D3DRS_WRAP10 = 200,
    D3DRS_WRAP11 = 201,
    D3DRS_WRAP12 = 202,
    D3DRS_WRAP13 = 203,
    D3DRS_WRAP14 = 204,
    D3DRS_WRAP15 = 205,
    D3DRS_SEPARATEALPHABLENDENABLE = 206,
    D3DRS_SRCBLENDALPHA = 207,
    D3DRS_DESTBLENDALPHA = 208,
    D3DRS_BLENDOPALPHA = 209,
};

// One past the highest render-state number: the size of the shadow table.
constexpr unsigned kRenderStateCount = 210;

// Sampler states (per texture stage).
enum D3DSAMPLERSTATETYPE : unsigned {
    D3DSAMP_ADDRESSU = 1,
    D3DSAMP_ADDRESSV = 2,
    D3DSAMP_ADDRESSW = 3,
    D3DSAMP_BORDERCOLOR = 4,
    D3DSAMP_MAGFILTER = 5,
    D3DSAMP_MINFILTER = 6,
    D3DSAMP_MIPFILTER = 7,
    D3DSAMP_MIPMAPLODBIAS = 8,
    D3DSAMP_MAXMIPLEVEL = 9,
    D3DSAMP_MAXANISOTROPY = 10,
    D3DSAMP_SRGBTEXTURE = 11,
    D3DSAMP_ELEMENTINDEX = 12,
    D3DSAMP_DMAPOFFSET = 13,
};

// One past the highest sampler-state number.
constexpr unsigned kSamplerStateCount = 14;
// Texture stages (samplers) the device keeps: 0 to 15.
constexpr unsigned kSamplerCount = 16;

// Value sets.
enum D3DBLEND : DWORD {
    D3DBLEND_ZERO = 1,
    D3DBLEND_ONE = 2,
    D3DBLEND_SRCCOLOR = 3,
    D3DBLEND_INVSRCCOLOR = 4,
    D3DBLEND_SRCALPHA = 5,
    D3DBLEND_INVSRCALPHA = 6,
    D3DBLEND_DESTALPHA = 7,
    D3DBLEND_INVDESTALPHA = 8,
    D3DBLEND_DESTCOLOR = 9,
    D3DBLEND_INVDESTCOLOR = 10,
    D3DBLEND_SRCALPHASAT = 11,
    D3DBLEND_BOTHSRCALPHA = 12,
    D3DBLEND_BOTHINVSRCALPHA = 13,
    D3DBLEND_BLENDFACTOR = 14,
    D3DBLEND_INVBLENDFACTOR = 15,
};

enum D3DBLENDOP : DWORD {
    D3DBLENDOP_ADD = 1,
    D3DBLENDOP_SUBTRACT = 2,
    D3DBLENDOP_REVSUBTRACT = 3,
    D3DBLENDOP_MIN = 4,
    D3DBLENDOP_MAX = 5,
};

enum D3DCMPFUNC : DWORD {
    D3DCMP_NEVER = 1,
    D3DCMP_LESS = 2,
    D3DCMP_EQUAL = 3,
    D3DCMP_LESSEQUAL = 4,
    D3DCMP_GREATER = 5,
    D3DCMP_NOTEQUAL = 6,
    D3DCMP_GREATEREQUAL = 7,
    D3DCMP_ALWAYS = 8,
};

enum D3DCULL : DWORD {
    D3DCULL_NONE = 1,
    D3DCULL_CW = 2,
    D3DCULL_CCW = 3,
};

enum D3DFILLMODE : DWORD {
    D3DFILL_POINT = 1,
    D3DFILL_WIREFRAME = 2,
    D3DFILL_SOLID = 3,
};

enum D3DSHADEMODE : DWORD {
    D3DSHADE_FLAT = 1,
    D3DSHADE_GOURAUD = 2,
    D3DSHADE_PHONG = 3,
};

enum D3DSTENCILOP : DWORD {
    D3DSTENCILOP_KEEP = 1,
    D3DSTENCILOP_ZERO = 2,
    D3DSTENCILOP_REPLACE = 3,
    D3DSTENCILOP_INCRSAT = 4,
    D3DSTENCILOP_DECRSAT = 5,
    D3DSTENCILOP_INVERT = 6,
    D3DSTENCILOP_INCR = 7,
    D3DSTENCILOP_DECR = 8,
};

enum D3DZBUFFERTYPE : DWORD {
    D3DZB_FALSE = 0,
    D3DZB_TRUE = 1,
    D3DZB_USEW = 2,
};

enum D3DMATERIALCOLORSOURCE : DWORD {
    D3DMCS_MATERIAL = 0,
    D3DMCS_COLOR1 = 1,
    D3DMCS_COLOR2 = 2,
};

enum D3DTEXTUREADDRESS : DWORD {
    D3DTADDRESS_WRAP = 1,
    D3DTADDRESS_MIRROR = 2,
    D3DTADDRESS_CLAMP = 3,
    D3DTADDRESS_BORDER = 4,
    D3DTADDRESS_MIRRORONCE = 5,
};

enum D3DTEXTUREFILTERTYPE : DWORD {
    D3DTEXF_NONE = 0,
    D3DTEXF_POINT = 1,
    D3DTEXF_LINEAR = 2,
    D3DTEXF_ANISOTROPIC = 3,
    D3DTEXF_PYRAMIDALQUAD = 6,
    D3DTEXF_GAUSSIANQUAD = 7,
};

// Bits of D3DRS_COLORWRITEENABLE.
constexpr DWORD D3DCOLORWRITEENABLE_RED = 1;
constexpr DWORD D3DCOLORWRITEENABLE_GREEN = 2;
constexpr DWORD D3DCOLORWRITEENABLE_BLUE = 4;
constexpr DWORD D3DCOLORWRITEENABLE_ALPHA = 8;

// The transforms a device keeps: vertices go through world, then view, then projection.
enum D3DTRANSFORMSTATETYPE : unsigned {
    D3DTS_VIEW = 2,
    D3DTS_PROJECTION = 3,
    D3DTS_WORLD = 256,
};

// Kinds of state block.
enum D3DSTATEBLOCKTYPE : unsigned {
    D3DSBT_ALL = 1,
    D3DSBT_PIXELSTATE = 2,
    D3DSBT_VERTEXSTATE = 3,
};

// The part of the render target that drawing reaches: pixels from (X, Y), row 0 at the top,
// and the depth range MinZ..MaxZ (0..1).
struct D3DVIEWPORT9 {
    DWORD X;
    DWORD Y;
    DWORD Width;
    DWORD Height;
    float MinZ;
    float MaxZ;
};

namespace Lanthorn {

// [SECTION] Names as text

// The render state a name gives: "D3DRS_SRCBLEND", "SRCBLEND" or "SrcBlend" (case does not
// matter). False for an unknown name.
bool renderStateFromName(const std::wstring& name, D3DRENDERSTATETYPE& state);
// The "D3DRS_..." name of a render state; empty for a number that names none.
std::wstring renderStateName(D3DRENDERSTATETYPE state);
// The sampler state a name gives: "D3DSAMP_MINFILTER", "MINFILTER" or "MinFilter". False for an
// unknown name.
bool samplerStateFromName(const std::wstring& name, D3DSAMPLERSTATETYPE& state);
// The "D3DSAMP_..." name of a sampler state; empty for a number that names none.
std::wstring samplerStateName(D3DSAMPLERSTATETYPE state);

// Reads the value text of a render state as an effect file writes it: "TRUE"/"FALSE", a value
// name of the state's kind with or without its prefix ("SRCALPHA", "D3DBLEND_SRCALPHA",
// "InvSrcAlpha", "Greater", "CCW", "Replace", "Solid"...), a decimal or 0x hexadecimal number,
// or, for states that hold a float (D3DRS_FOGSTART, D3DRS_POINTSIZE, D3DRS_DEPTHBIAS...), a
// number with a decimal point, stored as the float's bits. False when the text fits none.
bool renderStateValueFromName(D3DRENDERSTATETYPE state, const std::wstring& text, DWORD& value);
// The same for a sampler state ("Wrap", "Clamp", "Linear", "Point", "None", numbers).
bool samplerStateValueFromName(D3DSAMPLERSTATETYPE state, const std::wstring& text, DWORD& value);

// Whether a number names a render state.
bool isRenderState(D3DRENDERSTATETYPE state);
// Whether a render state holds a float's bits rather than a number.
bool isFloatRenderState(D3DRENDERSTATETYPE state);
// Whether a render state belongs to the pixel states a D3DSBT_PIXELSTATE block captures.
bool isPixelRenderState(D3DRENDERSTATETYPE state);
// Whether a render state belongs to the vertex states a D3DSBT_VERTEXSTATE block captures.
bool isVertexRenderState(D3DRENDERSTATETYPE state);

// [SECTION] Values shaders read

// The alpha test as shaders need it: a fragment is kept when `enabled` is false or when
// round(alpha x 255) compares true with `ref` under `func` (a D3DCMPFUNC).
struct AlphaTestValues {
    bool enabled = false;
    DWORD func = D3DCMP_ALWAYS;
    float ref = 0.0f;  // 0 to 255
};

// GLSL text of the alpha-test helper for shader preludes. It declares
// `uniform vec3 lan_AlphaTest;` (x: 1 when enabled, y: the D3DCMPFUNC number, z: the reference
// 0..255) and `void lan_alphaTest(float alpha)`, which discards the fragment when the test fails.
// Fill the uniform from `D3DDevice::getAlphaTest`.
extern const char* const kAlphaTestGLSL;

// [SECTION] The shadow table

// Every render state and every sampler state of every stage, with the defaults Direct3D starts
// a device with. The device owns one; state blocks hold copies.
struct RenderStateValues {
    std::array<DWORD, kRenderStateCount> render{};
    std::array<std::array<DWORD, kSamplerStateCount>, kSamplerCount> sampler{};

    // Fills in Direct3D's defaults; `withDepthBuffer` gives D3DRS_ZENABLE its default of TRUE.
    void setDefaults(bool withDepthBuffer);
};

// The user clip planes in force: bit i of D3DRS_CLIPPLANEENABLE (planes 0 to 5) while
// D3DRS_CLIPPING is TRUE, else 0. Exactly these planes have GL_CLIP_DISTANCE0 + i switched on.
DWORD activeClipPlaneBits(const RenderStateValues& values);

// The render and sampler states the device holds, with what has changed since they were last
// given to OpenGL. Used by the device only; everything else goes through the device's
// SetRenderState and friends.
class RenderStateShadow {
public:
    RenderStateShadow();

    // Starts again from Direct3D's defaults and marks every state for application.
    void reset(bool withDepthBuffer);
    // Sets a render state; false for a number outside the table.
    bool setRenderState(D3DRENDERSTATETYPE state, DWORD value);
    // A render state's value; 0 for a number outside the table.
    DWORD getRenderState(D3DRENDERSTATETYPE state) const;
    // Sets a sampler state of a stage; false for a stage or number outside the table.
    bool setSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value);
    // A sampler state's value; 0 outside the table.
    DWORD getSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type) const;

    // All values (for state blocks).
    const RenderStateValues& values() const { return m_values; }

    // Marks every render state for application (after a context change or a clear that
    // changed GL's masks behind the table's back).
    void markAllDirty();
    // Marks one render state for application (after GL's copy was changed behind the table's
    // back, as clearing does with the write masks).
    void markDirty(D3DRENDERSTATETYPE state);
    // Whether a render state waits for application.
    bool isDirty(D3DRENDERSTATETYPE state) const;
    // Whether a sampler stage waits for application.
    bool isSamplerDirty(DWORD sampler) const { return sampler < kSamplerCount && m_samplerDirty[sampler]; }

    // Gives OpenGL every changed render state. `flipY` tells whether drawing goes into a
    // texture target (whose rows are stored top first, so triangle winding turns round).
    // D3DRS_CLIPPING and D3DRS_CLIPPLANEENABLE switch GL_CLIP_DISTANCE0..5 (see
    // activeClipPlaneBits).
    // The scissor rectangle itself is applied by the device. Returns how many GL state groups
    // were touched (for tests of laziness).
    int applyRenderStates(bool flipY);
    // Gives a sampler stage's changed states to a GL sampler object; `hasMipmaps` tells whether
    // the bound texture has more than one level (a mip filter needs them).
    void applySamplerStates(DWORD sampler, unsigned glSampler, bool hasMipmaps);
    // Marks a sampler stage clean/dirty (the device re-applies a stage when its texture's
    // mip levels change).
    void markSamplerDirty(DWORD sampler, bool dirty);

    // The alpha test as shaders read it.
    AlphaTestValues getAlphaTest() const;

private:
    RenderStateValues m_values;
    std::bitset<kRenderStateCount> m_dirty;
    std::array<bool, kSamplerCount> m_samplerDirty{};
    bool m_lastFlipY = false;
};

// [SECTION] Clip-space conventions for shaders

// GLSL text of the clip-space helper for shader preludes. It declares
// `uniform vec4 lan_ClipFix;` (x: 1 or -1 for the y flip, y: z scale, z: z offset times w) and
// `vec4 lan_d3dClip(vec4 p)`, which turns a Direct3D clip-space position (y up on screen, z from
// 0 to 1) into what OpenGL needs for the current target. Fill the uniform from
// `D3DDevice::getClipFix`. Vertex shaders end with `gl_Position = lan_d3dClip(v * M);`.
// In vertex stages of programs that `#define LAN_CLIP_PLANES` before the text, the helper also
// declares `uniform vec4 lan_ClipPlanes[6];` and writes gl_ClipDistance[i] = dot(plane i, p) of
// the Direct3D clip-space position, so the device's user clip planes (SetClipPlane,
// D3DRS_CLIPPING, D3DRS_CLIPPLANEENABLE) cut that shader; fill the uniform with
// `D3DDevice::uploadClipPlanes`. Programs without it are never clipped and cost the software
// renderer nothing for the planes (the 2D drawing). A fragment stage that includes the text
// must `#define LAN_FRAGMENT_STAGE` first (effects do so), as only vertex stages may write
// gl_ClipDistance.
extern const char* const kClipFixGLSL;

class D3DDevice;
class GLTexture;
class D3DVertexBuffer;
class D3DIndexBuffer;
class D3DVertexDeclaration;

// [SECTION] State blocks

// A snapshot of device states, as a Direct3D state block: made by
// `D3DDevice::CreateStateBlock`, which captures at once; `Capture` takes the device's states
// again, `Apply` sets them back on the device. D3DSBT_ALL holds every render and sampler state,
// the textures, viewport, scissor rectangle, the world, view and projection transforms, the
// clip planes, the vertex declaration (or FVF), the stream sources and the index buffer;
// D3DSBT_PIXELSTATE the pixel states (blending,
// alpha test, stencil, colour writes, depth test and writes, fill mode, scissor switch) and the
// sampler states; D3DSBT_VERTEXSTATE culling, clipping, the fixed-function vertex states and
// the vertex declaration. Buffers and declarations destroyed since the capture are unset.
class D3DStateBlock {
public:
    // A block of that kind; it holds the device's states only after `Capture` (the device's
    // CreateStateBlock captures at once).
    D3DStateBlock(D3DDevice& device, D3DSTATEBLOCKTYPE type);

    // Takes the current states of the device.
    HRESULT Capture();
    // Sets the captured states on the device (only what this kind of block holds).
    HRESULT Apply();
    // The kind of block.
    D3DSTATEBLOCKTYPE getType() const { return m_type; }

private:
    D3DDevice& m_device;
    D3DSTATEBLOCKTYPE m_type;
    RenderStateValues m_values;
    std::array<GLTexture*, kSamplerCount> m_textures{};  // per stage (D3DSBT_ALL)
    D3DVIEWPORT9 m_viewport{};
    RECT m_scissor{};
    D3DXMATRIX m_world, m_view, m_projection;
    std::array<std::array<float, 4>, 6> m_clipPlanes{};
    D3DVertexDeclaration* m_declaration = nullptr;
    DWORD m_fvf = 0;
    struct Stream {
        D3DVertexBuffer* buffer = nullptr;
        UINT offset = 0;
        UINT stride = 0;
    };
    std::array<Stream, 16> m_streams{};
    D3DIndexBuffer* m_indices = nullptr;

    void captureVertexInput();
    void applyVertexInput();
};

// [SECTION] GL equivalents of Direct3D values (GLenum values), shared by the device's state
// table and the effects' direct state target

// The GL blend factor of a D3DBLEND value (GL_ONE for an unknown one).
unsigned glBlendFactorOf(DWORD blend);
// The GL blend equation of a D3DBLENDOP value (GL_FUNC_ADD for an unknown one).
unsigned glBlendEquationOf(DWORD op);
// The GL comparison of a D3DCMPFUNC value (GL_ALWAYS for an unknown one).
unsigned glCompareFunctionOf(DWORD func);

} // namespace Lanthorn
