#include "game/app/NumberText.h"

#include <algorithm>

namespace Solitaire {

void formatNumber(std::wstring& out, const int& value)
{
    // The magnitude as an unsigned number, so the smallest int keeps its digits.
    unsigned magnitude = value < 0 ? 0u - unsigned(value) : unsigned(value);
    out.clear();
    int digits = 0;
    do {
        if (digits > 0 && digits % 3 == 0)
            out.push_back(L'.');
        out.push_back(wchar_t(L'0' + magnitude % 10));
        magnitude /= 10;
        ++digits;
    } while (magnitude > 0);
    if (value < 0)
        out.push_back(L'-');
    std::reverse(out.begin(), out.end());
}

std::wstring formatNumber(const int& value)
{
    std::wstring out;
    formatNumber(out, value);
    return out;
}

} // namespace Solitaire
