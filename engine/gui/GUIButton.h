#pragma once
// Lanthorn::GUIButton: a push button with a caption.
//
// Pictures, marking, pressing and clicks are those of every window; the button adds a caption,
// a GUILabel named after it ("<name>_LABEL") that it creates, keeps as its child for its whole
// life and insets by margins. The caption hands its input to the button (a click on the
// caption is the button's click), carries the button's user id and tooltips, draws with the
// button's alpha, colour and layer but none of its pictures, and blends its style by the
// button's active factor. The button takes no other children after construction.
//
// Keys of a BUTTON_PARAMS child of the WINDOW node: a RAND_SIZE child whose REL (fractions of
// the button's size) and OFF (pixels) each hold 1 to 4 margins "left [top [right [bottom]]]"
// (one number: all four; two: left = right, top = bottom; three: bottom = top), and a
// LABEL_PARAMS child for the caption (GUILabel.h).

#include "engine/gui/GUIWindow.h"

#include <string>

namespace Lanthorn {

class GUILabel;
class XMLNode;

class GUIButton : public GUIWindow {
public:
    // Reads a WINDOW node (see the top of this file) and builds the caption.
    explicit GUIButton(XMLNode& node);
    // A button with the defaults and an empty caption that fills it.
    explicit GUIButton(const std::wstring& name);
    // Copies the window part and the caption (one caption, a copy of the source's).
    GUIButton(const GUIButton& other);
    // Takes the caption out while the button is whole, then lets it go.
    ~GUIButton() override;

    // A new button copied from this one (reference count 1).
    GUIWindow* clone() const override;
    // Sets the id of the button and of its caption.
    void setUserId(const std::wstring& id) override;
    // Refuses every window: false.
    bool addChild(GUIWindow* child, const bool& adopt, const bool& append) override;
    // Refuses every window, the caption included: false.
    bool removeChild(GUIWindow* child) override;
    // Releases every child but the caption.
    void removeAllChildren() override;
    // The window's groups; from a button template the caption also takes the template
    // caption's groups, always with its position and size.
    void applyTemplate(GUIWindow& source, const int& flags) override;

    // The caption (never null).
    GUILabel* getLabel() const { return m_label; }

private:
    // The caption's options, draw options and rectangle as the button gives them.
    void dressLabel();
    // Makes the caption the button's child, with its goals taking its state and the button's id.
    void adoptLabel();
    // Reads a RAND_SIZE node into the caption's rectangle.
    void readMargins(XMLNode& node);

    GUILabel* m_label = nullptr; // one reference besides the child's
};

// The window itself when it is a label, the caption of a button, else null: the text of a
// field that a GUI file may define either way.
GUILabel* labelOf(GUIWindow* window);

} // namespace Lanthorn
