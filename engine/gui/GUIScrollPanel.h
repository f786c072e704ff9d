#pragma once
// Lanthorn::GUIScrollPanel: a scrolling container.
//
// The content windows live in an inner panel window and move as a whole when the player
// scrolls: by the step buttons, the mouse wheel, dragging a thumb, or when the game sets a
// position or a window to bring into view. A vertical bar may sit at the right edge (and a
// second one at the left), a horizontal bar at the bottom; each has two step buttons, a track
// and a thumb on it. The scroll panel owns every part for its whole life; the parts of a hidden
// bar stay out of the tree. Windows added to the scroll panel go into the panel.
//
// Scrolling adds one offset to the position offsets of every content window and keeps the sum as
// the scroll offset. Each update keeps the content from leaving a gap at one edge while it
// overhangs the other, and aligns content smaller than the panel with its top-left corner. With
// a positive SCROLL_SPEED button, wheel and focus scrolling glide; below 0 they jump.
//
// Keys of a SCROLL_PANEL_PARAMS child of the WINDOW node: IS_USER_LAYOUT, CLICK_ON_FIRST_IN_PANEL,
// USE_LAYOUTMANAGER, NO_BUTTONS, VERTICAL_SCROLL, HORIZONTAL_SCROLL, AUTO_SCROLL, AUTO_FOCUS and
// DRAW_IN_CLIENT_ONLY (1) (flags), LAYOUTMANAGER and LAYOUTMANAGER_PARAMS (names), SCROLL_SPEED
// (-1), SIZE_ABSOLUT ("x [y]", 50 50), SIZE_RELATIV and SCROLL_SIZE_RELATIV ("x [y [d [e]]]":
// x / d and y / e, or both / d; 0 0 and 1 1), FOCUS_BORDER (words LEFT, RIGHT, TOP, BOTTOM), a
// PANEL window child, and VERTICAL_PARAMS and HORIZONTAL_PARAMS children with SCROLL_CHANGE and
// SCROLL_CHANGE_WHEEL ("a b [c]": a + b / c times the panel's length; 20 0 and 0 0.1),
// SCROLL_RASTER, USE_LEFT_RIGHT (vertical only) and the part windows BUTTON_UP, BUTTON_DOWN,
// BUTTON_LEFT, BUTTON_RIGHT, SCROLL_BUTTON, SCROLL_UNDERGROUND (with _RIGHT and _LEFT variants for
// the vertical bars). A divisor of zero or nearly zero refuses its key with a log line.

#include "engine/gui/GUIWindow.h"

#include <string>

namespace Lanthorn {

class XMLNode;

class GUIScrollPanel : public GUIWindow {
public:
    // The parts, in the order the panel takes them through.
    enum Part {
        PANEL,
        UP,
        UP_LEFT_SIDE,
        DOWN,
        DOWN_LEFT_SIDE,
        THUMB_V,
        THUMB_V_LEFT_SIDE,
        TRACK_V,
        TRACK_V_LEFT_SIDE,
        LEFT,
        RIGHT,
        THUMB_H,
        TRACK_H,
        PART_COUNT
    };
    // Scroll directions, named by what the view does.
    static constexpr int SCROLL_LEFT = 1;
    static constexpr int SCROLL_RIGHT = 2;
    static constexpr int SCROLL_UP = 4;
    static constexpr int SCROLL_DOWN = 8;
    // Focus border sides that add the focus window's size to a correction.
    static constexpr int FOCUS_SIDE_RIGHT = 1;
    static constexpr int FOCUS_SIDE_BOTTOM = 2;

    signal1<GUIScrollPanel&> scrolledUp;
    signal1<GUIScrollPanel&> scrolledDown;
    signal1<GUIScrollPanel&> scrolledLeft;
    signal1<GUIScrollPanel&> scrolledRight;
    signal1<GUIScrollPanel&> scrolledVertically;
    signal1<GUIScrollPanel&> scrolledHorizontally;
    signal1<GUIScrollPanel&> scrolled;

    // Reads a WINDOW node (see the top of this file); its child windows become content.
    explicit GUIScrollPanel(XMLNode& node);
    // Copies the settings and the parts (no content), then assembles the copy with no bar shown.
    GUIScrollPanel(const GUIScrollPanel& other);
    // Drops the parts' and the content's signals, takes the parts out of the tree and lets them go.
    ~GUIScrollPanel() override;

    // A new scroll panel copied from this one (reference count 1).
    GUIWindow* clone() const override;
    // Gives the id to the panel, the buttons and the thumbs; the tracks and the scroll panel keep theirs.
    void setUserId(const std::wstring& id) override;
    // The wheel scrolls the shown bar's axis; the event then goes on to the parent.
    void onMouseAxis(MouseState& state, const LanthornAchse& axis) override;
    // The window's update, then clamping, the focus window and gliding.
    void update(const double& seconds) override;

protected:
    // Never still: its update follows its content's size even while it is hidden.
    bool isStill() const override { return false; }

public:
    // Adds the window to the panel, placed by the current scroll offset.
    bool addChild(GUIWindow* child, const bool& adopt, const bool& append) override;
    // Removes the window from the panel.
    bool removeChild(GUIWindow* child) override;
    // Empties the panel; the bars stay.
    void removeAllChildren() override;
    // Shows both bars while the VORLAGE_POST templates are applied, then restores them.
    void finishLoading() override;
    // The window's groups; from a scroll panel template also its parts and settings.
    void applyTemplate(GUIWindow& source, const int& flags) override;

    // Shows (and lays out) the horizontal and vertical bars.
    void showScrollbars(bool horizontal, bool vertical);
    // Measures the content and sizes and places the thumbs (AUTO_SCROLL: shows or hides bars).
    void updateScrollbars();
    // Moves the content so that the scroll offset becomes `position`; the next update clamps.
    void setScrollPosition(const D3DXVECTOR2& position);
    // Brings the window into view at the next update, with a border in fractions of it
    // (left, right, top, bottom; 0 1 0 1 is the window itself). The panel holds it until then.
    void setFocusWindow(GUIWindow* window, const RectF& border);
    // Scrolls the first direction of `directions` by up to `amount` (what the content overhangs).
    void scrollStep(int directions, float amount);

    GUIWindow* getPart(Part part) const { return m_parts[part]; }
    GUIWindow* getPanel() const { return m_parts[PANEL]; }
    D3DXVECTOR2 getScrollOffset() const { return D3DXVECTOR2(m_scrollX, m_scrollY); }
    bool isVerticalBarShown() const { return m_verticalShown; }
    bool isHorizontalBarShown() const { return m_horizontalShown; }
    // The overhangs as last measured: left, top, right, bottom.
    RectF getOverhangs() const { return RectF(m_overLeft, m_overTop, m_overRight, m_overBottom); }
    // The distances still to glide (left, right, up, down).
    float getPending(int direction) const;
    float getScrollSpeed() const { return m_scrollSpeed; }

private:
    // Reads SCROLL_PANEL_PARAMS and its two bar nodes.
    void readParams(XMLNode& params);
    void readVerticalParams(XMLNode& node);
    void readHorizontalParams(XMLNode& node);
    // Reads a step "a b [c]" into absolute and relative amounts.
    static void readStep(XMLNode& node, const std::wstring& key, float& absolute, float& relative);
    // Reads a pair "x [y [d [e]]]" (x / d, y / e); false when refused.
    static bool readRelativePair(XMLNode& node, const std::wstring& key, float& x, float& y);
    // Replaces a part by the window the node builds (a button, a plain window or a factory window).
    void readPart(XMLNode& node, const std::wstring& key, Part part, int kind);
    // Creates the missing parts and names and dresses them all.
    void completeParts();
    // Connects the bars, puts the thumbs on their tracks, moves the loaded children into the
    // panel and the panel into the scroll panel, shows the bars and connects the handlers.
    void assemble();
    // Lets the mouse drag a thumb.
    static void makeDraggable(GUIWindow& thumb);
    // Whether the part is used at all (the left-side bar only with USE_LEFT_RIGHT).
    bool partInUse(int part) const;
    // Sets the parts' rectangles for the bars shown (H, V) unless IS_USER_LAYOUT.
    void layOutBars(bool horizontal, bool vertical);
    // Measures the panel, the content and the overhangs; false when there is no content.
    bool measure(bool truncate);
    // Moves every content window by (dx, dy) and the scroll offset with them. The content's
    // own rectangle changes do not call back into the scroll panel while it moves.
    void moveContent(float dx, float dy);
    // Sizes and places one thumb by the last measure.
    void placeThumb(Part thumb, bool vertical);
    // The direction of a step button, 0 for any other window; `amount` is its step.
    int buttonDirection(const GUIWindow& button, float& amount) const;
    // A step from a button or the wheel: at once, or queued for gliding.
    void requestStep(int direction, float amount);
    // The focus window's correction, or none.
    void focusCorrection(float& fx, float& fy);
    // Glides the pending distances by the elapsed time.
    void glide(double seconds);
    // The clicks of CLICK_ON_FIRST_IN_PANEL.
    void clickFirstContent();
    // Follows a drag of a thumb.
    void followThumb(bool vertical, float thumbStart, float trackStart, float trackLength, float thumbLength);
    // Emits a signal for the scroll panel.
    void emitFor(signal1<GUIScrollPanel&>& signal);
    // Takes every part out of the scroll panel's tree but the panel.
    void takeOutBars();

    void onScrollButtonClicked(GUIWindow& button);
    void onThumbMoved(GUIWindow& thumb);
    void onContentRectChanged(GUIWindow& window);
    void onPanelChildAdded(GUIWindow& window, const bool& added);
    void onPanelChildRemoved(GUIWindow& window, const bool& removed);

    GUIWindow* m_parts[PART_COUNT] = {};
    bool m_noButtons = false;
    bool m_useLeftRight = false;
    float m_overLeft = 0.0f;
    float m_overTop = 0.0f;
    float m_overRight = 0.0f;
    float m_overBottom = 0.0f;
    float m_scrollX = 0.0f;
    float m_scrollY = 0.0f;
    // Steps: button vertical and horizontal, wheel vertical and horizontal; absolute, relative.
    float m_buttonStepV = 20.0f;
    float m_buttonStepVRel = 0.0f;
    float m_buttonStepH = 20.0f;
    float m_buttonStepHRel = 0.0f;
    float m_wheelStepV = 0.0f;
    float m_wheelStepVRel = 0.1f;
    float m_wheelStepH = 0.0f;
    float m_wheelStepHRel = 0.1f;
    bool m_rasterV = false;
    bool m_rasterH = false;
    std::wstring m_layoutName;
    bool m_useLayoutManager = false;
    std::wstring m_contentLayoutParam;
    // Bar thickness (absolute x, y; relative x, y) and thumb cross size (relative x, y).
    float m_barX = 50.0f;
    float m_barY = 50.0f;
    float m_barRelX = 0.0f;
    float m_barRelY = 0.0f;
    float m_thumbRelX = 1.0f;
    float m_thumbRelY = 1.0f;
    bool m_verticalScroll = false;
    bool m_horizontalScroll = false;
    bool m_verticalShown = false;
    bool m_horizontalShown = false;
    bool m_updatingBars = false;
    bool m_scrolling = false;
    bool m_autoScroll = false;
    // Held by a reference until the update that uses it.
    GUIWindow* m_focusWindow = nullptr;
    RectF m_focusBorder{0.0f, 0.0f, 1.0f, 1.0f};
    bool m_autoFocus = false;
    int m_focusSides = 0;
    float m_pendingLeft = 0.0f;
    float m_pendingRight = 0.0f;
    float m_pendingUp = 0.0f;
    float m_pendingDown = 0.0f;
    float m_scrollSpeed = -1.0f;
    bool m_userLayout = false;
    bool m_clickOnFirst = false;
    bool m_drawInClientOnly = true;
    // Re-entry guards: content being moved by the panel itself, nesting of update and scrollStep.
    int m_movingContent = 0;
    int m_updateDepth = 0;
    int m_stepDepth = 0;
    // Bars shown or hidden by the bar updates now running (a bound against flip-flopping).
    int m_barSwitches = 0;
    // Panel and content rectangles of the last measure.
    RectF m_panelRect;
    RectF m_contentRect;
};

} // namespace Lanthorn
