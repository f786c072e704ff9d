// The table screen: a dealt Klondike table (draw one, game number 1, dealt at once through the
// card manager) in the game as the program loads it, with the in-game menu up when the menus
// have one. One update of the game at 60 a second (the game clock moved on by 1/60 s), one
// render of the whole frame (table, GUI and cursor; glFinish waits for the rasteriser, Mesa
// llvmpipe on SDL's offscreen driver, so the figure is wall time with the rasterising), and the
// main loop's redraw question after an update (the record of the picture and its comparison),
// which the loop asks 60 times a second. The idle budget of the whole program is 20 ms of
// processor time a second, so an update and the question must stay well under 100 us each.
// Run from the build folder (bench/GameEngine.h).

#include "bench/GameEngine.h"
#include "engine/core/LanthornEngine.h"
#include "engine/gui/GUIMenuManagerN.h"
#include "game/app/SolitaireGame2.h"
#include "game/progress/SolitaireCamera.h"
#include "game/table/Kartenmanager.h"
#include "platform/Clock.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <memory>
#include <vector>

using namespace Lanthorn;

namespace {

// The loaded game with a dealt Klondike table, made once for the program.
struct TableScreen {
    TableScreen()
    {
        if (!BenchSupport::gameEngine().ready)
            return;
        game = std::make_unique<Solitaire::SolitaireGame2>();
        Solitaire::Kartenmanager* cards = game->kartenmanager;
        if (!game->loaded || !cards->loadFile(L"data\\Level\\KlondikeDrawOne.sol"))
            return;
        cards->startGame(game->camera.get(), L"1", true, {}, {}, 0.0f);
        GUIMenuManagerN::getInstance().activateMenuByName(L"INGAMEMENU", 1.0);
        clock = std::make_unique<Platform::ManualTickSource>(Platform::tickCountMs());
        // Three seconds of updates: the menu's blends settle and the driver compiles its shaders.
        for (int i = 0; i < 180; ++i) {
            update();
            if (i % 30 == 0)
                renderWhole();
        }
        glFinish();
        ready = !cards->getKarten().empty();
    }

    void update()
    {
        clock->advanceMicroseconds(16667);
        LanthornEngine::getInstance()->getPerfTimer()->update();
        game->update();
    }

    void renderWhole()
    {
        std::vector<RECT> areas;
        game->chooseFramePart(true, areas);
        game->drawFrame(Solitaire::SolitaireGame2::FramePart::WHOLE, RECT{});
    }

    std::unique_ptr<Solitaire::SolitaireGame2> game;
    std::unique_ptr<Platform::ManualTickSource> clock;
    bool ready = false;
};

TableScreen& table()
{
    static TableScreen instance;
    return instance;
}

void BM_TableScreenUpdate(benchmark::State& state)
{
    TableScreen& t = table();
    if (!t.ready)
        return state.SkipWithError("no device, no quindle.gob in the working folder, or no Klondike deal");
    for (auto _ : state)
        t.update();
}
BENCHMARK(BM_TableScreenUpdate)->Unit(benchmark::kMicrosecond)->Iterations(600);

void BM_TableScreenRender(benchmark::State& state)
{
    TableScreen& t = table();
    if (!t.ready)
        return state.SkipWithError("no device, no quindle.gob in the working folder, or no Klondike deal");
    for (auto _ : state) {
        t.renderWhole();
        glFinish();
    }
}
BENCHMARK(BM_TableScreenRender)->Unit(benchmark::kMillisecond)->Iterations(100)->UseRealTime();

// A frame drawn only over the top bar's clock, as the resting table draws one every second.
void BM_TableScreenRenderClockArea(benchmark::State& state)
{
    TableScreen& t = table();
    if (!t.ready)
        return state.SkipWithError("no device, no quindle.gob in the working folder, or no Klondike deal");
    t.renderWhole();
    glFinish();
    const RECT clock{666, 0, 808, 45};
    for (auto _ : state) {
        t.game->drawFrame(Solitaire::SolitaireGame2::FramePart::PART, clock);
        glFinish();
    }
}
BENCHMARK(BM_TableScreenRenderClockArea)->Unit(benchmark::kMillisecond)->Iterations(100)->UseRealTime();

void BM_TableScreenRedrawQuestion(benchmark::State& state)
{
    TableScreen& t = table();
    if (!t.ready)
        return state.SkipWithError("no device, no quindle.gob in the working folder, or no Klondike deal");
    t.renderWhole();
    bool changed = false;
    for (auto _ : state) {
        changed = false;
        t.game->onNeedsRedraw(changed);
    }
    state.counters["changed"] = changed ? 1.0 : 0.0;
}
BENCHMARK(BM_TableScreenRedrawQuestion)->Unit(benchmark::kMicrosecond)->Iterations(600);

} // namespace
