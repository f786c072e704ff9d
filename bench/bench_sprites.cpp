// The batched sprite renderer: CPU time to queue 10,000 sprites (and to queue and draw them),
// and the draw calls of a card-table frame: a background and 104 cards cut from one atlas
// texture. Runs on SDL's offscreen driver (Mesa llvmpipe), so the drawing itself is CPU work
// too; the queuing figure is the renderer's own cost.

#include "bench/OffscreenDevice.h"
#include "engine/devices/D3DDevice.h"
#include "engine/graphics/EffectCache.h"
#include "engine/graphics/Texture.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

using namespace Lanthorn;

namespace {

// The device interface with a device, the "Sprite" effect and two textures, made once.
struct Setup {
    Setup()
    {
        setEffectCacheEnabled(false);
        if (!BenchSupport::startOffscreenDevice(640, 480, 1024, 768))
            return;
        effect = BenchSupport::useSpriteEffect();
        if (!effect)
            return;
        atlas = makeTexture(1024, 512);
        background = makeTexture(64, 64);
        ready = atlas && background;
    }

    static Sprite* sprite() { return D3DInterface::getInstance()->getSpritePair()->getSprite(); }
    static D3DDevice* device() { return D3DInterface::getInstance()->getDevice(); }

    static Texture2D* makeTexture(unsigned width, unsigned height)
    {
        auto* texture = new Texture2D();
        if (!texture->createEmpty(width, height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED))
            return nullptr;
        return texture;
    }

    Effect* effect = nullptr;
    Texture2D* atlas = nullptr;
    Texture2D* background = nullptr;
    bool ready = false;
};

Setup& setup()
{
    static Setup instance;
    return instance;
}

// Queues `count` sprites from the atlas, spread over the screen: cards of 73 x 98 pixels cut
// from the atlas, drawn at `scale` (small for the 10,000, so that the software rasteriser's
// drawing stays short next to the queuing measured).
void queueSprites(Texture2D* atlas, int count, float scale)
{
    Sprite* sprite = Setup::sprite();
    const D3DXVECTOR2 scaling(scale, scale);
    for (int i = 0; i < count; ++i) {
        const RECT source{LONG((i % 13) * 73), LONG((i / 13 % 4) * 98), LONG((i % 13) * 73 + 73),
                          LONG((i / 13 % 4) * 98 + 98)};
        const D3DXVECTOR2 where(float(i * 7 % 1000), float(i * 13 % 700));
        sprite->draw2D(atlas, &source, &scaling, nullptr, 0.0f, &where, 0xFFFFFFFF);
    }
}

void BM_Submit10000Sprites(benchmark::State& state)
{
    Setup& s = setup();
    if (!s.ready)
        return state.SkipWithError("no device or no Sprite effect");
    for (auto _ : state) {
        state.PauseTiming();
        Setup::sprite()->Begin(SPRITE_ALPHABLEND);
        state.ResumeTiming();
        queueSprites(s.atlas, 10000, 0.1f);
        state.PauseTiming();
        Setup::sprite()->End();
        glFinish();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_Submit10000Sprites)->Unit(benchmark::kMicrosecond)->Iterations(300);

void BM_Submit10000SpritesAndDraw(benchmark::State& state)
{
    Setup& s = setup();
    if (!s.ready)
        return state.SkipWithError("no device or no Sprite effect");
    for (auto _ : state) {
        Setup::sprite()->Begin(SPRITE_ALPHABLEND);
        queueSprites(s.atlas, 10000, 0.1f);
        Setup::sprite()->End();
        glFinish(); // the drawing is done before the next frame starts
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_Submit10000SpritesAndDraw)->Unit(benchmark::kMicrosecond)->Iterations(50);

void BM_CardTableFrame(benchmark::State& state)
{
    Setup& s = setup();
    if (!s.ready)
        return state.SkipWithError("no device or no Sprite effect");
    unsigned long long calls = 0;
    for (auto _ : state) {
        const unsigned long long before = Setup::device()->getDrawCallCount();
        Setup::sprite()->Begin(SPRITE_ALPHABLEND);
        Setup::sprite()->drawTextureInRect(s.background, nullptr, RectF(0, 0, 640, 480), SDP_SCALE, SDP_SCALE,
                                           0xFFFFFFFF);
        queueSprites(s.atlas, 104, 1.0f);
        Setup::sprite()->End();
        glFinish();
        calls = Setup::device()->getDrawCallCount() - before;
    }
    state.counters["draw_calls_per_frame"] = benchmark::Counter(double(calls));
}
BENCHMARK(BM_CardTableFrame)->Unit(benchmark::kMicrosecond)->Iterations(100);

} // namespace
