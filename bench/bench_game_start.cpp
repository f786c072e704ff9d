// The program's start and its title screen: the engine's initialisation, the game application
// object's construction (every file loaded behind the loading screen, "-SHOW_VIDEO 0" as the
// tests start it: no branding pictures or publisher splash) up to the title screen, and one
// frame of the title (the game's update and render, with the present) on Mesa llvmpipe through
// SDL's offscreen driver. Wall time: the rasteriser's work is part of a frame here.
// Run from the build folder: the data come from its packed archive quindle.gob. Profiles and
// settings go to a temporary user folder.

#include "engine/core/ApplicationInfo.h"
#include "engine/core/GOBFile.h"
#include "engine/core/LanthornEngine.h"
#include "engine/devices/D3DDevice.h"
#include "engine/graphics/EffectCache.h"
#include "engine/gui/GUIMenuManagerN.h"
#include "engine/gui/GUIMenuN.h"
#include "game/app/MyGlobals.h"
#include "game/app/SolitaireGame2.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

using namespace Lanthorn;

namespace {

// The engine started once, as the program starts it, in a 1024 x 768 window.
struct Engine {
    Engine()
    {
        namespace fs = std::filesystem;
        const fs::path archive = fs::current_path() / "quindle.gob";
        home = fs::temp_directory_path() / ("quindle-bench-" + std::to_string(::getpid()));
        fs::create_directories(home);
        setenv("XDG_DATA_HOME", home.c_str(), 1);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("QUINDLE_NO_DIALOGS", "1", 1);
        if (!fs::exists(archive))
            return;
        GOBManager::getInstance()->addGOBFile(new GOBFile(L"BASEGOB", archive.wstring(), 0));
        GOBManager::getInstance()->sortDefaultOrder(0);
        setEffectCacheEnabled(false);
        const auto start = std::chrono::steady_clock::now();
        LanthornEngine* engine = LanthornEngine::getInstance();
        engine->parseCommandLine("-SHOW_VIDEO 0");
        ApplicationInfo* info = engine->getAppInfo();
        info->setSavePathBase(ApplicationInfo::BASE_USER_DATA);
        info->createSaveFolder();
        auto* settings = new Solitaire::MyGlobals();
        engine->setUserGlobals(settings);
        settings->setGodCount(4);
        EngineParams& params = engine->getEngineParams();
        applyForcedStartSettings(params);
        params.d3dParams.presentParams.Windowed = TRUE;
        params.d3dParams.displayMode.Width = 1024;
        params.d3dParams.displayMode.Height = 768;
        params.textureParams.actualTickCount = 0;
        engine->getD3DInterface()->createWindow();
        ready = engine->init();
        initMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    ~Engine() { std::filesystem::remove_all(home); }

    std::filesystem::path home;
    bool ready = false;
    double initMs = 0.0;
};

Engine& engine()
{
    static Engine instance;
    return instance;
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
