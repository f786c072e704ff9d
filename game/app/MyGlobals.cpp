/*
 * Keeps the player's volumes, the cursor style and the game's own settings node between the
 * settings file and the running program, and draws framed boxes from a texture of nine-piece sets.
 * Loading checks each value and keeps the current one when the text is unusable; saving writes the
 * same members back. Boxes need onPostInit to have fetched the texture, and until then drawing
 * returns at once. Each box layer overwrites the shared m_selectedPieces with its own source
 * rectangles before its pieces are drawn.
 */
#include "game/app/MyGlobals.h"

#include "engine/core/Logger.h"
#include "engine/core/Numbers.h"
#include "engine/core/RectF.h"
#include "engine/devices/D3DInterface.h"
#include "engine/devices/MusicManager.h"
#include "engine/devices/SoundManager.h"
#include "engine/graphics/BaseSprite.h"
#include "engine/graphics/SpritePair.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureList.h"
#include "engine/graphics/TextureManager.h"

#include <cmath>
#include <cwctype>
#include <string>
#include <string_view>

using namespace Lanthorn;

namespace Solitaire {

namespace {

// The file the settings node comes from, for the log.
const wchar_t* const SETTINGS_FILE = L"config.cfg";

// The texture list of the box pieces and its texture.
const wchar_t* const BOX_TEXTURE_LIST = L"Data\\Menu\\rects.tex";
const wchar_t* const BOX_TEXTURE = L"RECTS";

// A piece is a 30-pixel square; the sets lie in a grid of 100-pixel cells.
constexpr LONG PIECE_SIZE = 30;
// Three pieces span 90 pixels, so each cell has 10 pixels left over beside and below its set.
constexpr LONG SET_CELL_SIZE = 100;

// The highest cursor style (the system arrow); 0 to 2 are the game's pointers.
constexpr int HIGHEST_CURSOR_STYLE = MyGlobals::CURSOR_SYSTEM_ARROW;

// The layers of a framed box use the set columns 0 to 2, 3 to 5 and 6 to 8.
constexpr int SECOND_LAYER_COLUMNS = 3;
constexpr int THIRD_LAYER_COLUMNS = 6;

// The text without the blanks around it.
std::wstring_view trimmed(std::wstring_view text)
{
    while (!text.empty() && std::iswspace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && std::iswspace(text.back()))
        text.remove_suffix(1);
    return text;
}

// Whether the text is a whole decimal number: an optional sign, then digits only.
bool isWholeNumber(std::wstring_view text)
{
    text = trimmed(text);
    if (!text.empty() && (text.front() == L'-' || text.front() == L'+'))
        text.remove_prefix(1);
    // A lone sign or blank text ends up empty here and is refused; a second sign, as in "+-5",
    // fails the digit test below.
    if (text.empty())
        return false;
    for (wchar_t c : text)
        if (c < L'0' || c > L'9')
            return false;
    return true;
}

// Whether the text is a finite decimal number ("75", "37.5", "-1e2"), nothing else.
bool isFiniteNumber(std::wstring_view text)
{
    text = trimmed(text);
    bool digit = false;
    for (wchar_t c : text) {
        // Letters other than the exponent's are refused before parsing, so words such as "inf" or
        // "nan" do not count as numbers. At least one digit is required because "-" or "." alone
        // would pass the character test.
        if (c >= L'0' && c <= L'9')
            digit = true;
        else if (c != L'.' && c != L'-' && c != L'+' && c != L'e' && c != L'E')
            return false;
    }
    return digit && std::isfinite(parseDouble(text));
}

// The piece moved by whole cells of the set grid.
RECT movedPiece(const RECT& piece, int row, int column)
{
    // Row 2, column 4 moves the first piece from (0, 0, 30, 30) to (400, 200, 430, 230).
    const LONG dx = SET_CELL_SIZE * column;
    const LONG dy = SET_CELL_SIZE * row;
    return RECT{piece.left + dx, piece.top + dy, piece.right + dx, piece.bottom + dy};
}

// The nine destination rectangles of a box in `target` with the corner size `corner`.
void boxDestinations(const RECT& target, LONG corner, RECT (&out)[MyGlobals::PIECE_COUNT])
{
    // The order is row by row, matching the source pieces of setBasePieces index for index.
    // Corners stay square, edges stretch one way and the centre both ways: a 200 x 100 box at the
    // origin with corner 30 has its centre at (30, 30, 170, 70). The corner must not exceed half
    // of either side, or the middle rectangles would turn inside out.
    const LONG l = target.left, t = target.top, r = target.right, b = target.bottom, c = corner;
    out[0] = RECT{l, t, l + c, t + c};
    out[1] = RECT{l + c, t, r - c, t + c};
    out[2] = RECT{r - c, t, r, t + c};
    out[3] = RECT{l, t + c, l + c, b - c};
    out[4] = RECT{l + c, t + c, r - c, b - c};
    out[5] = RECT{r - c, t + c, r, b - c};
    out[6] = RECT{l, b - c, l + c, b};
    out[7] = RECT{l + c, b - c, r - c, b};
    out[8] = RECT{r - c, b - c, r, b};
}

} // namespace

// [SECTION] MyGlobals

MyGlobals::MyGlobals()
{
    setBasePieces();
}

MyGlobals::~MyGlobals() = default;

// Parts missing from the node leave their members as they were, and the result is true even when
// values were refused. The volumes reach the sound and music managers only if there is a VOLUME
// child.
bool MyGlobals::loadParams(XMLNode& apiParams)
{
    if (const XMLNode* volume = apiParams.getChild(L"VOLUME")) {
        readVolumes(*volume);
        applyVolumes();
    }
    readMouseCursor(apiParams);
    if (const XMLNode* game = apiParams.getChild(L"SOLITAIRE"))
        m_gameNode = *game;
    return true;
}

void MyGlobals::readVolumes(const XMLNode& volume)
{
    // Taken as read: the managers clamp what they are given.
    const struct {
        const wchar_t* key;
        // A reference, so the loop below writes straight into the member it belongs to.
        float& value;
    } volumes[] = {{L"SOUNDVOLUME", m_soundVolume}, {L"MUSICVOLUME", m_musicVolume}};
    for (const auto& entry : volumes) {
        const XMLAttribute* attribute = volume.getAttribute(entry.key);
        if (!attribute)
            continue;
        if (isFiniteNumber(attribute->getValueView()))
            entry.value = attribute->getFloat();
        else
            logDataError(SETTINGS_FILE, volume.getLine(),
                         L"API_PARAMS: VOLUME " + std::wstring(entry.key) + L" \"" + attribute->getValueCopy() +
                             L"\" is no number; keeping " + formatG(entry.value));
    }
}

void MyGlobals::readMouseCursor(const XMLNode& apiParams)
{
    const XMLAttribute* attribute = apiParams.getAttribute(L"MOUSE_CURSOR");
    if (!attribute)
        return;
    // Only the styles the game has a cursor for: another one would pick no pointer at all.
    const std::wstring_view text = attribute->getValueView();
    // Text that is no whole number becomes -1, which fails the range test below, so both kinds of
    // bad value end in the same log line.
    const int style = isWholeNumber(text) ? parseInt(text) : -1;
    if (style >= 0 && style <= HIGHEST_CURSOR_STYLE)
        m_mouseCursor = style;
    else
        logDataError(SETTINGS_FILE, apiParams.getLine(),
                     L"API_PARAMS: MOUSE_CURSOR \"" + attribute->getValueCopy() + L"\" is no cursor style (0 to " +
                         formatInt(HIGHEST_CURSOR_STYLE) + L"); keeping " + formatInt(m_mouseCursor));
}

bool MyGlobals::saveParams(XMLNode& apiParams)
{
    // The new nodes and attributes are handed to their parents and not deleted here.
    XMLNode* volume = new XMLNode(L"VOLUME");
    volume->addAttribute(new XMLAttribute(L"SOUNDVOLUME", m_soundVolume));
    volume->addAttribute(new XMLAttribute(L"MUSICVOLUME", m_musicVolume));
    apiParams.addChild(volume);
    apiParams.addAttribute(new XMLAttribute(L"MOUSE_CURSOR", m_mouseCursor));
    // A fresh copy is given away on each save, so m_gameNode stays with this object and can be
    // saved again.
    XMLNode* game = new XMLNode(m_gameNode);
    // The name is set explicitly because m_gameNode was never assigned if the loaded settings had
    // no SOLITAIRE child.
    game->setName(L"SOLITAIRE");
    apiParams.addChild(game);
    return true;
}

// Fetches the box texture, which needs the texture manager of the Direct3D interface. A missing
// manager and a missing texture both end in the same log line, and the start goes on because the
// result is still true.
bool MyGlobals::onPostInit(EngineParams& params)
{
    TextureManager* textures = D3DInterface::getInstance()->getTextureManager();
    if (textures) {
        loadTextureListFile(*textures, BOX_TEXTURE_LIST, TextureSizeLimits(1, 0xFFFFFFFFu, true, true));
        m_boxTexture = textures->getTexture2D(BOX_TEXTURE);
    }
    if (!m_boxTexture)
        logDataError(BOX_TEXTURE_LIST, 0, L"no texture \"RECTS\"; framed boxes and the pause veil are not drawn");
    setBasePieces();
    return true;
}

// [SECTION] Volumes

void MyGlobals::setMusicVolume(const float& volume)
{
    // A NaN also ends up as 0, since fmax returns its other argument then. A volume of 130 becomes
    // 100.
    m_musicVolume = std::fmin(std::fmax(volume, 0.0f), 100.0f);
    applyVolumes();
}

void MyGlobals::setSoundVolume(const float& volume)
{
    m_soundVolume = std::fmin(std::fmax(volume, 0.0f), 100.0f);
    applyVolumes();
}

// Members run from 0 to 100 while the managers are given fractions, so 75 is passed on as 0.75.
// Both volumes are sent even if just one has changed.
void MyGlobals::applyVolumes() const
{
    SoundManager::getInstance()->setSoundVolume(m_soundVolume / 100.0);
    MusicManager::getInstance()->setMusicVolume(m_musicVolume / 100.0);
}

// [SECTION] Framed boxes

void MyGlobals::setBasePieces()
{
    // Remainder and quotient by 3 give column and row: piece 5 lies at column 2, row 1, which is
    // (60, 30, 90, 60). The selection starts out as the set in row 0, column 0.
    for (int piece = 0; piece < PIECE_COUNT; ++piece) {
        const LONG left = PIECE_SIZE * (piece % 3);
        const LONG top = PIECE_SIZE * (piece / 3);
        m_basePieces[piece] = RECT{left, top, left + PIECE_SIZE, top + PIECE_SIZE};
        m_selectedPieces[piece] = m_basePieces[piece];
    }
}

// Works from the base pieces, not from the last selection, so repeated calls do not add up their
// offsets.
void MyGlobals::selectPieces(int row, int column)
{
    for (int piece = 0; piece < PIECE_COUNT; ++piece)
        m_selectedPieces[piece] = movedPiece(m_basePieces[piece], row, column);
}

// Colours and sets are both passed in the order 1, 3, 2, so a caller listing them as 1, 2, 3 would
// swap the upper two layers. Nothing is drawn without a sprite pair or its sprite.
void MyGlobals::drawFramedBox(const RECT& target, int corner, D3DCOLOR colour1, D3DCOLOR colour3, D3DCOLOR colour2,
                              int row, int set1, int set3, int set2)
{
    SpritePair* pair = D3DInterface::getInstance()->getSpritePair();
    if (BaseSprite* sprite = pair ? pair->getSprite() : nullptr)
        drawFramedBox(*sprite, target, corner, colour1, colour3, colour2, row, set1, set3, set2);
}

void MyGlobals::drawFramedBox(BaseSprite& sprite, const RECT& target, int corner, D3DCOLOR colour1,
                              D3DCOLOR colour3, D3DCOLOR colour2, int row, int set1, int set3, int set2)
{
    if (!m_boxTexture)
        return;
    // A copy, so that a rectangle with swapped edges can be put in order without touching the
    // caller's.
    RECT box = target;
    if (box.right < box.left)
        std::swap(box.left, box.right);
    if (box.bottom < box.top)
        std::swap(box.top, box.bottom);
    const LONG halfWidth = (box.right - box.left) / 2;
    const LONG halfHeight = (box.bottom - box.top) / 2;
    LONG cornerSize = corner;
    // Corners too large for the box shrink to half its shorter side. A box of 40 x 100 with corner
    // 30 gets corners of 20, which leaves the middle column with no width.
    if (cornerSize >= halfWidth || cornerSize >= halfHeight)
        cornerSize = std::min(halfWidth, halfHeight);
    RECT destinations[PIECE_COUNT];
    boxDestinations(box, cornerSize, destinations);

    // Listed from bottom to top: layer 2 covers layer 1, and layer 3 covers both. Set numbers
    // count within a layer's own three columns, so 1 for each of them picks columns 1, 4 and 7 of
    // the row.
    const struct {
        int column;
        D3DCOLOR colour;
    } layers[] = {{set1, colour1}, {set2 + SECOND_LAYER_COLUMNS, colour2}, {set3 + THIRD_LAYER_COLUMNS, colour3}};
    for (const auto& layer : layers) {
        // A transparent layer leaves nothing to see.
        if (layer.colour == 0)
            continue;
        selectPieces(row, layer.column);
        for (int piece = 0; piece < PIECE_COUNT; ++piece) {
            const RECT& to = destinations[piece];
            // Middle pieces are empty when the corners meet, and all nine are when the box has no
            // area.
            if (to.right <= to.left || to.bottom <= to.top)
                continue;
            sprite.drawTextureInRect(m_boxTexture, &m_selectedPieces[piece], RectF(to), SDP_SCALE, SDP_SCALE,
                                     layer.colour);
        }
    }
}

} // namespace Solitaire
