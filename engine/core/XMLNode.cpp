#include "engine/core/XMLNode.h"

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
    m_name = other.m_name;
    for (const XMLNode* child : other.m_children)
        m_children.push_back(new XMLNode(*child));
    for (const XMLProperty* property : other.m_properties)
        m_properties.push_back(new XMLProperty(property->getValue()));
    for (const XMLAttribute* attribute : other.m_attributes)
        m_attributes.push_back(new XMLAttribute(attribute->getName(), attribute->getValue()));
}

void XMLNode::clear()
{
    for (XMLNode* child : m_children)
        delete child;
    for (XMLProperty* property : m_properties)
        delete property;
    for (XMLAttribute* attribute : m_attributes)
        delete attribute;
    m_children.clear();
    m_properties.clear();
    m_attributes.clear();
    m_name.clear();
}

void XMLNode::addAttribute(XMLAttribute* attribute)
{
    if (attribute)
        m_attributes.push_back(attribute);
}

void XMLNode::addProperty(XMLProperty* property)
{
    if (property)
        m_properties.push_back(property);
}

void XMLNode::addChild(XMLNode* child)
{
    if (child)
        m_children.push_back(child);
}

XMLAttribute* XMLNode::getAttribute(const std::wstring& name) const
{
    for (XMLAttribute* attribute : m_attributes) {
        if (attribute->getName() == name) {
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
            found = m_children.front();
        else if (size_t(index) < m_children.size())
            found = m_children[size_t(index)];
    } else {
        int wanted = index < 0 ? 0 : index;
        for (XMLNode* child : m_children) {
            if (child->m_name == name && wanted-- == 0) {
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
        count += child->m_name == name ? 1 : 0;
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

void XMLNode::collectUnread(const std::wstring& path, std::vector<std::wstring>& out) const
{
    for (const XMLAttribute* attribute : m_attributes)
        if (!attribute->wasRead())
            out.push_back(path + L"/" + attribute->getName());
    for (const XMLNode* child : m_children) {
        std::wstring childPath = path + L"/" + child->m_name;
        if (!child->wasRead())
            out.push_back(childPath);
        else
            child->collectUnread(childPath, out);
    }
}

} // namespace Lanthorn
