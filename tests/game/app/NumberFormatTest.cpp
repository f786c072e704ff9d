// The number text of the screens: digits grouped by three with full stops, a minus before
// negative values, the smallest int included; the out string is replaced, not appended to.

#include "game/app/NumberFormat.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

TEST(NumberFormat, GroupsDigitsByThreeWithFullStops)
{
    const struct {
        int value;
        const wchar_t* text;
    } cases[] = {
        {0, L"0"},
        {7, L"7"},
        {999, L"999"},
        {1000, L"1.000"},
        {10000, L"10.000"},
        {100000, L"100.000"},
        {1234567, L"1.234.567"},
        {-1, L"-1"},
        {-999, L"-999"},
        {-1000, L"-1.000"},
        {-45000, L"-45.000"},
        {INT_MAX, L"2.147.483.647"},
        {INT_MIN, L"-2.147.483.648"},
    };
    for (const auto& c : cases) {
        std::wstring out = L"old text";
        formatNumber(out, c.value);
        EXPECT_EQ(out, c.text) << c.value;
    }
}

} // namespace
