#pragma once
// The ordered list of the objects a node owns: its attributes, bare values or children.
// Read it like a vector (range-for, size, index). The node grows it in the arena it lives
// in, or on the heap when it lives in none, and frees heap storage itself; the list keeps
// no note of which, so that it stays small in trees of many nodes.

#include "engine/core/XMLArena.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

namespace Lanthorn {

template <class T>
class XMLList {
public:
    XMLList() = default;
    XMLList(const XMLList&) = delete;
    XMLList& operator=(const XMLList&) = delete;

    const T* begin() const { return m_items; }
    const T* end() const { return m_items + m_size; }
    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    T operator[](size_t index) const { return m_items[index]; }

    // Appends an item, growing the list in `arena`, or on the heap when it is null.
    void push(T item, XMLArena* arena)
    {
        if (m_size == m_capacity)
            grow(m_capacity == 0 ? 4 : size_t(m_capacity) * 2, arena);
        m_items[m_size++] = item;
    }
    // Makes room for `count` items in all, as `push` would.
    void reserve(size_t count, XMLArena* arena)
    {
        if (count > m_capacity)
            grow(count, arena);
    }
    // Empties the list; frees its storage when `arena` is null (heap storage).
    void clear(XMLArena* arena)
    {
        if (!arena)
            std::free(m_items);
        m_items = nullptr;
        m_size = 0;
        m_capacity = 0;
    }

private:
    void grow(size_t capacity, XMLArena* arena)
    {
        if (capacity > std::numeric_limits<uint32_t>::max())
            throw std::length_error("property tree list too long");
        T* items = nullptr;
        if (arena) {
            items = static_cast<T*>(arena->allocate(capacity * sizeof(T)));
            if (m_size > 0)
                std::memcpy(items, m_items, m_size * sizeof(T));
        } else {
            items = static_cast<T*>(std::realloc(m_items, capacity * sizeof(T)));
            if (!items)
                throw std::bad_alloc();
        }
        m_items = items;
        m_capacity = uint32_t(capacity);
    }

    T* m_items = nullptr;
    uint32_t m_size = 0;
    uint32_t m_capacity = 0;
};

} // namespace Lanthorn
