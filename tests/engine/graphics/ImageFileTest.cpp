// Tests of image decoding: PNG, JPEG and DDS pictures made here, in the Direct3D byte layout,
// volume and cube DDS files with their mip chains, and the refusal of truncated, oversized and
// unknown files.

#include "engine/graphics/ImageFile.h"
#include "engine/graphics/StbImageDecoder.h"
#include "tests/engine/core/LogCapture.h"
#include "tests/engine/graphics/DdsTestFiles.h"

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

using namespace Lanthorn;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Overwrites four bytes that must already exist, lowest byte first as DDS stores its header
// fields; the vector is not grown, so `at + 4` must not pass its size. PNG fields run the other
// way, so tests that patch a PNG pass the value with its bytes swapped: 16000 is 0x3E80, and
// 0x803E0000 lands in the file as 00 00 3E 80.
void put32(Bytes& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = std::uint8_t(v >> (8 * i));
}

// A DDS file: magic, 124-byte header, then `body`.
Bytes makeDds(unsigned width, unsigned height, std::uint32_t pfFlags, std::uint32_t fourCC, unsigned bits,
              std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a, const Bytes& body,
              std::uint32_t caps2 = 0)
{
    // The zero fill matters: header fields not set below, such as the depth at offset 24, read as
    // 0. The full 128 bytes must exist before the first put32. Offsets count from the start of the
    // file, magic included.
    Bytes f(128, 0);
    std::memcpy(f.data(), "DDS ", 4);
    // The header states its own size without the four bytes of the magic, and the pixel format
    // block at offset 76 likewise starts with its own size, 32.
    put32(f, 4, 124);
    put32(f, 8, 0x1007);
    put32(f, 12, height);
    put32(f, 16, width);
    // One mip level, so `body` is just the top level.
    put32(f, 28, 1);
    put32(f, 76, 32);
    put32(f, 80, pfFlags);
    put32(f, 84, fourCC);
    put32(f, 88, bits);
    put32(f, 92, r);
    put32(f, 96, g);
    put32(f, 100, b);
    put32(f, 104, a);
    // With the default of 0 the file is a plain 2D picture; the refusal test sets a bit here to
    // turn complete pixel data into a cube map.
    put32(f, 112, caps2);
    f.resize(128 + body.size());
    // An empty vector may return a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!body.empty())
        std::memcpy(f.data() + 128, body.data(), body.size());
    return f;
}

// Write callback for stb_image_write, with the output vector passed through `context`. The encoder
// may deliver the file in several pieces, so each call has to append and not assign.
void appendBytes(void* context, void* data, int size)
{
    auto* out = static_cast<Bytes*>(context);
    out->insert(out->end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
}

// Builds a picture of one colour. JPEG is lossy, but a flat area at quality 95 comes back within a
// few steps of its colour, which lets the tests compare with a small tolerance.
Bytes makeJpeg(unsigned width, unsigned height, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    std::vector<std::uint8_t> rgb;
    for (unsigned i = 0; i < width * height; ++i)
        rgb.insert(rgb.end(), {r, g, b});
    Bytes out;
    stbi_write_jpg_to_func(appendBytes, &out, int(width), int(height), 3, rgb.data(), 95);
    return out;
}

// A 3 x 2 A8R8G8B8 picture as PNG, pixels 0xAARRGGBB stored little-endian.
const std::uint32_t kPixels[6] = {0xFF102030, 0x80FF4000, 0x00000000, 0x7F123456, 0xFFFFFFFF, 0x01020304};

// Copies kPixels as raw memory, which on a little-endian machine gives the bytes B, G, R, A that
// the encoder is handed. The broken PNGs further down are patched copies of this small valid file.
Bytes makePng()
{
    Bytes raw(6 * 4);
    std::memcpy(raw.data(), kPixels, sizeof kPixels);
    Bytes png;
    // EXPECT and not ASSERT: a failing ASSERT returns without a value, which does not compile in a
    // function that returns Bytes.
    EXPECT_TRUE(encodePngToMemory(raw.data(), 3, 2, png));
    return png;
}

} // namespace

// The pixels include partly transparent ones. 0x01020304 has an alpha of 1, so its colour survives
// the round trip only if it is never multiplied by alpha on the way.
TEST(ImageFile, PngKeepsEveryPixelInDirect3DLayout)
{
    const Bytes png = makePng();
    ImageInfo info;
    ASSERT_TRUE(getImageInfoFromMemory(png.data(), png.size(), info, L"a.png"));
    EXPECT_EQ(info.Width, 3u);
    EXPECT_EQ(info.Height, 2u);
    EXPECT_EQ(info.FileFormat, IMAGE_FILE_PNG);
    EXPECT_EQ(info.Format, D3DFMT_A8R8G8B8);

    DecodedImage image;
    ASSERT_TRUE(decodeImageFromMemory(png.data(), png.size(), image, nullptr, L"a.png"));
    ASSERT_EQ(image.pixels.size(), 6u * 4u);
    // Rows are three pixels wide, so pixel 4 is read at column 1, row 1.
    for (unsigned i = 0; i < 6; ++i)
        EXPECT_EQ(image.at(i % 3, i / 3), kPixels[i]) << "pixel " << i;
    // Looks at the stored bytes without going through at(), so the byte order itself is pinned
    // down. Pixel 1 starts at byte 4.
    EXPECT_EQ(image.pixels[4], 0x00); // 0x80FF4000: bytes B, G, R, A
    EXPECT_EQ(image.pixels[5], 0x40);
    EXPECT_EQ(image.pixels[6], 0xFF);
    EXPECT_EQ(image.pixels[7], 0x80);
}

TEST(ImageFile, JpegDecodesOpaque)
{
    const Bytes jpeg = makeJpeg(16, 8, 200, 40, 90);
    DecodedImage image;
    ImageInfo info;
    ASSERT_TRUE(decodeImageFromMemory(jpeg.data(), jpeg.size(), image, &info, L"a.jpg"));
    EXPECT_EQ(info.FileFormat, IMAGE_FILE_JPG);
    EXPECT_EQ(image.format, D3DFMT_X8R8G8B8);
    // Any position would do in a flat picture; (5, 5) lies inside the 16 x 8 area. The top byte
    // must be 0xFF even though the format X8R8G8B8 declares no alpha.
    const std::uint32_t p = image.at(5, 5);
    EXPECT_EQ(p >> 24, 0xFFu);
    EXPECT_NEAR(int((p >> 16) & 255), 200, 4);
    EXPECT_NEAR(int((p >> 8) & 255), 40, 4);
    EXPECT_NEAR(int(p & 255), 90, 4);
}

TEST(ImageFile, DdsUncompressedFormats)
{
    // 32-bit ARGB, 32-bit XRGB (alpha forced opaque), 16-bit R5G6B5, 24-bit RGB.
    struct Case {
        const char* what;
        std::uint32_t flags;
        unsigned bits;
        std::uint32_t r, g, b, a;
        // The pixel's bytes in file order, lowest first, `bits / 8` of them.
        Bytes pixel;
        std::uint32_t expected;
        D3DFORMAT format;
    };
    // The masks pick the channels out of the little-endian pixel value. For r5g6b5 the bytes 1F F8
    // make 0xF81F: red 31, green 0 and blue 31, widened to 255, 0 and 255. In the xrgb row the
    // fourth byte 0x12 lies under no mask and must not show up as alpha. The rgb24 bytes 33 22 11
    // read as 0x112233.
    const Case cases[] = {
        {"argb", 0x41, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, {0x00, 0x40, 0xFF, 0x80}, 0x80FF4000, D3DFMT_A8R8G8B8},
        {"xrgb", 0x40, 32, 0xFF0000, 0xFF00, 0xFF, 0, {0x00, 0x40, 0xFF, 0x12}, 0xFFFF4000, D3DFMT_X8R8G8B8},
        {"r5g6b5", 0x40, 16, 0xF800, 0x7E0, 0x1F, 0, {0x1F, 0xF8}, 0xFFFF00FF, D3DFMT_X8R8G8B8},
        {"rgb24", 0x40, 24, 0xFF0000, 0xFF00, 0xFF, 0, {0x33, 0x22, 0x11}, 0xFF112233, D3DFMT_X8R8G8B8},
    };
    for (const Case& c : cases) {
        const Bytes dds = makeDds(1, 1, c.flags, 0, c.bits, c.r, c.g, c.b, c.a, c.pixel);
        DecodedImage image;
        ImageInfo info;
        ASSERT_TRUE(decodeImageFromMemory(dds.data(), dds.size(), image, &info, L"t.dds")) << c.what;
        EXPECT_EQ(info.FileFormat, IMAGE_FILE_DDS) << c.what;
        EXPECT_EQ(image.format, c.format) << c.what;
        EXPECT_EQ(image.at(0, 0), c.expected) << c.what;
    }
}

TEST(ImageFile, DdsBlockCompression)
{
    // DXT1: colour 0 pure red (0xF800), colour 1 pure blue; indices 0,1,2,3 in the first row.
    Bytes dxt1 = {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0x00, 0x00, 0x00};
    DecodedImage image;
    // Indices take two bits a pixel from the low end: 0xE4 is 11 10 01 00 in binary, so pixels 0
    // to 3 of the first row get indices 0, 1, 2, 3. Index 2 mixes two parts of colour 0 with one
    // part of colour 1: red 170 (0xAA) and blue 85 (0x55). The second row's byte is 0, so it is
    // all colour 0.
    Bytes file = makeDds(4, 4, 0x4, D3DFMT_DXT1, 0, 0, 0, 0, 0, dxt1);
    ASSERT_TRUE(decodeImageFromMemory(file.data(), file.size(), image, nullptr, L"dxt1.dds"));
    EXPECT_EQ(image.at(0, 0), 0xFFFF0000u);
    EXPECT_EQ(image.at(1, 0), 0xFF0000FFu);
    EXPECT_EQ(image.at(2, 0), 0xFFAA0055u); // two thirds red, one third blue
    EXPECT_EQ(image.at(0, 1), 0xFFFF0000u);

    // DXT1 with colour 0 <= colour 1: index 3 is transparent black.
    Bytes punch = {0x1F, 0x00, 0x00, 0xF8, 0xFF, 0xFF, 0xFF, 0xFF};
    // A 2 x 2 picture still stores a whole 4 x 4 block of 8 bytes, so the decoder has to cut the
    // block to the picture's size. The same `image` is decoded into again, and its width must drop
    // from 4 to 2.
    file = makeDds(2, 2, 0x4, D3DFMT_DXT1, 0, 0, 0, 0, 0, punch);
    ASSERT_TRUE(decodeImageFromMemory(file.data(), file.size(), image, nullptr, L"punch.dds"));
    EXPECT_EQ(image.width, 2u);
    EXPECT_EQ(image.at(1, 1), 0x00000000u);

    // DXT3: explicit alpha nibbles 0x0 and 0xF alternating; colour all red.
    Bytes dxt3 = {0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0x00, 0xF8, 0x1F, 0x00, 0, 0, 0, 0};
    file = makeDds(4, 4, 0x4, D3DFMT_DXT3, 0, 0, 0, 0, 0, dxt3);
    ASSERT_TRUE(decodeImageFromMemory(file.data(), file.size(), image, nullptr, L"dxt3.dds"));
    // The low nibble of a byte belongs to the left pixel, so 0xF0 gives alpha 0 and then 15,
    // widened to 255. The colour stays red under alpha 0.
    EXPECT_EQ(image.at(0, 0), 0x00FF0000u);
    EXPECT_EQ(image.at(1, 0), 0xFFFF0000u);

    // DXT5: alpha 0 = 255, alpha 1 = 0, index 1 for every pixel (all zero alpha), and index 0.
    Bytes dxt5 = {255, 0, 0x49, 0x92, 0x24, 0x49, 0x92, 0x24, 0x00, 0xF8, 0x1F, 0x00, 0, 0, 0, 0};
    file = makeDds(4, 4, 0x4, D3DFMT_DXT5, 0, 0, 0, 0, 0, dxt5);
    ASSERT_TRUE(decodeImageFromMemory(file.data(), file.size(), image, nullptr, L"dxt5.dds"));
    // The alpha indices take three bits each. The bytes 49 92 24 read from the low end are 001
    // eight times over, and two such groups cover the 16 pixels. Index 1 selects the second alpha
    // value, 0, for the first pixel and the last alike.
    EXPECT_EQ(image.at(0, 0) >> 24, 0u);
    EXPECT_EQ(image.at(3, 3) >> 24, 0u);
}

TEST(ImageFile, RefusesBrokenAndHostileFiles)
{
    const Bytes png = makePng();
    Bytes halfPng(png.begin(), png.begin() + long(png.size() / 2));

    // A PNG whose header claims 16000 x 16000 pixels (stb_image does not check the CRC).
    Bytes hugePng = png;
    // The width sits at offset 16 of a PNG, after the 8-byte signature and the length and type of
    // the first chunk; the height follows at 20. At four bytes a pixel the claimed picture would
    // take 1,024,000,000 bytes, from a file of a few dozen.
    put32(hugePng, 16, 0x803E0000); // big-endian 16000
    put32(hugePng, 20, 0x803E0000);
    // A PNG wider than the edge limit.
    Bytes widePng = png;
    // The height stays 2, so the picture would need just 160,000 bytes; it is the edge length
    // alone that has to refuse it.
    put32(widePng, 16, 0x204E0000); // big-endian 20000

    const Bytes tooWideDds = makeDds(100000, 4, 0x41, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, Bytes(16, 0));
    // Counted in 32 bits, 0xFFFFFFFF x 0xFFFFFFFF x 4 wraps round to 4, which the 16 bytes of
    // pixel data would satisfy. The refusal therefore shows that the size is not computed that
    // way.
    const Bytes overflowDds = makeDds(0xFFFFFFFFu, 0xFFFFFFFFu, 0x41, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, Bytes(16, 0));
    // 4 x 4 pixels of four bytes need 64 bytes; the body is one pixel short.
    const Bytes truncatedDds = makeDds(4, 4, 0x41, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, Bytes(60, 0));
    // 8 x 8 pixels are four DXT5 blocks of 16 bytes, 64 in all; the last block is cut off.
    const Bytes truncatedDxt = makeDds(8, 8, 0x4, D3DFMT_DXT5, 0, 0, 0, 0, 0, Bytes(48, 0));
    const Bytes unknownFourCC = makeDds(4, 4, 0x4, 0x32495441 /* ATI2 */, 0, 0, 0, 0, 0, Bytes(16, 0));
    // Six faces of one 4-byte pixel make the 24 bytes, so the data is complete and the file is
    // refused for its kind, not its length.
    const Bytes cubeDds = makeDds(1, 1, 0x41, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, Bytes(24, 0), 0x200);
    // Seven bytes: the magic matches, but the fields for height and width would lie past the end
    // of the buffer.
    const Bytes shortDds(Bytes{'D', 'D', 'S', ' ', 124, 0, 0});
    // A width of 0 needs no pixel data, so a check of the length alone would let the file through.
    const Bytes zeroDds = makeDds(0, 4, 0x41, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, Bytes(16, 0));
    const Bytes text = {'h', 'e', 'l', 'l', 'o'};
    // A PPM header with a width of 80 digits: not a format we read.
    const std::string ppmText = "P6" + std::string(80, '6') + " 1 255 ";
    const Bytes longPpm(ppmText.begin(), ppmText.end());

    // The table holds pointers, so the buffers above must live until the loop is done.
    const std::pair<const char*, const Bytes*> cases[] = {
        {"half a PNG", &halfPng},          {"huge PNG header", &hugePng},
        {"PNG over the edge limit", &widePng}, {"DDS over the edge limit", &tooWideDds},
        {"DDS size overflow", &overflowDds}, {"truncated DDS", &truncatedDds},
        {"truncated DXT5", &truncatedDxt}, {"unknown FourCC", &unknownFourCC},
        {"cube map", &cubeDds},            {"DDS shorter than its header", &shortDds},
        {"DDS of width 0", &zeroDds},      {"plain text", &text},
        {"PPM with an endless width", &longPpm},
    };
    for (const auto& [what, bytes] : cases) {
        DecodedImage image;
        // A value the decoder has to clear: with width still at its default, a failed decode that
        // left the output untouched would look the same as one that reset it.
        image.width = 7;
        EXPECT_FALSE(decodeImageFromMemory(bytes->data(), bytes->size(), image, nullptr, L"bad.bin")) << what;
        EXPECT_TRUE(image.pixels.empty()) << what;
        EXPECT_EQ(image.width, 0u) << what;
    }
    ImageInfo info;
    // Null data with size 0 must be refused. The reader of the header applies the same edge limit
    // as the full decode, so callers who ask for the size first get the same answer.
    EXPECT_FALSE(getImageInfoFromMemory(nullptr, 0, info, L"empty"));
    EXPECT_FALSE(getImageInfoFromMemory(widePng.data(), widePng.size(), info, L"wide.png"));
}

// [SECTION] The decoder's memory

namespace {

// A 1 x 1 PNG of 105 bytes whose compressed stream is arranged so that, once its bytes run
// out, the decoder keeps reading the same copy command from the zero bits past the end: left
// to itself it grows its output buffer to 2 GiB before it gives up.
const std::uint8_t DHT_MARKER[] = {0xFF, 0xC4};
// The path begins with a slash because readSourceFile appends it directly to the source directory.
const char* const ENDLESS_COPY_PNG = "/tests/fuzz/corpus/image_file/33fdc537e3796b3819c248dc40320045f6053556";

// Binary mode keeps line-end bytes unchanged on Windows. A file that cannot be opened gives an
// empty vector and no error, so a caller that expects a refusal has to make sure it really read
// the file.
Bytes readSourceFile(const char* relativePath)
{
    std::ifstream in(std::string(QUINDLE_SOURCE_DIR) + relativePath, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes the lowest `bytes` bytes of the value, highest first, as PNG stores numbers: 0x1234 with
// 2 becomes 12 34. Higher bytes are dropped.
void appendBigEndian(Bytes& out, std::uint32_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(std::uint8_t(value >> (8 * i)));
}

// One channel of a pixel of the test picture, 16 bits.
std::uint16_t sample16(unsigned x, unsigned y, unsigned channel)
{
    // The picture's values are in the high byte, which is what an 8-bit decode keeps; the low byte
    // is a constant 0x80. Pixel (5, 3) has 35 + 39 + 150 = 224 in channel 3, so the sample is
    // 0xE080.
    return std::uint16_t(((x * 7 + y * 13 + channel * 50) & 0xFF) << 8 | 0x80);
}

// A PNG of 16-bit RGBA pixels, Adam7-interlaced, its data in stored (uncompressed) deflate
// blocks: the layout for which the decoder holds the most memory per pixel. The chunks' CRCs
// are left 0 (the decoder does not check them).
Bytes makeInterlacedPng16(unsigned width, unsigned height)
{
    // Adam7 passes: first column, first row, column step, row step.
    const unsigned passes[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                   {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    // The scanlines of all seven passes one after another, before they are wrapped in deflate
    // blocks.
    Bytes raw;
    for (const auto& pass : passes) {
        // A pass whose first column lies outside the picture has no rows at all, not even filter
        // bytes: with a width of 4 the second pass, which starts at column 4, adds nothing.
        for (unsigned y = pass[1]; pass[0] < width && y < height; y += pass[3]) {
            raw.push_back(0); // filter: none
            for (unsigned x = pass[0]; x < width; x += pass[2])
                for (unsigned channel = 0; channel < 4; ++channel)
                    appendBigEndian(raw, sample16(x, y, channel), 2);
        }
    }
    Bytes zlib = {0x78, 0x01};
    // A stored block gives its length in 16 bits, hence the step of 65535. The 1024 x 768 picture
    // has 6,291,456 bytes of samples and 1,440 filter bytes, which makes 96 full blocks and a last
    // one of 1,536 bytes.
    for (std::size_t at = 0; at < raw.size(); at += 65535) {
        const std::size_t length = std::min<std::size_t>(65535, raw.size() - at);
        // The lowest bit marks the last block and the zero bits above it the stored type. Stored
        // data ends on a byte boundary, so each block header can start with a whole byte.
        zlib.push_back(at + length == raw.size() ? 1 : 0);
        // Length, then its complement as a check, both low byte first: a full block has FF FF 00
        // 00.
        zlib.insert(zlib.end(), {std::uint8_t(length), std::uint8_t(length >> 8), std::uint8_t(~length),
                                 std::uint8_t(~length >> 8)});
        zlib.insert(zlib.end(), raw.begin() + long(at), raw.begin() + long(at + length));
    }
    appendBigEndian(zlib, 0, 4); // Adler-32, not checked either

    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Appends one chunk: length, type, data, CRC. The length counts the data alone, so an empty
    // IEND has length 0. The calls below must keep this order, since PNG wants IHDR first and IEND
    // last.
    auto chunk = [&png](const char* type, const Bytes& data) {
        appendBigEndian(png, std::uint32_t(data.size()), 4);
        png.insert(png.end(), type, type + 4);
        png.insert(png.end(), data.begin(), data.end());
        appendBigEndian(png, 0, 4);
    };
    Bytes header;
    appendBigEndian(header, width, 4);
    appendBigEndian(header, height, 4);
    header.insert(header.end(), {16, 6, 0, 0, 1}); // 16 bits, RGBA, deflate, filter 0, Adam7
    chunk("IHDR", header);
    chunk("IDAT", zlib);
    chunk("IEND", Bytes());
    return png;
}

} // namespace

TEST(ImageFile, ABrokenStreamCannotMakeTheDecoderGrowWithoutBound)
{
    const Bytes png = readSourceFile(ENDLESS_COPY_PNG);
    // An unreadable file would arrive empty and be refused as well, so the size is checked before
    // the refusal can count for anything.
    ASSERT_EQ(png.size(), 105u);
    LogCapture log;
    DecodedImage image;
    EXPECT_FALSE(decodeImageFromMemory(png.data(), png.size(), image, nullptr, L"endless.png"));
    EXPECT_TRUE(image.pixels.empty());
    // Ties the refusal to the memory limit; some other complaint about the damaged data would not
    // prove that growth is stopped.
    EXPECT_NE(log.text.find("endless.png: image refused: the picture's data is damaged or truncated (decoding it "
                            "would take more than"),
              std::string::npos)
        << log.text;

    // Runs the decoder a second time directly, with a budget made from the picture's size and the
    // file's length, because decodeImageFromMemory does not report how much memory was used at the
    // peak. The bound checked below is 8 MiB.
    StbImageDecoder decoder(imageDecodeBudget(1, 1, png.size()));
    std::vector<std::uint8_t> rgba;
    int width = 0, height = 0;
    std::string reason;
    EXPECT_FALSE(decoder.decodeRgba(png.data(), png.size(), rgba, width, height, reason));
    EXPECT_LE(decoder.getPeakBytes(), std::size_t(8) << 20) << "a picture of one pixel";
}

// A JPEG whose Huffman table claims more than 256 codes: the decoder would write its code
// sizes past their room.
TEST(ImageFile, AJpegHuffmanTableOfMoreThan256CodesIsRefused)
{
    const Bytes found = readSourceFile("/tests/fuzz/corpus/image_file/10c23557229a9aac8961e3783a9abee195a2153e");
    // A well-formed JPEG whose first Huffman table counts 17 codes of each length (272).
    Bytes built = makeJpeg(16, 8, 200, 40, 90);
    // Finds the first table segment. Its marker, two length bytes and one table byte make the 5
    // bytes kept by `dht + 5`; the 16 counts, one for each code length, come next and are what
    // gets replaced.
    const auto dht = std::search(built.begin(), built.end(), std::begin(DHT_MARKER), std::end(DHT_MARKER));
    ASSERT_NE(dht, built.end());
    // 16 lengths with 17 codes each give 272, and as many symbol bytes must follow so that the
    // table is not simply cut short.
    Bytes counts(16, 17);
    Bytes crafted(built.begin(), dht + 5);
    crafted.insert(crafted.end(), counts.begin(), counts.end());
    crafted.insert(crafted.end(), 272, 0);
    crafted.insert(crafted.end(), {0xFF, 0xD9});
    // The decoder also reads a start-of-image marker after a run of fill bytes.
    Bytes filled = crafted;
    filled.insert(filled.begin(), 3, 0xFF);
    // The casts give the list one element type: `&found` is already a pointer to const, the other
    // two are not.
    for (const Bytes* jpeg : {&found, static_cast<const Bytes*>(&crafted), static_cast<const Bytes*>(&filled)}) {
        // 64 MiB is ample for a 16 x 8 picture, so the budget cannot be the cause of the refusal;
        // the reason compared below confirms it.
        StbImageDecoder decoder(std::size_t(64) << 20);
        std::vector<std::uint8_t> rgba;
        int width = 0, height = 0, channels = 0;
        std::string reason;
        EXPECT_FALSE(decoder.decodeRgba(jpeg->data(), jpeg->size(), rgba, width, height, reason));
        EXPECT_EQ(reason, "a Huffman table of the JPEG lists more than 256 codes");
        // Reading the header alone must refuse the same files, as it goes through the decoder too.
        EXPECT_FALSE(decoder.readHeader(jpeg->data(), jpeg->size(), width, height, channels, reason));
    }
    // The walk over the segments lets every well-formed JPEG through.
    DecodedImage image;
    // `built` is the unchanged source of `crafted`, so the two differ in outcome because of the
    // table and not because of the way the JPEG was made.
    EXPECT_TRUE(decodeImageFromMemory(built.data(), built.size(), image, nullptr, L"a.jpg"));
}

TEST(ImageFile, TheHungriestLayoutDecodesWithinItsBudget)
{
    const unsigned width = 1024, height = 768;
    const Bytes png = makeInterlacedPng16(width, height);
    DecodedImage image;
    ASSERT_TRUE(decodeImageFromMemory(png.data(), png.size(), image, nullptr, L"deep.png"));
    // (0, 0) arrives in the first Adam7 pass, the other three points, on odd rows, in the last.
    // The far corner shows that the data was read to its end.
    for (const auto& [x, y] : {std::pair{0u, 0u}, {5u, 3u}, {1023u, 767u}, {512u, 1u}}) {
        // Takes the high byte of each sample and moves the channels from RGBA order to 0xAARRGGBB.
        // At (5, 3) the samples 4A, 7C, AE and E0 give 0xE04A7CAE.
        const std::uint32_t expected = std::uint32_t(sample16(x, y, 3) >> 8) << 24 |
                                       std::uint32_t(sample16(x, y, 0) >> 8) << 16 |
                                       std::uint32_t(sample16(x, y, 1) >> 8) << 8 | sample16(x, y, 2) >> 8;
        EXPECT_EQ(image.at(x, y), expected) << x << "," << y;
    }
}

TEST(ImageFile, APictureOverTheMemoryLimitIsRefusedByItsHeader)
{
    // 16384 x 4097 pixels would take just over 256 MiB decoded.
    Bytes png = makePng();
    // At four bytes a pixel the claimed size is 268,500,992 bytes, 65,536 more than 256 MiB; a
    // height of 4096 would meet the limit exactly. The pixel data is still that of the 3 x 2
    // picture, so the refusal has to come from the header.
    put32(png, 16, 0x00400000); // big-endian 16384
    put32(png, 20, 0x01100000); // big-endian 4097
    LogCapture log;
    ImageInfo info;
    EXPECT_FALSE(getImageInfoFromMemory(png.data(), png.size(), info, L"vast.png"));
    EXPECT_NE(log.text.find("vast.png: image refused: picture of 16384 x 4097 pixels would take more than 256 MiB"),
              std::string::npos)
        << log.text;
}

// [SECTION] Volume and cube DDS files

namespace {

// Texel of a test volume: every level, slice, row and column different.
std::uint32_t volumeTexel(unsigned level, unsigned x, unsigned y, unsigned z)
{
    // Red holds level and column, green the row, blue the slice: level 1, x 2, y 1, z 3 gives
    // 0xFF420130. Values stay distinct for up to 64 columns, 4 levels and 16 slices.
    return 0xFF000000u | (level * 0x40 + x) << 16 | y << 8 | z * 16;
}

// Texel of a test cube: every face, level, row and column different.
std::uint32_t cubeTexel(unsigned face, unsigned level, unsigned x, unsigned y)
{
    // Red holds the face, green level and row, blue the column: face 5, level 1, x 2, y 3 gives
    // 0x80054302. A texel read from the wrong place therefore tells where it came from.
    return 0x80000000u | face << 16 | (level * 0x40 + y) << 8 | x;
}

} // namespace

TEST(ImageFile, DdsVolumeDecodesEverySlice)
{
    const Bytes file = DdsTestFiles::volumeDds(3, 2, 4, 2, volumeTexel);
    DecodedVolume volume;
    ImageInfo info;
    ASSERT_TRUE(decodeVolumeFromMemory(file.data(), file.size(), volume, &info, L"v.dds"));
    EXPECT_EQ(info.Width, 3u);
    EXPECT_EQ(info.Height, 2u);
    EXPECT_EQ(info.Depth, 4u);
    EXPECT_EQ(info.MipLevels, 2u);
    EXPECT_EQ(info.ResourceType, 4u);
    EXPECT_EQ(info.Format, D3DFMT_A8R8G8B8);
    ASSERT_EQ(volume.depth, 4u);
    // Level 0 is expected throughout: the file's second level is counted in MipLevels, but the
    // decoded volume is the top level.
    for (unsigned z = 0; z < 4; ++z)
        for (unsigned y = 0; y < 2; ++y)
            for (unsigned x = 0; x < 3; ++x)
                EXPECT_EQ(volume.at(x, y, z), volumeTexel(0, x, y, z)) << x << "," << y << "," << z;

    // A 2D picture is a volume of one slice.
    const Bytes png = makePng();
    ASSERT_TRUE(decodeVolumeFromMemory(png.data(), png.size(), volume, &info, L"flat.png"));
    EXPECT_EQ(volume.depth, 1u);
    // The resource type follows the reader that was called, so a PNG read as a volume reports the
    // same 4 as the volume file above.
    EXPECT_EQ(info.ResourceType, 4u);
    EXPECT_EQ(volume.width, 3u);
}

TEST(ImageFile, DdsCubeDecodesFacesInOrderPastTheirMipChains)
{
    // Each face is stored with its whole mip chain, here 16 + 4 + 1 texels or 84 bytes. A reader
    // that skipped just the top level would take 0x80004000, the second level of face 0, for the
    // first texel of face 1, where 0x80010000 belongs.
    const Bytes file = DdsTestFiles::cubeDds(4, 3, cubeTexel);
    DecodedCube cube;
    ImageInfo info;
    ASSERT_TRUE(decodeCubeFromMemory(file.data(), file.size(), cube, &info, L"c.dds"));
    EXPECT_EQ(cube.size, 4u);
    EXPECT_EQ(info.MipLevels, 3u);
    EXPECT_EQ(info.ResourceType, 5u);
    for (unsigned face = 0; face < 6; ++face)
        for (unsigned y = 0; y < 4; ++y)
            for (unsigned x = 0; x < 4; ++x)
                EXPECT_EQ(cube.at(face, x, y), cubeTexel(face, 0, x, y)) << face << ":" << x << "," << y;

    // Compressed faces with mip chains: each face is found after the chains before it.
    const std::uint16_t colours[6] = {0xF800, 0x07E0, 0x001F, 0xFFE0, 0xF81F, 0x07FF};
    const std::uint32_t expected[6] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u, 0xFFFF00FFu, 0xFF00FFFFu};
    // In DXT1 a level smaller than a block still takes a full one: 8, 4, 2 and 1 pixels need 4 + 1
    // + 1 + 1 blocks, 56 bytes a face. Counting pixels instead would miss the later faces.
    const Bytes dxt = DdsTestFiles::solidDxt1CubeDds(8, 4, colours);
    ASSERT_TRUE(decodeCubeFromMemory(dxt.data(), dxt.size(), cube, &info, L"dxt.dds"));
    EXPECT_EQ(info.Format, D3DFMT_DXT1);
    // The two corners lie in different blocks of the 8 x 8 face.
    for (unsigned face = 0; face < 6; ++face) {
        EXPECT_EQ(cube.at(face, 0, 0), expected[face]) << face;
        EXPECT_EQ(cube.at(face, 7, 7), expected[face]) << face;
    }
}

TEST(ImageFile, RefusesBrokenVolumeAndCubeFiles)
{
    using DdsTestFiles::header;
    using DdsTestFiles::kCaps2AllFaces;
    using DdsTestFiles::kCaps2Cube;
    using DdsTestFiles::kCaps2Volume;
    const Bytes volume = DdsTestFiles::volumeDds(4, 4, 4, 3, volumeTexel);
    const Bytes cube = DdsTestFiles::cubeDds(4, 2, cubeTexel);

    const Bytes volumeLastByteMissing(volume.begin(), volume.end() - 1);
    // Keeps the header and three of the four slices of the top level, 4 x 4 x 4 = 64 bytes each.
    const Bytes volumeSliceMissing(volume.begin(), volume.begin() + 128 + 3 * 64);
    // One face with its two levels is 16 + 4 = 20 texels of four bytes.
    const Bytes cubeLastFaceMissing(cube.begin(), cube.end() - 20 * 4);
    Bytes fiveFaces = cube;
    // 0x7C00 sets five bits, one fewer than a cube has faces. The data of all six is still there,
    // so the flags decide.
    put32(fiveFaces, 112, kCaps2Cube | 0x7C00);
    Bytes notSquare = cube;
    put32(notSquare, 12, 2);
    Bytes depthZero = volume;
    put32(depthZero, 24, 0);
    Bytes tooDeep = volume;
    put32(tooDeep, 24, 4096);
    Bytes endlessMips = cube;
    put32(endlessMips, 28, 0xFFFFFFFFu);
    Bytes tooManyMips = volume;
    put32(tooManyMips, 28, 4); // a 4 x 4 x 4 volume has 3 levels
    // Sizes whose byte counts overflow 32 bits; the file holds a few bytes only.
    Bytes overflowVolume = header(2048, 2048, 2048, 1, kCaps2Volume);
    overflowVolume.resize(overflowVolume.size() + 64);
    // One face takes 2^30 bytes and six take 6 GiB, which no longer fits in 32 bits.
    Bytes overflowCube = header(16384, 16384, 0, 1, kCaps2Cube | kCaps2AllFaces);
    overflowCube.resize(overflowCube.size() + 64);
    const Bytes png = makePng();

    struct Case {
        const char* what;
        const Bytes* bytes;
        // Chooses the reader, so that intact files can also be handed to the reader of the other
        // kind, as the last three rows do.
        bool asCube;
    };
    const Case cases[] = {
        {"volume without its last byte", &volumeLastByteMissing, false},
        {"volume without its last slice", &volumeSliceMissing, false},
        {"cube without its last face", &cubeLastFaceMissing, true},
        {"cube with five faces", &fiveFaces, true},
        {"cube with faces not square", &notSquare, true},
        {"volume of depth 0", &depthZero, false},
        {"volume deeper than the limit", &tooDeep, false},
        {"mip count 0xFFFFFFFF", &endlessMips, true},
        {"more mips than the size has", &tooManyMips, false},
        {"volume whose size overflows", &overflowVolume, false},
        {"cube whose size overflows", &overflowCube, true},
        {"cube file as a volume", &cube, false},
        {"volume file as a cube", &volume, true},
        {"2D picture as a cube", &png, true},
    };
    for (const Case& c : cases) {
        // A new capture for each file, so that a message logged for an earlier one cannot satisfy
        // the check at the end of the loop.
        LogCapture log;
        bool ok;
        if (c.asCube) {
            DecodedCube decoded;
            ok = decodeCubeFromMemory(c.bytes->data(), c.bytes->size(), decoded, nullptr, L"hostile.dds");
            // A refused file must leave the output empty, so a caller that overlooks the result
            // finds no half-decoded picture.
            EXPECT_EQ(decoded.size, 0u) << c.what;
            EXPECT_TRUE(decoded.faces[0].empty()) << c.what;
        } else {
            DecodedVolume decoded;
            ok = decodeVolumeFromMemory(c.bytes->data(), c.bytes->size(), decoded, nullptr, L"hostile.dds");
            EXPECT_EQ(decoded.depth, 0u) << c.what;
            EXPECT_TRUE(decoded.pixels.empty()) << c.what;
        }
        EXPECT_FALSE(ok) << c.what;
        EXPECT_NE(log.text.find("hostile.dds"), std::string::npos) << c.what << ": " << log.text;
    }
    // The 2D reader still refuses volume and cube files.
    DecodedImage image;
    // The volume here is complete and was refused above just in its damaged copies, so it is its
    // kind that the 2D reader turns down.
    EXPECT_FALSE(decodeImageFromMemory(volume.data(), volume.size(), image, nullptr, L"v.dds"));
}

// [SECTION] Reducing a decoded picture

namespace {

// A picture from 0xAARRGGBB values, rows from the top.
DecodedImage pictureOf(unsigned width, unsigned height, const std::vector<std::uint32_t>& argb,
                       D3DFORMAT format = D3DFMT_A8R8G8B8)
{
    DecodedImage image;
    image.width = width;
    image.height = height;
    image.format = format;
    // Splits each value lowest byte first into B, G, R, A, the layout at() reads back. The list
    // must hold width x height values, since nothing here checks it.
    for (std::uint32_t value : argb)
        for (int byte = 0; byte < 4; ++byte)
            image.pixels.push_back(std::uint8_t(value >> (8 * byte)));
    return image;
}

// Turns the picture back into the form pictureOf takes, rows from the top, so that results can be
// compared as plain lists.
std::vector<std::uint32_t> valuesOf(const DecodedImage& image)
{
    std::vector<std::uint32_t> values;
    for (unsigned y = 0; y < image.height; ++y)
        for (unsigned x = 0; x < image.width; ++x)
            values.push_back(image.at(x, y));
    return values;
}

} // namespace

TEST(ReduceImage, EveryPixelIsTheAverageOfTheAreaItCovers)
{
    struct Case {
        const char* why;
        DecodedImage picture;
        // The size asked of reduceImage, and also the size the result must have.
        unsigned width, height;
        std::vector<std::uint32_t> expected;
    };
    // Means are rounded to the nearest value: in the first block each channel is 255 / 4 = 63.75,
    // giving 0x40. By 1.5, the left pixel is (0 + 0x60 / 2) / 1.5 = 0x20. By 2.5, it is (0 + 0 +
    // 10 / 2) / 2.5 = 2. Colour is weighted by alpha, so red beside a transparent pixel stays full
    // red while the alpha becomes 127.5, rounded to 0x80. For X8R8G8B8 the top byte is ignored on
    // input and comes out as 0xFF.
    const Case cases[] = {
        {"by 2: each pixel the mean of a 2 x 2 block",
         pictureOf(4, 2, {0xFF000000, 0xFF0000FF, 0xFF102030, 0xFF305070,
                          0xFFFF0000, 0xFF00FF00, 0xFF102030, 0xFF102030}),
         2, 1, {0xFF404040, 0xFF182C40}},
        {"by 1.5: the middle pixel counts half to each side",
         pictureOf(3, 1, {0xFF000000, 0xFF606060, 0xFFC0C0C0}), 2, 1, {0xFF202020, 0xFFA0A0A0}},
        {"by 2.5 across and 1 down: a whole pixel and half of the next",
         pictureOf(5, 1, {0xFF000000, 0xFF000000, 0xFF0A0A0A, 0xFF646464, 0xFF646464}), 2, 1,
         {0xFF020202, 0xFF525252}},
        {"transparent pixels keep their colour out of the edge and thin its alpha",
         pictureOf(2, 1, {0xFFFF0000, 0x00000000}), 1, 1, {0x80FF0000}},
        {"a picture without alpha stays opaque",
         pictureOf(2, 1, {0x00204060, 0x00406080}, D3DFMT_X8R8G8B8), 1, 1, {0xFF305070}},
        {"a size that is not smaller leaves the picture as it is",
         pictureOf(2, 1, {0xFF000000, 0xFFFFFFFF}), 2, 1, {0xFF000000, 0xFFFFFFFF}},
    };
    for (const Case& c : cases) {
        const DecodedImage reduced = reduceImage(c.picture, c.width, c.height);
        EXPECT_EQ(reduced.width, c.width) << c.why;
        EXPECT_EQ(reduced.height, c.height) << c.why;
        // The format is carried over, so an opaque picture is still declared opaque after
        // reducing.
        EXPECT_EQ(reduced.format, c.picture.format) << c.why;
        EXPECT_EQ(valuesOf(reduced), c.expected) << c.why;
    }
}
