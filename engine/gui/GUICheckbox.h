#pragma once
// Lanthorn::GUICheckbox: a check button with a label beside it.
//
// The check box builds in a GUICheckboxButton, the box ("<name>_BUTTON"), and a GUILabel
// ("<name>_LABEL") and lays them out side by side inside its own rectangle: the box on one
// side, taking a share of the width or height (plus pixels), the label over the rest. A press
// anywhere on the check box goes to the box (unless SEND_TO_BOX is 0), so a click on the text
// toggles it too. The game reads and sets the state through getButton and listens to the
// box's `toggled`. Definitions create check boxes with TYPE "CHECKBOX".
//
// Keys of a CHECKBOX_PARAMS child of the WINDOW node:
//   CHECKBOX_LOC   side of the box: "LEFT" (default), "RIGHT", "TOP", "BOTTOM" or "CENTER";
//                  the label takes the rest of that side
//   LABEL_LOC      the side the label leaves free for the box (default: the box's side;
//                  "CENTER" makes the label cover the check box)
//   CHECKBOX_SIZE  the box's share across its side, default 0.25
//   SEND_TO_BOX    presses go to the box, default 1
//   LABEL_FIRST    default 1: the label is the first child and the box may be brought to the
//                  front; 0: the box comes first and stays behind
//   CHECKBOX_BUTTON_PARAMS   the box's keys (GUICheckboxButton.h; ENABLED is announced with
//                  toggled), and the children CHECKBOX_SIZE (OFF: the box's size in pixels,
//                  REL: its share; each "a" or "a b" = a / b), GROUP_NAMES, MIN_SIZE,
//                  MAX_SIZE and TEXTURES_2D (the box's texture keys)
//   LABEL_PARAMS   the label's keys (GUILabel.h) and a TEXTURES_2D child

#include "engine/gui/GUIWindow.h"

#include <string>

namespace Lanthorn {

class GUICheckboxButton;
class GUILabel;

class GUICheckbox : public GUIWindow {
public:
    // Sides of the box and of the label.
    enum Side : int { SIDE_LEFT = 0, SIDE_RIGHT = 1, SIDE_TOP = 2, SIDE_BOTTOM = 3, SIDE_CENTER = 4 };

    // Reads a WINDOW node (see the top of this file); what cannot be read is logged and keeps
    // its default.
    explicit GUICheckbox(XMLNode& node);
    // Copies the window part and SEND_TO_BOX and clones the label and the box.
    GUICheckbox(const GUICheckbox& other);
    // Drops the label and the box without child signals.
    ~GUICheckbox() override;

    // A new check box copied from this one.
    GUIWindow* clone() const override;
    // Sets the id on the check box, the label and the box.
    void setUserId(const std::wstring& id) override;
    // With SEND_TO_BOX the box takes the press (and toggles); else the window's press.
    void onLeftButtonDown(MouseState& state) override;
    // Refuses every window.
    bool addChild(GUIWindow* child, const bool& adopt, const bool& append) override;
    // Refuses every window.
    bool removeChild(GUIWindow* child) override;
    // Releases every child but the label and the box, from the last to the first, without signals.
    void removeAllChildren() override;
    // The window's groups; from a check box template the label and the box take the
    // template's parts' groups (always with position and size), and OPTIONS copies SEND_TO_BOX.
    void applyTemplate(GUIWindow& source, const int& flags) override;

    // The box (never null).
    GUICheckboxButton* getButton() const { return m_box; }
    // The label (never null), read as a button's caption is.
    GUILabel* getLabel() const { return m_label; }
    bool isChecked() const;
    // Sets the box's state (see GUICheckboxButton::setChecked).
    void setChecked(bool checked);
    bool getSendToBox() const { return m_sendToBox; }

private:
    // Reads a CHECKBOX_PARAMS node: sides, sizes, the box's and the label's keys, LABEL_FIRST.
    void readCheckboxParams(XMLNode& params, bool& labelFirst);
    // Reads the box's keys and places the box by its side, share s and pixels o.
    void readBoxParams(XMLNode& params, Side side, float& share, float& pixels);
    // Reads the label's keys and places the label by its side.
    void readLabelParams(XMLNode& params, Side side, float share, float pixels);
    // Adds the parts as children in their order and gives them the user id.
    void adoptParts(bool labelFirst);

    GUILabel* m_label = nullptr;          // not counted: the child list holds it
    GUICheckboxButton* m_box = nullptr;   // not counted: the child list holds it
    bool m_sendToBox = true;
};

} // namespace Lanthorn
