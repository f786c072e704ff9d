// Fuzz target of the image decoding: the bytes go through our wrapper (size query and
// decoding, the latter within its memory budget). The wrapper must agree with itself: a
// picture it decodes has the size its query reported, and never more than the edge limit.
// Pictures whose header claims more than four million pixels are only sized: a few bytes of
// run-length data can claim that many, and decoding them under the sanitizers takes seconds
// without reaching any code a smaller picture does not.

#include "engine/graphics/ImageFile.h"

#include <cstdint>
#include <cstdlib>

using namespace Lanthorn;

namespace {
constexpr std::uint64_t MAX_DECODED_PIXELS = 4u << 20;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ImageInfo info;
    const bool known = getImageInfoFromMemory(data, size, info, L"fuzz");
    if (known && std::uint64_t(info.Width) * info.Height > MAX_DECODED_PIXELS)
        return 0;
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
