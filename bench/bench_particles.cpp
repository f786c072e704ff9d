// Particles: one frame's update and one frame's drawing of 2,000 live particles, each with an
// animation, motion under gravity, rotation and colour and scale curves, half of them on the
// card table through its camera and half on the screens' layer. The drawing runs on SDL's
// offscreen driver (Mesa llvmpipe), so it includes the software rasteriser's work. Goals: the
// update under 1 ms, the drawing under 4 ms.

#include "bench/OffscreenDevice.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/graphics/EffectCache.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureAnimationLibrary.h"
#include "game/particles/PartikelManager.h"
#include "game/progress/SolitaireCamera.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

using namespace Solitaire;

namespace {

constexpr int kParticles = 2000;

// The device, the sprite effect, a 16 x 16 spark picture of four frames and the particle
// templates, made once.
struct Setup {
    Setup()
    {
        Lanthorn::setEffectCacheEnabled(false);
        if (!BenchSupport::startOffscreenDevice(640, 480, 1024, 768) || !BenchSupport::useSpriteEffect())
            return;
        auto* sheet = new Lanthorn::Texture2D();
        sheet->setName(L"BENCH_SPARK");
        if (!sheet->createEmpty(64, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED) ||
            !Lanthorn::D3DInterface::getInstance()->getTextureManager()->addTexture(sheet, true))
            return;
        Lanthorn::XMLNode animations;
        Lanthorn::readXML(animations,
                          L"<A><ANIMATION_2D NAME=\"BENCH_ANI\"><FRAMES TEXTUR=\"BENCH_SPARK\">"
                          L"<FRAME_PARAMS ANZ_FRAMES=\"4\" SPALTEN=\"4\"/></FRAMES></ANIMATION_2D></A>",
                          1);
        Lanthorn::TextureAnimationLibrary::getInstance()->load(animations, L"bench.ani");
        Lanthorn::XMLNode particles;
        Lanthorn::readXML(
            particles,
            L"<P><PARTIKEL_VORLAGE NAME=\"SPARK\" ANIMATION=\"BENCH_ANI\" LIFETIME=\"-1\" SYNC_WITH_ANI=\"0\" "
            L"POSITION=\"0 0 640 480\" SPEED=\"5 20\" DIRECTION=\"0 360\" GRAVITATION=\"0 2 0 6\" SIZE=\"8 8 16 16\" "
            L"ROTATION=\"0 360\" ROTATION_SPEED=\"-90 90\" COLOR=\"0xFFFFE080 0xFFFFFFFF\">"
            L"<COLOR_AT_LIFE><VALUE_DELTATIME VALUE=\"0xFFFFFFFF\"/><VALUE_DELTATIME VALUE=\"0x80FFFFFF\" DELTA_TIME=\"1\"/></COLOR_AT_LIFE>"
            L"<SCALE_AT_LIFE><VALUE_DELTATIME VALUE=\"1\"/><VALUE_DELTATIME VALUE=\"0.5\" DELTA_TIME=\"1\"/></SCALE_AT_LIFE>"
            L"</PARTIKEL_VORLAGE><PARTIKEL_VORLAGE NAME=\"SCREEN_SPARK\" VORLAGE=\"SPARK\" IGNORE_CAMERA=\"2\"/></P>",
            1);
        PartikelManager::getInstance()->load(particles, L"bench.par");
        ready = PartikelManager::getInstance()->findTemplate(L"SCREEN_SPARK") != nullptr;
    }

    // Fills the manager with the live particles, half on each layer.
    static void fill()
    {
        PartikelManager* manager = PartikelManager::getInstance();
        manager->clear();
        for (int i = 0; i < kParticles; ++i) {
            SolPartikel* partikel = manager->findTemplate(i % 2 ? L"SCREEN_SPARK" : L"SPARK")->clone();
            partikel->start(D3DXVECTOR2(0.0f, 0.0f));
            manager->addLivePartikel(partikel);
        }
    }

    static Lanthorn::Sprite* sprite() { return Lanthorn::D3DInterface::getInstance()->getSpritePair()->getSprite(); }

    bool ready = false;
};

Setup& setup()
{
    static Setup instance;
    return instance;
}

void BM_Update2000Particles(benchmark::State& state)
{
    Setup& s = setup();
    if (!s.ready)
        return state.SkipWithError("no device or no particle templates");
    Setup::fill();
    for (auto _ : state)
        PartikelManager::getInstance()->update(1.0f / 60.0f, -1);
    state.counters["live"] = double(PartikelManager::getInstance()->getLiveCount());
    state.SetItemsProcessed(state.iterations() * kParticles);
}
BENCHMARK(BM_Update2000Particles)->Unit(benchmark::kMicrosecond)->Iterations(600);

void BM_Draw2000Particles(benchmark::State& state)
{
    Setup& s = setup();
    if (!s.ready)
        return state.SkipWithError("no device or no particle templates");
    Setup::fill();
    SolitaireCamera camera;
    camera.setMaxZoom(2.0f);
    camera.setZoom(0.8f, 0.0f);
    RenderContext context(Setup::sprite(), &camera, Lanthorn::RectF(0.0f, 0.0f, 640.0f, 480.0f));
    context.layer = RenderContext::LAYER_ALL;
    for (auto _ : state) {
        Setup::sprite()->Begin(Lanthorn::SPRITE_ALPHABLEND);
        PartikelManager::getInstance()->render(context);
        Setup::sprite()->End();
        glFinish(); // the drawing is done before the next frame starts
    }
    state.SetItemsProcessed(state.iterations() * kParticles);
}
BENCHMARK(BM_Draw2000Particles)->Unit(benchmark::kMicrosecond)->Iterations(200);

} // namespace
