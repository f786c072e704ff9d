// Tests of the device's textures, render targets and drawing conventions on one real GL
// context (SDL's offscreen driver): row 0 at the top on the screen and in texture targets,
// D3DX matrix layout, depth range 0..1, D3DCOLOR vertex colours, every texture format uploaded
// and read back, sampled the Direct3D way, DXTn decoding, locking rectangles, clears of
// targets with viewport and scissor, and blending at alpha 0, 0.5 and 1, all by exact pixels.

#define QUINDLE_TEST_COMPILES_SHADERS
#include "tests/platform/OffscreenTestSupport.h"
#include "tests/engine/devices/GLDeviceTestSupport.h"

#include <cstring>

namespace {

using DeviceTest::device;
using DeviceTest::drawQuad;
using DeviceTest::hex;
using DeviceTest::kHeight;
using DeviceTest::kWidth;
using DeviceTest::readTarget;
using Lanthorn::D3DDevice;
using Lanthorn::GLRenderTarget;
using Lanthorn::GLTexture;

// A D3DCOLOR is 0xAARRGGBB. These all have full alpha, so they compare equal on the back buffer
// too, which reads back with alpha 0xFF.
constexpr DWORD kRed = 0xFFFF0000u;
constexpr DWORD kBlue = 0xFF0000FFu;
constexpr DWORD kGreen = 0xFF00FF00u;
constexpr DWORD kWhite = 0xFFFFFFFFu;

// Every test starts on the back buffer with default states and a black frame.
class GLTextureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dev = device();
        ASSERT_NE(dev, nullptr);
        dev->SetRenderTarget(nullptr);
        ASSERT_EQ(dev->reset(dev->getPresentParameters()), D3D_OK);
        // With culling and the depth test off, a quad shows whatever its winding and its z inside
        // 0..1. Tests that need depth switch it on themselves, after the reset above.
        dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        dev->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        dev->clear(0xFF000000u);
    }

    // A render-target texture with its target, the device drawing into it.
    struct Target {
        // Comes before the target so that it is destroyed after it.
        std::unique_ptr<GLTexture> texture;
        std::unique_ptr<GLRenderTarget> target;
    };
    // Makes an A8R8G8B8 target, with a depth buffer unless told otherwise. Failures are recorded
    // and leave null members, so callers assert on target before drawing. The device isn't
    // switched to it; each test does that with SetRenderTarget.
    Target makeTarget(UINT width, UINT height, bool depth = true)
    {
        Target t;
        std::string error;
        t.texture = GLTexture::create(width, height, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &error);
        EXPECT_TRUE(t.texture) << error;
        if (t.texture)
            t.target = GLRenderTarget::create(*t.texture, depth, D3DFMT_D24S8, &error);
        EXPECT_TRUE(t.target) << error;
        return t;
    }

    // Holds the body of the depth test, so that it can run once for each way of mapping depth.
    void checkDepthRange();

    D3DDevice* dev = nullptr;
};

// Reads a texel of a 4-byte format from the CPU copy. After drawing into a target, a lock or
// readBack has to come first, or the value is an old one.
DWORD texelAt(const GLTexture& texture, UINT x, UINT y)
{
    DWORD value = 0;
    std::memcpy(&value, texture.getLevelData(0).data() + size_t(y) * texture.getPitch(0) + size_t(x) * 4, 4);
    return value;
}

// [SECTION] Conventions

TEST_F(GLTextureTest, RowZeroIsTheTopOfTheScreen)
{
    drawQuad(*dev, 0, 0, kWidth, 8, kRed);
    DeviceTest::Pixels pixels = readTarget(*dev);
    // Row 7 is the last one inside the quad and row 8 the first outside, because the bottom edge
    // is exclusive.
    EXPECT_EQ(hex(pixels.at(5, 0)), hex(kRed));
    EXPECT_EQ(hex(pixels.at(5, 7)), hex(kRed));
    EXPECT_EQ(hex(pixels.at(5, 8)), hex(0xFF000000u));
    // Independently of our read-back: GL's own rows start at the bottom of the window.
    DWORD glTop = 0;
    // GL's row kHeight - 1 is the top one. GL_BGRA with the reversed 8888 type packs a pixel as
    // 0xAARRGGBB, so it compares directly with a D3DCOLOR.
    glReadPixels(5, kHeight - 1, 1, 1, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, &glTop);
    EXPECT_EQ(hex(glTop), hex(kRed));
}

TEST_F(GLTextureTest, RowZeroIsTheTopOfATargetAndItsTextureSamplesUpright)
{
    Target t = makeTarget(16, 16);
    ASSERT_TRUE(t.target);
    dev->SetRenderTarget(t.target.get());
    dev->clear(D3DCLEAR_TARGET, kBlue, 1.0f, 0);
    // Red across the top, then green down the right side over it. The corners (0, 0), (0, 15) and
    // (15, 15) now differ, so a flip in either direction changes the colour at (0, 0).
    drawQuad(*dev, 0, 0, 16, 4, kRed);
    drawQuad(*dev, 12, 0, 16, 16, kGreen);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(t.texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    ASSERT_EQ(t.texture->UnlockRect(0), D3D_OK);
    EXPECT_EQ(hex(texelAt(*t.texture, 0, 0)), hex(kRed));     // row 0 of the texture is the top
    EXPECT_EQ(hex(texelAt(*t.texture, 0, 15)), hex(kBlue));
    EXPECT_EQ(hex(texelAt(*t.texture, 15, 15)), hex(kGreen));  // column 15 is the right
    // The second way to the same pixels: readTarget reads the target itself, where the lock above
    // went through its texture.
    DeviceTest::Pixels inTarget = readTarget(*dev);
    EXPECT_EQ(hex(inTarget.at(0, 0)), hex(kRed));
    EXPECT_EQ(hex(inTarget.at(0, 15)), hex(kBlue));

    // Drawn on the screen with v = 0 at the top, the target shows upright.
    dev->SetRenderTarget(nullptr);
    // The quad has the target's size, so each texel lands on one pixel and the corners can be
    // compared exactly.
    drawQuad(*dev, 0, 0, 16, 16, kWhite, 0.5f, t.texture.get());
    DeviceTest::Pixels screen = readTarget(*dev);
    EXPECT_EQ(hex(screen.at(0, 0)), hex(kRed));
    EXPECT_EQ(hex(screen.at(0, 15)), hex(kBlue));
    EXPECT_EQ(hex(screen.at(15, 15)), hex(kGreen));
}

TEST_F(GLTextureTest, MatricesAreD3DXRowVectorMatrices)
{
    // Translation by (+10, +5) pixels, then the pixel projection: world * projection as D3DX.
    D3DXMATRIX translation, product;
    D3DXMatrixTranslation(&translation, 10.0f, 5.0f, 0.0f);
    D3DXMATRIX projection = DeviceTest::pixelProjection(*dev);
    // Row vectors apply the left factor first: move in pixels, then project. The other order would
    // move by 10 and 5 whole clip units and put the quad off the screen.
    D3DXMatrixMultiply(&product, &translation, &projection);
    // The quad of 4 x 4 pixels at the origin has to land on columns 10 to 13 and rows 5 to 8. The
    // checks take its two opposite corners and the neighbours just outside.
    DeviceTest::drawTriangles(*dev, DeviceTest::quad(0, 0, 4, 4, kRed), nullptr, &product);
    DeviceTest::Pixels pixels = readTarget(*dev);
    EXPECT_EQ(hex(pixels.at(10, 5)), hex(kRed));
    EXPECT_EQ(hex(pixels.at(13, 8)), hex(kRed));
    EXPECT_EQ(hex(pixels.at(9, 5)), hex(0xFF000000u));
    EXPECT_EQ(hex(pixels.at(10, 4)), hex(0xFF000000u));
    EXPECT_EQ(hex(pixels.at(0, 0)), hex(0xFF000000u));
}

TEST_F(GLTextureTest, DepthRunsFromZeroToOneAsInDirect3D)
{
    // With glClipControl where GL has it, and with the shader-side mapping used without it.
    for (bool clipControl : {true, false}) {
        SCOPED_TRACE(clipControl ? "clip control" : "shader mapping");
        dev->setClipControlForTests(clipControl);
        checkDepthRange();
    }
    // The device is shared by all the tests here, so the setting must not stay at false.
    // checkDepthRange has no ASSERT and returns normally even when a check fails.
    dev->setClipControlForTests(true);
}

void GLTextureTest::checkDepthRange()
{
    dev->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    // Set at the start of each run, since the run before ends with D3DCMP_ALWAYS.
    dev->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
    // The colour is cleared along with the depth: the second run draws at the same places, and red
    // left from the first would count as drawn.
    dev->clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 0.5f, 0);
    struct Case {
        float z;
        bool drawn;
    };
    // Nearer than the cleared 0.5 passes; farther fails; below 0 and above 1 are clipped.
    const Case cases[] = {{0.4f, true}, {0.6f, false}, {0.0f, true}, {-0.05f, false}};
    float x = 0;
    for (const Case& c : cases) {
        drawQuad(*dev, x, 0, x + 4, 4, kRed, c.z);
        DeviceTest::Pixels pixels = readTarget(*dev);
        EXPECT_EQ(pixels.at(UINT(x) + 1, 1) == kRed, c.drawn) << "z = " << c.z;
        // Each case gets its own columns, 0 to 3, 8 to 11 and so on, so the depth written by one
        // can't decide the next.
        x += 8;
    }
    // LESS would reject 1.05 and 1.0 against the cleared 0.5 in either case. With ALWAYS the depth
    // test passes everything and what is missing was clipped.
    dev->SetRenderState(D3DRS_ZFUNC, D3DCMP_ALWAYS);
    drawQuad(*dev, 40, 0, 44, 4, kRed, 1.05f);
    EXPECT_EQ(hex(readTarget(*dev).at(41, 1)), hex(0xFF000000u)) << "z above 1 is clipped";
    drawQuad(*dev, 48, 0, 52, 4, kRed, 1.0f);
    EXPECT_EQ(hex(readTarget(*dev).at(49, 1)), hex(kRed)) << "z = 1 is inside";
}

TEST_F(GLTextureTest, VertexColoursAreD3DCOLORValues)
{
    // Red, green and blue differ within each colour, so swapped channels would show.
    for (DWORD colour : {0xFF336699u, 0xFF010203u, 0xFFFEDCBAu}) {
        drawQuad(*dev, 0, 0, 4, 4, colour);
        EXPECT_EQ(hex(readTarget(*dev).at(1, 1)), hex(colour));
    }
}

// [SECTION] Formats

struct FormatCase {
    D3DFORMAT format;
    // Its length must equal GLTexture::bytesPerTexel of the format, which the test asserts before
    // copying.
    std::vector<BYTE> texel;  // one texel in Direct3D's memory layout
    DWORD sampled;            // what drawing it onto an A8R8G8B8 target gives
};

// Splits a value into count bytes, lowest first, as Direct3D keeps it in memory: 0x80FF4000
// becomes 00 40 FF 80.
std::vector<BYTE> bytesOf(DWORD value, int count)
{
    std::vector<BYTE> bytes;
    for (int i = 0; i < count; ++i)
        bytes.push_back(BYTE(value >> (8 * i)));
    return bytes;
}

// The same order for 16-bit channels, first channel first: 0xF81F becomes 1F F8.
std::vector<BYTE> words(std::initializer_list<unsigned> values)
{
    std::vector<BYTE> bytes;
    for (unsigned v : values) {
        bytes.push_back(BYTE(v));
        bytes.push_back(BYTE(v >> 8));
    }
    return bytes;
}

// Appends the four bytes of each float as the machine stores them.
std::vector<BYTE> floats(std::initializer_list<float> values)
{
    std::vector<BYTE> bytes;
    for (float v : values) {
        BYTE b[4];
        std::memcpy(b, &v, 4);
        bytes.insert(bytes.end(), b, b + 4);
    }
    return bytes;
}

const std::vector<FormatCase>& formatCases()
{
    // Channels a format lacks have fixed results: absent colours read 1 in the red and red-green
    // formats, so R32F with 0.0 gives 0xFF00FFFF, while A8 alone gives black. A 4-bit channel n
    // widens to n x 17, so 0x8F40 gives 88, FF, 44 and 00.
    static const std::vector<FormatCase> cases = {
        {D3DFMT_A8R8G8B8, bytesOf(0x80FF4000u, 4), 0x80FF4000u},
        {D3DFMT_X8R8G8B8, bytesOf(0x00112233u, 4), 0xFF112233u},
        {D3DFMT_A8B8G8R8, bytesOf(0x80332211u, 4), 0x80112233u},
        {D3DFMT_R5G6B5, words({0xF81Fu}), 0xFFFF00FFu},
        {D3DFMT_X1R5G5B5, words({0x03E0u}), 0xFF00FF00u},
        {D3DFMT_A1R5G5B5, words({0x801Fu}), 0xFF0000FFu},
        {D3DFMT_A4R4G4B4, words({0x8F40u}), 0x88FF4400u},
        {D3DFMT_X4R4G4B4, words({0x0F0Fu}), 0xFFFF00FFu},
        {D3DFMT_A8, {0x80}, 0x80000000u},
        {D3DFMT_L8, {0x40}, 0xFF404040u},
        {D3DFMT_A8L8, {0x40, 0x80}, 0x80404040u},
        {D3DFMT_L16, words({0xFFFFu}), 0xFFFFFFFFu},
        {D3DFMT_G16R16, words({0xFFFFu, 0x0000u}), 0xFFFF00FFu},
        {D3DFMT_A16B16G16R16, words({0x0000u, 0xFFFFu, 0x0000u, 0xFFFFu}), 0xFF00FF00u},
        {D3DFMT_A2R10G10B10, bytesOf(0xC00FFC00u, 4), 0xFF00FF00u},
        {D3DFMT_R16F, words({0x3C00u}), 0xFFFFFFFFu},
        {D3DFMT_G16R16F, words({0x0000u, 0x3C00u}), 0xFF00FFFFu},
        {D3DFMT_A16B16G16R16F, words({0x3C00u, 0x0000u, 0x3C00u, 0x3C00u}), 0xFFFF00FFu},
        {D3DFMT_R32F, floats({0.0f}), 0xFF00FFFFu},
        {D3DFMT_G32R32F, floats({1.0f, 0.0f}), 0xFFFF00FFu},
        {D3DFMT_A32B32G32R32F, floats({0.0f, 0.0f, 1.0f, 1.0f}), 0xFF0000FFu},
    };
    return cases;
}

TEST_F(GLTextureTest, EveryFormatUploadsReadsBackAndSamplesAsDirect3DDoes)
{
    // Drawn into an A8R8G8B8 target, since the back buffer keeps no alpha.
    Target t = makeTarget(4, 4, false);
    ASSERT_TRUE(t.target);
    for (const FormatCase& c : formatCases()) {
        SCOPED_TRACE("format " + std::to_string(unsigned(c.format)));
        std::string error;
        std::unique_ptr<GLTexture> texture = GLTexture::create(4, 4, 1, 0, c.format, D3DPOOL_MANAGED, &error);
        ASSERT_TRUE(texture) << error;
        // The copy loop below steps by the table's texel size, so a mismatch here would write past
        // the locked level or leave gaps.
        ASSERT_EQ(GLTexture::bytesPerTexel(c.format), c.texel.size());
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
        for (UINT y = 0; y < 4; ++y) {
            for (UINT x = 0; x < 4; ++x)
                std::memcpy(static_cast<BYTE*>(locked.pBits) + y * UINT(locked.Pitch) + x * c.texel.size(),
                            c.texel.data(), c.texel.size());
        }
        ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
        // A copy by value, taken before the scribble below changes the level's own bytes.
        std::vector<BYTE> uploaded = texture->getLevelData(0);

        // Scribble over the CPU copy under a read-only lock (nothing goes to the GPU), then
        // read the GPU's copy back: it must be the uploaded bytes exactly.
        ASSERT_EQ(texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        std::memset(locked.pBits, 0x5A, texture->getLevelData(0).size());
        ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
        // Has to replace the scribbled bytes, so the comparison can't succeed on data that never
        // left the CPU.
        ASSERT_TRUE(texture->readBack(0));
        EXPECT_EQ(texture->getLevelData(0), uploaded);

        dev->SetRenderTarget(t.target.get());
        // Clears away the previous format's pixels, so a draw that does nothing can't pass.
        // Blending is off after the reset, so a sampled alpha such as 0x80 arrives in the target
        // unchanged.
        dev->clear(D3DCLEAR_TARGET, 0x00000000u, 1.0f, 0);
        drawQuad(*dev, 0, 0, 4, 4, kWhite, 0.5f, texture.get());
        EXPECT_EQ(hex(readTarget(*dev).at(1, 1)), hex(c.sampled));
        dev->SetRenderTarget(nullptr);
    }
}

TEST_F(GLTextureTest, DXTBlocksDecodeAndDraw)
{
    // DXT1: colour 0 red, colour 1 blue; row 0 uses index 1, rows 1-2 index 0, row 3 index 3
    // (with c0 > c1: two thirds blue).
    const BYTE dxt1[8] = {0x00, 0xF8, 0x1F, 0x00, 0x55, 0x00, 0x00, 0xFF};
    DWORD decoded[16];
    GLTexture::decodeDXT(D3DFMT_DXT1, dxt1, 4, 4, decoded);
    // The output runs row by row, four texels each, so entries 0, 4 and 12 start rows 0, 1 and 3.
    EXPECT_EQ(hex(decoded[0]), hex(kBlue));
    EXPECT_EQ(hex(decoded[4]), hex(kRed));
    // One third red is 255 / 3 = 85 = 0x55 and two thirds blue is 170 = 0xAA.
    EXPECT_EQ(hex(decoded[12]), hex(0xFF5500AAu));
    // DXT1 with c0 <= c1: index 3 is transparent black.
    const BYTE punch[8] = {0x1F, 0x00, 0x00, 0xF8, 0xFF, 0x00, 0x00, 0x00};
    GLTexture::decodeDXT(D3DFMT_DXT1, punch, 4, 4, decoded);
    EXPECT_EQ(hex(decoded[0]), hex(0x00000000u));
    EXPECT_EQ(hex(decoded[4]), hex(kBlue));
    // DXT5: alpha 0 = 255, alpha 1 = 0, texel 0 index 1 (alpha 0), the rest index 0 (255).
    BYTE dxt5[16] = {0xFF, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF8, 0x1F, 0x00, 0, 0, 0, 0};
    GLTexture::decodeDXT(D3DFMT_DXT5, dxt5, 4, 4, decoded);
    EXPECT_EQ(hex(decoded[0]), hex(0x00FF0000u));
    EXPECT_EQ(hex(decoded[1]), hex(kRed));
    // DXT3: explicit 4-bit alpha, texel 0 gets 0x8 -> 0x88.
    BYTE dxt3[16] = {0x08, 0, 0, 0, 0, 0, 0, 0, 0x00, 0xF8, 0x1F, 0x00, 0, 0, 0, 0};
    GLTexture::decodeDXT(D3DFMT_DXT3, dxt3, 4, 4, decoded);
    EXPECT_EQ(hex(decoded[0]), hex(0x88FF0000u));
    EXPECT_EQ(hex(decoded[1]), hex(0x00FF0000u));

    // A 6 x 6 DXT1 texture holds 2 x 2 blocks; the CPU copy keeps the blocks, drawing decodes.
    std::string error;
    std::unique_ptr<GLTexture> texture = GLTexture::create(6, 6, 1, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &error);
    ASSERT_TRUE(texture) << error;
    // The pitch counts a row of blocks: 2 blocks x 8 bytes = 16. Two such rows make the 32 bytes
    // of the level.
    EXPECT_EQ(texture->getPitch(0), 16u);
    EXPECT_EQ(texture->getLevelData(0).size(), 32u);
    D3DLOCKED_RECT locked{};
    RECT block{4, 4, 6, 6};  // the last block, ending on the edge
    ASSERT_EQ(texture->LockRect(0, &locked, &block, 0), D3D_OK);
    std::memcpy(locked.pBits, dxt1, 8);
    ASSERT_EQ(texture->UnlockRect(0), D3D_OK);
    drawQuad(*dev, 0, 0, 6, 6, kWhite, 0.5f, texture.get());
    DeviceTest::Pixels pixels = readTarget(*dev);
    // The last block starts at texel (4, 4), so pixel (4, 4) shows its row 0, blue, and (5, 5) its
    // row 1, red. Its rows and columns 2 and 3 lie outside the texture.
    EXPECT_EQ(hex(pixels.at(4, 4)), hex(kBlue));
    EXPECT_EQ(hex(pixels.at(5, 5)), hex(kRed));
    EXPECT_EQ(hex(pixels.at(0, 0)), hex(0xFF000000u));  // zero block: black, opaque
    // A left edge of 2 cuts through a block, and a compressed lock has to start on a multiple of
    // 4.
    RECT misaligned{2, 0, 6, 4};
    EXPECT_EQ(texture->LockRect(0, &locked, &misaligned, 0), D3DERR_INVALIDCALL);
}

TEST_F(GLTextureTest, CreationRefusesWhatCannotBeMade)
{
    struct Case {
        UINT width, height;
        DWORD usage;
        D3DFORMAT format;
        D3DPOOL pool;
    };
    // The rows cover a zero width, a height one above the limit, a size of 2^32 bytes that would
    // wrap to 0 in 32 bits, an unknown and a depth format, compressed and L8 targets, a target
    // outside the default pool, and a pool number that is none of Direct3D's.
    const Case cases[] = {
        {0, 4, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED},
        {4, GLTexture::kMaxSize + 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED},
        {16384, 16384, 0, D3DFMT_A32B32G32R32F, D3DPOOL_MANAGED},  // 4 GiB
        {4, 4, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED},
        {4, 4, 0, D3DFMT_D24S8, D3DPOOL_MANAGED},
        {4, 4, D3DUSAGE_RENDERTARGET, D3DFMT_DXT1, D3DPOOL_DEFAULT},
        {4, 4, D3DUSAGE_RENDERTARGET, D3DFMT_L8, D3DPOOL_DEFAULT},
        {4, 4, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED},
        {4, 4, 0, D3DFMT_A8R8G8B8, D3DPOOL(7)},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(GLTexture::create(c.width, c.height, 1, c.usage, c.format, c.pool, &error));
        // A refusal must also leave a message, as callers print it.
        EXPECT_FALSE(error.empty());
    }
}

TEST_F(GLTextureTest, AWeakerDeviceAndFailingCreationsCanBePlayed)
{
    // A device that refuses 4096 maps: 2D and cube textures above the limit fail, 2048 works.
    GLTexture::setMaxSizeForTests(2048);
    EXPECT_EQ(GLTexture::getMaxSize(), 2048u);
    std::string error;
    EXPECT_FALSE(GLTexture::create(4096, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(GLTexture::createCube(4096, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED));
    // A size equal to the limit is still allowed.
    EXPECT_TRUE(GLTexture::create(2048, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT));
    // 0 takes the test limit away and brings kMaxSize back.
    GLTexture::setMaxSizeForTests(0);
    EXPECT_EQ(GLTexture::getMaxSize(), GLTexture::kMaxSize);
    EXPECT_TRUE(GLTexture::create(4096, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED));

    // The next two creations fail, whatever they ask; the third works again.
    GLTexture::failNextCreations(2);
    // Emptied because it still holds the message from the refused 4096 texture.
    error.clear();
    EXPECT_FALSE(GLTexture::create(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(GLTexture::createCube(4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED));
    EXPECT_TRUE(GLTexture::create(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED));
}

// [SECTION] Mip levels and locking

TEST_F(GLTextureTest, MipLevelsHaveHalvedSizesAndLockSeparately)
{
    // A level count of 0 asks for the whole chain, down to 1 x 1. The height reaches 1 first and
    // stays there while the width goes on halving.
    std::unique_ptr<GLTexture> texture = GLTexture::create(8, 2, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    ASSERT_TRUE(texture);
    ASSERT_EQ(texture->GetLevelCount(), 4u);  // 8x2, 4x1, 2x1, 1x1
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(texture->GetLevelDesc(2, &desc), D3D_OK);
    EXPECT_EQ(desc.Width, 2u);
    EXPECT_EQ(desc.Height, 1u);
    // Levels count from 0, so 4 is one past the last.
    EXPECT_EQ(texture->GetLevelDesc(4, &desc), D3DERR_INVALIDCALL);
    EXPECT_TRUE(texture->hasMipmaps());
    D3DLOCKED_RECT a{}, b{};
    EXPECT_EQ(texture->LockRect(0, &a, nullptr, 0), D3D_OK);
    // Level 1 is locked while level 0 still is: the locks are kept for each level. Its pitch is
    // its own, 4 texels x 4 bytes = 16.
    EXPECT_EQ(texture->LockRect(1, &b, nullptr, 0), D3D_OK);
    EXPECT_EQ(b.Pitch, 16);
    EXPECT_EQ(texture->UnlockRect(1), D3D_OK);
    EXPECT_EQ(texture->UnlockRect(0), D3D_OK);

    std::unique_ptr<GLTexture> automatic =
        GLTexture::create(8, 8, 0, D3DUSAGE_AUTOGENMIPMAP, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    ASSERT_TRUE(automatic);
    // With automatic mipmaps the caller sees and locks one level, though the texture is sampled
    // with smaller ones.
    EXPECT_EQ(automatic->GetLevelCount(), 1u);
    EXPECT_TRUE(automatic->hasMipmaps());
}

TEST_F(GLTextureTest, LockingARectangleUploadsItsRowsOnly)
{
    std::unique_ptr<GLTexture> texture = GLTexture::create(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    ASSERT_TRUE(texture);
    D3DLOCKED_RECT locked{};
    // The whole texture is filled with blue first, so the later check shows what the partial lock
    // changed and what it left alone.
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    for (UINT i = 0; i < 64; ++i)
        static_cast<DWORD*>(locked.pBits)[i] = kBlue;
    ASSERT_EQ(texture->UnlockRect(0), D3D_OK);

    // Right and bottom are exclusive: columns 2 to 4 and rows 3 to 5, nine texels.
    RECT area{2, 3, 5, 6};
    ASSERT_EQ(texture->LockRect(0, &locked, &area, 0), D3D_OK);
    // The pitch stays that of the whole level, 8 x 4 = 32, and isn't the rectangle's 12 bytes.
    // Writers must step rows by it.
    EXPECT_EQ(locked.Pitch, 32);
    // pBits points at the rectangle's first texel inside the level: 3 x 32 + 2 x 4 = 104 bytes in.
    EXPECT_EQ(static_cast<BYTE*>(locked.pBits), texture->getLevelData(0).data() + 3 * 32 + 2 * 4);
    for (UINT y = 0; y < 3; ++y) {
        for (UINT x = 0; x < 3; ++x)
            reinterpret_cast<DWORD*>(static_cast<BYTE*>(locked.pBits) + y * 32)[x] = kRed;
    }
    ASSERT_EQ(texture->UnlockRect(0), D3D_OK);

    drawQuad(*dev, 0, 0, 8, 8, kWhite, 0.5f, texture.get());
    DeviceTest::Pixels pixels = readTarget(*dev);
    // The drawn pixels show the GPU's copy, so all 64 are checked: a wrong upload offset or row
    // length would put red outside the area or leave blue in it.
    for (UINT y = 0; y < 8; ++y) {
        for (UINT x = 0; x < 8; ++x) {
            bool inside = x >= 2 && x < 5 && y >= 3 && y < 6;
            EXPECT_EQ(hex(pixels.at(x, y)), hex(inside ? kRed : kBlue)) << x << "," << y;
        }
    }
}

TEST_F(GLTextureTest, LockMistakesAreRefused)
{
    std::unique_ptr<GLTexture> texture = GLTexture::create(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    ASSERT_TRUE(texture);
    D3DLOCKED_RECT locked{};
    // One column too wide, a negative left edge, no width, and left greater than right.
    const RECT bad[] = {{0, 0, 9, 8}, {-1, 0, 4, 4}, {4, 4, 4, 6}, {5, 0, 3, 2}};
    for (const RECT& rect : bad)
        EXPECT_EQ(texture->LockRect(0, &locked, &rect, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(texture->LockRect(1, &locked, nullptr, 0), D3DERR_INVALIDCALL);
    // An unlock without a lock is an error. It also shows that the refused locks above left
    // nothing locked.
    EXPECT_EQ(texture->UnlockRect(0), D3DERR_INVALIDCALL);
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    // A second lock of a locked level is refused and leaves the first one in force, as isLocked
    // and the one successful unlock show.
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL);
    EXPECT_TRUE(texture->isLocked(0));
    EXPECT_EQ(texture->UnlockRect(0), D3D_OK);
    EXPECT_FALSE(texture->isLocked(0));
}

TEST_F(GLTextureTest, SystemMemoryTexturesAreCPUOnly)
{
    std::unique_ptr<GLTexture> texture = GLTexture::create(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM);
    ASSERT_TRUE(texture);
    // 0 is GL's name for no texture, so there is nothing to upload to, read back from or bind.
    // That is why readBack and SetTexture fail below.
    EXPECT_EQ(texture->getGLName(), 0u);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    static_cast<DWORD*>(locked.pBits)[0] = kRed;
    EXPECT_EQ(texture->UnlockRect(0), D3D_OK);
    EXPECT_EQ(texelAt(*texture, 0, 0), kRed);
    EXPECT_FALSE(texture->readBack(0));
    EXPECT_EQ(dev->SetTexture(0, texture.get()), D3DERR_INVALIDCALL);
}

TEST_F(GLTextureTest, APictureKeepsNoCPUCopyYetLocksReadAndWriteItsTexels)
{
    // A 4 x 2 picture: alpha rises along the row, the second row is red.
    DWORD texels[8];
    for (UINT x = 0; x < 4; ++x) {
        // The alphas are 0, 80, 160 and 240, so a hit test at the wrong column gives a wrong
        // number.
        texels[x] = (DWORD(x * 80) << 24) | 0x00102030u;
        texels[4 + x] = kRed;
    }
    // The source rows are passed without a pitch, so they must follow each other with no gap.
    std::unique_ptr<GLTexture> picture = GLTexture::createPicture(
        4, 2, D3DUSAGE_AUTOGENMIPMAP, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, reinterpret_cast<const BYTE*>(texels));
    ASSERT_TRUE(picture);
    EXPECT_FALSE(picture->hasCpuCopy());
    // With no CPU copy texelAt would have nothing to read, so this test looks at locked bits,
    // readAlpha and drawn pixels.
    EXPECT_TRUE(picture->getLevelData(0).empty());
    EXPECT_TRUE(picture->hasMipmaps());

    // Hit tests read alpha without a lock; a lock brings the texels back for its time.
    BYTE alpha = 0;
    ASSERT_TRUE(picture->readAlpha(3, 0, alpha));
    EXPECT_EQ(alpha, 240);
    // x = 4 is one past the last column; the answer is false and alpha is not to be used.
    EXPECT_FALSE(picture->readAlpha(4, 0, alpha));
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(picture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    // Compares both rows in one go, which works because the pitch of 4 texels, 16 bytes, leaves no
    // gap between them.
    EXPECT_EQ(std::memcmp(locked.pBits, texels, sizeof texels), 0);
    EXPECT_FALSE(picture->readAlpha(0, 0, alpha)) << "level 0 is locked";
    // Changes the alpha of texel 0 from 0 to 255 and its colour to blue, so both the mask and the
    // GPU's copy have to follow.
    static_cast<DWORD*>(locked.pBits)[0] = kBlue;
    ASSERT_EQ(picture->UnlockRect(0), D3D_OK);
    EXPECT_TRUE(picture->getLevelData(0).empty()) << "the copy goes again at unlock";

    // What the lock wrote was uploaded: drawn and read back, and in the alpha mask.
    ASSERT_TRUE(picture->readAlpha(0, 0, alpha));
    EXPECT_EQ(alpha, 255);
    drawQuad(*dev, 0, 0, 4, 2, kWhite, 0.5f, picture.get());
    DeviceTest::Pixels pixels = readTarget(*dev);
    EXPECT_EQ(hex(pixels.at(0, 0)), hex(kBlue));
    EXPECT_EQ(hex(pixels.at(2, 1)), hex(kRed));

    // Render targets, other formats and CPU-only textures keep their copies.
    std::unique_ptr<GLTexture> target =
        GLTexture::create(4, 4, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT);
    std::unique_ptr<GLTexture> wide = GLTexture::create(4, 4, 1, 0, D3DFMT_A16B16G16R16F, D3DPOOL_MANAGED);
    std::unique_ptr<GLTexture> cpuOnly = GLTexture::createPicture(
        4, 2, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, reinterpret_cast<const BYTE*>(texels));
    ASSERT_TRUE(target && wide && cpuOnly);
    // releaseCpuCopy answers false when the texture has to keep its copy.
    EXPECT_FALSE(target->releaseCpuCopy());
    EXPECT_FALSE(wide->releaseCpuCopy());
    // In system memory the CPU copy is the only one, so createPicture can't drop it.
    EXPECT_TRUE(cpuOnly->hasCpuCopy());
    EXPECT_EQ(texelAt(*cpuOnly, 1, 1), kRed);
    // There is no picture without texels, so a null pointer gives a null result.
    EXPECT_FALSE(GLTexture::createPicture(4, 2, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, nullptr));
}

TEST_F(GLTextureTest, APicturesSmallerLevelsAreTheMeansOfTheTexelsTheyCover)
{
    // A 4 x 2 picture whose 2 x 2 blocks are opaque red and blue beside half-transparent grey.
    const DWORD texels[8] = {0xFFFF0000u, 0xFF0000FFu, 0x80404040u, 0x80404040u,
                             0xFF0000FFu, 0xFFFF0000u, 0x80404040u, 0x80C0C0C0u};
    std::unique_ptr<GLTexture> picture = GLTexture::createPicture(
        4, 2, D3DUSAGE_AUTOGENMIPMAP, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, reinterpret_cast<const BYTE*>(texels));
    ASSERT_TRUE(picture);
    // Reads a level straight from GL, since the picture has no CPU copy. count must be the number
    // of texels in that level, 2 for level 1 and 1 for level 2, or GL would write past the vector.
    auto level = [&](GLint index, size_t count) {
        std::vector<DWORD> out(count);
        glBindTexture(GL_TEXTURE_2D, picture->getGLName());
        glGetTexImage(GL_TEXTURE_2D, index, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, out.data());
        return out;
    };
    const std::vector<DWORD> half = level(1, 2);
    // Two of four texels give 510 / 4 = 127.5, rounded up to 0x80.
    EXPECT_EQ(hex(half[0]), hex(0xFF800080u)) << "red and blue in equal parts";
    // (3 x 64 + 192) / 4 = 96 = 0x60.
    EXPECT_EQ(hex(half[1]), hex(0x80606060u)) << "three dark greys and a light one";
    // Red is (128 + 96) / 2 = 112 = 0x70, green (0 + 96) / 2 = 48 = 0x30, and alpha (255 + 128) /
    // 2 = 191.5, rounded up to 0xC0.
    EXPECT_EQ(hex(level(2, 1)[0]), hex(0xC0703070u)) << "the last level halves the one before";
    // The lambda leaves the picture bound; this takes it off again.
    glBindTexture(GL_TEXTURE_2D, 0);
}

// [SECTION] Render targets and clears

TEST_F(GLTextureTest, TargetClearsFillTheViewportCutByTheScissor)
{
    Target t = makeTarget(16, 16);
    ASSERT_TRUE(t.target);
    ASSERT_EQ(dev->SetRenderTarget(t.target.get()), D3D_OK);
    D3DVIEWPORT9 viewport{};
    ASSERT_EQ(dev->GetViewport(&viewport), D3D_OK);
    EXPECT_EQ(viewport.Width, 16u);  // a new target gets a viewport over all of it
    EXPECT_EQ(viewport.Height, 16u);

    dev->clear(D3DCLEAR_TARGET, 0x80402010u, 1.0f, 0);
    ASSERT_TRUE(t.texture->readBack(0));
    EXPECT_EQ(hex(texelAt(*t.texture, 0, 0)), hex(0x80402010u));
    EXPECT_EQ(hex(texelAt(*t.texture, 15, 15)), hex(0x80402010u));

    // A colour write mask of 0 does not stop a clear; the viewport limits it.
    dev->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
    // Columns 2 to 5 and rows 3 to 7 are cleared to red, although the write mask is 0.
    ASSERT_EQ(dev->SetViewport(D3DVIEWPORT9{2, 3, 4, 5, 0.0f, 1.0f}), D3D_OK);
    dev->clear(D3DCLEAR_TARGET, kRed, 1.0f, 0);
    // The scissor rectangle limits it only while the scissor test is on.
    ASSERT_EQ(dev->SetViewport(D3DVIEWPORT9{8, 8, 8, 8, 0.0f, 1.0f}), D3D_OK);
    // Lies inside the viewport set above, so the green clear covers the scissor's columns 10 and
    // 11 and rows 10 to 15 and leaves the rest of the viewport alone.
    ASSERT_EQ(dev->SetScissorRect(RECT{10, 10, 12, 16}), D3D_OK);
    dev->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
    dev->clear(D3DCLEAR_TARGET, kGreen, 1.0f, 0);
    dev->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);

    ASSERT_TRUE(t.texture->readBack(0));
    // The red and green areas do not overlap, so each texel has one expected colour. Comparing all
    // 256 also finds pixels cleared outside the areas.
    for (UINT y = 0; y < 16; ++y) {
        for (UINT x = 0; x < 16; ++x) {
            DWORD expected = 0x80402010u;
            if (x >= 2 && x < 6 && y >= 3 && y < 8)
                expected = kRed;
            if (x >= 10 && x < 12 && y >= 10 && y < 16)
                expected = kGreen;
            EXPECT_EQ(hex(texelAt(*t.texture, x, y)), hex(expected)) << x << "," << y;
        }
    }
    // 8 + 9 = 17 columns don't fit in a target 16 wide.
    EXPECT_EQ(dev->SetViewport(D3DVIEWPORT9{8, 8, 9, 8, 0.0f, 1.0f}), D3DERR_INVALIDCALL);
    dev->SetRenderState(D3DRS_SCISSORTESTENABLE, FALSE);
    dev->SetRenderTarget(nullptr);
}

TEST_F(GLTextureTest, ViewportOnTheScreenCountsRowsFromTheTop)
{
    // Covers columns 4 to 11 and rows 2 to 7. The checks below take its first and last pixel and
    // the neighbours beyond the right and bottom edges.
    ASSERT_EQ(dev->SetViewport(D3DVIEWPORT9{4, 2, 8, 6, 0.0f, 1.0f}), D3D_OK);
    dev->clear(D3DCLEAR_TARGET, kRed, 1.0f, 0);
    // Drawing fills the viewport: clip space covers it.
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    ASSERT_EQ(dev->SetViewport(D3DVIEWPORT9{20, 10, 4, 4, 0.0f, 1.0f}), D3D_OK);
    // With the identity as transform the corners at -1 and 1 are clip-space ones, so the quad
    // covers the 4 x 4 viewport whatever the screen's size.
    DeviceTest::drawTriangles(*dev, DeviceTest::quad(-1, -1, 1, 1, kGreen), nullptr, &identity);
    DeviceTest::Pixels pixels = readTarget(*dev);
    EXPECT_EQ(hex(pixels.at(4, 2)), hex(kRed));
    EXPECT_EQ(hex(pixels.at(11, 7)), hex(kRed));
    EXPECT_EQ(hex(pixels.at(12, 7)), hex(0xFF000000u));
    EXPECT_EQ(hex(pixels.at(4, 8)), hex(0xFF000000u));
    EXPECT_EQ(hex(pixels.at(20, 10)), hex(kGreen));
    EXPECT_EQ(hex(pixels.at(23, 13)), hex(kGreen));
    EXPECT_EQ(hex(pixels.at(24, 13)), hex(0xFF000000u));
}

TEST_F(GLTextureTest, ATargetWithoutTheRenderTargetUsageIsRefused)
{
    std::unique_ptr<GLTexture> texture = GLTexture::create(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    ASSERT_TRUE(texture);
    std::string error;
    // The texture itself is valid; the refusal comes when a target is built on it, because it was
    // made with usage 0.
    EXPECT_FALSE(GLRenderTarget::create(*texture, false, D3DFMT_D24S8, &error));
    EXPECT_FALSE(error.empty());
}

// [SECTION] Blending

TEST_F(GLTextureTest, SourceAlphaBlendingAtAlphaZeroHalfAndOne)
{
    // The usual blend: source x alpha + destination x (1 - alpha).
    dev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    struct Case {
        DWORD alpha;
        DWORD expected;  // red over white
    };
    // 128/255 of red plus 127/255 of white: red stays full, green and blue get 127.
    const Case cases[] = {{0x00, 0xFFFFFFFFu}, {0x80, 0x00FF7F7Fu}, {0xFF, 0x00FF0000u}};
    for (const Case& c : cases) {
        // White again for each case, or a draw would blend over the red of the one before.
        dev->clear(kWhite);
        drawQuad(*dev, 0, 0, 4, 4, (c.alpha << 24) | 0x00FF0000u);
        DWORD pixel = readTarget(*dev).at(1, 1);
        // Alpha is masked out because the back buffer keeps none.
        EXPECT_EQ(hex(pixel & 0x00FFFFFFu), hex(c.expected & 0x00FFFFFFu)) << "alpha " << c.alpha;
    }
    // Separate alpha blending keeps the target's alpha with ZERO / ONE.
    Target t = makeTarget(4, 4, false);
    ASSERT_TRUE(t.target);
    dev->SetRenderTarget(t.target.get());
    dev->clear(D3DCLEAR_TARGET, 0x40FFFFFFu, 1.0f, 0);
    dev->SetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, TRUE);
    dev->SetRenderState(D3DRS_SRCBLENDALPHA, D3DBLEND_ZERO);
    dev->SetRenderState(D3DRS_DESTBLENDALPHA, D3DBLEND_ONE);
    // The colour still uses source alpha, here 1, and turns fully red. Alpha is 0 x 0xFF + 1 x
    // 0x40 = 0x40, which gives 0x40FF0000.
    drawQuad(*dev, 0, 0, 4, 4, 0xFFFF0000u);
    EXPECT_EQ(hex(readTarget(*dev).at(1, 1)), hex(0x40FF0000u));
    dev->SetRenderTarget(nullptr);
}

} // namespace
