#pragma once
// The text of every whole number the game's screens show (points, scores, counters, prices):
// decimal digits with a full stop between groups of three, "1.234.567". No locale is asked.

#include <string>

namespace Solitaire {

// Writes the value with a full stop before every group of three digits and a leading "-" for
// a negative value; every int works, the smallest included ("-2.147.483.648").
void formatNumber(std::wstring& out, const int& value);

// The same, returned.
std::wstring formatNumber(const int& value);

} // namespace Solitaire
