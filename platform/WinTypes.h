#pragma once
// Small Windows-style value types.
//
// The engine was designed around the Windows and Direct3D interfaces, and many of its
// records and signatures speak in their plain value types: 32-bit words, integer
// rectangles, result codes and packed ARGB colours. This header gives those types their
// usual names, sizes and meanings on Linux, in the global namespace, so that such code reads
// the same here. Only the common ones live here; the device and input layers add their own.

#include <cstdint>

// [SECTION] Integer types (sizes as on Windows: LONG is 32 bits even on 64-bit Linux)

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = std::uint32_t;
using LONG = std::int32_t;
using BOOL = int;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// [SECTION] Rectangles, points and sizes in whole pixels

// An integer rectangle given by its edges; right and bottom lie just outside it.
struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};

// An integer point.
struct POINT {
    LONG x;
    LONG y;
};

// An integer extent.
struct SIZE {
    LONG cx;
    LONG cy;
};

// [SECTION] Result codes

// A result code: negative values are failures, zero and positive values success.
using HRESULT = std::int32_t;

constexpr HRESULT S_OK = 0;
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);

// True when a result code reports success.
constexpr bool SUCCEEDED(HRESULT result) { return result >= 0; }

// True when a result code reports a failure.
constexpr bool FAILED(HRESULT result) { return result < 0; }

// [SECTION] Packed colours

// A colour packed into 32 bits as 0xAARRGGBB.
using D3DCOLOR = DWORD;

// Packs alpha, red, green and blue (each taken modulo 256) into 0xAARRGGBB.
constexpr D3DCOLOR D3DCOLOR_ARGB(DWORD a, DWORD r, DWORD g, DWORD b)
{
    return ((a & 0xFFu) << 24) | ((r & 0xFFu) << 16) | ((g & 0xFFu) << 8) | (b & 0xFFu);
}

// Packs an opaque colour (alpha 255) from red, green and blue.
constexpr D3DCOLOR D3DCOLOR_XRGB(DWORD r, DWORD g, DWORD b)
{
    return D3DCOLOR_ARGB(0xFFu, r, g, b);
}

static_assert(sizeof(RECT) == 16, "RECT holds four 32-bit edges");
