/*
 * Turns the attributes of story elements into numbers, ranges, colours, draw modes and name lists.
 * Its readers return false for a missing attribute and leave the caller's field alone, which is
 * how defaults survive. Text that is present but unusable as a number is reported and replaced, so
 * loading continues. The float readers all pass through toNumber, which keeps infinities and NaN
 * out of the fields.
 */
#include "game/story/StoryReader.h"

#include "engine/core/Logger.h"
#include "engine/core/Numbers.h"
#include "engine/core/Text.h"
#include "engine/core/XMLNode.h"
#include "engine/graphics/SpriteDrawParams.h"

#include <cmath>
#include <limits>

namespace Solitaire {

bool StoryReader::readUnsigned(const Lanthorn::XMLNode& node, const wchar_t* key, unsigned& field) const
{
    const Lanthorn::XMLAttribute* attribute = node.getAttribute(key);
    if (!attribute)
        return false;
    // The report does not end the read: the field is still assigned below and the key counts as
    // present.
    if (!startsWithNumber(attribute->getValueView()))
        report(node, std::wstring(key) + L"=\"" + attribute->getValueCopy() + L"\" is not a number; read as 0");
    field = attribute->getUnsigned();
    return true;
}

bool StoryReader::readIndex(const Lanthorn::XMLNode& node, const wchar_t* key, int& field) const
{
    unsigned value = 0;
    if (!readUnsigned(node, key, value))
        return false;
    // "-1" arrives as the largest unsigned value and becomes -1 again; anything else above
    // 2147483647 also turns into -1 instead of overflowing the int.
    field = value > unsigned(std::numeric_limits<int>::max()) ? -1 : int(value);
    return true;
}

float StoryReader::toNumber(const Lanthorn::XMLNode& node, const wchar_t* key, const std::wstring& piece) const
{
    const double value = Lanthorn::parseDouble(piece);
    const bool number = startsWithNumber(piece);
    // The range is tested on the double before the cast: 1e39 is finite as a double but too large
    // for a float, so it reads as 0.
    if (!number || !std::isfinite(value) || std::fabs(value) > double(std::numeric_limits<float>::max())) {
        report(node, std::wstring(key) + L": \"" + piece + L"\" is not a usable number; read as 0");
        return 0.0f;
    }
    return float(value);
}

bool StoryReader::readNumber(const Lanthorn::XMLNode& node, const wchar_t* key, float& field) const
{
    const Lanthorn::XMLAttribute* attribute = node.getAttribute(key);
    if (!attribute)
        return false;
    field = toNumber(node, key, attribute->getValueCopy());
    return true;
}

bool StoryReader::readNumbers(const Lanthorn::XMLNode& node, const wchar_t* key, std::vector<float>& numbers) const
{
    const Lanthorn::XMLAttribute* attribute = node.getAttribute(key);
    if (!attribute)
        return false;
    // Cleared only once the attribute is found, so a missing key leaves the caller's list as it
    // was.
    numbers.clear();
    for (const std::wstring& piece : Lanthorn::splitWords(attribute->getValueCopy()))
        numbers.push_back(toNumber(node, key, piece));
    return true;
}

bool StoryReader::readFraction(const Lanthorn::XMLNode& node, const wchar_t* key, float& field) const
{
    std::vector<float> numbers;
    if (!readNumbers(node, key, numbers))
        return false;
    // An empty attribute still returns true, because callers use the result to learn that a key
    // was given, as readStoryRect does with R and B.
    if (numbers.empty()) {
        report(node, std::wstring(key) + L" holds no number; read as 0");
        field = 0.0f;
        return true;
    }
    field = numbers[0];
    if (numbers.size() < 2)
        return true;
    if (numbers[1] == 0.0f) {
        report(node, std::wstring(key) + L": a fraction over 0; the divisor is ignored");
        return true;
    }
    // "1 4" gives 0.25. Two finite numbers can still overflow when divided, such as 1e38 by 1e-10,
    // and the result is then 0, without a log line.
    const float quotient = numbers[0] / numbers[1];
    field = std::isfinite(quotient) ? quotient : 0.0f;
    return true;
}

bool StoryReader::readRange(const Lanthorn::XMLNode& node, const wchar_t* key, float& minimum, float& maximum) const
{
    std::vector<float> numbers;
    // Unlike readFraction, an attribute with no numbers counts as missing here, so both limits
    // keep their defaults.
    if (!readNumbers(node, key, numbers) || numbers.empty())
        return false;
    // "3" sets both limits to 3 and "2 5" gives 2 and 5. The order is kept as written, so "5 2"
    // leaves the minimum above the maximum.
    minimum = maximum = numbers[0];
    if (numbers.size() > 1)
        maximum = numbers[1];
    return true;
}

bool StoryReader::readColours(const Lanthorn::XMLNode& node, const wchar_t* key, std::vector<unsigned>& colours) const
{
    const Lanthorn::XMLAttribute* attribute = node.getAttribute(key);
    if (!attribute)
        return false;
    colours.clear();
    // Colours bypass toNumber, so a piece that is not hexadecimal is not reported here.
    for (const std::wstring& piece : Lanthorn::splitWords(attribute->getValueCopy()))
        colours.push_back(Lanthorn::parseUnsigned(piece, 16));
    return true;
}

bool StoryReader::readDrawMode(const Lanthorn::XMLNode& node, const wchar_t* key, unsigned& field) const
{
    const Lanthorn::XMLAttribute* attribute = node.getAttribute(key);
    if (!attribute)
        return false;
    // The words replace the caller's default instead of adding to it, and an empty attribute
    // leaves 0. Upper-casing makes the words' case irrelevant.
    field = 0;
    for (const std::wstring& word : Lanthorn::splitWords(attribute->getValueCopy()))
        field |= unsigned(Lanthorn::parseSpriteDrawPartMode(Lanthorn::upperText(word)));
    return true;
}

std::vector<const Lanthorn::XMLNode*> StoryReader::children(const Lanthorn::XMLNode& node, const wchar_t* name) const
{
    std::vector<const Lanthorn::XMLNode*> found;
    for (const Lanthorn::XMLNode* child : node.children())
        if (child->getNameView() == name) {
            // Marking happens for matching children alone; those with other names are left as they
            // are.
            child->markRead();
            found.push_back(child);
        }
    return found;
}

void StoryReader::appendValues(const Lanthorn::XMLNode& node, const wchar_t* child,
                               std::vector<std::wstring>& names) const
{
    const Lanthorn::XMLNode* list = node.getChild(child);
    if (!list)
        return;
    // The values are added behind whatever the list already holds; nothing is cleared first.
    for (const Lanthorn::XMLProperty* value : list->properties())
        names.push_back(value->getValueCopy());
}

} // namespace Solitaire
