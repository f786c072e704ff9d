#pragma once
// Text conversions of the engine: between the engine's wide strings and the 8-bit and
// UTF-16 forms found in files, archive names, command lines and operating-system paths.
//
// Every wide string holds UTF-32 code points (wchar_t is 32 bits on Linux). "The ANSI code
// page" is Windows-1252, fixed, whatever the process locale says; paths handed to the
// operating system are UTF-8; files are written in UTF-16LE and read in whatever encoding
// their byte-order mark names, or as UTF-8 or Windows-1252 without one (decodeFileText), all
// converted here at the boundary. None of these functions looks at or changes the locale, and none reports a
// failure: what cannot be converted becomes a stand-in character.
//
// [SECTION] Windows-1252
// [SECTION] UTF-8
// [SECTION] UTF-16
// [SECTION] File text
// [SECTION] Small helpers

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace Lanthorn {

// [SECTION] Windows-1252

// Converts to Windows-1252; a character the code page cannot hold becomes a blank ' '.
std::string toNarrow(const std::wstring& text);

// Converts from Windows-1252. The five bytes the code page leaves undefined (0x81, 0x8D,
// 0x8F, 0x90, 0x9D) become the character of the same value, so every byte round-trips.
std::wstring toWide(const std::string& text);

// Makes every byte the character of the same value (Latin-1, no code-page conversion).
std::wstring latin1ToWide(const unsigned char* bytes, size_t size);

// [SECTION] UTF-8

// Encodes as UTF-8. A value that is no Unicode scalar (a surrogate, or beyond U+10FFFF)
// is written as U+FFFD.
std::string toUtf8(const std::wstring& text);

// Decodes UTF-8. Every invalid or truncated sequence becomes one U+FFFD; overlong forms and
// encoded surrogates count as invalid.
std::wstring fromUtf8(const std::string& text);

// [SECTION] UTF-16

// Encodes as UTF-16 code units; characters above U+FFFF become surrogate pairs. A value
// beyond U+10FFFF becomes U+FFFD; a lone surrogate is kept as its own unit.
std::u16string toUtf16(const std::wstring& text);

// Decodes UTF-16 code units: surrogate pairs combine, a lone surrogate stays as its value.
std::wstring fromUtf16(const std::u16string& text);

// Decodes UTF-16LE bytes as they stand in a file (pairs combine as in fromUtf16). An odd
// last byte is dropped. Made for files of many megabytes.
std::wstring decodeUtf16Le(const unsigned char* bytes, size_t size);

// Appends the UTF-16LE bytes of the text to `out` (no byte-order mark), encoded as in
// toUtf16. Made for files of many megabytes.
void appendUtf16Le(std::string& out, std::wstring_view text);

// [SECTION] File text

// How a file's text is spelt, as its first bytes announce it.
enum class TextEncoding {
    EIGHT_BIT, // no byte-order mark: UTF-8 when the bytes are valid UTF-8, else Windows-1252
    UTF8,      // EF BB BF
    UTF16_LE,  // FF FE
    UTF16_BE,  // FE FF
};

// The encoding the byte-order mark at the start of the bytes names; EIGHT_BIT without one.
TextEncoding detectTextEncoding(const unsigned char* bytes, size_t size);

// The text of a file's bytes in the encoding their byte-order mark names (which stays as the
// first character, U+FEFF, as readers skip it); without a mark, UTF-8 when the bytes are valid
// UTF-8, else Windows-1252. In UTF-16 an odd last byte is dropped; in UTF-8 after the mark a
// broken sequence becomes U+FFFD.
std::wstring decodeFileText(const unsigned char* bytes, size_t size);

// [SECTION] Small helpers

// Lower-cases A-Z only; every other character stays as it is.
std::wstring lowerAscii(std::wstring text);
std::string lowerAscii(std::string text);

// Upper-cases the letters of the Latin (ASCII, Latin-1 with its umlauts, Latin Extended-A),
// Greek and Cyrillic alphabets the same way on every machine, whatever the process locale:
// "Würfel" gives "WÜRFEL", "ÿ" gives "Ÿ". Letters without a single upper-case letter of
// their own ("ß", "ŉ") stay as they are, and so does every other character.
std::wstring upperText(std::wstring text);

// True when the text ends with the suffix (an empty suffix always matches).
bool endsWith(const std::wstring& text, const std::wstring& suffix);

// True for the blank and the tab, the characters that separate words on a line.
inline bool isBlank(wchar_t c)
{
    return c == L' ' || c == L'\t';
}

// True when the list holds the name, compared exactly.
bool contains(const std::vector<std::wstring>& names, const std::wstring& name);

// The words of a text separated by runs of the given separator characters (by default the
// blank, U+0020); empty pieces are dropped. Values holding lists are split with it.
std::vector<std::wstring> splitWords(const std::wstring& text, const wchar_t* separators = L" ");

} // namespace Lanthorn
