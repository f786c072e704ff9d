#include "engine/core/Numbers.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

// [SECTION] Character classes
// [SECTION] Reading
// [SECTION] Writing

namespace Lanthorn {

namespace {

// [SECTION] Character classes
// The readers work on 8-bit and wide text alike; these tests only accept ASCII, so no
// locale and no code page is involved.

template <typename Char>
bool isSpace(Char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The value of a digit in bases up to 36 (letters in either case), or 36 for anything else.
template <typename Char>
int digitValue(Char c)
{
    if (c >= '0' && c <= '9')
        return static_cast<int>(c - '0');
    if (c >= 'a' && c <= 'z')
        return static_cast<int>(c - 'a') + 10;
    if (c >= 'A' && c <= 'Z')
        return static_cast<int>(c - 'A') + 10;
    return 36;
}

template <typename Char>
const Char* skipSpace(const Char* p, const Char* end)
{
    while (p < end && isSpace(*p))
        ++p;
    return p;
}

// Consumes a '+' or '-' if there is one; true for '-'.
template <typename Char>
bool readSign(const Char*& p, const Char* end)
{
    if (p < end && (*p == '+' || *p == '-'))
        return *p++ == '-';
    return false;
}

// True when the text at p starts with the lower-case ASCII word, in any case.
template <typename Char>
bool startsWithWord(const Char* p, const Char* end, const char* word)
{
    for (; *word; ++word, ++p) {
        if (p >= end)
            return false;
        Char c = *p;
        if (c >= 'A' && c <= 'Z')
            c = static_cast<Char>(c - 'A' + 'a');
        if (c != static_cast<Char>(*word))
            return false;
    }
    return true;
}

// [SECTION] Reading

template <typename Char>
int parseIntChars(const Char* p, const Char* end)
{
    p = skipSpace(p, end);
    const bool negative = readSign(p, end);
    // Past 2^31 the result is saturated anyway; stop accumulating so nothing overflows.
    const int64_t limit = int64_t(INT_MAX) + 1;
    int64_t magnitude = 0;
    for (; p < end && isDigit(*p); ++p) {
        if (magnitude <= limit)
            magnitude = magnitude * 10 + (*p - '0');
    }
    if (negative)
        return magnitude >= limit ? INT_MIN : static_cast<int>(-magnitude);
    return magnitude > INT_MAX ? INT_MAX : static_cast<int>(magnitude);
}

template <typename Char>
unsigned parseUnsignedChars(const Char* p, const Char* end, int base)
{
    if (base < 0 || base == 1 || base > 36)
        return 0;
    p = skipSpace(p, end);
    const bool negative = readSign(p, end);
    // A "0x" prefix counts only when a hex digit follows; otherwise the 0 is the number.
    const bool hexPrefix = end - p >= 3 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')
        && digitValue(p[2]) < 16;
    if ((base == 16 || base == 0) && hexPrefix) {
        p += 2;
        base = 16;
    } else if (base == 0) {
        base = (p < end && *p == '0') ? 8 : 10;
    }
    const uint64_t limit = UINT32_MAX;
    uint64_t magnitude = 0;
    bool anyDigit = false;
    for (; p < end && digitValue(*p) < base; ++p) {
        anyDigit = true;
        if (magnitude <= limit)
            magnitude = magnitude * base + digitValue(*p);
    }
    if (!anyDigit)
        return 0;
    if (magnitude > limit)
        return UINT32_MAX;
    const uint32_t value = static_cast<uint32_t>(magnitude);
    return negative ? 0u - value : value;
}

// Reads an exponent's digits, saturating far beyond any double's range.
template <typename Char>
int64_t readExponentDigits(const Char* p, const Char* end)
{
    int64_t exponent = 0;
    for (; p < end && isDigit(*p); ++p) {
        if (exponent < 1000000)
            exponent = exponent * 10 + (*p - '0');
    }
    return exponent;
}

// For a decimal number that std::from_chars found out of range: true when it is too large
// (its first significant digit stands at or above the units place), false when too small.
template <typename Char>
bool isTooLarge(const Char* p, const Char* end)
{
    int64_t position = -1; // decimal exponent of the digit being looked at
    int64_t integerDigits = 0;
    for (; p < end && isDigit(*p); ++p)
        ++integerDigits;
    bool found = false;
    // Leading zeros of the integer part were counted too; find the first non-zero digit.
    const Char* scan = p - integerDigits;
    for (int64_t i = 0; i < integerDigits; ++i, ++scan) {
        if (*scan != '0') {
            position = integerDigits - 1 - i;
            found = true;
            break;
        }
    }
    if (p < end && *p == '.')
        ++p;
    for (int64_t i = 1; p < end && isDigit(*p); ++p, ++i) {
        if (!found && *p != '0') {
            position = -i;
            found = true;
        }
    }
    int64_t exponent = 0;
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        const bool negative = readSign(p, end);
        exponent = readExponentDigits(p, end);
        if (negative)
            exponent = -exponent;
    }
    return position + exponent >= 0;
}

template <typename Char>
double parseDoubleChars(const Char* p, const Char* end)
{
    p = skipSpace(p, end);
    const bool negative = readSign(p, end);
    const double sign = negative ? -1.0 : 1.0;
    if (startsWithWord(p, end, "inf"))
        return sign * std::numeric_limits<double>::infinity();
    if (startsWithWord(p, end, "nan"))
        return std::copysign(std::numeric_limits<double>::quiet_NaN(), sign);

    // Find the extent of digits [. digits] [e [sign] digits]; the exponent counts only when
    // it has a digit.
    const Char* start = p;
    int mantissaDigits = 0;
    for (; p < end && isDigit(*p); ++p)
        ++mantissaDigits;
    if (p < end && *p == '.') {
        ++p;
        for (; p < end && isDigit(*p); ++p)
            ++mantissaDigits;
    }
    if (mantissaDigits == 0)
        return 0.0;
    if (p < end && (*p == 'e' || *p == 'E')) {
        const Char* q = p + 1;
        if (q < end && (*q == '+' || *q == '-'))
            ++q;
        if (q < end && isDigit(*q)) {
            while (q < end && isDigit(*q))
                ++q;
            p = q;
        }
    }

    // The span is pure ASCII now; hand it to from_chars as 8-bit text.
    std::string ascii(static_cast<size_t>(p - start), '0');
    for (size_t i = 0; i < ascii.size(); ++i)
        ascii[i] = static_cast<char>(start[i]);
    double value = 0.0;
    const auto result = std::from_chars(ascii.data(), ascii.data() + ascii.size(), value,
                                        std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range)
        value = isTooLarge(start, p) ? std::numeric_limits<double>::infinity() : 0.0;
    return sign * value;
}

// [SECTION] Writing

std::wstring widenAscii(const char* text, size_t size)
{
    std::wstring out(size, L' ');
    for (size_t i = 0; i < size; ++i)
        out[i] = static_cast<wchar_t>(text[i]);
    return out;
}

// Large enough for %g with the largest precision we allow, a sign, a point, "0.000" before
// small numbers and a widened exponent.
const int MAX_PRECISION = 100;
const size_t G_BUFFER_SIZE = MAX_PRECISION + 32;

// Writes the value as C %g does, into buf; returns the length. Infinities and NaN are
// written "inf", "-inf" and "nan".
size_t writeG(char* buf, double value, int precision)
{
    if (std::isnan(value)) {
        std::memcpy(buf, "nan", 3);
        return 3;
    }
    if (std::isinf(value)) {
        const char* text = value < 0 ? "-inf" : "inf";
        std::memcpy(buf, text, std::strlen(text));
        return std::strlen(text);
    }
    if (precision < 0)
        precision = 6;
    if (precision == 0)
        precision = 1;
    if (precision > MAX_PRECISION)
        precision = MAX_PRECISION;
    const auto result = std::to_chars(buf, buf + G_BUFFER_SIZE - 2, value,
                                      std::chars_format::general, precision);
    return static_cast<size_t>(result.ptr - buf);
}

// Pads the exponent of a number written by writeG to at least three digits ("e+06" becomes
// "e+006"); returns the new length.
size_t widenExponent(char* buf, size_t size)
{
    const char* e = static_cast<const char*>(std::memchr(buf, 'e', size));
    if (e == nullptr)
        return size;
    const size_t digitsAt = static_cast<size_t>(e - buf) + 2; // after 'e' and the sign
    const size_t digits = size - digitsAt;
    if (digits >= 3)
        return size;
    const size_t pad = 3 - digits;
    std::memmove(buf + digitsAt + pad, buf + digitsAt, digits);
    std::memset(buf + digitsAt, '0', pad);
    return size + pad;
}

// Gives the mantissa of a finite number written by writeG a decimal point if it has none
// ("12" becomes "12.", "1e-05" becomes "1.e-05"); returns the new length.
size_t keepDecimalPoint(char* buf, size_t size)
{
    const char* e = static_cast<const char*>(std::memchr(buf, 'e', size));
    const size_t mantissaEnd = e ? static_cast<size_t>(e - buf) : size;
    if (std::memchr(buf, '.', mantissaEnd) != nullptr)
        return size;
    std::memmove(buf + mantissaEnd + 1, buf + mantissaEnd, size - mantissaEnd);
    buf[mantissaEnd] = '.';
    return size + 1;
}

} // namespace

int parseInt(std::wstring_view text)
{
    return parseIntChars(text.data(), text.data() + text.size());
}

int parseInt(const std::string& text)
{
    return parseIntChars(text.data(), text.data() + text.size());
}

unsigned parseUnsigned(std::wstring_view text, int base)
{
    return parseUnsignedChars(text.data(), text.data() + text.size(), base);
}

unsigned parseUnsigned(const std::string& text, int base)
{
    return parseUnsignedChars(text.data(), text.data() + text.size(), base);
}

double parseDouble(std::wstring_view text)
{
    return parseDoubleChars(text.data(), text.data() + text.size());
}

double parseDouble(const std::string& text)
{
    return parseDoubleChars(text.data(), text.data() + text.size());
}

std::wstring formatInt(int value)
{
    char buf[16];
    const auto result = std::to_chars(buf, buf + sizeof buf, value);
    return widenAscii(buf, static_cast<size_t>(result.ptr - buf));
}

std::wstring formatUnsigned(unsigned value)
{
    char buf[16];
    const auto result = std::to_chars(buf, buf + sizeof buf, value);
    return widenAscii(buf, static_cast<size_t>(result.ptr - buf));
}

std::wstring formatHex(unsigned value)
{
    char buf[16];
    const auto result = std::to_chars(buf, buf + sizeof buf, value, 16);
    return widenAscii(buf, static_cast<size_t>(result.ptr - buf));
}

std::wstring formatG(double value, int precision)
{
    char buf[G_BUFFER_SIZE];
    size_t size = writeG(buf, value, precision);
    size = widenExponent(buf, size);
    return widenAscii(buf, size);
}

std::wstring formatGcvt(double value, int digits)
{
    char buf[G_BUFFER_SIZE];
    size_t size = writeG(buf, value, digits);
    if (std::isfinite(value))
        size = keepDecimalPoint(buf, size);
    size = widenExponent(buf, size);
    return widenAscii(buf, size);
}

std::wstring formatFloatRoundTrip(float value)
{
    if (!std::isfinite(value))
        return L"0";
    // Nine digits always name a float uniquely; seventeen name the double the float widens to
    // exactly, should reading through double ever round the nine-digit text differently.
    for (int digits = 6; digits <= 9; ++digits) {
        std::wstring text = formatG(value, digits);
        if (float(parseDouble(text)) == value)
            return text;
    }
    return formatG(value, 17);
}

} // namespace Lanthorn
