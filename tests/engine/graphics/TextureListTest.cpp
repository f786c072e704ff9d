// Tests of texture lists: a small ".tex" file with an atlas and its parts written to a temp
// folder, duplicate names, suspension on load, an atlas kept while its parts are shown,
// "CLEAR_RGB", part rectangles, broken lists, and volume and cube entries with their lookups in
// the manager.

#include "tests/engine/graphics/TextureTestSupport.h"

#include "tests/engine/core/LogCapture.h"
#include "tests/engine/graphics/DdsTestFiles.h"

#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/devices/D3DDevice.h"
#include "engine/devices/D3DInterface.h"
#include "engine/graphics/ImageFile.h"
#include "engine/graphics/StandingPicture.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/Texture3D.h"
#include "engine/graphics/TextureCube.h"
#include "engine/graphics/TextureInitParams.h"
#include "engine/graphics/TextureList.h"
#include "engine/graphics/TextureManager.h"
#include "platform/Window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include <unistd.h>

using namespace Lanthorn;
namespace fs = std::filesystem;

namespace {


class TextureListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = fs::temp_directory_path() / ("quindle-texlist-test-" + std::to_string(::getpid()));
        fs::create_directories(m_folder);
        // A 64 x 32 atlas: pixel (x, y) = 0xFF00xxyy, but alpha 0 (and colour) in column 0.
        std::vector<std::uint8_t> pixels(64 * 32 * 4);
        for (unsigned y = 0; y < 32; ++y)
            for (unsigned x = 0; x < 64; ++x) {
                const std::uint32_t v = (x == 0 ? 0x00123456u : 0xFF000000u | x << 8 | y);
                std::memcpy(&pixels[(y * 64 + x) * 4], &v, 4);
            }
        std::vector<std::uint8_t> png;
        ASSERT_TRUE(encodePngToMemory(pixels.data(), 64, 32, png));
        m_atlas = (m_folder / "atlas.png").string();
        std::ofstream(m_atlas, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
    }
    void TearDown() override
    {
        TextureSystemSettings::get().suspendOnLoad = false;
        TextureSystemSettings::get().textureClock = m_clock;
        StandingPicture::forget();
        fs::remove_all(m_folder);
    }

    // Writes a list file (the elements inside one top element) and returns its path.
    std::wstring writeList(const std::string& text)
    {
        const fs::path path = m_folder / "list.tex";
        std::ofstream(path, std::ios::binary) << "<TEXTURES>" << text << "</TEXTURES>";
        return path.wstring();
    }

    std::string fileNode() const { return "<FILE FILENAME=\"" + m_atlas + "\"/>"; }

    // Loads a list of the atlas with one part "p" (its rectangle's attributes given) into the
    // manager; call through ASSERT_NO_FATAL_FAILURE.
    void loadAtlasWithPart(TextureManager& manager, const std::string& partRect, Texture2D*& atlas, Texture2D*& part)
    {
        const std::wstring list =
            writeList("<TEXTUR2D NAME=\"atlas\">" + fileNode() + "<TEX_PART NAME=\"p\" " + partRect + "/></TEXTUR2D>");
        ASSERT_TRUE(loadTextureListFile(manager, list, TextureSizeLimits()));
        atlas = manager.getTexture2D(L"atlas");
        part = manager.getTexture2D(L"p");
        ASSERT_NE(atlas, nullptr);
        ASSERT_NE(part, nullptr);
    }

    fs::path m_folder;
    std::string m_atlas;
    std::uint64_t m_clock = TextureSystemSettings::get().textureClock;
};

std::uint32_t texel(Texture2D& texture, unsigned x, unsigned y)
{
    D3DXCOLOR c;
    EXPECT_TRUE(texture.readPixel(c, x, y));
    return DWORD(c);
}

} // namespace

TEST_F(TextureListTest, AtlasWithPartsFromFile)
{
    const std::wstring list = writeList(
        "<TEXTUR2D NAME=\"atlas\" AUTO_SUPEND=\"1\" AUTO_SUPEND_TIME=\"700\" FILTER_DEFAULT=\"0\">" + fileNode() +
        "<APPLY_FILTER> \"|a|\" \"|b|\" </APPLY_FILTER>"
        "<TEX_PART NAME=\"shared\" L=\"10\" W=\"20\" T=\"5\" H=\"8\"/>"
        "<TEX_PART NAME=\"cut\" CUT=\"1\" L=\"10\" W=\"20\" T=\"5\" H=\"8\"/>"
        "<TEX_PART NAME=\"cutExact\" CUT=\"1\" POW2=\"0\"><TEX_RECT L=\"10\" W=\"20\" T=\"5\" B=\"13\"/></TEX_PART>"
        "<TEX_PART NAME=\"deviceOnly\" L=\"0\" W=\"4\" T=\"0\" H=\"4\"><FILE_INFO Pool=\"DEFAULT\"/></TEX_PART>"
        "</TEXTUR2D>\n"
        "<TEXTUR2D NAME=\"atlas\"><FILE FILENAME=\"does-not-exist.png\"/></TEXTUR2D>\n"
        "<TEXTUR3D NAME=\"volume\"/>\n");
    TextureManager manager;
    ASSERT_TRUE(loadTextureListFile(manager, list, TextureSizeLimits()));
    ASSERT_EQ(manager.getTexture2DCount(), 5u); // the second "atlas" is skipped

    Texture2D* atlas = manager.getTexture2D(L"atlas");
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->getWidth(), 64u);
    EXPECT_TRUE(atlas->isAutoSuspend());
    EXPECT_EQ(atlas->getAutoSuspendTime(), 700u);
    EXPECT_FALSE(atlas->getFilterDefault());
    EXPECT_EQ(atlas->getApplyFilterNames().size(), 2u);
    EXPECT_EQ(atlas->getSourceKind(), BaseTexture::SOURCE_DEFINITION);

    Texture2D* shared = manager.getTexture2D(L"shared");
    ASSERT_NE(shared, nullptr);
    const RECT r = shared->getRect();
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 5);
    EXPECT_EQ(r.right, 30);
    EXPECT_EQ(r.bottom, 13);
    EXPECT_EQ(shared->getWidth(), 20u);
    EXPECT_EQ(shared->getTextureRef(), atlas->getTextureRef());
    EXPECT_EQ(shared->getParent(), atlas);
    D3DXCOLOR c;
    ASSERT_TRUE(shared->readPixelAtUV(c, 0.0f, 0.0f)); // the part's corner, not the atlas's
    EXPECT_EQ(DWORD(c), 0xFF000A05u);

    Texture2D* cut = manager.getTexture2D(L"cut");
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->getTextureRef()->getWidth(), 32u);
    EXPECT_EQ(cut->getTextureRef()->getHeight(), 8u);
    EXPECT_EQ(cut->getRect().right, 20);
    EXPECT_EQ(texel(*cut, 0, 0), 0xFF000A05u);
    EXPECT_EQ(texel(*cut, 19, 7), 0xFF001D0Cu);
    EXPECT_TRUE(cut->canSuspend()); // copying its pixels is no write of the user's

    Texture2D* exact = manager.getTexture2D(L"cutExact");
    ASSERT_NE(exact, nullptr);
    EXPECT_EQ(exact->getTextureRef()->getWidth(), 20u);

    // A part in the default pool follows device loss, though its parent does not.
    Texture2D* deviceOnly = manager.getTexture2D(L"deviceOnly");
    ASSERT_NE(deviceOnly, nullptr);
    EXPECT_EQ(deviceOnly->getCreateParams().Pool, D3DPOOL_DEFAULT);
    EXPECT_EQ(deviceOnly->getCreateParams().Format, atlas->getCreateParams().Format);

    EXPECT_EQ(manager.getTextures2DContaining(L"cut").size(), 2u);
    EXPECT_EQ(manager.getTextures2DContaining(L"").size(), 5u);
    Texture2D* found = nullptr;
    EXPECT_FALSE(manager.findTexture2D(L"Atlas", found)); // names are case-sensitive
    EXPECT_EQ(found, nullptr);
}

TEST_F(TextureListTest, PartRectangles)
{
    struct Case {
        const char* attributes;
        RECT expected;
    };
    const Case cases[] = {
        {"L=\"10\" W=\"20\" T=\"5\" H=\"8\"", {10, 5, 30, 13}},
        {"LC=\"10\" W=\"20\" T=\"5\" H=\"8\"", {0, 5, 20, 13}},
        {"R=\"40\" W=\"20\" T=\"5\" H=\"8\"", {20, 5, 40, 13}},
        {"L=\"1\" TC=\"10\" H=\"5\" W=\"3\"", {1, 8, 4, 13}},
        {"L=\"3\" T=\"4\" R=\"9\" B=\"10\"", {3, 4, 9, 10}},
        {"", {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        XMLNode root;
        ASSERT_TRUE(readXML(root, std::wstring(L"<TEX_PART ") + std::wstring(c.attributes, c.attributes + std::strlen(c.attributes)) + L"/>", 1));
        ASSERT_EQ(root.getName(), L"TEX_PART");
        const RECT r = readPartRect(root);
        EXPECT_EQ(r.left, c.expected.left) << c.attributes;
        EXPECT_EQ(r.top, c.expected.top) << c.attributes;
        EXPECT_EQ(r.right, c.expected.right) << c.attributes;
        EXPECT_EQ(r.bottom, c.expected.bottom) << c.attributes;
    }
}

TEST_F(TextureListTest, SuspendOnLoadDefersEveryTexture)
{
    TextureSystemSettings::get().suspendOnLoad = true;
    TextureManager manager;
    Texture2D *atlas = nullptr, *part = nullptr;
    ASSERT_NO_FATAL_FAILURE(loadAtlasWithPart(manager, "L=\"2\" W=\"6\" T=\"1\" H=\"3\"", atlas, part));
    EXPECT_TRUE(atlas->isSuspended());
    EXPECT_TRUE(part->isSuspended());
    EXPECT_EQ(part->getWidth(), 6u); // known without loading
    EXPECT_TRUE(part->isSuspended());
    EXPECT_EQ(atlas->getWidth(), 64u);
    EXPECT_TRUE(atlas->isSuspended()); // a definition knows its size
    // The first use loads the part and, through it, the parent.
    ASSERT_NE(part->getTextureRef(), nullptr);
    EXPECT_FALSE(part->isSuspended());
    EXPECT_FALSE(atlas->isSuspended());
    D3DXCOLOR c;
    ASSERT_TRUE(part->readPixelAtUV(c, 0.0f, 0.0f));
    EXPECT_EQ(DWORD(c), 0xFF000201u);
}

// A picture drawn smaller than its file is loaded reduced, each texel the average of the area
// it covers; its parts keep their place in it, and the pixels of the size before are given back.
TEST_F(TextureListTest, ADrawScaleLoadsTheAtlasAndItsPartsReduced)
{
    TextureManager manager;
    Texture2D *atlas = nullptr, *part = nullptr;
    ASSERT_NO_FATAL_FAILURE(loadAtlasWithPart(manager, "L=\"10\" W=\"20\" T=\"4\" H=\"8\"", atlas, part));
    DeviceTexture2D* before = part->getTextureRef();
    ASSERT_NE(before, nullptr);
    before->AddRef();

    part->setDrawScale(0.5f);
    EXPECT_EQ(before->Release(), 0u) << "neither the atlas nor its part kept the old pixels";
    EXPECT_EQ(part->getWidth(), 10u) << "the new size is known before the pixels load";
    ASSERT_NE(part->getTextureRef(), nullptr);
    EXPECT_EQ(atlas->getTextureRef(), part->getTextureRef());
    EXPECT_EQ(atlas->getTextureRef()->getWidth(), 32u);
    EXPECT_EQ(atlas->getTextureRef()->getHeight(), 16u);
    const RECT r = part->getRect();
    EXPECT_EQ(r.left, 5);
    EXPECT_EQ(r.top, 2);
    EXPECT_EQ(r.right, 15);
    EXPECT_EQ(r.bottom, 6);
    EXPECT_EQ(part->getSourceWidth(), 20u);
    // The part's corner: atlas columns 10 and 11, rows 4 and 5 averaged (10.5 and 4.5, rounded).
    D3DXCOLOR c;
    ASSERT_TRUE(part->readPixelAtUV(c, 0.0f, 0.0f));
    EXPECT_EQ(DWORD(c), 0xFF000B05u);

    part->setDrawScale(0.75f);
    EXPECT_EQ(atlas->getTextureRef()->getWidth(), 48u);
    EXPECT_EQ(part->getRect().right - part->getRect().left, 15);
    part->setDrawScale(4.0f); // never enlarged
    EXPECT_EQ(atlas->getTextureRef()->getWidth(), 64u);
    EXPECT_EQ(part->getRect().left, 10);
}

// The card table draws its cards as parts of one atlas and, once it rests, only small parts
// of the screen again. An atlas whose part the last whole frame showed keeps its pixels for as
// long as that lasts: the next part to resume (a card turned up by a hint) would otherwise
// decode the whole atlas again. An atlas whose parts are no longer shown, or whose shown part
// is cut (a copy of its own), suspends after its time.
TEST_F(TextureListTest, AutoSuspendKeepsTheAtlasOfAPartOnTheScreen)
{
    struct Case {
        const wchar_t* part;
        bool shown; // drawn in the last whole frame; else only in a frame before it
        bool atlasStays;
        const char* why;
    };
    const Case cases[] = {
        {L"shared", true, true, "the part on the screen draws with the atlas's pixels"},
        {L"shared", false, false, "the last whole frame left the part out"},
        {L"cut", true, false, "a cut part draws its own copy, not the atlas"},
    };
    const std::string suspension = " AUTO_SUPEND=\"1\" AUTO_SUPEND_TIME=\"5000\"";
    const std::wstring list = writeList("<TEXTUR2D NAME=\"atlas\"" + suspension + ">" + fileNode() +
                                        "<TEX_PART NAME=\"shared\"" + suspension + " L=\"2\" W=\"6\" T=\"1\" H=\"3\"/>"
                                        "<TEX_PART NAME=\"cut\" CUT=\"1\"" + suspension +
                                        " L=\"2\" W=\"6\" T=\"1\" H=\"3\"/></TEXTUR2D>");
    TextureSystemSettings& settings = TextureSystemSettings::get();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        settings.textureClock = 1000;
        TextureManager manager;
        ASSERT_TRUE(loadTextureListFile(manager, list, TextureSizeLimits()));
        Texture2D* atlas = manager.getTexture2D(L"atlas");
        Texture2D* part = manager.getTexture2D(c.part);
        ASSERT_NE(atlas, nullptr);
        ASSERT_NE(part, nullptr);
        if (!c.shown)
            part->getTextureRef();
        settings.textureClock = 2000;
        StandingPicture::noteWholeFrame();
        if (c.shown)
            part->getTextureRef();
        settings.textureClock = 62000; // a minute of frames drawn only in part
        settings.textureCheck.emit();
        EXPECT_EQ(atlas->isSuspended(), !c.atlasStays);
        EXPECT_EQ(part->isSuspended(), !c.shown);
        StandingPicture::forget();
    }
}

TEST_F(TextureListTest, ClearRgbZeroesTransparentPixels)
{
    const std::wstring list = writeList("<TEXTUR2D NAME=\"clear\" CLEAR_RGB=\"1\">" + fileNode() + "</TEXTUR2D>"
                                        "<TEXTUR2D NAME=\"keep\">" + fileNode() + "</TEXTUR2D>");
    TextureManager manager;
    ASSERT_TRUE(loadTextureListFile(manager, list, TextureSizeLimits()));
    Texture2D* clear = manager.getTexture2D(L"clear");
    Texture2D* keep = manager.getTexture2D(L"keep");
    ASSERT_NE(clear, nullptr);
    ASSERT_NE(keep, nullptr);
    EXPECT_EQ(texel(*clear, 0, 3), 0x00000000u);
    EXPECT_EQ(texel(*clear, 1, 3), 0xFF000103u);
    EXPECT_FALSE(clear->canSuspend());
    EXPECT_EQ(texel(*keep, 0, 3), 0x00123456u);
    EXPECT_TRUE(keep->canSuspend());
}

TEST_F(TextureListTest, BrokenListsLoadWhatTheyCan)
{
    std::ofstream(m_folder / "broken.png", std::ios::binary) << "\x89PNG\r\n\x1a\nbroken";
    const std::string broken = (m_folder / "broken.png").string();
    const std::wstring list = writeList(
        "<TEXTUR2D NAME=\"noFile\"/>"
        "<TEXTUR2D NAME=\"missing\"><FILE FILENAME=\"nowhere.png\"/><TEX_PART NAME=\"orphan\" L=\"0\" W=\"1\" T=\"0\" H=\"1\"/></TEXTUR2D>"
        "<TEXTUR2D NAME=\"broken\"><FILE FILENAME=\"" + broken + "\"/></TEXTUR2D>"
        "<TEXTUR2D NAME=\"good\">" + fileNode() +
        "<TEX_PART NAME=\"outside\" L=\"60\" W=\"10\" T=\"0\" H=\"4\"/>"
        "<TEX_PART NAME=\"outsideCut\" CUT=\"1\" L=\"-5\" W=\"10\" T=\"0\" H=\"4\"/>"
        "<TEX_PART NAME=\"inverted\" L=\"10\" R=\"5\" T=\"0\" H=\"4\"/>"
        "<TEX_PART NAME=\"hugeCut\" CUT=\"1\" L=\"0\" W=\"2000000000\" T=\"0\" H=\"2000000000\"/>"
        "</TEXTUR2D>"
        "<UNKNOWN NAME=\"x\"/>");
    TextureManager manager;
    ASSERT_TRUE(loadTextureListFile(manager, list, TextureSizeLimits()));
    EXPECT_EQ(manager.getTexture2DCount(), 1u);
    EXPECT_NE(manager.getTexture2D(L"good"), nullptr);
    EXPECT_EQ(manager.getTexture2D(L"orphan"), nullptr);

    EXPECT_FALSE(loadTextureListFile(manager, (m_folder / "none.tex").wstring(), TextureSizeLimits()));
}

TEST_F(TextureListTest, ManagerAddsAndReleases)
{
    TextureManager manager;
    EXPECT_FALSE(manager.addTexture(nullptr));
    auto* texture = new Texture2D();
    texture->setName(L"t");
    EXPECT_TRUE(manager.addTexture(texture));
    EXPECT_EQ(texture->getRefCount(), 2);
    EXPECT_EQ(manager.getTexture(L"t"), texture);
    manager.releaseAll();
    EXPECT_EQ(texture->getRefCount(), 1);
    EXPECT_TRUE(manager.addTexture(texture, true)); // adopts the caller's reference
    EXPECT_EQ(texture->getRefCount(), 1);
}

TEST_F(TextureListTest, VolumeAndCubeEntries)
{
    auto white = [](unsigned, unsigned, unsigned, unsigned) { return 0xFFFFFFFFu; };
    const fs::path volume = m_folder / "fog.dds";
    const fs::path cube = m_folder / "sky.dds";
    const fs::path broken = m_folder / "broken-sky.dds";
    DdsTestFiles::writeFile(volume, DdsTestFiles::volumeDds(2, 2, 2, 1, white));
    const DdsTestFiles::Bytes cubeBytes = DdsTestFiles::cubeDds(2, 1, white);
    DdsTestFiles::writeFile(cube, cubeBytes);
    DdsTestFiles::writeFile(broken, DdsTestFiles::Bytes(cubeBytes.begin(), cubeBytes.end() - 1));
    auto file = [](const fs::path& path) { return "<FILE FILENAME=\"" + path.string() + "\"/>"; };
    // Each kind keeps its own names: "same" and "sky" name textures of two kinds each.
    const std::wstring list = writeList(
        "<TEXTURCUBE NAME=\"same\">" + file(cube) + "</TEXTURCUBE>\n"
        "<TEXTURCUBE NAME=\"sky\"><FILE_INFO Size=\"4\"/>" + file(cube) + "</TEXTURCUBE>\n"
        "<TEXTURCUBE NAME=\"sky\"><FILE FILENAME=\"first-sky-wins.dds\"/></TEXTURCUBE>\n"
        "<TEXTURCUBE NAME=\"broken\">" + file(broken) + "</TEXTURCUBE>\n"
        "<TEXTUR3D NAME=\"fog\"><FILE_INFO DEpth=\"4\"/>" + file(volume) + "</TEXTUR3D>\n"
        "<TEXTUR3D NAME=\"fog\"><FILE FILENAME=\"first-fog-wins.dds\"/></TEXTUR3D>\n"
        "<TEXTUR3D NAME=\"sky\">" + file(volume) + "</TEXTUR3D>\n"
        "<TEXTUR3D NAME=\"nofile\"/>\n"
        "<TEXTUR2D NAME=\"same\">" + fileNode() + "</TEXTUR2D>\n");
    TextureSystemSettings::get().suspendOnLoad = true; // holds for 2D textures only
    TextureManager manager;
    LogCapture log;
    ASSERT_TRUE(loadTextureListFile(manager, list, TextureSizeLimits()));

    Texture3D* fog = nullptr;
    ASSERT_TRUE(manager.findTexture3D(L"fog", fog));
    ASSERT_NE(fog, nullptr);
    EXPECT_FALSE(fog->isSuspended());
    ASSERT_NE(fog->getVolumeTexture(), nullptr);
    EXPECT_EQ(fog->getVolumeTexture()->getDepth(), 4u);
    Texture3D* untouched = fog;
    EXPECT_FALSE(manager.findTexture3D(L"nofile", untouched));
    EXPECT_EQ(untouched, fog); // written only when found

    TextureCube* sky = manager.getTextureCube(L"sky");
    ASSERT_NE(sky, nullptr);
    EXPECT_EQ(sky->getCubeTexture()->getSize(), 4u);
    TextureCube* found = nullptr;
    EXPECT_TRUE(manager.findTextureCube(L"same", found));
    EXPECT_EQ(manager.getTextureCube(L"broken"), nullptr);
    EXPECT_EQ(manager.getTextureCube(L"fog"), nullptr);

    // The duplicates were skipped without opening their files; the broken cube was refused.
    EXPECT_EQ(log.text.find("first-sky-wins.dds"), std::string::npos) << log.text;
    EXPECT_EQ(log.text.find("first-fog-wins.dds"), std::string::npos) << log.text;
    EXPECT_NE(log.text.find("broken-sky.dds"), std::string::npos) << log.text;

    // getTexture looks through the 2D, then the volume, then the cube list.
    EXPECT_EQ(manager.getTexture(L"same"), manager.getTexture2D(L"same"));
    EXPECT_NE(dynamic_cast<Texture3D*>(manager.getTexture(L"sky")), nullptr);
    EXPECT_EQ(manager.getTexture(L"fog"), fog);

    // The manager holds a reference on each; releaseAll lets go of all kinds.
    fog->addRef();
    EXPECT_EQ(fog->getRefCount(), 2);
    manager.releaseAll();
    EXPECT_EQ(fog->getRefCount(), 1);
    EXPECT_EQ(manager.getTexture(L"same"), nullptr);
    EXPECT_EQ(manager.getTextureCube(L"sky"), nullptr);
    fog->release();
}

// [SECTION] Decoding ahead

namespace {

// Every texel of a texture's device picture, row by row.
std::vector<std::uint32_t> allTexels(Texture2D& texture)
{
    std::vector<std::uint32_t> texels;
    DeviceTexture2D* device = texture.getTextureRef();
    if (!device)
        return texels;
    for (unsigned y = 0; y < device->getHeight(); ++y)
        for (unsigned x = 0; x < device->getWidth(); ++x)
            texels.push_back(texel(texture, x, y));
    return texels;
}

// Overwrites a picture file with one of the same size, every pixel `argb`.
void overwritePicture(const std::string& path, unsigned width, unsigned height, std::uint32_t argb)
{
    std::vector<std::uint8_t> pixels(std::size_t(width) * height * 4);
    for (std::size_t i = 0; i < pixels.size(); i += 4)
        std::memcpy(&pixels[i], &argb, 4);
    std::vector<std::uint8_t> png;
    ASSERT_TRUE(encodePngToMemory(pixels.data(), width, height, png));
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
}

} // namespace

// A suspended atlas decoded ahead at its draw scale takes those pixels at its first use: the
// same texels a decode at that use gives, whole size or reduced. The file changed after the
// decode ahead shows which pixels the use took.
TEST_F(TextureListTest, PixelsDecodedAheadEqualThoseDecodedAtFirstUse)
{
    const float scales[] = {1.0f, 0.5f, 0.37f};
    for (const float scale : scales) {
        SCOPED_TRACE(scale);
        ASSERT_NO_FATAL_FAILURE(SetUp()); // the atlas file as the fixture writes it
        TextureSystemSettings::get().suspendOnLoad = true;
        TextureManager ahead, atUse;
        Texture2D *aheadAtlas = nullptr, *aheadPart = nullptr, *atlas = nullptr, *part = nullptr;
        ASSERT_NO_FATAL_FAILURE(loadAtlasWithPart(ahead, "L=\"2\" W=\"6\" T=\"1\" H=\"3\"", aheadAtlas, aheadPart));
        ASSERT_NO_FATAL_FAILURE(loadAtlasWithPart(atUse, "L=\"2\" W=\"6\" T=\"1\" H=\"3\"", atlas, part));
        aheadPart->setDrawScale(scale);
        part->setDrawScale(scale);
        const std::vector<std::uint32_t> expected = allTexels(*atlas);
        ASSERT_FALSE(expected.empty());
        atlas->setSuspended(true);

        aheadPart->decodeAhead(); // through the part, its atlas
        EXPECT_TRUE(aheadAtlas->isSuspended()) << "decoding ahead makes no device texture";
        overwritePicture(m_atlas, 64, 32, 0xFF808080u);
        EXPECT_EQ(allTexels(*aheadAtlas), expected);
        // Taken once: the next load decodes the file as it is now.
        aheadAtlas->setSuspended(true);
        EXPECT_EQ(allTexels(*aheadAtlas).front(), 0xFF808080u);
    }
}

// The draw scale may change while a decode ahead runs (the screen's resolution changed): the
// next use loads the picture at the new size, and a decode ahead of a broken file or of a
// picture that has its pixels does no harm.
TEST_F(TextureListTest, ADecodeAheadOfAnotherSizeOrABrokenFileIsLeftAside)
{
    TextureSystemSettings::get().suspendOnLoad = true;
    TextureManager manager;
    Texture2D *atlas = nullptr, *part = nullptr;
    ASSERT_NO_FATAL_FAILURE(loadAtlasWithPart(manager, "L=\"10\" W=\"20\" T=\"4\" H=\"8\"", atlas, part));
    part->setDrawScale(0.5f);
    part->decodeAhead();
    part->setDrawScale(0.75f);
    ASSERT_NE(part->getTextureRef(), nullptr);
    EXPECT_EQ(atlas->getTextureRef()->getWidth(), 48u);
    EXPECT_EQ(part->getRect().right - part->getRect().left, 15);
    part->decodeAhead(); // it has its pixels: nothing to do
    EXPECT_EQ(atlas->getTextureRef()->getWidth(), 48u);

    // A decode ahead at a size the next load no longer has is left aside: that load decodes the
    // file as it is then.
    atlas->setSuspended(true);
    part->decodeAhead();
    overwritePicture(m_atlas, 64, 32, 0xFF808080u);
    part->setDrawScale(1.0f);
    EXPECT_EQ(atlas->getTextureRef()->getWidth(), 64u);
    EXPECT_EQ(texel(*atlas, 5, 5), 0xFF808080u);

    // A file broken after loading: the decode ahead fails with a log line, the use with it.
    atlas->setSuspended(true);
    std::ofstream(m_atlas, std::ios::binary | std::ios::trunc) << "not a picture";
    LogCapture log;
    part->decodeAhead();
    EXPECT_EQ(atlas->getTextureRef(), nullptr);
    EXPECT_NE(log.text.find("atlas.png"), std::string::npos);
}
