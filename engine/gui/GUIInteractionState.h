#pragma once
// Lanthorn::GUIInteractionState: a GUI window's live mouse state.
//
// Whether the window holds the focus, is marked (under the mouse) or pressed, and for how long;
// the active factor rises while it is marked and drives the cross-blend of its marked look.
// Windows update it; tooltips and widgets read it.

namespace Lanthorn {

struct GUIInteractionState {
    bool focused = false;
    double focusedSeconds = 0.0;   // since the focus was gained (counts while focused)
    double unfocusedSeconds = 0.0; // since the focus was lost (counts while not focused)
    bool marked = false;
    double markedSeconds = 0.0;
    double unmarkedSeconds = 0.0;
    double activeFactor = 0.0;     // 0..1
    bool pressed = false;
    double pressedSeconds = 0.0;   // since the last button-down or button-up
    double releasedSeconds = 0.0;  // counts while the pressed flag is clear

    // Sets or clears the focus; both focus times start again.
    void setFocused(bool value)
    {
        focused = value;
        focusedSeconds = 0.0;
        unfocusedSeconds = 0.0;
    }
    // Sets or clears the mark; both mark times start again.
    void setMarked(bool value)
    {
        marked = value;
        markedSeconds = 0.0;
        unmarkedSeconds = 0.0;
    }
    // A button went down (true) or up (false) on the window; both press times start again.
    void setPressed(bool value)
    {
        pressed = value;
        pressedSeconds = 0.0;
        releasedSeconds = 0.0;
    }
};

} // namespace Lanthorn
