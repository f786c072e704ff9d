#pragma once
// formatNumber: the text of every whole number the game's screens show (points, scores,
// counters, prices), with a full stop between groups of three digits ("1.234.567", "-45.000")
// whatever the system's locale says.

#include <string>

// Writes the value's text into `out` (which it replaces): plain ASCII digits, grouped by
// three with "." from the right, "-" before a negative value.
void formatNumber(std::wstring& out, int value);
