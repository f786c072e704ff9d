#pragma once
// Reading numbers from the keys of GUI definition files.
//
// GUI keys hold blank-separated numbers: single values, ranges "a b" of which a random value
// is drawn, colour pairs and values divided by a later number. These helpers read them the
// same way everywhere: a number that is not finite (NaN, an infinity, or a text too large for
// a float) refuses the whole key, and a divisor of 0 is ignored (the value stays undivided).
// Both are logged as "file:line: what" and the caller keeps its default.

#include "platform/D3DXMath.h"

#include <string>
#include <vector>

namespace Lanthorn {

class XMLNode;

// The numbers of the node's attribute `key`, blank-separated, in `out`. False when the key is
// missing or empty (no log) or when one number is not finite (logged); `out` is then left
// as it was.
bool readGuiNumbers(XMLNode& node, const std::wstring& key, std::vector<float>& out, const std::wstring& file,
                    int line);

// Divides `value` by `divisor`. A divisor of 0 leaves the value as it is; a divisor or result
// that is not finite leaves it as well. Both cases are logged with `key`, and give false.
bool divideGuiValue(float& value, const float& divisor, const std::wstring& key, const std::wstring& file,
                    int line);

// A range key "a [b]": one number gives both ends (x = lower, y = upper). A missing, empty or
// refused key keeps `range`.
void readGuiRange(XMLNode& node, const std::wstring& key, D3DXVECTOR2& range, const std::wstring& file, int line);

// A random value between the ends of a range read by readGuiRange, both ends possible.
float randomInGuiRange(const D3DXVECTOR2& range);

// The node's float attribute `key` into `value`; a missing or refused key keeps it.
void readGuiFloat(XMLNode& node, const std::wstring& key, float& value, const std::wstring& file, int line);

// A colour pair key "AARRGGBB [AARRGGBB]" (hexadecimal): one colour gives both. A missing or
// empty key keeps the pair.
void readGuiColorPair(XMLNode& node, const std::wstring& key, D3DXCOLOR& first, D3DXCOLOR& second);

} // namespace Lanthorn
