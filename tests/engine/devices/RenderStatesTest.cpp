// Tests of render and sampler states: names and values as effect files write them, Direct3D's
// defaults, the device's shadow table with its lazy application to GL, state blocks, the alpha
// test in shaders, stencil masks as window clipping uses them, culling on the screen and in
// texture targets, sampler states reaching GL's sampler objects, and user clip planes cutting
// what the shaders draw. One real GL context (SDL's offscreen driver); pixels are probed
// exactly.

#define QUINDLE_TEST_COMPILES_SHADERS
#include "tests/platform/OffscreenTestSupport.h"
#include "tests/engine/devices/GLDeviceTestSupport.h"

#include <cstring>

namespace {

using DeviceTest::device;
using DeviceTest::drawQuad;
using DeviceTest::drawTriangles;
using DeviceTest::hex;
using DeviceTest::readTarget;
using Lanthorn::D3DDevice;
using Lanthorn::D3DStateBlock;
using Lanthorn::GLRenderTarget;
using Lanthorn::GLTexture;

// Colours are 32-bit ARGB with alpha in the top byte. Probes compare the whole DWORD, so these
// constants are opaque and a wrong alpha in the read-back would fail a test just as a wrong hue
// would.
constexpr DWORD kBlack = 0xFF000000u;
constexpr DWORD kRed = 0xFFFF0000u;
constexpr DWORD kGreen = 0xFF00FF00u;
constexpr DWORD kBlue = 0xFF0000FFu;
constexpr DWORD kWhite = 0xFFFFFFFFu;

// Reinterprets the bits rather than converting the number, because float states travel through the
// DWORD table as IEEE patterns: 0x40200000 comes back as 2.5. memcpy does this without breaking
// the aliasing rules, which a pointer cast would.
float asFloat(DWORD bits)
{
    float value = 0;
    std::memcpy(&value, &bits, 4);
    return value;
}

// [SECTION] Names and values

TEST(RenderStateNamesTest, NamesReadInEveryFormAndWriteBack)
{
    struct Case {
        const wchar_t* text;
        D3DRENDERSTATETYPE state;
    };
    // The rows vary three things at once: the D3DRS_ prefix may be missing, letter case does not
    // count, and blanks around the name are ignored.
    const Case cases[] = {
        {L"D3DRS_SRCBLEND", D3DRS_SRCBLEND},
        {L"SrcBlend", D3DRS_SRCBLEND},
        {L" alphablendenable ", D3DRS_ALPHABLENDENABLE},
        {L"STENCILWRITEMASK", D3DRS_STENCILWRITEMASK},
        {L"d3drs_SeparateAlphaBlendEnable", D3DRS_SEPARATEALPHABLENDENABLE},
        {L"CCW_STENCILFUNC", D3DRS_CCW_STENCILFUNC},
        {L"BlendOpAlpha", D3DRS_BLENDOPALPHA},
    };
    // Each name goes text to state, state to name, and name to state again. The spelling that
    // renderStateName returns is not pinned here, just that the parser accepts it and lands on the
    // same state.
    for (const Case& c : cases) {
        D3DRENDERSTATETYPE state{};
        ASSERT_TRUE(Lanthorn::renderStateFromName(c.text, state)) << std::string(c.text, c.text + wcslen(c.text));
        EXPECT_EQ(state, c.state);
        // Starts at zero, which is none of the states in the table, so a lookup that reported
        // success without writing its result would be caught by the comparison below.
        D3DRENDERSTATETYPE again{};
        ASSERT_TRUE(Lanthorn::renderStateFromName(Lanthorn::renderStateName(state), again));
        EXPECT_EQ(again, state);
    }
    // Near misses must fail: a known name with one letter too many, the prefix with nothing after
    // it, and an empty text. The lookup therefore has to match the whole name and not a beginning
    // of it.
    D3DRENDERSTATETYPE state{};
    EXPECT_FALSE(Lanthorn::renderStateFromName(L"SRCBLENDX", state));
    EXPECT_FALSE(Lanthorn::renderStateFromName(L"D3DRS_", state));
    EXPECT_FALSE(Lanthorn::renderStateFromName(L"", state));
    // Number 1 belongs to no render state, and the reverse lookup reports that with an empty name
    // rather than an error code.
    EXPECT_TRUE(Lanthorn::renderStateName(D3DRENDERSTATETYPE(1)).empty());

    D3DSAMPLERSTATETYPE sampler{};
    ASSERT_TRUE(Lanthorn::samplerStateFromName(L"MinFilter", sampler));
    EXPECT_EQ(sampler, D3DSAMP_MINFILTER);
    ASSERT_TRUE(Lanthorn::samplerStateFromName(L"D3DSAMP_ADDRESSU", sampler));
    EXPECT_EQ(sampler, D3DSAMP_ADDRESSU);
    EXPECT_EQ(Lanthorn::samplerStateName(D3DSAMP_MAXANISOTROPY), L"D3DSAMP_MAXANISOTROPY");
    // "Filter" is the ending of several sampler state names, so a search for a substring would
    // wrongly accept it.
    EXPECT_FALSE(Lanthorn::samplerStateFromName(L"Filter", sampler));
}

// The state decides how its text is read: "Greater" is a valid word for ALPHAFUNC and is refused
// for SRCBLEND, while masks and references take numbers, decimal or hexadecimal.
TEST(RenderStateNamesTest, ValuesReadByTheStatesKind)
{
    struct Case {
        D3DRENDERSTATETYPE state;
        const wchar_t* text;
        bool ok;
        DWORD value;
    };
    // Some rows sit on limits. 4294967295 is the largest DWORD, which a signed 32-bit parse could
    // not hold; "12abc" must fail as a whole instead of yielding 12; and state 2 does not exist,
    // so even a well-formed number is refused for it.
    const Case cases[] = {
        {D3DRS_SRCBLEND, L"SrcAlpha", true, D3DBLEND_SRCALPHA},
        {D3DRS_DESTBLEND, L"D3DBLEND_INVSRCALPHA", true, D3DBLEND_INVSRCALPHA},
        {D3DRS_ALPHAFUNC, L"Greater", true, D3DCMP_GREATER},
        {D3DRS_STENCILFUNC, L"EQUAL", true, D3DCMP_EQUAL},
        {D3DRS_CULLMODE, L"None", true, D3DCULL_NONE},
        {D3DRS_STENCILPASS, L"Replace", true, D3DSTENCILOP_REPLACE},
        {D3DRS_FILLMODE, L"WireFrame", true, D3DFILL_WIREFRAME},
        {D3DRS_BLENDOP, L"RevSubtract", true, D3DBLENDOP_REVSUBTRACT},
        {D3DRS_ZENABLE, L"true", true, D3DZB_TRUE},
        {D3DRS_ALPHABLENDENABLE, L"TRUE", true, 1},
        {D3DRS_ALPHABLENDENABLE, L"false", true, 0},
        {D3DRS_COLORWRITEENABLE, L"0x0F", true, 15},
        {D3DRS_STENCILREF, L"4294967295", true, 0xFFFFFFFFu},
        {D3DRS_ALPHAREF, L"128", true, 128},
        {D3DRS_SRCBLEND, L"Greater", false, 0},  // a comparison is no blend factor
        {D3DRS_CULLMODE, L"sideways", false, 0},
        {D3DRS_ALPHAREF, L"12abc", false, 0},
        {D3DRS_ALPHAREF, L"", false, 0},
        {D3DRENDERSTATETYPE(2), L"1", false, 0},
    };
    for (const Case& c : cases) {
        DWORD value = 0;
        EXPECT_EQ(Lanthorn::renderStateValueFromName(c.state, c.text, value), c.ok)
            << std::string(c.text, c.text + wcslen(c.text));
        // After a refusal the output is not looked at, so these tests promise nothing about what a
        // failed parse leaves in it.
        if (c.ok) {
            EXPECT_EQ(value, c.value) << std::string(c.text, c.text + wcslen(c.text));
        }
    }
    // Point size is a float state, so "2.5" has to be stored as the bit pattern of 2.5f and not be
    // cut to the integer 2.
    DWORD bits = 0;
    ASSERT_TRUE(Lanthorn::renderStateValueFromName(D3DRS_POINTSIZE, L"2.5", bits));
    EXPECT_EQ(asFloat(bits), 2.5f);
    EXPECT_TRUE(Lanthorn::isFloatRenderState(D3DRS_DEPTHBIAS));
    EXPECT_FALSE(Lanthorn::isFloatRenderState(D3DRS_ALPHAREF));

    DWORD value = 0;
    ASSERT_TRUE(Lanthorn::samplerStateValueFromName(D3DSAMP_ADDRESSU, L"Clamp", value));
    EXPECT_EQ(value, DWORD(D3DTADDRESS_CLAMP));
    ASSERT_TRUE(Lanthorn::samplerStateValueFromName(D3DSAMP_MIPFILTER, L"D3DTEXF_LINEAR", value));
    EXPECT_EQ(value, DWORD(D3DTEXF_LINEAR));
    ASSERT_TRUE(Lanthorn::samplerStateValueFromName(D3DSAMP_MAXANISOTROPY, L"8", value));
    EXPECT_EQ(value, 8u);
    // A word that is no filter is refused, and so is a sampler state number out of range, although
    // its text "1" would parse.
    EXPECT_FALSE(Lanthorn::samplerStateValueFromName(D3DSAMP_MINFILTER, L"Cubic", value));
    EXPECT_FALSE(Lanthorn::samplerStateValueFromName(D3DSAMPLERSTATETYPE(40), L"1", value));
}

TEST(RenderStateNamesTest, DefaultsAreDirect3DsAndBlocksKnowTheirStates)
{
    Lanthorn::RenderStateValues values;
    // The flag says whether there is a depth buffer. It decides the default of ZENABLE: D3DZB_TRUE
    // with one, D3DZB_FALSE without, as the second call below shows on the same object.
    values.setDefaults(true);
    EXPECT_EQ(values.render[D3DRS_ZENABLE], DWORD(D3DZB_TRUE));
    EXPECT_EQ(values.render[D3DRS_SRCBLEND], DWORD(D3DBLEND_ONE));
    EXPECT_EQ(values.render[D3DRS_DESTBLEND], DWORD(D3DBLEND_ZERO));
    EXPECT_EQ(values.render[D3DRS_CULLMODE], DWORD(D3DCULL_CCW));
    EXPECT_EQ(values.render[D3DRS_ZFUNC], DWORD(D3DCMP_LESSEQUAL));
    EXPECT_EQ(values.render[D3DRS_ALPHAFUNC], DWORD(D3DCMP_ALWAYS));
    EXPECT_EQ(values.render[D3DRS_STENCILMASK], 0xFFFFFFFFu);
    EXPECT_EQ(values.render[D3DRS_COLORWRITEENABLE], 0xFu);
    EXPECT_EQ(values.render[D3DRS_LIGHTING], DWORD(TRUE));
    // Float defaults are held as bits too; compared as a plain integer this entry would be
    // 0x3F800000.
    EXPECT_EQ(asFloat(values.render[D3DRS_FOGEND]), 1.0f);
    // Stage 3 stands for the others here, to show that the defaults are not written to stage 0
    // alone.
    EXPECT_EQ(values.sampler[3][D3DSAMP_ADDRESSV], DWORD(D3DTADDRESS_WRAP));
    EXPECT_EQ(values.sampler[3][D3DSAMP_MINFILTER], DWORD(D3DTEXF_POINT));
    EXPECT_EQ(values.sampler[3][D3DSAMP_MIPFILTER], DWORD(D3DTEXF_NONE));
    values.setDefaults(false);
    EXPECT_EQ(values.render[D3DRS_ZENABLE], DWORD(D3DZB_FALSE));

    // These predicates sort states into the pixel and vertex groups. Culling belongs to the vertex
    // group, which is why a pixel state block leaves it alone in the test further down.
    EXPECT_TRUE(Lanthorn::isPixelRenderState(D3DRS_STENCILWRITEMASK));
    EXPECT_TRUE(Lanthorn::isPixelRenderState(D3DRS_COLORWRITEENABLE));
    EXPECT_FALSE(Lanthorn::isPixelRenderState(D3DRS_CULLMODE));
    EXPECT_TRUE(Lanthorn::isVertexRenderState(D3DRS_CULLMODE));
    EXPECT_FALSE(Lanthorn::isVertexRenderState(D3DRS_SRCBLEND));
}

// [SECTION] The device's shadow table

class RenderStatesTest : public ::testing::Test {
protected:
    // Brings the device to a known state before each test. The back buffer is selected first, then
    // reset restores the defaults, and depth testing goes off after that because reset would turn
    // it on again. A failed assertion here keeps the test body from running.
    void SetUp() override
    {
        dev = device();
        ASSERT_NE(dev, nullptr);
        dev->SetRenderTarget(nullptr);
        ASSERT_EQ(dev->reset(dev->getPresentParameters()), D3D_OK);
        // With depth testing off, what a probe sees depends on the states under test and the order
        // of the draws, not on depths left from earlier ones.
        dev->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        dev->clear(kBlack);
    }

    // Asks GL itself, not the device's shadow table, so a test can tell what was merely recorded
    // from what was applied. It has room for a single value; names that return several, such as
    // the colour write mask, need an array and their own query.
    GLint glInteger(GLenum name)
    {
        GLint value = 0;
        glGetIntegerv(name, &value);
        return value;
    }

    // Not owned: the fixture neither creates nor deletes the device, it just fetches the pointer
    // again in SetUp.
    D3DDevice* dev = nullptr;
};

// Refusals come in two kinds: a number inside the range that names no state (3), and one far
// beyond it (5000), which must not index past the table. Stages run from 0 to 15, so 15 is
// accepted and 16 is not.
TEST_F(RenderStatesTest, SetAndGetKeepValuesAndRefuseUnknownStates)
{
    DWORD value = 0;
    EXPECT_EQ(dev->SetRenderState(D3DRS_ALPHAREF, 0x80), D3D_OK);
    EXPECT_EQ(dev->GetRenderState(D3DRS_ALPHAREF, &value), D3D_OK);
    EXPECT_EQ(value, 0x80u);
    EXPECT_EQ(dev->SetRenderState(D3DRENDERSTATETYPE(3), 1), D3DERR_INVALIDCALL);
    EXPECT_EQ(dev->SetRenderState(D3DRENDERSTATETYPE(5000), 1), D3DERR_INVALIDCALL);
    EXPECT_EQ(dev->GetRenderState(D3DRENDERSTATETYPE(5000), &value), D3DERR_INVALIDCALL);
    EXPECT_EQ(dev->SetSamplerState(15, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR), D3D_OK);
    EXPECT_EQ(dev->GetSamplerState(15, D3DSAMP_MAGFILTER, &value), D3D_OK);
    EXPECT_EQ(value, DWORD(D3DTEXF_LINEAR));
    EXPECT_EQ(dev->SetSamplerState(16, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR), D3DERR_INVALIDCALL);
    EXPECT_EQ(dev->SetSamplerState(0, D3DSAMPLERSTATETYPE(0), 1), D3DERR_INVALIDCALL);
    EXPECT_EQ(dev->SetTexture(16, nullptr), D3DERR_INVALIDCALL);
}

TEST_F(RenderStatesTest, StatesReachGLOnlyAtTheNextDrawAndOnlyWhenChanged)
{
    // The first call flushes whatever SetUp left pending; the second then has nothing to do and
    // must count zero.
    dev->applyStateChanges();
    dev->applyStateChanges();
    EXPECT_EQ(dev->getLastAppliedCount(), 0) << "nothing changed";

    dev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    // GL still holds the default source factor ONE, since SetRenderState has so far changed
    // nothing but the shadow value and its dirty mark.
    EXPECT_EQ(glInteger(GL_BLEND_SRC_RGB), GL_ONE) << "not applied before the draw";
    EXPECT_TRUE(dev->getStateShadow().isDirty(D3DRS_SRCBLEND));
    dev->applyStateChanges();
    // The count is of groups and not of states: three changed blend states are sent together and
    // count once.
    EXPECT_EQ(dev->getLastAppliedCount(), 1) << "one group: blending";
    EXPECT_EQ(glInteger(GL_BLEND_SRC_RGB), GL_SRC_ALPHA);
    // Separate alpha blending is off, so the alpha factors follow the colour factors although no
    // alpha state was set.
    EXPECT_EQ(glInteger(GL_BLEND_DST_ALPHA), GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(dev->getStateShadow().isDirty(D3DRS_SRCBLEND));

    // Writing a value that is already there must not cause another GL call, otherwise effects that
    // set the same states on each pass would pay for them every time.
    dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);  // same value
    dev->applyStateChanges();
    EXPECT_EQ(dev->getLastAppliedCount(), 0);

    // States without GL counterparts are kept, but touch nothing.
    dev->SetRenderState(D3DRS_LIGHTING, FALSE);
    dev->applyStateChanges();
    EXPECT_EQ(dev->getLastAppliedCount(), 0);

    dev->SetRenderState(D3DRS_STENCILENABLE, TRUE);
    dev->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
    dev->SetRenderState(D3DRS_STENCILREF, 0xFFFFFFFFu);
    dev->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE);
    dev->SetRenderState(D3DRS_COLORWRITEENABLE, D3DCOLORWRITEENABLE_RED | D3DCOLORWRITEENABLE_ALPHA);
    dev->applyStateChanges();
    // Five states fall into two groups: four belong to stencil and one to the colour write mask.
    EXPECT_EQ(dev->getLastAppliedCount(), 2);
    EXPECT_EQ(glInteger(GL_STENCIL_FUNC), GL_EQUAL);
    // All ones arrives as 255, the largest value eight stencil bits can hold. GL takes the
    // reference as a signed int and clamps negative values to 0, so 0xFFFFFFFF passed on unchanged
    // would turn into the wrong reference.
    EXPECT_EQ(glInteger(GL_STENCIL_REF), 0xFF);
    EXPECT_EQ(glInteger(GL_STENCIL_PASS_DEPTH_PASS), GL_REPLACE);
    GLboolean mask[4] = {};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    // GL reports the mask in the order red, green, blue, alpha.
    EXPECT_TRUE(mask[0] && !mask[1] && !mask[2] && mask[3]);
}

// GL's clear obeys the write masks while Direct3D's ignores them, so the device has to open the
// masks for a clear. This test checks both halves: the clear gets through, and the next draw finds
// the requested masks in force again.
TEST_F(RenderStatesTest, ClearsRestoreTheMasksOnTheNextDraw)
{
    dev->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
    dev->SetRenderState(D3DRS_STENCILWRITEMASK, 2);
    // Pushes the closed masks into GL before the clear. Without this GL's masks would still be
    // open and the clear would succeed without proving anything.
    dev->applyStateChanges();
    dev->clear(D3DCLEAR_TARGET | D3DCLEAR_STENCIL, kRed, 1.0f, 0);
    EXPECT_EQ(hex(readTarget(*dev).at(0, 0)), hex(kRed));
    drawQuad(*dev, 0, 0, 4, 4, kGreen);  // colour writes are off again
    EXPECT_EQ(hex(readTarget(*dev).at(1, 1)), hex(kRed));
    EXPECT_EQ(glInteger(GL_STENCIL_WRITEMASK), 2);
}

TEST_F(RenderStatesTest, ResetBringsTheDefaultsBack)
{
    dev->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    dev->SetSamplerState(2, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    ASSERT_EQ(dev->reset(dev->getPresentParameters()), D3D_OK);
    DWORD value = 0;
    dev->GetRenderState(D3DRS_ALPHABLENDENABLE, &value);
    EXPECT_EQ(value, 0u);
    dev->GetSamplerState(2, D3DSAMP_ADDRESSU, &value);
    EXPECT_EQ(value, DWORD(D3DTADDRESS_WRAP));
    // SetUp switched ZENABLE off, so reading TRUE here shows that reset really wrote the default.
    dev->GetRenderState(D3DRS_ZENABLE, &value);
    EXPECT_EQ(value, DWORD(D3DZB_TRUE)) << "the device has a depth buffer";
}

// SetUp has just reset the device, so each matrix starts as identity. Exact comparison is fine
// because the matrices are stored and read back, never computed with. A number that names no
// transform and a null matrix are both refused.
TEST_F(RenderStatesTest, TransformsAreKeptAndAResetMakesThemIdentity)
{
    D3DXMATRIX identity, moved, read;
    D3DXMatrixIdentity(&identity);
    D3DXMatrixTranslation(&moved, 1.0f, 2.0f, 3.0f);
    for (D3DTRANSFORMSTATETYPE kind : {D3DTS_WORLD, D3DTS_VIEW, D3DTS_PROJECTION}) {
        ASSERT_EQ(dev->GetTransform(kind, &read), D3D_OK);
        EXPECT_EQ(read, identity) << kind;
        ASSERT_EQ(dev->SetTransform(kind, &moved), D3D_OK);
        dev->GetTransform(kind, &read);
        EXPECT_EQ(read, moved) << kind;
    }
    EXPECT_EQ(dev->SetTransform(D3DTRANSFORMSTATETYPE(17), &moved), D3DERR_INVALIDCALL);
    EXPECT_EQ(dev->SetTransform(D3DTS_WORLD, nullptr), D3DERR_INVALIDCALL);
    ASSERT_EQ(dev->reset(dev->getPresentParameters()), D3D_OK);
    for (D3DTRANSFORMSTATETYPE kind : {D3DTS_WORLD, D3DTS_VIEW, D3DTS_PROJECTION}) {
        dev->GetTransform(kind, &read);
        EXPECT_EQ(read, identity) << kind;
    }
}

// [SECTION] State blocks

TEST_F(RenderStatesTest, PixelStateBlockRestoresPixelStatesOnly)
{
    dev->SetRenderState(D3DRS_STENCILENABLE, TRUE);
    dev->SetRenderState(D3DRS_STENCILMASK, 1);
    dev->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    std::unique_ptr<D3DStateBlock> block;
    // The block takes its snapshot on creation, and of all pixel states, not just those set above.
    // That is why the stencil function and the colour write mask, never touched before this point,
    // return to their defaults after Apply.
    ASSERT_EQ(dev->CreateStateBlock(D3DSBT_PIXELSTATE, block), D3D_OK);

    dev->SetRenderState(D3DRS_STENCILMASK, 1u << 5);
    dev->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
    dev->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
    // Changed after the snapshot on purpose: if Apply wrote vertex states as well, this would go
    // back to the default CCW.
    dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);  // a vertex state
    dev->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    ASSERT_EQ(block->Apply(), D3D_OK);

    DWORD value = 0;
    dev->GetRenderState(D3DRS_STENCILMASK, &value);
    EXPECT_EQ(value, 1u);
    dev->GetRenderState(D3DRS_STENCILFUNC, &value);
    EXPECT_EQ(value, DWORD(D3DCMP_ALWAYS));
    dev->GetRenderState(D3DRS_COLORWRITEENABLE, &value);
    EXPECT_EQ(value, 0xFu);
    dev->GetRenderState(D3DRS_CULLMODE, &value);
    EXPECT_EQ(value, DWORD(D3DCULL_NONE)) << "culling is no pixel state";
    dev->GetSamplerState(0, D3DSAMP_MINFILTER, &value);
    EXPECT_EQ(value, DWORD(D3DTEXF_LINEAR));

    // Capture takes the states again.
    dev->SetRenderState(D3DRS_STENCILMASK, 4);
    // Replaces the stored mask 1 by the current 4. Apply must then give 4: a result of 1 would
    // mean Capture did nothing, and 8 that Apply did nothing.
    ASSERT_EQ(block->Capture(), D3D_OK);
    dev->SetRenderState(D3DRS_STENCILMASK, 8);
    block->Apply();
    dev->GetRenderState(D3DRS_STENCILMASK, &value);
    EXPECT_EQ(value, 4u);
}

TEST_F(RenderStatesTest, AllStateBlockRestoresTexturesViewportAndScissor)
{
    std::unique_ptr<GLTexture> texture = GLTexture::create(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    ASSERT_TRUE(texture);
    dev->SetTexture(1, texture.get());
    dev->SetViewport(D3DVIEWPORT9{1, 2, 3, 4, 0.0f, 1.0f});
    dev->SetScissorRect(RECT{1, 1, 5, 5});
    dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    std::unique_ptr<D3DStateBlock> block;
    // Everything set above is now in the block; the values set next differ in each place, so
    // whatever is read after Apply must have come from the block.
    ASSERT_EQ(dev->CreateStateBlock(D3DSBT_ALL, block), D3D_OK);

    dev->SetTexture(1, nullptr);
    dev->SetViewport(D3DVIEWPORT9{0, 0, 8, 8, 0.0f, 1.0f});
    dev->SetScissorRect(RECT{0, 0, 2, 2});
    dev->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    block->Apply();

    EXPECT_EQ(dev->GetTexture(1), texture.get());
    D3DVIEWPORT9 viewport{};
    dev->GetViewport(&viewport);
    EXPECT_EQ(viewport.X, 1u);
    EXPECT_EQ(viewport.Height, 4u);
    RECT scissor{};
    dev->GetScissorRect(&scissor);
    EXPECT_EQ(scissor.right, 5);
    DWORD value = 0;
    dev->GetRenderState(D3DRS_CULLMODE, &value);
    EXPECT_EQ(value, DWORD(D3DCULL_CW));
    dev->SetTexture(1, nullptr);

    EXPECT_EQ(dev->CreateStateBlock(D3DSTATEBLOCKTYPE(9), block), D3DERR_INVALIDCALL);
}

// Neither a stage nor a state block keeps a texture alive. Once the owner destroys it, the stage
// reads as empty, and a block that captured it must not bring the dangling pointer back.
TEST_F(RenderStatesTest, ATextureDestroyedWhileBoundIsNeverDrawnFrom)
{
    std::unique_ptr<GLTexture> texture = GLTexture::create(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    ASSERT_TRUE(texture);
    dev->SetTexture(3, texture.get());
    std::unique_ptr<D3DStateBlock> block;
    ASSERT_EQ(dev->CreateStateBlock(D3DSBT_ALL, block), D3D_OK);
    // Kept purely as a number to ask about. After the reset below it must not be dereferenced, and
    // isAlive has to answer without touching the memory behind it.
    GLTexture* address = texture.get();
    texture.reset();
    EXPECT_EQ(dev->GetTexture(3), nullptr);
    EXPECT_FALSE(GLTexture::isAlive(address));
    block->Apply();  // the captured texture is gone: the stage stays empty
    EXPECT_EQ(dev->GetTexture(3), nullptr);
    // Applying with the stage empty must work as well; a leftover reference to the destroyed
    // texture would be followed here.
    dev->applyStateChanges();
}

// [SECTION] Drawing with states

TEST_F(RenderStatesTest, AlphaTestDiscardsInTheShader)
{
    struct Case {
        DWORD func;
        DWORD ref;
        bool drawn;  // a fragment of alpha 0x80
    };
    // The references sit right at the fragment's alpha of 0x80 (128), where strict and inclusive
    // comparisons part: GREATER fails at 0x80 and passes at 0x7F, while GREATEREQUAL and LESSEQUAL
    // pass at 0x80.
    const Case cases[] = {
        {D3DCMP_GREATER, 0x80, false},  {D3DCMP_GREATEREQUAL, 0x80, true}, {D3DCMP_GREATER, 0x7F, true},
        {D3DCMP_LESS, 0x80, false},     {D3DCMP_EQUAL, 0x80, true},        {D3DCMP_NOTEQUAL, 0x80, false},
        {D3DCMP_NEVER, 0x00, false},    {D3DCMP_ALWAYS, 0xFF, true},       {D3DCMP_LESSEQUAL, 0x80, true},
    };
    dev->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    for (const Case& c : cases) {
        // Needed in every round, otherwise red from an earlier case that drew would pass for a
        // fragment of this one.
        dev->clear(kBlack);
        dev->SetRenderState(D3DRS_ALPHAFUNC, c.func);
        dev->SetRenderState(D3DRS_ALPHAREF, c.ref);
        Lanthorn::AlphaTestValues values = dev->getAlphaTest();
        EXPECT_TRUE(values.enabled);
        EXPECT_EQ(values.func, c.func);
        // The reference stays on the 0 to 255 scale, so 0x80 is handed out as 128.0 and not as
        // 0.5. Whoever compares a shader's 0 to 1 alpha with it has to bring both to one scale.
        EXPECT_EQ(values.ref, float(c.ref));
        drawQuad(*dev, 0, 0, 4, 4, 0x80FF0000u);
        // The quad's alpha is 0x80, yet a drawn pixel is compared with opaque red: alpha on the
        // back buffer reads back as 0xFF.
        EXPECT_EQ(readTarget(*dev).at(1, 1) == kRed, c.drawn) << "func " << c.func << " ref " << c.ref;
    }
    // NEVER would discard every fragment, so a quad that still appears shows that the enable
    // switch alone decides whether the function is consulted.
    dev->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    dev->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_NEVER);
    dev->clear(kBlack);
    drawQuad(*dev, 0, 0, 4, 4, 0x80FF0000u);
    EXPECT_EQ(hex(readTarget(*dev).at(1, 1)), hex(kRed)) << "a disabled test keeps everything";
}

TEST_F(RenderStatesTest, StencilBitsClipAsWindowClippingUsesThem)
{
    // Clear the stencil to 1, then write bit 1 where a "window" is, without colour writes.
    dev->clear(D3DCLEAR_TARGET | D3DCLEAR_STENCIL, kBlack, 1.0f, 1);
    dev->SetRenderState(D3DRS_STENCILENABLE, TRUE);
    dev->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_EQUAL);
    // With all bits set, one reference serves every mask. The test compares (ref & mask) with
    // (stencil & mask), so the mask alone picks the bit that must be set.
    dev->SetRenderState(D3DRS_STENCILREF, 0xFFFFFFFFu);
    dev->SetRenderState(D3DRS_STENCILMASK, 1);
    dev->SetRenderState(D3DRS_STENCILWRITEMASK, 1u << 1);
    dev->SetRenderState(D3DRS_STENCILFAIL, D3DSTENCILOP_KEEP);
    dev->SetRenderState(D3DRS_STENCILZFAIL, D3DSTENCILOP_KEEP);
    dev->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_REPLACE);
    dev->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
    // The stencil is 1 and mask 1 gives 1 == 1, so the quad passes. REPLACE then writes 0xFF
    // through write mask 2, which sets bit 1 and keeps bit 0: pixels 8 to 15 in both directions
    // now hold 3.
    drawQuad(*dev, 8, 8, 16, 16, kGreen);
    EXPECT_EQ(hex(readTarget(*dev).at(10, 10)), hex(kBlack)) << "no colour written";

    // Draw a large quad where bit 1 is set only.
    dev->SetRenderState(D3DRS_STENCILMASK, 1u << 1);
    dev->SetRenderState(D3DRS_STENCILPASS, D3DSTENCILOP_KEEP);
    dev->SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
    // Mask 2 now passes where the stencil is 3, since 3 & 2 equals 2, and fails where it is 1,
    // since 1 & 2 is 0. The probes sit on both sides of the edges: 8 and 15 inside, 7 and 16
    // outside.
    drawQuad(*dev, 0, 0, 32, 32, kRed);
    DeviceTest::Pixels pixels = readTarget(*dev);
    EXPECT_EQ(hex(pixels.at(8, 8)), hex(kRed));
    EXPECT_EQ(hex(pixels.at(15, 15)), hex(kRed));
    EXPECT_EQ(hex(pixels.at(7, 8)), hex(kBlack));
    EXPECT_EQ(hex(pixels.at(16, 15)), hex(kBlack));

    // Bit 0 (from the clear) is set everywhere.
    dev->SetRenderState(D3DRS_STENCILMASK, 1);
    // This quad lies outside the window, where the stencil is still 1.
    drawQuad(*dev, 20, 20, 24, 24, kGreen);
    EXPECT_EQ(hex(readTarget(*dev).at(21, 21)), hex(kGreen));
}

// Texture targets are drawn upside down for GL, and mirroring reverses the winding of every
// triangle. The face GL culls must therefore depend on the bound target as well as on CULLMODE, or
// one of the two would lose its front faces.
TEST_F(RenderStatesTest, CullingFollowsDirect3DsWindingOnScreenAndInTargets)
{
    std::unique_ptr<GLTexture> texture =
        GLTexture::create(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT);
    ASSERT_TRUE(texture);
    std::unique_ptr<GLRenderTarget> target = GLRenderTarget::create(*texture, false);
    ASSERT_TRUE(target);
    struct Case {
        DWORD cull;
        bool clockwiseDrawn;
    };
    // `quad` draws clockwise on the target (Direct3D's front faces by default).
    const Case cases[] = {{D3DCULL_CCW, true}, {D3DCULL_CW, false}, {D3DCULL_NONE, true}};
    // Null selects the back buffer. The cast gives both entries the same type, which the braced
    // list needs for its element type to be deduced.
    for (GLRenderTarget* where : {static_cast<GLRenderTarget*>(nullptr), target.get()}) {
        dev->SetRenderTarget(where);
        for (const Case& c : cases) {
            dev->clear(D3DCLEAR_TARGET, kBlack, 1.0f, 0);
            dev->SetRenderState(D3DRS_CULLMODE, c.cull);
            drawQuad(*dev, 0, 0, 4, 4, kRed);
            EXPECT_EQ(readTarget(*dev).at(1, 1) == kRed, c.clockwiseDrawn)
                << (where ? "target" : "screen") << ", cull " << c.cull;
        }
    }
    // Unbinds the target before it and its texture are destroyed at the end of the test.
    dev->SetRenderTarget(nullptr);
}

TEST_F(RenderStatesTest, SamplerStatesReachTheSamplerOfTheirStage)
{
    // A 2 x 1 texture, black then white, stretched over 8 pixels: point sampling gives two
    // hard halves, linear filtering a ramp; clamping keeps the edges pure.
    std::unique_ptr<GLTexture> texture = GLTexture::create(2, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    ASSERT_TRUE(texture);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    static_cast<DWORD*>(locked.pBits)[0] = 0xFF000000u;
    static_cast<DWORD*>(locked.pBits)[1] = 0xFFFFFFFFu;
    ASSERT_EQ(texture->UnlockRect(0), D3D_OK);

    // No sampler state has been set, so the default point filter applies. With pixel centres at (x
    // + 0.5) / 8, pixel 3 samples at 0.4375 and gets the left texel, pixel 4 at 0.5625 and gets
    // the right one.
    drawQuad(*dev, 0, 0, 8, 1, 0xFFFFFFFFu, 0.5f, texture.get());
    DeviceTest::Pixels point = readTarget(*dev);
    EXPECT_EQ(hex(point.at(3, 0)), hex(0xFF000000u));
    EXPECT_EQ(hex(point.at(4, 0)), hex(0xFFFFFFFFu));

    dev->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    dev->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    dev->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
    dev->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
    drawQuad(*dev, 0, 0, 8, 1, 0xFFFFFFFFu, 0.5f, texture.get());
    DeviceTest::Pixels linear = readTarget(*dev);
    EXPECT_EQ(hex(linear.at(0, 0)), hex(0xFF000000u));
    EXPECT_EQ(hex(linear.at(7, 0)), hex(0xFFFFFFFFu));
    // The ramp is grey, so the blue byte speaks for all channels. Pixel 3 samples at 0.4375, which
    // is 0.375 of the way from black to white, about 0x60. The bounds are wide because filtering
    // precision differs between GL implementations.
    DWORD middle = linear.at(3, 0) & 0xFF;
    EXPECT_GT(middle, 0x40u);
    EXPECT_LT(middle, 0xC0u);

    // With wrapping, the left edge blends with the right texel.
    dev->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
    // Pixel 0 samples at 0.0625, left of the first texel's centre. Its neighbour there is now the
    // white texel, wrapped round with a weight of about 0.375, where clamping gave pure black
    // before.
    drawQuad(*dev, 0, 0, 8, 1, 0xFFFFFFFFu, 0.5f, texture.get());
    EXPECT_GT(readTarget(*dev).at(0, 0) & 0xFF, 0u);
}

// A frame region holds every clear and draw into the back buffer to its rectangle, cut further
// by the scissor rectangle while that is on; texture targets are drawn whole.
TEST_F(RenderStatesTest, AFrameRegionHoldsBackBufferDrawingToItsRectangle)
{
    const RECT region{8, 8, 24, 24};
    dev->setFrameRegion(&region);
    // Only the 16 by 16 region turns red; around it the black from SetUp's clear remains, which
    // the outer probes rely on.
    dev->clear(D3DCLEAR_TARGET, kRed, 1.0f, 0);
    drawQuad(*dev, 0, 0, 16, 48, kGreen);
    dev->SetScissorRect(RECT{0, 0, 12, 48});
    dev->SetRenderState(D3DRS_SCISSORTESTENABLE, TRUE);
    // Blue covers the whole back buffer but is cut twice: the region spans columns 8 to 23 and the
    // scissor rectangle 0 to 11, which leaves columns 8 to 11. Green stays visible in columns 12
    // to 15 and red from 16 on.
    drawQuad(*dev, 0, 0, 64, 48, kBlue);
    dev->SetRenderState(D3DRS_SCISSORTESTENABLE, FALSE);

    std::unique_ptr<GLTexture> texture = GLTexture::create(8, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT);
    ASSERT_TRUE(texture);
    std::unique_ptr<GLRenderTarget> target = GLRenderTarget::create(*texture, false);
    ASSERT_TRUE(target);
    // The region is still set while this target is bound. Were it applied here, the 8 by 8 target
    // would lie wholly outside it and nothing would be drawn.
    dev->SetRenderTarget(target.get());
    dev->clear(D3DCLEAR_TARGET, kBlack, 1.0f, 0);
    drawQuad(*dev, 0, 0, 8, 8, kGreen);
    const DeviceTest::Pixels inTarget = readTarget(*dev);
    EXPECT_EQ(hex(inTarget.at(0, 0)), hex(kGreen)) << "a texture target is drawn whole";
    EXPECT_EQ(hex(inTarget.at(7, 7)), hex(kGreen));
    dev->SetRenderTarget(nullptr);
    RECT kept{};
    // Switching to a target and back must not drop the region.
    EXPECT_TRUE(dev->getFrameRegion(kept));

    // Read after the back buffer is selected again, because readTarget reads whichever target is
    // bound.
    const DeviceTest::Pixels screen = readTarget(*dev);
    struct Probe {
        UINT x, y;
        DWORD colour;
        const char* why;
    };
    const Probe probes[] = {
        {4, 4, kBlack, "outside the region nothing was cleared"},
        {30, 30, kBlack, "nor drawn"},
        {20, 20, kRed, "the clear inside the region"},
        {14, 20, kGreen, "the draw inside the region"},
        {10, 20, kBlue, "inside both the region and the scissor rectangle"},
        {4, 20, kBlack, "inside the scissor rectangle alone"},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(hex(screen.at(p.x, p.y)), hex(p.colour)) << p.why;

    // Null ends the region, after which getFrameRegion reports false and drawing reaches the whole
    // buffer again.
    dev->setFrameRegion(nullptr);
    EXPECT_FALSE(dev->getFrameRegion(kept));
    drawQuad(*dev, 0, 0, 64, 48, kWhite);
    EXPECT_EQ(hex(readTarget(*dev).at(4, 4)), hex(kWhite)) << "without a region the whole back buffer";
    EXPECT_FALSE(dev->canPresentRegion()) << "the offscreen driver shows whole frames only";
    EXPECT_EQ(dev->presentRegion(region), D3DERR_INVALIDCALL);
}

// [SECTION] User clip planes

// Planes in Direct3D clip space on the 64 x 48 back buffer, whose pixel projection gives clip
// x = px / 32 - 1 and clip y = 1 - py / 24.
constexpr float kRightOfCentre[4] = {1, 0, 0, 0};     // x > 0
// A point is kept where the plane's dot product with it is not negative: -x + 0.5w >= 0. On the
// back buffer, where w is 1, that puts the cut at pixel (0.5 + 1) * 32 = 48.
constexpr float kLeftOfThreeQuarters[4] = {-1, 0, 0, 0.5f}; // x < 0.5
constexpr float kUpperHalf[4] = {0, 1, 0, 0};         // y > 0: the top of the picture

// Which of four columns (clip x -0.75, -0.25, 0.25, 0.75) of the middle row a red quad over
// the whole target reached: "R" where it did, "." where not.
std::string redColumns(D3DDevice& dev)
{
    DeviceTest::Pixels pixels = readTarget(dev);
    std::string seen;
    // Each probed column is eight pixels from the nearest cut, at 32 or 48, so rounding at an edge
    // cannot change the answer.
    for (UINT x : {8u, 24u, 40u, 56u})
        seen += pixels.at(x, 24) == kRed ? "R" : ".";
    return seen;
}

TEST_F(RenderStatesTest, ClipPlanesCutWhileClippingIsOnAndTheirBitIsSet)
{
    dev->SetClipPlane(0, kRightOfCentre);
    dev->SetClipPlane(1, kLeftOfThreeQuarters);
    struct Case {
        DWORD clipping;
        DWORD enable;
        const char* columns;
    };
    // The enable state is a bit mask with one bit per plane, and enabled planes combine: 3 keeps
    // just what both allow, the column at clip x 0.25. With CLIPPING off the mask has no effect at
    // all.
    const Case cases[] = {
        {TRUE, 1, "..RR"},    {FALSE, 1, "RRRR"}, {TRUE, 0, "RRRR"}, {TRUE, 3, "..R."},
        {TRUE, 2, "RRR."},    {FALSE, 3, "RRRR"}, {TRUE, 0x40, "RRRR"},  // bit 6: no such plane
    };
    for (const Case& c : cases) {
        dev->clear(D3DCLEAR_TARGET, kBlack, 1.0f, 0);
        dev->SetRenderState(D3DRS_CLIPPING, c.clipping);
        dev->SetRenderState(D3DRS_CLIPPLANEENABLE, c.enable);
        drawQuad(*dev, 0, 0, 64, 48, kRed);
        EXPECT_EQ(redColumns(*dev), c.columns) << "clipping " << c.clipping << ", planes " << c.enable;
        const bool on = c.clipping != 0;
        // The draw above has applied the states, so GL's own switches can be compared with the
        // product of both settings.
        EXPECT_EQ(glIsEnabled(GL_CLIP_DISTANCE0) != 0, on && (c.enable & 1) != 0);
        EXPECT_EQ(glIsEnabled(GL_CLIP_DISTANCE1) != 0, on && (c.enable & 2) != 0);
        // GL guarantees at least eight clip distances, so asking about number 6 is a valid query.
        EXPECT_FALSE(glIsEnabled(GL_CLIP_DISTANCE6)) << "only the device's six planes are ever switched on";
    }
    dev->SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
}

TEST_F(RenderStatesTest, ClipPlanesAreInDirect3DClipSpaceOnScreenAndInTargets)
{
    // The upper half stays in both, although a texture target is drawn upside down for GL.
    std::unique_ptr<GLTexture> texture =
        GLTexture::create(64, 48, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT);
    ASSERT_TRUE(texture);
    std::unique_ptr<GLRenderTarget> target = GLRenderTarget::create(*texture, false);
    ASSERT_TRUE(target);
    dev->SetClipPlane(3, kUpperHalf);
    // Plane 3 is used alone, which also shows that a plane works without the ones before it.
    dev->SetRenderState(D3DRS_CLIPPLANEENABLE, 1u << 3);
    for (GLRenderTarget* where : {static_cast<GLRenderTarget*>(nullptr), target.get()}) {
        dev->SetRenderTarget(where);
        dev->clear(D3DCLEAR_TARGET, kBlack, 1.0f, 0);
        drawQuad(*dev, 0, 0, 64, 48, kRed);
        DeviceTest::Pixels pixels = readTarget(*dev);
        // The cut is at row 24. Rows 22 and 26 check its position closely, rows 4 and 44 which
        // half survived; a plane not adjusted for the flipped target would swap the colours there.
        EXPECT_EQ(hex(pixels.at(32, 4)), hex(kRed)) << (where ? "target" : "screen");
        EXPECT_EQ(hex(pixels.at(32, 22)), hex(kRed)) << (where ? "target" : "screen");
        EXPECT_EQ(hex(pixels.at(32, 26)), hex(kBlack)) << (where ? "target" : "screen");
        EXPECT_EQ(hex(pixels.at(32, 44)), hex(kBlack)) << (where ? "target" : "screen");
    }
    dev->SetRenderTarget(nullptr);
    dev->SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
}

TEST_F(RenderStatesTest, AWorldPlaneCutsWhereItLiesOnceTurnedIntoClipSpace)
{
    // As the water and shadow passes do: clip plane = world plane x transpose(inverse(V x P)).
    D3DXMATRIX view, projection, viewProjection, inverse, inverseTranspose;
    const D3DXVECTOR3 eye(0, 0, -5), at(0, 0, 0), up(0, 1, 0);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixPerspectiveFovLH(&projection, D3DX_PI / 3, 64.0f / 48.0f, 1.0f, 100.0f);
    D3DXMatrixMultiply(&viewProjection, &view, &projection);
    D3DXMatrixInverse(&inverse, nullptr, &viewProjection);
    D3DXMatrixTranspose(&inverseTranspose, &inverse);
    const D3DXPLANE above(0, 1, 0, -0.5f);  // keeps world y > 0.5
    D3DXPLANE clipPlane;
    // A plane does not transform like a point. For p . x to keep its value when x becomes x * M, p
    // has to be multiplied by the inverse transpose of M, and D3DXPlaneTransform expects to be
    // given that matrix ready made.
    D3DXPlaneTransform(&clipPlane, &above, &inverseTranspose);
    dev->SetClipPlane(0, &clipPlane.a);
    dev->SetRenderState(D3DRS_CLIPPLANEENABLE, 1);

    // Row of the world line y = 0.5 on the screen.
    D3DXVECTOR4 onPlane(0, 0.5f, 0, 1), clip;
    // Traced by hand: the camera is 5 units away and the vertical scale is 1 / tan(30 degrees),
    // about 1.732, so clip y is 0.866, w is 5 and their quotient about 0.173. That gives (1 -
    // 0.173) * 24, or row 19.
    D3DXVec4Transform(&clip, &onPlane, &viewProjection);
    const int row = int((1.0f - clip.y / clip.w) * 24.0f);
    // Keeps the probes at row - 2 and row + 2 on the picture, and rows 2 and 46 on opposite sides
    // of the line.
    ASSERT_GT(row, 4);
    ASSERT_LT(row, 44);

    // A quad in the plane z = 0 over the whole view, clockwise as the camera sees it.
    drawTriangles(*dev, DeviceTest::quad(-5, 5, 5, -5, kRed, 0), nullptr, &viewProjection);
    DeviceTest::Pixels pixels = readTarget(*dev);
    EXPECT_EQ(hex(pixels.at(32, UINT(row - 2))), hex(kRed)) << "above the plane";
    EXPECT_EQ(hex(pixels.at(32, 2)), hex(kRed));
    EXPECT_EQ(hex(pixels.at(32, UINT(row + 2))), hex(kBlack)) << "below the plane";
    EXPECT_EQ(hex(pixels.at(32, 46)), hex(kBlack));
    dev->SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
}

TEST_F(RenderStatesTest, ClipSwitchesAndPlanesReachGLOnlyWhenTheyChange)
{
    dev->applyStateChanges();
    dev->SetRenderState(D3DRS_CLIPPING, TRUE);  // the default
    dev->applyStateChanges();
    EXPECT_EQ(dev->getLastAppliedCount(), 0);
    dev->SetRenderState(D3DRS_CLIPPLANEENABLE, 1);
    dev->applyStateChanges();
    EXPECT_EQ(dev->getLastAppliedCount(), 1) << "one group: the clip switches";
    EXPECT_TRUE(glIsEnabled(GL_CLIP_DISTANCE0));
    // Back to no plane in force, which the first upload below depends on.
    dev->SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
    dev->applyStateChanges();

    // The planes go to a program only when they or the set in force are newer than what the
    // program holds; a new program is left alone while none is in force.
    const GLuint program = DeviceTest::kit().program;
    const GLint location = DeviceTest::kit().clipPlanes;
    ASSERT_GE(location, 0);
    glUseProgram(program);
    // Reads the program's own copy. For an array uniform this location stands for the first
    // element, so exactly four floats come back.
    auto uniformPlane0 = [&] {
        GLfloat values[4] = {};
        glGetUniformfv(program, location, values);
        return std::vector<float>(values, values + 4);
    };
    // A value that no plane in this test has. If it is still there after uploadClipPlanes, nothing
    // was sent.
    const std::vector<float> marker = {7, 7, 7, 7};
    glUniform4fv(location, 1, marker.data());
    // The caller keeps one such number per program: the serial of the planes that program last
    // received, with 0 for none yet. uploadClipPlanes compares it with the device's serial and
    // updates it when it sends.
    unsigned long long uploaded = 0;
    dev->SetClipPlane(0, kRightOfCentre);
    dev->uploadClipPlanes(location, uploaded);
    EXPECT_EQ(uploaded, 0u) << "no plane in force";
    EXPECT_EQ(uniformPlane0(), marker);

    // The upload takes the set in force from the recorded states, so no applyStateChanges is
    // needed between this line and the next.
    dev->SetRenderState(D3DRS_CLIPPLANEENABLE, 1);
    dev->uploadClipPlanes(location, uploaded);
    EXPECT_EQ(uploaded, dev->getClipPlaneSerial());
    EXPECT_EQ(uniformPlane0(), std::vector<float>(kRightOfCentre, kRightOfCentre + 4));

    // Overwrites the plane behind the device's back, so that a needless second upload would show
    // by erasing the marker.
    glUniform4fv(location, 1, marker.data());
    dev->SetClipPlane(0, kRightOfCentre);  // the same value: nothing new
    dev->uploadClipPlanes(location, uploaded);
    EXPECT_EQ(uniformPlane0(), marker) << "planes the program holds are not sent again";

    const unsigned long long before = dev->getClipPlaneSerial();
    dev->SetClipPlane(0, kLeftOfThreeQuarters);
    // The serial has to change with the plane's value, since that is how programs notice they are
    // out of date.
    EXPECT_NE(dev->getClipPlaneSerial(), before);
    dev->uploadClipPlanes(location, uploaded);
    EXPECT_EQ(uniformPlane0(), std::vector<float>(kLeftOfThreeQuarters, kLeftOfThreeQuarters + 4));

    // Switched off, the program gets zeros, which clip nothing on any driver.
    dev->SetRenderState(D3DRS_CLIPPING, FALSE);
    dev->uploadClipPlanes(location, uploaded);
    EXPECT_EQ(uniformPlane0(), std::vector<float>(4, 0.0f));
    EXPECT_EQ(uploaded, dev->getClipPlaneSerial());
    glUseProgram(0);
    // Zero makes the kit treat its program as never supplied, so the next draw with planes in
    // force sends them again instead of trusting the stale serial.
    DeviceTest::kit().clipPlanesUploaded = 0;  // the kit's program was written behind its back
    dev->SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
}

TEST_F(RenderStatesTest, AStateBlockPutsClippingBack)
{
    dev->SetClipPlane(0, kRightOfCentre);
    dev->SetRenderState(D3DRS_CLIPPLANEENABLE, 1);
    std::unique_ptr<D3DStateBlock> block;
    // The block now holds plane 0, the enable mask and CLIPPING, which is TRUE by default. The
    // plane and the switch are changed next.
    ASSERT_EQ(dev->CreateStateBlock(D3DSBT_ALL, block), D3D_OK);

    dev->SetClipPlane(0, kLeftOfThreeQuarters);
    dev->SetRenderState(D3DRS_CLIPPING, FALSE);
    drawQuad(*dev, 0, 0, 64, 48, kRed);
    EXPECT_EQ(redColumns(*dev), "RRRR");
    EXPECT_FALSE(glIsEnabled(GL_CLIP_DISTANCE0));

    ASSERT_EQ(block->Apply(), D3D_OK);
    // Wipes the full red quad; otherwise its left half would remain and the columns would read
    // "RRRR" even with clipping restored.
    dev->clear(D3DCLEAR_TARGET, kBlack, 1.0f, 0);
    drawQuad(*dev, 0, 0, 64, 48, kRed);
    // This pattern needs the plane back as well as the switch: with the switch alone, the plane
    // set after the snapshot would give "RRR.".
    EXPECT_EQ(redColumns(*dev), "..RR");
    EXPECT_TRUE(glIsEnabled(GL_CLIP_DISTANCE0));
    dev->SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
}

} // namespace
