// The in-game labels and the level end on the game application object, loaded as the program
// loads it (shipped data from the build's quindle.gob, "-SHOW_VIDEO 0") on Mesa llvmpipe through
// SDL's offscreen driver, with a dealt game of Klondike (draw one, game 1) for an active
// profile: `refreshHud` as every fixed step of a game runs it, and `onGameEnd` as the table's
// end signal runs it for a game given up with moves left (the lost menu, the results page, the
// highscore, the statistics and the profile file written to a temporary user folder).
// Run from the build folder.

#include "engine/core/ApplicationInfo.h"
#include "engine/core/GOBFile.h"
#include "engine/core/LanthornEngine.h"
#include "engine/devices/D3DDevice.h"
#include "engine/graphics/EffectCache.h"
#include "game/app/MyGlobals.h"
#include "game/app/SolitaireGame2.h"
#include "game/progress/Profil.h"
#include "game/progress/ProfilManager.h"
#include "game/table/Kartenmanager.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

using namespace Lanthorn;

namespace {

const wchar_t* const VARIANT = L"KLASSIKER/KLONDIKE/KLONDIKE_DRAW_ONE";

// The engine and the game object, started once as the program starts them, in a 1024 x 768
// window, with an active profile.
struct Game {
    Game()
    {
        namespace fs = std::filesystem;
        const fs::path archive = fs::current_path() / "quindle.gob";
        home = fs::temp_directory_path() / ("quindle-bench-levelend-" + std::to_string(::getpid()));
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
        engine->getD3DInterface()->createWindow();
        if (!engine->init())
            return;
        game = std::make_unique<Solitaire::SolitaireGame2>();
        auto* profil = new Solitaire::Profil(L"Bench");
        game->profilManager->addProfil(profil);
        game->profilManager->setActiveProfil(profil);
        ready = game->loaded;
    }
    ~Game()
    {
        game.reset();
        std::filesystem::remove_all(home);
    }

    // Deals game 1 again; false when it does not start.
    bool deal() { return game->startNamedVariant(VARIANT, L"1"); }

    std::filesystem::path home;
    std::unique_ptr<Solitaire::SolitaireGame2> game;
    bool ready = false;
};

Game& shared()
{
    static Game instance;
    return instance;
}

void BM_RefreshHud(benchmark::State& state)
{
    Game& g = shared();
    if (!g.ready || !g.deal())
        return state.SkipWithError("no device, no quindle.gob in the working folder, or no deal");
    for (auto _ : state)
        g.game->refreshHud();
}
BENCHMARK(BM_RefreshHud)->Unit(benchmark::kMicrosecond);

void BM_GameEndWithProfileSave(benchmark::State& state)
{
    Game& g = shared();
    if (!g.ready)
        return state.SkipWithError("no device or no quindle.gob in the working folder");
    for (auto _ : state) {
        state.PauseTiming();
        if (!g.deal())
            return state.SkipWithError("the game does not start");
        state.ResumeTiming();
        g.game->kartenmanager->endGame();
    }
}
BENCHMARK(BM_GameEndWithProfileSave)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

} // namespace
