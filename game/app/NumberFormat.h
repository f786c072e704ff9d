#pragma once
// formatNumber: the text of every whole number the game's screens show as a number text
// (points, scores, counters, prices): digits grouped by three with the separator of the
// player's language ("1,234,567" in English, "1.234.567" in German), whatever the system's
// locale says.
//
// Each language names its separator in the language file as the text THOUSANDS_SEPARATOR;
// an empty text groups nothing. Without a current language or without that text the digits
// are grouped with a full stop.

#include <string>

namespace Lanthorn {
class LanguageManager;
}

// The language file's key of the separator between groups of three digits.
constexpr const wchar_t* THOUSANDS_SEPARATOR_KEY = L"THOUSANDS_SEPARATOR";

// The separator between groups of three digits in the current language of the texts (see
// above).
std::wstring thousandsSeparator(const Lanthorn::LanguageManager& texts);

// Writes the value's text into `out` (which it replaces): plain ASCII digits, grouped by
// three from the right with the separator of the engine's current language, "-" before a
// negative value.
void formatNumber(std::wstring& out, int value);
// The same with the separator given; an empty one groups nothing.
void formatNumber(std::wstring& out, int value, const std::wstring& separator);
