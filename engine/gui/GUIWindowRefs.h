#pragma once
// Lanthorn::GUIWindowRefs: counted references on a few GUI windows for the length of a scope.
//
// Signals of windows run synchronously and their listeners may change the window tree, even
// release the windows being worked on. Code that emits for windows, or walks a list of windows
// while calling code that may emit, takes the windows into a GUIWindowRefs first: each stays
// alive until the scope ends, and a walk over the held list is not disturbed by changes to the
// list it was taken from.

#include <vector>

namespace Lanthorn {

class GUIWindow;

class GUIWindowRefs {
public:
    // Holds a reference on the window (null: none).
    explicit GUIWindowRefs(GUIWindow* window);
    // Holds a reference on each window of the list, in list order.
    explicit GUIWindowRefs(const std::vector<GUIWindow*>& windows);
    GUIWindowRefs(const GUIWindowRefs&) = delete;
    GUIWindowRefs& operator=(const GUIWindowRefs&) = delete;
    // Releases every held reference.
    ~GUIWindowRefs();

    // The held windows, in the order they were taken.
    const std::vector<GUIWindow*>& windows() const { return m_windows; }

private:
    std::vector<GUIWindow*> m_windows;
};

} // namespace Lanthorn
