// Fuzz target of the property-file reader and writer. The input bytes are read as an 8-bit
// text and as a UTF-16 text; every tree read is written to memory and read back, and the two
// trees must be equal, so escaping faults of the writer show up as crashes too.

#include "engine/core/XMLFile.h"
#include "engine/core/Text.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace Lanthorn;

namespace {

bool contains(const std::wstring& text, const wchar_t* part)
{
    return text.find(part) != std::wstring::npos;
}

bool startsWith(const std::wstring& text, const wchar_t* part)
{
    return text.rfind(part, 0) == 0;
}

// Whether a name can stand in a written file and read back (see XMLFile.h). Values always
// read back; names are written as they are, so some read names cannot be written.
bool isWritableName(const std::wstring& name, bool isAttribute)
{
    if (contains(name, L">") || contains(name, L"<!--") || contains(name, L"<?xml"))
        return false;
    if (isAttribute)
        return !contains(name, L"=") && !contains(name, L"\"") && (name.empty() || (name.front() != L' ' && name.back() != L' '));
    if (contains(name, L" ") || startsWith(name, L"/") || startsWith(name, L"!--") || startsWith(name, L"?xml"))
        return false;
    // Its end tag "</NAME>" must not look self-closing: NAME holds something besides tabs
    // (only the root's name may be empty), and that does not end in "/".
    size_t last = name.find_last_not_of(L'\t');
    if (last == std::wstring::npos)
        return name.empty();
    return name[last] != L'/';
}

// Whether the text survives UTF-16: a lone surrogate next to another cannot be told from a pair.
bool isUtf16Safe(const std::wstring& text)
{
    for (wchar_t c : text) {
        if (c >= 0xD800 && c <= 0xDFFF)
            return false;
    }
    return true;
}

// Whether the tree can be written and read back as it is: writable names, no surrogates.
bool isWritableTree(const XMLNode& node, bool isRoot)
{
    if (!isWritableName(node.getName(), false) || (!isRoot && node.getName().empty()) || !isUtf16Safe(node.getName()))
        return false;
    for (const XMLAttribute* attribute : node.attributes()) {
        if (!isWritableName(attribute->getName(), true) || !isUtf16Safe(attribute->getName())
            || !isUtf16Safe(attribute->getValue()))
            return false;
    }
    for (const XMLProperty* property : node.properties()) {
        if (!isUtf16Safe(property->getValue()))
            return false;
    }
    for (const XMLNode* child : node.children()) {
        if (!isWritableTree(*child, false))
            return false;
    }
    return true;
}

// Reads the text; when a tree comes out, writes it, reads that back and compares.
void checkRoundTrip(const std::wstring& text)
{
    XMLNode tree;
    if (!readXML(tree, text, 1) || !isWritableTree(tree, true))
        return;
    const std::string bytes = formatXML(tree);
    XMLNode back;
    bool read = readXML(back, decodeUtf16Le(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()), 1);
    const std::wstring before = dumpXML(tree);
    if (!read || dumpXML(back) != before) {
        std::fprintf(stderr, "round trip changed the tree\nread:    %s\nwritten: %s\nback:    %s\n", toUtf8(before).c_str(),
                     toUtf8(decodeUtf16Le(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size())).c_str(),
                     read ? toUtf8(dumpXML(back)).c_str() : "(nothing read)");
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    checkRoundTrip(latin1ToWide(data, size));
    checkRoundTrip(decodeUtf16Le(data, size));
    return 0;
}
