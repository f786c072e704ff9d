#pragma once
// The rule vocabulary of the game files: suits and suit rules (Farbe), values and value rules
// (Wert), pile kinds (StapelTyp), the word lists of the shuffle selection and the two click
// actions, and a pile's value range (WrapRange).
//
// The pile loader turns words into codes here, the quick save and the data checker turn codes
// back into words, the tooltips turn codes into player texts, and the tooltips and the deal's
// layout wishes resolve a rule against a reference card into the concrete suits or values it
// allows. Every comparison is exact and case-sensitive on the whole word; a word that no table
// holds becomes the table's fallback code without a message.
//
// [SECTION] Codes
// [SECTION] Words and codes
// [SECTION] Player texts
// [SECTION] Value ranges
// [SECTION] Resolving rules

#include <functional>
#include <string>

namespace Solitaire {

// [SECTION] Codes

// A card's suit, and a suit rule. Even suit codes are black, odd ones red.
using Farbe = int;
// A card's value (0 = ASS to 12 = KÖNIG; the number of a value is its code + 1), and a value rule.
using Wert = int;
// The kind of a pile ("STAPELTYP").
using StapelTyp = int;

constexpr Farbe FARBE_KREUZ = 0;
constexpr Farbe FARBE_KARO = 1;
constexpr Farbe FARBE_PIK = 2;
constexpr Farbe FARBE_HERZ = 3;
constexpr Farbe FARBE_EXTRA = 4; // the star card
constexpr Farbe FARBE_ROT = 5;
constexpr Farbe FARBE_SCHWARZ = 6;
constexpr Farbe FARBE_ALLE_SELBE = 7;
constexpr Farbe FARBE_ALLE_WECHSEL = 8;
constexpr Farbe FARBE_ALLES = 9;
constexpr Farbe FARBE_NICHTS = 10; // also every unknown word
constexpr Farbe FARBE_ROT_SCHWARZ = 11;
constexpr Farbe FARBE_VORHERIGE = 12;
constexpr Farbe FARBE_VORHERIGE_FARBE = 13;
constexpr Farbe FARBE_PAIR_ACCORDION = 14;
constexpr Farbe FARBE_ANDERE_FARBFAMILIE = 15;

constexpr Wert WERT_ASS = 0;
constexpr Wert WERT_10 = 9;
constexpr Wert WERT_BUBE = 10;
constexpr Wert WERT_DAME = 11;
constexpr Wert WERT_KOENIG = 12;
constexpr Wert WERT_ZAHLEN = 13;
constexpr Wert WERT_FIGUREN = 14;
constexpr Wert WERT_STAPEL_PLUS = 15;
constexpr Wert WERT_STAPEL_MINUS = 16;
constexpr Wert WERT_ALLES = 17;
constexpr Wert WERT_NICHTS = 18; // also every unknown word
constexpr Wert WERT_VORHERIGE = 19;
constexpr Wert WERT_VORHERIGE_MINUS = 20;
constexpr Wert WERT_VORHERIGE_PLUS = 21;
constexpr Wert WERT_PLUS_MINUS = 22;
constexpr Wert WERT_K_FIRST = 23; // "kASS" ... "kKÖNIG": at most the value
constexpr Wert WERT_G_FIRST = 36; // "gASS" ... "gKÖNIG": at least the value
constexpr Wert WERT_PAIR_14 = 49;
constexpr Wert WERT_PAIR_SAME_OR_CONSECUTIVE = 50;
constexpr Wert WERT_PAIR_CONSECUTIVE = 51;
constexpr Wert WERT_PAIR_11_ABOVE_SAME_VALUE = 52;
constexpr Wert WERT_PAIR_10_ABOVE_SAME_VALUE = 53;
constexpr Wert WERT_PLUS_THEN_MINUS = 54;
constexpr Wert WERT_MINUS_THEN_PLUS = 55;
constexpr Wert WERT_PLUS_MINUS_NOTHING_ON_KOENIG = 56;
constexpr Wert WERT_PAIR_ACCORDION = 57;
// The value a "WRAP_MODE" word that names no value gives: no value.
constexpr Wert WERT_WRAP_NONE = 13;

constexpr StapelTyp STAPELTYP_VORRAT = 0;
constexpr StapelTyp STAPELTYP_MUELL = 1;
constexpr StapelTyp STAPELTYP_BASIS = 2; // also every unknown word
constexpr StapelTyp STAPELTYP_TABLEAU = 3;
constexpr StapelTyp STAPELTYP_FAECHER = 4;
constexpr StapelTyp STAPELTYP_ABLAGE = 5;
constexpr StapelTyp STAPELTYP_RESERVE = 6;
constexpr StapelTyp STAPELTYP_WILDCARD = 7;
constexpr StapelTyp STAPELTYP_JOKER = 8;
constexpr StapelTyp STAPELTYP_WILDCARD_JOKER = 9;
constexpr StapelTyp STAPELTYP_ZELLE = 10;

// True for the piles that hold wildcards or jokers: WILDCARD, JOKER and WILDCARD_JOKER.
constexpr bool isSpecialKind(const StapelTyp& typ)
{
    return typ == STAPELTYP_WILDCARD || typ == STAPELTYP_JOKER || typ == STAPELTYP_WILDCARD_JOKER;
}

// Bits of "MISCHEN_MODE": which cards of a pile a shuffle takes.
enum MischenMode : int {
    MISCHEN_VERDECKT = 1,           // face-down cards
    MISCHEN_SICHTBAR = 2,           // face-up cards
    MISCHEN_NICHT_VERSCHIEBBAR = 4, // cards that cannot be picked up
    MISCHEN_VERSCHIEBBAR = 8,       // cards that can be picked up
    MISCHEN_NICHT_ACCEPTED = 16,    // cards out of order under the pile's accept rules
    MISCHEN_ACCEPTED = 32           // cards in order under the pile's accept rules
};

// Bits of "CLICK_ON_LEER": what a click on an empty pile does.
enum ClickOnLeer : int {
    CLICK_LEER_HOLEN_VERKN_VERDECKT = 1,
    CLICK_LEER_HOLEN_VERKN_SICHTBAR = 2,
    CLICK_LEER_STAPEL_VERDECKEN = 4,
    CLICK_LEER_STAPEL_SICHTBAR = 8,
    CLICK_LEER_STAPEL_MISCHEN = 16,
    CLICK_LEER_HOLEN_XMULT = 32,
    CLICK_LEER_DO_KOVA = 64
};

// Bits of "CLICK_ON_VERDECKT": what a click on a face-down card does.
enum ClickOnVerdeckt : int {
    CLICK_VERDECKT_AUFDECKEN = 1,
    CLICK_VERDECKT_MOVE_VERKN_STAPEL = 2,
    CLICK_VERDECKT_VERKN_VERDECKEN = 4,
    CLICK_VERDECKT_XMULT = 8,
    CLICK_VERDECKT_RESET_MULTIPLIER = 16,
    CLICK_VERDECKT_MAKE_AUTOTIP = 32
};

// [SECTION] Words and codes

// The suit code of a word; any other word gives FARBE_NICHTS (10).
Farbe farbeFromString(const std::wstring& word);
// The word of a suit code; 10 and every code not listed give "NICHTS".
std::wstring farbeToString(const Farbe& farbe);
// The value code of a word ("2" and "ZWEI" alike); any other word gives WERT_NICHTS (18).
Wert wertFromString(const std::wstring& word);
// The word written for a value code (digits for 2 to 10); 18 and every code not listed give
// "NICHTS".
std::wstring wertToString(const Wert& wert);
// The pile kind of a word ("STOCK", "0" and "VORRAT" alike); any other word gives
// STAPELTYP_BASIS (2).
StapelTyp stapelTypFromString(const std::wstring& word);
// The word written for a pile kind, which is also its tooltip key ("VORRATS_STAPEL" ...);
// any other code gives the empty text.
std::wstring stapelTypToString(const StapelTyp& typ);
// The shuffle-selection bits of a blank-separated "MISCHEN_MODE" value; "NONE" clears the bits
// and ends the reading. Unknown words set no bit.
int mischenModeFromString(const std::wstring& words);
// The bits of a blank-separated "CLICK_ON_LEER" value. Unknown words set no bit.
int clickOnLeerFromString(const std::wstring& words);
// The bits of a blank-separated "CLICK_ON_VERDECKT" value. Unknown words set no bit.
int clickOnVerdecktFromString(const std::wstring& words);
// The value of a "WRAP_MODE" word ("ASS", "2" to "10", "BUBE", "DAME", "KÖNIG"): 0 to 12, or
// WERT_WRAP_NONE (13) for any other word.
Wert wrapWertFromString(const std::wstring& word);

// [SECTION] Player texts

// The language key of a suit rule's tooltip text ("AF_..."); empty for EXTRA and every code
// not listed.
std::wstring farbeTextKey(const Farbe& farbe);
// The language key of a value rule's tooltip text ("AW_..."); empty for codes outside 0 to 57.
std::wstring wertTextKey(const Wert& wert);
// The player text of a suit rule: the language text of its "AF_" key, empty for EXTRA, every
// code not listed and every missing key.
std::wstring farbeToText(const Farbe& farbe);
// The player text of a value rule: the language text of its "AW_" key, empty for codes
// outside 0 to 57 and every missing key.
std::wstring wertToText(const Wert& wert);

// Where farbeToText and wertToText find their texts: a function from a language key to its
// text, empty for a missing key. The game sets the language table's lookup here; tests may
// set a table of their own. Without one every text is empty.
using RuleTextLookup = std::function<std::wstring(const std::wstring& key)>;
void setRuleTextLookup(RuleTextLookup lookup);

// [SECTION] Value ranges

// A pile's value range for the sequence rules: the lowest and the highest value and whether
// the sequence wraps from the one to the other. WERT_WRAP_NONE (13) at either end means no
// value, and such a range never wraps.
struct WrapRange {
    Wert low = WERT_ASS;
    Wert high = WERT_KOENIG;
    bool wrap = false;

    // ASS to KÖNIG, wrapping when `wrap` ("WRAP_AROUND") is set.
    explicit WrapRange(const bool& wrap_ = false) : wrap(wrap_) {}

    // Reads a "WRAP_MODE" value: the first word sets low and high, a second one sets high;
    // further words are ignored and an empty value changes nothing.
    void setWrapMode(const std::wstring& words);

    // True when the flag is set and neither end is WERT_WRAP_NONE.
    bool isWrapping() const;
};

// The phase of the up-then-down rules: how many times the chain of `below` cards under the
// reference has run through the whole range. False when the range is empty (its high end
// below its low end).
bool upDownPhase(const WrapRange& range, int below, long long& phase);

// [SECTION] Resolving rules

// The suits a suit rule allows on top of a card of the reference suit: writes them to `out`
// from index 0 and returns how many (1, or 3 for ANDERE_FARBFAMILIE). `pairs` is the pile's
// "PAIRS" flag. ANDERE_FARBFAMILIE against a reference that is no plain suit (a star card)
// allows every suit: one entry, ALLES.
int resolveFarbeRule(const Farbe& rule, const Farbe& reference, const bool& pairs, Farbe out[3]);

// The values a value rule allows on top of (or, in a pair pile, paired with) a card of the
// reference value: writes them to `out` from index 0 and returns how many (0 to 3; 0 when the
// rule sets no limit here, `out` then untouched). `range` is the pile's value range, `below`
// the number of cards under the reference card in its chain. A range whose high end lies
// below its low end allows nothing for the rules that run up and down it.
int resolveWertRule(const Wert& rule, const Wert& reference, const WrapRange& range, const bool& pairs,
                    Wert out[3], int below);

} // namespace Solitaire
