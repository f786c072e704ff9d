#pragma once
// Solitaire::CatalogueReader and Solitaire::SolOverrides: how the catalogue's categories, games
// and variants read their keys from "data\Level\Level.dat".
//
// Every key is an attribute of its element; a missing key keeps the field's default. The reader
// knows the file it reads from, so what it cannot take as written (a yes/no key spelt "true", a
// goal that is no number, a card limit no counter holds) is logged with file and line and read
// as the property tree reads it. Goal lists hold up to three values for gold, silver and bronze:
// the first value sets all three, a second silver and bronze, a third bronze.
//
// [SECTION] SolOverrides
// [SECTION] CatalogueReader

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Lanthorn {
class Texture2D;
class XMLAttribute;
class XMLNode;
} // namespace Lanthorn

namespace Solitaire {

// A REST_CARDS goal that allows any number of cards to remain.
constexpr unsigned UNLIMITED_REST_CARDS = 4294967295u;

// [SECTION] SolOverrides

// The player's style choices that a category, game or variant replaces while it is played:
// each with a flag saying whether the catalogue names it.
struct SolOverrides {
    signed char useRightMouse = 0; // OVERRIDE_USE_RIGHT_MOUSE: 0 absent, 1 true, -1 false
    bool hasGameStyle = false;     // OVERRIDE_GAMESTYLE: a game-style name
    std::wstring gameStyle;
    bool hasKartenset = false; // OVERRIDE_KARTENSET: a card-set name
    std::wstring kartenset;
    bool hasBackground = false; // OVERRIDE_BACKGROUND: a background name
    std::wstring background;
    bool hasStyleParam = false; // OVERRIDE_STYLEPARAM: the style parameter
    float styleParam = 0.0f;
    bool hasScale = false; // OVERRIDE_SCALE: the card-scale factor
    float scale = 0.4f;
};

// [SECTION] CatalogueReader

// Reads the typed keys of one catalogue element and logs, with the file's name and the
// element's line, what it has to read otherwise than written.
class CatalogueReader {
public:
    // A reader for elements of the named file.
    explicit CatalogueReader(const std::wstring& fileName) : m_fileName(fileName) {}

    const std::wstring& getFileName() const { return m_fileName; }

    // Logs a problem of the element, naming the file and the element's line.
    void report(const Lanthorn::XMLNode& node, const std::wstring& what) const;

    // A text key, when present; true then.
    bool readText(const Lanthorn::XMLNode& node, const wchar_t* key, std::wstring& field) const;
    // A yes/no key: the leading integer is not 0. A value without one reads as no, logged.
    bool readBool(const Lanthorn::XMLNode& node, const wchar_t* key, bool& field) const;
    // A signed 16-bit key, held to the range of 16 bits so its sign stays.
    bool readInt16(const Lanthorn::XMLNode& node, const wchar_t* key, std::int16_t& field) const;
    // A float key; no number reads as 0, logged.
    bool readFloat(const Lanthorn::XMLNode& node, const wchar_t* key, float& field) const;
    // The six OVERRIDE_ keys; a present key counts as named whatever its value.
    void readOverrides(const Lanthorn::XMLNode& node, SolOverrides& overrides) const;

    // A goal list of unsigned values into the gold, silver and bronze slots; `pieces` receives
    // all the list's values as written when given (values past the third are not read).
    bool readUnsignedGoals(const Lanthorn::XMLNode& node, const wchar_t* key, unsigned (&slots)[3],
                           std::vector<std::wstring>* pieces = nullptr) const;
    // A goal list of floats.
    bool readFloatGoals(const Lanthorn::XMLNode& node, const wchar_t* key, float (&slots)[3]) const;
    // A goal list of the most cards that may remain. Each value is read as a decimal number cut
    // toward zero; -1 (any negative whole number) and whatever reaches 4294967295 mean no
    // limit, without passing through a float that would turn 4294967295 into 0.
    bool readRestCardGoals(const Lanthorn::XMLNode& node, const wchar_t* key, unsigned (&slots)[3]) const;

    // An unsigned value of a goal list, logged when it is no number.
    unsigned toUnsigned(const Lanthorn::XMLNode& node, const wchar_t* key, const std::wstring& piece) const;

    // The preview texture of a game or variant: the texture of that exact name from the
    // device's texture list (one reference, and `previewFile` becomes its source file) when
    // `previewName` is given, else null when none has it; without a name, a suspended texture
    // of `previewFile` that loads when first drawn (one reference), or null when the file
    // name is empty or no picture is found (logged).
    Lanthorn::Texture2D* loadPreview(const Lanthorn::XMLNode& node, const std::wstring* previewName,
                                     std::wstring& previewFile) const;

private:
    const Lanthorn::XMLAttribute* find(const Lanthorn::XMLNode& node, const wchar_t* key) const;
    // The value's pieces split at blanks, or none when the key is absent; false then.
    bool readPieces(const Lanthorn::XMLNode& node, const wchar_t* key, std::vector<std::wstring>& pieces) const;
    // A number of a goal list or key; a value without a number, or "nan", reads as 0, logged.
    double toDouble(const Lanthorn::XMLNode& node, const wchar_t* key, const std::wstring& piece) const;
    float toFloat(const Lanthorn::XMLNode& node, const wchar_t* key, const std::wstring& piece) const;
    unsigned toRestCards(const Lanthorn::XMLNode& node, const wchar_t* key, const std::wstring& piece) const;

    std::wstring m_fileName;
};

// Whether the text starts, after an optional sign, with a decimal digit or a decimal point
// followed by one: what the property tree reads as a number other than 0 by default.
bool startsWithNumber(std::wstring_view text);

} // namespace Solitaire
