// The table renderer in render-to-texture mode, on a real (offscreen) device with the shipped
// "Classic" card set: switching the mode makes and deletes one target, a frame fills the
// target with the table (cards where the layout puts them, transparent elsewhere), a renderer
// without a sprite renderer leaves the target alone, and a rebuilt target is filled again at
// once; particles are drawn only when asked for and while the style shows them. The GUI
// windows that host the table show it, directly or as the filled target, with its background
// from the render window when there is one; positions convert between the screen and the
// drawing area about the draw window's corner. Last, Klondike, Spider and Pyramid are played
// a few moves in and their tables, on the shipped "Felt" background, written as PNG pictures
// to test-output/ in the build folder, for people to look at.

#define QUINDLE_TEST_COMPILES_SHADERS
#include "tests/platform/OffscreenTestSupport.h"
#include "tests/game/table/TablePictureSupport.h"

#include "tools/tablesolver/TablePlayer.h"
#include "tests/engine/gui/GUIWindowTestSupport.h"

#include "game/particles/PartikelManager.h"
#include "game/progress/SolitaireRenderer.h"

#include "engine/devices/D3DDevice.h"
#include "engine/devices/D3DInterface.h"
#include "engine/graphics/Effect.h"
#include "engine/graphics/ImageFile.h"
#include "engine/graphics/RenderToTexture.h"
#include "engine/graphics/SpritePair.h"
#include "engine/gui/GUISystem.h"
#include "engine/gui/GUIWindow.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace Solitaire;

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr DWORD kTransparent = 0x00000000u;

// [SECTION] Fixture

// A dealt Klondike table (game 12345) with the shipped card set, its camera fitted to the
// whole table, and a renderer drawing through the batched sprite renderer.
class SolitaireRendererTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static Lanthorn::Effect* effect = startTablePictureDevice(kWidth, kHeight);
        s_effect = effect;
    }

    void SetUp() override
    {
        ASSERT_NE(s_effect, nullptr) << "no device, archive or sprite effect";
        sprite().setEffect(s_effect);
        deal("KlondikeDrawOne");
    }

    void TearDown() override
    {
        if (sprite().isInBatch())
            sprite().End();
        m_renderer.reset();
        m_player.reset();
    }

    // A fresh player on the variant with the shipped card set, and a fresh renderer.
    void deal(const std::string& variant)
    {
        m_renderer.reset();
        m_player = std::make_unique<TablePlayer>();
        ASSERT_TRUE(selectShippedKartenset()) << "the card set is not in the archive";
        ASSERT_TRUE(m_player->startShipped(QUINDLE_SOURCE_DIR, variant, L"12345"))
            << Lanthorn::toUtf8(m_player->lastError());
        fitCamera();
        m_renderer = std::make_unique<SolitaireRenderer>(&sprite(), &m_player->camera());
    }

    // Lets the camera show the whole table (the deal may let it reach past the screen).
    void fitCamera() { fitCameraToTable(m_player->camera()); }

    static Lanthorn::Sprite& sprite() { return *Lanthorn::D3DInterface::getInstance()->getSpritePair()->getSprite(); }
    static Lanthorn::D3DDevice* device() { return Lanthorn::D3DInterface::getInstance()->getDevice(); }

    // The target's pixels (0xAARRGGBB, rows from the top); empty when there is no target.
    std::vector<DWORD> targetPixels()
    {
        std::vector<DWORD> pixels;
        Lanthorn::RenderToTexture* target = m_renderer->getRenderTarget();
        if (!target || !target->begin())
            return pixels;
        UINT width = 0;
        UINT height = 0;
        const bool read = device()->readPixels(pixels, width, height);
        target->end();
        EXPECT_TRUE(read);
        EXPECT_EQ(width, target->getWidth());
        EXPECT_EQ(height, target->getHeight());
        return pixels;
    }

    static DWORD at(const std::vector<DWORD>& pixels, const D3DXVECTOR2& point)
    {
        return pixels.at(std::size_t(int(point.y)) * kWidth + std::size_t(int(point.x)));
    }

    static std::string hex(DWORD value) { return hexColour(value); }

    // Where the camera shows the middle of the card.
    D3DXVECTOR2 screenPointOf(Karte* karte) { return Solitaire::screenPointOf(m_player->camera(), karte); }

    // The top card of every pile that holds one.
    static std::vector<Karte*> topKarten()
    {
        std::vector<Karte*> tops;
        for (Kartenstapel* stapel : TablePlayer::km()->getStapel()) {
            std::vector<Karte*> karten;
            stapel->getKarten(karten, true, true);
            if (!karten.empty())
                tops.push_back(karten.back());
        }
        return tops;
    }

    // The screen point halfway between two piles of the top row of Klondike, where no pile lies.
    D3DXVECTOR2 gapBetweenWasteAndFoundation()
    {
        D3DXVECTOR2 waste;
        D3DXVECTOR2 foundation;
        TablePlayer::findStapel(L"WASTE")->getPosition(waste);
        TablePlayer::findStapel(L"F1")->getPosition(foundation);
        D3DXVECTOR2 gap;
        m_player->camera().tableToScreen(gap, (waste + foundation) * 0.5f, false);
        return gap;
    }

    // Every pile's top card shows in the pixels where the camera puts it.
    void expectTopKartenShown(const std::vector<DWORD>& pixels)
    {
        const std::vector<Karte*> tops = topKarten();
        ASSERT_FALSE(tops.empty());
        for (Karte* top : tops) {
            const D3DXVECTOR2 point = screenPointOf(top);
            ASSERT_TRUE(point.x >= 0.0f && point.x < float(kWidth) && point.y >= 0.0f && point.y < float(kHeight))
                << "the camera fits the table";
            EXPECT_NE(at(pixels, point) >> 24, 0u)
                << Lanthorn::toUtf8(TablePlayer::karteReference(top)) << " is not drawn at " << point.x << ", "
                << point.y;
        }
    }

    // Writes the pixels as a PNG into test-output/ of the build folder; the path, or empty.
    static std::string savePng(const std::vector<DWORD>& pixels, const std::string& name)
    {
        return writeTablePng(pixels, kWidth, kHeight, std::filesystem::path(QUINDLE_BINARY_DIR) / "test-output" / name);
    }

    static inline Lanthorn::Effect* s_effect = nullptr;
    std::unique_ptr<TablePlayer> m_player;
    std::unique_ptr<SolitaireRenderer> m_renderer;
};

// [SECTION] Render-to-texture mode

TEST_F(SolitaireRendererTest, SwitchingOnTwiceKeepsOneTargetAndSwitchingOffDeletesIt)
{
    EXPECT_FALSE(m_renderer->isRenderToTexture());
    EXPECT_EQ(m_renderer->getRenderTarget(), nullptr);

    m_renderer->setRenderToTexture(true);
    ASSERT_TRUE(m_renderer->isRenderToTexture());
    Lanthorn::RenderToTexture* target = m_renderer->getRenderTarget();
    ASSERT_NE(target, nullptr);
    ASSERT_TRUE(target->isCreated());
    EXPECT_EQ(target->getWidth(), unsigned(kWidth));
    EXPECT_EQ(target->getHeight(), unsigned(kHeight));
    EXPECT_EQ(target->getBuiltFormat(), D3DFMT_A8R8G8B8);
    m_renderer->render(unsigned(-1));
    const std::vector<DWORD> drawn = targetPixels();

    // A second switch keeps the filled target: a new one would start empty.
    m_renderer->setRenderToTexture(true);
    EXPECT_EQ(m_renderer->getRenderTarget(), target);
    EXPECT_EQ(targetPixels(), drawn);

    m_renderer->setRenderToTexture(false);
    EXPECT_FALSE(m_renderer->isRenderToTexture());
    EXPECT_EQ(m_renderer->getRenderTarget(), nullptr);
    m_renderer->render(unsigned(-1)); // direct mode: only the flags are kept
    EXPECT_EQ(m_renderer->getDrawFlags(), -1);
}

TEST_F(SolitaireRendererTest, NewDrawingAreaGivesATargetOfItsSizeAndAnEmptyOneIsRefused)
{
    struct Case {
        RECT rect;
        bool on;
        bool expectTarget;
        unsigned width;
        unsigned height;
        const char* why;
    };
    const Case cases[] = {
        {{0, 0, 640, 480}, true, true, 640, 480, "the target takes the area's size"},
        {{100, 50, 900, 650}, true, true, 800, 600, "a resized area rebuilds the running target"},
        {{100, 50, 900, 650}, false, false, 0, 0, "switched off with the area"},
        {{0, 0, 0, 768}, true, false, 0, 0, "no width: no target, direct drawing"},
        {{0, 768, 1024, 0}, true, false, 0, 0, "edges the wrong way round"},
        {{0, 0, 1000000, 1000000}, true, false, 0, 0, "an area too large for any device"},
        {{0, 0, 320, 200}, true, true, 320, 200, "a sound area after a refused one"},
    };
    for (const Case& c : cases) {
        m_renderer->setRect(c.rect, c.on);
        EXPECT_EQ(m_renderer->isRenderToTexture(), c.expectTarget) << c.why;
        Lanthorn::RenderToTexture* target = m_renderer->getRenderTarget();
        ASSERT_EQ(target != nullptr, c.expectTarget) << c.why;
        if (target) {
            EXPECT_EQ(target->getWidth(), c.width) << c.why;
            EXPECT_EQ(target->getHeight(), c.height) << c.why;
        }
        EXPECT_EQ(m_renderer->getScreenRect(), Lanthorn::RectF(float(c.rect.left), float(c.rect.top),
                                                               float(c.rect.right), float(c.rect.bottom)))
            << c.why;
    }
}

// [SECTION] Filling the target

TEST_F(SolitaireRendererTest, RenderFillsTheTargetWithTheTableAndLeavesTheRestTransparent)
{
    m_renderer->setRect(RECT{0, 0, kWidth, kHeight}, true);
    EXPECT_EQ(targetPixels().size(), std::size_t(kWidth) * kHeight);
    m_renderer->render(unsigned(-1));
    const std::vector<DWORD> pixels = targetPixels();
    ASSERT_EQ(pixels.size(), std::size_t(kWidth) * kHeight);
    expectTopKartenShown(pixels);
    EXPECT_EQ(hex(at(pixels, gapBetweenWasteAndFoundation())), hex(kTransparent)) << "nothing lies between the piles";
    EXPECT_EQ(hex(at(pixels, D3DXVECTOR2(2.0f, float(kHeight) - 2.0f))), hex(kTransparent)) << "a corner of the table";

    // Flags without cards and piles draw nothing of them.
    m_renderer->render(unsigned(RenderContext::FLAG_PARTIKEL));
    const std::vector<DWORD> without = targetPixels();
    for (Karte* top : topKarten())
        EXPECT_EQ(hex(at(without, screenPointOf(top))), hex(kTransparent));
}

TEST_F(SolitaireRendererTest, WithoutASpriteRendererTheTargetKeepsItsContent)
{
    m_renderer->setRect(RECT{0, 0, kWidth, kHeight}, true);
    m_renderer->render(unsigned(-1));
    const std::vector<DWORD> drawn = targetPixels();
    m_renderer->setSpriteRenderer(nullptr);
    m_renderer->render(unsigned(RenderContext::FLAG_PARTIKEL)); // would clear the cards away if it drew
    EXPECT_EQ(targetPixels(), drawn) << "the target was cleared or drawn without a sprite renderer";
    m_renderer->drawPartikel(1, D3DXVECTOR2(0.0f, 0.0f)); // nothing to draw with: no crash
}

TEST_F(SolitaireRendererTest, RebuiltTargetIsFilledAtOnceWithEverything)
{
    m_renderer->setRect(RECT{0, 0, kWidth, kHeight}, true);
    m_renderer->render(0u); // a frame that drew nothing: an empty target
    for (Karte* top : topKarten())
        ASSERT_EQ(hex(at(targetPixels(), screenPointOf(top))), hex(kTransparent));

    // As after a lost device: the target rebuilds itself and announces it.
    m_renderer->getRenderTarget()->recreate();
    EXPECT_EQ(m_renderer->getDrawFlags(), -1);
    expectTopKartenShown(targetPixels());

    // The created signal of a target the renderer does not own changes nothing.
    Lanthorn::RenderToTexture other(RECT{0, 0, 8, 8}, D3DFMT_A8R8G8B8, D3DFMT_D24S8, false);
    m_renderer->render(0u);
    m_renderer->onRenderTargetCreated(other);
    EXPECT_EQ(m_renderer->getDrawFlags(), 0);
}

// [SECTION] Windows and conversions

// A top-level window at (x, y), w x h on the screen (reference count 1: the test's).
Lanthorn::GUIWindow* placedWindow(const std::wstring& name, float x, float y, float w, float h)
{
    Lanthorn::GUIWindow* window =
        GUIWindowTestSupport::windowFrom(GUIWindowTestSupport::windowText(name, GUIWindowTestSupport::placed(x, y, w, h)));
    window->updateRect();
    return window;
}

TEST_F(SolitaireRendererTest, ConversionsScaleAboutTheDrawWindowsCorner)
{
    const D3DXVECTOR2 origin(0.0f, 0.0f);
    D3DXVECTOR2 out(-1.0f, -1.0f);
    m_renderer->screenToTarget(out, D3DXVECTOR2(500.0f, 350.0f));
    EXPECT_EQ(out, origin) << "no draw window: every point is the origin";
    m_renderer->targetToScreen(out, D3DXVECTOR2(500.0f, 350.0f));
    EXPECT_EQ(out, origin);
    m_renderer->relativeToScreen(out, D3DXVECTOR2(0.25f, 0.5f));
    EXPECT_EQ(out, D3DXVECTOR2(0.25f, 0.5f)) << "passed through";

    struct Case {
        Lanthorn::RectF window; // left, top, right, bottom
        RECT area;              // the drawing area
        D3DXVECTOR2 screen;
        D3DXVECTOR2 target;
        const char* why;
    };
    const Case cases[] = {
        {Lanthorn::RectF(100, 50, 900, 650), {0, 0, 1024, 768}, {100, 50}, {100, 50}, "the corner is the same in both"},
        {Lanthorn::RectF(100, 50, 900, 650), {0, 0, 1024, 768}, {500, 350}, {612, 434}, "100 + 400 x 1.28, 50 + 300 x 1.28"},
        {Lanthorn::RectF(0, 0, 512, 384), {0, 0, 1024, 768}, {256, 96}, {512, 192}, "at the origin a plain scaling"},
        {Lanthorn::RectF(100, 50, 100, 650), {0, 0, 1024, 768}, {500, 350}, {500, 350}, "a window of no width: unchanged"},
        {Lanthorn::RectF(100, 50, 900, 50), {0, 0, 1024, 768}, {500, 350}, {500, 350}, "a window of no height: unchanged"},
        {Lanthorn::RectF(100, 50, 900, 650), {0, 0, 0, 768}, {500, 350}, {500, 350}, "an area of no width: unchanged"},
    };
    for (const Case& c : cases) {
        Lanthorn::GUIWindow* window = placedWindow(L"I_DRAW", c.window.left, c.window.top,
                                                   c.window.right - c.window.left, c.window.bottom - c.window.top);
        m_renderer->setWindows(window, nullptr);
        m_renderer->setRect(c.area, false);
        m_renderer->screenToTarget(out, c.screen);
        EXPECT_NEAR(out.x, c.target.x, 1e-3) << c.why;
        EXPECT_NEAR(out.y, c.target.y, 1e-3) << c.why;
        m_renderer->targetToScreen(out, c.target);
        EXPECT_NEAR(out.x, c.screen.x, 1e-3) << c.why << " (back)";
        EXPECT_NEAR(out.y, c.screen.y, 1e-3) << c.why << " (back)";
        EXPECT_EQ(m_renderer->getScreenRect(), window->getAbsoluteRect()) << c.why;
        m_renderer->setWindows(nullptr, nullptr);
        window->release();
    }

    Lanthorn::GUIWindow* window = placedWindow(L"I_DRAW", 100, 50, 800, 600);
    m_renderer->setWindows(window, nullptr);
    m_renderer->relativeToScreen(out, D3DXVECTOR2(0.5f, 0.25f));
    EXPECT_EQ(out, D3DXVECTOR2(500.0f, 200.0f));
    m_renderer->setWindows(nullptr, nullptr);
    window->release();
}

TEST_F(SolitaireRendererTest, WindowsAreHeldWhileSetAndLetGoWhenReplaced)
{
    Lanthorn::GUIWindow* draw = placedWindow(L"I_DRAW", 0, 0, 10, 10);
    Lanthorn::GUIWindow* both = placedWindow(L"BOTH", 0, 0, 10, 10);
    m_renderer->setWindows(draw, both);
    m_renderer->setOverlayWindow(both);
    EXPECT_EQ(draw->getRefCount(), 2);
    EXPECT_EQ(both->getRefCount(), 3) << "one reference per role";
    EXPECT_EQ(both->afterDrawSelf.connectionCount(), 2u) << "render and overlay";

    m_renderer->setOverlayWindow(nullptr);
    EXPECT_EQ(both->getRefCount(), 2);
    EXPECT_EQ(both->afterDrawSelf.connectionCount(), 1u) << "still the render window";
    m_renderer->setWindows(nullptr, nullptr);
    EXPECT_EQ(draw->getRefCount(), 1);
    EXPECT_EQ(draw->afterDrawSelf.connectionCount(), 0u) << "no slot runs for a window let go";
    EXPECT_EQ(both->afterDrawSelf.connectionCount(), 0u);

    // The renderer's end lets go of what it holds.
    m_renderer->setWindows(draw, both);
    m_renderer.reset();
    EXPECT_EQ(draw->getRefCount(), 1);
    EXPECT_EQ(both->getRefCount(), 1);
    draw->release();
    both->release();
}

// The GUI draws the windows: the draw window shows the table (with its background unless a
// render window draws that), directly or as the filled target.
TEST_F(SolitaireRendererTest, GuiWindowsShowTheTableAndItsBackground)
{
    ASSERT_TRUE(selectShippedBackground());
    fitCamera();
    Lanthorn::GUISystem::getInstance()->setGUISprite(&sprite());
    Lanthorn::GUIWindow* draw = placedWindow(L"I_DRAW", 0, 0, kWidth, kHeight);
    Lanthorn::GUIWindow* render = placedWindow(L"I_RenderWindow", 0, 0, kWidth, kHeight);
    constexpr DWORD kClear = 0xFF102030u;
    auto drawn = [&](std::initializer_list<Lanthorn::GUIWindow*> windows) {
        device()->clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kClear, 1.0f, 0);
        device()->beginScene();
        for (Lanthorn::GUIWindow* window : windows)
            window->drawAsRoot(true);
        device()->endScene();
        std::vector<DWORD> pixels;
        UINT width = 0, height = 0;
        EXPECT_TRUE(device()->readPixels(pixels, width, height));
        return pixels;
    };
    const D3DXVECTOR2 corner(2.0f, float(kHeight) - 2.0f);
    auto expectCardsOverClear = [&](const std::vector<DWORD>& pixels, const char* why) {
        ASSERT_EQ(pixels.size(), std::size_t(kWidth) * kHeight) << why;
        for (Karte* top : topKarten())
            EXPECT_NE(hex(at(pixels, screenPointOf(top))), hex(kClear)) << why;
    };

    m_renderer->setWindows(draw, nullptr);
    std::vector<DWORD> pixels = drawn({draw});
    expectCardsOverClear(pixels, "direct, without a render window");
    EXPECT_NE(hex(at(pixels, corner)), hex(kClear)) << "the table pass draws the background";

    m_renderer->setWindows(draw, render);
    pixels = drawn({draw});
    expectCardsOverClear(pixels, "direct, with a render window");
    EXPECT_EQ(hex(at(pixels, corner)), hex(kClear)) << "the background is the render window's";
    pixels = drawn({render, draw});
    EXPECT_NE(hex(at(pixels, corner)), hex(kClear)) << "drawn by the render window";
    expectCardsOverClear(pixels, "the cards over it");

    m_renderer->setRect(RECT{0, 0, kWidth, kHeight}, true);
    m_renderer->render(unsigned(-1));
    pixels = drawn({draw});
    expectCardsOverClear(pixels, "the filled target in the window");

    m_renderer->setWindows(nullptr, nullptr);
    Lanthorn::GUISystem::getInstance()->setGUISprite(nullptr);
    draw->release();
    render->release();
}

// [SECTION] Particles

// A live particle that notes the layer and offset of every drawing it receives.
class RecordingPartikel : public SolPartikel {
public:
    RecordingPartikel() : SolPartikel(L"RECORDING") {}
    void render(RenderContext& context) override { drawn.push_back({context.layer, context.offset}); }

    struct Drawing {
        short layer;
        D3DXVECTOR2 offset;
    };
    std::vector<Drawing> drawn;
};

TEST_F(SolitaireRendererTest, ParticlesAreDrawnOnlyWhenAskedForAndWhileTheStyleShowsThem)
{
    auto* partikel = new RecordingPartikel();
    partikel->addRef(); // the manager takes one reference, the test keeps one
    PartikelManager::getInstance()->addPartikel(partikel);
    m_renderer->setRect(RECT{0, 0, kWidth, kHeight}, true);

    struct Case {
        float spawnMult;
        unsigned flags;
        bool drawn;
        const char* why;
    };
    const Case cases[] = {
        {1.0f, unsigned(-1), true, "every kind: the table pass draws the particles on layer 0"},
        {1.0f, unsigned(RenderContext::FLAG_KARTEN | RenderContext::FLAG_STAPEL), false, "flags without particles"},
        {0.0f, unsigned(-1), false, "a spawn multiplier of 0 switches particles off"},
        {-1.0f, unsigned(-1), false, "so does a negative one"},
    };
    for (const Case& c : cases) {
        StyleManager::getInstance()->setPartikelSpawnMult(c.spawnMult);
        partikel->drawn.clear();
        m_renderer->render(c.flags);
        ASSERT_EQ(partikel->drawn.size(), c.drawn ? 1u : 0u) << c.why;
        if (c.drawn) {
            EXPECT_EQ(partikel->drawn[0].layer, 0) << c.why;
        }
    }

    // One layer at once, with the caller's offset; nothing while the style hides particles.
    StyleManager::getInstance()->setPartikelSpawnMult(1.0f);
    partikel->drawn.clear();
    m_renderer->drawPartikel(1, D3DXVECTOR2(30.0f, -4.0f));
    EXPECT_TRUE(partikel->drawn.empty()) << "a particle of the table layer is not drawn with layer 1";
    partikel->setLayer(1);
    m_renderer->drawPartikel(1, D3DXVECTOR2(30.0f, -4.0f));
    ASSERT_EQ(partikel->drawn.size(), 1u);
    EXPECT_EQ(partikel->drawn[0].layer, 1);
    EXPECT_EQ(partikel->drawn[0].offset, D3DXVECTOR2(30.0f, -4.0f));
    StyleManager::getInstance()->setPartikelSpawnMult(0.0f);
    m_renderer->drawPartikel(1, D3DXVECTOR2(0.0f, 0.0f));
    EXPECT_EQ(partikel->drawn.size(), 1u);

    // The overlay window draws layer 1 when it drew itself.
    StyleManager::getInstance()->setPartikelSpawnMult(1.0f);
    Lanthorn::GUIWindow* overlay = placedWindow(L"I_RenderWindowOverlay", 0, 0, 10, 10);
    m_renderer->setOverlayWindow(overlay);
    partikel->drawn.clear();
    overlay->afterDrawSelf.emit(*overlay, false);
    EXPECT_TRUE(partikel->drawn.empty()) << "the window was not drawn";
    overlay->afterDrawSelf.emit(*overlay, true);
    ASSERT_EQ(partikel->drawn.size(), 1u);
    EXPECT_EQ(partikel->drawn[0].layer, 1);
    m_renderer->setOverlayWindow(nullptr);
    overlay->release();

    PartikelManager::getInstance()->clear();
    partikel->release();
}

// [SECTION] Pictures of games under way

struct PictureCase {
    const char* variant;
    const char* file;
};

class SolitaireRendererPictureTest : public SolitaireRendererTest,
                                     public ::testing::WithParamInterface<PictureCase> {
protected:
    void SetUp() override
    {
        ASSERT_NE(s_effect, nullptr) << "no device, archive or sprite effect";
        sprite().setEffect(s_effect);
        deal(GetParam().variant);
        // The pictures show the table as a player sees it, on its background.
        ASSERT_TRUE(selectShippedBackground()) << "the background is not in the archive";
    }
};

TEST_P(SolitaireRendererPictureTest, GameUnderWayIsDrawnAndSaved)
{
    // A few of the table's own moves, so that the picture shows a game under way.
    int made = 0;
    for (int step = 0; step < 6; ++step) {
        const std::vector<MoveCandidate>& candidates = TablePlayer::km()->getMoveCandidates();
        std::wstring action;
        for (const MoveCandidate& candidate : candidates) {
            action = TablePlayer::describe(candidate);
            if (!action.empty())
                break;
        }
        if (action.empty())
            break;
        ASSERT_TRUE(m_player->perform(action)) << Lanthorn::toUtf8(action) << ": "
                                               << Lanthorn::toUtf8(m_player->lastError());
        ++made;
    }
    EXPECT_GT(made, 0) << "the deal offered no move";
    fitCamera();

    m_renderer->setRect(RECT{0, 0, kWidth, kHeight}, true);
    m_renderer->render(unsigned(-1));
    const std::vector<DWORD> pixels = targetPixels();
    ASSERT_EQ(pixels.size(), std::size_t(kWidth) * kHeight);
    expectTopKartenShown(pixels);
    EXPECT_EQ(pixels.front() >> 24, 0xFFu) << "the background does not fill the picture";
    const std::string path = savePng(pixels, GetParam().file);
    EXPECT_FALSE(path.empty()) << "the picture could not be written";
    std::printf("picture: %s\n", path.c_str());
}

INSTANTIATE_TEST_SUITE_P(ShippedVariants, SolitaireRendererPictureTest,
                         ::testing::Values(PictureCase{"KlondikeDrawOne", "klondike-midgame.png"},
                                           PictureCase{"SpiderTwoSuits", "spider-midgame.png"},
                                           PictureCase{"Pyramid", "pyramid-midgame.png"}),
                         [](const ::testing::TestParamInfo<PictureCase>& info) {
                             return std::string(info.param.variant);
                         });

} // namespace
