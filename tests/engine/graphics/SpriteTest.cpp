// Tests of the two sprites on a real device (SDL's offscreen driver): the plain sprite's
// nesting, pausing and drawing, and the batched sprite's pixels (solid colours, exact texels,
// filtered and mip-mapped pictures drawn smaller, blending, rotation, 3D quads, tiling), its
// draw calls per batch (texture slots, the "TEX_COUNT" annotation, sorting, per-quad drawing),
// culling, the vertex ring, the state block and device resets. Everything draws into a small
// texture target and is read back.

#define QUINDLE_TEST_COMPILES_SHADERS
#include "tests/platform/OffscreenTestSupport.h"
#include "tests/engine/graphics/SpriteTestSupport.h"

#include "engine/core/Text.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/devices/AppWindow.h"
#include "engine/devices/D3DDevice.h"
#include "engine/devices/D3DInitParams.h"
#include "engine/devices/D3DInterface.h"
#include "engine/render3d/LookAtCamera.h"
#include "engine/devices/GLRenderTarget.h"
#include "engine/graphics/Effect.h"
#include "engine/graphics/EffectCache.h"
#include "engine/graphics/ImageFile.h"
#include "engine/graphics/SpritePair.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureManager.h"
#include "platform/Display.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

using namespace Lanthorn;
namespace fs = std::filesystem;

namespace {

// Width and height of the square target, and also its row length: pixel (x, y) of a read-back
// picture sits at index y * 32 + x, so a picture holds 1024 values.
constexpr int kSize = 32;
// The value a pixel keeps when no quad covers it. A quad that should be told apart from the
// background must therefore not be opaque black.
constexpr DWORD kClear = 0xFF000000;
constexpr float kPi = 3.14159265f;

// Colours are compared as text so that a failing check prints 0xFF00FF00 instead of a decimal
// number. The result takes ten characters and a terminator, which fits the buffer.
std::string hex(DWORD value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", unsigned(value));
    return text;
}

// Reads the effect from the source tree in binary mode, so the text arrives unchanged. A file that
// cannot be opened gives an empty string, which the environment's SetUp checks for before it
// builds anything.
std::string readSpriteSource()
{
    std::ifstream in(std::string(QUINDLE_SOURCE_DIR) + "/data/FX/Sprite.fx", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The text with every `from` replaced by `to`.
std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    // The search goes on behind the inserted text, so a replacement that contains `from` is not
    // replaced again. `from` must not be empty, because an empty string is found at each position
    // and the loop would not end. When `from` does not occur, the text comes back unchanged and
    // without a warning.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Builds an effect from text and hands it to the caller. The macro has to be added before
// loadFromSource, since it takes part in compiling the text. A failed build is reported as a test
// failure, but the effect object is still returned, so the pointer is not null even then.
Effect* loadEffect(const std::string& source, const char* texCount = nullptr)
{
    auto* effect = new Effect();
    if (texCount) {
        EffectMacroList macros;
        macros.macros.push_back(EffectMacro{"TEX_COUNT", texCount});
        effect->addMacros(macros);
    }
    EXPECT_TRUE(effect->loadFromSource(source, L"data\\FX\\Sprite.fx"));
    return effect;
}

// The device interface of the program with a device, and the effects the tests draw with.
class SpriteEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // Done before the first effect is built: the five effects below are loaded under one and
        // the same file name although their texts or macros differ, so a result remembered from
        // one must not stand in for another.
        setEffectCacheEnabled(false);
        ASSERT_TRUE(startDeviceInterface(640, 480, 1024, 768, {{640, 480, 60, 22}, {1024, 768, 60, 22}}));

        const std::string source = readSpriteSource();
        ASSERT_FALSE(source.empty());
        eightSlots = loadEffect(source);
        oneSlot = loadEffect(source, "1");
        // Without the annotation the sprite has to choose the number of texture slots itself. This
        // variant and the next depend on the exact spelling of the annotation in the shipped
        // effect: if that changes, nothing is replaced and both behave like the first one.
        noAnnotation = loadEffect(replaced(source, "@int TEX_COUNT = TEX_COUNT", ""));
        zeroSlots = loadEffect(replaced(source, "@int TEX_COUNT = TEX_COUNT", "@int TEX_COUNT = 0"));
        pointSampled = loadEffect(replaced(source, "= LINEAR", "= POINT"));
    }

    // These stay null until SetUp has run, so they may be read inside a test but not while static
    // objects are being initialised. All tests share them, so a test should pass them on without
    // changing them.
    static inline Effect* eightSlots = nullptr;
    static inline Effect* oneSlot = nullptr;
    static inline Effect* noAnnotation = nullptr;
    static inline Effect* zeroSlots = nullptr;
    static inline Effect* pointSampled = nullptr; // the shipped effect with every filter POINT
};

// Initialising this constant registers the environment before main runs. GoogleTest takes
// ownership of the object and calls its SetUp once, ahead of the first test.
const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new SpriteEnvironment);

// Each test draws into a fresh 32 x 32 texture target cleared to opaque black.
class SpriteTest : public ::testing::Test {
protected:
    // Setting the effect here matters for each test, because the sprite outlives the tests and one
    // of them sets its effect to null. Begin calls that name no effect use this one.
    void SetUp() override
    {
        ASSERT_NE(device(), nullptr);
        m_target = std::make_unique<TestPixelTarget>(kSize, false);
        ASSERT_TRUE(m_target->ok());
        useTarget();
        sprite().setEffect(SpriteEnvironment::eightSlots);
    }

    // Cleans up after tests that an ASSERT left early with a batch still running. The sprites are
    // shared, so an open batch would make the next test's Begin fail or nest.
    void TearDown() override
    {
        // One End is enough here because the batched sprite does not nest. The plain sprite counts
        // its Begins, so it is ended in a loop until the depth is back at zero.
        if (sprite().isInBatch())
            sprite().End();
        while (plain().isInBatch())
            plain().End();
        // The target and the textures go last: ending a batch can still draw queued quads, and
        // those need both.
        m_target.reset();
        m_textures.clear();
    }

    static D3DDevice* device() { return D3DInterface::getInstance()->getDevice(); }
    static SpritePair& pair() { return *D3DInterface::getInstance()->getSpritePair(); }
    static Sprite& sprite() { return *pair().getSprite(); }
    static D3DXSprite& plain() { return *pair().getD3DXSprite(); }

    // Binds the target and clears it. Tests call it again halfway when they compare several
    // pictures, so that nothing from the previous one is left over. A failed ASSERT in here leaves
    // this helper but not the calling test.
    void useTarget()
    {
        ASSERT_TRUE(m_target->use(kClear));
    }

    // A texture whose texel (x, y) is `colour(x, y)` (0xAARRGGBB).
    Texture2D* texture(unsigned width, unsigned height, const std::function<DWORD(unsigned, unsigned)>& colour)
    {
        // The fixture owns the texture, and the returned pointer holds until TearDown. Adding more
        // textures may move the unique_ptrs in the vector but not the textures they point to.
        m_textures.emplace_back(createTexelTexture(width, height, colour));
        return m_textures.back().get();
    }
    // With the default size of 1 the texture has a single texel, so an unscaled 2D quad covers one
    // pixel, and a scaling of n gives n by n pixels.
    Texture2D* solid(DWORD colour, unsigned size = 1)
    {
        return texture(size, size, [colour](unsigned, unsigned) { return colour; });
    }

    std::vector<DWORD> pixels() { return m_target->pixels(); }
    // The index is checked against the whole picture, not against the row: x = 32 with y = 0 would
    // read pixel (0, 1). Callers keep x below kSize.
    DWORD at(const std::vector<DWORD>& values, int x, int y) { return values.at(std::size_t(y) * kSize + x); }

    // Expects the pixels of [left, right) x [top, bottom) to be `inside` and, with `outside`
    // given, the ring of pixels around it to be that.
    void expectRect(int left, int top, int right, int bottom, DWORD inside, const char* what)
    {
        // The whole target is compared, and all pixels outside the rectangle must still have the
        // clear colour. Right and bottom are exclusive, so 3, 5, 7, 9 means x 3 to 6 and y 5 to 8.
        // An empty rectangle such as 0, 0, 0, 0 checks that nothing was drawn at all.
        const std::vector<DWORD> values = pixels();
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                const bool in = x >= left && x < right && y >= top && y < bottom;
                const DWORD expected = in ? inside : kClear;
                ASSERT_EQ(hex(at(values, x, y)), hex(expected)) << what << " at " << x << "," << y;
            }
        }
    }

    // A running total of the device that is not reset per test, so tests store the value first and
    // look at the difference.
    unsigned long long drawCalls() const { return device()->getDrawCallCount(); }

    // Queues a 2-pixel square of the texture at cell (column, row) of a 2-pixel grid.
    void drawCell(Texture2D* texture, int column, int row, D3DCOLOR colour = 0xFFFFFFFF)
    {
        // The fixed scaling of 2 gives a 2-pixel square for a 1 x 1 texture; a larger texture
        // would spill into the neighbouring cells. Cell (3, 1) covers x 6 to 7 and y 2 to 3, and
        // columns and rows from 0 to 15 lie on the target.
        const D3DXVECTOR2 scaling(2.0f, 2.0f);
        const D3DXVECTOR2 where(float(column * 2), float(row * 2));
        EXPECT_TRUE(sprite().draw2D(texture, nullptr, &scaling, nullptr, 0.0f, &where, colour));
    }

    std::unique_ptr<TestPixelTarget> m_target;
    std::vector<std::unique_ptr<Texture2D>> m_textures;
};

// [SECTION] Plain sprite

TEST_F(SpriteTest, PlainSpriteNestsAndOnlyTheOutermostPairReachesTheDrawer)
{
    ID3DXSprite* drawer = plain().getD3DXSpriteRef();
    ASSERT_NE(drawer, nullptr);
    // The drawer is shared by the tests and its counters keep growing, so the expectations below
    // are written relative to these two values.
    const unsigned begun = drawer->getBeginCount();
    const unsigned ended = drawer->getEndCount();
    EXPECT_TRUE(plain().Begin(SPRITE_ALPHABLEND));
    // The inner Begin passes other flags on purpose. The check on getFlags below shows that the
    // flags of the outermost Begin stay in force, together with one flag the plain sprite adds
    // itself.
    EXPECT_TRUE(plain().Begin(0));
    EXPECT_TRUE(plain().isInBatch());
    EXPECT_EQ(drawer->getFlags(), SPRITE_ALPHABLEND | D3DXSPRITE_DO_NOT_ADDREF_TEXTURE);
    EXPECT_FALSE(plain().End()) << "an inner End answers false";
    EXPECT_EQ(drawer->getEndCount(), ended);
    EXPECT_TRUE(plain().End());
    EXPECT_FALSE(plain().isInBatch());
    EXPECT_EQ(drawer->getBeginCount(), begun + 1);
    EXPECT_EQ(drawer->getEndCount(), ended + 1);
    EXPECT_FALSE(plain().End()) << "an End without a batch";
}

TEST_F(SpriteTest, PlainSpritePauseEndsAndResumeRestartsWithTheSameDepthAndFlags)
{
    ID3DXSprite* drawer = plain().getD3DXSpriteRef();
    const unsigned begun = drawer->getBeginCount();
    // Three nested Begins give a depth of 3. Pausing must end the drawer completely whatever the
    // depth, and resuming must bring back that depth so that the callers' three Ends still match.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(plain().Begin(SPRITE_ALPHABLEND | SPRITE_SORT_TEXTURE));
    plain().pauseBatch();
    EXPECT_FALSE(plain().isInBatch());
    EXPECT_FALSE(drawer->isBegun());
    plain().resumeBatch();
    EXPECT_EQ(plain().getDepth(), 3u);
    EXPECT_TRUE(drawer->isBegun());
    EXPECT_EQ(drawer->getFlags(), SPRITE_ALPHABLEND | SPRITE_SORT_TEXTURE | D3DXSPRITE_DO_NOT_ADDREF_TEXTURE);
    // One start from the outermost Begin and one from resumeBatch. Restoring a depth of 3 must not
    // start the drawer three times.
    EXPECT_EQ(drawer->getBeginCount(), begun + 2);
    EXPECT_FALSE(plain().End());
    EXPECT_FALSE(plain().End());
    EXPECT_TRUE(plain().End());

    // Pausing outside a batch changes nothing, and resuming then begins nothing.
    plain().pauseBatch();
    plain().resumeBatch();
    EXPECT_FALSE(plain().isInBatch());
    EXPECT_EQ(drawer->getBeginCount(), begun + 2);
}

TEST_F(SpriteTest, PlainSpriteDrawsTheRectangleOfUseAndRefusesARawTextureWithoutSource)
{
    // An 8 x 4 atlas, red on the left and green on the right, and its right half as a part.
    Texture2D* atlas = texture(8, 4, [](unsigned x, unsigned) { return x < 4 ? 0xFFFF0000u : 0xFF00FF00u; });
    // The part runs from 4 to 8 across and from 0 to 4 down, which is the green half of the atlas,
    // 4 x 4 texels.
    XMLNode definition(L"TEX_PART");
    auto* rect = new XMLNode(L"TEX_RECT");
    rect->addAttribute(new XMLAttribute(L"L", L"4"));
    rect->addAttribute(new XMLAttribute(L"T", L"0"));
    rect->addAttribute(new XMLAttribute(L"R", L"8"));
    rect->addAttribute(new XMLAttribute(L"B", L"4"));
    definition.addChild(rect);
    // The part refers to the atlas. As a local it is destroyed when the test returns, before
    // TearDown deletes the atlas.
    auto part = std::make_unique<Texture2D>();
    ASSERT_TRUE(part->loadPart(definition, atlas));

    const SpriteDrawParams placement(D3DXVECTOR2(3, 5), D3DXVECTOR2(4, 4), 0.0f, D3DXVECTOR2(0, 0));
    ASSERT_TRUE(plain().Begin(SPRITE_ALPHABLEND));
    // No source rectangle is given, so the texture object supplies its own. If the whole atlas
    // were drawn instead, red would show up in the 4 x 4 area.
    EXPECT_TRUE(plain().drawTexture(part.get(), nullptr, placement, SDP_SCALE, SDP_SCALE, 0xFFFFFFFF));
    // A raw device texture has no rectangle of its own to fall back on, so a null source is
    // refused. The target position (20, 20) lies away from the first quad, so the final check of
    // the whole target would also notice if something had been drawn.
    EXPECT_FALSE(plain().drawD3DTexture(atlas->getTextureRef(), nullptr,
                                        SpriteDrawParams(D3DXVECTOR2(20, 20), D3DXVECTOR2(4, 4), 0.0f,
                                                         D3DXVECTOR2(0, 0)),
                                        SDP_SCALE, SDP_SCALE, 0xFFFFFFFF));
    EXPECT_FALSE(plain().drawTexture(nullptr, nullptr, placement, SDP_SCALE, SDP_SCALE, 0xFFFFFFFF));
    EXPECT_TRUE(plain().End());
    expectRect(3, 5, 7, 9, 0xFF00FF00, "the part's 4x4 texels at (3, 5)");
}

TEST_F(SpriteTest, PlainSpriteBlendsWithTheAlphaFlagAndPlacesByItsTransform)
{
    // Replaces the fixture's black with blue, so that a transparent, a mixed and a covering red
    // quad give three different colours.
    device()->clear(D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
    Texture2D* white = solid(0xFFFFFFFF, 2);
    ASSERT_TRUE(plain().Begin(SPRITE_ALPHABLEND));
    const D3DXVECTOR2 scaling(3.0f, 3.0f);
    const D3DXVECTOR2 left(0.0f, 0.0f);
    const D3DXVECTOR2 middle(10.0f, 0.0f);
    const D3DXVECTOR2 right(20.0f, 0.0f);
    // Two texels scaled by 3 make 6 pixels, so the quads cover x 0 to 5, 10 to 15 and 20 to 25. A
    // quad with alpha 0 is still accepted and drawn, it just leaves no trace.
    EXPECT_TRUE(plain().draw2D(white, nullptr, &scaling, nullptr, 0.0f, &left, 0x00FF0000));
    EXPECT_TRUE(plain().draw2D(white, nullptr, &scaling, nullptr, 0.0f, &middle, 0x80FF0000));
    EXPECT_TRUE(plain().draw2D(white, nullptr, &scaling, nullptr, 0.0f, &right, 0xFFFF0000));
    EXPECT_TRUE(plain().End());
    const std::vector<DWORD> values = pixels();
    expectColourNear(at(values, 2, 2), 0x0000FF, "alpha 0 leaves the blue");
    // An alpha of 0x80 is 128/255, about 0.502. Red becomes 255 * 0.502 = 128 (0x80), and the blue
    // that remains is 255 * 0.498 = 127 (0x7F).
    expectColourNear(at(values, 12, 2), 0x80007F, "alpha 0.5 mixes");
    expectColourNear(at(values, 22, 2), 0xFF0000, "alpha 1 covers");
    expectColourNear(at(values, 26, 2), 0x0000FF, "the scaled quad is 6 pixels wide");
    expectColourNear(at(values, 22, 6), 0x0000FF, "and 6 pixels high");
}

TEST_F(SpriteTest, PlainSprite3DQuadKeepsTheSourceSizeScaledAboutItsCentre)
{
    Texture2D* green = solid(0xFF00FF00, 2);
    const RECT all{0, 0, 2, 2};
    const D3DXVECTOR3 scaling(2.0f, 3.0f, 1.0f);
    const D3DXVECTOR3 translation(10.0f, 10.0f, 0.5f);
    const D3DXVECTOR3 centre(1.0f, 1.0f, 0.0f);
    ASSERT_TRUE(plain().Begin(0));
    // The plain sprite's 3D quad starts from the size of the source rectangle, so the scaling is a
    // factor: 2 x 2 texels become 4 x 6. The batched sprite's 3D quads start from a unit square,
    // where the same argument is the size itself.
    EXPECT_TRUE(plain().draw3D(green, &all, &scaling, nullptr, &translation, &centre, 0xFFFFFFFF));
    EXPECT_FALSE(plain().draw3D(nullptr, &all, &scaling, nullptr, &translation, &centre, 0xFFFFFFFF));
    EXPECT_TRUE(plain().End());
    // The 2 x 2 source from -centre, scaled (2, 3), moved to (10, 10): x 8..12, y 7..13.
    expectRect(8, 7, 12, 13, 0xFF00FF00, "the plain sprite's 3D quad");
}

// [SECTION] Batched sprite: batches

TEST_F(SpriteTest, BatchNeedsALoadedEffectAndDoesNotNest)
{
    Texture2D* red = solid(0xFFFF0000);
    // Takes away the effect that the fixture's SetUp provided, so that Begin has neither an
    // argument nor a default to use.
    sprite().setEffect(nullptr);
    const auto before = drawCalls();
    EXPECT_FALSE(sprite().Begin(0)) << "no effect given and no default";
    EXPECT_FALSE(sprite().isInBatch());
    const D3DXVECTOR2 where(4, 4);
    EXPECT_FALSE(sprite().draw2D(red, nullptr, nullptr, nullptr, 0.0f, &where, 0xFFFFFFFF)) << "no batch running";
    // An End without a running batch has to be harmless; the unchanged draw call count and the
    // empty target are checked at the end.
    sprite().End();

    Effect broken;
    EXPECT_FALSE(sprite().Begin(0, &broken)) << "an effect that was never built";

    EXPECT_TRUE(sprite().Begin(0, SpriteEnvironment::eightSlots));
    // The refused Begin must leave the running batch as it is, which the next line checks.
    EXPECT_FALSE(sprite().Begin(0, SpriteEnvironment::eightSlots)) << "the batched sprite does not nest";
    EXPECT_TRUE(sprite().isInBatch());
    EXPECT_FALSE(sprite().End()) << "End answers false whatever happened";
    EXPECT_FALSE(sprite().isInBatch());
    EXPECT_EQ(drawCalls(), before);
    expectRect(0, 0, 0, 0, 0, "nothing drawn");
}

TEST_F(SpriteTest, AnInnerEndOfANestingCallerFlushesTheWholeBatch)
{
    Texture2D* red = solid(0xFFFF0000);
    ASSERT_TRUE(sprite().Begin(0));
    drawCell(red, 0, 0);
    // The refusal is not counted anywhere. The End that a nesting caller pairs with it therefore
    // ends the outer batch and draws its quads, and the outer caller's later draws are refused.
    EXPECT_FALSE(sprite().Begin(0));
    sprite().End();
    EXPECT_EQ(at(pixels(), 0, 0), 0xFFFF0000u) << "drawn by the first End";
    const D3DXVECTOR2 where(8, 8);
    EXPECT_FALSE(sprite().draw2D(red, nullptr, nullptr, nullptr, 0.0f, &where, 0xFFFFFFFF));
    sprite().End();
}

TEST_F(SpriteTest, NineTexturesTakeTwoDrawCallsWithEightSlotsAndThreeWithTheDefaultFour)
{
    const DWORD colours[9] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00, 0xFFFF00FF,
                              0xFF00FFFF, 0xFF808080, 0xFFFFFFFF, 0xFF804020};
    std::vector<Texture2D*> textures;
    for (DWORD colour : colours)
        textures.push_back(solid(colour));
    // Draw calls follow from how many different textures fit in one call. Nine textures with eight
    // slots split into 8 + 1, with four slots into 4 + 4 + 1, and with one slot into nine calls. A
    // count of zero is raised to one, otherwise no texture could be placed.
    const struct {
        const char* label;
        Effect* effect;
        unsigned long long calls;
    } cases[] = {
        {"TEX_COUNT 8", SpriteEnvironment::eightSlots, 2},
        {"no TEX_COUNT: four slots", SpriteEnvironment::noAnnotation, 3},
        {"TEX_COUNT 1", SpriteEnvironment::oneSlot, 9},
        {"TEX_COUNT 0 still leaves one slot", SpriteEnvironment::zeroSlots, 9},
    };
    for (const auto& c : cases) {
        useTarget();
        const auto before = drawCalls();
        ASSERT_TRUE(sprite().Begin(0, c.effect));
        for (int i = 0; i < 9; ++i)
            drawCell(textures[std::size_t(i)], i, 0);
        sprite().End();
        EXPECT_EQ(drawCalls() - before, c.calls) << c.label;
        const std::vector<DWORD> values = pixels();
        // Looks at the lower right pixel of each cell, so quad 3 is read at (7, 1). This catches a
        // quad that was given the wrong texture slot, which the draw call count alone would miss.
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(hex(at(values, i * 2 + 1, 1)), hex(colours[i])) << c.label << ": quad " << i;
    }
}

TEST_F(SpriteTest, AlternatingTexturesShareOneDrawCallAndSortingGroupsASingleSlot)
{
    Texture2D* a = solid(0xFFFF0000);
    Texture2D* b = solid(0xFF00FF00);
    auto before = drawCalls();
    ASSERT_TRUE(sprite().Begin(0));
    // Six quads switch texture five times, yet both textures have a slot of their own in the
    // eight-slot effect, so no switch forces a new draw call.
    for (int i = 0; i < 6; ++i)
        drawCell(i % 2 ? b : a, i, 0);
    sprite().End();
    EXPECT_EQ(drawCalls() - before, 1u);

    // With one slot, A B A B takes four draw calls unsorted and two sorted by texture.
    for (DWORD flags : {DWORD(0), SPRITE_SORT_TEXTURE}) {
        before = drawCalls();
        ASSERT_TRUE(sprite().Begin(flags, SpriteEnvironment::oneSlot));
        // Both passes draw the same cells, in row 2 and thus from y = 4, with A in the even and B
        // in the odd columns. Sorting turns A B A B into A A B B, which leaves one texture change
        // and two calls.
        for (int i = 0; i < 4; ++i)
            drawCell(i % 2 ? b : a, i, 2);
        sprite().End();
        EXPECT_EQ(drawCalls() - before, flags ? 2u : 4u) << "flags " << flags;
    }
    const std::vector<DWORD> values = pixels();
    EXPECT_EQ(at(values, 0, 4), 0xFFFF0000u);
    EXPECT_EQ(at(values, 2, 4), 0xFF00FF00u) << "sorting keeps each quad where it was placed";
}

TEST_F(SpriteTest, ATextureDeletedAfterItsBatchIsNotBoundByTheNextOne)
{
    // Two slots used, then the second texture deleted, then a batch of one slot: the effect
    // must not still hold the deleted texture (the sanitizer build sees the stale use).
    Texture2D* kept = solid(0xFFFF0000);
    // Kept out of the fixture's list so that it can be deleted in the middle of the test.
    auto doomed = std::make_unique<Texture2D>();
    ASSERT_TRUE(doomed->createEmpty(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED));
    ASSERT_TRUE(sprite().Begin(0));
    drawCell(kept, 0, 0);
    drawCell(doomed.get(), 1, 0);
    sprite().End();
    // Deleted after End, when no queued quad refers to it any more. What could still refer to it
    // is the effect's second texture slot, which the next batch does not fill.
    doomed.reset();
    ASSERT_TRUE(sprite().Begin(0));
    drawCell(kept, 2, 0);
    sprite().End();
    EXPECT_EQ(at(pixels(), 4, 0), 0xFFFF0000u);
}

TEST_F(SpriteTest, DrawAtOnceDrawsEachQuadAndThe3DQuadsOnlyOnce)
{
    // The blue background shows how often the half-transparent quad is drawn. Once gives about
    // 0x80007F, while a second pass would push it to about 0xC0003F.
    device()->clear(D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
    D3DXMATRIX view;
    D3DXMATRIX projection;
    D3DXMatrixIdentity(&view);
    // Maps world units to target pixels, with bottom and top given so that y grows downwards as in
    // 2D drawing, and z from 0 to 1. The quad at (20, 20) with size 4 then covers pixels 20 to 23
    // both ways.
    D3DXMatrixOrthoOffCenterLH(&projection, 0.0f, float(kSize), float(kSize), 0.0f, 0.0f, 1.0f);
    device()->SetTransform(D3DTS_VIEW, &view);
    device()->SetTransform(D3DTS_PROJECTION, &projection);
    Texture2D* white = solid(0xFFFFFFFF);
    const RECT all{0, 0, 1, 1};
    const D3DXVECTOR3 size(4.0f, 4.0f, 1.0f);
    const D3DXVECTOR3 place(20.0f, 20.0f, 0.5f);

    ASSERT_TRUE(sprite().Begin(SPRITE_ALPHABLEND | SPRITE_DRAW_AT_ONCE));
    EXPECT_TRUE(sprite().drawD3D3D(white->getTextureRef(), &all, &size, nullptr, &place, nullptr, 0x80FF0000));
    // Taken after the 3D quad was queued. If that quad were drawn at once like the 2D ones, its
    // call would be missing from the total of three after End.
    const auto before = drawCalls();
    drawCell(white, 0, 0);
    EXPECT_EQ(drawCalls() - before, 1u) << "drawn at once";
    drawCell(white, 1, 0);
    EXPECT_EQ(drawCalls() - before, 2u);
    EXPECT_EQ(sprite().getQueued2D(), 0u);
    sprite().End();
    EXPECT_EQ(drawCalls() - before, 3u) << "End draws the 3D quad, once";
    expectColourNear(at(pixels(), 22, 22), 0x80007F, "blended once over the blue");
}

// [SECTION] Batched sprite: pixels

TEST_F(SpriteTest, SolidAndPointSampledTexelsLandOnExactPixels)
{
    // A 4 x 2 texture of eight different texels, drawn 1:1 by the shipped (filtering) effect,
    // and scaled by 2 by its point-sampling variant.
    const DWORD texels[8] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF,
                             0xFF800000, 0xFF008000, 0xFF000080, 0xFF808080};
    Texture2D* grid = texture(4, 2, [&texels](unsigned x, unsigned y) { return texels[y * 4 + x]; });
    ASSERT_TRUE(sprite().Begin(0));
    // At whole-pixel positions and without scaling, each pixel centre falls on a texel centre,
    // where a linear filter returns that texel unmixed. That is why the filtering effect can be
    // checked for exact colours.
    const D3DXVECTOR2 oneToOne(2, 3);
    EXPECT_TRUE(sprite().draw2D(grid, nullptr, nullptr, nullptr, 0.0f, &oneToOne, 0xFFFFFFFF));
    const D3DXVECTOR2 tinted(20, 20);
    EXPECT_TRUE(sprite().draw2D(solid(0xFFFFFFFF, 2), nullptr, nullptr, nullptr, 0.0f, &tinted, 0xFF20C040));
    sprite().End();
    // The effect belongs to the batch, so the point-sampled picture needs a batch of its own.
    // Scaled by 2, linear filtering would mix neighbouring texels.
    ASSERT_TRUE(sprite().Begin(0, SpriteEnvironment::pointSampled));
    const D3DXVECTOR2 doubled(2.0f, 2.0f);
    const D3DXVECTOR2 below(2, 10);
    EXPECT_TRUE(sprite().draw2D(grid, nullptr, &doubled, nullptr, 0.0f, &below, 0xFFFFFFFF));
    sprite().End();

    const std::vector<DWORD> values = pixels();
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(hex(at(values, 2 + x, 3 + y)), hex(texels[y * 4 + x])) << "1:1 texel " << x << "," << y;
            // Visits the four pixels of each doubled texel, sub % 2 giving the column and sub / 2
            // the row. For texel (1, 0) and sub 3 that is pixel (2 + 2 + 1, 10 + 0 + 1) = (5, 11).
            for (int sub = 0; sub < 4; ++sub)
                EXPECT_EQ(hex(at(values, 2 + 2 * x + sub % 2, 10 + 2 * y + sub / 2)), hex(texels[y * 4 + x]))
                    << "doubled texel " << x << "," << y;
        }
    }
    // The pixels next to the quads must be untouched: left of the 1:1 picture, right of it (2 +
    // 4), below it (3 + 2), right of the doubled one (2 + 8) and right of the tinted one (20 + 2).
    EXPECT_EQ(at(values, 1, 3), kClear);
    EXPECT_EQ(at(values, 6, 3), kClear);
    EXPECT_EQ(at(values, 2, 5), kClear);
    EXPECT_EQ(at(values, 10, 10), kClear);
    EXPECT_EQ(hex(at(values, 21, 21)), hex(0xFF20C040)) << "the colour multiplies the texture";
    EXPECT_EQ(at(values, 22, 21), kClear);
}

TEST_F(SpriteTest, BlendingAtAlphaZeroHalfAndOne)
{
    device()->clear(D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
    Texture2D* white = solid(0xFFFFFFFF);
    Texture2D* halfRed = solid(0x80FF0000);
    ASSERT_TRUE(sprite().Begin(SPRITE_ALPHABLEND));
    // Empty columns between the cells keep the quads apart. The first three take their alpha from
    // the draw colour, while the last one has a white draw colour and takes it from the texture,
    // as the two are multiplied.
    drawCell(white, 0, 0, 0x00FF0000);
    drawCell(white, 2, 0, 0x80FF0000);
    drawCell(white, 4, 0, 0xFFFF0000);
    drawCell(halfRed, 6, 0);
    sprite().End();
    const std::vector<DWORD> values = pixels();
    expectColourNear(at(values, 1, 1), 0x0000FF, "alpha 0");
    expectColourNear(at(values, 5, 1), 0x80007F, "alpha 0.5 from the colour");
    expectColourNear(at(values, 9, 1), 0xFF0000, "alpha 1");
    expectColourNear(at(values, 13, 1), 0x80007F, "alpha 0.5 from the texture");
}

TEST_F(SpriteTest, AHardEdgeDrawnSmallerIsFilteredIntoGrey)
{
    // Black up to column 6, white from column 7, drawn at 0.64 across (a card of 200 texels
    // drawn 128 pixels wide): the pixel over the edge mixes both, where sampling the nearest
    // texel could only give black or white.
    Texture2D* edge = texture(40, 4, [](unsigned x, unsigned) { return x < 7 ? 0xFF000000u : 0xFFFFFFFFu; });
    ASSERT_TRUE(sprite().Begin(0));
    // The edge at texel 7 lands at 7 * 0.64 = 4.48, inside pixel 4. The centre of that pixel looks
    // up texel position 4.5 / 0.64 = 7.03, between the centre of the last black texel (6.5) and
    // that of the first white one (7.5), so it comes out about half grey.
    const D3DXVECTOR2 narrower(0.64f, 1.0f);
    const D3DXVECTOR2 corner(0.0f, 0.0f);
    EXPECT_TRUE(sprite().draw2D(edge, nullptr, &narrower, nullptr, 0.0f, &corner, 0xFFFFFFFF));
    sprite().End();
    const std::vector<DWORD> values = pixels();
    std::string row;
    int greys = 0;
    for (int x = 0; x < 10; ++x) {
        const int red = int((at(values, x, 1) >> 16) & 0xFF);
        row += " " + std::to_string(red);
        // Counts clear mixtures and leaves a margin for values close to black or white. Together
        // with the check that brightness does not fall from left to right, exactly one such pixel
        // means a filtered edge that is not smeared.
        greys += red > 0x40 && red < 0xC0;
        if (x > 0)
            EXPECT_GE(red, int((at(values, x - 1, 1) >> 16) & 0xFF)) << "from black to white:" << row;
    }
    EXPECT_EQ(greys, 1) << "one grey pixel over the edge:" << row;
    EXPECT_EQ(at(values, 2, 1), 0xFF000000u) << row;
    EXPECT_EQ(at(values, 6, 1), 0xFFFFFFFFu) << row;
}

TEST_F(SpriteTest, PicturesFromFilesAreDrawnSmallerThroughTheirMipLevelsAndOneToOneExactly)
{
    // Stripes one texel wide in a picture file, loaded each way a picture arrives. Drawn at 0.3
    // the smaller levels make an even grey (filtering the full-size level alone leaves light
    // and dark pixels); drawn 1:1 on whole pixels every pixel is still one texel.
    const fs::path folder = fs::temp_directory_path() / ("quindle-sprite-test-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    std::vector<std::uint8_t> bytes(64 * 16 * 4);
    // The width is even, so i % 2 is the same as the column's parity in each row and the stripes
    // run vertically. Black and white also read the same whichever order the colour channels are
    // stored in.
    for (unsigned i = 0; i < 64 * 16; ++i) {
        const DWORD colour = i % 2 ? 0xFFFFFFFFu : 0xFF000000u;
        std::memcpy(&bytes[i * 4], &colour, 4);
    }
    std::vector<std::uint8_t> png;
    ASSERT_TRUE(encodePngToMemory(bytes.data(), 64, 16, png));
    const std::string path = (folder / "stripes.png").string();
    // The stream is a temporary that is destroyed at the end of this statement, so the file is
    // written out and closed before the loaders below open it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));

    const std::string file = "<FILE FILENAME=\"" + path + "\"/>";
    XMLNode list;
    ASSERT_TRUE(readXML(list,
                        toWide("<TEXTURES><TEXTUR2D NAME=\"definition\">" + file +
                               "<TEX_PART NAME=\"cut part\" CUT=\"1\" L=\"0\" T=\"0\" W=\"64\" H=\"16\"/>"
                               "</TEXTUR2D><TEXTUR2D NAME=\"every level\"><FILE_INFO MipLevels=\"0\"/>" + file +
                               "</TEXTUR2D></TEXTURES>"),
                        1));
    TextureManager registry;
    registry.loadTextures(list, TextureSizeLimits(1, 0xFFFFFFFFu, true, true));
    Texture2D fromFile;
    ASSERT_TRUE(fromFile.loadFromFile(toWide(path), TextureSizeLimits(), TextureCreateParams()));
    // The files are gone before the first picture is drawn, so the textures must have taken in
    // their texels while loading.
    fs::remove_all(folder);
    const struct {
        const char* name;
        Texture2D* picture;
    } cases[] = {
        {"a definition", registry.getTexture2D(L"definition")},
        {"a definition asking for every level", registry.getTexture2D(L"every level")},
        {"a cut part", registry.getTexture2D(L"cut part")},
        {"a file", &fromFile},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.picture, nullptr);
        useTarget();
        ASSERT_TRUE(sprite().Begin(0));
        // 64 x 16 texels at 0.3 give about 19 x 4.8 pixels. The loop below reads x 1 to 17 and y 1
        // to 3, which leaves out the border pixels, where the quad's edge could play a part.
        const D3DXVECTOR2 smaller(0.3f, 0.3f);
        const D3DXVECTOR2 top(0.0f, 0.0f);
        EXPECT_TRUE(sprite().draw2D(c.picture, nullptr, &smaller, nullptr, 0.0f, &top, 0xFFFFFFFF));
        // The 1:1 copy starts at y 16, clear of the small one. It is 64 pixels wide, so the target
        // shows its first 32 columns.
        const D3DXVECTOR2 below(0.0f, 16.0f);
        EXPECT_TRUE(sprite().draw2D(c.picture, nullptr, nullptr, nullptr, 0.0f, &below, 0xFFFFFFFF));
        sprite().End();
        const std::vector<DWORD> values = pixels();
        std::string greys;
        int darkest = 255;
        int lightest = 0;
        for (int y = 1; y < 4; ++y)
            for (int x = 1; x < 18; ++x) {
                const int red = int((at(values, x, y) >> 16) & 0xFF);
                darkest = std::min(darkest, red);
                lightest = std::max(lightest, red);
                greys += y == 1 ? " " + std::to_string(red) : "";
            }
        // An even mix of black and white is about 0x80; the limits allow 16 steps either way.
        // Stripes filtered from the full-size level would leave this band.
        EXPECT_GE(darkest, 0x70) << "first row:" << greys;
        EXPECT_LE(lightest, 0x90) << "first row:" << greys;
        std::string row;
        // Builds one character per pixel of row 20, so a failure shows at a glance which columns
        // are wrong. Even columns must be black and odd ones white; alpha is masked out.
        for (int x = 0; x < kSize; ++x)
            row += (at(values, x, 20) & 0xFFFFFF) == (x % 2 ? 0xFFFFFFu : 0u) ? "." : "x";
        EXPECT_EQ(row, std::string(kSize, '.')) << "1:1 texels, x where a pixel is not its texel";
    }
}

TEST_F(SpriteTest, RotatedAndScaledPlacementTurnsAboutItsMiddle)
{
    // Left half red, right half green; a quarter turn about the middle puts red on top.
    Texture2D* halves = texture(8, 4, [](unsigned x, unsigned) { return x < 4 ? 0xFFFF0000u : 0xFF00FF00u; });
    ASSERT_TRUE(sprite().Begin(0));
    EXPECT_TRUE(sprite().drawTexture(halves, nullptr,
                                     SpriteDrawParams(D3DXVECTOR2(8, 8), D3DXVECTOR2(16, 8), 90.0f,
                                                      D3DXVECTOR2(0.5f, 0.5f), 1),
                                     SDP_SCALE, SDP_SCALE, 0xFFFFFFFF));
    sprite().End();
    // The 16 x 8 quad turned about (16, 12) covers x 12..20 and y 4..20.
    const std::vector<DWORD> values = pixels();
    // Two points in each half of the turned quad: the upper half (y 4 to 11) must be red and the
    // lower half (y 12 to 19) green. A turn the other way would swap them. The four clear pixels
    // that follow lie directly outside each edge.
    EXPECT_EQ(hex(at(values, 16, 6)), hex(0xFFFF0000));
    EXPECT_EQ(hex(at(values, 16, 17)), hex(0xFF00FF00));
    EXPECT_EQ(hex(at(values, 13, 5)), hex(0xFFFF0000));
    EXPECT_EQ(hex(at(values, 19, 19)), hex(0xFF00FF00));
    EXPECT_EQ(at(values, 11, 12), kClear);
    EXPECT_EQ(at(values, 20, 12), kClear);
    EXPECT_EQ(at(values, 16, 3), kClear);
    EXPECT_EQ(at(values, 16, 20), kClear);
}

TEST_F(SpriteTest, TiledFitRepeatsTexelsAndCutsTheLastTile)
{
    // 4 x 4: a red column at x 0, the rest white.
    Texture2D* tile = texture(4, 4, [](unsigned x, unsigned) { return x == 0 ? 0xFFFF0000u : 0xFFFFFFFFu; });
    ASSERT_TRUE(sprite().Begin(0));
    // The rectangle is 10 pixels wide and a tile 4, so two and a half tiles fit and the red column
    // appears at x 2, 6 and 10. Vertically the 4 texels fill the 4 pixels exactly.
    EXPECT_TRUE(sprite().drawTextureInRect(tile, nullptr, RectF(2, 2, 12, 6), SDP_REPEAT, SDP_SCALE, 0xFFFFFFFF));
    sprite().End();
    const std::vector<DWORD> values = pixels();
    for (int x = 2; x < 12; ++x) {
        const DWORD expected = (x - 2) % 4 == 0 ? 0xFFFF0000 : 0xFFFFFFFF;
        for (int y = 2; y < 6; ++y)
            EXPECT_EQ(hex(at(values, x, y)), hex(expected)) << x << "," << y;
    }
    EXPECT_EQ(at(values, 12, 3), kClear) << "the third tile is cut after 2 pixels";
    EXPECT_EQ(at(values, 5, 6), kClear);
}

TEST_F(SpriteTest, QuadsIn3DUseTheCameraAndFaceItWhenAsked)
{
    D3DXMATRIX view;
    D3DXMATRIX projection;
    D3DXMatrixIdentity(&view);
    D3DXMatrixOrthoOffCenterLH(&projection, 0.0f, float(kSize), float(kSize), 0.0f, 0.0f, 1.0f);
    device()->SetTransform(D3DTS_VIEW, &view);
    device()->SetTransform(D3DTS_PROJECTION, &projection);
    // Top half red, bottom half green.
    Texture2D* halves = texture(2, 2, [](unsigned, unsigned y) { return y == 0 ? 0xFFFF0000u : 0xFF00FF00u; });
    const D3DXVECTOR3 size(8.0f, 8.0f, 1.0f);
    const D3DXVECTOR3 place(4.0f, 4.0f, 0.5f);
    ASSERT_TRUE(sprite().Begin(0));
    // Without a source rectangle the whole texture is used, and without a centre the quad grows
    // from its corner: a unit square times 8 at (4, 4) covers 4 to 11 both ways, with red in the
    // upper four rows.
    EXPECT_TRUE(sprite().draw3D(halves, nullptr, &size, nullptr, &place, nullptr, 0xFFFFFFFF));
    // A quarter turn about z round the quad's own corner (0, 0, 0) of the unit square.
    D3DXQUATERNION turn;
    const D3DXVECTOR3 zAxis(0, 0, 1);
    D3DXQuaternionRotationAxis(&turn, &zAxis, kPi / 2.0f);
    // Turned a quarter about this corner, the quad reaches from x 28 back to 20 and from y 16 down
    // to 24. The texture's upper half then covers x 24 to 27 and its lower half x 20 to 23.
    const D3DXVECTOR3 turned(28.0f, 16.0f, 0.5f);
    EXPECT_TRUE(sprite().draw3D(halves, nullptr, &size, &turn, &turned, nullptr, 0xFFFFFFFF));
    EXPECT_FALSE(sprite().draw3D(nullptr, nullptr, &size, nullptr, &place, nullptr, 0xFFFFFFFF));
    sprite().End();
    const std::vector<DWORD> values = pixels();
    EXPECT_EQ(hex(at(values, 8, 5)), hex(0xFFFF0000));
    EXPECT_EQ(hex(at(values, 8, 10)), hex(0xFF00FF00));
    EXPECT_EQ(at(values, 13, 8), kClear);
    // Turned: x runs down, y runs left, so the texture's top is on the right.
    EXPECT_EQ(hex(at(values, 26, 20)), hex(0xFFFF0000));
    EXPECT_EQ(hex(at(values, 21, 20)), hex(0xFF00FF00));
}

TEST_F(SpriteTest, A3DQuadCoversThePixelsOfTheDevicesColourQuadUnderTheSameCamera)
{
    // A look-at camera's transforms on the device.
    LookAtCamera camera(L"SpriteTestCamera");
    camera.setEyePosition(D3DXVECTOR3(1.0f, 2.0f, -12.0f));
    camera.setLookAt(D3DXVECTOR3(0.0f, 0.0f, 0.0f));
    camera.setAspectRatio(1.0f);
    camera.setFov(60.0);
    camera.setNearFar(0.1, 100.0);
    // The matrices are computed from the values set above and must be up to date before
    // applyToDevice passes them on. The assertion below confirms that the device really holds this
    // projection, since the comparison would prove nothing otherwise.
    camera.updateMatrices();
    camera.applyToDevice();
    D3DXMATRIX projection;
    device()->GetTransform(D3DTS_PROJECTION, &projection);
    ASSERT_EQ(projection, camera.getProjectionMatrix());

    const D3DXVECTOR3 size(4.0f, 3.0f, 1.0f);
    const D3DXVECTOR3 place(-2.5f, -1.0f, 2.0f);
    ASSERT_TRUE(sprite().Begin(0));
    EXPECT_TRUE(sprite().draw3D(solid(0xFFFFFFFF), nullptr, &size, nullptr, &place, nullptr, 0xFFFF0000));
    sprite().End();
    const std::vector<DWORD> fromSprite = pixels();

    // The same corners through the device's built-in colour shader.
    useTarget();
    // The member order is the one the vertex format used below requires: three floats for the
    // position, then the colour. The stride passed to SetStreamSource is the size of this struct.
    struct Vertex {
        float x, y, z;
        DWORD colour;
    };
    // In the order of a triangle strip, so the four corners give two triangles that share a
    // diagonal.
    const Vertex corners[] = {
        {place.x, place.y, place.z, 0xFFFF0000},
        {place.x + size.x, place.y, place.z, 0xFFFF0000},
        {place.x, place.y + size.y, place.z, 0xFFFF0000},
        {place.x + size.x, place.y + size.y, place.z, 0xFFFF0000},
    };
    std::unique_ptr<D3DVertexBuffer> buffer;
    ASSERT_EQ(device()->CreateVertexBuffer(sizeof corners, 0, D3DFVF_XYZ | D3DFVF_DIFFUSE, buffer), D3D_OK);
    void* data = nullptr;
    ASSERT_EQ(buffer->Lock(0, 0, &data, 0), D3D_OK);
    std::memcpy(data, corners, sizeof corners);
    buffer->Unlock();
    // Depending on the camera the strip may face away, so culling is switched off for this draw
    // and set back to the Direct3D default afterwards.
    device()->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device()->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    device()->SetStreamSource(0, buffer.get(), 0, sizeof(Vertex));
    ASSERT_EQ(device()->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
    // Unbinds the buffer before the unique_ptr destroys it at the end of the test.
    device()->SetStreamSource(0, nullptr, 0, 0);
    device()->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    const std::vector<DWORD> fromDevice = pixels();

    int covered = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            covered += at(fromSprite, x, y) != kClear ? 1 : 0;
            ASSERT_EQ(hex(at(fromSprite, x, y)), hex(at(fromDevice, x, y))) << x << "," << y;
        }
    // Two empty or two completely filled pictures would also be equal. These limits make sure that
    // the quad is visible and that its edges lie within the picture.
    EXPECT_GT(covered, 20);
    EXPECT_LT(covered, kSize * kSize / 2);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    // The device is shared, so the camera's transforms are removed again for the tests that
    // follow.
    device()->SetTransform(D3DTS_VIEW, &identity);
    device()->SetTransform(D3DTS_PROJECTION, &identity);
}

// [SECTION] Batched sprite: culling, the vertex ring, states, device reset

TEST_F(SpriteTest, CullingDropsOnlyQuadsWhollyOutsideTheTarget)
{
    Texture2D* red = solid(0xFFFF0000, 4);
    ASSERT_TRUE(sprite().Begin(SPRITE_CULL_OUTSIDE));
    // The quads are 4 x 4, so one at x = -4 ends exactly at the left edge. Touching counts as
    // inside even though no pixel is covered; one pixel further the draw is refused with false.
    // Four of the seven cases are kept, which is the queue length expected after the loop.
    const struct {
        float x, y;
        bool kept;
    } cases[] = {
        {-4, 10, true},   // touches the left edge from outside
        {-5, 10, false},  // one pixel further
        {32, 10, true},   // touches the right edge
        {33, 10, false},
        {10, -4, true},
        {10, 33, false},
        {14, 14, true},
    };
    for (const auto& c : cases) {
        const D3DXVECTOR2 where(c.x, c.y);
        EXPECT_EQ(sprite().draw2D(red, nullptr, nullptr, nullptr, 0.0f, &where, 0xFFFFFFFF), c.kept)
            << c.x << "," << c.y;
    }
    EXPECT_EQ(sprite().getQueued2D(), 4u);
    sprite().End();
    EXPECT_EQ(at(pixels(), 15, 15), 0xFFFF0000u);
}

TEST_F(SpriteTest, MoreQuadsThanTheRingHoldsAreAllDrawnInOrder)
{
    Texture2D* white = solid(0xFFFFFFFF);
    ASSERT_TRUE(sprite().Begin(0));
    // More quads than fit, so the ring must start again from the front within one batch while
    // quads drawn before must not get lost.
    const unsigned count = Sprite::kQuadCapacity + 3000;
    for (unsigned i = 0; i < count; ++i) {
        // Quad i goes to column i % 32 and row (i / 32) % 32, so positions repeat after 1024 quads
        // and later quads cover earlier ones.
        const D3DXVECTOR2 where(float(i % kSize), float((i / kSize) % kSize));
        // The product wraps at 32 bits and the shift leaves 24 bits for the colour, so alpha stays
        // opaque. Quad 1 gives 0x9E3779B1 and thus the colour 0xFF9E3779. Neighbouring numbers get
        // very different colours, which makes a quad out of order visible.
        const DWORD colour = 0xFF000000 | (i * 2654435761u >> 8);
        ASSERT_TRUE(sprite().draw2D(white, nullptr, nullptr, nullptr, 0.0f, &where, colour));
    }
    sprite().End();
    EXPECT_LT(sprite().getWritePosition(), Sprite::kQuadCapacity);
    // Every pixel shows the last quad drawn on it.
    const std::vector<DWORD> values = pixels();
    for (unsigned pixel = 0; pixel < unsigned(kSize * kSize); ++pixel) {
        // Steps to the highest quad number that falls on this pixel. With 3000 quads, for example,
        // pixel 5 would be hit by 5, 1029 and 2053, and 2053 must be on top.
        unsigned last = pixel;
        while (last + kSize * kSize < count)
            last += kSize * kSize;
        const DWORD expected = 0xFF000000 | (last * 2654435761u >> 8);
        ASSERT_EQ(hex(values[pixel]), hex(expected)) << "pixel " << pixel;
    }
}

TEST_F(SpriteTest, EndPutsBackTheStatesOfBeginUnlessToldNotToSave)
{
    // Both values differ from those that Begin sets, so the checks can tell a restored state from
    // one that was left as the batch had it.
    device()->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device()->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    ASSERT_TRUE(sprite().Begin(0));
    DWORD value = 0;
    device()->GetRenderState(D3DRS_ALPHABLENDENABLE, &value);
    EXPECT_EQ(value, DWORD(TRUE));
    device()->GetRenderState(D3DRS_CULLMODE, &value);
    EXPECT_EQ(value, DWORD(D3DCULL_NONE));
    sprite().End();
    device()->GetRenderState(D3DRS_ALPHABLENDENABLE, &value);
    EXPECT_EQ(value, DWORD(FALSE));
    device()->GetRenderState(D3DRS_CULLMODE, &value);
    EXPECT_EQ(value, DWORD(D3DCULL_CW));

    // Told not to modify: Begin leaves the states alone.
    ASSERT_TRUE(sprite().Begin(SPRITE_DONOTMODIFY_RENDERSTATE));
    device()->GetRenderState(D3DRS_CULLMODE, &value);
    EXPECT_EQ(value, DWORD(D3DCULL_CW));
    sprite().End();
    device()->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
}

TEST_F(SpriteTest, ADeviceResetRebuildsBothSpritesAndRestartsTheRing)
{
    Texture2D* red = solid(0xFFFF0000);
    ASSERT_TRUE(sprite().Begin(0));
    drawCell(red, 0, 0);
    sprite().End();
    // The position must have moved for the check after the reset to mean anything.
    EXPECT_GT(sprite().getWritePosition(), 0u);

    D3DInterface* devices = D3DInterface::getInstance();
    devices->resetDevice(*devices->getPresentParameters());
    EXPECT_EQ(sprite().getWritePosition(), 0u);
    ASSERT_TRUE(sprite().hasBuffers());

    // A reset sends drawing back to the device's own target, so the test target has to be bound
    // again before its pixels can be used.
    useTarget();
    ASSERT_TRUE(sprite().Begin(0));
    drawCell(red, 1, 1);
    sprite().End();
    ASSERT_TRUE(plain().Begin(0));
    const D3DXVECTOR2 where(10, 10);
    EXPECT_TRUE(plain().draw2D(red, nullptr, nullptr, nullptr, 0.0f, &where, 0xFFFFFFFF));
    EXPECT_TRUE(plain().End());
    const std::vector<DWORD> values = pixels();
    EXPECT_EQ(at(values, 3, 3), 0xFFFF0000u);
    EXPECT_EQ(at(values, 10, 10), 0xFFFF0000u);

    // While the device objects are gone nothing begins.
    sprite().onLostDevice();
    EXPECT_FALSE(sprite().Begin(0));
    sprite().onResetDevice();
    EXPECT_TRUE(sprite().Begin(0));
    sprite().End();
}

} // namespace
