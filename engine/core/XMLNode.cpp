/*
 * Holds the ownership and lookup side of the property tree: how nodes take in objects, copy whole
 * subtrees, free them and find them by name. What a node lists was made either in an arena or with
 * new. Copies go into the arena the node lives in, else into one it holds itself. An added object
 * made with new is handed to the home arena, or noted by a flag that makes clear destroy it.
 * Lookups by name leave read marks, which collectUnread later turns into paths, and the read
 * functions at the end go through the same lookups.
 */
#include "engine/core/XMLNode.h"

#include "engine/core/Logger.h"
#include "engine/core/Numbers.h"
#include "engine/core/XMLArena.h"

#include <cmath>

namespace Lanthorn {

XMLNode::XMLNode(const XMLNode& other)
{
    copyFrom(other);
}

XMLNode& XMLNode::operator=(const XMLNode& other)
{
    if (this != &other) {
        clear();
        copyFrom(other);
    }
    return *this;
}

XMLNode::~XMLNode()
{
    clear();
}

void XMLNode::copyFrom(const XMLNode& other)
{
    m_name.set(other.m_name.view(), m_home);
    m_line = other.m_line;
    if (other.isEmpty())
        return;
    // A copy that keeps its own arena (such as the description every texture keeps) gets a
    // first block of the size of what it copies, not the reader's block for whole files.
    if (!m_home && !m_arena)
        m_arena = std::make_unique<XMLArena>(copyBytes(other));
    copyInto(other, arena());
}

namespace {
size_t textBytes(std::wstring_view text)
{
    return text.empty() ? 0 : XMLArena::pieceBytes(text.size() * sizeof(wchar_t));
}
} // namespace

// Follows the same steps as copyInto, which reserves each list at its exact size, so one piece per
// list is enough. copyFrom calls this only for a node without a home arena; that node's own name
// and lists go on the heap and are not counted.
size_t XMLNode::copyBytes(const XMLNode& other)
{
    size_t bytes = 0;
    for (const XMLNode* child : other.m_children) {
        bytes += XMLArena::pieceBytes(sizeof(XMLNode)) + textBytes(child->m_name.view());
        for (size_t count : {child->m_children.size(), child->m_properties.size(), child->m_attributes.size()})
            bytes += XMLArena::pieceBytes(count * sizeof(void*));
        bytes += copyBytes(*child);
    }
    for (const XMLProperty* property : other.m_properties)
        bytes += XMLArena::pieceBytes(sizeof(XMLProperty)) + textBytes(property->getValueView());
    for (const XMLAttribute* attribute : other.m_attributes)
        bytes += XMLArena::pieceBytes(sizeof(XMLAttribute)) + textBytes(attribute->getNameView()) +
                 textBytes(attribute->getValueView());
    return bytes;
}

void XMLNode::copyInto(const XMLNode& other, XMLArena& arena)
{
    // Room for the exact total is made at once: in an arena, a list that grew step by step would
    // leave its outgrown storage behind.
    m_children.reserve(m_children.size() + other.m_children.size(), m_home);
    for (const XMLNode* child : other.m_children) {
        XMLNode* copy = arena.newNode(arena.copyText(child->m_name.view()));
        copy->m_line = child->m_line;
        copy->copyInto(*child, arena);
        addChild(copy);
    }
    m_properties.reserve(m_properties.size() + other.m_properties.size(), m_home);
    for (const XMLProperty* property : other.m_properties)
        addProperty(arena.newProperty(arena.copyText(property->getValueView())));
    m_attributes.reserve(m_attributes.size() + other.m_attributes.size(), m_home);
    for (const XMLAttribute* attribute : other.m_attributes) {
        std::wstring_view name = arena.copyText(attribute->getNameView());
        addAttribute(arena.newAttribute(name, arena.copyText(attribute->getValueView())));
    }
}

void XMLNode::clear()
{
    // The objects are destroyed while the lists still name them, and the node's arena goes last
    // because the other listed objects may live in it. The flag is set only on a node without a
    // home arena; while it is unset, freeing the objects is left to an arena.
    if (m_hasHeapObjects) {
        for (XMLNode* child : m_children)
            XMLArena::destroy(child);
        for (XMLProperty* property : m_properties)
            XMLArena::destroy(property);
        for (XMLAttribute* attribute : m_attributes)
            XMLArena::destroy(attribute);
        m_hasHeapObjects = false;
    }
    m_children.clear(m_home);
    m_properties.clear(m_home);
    m_attributes.clear(m_home);
    m_name.set(std::wstring_view(), m_home);
    m_line = 0;
    m_arena.reset();
}

XMLArena& XMLNode::arena()
{
    if (m_home)
        return *m_home;
    if (!m_arena)
        m_arena = std::make_unique<XMLArena>();
    return *m_arena;
}

void XMLNode::addAttribute(XMLAttribute* attribute)
{
    if (!attribute)
        return;
    // The list grows in m_home, not in arena(): a node that holds its own arena still keeps its
    // lists on the heap. clear passes the same m_home, so storage is freed the way it was made.
    m_attributes.push(attribute, m_home);
    if (!attribute->m_home)
        takeHeapObject(attribute);
}

void XMLNode::addProperty(XMLProperty* property)
{
    if (!property)
        return;
    m_properties.push(property, m_home);
    if (!property->m_home)
        takeHeapObject(property);
}

void XMLNode::addChild(XMLNode* child)
{
    if (!child)
        return;
    m_children.push(child, m_home);
    if (!child->m_home)
        takeHeapObject(child);
}

void XMLNode::takeHeapObject(XMLNode* child)
{
    if (m_home)
        m_home->adopt(child);
    else
        m_hasHeapObjects = true;
}

void XMLNode::takeHeapObject(XMLProperty* property)
{
    if (m_home)
        m_home->adopt(property);
    else
        m_hasHeapObjects = true;
}

// Scans in list order and marks just the match, so of two attributes with one name this lookup
// leaves the second unread, and collectUnread can report it.
XMLAttribute* XMLNode::getAttribute(const std::wstring& name) const
{
    for (XMLAttribute* attribute : m_attributes) {
        if (attribute->getNameView() == name) {
            attribute->markRead();
            return attribute;
        }
    }
    return nullptr;
}

XMLNode* XMLNode::getChild(const std::wstring& name, int index) const
{
    XMLNode* found = nullptr;
    if (name.empty()) {
        if (m_children.empty())
            return nullptr;
        if (index < 0)
            found = m_children[0];
        else if (size_t(index) < m_children.size())
            found = m_children[size_t(index)];
    } else {
        int wanted = index < 0 ? 0 : index;
        for (XMLNode* child : m_children) {
            // The count drops only on a name match, because && skips wanted-- otherwise. For
            // children a, b, a and index 1, the first a takes wanted from 1 to 0, b leaves it, and
            // the second a finds 0 and is taken.
            if (child->m_name.view() == name && wanted-- == 0) {
                found = child;
                break;
            }
        }
    }
    if (found)
        found->markRead();
    return found;
}

unsigned XMLNode::getChildCount(const std::wstring& name) const
{
    if (name.empty())
        return unsigned(m_children.size());
    unsigned count = 0;
    for (const XMLNode* child : m_children)
        count += child->m_name.view() == name ? 1 : 0;
    return count;
}

XMLProperty* XMLNode::getProperty(unsigned index) const
{
    return index < m_properties.size() ? m_properties[index] : nullptr;
}

XMLAttribute* XMLNode::getAttributeAt(unsigned index) const
{
    return index < m_attributes.size() ? m_attributes[index] : nullptr;
}

bool XMLNode::isEmpty() const
{
    return m_children.empty() && m_properties.empty() && m_attributes.empty();
}

// This node's own mark is not looked at, only those below it. With path root, an unread child a
// gives root/a, while a read child a is searched in turn with root/a as its path. Bare values
// carry no mark and are not listed.
void XMLNode::collectUnread(const std::wstring& path, std::vector<std::wstring>& out) const
{
    for (const XMLAttribute* attribute : m_attributes)
        if (!attribute->wasRead())
            out.push_back(path + L"/" + attribute->getName());
    for (const XMLNode* child : m_children) {
        std::wstring childPath = path + L"/" + child->getName();
        if (!child->wasRead())
            out.push_back(childPath);
        else
            child->collectUnread(childPath, out);
    }
}

// [SECTION] Reading keys into fields

bool readInt(const XMLNode& node, const std::wstring& key, int& field)
{
    const XMLAttribute* attribute = node.getAttribute(key);
    if (attribute)
        field = attribute->getInt();
    return attribute != nullptr;
}

bool readUnsigned(const XMLNode& node, const std::wstring& key, unsigned& field)
{
    const XMLAttribute* attribute = node.getAttribute(key);
    if (attribute)
        field = static_cast<unsigned>(attribute->getInt());
    return attribute != nullptr;
}

bool readBool(const XMLNode& node, const std::wstring& key, bool& field)
{
    const XMLAttribute* attribute = node.getAttribute(key);
    if (attribute)
        field = attribute->getBool();
    return attribute != nullptr;
}

bool readFloat(const XMLProperty& value, const std::wstring& what, float& field)
{
    // The test comes after the narrowing to float, so 1e39, finite as a double but not as a float,
    // is rejected too.
    const float number = value.getFloat();
    if (std::isfinite(number)) {
        field = number;
        return true;
    }
    logMessage(LOG_KIND_WARNING, LOG_IMPORTANCE_PROBLEM,
               what + L" \"" + value.getValueCopy() + L"\" is no finite number; keeping " + formatG(field));
    return false;
}

bool readFloat(const XMLNode& node, const std::wstring& key, float& field)
{
    const XMLAttribute* attribute = node.getAttribute(key);
    if (!attribute)
        return false;
    const std::wstring where = node.getLine() > 0 ? L"line " + std::to_wstring(node.getLine()) + L": " : L"";
    return readFloat(*attribute, where + node.getName() + L" " + key, field);
}

} // namespace Lanthorn
