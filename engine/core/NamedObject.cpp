/*
 * Hands out serial ids from one shared counter, keeps names, and deletes an object when its last
 * reference is released. Copying draws a new id, while assignment keeps the target's. Loading and
 * assignment change the name silently; only setName signals it.
 */
#include "engine/core/NamedObject.h"

#include "engine/core/XMLNode.h"

namespace Lanthorn {

namespace {
unsigned serialCounter = 0;
}

unsigned NamedObject::takeSerialId()
{
    return serialCounter++;
}

void NamedObject::resetSerialCounter(unsigned next)
{
    serialCounter = next;
}

NamedObject::NamedObject() : m_id(takeSerialId())
{
    // Set in the body because m_name is initialised before m_id, whatever the initialiser list
    // says.
    m_name = std::to_wstring(m_id);
}

NamedObject::NamedObject(const std::wstring& name) : m_name(name), m_id(takeSerialId())
{
}

NamedObject::NamedObject(XMLNode& node) : m_id(takeSerialId())
{
    if (XMLAttribute* attribute = node.getAttribute(L"NAME"))
        m_name = attribute->getValue();
    else
        m_name = std::to_wstring(m_id);
}

NamedObject::NamedObject(const NamedObject& other)
    : has_slots(), onDestroyed(), onRenamed(), m_name(other.m_name), m_id(takeSerialId())
{
}

NamedObject& NamedObject::operator=(const NamedObject& other)
{
    m_name = other.m_name;
    return *this;
}

NamedObject::~NamedObject()
{
    onDestroyed.emit(this);
}

void NamedObject::addRef()
{
    ++m_refCount;
}

void NamedObject::release()
{
    // During deletion the count is already 0, so a release by an onDestroyed listener stops here
    // instead of deleting twice.
    if (m_refCount == 0)
        return;
    if (--m_refCount == 0)
        delete this;
}

void NamedObject::setName(const std::wstring& newName)
{
    std::wstring oldName = m_name;
    // Stored before the signal, so listeners calling getName see the new name.
    m_name = newName;
    onRenamed.emit(this, m_name, oldName);
}

void NamedObject::load(XMLNode& node)
{
    if (XMLAttribute* attribute = node.getAttribute(L"NAME"))
        m_name = attribute->getValue();
}

void NamedObject::save(XMLNode& node)
{
    node.addAttribute(new XMLAttribute(L"NAME", m_name));
}

} // namespace Lanthorn
