// Fuzz target of our DDS reader. Every input is given the DDS magic number, so the fuzzer
// spends its time on the header, the pixel formats and the block decoding. A decoded picture
// must have the size the header query reported and exactly four bytes a pixel.

#include "engine/graphics/ImageFile.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace Lanthorn;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::uint8_t> bytes(size + 4);
    std::memcpy(bytes.data(), "DDS ", 4);
    if (size)
        std::memcpy(bytes.data() + 4, data, size);
    ImageInfo info;
    const bool known = getImageInfoFromMemory(bytes.data(), bytes.size(), info, L"fuzz.dds");
    DecodedImage image;
    if (decodeImageFromMemory(bytes.data(), bytes.size(), image, nullptr, L"fuzz.dds")) {
        if (!known || info.Width != image.width || info.Height != image.height ||
            image.pixels.size() != std::size_t(image.width) * image.height * 4)
            std::abort();
    }
    return 0;
}
