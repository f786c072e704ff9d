// The rule vocabulary: word tables in both directions, player-text keys, value ranges and the
// two rule resolvers.
//
// [SECTION] Word tables
// [SECTION] Words and codes
// [SECTION] Player texts
// [SECTION] Value ranges
// [SECTION] Resolving suit rules
// [SECTION] Resolving value rules

#include "game/table/RuleWords.h"
#include "engine/core/Text.h"

#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <utility>
#include <vector>

namespace Solitaire {

namespace {

// [SECTION] Word tables

// One word a table reads and the code (or bits) it gives.
struct WordCode {
    const wchar_t* word;
    int code;
};

// The suit words, by code.
const wchar_t* const FARBE_WORDS[] = {
    L"KREUZ", L"KARO", L"PIK", L"HERZ", L"EXTRA", L"ROT", L"SCHWARZ", L"ALLE_SELBE",
    L"ALLE_WECHSEL", L"ALLES", L"NICHTS", L"ROT/SCHWARZ", L"VORHERIGE", L"VORHERIGE_FARBE",
    L"PAIR_ACCORDION", L"ANDERE_FARBFAMILIE",
};
constexpr int FARBE_WORD_COUNT = int(sizeof(FARBE_WORDS) / sizeof(FARBE_WORDS[0]));

// The tooltip keys of the suit rules, by code; EXTRA has none.
const wchar_t* const FARBE_KEYS[] = {
    L"AF_KREUZ", L"AF_KARO", L"AF_PIK", L"AF_HERZ", L"", L"AF_ROT", L"AF_SCHWARZ",
    L"AF_ALLE_SELBE_FARBE", L"AF_ALLE_WECHSEL_FARBE", L"AF_ALLES", L"AF_NICHTS", L"AF_ROT_SCHWARZ",
    L"AF_FARBE_TOP", L"AF_FARBE_VORHERIGE_TOP", L"AF_PAIR_ACCORDION", L"AF_ANDERE_FARBFAMILIE",
};

// The thirteen card values as the written words name them.
const wchar_t* const CARD_VALUE_WORDS[] = {
    L"ASS", L"2", L"3", L"4", L"5", L"6", L"7", L"8", L"9", L"10", L"BUBE", L"DAME", L"KÖNIG",
};
constexpr int CARD_VALUE_COUNT = 13;

// The values 13 to 22 and 49 to 57, written and read alike.
const WordCode WERT_NAMED_WORDS[] = {
    {L"ZAHLEN", 13}, {L"FIGUREN", 14}, {L"STAPEL_PLUS", 15}, {L"STAPEL_MINUS", 16},
    {L"ALLES", 17}, {L"NICHTS", 18}, {L"VORHERIGE", 19}, {L"VORHERIGE_MINUS", 20},
    {L"VORHERIGE_PLUS", 21}, {L"PLUS_MINUS", 22}, {L"PAIR_14", 49},
    {L"PAIR_SAME_OR_CONSECUTIVE_WERT", 50}, {L"PAIR_CONSECUTIVE_WERT", 51},
    {L"PAIR_11_ABOVE_SAME_VALUE", 52}, {L"PAIR_10_ABOVE_SAME_VALUE", 53},
    {L"PLUS_THEN_MINUS", 54}, {L"MINUS_THEN_PLUS", 55}, {L"PLUS_MINUS_NOTHING_ON_KÖNIG", 56},
    {L"PAIR_ACCORDION", 57},
};

// The spelled-out number words read for the values 2 to 10.
const WordCode WERT_NUMBER_WORDS[] = {
    {L"ZWEI", 1}, {L"DREI", 2}, {L"VIER", 3}, {L"FUENF", 4}, {L"SECHS", 5},
    {L"SIEBEN", 6}, {L"ACHT", 7}, {L"NEUN", 8}, {L"ZEHN", 9},
};

// Tooltip keys of the values whose key is not "AW_" followed by their word.
const WordCode WERT_SPECIAL_KEYS[] = {
    {L"AW_STAPEL_GEORDNET_PLUS", 15}, {L"AW_STAPEL_GEORDNET_MINUS", 16},
    {L"AW_WERT_TOP", 19}, {L"AW_WERT_TOP_MINUS", 20}, {L"AW_WERT_TOP_PLUS", 21},
    {L"AW_WERT_TOP_PLUS_MINUS", 22}, {L"AW_WERT_TOP_PLUS_THEN_MINUS", 54},
    {L"AW_WERT_TOP_MINUS_THEN_PLUS", 55}, {L"AW_WERT_TOP_PLUS_MINUS_NOTHING_ON_KÖNIG", 56},
};

// Pile kinds: every word read, by code.
const WordCode STAPELTYP_READ_WORDS[] = {
    {L"VORRAT", 0}, {L"0", 0}, {L"STOCK", 0},
    {L"MUELL", 1}, {L"1", 1}, {L"WASTE", 1},
    {L"BASIS", 2}, {L"2", 2}, {L"FOUNDATION", 2},
    {L"TABLEAU", 3}, {L"3", 3},
    {L"FAECHER", 4}, {L"4", 4}, {L"FAN", 4},
    {L"ABLAGE", 5}, {L"5", 5}, {L"DISCARD", 5},
    {L"RESERVE", 6}, {L"6", 6},
    {L"WILDCARD", 7}, {L"7", 7},
    {L"JOKER", 8}, {L"8", 8},
    {L"WILDCARD_JOKER", 9}, {L"9", 9},
    {L"ZELLE", 10}, {L"10", 10}, {L"CELL", 10},
};

// Pile kinds: the word written, by code.
const wchar_t* const STAPELTYP_WRITTEN_WORDS[] = {
    L"VORRATS_STAPEL", L"MUELL_STAPEL", L"BASIS_STAPEL", L"TABLEAU_STAPEL", L"FAECHER_STAPEL",
    L"ABLAGE_STAPEL", L"RESERVE_STAPEL", L"WILDCARD_STAPEL", L"JOKER_STAPEL",
    L"WILDCARD_JOKER_STAPEL", L"CELL_STAPEL",
};
constexpr int STAPELTYP_COUNT = 11;

const WordCode MISCHEN_MODE_WORDS[] = {
    {L"VERDECKT", 1}, {L"VERSTECKT", 1}, {L"SICHTBAR", 2}, {L"NICHT_VERSCHIEBBAR", 4},
    {L"VERSCHIEBBAR", 8}, {L"NICHT_ACCEPTED", 16}, {L"ACCEPTED", 32},
};

const WordCode CLICK_ON_LEER_WORDS[] = {
    {L"HOLEN_VERKN_VERDECKT", 1}, {L"HOLEN_VERKN_SICHTBAR", 2}, {L"HOLEN_VERKN_ALLE", 3},
    {L"STAPEL_VERDECKEN", 4}, {L"STAPEL_SICHTBAR", 8}, {L"STAPEL_MISCHEN", 16},
    {L"HOLEN_xMULT", 32}, {L"DO_KOVA", 64},
};

const WordCode CLICK_ON_VERDECKT_WORDS[] = {
    {L"AUFDECKEN", 1}, {L"MOVE_VERKN_STAPEL", 2}, {L"VERKN_VERDECKEN", 4}, {L"xMULT", 8},
    {L"RESET_MULTIPLIER", 16}, {L"MAKE_AUTOTIP", 32},
};

// The code of the first entry whose word equals `word`, or `fallback`.
template <size_t N>
int findCode(const WordCode (&table)[N], const std::wstring& word, int fallback)
{
    for (const WordCode& entry : table)
        if (word == entry.word)
            return entry.code;
    return fallback;
}

// The OR of the bits of every word of a blank-separated value that the table holds.
template <size_t N>
int bitsFromWords(const WordCode (&table)[N], const std::wstring& words)
{
    int bits = 0;
    for (const std::wstring& piece : Lanthorn::splitWords(words))
        for (const WordCode& entry : table)
            if (piece == entry.word)
                bits |= entry.code;
    return bits;
}

// The card value (0 to 12) a value word names, or -1.
int cardValueOfWord(const std::wstring& word)
{
    for (int i = 0; i < CARD_VALUE_COUNT; ++i)
        if (word == CARD_VALUE_WORDS[i])
            return i;
    return -1;
}

RuleTextLookup& ruleTextLookup()
{
    static RuleTextLookup lookup;
    return lookup;
}

std::wstring lookUpText(const std::wstring& key)
{
    if (key.empty() || !ruleTextLookup())
        return std::wstring();
    return ruleTextLookup()(key);
}

} // namespace

// [SECTION] Words and codes

Farbe farbeFromString(const std::wstring& word)
{
    for (int i = 0; i < FARBE_WORD_COUNT; ++i)
        if (word == FARBE_WORDS[i])
            return i;
    return FARBE_NICHTS;
}

std::wstring farbeToString(const Farbe& farbe)
{
    if (farbe < 0 || farbe >= FARBE_WORD_COUNT)
        return L"NICHTS";
    return FARBE_WORDS[farbe];
}

Wert wertFromString(const std::wstring& word)
{
    const int value = cardValueOfWord(word);
    if (value >= 0)
        return value;
    const int number = findCode(WERT_NUMBER_WORDS, word, -1);
    if (number >= 0)
        return number;
    // "k" or "g" followed by a card value word: at most or at least that value.
    if (word.size() > 1 && (word[0] == L'k' || word[0] == L'g')) {
        const int limited = cardValueOfWord(word.substr(1));
        if (limited >= 0)
            return (word[0] == L'k' ? WERT_K_FIRST : WERT_G_FIRST) + limited;
    }
    return findCode(WERT_NAMED_WORDS, word, WERT_NICHTS);
}

std::wstring wertToString(const Wert& wert)
{
    if (wert >= 0 && wert < CARD_VALUE_COUNT)
        return CARD_VALUE_WORDS[wert];
    if (wert >= WERT_K_FIRST && wert < WERT_K_FIRST + CARD_VALUE_COUNT)
        return std::wstring(L"k") + CARD_VALUE_WORDS[wert - WERT_K_FIRST];
    if (wert >= WERT_G_FIRST && wert < WERT_G_FIRST + CARD_VALUE_COUNT)
        return std::wstring(L"g") + CARD_VALUE_WORDS[wert - WERT_G_FIRST];
    for (const WordCode& entry : WERT_NAMED_WORDS)
        if (entry.code == wert)
            return entry.word;
    return L"NICHTS";
}

StapelTyp stapelTypFromString(const std::wstring& word)
{
    return findCode(STAPELTYP_READ_WORDS, word, STAPELTYP_BASIS);
}

std::wstring stapelTypToString(const StapelTyp& typ)
{
    if (typ < 0 || typ >= STAPELTYP_COUNT)
        return std::wstring();
    return STAPELTYP_WRITTEN_WORDS[typ];
}

int mischenModeFromString(const std::wstring& words)
{
    int bits = 0;
    for (const std::wstring& piece : Lanthorn::splitWords(words)) {
        if (piece == L"NONE")
            return 0;
        bits |= findCode(MISCHEN_MODE_WORDS, piece, 0);
    }
    return bits;
}

int clickOnLeerFromString(const std::wstring& words)
{
    return bitsFromWords(CLICK_ON_LEER_WORDS, words);
}

int clickOnVerdecktFromString(const std::wstring& words)
{
    return bitsFromWords(CLICK_ON_VERDECKT_WORDS, words);
}

Wert wrapWertFromString(const std::wstring& word)
{
    const int value = cardValueOfWord(word);
    return value >= 0 ? value : WERT_WRAP_NONE;
}

// [SECTION] Player texts

std::wstring farbeTextKey(const Farbe& farbe)
{
    if (farbe < 0 || farbe >= FARBE_WORD_COUNT)
        return std::wstring();
    return FARBE_KEYS[farbe];
}

std::wstring wertTextKey(const Wert& wert)
{
    if (wert < 0 || wert > WERT_PAIR_ACCORDION)
        return std::wstring();
    for (const WordCode& entry : WERT_SPECIAL_KEYS)
        if (entry.code == wert)
            return entry.word;
    return L"AW_" + wertToString(wert);
}

std::wstring farbeToText(const Farbe& farbe)
{
    return lookUpText(farbeTextKey(farbe));
}

std::wstring wertToText(const Wert& wert)
{
    return lookUpText(wertTextKey(wert));
}

void setRuleTextLookup(RuleTextLookup lookup)
{
    ruleTextLookup() = std::move(lookup);
}

// [SECTION] Value ranges

void WrapRange::setWrapMode(const std::wstring& words)
{
    const std::vector<std::wstring> pieces = Lanthorn::splitWords(words);
    if (pieces.empty())
        return;
    low = wrapWertFromString(pieces[0]);
    high = low;
    if (pieces.size() > 1)
        high = wrapWertFromString(pieces[1]);
}

bool WrapRange::isWrapping() const
{
    return wrap && low != WERT_WRAP_NONE && high != WERT_WRAP_NONE;
}

bool upDownPhase(const WrapRange& range, int below, long long& phase)
{
    const long long length = static_cast<long long>(range.high) - range.low + 1;
    if (length <= 0)
        return false;
    const long long steps = static_cast<long long>(below) + 1;
    phase = steps >= 0 ? steps / length : -((-steps + length - 1) / length);
    return true;
}

// [SECTION] Resolving suit rules

int resolveFarbeRule(const Farbe& rule, const Farbe& reference, const bool& pairs, Farbe out[3])
{
    const bool referenceEven = reference % 2 == 0;
    switch (rule) {
    case FARBE_PAIR_ACCORDION:
        out[0] = pairs ? FARBE_ALLES : rule;
        return 1;
    case FARBE_ALLE_SELBE:
    case FARBE_VORHERIGE:
        out[0] = reference;
        return 1;
    case FARBE_ALLE_WECHSEL:
    case FARBE_ROT_SCHWARZ:
        out[0] = referenceEven ? FARBE_ROT : FARBE_SCHWARZ;
        return 1;
    case FARBE_VORHERIGE_FARBE:
        out[0] = referenceEven ? FARBE_SCHWARZ : FARBE_ROT;
        return 1;
    case FARBE_ANDERE_FARBFAMILIE: {
        // The three other plain suits, in the order the tooltips list them.
        static const Farbe OTHERS[4][3] = {{2, 3, 1}, {0, 2, 3}, {0, 3, 1}, {0, 2, 1}};
        if (reference < FARBE_KREUZ || reference > FARBE_HERZ) {
            // A star card has no suit family; every suit is another one.
            out[0] = FARBE_ALLES;
            return 1;
        }
        for (int i = 0; i < 3; ++i)
            out[i] = OTHERS[reference][i];
        return 3;
    }
    default:
        // The plain suits, ROT, SCHWARZ, ALLES, NICHTS and unknown codes stand for themselves.
        out[0] = rule;
        return 1;
    }
}

// [SECTION] Resolving value rules

namespace {

// Writes up to three values to out and returns their count.
int writeValues(Wert out[3], std::initializer_list<Wert> values)
{
    int count = 0;
    for (Wert value : values)
        out[count++] = value;
    return count;
}

// The values a rule allows in a pair pile: the partner values of the reference.
int resolveWertRuleInPairs(const Wert& rule, const Wert& v, const WrapRange& range, Wert out[3])
{
    if (rule >= WERT_ASS && rule <= WERT_KOENIG)
        return writeValues(out, {v < rule ? rule - 1 - v : WERT_NICHTS});
    if (rule >= WERT_G_FIRST && rule < WERT_G_FIRST + CARD_VALUE_COUNT) {
        const int floor = rule - WERT_G_FIRST;
        return writeValues(out, {v < floor ? floor - 1 - v : 35 + floor});
    }
    switch (rule) {
    case WERT_PAIR_14:
        return writeValues(out, {v <= WERT_KOENIG ? WERT_KOENIG - v : WERT_NICHTS});
    case WERT_ALLES:
    case WERT_PAIR_ACCORDION:
        return writeValues(out, {WERT_ALLES});
    case WERT_VORHERIGE:
        return writeValues(out, {v});
    case WERT_PAIR_SAME_OR_CONSECUTIVE:
        if (v == range.high)
            return range.wrap ? writeValues(out, {v, v - 1, range.low}) : writeValues(out, {v, v - 1});
        if (v == range.low)
            return range.wrap ? writeValues(out, {v, v + 1, range.high}) : writeValues(out, {v, v + 1});
        return writeValues(out, {v - 1, v, v + 1});
    case WERT_PAIR_CONSECUTIVE:
        if (v == range.high)
            return range.wrap ? writeValues(out, {v - 1, range.low}) : writeValues(out, {v - 1});
        if (v == range.low)
            return range.wrap ? writeValues(out, {v + 1, range.high}) : writeValues(out, {v + 1});
        return writeValues(out, {v - 1, v + 1});
    case WERT_PAIR_11_ABOVE_SAME_VALUE:
        return writeValues(out, {v < 10 ? 9 - v : v});
    case WERT_PAIR_10_ABOVE_SAME_VALUE:
        return writeValues(out, {v < 9 ? 8 - v : v});
    default:
        return writeValues(out, {WERT_NICHTS});
    }
}

} // namespace

int resolveWertRule(const Wert& rule, const Wert& reference, const WrapRange& range, const bool& pairs,
                    Wert out[3], int below)
{
    const Wert v = reference;
    if (pairs)
        return resolveWertRuleInPairs(rule, v, range, out);

    if (rule >= WERT_ASS && rule <= WERT_NICHTS)
        return writeValues(out, {rule});
    const bool wrapping = range.isWrapping();
    switch (rule) {
    case WERT_VORHERIGE:
        return writeValues(out, {v});
    case WERT_VORHERIGE_MINUS:
        if (v == range.low)
            return writeValues(out, {wrapping ? range.high : WERT_NICHTS});
        return writeValues(out, {v - 1});
    case WERT_VORHERIGE_PLUS:
        if (v == range.high)
            return writeValues(out, {wrapping ? range.low : WERT_NICHTS});
        return writeValues(out, {v + 1});
    case WERT_PLUS_MINUS:
    case WERT_PLUS_MINUS_NOTHING_ON_KOENIG:
        if (rule == WERT_PLUS_MINUS_NOTHING_ON_KOENIG && v == WERT_KOENIG)
            return writeValues(out, {WERT_NICHTS});
        if (v == range.high)
            return wrapping ? writeValues(out, {v - 1, range.low}) : writeValues(out, {v - 1});
        if (v == range.low)
            return wrapping ? writeValues(out, {v + 1, range.high}) : writeValues(out, {v + 1});
        return writeValues(out, {v - 1, v + 1});
    case WERT_PLUS_THEN_MINUS:
    case WERT_MINUS_THEN_PLUS: {
        long long phase = 0;
        if (!upDownPhase(range, below, phase))
            return writeValues(out, {WERT_NICHTS});
        const bool firstLeg = phase % 2 == 0;
        // The first leg runs up for PLUS_THEN_MINUS and down for MINUS_THEN_PLUS.
        const bool rising = (rule == WERT_PLUS_THEN_MINUS) == firstLeg;
        if (firstLeg) {
            if (rising)
                return writeValues(out, {v == range.high ? v - 1 : v + 1});
            return writeValues(out, {v == range.low ? v + 1 : v - 1});
        }
        if (rising) {
            if (v == range.high)
                return writeValues(out, {wrapping ? v - 1 : WERT_NICHTS});
            return writeValues(out, {v + 1});
        }
        if (v == range.low)
            return writeValues(out, {wrapping ? v + 1 : WERT_NICHTS});
        return writeValues(out, {v - 1});
    }
    default:
        // The k and g limits, the pair rules and unknown codes set no limit here.
        return 0;
    }
}

} // namespace Solitaire
