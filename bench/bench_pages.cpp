// The highscore and statistics pages on the game application object, loaded as the program
// loads it (shipped data from the build's quindle.gob, "-SHOW_VIDEO 0") on Mesa llvmpipe through
// SDL's offscreen driver, for an active profile with Klondike (draw one) as the actual variant
// and a full list of five highscores, its own and another player's: `fillHighscorePage` (five
// lines copied from the template, the variant's figures), `fillStatisticsPage` (the
// profile-wide figures) and a highscore line's click that fills and opens the entry menu, each
// as the menu handling or a click runs it. Each fill should stay under 2 ms.
// Run from the build folder.

#include "bench/GameEngine.h"
#include "engine/gui/GUIMenuManagerN.h"
#include "engine/gui/GUISystem.h"
#include "engine/gui/GUIWindow.h"
#include "game/app/SolitaireGame2.h"
#include "game/progress/HighscoreEintrag.h"
#include "game/progress/Profil.h"
#include "game/progress/ProfilManager.h"
#include "game/progress/SolVariant.h"
#include "game/progress/SolitaireManager.h"
#include "game/progress/StatistikManager.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace Lanthorn;

namespace {

const wchar_t* const VARIANT = L"KLASSIKER/KLONDIKE/KLONDIKE_DRAW_ONE";

// The engine and the game object, started once as the program starts them, in a 1024 x 768
// window, with an active profile and five highscores in the actual variant's list.
struct Game {
    Game()
    {
        if (!BenchSupport::gameEngine().ready)
            return;
        game = std::make_unique<Solitaire::SolitaireGame2>();
        BenchSupport::addActiveProfil(*game);
        ready = game->loaded && game->startNamedVariant(VARIANT, L"1");
        Solitaire::SolVariant* variant = ready ? game->solitaireManager->getActualVariant() : nullptr;
        if (!variant) {
            ready = false;
            return;
        }
        auto* played = new Solitaire::Statistik(L"STATS");
        played->time = 245.0f;
        played->maxCombo = 6;
        for (int i = 0; i < 5; ++i)
            variant->highscores.push_back(
                new Solitaire::HighscoreEintrag(i % 2 ? L"Bench" : L"Other", 5000.0f - 500.0f * float(i), L"4711", played));
        played->release();
    }
    ~Game() { game.reset(); }

    // The first highscore line under the window (a button that stands for an entry), or null.
    static GUIWindow* firstLine(GUIWindow* window)
    {
        std::vector<GUIWindow*> children;
        if (window)
            window->getChildren(children);
        for (GUIWindow* child : children) {
            if (child->getUserData())
                return child;
            if (GUIWindow* line = firstLine(child))
                return line;
        }
        return nullptr;
    }

    std::unique_ptr<Solitaire::SolitaireGame2> game;
    bool ready = false;
};

Game& shared()
{
    static Game instance;
    return instance;
}

void BM_FillHighscorePage(benchmark::State& state)
{
    Game& g = shared();
    if (!g.ready)
        return state.SkipWithError("no device, no quindle.gob in the working folder, or no variant");
    for (auto _ : state)
        g.game->fillHighscorePage();
}
BENCHMARK(BM_FillHighscorePage)->Unit(benchmark::kMicrosecond);

void BM_FillStatisticsPage(benchmark::State& state)
{
    Game& g = shared();
    if (!g.ready)
        return state.SkipWithError("no device, no quindle.gob in the working folder, or no variant");
    for (auto _ : state)
        g.game->fillStatisticsPage();
}
BENCHMARK(BM_FillStatisticsPage)->Unit(benchmark::kMicrosecond);

void BM_OpenHighscoreEntry(benchmark::State& state)
{
    Game& g = shared();
    if (!g.ready)
        return state.SkipWithError("no device, no quindle.gob in the working folder, or no variant");
    g.game->fillHighscorePage();
    GUIWindow* line = Game::firstLine(GUISystem::getInstance()->findWindow(L"STG_HIGHSCORE_SCROLL"));
    if (!line)
        return state.SkipWithError("the highscore page shows no line");
    for (auto _ : state)
        g.game->onHighscoreEntryClicked(*line);
}
BENCHMARK(BM_OpenHighscoreEntry)->Unit(benchmark::kMicrosecond);

} // namespace
