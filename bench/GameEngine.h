#pragma once
// What the benchmarks of the whole game share: the engine started once, as the program starts
// it ("-SHOW_VIDEO 0", the game's settings object, the forced start settings), in a 1024 x 768
// window on SDL's offscreen driver (Mesa llvmpipe), with the packed archive quindle.gob of the
// working folder (run the benchmarks from the build folder) and a temporary user folder.

#include "engine/core/ApplicationInfo.h"
#include "engine/core/GOBFile.h"
#include "engine/core/LanthornEngine.h"
#include "engine/graphics/EffectCache.h"
#include "game/app/MyGlobals.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace BenchSupport {

struct GameEngine {
    GameEngine()
    {
        using namespace Lanthorn;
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
    ~GameEngine() { std::filesystem::remove_all(home); }

    std::filesystem::path home;
    bool ready = false;
    double initMs = 0.0;
};

// The engine of the benchmark program, started on first use.
inline GameEngine& gameEngine()
{
    static GameEngine instance;
    return instance;
}

} // namespace BenchSupport
