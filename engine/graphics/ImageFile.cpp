/*
 * Turns picture files held in memory into 32-bit pixels stored as blue, green, red, alpha, and
 * also shrinks such pictures and writes them as PNG. The first bytes of the data pick the path:
 * DDS files are parsed and unpacked here, with the device's decoder for DXT blocks, and the rest
 * goes to stb_image. On both paths the header is read and its sizes are checked before pixel
 * memory is allocated. Volumes and cubes take a stricter route that first checks the whole file is
 * present. Refusals while reading are logged and give false, with the output picture left empty.
 */
#include "engine/graphics/ImageFile.h"

#include "engine/core/Logger.h"
#include "engine/core/Numbers.h"
#include "engine/devices/GLTexture.h"

#include "engine/graphics/StbImageDecoder.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cstring>

// Debian's libstb ships stb_image_write compiled (libstb.so), so this file only includes its
// declarations. Pictures are decoded by our own build of stb_image (StbImageDecoder.h).

namespace Lanthorn {

namespace {

// [SECTION] Little helpers

void refuse(const std::wstring& fileName, const std::wstring& why)
{
    // Only logs: each caller must still return false itself. An empty name marks data that did not
    // come from a named file.
    logDataError(fileName.empty() ? std::wstring(L"(image in memory)") : fileName, 0,
                 L"image refused: " + why);
}

// Checks the size a header claims before anything is allocated for it. It covers one 2D surface;
// volumes and cubes need the further check of their total in ddsVolumeOrCubeInfo.
bool edgesAcceptable(std::uint64_t width, std::uint64_t height, const std::wstring& fileName)
{
    if (width == 0 || height == 0) {
        refuse(fileName, L"empty picture");
        return false;
    }
    if (width > MAX_IMAGE_EDGE || height > MAX_IMAGE_EDGE) {
        refuse(fileName, L"picture of " + std::to_wstring(width) + L" x " + std::to_wstring(height) +
                             L" pixels is larger than " + std::to_wstring(MAX_IMAGE_EDGE) + L" a side");
        return false;
    }
    // The parameters are 64-bit and both edges are already limited at this point, so the product
    // is not cut to 32 bits as it would be with the header's own fields.
    if (width * height * 4 > MAX_DECODED_BYTES) {
        refuse(fileName, L"picture of " + std::to_wstring(width) + L" x " + std::to_wstring(height) +
                             L" pixels would take more than " + std::to_wstring(MAX_DECODED_BYTES >> 20) +
                             L" MiB");
        return false;
    }
    return true;
}

// Writes blue first and alpha last, whatever the byte order of the machine: 0x80FF4020 becomes the
// bytes 20 40 FF 80. The decoders all store through this, and the `at` methods rely on the layout
// when they read a pixel back as one number.
void storePixel(std::uint8_t* out, std::uint32_t argb)
{
    out[0] = std::uint8_t(argb);
    out[1] = std::uint8_t(argb >> 8);
    out[2] = std::uint8_t(argb >> 16);
    out[3] = std::uint8_t(argb >> 24);
}

// [SECTION] DDS header

constexpr std::size_t DDS_HEADER_SIZE = 4 + 124; // magic and header
constexpr std::uint32_t DDSD_PIXELFORMAT_SIZE = 32;
constexpr std::uint32_t DDPF_ALPHAPIXELS = 0x1;
constexpr std::uint32_t DDPF_ALPHA = 0x2;
constexpr std::uint32_t DDPF_FOURCC = 0x4;
constexpr std::uint32_t DDPF_RGB = 0x40;
constexpr std::uint32_t DDPF_LUMINANCE = 0x20000;
constexpr std::uint32_t DDSCAPS2_CUBEMAP = 0x200;
constexpr std::uint32_t DDSCAPS2_VOLUME = 0x200000;

// The header fields the decoders need, as read from the file. Nothing here is checked beyond the
// two size fields, so ddsInfo or ddsVolumeOrCubeInfo must accept it before a decoder uses it.
struct DdsHeader {
    std::uint32_t width = 0, height = 0, depth = 0, mipCount = 0, caps2 = 0;
    std::uint32_t pfFlags = 0, fourCC = 0, bitCount = 0;
    std::uint32_t masks[4] = {0, 0, 0, 0}; // r, g, b, a
};

// Does not look at the magic; callers have already matched it with detectImageFileFormat. Success
// guarantees at least DDS_HEADER_SIZE bytes, which later lets callers subtract that size without
// wrapping below zero.
bool readDdsHeader(const std::uint8_t* data, std::size_t size, DdsHeader& h, const std::wstring& fileName)
{
    if (size < DDS_HEADER_SIZE) {
        refuse(fileName, L"DDS file shorter than its header");
        return false;
    }
    // Offsets below count from after the 4-byte magic. The pixel format block starts at 72, so its
    // flags are at 76 and its four masks run from 88 to 103.
    const std::uint8_t* p = data + 4;
    if (readU32(p) != 124 || readU32(p + 72) != DDSD_PIXELFORMAT_SIZE) {
        refuse(fileName, L"DDS header of the wrong size");
        return false;
    }
    h.height = readU32(p + 8);
    h.width = readU32(p + 12);
    h.depth = readU32(p + 20);
    h.mipCount = readU32(p + 24);
    h.pfFlags = readU32(p + 76);
    h.fourCC = readU32(p + 80);
    h.bitCount = readU32(p + 84);
    for (int i = 0; i < 4; ++i)
        h.masks[i] = readU32(p + 88 + 4 * i);
    h.caps2 = readU32(p + 108);
    return true;
}

// The Direct3D format of a DDS pixel format; UNKNOWN when we do not read it.
D3DFORMAT ddsFormat(const DdsHeader& h)
{
    // A four-character code takes precedence: the bit count and masks are then ignored, and codes
    // other than the five DXT ones are refused.
    if (h.pfFlags & DDPF_FOURCC) {
        switch (h.fourCC) {
        case D3DFMT_DXT1: case D3DFMT_DXT2: case D3DFMT_DXT3: case D3DFMT_DXT4: case D3DFMT_DXT5:
            return D3DFORMAT(h.fourCC);
        default:
            return D3DFMT_UNKNOWN;
        }
    }
    if (!(h.pfFlags & (DDPF_RGB | DDPF_LUMINANCE | DDPF_ALPHA)))
        return D3DFMT_UNKNOWN;
    // Limits a pixel to 1, 2, 3 or 4 whole bytes, which decodeDdsUncompressed needs because it
    // divides the bit count by 8 and gathers the bytes in a 32-bit value.
    if (h.bitCount != 8 && h.bitCount != 16 && h.bitCount != 24 && h.bitCount != 32)
        return D3DFMT_UNKNOWN;
    // An alpha flag with an empty mask counts as no alpha. The result names the layout after
    // decoding, not the packing in the file: a 16-bit 5-6-5 picture without alpha is reported as
    // X8R8G8B8.
    const bool hasAlpha = (h.pfFlags & (DDPF_ALPHAPIXELS | DDPF_ALPHA)) && h.masks[3] != 0;
    return hasAlpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
}

// [SECTION] DDS pixels

// One channel of a packed pixel scaled to 0..255; `fallback` when the mask is empty.
std::uint32_t channel(std::uint32_t value, std::uint32_t mask, std::uint32_t fallback)
{
    if (mask == 0)
        return fallback;
    // Finds the lowest set bit of the mask; the loop ends because the mask is not zero here. For
    // mask 0xF800 the shift is 11 and the maximum 31, so the value 0x8000 gives 16, and 16 x 255 /
    // 31 is 131.
    unsigned shift = 0;
    while (!(mask & (1u << shift)))
        ++shift;
    // A mask may be up to 32 bits wide, and such a value times 255 would overflow 32 bits, hence
    // the 64-bit types. Dividing by the maximum maps a full channel to exactly 255.
    const std::uint64_t max = mask >> shift;
    const std::uint64_t v = (value & mask) >> shift;
    return std::uint32_t(v * 255 / max);
}

// Unpacks level 0 pixel by pixel through the header's masks. The caller must set `image.format`
// first, since it decides here whether alpha is read or forced to 255. Width and height of the
// image are left to the caller.
bool decodeDdsUncompressed(const DdsHeader& h, const std::uint8_t* src, std::size_t available,
                           DecodedImage& image, const std::wstring& fileName)
{
    const std::size_t bytesPerPixel = h.bitCount / 8;
    // Rows are taken as following each other without padding. Bytes beyond this amount, such as
    // smaller mip levels, are ignored.
    const std::size_t needed = std::size_t(h.width) * h.height * bytesPerPixel;
    if (available < needed) {
        refuse(fileName, L"DDS file truncated (pixels missing)");
        return false;
    }
    const bool luminance = (h.pfFlags & DDPF_LUMINANCE) != 0;
    const bool hasAlpha = image.format == D3DFMT_A8R8G8B8;
    image.pixels.resize(std::size_t(h.width) * h.height * 4);
    for (std::size_t i = 0; i < std::size_t(h.width) * h.height; ++i) {
        // Gathers the pixel with its lowest byte first, as DDS stores it: the bytes 34 12 become
        // 0x1234. The masks apply to this number, not to single bytes.
        std::uint32_t v = 0;
        for (std::size_t b = 0; b < bytesPerPixel; ++b)
            v |= std::uint32_t(src[i * bytesPerPixel + b]) << (8 * b);
        std::uint32_t r, g, bl;
        // Luminance files keep their grey value under the first mask, so it is copied to all three
        // colours and the green and blue masks are not consulted.
        if (luminance) {
            r = g = bl = channel(v, h.masks[0], 0);
        } else {
            r = channel(v, h.masks[0], 0);
            g = channel(v, h.masks[1], 0);
            bl = channel(v, h.masks[2], 0);
        }
        const std::uint32_t a = hasAlpha ? channel(v, h.masks[3], 255) : 255;
        storePixel(&image.pixels[i * 4], a << 24 | r << 16 | g << 8 | bl);
    }
    return true;
}

bool decodeDdsCompressed(const DdsHeader& h, D3DFORMAT format, const std::uint8_t* src,
                         std::size_t available, DecodedImage& image, const std::wstring& fileName)
{
    // DXT stores blocks of 4 x 4 pixels and a partly used block still takes its full size. A 5 x 5
    // picture has 2 x 2 blocks: 32 bytes as DXT1, 64 bytes in the other formats.
    const std::size_t blocksX = (std::size_t(h.width) + 3) / 4;
    const std::size_t blocksY = (std::size_t(h.height) + 3) / 4;
    const std::size_t blockSize = format == D3DFMT_DXT1 ? 8 : 16;
    if (available < blocksX * blocksY * blockSize) {
        refuse(fileName, L"DDS file truncated (blocks missing)");
        return false;
    }
    // The block decoder is the device's, so a picture decoded here looks as it does when
    // the device decodes a compressed texture.
    std::vector<DWORD> texels(std::size_t(h.width) * h.height);
    // The decoder is given no length, so the check of `available` above must come first.
    GLTexture::decodeDXT(format, src, h.width, h.height, texels.data());
    image.pixels.resize(texels.size() * 4);
    for (std::size_t i = 0; i < texels.size(); ++i)
        storePixel(&image.pixels[i * 4], texels[i]);
    return true;
}

// Accepts a 2D DDS file from its header alone. Whether the pixels are all there is checked by the
// decoders, so an information request can succeed on a file that decoding then refuses.
bool ddsInfo(const std::uint8_t* data, std::size_t size, ImageInfo& info, DdsHeader& h,
             const std::wstring& fileName)
{
    if (!readDdsHeader(data, size, h, fileName))
        return false;
    // A cube or volume file has the same header layout, so without this test its first face or
    // slice would pass for an ordinary picture.
    if (h.caps2 & (DDSCAPS2_CUBEMAP | DDSCAPS2_VOLUME)) {
        refuse(fileName, L"DDS cube and volume textures are not read as 2D pictures");
        return false;
    }
    const D3DFORMAT format = ddsFormat(h);
    if (format == D3DFMT_UNKNOWN) {
        refuse(fileName, L"DDS pixel format not supported");
        return false;
    }
    if (!edgesAcceptable(h.width, h.height, fileName))
        return false;
    info.Width = h.width;
    info.Height = h.height;
    info.Depth = 1;
    // A count of 0 means the file names no mip levels; the picture itself is still one. The 2D
    // decoders read only that first level, whatever the count.
    info.MipLevels = h.mipCount == 0 ? 1 : h.mipCount;
    info.Format = format;
    info.FileFormat = IMAGE_FILE_DDS;
    return true;
}

// [SECTION] DDS volume and cube files

constexpr std::uint32_t DDSCAPS2_ALL_FACES = 0xFC00; // +X, -X, +Y, -Y, +Z, -Z

// Bytes of one surface (a slice or a face) of a level of that size in the file.
std::uint64_t ddsSurfaceBytes(const DdsHeader& h, D3DFORMAT format, std::uint64_t width, std::uint64_t height)
{
    if (GLTexture::isCompressed(format))
        return ((width + 3) / 4) * ((height + 3) / 4) * (format == D3DFMT_DXT1 ? 8 : 16);
    return width * height * (h.bitCount / 8);
}

// Levels in a full mip chain down to 1 x 1 x 1.
unsigned fullMipChain(std::uint64_t largestEdge)
{
    // Halves the edge, rounding down, until it is 1: 256 gives 9 levels, and 5 gives 3 (5, 2, 1).
    // An edge of 0 or 1 gives 1.
    unsigned levels = 1;
    while (largestEdge > 1) {
        largestEdge /= 2;
        ++levels;
    }
    return levels;
}

// The file's mip levels: 1 for 0, false (with a log line) for more than a full chain.
bool ddsMipLevels(const DdsHeader& h, std::uint64_t largestEdge, unsigned& levels, const std::wstring& fileName)
{
    levels = h.mipCount == 0 ? 1 : h.mipCount;
    // Besides refusing absurd files, this keeps the level count at 32 or less for 32-bit edges, so
    // the shifts by level in ddsChainBytes stay below the width of their type.
    if (levels > fullMipChain(largestEdge)) {
        refuse(fileName, L"DDS file claims " + std::to_wstring(h.mipCount) + L" mip levels, more than its size has");
        return false;
    }
    return true;
}

// Bytes of a whole mip chain of one face or of the whole volume.
std::uint64_t ddsChainBytes(const DdsHeader& h, D3DFORMAT format, unsigned levels, std::uint64_t depth)
{
    std::uint64_t total = 0;
    for (unsigned i = 0; i < levels; ++i) {
        // An edge that has shrunk to nothing stays at 1 while the others go on halving. An 8 x 8
        // DXT1 face with 4 levels takes 32 + 8 + 8 + 8 = 56 bytes, as the small levels still fill
        // a block each. Depth halves as well, so a volume has fewer slices on each level until one
        // is left.
        const std::uint64_t w = std::max<std::uint64_t>(1, h.width >> i);
        const std::uint64_t hh = std::max<std::uint64_t>(1, h.height >> i);
        const std::uint64_t d = std::max<std::uint64_t>(1, depth >> i);
        total += ddsSurfaceBytes(h, format, w, hh) * d;
    }
    return total;
}

// Decodes one surface of level 0 (a slice or a face) that starts at `src`.
bool decodeDdsSurface(const DdsHeader& h, D3DFORMAT format, const std::uint8_t* src, std::size_t available,
                      DecodedImage& surface, const std::wstring& fileName)
{
    // Must be set before the call below, because decodeDdsUncompressed reads it to decide about
    // alpha. Compressed formats always come out as A8R8G8B8.
    surface.format = format == D3DFMT_X8R8G8B8 ? D3DFMT_X8R8G8B8 : D3DFMT_A8R8G8B8;
    if (format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8)
        return decodeDdsUncompressed(h, src, available, surface, fileName);
    return decodeDdsCompressed(h, format, src, available, surface, fileName);
}

// Reads the header and pixel format of a DDS volume or cube file and checks that the whole
// file is there; the format is the file's own.
bool ddsVolumeOrCubeInfo(const std::uint8_t* data, std::size_t size, bool cube, ImageInfo& info, DdsHeader& h,
                         const std::wstring& fileName)
{
    if (!readDdsHeader(data, size, h, fileName))
        return false;
    if (cube && !(h.caps2 & DDSCAPS2_CUBEMAP)) {
        refuse(fileName, L"not a cube texture file");
        return false;
    }
    // The six face bits are tested together: the size computed below and the fixed stride in
    // decodeCubeFromMemory both assume six faces stored in a row.
    if (cube && (h.caps2 & DDSCAPS2_ALL_FACES) != DDSCAPS2_ALL_FACES) {
        refuse(fileName, L"DDS cube file without all six faces");
        return false;
    }
    if (!cube && (h.caps2 & DDSCAPS2_CUBEMAP)) {
        refuse(fileName, L"a cube texture file is no volume");
        return false;
    }
    const D3DFORMAT format = ddsFormat(h);
    if (format == D3DFMT_UNKNOWN) {
        refuse(fileName, L"DDS pixel format not supported");
        return false;
    }
    // A cube's depth field is ignored and taken as 1, so the byte sums below serve for one face; a
    // volume must give a real depth, and 0 is refused further down.
    const std::uint64_t depth = cube ? 1 : h.depth;
    if (!edgesAcceptable(h.width, h.height, fileName))
        return false;
    if (cube && h.width != h.height) {
        refuse(fileName, L"DDS cube faces of " + std::to_wstring(h.width) + L" x " + std::to_wstring(h.height) +
                             L" pixels are not square");
        return false;
    }
    if (!cube && (depth == 0 || h.width > MAX_VOLUME_EDGE || h.height > MAX_VOLUME_EDGE || depth > MAX_VOLUME_EDGE)) {
        refuse(fileName, L"DDS volume of " + std::to_wstring(h.width) + L" x " + std::to_wstring(h.height) + L" x " +
                             std::to_wstring(depth) + L" pixels is empty or larger than " +
                             std::to_wstring(MAX_VOLUME_EDGE) + L" a side");
        return false;
    }
    // edgesAcceptable looked at a single surface only; this counts all slices or all six faces. A
    // cube of 256 x 256 comes to 256 x 256 x 4 x 6 = 1,572,864 bytes.
    const std::uint64_t decoded = std::uint64_t(h.width) * h.height * depth * 4 * (cube ? 6 : 1);
    if (decoded > MAX_DECODED_BYTES) {
        refuse(fileName, L"DDS " + std::wstring(cube ? L"cube" : L"volume") + L" would take " +
                             std::to_wstring(decoded) + L" bytes decoded");
        return false;
    }
    unsigned levels = 1;
    if (!ddsMipLevels(h, std::max<std::uint64_t>({h.width, h.height, depth}), levels, fileName))
        return false;
    // Counts the mip levels too, although only level 0 gets decoded, so a file cut off in its last
    // level is refused. The subtraction cannot wrap because readDdsHeader has checked the size.
    const std::uint64_t needed = ddsChainBytes(h, format, levels, depth) * (cube ? 6 : 1);
    if (needed > size - DDS_HEADER_SIZE) {
        refuse(fileName, cube ? L"DDS cube file truncated (a face or its mip levels missing)"
                              : L"DDS volume file truncated (a slice or a mip level missing)");
        return false;
    }
    info.Width = h.width;
    info.Height = h.height;
    info.Depth = unsigned(depth);
    info.MipLevels = levels;
    info.Format = format;
    // 5 marks a cube and 4 a volume; decodeVolumeFromMemory also sets 4 when it turns a 2D picture
    // into a single slice.
    info.ResourceType = cube ? 5 : 4;
    info.FileFormat = IMAGE_FILE_DDS;
    return true;
}

// [SECTION] stb_image files

// Pictures above this many pixels must come in a file of at least a byte per 1024 pixels.
constexpr std::uint64_t PLAUSIBILITY_PIXELS = std::uint64_t(4096) * 4096;

// What reading a picture's header may allocate (stb_image's JPEG and GIF state).
constexpr std::size_t HEADER_READ_BYTES = std::size_t(1) << 20;

// Widens byte by byte with no character decoding, which suits plain ASCII messages.
std::wstring wideReason(const std::string& reason)
{
    return std::wstring(reason.begin(), reason.end());
}

// Reads only the header, with the decoder held to HEADER_READ_BYTES. `info` and `channels` are
// written after the last check, so they stay untouched on refusal.
bool stbInfo(const std::uint8_t* data, std::size_t size, ImageInfo& info, int& channels,
             const std::wstring& fileName)
{
    int w = 0, h = 0, comp = 0;
    std::string reason;
    if (!StbImageDecoder(HEADER_READ_BYTES).readHeader(data, size, w, h, comp, reason)) {
        refuse(fileName, L"not a picture we can read (" + wideReason(reason) + L")");
        return false;
    }
    // The signed sizes are tested before the casts, since a negative one would turn into a huge
    // unsigned number. Sizes of zero or less are refused here without a log line.
    if (w <= 0 || h <= 0 || !edgesAcceptable(unsigned(w), unsigned(h), fileName))
        return false;
    // A huge picture in a tiny file is a hostile header: even the best compression needs
    // about a byte for every thousand pixels, so refuse before the decoder allocates.
    const std::uint64_t pixels = std::uint64_t(w) * std::uint64_t(h);
    // A picture of 4096 x 4096 or fewer pixels skips this test. One of 8192 x 8192 has 67,108,864
    // pixels and so needs a file of at least 65,536 bytes.
    if (pixels > PLAUSIBILITY_PIXELS && std::uint64_t(size) * 1024 < pixels) {
        refuse(fileName, L"picture of " + std::to_wstring(w) + L" x " + std::to_wstring(h) +
                             L" pixels is implausibly large for a file of " + std::to_wstring(size) + L" bytes");
        return false;
    }
    channels = comp;
    info.Width = unsigned(w);
    info.Height = unsigned(h);
    info.Depth = 1;
    info.MipLevels = 1;
    // Two channels are grey with alpha and four are colour with alpha; one and three have none,
    // and stbDecode then writes 255.
    info.Format = (comp == 2 || comp == 4) ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
    info.FileFormat = detectImageFileFormat(data, size);
    return true;
}

bool stbDecode(const std::uint8_t* data, std::size_t size, DecodedImage& image, ImageInfo& info,
               const std::wstring& fileName)
{
    int channels = 0;
    if (!stbInfo(data, size, info, channels, fileName))
        return false;
    int w = 0, h = 0;
    std::string reason;
    // The decoder's memory limit comes from the size in the header, which stbInfo has just
    // accepted, so the header must be read before the decoder is made.
    StbImageDecoder decoder(imageDecodeBudget(info.Width, info.Height, size));
    if (!decoder.decodeRgba(data, size, image.pixels, w, h, reason)) {
        refuse(fileName, L"the picture's data is damaged or truncated (" + wideReason(reason) + L")");
        return false;
    }
    // The memory budget and the caller's `info` rest on the header's size. A different decoded
    // size would make them disagree with the pixel buffer, so the pixels are dropped.
    if (unsigned(w) != info.Width || unsigned(h) != info.Height) {
        image.pixels.clear();
        refuse(fileName, L"the picture's size changed while decoding");
        return false;
    }
    // RGBA bytes become the Direct3D layout in place.
    image.format = info.Format;
    for (std::size_t i = 0; i < std::size_t(w) * h; ++i) {
        std::uint8_t* p = &image.pixels[i * 4];
        const std::uint32_t a = image.format == D3DFMT_A8R8G8B8 ? p[3] : 255;
        // The whole colour is computed as an argument before storePixel writes its first byte;
        // that is what lets red and blue swap places in the same four bytes.
        storePixel(p, a << 24 | std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2]);
    }
    return true;
}

// Callback for stb_image_write, which may deliver the file in several pieces; `context` is the
// output vector, and each piece is added at its end.
void appendBytes(void* context, void* data, int size)
{
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

// Reads the size and format of the picture and, with `image`, decodes it; `info` is
// written only on success and `image` is left empty on failure.
bool readImage(const std::uint8_t* data, std::size_t size, ImageInfo& info, DecodedImage* image,
               const std::wstring& fileName)
{
    // Clears what an earlier call left before any check can fail.
    if (image)
        *image = DecodedImage();
    if (!data || size == 0) {
        refuse(fileName, L"empty file");
        return false;
    }
    // Results are gathered in a local and copied to `info` at the very end, which keeps the
    // caller's value intact on failure.
    ImageInfo found;
    bool ok;
    if (detectImageFileFormat(data, size) == IMAGE_FILE_DDS) {
        DdsHeader header;
        ok = ddsInfo(data, size, found, header, fileName);
        if (ok && image) {
            // The decoded layout keeps X8R8G8B8 but turns the DXT formats into A8R8G8B8, while
            // `info` goes on to report the file's own format. It is set ahead of the call because
            // the uncompressed decoder reads it.
            image->format = found.Format == D3DFMT_X8R8G8B8 ? D3DFMT_X8R8G8B8 : D3DFMT_A8R8G8B8;
            const std::uint8_t* pixels = data + DDS_HEADER_SIZE;
            const std::size_t available = size - DDS_HEADER_SIZE;
            if (found.Format == D3DFMT_A8R8G8B8 || found.Format == D3DFMT_X8R8G8B8)
                ok = decodeDdsUncompressed(header, pixels, available, *image, fileName);
            else
                ok = decodeDdsCompressed(header, found.Format, pixels, available, *image, fileName);
        }
    } else {
        int channels = 0;
        ok = image ? stbDecode(data, size, *image, found, fileName) : stbInfo(data, size, found, channels, fileName);
        // Data that stb_image accepts although no known magic matched is reported as TGA.
        if (ok && found.FileFormat == IMAGE_FILE_UNKNOWN)
            found.FileFormat = IMAGE_FILE_TGA;
    }
    if (!ok) {
        // A decoder may have set the format or some pixels before failing, so the whole picture is
        // reset.
        if (image)
            *image = DecodedImage();
        return false;
    }
    if (image) {
        // The decoders fill in only pixels and format; without this step `at` would compute its
        // row offsets with a width of 0.
        image->width = found.Width;
        image->height = found.Height;
    }
    info = found;
    return true;
}

} // namespace

// [SECTION] Public interface

std::size_t imageDecodeBudget(unsigned width, unsigned height, std::size_t fileSize)
{
    // An upper limit for the decoder's memory, not an exact need. For 100 x 100 pixels in a file
    // of 10,000 bytes it is 132 x 132 x 32 + 20,000 + 4,194,304 = 4,771,872 bytes. The constants
    // are `std::size_t`, so the sums and products are made in that type rather than in `unsigned`.
    constexpr std::size_t BYTES_PER_PIXEL = 32;
    constexpr std::size_t BLOCK_ROUNDING = 32;
    constexpr std::size_t TABLES = std::size_t(4) << 20;
    return (width + BLOCK_ROUNDING) * (height + BLOCK_ROUNDING) * BYTES_PER_PIXEL + 2 * fileSize + TABLES;
}

std::uint32_t DecodedImage::at(unsigned x, unsigned y) const
{
    // No bounds check: x and y must lie inside the picture. Rows are packed, so pixel (2, 1) of a
    // picture 10 wide starts at byte 48.
    return readU32(&pixels[(std::size_t(y) * width + x) * 4]);
}

namespace {

// One source pixel of a box filter's row or column and the share of it that a new pixel covers.
struct BoxTap {
    unsigned source;
    float weight;
};

// For each of `to` new pixels along an edge of `from` pixels, the source pixels it covers with
// their weights (summing to 1).
std::vector<std::vector<BoxTap>> boxTaps(unsigned from, unsigned to)
{
    std::vector<std::vector<BoxTap>> taps(to);
    // Source pixels per new pixel, at least 1 because reduceImage does not enlarge. From 5 to 2 it
    // is 2.5: the first new pixel takes sources 0, 1 and 2 with weights 0.4, 0.4 and 0.2, the
    // second takes 2, 3 and 4 with 0.2, 0.4 and 0.4.
    const double step = double(from) / double(to);
    for (unsigned i = 0; i < to; ++i) {
        const double begin = i * step;
        // The limit keeps rounding from carrying the last new pixel beyond the source edge.
        const double end = std::min(double(from), (i + 1) * step);
        for (unsigned s = unsigned(begin); s < from && double(s) < end; ++s) {
            const double covered = std::min(end, s + 1.0) - std::max(begin, double(s));
            // Skips slivers that exist only through rounding where a boundary falls on a whole
            // pixel.
            if (covered > 1e-9)
                taps[i].push_back({s, float(covered / step)});
        }
    }
    return taps;
}

} // namespace

// Shrinks by averaging the area each new pixel covers. Colours are weighted by alpha and divided
// by it again at the end, so invisible pixels do not tint their neighbours. Half opaque red and
// half transparent black gives full red with alpha 128, where a plain average would darken the red
// to 128.
DecodedImage reduceImage(const DecodedImage& image, unsigned width, unsigned height)
{
    // Enlarging either edge is not done: the picture comes back as an unchanged copy, as it does
    // for empty or equal sizes. Callers must therefore read the size from the result rather than
    // assume the one they asked for.
    if (image.width == 0 || image.height == 0 || width == 0 || height == 0 ||
        width > image.width || height > image.height || (width == image.width && height == image.height))
        return image;
    const bool hasAlpha = image.format != D3DFMT_X8R8G8B8;
    // The weights of a column and a row are independent, so they are computed once per edge and
    // multiplied per pixel. From 4 x 4 to 2 x 2, each of the four covered pixels counts 0.5 x 0.5
    // = 0.25.
    const std::vector<std::vector<BoxTap>> columns = boxTaps(image.width, width);
    const std::vector<std::vector<BoxTap>> rows = boxTaps(image.height, height);
    DecodedImage result;
    result.width = width;
    result.height = height;
    result.format = image.format;
    result.pixels.resize(std::size_t(width) * height * 4);
    // Per new pixel of a row: alpha-weighted blue, green, red, then alpha.
    std::vector<float> sums(std::size_t(width) * 4);
    for (unsigned y = 0; y < height; ++y) {
        // The sums are reused for every output row, so they must start from zero each time.
        std::fill(sums.begin(), sums.end(), 0.0f);
        for (const BoxTap& row : rows[y]) {
            const std::uint8_t* line = &image.pixels[std::size_t(row.source) * image.width * 4];
            for (unsigned x = 0; x < width; ++x) {
                float* sum = &sums[std::size_t(x) * 4];
                for (const BoxTap& column : columns[x]) {
                    const std::uint8_t* texel = line + std::size_t(column.source) * 4;
                    const float weight = row.weight * column.weight;
                    const float alpha = hasAlpha ? texel[3] / 255.0f : 1.0f;
                    sum[0] += weight * alpha * texel[0];
                    sum[1] += weight * alpha * texel[1];
                    sum[2] += weight * alpha * texel[2];
                    sum[3] += weight * alpha;
                }
            }
        }
        std::uint8_t* out = &result.pixels[std::size_t(y) * width * 4];
        for (unsigned x = 0; x < width; ++x) {
            const float* sum = &sums[std::size_t(x) * 4];
            for (int c = 0; c < 3; ++c) {
                // Where all covered pixels are fully transparent there is no colour to recover;
                // black is written and the division by zero avoided.
                const float value = sum[3] > 0.0f ? sum[c] / sum[3] : 0.0f;
                // Adding 0.5 rounds to nearest. The clamp is needed because a full 255 becomes
                // 255.5 and float weights can add up to slightly over 1.
                out[x * 4 + c] = std::uint8_t(std::clamp(value + 0.5f, 0.0f, 255.0f));
            }
            out[x * 4 + 3] = hasAlpha ? std::uint8_t(std::clamp(sum[3] * 255.0f + 0.5f, 0.0f, 255.0f)) : 0xFF;
        }
    }
    return result;
}

ImageFileFormat detectImageFileFormat(const std::uint8_t* data, std::size_t size)
{
    auto startsWith = [&](const char* magic, std::size_t length) {
        // The length is tested first, so data shorter than a magic is not read past its end and
        // simply fails to match.
        return size >= length && std::memcmp(data, magic, length) == 0;
    };
    if (startsWith("DDS ", 4))
        return IMAGE_FILE_DDS;
    if (startsWith("\x89PNG", 4))
        return IMAGE_FILE_PNG;
    if (startsWith("\xFF\xD8", 2))
        return IMAGE_FILE_JPG;
    if (startsWith("BM", 2))
        return IMAGE_FILE_BMP;
    if (startsWith("GIF8", 4))
        return IMAGE_FILE_GIF;
    if (startsWith("8BPS", 4))
        return IMAGE_FILE_PSD;
    // TGA has no magic number; stb_image recognises it by its header.
    return IMAGE_FILE_UNKNOWN;
}

bool getImageInfoFromMemory(const std::uint8_t* data, std::size_t size, ImageInfo& info,
                            const std::wstring& fileName)
{
    // The null picture makes readImage stop after the header, so no pixels are decoded.
    return readImage(data, size, info, nullptr, fileName);
}

bool decodeImageFromMemory(const std::uint8_t* data, std::size_t size, DecodedImage& image,
                           ImageInfo* info, const std::wstring& fileName)
{
    ImageInfo found;
    if (!readImage(data, size, found, &image, fileName))
        return false;
    if (info)
        *info = found;
    return true;
}

std::uint32_t DecodedVolume::at(unsigned x, unsigned y, unsigned z) const
{
    // Slices follow each other, each made of packed rows; the first product is made in
    // `std::size_t`, which carries the wider type through the whole index.
    return readU32(&pixels[((std::size_t(z) * height + y) * width + x) * 4]);
}

std::uint32_t DecodedCube::at(unsigned face, unsigned x, unsigned y) const
{
    // Faces are numbered in their file order, each in its own buffer of `size` x `size` pixels.
    // The arguments are not checked.
    return readU32(&faces[face][(std::size_t(y) * size + x) * 4]);
}

bool decodeVolumeFromMemory(const std::uint8_t* data, std::size_t size, DecodedVolume& volume, ImageInfo* info,
                            const std::wstring& fileName)
{
    volume = DecodedVolume();
    if (!data || size == 0) {
        refuse(fileName, L"empty file");
        return false;
    }
    ImageInfo found;
    DdsHeader h;
    const bool isDds = detectImageFileFormat(data, size) == IMAGE_FILE_DDS;
    // Peeks at the same capability field that readDdsHeader reads, to tell flat DDS files from the
    // others. Cube files and files shorter than the header go to the second branch on purpose,
    // where ddsVolumeOrCubeInfo refuses them with a fitting message.
    if (!isDds || (size >= DDS_HEADER_SIZE && !(readU32(data + 4 + 108) & (DDSCAPS2_VOLUME | DDSCAPS2_CUBEMAP)))) {
        // A 2D picture is a volume of one slice.
        DecodedImage picture;
        if (!decodeImageFromMemory(data, size, picture, &found, fileName))
            return false;
        found.ResourceType = 4;
        volume.width = picture.width;
        volume.height = picture.height;
        volume.depth = 1;
        volume.format = picture.format;
        volume.pixels = std::move(picture.pixels);
    } else {
        if (!ddsVolumeOrCubeInfo(data, size, false, found, h, fileName))
            return false;
        const std::uint8_t* src = data + DDS_HEADER_SIZE;
        // All slices of level 0 come first in the file, before any smaller level, so slice z
        // starts z times this many bytes after the header.
        const std::size_t sliceBytes = std::size_t(ddsSurfaceBytes(h, found.Format, h.width, h.height));
        volume.pixels.reserve(std::size_t(h.width) * h.height * found.Depth * 4);
        for (unsigned z = 0; z < found.Depth; ++z) {
            DecodedImage slice;
            if (!decodeDdsSurface(h, found.Format, src + z * sliceBytes, sliceBytes, slice, fileName)) {
                // Slices already appended are thrown away, so a failure never leaves a partial
                // volume.
                volume = DecodedVolume();
                return false;
            }
            volume.format = slice.format;
            volume.pixels.insert(volume.pixels.end(), slice.pixels.begin(), slice.pixels.end());
        }
        volume.width = found.Width;
        volume.height = found.Height;
        volume.depth = found.Depth;
    }
    if (info)
        *info = found;
    return true;
}

bool decodeCubeFromMemory(const std::uint8_t* data, std::size_t size, DecodedCube& cube, ImageInfo* info,
                          const std::wstring& fileName)
{
    cube = DecodedCube();
    if (!data || size == 0) {
        refuse(fileName, L"empty file");
        return false;
    }
    if (detectImageFileFormat(data, size) != IMAGE_FILE_DDS) {
        refuse(fileName, L"cube textures are read from DDS files only");
        return false;
    }
    ImageInfo found;
    DdsHeader h;
    if (!ddsVolumeOrCubeInfo(data, size, true, found, h, fileName))
        return false;
    // Unlike a volume, a cube stores each face with all its mip levels before the next face, so
    // the stride is the whole chain. For 8 x 8 DXT1 with 4 levels that is 56 bytes, and face 2
    // starts at 128 + 2 x 56 = 240. Only the first level of each face is decoded.
    const std::size_t faceBytes = std::size_t(ddsChainBytes(h, found.Format, found.MipLevels, 1));
    const std::size_t firstLevelBytes = std::size_t(ddsSurfaceBytes(h, found.Format, h.width, h.height));
    for (unsigned face = 0; face < 6; ++face) {
        DecodedImage surface;
        const std::uint8_t* src = data + DDS_HEADER_SIZE + face * faceBytes;
        if (!decodeDdsSurface(h, found.Format, src, firstLevelBytes, surface, fileName)) {
            cube = DecodedCube();
            return false;
        }
        cube.format = surface.format;
        cube.faces[face] = std::move(surface.pixels);
    }
    // One edge is enough because ddsVolumeOrCubeInfo has refused faces that are not square.
    cube.size = found.Width;
    if (info)
        *info = found;
    return true;
}

// Takes packed pixels in the decoders' own layout, so the input must hold width x height x 4
// bytes. `out` is cleared first and is empty when the arguments are refused.
bool encodePngToMemory(const std::uint8_t* pixels, unsigned width, unsigned height,
                       std::vector<std::uint8_t>& out)
{
    out.clear();
    if (!pixels || width == 0 || height == 0 || width > MAX_IMAGE_EDGE || height > MAX_IMAGE_EDGE)
        return false;
    std::vector<std::uint8_t> rgba(std::size_t(width) * height * 4);
    for (std::size_t i = 0; i < std::size_t(width) * height; ++i) {
        // PNG wants red first, so bytes 0 and 2 change places. The swap is made in a copy because
        // the caller's pixels are const.
        rgba[i * 4 + 0] = pixels[i * 4 + 2];
        rgba[i * 4 + 1] = pixels[i * 4 + 1];
        rgba[i * 4 + 2] = pixels[i * 4 + 0];
        rgba[i * 4 + 3] = pixels[i * 4 + 3];
    }
    return stbi_write_png_to_func(appendBytes, &out, int(width), int(height), 4, rgba.data(),
                                  int(width * 4)) != 0 && !out.empty();
}

} // namespace Lanthorn
