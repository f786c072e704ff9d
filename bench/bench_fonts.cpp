// System-font text: laying out, measuring and drawing 1,000 glyphs. The text is 1,000
// printable characters of words and blanks in DejaVu Sans at 18 pixels, wrapped into a
// 600-pixel-wide rectangle (about 850 glyph quads and 150 spaces). Layout and measuring need
// no device; drawing runs the device's D3DX sprite on SDL's offscreen driver (Mesa
// llvmpipe), so it includes the CPU-side rasterising of the quads at the batch's end.
// The glyphs are in the glyph cache before timing starts (a warm cache, as in every frame
// after the first).

#include "engine/core/File.h"
#include "engine/devices/AppWindow.h"
#include "engine/devices/D3DInitParams.h"
#include "engine/devices/D3DInterface.h"
#include "engine/graphics/D3DXFont.h"
#include "engine/graphics/D3DXFontStandIn.h"
#include "engine/graphics/FontManager.h"
#include "engine/graphics/FontStyle.h"
#include "engine/graphics/SpritePair.h"
#include "platform/Display.h"
#include "platform/TextFormatFlags.h"
#include "platform/Video.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

using namespace Lanthorn;

namespace {

// 1,000 characters of words of 3 to 9 letters separated by blanks.
std::wstring thousandCharacters()
{
    const std::wstring words[] = {L"Quindle", L"solitaire", L"cards", L"deal", L"tableau", L"foundation",
                                  L"stock", L"waste", L"King", L"Queen", L"Jack", L"Ace"};
    std::wstring text;
    for (unsigned i = 0; text.size() < 1000; ++i)
        text += words[i % 12] + L" ";
    text.resize(1000);
    return text;
}

// The device interface with a device and one system font, made once.
struct Setup {
    Setup()
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("QUINDLE_NO_DIALOGS", "1", 1);
        searchFolders().push_back(fromOsPath(std::filesystem::path(__FILE__).parent_path().parent_path().string()));
        text = thousandCharacters();
        std::string error;
        if (!Platform::initVideo(&error))
            return;
        auto display = std::make_shared<Platform::FakeDisplay>();
        display->setDesktopSize(1024, 768);
        display->modeList = {{1024, 768, 60, 22}};
        Platform::setDisplay(display);
        window = new AppWindow();
        settings = new D3DInitParams(window);
        settings->displayMode = D3DDISPLAYMODE{1024, 768, 60, D3DFMT_X8R8G8B8};
        settings->presentParams.Windowed = TRUE;
        if (!D3DInterface::getInstance()->init(settings))
            return;
        FontManager::getInstance()->createFonts();
        font = new D3DXFont(L"bench");
        font->setFaceName(L"DejaVu Sans");
        font->setHeight(18);
        font->create();
        if (!font->getD3DXFont())
            return;
        font->preloadText(text);
        ready = true;
    }

    AppWindow* window = nullptr;
    D3DInitParams* settings = nullptr;
    D3DXFont* font = nullptr;
    std::wstring text;
    bool ready = false;
};

Setup& setup()
{
    static Setup instance;
    return instance;
}

const RECT kRect{0, 0, 600, 768};

// Glyph quads and measured extent of the whole text, wrapped.
void BM_LayoutSystemText(benchmark::State& state)
{
    Setup& s = setup();
    if (!s.ready) {
        state.SkipWithError("no font");
        return;
    }
    TextLayout layout;
    for (auto _ : state) {
        s.font->getD3DXFont()->layoutText(s.text, -1, kRect, DT_WORDBREAK, layout);
        benchmark::DoNotOptimize(layout.glyphs.data());
    }
    state.counters["quads"] = double(layout.glyphs.size());
    state.SetItemsProcessed(std::int64_t(state.iterations()) * 1000);
}
BENCHMARK(BM_LayoutSystemText)->Unit(benchmark::kMicrosecond);

// The same measured through the font manager with DT_CALCRECT.
void BM_MeasureSystemText(benchmark::State& state)
{
    Setup& s = setup();
    if (!s.ready) {
        state.SkipWithError("no font");
        return;
    }
    const FontStyle style;
    for (auto _ : state) {
        RECT rect = kRect;
        FontManager::getInstance()->drawText(s.font, s.text, rect, DT_WORDBREAK | DT_CALCRECT, &style);
        benchmark::DoNotOptimize(rect);
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * 1000);
}
BENCHMARK(BM_MeasureSystemText)->Unit(benchmark::kMicrosecond);

// Drawn through the font manager in a plain style (one batch of the D3DX sprite) and, with
// `range(0)` set, in a style with a one-pixel shadow (twice the quads).
void BM_DrawSystemText(benchmark::State& state)
{
    Setup& s = setup();
    if (!s.ready) {
        state.SkipWithError("no font");
        return;
    }
    FontStyle style;
    if (state.range(0)) {
        style.setDrawHalo(true);
        style.setShadow(D3DXVECTOR2(1.0f, 1.0f));
    }
    D3DDevice* device = D3DInterface::getInstance()->getDevice();
    for (auto _ : state) {
        RECT rect = kRect;
        FontManager::getInstance()->drawText(s.font, s.text, rect, DT_WORDBREAK, &style);
    }
    device->clear(D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    state.SetItemsProcessed(std::int64_t(state.iterations()) * 1000);
}
BENCHMARK(BM_DrawSystemText)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
