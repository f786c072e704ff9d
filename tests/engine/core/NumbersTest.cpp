// Tests of the number readers and writers: atoi, strtoul and strtod behaviour in 32 bits,
// and the %g and gcvt forms with three-digit exponents.

#include "engine/core/Numbers.h"
#include "engine/core/Text.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

using namespace Lanthorn;

namespace {

// Expected result for numbers too large for a double, and an input of the writer tests.
const double INF_DOUBLE = std::numeric_limits<double>::infinity();

// Every reader has an 8-bit and a wide overload; each row is checked through both.
std::wstring wide(const std::string& text)
{
    return toWide(text);
}

} // namespace

// [SECTION] parseInt

TEST(ParseInt, BehavesLikeAtoiAndSaturates)
{
    // `why` goes into SCOPED_TRACE, so a failing row names the rule it stands for rather than only
    // its values.
    struct Row {
        std::string text;
        int expected;
        const char* why;
    };
    // Saturation depends on the value, not on the number of digits: 26 nines end at INT_MAX, while
    // 24 zeros before 12 still give 12. A reader that wrapped would turn 4294967296 into 0.
    const Row rows[] = {
        {"12abc", 12, "stops at the first other character"},
        {"abc", 0, "no digits"},
        {"", 0, "empty text"},
        {" \t\n\v\f\r-42", -42, "every white-space character is skipped"},
        {"+7", 7, "plus sign"},
        {"- 5", 0, "nothing may stand between sign and digits"},
        {"--1", 0, "only one sign"},
        {"007", 7, "leading zeros"},
        {"1.9", 1, "no rounding"},
        {"0x10", 0, "decimal only"},
        {"2147483647", INT_MAX, "largest int"},
        {"-2147483648", INT_MIN, "smallest int"},
        {"2147483648", INT_MAX, "one past the largest saturates"},
        {"-2147483649", INT_MIN, "one past the smallest saturates"},
        {"4294967296", INT_MAX, "2^32 does not wrap to 0"},
        {"99999999999999999999999999", INT_MAX, "far beyond 64 bits"},
        {"-99999999999999999999999999", INT_MIN, "far beyond 64 bits, negative"},
        {"00000000000000000000000012", 12, "many leading zeros are no overflow"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        EXPECT_EQ(parseInt(row.text), row.expected);
        // The wide overload must agree with the 8-bit one on each row, so a new rule has to go
        // into both.
        EXPECT_EQ(parseInt(wide(row.text)), row.expected);
    }
}

TEST(ParseInt, OnlyAsciiCountsInWideText)
{
    // Character classification that follows Unicode or the locale could accept these characters.
    // Here they end the number, or keep it from starting, just like a letter.
    EXPECT_EQ(parseInt(std::wstring(L"\u3000" L"12")), 0);  // ideographic space is no white space
    EXPECT_EQ(parseInt(std::wstring(L"\uFF11\uFF12")), 0);  // full-width digits are no digits
    EXPECT_EQ(parseInt(std::wstring(L"12\u0663")), 12);     // nor are Arabic-Indic digits
}

// [SECTION] parseUnsigned

TEST(ParseUnsigned, BehavesLikeStrtoulIn32Bits)
{
    struct Row {
        std::string text;
        int base;
        unsigned expected;
        const char* why;
    };
    // The range check applies to the magnitude, before the minus is applied. For "-4294967295" the
    // magnitude fits and the result is 2^32 - 4294967295 = 1; for "-4294967296" it does not fit,
    // so the result is the largest value and the minus has no effect. A base outside 2 to 36 gives
    // 0, apart from base 0, which picks the base from the prefix.
    const Row rows[] = {
        {"-1", 10, 4294967295u, "minus negates modulo 2^32: the files' no-limit value"},
        {"-2", 10, 4294967294u, "minus negates modulo 2^32"},
        {"4294967295", 10, 4294967295u, "largest value"},
        {"4294967296", 10, 4294967295u, "beyond 32 bits saturates"},
        {"-4294967295", 10, 1u, "magnitude within 32 bits, negated"},
        {"-4294967296", 10, 4294967295u, "magnitude beyond 32 bits saturates despite the minus"},
        {"123456789012345678901234567890", 10, 4294967295u, "far beyond 64 bits"},
        {"  +12z", 10, 12u, "white space, plus sign, stop at a non-digit"},
        {"", 10, 0u, "empty"},
        {"-", 10, 0u, "sign only"},
        {"ff", 16, 255u, "hex without prefix"},
        {"0xFF", 16, 255u, "hex with prefix, upper-case digits"},
        {"0X1a", 16, 26u, "upper-case prefix, lower-case digit"},
        {"-0x1", 16, 4294967295u, "minus before the prefix"},
        {"0xFFFFFFFF", 16, 4294967295u, "largest hex"},
        {"0x100000000", 16, 4294967295u, "hex beyond 32 bits saturates"},
        {"0x", 16, 0u, "prefix without digits reads the 0"},
        {"0xg", 16, 0u, "prefix followed by a non-digit reads the 0"},
        {"0x10", 10, 0u, "no prefix in base 10"},
        {"0x10", 0, 16u, "base 0: hex prefix"},
        {"010", 0, 8u, "base 0: leading zero means octal"},
        {"08", 0, 0u, "base 0: 8 is no octal digit"},
        {"10", 0, 10u, "base 0: decimal"},
        {"1111", 2, 15u, "binary"},
        {"12", 2, 1u, "binary stops at 2"},
        {"z", 36, 35u, "largest base"},
        {"Z", 36, 35u, "largest base, upper case"},
        {"12", 1, 0u, "base 1 is invalid"},
        {"12", 37, 0u, "base 37 is invalid"},
        {"12", -1, 0u, "negative base is invalid"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        EXPECT_EQ(parseUnsigned(row.text, row.base), row.expected);
        EXPECT_EQ(parseUnsigned(wide(row.text), row.base), row.expected);
    }
}

TEST(ParseUnsigned, DefaultsToDecimal)
{
    // Base 10 reads the 0 and stops at the x; a default of 0 or 16 would give 255 here.
    EXPECT_EQ(parseUnsigned(std::string("0xff")), 0u);
    EXPECT_EQ(parseUnsigned(std::wstring(L"255")), 255u);
}

// [SECTION] parseDouble

TEST(ParseDouble, BehavesLikeStrtod)
{
    struct Row {
        std::string text;
        double expected;
        const char* why;
    };
    // Overflow and underflow are judged on the whole number, not on the exponent alone. "123e306"
    // is 1.23e308 and fits, while "1000e306" is 1e309 and becomes infinity. "0.0000001e310" has an
    // exponent beyond the range but is only 1e303. "100000e-330" is 1e-325, less than half the
    // smallest subnormal 4.9e-324, so it becomes 0.
    const Row rows[] = {
        {"1.5e2", 150.0, "exponent"},
        {"", 0.0, "empty"},
        {"abc", 0.0, "nothing converts"},
        {"  \t-2.5", -2.5, "white space and sign"},
        {"+.5", 0.5, "no integer digits"},
        {"5.", 5.0, "no fraction digits"},
        {".", 0.0, "a point alone is no number"},
        {"-.e1", 0.0, "no digits at all"},
        {"1e", 1.0, "exponent without digits is not read"},
        {"1e+", 1.0, "exponent sign without digits is not read"},
        {"1E-2x", 0.01, "upper-case E, stop after the exponent"},
        {"1.5.5", 1.5, "a second point ends the number"},
        {"1,5", 1.0, "the comma is no decimal point"},
        {"12abc", 12.0, "stops at a letter"},
        {"0x10", 0.0, "no hexadecimal numbers"},
        {"0.1", 0.1, "nearest double"},
        {"123e306", 1.23e308, "large but finite"},
        {"4.9e-324", 4.9e-324, "smallest subnormal"},
        {"0.0000001e310", 1e303, "leading zeros move the magnitude down"},
        {"1234567890123456789012345678901234567890", 1.2345678901234568e39, "many digits"},
        {"1e400", INF_DOUBLE, "too large: infinity"},
        {"-1e400", -INF_DOUBLE, "too large, negative"},
        {"1000e306", INF_DOUBLE, "too large through its digits"},
        {"1e99999999999999999999999", INF_DOUBLE, "huge exponent"},
        {"1e-400", 0.0, "too small: zero"},
        {"100000e-330", 0.0, "too small despite its digits"},
        {"1e-99999999999999999999999", 0.0, "huge negative exponent"},
        {"0e99999", 0.0, "zero with a huge exponent"},
        {"inf", INF_DOUBLE, "infinity"},
        {"-Infinity", -INF_DOUBLE, "long form, any case"},
        {"INFx", INF_DOUBLE, "stops after inf"},
        {"in", 0.0, "incomplete word"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        // The comparison is exact, with no tolerance, so each finite row demands the same double
        // that the compiler makes of the literal. It cannot tell -0.0 from 0.0 and cannot match a
        // NaN, which is why those have their own test.
        EXPECT_EQ(parseDouble(row.text), row.expected);
        EXPECT_EQ(parseDouble(wide(row.text)), row.expected);
    }
}

TEST(ParseDouble, SignsOfZeroAndNan)
{
    // -0.0 == 0.0 holds, so only signbit shows that the minus survived.
    EXPECT_TRUE(std::signbit(parseDouble(std::string("-0"))));
    // The sign is also kept when a nonzero number is too small and becomes zero.
    EXPECT_TRUE(std::signbit(parseDouble(std::string("-1e-400"))));
    EXPECT_FALSE(std::signbit(parseDouble(std::string("-"))));  // nothing converted
    EXPECT_TRUE(std::isnan(parseDouble(std::string("nan"))));
    // The text in parentheses after nan must not disturb the result, and leading white space is
    // skipped for words as it is for digits.
    EXPECT_TRUE(std::isnan(parseDouble(std::wstring(L" NaN(123)"))));
    EXPECT_TRUE(std::signbit(parseDouble(std::string("-nan"))));
}

TEST(ParseDouble, ReadsBackWhatFormatGWrites)
{
    // The fixed seed gives the same values on each run, so a failure can be repeated.
    std::mt19937_64 random(20240611);
    for (int i = 0; i < 2000; ++i) {
        // Random bit patterns spread over all exponents, including very small and very large ones,
        // where a uniform range of doubles would hardly produce small magnitudes.
        uint64_t bits = random();
        double value;
        // Copying the bytes is the defined way to view the bits as a double; a pointer cast would
        // break the aliasing rules.
        std::memcpy(&value, &bits, sizeof value);
        // Patterns with all exponent bits set are infinities or NaNs. A NaN never equals itself,
        // so it would fail the comparison below.
        if (!std::isfinite(value))
            continue;
        SCOPED_TRACE(value);
        // 17 significant digits are enough to tell any two doubles apart, so reading the text back
        // must give exactly the same value. With fewer digits, such as the default 6, it would
        // not.
        EXPECT_EQ(parseDouble(formatG(value, 17)), value);
    }
}

// [SECTION] Integer writers

TEST(FormatIntegers, DecimalAndHex)
{
    EXPECT_EQ(formatInt(0), L"0");
    EXPECT_EQ(formatInt(-42), L"-42");
    EXPECT_EQ(formatInt(INT_MAX), L"2147483647");
    // The magnitude 2147483648 does not fit an int, so negating the value as an int before writing
    // it would overflow.
    EXPECT_EQ(formatInt(INT_MIN), L"-2147483648");
    EXPECT_EQ(formatUnsigned(0), L"0");
    EXPECT_EQ(formatUnsigned(UINT_MAX), L"4294967295");
    EXPECT_EQ(formatHex(255), L"ff");
    EXPECT_EQ(formatHex(0), L"0");
    EXPECT_EQ(formatHex(16), L"10");
    EXPECT_EQ(formatHex(0xDEADBEEF), L"deadbeef");
    // formatHex writes no prefix, so the base must be given to read the text back; base 0 or 10
    // would stop at the d.
    EXPECT_EQ(parseUnsigned(formatHex(0xDEADBEEF), 16), 0xDEADBEEFu);
}

// [SECTION] formatG

TEST(FormatG, WritesPercentGWithThreeDigitExponents)
{
    struct Row {
        double value;
        int precision;
        const wchar_t* expected;
    };
    // The precision counts significant digits, and the form is chosen by the exponent after
    // rounding: fixed from -4 up to one below the precision, exponent form otherwise. At precision
    // 6, 123456.789 has exponent 5 and gives 123457, while 999999.5 rounds up to 1000000 with
    // exponent 6 and gives 1e+006. Trailing zeros are dropped, and so is the point when nothing
    // follows it.
    const Row rows[] = {
        {0.5, 6, L"0.5"},
        {1234.567, 6, L"1234.57"},
        {1000000.0, 6, L"1e+006"},
        {2.5e-5, 6, L"2.5e-005"},
        {123456.789, 6, L"123457"},
        {0.1, 6, L"0.1"},
        {0.0, 6, L"0"},
        {-0.0, 6, L"-0"},
        {100000.0, 6, L"100000"},
        {999999.5, 6, L"1e+006"},    // rounding carries into the exponent form
        {0.0001, 6, L"0.0001"},      // exponent -4 still fixed
        {0.00001, 6, L"1e-005"},     // exponent -5 switches
        {-1234.5, 6, L"-1234.5"},
        {1e100, 6, L"1e+100"},
        {1.5e-300, 6, L"1.5e-300"},
        {DBL_MAX, 6, L"1.79769e+308"},
        {4.9406564584124654e-324, 6, L"4.94066e-324"},
        {static_cast<double>(0.1f), 6, L"0.1"},
        {3.14159, 3, L"3.14"},
        {3.7, 0, L"4"},              // precision 0 counts as 1
        {3.7, -1, L"3.7"},           // a negative precision means the default 6
        {0.1, 17, L"0.10000000000000001"},
        {INF_DOUBLE, 6, L"inf"},
        {-INF_DOUBLE, 6, L"-inf"},
        {std::numeric_limits<double>::quiet_NaN(), 6, L"nan"},
        {-std::numeric_limits<double>::quiet_NaN(), 6, L"nan"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.expected);
        // Texts are compared, not values, so the sign of -0.0 and the width of the exponent count
        // too.
        EXPECT_EQ(formatG(row.value, row.precision), row.expected);
    }
    EXPECT_EQ(formatG(0.25), L"0.25");  // default precision
}

TEST(FormatG, MatchesTheCLibraryApartFromTheExponentWidth)
{
    // The C library writes two exponent digits; pad its text to three and compare.
    auto reference = [](double value, int precision) {
        // Room to spare: with at most 17 digits, the longest text is sign, digit, point, 16 digits
        // and a five-character exponent, 24 in all.
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*g", precision, value);
        std::string text = buf;
        // Neither "inf" nor "nan" holds an e, so those texts pass through without padding.
        size_t e = text.find('e');
        // The exponent digits start at e + 2, behind the e and its sign. In "1e+06" e is 1, so 5 -
        // 3 = 2 digits follow and one zero goes in at index 3, giving "1e+006". Three-digit
        // exponents stay as they are.
        if (e != std::string::npos && text.size() - (e + 2) < 3)
            text.insert(e + 2, 3 - (text.size() - (e + 2)), '0');
        return toWide(text);
    };
    // As above, the fixed seed makes each run draw the same values, precisions and exponents.
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
    // The low end reaches into the subnormals. At the high end the product can pass DBL_MAX and
    // become infinity, which both sides write as inf.
    std::uniform_int_distribution<int> exponent(-320, 308);
    std::uniform_int_distribution<int> precision(1, 17);
    for (int i = 0; i < 5000; ++i) {
        const double value = mantissa(random) * std::pow(10.0, exponent(random) / 1.0);
        const int digits = precision(random);
        SCOPED_TRACE(testing::Message() << value << " with " << digits);
        EXPECT_EQ(formatG(value, digits), reference(value, digits));
    }
}

// [SECTION] formatGcvt

TEST(FormatGcvt, KeepsTheDecimalPoint)
{
    struct Row {
        double value;
        int digits;
        const wchar_t* expected;
    };
    // The digit count sets the switch to the exponent form: with 5 digits, 99999 has exponent 4
    // and stays fixed, while 100000 has exponent 5 and becomes 1.e+005. Unlike formatG, the point
    // stays even with no digits behind it, as in "12.", but inf and nan get none. 123456 is
    // rounded to 5 digits, giving 1.2346e+005.
    const Row rows[] = {
        {12.0, 5, L"12."},
        {0.00001, 5, L"1.e-005"},
        {1.5e10, 5, L"1.5e+010"},
        {12.5, 5, L"12.5"},
        {0.5, 5, L"0.5"},
        {0.0, 5, L"0."},
        {-0.0, 5, L"-0."},
        {-3.0, 5, L"-3."},
        {99999.0, 5, L"99999."},
        {100000.0, 5, L"1.e+005"},
        {123456.0, 5, L"1.2346e+005"},
        {1e100, 3, L"1.e+100"},
        {0.1f, 7, L"0.1"},
        {INF_DOUBLE, 5, L"inf"},
        {std::numeric_limits<double>::quiet_NaN(), 5, L"nan"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.expected);
        EXPECT_EQ(formatGcvt(row.value, row.digits), row.expected);
    }
}
