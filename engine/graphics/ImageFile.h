#pragma once
// Decoding image files held in memory into pixels in the Direct3D byte layout.
//
// Textures (engine/graphics/Texture.h) read an image file whole through the file layer and
// hand its bytes here. PNG, JPEG, BMP and TGA are decoded by stb_image; DDS files by a small
// reader of our own (uncompressed RGB/ARGB of 16, 24 or 32 bits, and DXT1 to DXT5 decoded on
// the CPU), including volume and cube DDS files for volume and cube textures. Every result is
// 4 bytes a pixel, A8R8G8B8 or X8R8G8B8, that is the 32-bit value
// 0xAARRGGBB stored little-endian (bytes B, G, R, A). Sizes are checked before anything is
// allocated; a truncated, oversized or unknown file is refused with a log line naming it.

#include "engine/graphics/D3DFormat.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Lanthorn {

// The kind of image file, numbered as Direct3D's D3DXIMAGE_FILEFORMAT.
enum ImageFileFormat : unsigned {
    IMAGE_FILE_BMP = 0,
    IMAGE_FILE_JPG = 1,
    IMAGE_FILE_TGA = 2,
    IMAGE_FILE_PNG = 3,
    IMAGE_FILE_DDS = 4,
    IMAGE_FILE_GIF = 8, // stb_image reads it too
    IMAGE_FILE_PSD = 9,
    IMAGE_FILE_UNKNOWN = 0xFFFFFFFFu,
};

// What an image file holds, found without decoding its pixels (the D3DXIMAGE_INFO fields).
struct ImageInfo {
    unsigned Width = 0;
    unsigned Height = 0;
    unsigned Depth = 1;
    unsigned MipLevels = 1;
    D3DFORMAT Format = D3DFMT_UNKNOWN;   // the file's own format (DXTn for compressed DDS files)
    unsigned ResourceType = 3;           // D3DRTYPE_TEXTURE
    ImageFileFormat FileFormat = IMAGE_FILE_UNKNOWN; // D3DX calls it ImageFileFormat
};

// A decoded picture: rows from the top, 4 bytes a pixel, pitch = width * 4.
struct DecodedImage {
    unsigned width = 0;
    unsigned height = 0;
    D3DFORMAT format = D3DFMT_UNKNOWN; // D3DFMT_A8R8G8B8 or D3DFMT_X8R8G8B8
    std::vector<std::uint8_t> pixels;

    // The 32-bit value 0xAARRGGBB of a pixel (no bounds check).
    std::uint32_t at(unsigned x, unsigned y) const;
};

// A decoded volume: `depth` slices of `width` x `height` pixels one after the other, slice 0
// first, each in DecodedImage's layout.
struct DecodedVolume {
    unsigned width = 0;
    unsigned height = 0;
    unsigned depth = 0;
    D3DFORMAT format = D3DFMT_UNKNOWN; // D3DFMT_A8R8G8B8 or D3DFMT_X8R8G8B8
    std::vector<std::uint8_t> pixels;

    // The 32-bit value 0xAARRGGBB of a pixel of a slice (no bounds check).
    std::uint32_t at(unsigned x, unsigned y, unsigned z) const;
};

// A decoded cube: six square faces of `size` x `size` pixels in Direct3D's order +X, -X, +Y,
// -Y, +Z, -Z, each in DecodedImage's layout.
struct DecodedCube {
    unsigned size = 0;
    D3DFORMAT format = D3DFMT_UNKNOWN; // D3DFMT_A8R8G8B8 or D3DFMT_X8R8G8B8
    std::vector<std::uint8_t> faces[6];

    // The 32-bit value 0xAARRGGBB of a pixel of a face (no bounds check).
    std::uint32_t at(unsigned face, unsigned x, unsigned y) const;
};

// The largest edge an image may have, in pixels.
constexpr unsigned MAX_IMAGE_EDGE = 16384;

// The most memory decoding a PNG, JPEG, BMP, TGA or GIF picture of that size from a file of
// `fileSize` bytes may take at once: enough for every layout the decoder reads (a 16-bit
// interlaced PNG peaks near 20 bytes a pixel besides its compressed data; JPEG planes round
// up to whole blocks), the compressed data twice over and the decoder's tables. A file whose
// data would make the decoder take more is damaged and refused.
std::size_t imageDecodeBudget(unsigned width, unsigned height, std::size_t fileSize);

// The kind of file the bytes start like; IMAGE_FILE_UNKNOWN for anything else.
ImageFileFormat detectImageFileFormat(const std::uint8_t* data, std::size_t size);

// Reads the size and format of the image in the bytes. False, with a log line naming
// `fileName`, for a file that is no image we read, is truncated or exceeds MAX_IMAGE_EDGE.
bool getImageInfoFromMemory(const std::uint8_t* data, std::size_t size, ImageInfo& info,
                            const std::wstring& fileName);

// Decodes the image (its first mip level) into `image`. False, with a log line naming
// `fileName`, for a file that cannot be decoded; `image` is then empty.
bool decodeImageFromMemory(const std::uint8_t* data, std::size_t size, DecodedImage& image,
                           ImageInfo* info, const std::wstring& fileName);

// The largest edge of a volume, and the most bytes a decoded volume or cube may take.
constexpr unsigned MAX_VOLUME_EDGE = 2048;
constexpr std::size_t MAX_DECODED_BYTES = std::size_t(256) * 1024 * 1024;

// Decodes the first mip level of a volume texture file: a DDS volume (DDSCAPS2_VOLUME), or any
// 2D picture as a volume of one slice. `info` gets the file's size, depth, mip levels and
// format, with resource type 4. False, with a log line naming `fileName`, for a cube file, a
// file that is truncated (a slice or a smaller level missing), larger than MAX_VOLUME_EDGE a
// side or MAX_DECODED_BYTES decoded, or that cannot be decoded; `volume` is then empty.
bool decodeVolumeFromMemory(const std::uint8_t* data, std::size_t size, DecodedVolume& volume, ImageInfo* info,
                            const std::wstring& fileName);

// Decodes the first mip level of each face of a DDS cube file (DDSCAPS2_CUBEMAP with all six
// faces, each face followed by its mip chain). `info` gets the face size, mip levels and
// format, with resource type 5. False, with a log line naming `fileName`, for anything else:
// a 2D or volume file, missing faces, faces that are not square, a truncated face, more than
// MAX_DECODED_BYTES decoded; `cube` is then empty.
bool decodeCubeFromMemory(const std::uint8_t* data, std::size_t size, DecodedCube& cube, ImageInfo* info,
                          const std::wstring& fileName);

// The picture reduced to `width` x `height` (each no larger than the picture's, at least 1):
// every new pixel is the average of the source area it covers, partly covered pixels counting
// by their share (a box filter, for any factor, integer or not). Colours are weighted by their
// alpha, so that transparent pixels do not darken the edges of what they surround. A size that
// is not smaller than the picture, or an empty picture, gives the picture unchanged.
DecodedImage reduceImage(const DecodedImage& image, unsigned width, unsigned height);

// Writes 4-byte A8R8G8B8 pixels (rows from the top, pitch = width * 4) as a PNG file in
// memory; false for an empty picture or when the encoder fails. Used to save textures.
bool encodePngToMemory(const std::uint8_t* pixels, unsigned width, unsigned height,
                       std::vector<std::uint8_t>& out);

} // namespace Lanthorn
