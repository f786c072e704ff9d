#pragma once
// The GUI system: the process-wide registry of the GUI's windows.
//
// It keeps the top-level windows in drawing order (sorted by layer, equal layers in load
// order) and the template windows, creates windows through the TYPE factory, and keeps the
// marked (mouse-over), focus and pressed windows, one counted reference each. Windows keep the
// marked and focus records up to date themselves.
//
// Not yet here: texture and animation files of a GUI file, the tooltip windows, mouse routing,
// dragging, the per-frame update and drawing.

#include "engine/core/RectF.h"
#include "engine/core/Signals.h"

#include <string>
#include <vector>

namespace Lanthorn {

class GUIWindow;
class MouseState;
class XMLNode;

class GUISystem : public has_slots {
public:
    // The marked window changed; the argument is the new one or null.
    signal1<GUIWindow*> markedWindowChanged;
    // The focus window changed.
    signal1<GUIWindow*> focusWindowChanged;

    // The one GUI system, built on first use.
    static GUISystem* getInstance();
    // Releases every window it holds.
    ~GUISystem() override;

    // Loads a parsed GUI file: the templates of its VORLAGEN element, then its top-level
    // WINDOW elements (each finished and placed), then sorts the top-level windows by layer.
    void load(XMLNode& root);
    // The TYPE factory: a new window of the node (reference count 1), or null.
    static GUIWindow* createWindow(XMLNode& node);
    // The first template, or descendant of one, whose name equals `name`; null when none.
    GUIWindow* findTemplate(const std::wstring& name) const;
    // Appends the top-level windows in drawing order.
    void getTopLevelWindows(std::vector<GUIWindow*>& out) const;

    // Moves a top-level window to the end of its layer; other windows change nothing.
    void bringWindowToFront(GUIWindow& window);
    // Moves a top-level window to the start of its layer.
    void sendWindowToBack(GUIWindow& window);

    GUIWindow* getMarkedWindow() const { return m_marked; }
    // Holds `window` (null: none) as the marked window; emits markedWindowChanged on a change.
    void setMarkedWindow(GUIWindow* window);
    GUIWindow* getFocusWindow() const { return m_focus; }
    // Holds `window` (null: none) as the focus window; emits focusWindowChanged on a change.
    void setFocusWindow(GUIWindow* window);
    GUIWindow* getPressedWindow() const { return m_pressed; }
    // Holds `window` (null: none) as the pressed window and notes the grab offset and the
    // drag position from the cursor of `state`.
    void setPressedWindow(GUIWindow* window, MouseState& state);

    // The screen rectangle (0, 0, display width, display height).
    void getScreenRect(RectF& out) const;

    // Releases every window and record and forgets them, as after start-up.
    void reset();

private:
    GUISystem() = default;
    // Replaces a held record by `window`, adding and releasing references; true on a change.
    static bool replaceRecord(GUIWindow*& record, GUIWindow* window);
    void sortTopLevelWindows();
    // Takes the window out of the top-level list; true when it was there.
    bool takeOutTopLevel(GUIWindow& window);

    std::vector<GUIWindow*> m_windows;
    std::vector<GUIWindow*> m_templates;
    GUIWindow* m_marked = nullptr;
    GUIWindow* m_focus = nullptr;
    GUIWindow* m_pressed = nullptr;
    float m_grabOffsetX = 0.0f;
    float m_grabOffsetY = 0.0f;
    float m_dragX = 0.0f;
    float m_dragY = 0.0f;
};

} // namespace Lanthorn
