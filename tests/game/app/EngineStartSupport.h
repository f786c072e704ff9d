#pragma once
// The engine started as the program starts it, for the programs that drive the whole game: the
// test programs of the game application object and the benchmarks of the whole game. The
// process runs on SDL's offscreen video driver (Mesa llvmpipe, no X server) with dummy audio and
// no dialogs, its user data in a temporary folder. The caller mounts the archive first, each in
// its own way. Free of GoogleTest, so that the benchmarks can share it.

#include "engine/core/ApplicationInfo.h"
#include "engine/core/LanthornEngine.h"
#include "engine/core/Text.h"
#include "game/app/MyGlobals.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace EngineStartSupport {

// The game's four gods, as the program's entry gives them.
const int GOD_COUNT = 4;

// Sends the process's user data ($XDG_DATA_HOME) to `home`, created when missing, its video to
// SDL's offscreen driver and its sound to the dummy one, and keeps every dialog shut.
inline void useOffscreenProcess(const std::filesystem::path& home)
{
    std::filesystem::create_directories(home);
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("QUINDLE_NO_DIALOGS", "1", 1);
}

// The engine's settings for a windowed 1024 x 768 display.
inline void useTestWindow(Lanthorn::EngineParams& params)
{
    params.d3dParams.presentParams.Windowed = TRUE;
    params.d3dParams.displayMode.Width = 1024;
    params.d3dParams.displayMode.Height = 768;
}

// Gives the engine the game's settings object with its gods, as the program's entry does.
inline void useGameSettings(Lanthorn::LanthornEngine& engine)
{
    auto* settings = new Solitaire::MyGlobals();
    engine.setUserGlobals(settings);
    settings->setGodCount(GOD_COUNT);
}

// Starts the engine as the program does with "-SHOW_VIDEO 0": the user data folder, the game's
// settings, the forced start settings, the texture clock at 0, a 1024 x 768 window. Returns
// what failed, empty when the engine runs.
inline std::string startGameEngine()
{
    Lanthorn::LanthornEngine* engine = Lanthorn::LanthornEngine::getInstance();
    if (!engine->parseCommandLine("-SHOW_VIDEO 0"))
        return "the command line was refused";
    Lanthorn::ApplicationInfo* info = engine->getAppInfo();
    info->setSavePathBase(Lanthorn::ApplicationInfo::BASE_USER_DATA);
    std::wstring problem;
    if (!info->createSaveFolder(&problem))
        return "no user data folder: " + Lanthorn::toUtf8(problem);
    useGameSettings(*engine);
    Lanthorn::EngineParams& params = engine->getEngineParams();
    // A new user has no settings file yet: the program starts with the fallback settings.
    Lanthorn::applySettingsFallback(params);
    Lanthorn::applyForcedStartSettings(params);
    useTestWindow(params);
    params.textureParams.actualTickCount = 0;
    engine->getD3DInterface()->createWindow();
    if (!engine->init())
        return "the engine did not start";
    return std::string();
}

} // namespace EngineStartSupport
