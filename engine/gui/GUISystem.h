#pragma once
// The GUI system: the process-wide registry of the GUI's windows.
//
// It loads GUI definition files (".gui" property files: their texture lists, animation files,
// templates and windows), creates every window through the TYPE factory, keeps the top-level
// windows in drawing order (sorted by layer, equal layers in load order) and the template
// windows, routes mouse presses, releases, movement and the wheel to the window under the
// cursor, marks the window under the cursor, lets a pressed window be dragged, and updates and
// draws all top-level windows once per frame. It keeps the marked (mouse-over), focus and
// pressed windows, one counted reference each; windows keep the marked and focus records up to
// date themselves.
//
// Listeners of the windows' signals may change the window tree, even empty the system, while
// it routes the mouse or updates: every walk takes a held snapshot of the windows first.
//
// Keys of a GUI file's root element, read in this order: TEXTURE_2DFILES (the first; its
// TEXTURE_2D_FILE children name texture lists by FILENAME), ANIMATION (each names an animation
// file by FILE), TEXTURES (each names a texture list by FILE), VORLAGEN (the first; its WINDOW
// children are templates), WINDOW (the top-level windows) and the attribute
// USE_QUALITY_STENCIL.

#include "engine/core/RectF.h"
#include "engine/core/Signals.h"
#include "engine/devices/InputStates.h"
#include "platform/D3DXMath.h"

#include <string>
#include <vector>

namespace Lanthorn {

class BaseSprite;
class GUIWindow;
class PictureRecord;
class XMLNode;

// A name search: every include text must occur in a window's name, no exclude text may.
struct GUIWindowFilter {
    std::vector<std::wstring> include;
    std::vector<std::wstring> exclude;

    // Always takes `include` as the one include text; `exclude` only when it is not empty.
    GUIWindowFilter(const std::wstring& include, const std::wstring& exclude);
    // Whether the name passes the filter (case-sensitive substring search).
    bool matches(const std::wstring& name) const;
};

class GUISystem : public has_slots {
public:
    // The hit-test mode of presses and releases, and of hover marking (both ask for input).
    static constexpr int HIT_TEST_PRESS = 2;
    static constexpr int HIT_TEST_HOVER = 6;

    // The marked window changed; the argument is the new one or null.
    signal1<GUIWindow*> markedWindowChanged;
    // The focus window changed.
    signal1<GUIWindow*> focusWindowChanged;

    // The one GUI system, built on first use.
    static GUISystem* getInstance();
    // Releases every window it holds.
    ~GUISystem() override;

    // [SECTION] Loading

    // Loads a parsed GUI file (see the top of this file); `file` names it in log lines. Loading
    // appends: windows of earlier files stay.
    void load(XMLNode& root, const std::wstring& file = L"GUI definition");
    // Reads the GUI file of that engine path and loads it; false, with a log line, when it
    // cannot be read. A damaged file is logged and what could be read of it is loaded.
    bool loadFile(const std::wstring& path);
    // The TYPE factory: a new window of the node (reference count 1), or null. A TYPE it does
    // not know is logged and gives a plain window.
    static GUIWindow* createWindow(XMLNode& node);

    // [SECTION] Lookups

    // The first top-level window, or descendant of one, whose name equals `name`; null when none.
    GUIWindow* findWindow(const std::wstring& name) const;
    // The first template, or descendant of one, whose name equals `name`; null when none.
    GUIWindow* findTemplate(const std::wstring& name) const;
    // Appends every window of getAllWindows whose name passes the filter.
    void findWindows(std::vector<GUIWindow*>& out, const GUIWindowFilter& filter) const;
    // Appends each top-level window in drawing order, each followed by its descendants (depth
    // first, a child before that child's children).
    void getAllWindows(std::vector<GUIWindow*>& out) const;
    // Appends the top-level windows in drawing order.
    void getTopLevelWindows(std::vector<GUIWindow*>& out) const;

    // [SECTION] Order

    // Moves a top-level window to the end of its layer; other windows change nothing.
    void bringWindowToFront(GUIWindow& window);
    // Moves a top-level window to the start of its layer.
    void sendWindowToBack(GUIWindow& window);

    // [SECTION] Records

    GUIWindow* getMarkedWindow() const { return m_marked; }
    // Holds `window` (null: none) as the marked window; emits markedWindowChanged on a change.
    void setMarkedWindow(GUIWindow* window);
    // Tells the tooltip windows that no window is theirs to explain: a mark the keyboard gave
    // shows no tip at a pointer resting elsewhere.
    void clearTooltipTarget() { tellTooltipsTarget(nullptr); }
    GUIWindow* getFocusWindow() const { return m_focus; }
    // Holds `window` (null: none) as the focus window; emits focusWindowChanged on a change.
    void setFocusWindow(GUIWindow* window);
    GUIWindow* getPressedWindow() const { return m_pressed; }
    // Holds `window` (null: none) as the pressed window and notes the grab offset (the corner
    // of the window a drag moves, less the cursor) and the drag position from `state`.
    void setPressedWindow(GUIWindow* window, MouseState& state);

    // [SECTION] Mouse

    // A button went down: marks, brings forward and presses the window under the cursor.
    void onMouseButtonDown(MouseState& state, const LanthornMouseButton& button);
    // A button went up: the pressed window hears it when the cursor is still over it.
    void onMouseButtonUp(MouseState& state, const LanthornMouseButton& button);
    // The cursor moved or the wheel turned: drags the pressed window while the left button
    // is down, else marks the window under the cursor.
    void onMouseAxis(MouseState& state, const LanthornAchse& axis);
    // The front-most window at the point (screen pixels) within the screen, asked in `mode`
    // (GUIWindow::hitTest); null when none.
    GUIWindow* hitTest(const D3DXVECTOR2& point, const int& mode) const;

    // [SECTION] Frame

    // Advances every top-level window by the real seconds of the last update, then, unless a
    // window is pressed, marks the window under the resting cursor when another window came
    // under it since the last update.
    void update(const double& seconds);
    // Draws every top-level window, in drawing order, in one batch of the GUI sprite.
    void draw();
    // Places every top-level window (and its children) again; runs after every device reset.
    void updateAllRects();
    // Notes every window the next `draw` would draw, in drawing order, into the record
    // (engine/core/PictureRecord.h). Each window also keeps the area its whole tree paints, so
    // that a draw of part of the screen passes over the trees that paint elsewhere.
    void recordPicture(PictureRecord& record) const;
    // Counts the records made: a window's tree area is current when it was kept in the last.
    unsigned getRecordGeneration() const { return m_recordGeneration; }
    // While set, `draw` draws only the windows whose paint area meets this part of the
    // screen: the caller has limited drawing to it (GUIWindow::getPaintArea). Null: all.
    void setRedrawArea(const RectF* area);
    // The part of the screen being drawn again; false while the whole screen is drawn.
    bool getRedrawArea(RectF& out) const
    {
        out = m_redrawArea;
        return m_hasRedrawArea;
    }

    // [SECTION] Screen and drawing settings

    // The screen rectangle (0, 0, display width, display height).
    void getScreenRect(RectF& out) const;
    // The sprite all GUI drawing goes to: the device's plain sprite until the game sets
    // another (null without a device).
    BaseSprite* getGUISprite() const;
    // Makes `sprite` the GUI sprite (not owned); null goes back to the plain sprite.
    void setGUISprite(BaseSprite* sprite) { m_sprite = sprite; }
    // Whether every clipping window gets a stencil bit of its own (a GUI file's
    // USE_QUALITY_STENCIL sets it); on by default.
    bool getUseQualityStencil() const { return m_qualityStencil; }
    void setUseQualityStencil(bool use) { m_qualityStencil = use; }

    // Releases every window and record and forgets them, as after start-up.
    void reset();

private:
    GUISystem();
    // Replaces a held record by `window`, adding and releasing references; true on a change.
    static bool replaceRecord(GUIWindow*& record, GUIWindow* window);
    void sortTopLevelWindows();
    // Takes the window out of the top-level list; true when it was there.
    bool takeOutTopLevel(GUIWindow& window);
    // The load steps.
    void loadTextureLists(XMLNode& root);
    void loadAnimations(XMLNode& root);
    void loadTemplates(XMLNode& root);
    void loadTopLevelWindows(XMLNode& root);
    // Marks the window under the point, or unmarks the marked window when none is there.
    void markWindowAt(const D3DXVECTOR2& point);
    // Moves the pressed window (or the ancestor it hands moves to) after the cursor.
    void dragPressedWindow(MouseState& state);
    // Collects the tooltip windows among all windows again.
    void rebuildTooltipWindows();
    // Tells the tooltip windows about the mouse, and about the window whose tip may show.
    void tellTooltipsMouseMoved(MouseState& state);
    void tellTooltipsTarget(GUIWindow* window);

    std::vector<GUIWindow*> m_windows;
    std::vector<GUIWindow*> m_templates;
    std::vector<GUIWindow*> m_tooltipWindows;
    GUIWindow* m_marked = nullptr;
    GUIWindow* m_focus = nullptr;
    GUIWindow* m_pressed = nullptr;
    D3DXVECTOR2 m_grabOffset{0.0f, 0.0f};
    D3DXVECTOR2 m_dragPosition{0.0f, 0.0f};
    D3DXVECTOR2 m_cursor{0.0f, 0.0f};
    // The window the last update found under the resting cursor; compared, never used.
    const GUIWindow* m_restingHit = nullptr;
    BaseSprite* m_sprite = nullptr;
    bool m_qualityStencil = true;
    RectF m_redrawArea;
    bool m_hasRedrawArea = false;
    mutable unsigned m_recordGeneration = 0;
};

} // namespace Lanthorn
