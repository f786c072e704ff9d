#pragma once
// The typed text formatter: fills a format text from the language file (or anywhere else)
// with run-time arguments, the way C's printf family would, but with arguments that carry
// their types. The language manager's texts format through it (`Text::format`), and so
// does every caller that builds a player text with numbers or names in it.
//
// A format text is never trusted: a conversion without an argument, an argument of a type
// the conversion cannot take, and a conversion this formatter does not know each write the
// visible placeholder FORMAT_PLACEHOLDER ("<?>") in place of the field and formatting goes
// on. Output has no length limit; only field widths and precisions are capped
// (FORMAT_MAX_FIELD) so that a hostile text cannot ask for gigabytes. Numbers are written
// without the process locale: the decimal point is "." unless the caller asks for a comma.
//
// The grammar of a conversion: "%" [flags] [width] ["." precision] [length] conversion.
//   flags       "-" left-align, "+" sign always, " " blank for a plus, "#" alternate form
//               ("0x" before hexadecimal, a point kept with precision 0), "0" pad with zeros
//   width       digits or "*" (taken from an integer argument; negative means "-")
//   precision   digits or "*" (a negative "*" counts as none)
//   length      "h", "hh", "l", "ll", "L", "w", "z", "j", "t", "I", "I32", "I64":
//               accepted and ignored, the arguments know their size
//   conversion  d i      signed decimal of an integer
//               u        unsigned decimal (a negative integer as its 32-bit two's complement,
//                        or 64-bit when it does not fit in 32 bits, as C does)
//               x X      hexadecimal of an integer, lower or upper case
//               f F      a double in fixed notation (precision 6 by default)
//               g G      a double in the engine's %g form (three-digit exponents)
//               c C      a character, or an integer holding a character's code
//               s S      a wide string (precision: most characters written)
//               %        a percent sign (flags and width are ignored)
//
// [SECTION] Arguments
// [SECTION] Formatting
// [SECTION] Checking format texts

#include <cstdint>
#include <string>
#include <vector>

namespace Lanthorn {

// What the formatter writes in place of a field it cannot fill.
inline constexpr const wchar_t* FORMAT_PLACEHOLDER = L"<?>";

// The widest field and the largest precision a conversion may ask for; larger values are
// cut to it.
constexpr int FORMAT_MAX_FIELD = 1024;

// [SECTION] Arguments

// One typed argument of the formatter. Built implicitly from the value, so callers write
// `text->format({count, 2.5, L"Klondike"})`. A null wide-character pointer gives an argument
// of kind NONE, which every conversion refuses.
class FormatArg {
public:
    enum Kind { NONE, INTEGER, UNSIGNED, DOUBLE, CHARACTER, STRING };

    FormatArg(int value) : m_kind(INTEGER), m_integer(value) {}
    FormatArg(long value) : m_kind(INTEGER), m_integer(value) {}
    FormatArg(long long value) : m_kind(INTEGER), m_integer(value) {}
    FormatArg(unsigned value) : m_kind(UNSIGNED), m_unsigned(value) {}
    FormatArg(unsigned long value) : m_kind(UNSIGNED), m_unsigned(value) {}
    FormatArg(unsigned long long value) : m_kind(UNSIGNED), m_unsigned(value) {}
    FormatArg(double value) : m_kind(DOUBLE), m_double(value) {}
    FormatArg(float value) : m_kind(DOUBLE), m_double(value) {}
    FormatArg(wchar_t value) : m_kind(CHARACTER), m_character(value) {}
    FormatArg(const wchar_t* value) : m_kind(value ? STRING : NONE), m_string(value ? value : L"") {}
    FormatArg(const std::wstring& value) : m_kind(STRING), m_string(value) {}

    Kind getKind() const { return m_kind; }
    // True for INTEGER and UNSIGNED.
    bool isInteger() const { return m_kind == INTEGER || m_kind == UNSIGNED; }
    long long getInteger() const { return m_integer; }
    unsigned long long getUnsigned() const { return m_unsigned; }
    double getDouble() const { return m_double; }
    wchar_t getCharacter() const { return m_character; }
    const std::wstring& getString() const { return m_string; }

private:
    Kind m_kind;
    long long m_integer = 0;
    unsigned long long m_unsigned = 0;
    double m_double = 0.0;
    wchar_t m_character = 0;
    std::wstring m_string;
};

// [SECTION] Formatting

// The format text with every conversion filled from the arguments in order (see the top of
// this file). With `decimalComma`, numbers written by %f and %g use "," as their decimal
// point. Arguments beyond the last conversion are ignored.
std::wstring formatText(const std::wstring& format, const std::vector<FormatArg>& args, bool decimalComma = false);

// [SECTION] Checking format texts

// The arguments the format text asks for, one letter each, in order: 'i' an integer (d i u
// x X, and a "*" width or precision), 'f' a double (f F g G), 'c' a character (c C), 's' a
// string (s S), and '?' for a conversion this formatter does not know or a "%" at the very
// end. "%%" asks for nothing. Data checks compare it between the languages of a text.
std::wstring formatArgumentKinds(const std::wstring& format);

// Whether a locale name, in the Windows form ("French_Canada.1252") or the POSIX form
// ("fr_CA.UTF-8"), names a language whose numbers use a decimal comma. Texts with such a
// locale format with a comma. Unknown names, "C" and the empty name give false.
bool localeUsesDecimalComma(const std::string& localeName);

} // namespace Lanthorn
