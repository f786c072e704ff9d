// Fuzz target of our DDS reader. Every input is given the DDS magic number, so the fuzzer
// spends its time on the header, the pixel formats and the block decoding. Each input goes
// through the picture, volume and cube decoders. A decoded picture must have the size the
// header query reported and exactly four bytes a pixel; a decoded volume or cube must match
// the sizes its decoder reported, within the decoders' limits, and a refused one must be
// left empty. A cube file is neither a picture nor a volume; a picture read as a volume is
// one slice of the same pixels.

#include "engine/core/Logger.h"
#include "engine/graphics/ImageFile.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace Lanthorn;

namespace {

bool isDecodedFormat(D3DFORMAT format)
{
    return format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8;
}

// Checks the 2D picture against the header query; true when it decoded.
bool checkPicture(const std::vector<std::uint8_t>& bytes, DecodedImage& image)
{
    ImageInfo info;
    const bool known = getImageInfoFromMemory(bytes.data(), bytes.size(), info, L"fuzz.dds");
    if (!decodeImageFromMemory(bytes.data(), bytes.size(), image, nullptr, L"fuzz.dds"))
        return false;
    if (!known || info.Width != image.width || info.Height != image.height ||
        image.pixels.size() != std::size_t(image.width) * image.height * 4)
        std::abort();
    return true;
}

// Checks a volume against what its decoder reported; true when it decoded.
bool checkVolume(const std::vector<std::uint8_t>& bytes, DecodedVolume& volume, ImageInfo& info)
{
    if (!decodeVolumeFromMemory(bytes.data(), bytes.size(), volume, &info, L"fuzz.dds")) {
        if (!volume.pixels.empty())
            std::abort();
        return false;
    }
    const std::size_t expected = std::size_t(volume.width) * volume.height * volume.depth * 4;
    if (volume.width == 0 || volume.height == 0 || volume.depth == 0 || volume.width > MAX_VOLUME_EDGE ||
        volume.height > MAX_VOLUME_EDGE || volume.depth > MAX_VOLUME_EDGE || expected > MAX_DECODED_BYTES ||
        volume.pixels.size() != expected || info.Width != volume.width || info.Height != volume.height ||
        info.Depth != volume.depth || info.ResourceType != 4 || !isDecodedFormat(volume.format))
        std::abort();
    return true;
}

// Checks a cube against what its decoder reported; true when it decoded.
bool checkCube(const std::vector<std::uint8_t>& bytes, DecodedCube& cube, ImageInfo& info)
{
    if (!decodeCubeFromMemory(bytes.data(), bytes.size(), cube, &info, L"fuzz.dds")) {
        for (const std::vector<std::uint8_t>& face : cube.faces)
            if (!face.empty())
                std::abort();
        return false;
    }
    const std::size_t faceBytes = std::size_t(cube.size) * cube.size * 4;
    if (cube.size == 0 || faceBytes * 6 > MAX_DECODED_BYTES || info.Width != cube.size || info.Height != cube.size ||
        info.ResourceType != 5 || !isDecodedFormat(cube.format))
        std::abort();
    for (const std::vector<std::uint8_t>& face : cube.faces)
        if (face.size() != faceBytes)
            std::abort();
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool quiet = [] {
        MyLogger_buff::getInstance().showConsole(false); // the refusals are expected
        return true;
    }();
    (void)quiet;

    std::vector<std::uint8_t> bytes(size + 4);
    std::memcpy(bytes.data(), "DDS ", 4);
    if (size)
        std::memcpy(bytes.data() + 4, data, size);

    DecodedImage image;
    const bool picture = checkPicture(bytes, image);

    DecodedVolume volume;
    ImageInfo volumeInfo;
    const bool isVolume = checkVolume(bytes, volume, volumeInfo);

    DecodedCube cube;
    ImageInfo cubeInfo;
    const bool isCube = checkCube(bytes, cube, cubeInfo);

    // A cube file is neither a picture nor a volume.
    if (isCube && (picture || isVolume))
        std::abort();
    // Volume files are no pictures, so a file read both ways is a 2D picture, and its volume
    // is that picture as one slice.
    if (picture && isVolume && (volume.depth != 1 || image.pixels != volume.pixels))
        std::abort();
    return 0;
}
