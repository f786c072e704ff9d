#pragma once
// What the benchmarks of the whole game share: the engine started once, as the program starts
// it ("-SHOW_VIDEO 0", the game's settings object, the forced start settings), in a 1024 x 768
// window on SDL's offscreen driver (Mesa llvmpipe), with the packed archive quindle.gob of the
// working folder (run the benchmarks from the build folder) and a temporary user folder. The
// start itself is the one the game's test programs use (tests/game/app/EngineStartSupport.h).

#include "tests/game/app/EngineStartSupport.h"

#include "engine/core/GOBFile.h"
#include "engine/graphics/EffectCache.h"
#include "game/app/SolitaireGame2.h"
#include "game/progress/Profil.h"
#include "game/progress/ProfilManager.h"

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
        EngineStartSupport::useOffscreenProcess(home);
        if (!fs::exists(archive))
            return;
        GOBManager::getInstance()->addGOBFile(new GOBFile(L"BASEGOB", archive.wstring(), 0));
        GOBManager::getInstance()->sortDefaultOrder(0);
        // Every effect is compiled from its source, as the program does.
        setEffectCacheEnabled(false);
        const auto start = std::chrono::steady_clock::now();
        ready = EngineStartSupport::startGameEngine().empty();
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

// Gives the game a profile "Bench" and makes it the active one.
inline Solitaire::Profil* addActiveProfil(Solitaire::SolitaireGame2& game)
{
    auto* profil = new Solitaire::Profil(L"Bench");
    game.profilManager->addProfil(profil);
    game.profilManager->setActiveProfil(profil);
    return profil;
}

} // namespace BenchSupport
