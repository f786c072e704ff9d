/*
 * Turns the engine's console history into text lines and draws the newest of them over a tinted
 * band. The signal slots only set flags, and getLines rebuilds the cached text when it is next
 * asked for, so several changes between two frames cost one rebuild. The band texture and the line
 * height are likewise made on first need and kept. The engine is held as a plain pointer and used
 * on each visible draw, so it must outlive the overlay.
 */
#include "engine/core/ConsoleOverlay.h"

// [SECTION] Construction
// [SECTION] Text lines
// [SECTION] Drawing

#include "engine/core/ConsoleCommand.h"
#include "engine/core/LanthornEngine.h"
#include "engine/core/RectF.h"
#include "engine/devices/D3DInterface.h"
#include "engine/graphics/BaseSprite.h"
#include "engine/graphics/FontManager.h"
#include "engine/graphics/SpriteDrawParams.h"
#include "engine/graphics/SpritePair.h"
#include "engine/graphics/Texture.h"
#include "platform/TextFormatFlags.h"

#include <algorithm>

namespace Lanthorn {

namespace {

// The font and the style of the console's text.
const wchar_t* const FONT_NAME = L"default";
const wchar_t* const STYLE_NAME = L"default";
// The band: dark and translucent (0xAARRGGBB), over this share of the screen's height.
constexpr D3DCOLOR BAND_COLOUR = 0xC0101418;
constexpr float BAND_SHARE = 1.0f / 3.0f;
// Space between the band's edges and the text, in pixels.
constexpr int MARGIN = 8;
// Line height when the font cannot be measured.
constexpr int FALLBACK_LINE_HEIGHT = 18;
// Indent of answers and proposals below their line.
const wchar_t* const INDENT = L"    ";

// Appends every line of a text that may hold line feeds, each after the prefix.
void appendSplit(std::vector<std::wstring>& out, const std::wstring& text, const std::wstring& prefix)
{
    // "a\nb" gives two lines. The test includes start == size, so "a\n" gives "a" and then a line
    // with just the prefix, and an empty text gives one such line, which is why buildLines checks
    // for empty texts first.
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = text.find(L'\n', start);
        const size_t stop = end == std::wstring::npos ? text.size() : end;
        out.push_back(prefix + text.substr(start, stop - start));
        if (end == std::wstring::npos)
            break;
        start = end + 1;
    }
}

} // namespace

// [SECTION] Construction

ConsoleOverlay::ConsoleOverlay(LanthornEngine* engine) : m_engine(engine), m_visible(engine->isConsoleVisible())
{
    engine->onConsoleToggled.connect(this, &ConsoleOverlay::onToggled);
    engine->onConsoleLineChanged.connect(this, &ConsoleOverlay::onLineChanged);
    engine->onConsoleLineRemoved.connect(this, &ConsoleOverlay::onLineRemoved);
    engine->onConsoleLineAdded.connect(this, &ConsoleOverlay::onLineAdded);
}

ConsoleOverlay::~ConsoleOverlay()
{
    // Cuts the connections while the members still exist, so that no signal reaches an overlay
    // whose fields are being destroyed.
    disconnect_all();
}

void ConsoleOverlay::onToggled(const bool& visible)
{
    m_visible = visible;
    m_dirty = true;
}

void ConsoleOverlay::onLineChanged(TypedConsoleCommand*)
{
    m_dirty = true;
}

void ConsoleOverlay::onLineRemoved(TypedConsoleCommand*)
{
    m_dirty = true;
}

void ConsoleOverlay::onLineAdded(TypedConsoleCommand*, const int&)
{
    m_dirty = true;
}

// [SECTION] Text lines

std::vector<std::wstring> ConsoleOverlay::buildLines(const std::vector<TypedConsoleCommand*>& history, int maxLines)
{
    std::vector<std::wstring> lines;
    for (size_t i = 0; i < history.size(); ++i) {
        const TypedConsoleCommand& line = *history[i];
        // The last entry is the line being edited and shows its proposals; the earlier ones show
        // their answers instead.
        const bool edited = i + 1 == history.size();
        if (!edited) {
            lines.push_back(PROMPT + line.text);
            if (!line.answer.empty())
                appendSplit(lines, line.answer, INDENT);
            continue;
        }
        // A cursor of -1 lands at 0 and one past the end lands at the end, so the insertion below
        // is within the text. With "TIME" and cursor 2 the line reads "> TI|ME".
        const int cursor = std::clamp(line.cursor, 0, static_cast<int>(line.text.size()));
        std::wstring text = line.text;
        text.insert(static_cast<size_t>(cursor), 1, CURSOR_MARK);
        lines.push_back(PROMPT + text);
        if (!line.proposals.empty())
            appendSplit(lines, line.proposals, INDENT);
    }
    // Drops the oldest lines: with 5 lines and a limit of 3 the first two go.
    if (maxLines > 0 && lines.size() > static_cast<size_t>(maxLines))
        lines.erase(lines.begin(), lines.end() - maxLines);
    return lines;
}

const std::vector<std::wstring>& ConsoleOverlay::getLines()
{
    if (m_dirty) {
        // Built without a limit, so the cache does not depend on the screen height; draw picks the
        // lines that fit.
        m_lines = buildLines(m_engine->getConsoleHistory(), 0);
        m_dirty = false;
    }
    return m_lines;
}

// [SECTION] Drawing

bool ConsoleOverlay::makeBandTexture()
{
    if (m_band)
        return true;
    auto band = std::make_unique<Texture2D>();
    // Direct3D 9 restores managed textures itself after a device reset, so the band need not be
    // made again.
    if (!band->createEmpty(1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED))
        return false;
    D3DLOCKED_RECT locked{};
    const RECT texel{0, 0, 1, 1};
    if (!band->lockRect(0, locked, &texel, 0))
        return false;
    *static_cast<DWORD*>(locked.pBits) = 0xFFFFFFFF;
    band->unlockRect(0);
    // Stored only once the texel is written; after a failure m_band stays null and the next draw
    // tries again.
    m_band = std::move(band);
    return true;
}

int ConsoleOverlay::lineHeight()
{
    if (m_lineHeight > 0)
        return m_lineHeight;
    // DT_CALCRECT resizes the rectangle to the text instead of drawing it. The result kept below
    // is above zero, as draw divides by it.
    RECT measured{0, 0, 1000, 1000};
    FontManager::getInstance()->drawTextByFontAndStyleName(FONT_NAME, L"Ag|", measured, DT_CALCRECT, STYLE_NAME);
    const int height = measured.bottom - measured.top;
    m_lineHeight = height > 0 ? height : FALLBACK_LINE_HEIGHT;
    return m_lineHeight;
}

void ConsoleOverlay::draw()
{
    if (!m_visible)
        return;
    D3DInterface* d3d = m_engine->getD3DInterface();
    // A null interface makes sprite null too, so the test below stops before it calls getDevice on
    // it.
    SpritePair* sprite = d3d ? d3d->getSpritePair() : nullptr;
    if (!sprite || !d3d->getDevice())
        return;
    const float width = float(d3d->getWidth());
    const float bandHeight = float(d3d->getHeight()) * BAND_SHARE;

    // Without a band the text is still drawn. The batch is ended before the text starts, so the
    // text comes out on top.
    if (makeBandTexture() && sprite->Begin(SPRITE_ALPHABLEND)) {
        sprite->drawTextureInRect(m_band.get(), nullptr, RectF(0.0f, 0.0f, width, bandHeight), SDP_SCALE, SDP_SCALE,
                                  BAND_COLOUR);
        sprite->End();
    }

    const int height = lineHeight();
    // At a screen height of 720 the band is 240 pixels high; less both margins that leaves 224, or
    // 12 lines of 18 pixels. At least one line is kept however small the band.
    const int maxLines = std::max(1, (int(bandHeight) - 2 * MARGIN) / height);
    const std::vector<std::wstring>& all = getLines();
    const size_t first = all.size() > size_t(maxLines) ? all.size() - size_t(maxLines) : 0;
    int top = MARGIN;
    FontManager* fonts = FontManager::getInstance();
    for (size_t i = first; i < all.size(); ++i) {
        // The text drawer drops leading blanks: an indent becomes a shifted rectangle.
        const size_t blanks = std::min(all[i].find_first_not_of(L' '), all[i].size());
        // Each blank shifts the text by a third of the line height: 4 blanks at height 18 give 8 +
        // 24 = 32.
        const int left = MARGIN + int(blanks) * height / 3;
        RECT rect{left, top, int(width) - MARGIN, top + height};
        fonts->drawTextByFontAndStyleName(FONT_NAME, all[i].substr(blanks), rect, DT_LEFT | DT_TOP | DT_SINGLELINE,
                                          STYLE_NAME);
        top += height;
    }
}

} // namespace Lanthorn
