// The scroll panel: a frame of a panel of 500 content windows gliding after the wheel (update
// and drawing), and one bar update of that panel (measuring the content and placing the thumb).
// The frame's figure is the main thread's CPU time for the update and the submission of the
// drawing; the rasteriser (Mesa llvmpipe on SDL's offscreen driver) runs outside the timed
// region, where glFinish waits for it.

#include "bench/OffscreenDevice.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/devices/D3DDevice.h"
#include "engine/devices/InputStates.h"
#include "engine/graphics/EffectCache.h"
#include "engine/gui/GUIScrollPanel.h"
#include "engine/gui/GUISystem.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <string>

using namespace Lanthorn;

namespace {

constexpr int CONTENT_COUNT = 500;
constexpr unsigned SCREEN_WIDTH = 1024;
constexpr unsigned SCREEN_HEIGHT = 768;

using BenchSupport::placedRect;

// A help page: a 440 x 600 scroll panel with a vertical bar, gliding at speed 5, a wheel notch
// scrolling 400 pixels; 500 rows of 400 x 40, each with a picture.
std::wstring guiText()
{
    std::wstring text = L"<GUI><WINDOW TYPE=\"SCROLL_PANEL\" NAME=\"Help\"><WINDOW_PARAMS>" +
                        placedRect(100, 80, 440, 600) +
                        L"<DRAWOPTIONS TEX_NORMAL=\"BenchPanel\"/></WINDOW_PARAMS><SCROLL_PANEL_PARAMS "
                        L"VERTICAL_SCROLL=\"1\" SIZE_ABSOLUT=\"40\" SCROLL_SPEED=\"5\"><VERTICAL_PARAMS "
                        L"SCROLL_CHANGE_WHEEL=\"400 0\"/><PANEL NAME=\"P\"><WINDOW_PARAMS><DRAWOPTIONS "
                        L"TEX_SHAPE=\"BenchPanel\"/></WINDOW_PARAMS></PANEL></SCROLL_PANEL_PARAMS>";
    for (int row = 0; row < CONTENT_COUNT; ++row)
        text += L"<WINDOW NAME=\"Row_" + std::to_wstring(row) + L"\"><WINDOW_PARAMS>" +
                placedRect(0.0f, float(row) * 40.0f, 400.0f, 40.0f) +
                L"<DRAWOPTIONS TEX_NORMAL=\"BenchRow\"/></WINDOW_PARAMS></WINDOW>";
    return text + L"</WINDOW></GUI>";
}

// The device interface at 1024 x 768 with the "Sprite" effect, the batched sprite as the GUI
// sprite and the two pictures the windows name, made once.
struct Setup {
    Setup()
    {
        setEffectCacheEnabled(false);
        if (!BenchSupport::startOffscreenDevice(SCREEN_WIDTH, SCREEN_HEIGHT, SCREEN_WIDTH, SCREEN_HEIGHT))
            return;
        if (!BenchSupport::useSpriteEffect())
            return;
        ready = BenchSupport::addBlankTexture(L"BenchPanel") && BenchSupport::addBlankTexture(L"BenchRow");
        text = guiText();
    }

    // Empties the GUI system, loads the page and gives back its scroll panel.
    GUIScrollPanel* loadPanel() const
    {
        GUISystem* gui = GUISystem::getInstance();
        gui->reset();
        gui->setGUISprite(D3DInterface::getInstance()->getSpritePair()->getSprite());
        gui->setUseQualityStencil(true);
        XMLNode root;
        readXML(root, text, 1);
        gui->load(root);
        return dynamic_cast<GUIScrollPanel*>(gui->findWindow(L"Help"));
    }

    std::wstring text;
    bool ready = false;
};

Setup& setup()
{
    static Setup instance;
    return instance;
}

void BM_ScrollPanelGlidingFrame500Windows(benchmark::State& state)
{
    Setup& s = setup();
    if (!s.ready)
        return state.SkipWithError("no device, no Sprite effect or no texture");
    GUIScrollPanel* panel = s.loadPanel();
    if (!panel || panel->getPanel()->children().size() != CONTENT_COUNT)
        return state.SkipWithError("the scroll panel was not built");
    GUISystem* gui = GUISystem::getInstance();
    MouseState mouse;
    D3DDevice* device = D3DInterface::getInstance()->getDevice();
    int frame = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A notch every half second of frames, down for ten seconds, then up again: it glides always.
        if (frame++ % 30 == 0)
            panel->onMouseAxis(mouse, (frame / 600) % 2 == 0 ? ACHSE_W_MINUS : ACHSE_W_PLUS);
        device->beginScene();
        device->clear(0xFF1E6432);
        state.ResumeTiming();
        gui->update(1.0 / 60.0);
        gui->draw();
        state.PauseTiming();
        device->endScene();
        glFinish();
        state.ResumeTiming();
    }
    if (panel->getScrollOffset().y == 0.0f)
        state.SkipWithError("the content did not move");
    gui->reset();
}
BENCHMARK(BM_ScrollPanelGlidingFrame500Windows)->Unit(benchmark::kMicrosecond)->Iterations(600);

void BM_ScrollPanelUpdateScrollbars500Windows(benchmark::State& state)
{
    Setup& s = setup();
    if (!s.ready)
        return state.SkipWithError("no device, no Sprite effect or no texture");
    GUIScrollPanel* panel = s.loadPanel();
    if (!panel)
        return state.SkipWithError("the scroll panel was not built");
    panel->setScrollPosition(D3DXVECTOR2(0.0f, -4000.0f));
    for (auto _ : state)
        panel->updateScrollbars();
    GUISystem::getInstance()->reset();
}
BENCHMARK(BM_ScrollPanelUpdateScrollbars500Windows)->Unit(benchmark::kMicrosecond);

} // namespace
