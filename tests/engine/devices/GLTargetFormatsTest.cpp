// Tests of render targets in the formats the post-effect chain and the depth passes draw into:
// L16 (drawn as GL R16, read back rows from the top, sampled as luminance), the float formats
// (values outside 0..1 kept), copies between targets of other sizes and formats (StretchRect)
// and the copy of a target into system memory (GetRenderTargetData). Real pixels on SDL's
// offscreen driver.

#define QUINDLE_TEST_COMPILES_SHADERS
#include "tests/platform/OffscreenTestSupport.h"
#include "tests/engine/devices/GLDeviceTestSupport.h"

#include <cmath>
#include <cstring>

namespace {

using DeviceTest::device;
using DeviceTest::drawQuad;
using DeviceTest::hex;
using DeviceTest::readTarget;
using DeviceTest::Vertex;
using Lanthorn::D3DDevice;
using Lanthorn::GLRenderTarget;
using Lanthorn::GLTexture;

// A program filling its triangles with the colour uColour, any value, for float targets.
struct ValueProgram {
    // Stays 0 when the build fails, and then error holds the reason. SetUp checks both before a
    // test may draw.
    GLuint program = 0;
    // -1 is GL's own answer for a uniform that is not there, and glUniform calls ignore it
    // silently, so a misspelt name would show up as wrong pixels and not as an error.
    GLint transform = -1, clipFix = -1, colour = -1;
    std::string error;

    // Needs a current GL context, so an object of this type may be made only after device() has
    // succeeded.
    ValueProgram()
    {
        // The vertex half comes from the shared test support, so positions go through the same
        // uTransform and lan_ClipFix uniforms that fill has to set before each draw.
        const std::string vertex = DeviceTest::positionVertexShader();
        const std::string fragment = R"GLSL(#version 330 core
uniform vec4 uColour;
out vec4 outColour;
void main()
{
    outColour = uColour;
}
)GLSL";
        program = Platform::buildGLProgram(vertex, fragment, error);
        transform = glGetUniformLocation(program, "uTransform");
        clipFix = glGetUniformLocation(program, "lan_ClipFix");
        colour = glGetUniformLocation(program, "uColour");
    }
};

// A render-target texture and its target.
struct Target {
    // Declared before the target that is built on it: members are destroyed in reverse order, so
    // the target goes first and its texture is still there at that moment.
    std::unique_ptr<GLTexture> texture;
    std::unique_ptr<GLRenderTarget> target;
};

// Makes a one-level render-target texture and a target without a depth buffer on it. A function
// that returns a value can't use ASSERT, so failures are recorded with EXPECT and the members stay
// null; callers must check target before they use it.
Target makeTarget(UINT width, UINT height, D3DFORMAT format)
{
    Target t;
    std::string error;
    t.texture = GLTexture::create(width, height, 1, D3DUSAGE_RENDERTARGET, format, D3DPOOL_DEFAULT, &error);
    EXPECT_TRUE(t.texture) << "format " << unsigned(format) << ": " << error;
    if (t.texture)
        t.target = GLRenderTarget::create(*t.texture, false, D3DFMT_D24S8, &error);
    EXPECT_TRUE(t.target) << error;
    return t;
}

// Widens a 16-bit float exactly: 1 sign bit, 5 exponent bits with bias 15, 10 mantissa bits. For
// 2.5 the word is 0x4100, so exponent 16 and mantissa 256, which gives (256 + 1024) x 2^(16 - 25)
// = 1280 / 512 = 2.5.
float halfToFloat(std::uint16_t half)
{
    const int exponent = (half >> 10) & 31, mantissa = half & 1023;
    const float sign = (half & 0x8000) ? -1.0f : 1.0f;
    // Exponent 0 means zero or a subnormal: there is no hidden leading 1 and the mantissa counts
    // steps of 2^-24.
    if (exponent == 0)
        return sign * std::ldexp(float(mantissa), -24);
    // The 1024 is the hidden leading 1 of a normal number. The 25 is the bias 15 plus the 10
    // mantissa bits that are treated as an integer here.
    return sign * std::ldexp(float(mantissa + 1024), exponent - 25);
}

// The channels of a texel of a float format at (x, y) of the CPU copy (r, g, b, a; 0 where the
// format has none).
std::vector<float> floatTexel(const GLTexture& texture, UINT x, UINT y)
{
    // Rows are stepped by the pitch and texels by the format's size. The CPU copy has to be fresh,
    // so a readBack or a lock must come first.
    const BYTE* at = texture.getLevelData(0).data() + size_t(y) * texture.getPitch(0) +
                     size_t(x) * GLTexture::bytesPerTexel(texture.getFormat());
    const bool half = texture.getFormat() == D3DFMT_A16B16G16R16F || texture.getFormat() == D3DFMT_G16R16F;
    // The channel count follows from the texel size: 8 / 2 = 4 and 4 / 2 = 2 for the two half
    // formats, 16 / 4 = 4 and 4 / 4 = 1 for the 32-bit ones.
    const size_t channels = GLTexture::bytesPerTexel(texture.getFormat()) / (half ? 2 : 4);
    std::vector<float> values(4, 0.0f);
    for (size_t i = 0; i < channels; ++i) {
        if (half) {
            std::uint16_t word = 0;
            // Copied and not read through a cast pointer, since the bytes are no array of 16-bit
            // values to the compiler.
            std::memcpy(&word, at + i * 2, 2);
            values[i] = halfToFloat(word);
        } else {
            std::memcpy(&values[i], at + i * 4, 4);
        }
    }
    return values;
}

// Reads one texel of a 16-bit format from the CPU copy. Like floatTexel it fetches nothing from
// the GPU, so it shows what the last lock, readBack or copy left there.
WORD wordAt(const GLTexture& texture, UINT x, UINT y)
{
    WORD value = 0;
    std::memcpy(&value, texture.getLevelData(0).data() + size_t(y) * texture.getPitch(0) + size_t(x) * 2, 2);
    return value;
}

class GLTargetFormatsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dev = device();
        // A failed ASSERT here skips the test body, but TearDown still runs, which is why TearDown
        // checks dev for null.
        ASSERT_NE(dev, nullptr);
        // Built once, in the first test that gets here, after device() has made the context, and
        // then shared by the later tests.
        static ValueProgram shared;
        values = &shared;
        ASSERT_NE(values->program, 0u) << values->error;
        dev->SetRenderTarget(nullptr);
        // A Direct3D reset puts the states back to their defaults, so a test can't inherit what
        // the one before it set. The states below must come after it.
        ASSERT_EQ(dev->reset(dev->getPresentParameters()), D3D_OK);
        dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        dev->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        dev->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        // Point sampling without mipmaps makes a sampled pixel equal one texel, which the exact
        // comparisons need.
        dev->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
        dev->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
        dev->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_NONE);
        dev->clear(0xFF000000u);
    }

    void TearDown() override
    {
        // A test that stops at a failed ASSERT may leave its own target current, though that
        // target is destroyed with the test body. Going back to the back buffer here covers that
        // case too.
        if (dev)
            dev->SetRenderTarget(nullptr);
    }

    // Fills the pixels [left, right) x [top, bottom) of the current target with a value.
    void fill(float left, float top, float right, float bottom, const float (&colour)[4])
    {
        // The draw below is made with direct GL calls, so the target and states set on the device
        // have to reach GL first.
        dev->applyStateChanges();
        glUseProgram(values->program);
        // Asked for on each call, because the tests draw into targets of different sizes and the
        // corners are given in pixels of the current one.
        D3DXMATRIX projection = DeviceTest::pixelProjection(*dev);
        Lanthorn::uploadMatrixUniform(values->transform, &projection._11);
        // The vertex shader applies these values to the clip position: a vertical flip and a scale
        // and offset for depth. They are asked for again at each draw, so that they match the
        // current target.
        Lanthorn::ClipFix fix = dev->getClipFix();
        glUniform4f(values->clipFix, fix.flipY, fix.zScale, fix.zOffset, 0.0f);
        glUniform4f(values->colour, colour[0], colour[1], colour[2], colour[3]);
        DeviceTest::Kit& kit = DeviceTest::kit();
        // The vertex colour is a filler, since the fragment shader writes uColour and reads no
        // vertex colour.
        const std::vector<Vertex> quad = DeviceTest::quad(left, top, right, bottom, 0xFFFFFFFFu);
        glBindVertexArray(kit.vao);
        glBindBuffer(GL_ARRAY_BUFFER, kit.vbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(quad.size() * sizeof(Vertex)), quad.data(), GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(quad.size()));
        glUseProgram(0);
    }

    // Borrowed from device(); the fixture must not delete it.
    D3DDevice* dev = nullptr;
    ValueProgram* values = nullptr;
};

// An 8-bit value v widens to v x 257 with no rounding, because 65535 / 255 = 257. That lets the
// L16 tests compare whole 16-bit numbers with EXPECT_EQ.
constexpr DWORD kLight = 0xFFBFBFBFu;  // 191 = 0xBF: 191 x 257 = 49087 in 16 bits
constexpr DWORD kDark = 0xFF404040u;   // 64 x 257 = 16448

// [SECTION] L16

TEST_F(GLTargetFormatsTest, AnL16TargetIsDrawnReadBackFromTheTopAndSampledAsLuminance)
{
    Target depth = makeTarget(8, 4, D3DFMT_L16);
    ASSERT_TRUE(depth.target);
    dev->SetRenderTarget(depth.target.get());
    dev->clear(D3DCLEAR_TARGET, kDark, 1.0f, 0);  // red becomes the luminance
    drawQuad(*dev, 0, 0, 3, 1, kLight);           // the top-left three pixels
    dev->SetRenderTarget(nullptr);

    // Read back: row 0 is the top; the 16-bit value is the drawn one exactly.
    D3DLOCKED_RECT locked{};
    // This lock is what fetches the drawn pixels, as no readBack is called. The wordAt calls below
    // then read the CPU copy after the unlock.
    ASSERT_EQ(depth.texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    // 8 texels x 2 bytes.
    EXPECT_EQ(locked.Pitch, 16);
    ASSERT_EQ(depth.texture->UnlockRect(0), D3D_OK);
    EXPECT_EQ(wordAt(*depth.texture, 0, 0), 49087);
    EXPECT_EQ(wordAt(*depth.texture, 2, 0), 49087);
    // The first texel right of the quad and the first below it pin its edges; row 3 is where the
    // light texels would be if the rows came back upside down.
    EXPECT_EQ(wordAt(*depth.texture, 3, 0), 16448);
    EXPECT_EQ(wordAt(*depth.texture, 0, 1), 16448);
    EXPECT_EQ(wordAt(*depth.texture, 0, 3), 16448);

    // Sampled: (l, l, l, 1), the top-left where it was drawn.
    Target colour = makeTarget(8, 4, D3DFMT_A8R8G8B8);
    ASSERT_TRUE(colour.target);
    dev->SetRenderTarget(colour.target.get());
    // Cleared to transparent black, so an alpha of 0xFF in the result must come from the sampled
    // texture.
    dev->clear(D3DCLEAR_TARGET, 0x00000000u, 1.0f, 0);
    drawQuad(*dev, 0, 0, 8, 4, 0xFFFFFFFFu, 0.5f, depth.texture.get());
    const DeviceTest::Pixels pixels = readTarget(*dev);
    EXPECT_EQ(hex(pixels.at(0, 0)), hex(kLight));
    EXPECT_EQ(hex(pixels.at(3, 0)), hex(kDark));
    EXPECT_EQ(hex(pixels.at(1, 3)), hex(kDark));

    // readPixels of the L16 target itself gives the value in red.
    dev->SetRenderTarget(depth.target.get());
    // The target stores red alone, so GL fills in green 0, blue 0 and alpha 1: 0xBF in red gives
    // 0xFFBF0000.
    EXPECT_EQ(hex(readTarget(*dev).at(0, 0)), hex(0xFFBF0000u));
}

TEST_F(GLTargetFormatsTest, ATargetCopiesIntoSystemMemoryWithItsRowsFromTheTop)
{
    Target depth = makeTarget(8, 4, D3DFMT_L16);
    ASSERT_TRUE(depth.target);
    dev->SetRenderTarget(depth.target.get());
    dev->clear(D3DCLEAR_TARGET, kDark, 1.0f, 0);
    drawQuad(*dev, 0, 0, 1, 1, kLight);
    dev->SetRenderTarget(nullptr);

    std::string error;
    auto copy = GLTexture::create(8, 4, 1, 0, D3DFMT_L16, D3DPOOL_SYSTEMMEM, &error);
    ASSERT_TRUE(copy) << error;
    // No lock or readBack comes before this, so the call itself has to bring the pixels from the
    // GPU into the copy.
    ASSERT_EQ(dev->GetRenderTargetData(depth.texture.get(), copy.get()), D3D_OK);
    EXPECT_EQ(wordAt(*copy, 0, 0), 49087);
    EXPECT_EQ(wordAt(*copy, 1, 0), 16448);
    EXPECT_EQ(wordAt(*copy, 0, 3), 16448);

    // Refused: another format, size or pool, a source that is no target, null, itself.
    auto otherFormat = GLTexture::create(8, 4, 1, 0, D3DFMT_R32F, D3DPOOL_SYSTEMMEM);
    auto otherSize = GLTexture::create(4, 4, 1, 0, D3DFMT_L16, D3DPOOL_SYSTEMMEM);
    auto managed = GLTexture::create(8, 4, 1, 0, D3DFMT_L16, D3DPOOL_MANAGED);
    ASSERT_TRUE(otherFormat && otherSize && managed);
    // Each refused call differs from the accepted one above in its source or in its destination,
    // so a refusal can be put down to that argument.
    EXPECT_EQ(dev->GetRenderTargetData(depth.texture.get(), otherFormat.get()), D3DERR_INVALIDCALL);
    EXPECT_EQ(dev->GetRenderTargetData(depth.texture.get(), otherSize.get()), D3DERR_INVALIDCALL);
    EXPECT_EQ(dev->GetRenderTargetData(depth.texture.get(), managed.get()), D3DERR_INVALIDCALL);
    EXPECT_EQ(dev->GetRenderTargetData(managed.get(), copy.get()), D3DERR_INVALIDCALL);
    EXPECT_EQ(dev->GetRenderTargetData(depth.texture.get(), depth.texture.get()), D3DERR_INVALIDCALL);
    EXPECT_EQ(dev->GetRenderTargetData(nullptr, copy.get()), D3DERR_INVALIDCALL);
    // A locked copy is not written under its lock.
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(copy->LockRect(0, &locked, nullptr, 0), D3D_OK);
    EXPECT_EQ(dev->GetRenderTargetData(depth.texture.get(), copy.get()), D3DERR_INVALIDCALL);
    ASSERT_EQ(copy->UnlockRect(0), D3D_OK);
}

// [SECTION] Float targets

TEST_F(GLTargetFormatsTest, FloatTargetsKeepValuesOutsideZeroToOne)
{
    const D3DFORMAT formats[] = {D3DFMT_A16B16G16R16F, D3DFMT_A32B32G32R32F, D3DFMT_R32F, D3DFMT_G16R16F};
    // All four are sums of a few powers of two, so a half holds them exactly and EXPECT_EQ can be
    // used. 2.5, -1.25 and 3 would be lost in a target that clamps to 0..1.
    const float value[4] = {2.5f, -1.25f, 0.5f, 3.0f};
    for (D3DFORMAT format : formats) {
        SCOPED_TRACE("format " + std::to_string(unsigned(format)));
        Target t = makeTarget(4, 4, format);
        ASSERT_TRUE(t.target);
        dev->SetRenderTarget(t.target.get());
        dev->clear(D3DCLEAR_TARGET, 0x00000000u, 1.0f, 0);
        fill(0, 0, 2, 1, value);
        dev->SetRenderTarget(nullptr);
        ASSERT_TRUE(t.texture->readBack(0));
        // Channels the format lacks are left out, because floatTexel reports 0 for them whatever
        // was drawn.
        const size_t channels = format == D3DFMT_R32F ? 1 : format == D3DFMT_G16R16F ? 2 : 4;
        // Texel (1, 0) is the last one inside the 2 x 1 fill and (1, 1) lies right below it, so an
        // upside-down read-back would fail as well.
        const std::vector<float> drawn = floatTexel(*t.texture, 1, 0);
        const std::vector<float> cleared = floatTexel(*t.texture, 1, 1);
        for (size_t i = 0; i < channels; ++i) {
            EXPECT_EQ(drawn[i], value[i]) << "channel " << i;
            EXPECT_EQ(cleared[i], 0.0f) << "channel " << i;
        }
    }
}

// [SECTION] Copies between targets

TEST_F(GLTargetFormatsTest, StretchRectCopiesBetweenSizesAndFormatsKeepingRowsFromTheTop)
{
    // The sizes are edge lengths of square targets, and what names the case in a failure message.
    struct Case {
        const char* what;
        D3DFORMAT from, to;
        UINT fromSize, toSize;
        DWORD filter;
    };
    const Case cases[] = {
        {"half float to a smaller half float", D3DFMT_A16B16G16R16F, D3DFMT_A16B16G16R16F, 8, 4, D3DTEXF_POINT},
        {"half float to a larger float", D3DFMT_A16B16G16R16F, D3DFMT_A32B32G32R32F, 4, 8, D3DTEXF_NONE},
        {"R32F to a smaller R32F, linear", D3DFMT_R32F, D3DFMT_R32F, 8, 4, D3DTEXF_LINEAR},
        {"L16 to a larger L16", D3DFMT_L16, D3DFMT_L16, 4, 16, D3DTEXF_POINT},
        {"8-bit to a smaller 8-bit (a reference copy)", D3DFMT_A8R8G8B8, D3DFMT_A8R8G8B8, 8, 4, D3DTEXF_LINEAR},
        {"half float to 8-bit clamps", D3DFMT_A16B16G16R16F, D3DFMT_A8R8G8B8, 8, 8, D3DTEXF_POINT},
    };
    // Top half of the source one value, bottom half another (first channel).
    const float top[4] = {2.0f, 0.25f, 0.5f, 1.0f};
    const float bottom[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Target source = makeTarget(c.fromSize, c.fromSize, c.from);
        Target dest = makeTarget(c.toSize, c.toSize, c.to);
        ASSERT_TRUE(source.target && dest.target);
        dev->SetRenderTarget(source.target.get());
        const float half = float(c.fromSize) / 2;
        // The two fills meet at half the height. In the cases that go from 8 to 4 rows each
        // destination row covers two source rows of the same half, so linear filtering does not
        // mix the values.
        fill(0, 0, float(c.fromSize), half, top);
        fill(0, half, float(c.fromSize), float(c.fromSize), bottom);
        // A null rectangle stands for the whole surface on either side, so the sizes alone decide
        // the scaling.
        ASSERT_EQ(dev->StretchRect(source.target.get(), nullptr, dest.target.get(), nullptr, c.filter), D3D_OK);
        EXPECT_EQ(dev->GetRenderTarget(), source.target.get());  // the current target stays
        dev->SetRenderTarget(nullptr);

        ASSERT_TRUE(dest.texture->readBack(0));
        // The first texel of the top row and the last of the bottom row are compared, so swapped
        // rows would exchange the two values.
        const UINT last = c.toSize - 1;
        float first = 0.0f, end = 0.0f;
        if (c.to == D3DFMT_L16) {
            first = wordAt(*dest.texture, 0, 0) / 65535.0f;
            end = wordAt(*dest.texture, last, last) / 65535.0f;
        } else if (c.to == D3DFMT_A8R8G8B8) {
            // A8R8G8B8 lies in memory as blue, green, red, alpha, so red is byte 2. For a 4 x 4
            // destination the last texel's red is at 3 x 16 + 3 x 4 + 2 = 62.
            first = dest.texture->getLevelData(0)[2] / 255.0f;  // red of texel (0, 0)
            end = dest.texture->getLevelData(0)[size_t(last) * dest.texture->getPitch(0) + last * 4 + 2] / 255.0f;
        } else {
            first = floatTexel(*dest.texture, 0, 0)[0];
            end = floatTexel(*dest.texture, last, last)[0];
        }
        // In the L16 case the source is L16 too, so 2.0 is already cut to 1.0 when the source is
        // filled.
        const bool clamps = c.to == D3DFMT_A8R8G8B8 || c.to == D3DFMT_L16;
        // One 8-bit step is allowed: 0.25 x 255 = 63.75 is stored as 64, and 64 / 255 is about
        // 0.251.
        EXPECT_NEAR(first, clamps ? 1.0f : top[0], 1.0f / 255);
        EXPECT_NEAR(end, bottom[0], 1.0f / 255);
    }
}

TEST_F(GLTargetFormatsTest, StretchRectRefusesOverlapsInOneTargetAndRectanglesOutside)
{
    Target t = makeTarget(8, 8, D3DFMT_A16B16G16R16F);
    ASSERT_TRUE(t.target);
    dev->SetRenderTarget(t.target.get());
    const float left[4] = {4.0f, 0, 0, 1};
    fill(0, 0, 4, 8, left);
    dev->SetRenderTarget(nullptr);
    // Right and bottom edges are exclusive. leftHalf and shifted share columns 2 and 3, while
    // leftHalf and rightHalf share none; outside ends one column past the 8 wide target.
    const RECT leftHalf{0, 0, 4, 8}, rightHalf{4, 0, 8, 8}, shifted{2, 0, 6, 8}, outside{4, 0, 9, 8};
    const RECT empty{2, 2, 2, 4};
    // Two null rectangles on one target are the largest overlap there is.
    EXPECT_EQ(dev->StretchRect(t.target.get(), nullptr, t.target.get(), nullptr, D3DTEXF_POINT), D3DERR_INVALIDCALL);
    EXPECT_EQ(dev->StretchRect(t.target.get(), &leftHalf, t.target.get(), &shifted, D3DTEXF_POINT),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(dev->StretchRect(t.target.get(), &leftHalf, t.target.get(), &outside, D3DTEXF_POINT),
              D3DERR_INVALIDCALL);
    EXPECT_EQ(dev->StretchRect(t.target.get(), &empty, t.target.get(), &rightHalf, D3DTEXF_POINT),
              D3DERR_INVALIDCALL);
    // The rectangles are the same as in the accepted copy below, so the filter alone is refused.
    EXPECT_EQ(dev->StretchRect(t.target.get(), &leftHalf, t.target.get(), &rightHalf, D3DTEXF_ANISOTROPIC),
              D3DERR_INVALIDCALL);
    // Side by side in one target is a copy.
    ASSERT_EQ(dev->StretchRect(t.target.get(), &leftHalf, t.target.get(), &rightHalf, D3DTEXF_POINT), D3D_OK);
    ASSERT_TRUE(t.texture->readBack(0));
    // The fill never touched the right half, so 4.0 in its last corner can only come from the
    // copy.
    EXPECT_EQ(floatTexel(*t.texture, 7, 7)[0], 4.0f);
}

} // namespace
