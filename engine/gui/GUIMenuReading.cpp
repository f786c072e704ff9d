// The value readers of the menus file (see GUIMenuReading.h).

#include "engine/gui/GUIMenuReading.h"

#include "engine/core/XMLNode.h"

namespace Lanthorn {

// Copies XML attributes and bare values into the caller's variables. A number is written only when
// its key is present, so a default set beforehand survives; readNameList combines the other
// readers and adds to the list it is given.
bool readMenuUnsigned(const XMLNode& node, const std::wstring& key, unsigned& out)
{
    const XMLAttribute* attribute = node.getAttribute(key);
    if (!attribute)
        return false;
    out = attribute->getUnsigned();
    return true;
}

bool readMenuInt(const XMLNode& node, const std::wstring& key, int& out)
{
    const XMLAttribute* attribute = node.getAttribute(key);
    if (!attribute)
        return false;
    out = attribute->getInt();
    return true;
}

bool readNameList(const XMLNode& node, const std::wstring& child, std::vector<std::wstring>& out, unsigned* mask)
{
    const XMLNode* list = node.getChild(child);
    if (!list)
        return false;
    if (mask)
        readMenuUnsigned(*list, L"ID_MASK", *mask);
    for (const std::wstring& name : bareValuesOf(*list))
        out.push_back(name);
    // True means the child element exists; it may still have added no names, so an empty list
    // differs from a missing one.
    return true;
}

std::vector<std::wstring> bareValuesOf(const XMLNode& node)
{
    std::vector<std::wstring> values;
    for (const XMLProperty* value : node.properties())
        values.push_back(value->getValue());
    return values;
}

} // namespace Lanthorn
