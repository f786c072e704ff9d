// The menu manager: loading, the active menu and its history, usable links and input dispatch
// (see GUIMenuManagerN.h).

#include "engine/gui/GUIMenuManagerN.h"

#include "engine/core/Logger.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/devices/InputStates.h"
#include "engine/gui/GUIMenuEventN.h"
#include "engine/gui/GUIMenuFileCheck.h"
#include "engine/gui/GUIMenuLinkN.h"
#include "engine/gui/GUIMenuN.h"
#include "engine/gui/GUIMenuRefs.h"
#include "engine/gui/GUISystem.h"
#include "engine/gui/GUIValues.h"
#include "engine/gui/GUIWindow.h"

#include <algorithm>

namespace Lanthorn {

namespace {

// The comparison is strict, so links of equal priority count as equivalent and the stable sort
// keeps them in the order they were collected.
bool comparePriority(const GUIMenuLinkN* a, const GUIMenuLinkN* b)
{
    return a->getPriority() > b->getPriority();
}

} // namespace

// [SECTION] Life

GUIMenuManagerN& GUIMenuManagerN::getInstance()
{
    static GUIMenuManagerN manager;
    return manager;
}

GUIMenuManagerN::GUIMenuManagerN()
{
    // Built first, the GUI system and the input devices outlive the manager, which lets go of
    // their windows and signals when it is destroyed.
    GUISystem::getInstance();
    listenTo(InputStates::getInstance()->keyboard);
}

GUIMenuManagerN::~GUIMenuManagerN()
{
    reset();
}

// The old connection is dropped before the new one is made, so passing the same keyboard again
// does not leave two connections that would deliver each key twice.
void GUIMenuManagerN::listenTo(KeyState& keyboard)
{
    if (m_keyboard)
        m_keyboard->keyTyped.disconnect(this);
    m_keyboard = &keyboard;
    keyboard.keyTyped.connect(this, &GUIMenuManagerN::onKey);
}

void GUIMenuManagerN::reset()
{
    // The active menu is taken out of the member before anything is released, so code reached
    // during the releases finds no active menu. Its extra reference goes last. The history only
    // borrows its pointers from m_menus and must be emptied before the menus go.
    GUIMenuN* active = m_activeMenu;
    m_activeMenu = nullptr;
    m_keyboardFocus.clear();
    m_history.clear();
    m_historyPosition = -1;
    releaseAll(m_menus);
    releaseAll(m_links);
    releaseAll(m_events);
    if (active)
        active->release();
}

// [SECTION] Loading

bool GUIMenuManagerN::loadFile(const std::wstring& path)
{
    XMLNode root;
    bool recovered = false;
    // Only an unreadable file gives false. A damaged one that could be partly read goes on to
    // load, and so does a root without GUIMENUS, which load logs itself.
    if (!readXML(root, path, 0, recovered)) {
        logDataError(path, 0, L"menus file cannot be read (" + describeReadFailure(path) + L"); no menus loaded from it");
        return false;
    }
    if (recovered)
        logDataError(path, 0, L"the menus file is damaged; what could be read is loaded");
    load(root, path);
    return true;
}

void GUIMenuManagerN::load(XMLNode& root, const std::wstring& file)
{
    // The scope must be open while menus are built, because the GUIMenuN constructor takes its
    // source file for log lines from it.
    GUIReadScope scope(file);
    // The GUI files have to come first: a menu looks up its linked windows by name in its
    // constructor and leaves out those it does not find.
    loadGUIFiles(root);
    if (XMLNode* menus = root.getChild(L"GUIMENUS")) {
        // Loading appends, so the old size marks where the new menus begin. With 5 menus present
        // and 3 added, firstNew is 5 and only entries 5 to 7 are started.
        const size_t firstNew = m_menus.size();
        loadMenus(*menus);
        const std::vector<GUIMenuN*> added(m_menus.begin() + long(firstNew), m_menus.end());
        // Starting menus runs activations, whose links and listeners may reset the manager. The
        // references held here keep the new menus alive until the walk is over.
        GUIMenuRefs held(added);
        startMenus(*menus, held.menus());
        checkMenusFile(root);
    } else {
        logGUIValueError(root, L"holds no GUIMENUS; no menus loaded");
    }
    // This also runs when there was no GUIMENUS, since the GUI files may still have brought new
    // windows.
    connectWindows();
}

void GUIMenuManagerN::loadGUIFiles(XMLNode& root)
{
    for (XMLNode* child : root.children()) {
        if (child->getName() != L"GUI")
            continue;
        if (const XMLAttribute* file = child->getAttribute(L"FILE"))
            GUISystem::getInstance()->loadFile(file->getValue());
        else
            logGUIValueError(*child, L"names no GUI file (FILE); skipped");
    }
}

// The order of the elements in the file does not matter between kinds: menus keep only the names
// of other menus and shared links and look them up when they are needed.
void GUIMenuManagerN::loadMenus(XMLNode& menus)
{
    for (XMLNode* child : menus.children())
        if (child->getName() == L"GUIMENU")
            m_menus.push_back(new GUIMenuN(*child));
    GUIMenuLinkN::createAll(menus, m_links);
    for (XMLNode* child : menus.children())
        if (child->getName() == L"GUIEVENT")
            m_events.push_back(new GUIMenuEventN(*child));
}

void GUIMenuManagerN::startMenus(XMLNode& menus, const std::vector<GUIMenuN*>& added)
{
    for (GUIMenuN* menu : added) {
        // This calls the menu directly, so neither the active menu nor the history changes.
        // Coupling rules apply at once: if an earlier menu inverts a later one, the later one is
        // no longer active at its turn and is not activated.
        if (menu->isActive())
            menu->activate(0.0);
        GUIMenuRefs links(menu->getLinks());
        for (GUIMenuLinkN* link : links.links())
            link->resolve();
    }
    if (const XMLAttribute* name = menus.getAttribute(L"ACTIVE_MENU")) {
        if (GUIMenuN* menu = findMenu(name->getValue()))
            activateMenu(*menu, 0.0);
        else
            logGUIValueError(menus, L"ACTIVE_MENU names no menu \"" + name->getValue() + L"\"");
    }
    double speed = 0.0;
    if (readGUINumber(menus, L"DEACTIVATE_ACTIVATE_START_SPEED", speed) && m_activeMenu) {
        // The restart goes to the menu itself, so it adds no history entry and emits no
        // menuChanged. The extra reference keeps the menu alive should a link triggered by its
        // activation reset the manager. A negative speed stands for the menu's SPEED.
        GUIMenuN* menu = m_activeMenu;
        menu->addRef();
        menu->deactivate(0.0);
        menu->activate(speed < 0.0 ? menu->getSpeed() : speed);
        menu->release();
    }
}

void GUIMenuManagerN::connectWindows()
{
    std::vector<GUIWindow*> windows;
    GUISystem::getInstance()->getAllWindows(windows);
    for (GUIWindow* window : windows) {
        // Windows of earlier loads are connected already. Without the disconnect, each further
        // load would add a connection and one click would be offered several times.
        window->clicked.disconnect(this);
        window->rightClicked.disconnect(this);
        window->clicked.connect(this, &GUIMenuManagerN::onWindowLeftClick);
        window->rightClicked.connect(this, &GUIMenuManagerN::onWindowRightClick);
    }
}

// [SECTION] Lookups

GUIMenuN* GUIMenuManagerN::findMenu(const std::wstring& name) const
{
    return findByName(m_menus, name);
}

GUIMenuLinkN* GUIMenuManagerN::findLink(const std::wstring& name) const
{
    return findByName(m_links, name);
}

GUIMenuEventN* GUIMenuManagerN::findEvent(const std::wstring& name) const
{
    return findByName(m_events, name);
}

std::vector<GUIMenuN*> GUIMenuManagerN::getMenusByIdMask(const unsigned& mask) const
{
    std::vector<GUIMenuN*> menus;
    // A mask of 0 selects no menu, and a menu whose id is 0 is selected by no mask. For example,
    // id 6 matches mask 2 but not mask 1.
    for (GUIMenuN* menu : m_menus)
        if (menu->getMenuId() & mask)
            menus.push_back(menu);
    return menus;
}

// [SECTION] Active menu and history

bool GUIMenuManagerN::activateMenu(GUIMenuN& menu, const double& factor)
{
    // This is determined before the switch, which overwrites m_activeMenu. Making the same menu
    // active again activates it and emits the signal but adds no history entry.
    const bool changed = m_activeMenu != &menu;
    switchActiveMenu(menu, factor < 0.0 ? menu.getSpeed() : factor, [this, changed, &menu] {
        if (!changed)
            return;
        // With the history A, B, C at position 1, activating D moves the position to 2, cuts the
        // list to A, B and appends D, so C can no longer be reached. From the empty state the
        // position goes from -1 to 0.
        ++m_historyPosition;
        m_history.resize(size_t(m_historyPosition));
        m_history.push_back(&menu);
    });
    return true;
}

bool GUIMenuManagerN::activateMenuByName(const std::wstring& name, const double& factor)
{
    GUIMenuN* menu = findMenu(name);
    return menu ? activateMenu(*menu, factor) : false;
}

GUIMenuN* GUIMenuManagerN::stepHistory(const int& offset, const double& factor)
{
    if (m_history.empty())
        return nullptr;
    // The position moves before the activation, so links triggered by it already see the new
    // position. The step passed to switchActiveMenu is empty, which keeps the entries ahead for
    // stepping forward again.
    m_historyPosition = clampedHistoryIndex(offset);
    GUIMenuN& menu = *m_history[size_t(m_historyPosition)];
    switchActiveMenu(menu, factor < 0.0 ? menu.getSpeed() : factor, [] {});
    // The member is returned instead of the menu stepped to, because the activation or a listener
    // may have switched again or reset the manager; after a reset this is null.
    return m_activeMenu;
}

GUIMenuN* GUIMenuManagerN::getHistoryMenu(const int& offset) const
{
    if (m_history.empty())
        return nullptr;
    return m_history[size_t(clampedHistoryIndex(offset))];
}

int GUIMenuManagerN::clampedHistoryIndex(int offset) const
{
    // The sum is formed in 64 bits so that a large offset cannot overflow. With 4 entries at
    // position 3, offset -10 gives -7 and is held at 0, while offset 1 gives 4 and is held at 3.
    // An empty history would make the upper bound -1, which std::clamp does not allow.
    const long long index = (long long)m_historyPosition + offset;
    return int(std::clamp<long long>(index, 0, (long long)m_history.size() - 1));
}

void GUIMenuManagerN::switchActiveMenu(GUIMenuN& menu, const double& factor, const std::function<void()>& afterActivation)
{
    // The reference the manager held on the previous menu passes to this local and is released
    // after the signal, so listeners get a live pointer. If both menus are the same, the new
    // reference replaces the old one and the count stays balanced.
    GUIMenuN* previous = m_activeMenu;
    menu.addRef(); // the active menu's reference
    menu.addRef(); // held until the signal is out
    m_activeMenu = &menu;
    menu.activate(factor);
    // Listeners of the activation may have reset the manager: the menu is then gone from it.
    if (std::find(m_menus.begin(), m_menus.end(), &menu) != m_menus.end())
        afterActivation();
    menuChanged.emit(menu, previous);
    if (previous)
        previous->release();
    menu.release();
}

// [SECTION] Links and input

void GUIMenuManagerN::getUsableLinks(std::vector<GUIMenuLinkN*>& out) const
{
    std::vector<GUIMenuLinkN*> links;
    if (m_activeMenu) {
        links = m_activeMenu->getLinks();
        if (m_activeMenu->usesOnlyItsLinks()) {
            out.insert(out.end(), links.begin(), links.end());
            return;
        }
    }
    // The active menu is passed over here because its links already stand at the front.
    for (GUIMenuN* menu : m_menus) {
        if (menu == m_activeMenu || !menu->isActive())
            continue;
        const std::vector<GUIMenuLinkN*> own = menu->getLinks();
        links.insert(links.end(), own.begin(), own.end());
    }
    // On equal priority the active menu's links stay ahead. If it has links of 0 and 5 and another
    // menu has one of 5, the order is its 5, the other 5, then its 0.
    std::stable_sort(links.begin(), links.end(), comparePriority);
    out.insert(out.end(), links.begin(), links.end());
}

void GUIMenuManagerN::update(const double& seconds)
{
    // Only usable links are updated, so the pending waits of a link whose menus are all inactive
    // stand still until one of them is active again.
    std::vector<GUIMenuLinkN*> usable;
    getUsableLinks(usable);
    GUIMenuRefs links(usable);
    for (GUIMenuLinkN* link : links.links())
        link->update(seconds);
}

void GUIMenuManagerN::onKey(KeyState& keys, const unsigned char& key)
{
    if (m_keyboardFocus.pressFocused(key, activeMenuWindows()))
        return;
    // A link that answers uses up the key even if its trigger then does nothing, so the focus does
    // not move.
    if (dispatch([&keys, &key](GUIMenuLinkN& link) { return link.onKey(keys, key); }))
        return;
    // The links may have switched the menu: the focus goes over the windows shown now.
    m_keyboardFocus.moveFocus(keys, key, activeMenuWindows());
}

std::vector<GUIWindow*> GUIMenuManagerN::activeMenuWindows() const
{
    if (!m_activeMenu)
        return {};
    return m_activeMenu->getLinkedWindows();
}

void GUIMenuManagerN::onWindowLeftClick(GUIWindow& window)
{
    // A triggered link may drop the window that was clicked; the reference keeps it alive until
    // the dispatch is done.
    window.addRef();
    dispatch([&window](GUIMenuLinkN& link) { return link.onWindowLeftClick(window); });
    window.release();
}

void GUIMenuManagerN::onWindowRightClick(GUIWindow& window)
{
    window.addRef();
    dispatch([&window](GUIMenuLinkN& link) { return link.onWindowRightClick(window); });
    window.release();
}

bool GUIMenuManagerN::dispatch(const std::function<bool(GUIMenuLinkN&)>& ask)
{
    // Asking is finished before the first trigger because an action can switch menus, which would
    // change the conditions for the links still to be asked. The held snapshot also covers the
    // plain pointers in `answered`. If the second of three answering links breaks, the third is
    // not triggered, and the result is still true.
    std::vector<GUIMenuLinkN*> usable;
    getUsableLinks(usable);
    GUIMenuRefs links(usable);
    std::vector<GUIMenuLinkN*> answered;
    for (GUIMenuLinkN* link : links.links())
        if (ask(*link))
            answered.push_back(link);
    for (GUIMenuLinkN* link : answered)
        if (link->trigger())
            break;
    return !answered.empty();
}

} // namespace Lanthorn
