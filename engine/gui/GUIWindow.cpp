// A GUI window: construction, copying, the tree and its order, placement and the per-frame
// update (see GUIWindow.h). Input is in GUIWindowInput.cpp, templates in
// GUIWindowTemplates.cpp, drawing in GUIWindowDrawing.cpp.

#include "engine/gui/GUIWindow.h"

#include "engine/core/XMLNode.h"
#include "engine/devices/D3DInterface.h"
#include "engine/devices/RenderStates.h"
#include "engine/graphics/Texture2DAnimation.h"
#include "engine/gui/GUILayoutManager.h"
#include "engine/gui/GUISystem.h"
#include "engine/gui/GUITooltipParam.h"
#include "engine/gui/GUIValues.h"
#include "engine/gui/GUIWindowDrawer.h"
#include "engine/gui/GUIWindowMover.h"
#include "engine/gui/GUIWindowRefs.h"

#include <algorithm>
#include <limits>

namespace Lanthorn {

namespace {

// Lower layers come first, so the end of a child list is its front.
bool compareLayer(const GUIWindow* a, const GUIWindow* b)
{
    return a->getDrawOptions().layer < b->getDrawOptions().layer;
}

// The limit of one side: rel x the reference side + off.
float sizeLimit(float rel, float off, float referenceSide)
{
    return rel * referenceSide + off;
}

// Grows or shrinks [low, high] equally on both sides to lie within [minimum, maximum].
void clampSide(float& low, float& high, float minimum, float maximum)
{
    // A side of 40 with a minimum of 100 gives the difference 60: each end moves out by 30 and the
    // middle stays. The minimum is tested first, so it wins for a side below it even when the
    // maximum is smaller still.
    const float side = high - low;
    float difference = 0.0f;
    if (side < minimum)
        difference = minimum - side;
    else if (side > maximum)
        difference = maximum - side;
    low -= difference / 2.0f;
    high += difference / 2.0f;
}

} // namespace

// [SECTION] Construction

GUIWindow::GUIWindow(const std::wstring& name) : NamedObject(name), m_goals(m_state)
{
    initDefaults();
}

void GUIWindow::initDefaults()
{
    // A relative limit of 1 ties the largest size to the parent's; updateRect takes a negative one
    // as no limit.
    m_maxSize.X_REL = 1.0f;
    m_maxSize.Y_REL = 1.0f;
    m_device = D3DInterface::getInstance();
    // The user id starts as the name, and a USER_ID key replaces it later.
    m_userId = getName();
    m_drawer = std::make_unique<GUIWindowDrawer>();
    connectGoalHandlers();
}

GUIWindow::GUIWindow(XMLNode& node) : NamedObject(node), m_goals(m_state)
{
    initDefaults();
    if (node.getAttribute(L"IS_VORLAGE_FOR"))
        m_offeredTemplateFlags = parseTemplateFlags(readGUIWords(node, L"IS_VORLAGE_FOR"), 0, unsigned(-1));
    // The template goes first, so that the node's own user id, drawer and parameters, read below,
    // overwrite what it brought. VORLAGE_POST is only remembered here; finishLoading applies it.
    if (const XMLAttribute* pre = node.getAttribute(L"VORLAGE_PRE")) {
        m_templatePre = parseTemplateRef(pre->getValue());
        if (GUIWindow* source = GUISystem::getInstance()->findTemplate(m_templatePre.name))
            applyTemplate(*source, m_templatePre.flags);
        else
            logGUIValueError(node, L"VORLAGE_PRE names no known template \"" + m_templatePre.name + L"\"; skipped");
    }
    if (const XMLAttribute* post = node.getAttribute(L"VORLAGE_POST"))
        m_templatePost = parseTemplateRef(post->getValue());
    if (const XMLAttribute* userId = node.getAttribute(L"USER_ID"))
        m_userId = userId->getValue();
    if (XMLNode* drawer = node.getChild(L"DRAWER"))
        m_drawer.reset(GUIWindowDrawer::create(*drawer));
    if (XMLNode* params = node.getChild(L"WINDOW_PARAMS"))
        readWindowParams(*params);
    readChildWindows(node);
}

void GUIWindow::readWindowParams(XMLNode& params)
{
    // The limits are read before a goal is applied, because the updateRect that follows an applied
    // goal clamps with them.
    if (XMLNode* minSize = params.getChild(L"MIN_SIZE"))
        m_minSize = GUIRect::loadParams(*minSize);
    if (XMLNode* maxSize = params.getChild(L"MAX_SIZE"))
        m_maxSize = GUIRect::loadParams(*maxSize);
    // The window's own keys, together with its present rectangle, look and options, form a goal.
    // It becomes start goal, current goal and applied state at once, so the three agree before the
    // named goals are read.
    const GUIAnimationsGoal own(params, &m_state.rect, &m_state.drawOptions, &m_state.options);
    m_goals.setStartGoal(own);
    m_goals.getCurrentGoal() = own;
    m_goals.applyGoal(own);
    for (XMLNode* child : params.children()) {
        const std::wstring& kind = child->getName();
        if (kind == L"ANIMATION_GOAL") {
            const GUIAnimationsGoal goal(*child, nullptr, nullptr, nullptr);
            m_goals.addGoal(goal);
            // A child goal named DEFAULT takes over the start role from the window's own keys.
            // Children are read in order, so the last DEFAULT wins.
            if (goal.getName() == L"DEFAULT") {
                m_goals.setStartGoal(goal);
                m_goals.getCurrentGoal() = goal;
                m_goals.applyGoal(goal);
            }
        } else if (kind == L"TOOLTIP") {
            // The list keeps the creation reference, which the destructor releases. The owner is a
            // plain pointer that the destructor clears.
            GUITooltipParam* param = new GUITooltipParam(*child);
            param->setOwner(this);
            m_tooltipParams.push_back(param);
        } else if (kind == L"GUI_MOVER") {
            m_movers.emplace_back(GUIWindowMover::create(*child));
        }
    }
    // Handled after the loop, since the named goal may be one of the children just read.
    if (const XMLAttribute* goal = params.getAttribute(L"ANIMATION_GOAL")) {
        if (!m_goals.hasGoal(goal->getValue()))
            logGUIValueError(params, L"ANIMATION_GOAL names no goal \"" + goal->getValue() +
                                         L"\" of the window; the start goal is taken");
        setGoal(goal->getValue());
    }
}

void GUIWindow::readChildWindows(XMLNode& node)
{
    for (XMLNode* child : node.children()) {
        if (child->getName() != L"WINDOW")
            continue;
        GUIWindow* window = GUISystem::createWindow(*child);
        if (!window) {
            logGUIValueError(*child, L"the window could not be created; skipped");
            continue;
        }
        GUIWindowRefs hold(window);
        // On success the window takes over the creation reference. On refusal it is still held
        // here and has to be given up.
        if (!addChild(window, true, true)) {
            logGUIValueError(*child, L"the window " + getName() + L" takes no such child; skipped");
            window->release();
        }
    }
}

// Copies state, limits, goals, tooltips, movers and drawer, but not the children, the parent or
// the listeners. The goal blend is bound to this window's own m_state, not to the source's.
GUIWindow::GUIWindow(const GUIWindow& other)
    : NamedObject(other), m_state(other.m_state), m_minSize(other.m_minSize), m_maxSize(other.m_maxSize),
      m_goals(m_state), m_device(other.m_device), m_templatePre(other.m_templatePre),
      m_templatePost(other.m_templatePost), m_offeredTemplateFlags(other.m_offeredTemplateFlags),
      m_userId(other.m_userId)
{
    // The blend is taken over piece by piece because it works on a different state object. With
    // keys, position, speed and running flag copied, a copy made in the middle of a fade carries
    // on from there.
    const GUIGoalBlend& source = other.m_goals;
    m_goals.getGoals() = source.getGoals();
    m_goals.setStartGoal(source.getStartGoal());
    m_goals.getCurrentGoal() = source.getCurrentGoal();
    MultiInterpolationUser& blend = m_goals.getBlend();
    const MultiInterpolationUser& sourceBlend = source.getBlend();
    blend.setKeys(sourceBlend.getKeys());
    blend.position = sourceBlend.position;
    blend.running = sourceBlend.running;
    blend.speed = sourceBlend.speed;
    // Connected anew, so that the copy's goals report to the copy and not to the source.
    connectGoalHandlers();
    for (GUITooltipParam* param : other.m_tooltipParams) {
        GUITooltipParam* copy = new GUITooltipParam(*param);
        // The copied parameter still names the source window as its owner, so it is set again.
        copy->setOwner(this);
        m_tooltipParams.push_back(copy);
    }
    for (const auto& mover : other.m_movers)
        m_movers.emplace_back(mover->clone());
    // A source without a drawer gives the copy a plain one.
    m_drawer.reset(other.m_drawer ? other.m_drawer->clone() : new GUIWindowDrawer());
}

GUIWindow::~GUIWindow()
{
    // Children leave one by one through removeChild, so that listeners to childRemoving and
    // childRemoved hear of it. Taking them from the back keeps the rest in order.
    while (!m_children.empty()) {
        const size_t before = m_children.size();
        removeChild(m_children.back());
        if (m_children.size() >= before) // a listener put it back: let it go without signals
            break;
    }
    // Lets go of whatever a listener put back; the list is empty afterwards.
    removeAllChildren();
    for (GUITooltipParam* param : m_tooltipParams) {
        // A parameter taken in by shareTooltipParams may belong to another window, whose ownership
        // must survive. Its own parameters may outlive this window through other references, so
        // they must not keep pointing here.
        if (param->getOwner() == this)
            param->clearOwner();
        param->release();
    }
    m_tooltipParams.clear();
}

GUIWindow* GUIWindow::clone() const
{
    return new GUIWindow(*this);
}

void GUIWindow::setUserId(const std::wstring& id)
{
    m_userId = id;
}

// [SECTION] Goal handlers

void GUIWindow::connectGoalHandlers()
{
    // Signals of the goal blend become signals of the window, with the window as argument where
    // listeners need it, or lead to a new rectangle.
    m_goals.goalStarted.connect(this, &GUIWindow::onGoalStarted);
    m_goals.goalReached.connect(this, &GUIWindow::onGoalReached);
    m_goals.layerChanged.connect(this, &GUIWindow::onLayerChanged);
    m_goals.goalApplied.connect(this, &GUIWindow::onGoalApplied);
}

void GUIWindow::onGoalStarted(GUIAnimationsGoal& goal)
{
    // A listener may drop the last other reference to the window; the hold keeps it alive until
    // the signal has returned.
    GUIWindowRefs hold(this);
    // A hidden window at rest is skipped by updateTree, so without waking it the goal would not
    // advance.
    wakeFromRest();
    goalStarted.emit(*this, goal);
}

void GUIWindow::onGoalReached(GUIAnimationsGoal& goal)
{
    GUIWindowRefs hold(this);
    goalReached.emit(*this, goal);
}

void GUIWindow::onLayerChanged()
{
    GUIWindowRefs hold(this);
    layerChanged.emit();
}

void GUIWindow::onGoalApplied()
{
    updateRect();
}

void GUIWindow::blendToGoal(const std::wstring& name, const double& factor, const bool& force)
{
    // The blend is a member of this window, so the window must outlive the call even if a listener
    // lets go of it.
    GUIWindowRefs hold(this);
    m_goals.blendToGoal(name, factor, force);
}

void GUIWindow::setGoal(const std::wstring& name)
{
    GUIWindowRefs hold(this);
    m_goals.setGoal(name);
}

const GUIAnimationsGoal& GUIWindow::findGoal(const std::wstring& name) const
{
    return m_goals.findGoal(name);
}

void GUIWindow::applyGoal(const GUIAnimationsGoal& goal)
{
    GUIWindowRefs hold(this);
    m_goals.applyGoal(goal);
}

// [SECTION] Tree

bool GUIWindow::addChild(GUIWindow* child, const bool& adopt, const bool& append)
{
    // Null counts as success, and nothing is signalled.
    if (!child)
        return true;
    GUIWindowRefs hold({this, child});
    wakeFromRest();
    childAdding.emit(*child);
    // Searched after childAdding, so that a child a listener has just added is noticed. A refusal
    // leaves the reference count alone: an adopting caller keeps its reference.
    if (std::find(m_children.begin(), m_children.end(), child) != m_children.end()) {
        childAdded.emit(*child, false);
        return false;
    }
    // The list owns one reference per entry: the caller's when adopting, otherwise a new one.
    if (!adopt)
        child->addRef();
    if (append)
        m_children.push_back(child);
    else
        m_children.insert(m_children.begin(), child);
    child->layerChanged.connect(this, &GUIWindow::sortChildren);
    // The layer outranks `append`, which only decides the place among equals. With layers 0, 0, 5
    // a new child of layer 0 becomes third when appended and first otherwise.
    sortChildren();
    // The old parent lets go only after this list has its reference, so the child survives the
    // move. m_parent must still name the old parent here: if it were already this window, the old
    // parent's removeChild would take the child out of this list again.
    if (child->m_parent && child->m_parent != this)
        child->m_parent->removeChild(child);
    child->m_parent = this;
    // The child is placed against its new parent first; the second call then runs the layout and
    // walks the children again.
    child->updateRect();
    updateRect();
    childAdded.emit(*child, true);
    return true;
}

bool GUIWindow::takeOutChild(GUIWindow& child)
{
    // Takes out one entry without releasing it or touching its parent. The entry's reference
    // passes to the caller, who must put the child back or release it.
    auto it = std::find(m_children.begin(), m_children.end(), &child);
    if (it == m_children.end())
        return false;
    m_children.erase(it);
    return true;
}

bool GUIWindow::removeChild(GUIWindow* child)
{
    if (!child)
        return false;
    // The list may hold the last reference, yet the child is still needed below for disconnecting
    // and for childRemoved.
    GUIWindowRefs hold(child);
    childRemoving.emit(*child);
    bool found = false;
    // Loops in case the child stands in the list more than once; each entry has its own reference
    // to release.
    while (takeOutChild(*child)) {
        found = true;
        GUIWindow* other = child->m_parent;
        // Cleared before the other parent is called, so that its removeChild finds no parent and
        // does not call back.
        child->m_parent = nullptr;
        if (other && other != this)
            other->removeChild(child);
        child->release();
    }
    child->layerChanged.disconnect(this);
    // Sent even when the child was not in the list; the flag tells listeners which case it was.
    childRemoved.emit(*child, found);
    return found;
}

void GUIWindow::removeAllChildren()
{
    std::vector<GUIWindow*> children;
    // The list is emptied before the first release, so code that runs during a release cannot
    // disturb the loop or find a child half removed.
    children.swap(m_children);
    for (GUIWindow* child : children) {
        child->layerChanged.disconnect(this);
        // The child may name another window as its parent by now; that link is left alone.
        if (child->m_parent == this)
            child->m_parent = nullptr;
        child->release();
    }
}

void GUIWindow::releaseChildQuietly(GUIWindow* child)
{
    if (!child || !takeOutChild(*child))
        return;
    // The reference of the first entry is kept until the last line, so the child stays valid while
    // further entries are released and the links are cut.
    while (takeOutChild(*child))
        child->release();
    child->layerChanged.disconnect(this);
    if (child->m_parent == this)
        child->m_parent = nullptr;
    child->release();
}

void GUIWindow::releaseChildrenExceptParts(const std::vector<const GUIWindow*>& parts)
{
    // Works on a copy, because releaseChildQuietly erases from m_children during the loop.
    const std::vector<GUIWindow*> children = m_children;
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (std::find(parts.begin(), parts.end(), *it) == parts.end())
            releaseChildQuietly(*it);
}

void GUIWindow::setParent(GUIWindow* parent)
{
    if (m_parent && m_parent != parent)
        m_parent->removeChild(this);
    // Sets only the link from child to parent; the parent's list and its reference are the
    // business of addChild. Without a parent the last rectangle stays until the next updateRect.
    m_parent = parent;
    if (parent)
        updateRect();
}

void GUIWindow::getChildren(std::vector<GUIWindow*>& out) const
{
    // Appends to `out`, whose earlier contents stay.
    out.insert(out.end(), m_children.begin(), m_children.end());
}

void GUIWindow::getAllDescendants(std::vector<GUIWindow*>& out) const
{
    for (GUIWindow* child : m_children) {
        // Each child comes before its own descendants, and its whole branch before the next
        // sibling.
        out.push_back(child);
        child->getAllDescendants(out);
    }
}

GUIWindow* GUIWindow::findWindow(const std::wstring& name)
{
    // The window itself is tried first, then each child's branch in list order, so among equal
    // names the first on this path is found.
    if (getName() == name)
        return this;
    for (GUIWindow* child : m_children)
        if (GUIWindow* found = child->findWindow(name))
            return found;
    return nullptr;
}

void GUIWindow::sortChildren()
{
    // The sort must be stable: adding, bringing to front and sending to back set an order among
    // equal layers that an ordinary sort could lose.
    std::stable_sort(m_children.begin(), m_children.end(), compareLayer);
}

// [SECTION] Order

void GUIWindow::bringChildToFront(GUIWindow& child)
{
    GUIWindowRefs hold({this, &child});
    bool found = false;
    while (takeOutChild(child))
        found = true;
    // The child reaches the front of its own layer only. With A and B on layer 0 and C on layer 5,
    // bringing A to the front gives B, A, C after the sort.
    if (found)
        m_children.push_back(&child);
    sortChildren();
    if (!m_state.options.canBringToFront)
        return;
    // The request climbs, so that each ancestor also moves ahead among its siblings, up to the
    // system's list for a root window. A window with canBringToFront off ends the climb.
    if (m_parent)
        m_parent->bringChildToFront(*this);
    else
        GUISystem::getInstance()->bringWindowToFront(*this);
}

void GUIWindow::sendChildToBack(GUIWindow& child)
{
    GUIWindowRefs hold({this, &child});
    bool found = false;
    while (takeOutChild(child))
        found = true;
    if (found)
        m_children.insert(m_children.begin(), &child);
    // Sorting again limits the step to the child's own layer: C on layer 5 stays behind A and B of
    // layer 0 in the list, even when it is sent to the back.
    sortChildren();
    if (!m_state.options.canBringToFront)
        return;
    if (m_parent)
        m_parent->sendChildToBack(*this);
    else
        GUISystem::getInstance()->sendWindowToBack(*this);
}

void GUIWindow::bringToFront()
{
    if (!m_state.options.canBringToFront)
        return;
    // With canBringParentToFront the parent's own rule decides and this window keeps its place
    // among its siblings. Without it the window moves within the parent's list first, and the
    // climb continues from there.
    if (!m_parent)
        GUISystem::getInstance()->bringWindowToFront(*this);
    else if (m_state.options.canBringParentToFront)
        m_parent->bringToFront();
    else
        m_parent->bringChildToFront(*this);
}

void GUIWindow::sendToBack()
{
    if (!m_state.options.canBringToFront)
        return;
    // The same choice as in bringToFront, towards the start of the list.
    if (!m_parent)
        GUISystem::getInstance()->sendWindowToBack(*this);
    else if (m_state.options.canBringParentToFront)
        m_parent->sendToBack();
    else
        m_parent->sendChildToBack(*this);
}

// [SECTION] Placement and state

RectF GUIWindow::screenRect()
{
    RectF screen;
    GUISystem::getInstance()->getScreenRect(screen);
    return screen;
}

void GUIWindow::updateRect()
{
    GUIWindowRefs hold(this);
    const RectF before = m_absoluteRect;
    // The parent's rectangle must be up to date already, which is why each window finishes its own
    // before it visits its children.
    const RectF reference = m_parent ? m_parent->m_absoluteRect : screenRect();
    RectF rect;
    m_state.rect.computeRect(rect, reference);
    const float rw = reference.right - reference.left;
    const float rh = reference.bottom - reference.top;
    const float unlimited = std::numeric_limits<float>::max();
    // A reference 800 wide with X_REL 0.5 and X_OFF 10 allows 410. A window from 100 to 700 is 190
    // too wide, so clampSide takes 95 from each side and leaves 195 to 605.
    const float maxWidth = m_maxSize.X_REL < 0.0f ? unlimited : sizeLimit(m_maxSize.X_REL, m_maxSize.X_OFF, rw);
    const float maxHeight = m_maxSize.Y_REL < 0.0f ? unlimited : sizeLimit(m_maxSize.Y_REL, m_maxSize.Y_OFF, rh);
    clampSide(rect.left, rect.right, sizeLimit(m_minSize.X_REL, m_minSize.X_OFF, rw), maxWidth);
    clampSide(rect.top, rect.bottom, sizeLimit(m_minSize.Y_REL, m_minSize.Y_OFF, rh), maxHeight);
    // Movers run after the limits, so a size or place they set is not clamped to the minimum and
    // maximum again.
    for (const auto& mover : m_movers)
        mover->apply(rect, reference);
    // Size limits multiply by the parent's size at every level: keep deep trees finite.
    GUIRect::boundRect(rect);
    // Stored before the signal, the layout and the children, because the children compute from it
    // and listeners can read it.
    m_absoluteRect = rect;
    if (rect.left != before.left || rect.right != before.right || rect.top != before.top ||
        rect.bottom != before.bottom)
        rectChanged.emit(*this);
    // Runs before the children's turn, so that terms it changes on them count in the same pass.
    if (GUILayoutManager* layout = m_state.options.getLayoutManager())
        layout->layout(*this);
    // Walks a held copy of the list: a listener to rectChanged may add or remove children
    // meanwhile.
    GUIWindowRefs children(m_children);
    for (GUIWindow* child : children.windows())
        child->updateRect();
}

bool GUIWindow::isEnabled() const
{
    // Visibility is asked of this window only; for the ancestors just the enabled flag counts.
    if (!m_state.options.enabled || !m_state.options.visible)
        return false;
    return !m_parent || m_parent->isEnabledUpwards();
}

bool GUIWindow::isEnabledUpwards() const
{
    for (const GUIWindow* window = this; window; window = window->m_parent)
        if (!window->m_state.options.enabled)
            return false;
    return true;
}

// [SECTION] Per frame

void GUIWindow::update(const double& seconds)
{
    GUIWindowRefs hold(this);
    // Goals go first, so that movers, drawer and children work with this frame's state.
    m_goals.update(seconds);
    for (const auto& mover : m_movers)
        mover->update(float(seconds));
    // Movers can shift the window each frame, even when no goal is running.
    if (!m_movers.empty())
        updateRect();
    if (m_drawer)
        m_drawer->update(float(seconds));
    for (int slot = 0; slot < GUIDrawOptions::ANIMATION_SLOT_COUNT; ++slot)
        if (Texture2DAnimation* animation = m_state.drawOptions.getAnimation(GUIDrawOptions::AnimationSlot(slot)))
            animation->update(seconds);
    updateInteractionTimes(seconds);
    GUIWindowRefs children(m_children);
    // Asked after goals, movers and drawer have advanced, so a fade that ended in this frame no
    // longer counts as motion.
    bool still = isStill();
    for (GUIWindow* child : children.windows()) {
        child->updateTree(seconds);
        // One moving descendant keeps the whole branch awake. The child is updated before this
        // test, so a false `still` skips no update.
        still = still && child->m_treeStill;
    }
    m_treeStill = still;
}

// [SECTION] Rest of hidden windows
//
// Most of the windows of a running game belong to screens that are not shown. Walking them
// every frame would cost more than all the rest of an idle frame, for nothing to see: so a
// hidden tree whose last update found nothing moving rests. Its interaction times (and the
// fades of widgets that end where they are) would only have counted on, so when it wakes
// they get the seconds it rested in one step, which ends where the steps would have.

void GUIWindow::updateTree(const double& seconds)
{
    // A resting window only adds up the time, and its descendants are not visited at all. Hidden
    // for 100 frames of 0.02 seconds, it holds 2 seconds to hand out on waking.
    if (!m_state.options.visible && m_treeStill) {
        m_restSeconds += seconds;
        return;
    }
    // Reached when the window has become visible again: the rested time is paid out before the
    // normal step of this frame.
    if (m_restSeconds > 0.0)
        wakeFromRest();
    update(seconds);
}

void GUIWindow::wakeFromRest()
{
    // Goes up to the root, since a resting ancestor would keep updateTree from ever reaching this
    // window. Each ancestor may hold rested seconds of its own for its branch.
    for (GUIWindow* window = this; window; window = window->m_parent) {
        window->m_treeStill = false;
        if (window->m_restSeconds <= 0.0)
            continue;
        const double rested = window->m_restSeconds;
        // Cleared before it is handed out, so that a second wake during the catching up does not
        // count the same seconds twice.
        window->m_restSeconds = 0.0;
        std::vector<GUIWindow*> tree{window};
        while (!tree.empty()) {
            GUIWindow* next = tree.back();
            tree.pop_back();
            next->catchUpRest(rested);
            // The whole branch gets the seconds, because none of its windows was visited while its
            // top rested. Seconds that a descendant had gathered itself before that stay in its
            // own count.
            tree.insert(tree.end(), next->m_children.begin(), next->m_children.end());
        }
    }
}

bool GUIWindow::isStill() const
{
    if (m_goals.isBlending() || !m_movers.empty() || (m_drawer && m_drawer->isAnimated()))
        return false;
    for (int slot = 0; slot < GUIDrawOptions::ANIMATION_SLOT_COUNT; ++slot)
        if (m_state.drawOptions.getAnimation(GUIDrawOptions::AnimationSlot(slot)))
            return false;
    return true;
}

void GUIWindow::catchUpRest(const double& seconds)
{
    // One large step gives the same times as many small ones, because they are sums and the active
    // factor is clamped at its ends.
    updateInteractionTimes(seconds);
}

void GUIWindow::updateInteractionTimes(const double& seconds)
{
    GUIInteractionState& state = m_interaction;
    (state.focused ? state.focusedSeconds : state.unfocusedSeconds) += seconds;
    (state.pressed ? state.pressedSeconds : state.releasedSeconds) += seconds;
    const GUIDrawOptions& look = m_state.drawOptions;
    // With an activeBlend of 0.5, a frame of 0.1 seconds adds 0.2, so the factor reaches 1 after
    // five frames. A blend time of 0 or less jumps to the end at once and avoids the division.
    if (state.marked) {
        state.markedSeconds += seconds;
        state.activeFactor = look.activeBlend <= 0.0 ? 1.0 : state.activeFactor + seconds / look.activeBlend;
    } else {
        state.unmarkedSeconds += seconds;
        state.activeFactor = look.inactiveBlend <= 0.0 ? 0.0 : state.activeFactor - seconds / look.inactiveBlend;
    }
    // The last step usually overshoots: 0.9 plus 0.2 has to end at 1.
    state.activeFactor = std::clamp(state.activeFactor, 0.0, 1.0);
}

void GUIWindow::finishLoading()
{
    GUIWindowRefs hold(this);
    // Applied before the list is copied, so that children the template adds are finished too.
    if (!m_templatePost.name.empty())
        applyTemplateByName(m_templatePost);
    GUIWindowRefs children(m_children);
    for (GUIWindow* child : children.windows())
        child->finishLoading();
}

// [SECTION] Tooltip parameters

GUITooltipParam* GUIWindow::getTooltipParam() const
{
    // The first parameter in reading order serves as the window's default tooltip.
    return m_tooltipParams.empty() ? nullptr : m_tooltipParams.front();
}

GUITooltipParam* GUIWindow::findTooltipParam(const std::wstring& name) const
{
    return findByName(m_tooltipParams, name);
}

GUITooltipParam* GUIWindow::findTooltipParamById(const unsigned& id) const
{
    // Ids need not be unique; the first match in list order wins.
    for (GUITooltipParam* param : m_tooltipParams)
        if (param->getTooltipId() == id)
            return param;
    return nullptr;
}

void GUIWindow::shareTooltipParams(const GUIWindow& other)
{
    // Copied first, because `other` may be this window, and appending to the list being walked
    // would invalidate the loop.
    const std::vector<GUITooltipParam*> shared = other.m_tooltipParams;
    for (GUITooltipParam* param : shared) {
        // Both windows hold the same object, each with its own reference. The owner stays the one
        // set before, so getText keeps asking that window's listeners.
        param->addRef();
        m_tooltipParams.push_back(param);
    }
}

} // namespace Lanthorn
