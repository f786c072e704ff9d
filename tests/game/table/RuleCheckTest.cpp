// The rule-code judge: every suit rule, every value rule on a stacking pile (with and without
// a wrapping range, including an empty range), every value rule on a pair pile, star cards and
// the accordion pairing.

#include "game/table/RuleCheck.h"
#include "tests/game/table/CardCodes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Solitaire;

namespace {

// FARBE_EXTRA is both the suit of a star card and a code in the rule vocabulary. This alias is for
// the card meaning; the suit table writes FARBE_EXTRA in its rule column where the rule is meant.
constexpr Farbe STAR = FARBE_EXTRA;
// Passed as hasUpper: true means a second card is put on the lower one, false that the card goes
// to an empty pile. Rules that compare two cards pass on an empty pile, since there is nothing to
// compare with.
constexpr bool ON_CARD = true;
constexpr bool ON_EMPTY = false;

// With the wrap on and no mode set, king and ace are neighbours, so a king may follow an ace
// downwards and an ace may follow a king upwards.
WrapRange wrapping()
{
    return WrapRange(true);
}

// The same range with its ends closed: WERT_VORHERIGE_MINUS refuses a king on an ace here, where
// wrapping() lets it through.
WrapRange notWrapping()
{
    return WrapRange(false);
}

// The range of "WRAP_MODE" "2 ASS": its high end lies below its low end.
WrapRange emptyRange()
{
    WrapRange range(true);
    // Counted from 0, the 2 is value 1 and the ace value 0, so the range holds 0 - 1 + 1 = 0
    // values. A phase found by dividing by the length of the range has nothing to divide by here,
    // which is why the up-then-down rules are tried on it.
    range.setWrapMode(L"2 ASS");
    return range;
}

// [SECTION] Suit rules

struct FarbeCase {
    // Rule and cards share the type Farbe, so the compiler does not notice swapped columns. The
    // first four fields stand in the order of the arguments of farbeRulePasses.
    Farbe rule;
    // The card already lying there. When hasUpper is false there is no second card, and the rows
    // for a fixed suit or colour then give both fields the same suit, so they hold whichever of
    // the two is read.
    Farbe lower;
    Farbe upper;
    bool hasUpper;
    bool passes;
    // Only printed when the row fails; it takes no part in the check.
    const char* why;
};

TEST(RuleCheckTest, SuitRules)
{
    // Two families behave differently. Fixed suits and colours read one card, the one lain on:
    // FARBE_ROT passes for a spade on diamonds and fails for diamonds on a spade. Comparing rules
    // need both cards and pass on an empty pile, while FARBE_NICHTS refuses even there. Codes
    // outside the vocabulary are split too: 16 lets the move through, -1 refuses it.
    const FarbeCase cases[] = {
        {FARBE_KREUZ, KREUZ, HERZ, ON_CARD, true, "a fixed suit looks at the card lain on"},
        {FARBE_KREUZ, HERZ, KREUZ, ON_CARD, false, "the card put on it does not count"},
        {FARBE_HERZ, HERZ, HERZ, ON_EMPTY, true, "on an empty pile the card put there is tested"},
        {FARBE_HERZ, PIK, PIK, ON_EMPTY, false, "a spade on a pile that starts with hearts"},
        {FARBE_ROT, KARO, PIK, ON_CARD, true, "diamonds are red"},
        {FARBE_ROT, PIK, KARO, ON_CARD, false, "spades are not"},
        {FARBE_ROT, STAR, STAR, ON_EMPTY, false, "a star card has no colour"},
        {FARBE_SCHWARZ, PIK, HERZ, ON_CARD, true, "spades are black"},
        {FARBE_SCHWARZ, STAR, STAR, ON_EMPTY, false, "a star card has no colour"},
        {FARBE_ALLE_SELBE, KREUZ, PIK, ON_CARD, true, "black on black"},
        {FARBE_ALLE_SELBE, KARO, PIK, ON_CARD, false, "black on red"},
        {FARBE_ALLE_SELBE, KARO, PIK, ON_EMPTY, true, "nothing to compare with"},
        {FARBE_VORHERIGE_FARBE, KARO, HERZ, ON_CARD, true, "red on red"},
        {FARBE_VORHERIGE_FARBE, KARO, KREUZ, ON_CARD, false, "black on red"},
        {FARBE_ALLE_WECHSEL, KREUZ, KARO, ON_CARD, true, "red on black"},
        {FARBE_ALLE_WECHSEL, HERZ, PIK, ON_CARD, true, "black on red"},
        {FARBE_ALLE_WECHSEL, KREUZ, PIK, ON_CARD, false, "black on black"},
        {FARBE_ALLE_WECHSEL, KREUZ, PIK, ON_EMPTY, true, "nothing to compare with"},
        {FARBE_ALLES, HERZ, KREUZ, ON_CARD, true, "anything"},
        {FARBE_NICHTS, HERZ, HERZ, ON_CARD, false, "nothing"},
        {FARBE_NICHTS, HERZ, HERZ, ON_EMPTY, false, "nothing, not even on an empty pile"},
        {FARBE_ROT_SCHWARZ, KARO, PIK, ON_CARD, true, "black on red"},
        {FARBE_ROT_SCHWARZ, KREUZ, HERZ, ON_CARD, true, "red on black"},
        {FARBE_ROT_SCHWARZ, KREUZ, PIK, ON_CARD, false, "black on black"},
        {FARBE_ROT_SCHWARZ, KARO, HERZ, ON_CARD, false, "red on red"},
        {FARBE_ROT_SCHWARZ, HERZ, HERZ, ON_EMPTY, true, "nothing to compare with"},
        {FARBE_VORHERIGE, HERZ, HERZ, ON_CARD, true, "the same suit"},
        {FARBE_VORHERIGE, HERZ, KARO, ON_CARD, false, "the same colour is not enough"},
        {FARBE_VORHERIGE, HERZ, KARO, ON_EMPTY, true, "nothing to compare with"},
        {FARBE_PAIR_ACCORDION, HERZ, KREUZ, ON_CARD, true, "no limit by itself"},
        {FARBE_ANDERE_FARBFAMILIE, HERZ, KARO, ON_CARD, true, "another suit"},
        {FARBE_ANDERE_FARBFAMILIE, HERZ, HERZ, ON_CARD, false, "the same suit"},
        {FARBE_EXTRA, HERZ, KREUZ, ON_CARD, true, "as a rule EXTRA sets no limit"},
        {16, HERZ, KREUZ, ON_CARD, true, "codes above the vocabulary set no limit"},
        {-1, HERZ, KREUZ, ON_CARD, false, "a negative code comes from no word"},
    };
    // EXPECT_EQ goes on after a failure, so one run reports every wrong row. The rule code is
    // printed as well because texts such as "nothing to compare with" occur in several rows.
    for (const FarbeCase& c : cases)
        EXPECT_EQ(farbeRulePasses(c.rule, c.lower, c.upper, c.hasUpper), c.passes) << c.rule << ": " << c.why;
}

// The suit table never puts a star card together with an ordinary one, so the mixed case is
// covered here. Both orders are tried because the answer must not depend on which card lies below.
TEST(RuleCheckTest, StarCardsOnlyMeetStarCards)
{
    EXPECT_TRUE(starCardsMatch(STAR, STAR));
    EXPECT_FALSE(starCardsMatch(STAR, HERZ));
    EXPECT_FALSE(starCardsMatch(KREUZ, STAR));
    // Clubs and hearts match although they differ in suit and colour: the check separates star
    // cards from ordinary ones and does not compare suits.
    EXPECT_TRUE(starCardsMatch(KREUZ, HERZ));
}

// [SECTION] Value rules on a stacking pile

struct WertCase {
    // Values count from 0: the ace is 0, the 10 is 9 and the king is 12. A plain 3 in a row is
    // therefore a 4, while the texts in the last column use the printed card names.
    Wert rule;
    Wert lower;
    Wert upper;
    bool hasUpper;
    // Decides whether king and ace are neighbours and, for the up-then-down rules, how many cards
    // make up one phase.
    WrapRange range;
    // Counted from 0. The rows set it to something other than 0 just for the two up-then-down
    // rules.
    int depth; // of the lower card
    bool passes;
    const char* why;
};

TEST(RuleCheckTest, ValueRulesOnAStackingPile)
{
    // Exact values and classes read the card put on, the reverse of fixed suits: WERT_10 passes
    // for a 10 on a 4, not for a 4 on a 10. For up-then-down rules, depth 11 gives 12 / 13 = 0,
    // still rising, yet the king may turn to the queen; depth 12 gives 13 / 13 = 1, falling; depth
    // 20 gives 21 / 13 = 1, so an ace is a dead end unless the range wraps; depth 25 gives 26 / 13
    // = 2, rising again. WERT_MINUS_THEN_PLUS mirrors this.
    const WertCase cases[] = {
        {WERT_10, 3, 9, ON_CARD, notWrapping(), 0, true, "an exact value looks at the card put on"},
        {WERT_10, 9, 3, ON_CARD, notWrapping(), 0, false, "the card lain on does not count"},
        {WERT_ASS, WERT_ASS, 0, ON_EMPTY, notWrapping(), 0, true, "an ace on an empty foundation"},
        {WERT_ASS, 1, 1, ON_EMPTY, notWrapping(), 0, false, "a 2 on an empty foundation"},
        {WERT_ZAHLEN, 12, WERT_10, ON_CARD, notWrapping(), 0, true, "the 10 is a number card"},
        {WERT_ZAHLEN, 0, WERT_BUBE, ON_CARD, notWrapping(), 0, false, "the jack is not"},
        {WERT_FIGUREN, 0, WERT_BUBE, ON_CARD, notWrapping(), 0, true, "the jack is a face card"},
        {WERT_FIGUREN, 0, WERT_10, ON_CARD, notWrapping(), 0, false, "the 10 is not"},
        {WERT_ALLES, 3, 7, ON_CARD, notWrapping(), 0, true, "anything"},
        {WERT_K_FIRST, 3, 7, ON_CARD, notWrapping(), 0, true, "kASS sets no limit here"},
        {WERT_G_FIRST + 12, 3, 7, ON_CARD, notWrapping(), 0, true, "gKÖNIG sets no limit here"},
        {WERT_PAIR_14, 3, 7, ON_CARD, notWrapping(), 0, true, "pair rules set no limit here"},
        {WERT_PAIR_ACCORDION, 3, 7, ON_CARD, notWrapping(), 0, true, "no limit by itself"},
        {60, 3, 7, ON_CARD, notWrapping(), 0, true, "codes above the vocabulary set no limit"},
        {WERT_NICHTS, 3, 3, ON_EMPTY, notWrapping(), 0, false, "nothing"},
        {-1, 3, 3, ON_CARD, notWrapping(), 0, false, "a negative code comes from no word"},
        {WERT_VORHERIGE, 5, 5, ON_CARD, notWrapping(), 0, true, "the same value"},
        {WERT_VORHERIGE, 5, 6, ON_CARD, notWrapping(), 0, false, "another value"},
        {WERT_VORHERIGE, 5, 6, ON_EMPTY, notWrapping(), 0, true, "nothing to compare with"},
        {WERT_VORHERIGE_MINUS, 9, 8, ON_CARD, notWrapping(), 0, true, "a 9 on a 10"},
        {WERT_VORHERIGE_MINUS, 9, 10, ON_CARD, notWrapping(), 0, false, "a jack on a 10"},
        {WERT_VORHERIGE_MINUS, WERT_ASS, WERT_KOENIG, ON_CARD, wrapping(), 0, true, "a king on an ace, wrapping"},
        {WERT_VORHERIGE_MINUS, WERT_ASS, WERT_KOENIG, ON_CARD, notWrapping(), 0, false, "not without the wrap"},
        {WERT_VORHERIGE_MINUS, 4, 4, ON_EMPTY, notWrapping(), 0, true, "nothing to compare with"},
        {WERT_VORHERIGE_PLUS, 3, 4, ON_CARD, notWrapping(), 0, true, "a 5 on a 4"},
        {WERT_VORHERIGE_PLUS, 3, 2, ON_CARD, notWrapping(), 0, false, "a 3 on a 4"},
        {WERT_VORHERIGE_PLUS, WERT_KOENIG, WERT_ASS, ON_CARD, wrapping(), 0, true, "an ace on a king, wrapping"},
        {WERT_VORHERIGE_PLUS, WERT_KOENIG, WERT_ASS, ON_CARD, notWrapping(), 0, false, "not without the wrap"},
        {WERT_PLUS_MINUS, 5, 4, ON_CARD, notWrapping(), 0, true, "one less"},
        {WERT_PLUS_MINUS, 5, 6, ON_CARD, notWrapping(), 0, true, "one more"},
        {WERT_PLUS_MINUS, 5, 7, ON_CARD, notWrapping(), 0, false, "two more"},
        {WERT_PLUS_MINUS, WERT_ASS, WERT_KOENIG, ON_CARD, wrapping(), 0, true, "across the ends, wrapping"},
        {WERT_PLUS_MINUS, WERT_KOENIG, WERT_ASS, ON_CARD, wrapping(), 0, true, "across the ends, wrapping"},
        {WERT_PLUS_MINUS, WERT_ASS, WERT_KOENIG, ON_CARD, notWrapping(), 0, false, "not without the wrap"},
        {WERT_PLUS_MINUS_NOTHING_ON_KOENIG, WERT_KOENIG, WERT_DAME, ON_CARD, notWrapping(), 0, false, "nothing on a king"},
        {WERT_PLUS_MINUS_NOTHING_ON_KOENIG, WERT_KOENIG, WERT_ASS, ON_CARD, wrapping(), 0, false, "not even wrapping"},
        {WERT_PLUS_MINUS_NOTHING_ON_KOENIG, WERT_DAME, WERT_KOENIG, ON_CARD, notWrapping(), 0, true, "a king on a queen"},
        {WERT_PLUS_MINUS_NOTHING_ON_KOENIG, WERT_KOENIG, 0, ON_EMPTY, notWrapping(), 0, true, "a king alone"},
        // The up-then-down rules: the phase is (depth + 1) / 13 on the range ASS to KÖNIG.
        {WERT_PLUS_THEN_MINUS, 0, 1, ON_CARD, notWrapping(), 0, true, "rising at the start"},
        {WERT_PLUS_THEN_MINUS, 1, 0, ON_CARD, notWrapping(), 1, false, "not falling at the start"},
        {WERT_PLUS_THEN_MINUS, WERT_KOENIG, WERT_DAME, ON_CARD, notWrapping(), 11, true, "turning at the king"},
        {WERT_PLUS_THEN_MINUS, WERT_KOENIG, WERT_DAME, ON_CARD, notWrapping(), 12, true, "falling in the second phase"},
        {WERT_PLUS_THEN_MINUS, 5, 6, ON_CARD, notWrapping(), 12, false, "not rising in the second phase"},
        {WERT_PLUS_THEN_MINUS, WERT_ASS, 1, ON_CARD, notWrapping(), 20, false, "the fall ends at the ace"},
        {WERT_PLUS_THEN_MINUS, WERT_ASS, 1, ON_CARD, wrapping(), 20, true, "unless the range wraps"},
        {WERT_PLUS_THEN_MINUS, WERT_ASS, 1, ON_CARD, notWrapping(), 25, true, "the third phase rises again"},
        {WERT_MINUS_THEN_PLUS, WERT_KOENIG, WERT_DAME, ON_CARD, notWrapping(), 0, true, "falling at the start"},
        {WERT_MINUS_THEN_PLUS, WERT_ASS, 1, ON_CARD, notWrapping(), 5, true, "turning at the ace"},
        {WERT_MINUS_THEN_PLUS, 5, 6, ON_CARD, notWrapping(), 12, true, "rising in the second phase"},
        {WERT_MINUS_THEN_PLUS, WERT_KOENIG, WERT_DAME, ON_CARD, notWrapping(), 20, false, "the rise ends at the king"},
        {WERT_MINUS_THEN_PLUS, WERT_KOENIG, WERT_DAME, ON_CARD, wrapping(), 20, true, "unless the range wraps"},
        {WERT_PLUS_THEN_MINUS, 0, 0, ON_EMPTY, emptyRange(), 0, true, "nothing to compare with"},
        {WERT_PLUS_THEN_MINUS, 1, 2, ON_CARD, emptyRange(), 0, false, "an empty range lets nothing rise"},
        {WERT_PLUS_THEN_MINUS, 1, 0, ON_CARD, emptyRange(), 0, false, "nor fall"},
        {WERT_MINUS_THEN_PLUS, 1, 0, ON_CARD, emptyRange(), 0, false, "an empty range lets nothing fall"},
        {WERT_MINUS_THEN_PLUS, 0, 1, ON_CARD, emptyRange(), 0, false, "nor rise"},
    };
    for (const WertCase& c : cases) {
        // Made anew for each row, so that no depth carries over from the row before. The run stays
        // at its default, as no rule in this table judges a whole run.
        WertRuleExtras extras;
        extras.lowerDepth = c.depth;
        // Rule and both values are printed because several rows share a text, such as "not without
        // the wrap".
        EXPECT_EQ(wertRulePasses(c.rule, c.lower, c.upper, c.hasUpper, c.range, extras), c.passes)
            << c.rule << " " << c.lower << "/" << c.upper << ": " << c.why;
    }
}

// These rules judge a whole run of cards handed over in the extras, not the two cards of a move. A
// run passes only if it has all thirteen values in the right order, so length and order are each
// broken separately.
TEST(RuleCheckTest, WholeSuitRunRules)
{
    // Thirteen values from 0 to 12. The other runs are copied from this one, so it must be filled
    // before they are made.
    std::vector<Wert> rising;
    for (Wert w = WERT_ASS; w <= WERT_KOENIG; ++w)
        rising.push_back(w);
    const std::vector<Wert> falling(rising.rbegin(), rising.rend());
    std::vector<Wert> withGap = rising;
    // Index 6 held value 6, a 7; it now holds 8, a 9, so the run reads 5, 8, 7 there. The length
    // stays at thirteen, which leaves the order as the sole reason to refuse it.
    withGap[6] = 8;
    // Drops the king and keeps the order, so that only the length of twelve can make the rule
    // refuse it.
    const std::vector<Wert> tooShort(rising.begin(), rising.end() - 1);

    struct RunCase {
        Wert rule;
        // Held by value: each row has its own copy, and an empty pair of braces gives a run
        // without cards.
        std::vector<Wert> run;
        bool passes;
        const char* why;
    };
    // Each direction is tried with the run of the other, so a rule that merely counted thirteen
    // cards would fail this table.
    const RunCase cases[] = {
        {WERT_STAPEL_PLUS, rising, true, "ace up to king"},
        {WERT_STAPEL_PLUS, falling, false, "the wrong way"},
        {WERT_STAPEL_PLUS, withGap, false, "one card out of order"},
        {WERT_STAPEL_PLUS, tooShort, false, "twelve cards are not a whole suit"},
        {WERT_STAPEL_PLUS, {}, false, "no run at all"},
        {WERT_STAPEL_MINUS, falling, true, "king down to ace"},
        {WERT_STAPEL_MINUS, rising, false, "the wrong way"},
    };
    for (const RunCase& c : cases) {
        WertRuleExtras extras;
        extras.runWerte = c.run;
        // Both cards are given as 0 since the run alone must decide. The check is repeated for an
        // empty pile because these rules, unlike the comparing ones, get no free pass there: a bad
        // run is refused in both cases.
        EXPECT_EQ(wertRulePasses(c.rule, 0, 0, ON_CARD, notWrapping(), extras), c.passes) << c.why;
        EXPECT_EQ(wertRulePasses(c.rule, 0, 0, ON_EMPTY, notWrapping(), extras), c.passes) << c.why;
    }
    // These queries tell which extras a rule depends on: the run for the whole-suit rules, the
    // depth for the up-then-down rules. WERT_PLUS_MINUS is the counterexample, as it gets by with
    // the two cards and the range.
    EXPECT_TRUE(wertRuleNeedsRun(WERT_STAPEL_PLUS));
    EXPECT_TRUE(wertRuleNeedsDepth(WERT_MINUS_THEN_PLUS));
    EXPECT_FALSE(wertRuleNeedsDepth(WERT_PLUS_MINUS));
}

// [SECTION] Value rules on a pair pile

struct PairCase {
    // There is no hasUpper and no depth here: a pair rule is given two values, and a card taken
    // alone shows up as the same value twice.
    Wert rule;
    Wert a;
    Wert b;
    // Matters to the neighbour rules, where a king and an ace pair only if the range wraps; the
    // sum rules are tried without wrapping.
    WrapRange range;
    bool passes;
    const char* why;
};

// The defaults are the reverse of those on a stacking pile. There, k codes, pair rules and codes
// above the vocabulary set no limit; here k codes, class rules, sequence rules and unknown codes
// pair nothing.
TEST(RuleCheckTest, ValueRulesOnAPairPile)
{
    // A g code is WERT_G_FIRST plus a card value, 9 for the 10. That value serves as the floor
    // from which cards pair freely, and value + 1 is the sum that two cards below the floor must
    // reach.
    const Wert G10 = WERT_G_FIRST + WERT_10;
    const Wert GKOENIG = WERT_G_FIRST + WERT_KOENIG;
    // A card counts its value plus 1. WERT_KOENIG asks for 12 + 1 = 13, so values 5 and 6 pass as
    // 6 + 7, while two kings fail. GKOENIG accepts the same sum below the king and also king with
    // king, but not king with ace. With G10, values 10 and 9 pair because both reach the floor of
    // 9, while 3 and 4 lie below it and make 4 + 5 = 9, one short. The 11 and 10 rules instead ask
    // for equal values from the jack or the 10 on.
    const PairCase cases[] = {
        {WERT_KOENIG, 5, 6, notWrapping(), true, "a 6 and a 7 make 13"},
        {WERT_KOENIG, 5, 5, notWrapping(), false, "two 6s make 12"},
        {WERT_KOENIG, WERT_KOENIG, WERT_KOENIG, notWrapping(), false, "a king alone is not 13 here"},
        {WERT_10, 3, 5, notWrapping(), true, "a 4 and a 6 make 10"},
        {GKOENIG, 5, 6, notWrapping(), true, "below the floor: numbers add up to 13"},
        {GKOENIG, 6, 5, notWrapping(), true, "in either order"},
        {GKOENIG, 4, 6, notWrapping(), false, "a 5 and a 7 make 12"},
        {GKOENIG, WERT_KOENIG, WERT_KOENIG, notWrapping(), true, "a king with a king, or alone"},
        {GKOENIG, WERT_KOENIG, 0, notWrapping(), false, "a king with an ace"},
        {GKOENIG, 0, WERT_KOENIG, notWrapping(), false, "an ace with a king"},
        {G10, WERT_BUBE, WERT_10, notWrapping(), true, "cards from the floor up always pair"},
        {G10, 3, 5, notWrapping(), true, "below the floor: a 4 and a 6 make 10"},
        {G10, 4, 4, notWrapping(), true, "two 5s make 10"},
        {G10, 3, 4, notWrapping(), false, "a 4 and a 5 make 9"},
        {WERT_ALLES, 2, 9, notWrapping(), true, "anything pairs"},
        {WERT_PAIR_ACCORDION, 2, 9, notWrapping(), true, "the accordion test comes first"},
        {WERT_VORHERIGE, 4, 4, notWrapping(), true, "equal values"},
        {WERT_VORHERIGE, 4, 5, notWrapping(), false, "different values"},
        {WERT_PAIR_14, WERT_ASS, WERT_KOENIG, notWrapping(), true, "1 + 13"},
        {WERT_PAIR_14, 6, 6, notWrapping(), true, "7 + 7"},
        {WERT_PAIR_14, 5, 6, notWrapping(), false, "6 + 7"},
        {WERT_PAIR_SAME_OR_CONSECUTIVE, 5, 5, notWrapping(), true, "the same value"},
        {WERT_PAIR_SAME_OR_CONSECUTIVE, 5, 4, notWrapping(), true, "one less"},
        {WERT_PAIR_SAME_OR_CONSECUTIVE, 5, 7, notWrapping(), false, "two apart"},
        {WERT_PAIR_SAME_OR_CONSECUTIVE, WERT_KOENIG, WERT_ASS, wrapping(), true, "across the ends"},
        {WERT_PAIR_SAME_OR_CONSECUTIVE, WERT_ASS, WERT_KOENIG, wrapping(), true, "across the ends"},
        {WERT_PAIR_SAME_OR_CONSECUTIVE, WERT_KOENIG, WERT_ASS, notWrapping(), false, "no wrap"},
        {WERT_PAIR_CONSECUTIVE, 5, 5, notWrapping(), false, "the same value"},
        {WERT_PAIR_CONSECUTIVE, 5, 6, notWrapping(), true, "one more"},
        {WERT_PAIR_CONSECUTIVE, WERT_KOENIG, WERT_DAME, notWrapping(), true, "one less at the top"},
        {WERT_PAIR_CONSECUTIVE, WERT_KOENIG, WERT_ASS, wrapping(), true, "across the ends"},
        {WERT_PAIR_CONSECUTIVE, WERT_ASS, WERT_KOENIG, notWrapping(), false, "no wrap"},
        {WERT_PAIR_11_ABOVE_SAME_VALUE, 4, 5, notWrapping(), true, "5 + 6 = 11"},
        {WERT_PAIR_11_ABOVE_SAME_VALUE, WERT_10, WERT_ASS, notWrapping(), true, "10 + 1 = 11"},
        {WERT_PAIR_11_ABOVE_SAME_VALUE, WERT_BUBE, WERT_BUBE, notWrapping(), true, "a jack with a jack"},
        {WERT_PAIR_11_ABOVE_SAME_VALUE, WERT_BUBE, WERT_ASS, notWrapping(), false, "a jack is no 10"},
        {WERT_PAIR_10_ABOVE_SAME_VALUE, 4, 4, notWrapping(), true, "5 + 5 = 10"},
        {WERT_PAIR_10_ABOVE_SAME_VALUE, WERT_10, WERT_10, notWrapping(), true, "a 10 with a 10"},
        {WERT_PAIR_10_ABOVE_SAME_VALUE, WERT_10, WERT_ASS, notWrapping(), false, "from 10 on equal values only"},
        {WERT_ZAHLEN, 2, 2, notWrapping(), false, "class rules pair nothing"},
        {WERT_NICHTS, 2, 2, notWrapping(), false, "nothing"},
        {WERT_VORHERIGE_PLUS, 2, 3, notWrapping(), false, "sequence rules pair nothing"},
        {WERT_K_FIRST + WERT_KOENIG, 2, 2, notWrapping(), false, "k codes pair nothing"},
        {WERT_PLUS_MINUS_NOTHING_ON_KOENIG, 2, 3, notWrapping(), false, "pair nothing"},
        {58, 2, 2, notWrapping(), false, "codes above the vocabulary pair nothing"},
        {-1, 2, 2, notWrapping(), false, "a negative code pairs nothing"},
    };
    // Each row is checked in the order written, so a rule that must ignore the order of its cards
    // needs a row for each way round, as GKOENIG has for 5 and 6.
    for (const PairCase& c : cases)
        EXPECT_EQ(pairRulePasses(c.rule, c.a, c.b, c.range), c.passes) << c.rule << " " << c.a << "/" << c.b << ": " << c.why;
}

// [SECTION] Accordion pairing

TEST(RuleCheckTest, AccordionPairsOneOrThreePlacesApart)
{
    struct AccordionCase {
        Farbe farbeA;
        Wert wertA;
        // The place of the card in the row. The pairing depends on the distance between the two
        // places, not on where they lie.
        int depthA;
        Farbe farbeB;
        Wert wertB;
        int depthB;
        bool pairs;
        const char* why;
    };
    // Places 4 and 3 are 1 apart, 4 and 1 are 3 apart, and 1 and 4 give the same distance
    // backwards. The rows with distances 2, 4 and 0 use cards equal in suit and value, so that
    // nothing but the distance can refuse them. The last row does the opposite: the distance of 1
    // is right and the cards have nothing in common.
    const AccordionCase cases[] = {
        {HERZ, 3, 4, HERZ, 8, 3, true, "the same suit, one place to the left"},
        {HERZ, 3, 4, PIK, 3, 1, true, "the same value, three places to the left"},
        {HERZ, 3, 1, PIK, 3, 4, true, "in either direction"},
        {HERZ, 3, 4, HERZ, 3, 2, false, "two places away"},
        {HERZ, 3, 4, HERZ, 3, 0, false, "four places away"},
        {HERZ, 3, 4, HERZ, 3, 4, false, "the same place"},
        {HERZ, 3, 4, PIK, 8, 3, false, "neither suit nor value in common"},
    };
    for (const AccordionCase& c : cases)
        EXPECT_EQ(accordionPairs(c.farbeA, c.wertA, c.depthA, c.farbeB, c.wertB, c.depthB), c.pairs) << c.why;
    // Both codes must be the accordion ones. Either code alone sets no limit in its own suit or
    // value rule, so the test for distance applies to the combination, and the two lines below
    // each replace one half of it.
    EXPECT_TRUE(isAccordionRule(FARBE_PAIR_ACCORDION, WERT_PAIR_ACCORDION));
    EXPECT_FALSE(isAccordionRule(FARBE_PAIR_ACCORDION, WERT_ALLES));
    EXPECT_FALSE(isAccordionRule(FARBE_ALLES, WERT_PAIR_ACCORDION));
}

} // namespace
