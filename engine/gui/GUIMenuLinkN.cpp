// A menu link: reading, questions, trigger, waits and the common action (see GUIMenuLinkN.h).

#include "engine/gui/GUIMenuLinkN.h"

#include "engine/core/Logger.h"
#include "engine/core/Text.h"
#include "engine/core/XMLNode.h"
#include "engine/devices/InputStates.h"
#include "engine/devices/TastaturLayout.h"
#include "engine/gui/GUILabel.h"
#include "engine/gui/GUIMenuBlendToGoalsN.h"
#include "engine/gui/GUIMenuCombinationN.h"
#include "engine/gui/GUIMenuCreateClickN.h"
#include "engine/gui/GUIMenuEditLabelN.h"
#include "engine/gui/GUIMenuEventN.h"
#include "engine/gui/GUIMenuFlagScope.h"
#include "engine/gui/GUIMenuLinkNUndo.h"
#include "engine/gui/GUIMenuManagerN.h"
#include "engine/gui/GUIMenuN.h"
#include "engine/gui/GUIMenuPlaySoundN.h"
#include "engine/gui/GUIMenuReading.h"
#include "engine/gui/GUISystem.h"
#include "engine/gui/GUIValues.h"
#include "engine/gui/GUIWindow.h"

namespace Lanthorn {

// [SECTION] Life

GUIMenuLinkN* GUIMenuLinkN::create(XMLNode& element)
{
    // A missing TYPE silently gives the plain link; a TYPE that matches no kind gives the same
    // link but is logged. The new link is not loaded yet.
    const XMLAttribute* type = element.getAttribute(L"TYPE");
    const std::wstring kind = type ? type->getValue() : std::wstring();
    if (kind == L"CREATE_CLICK")
        return new GUIMenuCreateClickN();
    if (kind == L"UNDO")
        return new GUIMenuLinkNUndo();
    if (kind == L"EDIT_LABEL")
        return new GUIMenuEditLabelN();
    if (kind == L"BLENDGOAL")
        return new GUIMenuBlendToGoalsN();
    if (kind == L"COMBINATION")
        return new GUIMenuCombinationN();
    if (kind == L"SOUND")
        return new GUIMenuPlaySoundN();
    if (type)
        logGUIValueError(element, L"TYPE \"" + kind + L"\" is no link kind; the link only activates menus and calls events");
    return new GUIMenuLinkN();
}

void GUIMenuLinkN::createAll(XMLNode& element, std::vector<GUIMenuLinkN*>& out)
{
    for (XMLNode* child : element.children()) {
        if (child->getName() != L"GUIMENULINK")
            continue;
        GUIMenuLinkN* link = create(*child);
        // The virtual load() reads the keys of the created kind. A combination calls createAll()
        // again from there, so its nested links are complete before it joins the list.
        link->load(*child);
        out.push_back(link);
    }
}

GUIMenuLinkN::GUIMenuLinkN() = default;

GUIMenuLinkN::~GUIMenuLinkN() = default;

// [SECTION] Reading

void GUIMenuLinkN::load(XMLNode& element)
{
    NamedObject::load(element);
    // File and line are kept because logOnce() may report a problem long after the reading is
    // over.
    m_sourceFile = GUIReadScope::currentFile();
    m_sourceLine = element.getLine();
    readGUIFlag(element, L"BREAK_AFTER_AKTION", m_breakAfterAction);
    readMenuUnsigned(element, L"PRIORITY", m_priority);
    readGUIFlag(element, L"CONTINUOUS_KEY_TRIGGER", m_continuousKeyTrigger);
    readGUINumber(element, L"WAITTIMER", m_waitTimer);
    readMenuUnsigned(element, L"MAX_PARALLEL", m_maxParallel);
    readNameList(element, L"CAN_TRIGGER_IF_ACTIVE", m_canTriggerNames, &m_canTriggerMask);
    readNameList(element, L"CANT_TRIGGER_IF_ACTIVE", m_cantTriggerNames, &m_cantTriggerMask);
    readKeyCombinations(element);
    // These entries are user ids, which answerClick() compares with getUserId() of the clicked
    // window.
    readNameList(element, L"TRIGGER_WINDOW_LCLICK", m_leftClickIds);
    readNameList(element, L"TRIGGER_WINDOW_RCLICK", m_rightClickIds);
    readNameList(element, L"ACTIVATE_MENUS", m_activateMenus);
    readNameList(element, L"CALL_EVENTS", m_events);
    readNameList(element, L"MOUSE_OVER", m_mouseOverWindows);
}

void GUIMenuLinkN::readKeyCombinations(XMLNode& element)
{
    XMLNode* keys = element.getChild(L"TRIGGER_KEYS");
    if (!keys)
        return;
    // Key names are turned into key codes once, with the layout that is active during loading.
    TastaturLayout* layout = TastaturLayoutManager::getInstance()->getActiveLayout();
    for (XMLNode* child : keys->children()) {
        if (child->getName() != L"TRIGGER_KEYCOMBO")
            continue;
        KeyCombination combination;
        for (XMLProperty* value : child->properties()) {
            unsigned char key = 0;
            // A name the layout knows becomes a fixed key. Any other name is kept as a window
            // name, and its label text is read anew at each question, so changing that text
            // changes the key.
            if (layout && layout->findKeyByName(value->getValue(), key))
                combination.keys.push_back(key);
            else
                combination.labelNames.push_back(value->getValue());
        }
        m_keyCombinations.push_back(combination);
    }
}

// [SECTION] Questions

bool GUIMenuLinkN::onKey(KeyState& keys, const unsigned char&)
{
    // Refused without a log entry, unlike a click, which answerClick() reports.
    if (m_acting)
        return false;
    // The combinations are alternatives. The first one that is down settles the answer, since
    // canTrigger() does not depend on which one it was.
    for (const KeyCombination& combination : m_keyCombinations)
        if (isCombinationDown(keys, combination))
            return canTrigger();
    return false;
}

bool GUIMenuLinkN::isCombinationDown(KeyState& keys, const KeyCombination& combination) const
{
    // A copy, because the keys found through labels are added for this question only.
    std::vector<unsigned char> down = combination.keys;
    TastaturLayout* layout = TastaturLayoutManager::getInstance()->getActiveLayout();
    for (const std::wstring& name : combination.labelNames) {
        GUILabel* label = GUIMenuEditLabelN::findLabel(name);
        const std::wstring text = label ? label->getText() : std::wstring();
        unsigned char key = 0;
        // Only the first character of the label counts: the text "Jump" stands for the key of J. A
        // label that is missing or empty, or whose character has no key, adds nothing.
        if (!text.empty() && layout && layout->findKeyByChar(text[0], key))
            down.push_back(key);
    }
    // A combination that yields no key at all never counts as down.
    if (down.empty() || !keys.areKeysDown(down, true))
        return false;
    // Without CONTINUOUS_KEY_TRIGGER, holding the keys is not enough: at least one of them must
    // also count as pressed.
    return m_continuousKeyTrigger || keys.countKeysPressed(down) > 0;
}

bool GUIMenuLinkN::onWindowLeftClick(GUIWindow& window)
{
    return answerClick(m_leftClickIds, window);
}

bool GUIMenuLinkN::onWindowRightClick(GUIWindow& window)
{
    return answerClick(m_rightClickIds, window);
}

bool GUIMenuLinkN::answerClick(const std::vector<std::wstring>& ids, GUIWindow& window)
{
    // Asked before the re-entry check, so a click on an unrelated window during the action is not
    // logged as a cycle.
    if (!contains(ids, window.getUserId()))
        return false;
    if (m_acting) {
        logOnce(LOG_REENTERED, L"was triggered again by its own action (a click cycle); the click is ignored");
        return false;
    }
    return canTrigger();
}

bool GUIMenuLinkN::canTrigger()
{
    // All menus named in CAN_TRIGGER_IF_ACTIVE must be active and all in CANT_TRIGGER_IF_ACTIVE
    // inactive. With A and B in the first list, A alone is not enough. The masks below are held to
    // the same rule.
    if (!menusAre(true, m_canTriggerNames, 0) || !menusAre(false, m_cantTriggerNames, 0))
        return false;
    if (!menusAre(true, {}, m_canTriggerMask) || !menusAre(false, {}, m_cantTriggerMask))
        return false;
    return m_mouseOverWindows.empty() || mouseIsOver();
}

bool GUIMenuLinkN::menusAre(bool active, const std::vector<std::wstring>& names, unsigned mask)
{
    GUIMenuManagerN& manager = GUIMenuManagerN::getInstance();
    // A name that finds no menu is passed over and does not block the link.
    for (const std::wstring& name : names)
        if (GUIMenuN* menu = manager.findMenu(name); menu && menu->isActive() != active)
            return false;
    // A mask of 0 means that no mask condition was given.
    if (mask == 0)
        return true;
    for (GUIMenuN* menu : manager.getMenusByIdMask(mask))
        if (menu->isActive() != active)
            return false;
    return true;
}

bool GUIMenuLinkN::mouseIsOver() const
{
    GUIWindow* marked = GUISystem::getInstance()->getMarkedWindow();
    // Needed before the comparison below: a name that finds no window gives null, which would
    // equal a null marked window and count as a hit.
    if (!marked)
        return false;
    for (const std::wstring& name : m_mouseOverWindows)
        if (GUISystem::getInstance()->findWindow(name) == marked)
            return true;
    return false;
}

// [SECTION] Trigger and waits

bool GUIMenuLinkN::trigger()
{
    // Asked here as well as in act(), so that a link triggered by its own action does not queue a
    // wait either.
    if (refusesReentry())
        return false;
    // A wait beyond MAX_PARALLEL is dropped: with WAITTIMER 0.5 and MAX_PARALLEL 1, a second
    // trigger within that half second has no effect. The return value is the same whether the link
    // acted, queued or dropped.
    if (m_waitTimer <= 0.0f)
        act();
    else if (m_pendingDelays.size() < m_maxParallel)
        m_pendingDelays.push_back(m_waitTimer);
    return m_breakAfterAction;
}

void GUIMenuLinkN::update(const double& seconds)
{
    // Actions may trigger this link again (appending waits), so the list is walked by index
    // and each wait is taken out before its action runs.
    size_t index = 0;
    while (index < m_pendingDelays.size()) {
        // With waits of 0.5 and 0.2 and a step of 0.3, the first falls to 0.2 and stays, while the
        // second drops below zero, is removed and acts.
        m_pendingDelays[index] -= float(seconds);
        if (m_pendingDelays[index] > 0.0f) {
            ++index;
            continue;
        }
        // The index stays as it is, because the next wait moves into the freed place.
        m_pendingDelays.erase(m_pendingDelays.begin() + long(index));
        act();
    }
}

void GUIMenuLinkN::onMenuActivated() {}

void GUIMenuLinkN::resolve() {}

// [SECTION] Action

bool GUIMenuLinkN::act()
{
    // The update calls act() directly for a wait that has run out, so the check in trigger() does
    // not cover this path.
    if (refusesReentry())
        return false;
    // Keeps the link alive if its own action leads to its last other reference being dropped.
    addRef();
    bool result = false;
    {
        // The inner block ends before release(), because the scope's destructor still writes
        // m_acting and the release may delete this link.
        GUIMenuFlagScope scope(m_acting);
        result = execute();
    }
    release();
    return result;
}

bool GUIMenuLinkN::refusesReentry()
{
    if (m_acting)
        logOnce(LOG_REENTERED, L"was triggered again by its own action; the second trigger is ignored");
    return m_acting;
}

bool GUIMenuLinkN::execute()
{
    // Menus come before events, so listeners run after the activations have been requested.
    activateMenus();
    callEvents();
    return m_breakAfterAction;
}

void GUIMenuLinkN::activateMenus()
{
    GUIMenuManagerN& manager = GUIMenuManagerN::getInstance();
    const std::vector<std::wstring> names = m_activateMenus;
    // Goes from the last name to the first: for A, B, C the order is C, B, A, which makes the
    // first listed menu the last one activated.
    for (auto name = names.rbegin(); name != names.rend(); ++name)
        if (GUIMenuN* menu = manager.findMenu(*name))
            manager.activateMenu(*menu, -1.0);
}

void GUIMenuLinkN::callEvents()
{
    GUIMenuManagerN& manager = GUIMenuManagerN::getInstance();
    // Listeners can run any code, so the walk uses a copy that does not depend on the member list.
    const std::vector<std::wstring> names = m_events;
    for (const std::wstring& name : names)
        if (GUIMenuEventN* event = manager.findEvent(name)) {
            // Holds the event while its listeners run, in case one of them causes it to be let go.
            event->addRef();
            event->called.emit(*this);
            event->release();
        }
}

void GUIMenuLinkN::logOnce(int topic, const std::wstring& what)
{
    // Each topic is one bit, so a link logs each topic once in its life. The re-entry messages for
    // clicks and for triggers share a bit, and whichever comes first silences the other.
    if (m_loggedTopics & topic)
        return;
    m_loggedTopics |= topic;
    logDataError(m_sourceFile, m_sourceLine, L"GUIMENULINK " + getName() + L": " + what);
}

} // namespace Lanthorn
