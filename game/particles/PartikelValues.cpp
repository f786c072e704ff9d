// The particle files' value forms: blank-separated numbers, boxes, colours and counts, and the
// ranges particles draw from.
//
// [SECTION] File scope and log lines
// [SECTION] Numbers
// [SECTION] Forms
// [SECTION] Drawing

#include "game/particles/PartikelValues.h"

#include "engine/core/Logger.h"
#include "engine/core/Numbers.h"
#include "engine/core/Random.h"
#include "engine/core/Text.h"
#include "engine/core/XMLNode.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cwctype>

namespace Solitaire {

namespace {

// Turns attribute texts of particle elements into floats, flags, counts and colours, and blends
// ranges with random fractions into concrete values. The typed readers share one path: they
// preload double slots with the present values, readPartikelNumbers overwrites those whose word
// parses, and the number of words found decides what is written back. The name of the file being
// read is a single process-wide string, swapped by PartikelFileScope and read when a bad word is
// logged.
std::wstring& currentFile()
{
    static std::wstring file;
    return file;
}

// True when the word reads as a finite number as a whole: an optional sign, digits with an
// optional fraction and exponent.
bool readNumberWord(const std::wstring& word, double& out)
{
    size_t i = 0;
    if (i < word.size() && (word[i] == L'+' || word[i] == L'-'))
        ++i;
    bool digits = false;
    while (i < word.size() && std::iswdigit(word[i])) {
        ++i;
        digits = true;
    }
    if (i < word.size() && word[i] == L'.') {
        ++i;
        while (i < word.size() && std::iswdigit(word[i])) {
            ++i;
            digits = true;
        }
    }
    // The exponent is consumed only when a digit follows it. Otherwise i stays on the "e" and the
    // whole-word test below fails: "1.5e-3" passes, "2e" does not.
    if (digits && i < word.size() && (word[i] == L'e' || word[i] == L'E')) {
        size_t j = i + 1;
        if (j < word.size() && (word[j] == L'+' || word[j] == L'-'))
            ++j;
        if (j < word.size() && std::iswdigit(word[j])) {
            while (j < word.size() && std::iswdigit(word[j]))
                ++j;
            i = j;
        }
    }
    // Demands that the scan reached the end, so "12px" is refused instead of being read as 12.
    // ".5" and "5." pass, a lone "." has no digit and fails.
    if (!digits || i != word.size())
        return false;
    // out is already written when the range test fails, so callers must use it only after a true
    // result.
    out = Lanthorn::parseDouble(word);
    // Every value ends up in a float (counts excepted, which are read apart): a number beyond
    // the float range is as unusable as none.
    return std::isfinite(out) && std::fabs(out) <= double(FLT_MAX);
}

} // namespace

// [SECTION] File scope and log lines

PartikelFileScope::PartikelFileScope(const std::wstring& fileName) : m_previous(currentFile())
{
    // m_previous took its copy in the initialiser list, before this overwrite. Scopes must end in
    // reverse order of creation, or a stale name is restored.
    currentFile() = fileName;
}

PartikelFileScope::~PartikelFileScope()
{
    currentFile() = m_previous;
}

const std::wstring& PartikelFileScope::current()
{
    return currentFile();
}

void logPartikelError(const Lanthorn::XMLNode& element, const std::wstring& message)
{
    const std::wstring& file = currentFile();
    Lanthorn::logDataError(file.empty() ? L"particle file" : file, element.getLine(),
                           element.getName() + L": " + message);
}

// [SECTION] Numbers

int readPartikelNumbers(const Lanthorn::XMLNode& element, const wchar_t* key, double* slots, int count)
{
    const Lanthorn::XMLAttribute* attribute = element.getAttribute(key);
    if (!attribute)
        return 0;
    const std::vector<std::wstring> words = Lanthorn::splitWords(attribute->getValue(), L" \t\r\n");
    // Words beyond count are ignored here but still counted in the result: "1 2 3" with count 2
    // fills two slots and returns 3. Callers therefore compare with >=.
    for (int i = 0; i < count && size_t(i) < words.size(); ++i) {
        double value = 0.0;
        if (readNumberWord(words[size_t(i)], value))
            slots[i] = value;
        else
            logPartikelError(element, std::wstring(key) + L": \"" + words[size_t(i)] +
                                          L"\" is no number; the value stays as it was");
    }
    return int(words.size());
}

// [SECTION] Forms

void readPartikelRange(const Lanthorn::XMLNode& element, const wchar_t* key, PartikelRange& range)
{
    double slots[2] = {range.first, range.second};
    const int words = readPartikelNumbers(element, key, slots, 2);
    // The first number goes to both ends before a second one replaces the far end: "5" gives 5 to
    // 5, "5 9" gives 5 to 9.
    if (words >= 1)
        range.first = range.second = float(slots[0]);
    if (words >= 2)
        range.second = float(slots[1]);
}

void readPartikelBox(const Lanthorn::XMLNode& element, const wchar_t* key, PartikelBox& box, bool* fifth)
{
    double slots[5] = {box.first.x, box.first.y, box.second.x, box.second.y, fifth && *fifth ? 1.0 : 0.0};
    const int words = readPartikelNumbers(element, key, slots, fifth ? 5 : 4);
    // Each word refines what the earlier ones set: "10 20" is the single point (10, 20), "10 20
    // 30" spans (10, 20) to (30, 20). Without fifth only four slots are read.
    if (words >= 1)
        box.first.x = box.second.x = float(slots[0]);
    if (words >= 2)
        box.first.y = box.second.y = float(slots[1]);
    if (words >= 3)
        box.second.x = float(slots[2]);
    if (words >= 4)
        box.second.y = float(slots[3]);
    if (fifth && words >= 5)
        *fifth = slots[4] != 0.0;
}

void readPartikelBool(const Lanthorn::XMLNode& element, const wchar_t* key, bool& value)
{
    double slot = value ? 1.0 : 0.0;
    // Any non-zero number counts as true, -1 and 0.5 included. A word such as "true" is no number,
    // so the preloaded flag is written back.
    if (readPartikelNumbers(element, key, &slot, 1) >= 1)
        value = slot != 0.0;
}

void readPartikelFloat(const Lanthorn::XMLNode& element, const wchar_t* key, float& value)
{
    double slot = value;
    if (readPartikelNumbers(element, key, &slot, 1) >= 1)
        value = float(slot);
}

namespace {

// A count from a number read in full precision (see readPartikelCount).
unsigned countFromNumber(const double& number)
{
    // Truncating first decides the edge cases: -1.7 becomes -1 and is unlimited, -0.5 becomes
    // zero, and -2 falls through to its low 32 bits, 4294967294.
    const double whole = std::trunc(number);
    if (whole >= double(PARTIKEL_UNLIMITED) || whole == -1.0)
        return PARTIKEL_UNLIMITED;
    if (whole >= 0.0)
        return unsigned(whole);
    // Below -2^63 nothing of the low bits is known; such a count is unlimited too.
    return whole > -9.2e18 ? unsigned(std::uint64_t(std::int64_t(whole)) & 0xFFFFFFFFu) : PARTIKEL_UNLIMITED;
}

double numberFromCount(const unsigned& count)
{
    // Reverses countFromNumber for preloading a slot, so an unlimited count survives a word that
    // cannot be read. Every 32-bit count fits a double exactly.
    return count == PARTIKEL_UNLIMITED ? -1.0 : double(count);
}

} // namespace

void readPartikelCount(const Lanthorn::XMLNode& element, const wchar_t* key, unsigned& value)
{
    double slot = numberFromCount(value);
    if (readPartikelNumbers(element, key, &slot, 1) >= 1)
        value = countFromNumber(slot);
}

void readPartikelCountRange(const Lanthorn::XMLNode& element, const wchar_t* key, unsigned (&range)[2])
{
    double slots[2] = {numberFromCount(range[0]), numberFromCount(range[1])};
    const int words = readPartikelNumbers(element, key, slots, 2);
    if (words >= 1)
        range[0] = range[1] = countFromNumber(slots[0]);
    if (words >= 2)
        range[1] = countFromNumber(slots[1]);
}

bool parsePartikelColour(const std::wstring& word, D3DXCOLOR& out)
{
    std::wstring digits = word;
    if (digits.size() > 2 && digits[0] == L'0' && (digits[1] == L'x' || digits[1] == L'X'))
        digits = digits.substr(2);
    // Eight digits are the most that fit 32 bits. A bare "0x" keeps its prefix above and is
    // refused at the "x".
    if (digits.empty() || digits.size() > 8)
        return false;
    for (wchar_t c : digits)
        if (!std::iswxdigit(c))
            return false;
    // Alpha is the top byte, so "80FF0000" is red at about half opacity, while the six-digit
    // "FF0000" has alpha 0.
    const unsigned argb = Lanthorn::parseUnsigned(digits, 16);
    out = D3DXCOLOR(float((argb >> 16) & 0xFF) / 255.0f, float((argb >> 8) & 0xFF) / 255.0f,
                    float(argb & 0xFF) / 255.0f, float((argb >> 24) & 0xFF) / 255.0f);
    return true;
}

// [SECTION] Drawing

float partikelRandom()
{
    return Lanthorn::randomFloat(0.0f, 1.0f);
}

float drawFromRange(const PartikelRange& range, const float& r)
{
    // r = 1 yields first and r = 0 yields second: for 10 to 20, r = 0.25 gives 20 - 2.5 = 17.5.
    return range.second + r * (range.first - range.second);
}

D3DXVECTOR2 drawFromBox(const PartikelBox& box, const float& r, const float& s)
{
    // Passing the same fraction for r and s keeps the point on the line between the two corners;
    // separate fractions reach the whole box.
    return D3DXVECTOR2(box.second.x + r * (box.first.x - box.second.x), box.second.y + s * (box.first.y - box.second.y));
}

unsigned colourByte(const float& channel)
{
    if (channel >= 1.0f)
        return 255u;
    // Written as a negation because every comparison with NaN is false; NaN thus ends here and
    // never reaches the cast.
    if (!(channel > 0.0f))
        return 0u;
    // Adding 0.5 makes the truncating cast round to nearest: 0.5 becomes 128.
    return unsigned(channel * 255.0f + 0.5f);
}

D3DCOLOR packPartikelColour(const D3DXCOLOR& colour)
{
    return (colourByte(colour.a) << 24) | (colourByte(colour.r) << 16) | (colourByte(colour.g) << 8) |
           colourByte(colour.b);
}

} // namespace Solitaire
