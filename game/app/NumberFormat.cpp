#include "game/app/NumberFormat.h"

#include <algorithm>

void formatNumber(std::wstring& out, int value)
{
    // The magnitude in unsigned arithmetic, so the smallest int has one too.
    unsigned magnitude = value < 0 ? 0u - unsigned(value) : unsigned(value);
    // Digits from the lowest, a stop before every fourth, seventh, ... digit; then reversed.
    out.clear();
    int digits = 0;
    do {
        if (digits > 0 && digits % 3 == 0)
            out.push_back(L'.');
        out.push_back(wchar_t(L'0' + magnitude % 10));
        magnitude /= 10;
        ++digits;
    } while (magnitude != 0);
    if (value < 0)
        out.push_back(L'-');
    std::reverse(out.begin(), out.end());
}
