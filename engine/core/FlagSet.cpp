/*
 * Reads lists of bit numbers from a property node and applies them to one 32-bit word. Loading
 * runs through the "SET" child before the "UNSET" child, so a bit listed in both ends up cleared.
 * Each value is checked as text before it is parsed, and a bad one is skipped without stopping the
 * rest.
 */
#include "engine/core/FlagSet.h"

#include "engine/core/Logger.h"
#include "engine/core/Numbers.h"
#include "engine/core/XMLNode.h"

#include <cwctype>

namespace Lanthorn {

namespace {

// True when the text is a whole decimal number: blanks, an optional sign, digits, blanks.
bool isWholeNumber(const std::wstring& text)
{
    size_t i = 0;
    while (i < text.size() && std::iswspace(text[i]))
        ++i;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-'))
        ++i;
    const size_t firstDigit = i;
    while (i < text.size() && text[i] >= L'0' && text[i] <= L'9')
        ++i;
    // At least one digit is required, so an empty text, blanks alone or a lone "+" is refused.
    if (i == firstDigit)
        return false;
    while (i < text.size() && std::iswspace(text[i]))
        ++i;
    return i == text.size();
}

// Calls `apply` with the bit number of every bare value of the node's child `childName`.
template <class Apply>
void forEachListedBit(XMLNode& node, const wchar_t* childName, Apply apply)
{
    XMLNode* child = node.getChild(childName);
    if (!child)
        return;
    for (XMLProperty* value : child->properties()) {
        if (!isWholeNumber(value->getValue())) {
            logMessage(LOG_KIND_WARNING, 100,
                       L"flag set <" + node.getName() + L">/" + childName + L": \"" + value->getValue() +
                           L"\" is no bit number; skipped");
            continue;
        }
        // A negative number passes the check as well: "-1" becomes an unsigned word of all ones,
        // and maskOf keeps its low five bits, giving bit 31.
        apply(unsigned(parseInt(value->getValue())));
    }
}

} // namespace

void FlagSet::load(XMLNode& node)
{
    forEachListedBit(node, L"SET", [this](unsigned bit) { setBit(bit, true); });
    forEachListedBit(node, L"UNSET", [this](unsigned bit) { setBit(bit, false); });
}

void FlagSet::setBit(unsigned bit, bool on)
{
    if (on)
        bits |= maskOf(bit);
    else
        bits &= ~maskOf(bit);
}

void FlagSet::applyMask(unsigned mask, bool set)
{
    if (set)
        bits |= mask;
    else
        bits &= mask;
}

} // namespace Lanthorn
