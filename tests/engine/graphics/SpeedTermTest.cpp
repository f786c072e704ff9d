// Tests of speed terms: tokenising, the right-binding tree, evaluation against both clocks,
// random values that are drawn once and travel with copies, and hostile terms.

#include "engine/core/PerfTimer.h"
#include "engine/core/Random.h"
#include "engine/graphics/SpeedTerm.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace Lanthorn;

namespace {

// Evaluates without a clock, so TIME and the other clock variables count as 0 here. The parsed
// tree is a temporary that lives until evaluate has returned.
double valueOf(const std::wstring& term)
{
    return evaluate(*parseSpeedTerm(term), nullptr);
}

// Gives the tree as text, with parentheses showing how operators bind, so two terms can be
// compared by structure and not by value.
std::wstring treeOf(const std::wstring& term)
{
    return dumpSpeedTerm(*parseSpeedTerm(term));
}

} // namespace

TEST(SpeedTerm, ConstantTermsEvaluateFromTheRight)
{
    struct Case {
        const wchar_t* term;
        double value;
        const char* why;
    };
    // Operators have no precedence: the first one outside parentheses splits the term and
    // everything to its right is evaluated first. So 10 / 2 / 5 is 10 / 0.4 = 25. Malformed input
    // gives a number too, mostly 0, and does not raise an error.
    const Case cases[] = {
        {L"", 0.0, "an empty term is the constant 0"},
        {L"2.5", 2.5, "a number alone"},
        {L"( 1 + 2 ) * 3", 9.0, "parentheses group as usual"},
        {L"1 + 2 * 3", 7.0, "right operand first"},
        {L"2 * 3 + 1", 8.0, "2 x (3 + 1): the first operator splits"},
        {L"2 * 3 + 4", 14.0, "2 x (3 + 4)"},
        {L"8 - 4 - 2", 6.0, "8 - (4 - 2)"},
        {L"10 / 2 / 5", 25.0, "10 / (2 / 5)"},
        {L"-1 + 2", -3.0, "a leading minus subtracts from 0: 0 - (1 + 2)"},
        {L"( 1 ) + ( 2 )", 3.0, "the first group closes early, so no outer parentheses are stripped"},
        {L"((4))", 4.0, "nested enclosing parentheses are all stripped"},
        {L"(2*3)+1", 7.0, "operators need no blanks around them"},
        {L"3 MOD 2", 1.0, "floating remainder"},
        {L"-7 MOD 2", -1.0, "0 - (7 MOD 2)"},
        {L"7.5 MOD 2", 1.5, "remainder of a fraction"},
        {L"1 MIN 2", 1.0, "minimum"},
        {L"3 MAX 3", 3.0, "maximum of equal values"},
        {L"1 MAX 2", 2.0, "maximum"},
        {L"sin[ 0 ] + 1", 0.0, "the function takes the whole term, the rest after ] is not read"},
        {L"( cos[ 0 ] ) * 2", 2.0, "a parenthesised function doubles"},
        {L"sin[ 1 , 0 ]", 0.0, "with commas only the last argument counts"},
        {L"acos[ 1 ]", 0.0, "arc cosine"},
        {L"sin[ cos[ 0 ] - 1 ]", std::sin(1.0), "a nested function ends its argument: sin(cos(0)), \"- 1\" unread"},
        {L"SIN[ 1 ]", 0.0, "names are case-sensitive: SIN[ is no function, the term has no operator"},
        {L"1e2", 100.0, "an exponent without a sign survives"},
        {L"1e-2", -1.0, "a signed exponent does not: 1e - 2"},
        {L"TIMER", 0.0, "a misspelt name is the number 0"},
        {L"inf", 0.0, "words are no numbers"},
        {L"3 4", 0.0, "two numbers side by side have no operator: 0"},
        {L"2 *", 0.0, "a missing operand is 0"},
        {L"sin[ 1.5707963267948966", 1.0, "an unclosed function takes the rest of the term"},
    };
    // The tolerance is needed because several rows go through sin and cos, whose results need not
    // be exact.
    for (const Case& c : cases)
        EXPECT_NEAR(valueOf(c.term), c.value, 1e-12) << std::string(c.why);
}

TEST(SpeedTerm, TokensAndTreesDoNotDependOnBlanks)
{
    EXPECT_EQ(treeOf(L"sin[TIME]"), treeOf(L"sin[ TIME ]"));
    EXPECT_EQ(treeOf(L"sin[TIME]"), L"sin[ TIME ]");
    EXPECT_EQ(treeOf(L"2 * 3 + 4"), L"(2 * (3 + 4))");
    // "sin" followed by a blank and a bracket is two other tokens, not a function.
    const std::vector<std::wstring> tokens = tokenizeSpeedTerm(L"sin [TIME]");
    // Fatal, because the lines below index four tokens.
    ASSERT_EQ(tokens.size(), 4u);
    EXPECT_EQ(tokens[0], L"sin");
    EXPECT_EQ(tokens[1], L"[");
    EXPECT_EQ(tokens[2], L"TIME");
    EXPECT_EQ(tokens[3], L"]");
}

TEST(SpeedTerm, RandomValuesAreDrawnOnceAndCopiedWithTheTree)
{
    // The generator state is shared by the whole program, so it is saved here and put back at the
    // end. The checks in between are non-fatal and do not leave the test before that.
    const RandomState kept = getRandomState();
    setRandomState(RandomState());
    const auto range = parseSpeedTerm(L"rand[ 2 , 4 ]");
    const double first = evaluate(*range, nullptr);
    EXPECT_GE(first, 2.0);
    EXPECT_LE(first, 4.0);
    // A second evaluation must repeat the value, so it is kept in the tree and not drawn again.
    EXPECT_EQ(evaluate(*range, nullptr), first);
    // The copy has to carry the drawn value with it. A copy that drew afresh would give another
    // number.
    const SpeedTermNode copy(*range);
    EXPECT_EQ(evaluate(copy, nullptr), first);

    // The same generator state gives the same outcome; another state (almost surely) another.
    setRandomState(RandomState());
    EXPECT_EQ(evaluate(*parseSpeedTerm(L"rand[ 2 , 4 ]"), nullptr), first);
    // The term is the same, but this is a newly parsed tree and the generator has moved on since
    // the line above.
    EXPECT_NE(evaluate(*parseSpeedTerm(L"rand[ 2 , 4 ]"), nullptr), first);

    // With one argument the range runs from 0 to that argument. Each pass parses a new tree, so
    // this makes 50 separate draws.
    for (int i = 0; i < 50; ++i) {
        const double single = valueOf(L"rand[ 5 ]");
        EXPECT_GE(single, 0.0);
        EXPECT_LE(single, 5.0);
    }
    setRandomState(kept);
}

TEST(SpeedTerm, ClockVariablesReadGameAndRealTime)
{
    // Created before the clock, so that the clock starts from it. A tick counts as a millisecond,
    // and the starting 1000 is not part of the elapsed time: TIME is 0.5 below, not 1.5.
    Platform::ManualTickSource ticks(1000);
    PerfTimer clock;
    ticks.advance(500);
    clock.update(); // 0.5 s of both
    // The pause comes after the first update, so the first 0.5 s still count as game time.
    clock.setPause(1, true);
    ticks.advance(250);
    clock.update(); // paused: real time runs on, game time stands still

    struct Case {
        const wchar_t* term;
        double value;
    };
    // TIME_UP is 0.5 + 0.25 = 0.75, while TIME stays at 0.5. The D_ variables hold the step of the
    // last update alone: 0 for the paused game time and 0.25 for real time.
    const Case cases[] = {
        {L"TIME", 0.5},
        {L"D_TIME", 0.0},
        {L"TIME_UP", 0.75},
        {L"D_TIME_UP", 0.25},
        {L"( sin[ TIME ] ) * 2", 2.0 * std::sin(0.5)},
        {L"TIME_UP - TIME", 0.25},
    };
    // The failure message names a row by the length of its term, which differs from row to row.
    for (const Case& c : cases)
        EXPECT_NEAR(evaluate(*parseSpeedTerm(c.term), &clock), c.value, 1e-12) << std::wstring(c.term).size();
    // Without a clock every variable is 0.
    EXPECT_EQ(evaluate(*parseSpeedTerm(L"TIME_UP + 1"), nullptr), 1.0);
}

TEST(SpeedTerm, DivisionByZeroAndDomainErrorsGiveNonFiniteValues)
{
    // Evaluation does not catch these cases, so whoever uses the result must be ready for infinity
    // and NaN.
    EXPECT_TRUE(std::isinf(valueOf(L"1 / 0")));
    EXPECT_TRUE(std::isnan(valueOf(L"0 / 0")));
    EXPECT_TRUE(std::isnan(valueOf(L"asin[ 2 ]")));
    EXPECT_TRUE(std::isnan(valueOf(L"5 MOD 0")));
}

TEST(SpeedTerm, HostileTermsAreBounded)
{
    // Deep nesting is cut at the depth limit; the result is still a usable term.
    std::wstring deep;
    // The finished term has 200001 characters.
    for (int i = 0; i < 100000; ++i)
        deep += L"(";
    deep += L"1";
    for (int i = 0; i < 100000; ++i)
        deep += L")";
    // Balanced parentheses around 1 would otherwise give 1, as ((4)) gives 4. The 0 shows that the
    // term was not parsed at all.
    EXPECT_EQ(valueOf(deep), 0.0) << "longer than the limit: the constant 0";

    std::wstring chain = L"1";
    // This makes 1001 ones. Since the right operand is parsed first, each plus lies one level
    // deeper than the one before, and the uncut sum would be 1001.
    for (unsigned i = 0; i < 1000; ++i)
        chain += L"+1";
    const double sum = valueOf(chain);
    EXPECT_TRUE(std::isfinite(sum));
    EXPECT_LT(sum, 1001.0) << "the part below the depth limit counts as 0";
    // The lower bound makes sure that the levels above the cut are still added up. Half the limit
    // leaves the exact place of the cut open.
    EXPECT_GE(sum, double(SPEED_TERM_MAX_DEPTH) / 2);

    std::wstring functions;
    // None of the brackets is closed, so each function takes the whole rest as its argument and
    // the nesting grows to 1000 functions.
    for (int i = 0; i < 1000; ++i)
        functions += L"sin[";
    EXPECT_TRUE(std::isfinite(valueOf(functions)));

    std::wstring parentheses;
    // Just as many levels as the chain above has operators, yet nothing may be lost here: the
    // value must be exactly 2.
    for (int i = 0; i < 1000; ++i)
        parentheses += L"( ";
    parentheses += L"2";
    for (int i = 0; i < 1000; ++i)
        parentheses += L" )";
    EXPECT_EQ(valueOf(parentheses), 2.0) << "enclosing parentheses are stripped without recursion";

    // Only finiteness is checked for these, so their exact values are not fixed by this test.
    const std::wstring strays[] = {L")))", L"]]] , ,", L"rand[ , , ]", L"( ( (", L"* * *", L"\t\n"};
    for (const std::wstring& stray : strays)
        EXPECT_TRUE(std::isfinite(valueOf(stray)));
}
