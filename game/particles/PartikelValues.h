#pragma once
// The value forms of the particle files and the ranges particles draw from.
//
// A particle file writes its numbers as blank-separated lists in attribute texts: a range pair
// ("a" or "a b"), a box of up to four numbers, colours as hexadecimal ARGB words and booleans
// as integers. The readers here fill only the slots a text gives and leave the others as they
// were (the defaults, or what a VORLAGE copied); a word that is no number is logged with the
// file and line of its element and leaves its slot alone. `PartikelFileScope` names the file
// being read for those log lines.
//
// [SECTION] Ranges
// [SECTION] Reading
// [SECTION] Drawing

#include "platform/D3DXMath.h"

#include <string>

namespace Lanthorn {
class XMLNode;
}

namespace Solitaire {

// An unsigned count that means "no limit": all 32 bits set.
constexpr unsigned PARTIKEL_UNLIMITED = 4294967295u;

// [SECTION] Ranges

// Two floats a value is drawn between.
struct PartikelRange {
    float first = 0.0f;
    float second = 0.0f;
};

// Two x, y pairs a point is drawn between (a box, or one point when both are equal).
struct PartikelBox {
    D3DXVECTOR2 first{0.0f, 0.0f};
    D3DXVECTOR2 second{0.0f, 0.0f};
};

// [SECTION] Reading

// Names the particle file being read for the log lines of the readers below while it lives;
// scopes nest (the innermost names the file).
class PartikelFileScope {
public:
    explicit PartikelFileScope(const std::wstring& fileName);
    ~PartikelFileScope();
    PartikelFileScope(const PartikelFileScope&) = delete;
    PartikelFileScope& operator=(const PartikelFileScope&) = delete;

    // The file being read ("" outside every scope).
    static const std::wstring& current();

private:
    std::wstring m_previous;
};

// Logs a problem of the element with the current file and the element's line.
void logPartikelError(const Lanthorn::XMLNode& element, const std::wstring& message);

// Reads the attribute's numbers into up to `count` slots (fewer when the text has fewer
// words); words that are no finite number are logged and skipped in place (their slot keeps
// its value). Returns the number of words the text had, 0 when the attribute is missing.
int readPartikelNumbers(const Lanthorn::XMLNode& element, const wchar_t* key, double* slots, int count);

// A range pair: the first number sets both values, a second replaces the second value.
void readPartikelRange(const Lanthorn::XMLNode& element, const wchar_t* key, PartikelRange& range);
// A box: x of both pairs, y of both pairs, x of the second, y of the second. With `fifth`, a
// fifth number is stored there as a flag (non-zero is true).
void readPartikelBox(const Lanthorn::XMLNode& element, const wchar_t* key, PartikelBox& box, bool* fifth = nullptr);
// A boolean as an integer text, non-zero is true.
void readPartikelBool(const Lanthorn::XMLNode& element, const wchar_t* key, bool& value);
// A float.
void readPartikelFloat(const Lanthorn::XMLNode& element, const wchar_t* key, float& value);
// An unsigned count: a number read in full precision and truncated toward zero; -1 and every
// number at or above 4294967295 mean PARTIKEL_UNLIMITED, other negative numbers keep their low
// 32 bits as the count was always read. Never passes through single precision, where
// 4294967295 would become 4294967296 and lose every bit.
void readPartikelCount(const Lanthorn::XMLNode& element, const wchar_t* key, unsigned& value);
// A range pair of such counts: the first sets both, a second replaces the second.
void readPartikelCountRange(const Lanthorn::XMLNode& element, const wchar_t* key, unsigned (&range)[2]);

// A colour word: a hexadecimal ARGB number (a leading 0x accepted), each byte over 255.
// False (value untouched) for a word that is no hexadecimal number.
bool parsePartikelColour(const std::wstring& word, D3DXCOLOR& out);

// [SECTION] Drawing

// A uniform value on [0, 1] from the engine's generator.
float partikelRandom();
// second + r x (first - second), which covers the range whatever its order.
float drawFromRange(const PartikelRange& range, const float& r);
// The box point at r for x and s for y.
D3DXVECTOR2 drawFromBox(const PartikelBox& box, const float& r, const float& s);
// A colour channel as a byte: 255 at 1 or above, 0 at 0 or below (and for NaN), else
// trunc(c x 255 + 0.5).
unsigned colourByte(const float& channel);
// The colour as an ARGB word, channel by channel as colourByte.
D3DCOLOR packPartikelColour(const D3DXCOLOR& colour);

} // namespace Solitaire
