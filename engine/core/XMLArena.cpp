#include "engine/core/XMLArena.h"

#include "engine/core/XMLNode.h"

#include <cstdlib>
#include <cwchar>
#include <new>

namespace Lanthorn {

namespace {

static_assert(alignof(XMLNode) <= alignof(void*) && alignof(XMLAttribute) <= alignof(void*));

// Blocks grow from small (most data files are a few kilobytes) to this size.
constexpr size_t LARGEST_BLOCK = size_t(1) << 20;
// The room a block sized for a known tree has beyond its pieces.
constexpr size_t SMALLEST_ROOM = 64;

} // namespace

XMLArena::XMLArena(size_t firstBlockBytes)
    // Some room beyond the pieces, so that a key or two added to a copy need no second block.
    : m_nextSize(headerBytes() + pieceBytes(firstBlockBytes) + SMALLEST_ROOM)
{
}

XMLArena::~XMLArena()
{
    for (XMLNode* node : m_nodes)
        delete node;
    for (XMLProperty* property : m_properties)
        delete property;
    for (std::wstring* string : m_strings)
        delete string;
    while (m_last) {
        Block* previous = m_last->previous;
        std::free(m_last);
        m_last = previous;
    }
}

XMLNode* XMLArena::newNode(std::wstring_view name)
{
    XMLNode* node = new (allocate(sizeof(XMLNode))) XMLNode();
    node->m_home = this;
    node->m_name.borrow(name, this);
    return node;
}

XMLProperty* XMLArena::newProperty(std::wstring_view value)
{
    XMLProperty* property = new (allocate(sizeof(XMLProperty))) XMLProperty();
    property->m_home = this;
    property->m_value.borrow(value, this);
    return property;
}

XMLAttribute* XMLArena::newAttribute(std::wstring_view name, std::wstring_view value)
{
    XMLAttribute* attribute = new (allocate(sizeof(XMLAttribute))) XMLAttribute();
    attribute->m_home = this;
    attribute->m_name.borrow(name, this);
    attribute->m_value.borrow(value, this);
    return attribute;
}

std::wstring_view XMLArena::copyText(std::wstring_view text)
{
    if (text.empty())
        return std::wstring_view();
    wchar_t* copy = newText(text.size());
    std::wmemcpy(copy, text.data(), text.size());
    return std::wstring_view(copy, text.size());
}

std::wstring* XMLArena::keepString(std::wstring_view text)
{
    m_strings.push_back(nullptr); // first, so the string cannot be lost if the list cannot grow
    m_strings.back() = new std::wstring(text);
    return m_strings.back();
}

void XMLArena::adopt(XMLNode* node)
{
    m_nodes.push_back(node);
}

void XMLArena::adopt(XMLProperty* property)
{
    m_properties.push_back(property);
}

void XMLArena::destroy(XMLNode* node)
{
    if (!node->m_home)
        delete node;
}

void XMLArena::destroy(XMLProperty* property)
{
    if (!property->m_home)
        delete property;
}

// A new block with room for at least `size` bytes; the free room left in the last one is lost.
void XMLArena::addBlock(size_t size)
{
    const size_t header = headerBytes();
    size_t room = m_nextSize - header;
    if (room < size)
        room = size;
    Block* block = static_cast<Block*>(std::malloc(header + room));
    if (!block)
        throw std::bad_alloc();
    block->previous = m_last;
    m_last = block;
    m_at = reinterpret_cast<char*>(block) + header;
    m_end = m_at + room;
    if (m_nextSize < LARGEST_BLOCK)
        m_nextSize *= 2;
}

} // namespace Lanthorn
