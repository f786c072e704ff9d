// A card-table style: reading, writing and blending of its values (see Style.h).
//
// [SECTION] Construction and defaults
// [SECTION] Loading
// [SECTION] Saving
// [SECTION] Reading helpers

#include "game/table/Style.h"

#include "engine/core/Logger.h"
#include "engine/core/Numbers.h"
#include "engine/core/XMLNode.h"

#include <cmath>
#include <cwctype>

using namespace Lanthorn;

namespace Solitaire {

namespace {

// The elements of the six highlight motions, in the order of their select states 1 to 32.
const wchar_t* const SELECT_ELEMENTS[Style::SELECT_MOTION_COUNT] = {
    L"SELECT_ERROR", L"SELECT_MOVEABLE", L"SELECT_ACCEPT",
    L"SELECT_NACCEPT", L"SELECT_HASLEGALMOVE", L"SELECT_HASGOALMOVE",
};

constexpr float NO_LIMIT = FLT_MAX;

// Gives the minimum at t = 0 and moves linearly from there. Values of t outside 0 to 1 go past the
// ends: a minimum of 1 and a maximum of 3 give 4 at t = 1.5.
float blend(float minimum, float maximum, float t)
{
    return minimum + (maximum - minimum) * t;
}

// A pair "x y": one value sets both fields, a second one sets y.
void setPair(D3DXVECTOR2& pair, const std::vector<float>& values)
{
    // The list must hold at least one value. Callers ensure this by coming here only after
    // `readFloats` has returned true.
    pair.x = values[0];
    pair.y = values.size() > 1 ? values[1] : values[0];
}

// Writes a pair as "x y".
void writePair(XMLNode& node, const wchar_t* key, const D3DXVECTOR2& pair)
{
    node.addAttribute(new XMLAttribute(key, formatG(pair.x) + L" " + formatG(pair.y)));
}

// A blended pair: "KEY" sets minimum and maximum, "KEY_MAX" the maximum alone.
void readPairRange(const StyleValueReader& reader, const XMLNode& node, const std::wstring& key,
                   D3DXVECTOR2& minimum, D3DXVECTOR2& maximum)
{
    std::vector<float> values;
    // The plain key has to be read before the "_MAX" key, because it overwrites the maximum as
    // well. With "2 3" under the key and "5" under "_MAX", the minimum becomes (2, 3) and the
    // maximum (5, 5). In the other order the maximum would end as (2, 3). If only "_MAX" is
    // present, the minimum keeps its value.
    if (reader.readFloats(node, key.c_str(), values, 2)) {
        setPair(minimum, values);
        setPair(maximum, values);
    }
    if (reader.readFloats(node, (key + L"_MAX").c_str(), values, 2))
        setPair(maximum, values);
}

// A blended angle: "KEY" sets minimum and maximum, "KEY_MAX" the maximum alone.
void readAngleRange(const StyleValueReader& reader, const XMLNode& node, const std::wstring& key,
                    float& minimum, float& maximum)
{
    // `readFloat` writes its target only on success, so an absent or refused key leaves both ends
    // alone. As with pairs, the "_MAX" key must come second or its value would be lost.
    if (reader.readFloat(node, key.c_str(), minimum))
        maximum = minimum;
    reader.readFloat(node, (key + L"_MAX").c_str(), maximum);
}

// Builds the place shown in log lines, for example STYLE "Classic" TIP, so that a bad value can be
// traced to one element of one style.
std::wstring elementLabel(const std::wstring& styleName, const wchar_t* element)
{
    return L"STYLE \"" + styleName + L"\" " + element;
}

} // namespace

// [SECTION] Construction and defaults

Style::Style(XMLNode& node) : NamedObject(node)
{
}

Style::Style(const std::wstring& name) : NamedObject(name)
{
}

void Style::setDefaults()
{
    verschiebungMin = verschiebungMax = {1.0f, 1.0f};
    randVerschiebungMin = randVerschiebungMax = {0.0f, 0.0f};
    randRotationMin = randRotationMax = 0.0f;
    markFalloff = 3;
    markMin = 0.2f;
    tipVerschiebungMin = tipVerschiebungMax = {2.0f, 2.0f};
    tipRotationMin = tipRotationMax = 0.0f;
    tipDauer = 1.25f;
    anordnenSpeedAufdecken = 1.0f;
    anordnenSpeed = 1.0f;
    anordnenSpeedMove = 0.0f;
    anordnenSpeedAuto = 2.0f;
    anordnenSpeedUndo = 2.0f;
    aufdeckenWaitTimer = 0.75f;
    aufdeckenWaitTimer2 = 0.0f;
    anordnenSpeedSpeedMult = 100.0f;
    anordnenSpeedMaxLinDist = 100.0f;
    makeInvisibleSpeed = 4.0f;
    makeVisibleSpeed = 2.0f;
    undoVisibilitySpeed = 4.0f;
    makeAlpha0Speed = 1.0f;
    makeAlpha1Speed = 1.0f;
    undoAlphaSpeed = 4.0f;
    fadeoutRotation = 450.0f;
    fadeoutScale = 10.0f;
    fadeoutSpeed = 1.0f;
    hideExtraCards = true;
    for (int kind = 0; kind < 2; ++kind) {
        shadowDist[kind] = {3.0f, 3.0f};
        shadowColor[kind] = D3DXCOLOR(0.0f, 0.0f, 0.0f, 64.0f / 255.0f);
        shadowBlur[kind] = 2.0f;
        shadowRings[kind] = 1;
        shadowSamples[kind] = 8;
        abschattung[kind] = D3DXCOLOR(0.5f, 0.5f, 0.5f, 1.0f);
    }
    // Assigning a fresh SelectMotion sets offsets, rotation and speed back to 0, so motions from
    // an earlier `load` do not survive a reset.
    for (SelectMotion& motion : selectMotions)
        motion = SelectMotion{};
    kartenFlyLose = L"KARTEN_FLY_LOSE";
    kartenFlyWin = L"KARTEN_FLY_WIN";
    useStyleBackground = false;
    useAutoCheckAutoFinish = false;
    // The parameter is reset before it is applied, so the current values start at their minimums.
    // They must be refreshed here, since the lines above set only the minimum and maximum of each
    // blended value.
    param = 0.0f;
    applyStyleParam(param);
}

// Recomputes the current values from their minimum and maximum each time, so repeated calls do not
// add up. Anything written directly to a current field, such as `verschiebung`, is lost at the
// next call. Only pile offset, scatter, random turn and hint motion are blended; speeds, shadows
// and highlight motions do not depend on t.
void Style::applyStyleParam(const float& t)
{
    verschiebung.x = blend(verschiebungMin.x, verschiebungMax.x, t);
    verschiebung.y = blend(verschiebungMin.y, verschiebungMax.y, t);
    randVerschiebung.x = blend(randVerschiebungMin.x, randVerschiebungMax.x, t);
    randVerschiebung.y = blend(randVerschiebungMin.y, randVerschiebungMax.y, t);
    randRotation = blend(randRotationMin, randRotationMax, t);
    tipVerschiebung.x = blend(tipVerschiebungMin.x, tipVerschiebungMax.x, t);
    tipVerschiebung.y = blend(tipVerschiebungMin.y, tipVerschiebungMax.y, t);
    tipRotation = blend(tipRotationMin, tipRotationMax, t);
}

const SelectMotion* Style::getSelectMotion(unsigned selectState) const
{
    // The state must equal a single bit exactly: 32 finds index 5, while 0 or a combination such
    // as 3 (1 and 2 together) finds nothing. The pointer refers into this style, so it is valid
    // only while the style lives, and a later `load` changes what it shows.
    for (int index = 0; index < SELECT_MOTION_COUNT; ++index)
        if (selectState == (1u << index))
            return &selectMotions[index];
    return nullptr;
}

// [SECTION] Loading

void Style::load(XMLNode& node)
{
    NamedObject::load(node);
    if (XMLNode* child = node.getChild(L"STAPEL"))
        loadStapel(*child);
    if (XMLNode* child = node.getChild(L"KARTEN"))
        loadKarten(*child);
    if (XMLNode* child = node.getChild(L"TIP"))
        loadTip(*child);
    // Takes the style node itself, because the six highlight elements are its direct children and
    // have no common parent element.
    loadSelectMotions(node);
    if (XMLNode* child = node.getChild(L"SPEEDS"))
        loadSpeeds(*child);
    // Has to come last: the ends of the ranges come from "STAPEL" and "TIP", and `param` from the
    // last highlight element. Applied earlier, the current values would still follow the old
    // numbers. This also replaces the result of any other t applied before the load.
    applyStyleParam(param);
}

// Changes only the minimum and maximum of the blended pile values. The current ones follow when
// `load` applies the parameter at its end.
void Style::loadStapel(XMLNode& node)
{
    StyleValueReader reader(m_sourceFile, elementLabel(getName(), L"STAPEL"));
    readPairRange(reader, node, L"VERSCHIEBUNG", verschiebungMin, verschiebungMax);
    readPairRange(reader, node, L"RAND_VERSCHIEBUNG", randVerschiebungMin, randVerschiebungMax);
    readAngleRange(reader, node, L"RAND_ROTATION", randRotationMin, randRotationMax);
    reader.readBool(node, L"HIDE_EXTRA_CARDS", hideExtraCards);
    reader.readBool(node, L"USE_AUTOCHECKAUTOFINISH", useAutoCheckAutoFinish);
}

void Style::loadKarten(XMLNode& node)
{
    StyleValueReader reader(m_sourceFile, elementLabel(getName(), L"KARTEN"));
    // The mark's fade divides by the falloff, so it must be at least 1.
    reader.readInt(node, L"MARK_FALLOFF", markFalloff, 1);
    reader.readFloat(node, L"MARK_MIN", markMin);

    std::vector<float> values;
    if (reader.readFloats(node, L"SHADOW_DIST", values, 4)) {
        // One value: all four offsets; a second: both y; a third: the held card's x and y;
        // a fourth: the held card's y.
        for (D3DXVECTOR2& dist : shadowDist)
            dist = {values[0], values[0]};
        if (values.size() > 1)
            shadowDist[SHADOW_RESTING].y = shadowDist[SHADOW_HELD].y = values[1];
        // This overwrites the held y that the second value has just set, so the steps must stay in
        // this order. "3 4" gives (3, 4) for both kinds; "3 4 6" gives resting (3, 4) and held (6,
        // 6); "3 4 6 8" gives held (6, 8).
        if (values.size() > 2)
            shadowDist[SHADOW_HELD] = {values[2], values[2]};
        if (values.size() > 3)
            shadowDist[SHADOW_HELD].y = values[3];
    }
    std::vector<D3DXCOLOR> colours;
    if (reader.readColours(node, L"SHADOW_COLOR", colours, 2)) {
        shadowColor[SHADOW_RESTING] = colours[0];
        // With a single colour in the list, `back` is the same element as the first, so one value
        // serves both kinds. Blur, rings, samples and shading below use the same rule.
        shadowColor[SHADOW_HELD] = colours.back();
    }
    // A negative blur is refused, and one bad value rejects the whole list: "2 -1" leaves both
    // kinds as they were, not just the held one.
    if (reader.readFloats(node, L"SHADOW_BLUR", values, 2, 0.0f)) {
        shadowBlur[SHADOW_RESTING] = values[0];
        shadowBlur[SHADOW_HELD] = values.back();
    }
    // Rings times samples shadow copies are drawn per card: both are bounded.
    std::vector<unsigned> counts;
    // With the limit of 64 for each count, a card needs at most 64 * 64 = 4096 copies. A "-1"
    // wraps to a huge unsigned number and is therefore refused by the same limit.
    if (reader.readUnsigneds(node, L"SHADOW_RINGS", counts, 2, SHADOW_MAX_STEPS)) {
        shadowRings[SHADOW_RESTING] = counts[0];
        shadowRings[SHADOW_HELD] = counts.back();
    }
    if (reader.readUnsigneds(node, L"SHADOW_SAMPLES", counts, 2, SHADOW_MAX_STEPS)) {
        shadowSamples[SHADOW_RESTING] = counts[0];
        shadowSamples[SHADOW_HELD] = counts.back();
    }
    if (reader.readColours(node, L"ABSCHATTUNG", colours, 2)) {
        abschattung[0] = colours[0];
        abschattung[1] = colours.back();
    }
    reader.readBool(node, L"USE_STYLE_BACKGROUND", useStyleBackground);
}

void Style::loadTip(XMLNode& node)
{
    StyleValueReader reader(m_sourceFile, elementLabel(getName(), L"TIP"));
    readPairRange(reader, node, L"VERSCHIEBUNG", tipVerschiebungMin, tipVerschiebungMax);
    readAngleRange(reader, node, L"ROTATION", tipRotationMin, tipRotationMax);
    reader.readFloat(node, L"TIP_DAUER", tipDauer, 0.0f);
}

void Style::loadSelectMotions(XMLNode& node)
{
    // The same index picks the element name, the motion and, in `getSelectMotion`, the state bit.
    // Changing the order of SELECT_ELEMENTS would attach motions to the wrong states.
    for (int index = 0; index < SELECT_MOTION_COUNT; ++index) {
        XMLNode* child = node.getChild(SELECT_ELEMENTS[index]);
        // A missing element keeps its earlier motion. If the last one is missing, the parameter
        // and fly-spline names read further down also stay unchanged.
        if (!child)
            continue;
        StyleValueReader reader(m_sourceFile, elementLabel(getName(), SELECT_ELEMENTS[index]));
        SelectMotion& motion = selectMotions[index];
        std::vector<float> values;
        if (reader.readFloats(*child, L"VERSCHIEBUNG", values, 2)) {
            motion.offsetX = values[0];
            motion.offsetY = values.size() > 1 ? values[1] : values[0];
        }
        reader.readFloat(*child, L"ROTATION", motion.rotation);
        reader.readFloat(*child, L"SPEED", motion.speed, 0.0f);
        if (index == SELECT_MOTION_COUNT - 1) {
            // The last highlight element also carries the style's own parameter and its
            // fly-spline names.
            reader.readFloat(*child, L"PARAM", param);
            reader.readText(*child, L"KARTEN_FLY_LOSE", kartenFlyLose);
            reader.readText(*child, L"KARTEN_FLY_WIN", kartenFlyWin);
        }
    }
}

void Style::loadSpeeds(XMLNode& node)
{
    StyleValueReader reader(m_sourceFile, elementLabel(getName(), L"SPEEDS"));
    // Speeds and waits may not run backwards; the longest linear distance is a divisor.
    struct SpeedKey {
        const wchar_t* key;
        // Points at the member of the style being loaded. The table is thus rebuilt on each call;
        // made static, it would keep writing to the first style loaded.
        float* field;
        float minimum;
    };
    // Keeps the divisor above zero: a "0" in the file is refused as out of range, and the earlier
    // distance stays.
    const float smallestDistance = 1e-3f;
    // Each row is read on its own, so a refused value does not affect the others. Rotation and
    // scale of the fade-out may be negative and so accept any finite float, while the remaining
    // rows have a lower bound of zero or more.
    const SpeedKey keys[] = {
        {L"ANORDNENSPEED", &anordnenSpeed, 0.0f},
        {L"ANORDNENSPEED_AUFDECKEN", &anordnenSpeedAufdecken, 0.0f},
        {L"ANORDNENSPEED_MOVE", &anordnenSpeedMove, 0.0f},
        {L"ANORDNENSPEED_AUTO", &anordnenSpeedAuto, 0.0f},
        {L"ANORDNENSPEED_UNDO", &anordnenSpeedUndo, 0.0f},
        {L"ANORDNENSPEED_SPEED_MULT", &anordnenSpeedSpeedMult, 0.0f},
        {L"ANORDNENSPEED_MAX_LIN_DIST", &anordnenSpeedMaxLinDist, smallestDistance},
        {L"MAKE_INVISIBLE_SPEED", &makeInvisibleSpeed, 0.0f},
        {L"MAKE_VISIBLE_SPEED", &makeVisibleSpeed, 0.0f},
        {L"UNDO_VISIBILITY_SPEED", &undoVisibilitySpeed, 0.0f},
        {L"MAKE_ALPHA0_SPEED", &makeAlpha0Speed, 0.0f},
        {L"MAKE_ALPHA1_SPEED", &makeAlpha1Speed, 0.0f},
        {L"UNDO_ALPHA_SPEED", &undoAlphaSpeed, 0.0f},
        {L"FADEOUT_ROTATION", &fadeoutRotation, -NO_LIMIT},
        {L"FADEOUT_SCALE", &fadeoutScale, -NO_LIMIT},
        {L"FADEOUT_SPEED", &fadeoutSpeed, 0.0f},
        {L"AUFDECKEN_WAITTIMER", &aufdeckenWaitTimer, 0.0f},
        {L"AUFDECKEN_WAITTIMER2", &aufdeckenWaitTimer2, 0.0f},
    };
    for (const SpeedKey& key : keys)
        reader.readFloat(node, key.key, *key.field, key.minimum);
}

// [SECTION] Saving

void Style::save(XMLNode& node)
{
    NamedObject::save(node);

    auto* stapel = new XMLNode(L"STAPEL");
    // Saves the ends of the range, not the current blended value, which depends on the parameter
    // applied last. `readPairRange` looks keys up by name, so the place of the "_MAX" attributes
    // among the others does not matter.
    writePair(*stapel, L"VERSCHIEBUNG", verschiebungMin);
    writePair(*stapel, L"RAND_VERSCHIEBUNG", randVerschiebungMin);
    writePair(*stapel, L"VERSCHIEBUNG_MAX", verschiebungMax);
    writePair(*stapel, L"RAND_VERSCHIEBUNG_MAX", randVerschiebungMax);
    stapel->addAttribute(new XMLAttribute(L"RAND_ROTATION", randRotationMin));
    stapel->addAttribute(new XMLAttribute(L"USE_AUTOCHECKAUTOFINISH", useAutoCheckAutoFinish));
    node.addChild(stapel);

    auto* karten = new XMLNode(L"KARTEN");
    karten->addAttribute(new XMLAttribute(L"MARK_FALLOFF", markFalloff));
    karten->addAttribute(new XMLAttribute(L"MARK_MIN", markMin));
    node.addChild(karten);

    auto* tip = new XMLNode(L"TIP");
    writePair(*tip, L"VERSCHIEBUNG", tipVerschiebungMin);
    tip->addAttribute(new XMLAttribute(L"ROTATION", tipRotationMin));
    tip->addAttribute(new XMLAttribute(L"TIP_DAUER", tipDauer));
    writePair(*tip, L"VERSCHIEBUNG_MAX", tipVerschiebungMax);
    tip->addAttribute(new XMLAttribute(L"ROTATION_MAX", tipRotationMax));
    node.addChild(tip);
}

// [SECTION] Reading helpers

namespace {

// A blank of a data value: also the line breaks.
bool isValueBlank(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r';
}

// Whether the text begins (after blanks) like a decimal number: a sign, then a digit or a
// point followed by a digit. "inf" and "nan" are no numbers for a data file.
bool looksDecimal(const std::wstring& text)
{
    // Each step checks the length first, so an empty text, a lone "-" or a lone "." ends as false.
    // "-.5" passes through sign, point and digit. Only the beginning is examined, which lets an
    // exponent such as "1e3" through.
    size_t i = 0;
    while (i < text.size() && isValueBlank(text[i]))
        ++i;
    if (i < text.size() && (text[i] == L'-' || text[i] == L'+'))
        ++i;
    if (i < text.size() && text[i] == L'.')
        ++i;
    return i < text.size() && std::iswdigit(text[i]);
}

// Whether the text is a hexadecimal number: an optional "0x" and one to eight hex digits.
bool looksHex(const std::wstring& text)
{
    size_t start = 0;
    // The prefix is skipped only when something follows it. A bare "0x" keeps start at 0 and fails
    // below, because x is no hex digit.
    if (text.size() > 2 && text[0] == L'0' && (text[1] == L'x' || text[1] == L'X'))
        start = 2;
    // Eight hex digits fill the 32 bits of a colour; a ninth would not fit.
    if (text.size() <= start || text.size() - start > 8)
        return false;
    for (size_t i = start; i < text.size(); ++i)
        if (!std::iswxdigit(text[i]))
            return false;
    return true;
}

std::wstring quoted(const std::wstring& text)
{
    // Limits how much of a bad value reaches the log: a text of 41 characters is shown as its
    // first 40 and three dots.
    const size_t shown = 40;
    return L"\"" + (text.size() > shown ? text.substr(0, shown) + L"..." : text) + L"\"";
}

} // namespace

StyleValueReader::StyleValueReader(const std::wstring& file, const std::wstring& element)
    : m_file(file.empty() ? std::wstring(L"styles") : file), m_element(element)
{
}

void StyleValueReader::report(const std::wstring& message, int line) const
{
    logDataError(m_file, line, m_element + L": " + message);
}

// Only logs. The old value is kept because the callers return before they write to their target.
void StyleValueReader::reportBad(const XMLNode& node, const wchar_t* key, const std::wstring& piece, bool isNumber) const
{
    report(std::wstring(key) + L" " + quoted(piece) + (isNumber ? L" is out of range" : L" is no number") +
               L"; kept as it was",
           node.getLine());
}

// Splits the attribute at blanks. An absent key returns false silently, while a key holding only
// blanks is logged as well. True means there are between one and `maxCount` pieces, provided
// `maxCount` is at least 1; the callers' use of `values[0]` and `back()` rests on that.
bool StyleValueReader::readPieces(const XMLNode& node, const wchar_t* key,
                                  std::vector<std::wstring>& pieces, unsigned maxCount) const
{
    pieces.clear();
    const XMLAttribute* attribute = node.getAttribute(key);
    if (!attribute)
        return false;
    const std::wstring& text = attribute->getValue();
    size_t i = 0;
    // Stops once enough pieces are found, so the rest is not even checked: with a limit of 2, "1 2
    // x" yields 1 and 2 without a log line.
    while (i < text.size() && pieces.size() < maxCount) {
        while (i < text.size() && isValueBlank(text[i]))
            ++i;
        size_t start = i;
        while (i < text.size() && !isValueBlank(text[i]))
            ++i;
        // Blanks at the end of the text bring both loops to the end with nothing between them;
        // this test keeps an empty piece out of the list.
        if (i > start)
            pieces.push_back(text.substr(start, i - start));
    }
    if (pieces.empty()) {
        report(std::wstring(key) + L" holds no value; kept as it was", node.getLine());
        return false;
    }
    return true;
}

bool StyleValueReader::readFloats(const XMLNode& node, const wchar_t* key, std::vector<float>& out,
                                  unsigned maxCount, float minimum, float maximum) const
{
    out.clear();
    std::vector<std::wstring> pieces;
    if (!readPieces(node, key, pieces, maxCount))
        return false;
    for (const std::wstring& piece : pieces) {
        // Text such as "inf" or "nan" is turned into NAN before any parsing, so it is refused as
        // no number.
        double value = looksDecimal(piece) ? parseDouble(piece) : NAN;
        // The finite test is needed because NAN compares false with both bounds. The range is
        // checked as a double, before narrowing: 1e39 lies above FLT_MAX and is refused here
        // instead of overflowing the cast to float.
        if (!std::isfinite(value) || value < minimum || value > maximum) {
            reportBad(node, key, piece, std::isfinite(value));
            // Drops the good values already collected, so callers get the whole list or nothing.
            out.clear();
            return false;
        }
        out.push_back(float(value));
    }
    return true;
}

bool StyleValueReader::readFloat(const XMLNode& node, const wchar_t* key, float& value,
                                 float minimum, float maximum) const
{
    std::vector<float> values;
    if (!readFloats(node, key, values, 1, minimum, maximum))
        return false;
    value = values[0];
    return true;
}

bool StyleValueReader::readUnsigneds(const XMLNode& node, const wchar_t* key,
                                     std::vector<unsigned>& out, unsigned maxCount,
                                     unsigned maximum) const
{
    out.clear();
    std::vector<std::wstring> pieces;
    if (!readPieces(node, key, pieces, maxCount))
        return false;
    for (const std::wstring& piece : pieces) {
        // The parsed number counts only if the piece also looks decimal, which the next line
        // checks. A "-1" does look decimal, so when the limit refuses it, the log says out of
        // range.
        unsigned value = parseUnsigned(piece, 10);
        if (!looksDecimal(piece) || value > maximum) {
            reportBad(node, key, piece, looksDecimal(piece));
            out.clear();
            return false;
        }
        out.push_back(value);
    }
    return true;
}

bool StyleValueReader::readUnsigned(const XMLNode& node, const wchar_t* key, unsigned& value,
                                    unsigned maximum) const
{
    std::vector<unsigned> values;
    if (!readUnsigneds(node, key, values, 1, maximum))
        return false;
    value = values[0];
    return true;
}

bool StyleValueReader::readInt(const XMLNode& node, const wchar_t* key, int& value, int minimum,
                               int maximum) const
{
    std::vector<std::wstring> pieces;
    if (!readPieces(node, key, pieces, 1))
        return false;
    // Only the first piece is used. For "MARK_FALLOFF", whose minimum is 1, a "0" is logged as out
    // of range and the caller's value stays.
    int number = parseInt(pieces[0]);
    if (!looksDecimal(pieces[0]) || number < minimum || number > maximum) {
        reportBad(node, key, pieces[0], looksDecimal(pieces[0]));
        return false;
    }
    value = number;
    return true;
}

bool StyleValueReader::readBool(const XMLNode& node, const wchar_t* key, bool& value) const
{
    // Read into a local first, so the flag changes only on success. "-1" and "2" count as true,
    // but the word "true" is refused as no number and leaves the flag alone.
    int number = 0;
    if (!readInt(node, key, number))
        return false;
    value = number != 0;
    return true;
}

bool StyleValueReader::readColours(const XMLNode& node, const wchar_t* key,
                                   std::vector<D3DXCOLOR>& out, unsigned maxCount) const
{
    out.clear();
    std::vector<std::wstring> pieces;
    if (!readPieces(node, key, pieces, maxCount))
        return false;
    for (const std::wstring& piece : pieces) {
        if (!looksHex(piece)) {
            report(std::wstring(key) + L" " + quoted(piece) + L" is no AARRGGBB colour; kept as it was", node.getLine());
            out.clear();
            return false;
        }
        // The top byte of the DWORD is alpha: "80FF0000" is red at alpha 128/255. Shorter numbers
        // are filled with zeros from the left, so "FF0000" has alpha 0.
        out.push_back(D3DXCOLOR(DWORD(parseUnsigned(piece, 16))));
    }
    return true;
}

bool StyleValueReader::readColour(const XMLNode& node, const wchar_t* key, D3DXCOLOR& value) const
{
    std::vector<D3DXCOLOR> values;
    if (!readColours(node, key, values, 1))
        return false;
    value = values[0];
    return true;
}

bool StyleValueReader::readText(const XMLNode& node, const wchar_t* key, std::wstring& value) const
{
    const XMLAttribute* attribute = node.getAttribute(key);
    if (!attribute)
        return false;
    // Bypasses `readPieces`, so blanks inside the text are kept, an empty text replaces the old
    // one, and nothing is logged. The result only tells whether the attribute exists.
    value = attribute->getValue();
    return true;
}

} // namespace Solitaire
