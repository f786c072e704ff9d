#include "Picture.h"

#include <stb/stb_image.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

// [SECTION] stb_image_write

namespace {

// The deflate stb_image_write packs a PNG's rows with: zlib at its quickest level. stb's own
// takes ten times as long on a 1024 x 768 screenshot, as long as ImageMagick's whole grab.
unsigned char* deflateQuickly(unsigned char* data, int size, int* packedSize, int /*quality*/)
{
    uLongf bound = compressBound(uLong(size));
    auto* packed = static_cast<unsigned char*>(std::malloc(bound));
    if (!packed || compress2(packed, &bound, data, uLong(size), Z_BEST_SPEED) != Z_OK) {
        std::free(packed);
        return nullptr;
    }
    *packedSize = int(bound);
    return packed;
}

} // namespace

// Our own copy of the writer (Debian's compiled one cannot take another deflate), private to
// this file.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#define STBIW_ZLIB_COMPRESS deflateQuickly
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace Wingrab {

// [SECTION] Crops and points

namespace {

// Reads a signed whole number at `at` of `text` (digits after an optional '-'); false when
// none is there or it is beyond any picture's size.
bool readNumber(const std::string& text, std::size_t& at, long& value)
{
    const bool negative = at < text.size() && text[at] == '-';
    if (negative)
        ++at;
    const std::size_t digits = at;
    value = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        value = value * 10 + (text[at] - '0');
        if (value > 1000000)
            return false;
        ++at;
    }
    if (negative)
        value = -value;
    return at > digits;
}

// Reads a crop's offset at `at`: '+' or '-', then a number ("+-3" is negative too).
bool readOffset(const std::string& text, std::size_t& at, long& value)
{
    if (at >= text.size() || (text[at] != '+' && text[at] != '-'))
        return false;
    const bool negative = text[at++] == '-';
    if (!readNumber(text, at, value))
        return false;
    if (negative)
        value = -value;
    return true;
}

bool endsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Writes the bytes into the file; false with the reason when it could not.
bool writeFile(const std::string& fileName, const std::string& bytes, std::string& reason)
{
    std::FILE* file = std::fopen(fileName.c_str(), "wb");
    bool written = file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (file && std::fclose(file) != 0)
        written = false;
    if (!written)
        reason = fileName + ": cannot be written";
    return written;
}

} // namespace

bool parseCrop(const std::string& text, Crop& crop)
{
    std::size_t at = 0;
    long width = 0, height = 0, x = 0, y = 0;
    if (!readNumber(text, at, width) || at >= text.size() || text[at++] != 'x' || !readNumber(text, at, height) ||
        !readOffset(text, at, x) || !readOffset(text, at, y) || at != text.size() || width <= 0 || height <= 0)
        return false;
    crop = {int(width), int(height), int(x), int(y)};
    return true;
}

bool clipCrop(Crop& crop, int width, int height)
{
    const int left = std::max(crop.x, 0), top = std::max(crop.y, 0);
    const int right = std::min(crop.x + crop.width, width), bottom = std::min(crop.y + crop.height, height);
    if (right <= left || bottom <= top)
        return false;
    crop = {right - left, bottom - top, left, top};
    return true;
}

bool parseCoordinate(const std::string& text, int width, int height, int& value)
{
    std::size_t at = 0;
    long number = 0;
    if (readNumber(text, at, number) && at == text.size()) {
        value = int(number);
        return true;
    }
    if (text.size() < 3 || (text[0] != 'w' && text[0] != 'h') || (text[1] != '/' && text[1] != '*'))
        return false;
    const double size = text[0] == 'w' ? width : height;
    const std::string operand = text.substr(2);
    if (text[1] == '/') {
        at = 0;
        if (!readNumber(operand, at, number) || at != operand.size() || number <= 0)
            return false;
        value = int(size / double(number));
        return true;
    }
    if (operand.find_first_not_of("0123456789.") != std::string::npos)
        return false;
    char* end = nullptr;
    const double factor = std::strtod(operand.c_str(), &end);
    if (end != operand.c_str() + operand.size())
        return false;
    value = int(size * factor);
    return true;
}

bool readPngFile(const std::string& fileName, std::string& bytes, std::string& reason)
{
    std::ifstream in(fileName, std::ios::binary);
    if (!in) {
        reason = fileName + ": cannot be read";
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) {
        reason = fileName + (bytes.empty() ? ": empty file" : ": not a PNG file");
        return false;
    }
    // A PNG ends with its IEND chunk (its name, then four bytes of checksum); without it the
    // file was cut off, which stb_image does not notice when the cut lies after the pixels.
    if (bytes.size() < 8 + 12 || bytes.compare(bytes.size() - 8, 4, "IEND") != 0) {
        reason = fileName + ": truncated PNG file";
        return false;
    }
    return true;
}

// [SECTION] The picture

Picture Picture::blank(int width, int height)
{
    Picture picture;
    picture.width = width;
    picture.height = height;
    picture.rgb.assign(std::size_t(width) * height * 3, 0);
    return picture;
}

std::string Picture::colourAt(int x, int y) const
{
    const std::uint8_t* p = &rgb[(std::size_t(y) * width + x) * 3];
    return "srgb(" + std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]) + ")";
}

bool Picture::colourAt(const std::string& xText, const std::string& yText, std::string& colour) const
{
    int x = 0, y = 0;
    if (!parseCoordinate(xText, width, height, x) || !parseCoordinate(yText, width, height, y))
        return false;
    colour = colourAt(std::clamp(x, 0, width - 1), std::clamp(y, 0, height - 1));
    return true;
}

bool Picture::cropped(Crop crop, Picture& part) const
{
    if (!clipCrop(crop, width, height))
        return false;
    part = blank(crop.width, crop.height);
    const std::size_t rowBytes = std::size_t(crop.width) * 3;
    for (int row = 0; row < crop.height; ++row) {
        const std::uint8_t* from = &rgb[(std::size_t(crop.y + row) * width + crop.x) * 3];
        std::copy(from, from + rowBytes, &part.rgb[row * rowBytes]);
    }
    return true;
}

bool Picture::samePixels(const Picture& other) const
{
    return width == other.width && height == other.height && rgb == other.rgb;
}

bool Picture::load(const std::string& fileName, std::string& reason)
{
    std::string bytes;
    return readPngFile(fileName, bytes, reason) && decode(bytes, fileName, reason);
}

bool Picture::decode(const std::string& bytes, const std::string& fileName, std::string& reason)
{
    int channels = 0;
    stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), int(bytes.size()),
                                            &width, &height, &channels, 3);
    if (!pixels) {
        reason = fileName + ": broken PNG file (" + stbi_failure_reason() + ")";
        return false;
    }
    rgb.assign(pixels, pixels + std::size_t(width) * height * 3);
    stbi_image_free(pixels);
    return true;
}

bool Picture::readSize(const std::string& fileName, int& width, int& height, std::string& reason)
{
    std::string bytes;
    if (!readPngFile(fileName, bytes, reason))
        return false;
    int channels = 0;
    if (!stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), int(bytes.size()), &width, &height,
                               &channels)) {
        reason = fileName + ": broken PNG file (" + stbi_failure_reason() + ")";
        return false;
    }
    return true;
}

bool Picture::save(const std::string& fileName, std::string& reason) const
{
    if (endsWith(fileName, ".rgb"))
        return writeFile(fileName, std::string(rgb.begin(), rgb.end()), reason);
    if (!endsWith(fileName, ".png")) {
        reason = fileName + ": the name must end in .png or .rgb";
        return false;
    }
    // No filter on the rows: quickest to write and to read back, and the deflate still finds the
    // table's runs of one colour.
    stbi_write_force_png_filter = 0;
    std::string bytes;
    auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), std::size_t(size));
    };
    if (!stbi_write_png_to_func(append, &bytes, width, height, 3, rgb.data(), width * 3)) {
        reason = fileName + ": the PNG encoder failed";
        return false;
    }
    return writeFile(fileName, bytes, reason);
}

} // namespace Wingrab
