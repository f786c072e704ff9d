#pragma once
// Lanthorn::GUISlider: a value slider.
//
// The slider holds a float value in a range and shows it as the place of a knob (the inner
// part) on a track (the outer part), horizontally or vertically, with two optional step
// buttons and an optional label. The player drags the knob or clicks the buttons; the game sets
// range and value, reads the value back and writes its text into the label. The slider owns
// its five parts for its whole life; the buttons and the track are its children (docked by the
// slider's own layout manager through their LAYOUT_PARAM), the knob is a child of the track and
// the label a child of the knob or of the track. After construction it takes no other children.
//
// An equal range puts the knob at the start of the track, and a drag of a knob that has no room
// to travel changes nothing.
//
// Keys of a SLIDER_PARAMS child of the WINDOW node: SHOW_BUTTONS, ALTERNATE_MODE, HORIZONTAL (1),
// SHOW_LABEL, SHOW_LABEL_ON_SLIDER_INNEN, USE_LOADED_SLIDER_POS (flags), GRANULARITAET (-1: no
// snapping), VALUE_RANGE ("min [max]", 0 10), VALUE (5), VALUE_CHANGE (the button step, 3), and
// window children BUTTON_LEFT, BUTTON_RIGHT (buttons), LABEL (a label), SLIDER_INNEN (the knob)
// and SLIDER_AUSSEN (the track). Missing knob and track are made as windows "_INNEN" and
// "_AUSSEN".

#include "engine/gui/GUIWindow.h"

#include <string>

namespace Lanthorn {

class GUIButton;
class GUILabel;
class XMLNode;

class GUISlider : public GUIWindow {
public:
    // The stored value changed: the slider and the new value.
    signal2<GUISlider&, const float&> valueChanged;

    // Reads a WINDOW node (see the top of this file) and assembles the parts.
    explicit GUISlider(XMLNode& node);
    // Copies the window part, the parts and every setting; the copy is assembled and its knob placed.
    GUISlider(const GUISlider& other);
    // Drops the parts' signals, takes the parts out of the tree and lets them go.
    ~GUISlider() override;

    // A new slider copied from this one (reference count 1).
    GUIWindow* clone() const override;
    // Gives the id to the buttons, the label, the track and the knob; the slider keeps its own.
    void setUserId(const std::wstring& id) override;
    // The window's update, then the buttons and the track are kept first among the children.
    void update(const double& seconds) override;
    // Refuses every window: false.
    bool addChild(GUIWindow* child, const bool& adopt, const bool& append) override;
    // Does nothing: the parts stay.
    void removeAllChildren() override;
    // The window's groups; from a slider template also its parts, values and switches.
    void applyTemplate(GUIWindow& source, const int& flags) override;

    // The value.
    float getValue() const { return m_value; }
    // Clamps (and snaps) the value into the range, emits valueChanged when it changed and
    // places the knob.
    void setValue(const float& value);
    // Stores the range, then brings the value into it as setValue does.
    void setRange(const float& minimum, const float& maximum);
    float getMinimum() const { return m_minimum; }
    float getMaximum() const { return m_maximum; }
    float getStep() const { return m_step; }
    // The label, or null.
    GUILabel* getLabel() const { return m_label; }
    GUIButton* getLeftButton() const { return m_leftButton; }
    GUIButton* getRightButton() const { return m_rightButton; }
    // The knob and the track (never null).
    GUIWindow* getInner() const { return m_inner; }
    GUIWindow* getOuter() const { return m_outer; }

private:
    // Reads the switches and values of SLIDER_PARAMS.
    void readFlagsAndValues(XMLNode& params, bool& keepLabelRect);
    // Reads the part nodes of SLIDER_PARAMS.
    void readParts(XMLNode& params);
    // Copies the label and buttons that the template has and this slider lacks.
    void copyMissingParts(const GUISlider& slider);
    // Puts the parts into the tree again after the switches changed.
    void rebuildTree();
    // A button read from a window node, dressed and connected.
    GUIButton* makeButton(XMLNode& node);
    // Connects the knob's moves and the track's rectangle changes.
    void connectInner();
    void connectOuter();
    // Dresses and connects a step button.
    void takeButton(GUIButton* button);
    // Construction steps: the knob into the track, the label, the buttons, the track into the slider.
    void assemble();
    // The label into the knob or the track (SHOW_LABEL).
    void attachLabel();
    // The buttons into the slider with their docking sides (SHOW_BUTTONS).
    void attachButtons();
    // The track between the buttons (alternate mode) or filling the rest, then into the slider.
    void attachOuter();
    // Every part takes over the slider's tooltip parameters.
    void shareTooltipsWithParts();
    // Places the knob on the track by the value.
    void placeInner();
    // The length of the window along the slider's axis.
    float lengthOf(const GUIWindow& window) const;
    // The start edge of the window along the slider's axis.
    float startOf(const GUIWindow& window) const;
    // Puts the buttons and the track first among the children.
    void keepPartsFirst();

    void onButtonClicked(GUIWindow& button);
    void onInnerMoved(GUIWindow& inner);
    void onOuterRectChanged(GUIWindow& outer);

    GUIButton* m_leftButton = nullptr;
    GUIButton* m_rightButton = nullptr;
    GUIWindow* m_outer = nullptr;
    GUIWindow* m_inner = nullptr;
    GUILabel* m_label = nullptr;
    bool m_showButtons = false;
    bool m_showLabel = false;
    bool m_labelOnInner = false;
    float m_minimum = 0.0f;
    float m_maximum = 10.0f;
    float m_value = 5.0f;
    float m_step = 3.0f;
    bool m_alternateMode = false;
    // The knob's position block as loaded.
    GUIRectParams m_savedInner;
    bool m_horizontal = true;
    float m_granularity = -1.0f;
};

} // namespace Lanthorn
