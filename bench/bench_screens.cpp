// The shipped screens' costs: a frame of a screen of 60 labels (a caption and a value per row,
// in the menus' fonts and text styles) updated and drawn, and the menus file loaded with every
// GUI file it names. The frame's figure is the main thread's CPU time for the update and the
// submission of the drawing (the rasteriser, Mesa llvmpipe on SDL's offscreen driver, runs
// outside the timed region, where glFinish waits for it); the goal is under 1 ms. The load's
// figure leaves out the decoding of the theme's pictures: they are decoded once before, and a
// texture list names them again without decoding them; the goal is under 50 ms.
// Run from the build folder: the texts, fonts, keyboard layouts and screens come from its
// packed archive quindle.gob.

#include "bench/OffscreenDevice.h"
#include "engine/core/GOBFile.h"
#include "engine/core/LanthornEngine.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/devices/TastaturLayout.h"
#include "engine/graphics/EffectCache.h"
#include "engine/graphics/FontManager.h"
#include "engine/graphics/LanguageManager.h"
#include "engine/gui/GUIMenuManagerN.h"
#include "engine/gui/GUISystem.h"
#include "engine/gui/GUIWindow.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace Lanthorn;

namespace {

constexpr unsigned SCREEN_WIDTH = 1024;
constexpr unsigned SCREEN_HEIGHT = 768;
constexpr int ROWS = 30; // two labels a row
const wchar_t* const MENUS_FILE = L"data\\GUI\\menus.mnu";

// The device at 1024 x 768 with the "Sprite" effect as the GUI sprite's, the archive of the
// build folder mounted, and the keyboard layouts, texts and fonts loaded as the game loads
// them; made once.
struct Setup {
    Setup()
    {
        setEffectCacheEnabled(false);
        const std::filesystem::path archive = std::filesystem::current_path() / "quindle.gob";
        if (!std::filesystem::exists(archive) ||
            !BenchSupport::startOffscreenDevice(SCREEN_WIDTH, SCREEN_HEIGHT, SCREEN_WIDTH, SCREEN_HEIGHT) ||
            !BenchSupport::useSpriteEffect())
            return;
        GOBManager::getInstance()->addGOBFile(new GOBFile(L"BASEGOB", archive.wstring(), 0));
        GOBManager::getInstance()->sortDefaultOrder(0);
        TastaturLayoutManager::getInstance()->loadFile(L"data\\tastaturlayout.lay");
        LanthornEngine::getInstance()->getLanguageManager()->loadFile(L"data\\texte.lng");
        FontManager::getInstance()->createFonts();
        ready = FontManager::getInstance()->loadFile(L"data\\font.fnt");
    }

    // Empties the menus and the GUI system, which then draws through the batched sprite with
    // the quality stencil, as the game's does.
    static void resetGUI()
    {
        GUIMenuManagerN::getInstance().reset();
        GUISystem* gui = GUISystem::getInstance();
        gui->reset();
        gui->setGUISprite(D3DInterface::getInstance()->getSpritePair()->getSprite());
        gui->setUseQualityStencil(true);
    }

    bool ready = false;
};

Setup& setup()
{
    static Setup instance;
    return instance;
}

// A label at (x, y) of 300 x 22 pixels with a literal text in the options' caption font.
std::wstring labelText(int index, float x, float y, const std::wstring& text)
{
    return L"<WINDOW TYPE=\"LABEL\" NAME=\"Label_" + std::to_wstring(index) +
           L"\"><WINDOW_PARAMS><GUIRECT><POS_TL X_OFF=\"" + std::to_wstring(x) + L"\" Y_OFF=\"" + std::to_wstring(y) +
           L"\"/><SIZE X_OFF=\"300\" Y_OFF=\"22\"/></GUIRECT></WINDOW_PARAMS><LABEL_PARAMS TEXT=\"" + text +
           L"\" FONT_NAME=\"MenuText\" FONT_STYLENAME=\"MenuText\" FONT_STYLENAME_MARK=\"MenuTextMarked\" "
           L"FLAGS=\"LEFT VCENTER\"/></WINDOW>";
}

// One screen window holding 30 rows of a caption and a value.
std::wstring labelScreenText()
{
    std::wstring text = L"<GUI><WINDOW NAME=\"Screen\"><WINDOW_PARAMS><GUIRECT><POS_TL X_REL=\"0\" Y_REL=\"0\"/>"
                        L"<SIZE X_REL=\"1\" Y_REL=\"1\"/></GUIRECT></WINDOW_PARAMS>";
    for (int row = 0; row < ROWS; ++row) {
        const float y = 8.0f + float(row) * 25.0f;
        text += labelText(2 * row, 40.0f, y, L"Setting number " + std::to_wstring(row + 1));
        text += labelText(2 * row + 1, 400.0f, y, L"Value " + std::to_wstring((row * 37) % 100) + L" %");
    }
    return text + L"</WINDOW></GUI>";
}

void BM_GUIFrame60Labels(benchmark::State& state)
{
    Setup& s = setup();
    if (!s.ready)
        return state.SkipWithError("no device, no Sprite effect, or no quindle.gob in the working folder");
    Setup::resetGUI();
    XMLNode root;
    readXML(root, labelScreenText(), 1);
    GUISystem::getInstance()->load(root, L"labels.gui");
    const unsigned long long calls = BenchSupport::timeGUIFrames(state, nullptr);
    state.counters["draw_calls_per_frame"] = benchmark::Counter(double(calls));
    Setup::resetGUI();
}
BENCHMARK(BM_GUIFrame60Labels)->Unit(benchmark::kMicrosecond)->Iterations(300);

void BM_MenusFileLoad(benchmark::State& state)
{
    Setup& s = setup();
    if (!s.ready)
        return state.SkipWithError("no device, no Sprite effect, or no quindle.gob in the working folder");
    // The first load decodes the theme's pictures; later ones find them by name.
    Setup::resetGUI();
    if (!GUIMenuManagerN::getInstance().loadFile(MENUS_FILE))
        return state.SkipWithError("the menus file did not load");
    std::vector<GUIWindow*> windows;
    for (auto _ : state) {
        state.PauseTiming();
        Setup::resetGUI();
        state.ResumeTiming();
        GUIMenuManagerN::getInstance().loadFile(MENUS_FILE);
    }
    GUISystem::getInstance()->getAllWindows(windows);
    state.counters["windows"] = benchmark::Counter(double(windows.size()));
    state.counters["menus"] = benchmark::Counter(double(GUIMenuManagerN::getInstance().getMenus().size()));
    Setup::resetGUI();
}
BENCHMARK(BM_MenusFileLoad)->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace
