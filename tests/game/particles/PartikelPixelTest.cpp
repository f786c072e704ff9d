// Particles drawn on the offscreen driver: a particle of the table layer lands where the table
// camera puts its table point, at the camera's zoom; one of the screens' layer lands at the
// offset of the pass that draws it. The pictures go to test-output/particles_*.png.

#define QUINDLE_TEST_COMPILES_SHADERS
#include "tests/platform/OffscreenTestSupport.h"
#include "tests/engine/graphics/SpriteTestSupport.h"

#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/devices/D3DInterface.h"
#include "engine/graphics/Effect.h"
#include "engine/graphics/ImageFile.h"
#include "engine/graphics/SpritePair.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureAnimationLibrary.h"
#include "engine/graphics/TextureManager.h"
#include "game/particles/PartikelManager.h"
#include "game/progress/SolitaireCamera.h"
#include "game/progress/SolitaireRenderer.h"
#include "game/table/StyleManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

using namespace Solitaire;

namespace {

// Side length of the square target in pixels. It is also the row length that at() uses to find a
// pixel, so the two must stay the same.
constexpr int kSize = 96;
constexpr DWORD kBlack = 0xFF000000;
constexpr DWORD kRed = 0xFFFF0000;
constexpr DWORD kGreen = 0xFF00FF00;

class PartikelPixelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The device is started once for the whole suite, and the tests share its effect through
        // s_effect. A failed start shows up in SetUp, where a null effect stops the test.
        static Lanthorn::Effect* effect = startSpriteDevice(640, 480, 1024, 768, {{640, 480, 60, 22}, {1024, 768, 60, 22}});
        s_effect = effect;
    }

    void SetUp() override
    {
        ASSERT_NE(s_effect, nullptr) << "no device or sprite effect";
        sprite().setEffect(s_effect);
        // A white 4 x 4 picture as the one frame of the particles' animation.
        Lanthorn::Texture2D* white = createTexelTexture(4, 4, [](unsigned, unsigned) { return 0xFFFFFFFFu; });
        white->setName(L"PX_WHITE");
        // The chain of names is built from the bottom up: the texture first, then the animation
        // whose frame names it, then the particle templates that name the animation.
        ASSERT_TRUE(Lanthorn::D3DInterface::getInstance()->getTextureManager()->addTexture(white, true));
        Lanthorn::XMLNode animations;
        ASSERT_TRUE(Lanthorn::readXML(
            animations, L"<A><ANIMATION_2D NAME=\"PX_ANI\"><FRAMES TEXTUR=\"PX_WHITE\"/></ANIMATION_2D></A>", 1));
        Lanthorn::TextureAnimationLibrary::getInstance()->load(animations, L"test.ani");
        Lanthorn::XMLNode particles;
        // SCREEN copies TABLE and changes only layer and colour, so a pixel's colour tells which
        // of the two particles was drawn there. The negative lifetime means that age does not end
        // them.
        ASSERT_TRUE(Lanthorn::readXML(
            particles,
            L"<P><PARTIKEL_VORLAGE NAME=\"TABLE\" ANIMATION=\"PX_ANI\" LIFETIME=\"-1\" SIZE=\"8 8\" COLOR=\"0xFFFF0000\"/>"
            L"<PARTIKEL_VORLAGE NAME=\"SCREEN\" VORLAGE=\"TABLE\" IGNORE_CAMERA=\"2\" COLOR=\"0xFF00FF00\"/></P>",
            1));
        manager()->reset();
        manager()->load(particles, L"test.par");
        StyleManager::getInstance()->setPartikelSpawnMult(1.0f);
        m_target = std::make_unique<TestPixelTarget>(kSize, false);
        ASSERT_TRUE(m_target->ok());
        ASSERT_TRUE(m_target->use(kBlack));
    }

    void TearDown() override
    {
        // A failed fatal check between Begin and End leaves the batch open. It is closed here so
        // that the next test can begin its own.
        if (sprite().isInBatch())
            sprite().End();
        m_target.reset();
        manager()->reset();
        Lanthorn::TextureAnimationLibrary::getInstance()->reset();
        StyleManager::destroyInstance();
    }

    static PartikelManager* manager() { return PartikelManager::getInstance(); }
    static Lanthorn::Sprite& sprite() { return *Lanthorn::D3DInterface::getInstance()->getSpritePair()->getSprite(); }

    // A live particle of the template, started at the point.
    static void place(const std::wstring& templ, const D3DXVECTOR2& at)
    {
        // The clone's reference passes to the manager, so it is not released here; the reset in
        // TearDown removes the particle.
        SolPartikel* partikel = manager()->findTemplate(templ)->clone();
        partikel->start(at);
        manager()->addLivePartikel(partikel);
    }

    // Returns the target's pixels for the checks and writes them as a PNG for a person to look at.
    // If encoding fails, only the picture is missing; the returned values are the same.
    std::vector<DWORD> pixels(const std::string& name)
    {
        std::vector<DWORD> values = m_target->pixels();
        std::vector<std::uint8_t> png;
        if (Lanthorn::encodePngToMemory(reinterpret_cast<const std::uint8_t*>(values.data()), kSize, kSize, png)) {
            const std::filesystem::path folder = std::filesystem::path(QUINDLE_BINARY_DIR) / "test-output";
            std::filesystem::create_directories(folder);
            std::ofstream(folder / name, std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                                 std::streamsize(png.size()));
        }
        return values;
    }
    // Pixels are stored row by row, so (40, 44) is entry 44 x 96 + 40 = 4264. An x of 96 or more
    // would quietly read from the next row; at() only catches an index past the end of the
    // picture.
    static DWORD at(const std::vector<DWORD>& values, int x, int y) { return values.at(size_t(y) * kSize + size_t(x)); }

    static inline Lanthorn::Effect* s_effect = nullptr;
    std::unique_ptr<TestPixelTarget> m_target;
};

TEST_F(PartikelPixelTest, TheTableLayerGoesThroughTheCameraWithItsZoom)
{
    SolitaireCamera camera;
    camera.setMaxZoom(4.0f);
    ASSERT_TRUE(camera.setX(10.0f, 0.0f));
    ASSERT_TRUE(camera.setY(4.0f, 0.0f));
    ASSERT_TRUE(camera.setZoom(2.0f, 0.0f));
    place(L"TABLE", D3DXVECTOR2(15.0f, 20.0f));
    // Placed at the same point as the table particle but on another layer, so it would show up in
    // green if the layer were ignored.
    place(L"SCREEN", D3DXVECTOR2(15.0f, 20.0f));
    RenderContext context(&sprite(), &camera, Lanthorn::RectF(0.0f, 0.0f, float(kSize), float(kSize)));
    context.layer = PartikelManager::TABLE_LAYER;
    // The manager draws into the sprite batch that is already open; it is opened and closed around
    // the call here.
    ASSERT_TRUE(sprite().Begin(Lanthorn::SPRITE_ALPHABLEND));
    manager()->render(context);
    sprite().End();
    const std::vector<DWORD> values = pixels("particles_table_layer.png");
    // Screen = camera position + table x zoom = (40, 44); 8 x 8 at zoom 2 is 16 x 16 about it.
    EXPECT_EQ(hexColour(at(values, 40, 44)), hexColour(kRed));
    // The square covers x from 32 to 48 and y from 36 to 52. This point and the next lie just
    // inside two opposite corners, which proves the full size and not only the centre.
    EXPECT_EQ(hexColour(at(values, 33, 37)), hexColour(kRed));
    EXPECT_EQ(hexColour(at(values, 47, 51)), hexColour(kRed));
    EXPECT_EQ(hexColour(at(values, 30, 44)), hexColour(kBlack)) << "no wider than 16";
    // (10 + 15, 4 + 20) = (25, 24) is where the particle would be if the camera's position were
    // added but the zoom left out.
    EXPECT_EQ(hexColour(at(values, 25, 24)), hexColour(kBlack)) << "not at the unzoomed point";
    EXPECT_EQ(hexColour(at(values, 15, 20)), hexColour(kBlack)) << "the screens' particle is not on this layer";
}

TEST_F(PartikelPixelTest, TheScreensLayerGoesToThePassesOffsetAndIsMarkedDrawn)
{
    SolitaireCamera camera;
    // The camera is moved away from 0 on purpose: if this layer went through it, the particle
    // would land at x = 45 instead of 65.
    ASSERT_TRUE(camera.setX(30.0f, 0.0f));
    SolitaireRenderer renderer(&sprite(), &camera);
    place(L"SCREEN", D3DXVECTOR2(15.0f, 20.0f));
    place(L"TABLE", D3DXVECTOR2(15.0f, 20.0f));
    // Clears the marks of drawn layers, so the mark checked below must come from this drawPartikel
    // call.
    manager()->startFrame();
    ASSERT_TRUE(sprite().Begin(Lanthorn::SPRITE_ALPHABLEND));
    renderer.drawPartikel(PartikelManager::SCREEN_LAYER, D3DXVECTOR2(50.0f, 40.0f));
    sprite().End();
    EXPECT_TRUE(manager()->wasLayerDrawn(PartikelManager::SCREEN_LAYER));
    const std::vector<DWORD> values = pixels("particles_screen_layer.png");
    // (15 + 50, 20 + 40) = (65, 60). The 8 x 8 square about it starts at (61, 56), the corner
    // tested next.
    EXPECT_EQ(hexColour(at(values, 65, 60)), hexColour(kGreen)) << "the point plus the offset, no camera";
    EXPECT_EQ(hexColour(at(values, 61, 56)), hexColour(kGreen));
    // At x = 58 the pixel lies outside a width of 8, which starts at 61, but inside a width of 16,
    // which would start at 57.
    EXPECT_EQ(hexColour(at(values, 58, 60)), hexColour(kBlack)) << "8 wide, no zoom";
    EXPECT_EQ(hexColour(at(values, 45, 20)), hexColour(kBlack)) << "the table particle is not drawn";
    // The particle's own point without the offset, which must stay empty as well.
    EXPECT_EQ(hexColour(at(values, 15, 20)), hexColour(kBlack));
}

} // namespace
