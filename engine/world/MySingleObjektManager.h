#pragma once
// A registry that files named objects under their names and finds them by exact name.
//
// `MySingleObjektManager<T>` (T a pointer to a class derived from NamedObject) holds one
// reference of every object it files and drops it when the object leaves. It listens to each
// object's signals: an object that dies elsewhere leaves the registry by itself, and a renamed
// object is filed under its new name, unless another object already has that name (then it
// stays under the name it had, and the first object of a name keeps it). Entries are tracked
// by the object itself, not by its current name, so such a stale entry still belongs to the
// right object when that object is renamed, removed or destroyed later.
//
// Entries are kept in a list in the order they were made (listings come out in that order,
// the same on every run), with two hash maps beside it: name to entry and object to entry.
// The object manager (engine/world/ObjektManager.h) is the one registry of world objects; the
// console receiver base lets it offer commands, the registry itself offers none.
//
// [SECTION] Registering and removing
// [SECTION] Finding
// [SECTION] Signals of the registered objects

#include "engine/core/ConsoleCommand.h"
#include "engine/core/NamedObject.h"

#include <list>
#include <string>
#include <unordered_map>
#include <vector>

namespace Lanthorn {

template <class T>
class MySingleObjektManager : public ConsoleCommandReceiver {
public:
    MySingleObjektManager() = default;
    // Releases every registered object.
    ~MySingleObjektManager() override { clearEntries(); }
    MySingleObjektManager(const MySingleObjektManager&) = delete;
    MySingleObjektManager& operator=(const MySingleObjektManager&) = delete;

    // [SECTION] Registering and removing

    // Files the object under its current name. With `releaseOnClash` the registry takes over
    // the caller's reference, else it adds one of its own. False for a null object, a name
    // that another object holds, or an object filed already; with `releaseOnClash` the
    // offered reference is then released (a new object of count 1 dies at once).
    virtual bool add(T object, bool releaseOnClash)
    {
        if (!object)
            return false;
        auto named = m_byName.find(object->getName());
        const bool taken = named != m_byName.end() && named->second->object;
        if (taken || m_byObject.count(asNamed(object))) {
            if (releaseOnClash)
                object->release();
            return false;
        }
        if (!releaseOnClash)
            object->addRef();
        typename EntryList::iterator entry;
        if (named != m_byName.end()) {
            entry = named->second; // an empty entry made by `entry` is filled in place
            entry->object = object;
        } else {
            entry = m_entries.insert(m_entries.end(), Entry{object->getName(), object});
            m_byName[entry->name] = entry;
        }
        m_byObject[asNamed(object)] = entry;
        object->onDestroyed.connect(this, &MySingleObjektManager::onObjektDestroyed);
        object->onRenamed.connect(this, &MySingleObjektManager::onObjektRenamed);
        return true;
    }

    // Removes the entry of that name and releases its object. False when there is none.
    virtual bool removeByName(const std::wstring& name)
    {
        auto named = m_byName.find(name);
        if (named == m_byName.end())
            return false;
        T object = named->second->object;
        eraseEntry(named->second);
        if (object) {
            disconnectFrom(object);
            object->release();
        }
        return true;
    }

    // Removes the object's entry, wherever it is filed, and releases the object. False for a
    // null object or one that is not registered (its count is left alone).
    virtual bool remove(T object)
    {
        if (!object)
            return false;
        auto known = m_byObject.find(asNamed(object));
        if (known == m_byObject.end())
            return false;
        eraseEntry(known->second);
        disconnectFrom(object);
        object->release();
        return true;
    }

    // Removes every entry and releases every registered object.
    virtual void deleteAll() { clearEntries(); }

    // [SECTION] Finding

    // The object filed under exactly that name (case-sensitive), or null.
    virtual T find(const std::wstring& name)
    {
        auto named = m_byName.find(name);
        return named != m_byName.end() ? named->second->object : nullptr;
    }

    // Appends the objects whose names contain `part` (case-sensitive; every object when it is
    // empty) to `out`, in registration order, and returns how many it appended. What `out`
    // held stays.
    virtual unsigned getObjectsContaining(const std::wstring& part, std::vector<T>& out)
    {
        unsigned appended = 0;
        for (const Entry& entry : m_entries) {
            if (!entry.object)
                continue;
            if (part.empty() || entry.object->getName().find(part) != std::wstring::npos) {
                out.push_back(entry.object);
                ++appended;
            }
        }
        return appended;
    }

    // The object filed under the name; a name not filed yet gets an empty entry (which a
    // later `add` of that name fills) and null is returned.
    virtual T entry(const std::wstring& name)
    {
        auto named = m_byName.find(name);
        if (named != m_byName.end())
            return named->second->object;
        auto made = m_entries.insert(m_entries.end(), Entry{name, nullptr});
        m_byName[name] = made;
        return nullptr;
    }

    // [SECTION] Signals of the registered objects

    // Slot of a registered object's destroyed signal: its entry goes, without a release (the
    // object is dying already).
    virtual void onObjektDestroyed(NamedObject* object)
    {
        if (!object)
            return;
        auto known = m_byObject.find(object);
        if (known == m_byObject.end())
            return;
        eraseEntry(known->second);
        object->onDestroyed.disconnect(this);
        object->onRenamed.disconnect(this);
    }

    // Slot of a registered object's rename signal: files the object under its new name, or
    // leaves it where it is filed when another object holds that name.
    virtual void onObjektRenamed(NamedObject* object, const std::wstring& newName, const std::wstring& oldName)
    {
        auto known = m_byObject.find(object);
        if (known == m_byObject.end())
            return;
        typename EntryList::iterator entry = known->second;
        if (entry->name == newName)
            return;
        auto named = m_byName.find(newName);
        if (named != m_byName.end()) {
            if (named->second->object)
                return; // the name belongs to another object
            m_entries.erase(named->second); // an empty entry gives way
            m_byName.erase(named);
        }
        m_byName.erase(entry->name);
        entry->name = newName;
        m_byName[newName] = entry;
    }

private:
    struct Entry {
        std::wstring name; // the key; the object's name, unless a rename found it taken
        T object;          // null only for an entry made by `entry`
    };
    using EntryList = std::list<Entry>;

    static NamedObject* asNamed(T object) { return object; }

    // Forgets the entry in the list and both maps.
    void eraseEntry(typename EntryList::iterator entry)
    {
        m_byName.erase(entry->name);
        if (entry->object)
            m_byObject.erase(asNamed(entry->object));
        m_entries.erase(entry);
    }

    void disconnectFrom(T object)
    {
        object->onDestroyed.disconnect(this);
        object->onRenamed.disconnect(this);
    }

    // Empties the registry first, then lets go of the objects, so that whatever a release
    // sets off finds it empty.
    void clearEntries()
    {
        EntryList entries;
        entries.swap(m_entries);
        std::unordered_map<std::wstring, typename EntryList::iterator>().swap(m_byName);
        std::unordered_map<NamedObject*, typename EntryList::iterator>().swap(m_byObject);
        for (Entry& entry : entries)
            if (entry.object)
                disconnectFrom(entry.object);
        for (Entry& entry : entries)
            if (entry.object)
                entry.object->release();
    }

    EntryList m_entries; // in the order they were made
    std::unordered_map<std::wstring, typename EntryList::iterator> m_byName;
    std::unordered_map<NamedObject*, typename EntryList::iterator> m_byObject;
};

} // namespace Lanthorn
