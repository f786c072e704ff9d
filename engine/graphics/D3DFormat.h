#pragma once
// Direct3D surface formats by their Direct3D numbers, and their names in data files.
//
// The settings file, texture lists and render passes name formats as Direct3D does
// ("D3DFMT_X8R8G8B8" or just "X8R8G8B8"), and the display-mode tables compare their numbers.
// The device interface maps them onto what OpenGL and SDL offer; everything else only
// passes them around. `formatFromName` and `formatToName` turn names into numbers and back.

#include <string>

// A Direct3D surface format; the numbers are Direct3D's (four-character codes for DXTn).
enum D3DFORMAT : unsigned {
    D3DFMT_UNKNOWN = 0,
    D3DFMT_R8G8B8 = 20,
    D3DFMT_A8R8G8B8 = 21,
    D3DFMT_X8R8G8B8 = 22,
    D3DFMT_R5G6B5 = 23,
    D3DFMT_X1R5G5B5 = 24,
    D3DFMT_A1R5G5B5 = 25,
    D3DFMT_A4R4G4B4 = 26,
    D3DFMT_R3G3B2 = 27,
    D3DFMT_A8 = 28,
    D3DFMT_A8R3G3B2 = 29,
    D3DFMT_X4R4G4B4 = 30,
    D3DFMT_A2B10G10R10 = 31,
    D3DFMT_A8B8G8R8 = 32,
    D3DFMT_X8B8G8R8 = 33,
    D3DFMT_G16R16 = 34,
    D3DFMT_A2R10G10B10 = 35,
    D3DFMT_A16B16G16R16 = 36,
    D3DFMT_L8 = 50,
    D3DFMT_A8L8 = 51,
    D3DFMT_A4L4 = 52,
    D3DFMT_D16_LOCKABLE = 70,
    D3DFMT_D32 = 71,
    D3DFMT_D15S1 = 73,
    D3DFMT_D24S8 = 75,
    D3DFMT_D24X8 = 77,
    D3DFMT_D24X4S4 = 79,
    D3DFMT_D16 = 80,
    D3DFMT_L16 = 81,
    D3DFMT_D32F_LOCKABLE = 82,
    D3DFMT_D24FS8 = 83,
    D3DFMT_INDEX16 = 101,
    D3DFMT_INDEX32 = 102,
    D3DFMT_R16F = 111,
    D3DFMT_G16R16F = 112,
    D3DFMT_A16B16G16R16F = 113,
    D3DFMT_R32F = 114,
    D3DFMT_G32R32F = 115,
    D3DFMT_A32B32G32R32F = 116,
    D3DFMT_DXT1 = 0x31545844, // 'D' 'X' 'T' '1'
    D3DFMT_DXT2 = 0x32545844,
    D3DFMT_DXT3 = 0x33545844,
    D3DFMT_DXT4 = 0x34545844,
    D3DFMT_DXT5 = 0x35545844,
    D3DFMT_FORCE_DWORD = 0x7FFFFFFF,
};

namespace Lanthorn {

// The format a name gives: "D3DFMT_X" or "X" for the named formats (UNKNOWN, R5G6B5,
// A4R4G4B4, A8R8G8B8, X8R8G8B8, A8, L8, A16B16G16R16, A8L8, DXT1 to DXT5, D16_LOCKABLE, D32,
// D24S8, D24X8, D16, D32F_LOCKABLE, L16, R16F, A16B16G16R16F, R32F, A32B32G32R32F, INDEX16,
// INDEX32, A2R10G10B10, X1R5G5B5, A1R5G5B5; exact case). Any other text is read as a decimal
// integer like C atoi ("113" gives 113); text that is no number gives D3DFMT_UNKNOWN.
D3DFORMAT formatFromName(const std::wstring& name);

// The "D3DFMT_..." name of a named format; "D3DFMT_UNKNOWN" for any other value.
std::wstring formatToName(D3DFORMAT format);

} // namespace Lanthorn
