#pragma once
// Lanthorn::GUIMenuN: a named group of GUI windows switched on and off as a whole.
//
// Activating a menu blends its windows to its activate goal ("AN" by default) and applies its
// coupling rules: the menus of its INVERT_STATE are deactivated, those of its SAME_STATE
// activated, those of its IGNORE_STATE left alone (by name, or by a mask of menu ids). Then its
// links hear that it was activated and its ON_ACTIVATE_LINK is triggered. Deactivating blends the
// windows to the deactivate goal ("AUS"). A menu in the middle of its own activation or
// deactivation ignores both calls, so coupled menus that name each other terminate, and all the
// switches one switch sets off share a budget (MAX_NESTED_SWITCHES).
//
// Keys of a GUIMENU element: NAME, MENU_ID (0), SPEED (1), ACTIVE (0), ACTIVATE_GOAL ("AN"),
// DEACTIVATE_GOAL ("AUS"), USE_ONLY_THIS_LINKS (0), ON_ACTIVATE_LINK, and the children
// LINKED_GUI_WINDOWS (window names, with IGNORE_ON_ACTIVATE and IGNORE_ON_DEACTIVATE flags for
// the windows found), INVERT_STATE (ID_MASK default all bits), SAME_STATE and IGNORE_STATE
// (ID_MASK default 0), GUIMENULINKS (names of shared links), GUIMENULINK (own links), and
// USE_ACTIVATE_GOAL / USE_DEACTIVATE_GOAL (MENU and GOAL: goals this menu sets for another).

#include "engine/core/NamedObject.h"
#include "engine/gui/GUIMenuWorkBudget.h"

#include <string>
#include <utility>
#include <vector>

namespace Lanthorn {

class GUIMenuLinkN;
class GUIWindow;
class XMLNode;

class GUIMenuN : public NamedObject {
public:
    // The most activations and deactivations one switch sets off through coupling rules and
    // triggered links; the rest are skipped with a log line.
    static constexpr unsigned MAX_NESTED_SWITCHES = 10000;

    // Reads the element; looks its windows up in the GUI system at once (a name that finds no
    // window is logged and left out) and creates its own links.
    explicit GUIMenuN(XMLNode& element);
    // Releases the windows and the own links.
    ~GUIMenuN() override;
    GUIMenuN(const GUIMenuN&) = delete;
    GUIMenuN& operator=(const GUIMenuN&) = delete;

    // Switches the menu on with the blend factor (0: at once), see the top of this file.
    void activate(const double& factor);
    // Switches the menu off with the blend factor.
    void deactivate(const double& factor);
    bool isActive() const { return m_active; }

    // The own links in file order, then the shared links GUIMENULINKS names, in that order.
    std::vector<GUIMenuLinkN*> getLinks() const;
    // The first own link of that name, else the manager's shared link; null when none.
    GUIMenuLinkN* findLink(const std::wstring& name) const;

    unsigned getMenuId() const { return m_menuId; }
    double getSpeed() const { return m_speed; }
    bool usesOnlyItsLinks() const { return m_useOnlyThisLinks; }
    const std::vector<GUIWindow*>& getLinkedWindows() const { return m_windows; }
    const std::vector<GUIMenuLinkN*>& getOwnLinks() const { return m_ownLinks; }
    const std::wstring& getActivateGoal() const { return m_activateGoal; }
    const std::wstring& getDeactivateGoal() const { return m_deactivateGoal; }
    // The goals other menus' overrides set; empty text goes back to the configured goal.
    void setActivateGoal(const std::wstring& goal);
    void setDeactivateGoal(const std::wstring& goal);

private:
    using GoalOverride = std::pair<std::wstring, std::wstring>;

    void readWindows(XMLNode& element);
    void readGoalOverrides(XMLNode& element, const std::wstring& key, std::vector<GoalOverride>& out);
    void applyGoalOverrides();
    // Blends each linked window not ignored to its goal (see goalFor) with the factor.
    void blendWindows(const std::vector<bool>& ignore, const std::wstring& current, const std::wstring& configured,
                      const std::wstring& fallback, const double& factor);
    // The goal a window blends to: the current goal, else the configured one, else `fallback`.
    static const std::wstring& goalFor(GUIWindow& window, const std::wstring& current,
                                       const std::wstring& configured, const std::wstring& fallback);
    // The menus of the mask followed by the named ones that exist.
    static std::vector<GUIMenuN*> menusOf(unsigned mask, const std::vector<std::wstring>& names);
    void notifyLinksActivated();
    // The budget all nested switches share.
    static GUIMenuWorkBudget::Account& switchAccount();
    // Takes a switch from the budget; false, logged once per menu, when it is used up.
    bool takeSwitch(GUIMenuWorkBudget& budget);

    bool m_active = false;
    std::vector<std::wstring> m_invertNames;
    unsigned m_invertMask = 0xFFFFFFFFu;
    std::vector<std::wstring> m_sameNames;
    unsigned m_sameMask = 0;
    std::vector<std::wstring> m_ignoreNames;
    unsigned m_ignoreMask = 0;
    unsigned m_menuId = 0;
    std::vector<GUIWindow*> m_windows; // one reference each
    std::vector<bool> m_ignoreOnActivate;
    std::vector<bool> m_ignoreOnDeactivate;
    std::vector<std::wstring> m_sharedLinkNames;
    std::vector<GUIMenuLinkN*> m_ownLinks; // one reference each
    std::vector<GoalOverride> m_activateOverrides;
    std::vector<GoalOverride> m_deactivateOverrides;
    bool m_switching = false;
    double m_speed = 1.0;
    std::wstring m_activateGoal = L"AN";
    std::wstring m_configuredActivateGoal = L"AN";
    std::wstring m_deactivateGoal = L"AUS";
    std::wstring m_configuredDeactivateGoal = L"AUS";
    bool m_useOnlyThisLinks = false;
    std::wstring m_onActivateLink;
    std::wstring m_sourceFile;
    int m_sourceLine = 0;
    bool m_loggedBudget = false;
};

} // namespace Lanthorn
