#pragma once
// Textures: named, reference-counted engine objects that own one device texture.
//
// A `Texture2D` remembers how it was made (a file, a texture-list definition, a part of
// another texture or an empty creation) so that it can give up its pixels to save memory
// (suspend), rebuild them the moment it is used again (resume), and rebuild itself after the
// device was lost and reset. It also carries a rectangle of use: textures cut from an atlas
// share their parent's device texture and differ only in this rectangle. Sprites, fonts,
// animations, the GUI and the card table draw with them; the texture manager
// (TextureManager.h) registers them by name. Pixel access is in TexturePixels.cpp, the
// texture-list loaders (`loadFromXML`, `loadPart`) in TextureList.cpp. Volume and cube
// textures, the other two kinds of `BaseTexture`, are in Texture3D.h and TextureCube.h; the
// device textures of all three kinds (`DeviceBaseTexture` and its classes) are declared here.

#include "engine/core/NamedObject.h"
#include "engine/core/Signals.h"
#include "engine/core/XMLNode.h"
#include "engine/devices/GLTexture.h"
#include "engine/graphics/D3DFormat.h"
#include "engine/graphics/ImageFile.h"
#include "platform/D3DXVector.h"
#include "platform/WinTypes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// D3DX's "take it from the file" value and its filter numbers (Direct3D's own values, the
// pools and usage and lock flags, come with the device's textures).
constexpr DWORD D3DX_DEFAULT = 0xFFFFFFFFu;
constexpr DWORD D3DX_FILTER_NONE = 1;

namespace Lanthorn {

// [SECTION] Device textures

// One device texture (a GLTexture: GL texture and CPU copy in the Direct3D byte layout) with
// a reference count, as Direct3D textures have: a texture's clones and the atlas parts cut
// from it share it, and the last Release deletes it. The base of the three kinds below; every
// texture object owns or shares one of its kind.
class DeviceBaseTexture {
public:
    virtual ~DeviceBaseTexture();
    DeviceBaseTexture(const DeviceBaseTexture&) = delete;
    DeviceBaseTexture& operator=(const DeviceBaseTexture&) = delete;

    void AddRef() { ++m_refCount; }
    // Drops one reference and deletes the texture with the last; returns what is left.
    unsigned Release();

    // The kind: D3DRTYPE_TEXTURE, D3DRTYPE_VOLUMETEXTURE or D3DRTYPE_CUBETEXTURE.
    D3DRESOURCETYPE GetType() const { return m_texture->getType(); }
    D3DFORMAT getFormat() const { return m_texture->getFormat(); }
    // Mip levels (of each face, for cubes).
    UINT GetLevelCount() const { return m_texture->GetLevelCount(); }
    // The device texture, for binding it to draw.
    GLTexture* getGLTexture() const { return m_texture.get(); }

protected:
    DeviceBaseTexture() = default;

    unsigned m_refCount = 1;
    std::unique_ptr<GLTexture> m_texture;
};

// A 2D device texture. Every Texture2D owns or shares one.
class DeviceTexture2D : public DeviceBaseTexture {
public:
    // A texture of that size and format, its pixels all 0; null (with a log line) when the
    // device refuses it: unknown format, empty size, an edge above MAX_IMAGE_EDGE, or no GL
    // context for the DEFAULT and MANAGED pools.
    static DeviceTexture2D* create(unsigned width, unsigned height, unsigned levels, DWORD usage,
                                   D3DFORMAT format, D3DPOOL pool);
    // A picture of one level made from texels in the format's layout (see
    // GLTexture::createPicture: drawn-only pictures keep no CPU copy); null as for `create`.
    static DeviceTexture2D* createPicture(unsigned width, unsigned height, DWORD usage, D3DFORMAT format,
                                          D3DPOOL pool, const std::uint8_t* texels);

    // Locks a rectangle of a level (null: the whole level); see GLTexture::LockRect. Only the
    // locked rectangle is written back on unlock: nothing else is discarded.
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags);
    // Ends the lock and uploads what was written.
    HRESULT UnlockRect(UINT level);

    unsigned getWidth() const { return m_texture->getWidth(0); }
    unsigned getHeight() const { return m_texture->getHeight(0); }

private:
    DeviceTexture2D() = default;
    // Wraps what `make` creates (it fills the reason of a refusal, which is logged); null for
    // an empty size, an edge above MAX_IMAGE_EDGE or a refusal.
    static DeviceTexture2D* adopt(unsigned width, unsigned height, D3DFORMAT format,
                                  const std::function<std::unique_ptr<GLTexture>(std::string&)>& make);
};

// A volume device texture (slices of 2D pictures). Every Texture3D owns or shares one.
class DeviceVolumeTexture : public DeviceBaseTexture {
public:
    // A volume of that size and format, its pixels all 0; null (with a log line) when the
    // device refuses it (see GLTexture::createVolume).
    static DeviceVolumeTexture* create(unsigned width, unsigned height, unsigned depth, unsigned levels, DWORD usage,
                                       D3DFORMAT format, D3DPOOL pool);

    // Locks a box of a level (null: the whole level); see GLTexture::LockBox.
    HRESULT LockBox(UINT level, D3DLOCKED_BOX* locked, const D3DBOX* box, DWORD flags);
    // Ends the lock and uploads the level.
    HRESULT UnlockBox(UINT level);

    unsigned getWidth() const { return m_texture->getWidth(0); }
    unsigned getHeight() const { return m_texture->getHeight(0); }
    unsigned getDepth() const { return m_texture->getDepth(0); }

private:
    DeviceVolumeTexture() = default;
};

// A cube device texture (six square faces). Every TextureCube owns or shares one.
class DeviceCubeTexture : public DeviceBaseTexture {
public:
    // A cube with faces of that size, its pixels all 0; null (with a log line) when the device
    // refuses it (see GLTexture::createCube).
    static DeviceCubeTexture* create(unsigned size, unsigned levels, DWORD usage, D3DFORMAT format, D3DPOOL pool);

    // Locks a rectangle of a level of a face (null: the whole level).
    HRESULT LockRect(D3DCUBEMAP_FACES face, UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags);
    // Ends the lock and uploads what was written.
    HRESULT UnlockRect(D3DCUBEMAP_FACES face, UINT level);

    // The edge of a face.
    unsigned getSize() const { return m_texture->getWidth(0); }

private:
    DeviceCubeTexture() = default;
};

// The smallest power of two at least as large as the value (1 for 0).
unsigned nextPowerOfTwo(unsigned value);

// Bytes a pixel of a format that textures can hold; 0 for any other format.
unsigned bytesPerPixel(D3DFORMAT format);

// The usage a picture read from a file is created with: a picture of one level also gets
// smaller levels, kept by the device and rebuilt whenever level 0 changes, so that it can be
// drawn smaller smoothly (it still reports one level). Render targets and depth buffers, and
// pictures of other level counts, keep the usage as it is.
DWORD pictureUsage(DWORD usage, unsigned levels);

// [SECTION] Records

// How a texture is to be created: the D3DX creation settings and what a load found.
struct TextureCreateParams {
    DWORD MipLevels = 1;
    DWORD Usage = 0;
    D3DFORMAT Format = D3DFMT_UNKNOWN;
    D3DPOOL Pool = D3DPOOL_MANAGED;
    DWORD Filter = D3DX_FILTER_NONE;
    DWORD MipFilter = D3DX_FILTER_NONE;
    DWORD ColorKey = 0;                 // 0xAARRGGBB turned transparent; 0 = none
    void* palette = nullptr;            // always null
    ImageInfo imageInfo;                // filled by loads
    DWORD Width = D3DX_DEFAULT;         // 2D and 3D forms
    DWORD Height = D3DX_DEFAULT;
    DWORD Depth = D3DX_DEFAULT;         // 3D form
    DWORD Size = D3DX_DEFAULT;          // cube form

    // Reads the common keys ("MipLevels", "Usage" child, "Pool", "Filter", "MipFilter",
    // "ColorKey", "Format") after resetting everything but the image information.
    void read(const XMLNode& node);
    // `read`, then "Width" and "Height".
    void read2D(const XMLNode& node);
    // `read`, then "Width", "Height" and "DEpth".
    void read3D(const XMLNode& node);
    // `read`, then "Size".
    void readCube(const XMLNode& node);
};

// The smallest and largest edge a loaded texture may have, each with an on flag.
struct TextureSizeLimits {
    unsigned minimum = 0;
    unsigned maximum = 0xFFFFFFFFu;
    bool useMinimum = true;
    bool useMaximum = true;

    TextureSizeLimits() = default;
    TextureSizeLimits(unsigned minimumEdge, unsigned maximumEdge, bool useMin, bool useMax)
        : minimum(minimumEdge), maximum(maximumEdge), useMinimum(useMin), useMaximum(useMax) {}

    // Resets to 0, 0xFFFFFFFF, on, on, then reads "MIN_SIZE" and "MAX_SIZE" ("edge [on]").
    void read(const XMLNode& node);
    // Shrinks width and height by the process-wide size overrides and these limits and gives
    // the scale factor of each axis (new / old). Only while a size override is on.
    void apply(float& scaleX, float& scaleY, unsigned& width, unsigned& height) const;
};

// [SECTION] BaseTexture

// What every texture shares: suspension, automatic suspension, its source and filter policy.
class BaseTexture : public NamedObject {
public:
    // Source kinds: how the texture was made and is made again.
    enum SourceKind : int { SOURCE_NONE = 0, SOURCE_DEFINITION = 1, SOURCE_PART = 3, SOURCE_EMPTY = 4, SOURCE_FILE = 8 };

    signal1<BaseTexture*> onLost;  // the device loss took the texture's pixels
    signal1<BaseTexture*> onReset; // the texture rebuilt itself after the device reset

    BaseTexture();
    BaseTexture(const BaseTexture& other);
    BaseTexture& operator=(const BaseTexture&) = delete;
    ~BaseTexture() override;

    // Reads "NAME", "AUTO_SUPEND", "CAN_SUPEND" and "AUTO_SUPEND_TIME" and connects to the
    // texture check when automatic suspension is on.
    void load(XMLNode& node) override;

    // A copy sharing the device texture; with `replacement` of the texture's own kind, that
    // texture instead (a replacement of another kind is ignored). The caller owns the copy.
    virtual BaseTexture* clone(DeviceBaseTexture* replacement = nullptr) = 0;
    // The device loss and reset slots (connected for default-pool textures).
    virtual void onLostDevice() {}
    virtual void onResetDevice() {}
    // The device texture of any kind, or null.
    virtual DeviceBaseTexture* getBaseTexture() = 0;
    // The device texture when this is a cube texture, else null.
    virtual DeviceCubeTexture* getCubeTexture() = 0;
    // The device texture when this is a volume texture, else null.
    virtual DeviceVolumeTexture* getVolumeTexture() = 0;
    // The device texture when this is a 2D texture, else null.
    virtual DeviceTexture2D* get2DTexture() = 0;
    virtual void suspendResource() {}
    virtual void resumeResource() {}

    // Gives up the device resource when allowed and not yet suspended.
    void suspend();
    // true: `suspend`; false: rebuilds a suspended texture.
    void setSuspended(const bool& suspended);
    // Turns automatic suspension on or off; a time other than 0xFFFFFFFF becomes its time.
    void setAutoSuspend(bool on, unsigned time = 0xFFFFFFFFu);
    // The texture-check slot: suspends a texture unused for longer than its time.
    void checkAutoSuspend();
    // Reads "FILTER_DEFAULT", "APPLY_FILTER" and "DONT_APPLY_FILTER" into the filter policy.
    void readFilterPolicy(const XMLNode& node);

    bool isSuspended() const { return m_suspended; }
    bool canSuspend() const { return m_canSuspend; }
    void setCanSuspend(bool can) { m_canSuspend = can; }
    bool isAutoSuspend() const { return m_autoSuspend; }
    unsigned getAutoSuspendTime() const { return m_autoSuspendTime; }
    std::uint64_t getLastUse() const { return m_lastUse; }
    void setLastUse(std::uint64_t now) { m_lastUse = now; }
    bool isLoaded() const { return m_loaded; }
    bool isLost() const { return m_lost; }
    int getSourceKind() const { return m_sourceKind; }
    const std::wstring& getSourceFileName() const { return m_sourceFileName; }
    const XMLNode& getDescription() const { return m_description; }
    const std::vector<std::wstring>& getApplyFilterNames() const { return m_applyFilter; }
    const std::vector<std::wstring>& getNoFilterNames() const { return m_noFilter; }
    bool getFilterDefault() const { return m_filterDefault; }

protected:
    // Reads a whole image file through the archive order "DEFAULT"; the file's name becomes
    // the source file name and the texture's name (without the rename signal). False, with a
    // log line naming the file and `what` (the kind of texture), when it cannot be read.
    bool readSourceFile(const std::wstring& fileName, const wchar_t* what, std::vector<std::uint8_t>& bytes);
    // Reads the image file named by a definition's "FILE" child; the file's name becomes the
    // source file name. False, with a log line, without "FILE" or when the file cannot be read.
    bool readDefinitionFile(const XMLNode& node, const wchar_t* what, std::vector<std::uint8_t>& bytes);
    // Connects onLostDevice and onResetDevice to the device interface's signals, once.
    void connectDeviceSignals();
    void disconnectDeviceSignals();
    // Stamps last use with the texture clock.
    void touch();

    bool m_suspended = false;
    bool m_canSuspend = true;
    bool m_autoSuspend = false;
    unsigned m_autoSuspendTime = 5000;
    std::uint64_t m_lastUse = 0; // the texture clock at the last use
    std::wstring m_sourceFileName;
    bool m_loaded = false;
    bool m_resuming = false;
    int m_sourceKind = SOURCE_NONE;
    XMLNode m_description;
    std::vector<std::wstring> m_applyFilter;
    std::vector<std::wstring> m_noFilter;
    bool m_filterDefault = true;
    bool m_lost = false;
};

// [SECTION] Texture2D

// A 2D texture with its rectangle of use, lock state, load scale and opaque-pixel list.
class Texture2D : public BaseTexture {
public:
    Texture2D();
    Texture2D(const Texture2D& other);
    ~Texture2D() override;

    // The rectangle of use; resumes a suspended texture whose size is unknown, stamps use.
    RECT getRect();
    // Width and height of the rectangle of use (resume like getRect, no stamp).
    unsigned getWidth();
    unsigned getHeight();
    // The device texture as the draw calls take it; resumes when needed and stamps use.
    DeviceTexture2D*& getTextureRef();
    // Scale x followed by scale y: the size after a shrinking load over the image's size.
    const float* getScale() const { return m_scale; }
    const TextureCreateParams& getCreateParams() const { return m_params; }
    Texture2D* getParent() const { return m_parent; }
    bool isSizeKnown() const { return m_sizeKnown; }
    // The size of the picture in its file, or of a part's rectangle in its parent's file,
    // before any reduction (0 until a load read it).
    unsigned getSourceWidth() const { return m_sourceWidth; }
    unsigned getSourceHeight() const { return m_sourceHeight; }

    // Sets the largest scale at which the owner draws the picture (clamped to at most 1; 1 is
    // the file's own size). Below 1 the pixels are loaded reduced by that scale, averaging
    // each covered area, and keep the picture's aspect; mip levels are made from them as
    // before. A picture loaded at another scale gives up its pixels and takes its new size and
    // rectangle of use at once; the next use loads the pixels at that size. On a part it sets
    // the parent's scale and cuts the part out of the parent anew.
    void setDrawScale(float scale);
    float getDrawScale() const { return m_drawScale; }
    bool isLocked() const { return m_locked; }
    // Starts decoding the pixels of a picture that has none, at the size it now has, on a
    // worker thread, so that its next use takes them instead of decoding them then. The file
    // is read here; the device texture is still made at that use. A part starts its parent's.
    // Nothing happens for a picture with pixels or not loaded from a file.
    void decodeAhead();

    // Loads an image file through the archive order "DEFAULT". True on success.
    bool loadFromFile(const std::wstring& fileName, const TextureSizeLimits& limits,
                      const TextureCreateParams& params);
    // Creates an empty texture (pixels 0). True on success.
    bool createEmpty(unsigned width, unsigned height, unsigned mipLevels, DWORD usage,
                     D3DFORMAT format, D3DPOOL pool);
    // Releases the device texture and forgets the load (see Texture.cpp).
    void unload(bool disconnect = true);
    // Locks a region of a level (region required). False when not loaded, already locked or
    // without a device texture.
    bool lockRect(UINT level, D3DLOCKED_RECT& out, const RECT* region, DWORD flags);
    // Ends the lock.
    bool unlockRect(UINT level);

    // A texture-list definition ("TEXTUR2D"); TextureList.cpp.
    bool loadFromXML(const XMLNode& node, const TextureSizeLimits& limits);
    // A part ("TEX_PART") of `parent`; TextureList.cpp.
    bool loadPart(const XMLNode& node, Texture2D* parent);

    // [SECTION] Pixel access (TexturePixels.cpp)
    // Reads a pixel of the locked region (x, y relative to it).
    bool getPixel(D3DXCOLOR& out, unsigned x, unsigned y);
    // Writes a pixel of the locked region; the texture can then no longer be suspended.
    bool setPixel(const D3DXCOLOR& colour, unsigned x, unsigned y);
    // Reads one texel of level 0 by locking it (texture unlocked and not suspended).
    bool readPixel(D3DXCOLOR& out, unsigned x, unsigned y);
    // Reads the texel at u, v (0 <= u, v < 1) of the rectangle of use.
    bool readPixelAtUV(D3DXCOLOR& out, float u, float v);
    // Reads the alpha (0 to 1) of one texel of level 0, as `readPixel` does but without a lock
    // where the device texture keeps an alpha mask: what hit tests ask many times a second.
    bool readAlpha(float& alpha, unsigned x, unsigned y);
    // Writes one texel of the rectangle of use by locking it.
    bool writePixel(const D3DXCOLOR& colour, unsigned x, unsigned y);
    // Samples the locked region: mode 0 nearest, 1 bilinear, else bicubic (Catmull-Rom).
    bool samplePixel(D3DXCOLOR& out, float u, float v, int mode);
    // Lists the pixels (y * width + x) whose alpha * 255 is at least `minimumAlpha`.
    void buildOpaquePixelList(short minimumAlpha);
    bool hasOpaquePixelList() const { return m_opaqueValid; }
    const std::vector<unsigned>& getOpaquePixels() const { return m_opaquePixels; }
    // A random entry of the opaque list; 0 when it is empty.
    unsigned getRandomOpaquePixel();
    // A random entry strictly inside the rectangle; 0 when there is none.
    unsigned getRandomOpaquePixelIn(const RECT& rect);
    // Splits a pixel index into x and y (outputs untouched for width 0).
    void pixelIndexToXY(unsigned index, unsigned& x, unsigned& y) const;

    // BaseTexture
    BaseTexture* clone(DeviceBaseTexture* replacement = nullptr) override;
    void onLostDevice() override;
    void onResetDevice() override;
    DeviceBaseTexture* getBaseTexture() override { return getTextureRef(); }
    DeviceCubeTexture* getCubeTexture() override { return nullptr; }
    DeviceVolumeTexture* getVolumeTexture() override { return nullptr; }
    DeviceTexture2D* get2DTexture() override { return getTextureRef(); }
    void suspendResource() override;
    void resumeResource() override;

private:
    // Rebuilds the device texture from the recorded source (resume and reset).
    void rebuildFromSource();
    // Reads the picture's size into the creation parameters, width, height and rectangle of
    // use, shrunk by the limits under a size override; false when the bytes are no picture.
    bool readImageSize(const std::uint8_t* bytes, unsigned size, const TextureSizeLimits& limits);
    // Decodes the bytes and creates the device texture from them; sets loaded and the size.
    bool createFromBytes(const std::uint8_t* bytes, unsigned size);
    // Makes the device texture from decoded pixels at the creation parameters' size and format.
    bool createFromImage(const DecodedImage& image);
    // The default-pool rules after a successful creation.
    void applyPoolRules();
    // Resumes when suspended and the device texture is gone.
    void resumeIfNeeded();
    // Stamps use, and the parent's use too where this part draws with the parent's pixels.
    void noteUse();
    // Turns every pixel with alpha 0 into (0, 0, 0, 0) ("CLEAR_RGB").
    void clearTransparentColour();
    // Drops the pixels and reloads the source suspended: size, rectangle and scale anew, the
    // pixels at the next use.
    void reloadSuspended();

    bool m_sizeKnown = false;
    RECT m_rect{0, 0, 0, 0};
    unsigned m_width = 0;
    unsigned m_height = 0;
    bool m_locked = false;
    D3DLOCKED_RECT m_lockedRect{0, nullptr};
    RECT m_lockedRegion{0, 0, 0, 0};
    unsigned m_lockedWidth = 0;
    unsigned m_lockedHeight = 0;
    DeviceTexture2D* m_texture = nullptr;
    TextureCreateParams m_params;
    Texture2D* m_parent = nullptr;
    std::vector<unsigned> m_opaquePixels;
    bool m_opaqueValid = false;
    float m_scale[2] = {1.0f, 1.0f};
    float m_drawScale = 1.0f;
    unsigned m_sourceWidth = 0;
    unsigned m_sourceHeight = 0;
};

// [SECTION] Pixel formats (TexturePixels.cpp)

// Reads one pixel of a format at `bits` into a colour; false for a format not supported.
bool readPixelValue(D3DFORMAT format, const std::uint8_t* bits, D3DXCOLOR& out);
// Writes a colour as one pixel of a format at `bits`; false for a format not supported.
bool writePixelValue(D3DFORMAT format, std::uint8_t* bits, const D3DXCOLOR& colour);
// [SECTION] Texel pictures (Texture3D.cpp and TextureCube.cpp fill their levels with these)

// A picture of 0xAARRGGBB texels: `depth` slices of `width` x `height`, rows from the top,
// slices one after the other (depth 1 for a 2D picture or a cube face).
struct ArgbPicture {
    unsigned width = 0;
    unsigned height = 0;
    unsigned depth = 1;
    std::vector<std::uint32_t> texels;
};

// The picture at another size, each texel taken from the nearest source texel.
ArgbPicture resizeArgbNearest(const ArgbPicture& source, unsigned width, unsigned height, unsigned depth);
// The next smaller mip level: every edge above 1 halved, each texel the average of the up to
// 2 x 2 x 2 texels it covers.
ArgbPicture halveArgb(const ArgbPicture& source);
// Writes slice `z` of the picture into locked texels of a format (rows `pitch` bytes apart);
// false for a format that pixels cannot be written in.
bool writeArgbSlice(const ArgbPicture& picture, unsigned z, D3DFORMAT format, std::uint8_t* bits, unsigned pitch);

// IEEE half float conversions: writing truncates the mantissa, reading is exact.
std::uint16_t floatToHalf(float value);
float halfToFloat(std::uint16_t half);

} // namespace Lanthorn
