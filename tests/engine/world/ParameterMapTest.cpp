// Tests of the image-map terrain parameter on real textures (offscreen device): channel lists
// and their means, a list without letters, the vector mapping, point and linear sampling, the
// private texture list, a node made from a file, and clones that share the one locked image
// and keep it after the original is gone.

#include "tests/engine/graphics/TextureTestSupport.h"

#include "tests/engine/core/LogCapture.h"

#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/graphics/ImageFile.h"
#include "engine/graphics/Texture.h"
#include "engine/world/BaseObjekt.h"
#include "engine/world/Parameter.h"
#include "engine/world/ParameterKinds.h"

#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <memory>

#include <unistd.h>

using namespace Lanthorn;
namespace fs = std::filesystem;

namespace {

// Texel (0, 0): alpha 0.8, red 0.2, green 0.4, blue 0.6. Texel (1, 0): alpha 1, red 1,
// green 0, blue 0.8. The second row repeats the first.
const std::uint32_t kTexels[4] = {0xCC336699u, 0xFFFF00CCu, 0xCC336699u, 0xFFFF00CCu};

// SetUp writes the four texels as a PNG and TearDown deletes it again, so the tests go through the
// real path from an XML node over a file to a sampled texture. The tests use map() to build their
// nodes from that file, and the expected numbers follow from kTexels.
class ParameterMapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        m_folder = fs::temp_directory_path() / ("quindle-parammap-test-" + std::to_string(::getpid()));
        fs::create_directories(m_folder);
        std::vector<std::uint8_t> pixels(sizeof(kTexels));
        std::memcpy(pixels.data(), kTexels, sizeof(kTexels));
        std::vector<std::uint8_t> png;
        // If the encoding fails, the assertion ends SetUp and the test body is skipped, but
        // TearDown still runs and removes the folder.
        ASSERT_TRUE(encodePngToMemory(pixels.data(), 2, 2, png));
        m_image = (m_folder / "mask.png").string();
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before map() opens it.
        std::ofstream(m_image, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    }
    void TearDown() override { fs::remove_all(m_folder); }

    // A map node over the image with the given attributes (and child elements).
    std::unique_ptr<Parameter> map(const std::wstring& keys, const std::wstring& children = L"")
    {
        // The keys land inside the start tag. TEXTUR names an entry of the node's own TEXTUREN
        // list, and that entry leads to the file written by SetUp.
        const std::wstring text = L"<PARAMETER TYPE=\"MAP\" TEXTUR=\"mask\" " + keys +
                                  L"><TEXTUREN><TEXTUR2D NAME=\"mask\"><FILE FILENAME=\"" + fs::path(m_image).wstring() +
                                  L"\"/></TEXTUR2D></TEXTUREN>" + children + L"</PARAMETER>";
        XMLNode root;
        // This is EXPECT and not ASSERT because ASSERT needs a function returning void. The root
        // dies on return, so the parameter has to live without its XML.
        EXPECT_TRUE(readXML(root, text, 1));
        return std::unique_ptr<Parameter>(createParameter(root));
    }

    fs::path m_folder;
    std::string m_image;
};

// The centres of texels (0, 0) and (1, 0).
const D3DXVECTOR2 kLeft(0.25f, 0.25f);
const D3DXVECTOR2 kRight(0.75f, 0.25f);

TEST_F(ParameterMapTest, ChannelListsAverageTheirChannels)
{
    // The expected value is the sum of the named channels divided by the number of letters. "R G"
    // at the left texel is (0.2 + 0.4) / 2 = 0.3. A repeated letter raises the divisor but adds
    // its channel once, so "R R" gives 0.2 / 2 = 0.1. Other characters, lower case included, are
    // not counted: "B x G" is (0.6 + 0.4) / 2 = 0.5. Inversion comes last, as 1 minus the mean.
    struct Case {
        const wchar_t* keys;
        float left, right;
    };
    const Case cases[] = {
        {L"", (0.8f + 0.2f + 0.4f + 0.6f) / 4, (1.0f + 1.0f + 0.0f + 0.8f) / 4},
        {L"CHANNEL=\"R G\"", 0.3f, 0.5f},
        {L"CHANNEL=\"R R\"", 0.1f, 0.5f},
        {L"CHANNEL=\"A\"", 0.8f, 1.0f},
        {L"CHANNEL=\"B x G\"", 0.5f, 0.4f},
        {L"CHANNEL=\"R G\" INVERT=\"1\"", 0.7f, 0.5f},
        // No letter at all: 0 rather than 0 / 0.
        {L"CHANNEL=\"\"", 0.0f, 0.0f},
        {L"CHANNEL=\"r g X\"", 0.0f, 0.0f},
        {L"CHANNEL=\"r\" INVERT=\"1\"", 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        const std::unique_ptr<Parameter> node = map(c.keys);
        // Without an image a node evaluates to 0 as well, so the rows that expect 0 would prove
        // nothing if the load had failed.
        ASSERT_TRUE(dynamic_cast<const ParameterMap&>(*node).isLoaded());
        EXPECT_NEAR(node->evaluate(kLeft), c.left, 1e-6f) << std::string(c.keys, c.keys + wcslen(c.keys));
        EXPECT_NEAR(node->evaluate(kRight), c.right, 1e-6f) << std::string(c.keys, c.keys + wcslen(c.keys));
    }
}

TEST_F(ParameterMapTest, AChannelChildIsReadAfterTheAttribute)
{
    XMLNode root;
    const std::unique_ptr<Parameter> node = map(L"CHANNEL=\"A\"");
    ParameterMap& kind = dynamic_cast<ParameterMap&>(*node);
    EXPECT_EQ(kind.getChannelMask(), unsigned(ParameterMap::CHANNEL_A));

    // There is no TEXTUR here. The channel list is read all the same, although isLoaded() stays
    // false.
    const std::wstring text = L"<PARAMETER TYPE=\"MAP\" CHANNEL=\"A\"/>";
    ASSERT_TRUE(readXML(root, text, 1));
    XMLNode* channels = new XMLNode(L"CHANNEL");
    channels->addProperty(new XMLProperty(L"G"));
    channels->addProperty(new XMLProperty(L"B"));
    root.addChild(channels);
    const std::unique_ptr<Parameter> child(createParameter(root));
    const ParameterMap& childKind = dynamic_cast<const ParameterMap&>(*child);
    // The mask holds G and B without A, so the child list replaces the attribute's list and does
    // not add to it.
    EXPECT_EQ(childKind.getChannelMask(), unsigned(ParameterMap::CHANNEL_G | ParameterMap::CHANNEL_B));
    EXPECT_EQ(childKind.getChannelCount(), 2u);
    EXPECT_FALSE(childKind.isLoaded());
}

TEST_F(ParameterMapTest, ListsWithoutLettersAndMissingTexturesAreLogged)
{
    // The capture and the read scope must exist before map() runs, because the list is reported
    // while the node is read. The scope supplies the file name and readXML the line, which
    // together make "mask.wld:1".
    LogCapture log;
    ObjektReadScope scope(L"mask.wld");
    const std::unique_ptr<Parameter> none = map(L"CHANNEL=\"X Y\"");
    EXPECT_EQ(none->evaluate(kLeft), 0.0f);
    EXPECT_NE(log.text.find("mask.wld:1"), std::string::npos) << log.text;
    EXPECT_NE(log.text.find("CHANNEL"), std::string::npos) << log.text;

    XMLNode root;
    // The private list is empty, so the name "other" finds nothing. The value of a missing image
    // is 0, and INVERT turns it into 1.
    ASSERT_TRUE(readXML(root, L"<PARAMETER TYPE=\"MAP\" TEXTUR=\"other\" INVERT=\"1\">\n<TEXTUREN/></PARAMETER>", 1));
    const std::unique_ptr<Parameter> missing(createParameter(root));
    EXPECT_FALSE(dynamic_cast<const ParameterMap&>(*missing).isLoaded());
    EXPECT_EQ(missing->evaluate(kLeft), 1.0f);
    const D3DXVECTOR4 vector = missing->evaluateVector(kLeft);
    EXPECT_EQ(vector.x, 1.0f);
    EXPECT_EQ(vector.w, 1.0f);
    EXPECT_NE(log.text.find("other"), std::string::npos) << log.text;
}

TEST_F(ParameterMapTest, VectorsMapEveryChannelByFactorAndOffset)
{
    // The vector takes r, g, b, a as x, y, z, w and computes channel * factor + offset. The
    // defaults behave as factor 2 and offset -1: 0.2 * 2 - 1 = -0.6. Inversion comes before the
    // mapping: (1 - 0.2) * 2 - 1 = 0.6. CHANNEL has no effect here, so the last row still fills
    // all four components, with x as 0.2 * 10 + 1 = 3.
    struct Case {
        const wchar_t* keys;
        float x, y, z, w; // at texel (0, 0): r 0.2, g 0.4, b 0.6, a 0.8
    };
    const Case cases[] = {
        {L"", -0.6f, -0.2f, 0.2f, 0.6f},
        {L"INVERT=\"1\"", 0.6f, 0.2f, -0.2f, -0.6f},
        {L"VEC_FAKTOR=\"1\" VEC_OFFSET=\"0\"", 0.2f, 0.4f, 0.6f, 0.8f},
        {L"VEC_FAKTOR=\"10\" VEC_OFFSET=\"1\" CHANNEL=\"A\"", 3.0f, 5.0f, 7.0f, 9.0f},
    };
    for (const Case& c : cases) {
        // The node is a temporary that dies at the end of this statement; the vector is a copy and
        // stays valid.
        const D3DXVECTOR4 v = map(c.keys)->evaluateVector(kLeft);
        const std::string what(c.keys, c.keys + wcslen(c.keys));
        EXPECT_NEAR(v.x, c.x, 1e-5f) << what;
        EXPECT_NEAR(v.y, c.y, 1e-5f) << what;
        EXPECT_NEAR(v.z, c.z, 1e-5f) << what;
        EXPECT_NEAR(v.w, c.w, 1e-5f) << what;
    }
    const std::unique_ptr<Parameter> node = map(L"");
    ParameterMap& kind = dynamic_cast<ParameterMap&>(*node);
    kind.setVectorFactor(0.5f);
    kind.setVectorOffset(0.25f);
    // Red is 1 and green 0 at this texel, so the new mapping gives 1 * 0.5 + 0.25 = 0.75 and 0 *
    // 0.5 + 0.25 = 0.25.
    EXPECT_NEAR(node->evaluateVector(kRight).x, 0.75f, 1e-6f);
    EXPECT_NEAR(node->evaluateVector(kRight).y, 0.25f, 1e-6f);
}

TEST_F(ParameterMapTest, InterpolationPicksTheSampling)
{
    // Between the two texels of a row: point sampling takes the nearer one's red, linear
    // blends them, Catmull-Rom passes through the texels themselves.
    const D3DXVECTOR2 between(0.75f - 0.25f, 0.25f);
    const std::unique_ptr<Parameter> point = map(L"CHANNEL=\"R\" INTERPOLATION=\"POINT\"");
    const std::unique_ptr<Parameter> linear = map(L"CHANNEL=\"R\" INTERPOLATION=\"LINEAR\"");
    const std::unique_ptr<Parameter> catmull = map(L"CHANNEL=\"R\" INTERPOLATION=\"CATMULL\"");
    EXPECT_NEAR(point->evaluate(D3DXVECTOR2(0.25f, 0.25f)), 0.2f, 1e-6f);
    // Linear sampling has no half-texel shift: 0.25 * 2 = 0.5 lies halfway between texels 0 and 1,
    // which gives (0.2 + 1) / 2 = 0.6. That is why the Catmull-Rom check below reads texel 0 at
    // position 0 and not at its centre.
    EXPECT_NEAR(linear->evaluate(D3DXVECTOR2(0.25f, 0.25f)), 0.6f, 1e-6f);
    EXPECT_NEAR(catmull->evaluate(D3DXVECTOR2(0.0f, 0.0f)), 0.2f, 1e-6f);
    EXPECT_NEAR(point->evaluate(between), 1.0f, 1e-6f);
    EXPECT_EQ(dynamic_cast<const ParameterMap&>(*catmull).getInterpolation(), 2);

    LogCapture log;
    const std::unique_ptr<Parameter> odd = map(L"INTERPOLATION=\"CUBIC\"");
    // An unknown word falls back to 0, the same mode a node without the attribute has.
    EXPECT_EQ(dynamic_cast<const ParameterMap&>(*odd).getInterpolation(), 0);
    EXPECT_NE(log.text.find("CUBIC"), std::string::npos) << log.text;
}

TEST_F(ParameterMapTest, ClonesShareTheImageAndKeepItAfterTheOriginal)
{
    std::unique_ptr<Parameter> original = map(L"CHANNEL=\"R G\"");
    Texture2D* texture = dynamic_cast<const ParameterMap&>(*original).getTexture();
    ASSERT_NE(texture, nullptr);
    texture->addRef(); // the test's own look at it
    EXPECT_TRUE(texture->isLocked());
    // One reference belongs to the image the nodes share, the other to the test. The test's own
    // reference keeps the pointer valid for the checks after the last node is gone.
    EXPECT_EQ(texture->getRefCount(), 2);

    std::unique_ptr<Parameter> copy(original->clone());
    std::unique_ptr<Parameter> copyOfCopy(copy->clone());
    EXPECT_EQ(dynamic_cast<const ParameterMap&>(*copy).getTexture(), texture);
    EXPECT_EQ(texture->getRefCount(), 2) << "one image for all of them";

    original.reset();
    EXPECT_TRUE(texture->isLocked());
    EXPECT_NEAR(copy->evaluate(kLeft), 0.3f, 1e-6f);
    copy.reset();
    EXPECT_NEAR(copyOfCopy->evaluate(kRight), 0.5f, 1e-6f);
    copyOfCopy.reset();
    // The last clone to go unlocks the texture and gives back the shared reference, which leaves
    // the test's own.
    EXPECT_FALSE(texture->isLocked());
    EXPECT_EQ(texture->getRefCount(), 1);
    texture->release();
}

TEST_F(ParameterMapTest, ANodeFromAFileReadsAllFourChannels)
{
    ParameterMap node(fs::path(m_image).wstring());
    EXPECT_TRUE(node.isLoaded());
    EXPECT_FALSE(node.isInverted());
    EXPECT_EQ(node.getChannelCount(), 4u);
    EXPECT_EQ(node.getInterpolation(), 0);
    EXPECT_NEAR(node.evaluate(kLeft), 0.5f, 1e-6f);
    // A new mask works on the image already loaded. Without alpha the mean is (0.2 + 0.4 + 0.6) /
    // 3 = 0.4, and an empty mask gives 0 instead of a division by zero.
    node.setChannels(ParameterMap::CHANNEL_R | ParameterMap::CHANNEL_G | ParameterMap::CHANNEL_B);
    EXPECT_EQ(node.getChannelCount(), 3u);
    EXPECT_NEAR(node.evaluate(kLeft), 0.4f, 1e-6f);
    node.setChannels(0);
    EXPECT_EQ(node.evaluate(kLeft), 0.0f);

    ParameterMap missing(L"no/such/picture.png");
    EXPECT_FALSE(missing.isLoaded());
    EXPECT_EQ(missing.evaluate(kLeft), 0.0f);
}

} // namespace
