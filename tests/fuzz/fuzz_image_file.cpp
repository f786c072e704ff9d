// Fuzz target of the image decoding: the bytes go through our wrapper (size query and
// decoding, the latter within its memory budget). The wrapper must agree with itself: a
// picture it decodes has the size its query reported, and never more than the edge limit.

#include "engine/graphics/ImageFile.h"

#include <cstdint>
#include <cstdlib>

using namespace Lanthorn;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ImageInfo info;
    const bool known = getImageInfoFromMemory(data, size, info, L"fuzz");
    DecodedImage image;
    ImageInfo decodedInfo;
    if (decodeImageFromMemory(data, size, image, &decodedInfo, L"fuzz")) {
        if (!known || info.Width != image.width || info.Height != image.height)
            std::abort();
        if (image.width > MAX_IMAGE_EDGE || image.height > MAX_IMAGE_EDGE ||
            image.pixels.size() != std::size_t(image.width) * image.height * 4)
            std::abort();
        std::vector<std::uint8_t> png;
        if (image.width * image.height <= 4096 && !encodePngToMemory(image.pixels.data(), image.width, image.height, png))
            std::abort();
    } else if (!image.pixels.empty()) {
        std::abort();
    }
    return 0;
}
