// Tests of the Direct3D format names: every named format both ways, the bare and prefixed
// spellings, numbers, and the texts that are no name.

#include "engine/graphics/D3DFormat.h"

#include <gtest/gtest.h>

namespace {

using Lanthorn::formatFromName;
using Lanthorn::formatToName;

// Each row is checked three ways: the bare name and the D3DFMT_ spelling must both read as the
// number, and the number must write back as the prefixed spelling. The bare form is thus accepted
// on input but does not come out of formatToName.
TEST(D3DFormatTest, EveryNamedFormatRoundTripsWithAndWithoutPrefix)
{
    // The numbers are written out instead of taken from the enum, so the table checks the values
    // themselves. The DXT rows are character codes with the first letter in the lowest byte:
    // 0x31545844 holds 44 58 54 31, which reads "DXT1".
    const struct {
        const wchar_t* name;
        unsigned number;
    } formats[] = {
        {L"UNKNOWN", 0}, {L"R5G6B5", 23}, {L"A4R4G4B4", 26}, {L"A8R8G8B8", 21}, {L"X8R8G8B8", 22},
        {L"A8", 28}, {L"L8", 50}, {L"A16B16G16R16", 36}, {L"A8L8", 51}, {L"DXT1", 0x31545844},
        {L"DXT2", 0x32545844}, {L"DXT3", 0x33545844}, {L"DXT4", 0x34545844}, {L"DXT5", 0x35545844},
        {L"D16_LOCKABLE", 70}, {L"D32", 71}, {L"D24S8", 75}, {L"D24X8", 77}, {L"D16", 80},
        {L"D32F_LOCKABLE", 82}, {L"L16", 81}, {L"R16F", 111}, {L"A16B16G16R16F", 113}, {L"R32F", 114},
        {L"A32B32G32R32F", 116}, {L"INDEX16", 101}, {L"INDEX32", 102}, {L"A2R10G10B10", 35},
        {L"X1R5G5B5", 24}, {L"A1R5G5B5", 25},
    };
    for (const auto& format : formats) {
        const std::wstring prefixed = std::wstring(L"D3DFMT_") + format.name;
        EXPECT_EQ(unsigned(formatFromName(format.name)), format.number) << prefixed;
        EXPECT_EQ(unsigned(formatFromName(prefixed)), format.number) << prefixed;
        EXPECT_EQ(formatToName(D3DFORMAT(format.number)), prefixed);
    }
}

TEST(D3DFormatTest, OtherTextsReadAsNumbers)
{
    // A result of 0 is also the number of UNKNOWN, so a caller cannot tell unreadable text from
    // that name.
    const struct {
        const wchar_t* text;
        unsigned number;
        const char* why;
    } cases[] = {
        {L"22", 22, "a number is taken as it is"},
        {L"113", 113, "a number of a named format"},
        {L"r16f", 0, "names are case-sensitive; no number either"},
        {L"D3DFMT_R8G8B8", 0, "a real format without a name here"},
        {L"", 0, "empty"},
        {L" 75x", 75, "atoi: blanks, digits, then anything"},
        {L"-1", 0xFFFFFFFFu, "negative numbers wrap like the C conversion"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(unsigned(formatFromName(c.text)), c.number) << c.why;
}

TEST(D3DFormatTest, UnnamedValuesWriteAsUnknown)
{
    // Writing such a value loses its number: the text D3DFMT_UNKNOWN reads back as 0.
    EXPECT_EQ(formatToName(D3DFMT_R8G8B8), L"D3DFMT_UNKNOWN");
    EXPECT_EQ(formatToName(D3DFORMAT(12345)), L"D3DFMT_UNKNOWN");
}

} // namespace
