// The in-game labels and the level end on the game application object, loaded as the program
// loads it (shipped data from the build's quindle.gob, "-SHOW_VIDEO 0") on Mesa llvmpipe through
// SDL's offscreen driver, with a dealt game of Klondike (draw one, game 1) for an active
// profile: `refreshHud` as every fixed step of a game runs it, and `onGameEnd` as the table's
// end signal runs it for a game given up with moves left (the lost menu, the results page, the
// highscore, the statistics and the profile file written to a temporary user folder).
// Run from the build folder.

#include "bench/GameEngine.h"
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
        if (!BenchSupport::gameEngine().ready)
            return;
        game = std::make_unique<Solitaire::SolitaireGame2>();
        BenchSupport::addActiveProfil(*game);
        ready = game->loaded;
    }
    ~Game() { game.reset(); }

    // Deals game 1 again; false when it does not start.
    bool deal() { return game->startNamedVariant(VARIANT, L"1"); }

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
