#include "engine/graphics/ImageFile.h"

#include "engine/core/Logger.h"
#include "engine/devices/GLTexture.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <climits>
#include <cstring>

// Debian's libstb ships stb_image and stb_image_write compiled (libstb.so), so this file
// only includes their declarations; no implementation define is needed here.

namespace Lanthorn {

namespace {

// [SECTION] Little helpers

void refuse(const std::wstring& fileName, const std::wstring& why)
{
    logDataError(fileName.empty() ? std::wstring(L"(image in memory)") : fileName, 0,
                 L"image refused: " + why);
}

std::uint32_t readU32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}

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
    return true;
}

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

struct DdsHeader {
    std::uint32_t width = 0, height = 0, mipCount = 0, caps2 = 0;
    std::uint32_t pfFlags = 0, fourCC = 0, bitCount = 0;
    std::uint32_t masks[4] = {0, 0, 0, 0}; // r, g, b, a
};

bool readDdsHeader(const std::uint8_t* data, std::size_t size, DdsHeader& h, const std::wstring& fileName)
{
    if (size < DDS_HEADER_SIZE) {
        refuse(fileName, L"DDS file shorter than its header");
        return false;
    }
    const std::uint8_t* p = data + 4;
    if (readU32(p) != 124 || readU32(p + 72) != DDSD_PIXELFORMAT_SIZE) {
        refuse(fileName, L"DDS header of the wrong size");
        return false;
    }
    h.height = readU32(p + 8);
    h.width = readU32(p + 12);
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
    if (h.bitCount != 8 && h.bitCount != 16 && h.bitCount != 24 && h.bitCount != 32)
        return D3DFMT_UNKNOWN;
    const bool hasAlpha = (h.pfFlags & (DDPF_ALPHAPIXELS | DDPF_ALPHA)) && h.masks[3] != 0;
    return hasAlpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
}

// [SECTION] DDS pixels

// One channel of a packed pixel scaled to 0..255; `fallback` when the mask is empty.
std::uint32_t channel(std::uint32_t value, std::uint32_t mask, std::uint32_t fallback)
{
    if (mask == 0)
        return fallback;
    unsigned shift = 0;
    while (!(mask & (1u << shift)))
        ++shift;
    const std::uint64_t max = mask >> shift;
    const std::uint64_t v = (value & mask) >> shift;
    return std::uint32_t(v * 255 / max);
}

bool decodeDdsUncompressed(const DdsHeader& h, const std::uint8_t* src, std::size_t available,
                           DecodedImage& image, const std::wstring& fileName)
{
    const std::size_t bytesPerPixel = h.bitCount / 8;
    const std::size_t needed = std::size_t(h.width) * h.height * bytesPerPixel;
    if (available < needed) {
        refuse(fileName, L"DDS file truncated (pixels missing)");
        return false;
    }
    const bool luminance = (h.pfFlags & DDPF_LUMINANCE) != 0;
    const bool hasAlpha = image.format == D3DFMT_A8R8G8B8;
    image.pixels.resize(std::size_t(h.width) * h.height * 4);
    for (std::size_t i = 0; i < std::size_t(h.width) * h.height; ++i) {
        std::uint32_t v = 0;
        for (std::size_t b = 0; b < bytesPerPixel; ++b)
            v |= std::uint32_t(src[i * bytesPerPixel + b]) << (8 * b);
        std::uint32_t r, g, bl;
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
    GLTexture::decodeDXT(format, src, h.width, h.height, texels.data());
    image.pixels.resize(texels.size() * 4);
    for (std::size_t i = 0; i < texels.size(); ++i)
        storePixel(&image.pixels[i * 4], texels[i]);
    return true;
}

bool ddsInfo(const std::uint8_t* data, std::size_t size, ImageInfo& info, DdsHeader& h,
             const std::wstring& fileName)
{
    if (!readDdsHeader(data, size, h, fileName))
        return false;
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
    info.MipLevels = h.mipCount == 0 ? 1 : h.mipCount;
    info.Format = format;
    info.FileFormat = IMAGE_FILE_DDS;
    return true;
}

// [SECTION] stb_image files

// Pictures above this many pixels must come in a file of at least a byte per 1024 pixels.
constexpr std::uint64_t PLAUSIBILITY_PIXELS = std::uint64_t(4096) * 4096;

bool stbInfo(const std::uint8_t* data, std::size_t size, ImageInfo& info, int& channels,
             const std::wstring& fileName)
{
    if (size > std::size_t(INT_MAX)) {
        refuse(fileName, L"file too large");
        return false;
    }
    int w = 0, h = 0, comp = 0;
    if (!stbi_info_from_memory(data, int(size), &w, &h, &comp)) {
        const char* reason = stbi_failure_reason();
        refuse(fileName, L"not a picture we can read (" +
                             std::wstring(reason ? reason : "unknown", reason ? reason + std::strlen(reason) : nullptr) + L")");
        return false;
    }
    if (w <= 0 || h <= 0 || !edgesAcceptable(unsigned(w), unsigned(h), fileName))
        return false;
    // A huge picture in a tiny file is a hostile header: even the best compression needs
    // about a byte for every thousand pixels, so refuse before the decoder allocates.
    const std::uint64_t pixels = std::uint64_t(w) * std::uint64_t(h);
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
    int w = 0, h = 0, comp = 0;
    stbi_uc* rgba = stbi_load_from_memory(data, int(size), &w, &h, &comp, 4);
    if (!rgba) {
        refuse(fileName, L"the picture's data is damaged or truncated");
        return false;
    }
    if (unsigned(w) != info.Width || unsigned(h) != info.Height) {
        stbi_image_free(rgba);
        refuse(fileName, L"the picture's size changed while decoding");
        return false;
    }
    image.format = info.Format;
    image.pixels.resize(std::size_t(w) * h * 4);
    for (std::size_t i = 0; i < std::size_t(w) * h; ++i) {
        const stbi_uc* s = rgba + i * 4;
        const std::uint32_t a = image.format == D3DFMT_A8R8G8B8 ? s[3] : 255;
        storePixel(&image.pixels[i * 4], a << 24 | std::uint32_t(s[0]) << 16 | std::uint32_t(s[1]) << 8 | s[2]);
    }
    stbi_image_free(rgba);
    return true;
}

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
    if (image)
        *image = DecodedImage();
    if (!data || size == 0) {
        refuse(fileName, L"empty file");
        return false;
    }
    ImageInfo found;
    bool ok;
    if (detectImageFileFormat(data, size) == IMAGE_FILE_DDS) {
        DdsHeader header;
        ok = ddsInfo(data, size, found, header, fileName);
        if (ok && image) {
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
        if (ok && found.FileFormat == IMAGE_FILE_UNKNOWN)
            found.FileFormat = IMAGE_FILE_TGA;
    }
    if (!ok) {
        if (image)
            *image = DecodedImage();
        return false;
    }
    if (image) {
        image->width = found.Width;
        image->height = found.Height;
    }
    info = found;
    return true;
}

} // namespace

// [SECTION] Public interface

std::uint32_t DecodedImage::at(unsigned x, unsigned y) const
{
    return readU32(&pixels[(std::size_t(y) * width + x) * 4]);
}

ImageFileFormat detectImageFileFormat(const std::uint8_t* data, std::size_t size)
{
    auto startsWith = [&](const char* magic, std::size_t length) {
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

bool encodePngToMemory(const std::uint8_t* pixels, unsigned width, unsigned height,
                       std::vector<std::uint8_t>& out)
{
    out.clear();
    if (!pixels || width == 0 || height == 0 || width > MAX_IMAGE_EDGE || height > MAX_IMAGE_EDGE)
        return false;
    std::vector<std::uint8_t> rgba(std::size_t(width) * height * 4);
    for (std::size_t i = 0; i < std::size_t(width) * height; ++i) {
        rgba[i * 4 + 0] = pixels[i * 4 + 2];
        rgba[i * 4 + 1] = pixels[i * 4 + 1];
        rgba[i * 4 + 2] = pixels[i * 4 + 0];
        rgba[i * 4 + 3] = pixels[i * 4 + 3];
    }
    return stbi_write_png_to_func(appendBytes, &out, int(width), int(height), 4, rgba.data(),
                                  int(width * 4)) != 0 && !out.empty();
}

} // namespace Lanthorn
