#pragma once
// A texture on the OpenGL device (2D, volume or cube), in a Direct3D format, with a CPU copy of
// every mip level in Direct3D's byte layout.
//
// The texture classes of engine/graphics build on it: they create a `GLTexture` of the format,
// size and mip levels a file or a definition asks for, fill it through `LockRect` and
// `UnlockRect`, and bind it for drawing through `D3DDevice::SetTexture`. The CPU copy keeps
// Direct3D's layout: rows top first (row 0 is the top of the image), pitch = width x bytes per
// texel, an A8R8G8B8 texel is the 32-bit value 0xAARRGGBB, DXTn levels are 4x4 blocks. So pixel
// access works on CPU memory; unlocking uploads the rows that were locked (unless the lock was
// read-only). A render-target texture is drawn into by the GPU: locking it reads it back first.
// A picture that is only drawn (the texture classes' pictures from files) gives its CPU copy
// up: GL holds its texels, a lock reads them back for the time of the lock, and hit tests read
// a small alpha mask instead.
//
// Formats: A8R8G8B8, X8R8G8B8, A8B8G8R8, X8B8G8R8, R5G6B5, X1R5G5B5, A1R5G5B5, A4R4G4B4,
// X4R4G4B4, A2R10G10B10, A8, L8, A8L8, L16, G16R16, A16B16G16R16, R16F, G16R16F,
// A16B16G16R16F, R32F, G32R32F, A32B32G32R32F, and DXT1 to DXT5 (decoded on the CPU into
// 8-bit texels for OpenGL, so they sample the same on every driver). Texels are sampled as
// Direct3D does: X formats read alpha 1, A8 reads (0, 0, 0, a), L8 (l, l, l, 1), A8L8 (l, l, l, a).
//
// Volume textures (GL_TEXTURE_3D) keep each level as its slices one after the other, slice 0
// first (w = 0), each slice in the 2D layout; they are locked by boxes. Cube textures
// (GL_TEXTURE_CUBE_MAP) keep six faces in Direct3D's order +X, -X, +Y, -Y, +Z, -Z, each with
// its own mip chain, and are locked by face and level. A face's row 0 goes to GL as its first
// row: OpenGL's cube map face layout is Direct3D's, so directions sample the same texels.
// A cube texture can be a render target: each face is drawn into through a `GLRenderTarget`
// made for that face (GLRenderTarget::createFace), and what a camera with Direct3D's face up
// vectors draws into a face samples the right way round along its axis (see GLRenderTarget.h).
// Volume textures cannot be render targets.
//
// Render targets are drawn in A8R8G8B8, X8R8G8B8, A8B8G8R8, X8B8G8R8, the 16-bit RGB formats,
// A2R10G10B10, L16 (GL R16, sampled as (l, l, l, 1)), G16R16, A16B16G16R16 and the float
// formats; `readBack` and `LockRect` read them back in the Direct3D layout, rows from the top.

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

// A locked box of a volume texture: bytes from one row to the next and from one slice to the
// next, and the address of its first texel.
struct D3DLOCKED_BOX {
    int RowPitch;
    int SlicePitch;
    void* pBits;
};

// A box of texels in a volume texture: [Left, Right) x [Top, Bottom) x [Front, Back).
struct D3DBOX {
    UINT Left;
    UINT Top;
    UINT Right;
    UINT Bottom;
    UINT Front;
    UINT Back;
};

// The faces of a cube texture, in Direct3D's order and numbers.
enum D3DCUBEMAP_FACES : unsigned {
    D3DCUBEMAP_FACE_POSITIVE_X = 0,
    D3DCUBEMAP_FACE_NEGATIVE_X = 1,
    D3DCUBEMAP_FACE_POSITIVE_Y = 2,
    D3DCUBEMAP_FACE_NEGATIVE_Y = 3,
    D3DCUBEMAP_FACE_POSITIVE_Z = 4,
    D3DCUBEMAP_FACE_NEGATIVE_Z = 5,
};

// Direct3D's resource types of textures.
enum D3DRESOURCETYPE : unsigned {
    D3DRTYPE_TEXTURE = 3,
    D3DRTYPE_VOLUMETEXTURE = 4,
    D3DRTYPE_CUBETEXTURE = 5,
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

// A 2D, volume or cube texture; see the file comment.
class GLTexture {
public:
    ~GLTexture();
    GLTexture(const GLTexture&) = delete;
    GLTexture& operator=(const GLTexture&) = delete;

    // The largest edge a texture may have on any device.
    static constexpr UINT kMaxSize = 16384;
    // The largest edge of a 2D or cube texture on this device: `kMaxSize`, or the smaller
    // limit a test set to play a weaker device.
    static UINT getMaxSize();
    // Plays a device whose largest edge is `size` (1 to kMaxSize); 0 puts `kMaxSize` back.
    static void setMaxSizeForTests(UINT size);
    // Makes the next `count` creations of any texture fail, as a device out of memory would
    // (for tests; 0 stops it).
    static void failNextCreations(int count);

    // Creates a 2D picture: one level (with D3DUSAGE_AUTOGENMIPMAP, GL builds the smaller ones
    // once) whose texels, in the format's layout with rows `pitchFor(format, width)` apart,
    // go to GL at creation. Where `releaseCpuCopy` allows it the texture keeps no CPU copy;
    // otherwise the copy holds the texels. Null as for `create`, and for a null `texels`.
    static std::unique_ptr<GLTexture> createPicture(UINT width, UINT height, DWORD usage, D3DFORMAT format,
                                                    D3DPOOL pool, const BYTE* texels, std::string* error = nullptr);
    // Creates a texture, its texels all 0. `levels` 0 makes the whole chain down to 1 x 1;
    // with D3DUSAGE_AUTOGENMIPMAP the texture reports one level and OpenGL builds the others
    // whenever level 0 changes. DEFAULT and MANAGED textures need a current GL context.
    // Null, with the reason in `error`, for an edge of 0 or above `getMaxSize`, a format this
    // device does not have, a render target in a format that cannot be drawn into
    // (compressed, A8, L8, A8L8) or outside the DEFAULT pool, or when GL refuses.
    static std::unique_ptr<GLTexture> create(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                             D3DPOOL pool, std::string* error = nullptr);

    // The largest edge of a volume texture, and its largest level 0 in bytes.
    static constexpr UINT kMaxVolumeSize = 2048;
    // Creates a volume texture of `depth` slices, its texels all 0; levels, usage and pools as
    // for `create`. Null, with the reason in `error`, for an edge of 0 or above
    // `kMaxVolumeSize`, a level 0 of more than 256 MB, render-target usage, or as `create`.
    static std::unique_ptr<GLTexture> createVolume(UINT width, UINT height, UINT depth, UINT levels, DWORD usage,
                                                   D3DFORMAT format, D3DPOOL pool, std::string* error = nullptr);
    // Creates a cube texture with square faces of `size` texels, all 0; levels, usage and pools
    // as for `create` (a render target's faces are drawn into through GLRenderTarget::createFace).
    // Null, with the reason in `error`, for a size of 0 or above `getMaxSize`, six faces of more
    // than 256 MB, or as `create`.
    static std::unique_ptr<GLTexture> createCube(UINT size, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                                 std::string* error = nullptr);

    // Which kind of texture it is, and the GL target it binds to (GL_TEXTURE_2D,
    // GL_TEXTURE_3D or GL_TEXTURE_CUBE_MAP).
    D3DRESOURCETYPE getType() const { return m_type; }
    unsigned getGLTarget() const;

    // The format, usage flags and pool it was created with.
    D3DFORMAT getFormat() const { return m_format; }
    DWORD getUsage() const { return m_usage; }
    D3DPOOL getPool() const { return m_pool; }
    // Mip levels as Direct3D counts them (1 for AUTOGENMIPMAP textures).
    UINT GetLevelCount() const { return m_levelCount; }
    // Format, usage, pool and size of a level; D3DERR_INVALIDCALL past the last level.
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) const;
    // Edges of a level in texels (0 past the last level).
    UINT getWidth(UINT level = 0) const;
    UINT getHeight(UINT level = 0) const;
    // Slices of a level of a volume texture (1 for the other kinds, 0 past the last level).
    UINT getDepth(UINT level = 0) const;

    // Locks a rectangle of a level of a 2D texture (the whole level when `rect` is null) and
    // tells where its texels are in the CPU copy. D3DERR_INVALIDCALL when the level does not exist, is locked
    // already, or the rectangle is empty, reaches outside the level, or (DXTn) does not start
    // on a 4x4 block. A render target is read back from the GPU first.
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags);
    // Unlocks a level: the locked rows go to the GPU unless the lock was D3DLOCK_READONLY; with
    // AUTOGENMIPMAP, unlocking level 0 rebuilds the smaller levels. D3DERR_INVALIDCALL when the
    // level is not locked.
    HRESULT UnlockRect(UINT level);
    // Whether a level is locked.
    bool isLocked(UINT level) const;

    // Locks a box of a level of a volume texture (the whole level when `box` is null).
    // D3DERR_INVALIDCALL for another kind of texture, a level that does not exist or is locked,
    // or a box that is empty, reaches outside the level or (DXTn) does not start on a block.
    HRESULT LockBox(UINT level, D3DLOCKED_BOX* locked, const D3DBOX* box, DWORD flags);
    // Unlocks a level of a volume texture: unless the lock was read-only the level goes to the
    // GPU (and, with AUTOGENMIPMAP, level 0 rebuilds the smaller ones).
    HRESULT UnlockBox(UINT level);
    // Locks a rectangle of a level of one face of a cube texture, as `LockRect` does for 2D (a
    // render target's face is read back from the GPU first).
    HRESULT LockRect(D3DCUBEMAP_FACES face, UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags);
    // Unlocks a level of one face of a cube texture, as `UnlockRect` does for 2D.
    HRESULT UnlockRect(D3DCUBEMAP_FACES face, UINT level);
    // The CPU copy of a level of one face of a cube texture (empty past the last face or level).
    const std::vector<BYTE>& getFaceLevelData(D3DCUBEMAP_FACES face, UINT level) const;
    // Bytes from one slice of a level of a volume texture to the next.
    UINT getSlicePitch(UINT level) const;
    // Rebuilds the smaller levels from level 0 on the GPU (AUTOGENMIPMAP textures).
    void GenerateMipSubLevels();

    // Refreshes the CPU copy of a level from the GPU (render targets after drawing). False
    // when the level does not exist or the texture has no GL texture or is compressed.
    bool readBack(UINT level = 0);
    // Refreshes the CPU copy of a level of one face of a cube texture from the GPU. False as
    // `readBack`, and for another kind of texture or a face past the sixth.
    bool readBack(D3DCUBEMAP_FACES face, UINT level);
    // Copies level 0 of this 2D render target, as the GPU holds it, into level 0 of the CPU copy
    // of `destination` (Direct3D's GetRenderTargetData), rows from the top. D3DERR_INVALIDCALL
    // unless `destination` is another unlocked 2D texture of the SYSTEMMEM pool with the same
    // format and level-0 size.
    HRESULT copyTargetTo(GLTexture& destination);
    // The CPU copy of a level (Direct3D layout, pitch `getPitch`); empty past the last level
    // and while the copy is released (see releaseCpuCopy).
    const std::vector<BYTE>& getLevelData(UINT level) const;
    // Bytes from one row (of blocks, for DXTn) to the next in a level.
    UINT getPitch(UINT level) const;

    // The GL texture name (0 for SYSTEMMEM and SCRATCH textures).
    unsigned getGLName() const { return m_name; }
    // Whether GL holds more than one level (so a mip filter can be used).
    bool hasMipmaps() const { return m_glLevels > 1; }
    // Whether it can be drawn into (D3DUSAGE_RENDERTARGET).
    bool isRenderTarget() const { return (m_usage & D3DUSAGE_RENDERTARGET) != 0; }

    // [SECTION] CPU copy

    // Gives up the CPU copy of a picture that is only drawn: from then on a lock reads the
    // locked level back from GL first and the copy goes again at unlock (after uploading what
    // was written), so a lock costs a read of the whole level. Only 2D textures of 8-bit RGBA
    // formats (A8R8G8B8, X8R8G8B8, A8B8G8R8, X8B8G8R8) with a GL texture that are no render
    // target and not locked; false (the copy stays) for every other texture.
    bool releaseCpuCopy();
    // Whether every level has its CPU copy (false while released and not locked).
    bool hasCpuCopy() const { return !m_cpuReleased; }
    // The alpha of a texel of level 0 as a byte, for hit tests: from the CPU copy while there
    // is one, else from an alpha mask read back from GL at the first call and kept (a quarter
    // of the copy); 255 for the X formats. False outside level 0, for a locked level 0 and for
    // formats other than the four of `releaseCpuCopy`.
    bool readAlpha(UINT x, UINT y, BYTE& alpha);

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
    // One mip level (of one face, for cubes); a volume level holds `depth` slices.
    struct Level {
        UINT width = 0;
        UINT height = 0;
        UINT depth = 1;
        std::vector<BYTE> data;
        bool locked = false;
        bool readOnly = false;
        RECT lockedRect{};
    };
    static std::unique_ptr<GLTexture> createAny(D3DRESOURCETYPE type, UINT width, UINT height, UINT depth,
                                                UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                                std::string* error, const BYTE* picture = nullptr);
    // Allocates the GL texture; its levels get the CPU copy's texels, or level 0 `picture`.
    bool allocateGL(std::string* error, const BYTE* picture = nullptr);
    // Whether the format's texels are 4 bytes with alpha (or the X byte) last.
    bool isByteRgba() const;
    // Gives the levels' CPU copies up (released mode) or brings level `level` back from GL.
    void dropLevelData(UINT level);
    void restoreLevelData(UINT level, DWORD flags);
    void allocateGLLevel(UINT glLevel);
    void uploadRows(UINT level, UINT firstRow, UINT rowCount);
    // Fills GL's levels after the first from the picture's texels (see the definition).
    void uploadMipChain(const BYTE* picture);
    void uploadFaceRows(UINT face, UINT level, UINT firstRow, UINT rowCount);
    void uploadVolumeLevel(UINT level);
    HRESULT lockLevel(Level& level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags);
    // The entry of a level of a face (face 0 for 2D and volume textures).
    Level* findLevel(UINT face, UINT level);

    D3DRESOURCETYPE m_type = D3DRTYPE_TEXTURE;
    UINT m_levelCount = 0; // levels of each face
    D3DFORMAT m_format = D3DFMT_UNKNOWN;
    DWORD m_usage = 0;
    D3DPOOL m_pool = D3DPOOL_MANAGED;
    std::vector<Level> m_levels;
    unsigned m_name = 0;
    UINT m_glLevels = 0;
    bool m_cpuReleased = false;       // levels hold no CPU copy while unlocked
    std::vector<BYTE> m_alphaMask;    // level 0's alpha, read back for hit tests (released mode)
};

} // namespace Lanthorn
