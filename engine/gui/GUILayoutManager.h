#pragma once
// Lanthorn::GUILayoutManager: the strategy that places a window's children for it.
//
// A window's options may own one, named in the data by "LAYOUTMANAGER"; the options create it
// by name and, when copied, create a fresh one of the same kind (managers are never shared).

#include <string>

namespace Lanthorn {

class GUIWindow;

class GUILayoutManager {
public:
    virtual ~GUILayoutManager() = default;

    // The name that creates a manager of this kind ("DEFAULT", "DEFAULT_USEOFFEST").
    virtual std::wstring getKindName() const = 0;

    // Places the children of `window` within its absolute rectangle; the window calls it from
    // updateRect before placing the children. The base places nothing.
    virtual void layout(GUIWindow& window);

    // A new manager of the kind the name selects, owned by the caller; null for a name that
    // selects none ("NULL" and every unknown name).
    static GUILayoutManager* create(const std::wstring& name);
};

} // namespace Lanthorn
