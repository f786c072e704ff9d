#pragma once
// Lanthorn::GUIWindowRefs: counted references on a few GUI windows for the length of a scope.
//
// Signals of windows run synchronously and their listeners may change the window tree, even
// release the windows being worked on. Code that emits for windows, or walks a list of windows
// while calling code that may emit, takes the windows into a GUIWindowRefs first: each stays
// alive until the scope ends, and a walk over the held list is not disturbed by changes to the
// list it was taken from. Every window of the tree takes one for itself and one for its
// children in each update and frame, so a few windows are held without touching the heap.

#include <cstddef>
#include <memory>
#include <vector>

namespace Lanthorn {

class GUIWindow;

class GUIWindowRefs {
public:
    // The held windows, in the order they were taken (valid while the holder lives).
    class List {
    public:
        List(GUIWindow* const* first, std::size_t count) : m_first(first), m_count(count) {}
        GUIWindow* const* begin() const { return m_first; }
        GUIWindow* const* end() const { return m_first + m_count; }
        bool empty() const { return m_count == 0; }
        std::size_t size() const { return m_count; }
        GUIWindow* operator[](std::size_t index) const { return m_first[index]; }

    private:
        GUIWindow* const* m_first;
        std::size_t m_count;
    };

    // Holds a reference on the window (null: none).
    explicit GUIWindowRefs(GUIWindow* window);
    // Holds a reference on each window of the list, in list order.
    explicit GUIWindowRefs(const std::vector<GUIWindow*>& windows);
    GUIWindowRefs(const GUIWindowRefs&) = delete;
    GUIWindowRefs& operator=(const GUIWindowRefs&) = delete;
    // Releases every held reference.
    ~GUIWindowRefs();

    // The held windows, in the order they were taken.
    List windows() const { return List(m_first, m_count); }

private:
    // Lists up to this long are held in place; longer ones on the heap.
    static constexpr std::size_t IN_PLACE = 8;

    GUIWindow* m_inPlace[IN_PLACE];
    std::unique_ptr<GUIWindow*[]> m_onHeap;
    GUIWindow** m_first = m_inPlace;
    std::size_t m_count = 0;
};

} // namespace Lanthorn
