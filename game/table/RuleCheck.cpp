// The rule-code judge: suit rules, value rules on stacking and pair piles, and the accordion.
//
// [SECTION] Helpers
// [SECTION] Suit rules
// [SECTION] Value rules on a stacking pile
// [SECTION] Value rules on a pair pile
// [SECTION] Accordion pairing

#include "game/table/RuleCheck.h"

#include <cstddef>

namespace Solitaire {

namespace {

// [SECTION] Helpers

bool isBlackSuit(const Farbe& farbe)
{
    return farbe == FARBE_KREUZ || farbe == FARBE_PIK;
}

bool isRedSuit(const Farbe& farbe)
{
    return farbe == FARBE_KARO || farbe == FARBE_HERZ;
}

// Colour is the parity of the code: even black, odd red.
bool sameParity(const Farbe& a, const Farbe& b)
{
    return (a % 2 == 0) == (b % 2 == 0);
}

// Whether the run's values are exactly the whole suit from `first`, each `step` from the one
// before (STAPEL_PLUS: from ASS up; STAPEL_MINUS: from KÖNIG down).
bool runIsWholeSequence(const std::vector<Wert>& werte, const Wert& first, const int& step)
{
    if (werte.size() != 13 || werte[0] != first)
        return false;
    for (std::size_t i = 1; i < werte.size(); ++i) {
        if (werte[i] != werte[i - 1] + step)
            return false;
    }
    return true;
}

// PLUS_THEN_MINUS (`upFirst`) and MINUS_THEN_PLUS: an even phase runs the first way and turns
// at the end of the range, an odd phase runs back and turns at the other end only when the
// range wraps.
bool upDownPasses(const bool& upFirst, const Wert& wa, const Wert& wb, const WrapRange& range,
                  const int& depth)
{
    long long phase = 0;
    if (!upDownPhase(range, depth, phase))
        return false;
    const bool evenPhase = phase % 2 == 0;
    const bool rising = upFirst == evenPhase;
    if (evenPhase) {
        if (rising)
            return wa == range.high ? wb == wa - 1 : wb == wa + 1;
        return wa == range.low ? wb == wa + 1 : wb == wa - 1;
    }
    if (rising) {
        if (wa == range.high)
            return range.isWrapping() && wb == wa - 1;
        return wb == wa + 1;
    }
    if (wa == range.low)
        return range.isWrapping() && wb == wa + 1;
    return wb == wa - 1;
}

bool plusMinusPasses(const Wert& wa, const Wert& wb, const WrapRange& range)
{
    if (wb == wa - 1 || wb == wa + 1)
        return true;
    if (!range.isWrapping())
        return false;
    return (wa == range.high && wb == range.low) || (wa == range.low && wb == range.high);
}

// PAIR_SAME_OR_CONSECUTIVE_WERT (`sameToo`) and PAIR_CONSECUTIVE_WERT: neighbours pair, across
// the ends of the range when its raw wrap flag is set.
bool neighbourPairPasses(const bool& sameToo, const Wert& wa, const Wert& wb, const WrapRange& range)
{
    if (sameToo && wb == wa)
        return true;
    if (wa == range.high)
        return wb == wa - 1 || (range.wrap && wb == range.low);
    if (wa == range.low)
        return wb == wa + 1 || (range.wrap && wb == range.high);
    return wb == wa - 1 || wb == wa + 1;
}

} // namespace

// [SECTION] Suit rules

bool farbeRulePasses(const Farbe& rule, const Farbe& lower, const Farbe& upper, const bool& hasUpper)
{
    const Farbe fa = lower;
    const Farbe fb = hasUpper ? upper : lower;
    switch (rule) {
    case FARBE_KREUZ:
    case FARBE_KARO:
    case FARBE_PIK:
    case FARBE_HERZ:
        return fa == rule;
    case FARBE_EXTRA:
    case FARBE_ALLES:
    case FARBE_PAIR_ACCORDION:
        return true;
    case FARBE_ROT:
        return isRedSuit(fa);
    case FARBE_SCHWARZ:
        return isBlackSuit(fa);
    case FARBE_ALLE_SELBE:
    case FARBE_VORHERIGE_FARBE:
        return !hasUpper || sameParity(fa, fb);
    case FARBE_ALLE_WECHSEL:
        return !hasUpper || !sameParity(fa, fb);
    case FARBE_NICHTS:
        return false;
    case FARBE_ROT_SCHWARZ:
        if (!hasUpper)
            return true;
        if (isBlackSuit(fb))
            return isRedSuit(fa);
        return isBlackSuit(fa);
    case FARBE_VORHERIGE:
        return !hasUpper || fa == fb;
    case FARBE_ANDERE_FARBFAMILIE:
        return !hasUpper || fa != fb;
    default:
        // Codes above the vocabulary set no limit; negative codes come from no word.
        return rule > FARBE_ANDERE_FARBFAMILIE;
    }
}

bool starCardsMatch(const Farbe& lower, const Farbe& upper)
{
    if (lower == FARBE_EXTRA || upper == FARBE_EXTRA)
        return lower == upper;
    return true;
}

// [SECTION] Value rules on a stacking pile

bool wertRuleNeedsDepth(const Wert& rule)
{
    return rule == WERT_PLUS_THEN_MINUS || rule == WERT_MINUS_THEN_PLUS;
}

bool wertRuleNeedsRun(const Wert& rule)
{
    return rule == WERT_STAPEL_PLUS || rule == WERT_STAPEL_MINUS;
}

bool wertRulePasses(const Wert& rule, const Wert& lower, const Wert& upper, const bool& hasUpper,
                    const WrapRange& range, const WertRuleExtras& extras)
{
    const Wert wa = lower;
    const Wert wb = hasUpper ? upper : lower;
    if (rule >= WERT_ASS && rule <= WERT_KOENIG)
        return wb == rule;
    switch (rule) {
    case WERT_ZAHLEN:
        return wb <= WERT_10;
    case WERT_FIGUREN:
        return wb > WERT_10;
    case WERT_STAPEL_PLUS:
        return runIsWholeSequence(extras.runWerte, WERT_ASS, +1);
    case WERT_STAPEL_MINUS:
        return runIsWholeSequence(extras.runWerte, WERT_KOENIG, -1);
    case WERT_NICHTS:
        return false;
    case WERT_VORHERIGE:
        return !hasUpper || wa == wb;
    case WERT_VORHERIGE_MINUS:
        return !hasUpper || wb == wa - 1 || (range.isWrapping() && wa == range.low && wb == range.high);
    case WERT_VORHERIGE_PLUS:
        return !hasUpper || wb == wa + 1 || (range.isWrapping() && wa == range.high && wb == range.low);
    case WERT_PLUS_MINUS:
        return !hasUpper || plusMinusPasses(wa, wb, range);
    case WERT_PLUS_MINUS_NOTHING_ON_KOENIG:
        return !hasUpper || (wa != WERT_KOENIG && plusMinusPasses(wa, wb, range));
    case WERT_PLUS_THEN_MINUS:
        return !hasUpper || upDownPasses(true, wa, wb, range, extras.lowerDepth);
    case WERT_MINUS_THEN_PLUS:
        return !hasUpper || upDownPasses(false, wa, wb, range, extras.lowerDepth);
    default:
        // ALLES, the k and g limits, the pair rules, PAIR_ACCORDION and codes above the
        // vocabulary set no limit on a stacking pile; negative codes come from no word.
        return rule >= WERT_ALLES;
    }
}

// [SECTION] Value rules on a pair pile

bool pairRulePasses(const Wert& rule, const Wert& a, const Wert& b, const WrapRange& range)
{
    const Wert wa = a;
    const Wert wb = b;
    if (rule >= WERT_ASS && rule <= WERT_KOENIG)
        return wa + wb == rule - 1;
    if (rule >= WERT_G_FIRST && rule < WERT_G_FIRST + 13) {
        const Wert floor = rule - WERT_G_FIRST;
        if (wa >= floor)
            return wb >= floor;
        return wb < floor && wa + wb + 1 == floor;
    }
    switch (rule) {
    case WERT_ALLES:
    case WERT_PAIR_ACCORDION:
        return true;
    case WERT_VORHERIGE:
        return wa == wb;
    case WERT_PAIR_14:
        return wa + wb == 12;
    case WERT_PAIR_SAME_OR_CONSECUTIVE:
        return neighbourPairPasses(true, wa, wb, range);
    case WERT_PAIR_CONSECUTIVE:
        return neighbourPairPasses(false, wa, wb, range);
    case WERT_PAIR_11_ABOVE_SAME_VALUE:
        if (wa >= WERT_BUBE || wb >= WERT_BUBE)
            return wa == wb;
        return wa + wb == 9;
    case WERT_PAIR_10_ABOVE_SAME_VALUE:
        if (wa >= WERT_10 || wb >= WERT_10)
            return wa == wb;
        return wa + wb == 8;
    default:
        return false;
    }
}

// [SECTION] Accordion pairing

bool isAccordionRule(const Farbe& farbeRule, const Wert& wertRule)
{
    return farbeRule == FARBE_PAIR_ACCORDION && wertRule == WERT_PAIR_ACCORDION;
}

bool accordionPairs(const Farbe& farbeA, const Wert& wertA, const int& depthA, const Farbe& farbeB,
                    const Wert& wertB, const int& depthB)
{
    const long long gap = static_cast<long long>(depthA) - depthB;
    if (gap != 1 && gap != -1 && gap != 3 && gap != -3)
        return false;
    return farbeA == farbeB || wertA == wertB;
}

} // namespace Solitaire
