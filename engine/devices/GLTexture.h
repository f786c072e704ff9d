#pragma once
// A 2D texture on the OpenGL device, in a Direct3D format, with a CPU copy of every mip level
// in Direct3D's byte layout.
//
// The texture classes of engine/graphics build on it: they create a `GLTexture` of the format,
// size and mip levels a file or a definition asks for, fill it through `LockRect` and
// `UnlockRect`, and bind it for drawing through `D3DDevice::SetTexture`. The CPU copy keeps
// Direct3D's layout: rows top first (row 0 is the top of the image), pitch = width x bytes per
// texel, an A8R8G8B8 texel is the 32-bit value 0xAARRGGBB, DXTn levels are 4x4 blocks. So pixel
// access works on CPU memory; unlocking uploads the rows that were locked (unless the lock was
// read-only). A render-target texture is drawn into by the GPU: locking it reads it back first.
//
// Formats: A8R8G8B8, X8R8G8B8, A8B8G8R8, X8B8G8R8, R5G6B5, X1R5G5B5, A1R5G5B5, A4R4G4B4,
// X4R4G4B4, A2R10G10B10, A8, L8, A8L8, L16, G16R16, A16B16G16R16, R16F, G16R16F,
// A16B16G16R16F, R32F, G32R32F, A32B32G32R32F, and DXT1 to DXT5 (decoded on the CPU into
// 8-bit texels for OpenGL, so they sample the same on every driver). Texels are sampled as
// Direct3D does: X formats read alpha 1, A8 reads (0, 0, 0, a), L8 (l, l, l, 1), A8L8 (l, l, l, a).

#include "engine/graphics/D3DFormat.h"
#include "platform/WinTypes.h"

#include <memory>
#include <string>
#include <vector>

// [SECTION] Direct3D texture values (global namespace, Direct3D's numbers)

// Where a resource lives. DEFAULT and MANAGED textures have a GL texture; SYSTEMMEM and
// SCRATCH ones only the CPU copy.
enum D3DPOOL : unsigned {
    D3DPOOL_DEFAULT = 0,
    D3DPOOL_MANAGED = 1,
    D3DPOOL_SYSTEMMEM = 2,
    D3DPOOL_SCRATCH = 3,
};

// Usage flags.
constexpr DWORD D3DUSAGE_RENDERTARGET = 0x00000001;
constexpr DWORD D3DUSAGE_DEPTHSTENCIL = 0x00000002;
constexpr DWORD D3DUSAGE_DYNAMIC = 0x00000200;
constexpr DWORD D3DUSAGE_AUTOGENMIPMAP = 0x00000400;

// Lock flags.
constexpr DWORD D3DLOCK_DISCARD = 0x00002000;
constexpr DWORD D3DLOCK_NOOVERWRITE = 0x00001000;
constexpr DWORD D3DLOCK_NOSYSLOCK = 0x00000800;
constexpr DWORD D3DLOCK_READONLY = 0x00000010;
constexpr DWORD D3DLOCK_NO_DIRTY_UPDATE = 0x00008000;

// A locked rectangle: the address of its top-left texel and the bytes from one row to the next
// (for DXTn, from one row of 4x4 blocks to the next).
struct D3DLOCKED_RECT {
    int Pitch;
    void* pBits;
};

// What a mip level is: format, usage, pool and size in texels.
struct D3DSURFACE_DESC {
    D3DFORMAT Format;
    DWORD Usage;
    D3DPOOL Pool;
    UINT Width;
    UINT Height;
};

namespace Lanthorn {

// A 2D texture; see the file comment.
class GLTexture {
public:
    ~GLTexture();
    GLTexture(const GLTexture&) = delete;
    GLTexture& operator=(const GLTexture&) = delete;

    // The largest edge a texture may have.
    static constexpr UINT kMaxSize = 16384;

    // Creates a texture, its texels all 0. `levels` 0 makes the whole chain down to 1 x 1;
    // with D3DUSAGE_AUTOGENMIPMAP the texture reports one level and OpenGL builds the others
    // whenever level 0 changes. DEFAULT and MANAGED textures need a current GL context.
    // Null, with the reason in `error`, for an edge of 0 or above `kMaxSize`, a format this
    // device does not have, a render target in a format that cannot be drawn into
    // (compressed, A8, L8, A8L8, L16) or outside the DEFAULT pool, or when GL refuses.
    static std::unique_ptr<GLTexture> create(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                             D3DPOOL pool, std::string* error = nullptr);

    // The format, usage flags and pool it was created with.
    D3DFORMAT getFormat() const { return m_format; }
    DWORD getUsage() const { return m_usage; }
    D3DPOOL getPool() const { return m_pool; }
    // Mip levels as Direct3D counts them (1 for AUTOGENMIPMAP textures).
    UINT GetLevelCount() const { return UINT(m_levels.size()); }
    // Format, usage, pool and size of a level; D3DERR_INVALIDCALL past the last level.
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) const;
    // Edges of a level in texels (0 past the last level).
    UINT getWidth(UINT level = 0) const;
    UINT getHeight(UINT level = 0) const;

    // Locks a rectangle of a level (the whole level when `rect` is null) and tells where its
    // texels are in the CPU copy. D3DERR_INVALIDCALL when the level does not exist, is locked
    // already, or the rectangle is empty, reaches outside the level, or (DXTn) does not start
    // on a 4x4 block. A render target is read back from the GPU first.
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags);
    // Unlocks a level: the locked rows go to the GPU unless the lock was D3DLOCK_READONLY; with
    // AUTOGENMIPMAP, unlocking level 0 rebuilds the smaller levels. D3DERR_INVALIDCALL when the
    // level is not locked.
    HRESULT UnlockRect(UINT level);
    // Whether a level is locked.
    bool isLocked(UINT level) const;
    // Rebuilds the smaller levels from level 0 on the GPU (AUTOGENMIPMAP textures).
    void GenerateMipSubLevels();

    // Refreshes the CPU copy of a level from the GPU (render targets after drawing). False
    // when the level does not exist or the texture has no GL texture or is compressed.
    bool readBack(UINT level = 0);
    // The CPU copy of a level (Direct3D layout, pitch `getPitch`); empty past the last level.
    const std::vector<BYTE>& getLevelData(UINT level) const;
    // Bytes from one row (of blocks, for DXTn) to the next in a level.
    UINT getPitch(UINT level) const;

    // The GL texture name (0 for SYSTEMMEM and SCRATCH textures).
    unsigned getGLName() const { return m_name; }
    // Whether GL holds more than one level (so a mip filter can be used).
    bool hasMipmaps() const { return m_glLevels > 1; }
    // Whether it can be drawn into (D3DUSAGE_RENDERTARGET).
    bool isRenderTarget() const { return (m_usage & D3DUSAGE_RENDERTARGET) != 0; }

    // [SECTION] Lifetime

    // Told of every texture about to be destroyed; the device uses it to unbind the texture
    // from its stages, so that a texture freed while bound is never drawn from.
    using DestroyListener = void (*)(void* context, GLTexture* texture);
    // Sets the one listener (null for none).
    static void setDestroyListener(DestroyListener listener, void* context);
    // Removes the listener when it was set with this context.
    static void removeDestroyListener(void* context);
    // Whether the texture exists (state blocks check the textures they captured).
    static bool isAlive(const GLTexture* texture);

    // [SECTION] Format facts

    // Whether this device has textures of the format.
    static bool isFormatSupported(D3DFORMAT format);
    // Whether the format is one of DXT1 to DXT5.
    static bool isCompressed(D3DFORMAT format);
    // Bytes per texel; for DXTn, bytes per 4x4 block (8 for DXT1, 16 otherwise); 0 for a format
    // this device does not have.
    static UINT bytesPerTexel(D3DFORMAT format);
    // Bytes from one row (of blocks) to the next for a level of that width.
    static UINT pitchFor(D3DFORMAT format, UINT width);
    // Bytes of a whole level of that size.
    static size_t levelSizeFor(D3DFORMAT format, UINT width, UINT height);

    // Decodes DXT1 to DXT5 blocks into A8R8G8B8 texels (0xAARRGGBB, rows top first, `width`
    // texels a row). `blocks` holds levelSizeFor(format, width, height) bytes. DXT2 and DXT4
    // (premultiplied) decode like DXT3 and DXT5.
    static void decodeDXT(D3DFORMAT format, const BYTE* blocks, UINT width, UINT height, DWORD* out);

private:
    GLTexture();
    struct Level {
        UINT width = 0;
        UINT height = 0;
        std::vector<BYTE> data;
        bool locked = false;
        bool readOnly = false;
        RECT lockedRect{};
    };
    bool allocateGL(std::string* error);
    void uploadRows(UINT level, UINT firstRow, UINT rowCount);

    D3DFORMAT m_format = D3DFMT_UNKNOWN;
    DWORD m_usage = 0;
    D3DPOOL m_pool = D3DPOOL_MANAGED;
    std::vector<Level> m_levels;
    unsigned m_name = 0;
    UINT m_glLevels = 0;
};

} // namespace Lanthorn
