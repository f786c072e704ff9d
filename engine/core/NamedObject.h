#pragma once
// The base of nearly every engine and game object: a name by which registries find it, a
// serial id unique within the process, a reference count shared by its owners, and two
// signals that tell registries the object is gone or has a new name.
//
// An object given no name is named after its id ("0", "1", "4711"). `load` and `save` read
// and write the name as the "NAME" attribute of a property node; derived data classes chain
// to them and add their own keys. Only objects created with new may be released to 0.

#include "engine/core/Signals.h"

#include <string>
#include <vector>

namespace Lanthorn {

class XMLNode;

class NamedObject : public has_slots {
public:
    // Emitted by the destructor, when only the named-object part is left: listeners may use
    // the pointer as a key and read the name, nothing else.
    signal1<NamedObject*> onDestroyed;
    // Emitted by setName with the object, the new name and the old name.
    signal3<NamedObject*, const std::wstring&, const std::wstring&> onRenamed;

    // An object named after its id.
    NamedObject();
    // An object with the given name, also when it is empty.
    explicit NamedObject(const std::wstring& name);
    // An object named by the node's first "NAME" attribute, else after its id.
    explicit NamedObject(XMLNode& node);
    // A copy of the other's name with an id, count and connections of its own.
    NamedObject(const NamedObject& other);
    // Copies the other's name only; no signal.
    NamedObject& operator=(const NamedObject& other);
    ~NamedObject() override;

    // Reference counting: a count of 1 at construction; release at 0 does nothing.
    void addRef();
    void release();
    int getRefCount() const { return m_refCount; }

    unsigned getId() const { return m_id; }
    const std::wstring& getName() const { return m_name; }
    // Renames the object and emits onRenamed, also when the name does not change.
    void setName(const std::wstring& newName);

    // Reads the name from the node's "NAME" attribute when it has one; no signal.
    virtual void load(XMLNode& node);
    // Appends a "NAME" attribute with the name to the node.
    virtual void save(XMLNode& node);

    // Sets the next serial id; for tests that need known ids.
    static void resetSerialCounter(unsigned next = 0);

private:
    static unsigned takeSerialId();

    std::wstring m_name;
    unsigned m_id;
    int m_refCount = 1;
};

// The first object of the list, from the front, whose name equals `name` exactly; null when none.
template <class List>
typename List::value_type findByName(const List& list, const std::wstring& name)
{
    for (const auto& object : list)
        if (object && object->getName() == name)
            return object;
    return nullptr;
}

// Releases every object of the list and leaves it empty. The list is emptied first, so
// whatever a release sets off finds it empty.
template <class T>
void releaseAll(std::vector<T*>& list)
{
    std::vector<T*> held;
    held.swap(list);
    for (T* object : held)
        object->release();
}

} // namespace Lanthorn
