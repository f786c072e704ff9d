#pragma once
// UTF-8 conversions: the one codec of the program. The engine's text helpers
// (`Lanthorn::toUtf8`, `fromUtf8`) and the boundary to the operating system and SDL use it.
// The window caption and the message box hand wide text to SDL; text input arrives from SDL
// as UTF-8 and becomes the UTF-16 code units of WM_CHAR messages. Invalid bytes become
// U+FFFD; nothing here fails.

#include <cstddef>
#include <string>

namespace Platform {

// Wide text (code points) as UTF-8; code points that are no characters become U+FFFD.
std::string wideToUtf8(const std::wstring& text);

// UTF-8 text as wide text (code points). Each broken sequence gives one U+FFFD; overlong
// forms, encoded surrogates and values beyond U+10FFFF count as broken.
std::wstring utf8ToWide(const std::string& text);

// The same for `size` bytes at `bytes`; when `broken` is given, it receives the number of
// broken sequences (each became one U+FFFD), so that a caller can tell valid UTF-8 apart.
std::wstring utf8ToWide(const unsigned char* bytes, size_t size, size_t* broken = nullptr);

// UTF-8 text as UTF-16 code units (characters above U+FFFF become surrogate pairs).
std::u16string utf8ToUtf16(const std::string& text);

} // namespace Platform
