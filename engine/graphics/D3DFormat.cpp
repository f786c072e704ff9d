/*
 * Translates between Direct3D format numbers and their spellings in data files by searching one
 * constant table. Text passes a prefix check, then an exact-case match, and falls back to a
 * numeric parse; a number is looked up in the same table and gets the prefix put back. Nothing is
 * kept between calls, so one more table row serves both directions.
 */
#include "engine/graphics/D3DFormat.h"

#include "engine/core/Numbers.h"

namespace Lanthorn {

namespace {

struct NamedFormat {
    const wchar_t* name; // without the "D3DFMT_" prefix
    D3DFORMAT format;
};

// The formats that have names in data files, in one table for both directions.
const NamedFormat NAMED_FORMATS[] = {
    {L"UNKNOWN", D3DFMT_UNKNOWN},
    {L"R5G6B5", D3DFMT_R5G6B5},
    {L"A4R4G4B4", D3DFMT_A4R4G4B4},
    {L"A8R8G8B8", D3DFMT_A8R8G8B8},
    {L"X8R8G8B8", D3DFMT_X8R8G8B8},
    {L"A8", D3DFMT_A8},
    {L"L8", D3DFMT_L8},
    {L"A16B16G16R16", D3DFMT_A16B16G16R16},
    {L"A8L8", D3DFMT_A8L8},
    {L"DXT1", D3DFMT_DXT1},
    {L"DXT2", D3DFMT_DXT2},
    {L"DXT3", D3DFMT_DXT3},
    {L"DXT4", D3DFMT_DXT4},
    {L"DXT5", D3DFMT_DXT5},
    {L"D16_LOCKABLE", D3DFMT_D16_LOCKABLE},
    {L"D32", D3DFMT_D32},
    {L"D24S8", D3DFMT_D24S8},
    {L"D24X8", D3DFMT_D24X8},
    {L"D16", D3DFMT_D16},
    {L"D32F_LOCKABLE", D3DFMT_D32F_LOCKABLE},
    {L"L16", D3DFMT_L16},
    {L"R16F", D3DFMT_R16F},
    {L"A16B16G16R16F", D3DFMT_A16B16G16R16F},
    {L"R32F", D3DFMT_R32F},
    {L"A32B32G32R32F", D3DFMT_A32B32G32R32F},
    {L"INDEX16", D3DFMT_INDEX16},
    {L"INDEX32", D3DFMT_INDEX32},
    {L"A2R10G10B10", D3DFMT_A2R10G10B10},
    {L"X1R5G5B5", D3DFMT_X1R5G5B5},
    {L"A1R5G5B5", D3DFMT_A1R5G5B5},
};

const std::wstring PREFIX = L"D3DFMT_";

} // namespace

D3DFORMAT formatFromName(const std::wstring& name)
{
    // compare() cuts the length to what the text has, so a name shorter than the prefix is just
    // unequal.
    const bool prefixed = name.compare(0, PREFIX.size(), PREFIX) == 0;
    const std::wstring bare = prefixed ? name.substr(PREFIX.size()) : name;
    for (const NamedFormat& entry : NAMED_FORMATS)
        if (bare == entry.name)
            return entry.format;
    // The text is parsed with any prefix still on: "113" gives 113, but "D3DFMT_113" is no number
    // and gives 0.
    return static_cast<D3DFORMAT>(static_cast<unsigned>(parseInt(name)));
}

std::wstring formatToName(D3DFORMAT format)
{
    for (const NamedFormat& entry : NAMED_FORMATS)
        if (entry.format == format)
            return PREFIX + entry.name;
    // Enum values without a table row end here too, so D3DFMT_R8G8B8 (20) does not survive a round
    // trip.
    return PREFIX + L"UNKNOWN";
}

} // namespace Lanthorn
