// Tests of cube textures: loading DDS cube files and texture-list definitions into the six faces
// of the device texture's CPU copy (in Direct3D's face order, with sizes, formats and mip
// levels), empty creation, and the refusal of broken files.

#include "tests/engine/graphics/TextureTestSupport.h"

#include "tests/engine/core/LogCapture.h"
#include "tests/engine/graphics/DdsTestFiles.h"

#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/devices/GLRenderTarget.h"
#include "engine/graphics/TextureCube.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include <unistd.h>

using namespace Lanthorn;
namespace fs = std::filesystem;

namespace {

// Packs a texel's own place into its colour, so a swapped face, level, row or column shows up as a
// wrong value. Alpha is 0x80, red the face, green the level times 0x40 plus the row, blue the
// column: face 2, level 1, x 3, y 1 gives 0x80024103. Values stay distinct while y is below 0x40,
// the level below 4 and x below 0x100.
std::uint32_t cubeTexel(unsigned face, unsigned level, unsigned x, unsigned y)
{
    return 0x80000000u | face << 16 | (level * 0x40 + y) << 8 | x;
}

// A texel of a level of a face of a cube's CPU copy (4 bytes a texel).
std::uint32_t faceTexel(const TextureCube& cube, unsigned face, unsigned level, unsigned x, unsigned y)
{
    // The device texture is dereferenced unchecked, so the cube must have been loaded first and
    // not be between a device loss and its reset.
    const GLTexture& device = *const_cast<TextureCube&>(cube).getCubeTexture()->getGLTexture();
    const std::vector<BYTE>& data = device.getFaceLevelData(D3DCUBEMAP_FACES(face), level);
    std::uint32_t value = 0;
    // Rows are packed with no padding, so the offset follows from the level's own width: texel (1,
    // 2) of a 4-wide level starts at byte (2 * 4 + 1) * 4 = 36.
    std::memcpy(&value, data.data() + (std::size_t(y) * device.getWidth(level) + x) * 4, 4);
    return value;
}

class TextureCubeTest : public ::testing::Test {
protected:
    std::string write(const std::string& name, const DdsTestFiles::Bytes& bytes) { return m_folder.write(name, bytes); }

    // Loads a "TEXTURCUBE" definition from property-file text.
    static bool loadDefinition(TextureCube& cube, const std::string& text)
    {
        XMLNode root;
        // The extra top element becomes the root, so the definition is found as its child. The
        // text is widened char by char, which is right only for ASCII, the file path in it
        // included.
        const std::string wrapped = "<LIST>" + text + "</LIST>";
        EXPECT_TRUE(readXML(root, std::wstring(wrapped.begin(), wrapped.end()), 1));
        XMLNode* element = root.getChild(L"TEXTURCUBE");
        // An ASSERT cannot be used in a function that returns a value, so the test below turns a
        // missing element into false instead of following a null pointer.
        EXPECT_NE(element, nullptr);
        return element && cube.loadFromXML(*element);
    }

    DdsTestFiles::TempFolder m_folder{"quindle-texturecube-test-"};
};

} // namespace

TEST_F(TextureCubeTest, FileLoadFillsTheSixFacesInOrder)
{
    // Three levels of a 4-wide cube: 4, 2 and 1 texels wide.
    const std::string path = write("sky.dds", DdsTestFiles::cubeDds(4, 3, cubeTexel));
    TextureCube cube;
    ASSERT_TRUE(cube.loadFromFile(std::wstring(path.begin(), path.end())));
    EXPECT_EQ(cube.getSourceKind(), BaseTexture::SOURCE_FILE);
    EXPECT_NE(cube.getName().find(L"sky.dds"), std::wstring::npos);
    EXPECT_EQ(cube.getSize(), 4u);
    EXPECT_EQ(cube.getFormat(), D3DFMT_A8R8G8B8);
    EXPECT_EQ(cube.getCreateParams().imageInfo.MipLevels, 3u);
    ASSERT_NE(cube.getCubeTexture(), nullptr);
    EXPECT_EQ(cube.getCubeTexture()->getSize(), 4u);
    for (unsigned face = 0; face < 6; ++face)
        for (unsigned y = 0; y < 4; ++y)
            for (unsigned x = 0; x < 4; ++x)
                EXPECT_EQ(faceTexel(cube, face, 0, x, y), cubeTexel(face, 0, x, y)) << face << ":" << x << "," << y;
}

TEST_F(TextureCubeTest, DefinitionResizesAndBuildsMipLevels)
{
    // One 5:6:5 colour for each face, with each channel either empty or full, so it decodes
    // exactly: 0xFFE0 is full red and green and becomes 0xFFFFFF00. Solid faces also keep their
    // colour through resizing and averaging, so exact comparison holds.
    const std::uint16_t colours[6] = {0xF800, 0x07E0, 0x001F, 0xFFE0, 0xF81F, 0x07FF};
    const std::uint32_t expected[6] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u, 0xFFFF00FFu, 0xFF00FFFFu};
    const std::string path = write("env.dds", DdsTestFiles::solidDxt1CubeDds(8, 4, colours));
    TextureCube cube;
    // A level count of 0 asks for the full chain, which for a size of 2 is two levels, 2 and 1
    // wide.
    ASSERT_TRUE(loadDefinition(cube, "<TEXTURCUBE NAME=\"env\"><FILE_INFO Size=\"2\" MipLevels=\"0\"/>"
                                     "<FILE FILENAME=\"" + path + "\"/></TEXTURCUBE>"));
    EXPECT_EQ(cube.getName(), L"env");
    EXPECT_EQ(cube.getSourceKind(), BaseTexture::SOURCE_DEFINITION);
    EXPECT_EQ(cube.getFormat(), D3DFMT_DXT1); // the image's own format
    EXPECT_EQ(cube.getSize(), 8u);            // the image's size
    const DeviceCubeTexture* device = cube.getCubeTexture();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->getSize(), 2u);
    EXPECT_EQ(device->getFormat(), D3DFMT_A8R8G8B8); // compressed faces are kept decoded
    ASSERT_EQ(device->GetLevelCount(), 2u);
    for (unsigned face = 0; face < 6; ++face) {
        // The last texel of the 2 x 2 level, then the single texel of the 1 x 1 level.
        EXPECT_EQ(faceTexel(cube, face, 0, 1, 1), expected[face]) << face;
        EXPECT_EQ(faceTexel(cube, face, 1, 0, 0), expected[face]) << face;
    }
}

TEST_F(TextureCubeTest, CreateEmptyKeepsTheRequestedSize)
{
    TextureCube cube;
    // The request of 100 stays in the creation parameters, while the texture itself gets the next
    // power of two, 128. The second cube, made without the mipmap usage, stays at 100.
    ASSERT_TRUE(cube.createEmpty(100, 1, D3DUSAGE_AUTOGENMIPMAP, D3DFMT_X8R8G8B8, D3DPOOL_MANAGED));
    EXPECT_EQ(cube.getSourceKind(), BaseTexture::SOURCE_EMPTY);
    EXPECT_EQ(cube.getCreateParams().Size, 100u);
    EXPECT_EQ(cube.getSize(), 128u);
    EXPECT_EQ(cube.getFormat(), D3DFMT_X8R8G8B8);
    EXPECT_EQ(cube.getCreateParams().imageInfo.ResourceType, unsigned(D3DRTYPE_CUBETEXTURE));
    EXPECT_EQ(cube.getCubeTexture()->getSize(), 128u);

    TextureCube plain;
    ASSERT_TRUE(plain.createEmpty(100, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED));
    EXPECT_EQ(plain.getCubeTexture()->getSize(), 100u);
}

TEST_F(TextureCubeTest, RenderTargetCubesAreMadeEmptyOrFromADefinitionAndStayTargetsAfterAReset)
{
    TextureCube empty;
    // Direct3D allows render targets only in the default pool, whose contents do not survive a
    // device reset.
    ASSERT_TRUE(empty.createEmpty(16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT));
    const std::uint16_t colours[6] = {0xF800, 0x07E0, 0x001F, 0xFFE0, 0xF81F, 0x07FF};
    const std::string path = write("target.dds", DdsTestFiles::solidDxt1CubeDds(8, 1, colours));
    TextureCube defined;
    // The format is named because the file is DXT1, and a compressed format cannot be a render
    // target.
    ASSERT_TRUE(loadDefinition(defined, "<TEXTURCUBE NAME=\"mirror\"><FILE_INFO Pool=\"DEFAULT\" Format=\"A8R8G8B8\">"
                                        "<Usage> \"|RENDERTARGET|\" </Usage></FILE_INFO>"
                                        "<FILE FILENAME=\"" + path + "\"/></TEXTURCUBE>"));
    // Read before the loop below, which drops the texture. Face 2 was written as 0x001F, pure
    // blue.
    EXPECT_EQ(faceTexel(defined, 2, 0, 3, 3), 0xFF0000FFu);  // the file's faces, as a start
    for (TextureCube* cube : {&empty, &defined}) {
        SCOPED_TRACE(cube == &empty ? "empty" : "defined");
        // Its faces can be drawn into, before and after the device was lost and reset.
        for (int round = 0; round < 2; ++round) {
            // In the second round this shows that the reset made a new texture.
            ASSERT_NE(cube->getCubeTexture(), nullptr);
            // Fetched anew in each round, as the texture of the round before is gone after the
            // device loss.
            GLTexture& device = *cube->getCubeTexture()->getGLTexture();
            EXPECT_TRUE(device.isRenderTarget());
            EXPECT_TRUE(GLRenderTarget::createFace(device, D3DCUBEMAP_FACE_NEGATIVE_Z, true));
            cube->onLostDevice();
            EXPECT_EQ(cube->getCubeTexture(), nullptr);
            cube->onResetDevice();
        }
    }
}

TEST_F(TextureCubeTest, BrokenFilesMakeNoTexture)
{
    const DdsTestFiles::Bytes good = DdsTestFiles::cubeDds(4, 1, cubeTexel);
    // Four bytes less is one texel of the last face; the header still promises the whole cube.
    const std::string truncated = write("cut.dds", DdsTestFiles::Bytes(good.begin(), good.end() - 4));
    // An intact DDS file of the wrong kind, so its refusal rests on the texture type and not on
    // damage.
    const std::string volume = write("volume.dds", DdsTestFiles::volumeDds(2, 2, 2, 1, [](unsigned, unsigned, unsigned, unsigned) {
                                         return 0xFFFFFFFFu;
                                     }));
    for (const std::string& path : {truncated, volume}) {
        // A new capture for each file, so a message about the first cannot satisfy the check for
        // the second.
        LogCapture log;
        TextureCube cube;
        EXPECT_FALSE(loadDefinition(cube, "<TEXTURCUBE NAME=\"bad\"><FILE FILENAME=\"" + path + "\"/></TEXTURCUBE>"))
            << path;
        EXPECT_FALSE(cube.isLoaded());
        EXPECT_EQ(cube.getCubeTexture(), nullptr);
        EXPECT_NE(log.text.find(fs::path(path).filename().string()), std::string::npos) << log.text;
    }
    LogCapture log;
    TextureCube missing;
    // Goes through the direct file load, where the loop above goes through a definition.
    EXPECT_FALSE(missing.loadFromFile(L"no-such-cube.dds"));
    EXPECT_NE(log.text.find("no-such-cube.dds"), std::string::npos) << log.text;
}
