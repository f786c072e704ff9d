/*
 * Keeps Direct3D-style 2D, volume and cube textures as a CPU copy in Direct3D's byte layout,
 * paired with an OpenGL texture for the default and managed pools. Creation runs through
 * createAny, which checks the request, lays out the levels and calls allocateGL. A lock hands out
 * a pointer into the CPU copy, and the unlock uploads what was locked unless the lock was
 * read-only, decoding DXTn on the way. Some 2D textures give up their CPU copy; a lock then
 * fetches it from GL and the unlock drops it again. Uploads and read-backs run under a
 * BindingGuard and need a current GL context.
 */
#include "engine/devices/GLTexture.h"

#include "engine/devices/D3DTypes.h"
#include "platform/GLContext.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>
#include <unordered_set>

namespace Lanthorn {

namespace {

// [SECTION] Format table

// How a Direct3D format lives in GL: internal format, upload format and type (which reproduce
// Direct3D's byte layout exactly), the swizzle that makes it sample as Direct3D does, and
// whether it can be drawn into.
struct FormatInfo {
    D3DFORMAT format;
    UINT bytes;  // per texel; per 4x4 block for DXTn
    GLenum internal;
    GLenum glFormat;
    // With GL_BGRA, the type GL_UNSIGNED_INT_8_8_8_8_REV reads each texel as one 32-bit value
    // 0xAARRGGBB. That is also what the DXTn decoder writes, so decoded texels go up without
    // reordering.
    GLenum glType;
    // Where each sampled channel r, g, b, a comes from. L8 is stored in GL's red channel and has
    // {R, R, R, ONE}, so a stored 128 samples as a mid grey with alpha 1; A8 has {ZERO, ZERO,
    // ZERO, R}, black with the stored byte as alpha.
    GLint swizzle[4];
    // createAny refuses D3DUSAGE_RENDERTARGET for a format where this is false.
    bool renderable;
};

// Short names that keep the swizzle columns of the table below readable.
constexpr GLint R = GL_RED, G = GL_GREEN, B = GL_BLUE, A = GL_ALPHA, ONE = GL_ONE, ZERO = GL_ZERO;

// DXTn textures are decoded into 8-bit BGRA texels for GL.
constexpr FormatInfo kFormats[] = {
    {D3DFMT_A8R8G8B8, 4, GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, {R, G, B, A}, true},
    {D3DFMT_X8R8G8B8, 4, GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, {R, G, B, ONE}, true},
    {D3DFMT_A8B8G8R8, 4, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, {R, G, B, A}, true},
    {D3DFMT_X8B8G8R8, 4, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, {R, G, B, ONE}, true},
    {D3DFMT_R5G6B5, 2, GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, {R, G, B, ONE}, true},
    {D3DFMT_X1R5G5B5, 2, GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, {R, G, B, ONE}, true},
    {D3DFMT_A1R5G5B5, 2, GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, {R, G, B, A}, true},
    {D3DFMT_A4R4G4B4, 2, GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, {R, G, B, A}, true},
    {D3DFMT_X4R4G4B4, 2, GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, {R, G, B, ONE}, true},
    {D3DFMT_A2R10G10B10, 4, GL_RGB10_A2, GL_BGRA, GL_UNSIGNED_INT_2_10_10_10_REV, {R, G, B, A}, true},
    {D3DFMT_A8, 1, GL_R8, GL_RED, GL_UNSIGNED_BYTE, {ZERO, ZERO, ZERO, R}, false},
    {D3DFMT_L8, 1, GL_R8, GL_RED, GL_UNSIGNED_BYTE, {R, R, R, ONE}, false},
    {D3DFMT_A8L8, 2, GL_RG8, GL_RG, GL_UNSIGNED_BYTE, {R, R, R, G}, false},
    {D3DFMT_L16, 2, GL_R16, GL_RED, GL_UNSIGNED_SHORT, {R, R, R, ONE}, true},
    {D3DFMT_G16R16, 4, GL_RG16, GL_RG, GL_UNSIGNED_SHORT, {R, G, ONE, ONE}, true},
    {D3DFMT_A16B16G16R16, 8, GL_RGBA16, GL_RGBA, GL_UNSIGNED_SHORT, {R, G, B, A}, true},
    {D3DFMT_R16F, 2, GL_R16F, GL_RED, GL_HALF_FLOAT, {R, ONE, ONE, ONE}, true},
    {D3DFMT_G16R16F, 4, GL_RG16F, GL_RG, GL_HALF_FLOAT, {R, G, ONE, ONE}, true},
    {D3DFMT_A16B16G16R16F, 8, GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, {R, G, B, A}, true},
    {D3DFMT_R32F, 4, GL_R32F, GL_RED, GL_FLOAT, {R, ONE, ONE, ONE}, true},
    {D3DFMT_G32R32F, 8, GL_RG32F, GL_RG, GL_FLOAT, {R, G, ONE, ONE}, true},
    {D3DFMT_A32B32G32R32F, 16, GL_RGBA32F, GL_RGBA, GL_FLOAT, {R, G, B, A}, true},
    {D3DFMT_DXT1, 8, GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, {R, G, B, A}, false},
    {D3DFMT_DXT2, 16, GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, {R, G, B, A}, false},
    {D3DFMT_DXT3, 16, GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, {R, G, B, A}, false},
    {D3DFMT_DXT4, 16, GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, {R, G, B, A}, false},
    {D3DFMT_DXT5, 16, GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, {R, G, B, A}, false},
};

// The largest level 0 a texture may have in bytes (8192 x 8192 at 4 bytes a texel), so that a
// hostile file cannot make the CPU copy take gigabytes.
constexpr size_t kMaxLevelBytes = size_t(256) * 1024 * 1024;

// Null for a format outside the table. createAny turns such formats away, so the methods of a
// finished texture use the result without testing it.
const FormatInfo* findFormat(D3DFORMAT format)
{
    for (const FormatInfo& info : kFormats) {
        if (info.format == format)
            return &info;
    }
    return nullptr;
}

void setError(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
}

// [SECTION] DXTn decoding

DWORD expand565(unsigned value)
{
    // The top bits of each channel are repeated in its low bits, so that the full range is
    // reached: red 31 becomes 248 | 7 = 255 and red 16 becomes 128 | 4 = 132. A plain shift would
    // stop at 248.
    unsigned r = (value >> 11) & 31, g = (value >> 5) & 63, b = value & 31;
    r = (r << 3) | (r >> 2);
    g = (g << 2) | (g >> 4);
    b = (b << 3) | (b >> 2);
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

// The opaque colour whose channels are (a * wa + b * wb) / divisor.
DWORD mixColours(DWORD a, DWORD b, unsigned wa, unsigned wb, unsigned divisor)
{
    DWORD result = 0xFF000000u;
    // Shifts 0, 8 and 16 cover blue, green and red; alpha stays at the 255 set above. Channels of
    // 255 and 0 with weights 2 and 1 over 3 give 510 / 3 = 170.
    for (int shift = 0; shift <= 16; shift += 8) {
        unsigned ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
        result |= DWORD((ca * wa + cb * wb) / divisor) << shift;
    }
    return result;
}

// The 16 colours of a colour block; `threeColourMode` allows DXT1's transparent entry.
void decodeColourBlock(const BYTE* block, bool allowThreeColour, DWORD out[16])
{
    // Both end colours are little-endian 5-6-5 values. Their order as plain numbers chooses the
    // palette, so they must be compared before being expanded.
    unsigned c0 = unsigned(block[0]) | (unsigned(block[1]) << 8);
    unsigned c1 = unsigned(block[2]) | (unsigned(block[3]) << 8);
    DWORD palette[4];
    palette[0] = expand565(c0);
    palette[1] = expand565(c1);
    // Four opaque colours, the middle two at one third and two thirds of the way. DXT1 falls to
    // the other branch when c0 <= c1: one halfway colour and a fully transparent black. The other
    // formats pass false, as their alpha comes from a separate block.
    if (c0 > c1 || !allowThreeColour) {
        palette[2] = mixColours(palette[0], palette[1], 2, 1, 3);
        palette[3] = mixColours(palette[0], palette[1], 1, 2, 3);
    } else {
        palette[2] = mixColours(palette[0], palette[1], 1, 1, 2);
        palette[3] = 0x00000000u;
    }
    for (int i = 0; i < 16; ++i) {
        // One byte per row of four texels, two bits per texel, lowest bits first. Texel 6 is row
        // 1, column 2, so its index is in byte 5 at bits 4 and 5.
        unsigned index = (block[4 + i / 4] >> ((i % 4) * 2)) & 3;
        out[i] = palette[index];
    }
}

void decodeExplicitAlpha(const BYTE* block, DWORD texels[16])
{
    for (int i = 0; i < 16; ++i) {
        // Two texels share a byte, the low nibble first: texel 5 is the high nibble of byte 2.
        // Multiplying by 17 spreads 0..15 over 0..255 exactly (15 * 17 = 255), and only the alpha
        // byte of the decoded colour is replaced.
        unsigned nibble = (block[i / 2] >> ((i % 2) * 4)) & 15;
        texels[i] = (texels[i] & 0x00FFFFFFu) | (DWORD(nibble * 17) << 24);
    }
}

void decodeInterpolatedAlpha(const BYTE* block, DWORD texels[16])
{
    unsigned a0 = block[0], a1 = block[1];
    unsigned alphas[8] = {a0, a1, 0, 0, 0, 0, 0, 0};
    // With a0 > a1 six values are interpolated between the ends: 200 and 60 give 180 for entry 2,
    // (6 * 200 + 60) / 7, and 80 for entry 7. Otherwise only four are, and entries 6 and 7 are
    // fixed at 0 and 255: 50 and 100 give 60, 70, 80 and 90 for entries 2 to 5.
    if (a0 > a1) {
        for (unsigned i = 1; i < 7; ++i)
            alphas[i + 1] = ((7 - i) * a0 + i * a1) / 7;
    } else {
        for (unsigned i = 1; i < 5; ++i)
            alphas[i + 1] = ((5 - i) * a0 + i * a1) / 5;
        alphas[6] = 0;
        alphas[7] = 255;
    }
    // The sixteen 3-bit indices fill 48 bits and straddle byte borders, so the six bytes are first
    // joined into one number, lowest byte first. Texel 5, for example, uses bits 15 to 17, which
    // lie in two bytes.
    unsigned long long bits = 0;
    for (int i = 0; i < 6; ++i)
        bits |= (unsigned long long)block[2 + i] << (8 * i);
    for (int i = 0; i < 16; ++i) {
        unsigned index = unsigned(bits >> (3 * i)) & 7;
        texels[i] = (texels[i] & 0x00FFFFFFu) | (DWORD(alphas[index]) << 24);
    }
}

// Counts the levels down to 1 x 1 by halving the longer edge, rounding down: 8 x 3 goes 8, 4, 2, 1
// and has 4 levels, while an edge of 5 goes 5, 2, 1 and has 3.
UINT mipCount(UINT width, UINT height)
{
    UINT count = 1;
    UINT edge = std::max(width, height);
    while (edge > 1) {
        edge /= 2;
        ++count;
    }
    return count;
}

// GL asks for the current binding under a different constant than the target itself, so the guard
// needs this translation to save the right binding.
GLenum bindingQueryOf(GLenum target)
{
    switch (target) {
    case GL_TEXTURE_3D: return GL_TEXTURE_BINDING_3D;
    case GL_TEXTURE_CUBE_MAP: return GL_TEXTURE_BINDING_CUBE_MAP;
    default: return GL_TEXTURE_BINDING_2D;
    }
}

// Binds a texture to unit 0 and restores what was bound there when it goes out of scope, so
// uploads do not disturb the device's bindings.
class BindingGuard {
public:
    explicit BindingGuard(GLuint name, GLenum target = GL_TEXTURE_2D)
        : m_target(target)
    {
        // The active unit is read before switching to unit 0, and the binding after it, because
        // GL_TEXTURE_BINDING_* reports on the unit active at that moment.
        glGetIntegerv(GL_ACTIVE_TEXTURE, &m_unit);
        glActiveTexture(GL_TEXTURE0);
        glGetIntegerv(bindingQueryOf(target), &m_previous);
        glBindTexture(target, name);
    }
    ~BindingGuard()
    {
        // The order matters: unit 0 is still active here and gets its texture back before the
        // caller's unit is made active again. Guards may nest, and an inner one hands the outer
        // one's texture back to it.
        glBindTexture(m_target, GLuint(m_previous));
        glActiveTexture(GLenum(m_unit));
    }
    BindingGuard(const BindingGuard&) = delete;
    BindingGuard& operator=(const BindingGuard&) = delete;

private:
    GLenum m_target;
    GLint m_unit = GL_TEXTURE0;
    GLint m_previous = 0;
};

constexpr UINT kCubeFaces = 6;

// The addresses of the textures that exist now, added by the constructor and removed by the
// destructor. The set is built on first use, so it is ready even for a texture made during static
// initialisation.
std::unordered_set<const GLTexture*>& liveTextures()
{
    static std::unordered_set<const GLTexture*> textures;
    return textures;
}

// The context is passed back to the function as its first argument and also identifies the
// listener when it is removed.
struct Listener {
    GLTexture::DestroyListener function = nullptr;
    void* context = nullptr;
};

// There is one slot for the whole process, so setting a listener replaces the one before.
Listener& destroyListener()
{
    static Listener listener;
    return listener;
}

// The next smaller mip level of four-byte texels: each texel the rounded mean of the (up to)
// four texels it covers, as a box filter; sizes halve and stop at 1.
std::vector<BYTE> halveTexels(const BYTE* texels, UINT width, UINT height, UINT& outWidth, UINT& outHeight)
{
    // An odd edge loses its last row or column: width 5 gives 2 texels, made from columns 0 to 3.
    // An edge of 1 stays 1, and the clamping below then reads the same row or column twice, which
    // leaves the mean correct.
    outWidth = std::max(1u, width / 2);
    outHeight = std::max(1u, height / 2);
    std::vector<BYTE> out(size_t(outWidth) * outHeight * 4);
    for (UINT y = 0; y < outHeight; ++y) {
        const UINT y0 = std::min(2 * y, height - 1), y1 = std::min(2 * y + 1, height - 1);
        for (UINT x = 0; x < outWidth; ++x) {
            const UINT x0 = std::min(2 * x, width - 1), x1 = std::min(2 * x + 1, width - 1);
            const BYTE* a = texels + (size_t(y0) * width + x0) * 4;
            const BYTE* b = texels + (size_t(y0) * width + x1) * 4;
            const BYTE* c = texels + (size_t(y1) * width + x0) * 4;
            const BYTE* d = texels + (size_t(y1) * width + x1) * 4;
            BYTE* to = &out[(size_t(y) * outWidth + x) * 4];
            // Adding 2 before dividing by 4 rounds to nearest: 10, 11, 11 and 11 sum to 43, and 45
            // / 4 gives 11 where plain division would give 10. The four bytes are averaged alike,
            // so their channel order does not matter.
            for (int i = 0; i < 4; ++i)
                to[i] = BYTE((unsigned(a[i]) + b[i] + c[i] + d[i] + 2) / 4);
        }
    }
    return out;
}

} // namespace

// [SECTION] Lifetime

void GLTexture::setDestroyListener(DestroyListener listener, void* context)
{
    destroyListener() = Listener{listener, context};
}

void GLTexture::removeDestroyListener(void* context)
{
    // Clears the slot only for the context that holds it, so an earlier owner going away does not
    // remove the listener of a later one.
    if (destroyListener().context == context)
        destroyListener() = Listener{};
}

bool GLTexture::isAlive(const GLTexture* texture)
{
    // Only the address is looked up and nothing is read through it, so a pointer to a destroyed
    // texture may be passed; null gives false.
    return texture && liveTextures().count(texture) != 0;
}

GLTexture::GLTexture()
{
    liveTextures().insert(this);
}

// [SECTION] Format facts

bool GLTexture::isFormatSupported(D3DFORMAT format)
{
    return findFormat(format) != nullptr;
}

bool GLTexture::isCompressed(D3DFORMAT format)
{
    return format == D3DFMT_DXT1 || format == D3DFMT_DXT2 || format == D3DFMT_DXT3 || format == D3DFMT_DXT4 ||
           format == D3DFMT_DXT5;
}

UINT GLTexture::bytesPerTexel(D3DFORMAT format)
{
    const FormatInfo* info = findFormat(format);
    return info ? info->bytes : 0;
}

// Bytes from one row to the next, or from one row of 4x4 blocks to the next for DXTn, with no
// padding at the end. A DXT1 level 5 texels wide has 2 blocks to a row and a pitch of 16.
UINT GLTexture::pitchFor(D3DFORMAT format, UINT width)
{
    if (isCompressed(format))
        return ((width + 3) / 4) * bytesPerTexel(format);
    return width * bytesPerTexel(format);
}

size_t GLTexture::levelSizeFor(D3DFORMAT format, UINT width, UINT height)
{
    // A partly filled last row of blocks counts as a whole one: DXT5 at 10 x 6 has 2 rows of 3
    // blocks, 2 * 48 = 96 bytes.
    size_t rows = isCompressed(format) ? (size_t(height) + 3) / 4 : size_t(height);
    return rows * pitchFor(format, width);
}

// Writes width * height texels as 0xAARRGGBB with no padding between rows, so out must have room
// for that many. Formats other than DXTn leave out untouched.
void GLTexture::decodeDXT(D3DFORMAT format, const BYTE* blocks, UINT width, UINT height, DWORD* out)
{
    UINT blockBytes = bytesPerTexel(format);
    if (!isCompressed(format) || blockBytes == 0)
        return;
    UINT blocksWide = (width + 3) / 4;
    UINT blocksHigh = (height + 3) / 4;
    for (UINT by = 0; by < blocksHigh; ++by) {
        for (UINT bx = 0; bx < blocksWide; ++bx) {
            const BYTE* block = blocks + (size_t(by) * blocksWide + bx) * blockBytes;
            DWORD texels[16];
            if (format == D3DFMT_DXT1) {
                decodeColourBlock(block, true, texels);
            } else {
                // Outside DXT1 a block is 8 bytes of alpha followed by 8 bytes of colour. The
                // colour is decoded first because the alpha step only overwrites the top byte of
                // texels already there.
                decodeColourBlock(block + 8, false, texels);
                if (format == D3DFMT_DXT2 || format == D3DFMT_DXT3)
                    decodeExplicitAlpha(block, texels);
                else
                    decodeInterpolatedAlpha(block, texels);
            }
            for (UINT i = 0; i < 16; ++i) {
                UINT x = bx * 4 + i % 4, y = by * 4 + i / 4;
                // Blocks at the right and bottom edge reach past the level, and their surplus
                // texels are dropped. At width 5 the second block supplies only column 4; its
                // columns 5 to 7 do not exist.
                if (x < width && y < height)
                    out[size_t(y) * width + x] = texels[i];
            }
        }
    }
}

// [SECTION] Creation

std::unique_ptr<GLTexture> GLTexture::create(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                             D3DPOOL pool, std::string* error)
{
    return createAny(D3DRTYPE_TEXTURE, width, height, 1, levels, usage, format, pool, error);
}

std::unique_ptr<GLTexture> GLTexture::createVolume(UINT width, UINT height, UINT depth, UINT levels, DWORD usage,
                                                   D3DFORMAT format, D3DPOOL pool, std::string* error)
{
    return createAny(D3DRTYPE_VOLUMETEXTURE, width, height, depth, levels, usage, format, pool, error);
}

std::unique_ptr<GLTexture> GLTexture::createCube(UINT size, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                                 std::string* error)
{
    return createAny(D3DRTYPE_CUBETEXTURE, size, size, 1, levels, usage, format, pool, error);
}

std::unique_ptr<GLTexture> GLTexture::createPicture(UINT width, UINT height, DWORD usage, D3DFORMAT format,
                                                    D3DPOOL pool, const BYTE* texels, std::string* error)
{
    // createAny takes null texels to mean an ordinary zero-filled texture, so a missing picture
    // has to be caught here.
    if (!texels) {
        setError(error, "a picture needs its texels");
        return nullptr;
    }
    return createAny(D3DRTYPE_TEXTURE, width, height, 1, 1, usage, format, pool, error, texels);
}

namespace {

// A size limit set by setMaxSizeForTests; 0 means none is set and getMaxSize answers kMaxSize.
UINT& fakeMaxSize()
{
    static UINT size = 0;
    return size;
}

int& textureFailures()
{
    static int count = 0;
    return count;
}

} // namespace

UINT GLTexture::getMaxSize()
{
    return fakeMaxSize() ? fakeMaxSize() : kMaxSize;
}

void GLTexture::setMaxSizeForTests(UINT size)
{
    // The limit can only be lowered, never raised above kMaxSize, and passing 0 takes it away
    // again. createAny applies it to 2D and cube textures, while volumes keep kMaxVolumeSize.
    fakeMaxSize() = std::min(size, kMaxSize);
}

// Makes the next `count` creations fail as if refused, and a negative count counts as 0. A request
// with an unsupported format is turned away earlier and does not use one up.
void GLTexture::failNextCreations(int count)
{
    textureFailures() = std::max(count, 0);
}

// The common path of the public creators. It checks the request before building anything, then
// sets up the levels and, for pools that GL holds, the GL texture. On failure it returns null with
// the reason in `error`, if one was given.
std::unique_ptr<GLTexture> GLTexture::createAny(D3DRESOURCETYPE type, UINT width, UINT height, UINT depth,
                                                UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                                std::string* error, const BYTE* picture)
{
    const FormatInfo* info = findFormat(format);
    if (!info) {
        setError(error, "texture format " + std::to_string(unsigned(format)) + " is not supported");
        return nullptr;
    }
    if (textureFailures() > 0) {
        --textureFailures();
        setError(error, "texture creation refused (simulated)");
        return nullptr;
    }
    const UINT maxEdge = type == D3DRTYPE_VOLUMETEXTURE ? kMaxVolumeSize : getMaxSize();
    const size_t copies = type == D3DRTYPE_CUBETEXTURE ? kCubeFaces : 1;
    // The tests run in this order for a reason: zero sizes go first because depth is divided by,
    // and the edges are bounded before sizes are multiplied. Dividing the limit avoids an
    // overflowing product. A cube has 268435456 / 6 = 44739242 bytes for each face, so at 4 bytes
    // a texel an edge of 2048 (16777216 bytes) fits and one of 4096 (67108864 bytes) does not.
    if (width == 0 || height == 0 || depth == 0 || width > maxEdge || height > maxEdge || depth > maxEdge ||
        levelSizeFor(format, width, height) > kMaxLevelBytes / depth / copies) {
        const std::string slices = type == D3DRTYPE_VOLUMETEXTURE ? " x " + std::to_string(depth) : "";
        setError(error, "texture size " + std::to_string(width) + " x " + std::to_string(height) + slices +
                            " is not allowed");
        return nullptr;
    }
    if ((usage & D3DUSAGE_RENDERTARGET) && type == D3DRTYPE_VOLUMETEXTURE) {
        setError(error, "volume textures cannot be render targets");
        return nullptr;
    }
    if ((usage & D3DUSAGE_RENDERTARGET) && (!info->renderable || pool != D3DPOOL_DEFAULT)) {
        setError(error, "a render target needs a drawable format in the default pool");
        return nullptr;
    }
    if (pool > D3DPOOL_SCRATCH) {
        setError(error, "unknown pool " + std::to_string(unsigned(pool)));
        return nullptr;
    }
    std::unique_ptr<GLTexture> texture(new GLTexture());
    texture->m_type = type;
    texture->m_format = format;
    texture->m_usage = usage;
    texture->m_pool = pool;
    UINT fullChain = mipCount(std::max(width, depth), height);
    bool autoMips = (usage & D3DUSAGE_AUTOGENMIPMAP) != 0;
    // Zero levels asks for the full chain and a larger number is cut to it: 256 x 64 has 9, so
    // both 0 and 20 give 9 and 3 stays 3. With automatic mipmaps only level 0 is kept for the
    // caller, whatever `levels` says, while GL gets all 9.
    UINT count = autoMips ? 1 : (levels == 0 ? fullChain : std::min(levels, fullChain));
    texture->m_levelCount = count;
    // Cube faces follow one another, each with its whole chain: with 4 levels, face 2 level 1 is
    // entry 2 * 4 + 1 = 9. findLevel and getFaceLevelData rely on this layout, and for 2D and
    // volume textures the index is simply the level.
    texture->m_levels.resize(copies * count);
    texture->m_glLevels = autoMips ? fullChain : count;
    // Textures in the other pools exist only in CPU memory: their GL name stays 0, which the
    // upload and read-back methods test for before doing anything.
    const bool hasGL = pool == D3DPOOL_DEFAULT || pool == D3DPOOL_MANAGED;
    // A picture that GL holds needs no CPU copy (see releaseCpuCopy); it is not even made.
    texture->m_cpuReleased = picture && hasGL && !(usage & D3DUSAGE_RENDERTARGET) && texture->isByteRgba();
    for (size_t copy = 0; copy < copies; ++copy) {
        for (UINT i = 0; i < count; ++i) {
            Level& level = texture->m_levels[copy * count + i];
            // Edges halve separately and stop at 1: 10 x 3 gives 5 x 1, 2 x 1 and 1 x 1.
            level.width = std::max(1u, width >> i);
            level.height = std::max(1u, height >> i);
            level.depth = type == D3DRTYPE_VOLUMETEXTURE ? std::max(1u, depth >> i) : 1u;
            const size_t bytes = levelSizeFor(format, level.width, level.height) * level.depth;
            if (picture && !texture->m_cpuReleased)
                level.data.assign(picture, picture + bytes);
            else if (!picture)
                level.data.assign(bytes, 0);
        }
    }
    // If GL refuses, the half-made texture is destroyed on return, and its destructor deletes the
    // GL name and calls the destroy listener.
    if (hasGL) {
        if (!texture->allocateGL(error, picture))
            return nullptr;
    }
    return texture;
}

unsigned GLTexture::getGLTarget() const
{
    switch (m_type) {
    case D3DRTYPE_VOLUMETEXTURE: return GL_TEXTURE_3D;
    case D3DRTYPE_CUBETEXTURE: return GL_TEXTURE_CUBE_MAP;
    default: return GL_TEXTURE_2D;
    }
}

// Reserves storage for one GL level without filling it. The texture must already be bound to its
// target.
void GLTexture::allocateGLLevel(UINT glLevel)
{
    const FormatInfo* info = findFormat(m_format);
    // Sizes are derived from level 0 because with automatic mipmaps GL has levels for which
    // m_levels holds no entry.
    GLsizei w = GLsizei(std::max(1u, m_levels[0].width >> glLevel));
    GLsizei h = GLsizei(std::max(1u, m_levels[0].height >> glLevel));
    switch (m_type) {
    case D3DRTYPE_VOLUMETEXTURE: {
        GLsizei d = GLsizei(std::max(1u, m_levels[0].depth >> glLevel));
        glTexImage3D(GL_TEXTURE_3D, GLint(glLevel), GLint(info->internal), w, h, d, 0, info->glFormat, info->glType,
                     nullptr);
        break;
    }
    case D3DRTYPE_CUBETEXTURE:
        for (UINT face = 0; face < kCubeFaces; ++face)
            glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, GLint(glLevel), GLint(info->internal), w, h, 0,
                         info->glFormat, info->glType, nullptr);
        break;
    default:
        glTexImage2D(GL_TEXTURE_2D, GLint(glLevel), GLint(info->internal), w, h, 0, info->glFormat, info->glType,
                     nullptr);
        break;
    }
}

// Makes the GL texture, reserves its levels, sets the sampling state and fills it with the picture
// or the zeroed CPU copy. m_levels, m_levelCount and m_glLevels must be set before the call.
bool GLTexture::allocateGL(std::string* error, const BYTE* picture)
{
    const FormatInfo* info = findFormat(m_format);
    const GLenum target = getGLTarget();
    GLint maxSize = 0;
    glGetIntegerv(m_type == D3DRTYPE_VOLUMETEXTURE  ? GL_MAX_3D_TEXTURE_SIZE
                  : m_type == D3DRTYPE_CUBETEXTURE ? GL_MAX_CUBE_MAP_TEXTURE_SIZE
                                                   : GL_MAX_TEXTURE_SIZE,
                  &maxSize);
    const UINT largest = std::max({m_levels[0].width, m_levels[0].height, m_levels[0].depth});
    if (maxSize > 0 && largest > UINT(maxSize)) {
        setError(error, "texture larger than the GL limit of " + std::to_string(maxSize));
        return false;
    }
    // Errors left by earlier GL calls are cleared, so that the check after the allocation reports
    // only what happened in between.
    while (glGetError() != GL_NO_ERROR) {
    }
    glGenTextures(1, &m_name);
    BindingGuard guard(m_name, target);
    // Rows are tightly packed, whereas GL by default expects each to start on a multiple of 4
    // bytes: an R5G6B5 row of 3 texels is 6 bytes, and GL would step 8.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_IMAGE_HEIGHT, 0);
    for (UINT i = 0; i < m_glLevels; ++i)
        allocateGLLevel(i);
    glTexParameteri(target, GL_TEXTURE_BASE_LEVEL, 0);
    // GL treats a mipmapped texture as complete only if it has the levels up to this limit. The
    // default limit expects the chain down to 1 x 1, so a shorter chain would not sample properly
    // without this line.
    glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, GLint(m_glLevels - 1));
    glTexParameteriv(target, GL_TEXTURE_SWIZZLE_RGBA, info->swizzle);
    // The default minifying filter needs mipmaps, so a texture with a single level is given
    // GL_LINEAR.
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, m_glLevels > 1 ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    if (glGetError() != GL_NO_ERROR) {
        setError(error, "OpenGL refused the texture");
        return false;
    }
    if (picture) {
        // A picture's one level goes to GL straight from its texels.
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GLsizei(m_levels[0].width), GLsizei(m_levels[0].height),
                        info->glFormat, info->glType, picture);
        if (m_glLevels > m_levelCount)
            uploadMipChain(picture);
        return true;
    }
    // Every level starts as zeros, as the CPU copy does.
    for (UINT i = 0; i < m_levelCount; ++i) {
        if (m_type == D3DRTYPE_VOLUMETEXTURE) {
            uploadVolumeLevel(i);
        } else if (m_type == D3DRTYPE_CUBETEXTURE) {
            for (UINT face = 0; face < kCubeFaces; ++face)
                uploadFaceRows(face, i, 0, m_levels[i].height);
        } else {
            uploadRows(i, 0, m_levels[i].height);
        }
    }
    // The texture is still bound here, because the guards inside the upload methods restored the
    // binding made by this method's own guard.
    if (m_glLevels > m_levelCount)
        glGenerateMipmap(target);
    return true;
}

// A picture's smaller levels. Four-byte texels are halved here: a software renderer builds
// GL's own mipmap generation from draws whose shaders it compiles first, which costs the first
// frames far more than the halving does. Other formats keep GL's generation.
void GLTexture::uploadMipChain(const BYTE* picture)
{
    const FormatInfo* info = findFormat(m_format);
    // The halving below assumes four bytes to a texel, one for each channel, so other formats take
    // GL's route. The caller keeps the texture bound and the unpack alignment at 1.
    if (!isByteRgba() || !info) {
        glGenerateMipmap(getGLTarget());
        return;
    }
    std::vector<BYTE> level;
    const BYTE* texels = picture;
    UINT width = m_levels[0].width, height = m_levels[0].height;
    for (UINT glLevel = 1; glLevel < m_glLevels; ++glLevel) {
        UINT nextWidth = 0, nextHeight = 0;
        // Each level is made from the one before it. halveTexels fills a new vector before the
        // assignment replaces the old one, so `texels` may point into `level` during the call;
        // afterwards it has to be set again.
        level = halveTexels(texels, width, height, nextWidth, nextHeight);
        glTexSubImage2D(GL_TEXTURE_2D, GLint(glLevel), 0, 0, GLsizei(nextWidth), GLsizei(nextHeight), info->glFormat,
                        info->glType, level.data());
        texels = level.data();
        width = nextWidth;
        height = nextHeight;
    }
}

GLTexture::~GLTexture()
{
    // The listener runs first, while the texture is still registered as alive and its members are
    // intact. It is called through a copy, so it may change or clear the slot itself.
    Listener listener = destroyListener();
    if (listener.function)
        listener.function(listener.context, this);
    liveTextures().erase(this);
    // Without a current context there is nothing to delete through, so the call is skipped.
    if (m_name != 0 && Platform::GLContext::anyCurrent())
        glDeleteTextures(1, &m_name);
}

// [SECTION] Levels

HRESULT GLTexture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) const
{
    // Sizes come from the first face of a cube, which is enough as the faces are alike.
    if (level >= m_levelCount || !desc)
        return D3DERR_INVALIDCALL;
    desc->Format = m_format;
    desc->Usage = m_usage;
    desc->Pool = m_pool;
    desc->Width = m_levels[level].width;
    desc->Height = m_levels[level].height;
    return D3D_OK;
}

UINT GLTexture::getWidth(UINT level) const
{
    return level < m_levelCount ? m_levels[level].width : 0;
}

UINT GLTexture::getHeight(UINT level) const
{
    return level < m_levelCount ? m_levels[level].height : 0;
}

UINT GLTexture::getDepth(UINT level) const
{
    return level < m_levelCount ? m_levels[level].depth : 0;
}

UINT GLTexture::getSlicePitch(UINT level) const
{
    return level < m_levelCount ? UINT(levelSizeFor(m_format, m_levels[level].width, m_levels[level].height)) : 0;
}

UINT GLTexture::getPitch(UINT level) const
{
    return level < m_levelCount ? pitchFor(m_format, m_levels[level].width) : 0;
}

// The CPU copy as it stands, with nothing fetched from GL: empty once the copy has been released,
// and for a render target only as recent as the last read-back. For a cube this is the +X face. A
// level out of range gives a shared empty vector, so the reference stays valid.
const std::vector<BYTE>& GLTexture::getLevelData(UINT level) const
{
    static const std::vector<BYTE> empty;
    return level < m_levelCount ? m_levels[level].data : empty;
}

bool GLTexture::isLocked(UINT level) const
{
    return level < m_levelCount && m_levels[level].locked;
}

// [SECTION] Locking

HRESULT GLTexture::lockLevel(Level& l, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags)
{
    if (!locked || l.locked)
        return D3DERR_INVALIDCALL;
    RECT area = rect ? *rect : RECT{0, 0, LONG(l.width), LONG(l.height)};
    if (area.left < 0 || area.top < 0 || area.right <= area.left || area.bottom <= area.top ||
        area.right > LONG(l.width) || area.bottom > LONG(l.height))
        return D3DERR_INVALIDCALL;
    bool compressed = isCompressed(m_format);
    // DXTn can be addressed only by whole blocks, so the rectangle must start on a multiple of 4.
    // Its far edges may also lie on the edge of the level: at width 10 the right side may be 4, 8
    // or 10.
    if (compressed) {
        if (area.left % 4 != 0 || area.top % 4 != 0)
            return D3DERR_INVALIDCALL;
        if ((area.right % 4 != 0 && area.right != LONG(l.width)) ||
            (area.bottom % 4 != 0 && area.bottom != LONG(l.height)))
            return D3DERR_INVALIDCALL;
    }
    UINT pitch = pitchFor(m_format, l.width);
    size_t row = compressed ? size_t(area.top / 4) : size_t(area.top);
    size_t column = compressed ? size_t(area.left / 4) : size_t(area.left);
    locked->Pitch = int(pitch);
    // Counted in blocks for DXTn, in texels otherwise. For DXT1 at width 16 the pitch is 32, and a
    // rectangle starting at left 8, top 4 begins at 1 * 32 + 2 * 8 = byte 48.
    locked->pBits = l.data.data() + row * pitch + column * bytesPerTexel(m_format);
    l.locked = true;
    l.readOnly = (flags & D3DLOCK_READONLY) != 0;
    // Kept for the unlock, which works out from it which rows to upload.
    l.lockedRect = area;
    return D3D_OK;
}

HRESULT GLTexture::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags)
{
    // The locked test must come before the copy is restored: a second lock that failed later would
    // drop the data which the first lock's pointer still refers to.
    if (m_type != D3DRTYPE_TEXTURE || level >= m_levelCount || !locked || m_levels[level].locked)
        return D3DERR_INVALIDCALL;
    // A released copy has to be fetched before there is memory to point into. A render target
    // still has its copy, but draws change only the GL side, so it is refreshed unless the caller
    // discards the contents.
    if (m_cpuReleased)
        restoreLevelData(level, flags);
    else if (isRenderTarget() && !(flags & D3DLOCK_DISCARD))
        readBack(level);
    const HRESULT result = lockLevel(m_levels[level], locked, rect, flags);
    // A refused rectangle means no unlock will follow, so the copy just restored is dropped here.
    if (FAILED(result) && m_cpuReleased)
        dropLevelData(level);
    return result;
}

HRESULT GLTexture::UnlockRect(UINT level)
{
    if (m_type != D3DRTYPE_TEXTURE || level >= m_levelCount || !m_levels[level].locked)
        return D3DERR_INVALIDCALL;
    Level& l = m_levels[level];
    l.locked = false;
    // A read-only lock uploads nothing. Otherwise full-width rows go up, even when the rectangle
    // was narrower.
    if (!l.readOnly && m_name != 0) {
        UINT first = UINT(l.lockedRect.top);
        UINT count = UINT(l.lockedRect.bottom - l.lockedRect.top);
        uploadRows(level, first, count);
        // Automatic mipmaps exist only in GL, so they are rebuilt whenever level 0 changes.
        if (level == 0 && m_glLevels > m_levelCount)
            GenerateMipSubLevels();
        if (level == 0)
            m_alphaMask.clear(); // read back anew when a hit test asks
    }
    // This comes after the upload, which reads from the copy being dropped.
    if (m_cpuReleased)
        dropLevelData(level);
    return D3D_OK;
}

// Sends full-width rows of one level from the CPU copy to GL. It does nothing for a texture that
// GL does not hold, so callers in createAny's other pools need no test of their own.
void GLTexture::uploadRows(UINT level, UINT firstRow, UINT rowCount)
{
    if (m_name == 0 || level >= m_levelCount || rowCount == 0 || m_type != D3DRTYPE_TEXTURE)
        return;
    const FormatInfo* info = findFormat(m_format);
    Level& l = m_levels[level];
    BindingGuard guard(m_name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    if (isCompressed(m_format)) {
        // Whole rows of blocks: decode the rows of blocks the locked rows touch.
        UINT firstBlockRow = firstRow / 4;
        UINT lastBlockRow = (firstRow + rowCount + 3) / 4;
        UINT texelTop = firstBlockRow * 4;
        // In a DXTn level 6 rows high, locked rows 4 and 5 give block rows 1 up to but not
        // including (4 + 2 + 3) / 4 = 2, so texelTop is 4 and texelRows is min(6, 8) - 4 = 2.
        // Without the minimum the upload would run past the level.
        UINT texelRows = std::min(l.height, lastBlockRow * 4) - texelTop;
        std::vector<DWORD> texels(size_t(l.width) * texelRows);
        decodeDXT(m_format, l.data.data() + size_t(firstBlockRow) * getPitch(level), l.width, texelRows,
                  texels.data());
        glTexSubImage2D(GL_TEXTURE_2D, GLint(level), 0, GLint(texelTop), GLsizei(l.width), GLsizei(texelRows),
                        info->glFormat, info->glType, texels.data());
        return;
    }
    glTexSubImage2D(GL_TEXTURE_2D, GLint(level), 0, GLint(firstRow), GLsizei(l.width), GLsizei(rowCount),
                    info->glFormat, info->glType, l.data.data() + size_t(firstRow) * getPitch(level));
}

// Rebuilds GL's smaller levels from its level 0 and leaves the CPU copies of those levels as they
// were. It has no effect without a GL texture or with a single level.
void GLTexture::GenerateMipSubLevels()
{
    if (m_name == 0 || m_glLevels <= 1)
        return;
    BindingGuard guard(m_name, getGLTarget());
    glGenerateMipmap(getGLTarget());
}

bool GLTexture::readBack(UINT level)
{
    // DXTn textures cannot be read back, because GL holds their decoded texels and not the
    // original blocks.
    if (level >= m_levelCount || m_name == 0 || isCompressed(m_format) || m_type != D3DRTYPE_TEXTURE)
        return false;
    const FormatInfo* info = findFormat(m_format);
    BindingGuard guard(m_name);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    // GL writes the whole level, so the vector must already have its full size; restoreLevelData
    // sees to that for a released copy.
    glGetTexImage(GL_TEXTURE_2D, GLint(level), info->glFormat, info->glType, m_levels[level].data.data());
    return true;
}

// Copies level 0 of a render target into a system-memory texture. Format and size must match
// because the bytes are taken over without conversion or scaling, and a locked destination is
// refused since the caller holds a pointer into it.
HRESULT GLTexture::copyTargetTo(GLTexture& destination)
{
    if (m_type != D3DRTYPE_TEXTURE || !isRenderTarget() || m_name == 0 || &destination == this ||
        destination.m_type != D3DRTYPE_TEXTURE || destination.m_format != m_format ||
        destination.m_pool != D3DPOOL_SYSTEMMEM || destination.m_levelCount == 0 ||
        destination.m_levels[0].width != m_levels[0].width || destination.m_levels[0].height != m_levels[0].height ||
        destination.m_levels[0].locked)
        return D3DERR_INVALIDCALL;
    const FormatInfo* info = findFormat(m_format);
    Level& to = destination.m_levels[0];
    to.data.resize(levelSizeFor(m_format, to.width, to.height));
    BindingGuard guard(m_name);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glGetTexImage(GL_TEXTURE_2D, 0, info->glFormat, info->glType, to.data.data());
    return D3D_OK;
}

// [SECTION] CPU copy

bool GLTexture::isByteRgba() const
{
    return m_format == D3DFMT_A8R8G8B8 || m_format == D3DFMT_X8R8G8B8 || m_format == D3DFMT_A8B8G8R8 ||
           m_format == D3DFMT_X8B8G8R8;
}

bool GLTexture::releaseCpuCopy()
{
    if (m_cpuReleased)
        return true;
    if (m_type != D3DRTYPE_TEXTURE || m_name == 0 || isRenderTarget() || !isByteRgba())
        return false;
    // Every level is checked before one is dropped, since a locked level's memory is still in the
    // caller's hands. A refusal therefore leaves the texture unchanged.
    for (const Level& level : m_levels)
        if (level.locked)
            return false;
    m_cpuReleased = true;
    for (UINT level = 0; level < m_levelCount; ++level)
        dropLevelData(level);
    return true;
}

void GLTexture::dropLevelData(UINT level)
{
    // Swapping with a temporary gives the memory back; clear() would keep the capacity.
    std::vector<BYTE>().swap(m_levels[level].data);
}

void GLTexture::restoreLevelData(UINT level, DWORD flags)
{
    Level& l = m_levels[level];
    // A dropped vector is empty, so this fills it with zeros. They remain when the caller discards
    // the contents; otherwise the read-back overwrites them.
    l.data.resize(levelSizeFor(m_format, l.width, l.height));
    if (!(flags & D3DLOCK_DISCARD))
        readBack(level);
}

// Gives the alpha of one texel of level 0. It returns false and leaves `alpha` alone for other
// formats and types, for a position outside the level, and while the level is locked.
bool GLTexture::readAlpha(UINT x, UINT y, BYTE& alpha)
{
    if (m_type != D3DRTYPE_TEXTURE || m_levels.empty() || !isByteRgba())
        return false;
    const Level& l = m_levels[0];
    if (x >= l.width || y >= l.height || l.locked)
        return false;
    // The fourth byte of these formats has no meaning and they sample as opaque, so the answer
    // does not depend on the data.
    if (m_format == D3DFMT_X8R8G8B8 || m_format == D3DFMT_X8B8G8R8) {
        alpha = 255;
        return true;
    }
    const size_t texel = size_t(y) * l.width + x;
    if (!m_cpuReleased) {
        alpha = l.data[texel * 4 + 3];
        return true;
    }
    // The first question after a release reads the level back once and keeps only its alpha, a
    // quarter of the size: 65536 bytes instead of 262144 for 256 x 256. Later questions use the
    // mask until UnlockRect clears it.
    if (m_alphaMask.empty()) {
        restoreLevelData(0, 0);
        m_alphaMask.resize(size_t(l.width) * l.height);
        for (size_t i = 0; i < m_alphaMask.size(); ++i)
            m_alphaMask[i] = l.data[i * 4 + 3];
        dropLevelData(0);
    }
    alpha = m_alphaMask[texel];
    return true;
}

// [SECTION] Volume textures

HRESULT GLTexture::LockBox(UINT level, D3DLOCKED_BOX* locked, const D3DBOX* box, DWORD flags)
{
    if (m_type != D3DRTYPE_VOLUMETEXTURE || level >= m_levelCount || !locked)
        return D3DERR_INVALIDCALL;
    Level& l = m_levels[level];
    D3DBOX area = box ? *box : D3DBOX{0, 0, l.width, l.height, 0, l.depth};
    // Only the slices and the near edges are checked here; the far edges and block alignment are
    // left to lockLevel. Right and Bottom are capped below so that a huge unsigned value does not
    // turn negative as a LONG.
    if (area.Front >= area.Back || area.Back > l.depth || area.Left > l.width || area.Top > l.height)
        return D3DERR_INVALIDCALL;
    // Rows and columns are checked as a rectangle of the slice.
    RECT rect{LONG(area.Left), LONG(area.Top), LONG(std::min<UINT>(area.Right, 0x7FFFFFFF)),
              LONG(std::min<UINT>(area.Bottom, 0x7FFFFFFF))};
    D3DLOCKED_RECT inSlice{};
    HRESULT result = lockLevel(l, &inSlice, &rect, flags);
    if (FAILED(result))
        return result;
    const size_t slicePitch = levelSizeFor(m_format, l.width, l.height);
    locked->RowPitch = inSlice.Pitch;
    locked->SlicePitch = int(slicePitch);
    // lockLevel points into the first slice, and the slices follow each other without gaps. At 8 x
    // 8 with 4 bytes a texel a slice is 256 bytes, so Front 3 moves the pointer on by 768.
    locked->pBits = static_cast<BYTE*>(inSlice.pBits) + size_t(area.Front) * slicePitch;
    return D3D_OK;
}

HRESULT GLTexture::UnlockBox(UINT level)
{
    if (m_type != D3DRTYPE_VOLUMETEXTURE || level >= m_levelCount || !m_levels[level].locked)
        return D3DERR_INVALIDCALL;
    Level& l = m_levels[level];
    l.locked = false;
    if (!l.readOnly && m_name != 0) {
        // The whole level is uploaded, however small the locked box was.
        uploadVolumeLevel(level);
        if (level == 0 && m_glLevels > m_levelCount)
            GenerateMipSubLevels();
    }
    return D3D_OK;
}

void GLTexture::uploadVolumeLevel(UINT level)
{
    if (m_name == 0 || level >= m_levelCount || m_type != D3DRTYPE_VOLUMETEXTURE)
        return;
    const FormatInfo* info = findFormat(m_format);
    const Level& l = m_levels[level];
    BindingGuard guard(m_name, GL_TEXTURE_3D);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_IMAGE_HEIGHT, 0);
    if (isCompressed(m_format)) {
        // Each slice is decoded on its own; GL takes the decoded slices one after the other.
        const size_t slicePitch = levelSizeFor(m_format, l.width, l.height);
        const size_t sliceTexels = size_t(l.width) * l.height;
        // Holds the decoded slices of the whole level at once, since a single call uploads them
        // all.
        std::vector<DWORD> texels(sliceTexels * l.depth);
        for (UINT z = 0; z < l.depth; ++z)
            decodeDXT(m_format, l.data.data() + z * slicePitch, l.width, l.height, texels.data() + z * sliceTexels);
        glTexSubImage3D(GL_TEXTURE_3D, GLint(level), 0, 0, 0, GLsizei(l.width), GLsizei(l.height), GLsizei(l.depth),
                        info->glFormat, info->glType, texels.data());
        return;
    }
    glTexSubImage3D(GL_TEXTURE_3D, GLint(level), 0, 0, 0, GLsizei(l.width), GLsizei(l.height), GLsizei(l.depth),
                    info->glFormat, info->glType, l.data.data());
}

// [SECTION] Cube textures

GLTexture::Level* GLTexture::findLevel(UINT face, UINT level)
{
    const UINT faces = m_type == D3DRTYPE_CUBETEXTURE ? kCubeFaces : 1;
    if (face >= faces || level >= m_levelCount)
        return nullptr;
    return &m_levels[size_t(face) * m_levelCount + level];
}

HRESULT GLTexture::LockRect(D3DCUBEMAP_FACES face, UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags)
{
    Level* l = m_type == D3DRTYPE_CUBETEXTURE ? findLevel(face, level) : nullptr;
    if (!l || !locked || l->locked)
        return D3DERR_INVALIDCALL;
    // As for 2D textures, what was drawn into the face is fetched first. No case for a released
    // copy is needed, since releaseCpuCopy refuses cubes and pictures are 2D.
    if (isRenderTarget() && !(flags & D3DLOCK_DISCARD))
        readBack(face, level);
    return lockLevel(*l, locked, rect, flags);
}

bool GLTexture::readBack(D3DCUBEMAP_FACES face, UINT level)
{
    Level* l = m_type == D3DRTYPE_CUBETEXTURE ? findLevel(face, level) : nullptr;
    if (!l || m_name == 0 || isCompressed(m_format))
        return false;
    const FormatInfo* info = findFormat(m_format);
    BindingGuard guard(m_name, GL_TEXTURE_CUBE_MAP);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    // The guard binds the cube as a whole, but a read or an upload has to name one face.
    glGetTexImage(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, GLint(level), info->glFormat, info->glType, l->data.data());
    return true;
}

HRESULT GLTexture::UnlockRect(D3DCUBEMAP_FACES face, UINT level)
{
    Level* l = m_type == D3DRTYPE_CUBETEXTURE ? findLevel(face, level) : nullptr;
    if (!l || !l->locked)
        return D3DERR_INVALIDCALL;
    l->locked = false;
    if (!l->readOnly && m_name != 0) {
        UINT first = UINT(l->lockedRect.top);
        UINT count = UINT(l->lockedRect.bottom - l->lockedRect.top);
        uploadFaceRows(face, level, first, count);
        // The mipmaps are rebuilt for the whole cube, so filling six faces in turn does it six
        // times.
        if (level == 0 && m_glLevels > m_levelCount)
            GenerateMipSubLevels();
    }
    return D3D_OK;
}

const std::vector<BYTE>& GLTexture::getFaceLevelData(D3DCUBEMAP_FACES face, UINT level) const
{
    static const std::vector<BYTE> empty;
    // The same bounds as in findLevel, which is not const and so cannot be called from here.
    if (m_type != D3DRTYPE_CUBETEXTURE || face >= kCubeFaces || level >= m_levelCount)
        return empty;
    return m_levels[size_t(face) * m_levelCount + level].data;
}

// The counterpart of uploadRows for one cube face, with the same rounding to whole rows of blocks:
// in a DXTn face 8 rows high, locked rows 4 to 7 give texelTop 4 and texelRows 4.
void GLTexture::uploadFaceRows(UINT face, UINT level, UINT firstRow, UINT rowCount)
{
    Level* l = findLevel(face, level);
    if (m_name == 0 || !l || rowCount == 0 || m_type != D3DRTYPE_CUBETEXTURE)
        return;
    const FormatInfo* info = findFormat(m_format);
    const GLenum faceTarget = GL_TEXTURE_CUBE_MAP_POSITIVE_X + face;
    BindingGuard guard(m_name, GL_TEXTURE_CUBE_MAP);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    const UINT pitch = pitchFor(m_format, l->width);
    if (isCompressed(m_format)) {
        UINT firstBlockRow = firstRow / 4;
        UINT lastBlockRow = (firstRow + rowCount + 3) / 4;
        UINT texelTop = firstBlockRow * 4;
        UINT texelRows = std::min(l->height, lastBlockRow * 4) - texelTop;
        std::vector<DWORD> texels(size_t(l->width) * texelRows);
        decodeDXT(m_format, l->data.data() + size_t(firstBlockRow) * pitch, l->width, texelRows, texels.data());
        glTexSubImage2D(faceTarget, GLint(level), 0, GLint(texelTop), GLsizei(l->width), GLsizei(texelRows),
                        info->glFormat, info->glType, texels.data());
        return;
    }
    glTexSubImage2D(faceTarget, GLint(level), 0, GLint(firstRow), GLsizei(l->width), GLsizei(rowCount),
                    info->glFormat, info->glType, l->data.data() + size_t(firstRow) * pitch);
}

} // namespace Lanthorn
