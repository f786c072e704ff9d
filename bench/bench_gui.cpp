// The GUI system: a frame of 200 windows (ten clipping panels of nineteen buttons each, some
// buttons reaching out of their panel) updated and drawn, the load of their GUI file, and one
// hit test under the mouse. The frame's figure is the main thread's CPU time for the update and
// the submission of the drawing; the rasteriser (Mesa llvmpipe on SDL's offscreen driver) runs
// outside the timed region, where glFinish waits for it, and so does a first frame that lets the
// driver compile its shaders.

#include "bench/OffscreenDevice.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/devices/InputStates.h"
#include "engine/graphics/EffectCache.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureManager.h"
#include "engine/gui/GUISystem.h"
#include "engine/gui/GUIWindow.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace Lanthorn;

namespace {

constexpr int PANEL_COUNT = 10;
constexpr int BUTTONS_PER_PANEL = 19;
constexpr unsigned SCREEN_WIDTH = 1024;
constexpr unsigned SCREEN_HEIGHT = 768;
const float PANEL_WIDTH = 200.0f;
const float PANEL_HEIGHT = 300.0f;

using BenchSupport::placedRect;

// One button: normal and marked pictures that cross-fade over a quarter second.
std::wstring buttonText(int panel, int index)
{
    const float x = 8.0f + float(index % 3) * 66.0f;
    const float y = 8.0f + float(index / 3) * 46.0f; // the last row reaches past the panel
    return L"<WINDOW TYPE=\"WINDOW\" NAME=\"Button_" + std::to_wstring(panel) + L"_" + std::to_wstring(index) +
           L"\"><WINDOW_PARAMS>" + placedRect(x, y, 60.0f, 40.0f) +
           L"<DRAWOPTIONS TEX_NORMAL=\"BenchNormal\" TEX_MARK=\"BenchMark\" ACTIVE_BLEND=\"0.25\" "
           L"INACTIVE_BLEND=\"0.25\" CROSSBLEND=\"1\"/></WINDOW_PARAMS></WINDOW>";
}

// The GUI file: ten panels in two rows, each clipping its buttons to its own rectangle.
std::wstring guiText()
{
    std::wstring text = L"<GUI>";
    for (int panel = 0; panel < PANEL_COUNT; ++panel) {
        const float x = 4.0f + float(panel % 5) * (PANEL_WIDTH + 4.0f);
        const float y = 4.0f + float(panel / 5) * (PANEL_HEIGHT + 4.0f);
        text += L"<WINDOW TYPE=\"WINDOW\" NAME=\"Panel_" + std::to_wstring(panel) + L"\"><WINDOW_PARAMS>" +
                placedRect(x, y, PANEL_WIDTH, PANEL_HEIGHT) +
                L"<DRAWOPTIONS TEX_NORMAL=\"BenchPanel\"/><OPTIONS DRAW_IN_CLIENT_ONLY=\"1\"/></WINDOW_PARAMS>";
        for (int index = 0; index < BUTTONS_PER_PANEL; ++index)
            text += buttonText(panel, index);
        text += L"</WINDOW>";
    }
    return text + L"</GUI>";
}

// The device interface at 1024 x 768 with the "Sprite" effect, the batched sprite as the GUI
// sprite and the three pictures the windows name, made once.
struct Setup {
    Setup()
    {
        setEffectCacheEnabled(false);
        if (!BenchSupport::startOffscreenDevice(SCREEN_WIDTH, SCREEN_HEIGHT, SCREEN_WIDTH, SCREEN_HEIGHT))
            return;
        effect = BenchSupport::useSpriteEffect();
        if (!effect)
            return;
        ready = BenchSupport::addBlankTexture(L"BenchPanel") && BenchSupport::addBlankTexture(L"BenchNormal") &&
                BenchSupport::addBlankTexture(L"BenchMark");
        text = guiText();
    }

    // Empties the GUI system, which then draws through the batched sprite with the quality
    // stencil, as the game's does.
    static void resetGUI()
    {
        GUISystem* gui = GUISystem::getInstance();
        gui->reset();
        Sprite* sprite = D3DInterface::getInstance()->getSpritePair()->getSprite();
        gui->setGUISprite(sprite);
            gui->setUseQualityStencil(true);
        }

    // Empties the GUI system and loads the GUI file into it.
    void loadWindows() const
    {
        resetGUI();
        XMLNode root;
        readXML(root, text, 1);
        GUISystem::getInstance()->load(root);
    }

    Effect* effect = nullptr;
    std::wstring text;
    bool ready = false;
};

Setup& setup()
{
    static Setup instance;
    return instance;
}

// The mouse over the middle button of the first panel.
MouseState mouseOverAButton()
{
    MouseState mouse;
    mouse.absoluteX = 4.0f + 8.0f + 66.0f + 30.0f;
    mouse.absoluteY = 4.0f + 8.0f + 46.0f + 20.0f;
    mouse.relativeX = mouse.absoluteX / float(SCREEN_WIDTH);
    mouse.relativeY = mouse.absoluteY / float(SCREEN_HEIGHT);
    return mouse;
}

void BM_GUIFrame200Windows(benchmark::State& state)
{
    Setup& s = setup();
    if (!s.ready)
        return state.SkipWithError("no device, no Sprite effect or no texture");
    s.loadWindows();
    GUISystem* gui = GUISystem::getInstance();
    MouseState mouse = mouseOverAButton();
    gui->onMouseAxis(mouse, ACHSE_X); // one button fades its marked picture in and out
    int frame = 0;
    // Every half second of frames the mouse moves to another button, so blends run.
    const unsigned long long calls = BenchSupport::timeGUIFrames(state, [&]() {
        if (++frame % 30 == 0) {
            mouse.absoluteX += 66.0f * (frame % 60 == 0 ? -1.0f : 1.0f);
            gui->onMouseAxis(mouse, ACHSE_X);
        }
    });
    state.counters["draw_calls_per_frame"] = benchmark::Counter(double(calls));
    gui->reset();
}
BENCHMARK(BM_GUIFrame200Windows)->Unit(benchmark::kMicrosecond)->Iterations(300);

// The GUI's share of an idle update: every window's goals, movers, drawers, animations and
// interaction times advance once (60 times a second in the game, drawn or not), each window
// holding itself and its children while it does.
void BM_GUIUpdate200Windows(benchmark::State& state)
{
    Setup& s = setup();
    if (!s.ready)
        return state.SkipWithError("no device, no Sprite effect or no texture");
    s.loadWindows();
    GUISystem* gui = GUISystem::getInstance();
    for (auto _ : state)
        gui->update(1.0 / 60.0);
    gui->reset();
}
BENCHMARK(BM_GUIUpdate200Windows)->Unit(benchmark::kMicrosecond);

void BM_GUILoad200Windows(benchmark::State& state)
{
    Setup& s = setup();
    if (!s.ready)
        return state.SkipWithError("no device, no Sprite effect or no texture");
    for (auto _ : state) {
        state.PauseTiming();
        Setup::resetGUI();
        state.ResumeTiming();
        XMLNode root;
        readXML(root, s.text, 1);
        GUISystem::getInstance()->load(root);
    }
    GUISystem::getInstance()->reset();
}
BENCHMARK(BM_GUILoad200Windows)->Unit(benchmark::kMicrosecond)->Iterations(100);

void BM_GUIHitTestUnderTheMouse(benchmark::State& state)
{
    Setup& s = setup();
    if (!s.ready)
        return state.SkipWithError("no device, no Sprite effect or no texture");
    s.loadWindows();
    const MouseState mouse = mouseOverAButton();
    const D3DXVECTOR2 point(mouse.absoluteX, mouse.absoluteY);
    GUIWindow* hit = nullptr;
    for (auto _ : state) {
        hit = GUISystem::getInstance()->hitTest(point, 6);
        benchmark::DoNotOptimize(hit);
    }
    if (!hit || hit->getName() != L"Button_0_4")
        state.SkipWithError("the hit test did not find the button under the mouse");
    GUISystem::getInstance()->reset();
}
BENCHMARK(BM_GUIHitTestUnderTheMouse)->Unit(benchmark::kNanosecond);

} // namespace
