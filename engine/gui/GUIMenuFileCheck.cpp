// The check of a loaded menus file's names (see GUIMenuFileCheck.h).

#include "engine/gui/GUIMenuFileCheck.h"

#include "engine/core/XMLNode.h"
#include "engine/devices/TastaturLayout.h"
#include "engine/gui/GUIMenuManagerN.h"
#include "engine/gui/GUIMenuReading.h"
#include "engine/gui/GUISystem.h"
#include "engine/gui/GUIValues.h"

#include <initializer_list>
#include <string>

namespace Lanthorn {

namespace {

// Walks the element tree of a loaded menus file and logs the names that find nothing, without
// changing anything. The root check hands each menu and shared link to its own check, and links
// call themselves for nested links. Names from lists and attributes end in one lookup that asks
// the menu manager or the GUI system, so menus, links, events and windows must exist before the
// walk starts. Element names are compared with fixed lists at the root, in GUIMENUS and in each
// menu.
enum class NameKind { MENU, LINK, EVENT, WINDOW };

bool exists(NameKind kind, const std::wstring& name)
{
    GUIMenuManagerN& manager = GUIMenuManagerN::getInstance();
    switch (kind) {
    case NameKind::MENU:
        return manager.findMenu(name) != nullptr;
    case NameKind::LINK:
        return manager.findLink(name) != nullptr;
    case NameKind::EVENT:
        return manager.findEvent(name) != nullptr;
    case NameKind::WINDOW:
        return GUISystem::getInstance()->findWindow(name) != nullptr;
    }
    // Each NameKind has returned above; this covers a value outside the enumeration.
    return false;
}

const wchar_t* kindWord(NameKind kind)
{
    switch (kind) {
    case NameKind::MENU:
        return L"menu";
    case NameKind::LINK:
        return L"shared link";
    case NameKind::EVENT:
        return L"event";
    case NameKind::WINDOW:
        return L"window";
    }
    return L"";
}

void checkName(const XMLNode& node, NameKind kind, const std::wstring& name)
{
    // For kind MENU and the name Main, the message reads: names no menu "Main"; ignored.
    if (!exists(kind, name))
        logGUIValueError(node, L"names no " + std::wstring(kindWord(kind)) + L" \"" + name + L"\"; ignored");
}

// Checks the bare values of the node's first child `child`.
void checkList(const XMLNode& node, const wchar_t* child, NameKind kind)
{
    // A missing list is no error. The list element itself is passed on, so the logged line is that
    // of the list and not of the link or menu around it.
    if (const XMLNode* list = node.getChild(child))
        for (const std::wstring& name : bareValuesOf(*list))
            checkName(*list, kind, name);
}

void checkAttribute(const XMLNode& node, const wchar_t* key, NameKind kind)
{
    // An absent attribute passes, but a present one is looked up even when its value is empty.
    if (const XMLAttribute* attribute = node.getAttribute(key))
        checkName(node, kind, attribute->getValue());
}

void checkUnknownChildren(const XMLNode& node, std::initializer_list<const wchar_t*> known)
{
    // Looks at direct children only; deeper levels need a call of their own.
    for (const XMLNode* child : node.children()) {
        bool listed = false;
        for (const wchar_t* name : known)
            listed = listed || child->getName() == name;
        if (!listed)
            logGUIValueError(*child, L"is no element here; ignored");
    }
}

void checkKeyCombinations(const XMLNode& link)
{
    const XMLNode* keys = link.getChild(L"TRIGGER_KEYS");
    if (!keys)
        return;
    TastaturLayout* layout = TastaturLayoutManager::getInstance()->getActiveLayout();
    for (const XMLNode* combination : keys->children())
        for (const std::wstring& name : bareValuesOf(*combination)) {
            unsigned char key = 0;
            // Follows the reading of key combinations, where a name that is no key is kept as the
            // name of a window whose label gives the key. Without an active layout, each name has
            // to find a window.
            if ((layout && layout->findKeyByName(name, key)) || exists(NameKind::WINDOW, name))
                continue;
            logGUIValueError(*combination, L"names no key and no window \"" + name + L"\"; ignored");
        }
}

// TYPE is not asked: lists a link does not have are skipped, so one function serves all link
// kinds. TRIGGER_WINDOW_LCLICK and TRIGGER_WINDOW_RCLICK are left out because they hold user ids,
// which are compared with the clicked window and are not window names.
void checkLink(const XMLNode& link)
{
    checkList(link, L"CAN_TRIGGER_IF_ACTIVE", NameKind::MENU);
    checkList(link, L"CANT_TRIGGER_IF_ACTIVE", NameKind::MENU);
    checkList(link, L"ACTIVATE_MENUS", NameKind::MENU);
    checkList(link, L"SKIP_MENUES", NameKind::MENU);
    checkList(link, L"CALL_EVENTS", NameKind::EVENT);
    checkList(link, L"MOUSE_OVER", NameKind::WINDOW);
    checkList(link, L"CREATE_LCLICK", NameKind::WINDOW);
    checkList(link, L"CREATE_RCLICK", NameKind::WINDOW);
    checkList(link, L"LABELS", NameKind::WINDOW);
    checkKeyCombinations(link);
    // Nested links are checked to any depth by the recursion.
    for (const XMLNode* child : link.children()) {
        if (child->getName() == L"BLENDGOAL")
            checkAttribute(*child, L"GUIWINDOW", NameKind::WINDOW);
        else if (child->getName() == L"GUIMENULINK")
            checkLink(*child);
    }
}

// Whether the menu element owns a link of that name.
bool ownsLink(const XMLNode& menu, const std::wstring& name)
{
    for (const XMLNode* child : menu.children())
        if (child->getName() == L"GUIMENULINK")
            if (const XMLAttribute* own = child->getAttribute(L"NAME"); own && own->getValue() == name)
                return true;
    return false;
}

void checkMenu(const XMLNode& menu)
{
    checkList(menu, L"INVERT_STATE", NameKind::MENU);
    checkList(menu, L"SAME_STATE", NameKind::MENU);
    checkList(menu, L"IGNORE_STATE", NameKind::MENU);
    checkList(menu, L"GUIMENULINKS", NameKind::LINK);
    // The link may be the menu's own or a shared one. The manager is asked only when no child link
    // has the name, and an empty value counts as no link.
    if (const XMLAttribute* link = menu.getAttribute(L"ON_ACTIVATE_LINK"))
        if (!link->getValue().empty() && !ownsLink(menu, link->getValue()))
            checkName(menu, NameKind::LINK, link->getValue());
    for (const XMLNode* child : menu.children()) {
        const std::wstring& name = child->getName();
        if (name == L"GUIMENULINK")
            checkLink(*child);
        else if (name == L"USE_ACTIVATE_GOAL" || name == L"USE_DEACTIVATE_GOAL")
            checkAttribute(*child, L"MENU", NameKind::MENU);
    }
    // LINKED_GUI_WINDOWS is accepted as an element, but its content is not looked up here.
    checkUnknownChildren(menu, {L"LINKED_GUI_WINDOWS", L"INVERT_STATE", L"SAME_STATE", L"IGNORE_STATE",
                                L"GUIMENULINKS", L"GUIMENULINK", L"USE_ACTIVATE_GOAL", L"USE_DEACTIVATE_GOAL"});
}

} // namespace

void checkMenusFile(const XMLNode& root)
{
    checkUnknownChildren(root, {L"GUI", L"GUIMENUS"});
    // A root without GUIMENUS has no names to check, and that is not logged.
    const XMLNode* menus = root.getChild(L"GUIMENUS");
    if (!menus)
        return;
    checkUnknownChildren(*menus, {L"GUIMENU", L"GUIMENULINK", L"GUIEVENT"});
    for (const XMLNode* child : menus->children()) {
        if (child->getName() == L"GUIMENU")
            checkMenu(*child);
        else if (child->getName() == L"GUIMENULINK")
            checkLink(*child);
    }
}

} // namespace Lanthorn
