#pragma once
// Lanthorn::GUIMenuLinkNUndo: a menu link that steps through the menu history.
//
// Its action moves the manager's history by UNDOS steps (negative: back), then keeps stepping
// one position in the same direction while the active menu is one of SKIP_MENUES. The skipping
// ends where the history cannot move further (at either end, or with UNDOS 0): the menu reached
// stays active and the link logs once that it could not skip it. Then it emits its events; it
// does not make menus active by ACTIVATE_MENUS.
//
// Keys (besides the common ones, GUIMenuLinkN.h): UNDOS (-1) and SKIP_MENUES (child, menu names).

#include "engine/gui/GUIMenuLinkN.h"

namespace Lanthorn {

class GUIMenuLinkNUndo : public GUIMenuLinkN {
public:
    // Reads the common keys and its own.
    void load(XMLNode& element) override;

protected:
    // Steps the history, skipping the listed menus, then emits the events.
    bool execute() override;

private:
    // Whether the manager's active menu is one of SKIP_MENUES.
    bool activeMenuIsSkipped() const;

    int m_undos = -1;
    std::vector<std::wstring> m_skipMenus;
};

} // namespace Lanthorn
