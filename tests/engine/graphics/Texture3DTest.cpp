// Tests of volume textures: loading DDS volume files and texture-list definitions into the
// device texture's CPU copy, empty creation, cloning, the device-texture getters of every
// texture class, suspension, and rebuilding volume and cube textures after a device reset.

#include "tests/engine/graphics/TextureTestSupport.h"

#include "tests/engine/core/LogCapture.h"
#include "tests/engine/graphics/DdsTestFiles.h"

#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/devices/D3DInterface.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/Texture3D.h"
#include "engine/graphics/TextureCube.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include <unistd.h>

using namespace Lanthorn;
namespace fs = std::filesystem;

namespace {

// Level and x share the red byte, y has green and z has blue, so a texel read from the wrong place
// shows which axis went astray. Level 1 at (2, 1, 3) gives red 0x42, green 0x01, blue 0x30:
// 0xFF420130. Values stay distinct only while x is below 64, y below 256 and z below 16.
std::uint32_t volumeTexel(unsigned level, unsigned x, unsigned y, unsigned z)
{
    return 0xFF000000u | (level * 0x40 + x) << 16 | y << 8 | z * 16;
}

// A texel of a level of a volume's CPU copy.
std::uint32_t texelOf(const GLTexture& volume, unsigned level, unsigned x, unsigned y, unsigned z)
{
    std::uint32_t value = 0;
    // Steps over whole slices, then rows, then 4-byte texels, so it fits 32-bit formats only. The
    // pitches come from the level itself, which keeps the offset right even if rows or slices are
    // padded. Nothing checks the range; callers must stay inside the level.
    const std::size_t at = std::size_t(z) * volume.getSlicePitch(level) + std::size_t(y) * volume.getPitch(level) + x * 4;
    // The copy avoids reading a 32-bit value through a byte pointer that may not be aligned for
    // it.
    std::memcpy(&value, volume.getLevelData(level).data() + at, 4);
    return value;
}

// googletest builds a new fixture object for each test, so every test writes into a TempFolder
// object of its own.
class Texture3DTest : public ::testing::Test {
protected:
    std::string write(const std::string& name, const DdsTestFiles::Bytes& bytes) { return m_folder.write(name, bytes); }

    // A definition element read from property-file text.
    static XMLNode element(const std::string& text)
    {
        XMLNode root;
        const std::string wrapped = "<LIST>" + text + "</LIST>";
        // Widening byte by byte is right for ASCII text only, which covers the definitions used
        // here. The check is an EXPECT because the fatal ASSERT macros cannot be used in a
        // function that returns a value.
        EXPECT_TRUE(readXML(root, std::wstring(wrapped.begin(), wrapped.end()), 1));
        EXPECT_EQ(root.getChildCount(), 1u);
        // The node is returned by value since root dies with this call. With no child the caller
        // gets an empty node and the failure is already recorded.
        return root.getChildCount() ? *root.getChild(L"", 0) : XMLNode();
    }

    DdsTestFiles::TempFolder m_folder{"quindle-texture3d-test-"};
};

} // namespace

// [SECTION] Loading and creation

TEST_F(Texture3DTest, FileLoadKeepsSizeAndEveryTexel)
{
    // Three different edges make a mix-up of width, height and depth visible. The file carries two
    // levels, so the level count of the file and that of the device texture can be told apart
    // below.
    const std::string path = write("fog.dds", DdsTestFiles::volumeDds(3, 2, 4, 2, volumeTexel));
    Texture3D volume;
    ASSERT_TRUE(volume.loadFromFile(std::wstring(path.begin(), path.end())));
    EXPECT_TRUE(volume.isLoaded());
    EXPECT_EQ(volume.getSourceKind(), BaseTexture::SOURCE_FILE);
    EXPECT_NE(volume.getName().find(L"fog.dds"), std::wstring::npos);
    EXPECT_EQ(volume.getWidth(), 3u);
    EXPECT_EQ(volume.getHeight(), 2u);
    EXPECT_EQ(volume.getDepth(), 4u);
    EXPECT_EQ(volume.getCreateParams().Format, D3DFMT_A8R8G8B8);
    // This is the level count of the file, which stays 2 although the device texture gets one
    // level.
    EXPECT_EQ(volume.getCreateParams().imageInfo.MipLevels, 2u);
    ASSERT_NE(volume.getVolumeTexture(), nullptr);
    const GLTexture& device = *volume.getVolumeTexture()->getGLTexture();
    EXPECT_EQ(device.GetLevelCount(), 1u); // the default parameters ask for one level
    for (unsigned z = 0; z < 4; ++z)
        for (unsigned y = 0; y < 2; ++y)
            for (unsigned x = 0; x < 3; ++x)
                EXPECT_EQ(texelOf(device, 0, x, y, z), volumeTexel(0, x, y, z)) << x << "," << y << "," << z;

    // Capturing starts after the successful load, so the text searched below comes from the
    // failing one.
    LogCapture log;
    Texture3D missing;
    EXPECT_FALSE(missing.loadFromFile(L"no-such-volume.dds"));
    EXPECT_EQ(missing.getVolumeTexture(), nullptr);
    EXPECT_NE(log.text.find("no-such-volume.dds"), std::string::npos) << log.text;
}

TEST_F(Texture3DTest, DefinitionReadsItsParametersAndRenames)
{
    // Texels whose 2 x 2 x 2 average is exact: red 0..7 x 16, green 0x80, blue by slice.
    auto texel = [](unsigned, unsigned x, unsigned y, unsigned z) {
        // At (1, 1, 1) red is 7 x 16 = 0x70 and blue 0x20, giving 0xFF708020. Multiples of 16 keep
        // the sum divisible by eight, so the comparison of the smaller level needs no tolerance.
        return 0xFF000000u | ((x + 2 * y + 4 * z) * 16) << 16 | 0x80u << 8 | z * 0x20;
    };
    const std::string path = write("cloud.dds", DdsTestFiles::volumeDds(2, 2, 2, 1, texel));
    const XMLNode node = element("<TEXTUR3D NAME=\"cloud\" FILTER_DEFAULT=\"0\">"
                                 "<FILE_INFO MipLevels=\"0\" Pool=\"MANAGED\"/>"
                                 "<DONT_APPLY_FILTER> \"|bloom|\" </DONT_APPLY_FILTER>"
                                 "<FILE FILENAME=\"" + path + "\"/></TEXTUR3D>");
    Texture3D volume;
    std::wstring renamedTo;
    // The slot must be connected before the load, because the definition's NAME is applied while
    // loading and the signal would otherwise be missed.
    volume.onRenamed.connect(nullptr, [&](NamedObject*, const std::wstring& now, const std::wstring&) { renamedTo = now; });
    ASSERT_TRUE(volume.loadFromXML(node));
    EXPECT_EQ(renamedTo, L"cloud");
    EXPECT_EQ(volume.getName(), L"cloud");
    EXPECT_EQ(volume.getSourceKind(), BaseTexture::SOURCE_DEFINITION);
    EXPECT_FALSE(volume.getFilterDefault());
    ASSERT_EQ(volume.getNoFilterNames().size(), 1u);
    const GLTexture& device = *volume.getVolumeTexture()->getGLTexture();
    ASSERT_EQ(device.GetLevelCount(), 2u); // MipLevels 0: the whole chain
    EXPECT_EQ(texelOf(device, 0, 1, 1, 1), texel(0, 1, 1, 1));
    // Red averages (0 + 1 + ... + 7) x 16 / 8 = 56, blue (0 + 0x20) / 2 = 0x10, and green is the
    // same in all eight texels. Averaging within one slice only would leave blue at 0.
    EXPECT_EQ(texelOf(device, 1, 0, 0, 0), 0xFF000000u | 56u << 16 | 0x80u << 8 | 0x10u); // the average

    // Without a FILE nothing is made; nor for sizes too large to hold.
    Texture3D empty;
    EXPECT_FALSE(empty.loadFromXML(element("<TEXTUR3D NAME=\"nothing\"/>")));
    EXPECT_FALSE(empty.isLoaded());
    LogCapture log;
    Texture3D huge;
    // 2048 cubed is 2^33 texels, or 32 GiB at four bytes each, more than a 32-bit count can hold.
    // The file itself loaded fine above, so the refusal comes from the requested size.
    EXPECT_FALSE(huge.loadFromXML(element("<TEXTUR3D NAME=\"huge\"><FILE_INFO Width=\"2048\" Height=\"2048\" DEpth=\"2048\"/>"
                                          "<FILE FILENAME=\"" + path + "\"/></TEXTUR3D>")));
    EXPECT_EQ(huge.getVolumeTexture(), nullptr);
    EXPECT_NE(log.text.find("cloud.dds"), std::string::npos) << log.text;
}

TEST_F(Texture3DTest, CreateEmptyRaisesEdgesOnlyWithAutomaticMips)
{
    // The first three edges are requested, the last three expected.
    struct Case {
        unsigned w, h, d;
        DWORD usage;
        unsigned ew, eh, ed;
    };
    // With automatic mips each edge goes up to the next power of two by itself: 300 to 512, 200 to
    // 256, 5 to 8. Without the flag the odd edges 3, 5 and 7 must come through unchanged.
    const Case cases[] = {
        {300, 200, 5, D3DUSAGE_AUTOGENMIPMAP, 512, 256, 8},
        {3, 5, 7, 0, 3, 5, 7},
    };
    for (const Case& c : cases) {
        Texture3D volume;
        ASSERT_TRUE(volume.createEmpty(c.w, c.h, c.d, 1, c.usage, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED)) << c.w;
        EXPECT_EQ(volume.getSourceKind(), BaseTexture::SOURCE_EMPTY);
        EXPECT_EQ(volume.getWidth(), c.ew);
        EXPECT_EQ(volume.getHeight(), c.eh);
        EXPECT_EQ(volume.getDepth(), c.ed);
        EXPECT_EQ(volume.getCreateParams().imageInfo.ResourceType, unsigned(D3DRTYPE_VOLUMETEXTURE));
        // The texture object and the device texture each report a size; both must agree on the
        // raised edges.
        const DeviceVolumeTexture* device = volume.getVolumeTexture();
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(device->getWidth(), c.ew);
        EXPECT_EQ(device->getHeight(), c.eh);
        EXPECT_EQ(device->getDepth(), c.ed);
    }
    Texture3D refused;
    // A depth of 0 is refused outright, not raised to 1, and leaves the object unloaded.
    EXPECT_FALSE(refused.createEmpty(4, 4, 0, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED));
    EXPECT_FALSE(refused.isLoaded());
}

// [SECTION] Getters, clones, suspension

TEST_F(Texture3DTest, EachClassGivesOnlyItsOwnKindOfDeviceTexture)
{
    // All three have edges of 4 and the same format and pool, so only their kind can make the
    // getters differ.
    Texture2D flat;
    Texture3D volume;
    TextureCube cube;
    ASSERT_TRUE(flat.createEmpty(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED));
    ASSERT_TRUE(volume.createEmpty(4, 4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED));
    ASSERT_TRUE(cube.createEmpty(4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED));

    struct Case {
        const char* what;
        BaseTexture* texture;
        D3DRESOURCETYPE type;
    };
    const Case cases[] = {
        {"2D", &flat, D3DRTYPE_TEXTURE}, {"volume", &volume, D3DRTYPE_VOLUMETEXTURE}, {"cube", &cube, D3DRTYPE_CUBETEXTURE}};
    for (const Case& c : cases) {
        DeviceBaseTexture* base = c.texture->getBaseTexture();
        ASSERT_NE(base, nullptr) << c.what;
        EXPECT_EQ(base->GetType(), c.type) << c.what;
        // Each comparison demands a pointer when the kind matches and null when it does not, so
        // three textures give nine checks.
        EXPECT_EQ(c.texture->get2DTexture() != nullptr, c.type == D3DRTYPE_TEXTURE) << c.what;
        EXPECT_EQ(c.texture->getVolumeTexture() != nullptr, c.type == D3DRTYPE_VOLUMETEXTURE) << c.what;
        EXPECT_EQ(c.texture->getCubeTexture() != nullptr, c.type == D3DRTYPE_CUBETEXTURE) << c.what;
    }
}

TEST_F(Texture3DTest, CloneSharesOrTakesAReplacementOfItsKind)
{
    Texture3D volume, other;
    TextureCube cube;
    ASSERT_TRUE(volume.createEmpty(2, 2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED));
    ASSERT_TRUE(other.createEmpty(4, 4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED));
    ASSERT_TRUE(cube.createEmpty(2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED));

    // A clone comes back with a reference that the caller owns; the loop at the end of the test
    // gives each one back.
    BaseTexture* shared = volume.clone();
    BaseTexture* replaced = volume.clone(other.getVolumeTexture());
    // A replacement of another kind is ignored, not an error: the clone falls back to sharing the
    // original's device texture. The cube copy below checks the same rule the other way round.
    BaseTexture* wrongKind = volume.clone(cube.getCubeTexture());
    EXPECT_EQ(shared->getVolumeTexture(), volume.getVolumeTexture());
    EXPECT_EQ(replaced->getVolumeTexture(), other.getVolumeTexture());
    EXPECT_EQ(wrongKind->getVolumeTexture(), volume.getVolumeTexture());
    EXPECT_EQ(shared->getName(), volume.getName()); // the name, with a serial id of its own
    EXPECT_NE(shared->getId(), volume.getId());
    BaseTexture* cubeCopy = cube.clone(other.getVolumeTexture());
    EXPECT_EQ(cubeCopy->getCubeTexture(), cube.getCubeTexture());
    // The copies keep the device textures alive after the originals let go.
    volume.unload();
    // Depth 2 is that of the original volume, read through the copy after the original was
    // unloaded.
    EXPECT_EQ(shared->getVolumeTexture()->getDepth(), 2u);
    for (BaseTexture* copy : {shared, replaced, wrongKind, cubeCopy})
        copy->release();
}

TEST_F(Texture3DTest, SuspendedVolumeKeepsItsPixels)
{
    Texture3D volume;
    ASSERT_TRUE(volume.createEmpty(2, 2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED));
    volume.suspend();
    EXPECT_TRUE(volume.isSuspended());
    // The getter has to keep giving a device texture during the suspension as well as after it
    // ends.
    EXPECT_NE(volume.getVolumeTexture(), nullptr);
    volume.setSuspended(false);
    EXPECT_NE(volume.getVolumeTexture(), nullptr);
}

// [SECTION] Device loss and reset

TEST_F(Texture3DTest, DefaultPoolVolumeAndCubeRebuildAfterReset)
{
    const std::string volumePath = write("smoke.dds", DdsTestFiles::volumeDds(2, 2, 3, 1, volumeTexel));
    Texture3D fromDefinition, managed;
    ASSERT_TRUE(fromDefinition.loadFromXML(element("<TEXTUR3D NAME=\"smoke\"><FILE_INFO Pool=\"DEFAULT\"/>"
                                                   "<FILE FILENAME=\"" + volumePath + "\"/></TEXTUR3D>")));
    ASSERT_TRUE(managed.createEmpty(2, 2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED));
    Texture3D empty;
    // The edge of 300 is raised to 512 here and must be raised again when the texture is rebuilt.
    ASSERT_TRUE(empty.createEmpty(300, 2, 2, 1, D3DUSAGE_AUTOGENMIPMAP, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT));
    TextureCube cube;
    ASSERT_TRUE(cube.createEmpty(3, 1, D3DUSAGE_AUTOGENMIPMAP, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT));

    int lost = 0, reset = 0;
    // The list type is spelled out because the pointers have different classes, from which the
    // loop could not deduce one element type.
    for (BaseTexture* t : std::initializer_list<BaseTexture*>{&fromDefinition, &managed, &empty, &cube}) {
        t->onLost.connect(nullptr, [&](BaseTexture*) { ++lost; });
        t->onReset.connect(nullptr, [&](BaseTexture*) { ++reset; });
    }
    D3DInterface* device = D3DInterface::getInstance();
    // Emitting the signals by hand plays through a loss and a reset in their usual order, without
    // a real device failing.
    device->deviceLost.emit();
    // The definition's volume, the empty volume and the cube are in the default pool and report
    // the loss once each.
    EXPECT_EQ(lost, 3); // the managed volume stays
    EXPECT_TRUE(fromDefinition.isLost());
    EXPECT_EQ(fromDefinition.getVolumeTexture(), nullptr);
    EXPECT_EQ(cube.getCubeTexture(), nullptr);
    EXPECT_NE(managed.getVolumeTexture(), nullptr);

    device->deviceReset.emit();
    EXPECT_EQ(reset, 3);
    EXPECT_FALSE(fromDefinition.isLost());
    ASSERT_NE(fromDefinition.getVolumeTexture(), nullptr);
    // Comparing a texel, here 0xFF010020, shows that the contents came back from the source and
    // not just a volume of the right size.
    EXPECT_EQ(texelOf(*fromDefinition.getVolumeTexture()->getGLTexture(), 0, 1, 0, 2), volumeTexel(0, 1, 0, 2));
    ASSERT_NE(empty.getVolumeTexture(), nullptr);
    EXPECT_EQ(empty.getVolumeTexture()->getWidth(), 512u);
    ASSERT_NE(cube.getCubeTexture(), nullptr);
    EXPECT_EQ(cube.getCubeTexture()->getSize(), 4u);
    // The device cube has an edge of 4, raised from 3. Since the parameters still hold 3, a
    // rebuild starts from the same request as the first creation.
    EXPECT_EQ(cube.getCreateParams().Size, 3u); // the requested size stays

    device->deviceReset.emit(); // nothing was lost this time
    // A reset without a loss before it must neither rebuild nor signal, so the count stays where
    // it was.
    EXPECT_EQ(reset, 3);
}
