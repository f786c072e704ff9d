// The rule vocabulary: words read and written in both directions, the fallbacks for unknown
// and malformed words, the word lists, value ranges, text keys and the two rule resolvers.

#include "game/table/RuleWords.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <string>
#include <vector>

using namespace Solitaire;

namespace {

// [SECTION] Words and codes

struct WertWord {
    // The word as a rule file would spell it. Several words may share one code, so reading is
    // many-to-one.
    const wchar_t* word;
    Wert code;
    const wchar_t* written; // what the code writes back
};

TEST(RuleWordsTest, ValueWordsReadAndWriteBack)
{
    const WertWord cases[] = {
        {L"ASS", 0, L"ASS"},
        {L"2", 1, L"2"},
        {L"ZWEI", 1, L"2"}, // spelled-out numbers are read, digits written
        {L"FUENF", 4, L"5"},
        {L"NEUN", 8, L"9"},
        {L"10", 9, L"10"},
        {L"ZEHN", 9, L"10"},
        {L"BUBE", 10, L"BUBE"},
        {L"K\u00D6NIG", 12, L"K\u00D6NIG"},
        {L"ZAHLEN", 13, L"ZAHLEN"},
        {L"STAPEL_MINUS", 16, L"STAPEL_MINUS"},
        {L"NICHTS", 18, L"NICHTS"},
        {L"PLUS_MINUS", 22, L"PLUS_MINUS"},
        {L"kASS", 23, L"kASS"},
        {L"k10", 32, L"k10"},
        {L"kK\u00D6NIG", 35, L"kK\u00D6NIG"},
        {L"gASS", 36, L"gASS"},
        {L"g2", 37, L"g2"},
        {L"gK\u00D6NIG", 48, L"gK\u00D6NIG"},
        {L"PAIR_14", 49, L"PAIR_14"},
        {L"PAIR_10_ABOVE_SAME_VALUE", 53, L"PAIR_10_ABOVE_SAME_VALUE"},
        {L"MINUS_THEN_PLUS", 55, L"MINUS_THEN_PLUS"},
        {L"PLUS_MINUS_NOTHING_ON_K\u00D6NIG", 56, L"PLUS_MINUS_NOTHING_ON_K\u00D6NIG"},
        {L"PAIR_ACCORDION", 57, L"PAIR_ACCORDION"},
    };
    for (const WertWord& c : cases) {
        // The message holds only the length of the word. Together with the expected code that the
        // check prints, it still identifies the row: ZWEI and ZEHN both show 4, but expect 1 and
        // 9.
        EXPECT_EQ(wertFromString(c.word), c.code) << std::wstring(c.word).size();
        EXPECT_EQ(wertToString(c.code), c.written) << c.code;
    }
}

// The trip starts from the code because the other direction does not hold for every word: ZWEI
// reads as 1, and 1 is written as 2.
TEST(RuleWordsTest, EveryCodeSurvivesTheRoundTrip)
{
    // A slip in any table (a missing or doubled word) shows here.
    for (Wert code = 0; code <= 57; ++code)
        EXPECT_EQ(wertFromString(wertToString(code)), code) << code;
    // The range includes 10, whose word is NICHTS, so this also ties the fallback word to the
    // fallback code. It has to stop at 15, since 16 is written as NICHTS too and would come back
    // as 10.
    for (Farbe code = 0; code <= 15; ++code)
        EXPECT_EQ(farbeFromString(farbeToString(code)), code) << code;
}

// The fallback has to be the code for nothing, not zero: zero is ASS among the values and KREUZ
// among the suits, so a misspelt rule would turn into a real one.
TEST(RuleWordsTest, UnknownAndMalformedWordsFallBack)
{
    // Digit words run from 2 to 10 only. 1 and 11 are refused because the ace and the picture
    // cards have words of their own, and a bare k or g without a value is no limit.
    const wchar_t* badValues[] = {
        L"KOENIG",  // the letter must be U+00D6
        L"KONIG",
        L"K\u00F6NIG", // lower-case o umlaut
        L"ass",     // comparisons are case-sensitive
        L" ASS",    // and on the whole word
        L"ASS ",
        L"",
        L"k",
        L"g",
        L"kk2",
        L"K2",
        L"kZWEI",   // the limits take digits only
        L"g11",
        L"11",
        L"1",
        L"-1",
        L"NONE",
    };
    for (const wchar_t* word : badValues)
        EXPECT_EQ(wertFromString(word), WERT_NICHTS) << std::wstring(word).size();

    // ROT_SCHWARZ is refused although the text key for the same suit rule is spelled with an
    // underscore; the rule word needs the slash and no blank around it.
    const wchar_t* badSuits[] = {L"kreuz", L"", L"ROT/ SCHWARZ", L"ROT_SCHWARZ", L"KREUZ ", L"0"};
    for (const wchar_t* word : badSuits)
        EXPECT_EQ(farbeFromString(word), FARBE_NICHTS) << std::wstring(word).size();

    // The values next to the valid range, -1 and 58, catch a bound that is off by one. The two
    // extremes catch a check that does arithmetic on the code before comparing it.
    for (Wert code : {-1, 58, 1000, INT_MIN, INT_MAX})
        EXPECT_EQ(wertToString(code), L"NICHTS") << code;
    for (Farbe code : {-1, 16, INT_MIN, INT_MAX})
        EXPECT_EQ(farbeToString(code), L"NICHTS") << code;
}

TEST(RuleWordsTest, SuitWordsReadAndWriteBack)
{
    EXPECT_EQ(farbeFromString(L"KREUZ"), 0);
    EXPECT_EQ(farbeFromString(L"HERZ"), 3);
    EXPECT_EQ(farbeFromString(L"EXTRA"), 4);
    EXPECT_EQ(farbeFromString(L"ROT/SCHWARZ"), 11);
    EXPECT_EQ(farbeFromString(L"ANDERE_FARBFAMILIE"), 15);
    EXPECT_EQ(farbeToString(11), L"ROT/SCHWARZ");
    // Code 10 owns the word NICHTS, so this is a regular entry and not the fallback for codes out
    // of range.
    EXPECT_EQ(farbeToString(10), L"NICHTS");
}

TEST(RuleWordsTest, PileKindsReadEveryAliasAndFallBackToBasis)
{
    // The map visits its words in sorted order, not in the order written here, and silently keeps
    // only the first of two equal words, so a repeated word would leave its second row untested.
    const std::map<std::wstring, StapelTyp> cases = {
        {L"STOCK", 0}, {L"0", 0}, {L"VORRAT", 0},
        {L"WASTE", 1}, {L"MUELL", 1},
        {L"FOUNDATION", 2}, {L"BASIS", 2},
        {L"TABLEAU", 3}, {L"3", 3},
        {L"FAN", 4}, {L"DISCARD", 5}, {L"RESERVE", 6}, {L"7", 7}, {L"JOKER", 8},
        {L"WILDCARD_JOKER", 9}, {L"CELL", 10}, {L"ZELLE", 10}, {L"10", 10},
        // Unknown words, lower case and near misses give the goal-pile kind.
        {L"stock", 2}, {L"Tableau", 2}, {L"", 2}, {L"11", 2}, {L"-1", 2}, {L"CELLS", 2},
        {L"VORRATS_STAPEL", 2},
    };
    for (const auto& [word, typ] : cases)
        EXPECT_EQ(stapelTypFromString(word), typ) << word.size();

    // Written names are a separate vocabulary and do not read back: 0 is written as
    // VORRATS_STAPEL, which the reader above does not know and turns into 2. That is why pile
    // kinds have no round-trip test.
    EXPECT_EQ(stapelTypToString(0), L"VORRATS_STAPEL");
    EXPECT_EQ(stapelTypToString(3), L"TABLEAU_STAPEL");
    EXPECT_EQ(stapelTypToString(10), L"CELL_STAPEL");
    // Valid kinds run from 0 to 10. Outside them the writer gives an empty string, whereas the
    // reader falls back to a real kind.
    for (StapelTyp code : {-1, 11, INT_MAX})
        EXPECT_EQ(stapelTypToString(code), L"") << code;
}

// [SECTION] Word lists

struct WordListCase {
    // A pointer to the reader lets one table drive all three list readers, which must therefore
    // keep the same signature.
    int (*read)(const std::wstring&);
    const wchar_t* text;
    // The bits of the known words joined by OR: SICHTBAR is 2 and VERSCHIEBBAR is 8, so the two
    // together give 10. Because it is OR and not a sum, a word given twice still counts once.
    int bits;
    const char* why;
};

TEST(RuleWordsTest, WordListsOrTheirBits)
{
    // NONE behaves differently per reader. In the shuffle mode it clears what was read before it
    // and stops; in the click list it is skipped and the next word still counts, so the readers
    // cannot simply share that branch. The two click tables reach every bit between their rows: 19
    // and 108 join to 127, 41 and 22 to 63.
    const WordListCase cases[] = {
        {mischenModeFromString, L"SICHTBAR VERSCHIEBBAR", 10, "two words"},
        {mischenModeFromString, L"SICHTBAR NONE VERDECKT", 0, "NONE clears and ends the reading"},
        {mischenModeFromString, L"NONE", 0, "NONE alone"},
        {mischenModeFromString, L"VERSTECKT", 1, "the second word for face-down cards"},
        {mischenModeFromString, L"  VERDECKT   SICHTBAR ", 3, "runs of blanks are one separator"},
        {mischenModeFromString, L"ACCEPTED NICHT_ACCEPTED NICHT_VERSCHIEBBAR", 52, "the filter pairs"},
        {mischenModeFromString, L"SICHTBAR UNBEKANNT", 2, "an unknown word sets nothing"},
        {mischenModeFromString, L"sichtbar", 0, "case-sensitive"},
        {mischenModeFromString, L"", 0, "empty value"},
        {clickOnLeerFromString, L"HOLEN_VERKN_ALLE STAPEL_MISCHEN", 19, "3 and 16"},
        {clickOnLeerFromString, L"HOLEN_xMULT DO_KOVA STAPEL_VERDECKEN STAPEL_SICHTBAR", 108, "the rest"},
        {clickOnLeerFromString, L"HOLEN_XMULT", 0, "the x is lower case"},
        {clickOnLeerFromString, L"NONE HOLEN_VERKN_VERDECKT", 1, "NONE means nothing here"},
        {clickOnVerdecktFromString, L"AUFDECKEN xMULT MAKE_AUTOTIP", 41, "three words"},
        {clickOnVerdecktFromString, L"MOVE_VERKN_STAPEL VERKN_VERDECKEN RESET_MULTIPLIER", 22, "the rest"},
        {clickOnVerdecktFromString, L"AUFDECKEN\txMULT", 0, "a tab is no separator"},
        {clickOnVerdecktFromString, L"AUFDECKEN AUFDECKEN", 1, "a repeated word"},
    };
    for (const WordListCase& c : cases)
        EXPECT_EQ(c.read(c.text), c.bits) << c.why;
}

// [SECTION] Value ranges

TEST(RuleWordsTest, WrapModeSetsTheRange)
{
    struct Case {
        const wchar_t* wrapMode;
        Wert low;
        Wert high;
        // Wrapping needs the flag and a real value at both ends, so a bad word at either end
        // switches it off.
        bool wrapping; // with WRAP_AROUND set
    };
    const Case cases[] = {
        {L"K\u00D6NIG", 12, 12, true},       // one word sets both ends
        {L"ASS UNBEKANNT", 0, 13, false},   // a word that names no value never wraps
        {L"UNBEKANNT ASS", 13, 0, false},
        {L"2 10", 1, 9, true},
        {L"ZWEI", 13, 13, false},           // only digits are value words here
        {L"ASS K\u00D6NIG DAME", 0, 12, true}, // a third word is ignored
        {L"", 0, 12, true},                 // nothing given: ASS to KÖNIG stays
        {L"   ", 0, 12, true},
    };
    for (const Case& c : cases) {
        // Each row needs a fresh range: an empty mode leaves the ends as they are, so a reused
        // object would carry over the ends of the row before.
        WrapRange range(true);
        range.setWrapMode(c.wrapMode);
        EXPECT_EQ(range.low, c.low) << std::wstring(c.wrapMode).size();
        EXPECT_EQ(range.high, c.high);
        EXPECT_EQ(range.isWrapping(), c.wrapping);
    }
    // Without the flag the default range from ASS to KÖNIG does not wrap, although both ends are
    // real values.
    WrapRange plain(false);
    EXPECT_EQ(plain.low, WERT_ASS);
    EXPECT_EQ(plain.high, WERT_KOENIG);
    EXPECT_FALSE(plain.isWrapping());
    EXPECT_EQ(wrapWertFromString(L"10"), 9);
    // The range reader is stricter than wertFromString, which reads ZEHN as 9.
    EXPECT_EQ(wrapWertFromString(L"ZEHN"), 13);
}

// [SECTION] Player texts

TEST(RuleWordsTest, TextKeysFollowTheCodes)
{
    EXPECT_EQ(farbeTextKey(0), L"AF_KREUZ");
    EXPECT_EQ(farbeTextKey(4), L""); // the star card has no text
    EXPECT_EQ(farbeTextKey(7), L"AF_ALLE_SELBE_FARBE");
    EXPECT_EQ(farbeTextKey(11), L"AF_ROT_SCHWARZ");
    EXPECT_EQ(farbeTextKey(13), L"AF_FARBE_VORHERIGE_TOP");
    EXPECT_EQ(farbeTextKey(16), L"");
    EXPECT_EQ(farbeTextKey(-1), L"");

    EXPECT_EQ(wertTextKey(0), L"AW_ASS");
    EXPECT_EQ(wertTextKey(9), L"AW_10");
    EXPECT_EQ(wertTextKey(12), L"AW_K\u00D6NIG");
    EXPECT_EQ(wertTextKey(15), L"AW_STAPEL_GEORDNET_PLUS");
    EXPECT_EQ(wertTextKey(19), L"AW_WERT_TOP");
    EXPECT_EQ(wertTextKey(23), L"AW_kASS");
    EXPECT_EQ(wertTextKey(48), L"AW_gK\u00D6NIG");
    EXPECT_EQ(wertTextKey(50), L"AW_PAIR_SAME_OR_CONSECUTIVE_WERT");
    // A key is not always the rule word with AW_ in front: the word for 56 has no WERT_TOP part.
    // Keys therefore have to be checked on their own, not derived from the words.
    EXPECT_EQ(wertTextKey(56), L"AW_WERT_TOP_PLUS_MINUS_NOTHING_ON_K\u00D6NIG");
    EXPECT_EQ(wertTextKey(57), L"AW_PAIR_ACCORDION");
    EXPECT_EQ(wertTextKey(58), L"");
    EXPECT_EQ(wertTextKey(-1), L"");
}

TEST(RuleWordsTest, TextsComeFromTheLookupAndAreEmptyWhenMissing)
{
    // This has to come before the lookup is set, and it relies on no earlier test in the same
    // process having left one behind.
    EXPECT_EQ(farbeToText(0), L""); // no lookup set

    const std::map<std::wstring, std::wstring> texts = {{L"AF_HERZ", L"Hearts"}, {L"AW_kDAME", L"at most a queen"}};
    // The lookup outlives this call and holds `texts` by reference, so it must be removed before
    // the map goes out of scope.
    setRuleTextLookup([&texts](const std::wstring& key) {
        auto it = texts.find(key);
        return it == texts.end() ? std::wstring() : it->second;
    });
    EXPECT_EQ(farbeToText(3), L"Hearts");
    // 34 is 23 + 11, the k limit for DAME, so the key asked for is AW_kDAME.
    EXPECT_EQ(wertToText(34), L"at most a queen");
    EXPECT_EQ(farbeToText(0), L"");   // key missing from the table
    EXPECT_EQ(farbeToText(4), L"");   // no key at all
    EXPECT_EQ(wertToText(100), L"");
    // Clearing the lookup drops the reference to the local map and gives later tests the empty
    // state they start from. The check after it shows that a text found before is not remembered.
    setRuleTextLookup(nullptr);
    EXPECT_EQ(farbeToText(3), L"");
}

// [SECTION] Resolving rules

struct FarbeResolveCase {
    Farbe rule;
    Farbe reference;
    // Whether the pile pairs cards. Rule 14 depends on it: it allows any suit on a pair pile and
    // comes back unchanged otherwise.
    bool pairs;
    // Compared as a list, so the order in which the resolver writes the suits matters as well as
    // the set.
    std::vector<Farbe> allowed;
};

TEST(RuleWordsTest, SuitRulesResolveAgainstTheReference)
{
    // A rule is turned into concrete suits or a colour. Rules 8 and 11 give the opposite colour of
    // the reference, 13 its own colour, 7 and 12 its own suit. A plain suit ignores the reference,
    // and an unknown code such as 20 is handed back as it is.
    const FarbeResolveCase cases[] = {
        {15, FARBE_HERZ, false, {FARBE_KREUZ, FARBE_PIK, FARBE_KARO}},
        {15, FARBE_KREUZ, false, {FARBE_PIK, FARBE_HERZ, FARBE_KARO}},
        {15, FARBE_KARO, false, {FARBE_KREUZ, FARBE_PIK, FARBE_HERZ}},
        {15, FARBE_PIK, false, {FARBE_KREUZ, FARBE_HERZ, FARBE_KARO}},
        {15, FARBE_EXTRA, false, {FARBE_ALLES}}, // a star card has no family: any suit
        {15, -1, true, {FARBE_ALLES}},
        {8, FARBE_KREUZ, false, {FARBE_ROT}},
        {8, FARBE_KARO, false, {FARBE_SCHWARZ}},
        {11, FARBE_PIK, false, {FARBE_ROT}},
        {13, FARBE_KARO, false, {FARBE_ROT}},
        {13, FARBE_PIK, false, {FARBE_SCHWARZ}},
        {7, FARBE_HERZ, false, {FARBE_HERZ}},
        {12, FARBE_KARO, true, {FARBE_KARO}},
        {14, FARBE_KARO, true, {FARBE_ALLES}},
        {14, FARBE_KARO, false, {14}},
        {9, FARBE_KARO, false, {FARBE_ALLES}},
        {10, FARBE_KARO, false, {FARBE_NICHTS}},
        {FARBE_PIK, FARBE_HERZ, false, {FARBE_PIK}},
        {20, FARBE_HERZ, false, {20}},
    };
    for (const FarbeResolveCase& c : cases) {
        // Three is the most a rule can yield. The filler is no valid code, so a count larger than
        // the number of entries written shows up as -99 in the comparison.
        Farbe out[3] = {-99, -99, -99};
        const int count = resolveFarbeRule(c.rule, c.reference, c.pairs, out);
        EXPECT_EQ(std::vector<Farbe>(out, out + count), c.allowed) << "rule " << c.rule << " on " << c.reference;
    }
}

struct WertResolveCase {
    Wert rule;
    Wert reference;
    // Gives the floor and the top for neighbours and for the turning rules, and says whether
    // stepping past one end continues at the other.
    WrapRange range;
    bool pairs;
    // The chain depth, which only the turning rules 54 and 55 need. The reference alone cannot
    // tell which leg the chain is on: under rule 54 a depth of 0 on value 5 gives 6, while a depth
    // of 12 on value 11 gives 10.
    int below;
    std::vector<Wert> allowed;
    const char* why;
};

// Sets the ends directly instead of through a wrap mode, so that a case can also use ranges with
// low above high.
WrapRange range(bool wrap, Wert low = WERT_ASS, Wert high = WERT_KOENIG)
{
    WrapRange r(wrap);
    r.low = low;
    r.high = high;
    return r;
}

TEST(RuleWordsTest, ValueRulesResolveAgainstTheReference)
{
    // Sums count cards from 1 but codes from 0, so the partner's code is the sum less 2 less the
    // reference: for 13 on code 4 that is 13 - 2 - 4 = 7. A negative result means no partner,
    // given as 18. For rule 54 a negative depth must round down: rounding toward zero would put -5
    // in the same phase as 0 and give 6 instead of 4.
    const WertResolveCase cases[] = {
        // Pair piles: the partner values.
        {WERT_KOENIG, 4, range(false), true, 0, {7}, "5 + 8 = 13"},
        {WERT_KOENIG, 12, range(false), true, 0, {18}, "nothing pairs a KOENIG to 13"},
        {WERT_PAIR_14, 0, range(false), true, 0, {12}, "ASS + KOENIG = 14"},
        {WERT_PAIR_14, 13, range(false), true, 0, {18}, "no value above KOENIG"},
        {48, 4, range(false), true, 0, {7}, "gKOENIG below the floor sums to 13"},
        {48, 12, range(false), true, 0, {47}, "gKOENIG at the floor"},
        {WERT_ALLES, 3, range(false), true, 0, {17}, "everything pairs"},
        {WERT_PAIR_ACCORDION, 3, range(false), true, 0, {17}, "accordion pairs everything here"},
        {WERT_VORHERIGE, 5, range(false), true, 0, {5}, "equal values"},
        {50, 12, range(true), true, 0, {12, 11, 0}, "wrapping at the top"},
        {50, 0, range(true), true, 0, {0, 1, 12}, "wrapping at the bottom"},
        {50, 5, range(true), true, 0, {4, 5, 6}, "in the middle"},
        {50, 12, range(false), true, 0, {12, 11}, "no wrap at the top"},
        {51, 12, range(true), true, 0, {11, 0}, "neighbours, wrapping"},
        {51, 0, range(false), true, 0, {1}, "neighbours at the bottom"},
        {51, 6, range(false), true, 0, {5, 7}, "neighbours in the middle"},
        {52, 3, range(false), true, 0, {6}, "4 + 7 = 11"},
        {52, 10, range(false), true, 0, {10}, "face cards pair with their equal"},
        {53, 3, range(false), true, 0, {5}, "4 + 6 = 10"},
        {53, 9, range(false), true, 0, {9}, "from 10 on equal values"},
        {WERT_ZAHLEN, 3, range(false), true, 0, {18}, "pairs nothing"},
        {30, 3, range(false), true, 0, {18}, "k codes pair nothing"},

        // Stacking piles.
        {5, 2, range(false), false, 0, {5}, "an exact value"},
        {WERT_NICHTS, 2, range(false), false, 0, {18}, "nothing"},
        {WERT_VORHERIGE, 7, range(false), false, 0, {7}, "same value"},
        {WERT_VORHERIGE_MINUS, 5, range(false), false, 0, {4}, "one less"},
        {WERT_VORHERIGE_MINUS, 0, range(false), false, 0, {18}, "nothing below ASS"},
        {WERT_VORHERIGE_MINUS, 0, range(true), false, 0, {12}, "wraps to KOENIG"},
        {WERT_VORHERIGE_PLUS, 12, range(true), false, 0, {0}, "wraps to ASS"},
        {WERT_VORHERIGE_PLUS, 12, range(false), false, 0, {18}, "nothing above KOENIG"},
        {WERT_VORHERIGE_PLUS, 13, range(true, 0, 13), false, 0, {18}, "a range without a value never wraps"},
        {WERT_PLUS_MINUS, 12, range(true), false, 0, {11, 0}, "both ways, wrapping at the top"},
        {WERT_PLUS_MINUS, 0, range(true), false, 0, {1, 12}, "both ways, wrapping at the bottom"},
        {WERT_PLUS_MINUS, 12, range(false), false, 0, {11}, "only down from the top"},
        {WERT_PLUS_MINUS, 6, range(false), false, 0, {5, 7}, "both ways"},
        {56, 12, range(true), false, 0, {18}, "nothing on a KOENIG"},
        {56, 6, range(true), false, 0, {5, 7}, "otherwise both ways"},
        {54, 11, range(false), false, 12, {10}, "13 cards: the falling leg"},
        {54, 5, range(false), false, 0, {6}, "the rising leg"},
        {54, 12, range(false), false, 0, {11}, "turning at the top"},
        {54, 0, range(false), false, 12, {18}, "the end of the falling leg"},
        {54, 0, range(true), false, 12, {1}, "wrapping at the end of the falling leg"},
        {55, 5, range(false), false, 0, {4}, "the falling leg"},
        {55, 0, range(false), false, 0, {1}, "turning at the bottom"},
        {55, 12, range(false), false, 12, {18}, "the end of the rising leg"},
        {55, 12, range(true), false, 12, {11}, "wrapping at the end of the rising leg"},
        {54, 5, range(false, 1, 0), false, 3, {18}, "a reversed range allows nothing"},
        {55, 5, range(false, 13, 0), false, 3, {18}, "so does one from no value down to ASS"},
        {54, 5, range(false), false, INT_MAX, {4}, "a huge chain depth"},
        {54, 5, range(false), false, -5, {4}, "a negative chain depth rounds its phase down"},
    };
    for (const WertResolveCase& c : cases) {
        Wert out[3] = {-99, -99, -99};
        const int count = resolveWertRule(c.rule, c.reference, c.range, c.pairs, out, c.below);
        // The count becomes the end of an iterator range, so it is asserted before use; a value
        // outside 0 to 3 would read beyond the array. A failed assert leaves the whole test, so
        // later rows do not run.
        ASSERT_GE(count, 0) << c.why;
        ASSERT_LE(count, 3) << c.why;
        EXPECT_EQ(std::vector<Wert>(out, out + count), c.allowed) << c.why;
    }
}

// A count of 0 differs from a single entry of 18: the first says the rule sets no values, the
// second that no card fits. Codes 48, 49, 53 and 57 do resolve when the pile pairs cards, so the
// pair flag decides here.
TEST(RuleWordsTest, RulesWithoutALimitResolveToNothing)
{
    // The k and g limits, the pair rules and unknown codes set no limit on a stacking pile.
    for (Wert rule : {23, 35, 36, 48, 49, 53, 57, 58, 1000, -1}) {
        // Filled anew for each rule, so that a stray write by one rule cannot hide behind or be
        // blamed on another.
        Wert out[3] = {-99, -99, -99};
        EXPECT_EQ(resolveWertRule(rule, 5, WrapRange(true), false, out, 0), 0) << rule;
        // With a count of 0 the resolver must leave the output untouched, not merely report it as
        // empty.
        EXPECT_EQ(out[0], -99) << rule;
    }
}

} // namespace
