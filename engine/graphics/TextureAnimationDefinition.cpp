/*
 * Turns XML definitions into frame lists for animations, plain ones and those with a set per
 * direction angle. Texture2DAnimation::load reads speed and flags, loads the definition's private
 * textures, then gathers frames from FRAME and FRAMES elements, lets ORDER rearrange them and sets
 * the start state. loadAngleSets fills the angle sets afterwards, from textures already listed or
 * from numbered image files. Both paths cut textures into cells through the grid helpers, and
 * frames hold their own texture references, so the private manager may be released. Problems are
 * logged under the innermost AnimationDefinitionSource name, and reading goes on.
 */
#include "engine/graphics/TextureAnimationDefinition.h"

// [SECTION] Source of log lines
// [SECTION] Small readers
// [SECTION] ORDER
// [SECTION] Grid cutting
// [SECTION] Numbered file names
// [SECTION] Texture lookup
// [SECTION] Texture2DAnimation::load
// [SECTION] Texture2DAnimation360 angle sets

#include "engine/core/Logger.h"
#include "engine/core/Numbers.h"
#include "engine/core/Random.h"
#include "engine/core/XMLNode.h"
#include "engine/devices/D3DInterface.h"
#include "engine/graphics/SpeedTerm.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureAnimationLibrary.h"
#include "engine/graphics/TextureList.h"
#include "engine/graphics/TextureManager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

namespace Lanthorn {

// [SECTION] Source of log lines

namespace {

// One name shared by the whole process, kept in a function-local static so that it exists on first
// use. Definitions therefore have to be read by one thread at a time.
std::wstring& currentSourceName()
{
    static std::wstring name;
    return name;
}

// Logs a problem of the animation named `animation` in the file being read, at the line of
// the element `where`.
void logDefinitionError(const XMLNode& where, const std::wstring& animation, const std::wstring& message)
{
    logDataError(AnimationDefinitionSource::current(), where.getLine(), L"animation \"" + animation + L"\": " + message);
}

} // namespace

// A scope guard: it saves the name in force and sets its own, so a file read from within another
// logs under its own name and the outer name returns afterwards. Guards must end in reverse order
// of their creation, as local variables do.
AnimationDefinitionSource::AnimationDefinitionSource(const std::wstring& fileName)
    : m_previous(currentSourceName())
{
    currentSourceName() = fileName;
}

AnimationDefinitionSource::~AnimationDefinitionSource()
{
    currentSourceName() = m_previous;
}

// The reference may point at the shared name itself, which changes when a guard begins or ends;
// copy it to keep it.
const std::wstring& AnimationDefinitionSource::current()
{
    static const std::wstring unnamed = L"animation definition";
    return currentSourceName().empty() ? unnamed : currentSourceName();
}

// [SECTION] Small readers

LONG truncateToEdge(double value)
{
    // Holds for NaN alone, which differs from itself; such an edge becomes 0.
    if (!(value == value))
        return 0;
    // Cuts toward zero, so 10.9 gives 10 and -0.5 gives 0. The clamp comes before the cast because
    // converting a double outside the LONG range is undefined.
    return LONG(std::clamp(std::trunc(value), -2147483648.0, 2147483647.0));
}

D3DXVECTOR2 rectSize(const RECT& rect)
{
    // Subtracting in double keeps edges at opposite ends of the LONG range from overflowing. A
    // rectangle with right below left gives a negative width.
    return D3DXVECTOR2(float(double(rect.right) - rect.left), float(double(rect.bottom) - rect.top));
}

// Converting a double beyond float's range is undefined, so such values become infinity by hand.
// NaN fails both comparisons and stays NaN.
float toFloat(double value)
{
    constexpr double largest = 3.4028234663852886e38; // FLT_MAX
    if (value > largest)
        return std::numeric_limits<float>::infinity();
    if (value < -largest)
        return -std::numeric_limits<float>::infinity();
    return float(value);
}

namespace {

// The blank-separated integers of an attribute; empty when it is missing.
std::vector<int> readIntList(const XMLNode& node, const std::wstring& key)
{
    std::vector<int> values;
    if (const XMLAttribute* attribute = node.getAttribute(key))
        for (const std::wstring& word : splitAtBlanks(attribute->getValue()))
            values.push_back(parseInt(word));
    return values;
}

// Reads one or two floats into x and y; one value sets both when `oneSetsBoth`.
void readPair(const XMLNode& node, const std::wstring& key, float& x, float& y, bool oneSetsBoth)
{
    // Without the attribute x and y keep what the caller put there. With one value, FRAME_SIZE
    // "64" sets 64 x 64, while DESIRED_SIZE "64" changes the width and leaves the height.
    const std::vector<float> values = readFloatList(node, key);
    if (values.empty())
        return;
    x = values[0];
    if (values.size() >= 2)
        y = values[1];
    else if (oneSetsBoth)
        y = values[0];
}

// A rectangle edge from a 64-bit computation, kept in the LONG range.
LONG clampEdge(std::int64_t value)
{
    return LONG(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

} // namespace

std::vector<float> readFloatList(const XMLNode& node, const std::wstring& key)
{
    std::vector<float> values;
    if (const XMLAttribute* attribute = node.getAttribute(key))
        for (const std::wstring& word : splitAtBlanks(attribute->getValue()))
            values.push_back(toFloat(parseDouble(word)));
    return values;
}

// [SECTION] ORDER

namespace {

// One ORDER entry: how often a range of source indexes is appended.
struct OrderEntry {
    int count = 1;
    int first = 0;
    // The default shows when an entry has an "x" but no range after it: "3 x" gives the frames 0
    // and 1 three times.
    int last = 1;
};

// Splits an entry at blanks into an optional repeat count, a word with "x" and a range: "2 x 3 -
// 5" gives count 2, first 3, last 5. The words holding "x" or "-" are markers and are not parsed
// as numbers, so the blanks around them matter.
OrderEntry parseOrderEntry(const std::wstring& text)
{
    OrderEntry entry;
    // Neither marker present: the whole text is one index, shown once, so "7" gives first and last
    // 7.
    if (text.find(L'x') == std::wstring::npos && text.find(L'-') == std::wstring::npos) {
        entry.count = 1;
        entry.first = entry.last = parseInt(text);
        return entry;
    }
    const std::vector<std::wstring> words = splitAtBlanks(text);
    std::size_t rangeStart = 0;
    for (std::size_t i = 0; i < words.size(); ++i)
        if (words[i].find(L'x') != std::wstring::npos) {
            rangeStart = i + 1;
            break;
        }
    // The repeat count: a plain number, or "rand" with one or two bounds.
    if (rangeStart > 0) {
        // "rand 2 4 x 0 - 3" draws the count between 2 and 4 anew whenever the definition is read.
        // One bound, or a second one not above the first, uses the first as it is. The loop stops
        // short of the "x" word itself.
        bool random = false;
        std::vector<int> bounds;
        for (std::size_t i = 0; i + 1 < rangeStart; ++i) {
            if (words[i].find(L"rand") != std::wstring::npos)
                random = true;
            else if (random)
                bounds.push_back(parseInt(words[i]));
            else
                entry.count = parseInt(words[i]);
        }
        if (random && !bounds.empty()) {
            const int low = bounds[0];
            const int high = bounds.size() >= 2 ? bounds[1] : low;
            entry.count = high > low ? randomInt(low, high) : low;
        }
    }
    // The range: first number, a word with "-", last number; the rest is ignored.
    enum { FIRST, AFTER_FIRST, LAST, DONE } state = FIRST;
    // "5 - 3" gives first 5 and last 3, which readFrameOrder walks backward. With "- 5" the first
    // index keeps its default 0. A lone number sets both ends, so the range is one frame until a
    // "-" and a last number follow.
    for (std::size_t i = rangeStart; i < words.size() && state != DONE; ++i) {
        const std::wstring& word = words[i];
        if (word.find(L'-') != std::wstring::npos) {
            if (state == FIRST || state == AFTER_FIRST)
                state = LAST;
        } else if (state == FIRST) {
            entry.first = entry.last = parseInt(word);
            state = AFTER_FIRST;
        } else if (state == LAST) {
            entry.last = parseInt(word);
            state = DONE;
        }
    }
    return entry;
}

} // namespace

// Builds a new list by appending copies of source frames, entry by entry, and never changes
// `source`. Callers may therefore pass the very list they assign the result to.
std::vector<AnimationFrame> readFrameOrder(const XMLNode& order, const std::vector<AnimationFrame>& source)
{
    std::vector<AnimationFrame> result;
    // Signed, so that size - 1 is -1 for an empty source and the ranges below come out empty
    // instead of wrapping around.
    const long long size = static_cast<long long>(source.size());
    bool capped = false;
    bool skipped = false;
    for (const XMLProperty* property : order.properties()) {
        const OrderEntry entry = parseOrderEntry(property->getValue());
        const long long first = entry.first;
        const long long last = entry.last;
        const long long step = first <= last ? 1 : -1;
        // Indexes at or beyond the frame count are skipped: walk only the part that exists.
        long long from = first;
        long long to = last;
        // With 4 frames, "2 - 9" is cut to 2 up to 3 and "9 - 2" to 3 down to 2; both count as
        // skipped.
        if (step > 0) {
            from = std::max(first, 0LL);
            to = std::min(last, size - 1);
            skipped = skipped || last >= size;
        } else {
            from = std::min(first, size - 1);
            to = std::max(last, 0LL);
            skipped = skipped || first >= size;
        }
        // The inner loop below ends when index equals `to`, so a range that starts past its end
        // must not get there: it would run outside `source`.
        const bool empty = step > 0 ? from > to : from < to;
        if (empty || entry.count <= 0)
            continue;
        for (int repeat = 0; repeat < entry.count && !capped; ++repeat)
            for (long long index = from;; index += step) {
                // Tested before the append, so the list stops at exactly MAX_ORDERED_FRAMES. The
                // break leaves the inner loop alone; `capped` ends the repeats and the entries,
                // which also bounds a huge repeat count.
                if (result.size() >= MAX_ORDERED_FRAMES) {
                    capped = true;
                    break;
                }
                result.push_back(source[std::size_t(index)]);
                if (index == to)
                    break;
            }
        if (capped)
            break;
    }
    // Logged once for the whole ORDER, however many entries reach too far.
    if (skipped)
        logDataError(AnimationDefinitionSource::current(), order.getLine(),
                     L"ORDER names frames beyond the " + std::to_wstring(size) + L" frames there are; skipped");
    if (capped)
        logDataError(AnimationDefinitionSource::current(), order.getLine(),
                     L"ORDER gives more than " + std::to_wstring(MAX_ORDERED_FRAMES) + L" frames; cut off there");
    return result;
}

// [SECTION] Grid cutting

namespace {

// The frame count and columns of a grid, made safe: fewer than one column counts as one,
// the count is kept within MAX_GRID_FRAMES (and below 1 cuts nothing). `line` is the line of
// the FRAME_PARAMS element.
void checkGridSize(int& count, int& columns, int line)
{
    // The grid code divides by the column count and takes remainders of it, so it must be at least
    // 1.
    if (columns < 1) {
        logDataError(AnimationDefinitionSource::current(), line,
                     L"FRAME_PARAMS SPALTEN " + std::to_wstring(columns) + L" is below 1; using 1");
        columns = 1;
    }
    if (count < 0) {
        logDataError(AnimationDefinitionSource::current(), line,
                     L"FRAME_PARAMS ANZ_FRAMES " + std::to_wstring(count) + L" is negative; no frames");
        count = 0;
    }
    if (count > int(MAX_GRID_FRAMES)) {
        logDataError(AnimationDefinitionSource::current(), line,
                     L"FRAME_PARAMS ANZ_FRAMES " + std::to_wstring(count) + L" is more than " +
                         std::to_wstring(MAX_GRID_FRAMES) + L"; cut off there");
        count = int(MAX_GRID_FRAMES);
    }
}

} // namespace

// Cuts cells row by row. Without RECT_START the texture is divided evenly: 8 frames in 4 columns
// of a 256 x 128 texture give cells of 64 x 64, and cell 5 lies in column 1, row 1, from (64, 64)
// to (128, 128). With it, RECT_START is the first cell and the others repeat its size.
std::vector<AnimationFrame> cutFrameGrid(Texture2D& texture, const XMLNode& frameParams)
{
    std::vector<AnimationFrame> frames;
    int count = 1;
    int columns = 1;
    bool reverse = false;
    readInt(frameParams, L"ANZ_FRAMES", count);
    readInt(frameParams, L"SPALTEN", columns);
    readBool(frameParams, L"REVERSE", reverse);
    checkGridSize(count, columns, frameParams.getLine());
    if (count == 0)
        return frames;

    const RECT textureRect = texture.getRect();
    float scaleX = texture.getScale()[0];
    float scaleY = texture.getScale()[1];
    // Borders: all four from the first value, then top and bottom, right, bottom.
    float border[4] = {0.0f, 0.0f, 0.0f, 0.0f}; // left, top, right, bottom
    const std::vector<float> cut = readFloatList(frameParams, L"CUT_RAND");
    // CUT_RAND "2 4 6" gives left 2, top 4, right 6, bottom 4.
    if (cut.size() >= 1)
        border[0] = border[1] = border[2] = border[3] = cut[0];
    if (cut.size() >= 2)
        border[1] = border[3] = cut[1];
    if (cut.size() >= 3)
        border[2] = cut[2];
    if (cut.size() >= 4)
        border[3] = cut[3];

    float left = float(textureRect.left);
    float top = float(textureRect.top);
    float right = float(textureRect.right);
    float bottom = float(textureRect.bottom);
    const std::vector<float> start = readFloatList(frameParams, L"RECT_START");
    if (start.empty()) {
        // Rounded up so that a part-filled last row counts: 10 frames in 4 columns make (10 + 3) /
        // 4 = 3 rows.
        const int rows = (count + columns - 1) / columns;
        right = left + float(double(textureRect.right) - textureRect.left) / float(columns);
        bottom = top + float(double(textureRect.bottom) - textureRect.top) / float(rows);
        // The even division starts from the texture's own rectangle, so the texture's scale is
        // left out, for the borders as well.
        scaleX = scaleY = 1.0f;
    } else {
        float* edges[4] = {&left, &top, &right, &bottom};
        // Edges that RECT_START does not name keep those of the texture rectangle; the values are
        // left, top, right, bottom, not a size.
        for (std::size_t i = 0; i < start.size() && i < 4; ++i)
            *edges[i] = start[i];
    }
    if (scaleX != 1.0f) {
        left *= scaleX;
        right *= scaleX;
        border[0] *= scaleX;
        border[2] *= scaleX;
    }
    if (scaleY != 1.0f) {
        top *= scaleY;
        bottom *= scaleY;
        border[1] *= scaleY;
        border[3] *= scaleY;
    }
    // The step from cell to cell is the full size without the borders; these just shrink the
    // rectangle inside its cell.
    const float cellWidth = right - left;
    const float cellHeight = bottom - top;
    for (int k = 0; k < count; ++k) {
        // REVERSE takes the same cells from the last to the first: of 4 cells, k = 0 shows cell 3.
        const int i = reverse ? count - 1 - k : k;
        const int column = i % columns;
        const int row = i / columns;
        // Both sides of a cell are rounded from the grid's origin, not from the neighbour, so
        // adjoining cells meet and errors do not add up. A width of 100 in 3 columns gives the
        // edges 0, 33, 67 and 100.
        const double cellLeft = roundTo(left + double(cellWidth) * column, 0) + border[0];
        const double cellTop = roundTo(top + double(cellHeight) * row, 0) + border[1];
        const double cellRight = roundTo(left + double(cellWidth) * (column + 1), 0) - border[2];
        const double cellBottom = roundTo(top + double(cellHeight) * (row + 1), 0) - border[3];
        const RECT cell{truncateToEdge(cellLeft), truncateToEdge(cellTop), truncateToEdge(cellRight),
                        truncateToEdge(cellBottom)};
        frames.emplace_back(&texture, cell);
    }
    return frames;
}

namespace {

// Frames cut in whole pixels for direction sets: without RECT_START one frame of the texture
// rectangle (or, with `wholeWithoutStart`, every frame the texture rectangle); with it, cells
// of RECT_START's size in a grid from its corner. `defaultStart` fills missing values.
void cutIntegerGrid(Texture2D& texture, const XMLNode* frameParams, const RECT& defaultStart,
                    bool wholeWithoutStart, std::vector<AnimationFrame>& out)
{
    const RECT textureRect = texture.getRect();
    // Without FRAME_PARAMS the whole texture is the one frame.
    if (!frameParams) {
        out.emplace_back(&texture, textureRect);
        return;
    }
    int count = 1;
    int columns = 1;
    bool reverse = false;
    readInt(*frameParams, L"ANZ_FRAMES", count);
    readInt(*frameParams, L"SPALTEN", columns);
    readBool(*frameParams, L"REVERSE", reverse);
    checkGridSize(count, columns, frameParams->getLine());
    const std::vector<int> start = readIntList(*frameParams, L"RECT_START");
    // Here ANZ_FRAMES repeats the same picture, so a count of 3 holds an image for three frames.
    if (start.empty() && wholeWithoutStart) {
        for (int k = 0; k < count; ++k)
            out.emplace_back(&texture, textureRect);
        return;
    }
    // Values that RECT_START leaves out come from defaultStart: loadAngleChild passes the texture
    // rectangle, loadNumberedImages zeros.
    LONG edges[4] = {defaultStart.left, defaultStart.top, defaultStart.right, defaultStart.bottom};
    for (std::size_t i = 0; i < start.size() && i < 4; ++i)
        edges[i] = start[i];
    // Worked in 64 bits because a cell size times a row or column can leave the LONG range;
    // clampEdge brings the result back. RECT_START "0 0 32 32" with 4 columns puts cell 5 at (32,
    // 32) to (64, 64). CUT_RAND and the texture's scale play no part here.
    const std::int64_t cellWidth = std::int64_t(edges[2]) - edges[0];
    const std::int64_t cellHeight = std::int64_t(edges[3]) - edges[1];
    for (int k = 0; k < count; ++k) {
        const int i = reverse ? count - 1 - k : k;
        const std::int64_t column = i % columns;
        const std::int64_t row = i / columns;
        const RECT cell{clampEdge(edges[0] + cellWidth * column), clampEdge(edges[1] + cellHeight * row),
                        clampEdge(edges[0] + cellWidth * (column + 1)), clampEdge(edges[1] + cellHeight * (row + 1))};
        out.emplace_back(&texture, cell);
    }
}

} // namespace

// [SECTION] Numbered file names

bool formatNumberedFileName(const std::wstring& pattern, unsigned angle, unsigned index, std::wstring& out)
{
    // Fills the pattern's first integer field with the angle and the second with the index:
    // "ship_%03u_%02u.png" with 90 and 4 gives "ship_090_04.png". A pattern with one field ignores
    // the index. After a false return `out` may hold the part built so far.
    out.clear();
    unsigned conversions = 0;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != L'%') {
            out += pattern[i];
            continue;
        }
        if (i + 1 < pattern.size() && pattern[i + 1] == L'%') {
            out += L'%';
            ++i;
            continue;
        }
        // %[flags][width][.precision][h|l]conversion, with small widths only.
        std::string conversionText = "%";
        // The pattern comes from a definition, so the conversion is rebuilt piece by piece instead
        // of being passed to snprintf whole. Width and precision take at most three digits, which
        // keeps the longest number, 999 digits with its prefix, inside the buffer; a fourth digit
        // fails the conversion test below.
        std::size_t j = i + 1;
        while (j < pattern.size() && std::wstring(L"-+ 0#").find(pattern[j]) != std::wstring::npos)
            conversionText += char(pattern[j++]);
        std::size_t digits = 0;
        while (j < pattern.size() && pattern[j] >= L'0' && pattern[j] <= L'9' && digits < 3) {
            conversionText += char(pattern[j++]);
            ++digits;
        }
        if (j < pattern.size() && pattern[j] == L'.') {
            conversionText += char(pattern[j++]);
            digits = 0;
            while (j < pattern.size() && pattern[j] >= L'0' && pattern[j] <= L'9' && digits < 3) {
                conversionText += char(pattern[j++]);
                ++digits;
            }
        }
        while (j < pattern.size() && (pattern[j] == L'h' || pattern[j] == L'l'))
            ++j; // the value is passed as an int-sized number whatever the length says
        // The argument passed is an int or an unsigned, so a conversion such as %s or %f would
        // read it as another type, which is undefined.
        if (j >= pattern.size() || std::wstring(L"diuxXo").find(pattern[j]) == std::wstring::npos)
            return false;
        if (++conversions > 2)
            return false;
        const char conversion = char(pattern[j]);
        conversionText += conversion;
        const unsigned value = conversions == 1 ? angle : index;
        char buffer[1100];
        if (conversion == 'd' || conversion == 'i')
            std::snprintf(buffer, sizeof buffer, conversionText.c_str(), int(value));
        else
            std::snprintf(buffer, sizeof buffer, conversionText.c_str(), value);
        for (const char* c = buffer; *c; ++c)
            out += wchar_t(static_cast<unsigned char>(*c));
        // Checked within the loop so that wide fields cannot grow the text far; the return at the
        // end covers the literal characters after the last field.
        if (out.size() > MAX_NUMBERED_FILE_NAME)
            return false;
        i = j;
    }
    return out.size() <= MAX_NUMBERED_FILE_NAME;
}

// [SECTION] Texture lookup

namespace {

// The texture of that name in the library's and then the device's texture manager.
Texture2D* findSharedTexture(const std::wstring& name)
{
    // The library's texture wins over one of the same name in the device's manager. Callers do not
    // release the result; frame parts that keep it add a reference.
    if (Texture2D* texture = TextureAnimationLibrary::getInstance()->getTextureManager().getTexture2D(name))
        return texture;
    return D3DInterface::getInstance()->getTextureManager()->getTexture2D(name);
}

// The size limits of textures declared by animations: none.
TextureSizeLimits animationTextureLimits()
{
    return TextureSizeLimits(0, 0xFFFFFFFFu, true, true);
}

} // namespace

Texture2D* Texture2DAnimation::findTexture(const std::wstring& name) const
{
    // The private manager exists during load and, with RELOAD_ON_CLONE, afterwards too. Its
    // textures hide shared ones of the same name.
    if (m_ownTextures)
        if (Texture2D* texture = m_ownTextures->getTexture2D(name))
            return texture;
    return findSharedTexture(name);
}

// [SECTION] Texture2DAnimation::load

void Texture2DAnimation::load(XMLNode& definition)
{
    // `definition` must not be m_definition itself, since it would be emptied here before it is
    // read.
    m_definition.clear();

    const std::vector<float> speed = readFloatList(definition, L"ANIMSPEED");
    // Two values are bounds for a random speed, drawn anew at each load; without the attribute the
    // present speed stays.
    if (speed.size() == 1)
        m_speed = speed[0];
    else if (speed.size() >= 2)
        m_speed = randomFloat(speed[0], speed[1]);
    if (const XMLAttribute* term = definition.getAttribute(L"ANIMSPEED_TERM"))
        m_speedTerm = parseSpeedTerm(term->getValue());
    readBool(definition, L"RELOAD_ON_CLONE", m_reloadOnClone);
    // Kept for loading again later; without RELOAD_ON_CLONE m_definition stays empty.
    if (m_reloadOnClone)
        m_definition = definition;

    // The words are added to the flags already set, so "ONCE FORWARD_BACKWARD" sets both. The
    // comparison is exact in case.
    if (const XMLAttribute* playType = definition.getAttribute(L"PLAY_TYPE"))
        for (const std::wstring& word : splitAtBlanks(playType->getValue())) {
            if (word == L"ONCE")
                m_playFlags |= ONCE;
            else if (word == L"FORWARD_BACKWARD")
                m_playFlags |= FORWARD_BACKWARD;
            else
                logDefinitionError(definition, getName(), L"unknown PLAY_TYPE word \"" + word + L"\"; ignored");
        }

    // Has to come before loadFrames, whose lookups search this manager first. One kept from an
    // earlier load is used again without loading its textures a second time.
    if (!m_ownTextures) {
        m_ownTextures = new TextureManager();
        loadPrivateTextures(definition);
    }
    loadFrames(definition);

    if (!m_reloadOnClone && m_ownTextures) {
        // The frames hold their own references to the textures they show.
        m_ownTextures->release();
        m_ownTextures = nullptr;
    }
}

void Texture2DAnimation::loadPrivateTextures(XMLNode& definition)
{
    // Needs m_ownTextures to be set. Textures declared inline go in first, then those of the list
    // file, into the same manager.
    if (const XMLNode* textures = definition.getChild(L"TEXTURES"))
        m_ownTextures->loadTextures(*textures, animationTextureLimits());
    if (const XMLAttribute* file = definition.getAttribute(L"TEXTURE_FILE"))
        loadTextureListFile(*m_ownTextures, file->getValue(), animationTextureLimits());
}

void Texture2DAnimation::loadFrames(XMLNode& definition)
{
    // FRAME elements are taken before FRAMES wherever they stand in the definition, and ORDER
    // counts in that sequence: after two FRAME elements the first cell of a FRAMES element is
    // index 2.
    for (XMLNode* child : definition.children()) {
        if (child->getName() == L"FRAME") {
            child->markRead();
            loadComposedFrame(*child);
        }
    }
    for (XMLNode* child : definition.children()) {
        if (child->getName() == L"FRAMES") {
            child->markRead();
            loadFramesElement(*child, getName());
        }
    }
    // Replaces the gathered list, so an ORDER that yields nothing leaves the animation without
    // frames.
    if (const XMLNode* order = definition.getChild(L"ORDER"))
        m_frames = readFrameOrder(*order, m_frames);

    // The size comes from the first frame after ORDER but before REVERSE. For a composed frame
    // that is the texture rectangle of its first part, not FRAME_SIZE. DESIRED_SIZE is read
    // afterwards so that it wins.
    if (!m_frames.empty()) {
        const RECT& first = m_frames.front().rect;
        m_desiredSize = rectSize(first);
    }
    readPair(definition, L"DESIRED_SIZE", m_desiredSize.x, m_desiredSize.y, false);
    // Comes after ORDER because setReversed turns round the list as it stands then.
    bool reversed = false;
    if (readBool(definition, L"REVERSE", reversed))
        setReversed(reversed);
    bool playing = false;
    readBool(definition, L"PLAY", playing);
    if (playing)
        play();

    // Written straight to m_position, so no boundsReached goes out. Values are capped at the frame
    // count: "0 99" with 8 frames picks a random position between 0 and 8.
    const std::vector<float> start = readFloatList(definition, L"START_FRAME");
    if (!start.empty()) {
        const float count = float(m_frames.size());
        m_position = start[0] < count ? start[0] : count;
        if (start.size() >= 2) {
            const float high = start[1] < count ? start[1] : count;
            m_position = randomFloat(m_position, high);
        }
    }
}

void Texture2DAnimation::loadComposedFrame(XMLNode& frameNode)
{
    AnimationFrame frame;
    readPair(frameNode, L"FRAME_SIZE", frame.width, frame.height, true);
    Texture2D* frameTexture = nullptr;
    // This texture is the default for the parts; a FRAME_PART with a loaded TEXTUR of its own
    // replaces it.
    if (const XMLAttribute* name = frameNode.getAttribute(L"TEXTUR")) {
        frameTexture = findTexture(name->getValue());
        if (!frameTexture)
            logDefinitionError(frameNode, getName(), L"FRAME names the texture \"" + name->getValue() + L"\", which is not loaded");
    }
    for (XMLNode* partNode : frameNode.children()) {
        if (partNode->getName() != L"FRAME_PART")
            continue;
        partNode->markRead();
        AnimationFramePart part;
        part.setTexture(frameTexture);
        if (const XMLAttribute* name = partNode->getAttribute(L"TEXTUR")) {
            if (Texture2D* texture = findTexture(name->getValue()))
                part.setTexture(texture);
            else
                logDefinitionError(*partNode, getName(), L"FRAME_PART names the texture \"" + name->getValue() +
                                                  L"\", which is not loaded; using the frame's texture");
        }
        readPair(*partNode, L"TL", part.topLeftOffset.x, part.topLeftOffset.y, true);
        readPair(*partNode, L"RB", part.bottomRightOffset.x, part.bottomRightOffset.y, true);
        const std::vector<float> rect = readFloatList(*partNode, L"TEX_RECT");
        // Missing edges follow from the ones given: "8 16" is an empty rectangle at (8, 16), "8 16
        // 40" gives right 40 and bottom 40, and a fourth value sets the bottom alone. The third
        // and fourth are edges, not a width and height.
        if (rect.size() >= 1)
            part.rect.left = part.rect.right = truncateToEdge(rect[0]);
        if (rect.size() >= 2)
            part.rect.top = part.rect.bottom = truncateToEdge(rect[1]);
        if (rect.size() >= 3)
            part.rect.right = part.rect.bottom = truncateToEdge(rect[2]);
        if (rect.size() >= 4)
            part.rect.bottom = truncateToEdge(rect[3]);
        frame.parts.push_back(part);
    }
    // Has to follow the loop, since it copies the first part's texture and rectangle into the
    // frame.
    frame.takeFirstPart();
    // Added even when a texture was not found, so the indexes of later frames do not shift.
    m_frames.push_back(frame);
}

void Texture2DAnimation::loadFramesElement(XMLNode& framesNode, const std::wstring& definitionName)
{
    // Without TEXTUR, or with an empty one, the texture named like the animation is used, because
    // loadFrames passes that name.
    std::wstring textureName = definitionName;
    if (const XMLAttribute* name = framesNode.getAttribute(L"TEXTUR"))
        if (!name->getValue().empty())
            textureName = name->getValue();
    Texture2D* texture = findTexture(textureName);
    if (!texture) {
        logDefinitionError(framesNode, getName(), L"FRAMES names the texture \"" + textureName + L"\", which is not loaded; skipped");
        return;
    }
    const XMLNode* params = framesNode.getChild(L"FRAME_PARAMS");
    if (!params) {
        m_frames.emplace_back(texture, texture->getRect());
        return;
    }
    std::vector<AnimationFrame> cells = cutFrameGrid(*texture, *params);
    // This ORDER counts the cells of its own grid from 0; the one read in loadFrames counts all
    // frames of the animation.
    if (const XMLNode* order = params->getChild(L"ORDER"))
        cells = readFrameOrder(*order, cells);
    m_frames.insert(m_frames.end(), cells.begin(), cells.end());
}

// [SECTION] Texture2DAnimation360 angle sets

void Texture2DAnimation360::loadAngleSets(XMLNode& definition)
{
    // ANGLE sets go in before those of LOAD_PARAMS. The sequence matters because setAngle prefers
    // the earlier of two equally near sets.
    for (XMLNode* child : definition.children()) {
        if (child->getName() == L"ANGLE") {
            child->markRead();
            loadAngleChild(*child);
        }
    }
    for (XMLNode* child : definition.children()) {
        if (child->getName() == L"LOAD_PARAMS") {
            child->markRead();
            loadNumberedImages(*child);
        }
    }
    // setAngle chooses among the sets present, so it has to wait until all are loaded.
    if (const XMLAttribute* angle = definition.getAttribute(L"ANGLE"))
        setAngle(angle->getFloat());
    // The base load has read this already, but loading the sets overwrote the size with that of
    // their first frames.
    readPair(definition, L"DESIRED_SIZE", m_desiredSize.x, m_desiredSize.y, false);
}

void Texture2DAnimation360::loadAngleChild(XMLNode& angleNode)
{
    auto set = std::make_unique<AnimationAngleSet>();
    if (const XMLAttribute* angle = angleNode.getAttribute(L"ANGLE"))
        set->angle = angle->getFloat();
    for (XMLNode* framesNode : angleNode.children()) {
        if (framesNode->getName() != L"FRAMES")
            continue;
        framesNode->markRead();
        const XMLAttribute* name = framesNode->getAttribute(L"TEXTUR");
        if (!name) {
            logDefinitionError(*framesNode, getName(), L"FRAMES of an ANGLE has no TEXTUR; skipped");
            continue;
        }
        // Sets search the shared managers alone; textures declared privately in the definition are
        // not found here.
        Texture2D* texture = findSharedTexture(name->getValue());
        if (!texture) {
            logDefinitionError(*framesNode, getName(), L"FRAMES of an ANGLE names the texture \"" + name->getValue() +
                                              L"\", which is not loaded; skipped");
            continue;
        }
        cutIntegerGrid(*texture, framesNode->getChild(L"FRAME_PARAMS"), texture->getRect(), false, set->frames);
    }
    // Each set with frames overwrites the size, so the last one decides unless DESIRED_SIZE is
    // given.
    if (!set->frames.empty()) {
        const RECT& first = set->frames.front().rect;
        m_desiredSize = rectSize(first);
    }
    m_angleSets.push_back(std::move(set));
}

void Texture2DAnimation360::loadNumberedImages(XMLNode& loadParams)
{
    const XMLAttribute* fileAttribute = loadParams.getAttribute(L"FILE");
    const std::wstring pattern = fileAttribute ? fileAttribute->getValue() : std::wstring();
    const XMLAttribute* startAttribute = loadParams.getAttribute(L"START_ANGLE");
    const XMLAttribute* stepAttribute = loadParams.getAttribute(L"INC_ANGLE");
    const XMLAttribute* anglesAttribute = loadParams.getAttribute(L"ANZ_ANGLES");
    const XMLAttribute* imagesAttribute = loadParams.getAttribute(L"ANZ_FRAMES");
    // With no attributes at all but FILE, this asks for 36 angles 10 degrees apart, 0 to 350, with
    // 10 images each.
    const float startAngle = startAttribute ? startAttribute->getFloat() : 0.0f;
    const float angleStep = stepAttribute ? stepAttribute->getFloat() : 10.0f;
    unsigned angleCount = anglesAttribute ? anglesAttribute->getUnsigned() : 36u;
    unsigned imageCount = imagesAttribute ? imagesAttribute->getUnsigned() : 10u;
    const XMLAttribute* canSuspend = loadParams.getAttribute(L"CAN_SUSPEND");
    const std::vector<int> autoSuspend = readIntList(loadParams, L"AUTO_SUSPEND");
    const bool hasAutoSuspend = loadParams.getAttribute(L"AUTO_SUSPEND") != nullptr;
    const XMLNode* frameParams = loadParams.getChild(L"FRAME_PARAMS");

    // A trial run with zeros turns down a bad pattern once, before any image is loaded.
    std::wstring probe;
    if (!formatNumberedFileName(pattern, 0, 0, probe)) {
        logDefinitionError(loadParams, getName(), L"LOAD_PARAMS FILE \"" + pattern.substr(0, 200) +
                                          L"\" is no pattern of at most two integer fields; skipped");
        return;
    }
    if (imageCount > MAX_NUMBERED_IMAGES)
        imageCount = MAX_NUMBERED_IMAGES;
    // Multiplied in 64 bits so that large counts cannot wrap below the limit. The cut drops whole
    // angles at the end, so the remaining ones keep all their images.
    if (imageCount > 0 && std::uint64_t(angleCount) * imageCount > MAX_NUMBERED_IMAGES) {
        logDefinitionError(loadParams, getName(), L"LOAD_PARAMS asks for more than " + std::to_wstring(MAX_NUMBERED_IMAGES) +
                                          L" images; cut off there");
        angleCount = MAX_NUMBERED_IMAGES / imageCount;
    }
    unsigned failed = 0;
    for (unsigned a = 0; a < angleCount; ++a) {
        auto set = std::make_unique<AnimationAngleSet>();
        // Computed from the index instead of by repeated adding, so rounding errors do not build
        // up: start 5 and step 10 give 35 for a = 3.
        set->angle = float(a) * angleStep + startAngle;
        const double angle = set->angle;
        // The file name gets whole degrees while the set keeps the exact angle: 22.5 looks for 22.
        // Negative angles and NaN give 0, and large ones are capped because the cast would be
        // undefined.
        const unsigned wholeAngle = angle >= 0.0 ? (angle < 4294967295.0 ? unsigned(angle) : 4294967295u) : 0u;
        for (unsigned j = 0; j < imageCount; ++j) {
            std::wstring fileName;
            formatNumberedFileName(pattern, wholeAngle, j, fileName);
            auto* texture = new Texture2D();
            // A missing image does not end the loading; it is counted and reported in one line at
            // the end. The release gives up the reference held since new.
            if (!texture->loadFromFile(fileName, animationTextureLimits(), TextureCreateParams())) {
                ++failed;
                texture->release();
                continue;
            }
            if (canSuspend)
                texture->setCanSuspend(canSuspend->getBool());
            // The attribute without values turns this on, as does a first value other than 0; 5000
            // is passed when there is no second one.
            if (hasAutoSuspend)
                texture->setAutoSuspend(autoSuspend.empty() || autoSuspend[0] != 0,
                                        autoSuspend.size() >= 2 ? unsigned(autoSuspend[1]) : 5000u);
            // All images of one angle add to the same set in index order. With FRAME_PARAMS but no
            // RECT_START, each loaded image is repeated ANZ_FRAMES times.
            cutIntegerGrid(*texture, frameParams, RECT{0, 0, 0, 0}, true, set->frames);
            texture->release(); // the frames hold their own references
        }
        // An angle of which no image gave a frame adds no set, so setAngle picks a neighbour
        // instead.
        if (set->frames.empty())
            continue;
        const RECT& first = set->frames.front().rect;
        m_desiredSize = rectSize(first);
        m_angleSets.push_back(std::move(set));
    }
    if (failed > 0)
        logDefinitionError(loadParams, getName(), L"LOAD_PARAMS: " + std::to_wstring(failed) + L" of the images \"" +
                                          pattern.substr(0, 200) + L"\" could not be loaded");
}

} // namespace Lanthorn
