// The options screen: the game as the program loads it with "OPTIONENMENU" open, whose three
// previews (a card of the card set, the card back and the table's background, each over its
// soft shadow) the game draws into the dialog. One render of the whole frame (the GUI with
// the previews and the cursor; glFinish waits for the rasteriser, Mesa llvmpipe on SDL's
// offscreen driver, so the figure is wall time with the rasterising), and one frame after a
// step of the card set, the card back and the background (the arrows' slots, then the render).
// Run from the build folder (bench/GameEngine.h).

#include "bench/GameEngine.h"
#include "engine/core/LanthornEngine.h"
#include "engine/gui/GUIMenuManagerN.h"
#include "engine/gui/GUISystem.h"
#include "engine/gui/GUIWindow.h"
#include "game/app/SolitaireGame2.h"
#include "platform/Clock.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <memory>
#include <vector>

using namespace Lanthorn;

namespace {

// The loaded game with the options open and settled, made once for the program.
struct OptionsScreen {
    OptionsScreen()
    {
        if (!BenchSupport::gameEngine().ready)
            return;
        game = std::make_unique<Solitaire::SolitaireGame2>();
        if (!game->loaded)
            return;
        GUIMenuManagerN::getInstance().activateMenuByName(L"OPTIONENMENU", 1.0);
        clock = std::make_unique<Platform::ManualTickSource>(Platform::tickCountMs());
        // Three seconds of updates: the menu's blends settle and the driver compiles its shaders.
        for (int i = 0; i < 180; ++i) {
            update();
            if (i % 30 == 0)
                renderWhole();
        }
        glFinish();
        GUISystem* gui = GUISystem::getInstance();
        for (const wchar_t* name : {L"O_CARDSSET_PREVIEW", L"O_CARDSSETBACK_PREVIEW", L"O_BACK_PREVIEW"}) {
            GUIWindow* preview = gui->findWindow(name);
            if (!preview || !preview->getOptions().visible)
                return;
            previews.push_back(preview);
        }
        ready = true;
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
    std::vector<GUIWindow*> previews;
    bool ready = false;
};

OptionsScreen& options()
{
    static OptionsScreen instance;
    return instance;
}

void BM_OptionsFrameWithPreviews(benchmark::State& state)
{
    OptionsScreen& o = options();
    if (!o.ready)
        return state.SkipWithError("no device, no quindle.gob in the working folder, or no options previews");
    for (auto _ : state) {
        o.renderWhole();
        glFinish();
    }
}
BENCHMARK(BM_OptionsFrameWithPreviews)->Unit(benchmark::kMillisecond)->Iterations(100)->UseRealTime();

void BM_OptionsFrameAfterSteppingTheLooks(benchmark::State& state)
{
    OptionsScreen& o = options();
    if (!o.ready)
        return state.SkipWithError("no device, no quindle.gob in the working folder, or no options previews");
    GUIWindow& anyWindow = *o.previews.front();
    for (auto _ : state) {
        o.game->nextCardSetSet(anyWindow);
        o.game->nextCardBack(anyWindow);
        o.game->nextBackground(anyWindow);
        o.renderWhole();
        glFinish();
    }
}
BENCHMARK(BM_OptionsFrameAfterSteppingTheLooks)->Unit(benchmark::kMillisecond)->Iterations(60)->UseRealTime();

} // namespace
