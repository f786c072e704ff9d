// Effect load time: the shipped "Sprite" effect loaded and its two 2D techniques built (what
// the game's loading does; the 3D ones are built on first use) with the compiled-effect cache
// off, on and cold (compile and write the program binaries), and on and warm (program
// binaries read back). Runs on SDL's offscreen driver (Mesa llvmpipe). Mesa keeps a shader
// disk cache of its own, so "cache off" is already helped by it unless
// MESA_SHADER_CACHE_DISABLE is set; that setting also leaves no program binaries to cache.

#include "engine/core/ApplicationInfo.h"
#include "engine/graphics/Effect.h"
#include "engine/graphics/EffectCache.h"
#include "platform/GLContext.h"
#include "platform/Video.h"
#include "platform/Window.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

using namespace Lanthorn;

namespace {

// One window and context for the whole program, and the Sprite source.
struct Setup {
    Setup()
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("QUINDLE_NO_DIALOGS", "1", 1);
        folder = std::filesystem::temp_directory_path() / ("bench_effects_" + std::to_string(getpid()));
        setenv("XDG_DATA_HOME", folder.c_str(), 1);
        ApplicationInfo::resetInstance();
        std::string error;
        Platform::initVideo(&error);
        window = Platform::Window::create(
            L"bench_effects", 0, 0, 32, 32,
            [](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
                return Platform::defWindowProc(hwnd, message, wParam, lParam);
            },
            &error);
        if (window)
            context = Platform::GLContext::create(window->handle(), &error);
        // The repository's data folder, found from this file's own path.
        std::ifstream in(std::filesystem::path(__FILE__).parent_path().parent_path() / "data" / "FX" / "Sprite.fx");
        source.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ~Setup()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    bool ready() const { return context && !source.empty(); }

    std::filesystem::path folder;
    Platform::Window* window = nullptr;
    std::unique_ptr<Platform::GLContext> context;
    std::string source;
};

Setup& setup()
{
    static Setup instance;
    return instance;
}

bool loadSprite(benchmark::State& state)
{
    Effect effect;
    effect.setName(L"Sprite");
    if (!effect.loadFromSource(setup().source, L"data\\FX\\Sprite.fx")) {
        state.SkipWithError("the Sprite effect did not load");
        return false;
    }
    for (const wchar_t* technique : {L"Render2D", L"Render2DAlpha"})
        if (!effect.validateTechnique(effect.getTechniqueByName(technique))) {
            state.SkipWithError("a 2D technique of the Sprite effect did not build");
            return false;
        }
    return true;
}

void BM_EffectLoad_NoCache(benchmark::State& state)
{
    if (!setup().ready())
        return state.SkipWithError("no GL context");
    setEffectCacheEnabled(false);
    for (auto _ : state)
        if (!loadSprite(state))
            break;
    setEffectCacheEnabled(true);
}
BENCHMARK(BM_EffectLoad_NoCache)->Unit(benchmark::kMillisecond);

void BM_EffectLoad_CacheCold(benchmark::State& state)
{
    if (!setup().ready())
        return state.SkipWithError("no GL context");
    if (!effectCacheBinariesSupported())
        return state.SkipWithError("no program binaries on this driver");
    Effect probe;
    probe.setName(L"Sprite");
    std::wstring path = probe.makeCachePath(L"data\\FX\\Sprite.fx");
    for (auto _ : state) {
        state.PauseTiming();
        deleteEffectCacheFile(path);
        state.ResumeTiming();
        if (!loadSprite(state))
            break;
    }
}
BENCHMARK(BM_EffectLoad_CacheCold)->Unit(benchmark::kMillisecond);

void BM_EffectLoad_CacheWarm(benchmark::State& state)
{
    if (!setup().ready())
        return state.SkipWithError("no GL context");
    if (!effectCacheBinariesSupported())
        return state.SkipWithError("no program binaries on this driver");
    loadSprite(state); // writes the cache file
    unsigned hits = effectCacheStats().hits;
    for (auto _ : state)
        if (!loadSprite(state))
            break;
    state.counters["cache_hits_per_load"] = // techniques read from the cache
        benchmark::Counter(double(effectCacheStats().hits - hits) / double(state.iterations()));
}
BENCHMARK(BM_EffectLoad_CacheWarm)->Unit(benchmark::kMillisecond);

} // namespace
