// The GUI system: loading GUI files, the TYPE factory, lookups, mouse routing, the frame (see
// GUISystem.h).

#include "engine/gui/GUISystem.h"

#include "engine/core/Logger.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/devices/D3DInterface.h"
#include "engine/graphics/BaseSprite.h"
#include "engine/graphics/FontManager.h"
#include "engine/graphics/SpritePair.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureAnimationLibrary.h"
#include "engine/graphics/TextureList.h"
#include "engine/graphics/TextureManager.h"
#include "engine/gui/GUIButton.h"
#include "engine/gui/GUICheckbox.h"
#include "engine/gui/GUICheckboxButton.h"
#include "engine/gui/GUIFrame.h"
#include "engine/gui/GUILabel.h"
#include "engine/gui/GUIProgressBar.h"
#include "engine/gui/GUIScrollPanel.h"
#include "engine/gui/GUISlider.h"
#include "engine/gui/GUITooltip.h"
#include "engine/gui/GUIValues.h"
#include "engine/gui/GUIWindow.h"
#include "engine/gui/GUIWindowRefs.h"

#include <algorithm>
#include <initializer_list>

namespace Lanthorn {

namespace {

// The TYPE values that make a plain window; the factory builds the widget kinds by name.
const std::initializer_list<const wchar_t*> WINDOW_TYPES = {L"", L"WINDOW"};

// The elements a GUI file's root may hold.
const std::initializer_list<const wchar_t*> ROOT_ELEMENTS = {L"TEXTURE_2DFILES", L"ANIMATION", L"TEXTURES",
                                                             L"VORLAGEN", L"WINDOW"};

bool isListed(std::initializer_list<const wchar_t*> names, const std::wstring& name)
{
    // An exact comparison in which upper and lower case differ.
    for (const wchar_t* listed : names)
        if (name == listed)
            return true;
    return false;
}

bool compareWindowLayer(const GUIWindow* a, const GUIWindow* b)
{
    // Strictly less, so windows of equal layer compare as equivalent and the stable sort leaves
    // their order alone.
    return a->getDrawOptions().layer < b->getDrawOptions().layer;
}

D3DXVECTOR2 cursorOf(const MouseState& state)
{
    return D3DXVECTOR2(state.absoluteX, state.absoluteY);
}

D3DXVECTOR2 cornerOf(const GUIWindow& window)
{
    const RectF& rect = window.getAbsoluteRect();
    return D3DXVECTOR2(rect.left, rect.top);
}

// The window a drag of `window` moves: it, or the ancestor MOVE_PARENT hands the move to.
GUIWindow& movedWindow(GUIWindow& window)
{
    GUIWindow* moved = &window;
    // Climbs as long as the current window hands its move on, and stops at a window without a
    // parent.
    while (moved->getOptions().moveParent && moved->getParent())
        moved = moved->getParent();
    return *moved;
}

// The window as a tooltip window, or null.
GUITooltip* asTooltipWindow(GUIWindow* window)
{
    // Also serves as the test by which rebuildTooltipWindows picks its windows; the loops over
    // that list can therefore use the result without a null check.
    return dynamic_cast<GUITooltip*>(window);
}

// Loads the texture list named by the element's attribute `key`; logs an element without it.
void loadTextureListOf(XMLNode& element, const wchar_t* key)
{
    const XMLAttribute* file = element.getAttribute(key);
    if (!file) {
        logGUIValueError(element, std::wstring(L"names no texture list (") + key + L"); skipped");
        return;
    }
    // No size limits: a minimum of 0 and no maximum.
    const TextureSizeLimits limits;
    loadTextureListFile(*D3DInterface::getInstance()->getTextureManager(), file->getValue(), limits);
}

} // namespace

// [SECTION] GUIWindowFilter

GUIWindowFilter::GUIWindowFilter(const std::wstring& includeText, const std::wstring& excludeText)
    : include{includeText}
{
    // Every name contains the empty text, so storing an empty exclusion would reject all windows.
    // An empty inclusion can stay, since it matches every name.
    if (!excludeText.empty())
        exclude.push_back(excludeText);
}

bool GUIWindowFilter::matches(const std::wstring& name) const
{
    // A name must contain all the included texts and none of the excluded ones. Including "BTN"
    // and excluding "OLD" accepts "BTN_OK" and rejects "BTN_OLD".
    for (const std::wstring& text : include)
        if (name.find(text) == std::wstring::npos)
            return false;
    for (const std::wstring& text : exclude)
        if (name.find(text) != std::wstring::npos)
            return false;
    return true;
}

// [SECTION] Life

GUISystem* GUISystem::getInstance()
{
    // The font manager (with the font faces and the device interface it builds first) comes
    // before the system, so that it outlives the labels the system releases at exit.
    FontManager::getInstance();
    // Built on the first call; function statics are destroyed in the reverse order of their
    // construction.
    static GUISystem system;
    return &system;
}

GUISystem::GUISystem()
{
    // Built first, the device interface outlives the system and the windows it releases.
    D3DInterface* device = D3DInterface::getInstance();
    // After a device reset the screen may have another size, so the rectangles are computed again
    // from the top-level windows down.
    device->deviceReset.connect(this, &GUISystem::updateAllRects);
}

GUISystem::~GUISystem()
{
    reset();
}

void GUISystem::reset()
{
    // The records give up their references before the windows are released. replaceRecord emits
    // nothing by itself, so a reset does not raise the marked or focus signals.
    replaceRecord(m_marked, nullptr);
    replaceRecord(m_focus, nullptr);
    replaceRecord(m_pressed, nullptr);
    // A tooltip window holds its target, which may be itself or an ancestor: let go first.
    tellTooltipsTarget(nullptr);
    releaseAll(m_tooltipWindows);
    releaseAll(m_windows);
    releaseAll(m_templates);
    m_grabOffset = m_dragPosition = m_cursor = D3DXVECTOR2(0.0f, 0.0f);
    // This pointer holds no reference and is only compared in update; clearing it keeps a later
    // window at the same address from being taken for the old one.
    m_restingHit = nullptr;
    m_sprite = nullptr;
    m_qualityStencil = true;
    setRedrawArea(nullptr);
}

// [SECTION] Loading

bool GUISystem::loadFile(const std::wstring& path)
{
    XMLNode root;
    bool recovered = false;
    // An unreadable file changes nothing in the system, while a damaged one still goes on to load
    // with whatever could be recovered.
    if (!readXML(root, path, 0, recovered)) {
        logDataError(path, 0, L"GUI file cannot be read (" + describeReadFailure(path) + L"); nothing loaded from it");
        return false;
    }
    if (recovered)
        logDataError(path, 0, L"the GUI file is damaged; what could be read is loaded");
    load(root, path);
    return true;
}

void GUISystem::load(XMLNode& root, const std::wstring& file)
{
    GUIReadScope scope(file);
    // Unknown elements are only reported; the loading below goes on without them.
    for (XMLNode* child : root.children())
        if (!isListed(ROOT_ELEMENTS, child->getName()))
            logGUIValueError(*child, L"is no element of a GUI file; ignored");
    // The order matters: textures and animations first, then templates, then the windows, whose
    // constructors may apply a template by name. Nothing is cleared here, so the windows and
    // templates of several files add up.
    loadTextureLists(root);
    loadAnimations(root);
    loadTemplates(root);
    loadTopLevelWindows(root);
    // Read into a copy and stored only on success, so a file without the flag leaves the earlier
    // setting as it was.
    bool qualityStencil = m_qualityStencil;
    if (readGUIFlag(root, L"USE_QUALITY_STENCIL", qualityStencil))
        m_qualityStencil = qualityStencil;
    // Needs the new windows in the list already, as it searches the trees of all top-level
    // windows.
    rebuildTooltipWindows();
    sortTopLevelWindows();
}

void GUISystem::loadTextureLists(XMLNode& root)
{
    if (XMLNode* files = root.getChild(L"TEXTURE_2DFILES"))
        for (XMLNode* child : files->children())
            if (child->getName() == L"TEXTURE_2D_FILE")
                loadTextureListOf(*child, L"FILENAME");
}

void GUISystem::loadAnimations(XMLNode& root)
{
    // Two passes over the same children: all ANIMATION elements are handled before the first
    // TEXTURES element, whatever their order in the file.
    for (XMLNode* child : root.children()) {
        if (child->getName() != L"ANIMATION")
            continue;
        if (const XMLAttribute* file = child->getAttribute(L"FILE"))
            TextureAnimationLibrary::getInstance()->loadFile(file->getValue());
        else
            logGUIValueError(*child, L"names no animation file (FILE); skipped");
    }
    for (XMLNode* child : root.children())
        if (child->getName() == L"TEXTURES")
            loadTextureListOf(*child, L"FILE");
}

void GUISystem::loadTemplates(XMLNode& root)
{
    XMLNode* templates = root.getChild(L"VORLAGEN");
    if (!templates)
        return;
    for (XMLNode* child : templates->children()) {
        if (child->getName() != L"WINDOW")
            continue;
        // findTemplate sees a template only once it is in the list, so while one is being built it
        // finds just those loaded before it.
        if (GUIWindow* window = createWindow(*child)) {
            window->finishLoading();
            // No addRef: the reference from creation passes to the list, and reset gives it back.
            m_templates.push_back(window);
        }
    }
}

void GUISystem::loadTopLevelWindows(XMLNode& root)
{
    for (XMLNode* child : root.children()) {
        if (child->getName() != L"WINDOW")
            continue;
        if (GUIWindow* window = createWindow(*child)) {
            // Unlike a template, the window is listed before it finishes loading, so findWindow
            // already reaches it during that step.
            m_windows.push_back(window);
            // Keeps the window alive through both calls, even if finishing its load takes it out
            // of the list.
            GUIWindowRefs hold(window);
            window->finishLoading();
            window->updateRect();
        }
    }
}

GUIWindow* GUISystem::createWindow(XMLNode& node)
{
    const XMLAttribute* type = node.getAttribute(L"TYPE");
    // A missing TYPE counts as an empty one, which is listed as a plain window and logs nothing.
    const std::wstring kind = type ? type->getValue() : std::wstring();
    if (kind == L"LABEL")
        return new GUILabel(node);
    if (kind == L"BUTTON")
        return new GUIButton(node);
    if (kind == L"TOOLTIP")
        return new GUITooltip(node);
    if (kind == L"FRAME")
        return new GUIFrame(node);
    if (kind == L"PROGRESSBAR")
        return new GUIProgressBar(node);
    if (kind == L"CHECKBOX_BUTTON")
        return new GUICheckboxButton(node);
    if (kind == L"CHECKBOX")
        return new GUICheckbox(node);
    if (kind == L"SLIDER")
        return new GUISlider(node);
    if (kind == L"SCROLL_PANEL")
        return new GUIScrollPanel(node);
    // An unknown TYPE is reported but still yields a window, so the rest of its node is not lost.
    if (!isListed(WINDOW_TYPES, kind))
        logGUIValueError(node, L"TYPE \"" + kind + L"\" is no window kind; a plain window is made");
    return new GUIWindow(node);
}

void GUISystem::rebuildTooltipWindows()
{
    // Built anew from the window trees after each load. Templates are not searched, so a tooltip
    // window inside a template gets no mouse news.
    releaseAll(m_tooltipWindows);
    std::vector<GUIWindow*> all;
    getAllWindows(all);
    for (GUIWindow* window : all) {
        if (asTooltipWindow(window)) {
            // The list holds its own reference, which releaseAll gives back on the next rebuild or
            // reset.
            window->addRef();
            m_tooltipWindows.push_back(window);
        }
    }
}

void GUISystem::tellTooltipsMouseMoved(MouseState& state)
{
    // Works on a held copy of the list, so a handler that changes the list or releases a tooltip
    // window does not disturb the loop.
    GUIWindowRefs tooltips(m_tooltipWindows);
    for (GUIWindow* window : tooltips.windows())
        asTooltipWindow(window)->onMouseMoved(state);
}

void GUISystem::tellTooltipsTarget(GUIWindow* window)
{
    // Null is a valid target here: reset passes it to make the tooltips let go of their window.
    GUIWindowRefs tooltips(m_tooltipWindows);
    for (GUIWindow* tooltip : tooltips.windows())
        asTooltipWindow(tooltip)->setTargetWindow(window);
}

// [SECTION] Lookups

GUIWindow* GUISystem::findWindow(const std::wstring& name) const
{
    // Searches tree by tree from the back of the drawing order; with duplicate names the first
    // tree that has a match wins.
    for (GUIWindow* window : m_windows)
        if (GUIWindow* found = window->findWindow(name))
            return found;
    return nullptr;
}

GUIWindow* GUISystem::findTemplate(const std::wstring& name) const
{
    // Templates have a list of their own, so findWindow does not return them and this lookup does
    // not return a live window.
    for (GUIWindow* window : m_templates)
        if (GUIWindow* found = window->findWindow(name))
            return found;
    return nullptr;
}

void GUISystem::findWindows(std::vector<GUIWindow*>& out, const GUIWindowFilter& filter) const
{
    // Matches are appended, so what the caller already has in out is kept.
    std::vector<GUIWindow*> all;
    getAllWindows(all);
    for (GUIWindow* window : all)
        if (filter.matches(window->getName()))
            out.push_back(window);
}

void GUISystem::getAllWindows(std::vector<GUIWindow*>& out) const
{
    // Each top-level window comes before its descendants. The pointers carry no references of
    // their own.
    for (GUIWindow* window : m_windows) {
        out.push_back(window);
        window->getAllDescendants(out);
    }
}

void GUISystem::getTopLevelWindows(std::vector<GUIWindow*>& out) const
{
    out.insert(out.end(), m_windows.begin(), m_windows.end());
}

// [SECTION] Order

bool GUISystem::takeOutTopLevel(GUIWindow& window)
{
    // A child window is not in this list, so the result is false and the callers leave the list's
    // members as they are. On success the list's reference is not released, so the caller must put
    // the window back.
    auto it = std::find(m_windows.begin(), m_windows.end(), &window);
    if (it == m_windows.end())
        return false;
    m_windows.erase(it);
    return true;
}

void GUISystem::bringWindowToFront(GUIWindow& window)
{
    // The sort afterwards limits the move to the window's own layer. With A and B on layer 0 and C
    // on layer 5, bringing A to the front gives B, C, A and after sorting B, A, C.
    if (takeOutTopLevel(window))
        m_windows.push_back(&window);
    sortTopLevelWindows();
}

void GUISystem::sendWindowToBack(GUIWindow& window)
{
    // The mirror case: the window becomes the rearmost of its layer but stays in front of lower
    // layers.
    if (takeOutTopLevel(window))
        m_windows.insert(m_windows.begin(), &window);
    sortTopLevelWindows();
}

void GUISystem::sortTopLevelWindows()
{
    // It has to be a stable sort, or windows sharing a layer could change places whenever it runs.
    std::stable_sort(m_windows.begin(), m_windows.end(), compareWindowLayer);
}

// [SECTION] Records

bool GUISystem::replaceRecord(GUIWindow*& record, GUIWindow* window)
{
    // The new window gets its reference before the old one loses its own, so setting the same
    // window again cannot drop it to zero in between. The record is switched before the release,
    // so code run by that release no longer finds the old window there.
    GUIWindow* old = record;
    if (window)
        window->addRef();
    record = window;
    if (old)
        old->release();
    return old != window;
}

void GUISystem::setMarkedWindow(GUIWindow* window)
{
    // A listener may change the record again and so drop its reference; this one keeps the window
    // valid until the tooltips are told.
    GUIWindowRefs hold(window);
    // The signal comes only on a change, whereas the tooltips are told the target on every call.
    if (replaceRecord(m_marked, window))
        markedWindowChanged.emit(window);
    tellTooltipsTarget(window);
}

void GUISystem::setFocusWindow(GUIWindow* window)
{
    GUIWindowRefs hold(window);
    if (replaceRecord(m_focus, window))
        focusWindowChanged.emit(window);
}

void GUISystem::setPressedWindow(GUIWindow* window, MouseState& state)
{
    replaceRecord(m_pressed, window);
    if (!window)
        return;
    // The distance from the cursor to the corner of the window that will really move, which may be
    // an ancestor. A corner at (100, 50) and a cursor at (110, 60) give (-10, -10), which
    // dragPressedWindow adds to each new cursor position.
    m_grabOffset = cornerOf(movedWindow(*window)) - cursorOf(state);
    // The starting point for noticing movement: until the cursor leaves it, the window is not
    // moved.
    m_dragPosition = cursorOf(state);
}

// [SECTION] Mouse

GUIWindow* GUISystem::hitTest(const D3DXVECTOR2& point, const int& mode) const
{
    RectF clip;
    getScreenRect(clip);
    const std::vector<GUIWindow*> windows = m_windows;
    // Drawing goes from first to last, so the last window lies on top and is asked first. The
    // result carries no reference; callers that go on to call handlers hold it themselves.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        if (GUIWindow* hit = (*it)->hitTest(point, clip, mode))
            return hit;
    return nullptr;
}

void GUISystem::onMouseButtonDown(MouseState& state, const LanthornMouseButton& button)
{
    GUIWindow* hit = hitTest(cursorOf(state), HIT_TEST_PRESS);
    GUIWindowRefs holdHit(hit);
    // Cleared before any of the returns below, so a refused press does not leave an earlier window
    // pressed.
    replaceRecord(m_pressed, nullptr);
    if (!hit)
        return;
    // The window that has the mark or the focus may refuse to give it up, and then the whole press
    // is dropped.
    GUIWindowRefs holdMarked(m_marked);
    if (m_marked && !m_marked->canLoseMark())
        return;
    GUIWindowRefs holdFocus(m_focus);
    if (m_focus && !m_focus->canLoseFocus())
        return;
    if (!hit->canBeMarked())
        return;
    // Marking comes before the enabled check, so a disabled window can be marked but gets no
    // button event and is not recorded as pressed.
    hit->setMarked(true, nullptr);
    if (!hit->isEnabled())
        return;
    hit->bringToFront();
    if (button == MOUSE_LEFT)
        hit->onLeftButtonDown(state);
    else if (button == MOUSE_RIGHT)
        hit->onRightButtonDown(state);
    // Recorded after the handler, so the grab offset is measured from where the window is once the
    // handler has run.
    setPressedWindow(hit, state);
}

void GUISystem::onMouseButtonUp(MouseState& state, const LanthornMouseButton& button)
{
    GUIWindow* hit = hitTest(cursorOf(state), HIT_TEST_PRESS);
    // The release counts only over the window that took the press: pressing a button and letting
    // go elsewhere sends it no button-up.
    if (hit && hit == m_pressed) {
        GUIWindowRefs hold(hit);
        if (button == MOUSE_LEFT)
            hit->onLeftButtonUp(state);
        else if (button == MOUSE_RIGHT)
            hit->onRightButtonUp(state);
    }
    // Releasing either button ends the press, wherever the cursor is.
    replaceRecord(m_pressed, nullptr);
}

void GUISystem::onMouseAxis(MouseState& state, const LanthornAchse& axis)
{
    m_cursor = cursorOf(state);
    tellTooltipsMouseMoved(state);
    // The marked window gets the movement first, before a drag or a new mark can change what is
    // marked.
    if (GUIWindow* marked = m_marked) {
        GUIWindowRefs hold(marked);
        marked->onMouseAxis(state, axis);
    }
    // During a left-button drag the mark is left alone, so sweeping across other windows does not
    // mark them. A window pressed with the right button is not dragged.
    if (state.isButtonDown(MOUSE_LEFT) && m_pressed) {
        dragPressedWindow(state);
        return;
    }
    markWindowAt(m_cursor);
}

void GUISystem::dragPressedWindow(MouseState& state)
{
    GUIWindow* pressed = m_pressed;
    GUIWindowRefs hold(pressed);
    const D3DXVECTOR2 cursor = cursorOf(state);
    // Axis events without a change of cursor position are dropped here, as are windows not set to
    // be moved by the mouse.
    if (!pressed->getOptions().mouseMove || cursor == m_dragPosition)
        return;
    // moveTo takes a place relative to the parent's corner, or to the screen origin without one.
    // With a grab offset of (-10, -10), a cursor at (130, 90) and a parent at (100, 50) the window
    // goes to (20, 30).
    D3DXVECTOR2 origin(0.0f, 0.0f);
    if (GUIWindow* parent = pressed->findMoveParent())
        origin = cornerOf(*parent);
    m_dragPosition = cursor;
    pressed->moveTo(m_grabOffset + cursor - origin);
}

void GUISystem::markWindowAt(const D3DXVECTOR2& point)
{
    GUIWindow* hit = hitTest(point, HIT_TEST_HOVER);
    // Both windows are held because changing the mark can run code that releases either of them.
    GUIWindowRefs holdHit(hit);
    GUIWindow* marked = m_marked;
    GUIWindowRefs holdMarked(marked);
    // Over a window the mark goes there, over empty space it is taken away; in both cases the
    // present holder can refuse.
    if (hit) {
        if (!marked || marked->canLoseMark())
            hit->setMarked(true, nullptr);
    } else if (marked && marked->canLoseMark()) {
        marked->setMarked(false, nullptr);
    }
}

// [SECTION] Frame

void GUISystem::update(const double& seconds)
{
    {
        // The block ends the references before the hit test, so windows released during the update
        // are really gone by then.
        GUIWindowRefs windows(m_windows);
        for (GUIWindow* window : windows.windows())
            window->updateTree(seconds);
    }
    // The window under the resting cursor is marked when it changes (a window arrived under
    // it), not every frame, so that a mark the keyboard gave stays until the mouse moves.
    if (m_pressed)
        return;
    GUIWindow* under = hitTest(m_cursor, HIT_TEST_HOVER);
    if (under == m_restingHit)
        return;
    m_restingHit = under;
    markWindowAt(m_cursor);
}

void GUISystem::draw()
{
    BaseSprite* sprite = getGUISprite();
    if (!sprite)
        return;
    const bool batch = sprite->Begin(SPRITE_ALPHABLEND, nullptr);
    {
        GUIWindowRefs windows(m_windows);
        // First to last, so later windows cover earlier ones, the reverse of the order in hitTest.
        for (GUIWindow* window : windows.windows())
            window->drawAsRoot(false);
    }
    // End is called only if Begin reported success, so that the two stay paired.
    if (batch)
        sprite->End();
}

BaseSprite* GUISystem::getGUISprite() const
{
    // A sprite set on the system takes precedence over the device's shared sprite pair.
    if (m_sprite)
        return m_sprite;
    return D3DInterface::getInstance()->getSpritePair();
}

void GUISystem::recordPicture(PictureRecord& record) const
{
    ++m_recordGeneration;
    for (const GUIWindow* window : m_windows)
        window->recordPicture(record);
}

void GUISystem::setRedrawArea(const RectF* area)
{
    // The flag tells "no area" apart from an empty rectangle. The area is copied, so the caller's
    // rectangle need not outlive the call.
    m_hasRedrawArea = area != nullptr;
    m_redrawArea = area ? *area : RectF();
}

void GUISystem::updateAllRects()
{
    // Held like the lists above, since updating a rectangle can emit signals to code that changes
    // the window list.
    GUIWindowRefs windows(m_windows);
    for (GUIWindow* window : windows.windows())
        window->updateRect();
}

void GUISystem::getScreenRect(RectF& out) const
{
    // The device fills an integer RECT; the conversion gives the float rectangle that hitTest uses
    // as its outermost clip.
    RECT screen{};
    D3DInterface::getInstance()->getScreenRect(screen);
    out = RectF(screen);
}

} // namespace Lanthorn
