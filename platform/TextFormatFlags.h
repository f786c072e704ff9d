#pragma once
// Text-format flags: how a text is placed into a rectangle when it is drawn or measured.
//
// Every text on screen is drawn into a rectangle with a set of these bits (font manager,
// GUI labels, the game's screens), and font definitions and GUI files store them as numbers,
// so they keep the usual Windows values. They live in the global namespace beside the other
// Windows-style value types (platform/WinTypes.h). The system fonts understand the bits
// marked below; other bits are accepted and ignored.

#include "platform/WinTypes.h"

// [SECTION] Placement

constexpr DWORD DT_TOP = 0x00000000;        // first line at the top (the default)
constexpr DWORD DT_LEFT = 0x00000000;       // lines start at the left edge (the default)
constexpr DWORD DT_CENTER = 0x00000001;     // lines centred horizontally (understood)
constexpr DWORD DT_RIGHT = 0x00000002;      // lines end at the right edge; wins over DT_CENTER (understood)
constexpr DWORD DT_VCENTER = 0x00000004;    // the block of lines centred vertically (understood)
constexpr DWORD DT_BOTTOM = 0x00000008;     // the last line ends at the bottom; wins over DT_VCENTER (understood)

// [SECTION] Lines and clipping

constexpr DWORD DT_WORDBREAK = 0x00000010;  // words that do not fit start a new line (understood)
constexpr DWORD DT_SINGLELINE = 0x00000020; // line feeds and returns count as blanks (understood)
constexpr DWORD DT_EXPANDTABS = 0x00000040;
constexpr DWORD DT_TABSTOP = 0x00000080;
constexpr DWORD DT_NOCLIP = 0x00000100;     // draw outside the rectangle too (understood)
constexpr DWORD DT_EXTERNALLEADING = 0x00000200;
constexpr DWORD DT_CALCRECT = 0x00000400;   // draw nothing; the rectangle receives the text's extent (understood)
constexpr DWORD DT_NOPREFIX = 0x00000800;
constexpr DWORD DT_INTERNAL = 0x00001000;
constexpr DWORD DT_EDITCONTROL = 0x00002000;
constexpr DWORD DT_PATH_ELLIPSIS = 0x00004000;
constexpr DWORD DT_END_ELLIPSIS = 0x00008000;
constexpr DWORD DT_MODIFYSTRING = 0x00010000;
constexpr DWORD DT_RTLREADING = 0x00020000;
constexpr DWORD DT_WORD_ELLIPSIS = 0x00040000;
