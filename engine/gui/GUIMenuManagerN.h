#pragma once
// Lanthorn::GUIMenuManagerN: the menus of the game and the switching between them.
//
// The manager loads the menus file (which first names the GUI definition files to load), keeps
// the menus, the shared links and the events, the active menu and a browser-like history of
// the menus made active, and signals every change of the active menu. Every typed key (the
// keyboard's `keyTyped`) and every window click is offered to the usable links: the active
// menu's links, then those of every other active menu (unless the active menu uses only its
// own), sorted by PRIORITY, higher first. All usable links are asked before any acts; then the
// links that answered are triggered in order until one returns its BREAK_AFTER_AKTION.
//
// Listeners may load or drop menus and links while an input is dispatched: every walk takes a
// held snapshot of its list first.
//
// The menus file: a root with GUI children (FILE: a GUI definition file, loaded before anything
// else) and a GUIMENUS child holding GUIMENU (GUIMenuN.h), shared GUIMENULINK (GUIMenuLinkN.h)
// and GUIEVENT (NAME) elements and the attributes ACTIVE_MENU and
// DEACTIVATE_ACTIVATE_START_SPEED. What the file names but loading did not find is logged
// with the file and line.

#include "engine/core/Signals.h"
#include "engine/gui/GUIKeyboardFocus.h"

#include <functional>
#include <string>
#include <vector>

namespace Lanthorn {

class GUIMenuEventN;
class GUIMenuLinkN;
class GUIMenuN;
class GUIWindow;
class KeyState;
class XMLNode;

class GUIMenuManagerN : public has_slots {
public:
    // The active menu changed: the new active menu and the previous one (or null); also when
    // a menu is made active again.
    signal2<GUIMenuN&, GUIMenuN*> menuChanged;

    // The manager of the process, built on first use; it listens to the keyboard of the
    // process's input states.
    static GUIMenuManagerN& getInstance();
    // Releases the menus, shared links, events and the active menu.
    ~GUIMenuManagerN() override;
    GUIMenuManagerN(const GUIMenuManagerN&) = delete;
    GUIMenuManagerN& operator=(const GUIMenuManagerN&) = delete;

    // [SECTION] Loading

    // Loads a parsed menus file (see the top of this file); `file` names it in log lines.
    // Loading appends: menus of earlier files stay.
    void load(XMLNode& root, const std::wstring& file = L"menus file");
    // Reads the menus file of that engine path and loads it; false, with a log line, when it
    // cannot be read. A damaged file is logged and what could be read of it is loaded.
    bool loadFile(const std::wstring& path);
    // Releases every menu, link and event and forgets the active menu and the history.
    void reset();
    // Listens to this keyboard's `keyTyped` instead of the one it listened to before.
    void listenTo(KeyState& keyboard);

    // [SECTION] Lookups

    // The first menu, shared link or event of that name; null when none.
    GUIMenuN* findMenu(const std::wstring& name) const;
    GUIMenuLinkN* findLink(const std::wstring& name) const;
    GUIMenuEventN* findEvent(const std::wstring& name) const;
    // Every menu, in list order, whose MENU_ID has a bit in common with the mask.
    std::vector<GUIMenuN*> getMenusByIdMask(const unsigned& mask) const;
    const std::vector<GUIMenuN*>& getMenus() const { return m_menus; }

    // [SECTION] Active menu and history

    GUIMenuN* getActiveMenu() const { return m_activeMenu; }
    // Makes the menu the active menu and activates it (a negative factor: the menu's SPEED);
    // a change of the active menu cuts the history after its position and appends the menu.
    // Emits menuChanged. Returns true.
    bool activateMenu(GUIMenuN& menu, const double& factor);
    // activateMenu with the menu of that name; false, changing nothing, when there is none.
    bool activateMenuByName(const std::wstring& name, const double& factor);
    // Moves the history position by `offset` (held within the history) and makes the menu
    // there active; the history stays. Null, changing nothing, while the history is empty.
    GUIMenuN* stepHistory(const int& offset, const double& factor);
    // The history entry at position + offset (held within the history); null while it is empty.
    GUIMenuN* getHistoryMenu(const int& offset) const;
    int getHistoryPosition() const { return m_historyPosition; }
    const std::vector<GUIMenuN*>& getHistory() const { return m_history; }

    // [SECTION] Links and input

    // Appends the usable links: the active menu's, then (unless it uses only its own) those of
    // every other active menu; stable-sorted by PRIORITY, higher first.
    void getUsableLinks(std::vector<GUIMenuLinkN*>& out) const;
    // Updates every usable link with the real seconds of the last update.
    void update(const double& seconds);
    // Slot of the keyboard's keyTyped: offers the key to the usable links. Enter first presses
    // the button the keys focused in the active menu; Tab and the arrow keys that no link
    // takes move that focus (GUIKeyboardFocus.h).
    void onKey(KeyState& keys, const unsigned char& key);
    // The keyboard's focus over the active menu's buttons.
    GUIKeyboardFocus& getKeyboardFocus() { return m_keyboardFocus; }
    // Slot of every window's clicked: offers the click to the usable links.
    void onWindowLeftClick(GUIWindow& window);
    // Slot of every window's rightClicked.
    void onWindowRightClick(GUIWindow& window);

private:
    GUIMenuManagerN();
    void loadGUIFiles(XMLNode& root);
    void loadMenus(XMLNode& menus);
    void startMenus(XMLNode& menus, const std::vector<GUIMenuN*>& added);
    void connectWindows();
    // Makes the menu the active menu (held) and activates it, runs `afterActivation` (the
    // history step) and emits menuChanged; the previous menu is released after.
    void switchActiveMenu(GUIMenuN& menu, const double& factor, const std::function<void()>& afterActivation);
    // The history index position + offset, held within the history (which is not empty).
    int clampedHistoryIndex(int offset) const;
    // Asks every usable link with `ask`, then triggers those that answered until one breaks;
    // whether any answered.
    bool dispatch(const std::function<bool(GUIMenuLinkN&)>& ask);
    // The windows of the active menu; none without one.
    std::vector<GUIWindow*> activeMenuWindows() const;

    std::vector<GUIMenuN*> m_menus;         // one reference each
    std::vector<GUIMenuLinkN*> m_links;     // shared links, one reference each
    std::vector<GUIMenuEventN*> m_events;   // one reference each
    GUIMenuN* m_activeMenu = nullptr;       // one reference
    int m_historyPosition = -1;
    std::vector<GUIMenuN*> m_history;       // owned by m_menus
    KeyState* m_keyboard = nullptr;
    GUIKeyboardFocus m_keyboardFocus;
};

} // namespace Lanthorn
