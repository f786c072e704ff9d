#pragma once
// Lanthorn::GUITooltip: the window that shows the tooltip of the window under the mouse.
//
// The GUI system tells every tooltip window which window is marked and every mouse movement.
// The tooltip window picks the marked window's tooltip parameter (GUITooltipParam.h) of its
// tooltip id (or, with USE_DEFAULT_TIP, the first one), waits until the mouse has rested on
// the window for the parameter's timer (else the tooltip's own), then fades in through its
// goal "AN" beside the cursor with its label showing the text. It sizes itself around the
// measured text, stays inside its parent (or the screen), follows the cursor and fades out
// through its goal "AUS" when the window loses the parameter, the text becomes empty, the
// mark moves on, the tooltip is switched off or, with ONLY_STATIC, the cursor moves away from
// where the wait began by the static distance or more (a new wait begins there). A move or a
// resize during a fade changes where the fade ends instead of jumping back.
//
// Keys of a TOOLTIP_PARAMS child of the WINDOW node: TIMER (seconds, default 1),
// USE_DEFAULT_TIP (flag, on), TOOLTIP_ID (unsigned, 0), ONLY_STATIC (flag, on),
// ONLY_STATIC_MAX_DIST (pixels, 5), STATIC_POSITION and STATIC_SIZE ("x [y]" flags: the axes
// that keep the window's own position or size), LABEL (the name of the label: the window
// itself or a descendant), and children RAND_SIZE (REL and OFF "x [y]": the label's inset;
// OFF leaves the label one pixel larger than the inset does), LABEL_PARAMS (the label's keys,
// GUILabel.h), POS_OFFSET (added to the cursor's place, default 50 50 pixels), SIZE_OFFSET
// (added to the text's size, default 20 20 pixels) and DEFAULT_SIZE (the label's size while
// the text is measured), each a rectangle block of X_REL, Y_REL, X_OFF, Y_OFF, X_REL_SCREEN
// and Y_REL_SCREEN.

#include "engine/devices/InputStates.h"
#include "engine/gui/GUIRect.h"
#include "engine/gui/GUIWindow.h"
#include "platform/D3DXMath.h"

namespace Lanthorn {

class GUILabel;
class GUITooltipParam;
class XMLNode;

class GUITooltip : public GUIWindow {
public:
    // Reads a WINDOW node (see the top of this file).
    explicit GUITooltip(XMLNode& node);
    // Copies the window part and the settings; no label (a copy shows no text), no target.
    GUITooltip(const GUITooltip& other);
    // Lets go of the parameter, the target and the label.
    ~GUITooltip() override;

    // A new tooltip window copied from this one (reference count 1).
    GUIWindow* clone() const override;
    // Advances the window, then shows or hides the tooltip and refreshes its text.
    void update(const double& seconds) override;

protected:
    // Never still: its update follows the window it explains even while it is hidden.
    bool isStill() const override { return false; }

public:

    // Switches the tooltip on or off; off hides the window at once.
    void setEnabled(const bool& enabled);
    bool isTooltipEnabled() const { return m_enabled; }
    // The window the mouse marks now (null: none); the GUI system calls it on every marking.
    void setTargetWindow(GUIWindow* window);
    // The mouse moved (or its wheel turned); the GUI system calls it on every such event.
    void onMouseMoved(MouseState& state);

    // Whether the tooltip is shown (or fading in).
    bool isShown() const { return m_shown; }
    GUILabel* getLabel() const { return m_label; }
    GUIWindow* getTargetWindow() const { return m_target; }
    GUITooltipParam* getCurrentParam() const { return m_param; }

private:
    // Reads the TOOLTIP_PARAMS node.
    void readParams(XMLNode& params);
    // Reads the RAND_SIZE node into the label's rectangle.
    void readLabelInset(XMLNode& node);
    // The marked time of the target at which the current parameter is due.
    void restartWait();
    // Hides the tooltip (fade out), unless it is hidden.
    void fadeOut();
    // Places and sizes the window after the cursor and the text (see the top of this file).
    void layout(bool position, bool size);
    void layoutPosition();
    void layoutSize();
    // Moves the window's pixel offsets so that it lies inside its parent or the screen.
    void keepInside();
    // Makes a running fade end at the window's new place and size.
    void retargetFade();

    GUIWindow* m_target = nullptr;       // one reference
    GUITooltipParam* m_param = nullptr;  // one reference
    GUILabel* m_label = nullptr;         // one reference
    bool m_enabled = true;
    unsigned m_tooltipId = 0;
    double m_showTime = 1.0;
    double m_delay = 1.0;
    GUIRectParams m_positionOffset;
    GUIRectParams m_sizeOffset;
    GUIRectParams m_defaultSize;
    bool m_useDefaultTip = true;
    bool m_shown = false;
    D3DXVECTOR2 m_cursorRelative{0.0f, 0.0f};
    D3DXVECTOR2 m_cursor{0.0f, 0.0f};
    D3DXVECTOR2 m_anchor{0.0f, 0.0f};
    float m_staticDistance = 5.0f;
    bool m_onlyStatic = true;
    bool m_staticPosition[2] = {false, false};
    bool m_staticSize[2] = {false, false};
};

} // namespace Lanthorn
