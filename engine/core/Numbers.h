#pragma once
// Numbers read from and written to text, the way every data file and save file of the
// engine and the game spells them.
//
// The readers behave like the C library's atoi, strtoul and strtod, the writers like its %g
// and gcvt forms with three-digit exponents ("1e+006"), but all of them are our own: they
// never depend on the process locale, always work in 32 bits, and have no undefined
// behaviour on overflow (atoi saturates). The property tree's typed getters and setters are
// built on them. The binary readers (archives, wave files, DDS images) take their
// little-endian numbers from here too.
//
// [SECTION] Reading
// [SECTION] Writing
// [SECTION] Binary files

#include <cstdint>
#include <string>
#include <string_view>

namespace Lanthorn {

// [SECTION] Reading

// True for the decimal digits 0 to 9 (no other script's digits).
inline bool isDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

// Reads a decimal integer like C atoi: leading white space, an optional sign, digits up to
// the first other character. No digits give 0; values beyond the int range saturate at
// INT_MIN / INT_MAX. "12abc" gives 12.
int parseInt(std::wstring_view text);
int parseInt(const std::string& text);

// Reads an unsigned 32-bit number like C strtoul: white space, an optional sign, digits of
// the base (2 to 36, letters in either case). Base 16 accepts a "0x"/"0X" prefix; base 0
// picks the base from the prefix ("0x" hex, a leading 0 octal, else decimal). A minus sign
// negates modulo 2^32 ("-1" gives 4294967295); a magnitude beyond 32 bits gives 4294967295,
// with or without a minus. No digits, or a base outside 0 and 2-36, give 0.
unsigned parseUnsigned(std::wstring_view text, int base = 10);
unsigned parseUnsigned(const std::string& text, int base = 10);

// Reads a floating-point number like C strtod with "." as the decimal point: white space,
// an optional sign, digits with an optional fraction and exponent ("1.5e2" is 150), or
// "inf", "infinity" and "nan" in any case. Reading stops at the first character that does
// not belong; 0 when nothing converts. Too large a value gives an infinity, too small a 0.
double parseDouble(std::wstring_view text);
double parseDouble(const std::string& text);

// [SECTION] Writing

// Signed decimal without leading zeros ("-42").
std::wstring formatInt(int value);

// Unsigned decimal ("4294967295").
std::wstring formatUnsigned(unsigned value);

// Lower-case hexadecimal without prefix or leading zeros (255 gives "ff", 0 gives "0").
std::wstring formatHex(unsigned value);

// Writes like C %g with the given precision (significant digits; 0 counts as 1): trailing
// zeros and a trailing point removed, exponent form when the decimal exponent is below -4
// or at least the precision, the exponent with its sign and at least three digits. Examples
// with precision 6: "0.5", "1234.57", "123457", "1e+006", "2.5e-005", "-0". Infinities and
// NaN are written "inf", "-inf" and "nan".
std::wstring formatG(double value, int precision = 6);

// Writes in the gcvt form: as formatG with `digits` significant digits, except that the
// mantissa always keeps its decimal point: 12 with 5 digits gives "12.", 0.00001 gives
// "1.e-005", 1.5e10 gives "1.5e+010".
std::wstring formatGcvt(double value, int digits);

// Writes a float so that parseDouble reads it back to the same float: as formatG with the
// fewest significant digits from 6 on that do (so values that six digits hold are written as
// formatG writes them: 1234567 gives "1234567", 0.1f gives "0.1"). For saved values that the
// default six digits would round (points, scores, times). A value that is no finite number
// (NaN, an infinity) is written as "0", since no saved file may hold one.
std::wstring formatFloatRoundTrip(float value);

// [SECTION] Binary files

// The 32-bit number stored little-endian in the four bytes at `bytes`.
inline std::uint32_t readU32(const std::uint8_t* bytes)
{
    return std::uint32_t(bytes[0]) | (std::uint32_t(bytes[1]) << 8) | (std::uint32_t(bytes[2]) << 16) |
           (std::uint32_t(bytes[3]) << 24);
}

} // namespace Lanthorn
