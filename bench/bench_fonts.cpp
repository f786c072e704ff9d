// System-font text: laying out, measuring and drawing 1,000 glyphs. The text is 1,000
// printable characters of words and blanks in DejaVu Sans at 18 pixels, wrapped into a
// 600-pixel-wide rectangle (about 850 glyph quads and 150 spaces). Layout and measuring need
// no device; drawing runs the device's D3DX sprite on SDL's offscreen driver (Mesa
// llvmpipe), so it includes the CPU-side rasterising of the quads at the batch's end.
// The glyphs are in the glyph cache before timing starts (a warm cache, as in every frame
// after the first).
// Bitmap-font text: the same 1,000 characters in a bitmap font generated from DejaVu Sans at
// 18 pixels (codes 32..126), laid out, measured and drawn; and the generation of that font's
// glyph page (measuring, packing, rendering every glyph and reading the page back).

#include "bench/OffscreenDevice.h"
#include "engine/core/File.h"
#include "engine/core/XMLNode.h"
#include "engine/graphics/BitmapFont.h"
#include "engine/graphics/D3DXFont.h"
#include "engine/graphics/D3DXFontStandIn.h"
#include "engine/graphics/FontManager.h"
#include "engine/graphics/FontStyle.h"
#include "engine/graphics/SpritePair.h"
#include "platform/TextFormatFlags.h"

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
        searchFolders().push_back(fromOsPath(std::filesystem::path(__FILE__).parent_path().parent_path().string()));
        text = thousandCharacters();
        if (!BenchSupport::startOffscreenDevice(1024, 768, 1024, 768))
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

// [SECTION] Bitmap fonts

// A BITMAPFONT element that generates its glyph page from DejaVu Sans at 18 pixels.
XMLNode generatingFontElement()
{
    XMLNode node(L"BITMAPFONT");
    node.addAttribute(new XMLAttribute(L"NAME", L"benchBitmap"));
    node.addAttribute(new XMLAttribute(L"FONT_NAME", L"DejaVu Sans"));
    node.addAttribute(new XMLAttribute(L"HEIGHT", 18));
    node.addAttribute(new XMLAttribute(L"SCALE_WITH_SCREEN", 0));
    node.addAttribute(new XMLAttribute(L"CREATE_BITMAP_FONT_DATA", 1));
    auto* params = new XMLNode(L"CREATE_PARAMS");
    auto* range = new XMLNode(L"RANGE");
    range->addAttribute(new XMLAttribute(L"START", 32));
    range->addAttribute(new XMLAttribute(L"END", 126));
    params->addChild(range);
    node.addChild(params);
    return node;
}

// The generated bitmap font, made once.
BitmapFont* bitmapFont()
{
    static BitmapFont* font = [] {
        if (!setup().ready)
            return static_cast<BitmapFont*>(nullptr);
        XMLNode node = generatingFontElement();
        auto* made = new BitmapFont(node, FontManager::getInstance()->getBitmapFontInterface());
        made->create();
        if (!made->getData() || made->getData()->getLetters().empty())
            return static_cast<BitmapFont*>(nullptr);
        return made;
    }();
    return font;
}

// Layout of the whole text into wrapped lines of glyph placements (with clipping).
void BM_LayoutBitmapText(benchmark::State& state)
{
    BitmapFont* font = bitmapFont();
    if (!font) {
        state.SkipWithError("no bitmap font");
        return;
    }
    BitmapFontText text(font, FontStyle());
    text.text = setup().text;
    text.flags = DT_WORDBREAK | state.range(0);
    text.target = kRect;
    size_t placements = 0;
    for (auto _ : state) {
        text.layout();
        benchmark::DoNotOptimize(text.lines.data());
    }
    for (const BitmapTextLine& line : text.lines)
        placements += line.placements.size();
    state.counters["placements"] = double(placements);
    state.SetItemsProcessed(std::int64_t(state.iterations()) * 1000);
}
BENCHMARK(BM_LayoutBitmapText)->Arg(0)->Arg(DT_CALCRECT)->Unit(benchmark::kMicrosecond);

// Laid out and drawn through the font manager in a plain style and, with `range(0)` set, in
// a style with a one-pixel shadow.
void BM_DrawBitmapText(benchmark::State& state)
{
    BitmapFont* font = bitmapFont();
    if (!font) {
        state.SkipWithError("no bitmap font");
        return;
    }
    FontStyle style;
    if (state.range(0)) {
        style.setDrawHalo(true);
        style.setShadow(D3DXVECTOR2(1.0f, 1.0f));
    }
    BitmapFontInterface& bitmaps = FontManager::getInstance()->getBitmapFontInterface();
    for (auto _ : state) {
        RECT rect = kRect;
        bitmaps.drawText(font, setup().text, rect, DT_WORDBREAK, &style);
    }
    D3DInterface::getInstance()->getDevice()->clear(D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    state.SetItemsProcessed(std::int64_t(state.iterations()) * 1000);
}
BENCHMARK(BM_DrawBitmapText)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Generating the glyph page of 95 characters (a new font each time).
void BM_GenerateGlyphPage(benchmark::State& state)
{
    if (!bitmapFont()) {
        state.SkipWithError("no bitmap font");
        return;
    }
    const XMLNode node = generatingFontElement();
    for (auto _ : state) {
        XMLNode copy = node;
        auto* font = new BitmapFont(copy, FontManager::getInstance()->getBitmapFontInterface());
        font->create();
        benchmark::DoNotOptimize(font->getData());
        font->release();
    }
}
BENCHMARK(BM_GenerateGlyphPage)->Unit(benchmark::kMillisecond);

} // namespace
