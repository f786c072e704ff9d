#pragma once
// The rule-code judge: whether one card may lie on another (or, in a pair pile, pair with it)
// under a suit rule and a value rule of the rule vocabulary.
//
// These functions see only codes and numbers, never piles or cards, so every rule can be
// checked on its own. A pile's move and drop tests (Kartenstapel::matchesRule) gather the two
// cards' suits and values, the pile's value range and, for the few rules that need them, the
// lower card's depth and the values of the moved run, and ask here. "Lower" is the card lain
// on, "upper" the card put on it; on an empty pile the card put there is the lower card and
// there is no upper card.
//
// [SECTION] Suit rules
// [SECTION] Value rules on a stacking pile
// [SECTION] Value rules on a pair pile
// [SECTION] Accordion pairing

#include "game/table/RuleWords.h"

#include <vector>

namespace Solitaire {

// [SECTION] Suit rules

// Whether a suit rule lets `upper` lie on `lower` (without an upper card, whether it lets
// `lower` lie on the empty pile; `upper` is then ignored). The fixed suit and colour rules
// look at the lower card, the relational ones compare the two. Star cards (EXTRA) are not
// special here; see starCardsMatch.
bool farbeRulePasses(const Farbe& rule, const Farbe& lower, const Farbe& upper, const bool& hasUpper);

// False when exactly one of the two suits is EXTRA: a star card only ever meets a star card,
// whatever the rules say.
bool starCardsMatch(const Farbe& lower, const Farbe& upper);

// [SECTION] Value rules on a stacking pile

// What a few value rules need beyond the two values. The caller fills only what the rule
// asks for (wertRuleNeedsDepth, wertRuleNeedsRun).
struct WertRuleExtras {
    // How many places the lower card lies from the start of its chain (PLUS_THEN_MINUS and
    // MINUS_THEN_PLUS take their direction from it).
    int lowerDepth = 0;
    // The values of the moved run, grabbed card first (STAPEL_PLUS and STAPEL_MINUS).
    std::vector<Wert> runWerte;
};

// True for the value rules that read WertRuleExtras::lowerDepth.
bool wertRuleNeedsDepth(const Wert& rule);
// True for the value rules that read WertRuleExtras::runWerte.
bool wertRuleNeedsRun(const Wert& rule);

// Whether a value rule lets `upper` lie on `lower` on a pile that stacks its cards. Without an
// upper card the exact and class rules test `lower` (the card put on the empty pile) and the
// relational rules pass. `range` is the pile's value range; a range whose high end lies below
// its low end lets nothing through the rules that run up and down it.
bool wertRulePasses(const Wert& rule, const Wert& lower, const Wert& upper, const bool& hasUpper,
                    const WrapRange& range, const WertRuleExtras& extras);

// [SECTION] Value rules on a pair pile

// Whether a value rule pairs the two values on a pair pile; a card alone on the empty pile is
// passed as both values (paired with itself). The exact values 0 to 12 mean "the two numbers
// add up to this value's number", the g codes add a floor, and the neighbour rules read the
// range's raw wrap flag.
bool pairRulePasses(const Wert& rule, const Wert& a, const Wert& b, const WrapRange& range);

// [SECTION] Accordion pairing

// True when the suit rule and the value rule together select the accordion pairing.
bool isAccordionRule(const Farbe& farbeRule, const Wert& wertRule);

// Whether two cards of a row pair in the accordion: they lie one or three places apart and
// share their suit or their value.
bool accordionPairs(const Farbe& farbeA, const Wert& wertA, const int& depthA, const Farbe& farbeB,
                    const Wert& wertB, const int& depthB);

} // namespace Solitaire
