// The program's start and its title screen: the engine's initialisation, the game application
// object's construction (every file loaded behind the loading screen, "-SHOW_VIDEO 0" as the
// tests start it: no branding pictures or publisher splash) up to the title screen, and one
// frame of the title (the game's update and render, with the present) on Mesa llvmpipe through
// SDL's offscreen driver. Wall time: the rasteriser's work is part of a frame here.
// Run from the build folder: the data come from its packed archive quindle.gob. Profiles and
// settings go to a temporary user folder.

#include "bench/GameEngine.h"
#include "engine/core/LanthornEngine.h"
#include "engine/devices/D3DDevice.h"
#include "engine/gui/GUIMenuManagerN.h"
#include "engine/gui/GUIMenuN.h"
#include "game/app/SolitaireGame2.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <memory>

using namespace Lanthorn;

namespace {

// The engine started once, as the program starts it (bench/GameEngine.h).
BenchSupport::GameEngine& engine()
{
    return BenchSupport::gameEngine();
}

void BM_StartToTitle(benchmark::State& state)
{
    if (!engine().ready)
        return state.SkipWithError("no device, or no quindle.gob in the working folder");
    std::unique_ptr<Solitaire::SolitaireGame2> game;
    for (auto _ : state) {
        game = std::make_unique<Solitaire::SolitaireGame2>();
        state.PauseTiming();
        if (!game->loaded)
            state.SkipWithError("loading did not end");
        game.reset();
        state.ResumeTiming();
    }
    state.counters["engine_init_ms"] = engine().initMs;
}
BENCHMARK(BM_StartToTitle)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_TitleFrame(benchmark::State& state)
{
    if (!engine().ready)
        return state.SkipWithError("no device, or no quindle.gob in the working folder");
    Solitaire::SolitaireGame2 game;
    GUIMenuN* title = GUIMenuManagerN::getInstance().getActiveMenu();
    if (!title || title->getName() != L"STARTMENU")
        return state.SkipWithError("the title screen is not the active menu");
    // A second of frames first: the title's blend settles and the driver compiles its shaders.
    PerfTimer* clock = LanthornEngine::getInstance()->getPerfTimer();
    for (int i = 0; i < 60; ++i) {
        clock->update();
        game.update();
        game.render();
    }
    glFinish();
    for (auto _ : state) {
        clock->update();
        game.update();
        game.render();
        glFinish();
    }
}
BENCHMARK(BM_TitleFrame)->Unit(benchmark::kMillisecond)->Iterations(200)->UseRealTime();

} // namespace
