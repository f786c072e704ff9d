#pragma once
// Lanthorn::GUIWindow: the base of every window and widget of the GUI.
//
// A window is read from a WINDOW node of a GUI file (the GUI system creates windows through
// its TYPE factory) or built by name. It keeps its placement, look and behaviour records, blends
// between named goals, owns a drawer and movers, carries tooltip parameters, may copy groups of
// properties from template windows, and sits in a tree: ordered children (one reference each,
// kept sorted by layer, equal layers in the order they were placed) and at most one parent (no
// reference). Top-level windows belong to the GUI system.
//
// Signals run synchronously and their listeners may change the tree or release windows; every
// operation that emits holds a reference on the windows it emits for, and walks over children
// take a held snapshot of the list first.
//
// Keys of a WINDOW node: NAME, IS_VORLAGE_FOR, VORLAGE_PRE, VORLAGE_POST (GUITemplateRef.h),
// USER_ID (default: NAME), a DRAWER child (GUIWindowDrawer.h), a WINDOW_PARAMS child (the
// window's own look as goal keys, with MIN_SIZE, MAX_SIZE, ANIMATION_GOAL, TOOLTIP and
// GUI_MOVER children and an ANIMATION_GOAL attribute naming the goal to take), and WINDOW
// children.

#include "engine/core/NamedObject.h"
#include "engine/core/RectF.h"
#include "engine/core/Signals.h"
#include "engine/devices/InputStates.h"
#include "engine/gui/GUIGoalBlend.h"
#include "engine/gui/GUIInteractionState.h"
#include "engine/gui/GUIRect.h"
#include "engine/gui/GUITemplateRef.h"
#include "platform/D3DXMath.h"

#include <memory>
#include <string>
#include <vector>

namespace Lanthorn {

class D3DInterface;
class D3DStateBlock;
class LookHash;
class PictureRecord;
class GUITooltipParam;
class GUIWindowDrawer;
class GUIWindowMover;
class XMLNode;

class GUIWindow : public NamedObject {
public:
    // [SECTION] Signals

    // The window took the focus.
    signal1<GUIWindow&> focusGained;
    // The window lost the focus.
    signal1<GUIWindow&> focusLost;
    // The window became the marked (mouse-over) window.
    signal1<GUIWindow&> marked;
    // The window stopped being marked.
    signal1<GUIWindow&> unmarked;
    // moveTo moved the window.
    signal1<GUIWindow&> moved;
    // Before drawing: listeners may clear drawSelf or drawChildren (spare is not read).
    signal4<GUIWindow&, bool&, bool&, bool&> beforeDraw;
    // After the window's own drawing step; drawn is false when it was outside the clip.
    signal2<GUIWindow&, const bool&> afterDrawSelf;
    // After its children were drawn.
    signal2<GUIWindow&, const bool&> afterDrawChildren;
    // A left press and release counted as a click.
    signal1<GUIWindow&> clicked;
    // A right press and release counted as a click.
    signal1<GUIWindow&> rightClicked;
    // updateRect changed the absolute rectangle.
    signal1<GUIWindow&> rectChanged;
    // A blend (or a jump) towards a goal started.
    signal2<GUIWindow&, GUIAnimationsGoal&> goalStarted;
    // A goal was reached.
    signal2<GUIWindow&, GUIAnimationsGoal&> goalReached;
    // The layer changed during a blend.
    signal0 layerChanged;
    // A left press; handled is false when the window ignores the mouse.
    signal2<GUIWindow&, const bool&> leftButtonDown;
    // A right press.
    signal2<GUIWindow&, const bool&> rightButtonDown;
    // A left release.
    signal2<GUIWindow&, const bool&> leftButtonUp;
    // A right release.
    signal2<GUIWindow&, const bool&> rightButtonUp;
    // Before a child is removed.
    signal1<GUIWindow&> childRemoving;
    // Before a child is added.
    signal1<GUIWindow&> childAdding;
    // After a removal; removed is false when the window was no child.
    signal2<GUIWindow&, const bool&> childRemoved;
    // After an addition; added is false when the window already was a child.
    signal2<GUIWindow&, const bool&> childAdded;

    // [SECTION] Construction

    // Reads a WINDOW node (see the top of this file); child windows come from the GUI system's
    // factory. What cannot be read or found is logged and skipped.
    explicit GUIWindow(XMLNode& node);
    // A window with the defaults, user id = name, a plain drawer, no goals, children,
    // tooltips or movers.
    explicit GUIWindow(const std::wstring& name);
    // Copies records, goals, blend, template data, user id, tooltip parameters (owned by the
    // copy), movers (new random paths) and drawer; no children, parent, user data or
    // connections, interaction state and absolute rectangle zero.
    GUIWindow(const GUIWindow& other);
    GUIWindow& operator=(const GUIWindow&) = delete;
    // Removes the children from the last to the first (with signals), then releases or deletes
    // what the window owns; its tooltip parameters forget it.
    ~GUIWindow() override;

    // [SECTION] Virtual operations, in slot order

    // A new window copied from this one (reference count 1); each widget returns its own class.
    virtual GUIWindow* clone() const;
    // Sets the id by which menu links match the window's clicks.
    virtual void setUserId(const std::wstring& id);
    // A left press reached the window (click rule, focus).
    virtual void onLeftButtonDown(MouseState& state);
    // A left release reached the window; emits clicked within two seconds of the press.
    virtual void onLeftButtonUp(MouseState& state);
    // A right press reached the window.
    virtual void onRightButtonDown(MouseState& state);
    // A right release reached the window; emits rightClicked within two seconds of the press.
    virtual void onRightButtonUp(MouseState& state);
    // Movement or wheel while marked: passed to the parent; widgets scroll with it.
    virtual void onMouseAxis(MouseState& state, const LanthornAchse& axis);
    // The colour pass over the window and its children, clipped to `clip`.
    virtual void draw(const RectF& clip);
    // Draws the window as the root of a tree: stencil pass, then colour pass.
    virtual void drawAsRoot(const bool& ownSpriteBatch);
    // Advances blend, movers, drawer, animations and interaction times, then the children
    // (through `updateTree`).
    virtual void update(const double& seconds);
    // Updates the window and its children, or lets them rest: a hidden window whose whole tree
    // was still at its last update (no blend running, no movers, no animated drawer or
    // animation, no widget of its own at work) is skipped, and counts the seconds it rests.
    void updateTree(const double& seconds);
    // Ends the rest of this window and of its ancestors: each resting tree hands the seconds
    // it rested to its windows' clocks (`catchUpRest`), and the next update walks it again.
    // Called before whatever can set a resting tree moving or restart one of its clocks.
    void wakeFromRest();
    // Draws the window's shape (for the stencil pass).
    virtual void drawShape();
    // Draws the window's own picture.
    virtual void drawContent();
    // Moves the child to the end of its layer, then (CAN_BRING_TO_FRONT) this window forward.
    virtual void bringChildToFront(GUIWindow& child);
    // Moves this window to the front among its siblings (or the top-level windows).
    virtual void bringToFront();
    // Moves the child to the start of its layer, then (CAN_BRING_TO_FRONT) this window back.
    virtual void sendChildToBack(GUIWindow& child);
    // Moves this window to the back among its siblings (or the top-level windows).
    virtual void sendToBack();
    // ENABLED and VISIBLE set here, and ENABLED set on every ancestor.
    virtual bool isEnabled() const;
    // Takes or gives up the GUI's focus.
    virtual void setFocus(bool focus);
    // Whether the focus may move away from this window.
    virtual bool canLoseFocus();
    // Takes or gives up the GUI's mark; `cause` is the window that takes the mark, if any.
    virtual void setMarked(bool mark, GUIWindow* cause);
    // Whether a press may mark this window.
    virtual bool canBeMarked();
    // Whether the mark may move away from this window.
    virtual bool canLoseMark();
    // Adds a child (adopt: the caller's reference passes to the window); false when it
    // already is a child.
    virtual bool addChild(GUIWindow* child, const bool& adopt, const bool& append);
    // Removes every occurrence of the child; false when it was none.
    virtual bool removeChild(GUIWindow* child);
    // Releases every child without signals.
    virtual void removeAllChildren();
    // After a file is loaded: applies the VORLAGE_POST template, then the children's.
    virtual void finishLoading();
    // Applies the template the GUI system knows by the reference's name, if any.
    virtual void applyTemplateByName(const GUITemplateRef& ref);
    // Copies the groups of `flags` that the template offers from it.
    virtual void applyTemplate(GUIWindow& source, const int& flags);
    // Whether the draw passes draw the child at `index`.
    virtual bool shouldDrawChild(const unsigned& index, GUIWindow& child);
    // Adds everything the window's own drawing reads to the hash: placement, look and
    // switches, marked and pressed state, the drawer's colour and turn, the frames of its
    // animations. Widgets add what they draw beyond that (engine/core/PictureRecord.h).
    virtual void describeLook(LookHash& look) const;
    // How far beyond its rectangle the window's own drawing may reach, in pixels; below 0
    // when it may reach anywhere on the screen. Widgets that draw more than pictures say so.
    virtual float paintOverhang() const { return 0.0f; }

    // [SECTION] Tree

    // Makes `parent` the parent pointer (leaving a former parent) without joining its children.
    void setParent(GUIWindow* parent);
    GUIWindow* getParent() const { return m_parent; }
    // Appends the direct children in list order.
    void getChildren(std::vector<GUIWindow*>& out) const;
    // Appends each child followed by its own descendants, depth first.
    void getAllDescendants(std::vector<GUIWindow*>& out) const;
    // This window if its name matches, else the first match among the descendants, depth first.
    GUIWindow* findWindow(const std::wstring& name);
    // The direct children in list order (no references added).
    const std::vector<GUIWindow*>& children() const { return m_children; }

    // [SECTION] Placement and state

    // Recomputes the absolute rectangle against the parent (or the screen), then the children's.
    void updateRect();
    // Copies the absolute rectangle.
    void getAbsoluteRect(RectF& out) const { out = m_absoluteRect; }
    const RectF& getAbsoluteRect() const { return m_absoluteRect; }
    GUIRect& getGuiRect() { return m_state.rect; }
    GUIRectParams& getMinSize() { return m_minSize; }
    GUIRectParams& getMaxSize() { return m_maxSize; }
    GUIDrawOptions& getDrawOptions() { return m_state.drawOptions; }
    GUIWindowOptions& getOptions() { return m_state.options; }
    const GUIDrawOptions& getDrawOptions() const { return m_state.drawOptions; }
    const GUIWindowOptions& getOptions() const { return m_state.options; }
    GUIInteractionState& getInteractionState() { return m_interaction; }
    // This window and every ancestor have ENABLED set.
    bool isEnabledUpwards() const;
    const std::wstring& getUserId() const { return m_userId; }
    void* getUserData() const { return m_userData; }
    // Stores a pointer for the game; not owned.
    void setUserData(void* data) { m_userData = data; }

    // [SECTION] Goals (GUIGoalBlend.h)

    // Blends to the named goal at factor x its speed (see GUIGoalBlend::blendToGoal).
    void blendToGoal(const std::wstring& name, const double& factor = 1.0, const bool& force = false);
    // Takes the named goal at once.
    void setGoal(const std::wstring& name);
    // The first goal of that name, else the start goal.
    const GUIAnimationsGoal& findGoal(const std::wstring& name) const;
    // Writes the goal into the state and recomputes the rectangle.
    void applyGoal(const GUIAnimationsGoal& goal);
    GUIGoalBlend& getGoalBlend() { return m_goals; }

    // [SECTION] Templates

    const GUITemplateRef& getTemplatePre() const { return m_templatePre; }
    const GUITemplateRef& getTemplatePost() const { return m_templatePost; }
    // The groups this window offers as a template.
    int getOfferedTemplateFlags() const { return m_offeredTemplateFlags; }

    // [SECTION] Tooltip parameters

    // The first parameter, or null.
    GUITooltipParam* getTooltipParam() const;
    // The first parameter of that name, or null.
    GUITooltipParam* findTooltipParam(const std::wstring& name) const;
    // The first parameter with that tooltip id, or null.
    GUITooltipParam* findTooltipParamById(const unsigned& id) const;
    // Appends the other window's parameters (a reference each; their owner stays the other).
    void shareTooltipParams(const GUIWindow& other);
    const std::vector<GUITooltipParam*>& getTooltipParams() const { return m_tooltipParams; }

    // [SECTION] Focus, mouse and hit test

    // A window drawn later overlaps this one (integer-truncated rectangles, positive area).
    bool isCovered();
    // Moves this window, or the ancestor MOVE_PARENT hands the move to, to `position` (pixels
    // from its reference rectangle); emits moved for the moved window. Always true.
    bool moveTo(const D3DXVECTOR2& position);
    // The parent of the window that MOVE_PARENT makes move, or null.
    GUIWindow* findMoveParent();
    // The window hit at `point` within `clip`: this window, a descendant, with ACTIVATE_PARENT
    // the parent, or null. The bit of value 2 of `mode` asks for input (INPUT_IGNORE applies).
    GUIWindow* hitTest(const D3DXVECTOR2& point, const RectF& clip, const int& mode);

    // [SECTION] Drawing

    // The stencil pass over the window and its children.
    void buildStencil(int& counter, int& parentId, const RectF& clip, const bool& isRoot);
    // ALPHA times the parent's effective alpha.
    double getEffectiveAlpha() const;
    // MODULATE_COLOR with its alpha times the effective alpha.
    void getEffectiveColor(D3DXCOLOR& out) const;
    // The stencil bit the window's children draw under; -1 when it writes none.
    int getStencilId() const { return m_stencilId; }
    GUIWindowDrawer* getDrawer() const { return m_drawer.get(); }
    // Makes `drawer` the window's drawer (the window owns it; the old one is destroyed); null
    // changes nothing.
    void setDrawer(GUIWindowDrawer* drawer);
    const std::vector<std::unique_ptr<GUIWindowMover>>& getMovers() const { return m_movers; }

    // [SECTION] Picture record

    // The screen area the window's drawing may paint: its rectangle with a pixel to spare,
    // widened for a turned drawer and for pictures drawn at their own size; the whole screen
    // while listeners draw in its draw signals, which may draw anywhere, unless they said how
    // far they reach (setDrawSignalReach).
    RectF getPaintArea() const;
    // The listeners of the draw signals paint no farther than `pixels` outside what the window
    // draws of itself (`drawnBounds`); negative (the default): anywhere on the screen.
    void setDrawSignalReach(float pixels) { m_drawSignalReach = pixels; }
    // What the window's own drawing covers: its rectangle (a label adds its text's).
    virtual RectF drawnBounds() const { return m_absoluteRect; }
    // Notes the window, then its descendants, into the record as the colour pass draws them
    // (a hidden window draws nothing of itself or of its children), and keeps the area the
    // tree paints for the draw that follows.
    void recordPicture(PictureRecord& record) const;
    // Whether recordPicture notes the child: false for a part the window draws itself and
    // describes in its own look.
    virtual bool recordsChild(const GUIWindow&) const { return true; }

protected:
    // The screen rectangle, the reference of top-level windows.
    static RectF screenRect();
    // Stable-sorts the children by layer (the handler of the children's layerChanged).
    void sortChildren();
    // Releases the saved pixel states (the device was lost).
    void releasePixelStates();
    // Takes the child out of the children and releases it without child signals. Widgets drop
    // their parts so in their destructors: the window's destructor, which runs after theirs,
    // emits child signals for what is left, and listeners would meet a half-destroyed widget.
    void releaseChildQuietly(GUIWindow* child);
    // Releases every child but the parts, from the last to the first, without signals: the
    // removeAllChildren of widgets with parts.
    void releaseChildrenExceptParts(const std::vector<const GUIWindow*>& parts);

    // True while the window's own parts (blend, movers, drawer, animations) are still; a
    // widget with per-frame work of its own answers false while that work runs.
    virtual bool isStill() const;
    // Hands seconds of rest to the window's clocks that run without moving anything on
    // screen: the interaction times (and a widget's fades that end where they are).
    virtual void catchUpRest(const double& seconds);

private:
    // The defaults both constructors start from.
    void initDefaults();
    void connectGoalHandlers();
    void onGoalStarted(GUIAnimationsGoal& goal);
    void onGoalReached(GUIAnimationsGoal& goal);
    void onLayerChanged();
    void onGoalApplied();
    // Counts the focus, mark and press times and moves the active factor.
    void updateInteractionTimes(const double& seconds);
    // True while part of the screen is drawn and the window's tree, as the last record found
    // it, paints nothing there: both passes then leave the tree out.
    bool liesOutsideRedraw() const;
    // Reads the WINDOW_PARAMS node.
    void readWindowParams(XMLNode& params);
    // Creates the WINDOW children through the GUI system's factory.
    void readChildWindows(XMLNode& node);
    // Copies the groups of the template (templates, GUIWindowTemplates.cpp).
    void copyTemplateTextures(const GUIWindow& source);
    void copyTemplateTimes(const GUIWindow& source);
    void copyTemplateDrawTypes(const GUIWindow& source);
    void copyTemplateOptions(const GUIWindow& source);
    void copyTemplateGoals(const GUIWindow& source);
    // Takes a child out of the list; true when it was there.
    bool takeOutChild(GUIWindow& child);
    // INPUT_IGNORE's bit of value 1 is set.
    bool ignoresMouse() const;
    // The parent INPUT_TO_PARENT hands button events to, or null.
    GUIWindow* inputParent() const;
    // The common start of a button handler: emits `event` unhandled when the window ignores
    // the mouse, or hands the event to the parent; false then.
    bool takesButtonEvent(signal2<GUIWindow&, const bool&>& event, void (GUIWindow::*handler)(MouseState&),
                          MouseState& state);
    // A press the window takes: emits `event`, takes the focus when covered, restarts the press time.
    void pressButton(signal2<GUIWindow&, const bool&>& event);
    // A release the window takes: emits `click` when it is one, then `event`; restarts the press time.
    void releaseButton(signal2<GUIWindow&, const bool&>& event, signal1<GUIWindow&>& click, bool isClick);
    // The window's picture under the point is opaque enough (USE_TEXTURE_CHECK).
    bool textureHit(const D3DXVECTOR2& point);
    // True when the window or one of its descendants overlaps `rect` (truncated, positive area).
    static bool overlapsAny(const GUIWindow& window, const RectF& rect);

    // State, interaction, absolute rectangle.
    GUIWindowState m_state;
    GUIRectParams m_minSize;
    GUIRectParams m_maxSize;
    GUIInteractionState m_interaction;
    RectF m_absoluteRect;
    // Goals, start goal, current goal and blend.
    GUIGoalBlend m_goals;
    // Tree: one reference per child; the parent holds none of ours.
    std::vector<GUIWindow*> m_children;
    GUIWindow* m_parent = nullptr;
    // The device interface, cached.
    D3DInterface* m_device = nullptr;
    void* m_userData = nullptr;
    // Templates.
    GUITemplateRef m_templatePre;
    GUITemplateRef m_templatePost;
    int m_offeredTemplateFlags = TEMPLATE_ALL;
    std::wstring m_userId;
    // One reference each.
    std::vector<GUITooltipParam*> m_tooltipParams;
    int m_stencilId = -1;
    std::unique_ptr<D3DStateBlock> m_pixelStates;
    std::vector<std::unique_ptr<GUIWindowMover>> m_movers;
    std::unique_ptr<GUIWindowDrawer> m_drawer;
    float m_drawSignalReach = -1.0f;
    // The area the window's tree painted at the GUI system's record of that generation.
    mutable RectF m_treePaintArea;
    mutable unsigned m_treePaintGeneration = 0;
    // Rest of hidden still trees (updateTree).
    bool m_treeStill = false;    // the tree was still at its last update
    double m_restSeconds = 0.0;  // seconds this window's tree rested without update
};

} // namespace Lanthorn
