#pragma once
// Solitaire::StoryReader: how the elements of the story file "data\Story\Story.str" read their
// keys.
//
// Every key is an attribute of its element (or, for name lists, the bare values of a child);
// a missing key keeps the field's default. The reader knows the file it reads and the story
// manager whose templates a part-part may copy, so a value it cannot take as written (a
// number that is none, a fraction over 0, a name that finds nothing) is logged with the file
// and the element's line and read in a safe way: loading goes on with what is there.

#include "game/progress/CatalogueReader.h"

#include <string>
#include <vector>

namespace Lanthorn {
class XMLNode;
}

namespace Solitaire {

class StoryManager;

// The text and yes/no keys and the log lines are the catalogue reader's (`readText`,
// `readBool`, `report`); numbers are read here, kept finite.
class StoryReader : public CatalogueReader {
public:
    // A reader for elements of the named file; `templates` is the manager whose templates
    // VORLAGE names (none: no template is found).
    explicit StoryReader(const std::wstring& fileName, const StoryManager* templates = nullptr)
        : CatalogueReader(fileName), m_templates(templates)
    {
    }

    const StoryManager* getTemplates() const { return m_templates; }

    // A decimal unsigned attribute; "-1" wraps to the largest value (no index).
    bool readUnsigned(const Lanthorn::XMLNode& node, const wchar_t* key, unsigned& field) const;
    // A decimal unsigned attribute kept in a signed field: "-1" stays -1 (no index).
    bool readIndex(const Lanthorn::XMLNode& node, const wchar_t* key, int& field) const;
    // A float attribute; no number (or one that is no finite float) reads as 0, logged.
    bool readNumber(const Lanthorn::XMLNode& node, const wchar_t* key, float& field) const;
    // A fraction: one or two numbers, the first divided by the second when there is one. A
    // second number of 0 is logged and ignored.
    bool readFraction(const Lanthorn::XMLNode& node, const wchar_t* key, float& field) const;
    // A range: one or two numbers, the first sets minimum and maximum, a second the maximum.
    bool readRange(const Lanthorn::XMLNode& node, const wchar_t* key, float& minimum, float& maximum) const;
    // The numbers of a list attribute (split at blanks); each piece that is no number is 0, logged.
    bool readNumbers(const Lanthorn::XMLNode& node, const wchar_t* key, std::vector<float>& numbers) const;
    // The hexadecimal AARRGGBB colours of a list attribute.
    bool readColours(const Lanthorn::XMLNode& node, const wchar_t* key, std::vector<unsigned>& colours) const;
    // A sprite draw mode: the OR of the mode words of the list attribute, starting from 0.
    bool readDrawMode(const Lanthorn::XMLNode& node, const wchar_t* key, unsigned& field) const;
    // The children of that name, in file order.
    std::vector<const Lanthorn::XMLNode*> children(const Lanthorn::XMLNode& node, const wchar_t* name) const;
    // Appends the bare values of the first child of that name.
    void appendValues(const Lanthorn::XMLNode& node, const wchar_t* child, std::vector<std::wstring>& names) const;

private:
    // A piece of a number list as a float; no number (or not finite) gives 0, logged.
    float toNumber(const Lanthorn::XMLNode& node, const wchar_t* key, const std::wstring& piece) const;

    const StoryManager* m_templates;
};

} // namespace Solitaire
