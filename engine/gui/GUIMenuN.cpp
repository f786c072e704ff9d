// A menu: reading, activation with its coupling rules, deactivation, links (see GUIMenuN.h).

#include "engine/gui/GUIMenuN.h"

#include "engine/core/Logger.h"
#include "engine/core/XMLNode.h"
#include "engine/gui/GUIMenuFlagScope.h"
#include "engine/gui/GUIMenuLinkN.h"
#include "engine/gui/GUIMenuManagerN.h"
#include "engine/gui/GUIMenuReading.h"
#include "engine/gui/GUIMenuRefs.h"
#include "engine/gui/GUISystem.h"
#include "engine/gui/GUIValues.h"
#include "engine/gui/GUIWindow.h"
#include "engine/gui/GUIWindowRefs.h"

#include <algorithm>

namespace Lanthorn {

namespace {

// The n-th bare value of the node's first child `child` read as a flag, for each n below `count`.
std::vector<bool> readFlags(const XMLNode* parent, const std::wstring& child, size_t count)
{
    // Flags that the list does not give stay false and surplus values are ignored. For a count of
    // 3 and the values 1 and 0, the result is true, false, false.
    std::vector<bool> flags(count, false);
    const XMLNode* list = parent ? parent->getChild(child) : nullptr;
    if (!list)
        return flags;
    for (size_t index = 0; index < count && index < list->getPropertyCount(); ++index)
        flags[index] = list->getProperty(unsigned(index))->getBool();
    return flags;
}

bool contains(const std::vector<GUIMenuN*>& menus, const GUIMenuN* menu)
{
    return std::find(menus.begin(), menus.end(), menu) != menus.end();
}

} // namespace

// [SECTION] Life

GUIMenuN::GUIMenuN(XMLNode& element)
    : NamedObject(element), m_sourceFile(GUIReadScope::currentFile()), m_sourceLine(element.getLine())
{
    readMenuUnsigned(element, L"MENU_ID", m_menuId);
    readGUINumber(element, L"SPEED", m_speed);
    readGUIFlag(element, L"ACTIVE", m_active);
    // The configured goal is kept beside the current one, because other menus' overrides change
    // only the current goal and an empty override restores the configured one.
    if (const XMLAttribute* goal = element.getAttribute(L"ACTIVATE_GOAL"))
        m_activateGoal = m_configuredActivateGoal = goal->getValue();
    if (const XMLAttribute* goal = element.getAttribute(L"DEACTIVATE_GOAL"))
        m_deactivateGoal = m_configuredDeactivateGoal = goal->getValue();
    readGUIFlag(element, L"USE_ONLY_THIS_LINKS", m_useOnlyThisLinks);
    if (const XMLAttribute* link = element.getAttribute(L"ON_ACTIVATE_LINK"))
        m_onActivateLink = link->getValue();
    readWindows(element);
    readNameList(element, L"INVERT_STATE", m_invertNames, &m_invertMask);
    readNameList(element, L"SAME_STATE", m_sameNames, &m_sameMask);
    readNameList(element, L"IGNORE_STATE", m_ignoreNames, &m_ignoreMask);
    readNameList(element, L"GUIMENULINKS", m_sharedLinkNames);
    // These links belong to this menu alone and are released in the destructor. The names read
    // from GUIMENULINKS refer to the manager's shared links, on which the menu holds no reference.
    GUIMenuLinkN::createAll(element, m_ownLinks);
    readGoalOverrides(element, L"USE_ACTIVATE_GOAL", m_activateOverrides);
    readGoalOverrides(element, L"USE_DEACTIVATE_GOAL", m_deactivateOverrides);
}

GUIMenuN::~GUIMenuN()
{
    for (GUIWindow* window : m_windows)
        window->release();
    for (GUIMenuLinkN* link : m_ownLinks)
        link->release();
}

void GUIMenuN::readWindows(XMLNode& element)
{
    XMLNode* list = element.getChild(L"LINKED_GUI_WINDOWS");
    if (!list)
        return;
    for (const std::wstring& name : bareValuesOf(*list)) {
        GUIWindow* window = GUISystem::getInstance()->findWindow(name);
        if (!window) {
            logGUIValueError(*list, L"menu " + getName() + L": no window \"" + name + L"\"; left out");
            continue;
        }
        // The menu holds its windows until it is destroyed, so they stay valid even if others let
        // go of them.
        window->addRef();
        m_windows.push_back(window);
    }
    m_ignoreOnActivate = readFlags(list, L"IGNORE_ON_ACTIVATE", m_windows.size());
    m_ignoreOnDeactivate = readFlags(list, L"IGNORE_ON_DEACTIVATE", m_windows.size());
}

void GUIMenuN::readGoalOverrides(XMLNode& element, const std::wstring& key, std::vector<GoalOverride>& out)
{
    for (XMLNode* child : element.children()) {
        if (child->getName() != key)
            continue;
        const XMLAttribute* menu = child->getAttribute(L"MENU");
        const XMLAttribute* goal = child->getAttribute(L"GOAL");
        // A missing GOAL becomes an empty text, which later sets the named menu back to its
        // configured goal. The entries keep the file's order, so the last one for a menu wins.
        out.emplace_back(menu ? menu->getValue() : std::wstring(), goal ? goal->getValue() : std::wstring());
    }
}

// [SECTION] Switching

void GUIMenuN::activate(const double& factor)
{
    // The account is shared by all menus, so the switches nested through coupling rules and links
    // draw on one common limit rather than one for each menu.
    GUIMenuWorkBudget budget(switchAccount(), MAX_NESTED_SWITCHES);
    // A menu that is still switching ignores the call, and this is tested first so that it costs
    // nothing from the budget. If A and B name each other in SAME_STATE, activating A activates B,
    // whose call back to A ends here.
    if (m_switching || !takeSwitch(budget))
        return;
    // A link or listener may drop the menu during its own activation. The inner block closes
    // before the release, because the flag scope still refers to m_switching when it ends and the
    // menu must exist until then.
    addRef();
    {
        GUIMenuFlagScope scope(m_switching);
        // The state is set before any other menu or link is involved, so whatever runs below
        // already finds this menu active.
        m_active = true;
        // The overrides must come before the blend and the coupled menus: an override may name
        // this menu or one that is switched below, and it then counts for this very switch.
        applyGoalOverrides();
        blendWindows(m_ignoreOnActivate, m_activateGoal, m_configuredActivateGoal, L"AN", factor);
        // These pointers are only compared, not followed, so no references are held on them.
        const std::vector<GUIMenuN*> ignored = menusOf(m_ignoreMask, m_ignoreNames);
        // Inverted menus are switched off before the SAME_STATE menus are switched on, so a menu
        // in both groups ends up active. Both lists are held because switching a menu may drop
        // others.
        GUIMenuRefs inverted(menusOf(m_invertMask, m_invertNames));
        for (GUIMenuN* menu : inverted.menus())
            if (menu != this && !contains(ignored, menu))
                menu->deactivate(factor);
        GUIMenuRefs same(menusOf(m_sameMask, m_sameNames));
        for (GUIMenuN* menu : same.menus())
            if (menu != this && !contains(ignored, menu))
                menu->activate(factor);
        // The links hear of the activation only after the coupled menus have switched, and the
        // ON_ACTIVATE_LINK is triggered last, so its action meets the finished state.
        notifyLinksActivated();
        if (GUIMenuLinkN* link = findLink(m_onActivateLink)) {
            // The action may release the link, for instance by resetting the manager, so it is
            // held while it runs.
            link->addRef();
            link->trigger();
            link->release();
        }
    }
    release();
}

// Deactivation does not follow the INVERT_STATE and SAME_STATE rules or notify links; it changes
// this menu and its windows only. Called while the menu is still activating, it does nothing.
void GUIMenuN::deactivate(const double& factor)
{
    GUIMenuWorkBudget budget(switchAccount(), MAX_NESTED_SWITCHES);
    if (m_switching || !takeSwitch(budget))
        return;
    addRef();
    {
        GUIMenuFlagScope scope(m_switching);
        m_active = false;
        blendWindows(m_ignoreOnDeactivate, m_deactivateGoal, m_configuredDeactivateGoal, L"AUS", factor);
    }
    release();
}

GUIMenuWorkBudget::Account& GUIMenuN::switchAccount()
{
    static GUIMenuWorkBudget::Account account;
    return account;
}

bool GUIMenuN::takeSwitch(GUIMenuWorkBudget& budget)
{
    // The line is logged once for each menu, while the refusal applies to every switch beyond the
    // limit.
    if (budget.take())
        return true;
    if (!m_loggedBudget)
        logDataError(m_sourceFile, m_sourceLine, L"GUIMENU " + getName() + L": its coupling rules set off more than " +
                                                     std::to_wstring(MAX_NESTED_SWITCHES) +
                                                     L" switches; the rest are skipped");
    m_loggedBudget = true;
    return false;
}

// The goals set here stay with the named menus after this menu is deactivated, until another
// override changes them. Names that match no menu are passed over.
void GUIMenuN::applyGoalOverrides()
{
    GUIMenuManagerN& manager = GUIMenuManagerN::getInstance();
    for (const GoalOverride& entry : m_activateOverrides)
        if (GUIMenuN* menu = manager.findMenu(entry.first))
            menu->setActivateGoal(entry.second);
    for (const GoalOverride& entry : m_deactivateOverrides)
        if (GUIMenuN* menu = manager.findMenu(entry.first))
            menu->setDeactivateGoal(entry.second);
}

void GUIMenuN::setActivateGoal(const std::wstring& goal)
{
    m_activateGoal = goal.empty() ? m_configuredActivateGoal : goal;
}

void GUIMenuN::setDeactivateGoal(const std::wstring& goal)
{
    m_deactivateGoal = goal.empty() ? m_configuredDeactivateGoal : goal;
}

void GUIMenuN::blendWindows(const std::vector<bool>& ignore, const std::wstring& current,
                            const std::wstring& configured, const std::wstring& fallback, const double& factor)
{
    // The windows are held as a snapshot so that the walk stays valid if the menu's own list
    // changes. A window without a flag at its index is blended.
    GUIWindowRefs windows(m_windows);
    for (size_t index = 0; index < windows.windows().size(); ++index) {
        if (index < ignore.size() && ignore[index])
            continue;
        GUIWindow& window = *windows.windows()[index];
        window.blendToGoal(goalFor(window, current, configured, fallback), factor, false);
    }
}

const std::wstring& GUIMenuN::goalFor(GUIWindow& window, const std::wstring& current, const std::wstring& configured,
                                      const std::wstring& fallback)
{
    // A window that lacks the current goal tries the configured one and then gets the fallback
    // unchecked. With an ACTIVATE_GOAL of OPEN and no override, a window that has no OPEN goal is
    // sent to AN. The result refers to one of the arguments, so it must not outlive them.
    if (window.getGoalBlend().hasGoal(current))
        return current;
    if (window.getGoalBlend().hasGoal(configured))
        return configured;
    return fallback;
}

std::vector<GUIMenuN*> GUIMenuN::menusOf(unsigned mask, const std::vector<std::wstring>& names)
{
    GUIMenuManagerN& manager = GUIMenuManagerN::getInstance();
    // Menus found by the mask come first, then those found by name. Both are looked up on each
    // call, so a rule also reaches menus loaded after this one, and a name without a menu is left
    // out.
    std::vector<GUIMenuN*> menus = manager.getMenusByIdMask(mask);
    for (const std::wstring& name : names)
        if (GUIMenuN* menu = manager.findMenu(name))
            menus.push_back(menu);
    return menus;
}

void GUIMenuN::notifyLinksActivated()
{
    // The links are held for the walk because a link's reaction may drop links or menus.
    GUIMenuRefs links(getLinks());
    for (GUIMenuLinkN* link : links.links())
        link->onMenuActivated();
}

// [SECTION] Links

std::vector<GUIMenuLinkN*> GUIMenuN::getLinks() const
{
    // Own links come first, then the shared ones in the order of GUIMENULINKS. The returned
    // pointers carry no references, so a caller that lets links act must hold them, as GUIMenuRefs
    // does.
    std::vector<GUIMenuLinkN*> links = m_ownLinks;
    GUIMenuManagerN& manager = GUIMenuManagerN::getInstance();
    for (const std::wstring& name : m_sharedLinkNames)
        if (GUIMenuLinkN* link = manager.findLink(name))
            links.push_back(link);
    return links;
}

GUIMenuLinkN* GUIMenuN::findLink(const std::wstring& name) const
{
    // An own link hides a shared link of the same name.
    for (GUIMenuLinkN* link : m_ownLinks)
        if (link->getName() == name)
            return link;
    return GUIMenuManagerN::getInstance().findLink(name);
}

} // namespace Lanthorn
