// Tests of the end-to-end scripts' screenshot tool (tools/wingrab) apart from the X server: the
// crops and point expressions the scripts pass, a picture written as PNG and read back with the
// same size, pixels and likeness, files that are missing, cut off or no PNG refused with a
// reason, and the exit codes the scripts branch on (same 0, different 1, failure 2).

#include "tools/wingrab/Picture.h"

#include "ToolTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace Wingrab;
namespace fs = std::filesystem;

namespace {

// [SECTION] Crops and points

TEST(WingrabCropTest, ReadsTheCropsTheScriptsWrite)
{
    struct Case {
        const char* text;
        bool valid;
        // Filled in the order of the text: width, height, x, y, so "40x16+-3+7" gives {40, 16, -3,
        // 7}. Rejected rows leave it as {}, because the loop compares the fields only for rows
        // marked valid.
        Crop crop;
        const char* why;
    };
    const Case cases[] = {
        {"40x16+100+200", true, {40, 16, 100, 200}, "the plain form"},
        {"40x16+-3+7", true, {40, 16, -3, 7}, "a negative offset as shell arithmetic writes it"},
        {"40x16-3-7", true, {40, 16, -3, -7}, "ImageMagick's negative offsets"},
        {"0x16+1+1", false, {}, "an empty rectangle"},
        {"40x16+1", false, {}, "one offset missing"},
        {"40x16", false, {}, "no offsets"},
        {"40x16+1+1 ", false, {}, "text after the crop"},
        {"x16+1+1", false, {}, "no width"},
        {"40*16+1+1", false, {}, "another separator"},
        {"99999999x1+0+0", false, {}, "beyond any picture"},
        {"", false, {}, "nothing"},
    };
    for (const Case& c : cases) {
        Crop crop;
        EXPECT_EQ(parseCrop(c.text, crop), c.valid) << c.text << ": " << c.why;
        if (c.valid) {
            EXPECT_EQ(crop.width, c.crop.width) << c.text;
            EXPECT_EQ(crop.height, c.crop.height) << c.text;
            EXPECT_EQ(crop.x, c.crop.x) << c.text;
            EXPECT_EQ(crop.y, c.crop.y) << c.text;
        }
    }
}

TEST(WingrabCropTest, CutsACropToThePicture)
{
    // Covers columns 90 to 129 and rows -10 to 19. In a 100 x 50 picture columns 90 to 99 and rows
    // 0 to 19 remain, so the width drops to 10, and moving y up to 0 takes 10 off the height.
    Crop pastCorner{40, 30, 90, -10};
    ASSERT_TRUE(clipCrop(pastCorner, 100, 50));
    EXPECT_EQ(pastCorner.x, 90);
    EXPECT_EQ(pastCorner.y, 0);
    EXPECT_EQ(pastCorner.width, 10);
    EXPECT_EQ(pastCorner.height, 20);

    // The last column of a 100 pixel wide picture is 99, so x = 100 leaves no column at all. Such
    // a crop is reported by the return value, not as a rectangle of width 0.
    Crop outside{10, 10, 100, 0};
    EXPECT_FALSE(clipCrop(outside, 100, 50)) << "a crop starting at the right edge holds nothing";
}

TEST(WingrabPointTest, ReadsPixelsAndExpressionsOfTheSize)
{
    struct Case {
        const char* text;
        bool valid;
        // Worked out for 1024 x 768 with the fraction dropped: h/100 is 7.68 and gives 7, w*0.35
        // is 358.4 and gives 358, h*0.1 is 76.8 and gives 76. Rows marked invalid hold an unused
        // 0.
        int value;
        const char* why;
    };
    // A 1024 x 768 picture, the scripts' usual window.
    const Case cases[] = {
        {"12", true, 12, "a whole pixel"},
        {"-3", true, -3, "left of the picture (the lookup takes the edge)"},
        {"w/2", true, 512, "the middle"},
        {"h/100", true, 7, "rounded down, not interpolated"},
        {"w*0.35", true, 358, "a fraction of the width (pixel_colour)"},
        {"h*0.1", true, 76, "a fraction of the height"},
        {"w/0", false, 0, "a division by nothing"},
        {"w/2.5", false, 0, "only whole divisors"},
        {"w*", false, 0, "no factor"},
        {"w*0.5x", false, 0, "text after the factor"},
        {"w*-1", false, 0, "a negative factor"},
        {"x/2", false, 0, "neither width nor height"},
        {"w", false, 0, "the width alone"},
        {"", false, 0, "nothing"},
    };
    for (const Case& c : cases) {
        // No valid row expects -1000, so a parse that reports success without storing a result
        // fails the comparison below.
        int value = -1000;
        EXPECT_EQ(parseCoordinate(c.text, 1024, 768, value), c.valid) << c.text << ": " << c.why;
        if (c.valid) {
            EXPECT_EQ(value, c.value) << c.text << ": " << c.why;
        }
    }
}

// [SECTION] Pictures on disk

class WingrabPictureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test programs running at the same time out of each other's folder.
        // Tests within one process share the name, one after another, which works because TearDown
        // removes the folder with everything in it.
        m_folder = fs::temp_directory_path() / ("wingrab-test-" + std::to_string(::getpid()));
        fs::create_directories(m_folder);
    }
    void TearDown() override { fs::remove_all(m_folder); }

    // Only builds the name and creates nothing, so it also serves for files that must be missing
    // and for those the program is to write.
    std::string path(const std::string& name) const { return (m_folder / name).string(); }

    // A 7 x 5 picture whose every pixel differs from the others and whose channels differ
    // (a swapped red and blue shows).
    static Picture pattern()
    {
        Picture picture = Picture::blank(7, 5);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x) {
                // Rows follow each other without padding, three bytes to a pixel: pixel (3, 2)
                // starts at byte (2 * 7 + 3) * 3 = 51.
                std::uint8_t* p = &picture.rgb[(std::size_t(y) * 7 + x) * 3];
                // Red depends on the column alone and green on the row alone, which makes each
                // pixel unique. The extremes are 180 for red, 165 for green and 240 to 250 for
                // blue, so nothing wraps in a byte; a larger pattern would need smaller factors.
                // Pixel (3, 2) is 90, 85, 245.
                p[0] = std::uint8_t(30 * x);
                p[1] = std::uint8_t(40 * y + 5);
                p[2] = std::uint8_t(250 - x - y);
            }
        return picture;
    }

    // Writes the picture, failing the test when it cannot.
    std::string saved(const Picture& picture, const std::string& name)
    {
        std::string reason;
        // EXPECT rather than ASSERT, since a fatal assertion returns without a value and cannot
        // stand in a function that returns a string. After a failure the test therefore goes on
        // with the path of a file that may not exist.
        EXPECT_TRUE(picture.save(path(name), reason)) << reason;
        return path(name);
    }

    // Writes the bytes into a file of the folder.
    std::string written(const std::string& name, const std::string& bytes)
    {
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before the path is handed out. Binary mode keeps them unchanged.
        std::ofstream(path(name), std::ios::binary) << bytes;
        return path(name);
    }

    fs::path m_folder;
};

TEST_F(WingrabPictureTest, APngReadsBackWithItsSizeAndPixels)
{
    const Picture original = pattern();
    const std::string file = saved(original, "pattern.png");
    Picture read;
    std::string reason;
    ASSERT_TRUE(read.load(file, reason)) << reason;
    EXPECT_EQ(read.width, 7);
    EXPECT_EQ(read.height, 5);
    int width = 0, height = 0;
    // Reads the size from the file again, independently of the picture loaded above.
    ASSERT_TRUE(Picture::readSize(file, width, height, reason)) << reason;
    EXPECT_EQ(width, 7);
    EXPECT_EQ(height, 5);
    EXPECT_TRUE(read.samePixels(original));
    EXPECT_EQ(read.colourAt(3, 2), "srgb(90,85,245)");

    std::string colour;
    ASSERT_TRUE(read.colourAt("w/2", "h/2", colour));
    EXPECT_EQ(colour, "srgb(90,85,245)") << "w/2 of 7 is pixel 3";
    // Column 100 is held to 6 and row -4 to 0, which gives red 30 * 6 = 180, green 5 and blue 250
    // - 6 = 244.
    ASSERT_TRUE(read.colourAt("100", "-4", colour));
    EXPECT_EQ(colour, "srgb(180,5,244)") << "a point past the top right corner takes the corner's pixel";
    EXPECT_FALSE(read.colourAt("w/two", "1", colour));
}

TEST_F(WingrabPictureTest, RawRgbHoldsTheBareRows)
{
    const Picture original = pattern();
    // 7 x 5 pixels of three bytes make 105 bytes with no header, so the file must equal the pixel
    // buffer exactly.
    const std::string bytes = ToolTest::readBytes(saved(original, "pattern.rgb"));
    EXPECT_EQ(bytes, std::string(original.rgb.begin(), original.rgb.end()));

    std::string reason;
    // The ending of the name selects the format; an ending it does not know makes the save fail
    // with a reason that lists the accepted ones.
    EXPECT_FALSE(original.save(path("pattern.jpg"), reason));
    EXPECT_NE(reason.find(".png or .rgb"), std::string::npos) << reason;
}

TEST_F(WingrabPictureTest, PicturesAreTheSameInACropWhereTheyDifferOnlyOutsideIt)
{
    const Picture a = pattern();
    Picture b = pattern();
    // Byte (4 * 7 + 6) * 3 = 102, which goes from 180 to 181.
    b.rgb[(std::size_t(4) * 7 + 6) * 3] ^= 1; // the bottom right pixel, one step of red
    EXPECT_FALSE(a.samePixels(b));

    Crop crop;
    // Six of the seven columns, all rows: this leaves out column 6, where the changed pixel lies.
    // The crop starts at the origin, so coordinates in the part match those in the whole picture.
    ASSERT_TRUE(parseCrop("6x5+0+0", crop));
    Picture partA, partB;
    ASSERT_TRUE(a.cropped(crop, partA));
    ASSERT_TRUE(b.cropped(crop, partB));
    EXPECT_TRUE(partA.samePixels(partB));
    EXPECT_EQ(partA.width, 6);
    EXPECT_EQ(partA.colourAt(5, 4), a.colourAt(5, 4));

    // Asks for columns 5 to 7 and rows 3 to 5, of which columns 5 and 6 and rows 3 and 4 exist.
    // The changed pixel (6, 4) is among them, so the parts must differ.
    ASSERT_TRUE(parseCrop("3x3+5+3", crop));
    ASSERT_TRUE(a.cropped(crop, partA));
    EXPECT_EQ(partA.width, 2) << "cut at the right edge";
    EXPECT_EQ(partA.height, 2) << "cut at the bottom edge";
    ASSERT_TRUE(b.cropped(crop, partB));
    EXPECT_FALSE(partA.samePixels(partB));
}

TEST_F(WingrabPictureTest, FilesThatAreNoWholePngAreRefusedWithTheirName)
{
    const std::string png = ToolTest::readBytes(saved(pattern(), "pattern.png"));
    // The garbled case keeps the first 40 and last 12 bytes and overwrites size - 52 bytes between
    // them. With fewer than 52 bytes that unsigned subtraction would wrap to a huge count.
    ASSERT_GT(png.size(), 60u);
    struct Case {
        std::string file;
        const char* reasonPart;
        bool sizeRead; // the header is whole: its size reads without the pixels
    };
    // A PNG starts with an 8-byte signature and a 25-byte header chunk and ends with a 12-byte end
    // chunk. The garbled file keeps both ends, so its size still reads while its pixels do not.
    // The file without its end chunk has a whole header too, yet the size query is expected to
    // refuse it.
    const Case cases[] = {
        {path("missing.png"), "cannot be read", false},
        {written("empty.png", ""), "empty file", false},
        {written("text.png", "not a picture at all\n"), "not a PNG file", false},
        {written("signature.png", png.substr(0, 8)), "truncated", false},
        {written("half.png", png.substr(0, png.size() / 2)), "truncated", false},
        {written("no-end.png", png.substr(0, png.size() - 12)), "truncated", false},
        {written("garbled.png", png.substr(0, 40) + std::string(png.size() - 52, '\x55') + png.substr(png.size() - 12)),
         "broken PNG", true},
    };
    for (const Case& c : cases) {
        Picture picture;
        std::string reason;
        EXPECT_FALSE(picture.load(c.file, reason)) << c.file;
        EXPECT_NE(reason.find(c.reasonPart), std::string::npos) << c.file << ": " << reason;
        EXPECT_NE(reason.find(c.file), std::string::npos) << "the reason names the file: " << reason;
        EXPECT_EQ(reason.find('\n'), std::string::npos) << "one line: " << reason;
        int width = 0, height = 0;
        // Reuses the reason string, so the checks on the message from load have to come first.
        EXPECT_EQ(Picture::readSize(c.file, width, height, reason), c.sizeRead) << c.file;
    }
}

// [SECTION] The program's exit codes

TEST_F(WingrabPictureTest, TheProgramAnswersSameDifferentOrFailed)
{
    Picture other = pattern();
    // Red of the top left pixel goes from 0 to 1. The crop 6x4+1+1 starts one column and one row
    // further in and so misses it.
    other.rgb[0] ^= 1;
    const std::string a = saved(pattern(), "a.png"), b = saved(other, "b.png");
    // 30 bytes end inside the header chunk, which runs to byte 33.
    const std::string truncated = written("cut.png", ToolTest::readBytes(a).substr(0, 30));
    const std::string copy = written("copy.png", ToolTest::readBytes(a));
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* why;
    };
    // The rows run in order against the files made above. The crop row leaves part.png behind,
    // which is read back after the loop.
    const Case cases[] = {
        {{"same", a, a}, 0, "a picture is itself"},
        {{"same", a, copy}, 0, "the same bytes in another file"},
        {{"same", a, copy, "9x9+20+20"}, 2, "the same bytes, but a crop outside the pictures"},
        {{"same", a, b}, 1, "one channel of one pixel differs"},
        {{"same", a, b, "6x4+1+1"}, 0, "the differing pixel lies outside the crop"},
        {{"same", a, truncated}, 2, "a cut-off file is no answer"},
        {{"same", a, b, "9x9+20+20"}, 2, "a crop outside both pictures"},
        {{"size", a}, 0, "the size of a picture"},
        {{"size", path("missing.png")}, 2, "a missing file"},
        {{"pixels", a, "w/2", "h/2", "0", "0"}, 0, "two points"},
        {{"pixels", a, "w/2"}, 2, "half a point"},
        {{"crop", a, "2x2+1+1", path("part.png")}, 0, "a crop into a picture of its own"},
        {{"grab", "not-a-window", path("shot.png")}, 2, "a window id it does not read"},
        {{"frobnicate"}, 2, "an unknown command"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ToolTest::runTool(QUINDLE_WINGRAB, c.args), c.status) << c.args[0] << ": " << c.why;

    // Exit code 0 alone does not show what was written. The crop began at (1, 1), so the part's
    // first pixel must be the pattern's pixel there, 30, 45, 248.
    Picture part;
    std::string reason;
    ASSERT_TRUE(part.load(path("part.png"), reason)) << reason;
    EXPECT_EQ(part.width, 2);
    EXPECT_EQ(part.colourAt(0, 0), pattern().colourAt(1, 1));
}

} // namespace
