// The achievements page filled on the game application object, loaded as the program loads it
// (shipped data from the build's quindle.gob, "-SHOW_VIDEO 0") on Mesa llvmpipe through SDL's
// offscreen driver, for an active profile whose achievements stand at a spread of medals:
// `fillAchievementsPage` as every entry of the page's menu runs it (every achievement's medal
// picture, progress text and tooltip, and the cup). The goal is under 2 ms.
// Run from the build folder.

#include "bench/GameEngine.h"
#include "game/app/SolitaireGame2.h"
#include "game/progress/AchivementManager.h"
#include "game/progress/Profil.h"
#include "game/progress/ProfilManager.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// The engine and the game object, started once as the program starts them, in a 1024 x 768
// window, with an active profile whose achievements reach no medal, bronze, silver and gold in
// turn.
struct Game {
    Game()
    {
        if (!BenchSupport::gameEngine().ready)
            return;
        game = std::make_unique<Solitaire::SolitaireGame2>();
        BenchSupport::addActiveProfil(*game);
        int medal = 0;
        for (Solitaire::Achivement* achivement : game->achivementManager->getAchivements())
            achivement->value = achivement->goals[medal++ % 4] + 1.0f;
        ready = game->loaded && !game->achivementManager->getAchivements().empty();
    }

    std::unique_ptr<Solitaire::SolitaireGame2> game;
    bool ready = false;
};

void BM_FillAchievementsPage(benchmark::State& state)
{
    static Game g;
    if (!g.ready)
        return state.SkipWithError("no device, no quindle.gob in the working folder, or no achievements");
    for (auto _ : state)
        g.game->fillAchievementsPage();
}
BENCHMARK(BM_FillAchievementsPage)->Unit(benchmark::kMicrosecond);

} // namespace
