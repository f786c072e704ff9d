#pragma once
// Lanthorn::GUIKeyboardFocus: the keyboard's way over the buttons of a menu.
//
// The menu manager hands it Tab and the arrow keys that no link of the active menu took, and
// Enter before the links hear it. Tab and Shift+Tab step through the menu's buttons in reading
// order (top to bottom, left to right within a row); the arrow keys step to the nearest button
// in their direction (where none lies that way, on in reading order, round past either end).
// The focused button takes the GUI's mark, the look of a button under the mouse (not its
// tooltip, which would show at the resting pointer), and the GUI's focus; a button inside a
// scroll panel is scrolled into view. Enter presses the focused button while it still carries
// the mark; once the mouse has marked another window, Enter is the menu's again.
//
// Nothing runs between keys: the focus is a held window and nothing else.

#include <vector>

namespace Lanthorn {

class GUIWindow;
class KeyState;

class GUIKeyboardFocus {
public:
    // The ways a key moves the focus.
    enum class Step { NEXT, PREVIOUS, UP, DOWN, LEFT, RIGHT };

    GUIKeyboardFocus() = default;
    // Releases the focused button.
    ~GUIKeyboardFocus();
    GUIKeyboardFocus(const GUIKeyboardFocus&) = delete;
    GUIKeyboardFocus& operator=(const GUIKeyboardFocus&) = delete;

    // The buttons (push buttons and check buttons) of these windows' trees that are shown and
    // enabled, in reading order; the bars of scroll panels are left out.
    static std::vector<GUIWindow*> collectButtons(const std::vector<GUIWindow*>& roots);
    // The button a step from `current` reaches among `buttons` (in reading order); null when
    // there are none. Without a current button among them, the first (or, stepping back or
    // up or left, the last) is reached.
    static GUIWindow* stepFrom(const std::vector<GUIWindow*>& buttons, GUIWindow* current, Step step);
    // The step a key asks for (Shift with Tab steps back); false for any other key.
    static bool stepOfKey(const KeyState& keys, unsigned char key, Step& step);

    // Enter (either Enter key) while a button of these roots holds the keyboard focus and the
    // mark: clicks it, as a menu link's click does; true when it did.
    bool pressFocused(unsigned char key, const std::vector<GUIWindow*>& roots);
    // Tab or an arrow key: moves the focus over the buttons of these roots; true when the key
    // was one of them and a button was there.
    bool moveFocus(const KeyState& keys, unsigned char key, const std::vector<GUIWindow*>& roots);
    // The button the keys focused last, or null.
    GUIWindow* getFocused() const { return m_focused; }
    // Forgets the focused button.
    void clear();

private:
    void focus(GUIWindow& button);

    GUIWindow* m_focused = nullptr; // one reference
};

} // namespace Lanthorn
