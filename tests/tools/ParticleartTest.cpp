// Tests of the particle pictures' generator (tools/particleart). The build has run it into
// build/generated-data and packed that into build/quindle.gob; the tests mount the archive and
// load "data\Partikel\Partikel.ani" into an animation library the way the particle file does,
// and decode the pictures with the engine's decoder. Every shape comes in every colour, six
// frames of 64 x 64 each; every frame is clear at its cell's edge (no neighbour bleeds in when
// a frame is drawn scaled), white-hot and opaque in its middle, and of its row's colour around
// that; the frames of an animation differ. A second run writes the same bytes, and bad
// arguments or an unwritable folder are refused.

#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/graphics/ImageFile.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/Texture2DAnimation.h"
#include "engine/graphics/TextureAnimationLibrary.h"

#include "tests/engine/core/LogCapture.h"

#include "ToolTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

using namespace Lanthorn;
namespace fs = std::filesystem;

namespace {

const wchar_t* const ANIMATION_FILE = L"data\\Partikel\\Partikel.ani";
const char* const SHAPES[] = {"FUNKE", "STERN", "SCHEIN"};
constexpr unsigned FRAME = 64;
constexpr unsigned FRAMES = 6;

using ToolTest::channel;

int red(std::uint32_t c) { return channel(c, 16); }
int green(std::uint32_t c) { return channel(c, 8); }
int blue(std::uint32_t c) { return channel(c, 0); }

// A colour row and what its halo must look like.
struct RowColour {
    const char* name;
    bool (*looks)(std::uint32_t colour);
    const char* why;
};

const RowColour ROWS[] = {
    {"GOLD", [](std::uint32_t c) { return red(c) > green(c) && green(c) > blue(c) + 40; }, "warm: red over green over blue"},
    {"WEISS", [](std::uint32_t c) { return blue(c) > 170 && red(c) >= blue(c); }, "near white, a little warm"},
    {"BRONZE", [](std::uint32_t c) { return red(c) > green(c) + 30 && green(c) > blue(c); }, "copper: red well over green"},
    {"SILBER", [](std::uint32_t c) { return blue(c) >= red(c) && blue(c) > 150; }, "cool light grey"},
    {"ROT", [](std::uint32_t c) { return red(c) > green(c) + 60 && red(c) > blue(c) + 60; }, "red"},
    {"BLAU", [](std::uint32_t c) { return blue(c) > red(c) + 60; }, "blue"},
    {"GRUEN", [](std::uint32_t c) { return green(c) > red(c) + 40 && green(c) > blue(c) + 30; }, "green"},
    {"VIOLETT", [](std::uint32_t c) { return blue(c) > green(c) + 60 && red(c) > green(c) + 40; }, "violet"},
};

int runParticleart(const std::vector<std::string>& args)
{
    return ToolTest::runTool(QUINDLE_PARTICLEART, args);
}

// Loads the packed animation file into the process's animation library (where the frames look
// their textures up), emptied before and after, silently.
class ParticleartTest : public ToolTest::GameArchiveTest {
protected:
    void SetUp() override
    {
        ToolTest::GameArchiveTest::SetUp();
        if (HasFatalFailure())
            return;
        m_library.reset();
        LogCapture log;
        ASSERT_TRUE(m_library.loadFile(ANIMATION_FILE));
        EXPECT_EQ(log.text, "") << "loading the animation file logged";
    }
    void TearDown() override
    {
        m_library.reset();
        ToolTest::GameArchiveTest::TearDown();
    }

    // Decodes the picture behind a texture once.
    const DecodedImage& picture(Texture2D* texture)
    {
        const std::wstring& file = texture->getSourceFileName();
        auto found = m_pictures.find(file);
        if (found != m_pictures.end())
            return found->second;
        DecodedImage& image = m_pictures[file];
        const std::string png = packed(file);
        EXPECT_TRUE(decodeImageFromMemory(reinterpret_cast<const std::uint8_t*>(png.data()), png.size(), image,
                                          nullptr, L"picture"));
        return image;
    }

    TextureAnimationLibrary& m_library = *TextureAnimationLibrary::getInstance();
    std::map<std::wstring, DecodedImage> m_pictures;
};

// The pixel of a frame at (dx, dy) from its middle.
std::uint32_t framePixel(const DecodedImage& image, const RECT& rect, int dx, int dy)
{
    return image.at(unsigned(rect.left + int(FRAME) / 2 + dx), unsigned(rect.top + int(FRAME) / 2 + dy));
}

} // namespace

TEST_F(ParticleartTest, EveryShapeComesInEveryColourAsSixFramesOfItsSize)
{
    EXPECT_EQ(m_library.getPrototypes().size(), std::size(SHAPES) * std::size(ROWS));
    for (const char* shape : SHAPES)
        for (const RowColour& row : ROWS) {
            const std::string name = std::string(shape) + "_" + row.name;
            const Texture2DAnimation* animation = m_library.getAnimation(std::wstring(name.begin(), name.end()));
            ASSERT_NE(animation, nullptr) << name;
            ASSERT_EQ(animation->getFrameCount(), FRAMES) << name;
            for (const AnimationFrame& frame : animation->getFrames()) {
                ASSERT_NE(frame.texture, nullptr) << name;
                EXPECT_EQ(frame.rect.right - frame.rect.left, LONG(FRAME)) << name;
                EXPECT_EQ(frame.rect.bottom - frame.rect.top, LONG(FRAME)) << name;
            }
        }
}

TEST_F(ParticleartTest, FramesAreClearAtTheEdgeWhiteHotInTheMiddleAndOfTheirColourAround)
{
    for (const char* shape : SHAPES)
        for (const RowColour& row : ROWS) {
            const std::string name = std::string(shape) + "_" + row.name;
            const Texture2DAnimation* animation = m_library.getAnimation(std::wstring(name.begin(), name.end()));
            ASSERT_NE(animation, nullptr) << name;
            std::vector<std::uint32_t> middles;
            for (const AnimationFrame& frame : animation->getFrames()) {
                const DecodedImage& image = picture(frame.texture);
                ASSERT_GE(image.height, unsigned(frame.rect.bottom)) << name;
                for (unsigned i = 0; i < FRAME; ++i) {
                    const int edge = int(FRAME) / 2 - 1;
                    const int along = int(i) - int(FRAME) / 2;
                    for (const std::uint32_t pixel :
                         {framePixel(image, frame.rect, along, -int(FRAME) / 2), framePixel(image, frame.rect, along, edge),
                          framePixel(image, frame.rect, -int(FRAME) / 2, along), framePixel(image, frame.rect, edge, along)})
                        ASSERT_EQ(channel(pixel, 24), 0) << name << ": the cell's edge is not clear";
                }
                const std::uint32_t middle = framePixel(image, frame.rect, 0, 0);
                EXPECT_GT(channel(middle, 24), 230) << name << ": the middle is not opaque";
                // (A glow's middle keeps a touch of its colour.)
                EXPECT_GT(std::min({red(middle), green(middle), blue(middle)}), 190) << name << ": the middle is not white";
                // The halo, a quarter of the cell away diagonally (beside the spark's rays).
                const std::uint32_t halo = framePixel(image, frame.rect, 6, 6);
                EXPECT_GT(channel(halo, 24), 25) << name << ": no halo";
                EXPECT_TRUE(row.looks(halo)) << name << ": the halo is not " << row.why << std::hex << " (" << halo << ")";
                middles.push_back(framePixel(image, frame.rect, 10, 0));
            }
            EXPECT_NE(middles.front(), middles[FRAMES / 2]) << name << ": the frames do not change";
        }
}

// [SECTION] Running the generator

TEST_F(ParticleartTest, ASecondRunWritesTheSameBytes)
{
    const fs::path built = fs::path(QUINDLE_BINARY_DIR) / "generated-data" / "Partikel";
    const fs::path again = fs::temp_directory_path() / ("quindle-particleart-" + std::to_string(::getpid()));
    fs::remove_all(again);
    ASSERT_EQ(runParticleart({again.string()}), 0);
    const std::map<std::string, std::string> first = ToolTest::filesBelow(built);
    const std::map<std::string, std::string> second = ToolTest::filesBelow(again / "Partikel");
    fs::remove_all(again);
    EXPECT_EQ(second.size(), 4u) << "three pictures and the animation file";
    for (const auto& [name, bytes] : second) {
        auto other = first.find(name);
        ASSERT_NE(other, first.end()) << name;
        EXPECT_TRUE(bytes == other->second) << name << " differs between runs";
    }
}

TEST_F(ParticleartTest, BadArgumentsAndAnUnwritableFolderAreRefused)
{
    EXPECT_EQ(runParticleart({}), 2);
    EXPECT_EQ(runParticleart({"one", "two"}), 2);
    EXPECT_EQ(runParticleart({"-h"}), 2);
    const fs::path blocked = fs::temp_directory_path() / ("quindle-particleart-blocked-" + std::to_string(::getpid()));
    std::ofstream(blocked) << "a file";
    EXPECT_EQ(runParticleart({blocked.string()}), 1);
    fs::remove(blocked);
}
