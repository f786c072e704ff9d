// The typed text formatter; see TextFormat.h.
//
// [SECTION] Conversions
// [SECTION] Fields
// [SECTION] Formatting
// [SECTION] Checking format texts

#include "engine/graphics/TextFormat.h"

#include "engine/core/Numbers.h"
#include "engine/core/Text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>

namespace Lanthorn {

namespace {

// [SECTION] Conversions

// One conversion of a format text as read by readConversion.
struct Conversion {
    bool leftAlign = false;
    bool plusSign = false;
    bool blankSign = false;
    bool alternate = false;
    bool zeroPad = false;
    bool widthFromArgument = false;
    bool precisionFromArgument = false;
    int width = 0;
    int precision = -1;    // -1: none given
    wchar_t letter = 0;    // the conversion character; 0 at the end of the text
    size_t end = 0;        // the position just after the conversion
};

// Reads a run of digits at `pos` into a number capped at FORMAT_MAX_FIELD.
int readDigits(const std::wstring& text, size_t& pos)
{
    int value = 0;
    while (pos < text.size() && text[pos] >= L'0' && text[pos] <= L'9') {
        value = value * 10 + int(text[pos] - L'0');
        if (value > FORMAT_MAX_FIELD)
            value = FORMAT_MAX_FIELD;
        ++pos;
    }
    return value;
}

// Skips a length modifier at `pos`; the arguments carry their own sizes.
void skipLength(const std::wstring& text, size_t& pos)
{
    if (text.compare(pos, 3, L"I64") == 0 || text.compare(pos, 3, L"I32") == 0) {
        pos += 3;
        return;
    }
    while (pos < text.size() && std::wstring_view(L"hlLwzjtI").find(text[pos]) != std::wstring_view::npos)
        ++pos;
}

// Reads the conversion whose "%" stands at `percent`.
Conversion readConversion(const std::wstring& text, size_t percent)
{
    Conversion conversion;
    size_t pos = percent + 1;
    for (; pos < text.size(); ++pos) {
        wchar_t c = text[pos];
        if (c == L'-')
            conversion.leftAlign = true;
        else if (c == L'+')
            conversion.plusSign = true;
        else if (c == L' ')
            conversion.blankSign = true;
        else if (c == L'#')
            conversion.alternate = true;
        else if (c == L'0')
            conversion.zeroPad = true;
        else
            break;
    }
    if (pos < text.size() && text[pos] == L'*') {
        conversion.widthFromArgument = true;
        ++pos;
    } else {
        conversion.width = readDigits(text, pos);
    }
    if (pos < text.size() && text[pos] == L'.') {
        ++pos;
        if (pos < text.size() && text[pos] == L'*') {
            conversion.precisionFromArgument = true;
            ++pos;
        } else {
            conversion.precision = readDigits(text, pos);
        }
    }
    skipLength(text, pos);
    if (pos < text.size()) {
        conversion.letter = text[pos];
        ++pos;
    }
    conversion.end = pos;
    return conversion;
}

// The kind of argument a conversion letter takes: 'i', 'f', 'c', 's', 0 for "%" and '?'
// for a letter this formatter does not know.
wchar_t argumentKind(wchar_t letter)
{
    switch (letter) {
    case L'd': case L'i': case L'u': case L'x': case L'X':
        return L'i';
    case L'f': case L'F': case L'g': case L'G':
        return L'f';
    case L'c': case L'C':
        return L'c';
    case L's': case L'S':
        return L's';
    case L'%':
        return 0;
    default:
        return L'?';
    }
}

// [SECTION] Fields

// Pads the field to the conversion's width: blanks on the left or right, or zeros between
// the sign or prefix and the digits.
std::wstring pad(const Conversion& conversion, const std::wstring& prefix, const std::wstring& body, bool zerosAllowed)
{
    size_t length = prefix.size() + body.size();
    size_t width = size_t(conversion.width);
    if (length >= width)
        return prefix + body;
    std::wstring fill(width - length, L' ');
    if (conversion.leftAlign)
        return prefix + body + fill;
    if (conversion.zeroPad && zerosAllowed)
        return prefix + std::wstring(width - length, L'0') + body;
    return fill + prefix + body;
}

std::wstring widenAscii(const char* begin, const char* end)
{
    return std::wstring(begin, end);
}

// Upper-cases a-z only (hexadecimal digits, "e", "inf", "nan").
void upperAscii(std::wstring& text)
{
    for (wchar_t& c : text)
        if (c >= L'a' && c <= L'z')
            c = wchar_t(c - L'a' + L'A');
}

// The digits of an unsigned value in base 10 or 16.
std::wstring digitsOf(unsigned long long value, int base, bool upperCase)
{
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, base);
    std::wstring digits = widenAscii(buffer, result.ptr);
    if (upperCase)
        upperAscii(digits);
    return digits;
}

// An integer conversion (d i u x X) of an integer argument.
std::wstring integerField(const Conversion& conversion, const FormatArg& arg)
{
    bool isSigned = conversion.letter == L'd' || conversion.letter == L'i';
    bool negative = false;
    unsigned long long magnitude = 0;
    if (arg.getKind() == FormatArg::UNSIGNED) {
        magnitude = arg.getUnsigned();
    } else if (isSigned) {
        long long value = arg.getInteger();
        negative = value < 0;
        magnitude = negative ? 0ull - (unsigned long long)value : (unsigned long long)value;
    } else {
        // %u and %x of a negative integer: its two's complement, in 32 bits when it fits.
        long long value = arg.getInteger();
        magnitude = (value < 0 && value >= INT32_MIN) ? (unsigned long long)(uint32_t)value : (unsigned long long)value;
    }

    int base = (conversion.letter == L'x' || conversion.letter == L'X') ? 16 : 10;
    std::wstring digits = digitsOf(magnitude, base, conversion.letter == L'X');
    if (conversion.precision >= 0) {
        if (conversion.precision == 0 && magnitude == 0)
            digits.clear();
        else if (digits.size() < size_t(conversion.precision))
            digits.insert(0, size_t(conversion.precision) - digits.size(), L'0');
    }

    std::wstring prefix;
    if (negative)
        prefix = L"-";
    else if (isSigned && conversion.plusSign)
        prefix = L"+";
    else if (isSigned && conversion.blankSign)
        prefix = L" ";
    if (base == 16 && conversion.alternate && magnitude != 0)
        prefix += conversion.letter == L'X' ? L"0X" : L"0x";
    return pad(conversion, prefix, digits, conversion.precision < 0);
}

// A floating-point conversion (f F g G) of a double.
std::wstring doubleField(const Conversion& conversion, double value, bool decimalComma)
{
    bool upperCase = conversion.letter == L'F' || conversion.letter == L'G';
    bool negative = std::signbit(value) && !std::isnan(value);
    double magnitude = std::fabs(value);
    int precision = conversion.precision < 0 ? 6 : conversion.precision;
    bool finite = std::isfinite(magnitude);

    std::wstring body;
    if (!finite) {
        body = std::isnan(magnitude) ? L"nan" : L"inf";
    } else if (conversion.letter == L'f' || conversion.letter == L'F') {
        // 309 digits before the point at most, then the precision.
        std::string buffer(size_t(precision) + 320, '\0');
        auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude, std::chars_format::fixed, precision);
        body = widenAscii(buffer.data(), result.ptr);
        if (conversion.alternate && precision == 0)
            body += L'.';
    } else {
        body = formatG(magnitude, precision);
    }
    if (upperCase)
        upperAscii(body);
    if (decimalComma)
        for (wchar_t& c : body)
            if (c == L'.')
                c = L',';

    std::wstring prefix;
    if (negative)
        prefix = L"-";
    else if (conversion.plusSign)
        prefix = L"+";
    else if (conversion.blankSign)
        prefix = L" ";
    return pad(conversion, prefix, body, finite);
}

// Whether the value is the code of a character a text may hold (not 0, no surrogate).
bool isCharacterCode(unsigned long long code)
{
    return code != 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
}

// The field of one conversion, or the placeholder when the argument does not fit it.
std::wstring field(const Conversion& conversion, const FormatArg* arg, bool decimalComma)
{
    if (!arg)
        return FORMAT_PLACEHOLDER;
    switch (argumentKind(conversion.letter)) {
    case L'i':
        if (arg->isInteger())
            return integerField(conversion, *arg);
        break;
    case L'f':
        if (arg->getKind() == FormatArg::DOUBLE)
            return doubleField(conversion, arg->getDouble(), decimalComma);
        break;
    case L'c': {
        unsigned long long code = 0;
        if (arg->getKind() == FormatArg::CHARACTER)
            code = (unsigned long long)(uint32_t)arg->getCharacter();
        else if (arg->getKind() == FormatArg::UNSIGNED)
            code = arg->getUnsigned();
        else if (arg->getKind() == FormatArg::INTEGER && arg->getInteger() > 0)
            code = (unsigned long long)arg->getInteger();
        if (isCharacterCode(code))
            return pad(conversion, std::wstring(), std::wstring(1, wchar_t(code)), false);
        break;
    }
    case L's':
        if (arg->getKind() == FormatArg::STRING) {
            const std::wstring& text = arg->getString();
            if (conversion.precision >= 0 && text.size() > size_t(conversion.precision))
                return pad(conversion, std::wstring(), text.substr(0, size_t(conversion.precision)), false);
            return pad(conversion, std::wstring(), text, false);
        }
        break;
    default:
        break;
    }
    return FORMAT_PLACEHOLDER;
}

// Takes the next argument as a "*" width or precision; false when it is missing or no integer.
bool takeStarArgument(const std::vector<FormatArg>& args, size_t& next, long long& value)
{
    if (next >= args.size())
        return false;
    const FormatArg& arg = args[next++];
    if (arg.getKind() == FormatArg::INTEGER)
        value = arg.getInteger();
    else if (arg.getKind() == FormatArg::UNSIGNED)
        value = arg.getUnsigned() > (unsigned long long)FORMAT_MAX_FIELD ? FORMAT_MAX_FIELD : (long long)arg.getUnsigned();
    else
        return false;
    return true;
}

} // namespace

// [SECTION] Formatting

std::wstring formatText(const std::wstring& format, const std::vector<FormatArg>& args, bool decimalComma)
{
    std::wstring out;
    out.reserve(format.size());
    size_t next = 0; // the next argument to take
    size_t pos = 0;
    while (pos < format.size()) {
        size_t percent = format.find(L'%', pos);
        if (percent == std::wstring::npos) {
            out.append(format, pos, std::wstring::npos);
            break;
        }
        out.append(format, pos, percent - pos);
        Conversion conversion = readConversion(format, percent);
        pos = conversion.end;

        if (conversion.letter == L'%') {
            out += L'%';
            continue;
        }
        if (argumentKind(conversion.letter) == L'?') {
            out += FORMAT_PLACEHOLDER;
            continue;
        }
        bool starsOk = true;
        if (conversion.widthFromArgument) {
            long long width = 0;
            starsOk = takeStarArgument(args, next, width);
            if (width < 0) {
                conversion.leftAlign = true;
                width = width < -FORMAT_MAX_FIELD ? FORMAT_MAX_FIELD : -width;
            }
            conversion.width = int(width > FORMAT_MAX_FIELD ? FORMAT_MAX_FIELD : width);
        }
        if (conversion.precisionFromArgument) {
            long long precision = -1;
            starsOk = takeStarArgument(args, next, precision) && starsOk;
            conversion.precision = int(precision < 0 ? -1 : (precision > FORMAT_MAX_FIELD ? FORMAT_MAX_FIELD : precision));
        }
        const FormatArg* arg = next < args.size() ? &args[next] : nullptr;
        if (arg)
            ++next;
        out += starsOk ? field(conversion, arg, decimalComma) : std::wstring(FORMAT_PLACEHOLDER);
    }
    return out;
}

// [SECTION] Checking format texts

std::wstring formatArgumentKinds(const std::wstring& format)
{
    std::wstring kinds;
    size_t pos = format.find(L'%');
    while (pos != std::wstring::npos) {
        Conversion conversion = readConversion(format, pos);
        wchar_t kind = argumentKind(conversion.letter);
        if (kind == L'?') {
            kinds += L'?';
        } else if (kind != 0) {
            if (conversion.widthFromArgument)
                kinds += L'i';
            if (conversion.precisionFromArgument)
                kinds += L'i';
            kinds += kind;
        }
        pos = format.find(L'%', conversion.end);
    }
    return kinds;
}

bool localeUsesDecimalComma(const std::string& localeName)
{
    // The language part: up to the first "_", "-", "." or "@", lower case.
    std::string language = lowerAscii(localeName.substr(0, localeName.find_first_of("_-.@")));
    static const char* const commaLanguages[] = {
        // Windows names
        "french", "german", "deutsch", "italian", "spanish", "dutch", "portuguese", "russian", "polish",
        "swedish", "danish", "norwegian", "finnish", "czech", "slovak", "hungarian", "turkish", "greek",
        "romanian", "croatian", "slovenian", "bulgarian", "ukrainian", "indonesian", "fra", "deu", "ger",
        "ita", "esp", "nld", "ptg", "rus", "plk", "sve", "dan", "nor", "fin", "csy", "trk",
        // POSIX language codes
        "fr", "de", "it", "es", "nl", "pt", "ru", "pl", "sv", "da", "nb", "nn", "no", "fi", "cs", "sk",
        "hu", "tr", "el", "ro", "hr", "sl", "bg", "uk", "id"};
    for (const char* name : commaLanguages)
        if (language == name)
            return true;
    return false;
}

} // namespace Lanthorn
