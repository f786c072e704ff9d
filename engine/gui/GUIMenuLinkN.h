#pragma once
// Lanthorn::GUIMenuLinkN: one rule of the menus file, and the base of every link kind.
//
// A link has a trigger (key combinations, left or right clicks on windows by USER_ID, or being
// triggered by a menu or another link), conditions (menus that must or must not be active,
// windows the mouse must be over) and an action: it makes menus active, emits named events and
// does what its kind does. The action may wait (WAITTIMER), with at most MAX_PARALLEL waits
// pending. The menu manager asks every usable link whether an input concerns it (onKey,
// onWindowLeftClick, onWindowRightClick) before it triggers the links that answered.
//
// A link never answers, triggers or acts while its own action runs: an action that clicks a
// window whose click triggers the same link again (directly or through other links) ends there,
// with one log line naming the link's place in the menus file.
//
// Keys of a GUIMENULINK element: NAME, TYPE (the kind, see `create`), BREAK_AFTER_AKTION (1),
// PRIORITY (0), CONTINUOUS_KEY_TRIGGER (0), WAITTIMER (0 seconds), MAX_PARALLEL (no limit),
// and the children CAN_TRIGGER_IF_ACTIVE and CANT_TRIGGER_IF_ACTIVE (ID_MASK and menu names),
// TRIGGER_KEYS (TRIGGER_KEYCOMBO children, each a list of key names or label names),
// TRIGGER_WINDOW_LCLICK and TRIGGER_WINDOW_RCLICK (USER_IDs), ACTIVATE_MENUS (menu names),
// CALL_EVENTS (event names) and MOUSE_OVER (window names).

#include "engine/core/NamedObject.h"

#include <string>
#include <vector>

namespace Lanthorn {

class GUIWindow;
class KeyState;
class XMLNode;

class GUIMenuLinkN : public NamedObject {
public:
    // One key combination: the keys of the active layout, and names that were no key names
    // (labels whose first character adds its key while their text is not empty).
    struct KeyCombination {
        std::vector<unsigned char> keys;
        std::vector<std::wstring> labelNames;
    };

    // A new link of the kind the element's TYPE names (any other text: the base kind), with
    // its defaults and reference count 1; the caller then calls `load` with the element.
    static GUIMenuLinkN* create(XMLNode& element);

    // Creates and loads a link for each GUIMENULINK child of the element, appending them to
    // `out` (one reference each).
    static void createAll(XMLNode& element, std::vector<GUIMenuLinkN*>& out);

    // A base link with the defaults.
    GUIMenuLinkN();
    ~GUIMenuLinkN() override;

    // [SECTION] Virtual operations

    // Reads the common keys (see the top of this file); remembers the file and line for logs.
    void load(XMLNode& element) override;
    // Whether the typed key triggers the link: one of its combinations is down exactly (and
    // went down in this poll, unless CONTINUOUS_KEY_TRIGGER) and canTrigger holds.
    virtual bool onKey(KeyState& keys, const unsigned char& key);
    // Whether a left click on the window triggers the link (its USER_ID is listed).
    virtual bool onWindowLeftClick(GUIWindow& window);
    // Whether a right click on the window triggers the link.
    virtual bool onWindowRightClick(GUIWindow& window);
    // Acts now, or queues a wait of WAITTIMER seconds (dropped beyond MAX_PARALLEL); returns
    // BREAK_AFTER_AKTION. False, doing nothing, while the link's own action runs.
    virtual bool trigger();
    // A menu that has the link was activated.
    virtual void onMenuActivated();
    // Counts the pending waits down by the elapsed seconds; acts for each that ran out.
    virtual void update(const double& seconds);
    // Looks up the windows the link acts on; called once after loading.
    virtual void resolve();
    // Whether the conditions hold (menus active and inactive, mouse over).
    virtual bool canTrigger();

    // [SECTION] Queries

    unsigned getPriority() const { return m_priority; }
    bool getBreakAfterAction() const { return m_breakAfterAction; }
    // The seconds left of each pending wait, oldest first.
    const std::vector<float>& getPendingDelays() const { return m_pendingDelays; }
    // Whether the link's action is running.
    bool isActing() const { return m_acting; }
    const std::vector<KeyCombination>& getKeyCombinations() const { return m_keyCombinations; }
    // The menus file and the line of the link's element, for log lines.
    const std::wstring& getSourceFile() const { return m_sourceFile; }
    int getSourceLine() const { return m_sourceLine; }

protected:
    // The link's action: the common action (menus, then events); returns BREAK_AFTER_AKTION.
    virtual bool execute();
    // Runs execute unless it is already running (then logs once); its result, or false.
    bool act();
    // True, with a log line once, while the link's action runs.
    bool refusesReentry();
    // Makes the ACTIVATE_MENUS active, from the last name to the first.
    void activateMenus();
    // Emits the CALL_EVENTS, from the first name to the last.
    void callEvents();
    // Logs "file:line: GUIMENULINK <name>: what" once per link and `topic`.
    void logOnce(int topic, const std::wstring& what);
    // Log topics of logOnce.
    static constexpr int LOG_REENTERED = 1;
    static constexpr int LOG_KIND = 2;

    // Whether the key combination is down now (with the label keys of this moment).
    bool isCombinationDown(KeyState& keys, const KeyCombination& combination) const;

    bool m_breakAfterAction = true;

private:
    void readKeyCombinations(XMLNode& element);
    // The condition on the named menus and on the menus of the mask: all active (`active`) or
    // all inactive.
    static bool menusAre(bool active, const std::vector<std::wstring>& names, unsigned mask);
    bool mouseIsOver() const;
    bool answerClick(const std::vector<std::wstring>& ids, GUIWindow& window);

    std::vector<std::wstring> m_canTriggerNames;
    unsigned m_canTriggerMask = 0;
    std::vector<std::wstring> m_cantTriggerNames;
    unsigned m_cantTriggerMask = 0;
    std::vector<KeyCombination> m_keyCombinations;
    std::vector<std::wstring> m_leftClickIds;
    std::vector<std::wstring> m_rightClickIds;
    std::vector<std::wstring> m_activateMenus;
    std::vector<std::wstring> m_mouseOverWindows;
    std::vector<std::wstring> m_events;
    bool m_continuousKeyTrigger = false;
    unsigned m_priority = 0;
    unsigned m_maxParallel = 0xFFFFFFFFu;
    float m_waitTimer = 0.0f;
    std::vector<float> m_pendingDelays;
    bool m_acting = false;
    int m_loggedTopics = 0;
    std::wstring m_sourceFile;
    int m_sourceLine = 0;
};

} // namespace Lanthorn
