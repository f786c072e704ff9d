#pragma once
// Lanthorn::GUIMenuRefs: counted references on menus or links for the length of a scope.
//
// Menu actions run synchronously and their listeners (events, menu changes, window clicks) may
// load or drop menus and links while a list of them is being walked. Code that walks such a
// list takes it into a GUIMenuRefs first: each entry stays alive until the scope ends, and the
// walk is not disturbed by changes to the list it was taken from.

#include <vector>

namespace Lanthorn {

class GUIMenuLinkN;
class GUIMenuN;

class GUIMenuRefs {
public:
    // Holds a reference on each menu of the list, in list order.
    explicit GUIMenuRefs(const std::vector<GUIMenuN*>& menus);
    // Holds a reference on each link of the list, in list order.
    explicit GUIMenuRefs(const std::vector<GUIMenuLinkN*>& links);
    GUIMenuRefs(const GUIMenuRefs&) = delete;
    GUIMenuRefs& operator=(const GUIMenuRefs&) = delete;
    // Releases every held reference.
    ~GUIMenuRefs();

    // The held menus (empty when links are held), in the order they were taken.
    const std::vector<GUIMenuN*>& menus() const { return m_menus; }
    // The held links (empty when menus are held).
    const std::vector<GUIMenuLinkN*>& links() const { return m_links; }

private:
    std::vector<GUIMenuN*> m_menus;
    std::vector<GUIMenuLinkN*> m_links;
};

} // namespace Lanthorn
