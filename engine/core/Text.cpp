#include "engine/core/Text.h"

#include "platform/Utf8.h"

#include <algorithm>

// [SECTION] Windows-1252
// [SECTION] UTF-8
// [SECTION] UTF-16
// [SECTION] File text
// [SECTION] Small helpers

namespace Lanthorn {

namespace {

const char32_t REPLACEMENT = 0xFFFD;

// The characters of the bytes 0x80-0x9F in Windows-1252. The code page leaves five of them
// undefined; those map to the character of the same value, as Windows itself does.
const char32_t CP1252_HIGH_CONTROLS[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 0x80-0x87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 0x88-0x8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 0x90-0x97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 0x98-0x9F
};

// The code point a wide character holds; wchar_t is signed, so a negative value becomes a
// large one that no encoder accepts.
char32_t codePoint(wchar_t c)
{
    return static_cast<char32_t>(c);
}

bool isHighSurrogate(char32_t c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

bool isLowSurrogate(char32_t c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

char32_t combineSurrogates(char32_t high, char32_t low)
{
    return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
}

// The two halves of a character above U+FFFF in UTF-16.
char16_t highSurrogateOf(char32_t c)
{
    return static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
}

char16_t lowSurrogateOf(char32_t c)
{
    return static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
}

// The value UTF-16 writes for a wide character: the character itself (lone surrogates
// included), or U+FFFD beyond U+10FFFF.
char32_t utf16Value(wchar_t wc)
{
    char32_t c = codePoint(wc);
    return c > 0x10FFFF ? REPLACEMENT : c;
}

// The characters of Windows-1252 bytes.
std::wstring windows1252ToWide(const unsigned char* bytes, size_t size)
{
    std::wstring out(size, L' ');
    for (size_t i = 0; i < size; ++i) {
        const unsigned char byte = bytes[i];
        if (byte >= 0x80 && byte <= 0x9F)
            out[i] = static_cast<wchar_t>(CP1252_HIGH_CONTROLS[byte - 0x80]);
        else
            out[i] = static_cast<wchar_t>(byte);
    }
    return out;
}

// Decodes UTF-16BE bytes as decodeUtf16Le does little-endian ones.
std::wstring decodeUtf16Be(const unsigned char* bytes, size_t size)
{
    std::string pairs(size / 2 * 2, '\0');
    for (size_t i = 0; i + 1 < size; i += 2) {
        pairs[i] = static_cast<char>(bytes[i + 1]);
        pairs[i + 1] = static_cast<char>(bytes[i]);
    }
    return decodeUtf16Le(reinterpret_cast<const unsigned char*>(pairs.data()), pairs.size());
}

// The Windows-1252 byte of a character, or a blank when the code page has none.
char narrowOne(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<char>(c);
    for (int i = 0; i < 32; ++i) {
        if (CP1252_HIGH_CONTROLS[i] == c)
            return static_cast<char>(0x80 + i);
    }
    return ' ';
}

} // namespace

// [SECTION] Windows-1252

std::string toNarrow(const std::wstring& text)
{
    std::string out(text.size(), ' ');
    for (size_t i = 0; i < text.size(); ++i)
        out[i] = narrowOne(codePoint(text[i]));
    return out;
}

std::wstring toWide(const std::string& text)
{
    return windows1252ToWide(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

std::wstring latin1ToWide(const unsigned char* bytes, size_t size)
{
    std::wstring out(size, L' ');
    for (size_t i = 0; i < size; ++i)
        out[i] = static_cast<wchar_t>(bytes[i]);
    return out;
}

// [SECTION] UTF-8

std::string toUtf8(const std::wstring& text)
{
    return Platform::wideToUtf8(text);
}

std::wstring fromUtf8(const std::string& text)
{
    return Platform::utf8ToWide(text);
}

// [SECTION] UTF-16

std::u16string toUtf16(const std::wstring& text)
{
    std::u16string out;
    out.reserve(text.size());
    for (wchar_t wc : text) {
        const char32_t c = utf16Value(wc);
        if (c < 0x10000) {
            out += static_cast<char16_t>(c);
        } else {
            out += highSurrogateOf(c);
            out += lowSurrogateOf(c);
        }
    }
    return out;
}

std::wstring fromUtf16(const std::u16string& text)
{
    std::wstring out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (isHighSurrogate(c) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
            c = combineSurrogates(c, text[i + 1]);
            ++i;
        }
        out += static_cast<wchar_t>(c);
    }
    return out;
}

std::wstring decodeUtf16Le(const unsigned char* bytes, size_t size)
{
    const size_t units = size / 2;
    std::wstring out(units, L'\0');
    wchar_t* dst = out.data();
    size_t written = 0;
    for (size_t i = 0; i < units; ++i) {
        char32_t c = bytes[2 * i] | (bytes[2 * i + 1] << 8);
        if (isHighSurrogate(c) && i + 1 < units) {
            char32_t next = bytes[2 * i + 2] | (bytes[2 * i + 3] << 8);
            if (isLowSurrogate(next)) {
                c = combineSurrogates(c, next);
                ++i;
            }
        }
        dst[written++] = static_cast<wchar_t>(c);
    }
    out.resize(written);
    return out;
}

void appendUtf16Le(std::string& out, std::wstring_view text)
{
    // Count the units first, so the output grows once and the loop writes through a pointer.
    size_t units = text.size();
    for (wchar_t wc : text) {
        if (utf16Value(wc) >= 0x10000)
            ++units;
    }
    const size_t start = out.size();
    out.resize(start + 2 * units);
    char* dst = out.data() + start;
    for (wchar_t wc : text) {
        char32_t c = utf16Value(wc);
        if (c >= 0x10000) {
            const char16_t high = highSurrogateOf(c);
            *dst++ = static_cast<char>(high & 0xFF);
            *dst++ = static_cast<char>(high >> 8);
            c = lowSurrogateOf(c);
        }
        *dst++ = static_cast<char>(c & 0xFF);
        *dst++ = static_cast<char>(c >> 8);
    }
}

// [SECTION] File text

TextEncoding detectTextEncoding(const unsigned char* bytes, size_t size)
{
    if (size >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
        return TextEncoding::UTF8;
    if (size >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE)
        return TextEncoding::UTF16_LE;
    if (size >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF)
        return TextEncoding::UTF16_BE;
    return TextEncoding::EIGHT_BIT;
}

std::wstring decodeFileText(const unsigned char* bytes, size_t size)
{
    switch (detectTextEncoding(bytes, size)) {
    case TextEncoding::UTF8:
        return Platform::utf8ToWide(bytes, size);
    case TextEncoding::UTF16_LE:
        return decodeUtf16Le(bytes, size);
    case TextEncoding::UTF16_BE:
        return decodeUtf16Be(bytes, size);
    case TextEncoding::EIGHT_BIT:
        break;
    }
    size_t broken = 0;
    std::wstring text = Platform::utf8ToWide(bytes, size, &broken);
    return broken == 0 ? text : windows1252ToWide(bytes, size);
}

// [SECTION] Small helpers

std::wstring lowerAscii(std::wstring text)
{
    for (wchar_t& c : text) {
        if (c >= L'A' && c <= L'Z')
            c = static_cast<wchar_t>(c - L'A' + L'a');
    }
    return text;
}

std::string lowerAscii(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

namespace {

// The upper-case letter of one lower-case letter (see upperText); other characters as they are.
wchar_t upperLetter(wchar_t c)
{
    if ((c >= L'a' && c <= L'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7))
        return wchar_t(c - 0x20); // ASCII and Latin-1: a-z, à-þ except the division sign
    if (c == 0xFF)
        return 0x178; // ÿ
    if (c == 0x131)
        return L'I'; // dotless i
    if (c == 0x17F)
        return L'S'; // long s
    // Latin Extended-A: pairs of upper and lower case, the upper one first; the pairs from
    // U+0139 to U+0148 and from U+0179 to U+017E start at an odd code.
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177))
        return (c & 1) ? wchar_t(c - 1) : c;
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
        return (c & 1) ? c : wchar_t(c - 1);
    if (c == 0x3C2)
        return 0x3A3; // final sigma
    if (c >= 0x3B1 && c <= 0x3CB)
        return wchar_t(c - 0x20); // Greek α-ϋ
    if (c >= 0x430 && c <= 0x44F)
        return wchar_t(c - 0x20); // Cyrillic а-я
    if (c >= 0x450 && c <= 0x45F)
        return wchar_t(c - 0x50); // Cyrillic ѐ-џ
    return c;
}

} // namespace

std::wstring upperText(std::wstring text)
{
    for (wchar_t& c : text)
        c = upperLetter(c);
    return text;
}

bool endsWith(const std::wstring& text, const std::wstring& suffix)
{
    return text.size() >= suffix.size()
        && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool contains(const std::vector<std::wstring>& names, const std::wstring& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

std::vector<std::wstring> splitWords(const std::wstring& text, const wchar_t* separators)
{
    std::vector<std::wstring> words;
    size_t start = text.find_first_not_of(separators);
    while (start != std::wstring::npos) {
        size_t end = text.find_first_of(separators, start);
        words.push_back(text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start));
        start = end == std::wstring::npos ? end : text.find_first_not_of(separators, end);
    }
    return words;
}

} // namespace Lanthorn
