#pragma once
// A small sprite drawer with the calls of the D3DX sprite object: Begin/End with its flags,
// a transform, Draw with a source rectangle, a centre, a position and a colour, and the
// lost/reset calls.
//
// `D3DXSprite` (engine/graphics/D3DXSprite.h) draws through it and the system fonts draw
// their text through it. Quads are collected between Begin and End and drawn in runs of one
// texture each (sorted by texture first with D3DXSPRITE_SORT_TEXTURE), with the fixed sprite
// states: alpha blending and alpha test (alpha > 0) with D3DXSPRITE_ALPHABLEND, no depth, no
// culling, linear filtering, clamped addressing. Without D3DXSPRITE_OBJECTSPACE positions are
// pixels of the current render target (row 0 at the top); with it they go through the
// transform and then the view and projection given by `SetWorldViewLH`-style setters.

#include "platform/D3DXMath.h"
#include "platform/WinTypes.h"

#include <memory>
#include <vector>

namespace Lanthorn {

class D3DDevice;
class D3DStateBlock;
class DeviceTexture2D;
class GLTexture;

// [SECTION] Flags

constexpr DWORD D3DXSPRITE_DONOTSAVESTATE = 0x1;
constexpr DWORD D3DXSPRITE_DONOTMODIFY_RENDERSTATE = 0x2;
constexpr DWORD D3DXSPRITE_OBJECTSPACE = 0x4;
constexpr DWORD D3DXSPRITE_BILLBOARD = 0x8;
constexpr DWORD D3DXSPRITE_ALPHABLEND = 0x10;
constexpr DWORD D3DXSPRITE_SORT_TEXTURE = 0x20;
constexpr DWORD D3DXSPRITE_SORT_DEPTH_FRONTTOBACK = 0x40;
constexpr DWORD D3DXSPRITE_SORT_DEPTH_BACKTOFRONT = 0x80;
constexpr DWORD D3DXSPRITE_DO_NOT_ADDREF_TEXTURE = 0x100;

// See the file comment. Made by `D3DXCreateSprite`; reference-counted like the object it
// stands in for.
class ID3DXSprite {
public:
    ID3DXSprite(const ID3DXSprite&) = delete;
    ID3DXSprite& operator=(const ID3DXSprite&) = delete;

    void AddRef() { ++m_refCount; }
    // Drops a reference; the last one deletes the sprite. Returns what is left.
    unsigned Release();

    // Starts collecting quads. D3DERR_INVALIDCALL when already begun or the device objects
    // are missing (between OnLostDevice and OnResetDevice).
    HRESULT Begin(DWORD flags);
    // Draws what was collected and puts back the device states saved at Begin (unless
    // D3DXSPRITE_DONOTSAVESTATE). D3DERR_INVALIDCALL when not begun.
    HRESULT End();
    // Draws what was collected so far and keeps the batch running.
    HRESULT Flush();
    // The matrix applied to the quads drawn from now on.
    HRESULT SetTransform(const D3DXMATRIX* transform);
    HRESULT GetTransform(D3DXMATRIX* transform) const;
    // View and projection for D3DXSPRITE_OBJECTSPACE batches (identity until set).
    HRESULT SetWorldViewLH(const D3DXMATRIX* world, const D3DXMATRIX* view);
    HRESULT SetProjection(const D3DXMATRIX* projection);
    // Queues a quad of the source rectangle's size (default: the whole texture) with its
    // top-left corner at position - centre (both default to 0), placed by the transform. The
    // colour (0xAARRGGBB) multiplies the texture. D3DERR_INVALIDCALL when not begun or
    // without a texture.
    HRESULT Draw(DeviceTexture2D* texture, const RECT* sourceRect, const D3DXVECTOR3* centre,
                 const D3DXVECTOR3* position, D3DCOLOR colour);
    HRESULT Draw(GLTexture* texture, const RECT* sourceRect, const D3DXVECTOR3* centre,
                 const D3DXVECTOR3* position, D3DCOLOR colour);
    // Releases the GL objects (the device is going to be reset).
    HRESULT OnLostDevice();
    // Creates them again.
    HRESULT OnResetDevice();

    // Whether a batch is running.
    bool isBegun() const { return m_begun; }
    // Flags of the running (or last) batch as given to Begin.
    DWORD getFlags() const { return m_flags; }
    // How many batches were begun and ended (for tests of the callers' nesting).
    unsigned getBeginCount() const { return m_beginCount; }
    unsigned getEndCount() const { return m_endCount; }

private:
    friend HRESULT D3DXCreateSprite(D3DDevice* device, ID3DXSprite** sprite);
    explicit ID3DXSprite(D3DDevice* device);
    ~ID3DXSprite();

    struct Vertex {
        float x, y, z;
        D3DCOLOR colour;
        float u, v;
    };
    struct Quad {
        GLTexture* texture;
        Vertex corners[4]; // top-left, top-right, bottom-left, bottom-right
        float depth;
    };

    bool createObjects();
    void releaseObjects();
    void setSpriteStates();
    void drawQueued();
    void drawRun(std::size_t first, std::size_t count);

    D3DDevice* m_device = nullptr;
    unsigned m_refCount = 1;
    bool m_begun = false;
    DWORD m_flags = 0;
    unsigned m_beginCount = 0;
    unsigned m_endCount = 0;
    D3DXMATRIX m_transform;
    D3DXMATRIX m_view;
    D3DXMATRIX m_projection;
    std::unique_ptr<D3DStateBlock> m_savedStates;
    std::vector<Quad> m_quads;
    std::vector<Vertex> m_vertices;
    unsigned m_program = 0;
    unsigned m_vao = 0;
    unsigned m_vbo = 0;
    unsigned m_ibo = 0;
    int m_uniformTransform = -1;
    int m_uniformClipFix = -1;
    int m_uniformClipPlanes = -1;
    unsigned long long m_clipPlanesUploaded = 0;  // the device's clip planes the program holds
    int m_uniformAlphaTest = -1;
    int m_uniformTexture = -1;
};

// Creates a sprite drawer on the device; D3DERR_INVALIDCALL without a device or an out
// pointer, E_FAIL when its GL objects cannot be made.
HRESULT D3DXCreateSprite(D3DDevice* device, ID3DXSprite** sprite);

} // namespace Lanthorn
