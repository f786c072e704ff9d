#pragma once
// Lanthorn::GUIMenuBlendToGoalsN: a menu link that blends windows to goals.
//
// Each blend entry names a window, a list of goals, a blend factor and whether it cycles. The
// action blends each entry's window to the entry's first goal; a cycling entry (TOGGLE) walks
// through its goals instead, continuing after whichever of them the window is in. It does not
// run the common action.
//
// Keys (besides the common ones, GUIMenuLinkN.h): BLENDGOAL children, each with GUIWINDOW, the
// attribute BLENDGOAL (the first goal) and further goals as bare values, SPEED (0: at once)
// and TOGGLE (0).

#include "engine/gui/GUIMenuLinkN.h"

namespace Lanthorn {

class GUIMenuBlendToGoalsN : public GUIMenuLinkN {
public:
    // One blend entry.
    struct BlendEntry {
        std::wstring window;
        std::vector<std::wstring> goals;
        double speed = 0.0;
        bool toggle = false;
        size_t cycleIndex = 0;
    };

    // Reads the common keys and the blend entries.
    void load(XMLNode& element) override;
    const std::vector<BlendEntry>& getEntries() const { return m_entries; }

protected:
    // Blends each entry's window, in order.
    bool execute() override;

private:
    static void blend(BlendEntry& entry);

    std::vector<BlendEntry> m_entries;
};

} // namespace Lanthorn
