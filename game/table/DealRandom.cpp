// The seeded index, the shuffle and the game number texts of a deal (see DealRandom.h).

#include "game/table/DealRandom.h"

#include "engine/core/CRandom.h"
#include "engine/core/Numbers.h"
#include "engine/core/Text.h"

#include <cstdint>

namespace Solitaire {

unsigned dealIndexBelow(unsigned n)
{
    if (n == 0)
        return 0;
    std::uint32_t value = 0;
    std::uint32_t mask = 0;
    for (;;) {
        value = 0;
        mask = 0;
        while (mask < n - 1) {
            value = (value << 15) | std::uint32_t(Lanthorn::crtRand());
            mask = (mask << 15) | 0x7FFFu;
        }
        if (value / n < mask / n || mask % n == n - 1)
            return value % n;
    }
}

namespace {

// White space as a wide stream skips it.
bool isStreamSpace(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r' || c == L'\v' || c == L'\f';
}

// The unsigned number at the start of the text, as a wide stream reads it; false when no
// digit follows or the number does not fit into 32 bits.
bool readLeadingUnsigned(const std::wstring& text, std::uint32_t& out)
{
    size_t i = 0;
    while (i < text.size() && isStreamSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) {
        negative = text[i] == L'-';
        ++i;
    }
    std::uint64_t value = 0;
    bool anyDigit = false;
    while (i < text.size() && text[i] >= L'0' && text[i] <= L'9') {
        value = value * 10 + std::uint64_t(text[i] - L'0');
        if (value > 0xFFFFFFFFull)
            return false;
        anyDigit = true;
        ++i;
    }
    if (!anyDigit)
        return false;
    out = std::uint32_t(value);
    if (negative)
        out = std::uint32_t(0u - out);
    return true;
}

} // namespace

unsigned gameNumberFromText(const std::wstring& text)
{
    std::uint32_t number = 0;
    if (!readLeadingUnsigned(text, number))
        number = 0;
    if (number != 0 || text == L"0")
        return number;
    const std::u16string units = Lanthorn::toUtf16(text);
    std::uint32_t sum = 0;
    for (size_t i = 0; i < units.size(); ++i)
        sum += std::uint32_t(units[i]) * std::uint32_t(i + 1);
    return sum;
}

std::wstring gameNumberToText(unsigned number)
{
    return Lanthorn::formatUnsigned(number);
}

} // namespace Solitaire
