// Input side of a GUI window: focus, mark, the mouse handlers with the click rule, the covered
// test, moving and the hit test (see GUIWindow.h).

#include "engine/gui/GUIWindow.h"

#include "engine/graphics/Texture.h"
#include "engine/graphics/Texture2DAnimation.h"
#include "engine/gui/GUISystem.h"
#include "engine/gui/GUIWindowRefs.h"

#include <algorithm>
#include <cmath>

namespace Lanthorn {

namespace {

// The longest a press may be held and still count as a click, in seconds.
constexpr double CLICK_SECONDS = 2.0;
// The bit of a hit-test mode that asks for input.
constexpr int HIT_TEST_INPUT = 2;

// Plays the animation forward (true) or backward from where it stands.
void playAnimation(Texture2DAnimation* animation, bool forward)
{
    // Taking the magnitude first makes the direction depend on `forward` alone: a speed of -1.5
    // becomes 1.5 forward and stays -1.5 backward, so repeated calls never flip it.
    const float speed = std::fabs(animation->getSpeed());
    animation->setSpeed(forward ? speed : -speed);
    animation->play();
}

// Positive-area overlap of two rectangles truncated to whole pixels.
bool overlaps(const RectF& a, const RectF& b)
{
    const RectF x = truncated(a);
    const RectF y = truncated(b);
    // Strict comparisons leave out rectangles that only touch. A right edge of 10.6 and a left
    // edge of 10.2 both truncate to 10, and 10 < 10 fails, so they don't overlap.
    return x.left < y.right && y.left < x.right && x.top < y.bottom && y.top < x.bottom;
}

// `clip` narrowed to `rect`.
RectF narrowed(const RectF& clip, const RectF& rect)
{
    // Disjoint rectangles give an inverted result: 0..10 narrowed to 20..30 has left 20 and right
    // 10. No point passes `inside` for it, so an empty clip needs no special case.
    return RectF(std::max(clip.left, rect.left), std::max(clip.top, rect.top), std::min(clip.right, rect.right),
                 std::min(clip.bottom, rect.bottom));
}

// The point lies inside the rectangle, edges included.
bool inside(const RectF& rect, const D3DXVECTOR2& point)
{
    return point.x >= rect.left && point.x <= rect.right && point.y >= rect.top && point.y <= rect.bottom;
}

// The texture and the rectangle of it a texture check reads.
struct CheckPicture {
    Texture2D* texture = nullptr;
    RECT rect{};
    bool useRect = false;
};

// The picture of a texture slot, with the source rectangle when its flag is set.
CheckPicture slotPicture(Texture2D* texture, const RECT& sourceRect, bool useSourceRect)
{
    return CheckPicture{texture, sourceRect, useSourceRect && texture};
}

// The picture the texture check of a window reads: the first present layer.
CheckPicture checkPicture(const GUIDrawOptions& look)
{
    // The shape texture outranks every other layer and is read through the normal layer's source
    // rectangle.
    if (Texture2D* shape = look.getTexture(GUIDrawOptions::TEX_SHAPE))
        return slotPicture(shape, look.normalSourceRect, look.useNormalSourceRect);
    // Animations come before plain textures, so even a background animation wins over a normal
    // texture. One without a current frame, or whose frame has no texture, is passed over.
    for (Texture2DAnimation* animation : {look.getAniNormal(), look.getAniForeground(), look.getAniBackground()})
        if (animation)
            if (const AnimationFrame* frame = animation->getCurrentFrame(); frame && frame->texture)
                return CheckPicture{frame->texture, frame->rect, true};
    if (Texture2D* normal = look.getTexNormal())
        return slotPicture(normal, look.normalSourceRect, look.useNormalSourceRect);
    if (Texture2D* foreground = look.getTexForeground())
        return slotPicture(foreground, look.foregroundSourceRect, look.useForegroundSourceRect);
    if (Texture2D* background = look.getTexBackground())
        return slotPicture(background, look.backgroundSourceRect, look.useBackgroundSourceRect);
    return CheckPicture{};
}

// The texel index of `point` along one axis: the window's span mapped onto the picture's.
unsigned texelOf(float point, float low, float high, LONG pictureLow, LONG pictureHigh)
{
    const float span = high - low;
    // A window of zero width or height maps to the picture's low edge instead of dividing by zero.
    // Otherwise point 150 in a span 100..300 gives 0.25, which is texel 16 of a picture 0..64.
    const float at = span == 0.0f ? 0.0f : (point - low) / span;
    const float texel = float(pictureHigh - pictureLow) * at + float(pictureLow);
    // Converting a negative float to unsigned is undefined, so such values become 0 first.
    return texel > 0.0f ? unsigned(texel) : 0u;
}

} // namespace

// [SECTION] Focus and mark

void GUIWindow::setFocus(bool focus)
{
    // The whole request moves up before anything changes here, so this window neither emits a
    // signal nor becomes the focus window.
    if (m_state.options.activateParent && m_parent) {
        m_parent->setFocus(focus);
        return;
    }
    GUIWindowRefs hold(this);
    wakeFromRest();
    GUISystem* system = GUISystem::getInstance();
    GUIWindow* current = system->getFocusWindow();
    if (focus) {
        // Both the window's own flag and the system's pointer must agree before the call is
        // skipped; if only one is set, the rest runs and brings them into line.
        if (m_interaction.focused && current == this)
            return;
        // The old holder must let go first: its own call ends by setting the system's focus window
        // to null, which would wipe out this window if it were registered earlier.
        if (current && current != this)
            current->setFocus(false);
        // Emitted before the flag and the system pointer change, so handlers still see the state
        // from before the gain.
        focusGained.emit(*this);
    } else {
        if (!m_interaction.focused && current != this)
            return;
        focusLost.emit(*this);
    }
    m_interaction.setFocused(focus);
    system->setFocusWindow(focus ? this : nullptr);
}

bool GUIWindow::canLoseFocus()
{
    return true;
}

void GUIWindow::setMarked(bool mark, GUIWindow* cause)
{
    if (m_state.options.activateParent && m_parent) {
        m_parent->setMarked(mark, cause);
        return;
    }
    GUIWindowRefs hold(this);
    wakeFromRest();
    GUISystem* system = GUISystem::getInstance();
    GUIWindow* current = system->getMarkedWindow();
    // Stays null unless playAniOnFocus is set, which turns off both the forward run on marking and
    // the backward run on unmarking.
    Texture2DAnimation* animation =
        m_state.drawOptions.playAniOnFocus ? m_state.drawOptions.getAniNormal() : nullptr;
    if (mark) {
        if (m_interaction.marked && current == this)
            return;
        // Passing this window as the cause keeps the old one from clearing the system's marked
        // window, which is replaced further down.
        if (current && current != this)
            current->setMarked(false, this);
        if (animation)
            playAnimation(animation, true);
        marked.emit(*this);
        m_interaction.setMarked(true);
        system->setMarkedWindow(this);
        return;
    }
    if (!m_interaction.marked && current != this)
        return;
    if (animation)
        playAnimation(animation, false);
    unmarked.emit(*this);
    m_interaction.setMarked(false);
    // Without a cause nobody takes over the mark, so the system's pointer is cleared here.
    if (!cause)
        system->setMarkedWindow(nullptr);
}

bool GUIWindow::canBeMarked()
{
    return true;
}

bool GUIWindow::canLoseMark()
{
    return true;
}

// [SECTION] Mouse handlers

bool GUIWindow::ignoresMouse() const
{
    return (m_state.options.inputIgnore & GUIWindowOptions::INPUT_IGNORE_SELF) != 0;
}

GUIWindow* GUIWindow::inputParent() const
{
    // Null when the option is off and also when there is no parent, so a top-level window with the
    // option set handles its input itself.
    return m_state.options.inputToParent ? m_parent : nullptr;
}

// Decides who handles a button event and returns true only if this window should go on. An
// ignoring window emits the event with false; a forwarding one calls the same handler on its
// parent, which makes the same decision again, so an event can climb several levels.
bool GUIWindow::takesButtonEvent(signal2<GUIWindow&, const bool&>& event, void (GUIWindow::*handler)(MouseState&),
                                 MouseState& state)
{
    if (ignoresMouse()) {
        event.emit(*this, false);
        return false;
    }
    if (GUIWindow* parent = inputParent()) {
        (parent->*handler)(state);
        return false;
    }
    return true;
}

void GUIWindow::pressButton(signal2<GUIWindow&, const bool&>& event)
{
    event.emit(*this, true);
    wakeFromRest();
    if (isCovered())
        setFocus(true);
    m_interaction.setPressed(true);
}

void GUIWindow::releaseButton(signal2<GUIWindow&, const bool&>& event, signal1<GUIWindow&>& click, bool isClick)
{
    // The click goes out ahead of the button-up event, so click handlers run before the listeners
    // of the release.
    if (isClick)
        click.emit(*this);
    event.emit(*this, true);
    wakeFromRest();
    m_interaction.setPressed(true);
}

void GUIWindow::onLeftButtonDown(MouseState& state)
{
    GUIWindowRefs hold(this);
    if (takesButtonEvent(leftButtonDown, &GUIWindow::onLeftButtonDown, state))
        pressButton(leftButtonDown);
}

void GUIWindow::onLeftButtonUp(MouseState& state)
{
    GUIWindowRefs hold(this);
    // The hold time is read before any signal goes out, so a click handler can't change the
    // outcome. A negative time is no click; 0 and exactly 2.0 seconds both count.
    const double held = m_interaction.pressedSeconds;
    if (takesButtonEvent(leftButtonUp, &GUIWindow::onLeftButtonUp, state))
        releaseButton(leftButtonUp, clicked, held >= 0.0 && held <= CLICK_SECONDS);
}

void GUIWindow::onRightButtonDown(MouseState& state)
{
    GUIWindowRefs hold(this);
    if (takesButtonEvent(rightButtonDown, &GUIWindow::onRightButtonDown, state))
        pressButton(rightButtonDown);
}

void GUIWindow::onRightButtonUp(MouseState& state)
{
    GUIWindowRefs hold(this);
    const double held = m_interaction.pressedSeconds;
    // Both limits are exclusive for the right button: 1.99 seconds is a click, 0 and 2.0 are not.
    if (takesButtonEvent(rightButtonUp, &GUIWindow::onRightButtonUp, state))
        releaseButton(rightButtonUp, rightClicked, held > 0.0 && held < CLICK_SECONDS);
}

void GUIWindow::onMouseAxis(MouseState& state, const LanthornAchse& axis)
{
    // The movement isn't used here but handed to the parent; at a window without a parent it ends
    // without effect.
    if (m_parent) {
        GUIWindowRefs hold(m_parent);
        m_parent->onMouseAxis(state, axis);
    }
}

// [SECTION] Covered test

bool GUIWindow::overlapsAny(const GUIWindow& window, const RectF& rect)
{
    if (overlaps(window.m_absoluteRect, rect))
        return true;
    // Children are searched even when the window itself misses, because a child may reach beyond
    // its parent's rectangle.
    for (const GUIWindow* child : window.m_children)
        if (overlapsAny(*child, rect))
            return true;
    return false;
}

// Climbs from this window to its root and at each level tests the siblings later in the list, with
// their subtrees, against this window's own rectangle. Later means on top, matching the reverse
// order in `hitTest`: among A, B, C, window B is tested against C only, then against its parent's
// later siblings.
bool GUIWindow::isCovered()
{
    const GUIWindow* window = this;
    while (window->m_parent) {
        const std::vector<GUIWindow*>& siblings = window->m_parent->m_children;
        // Counts on each window standing in its parent's child list, as the loop starts one past
        // the found entry.
        auto it = std::find(siblings.begin(), siblings.end(), window);
        for (++it; it < siblings.end(); ++it)
            if (overlapsAny(**it, m_absoluteRect))
                return true;
        window = window->m_parent;
    }
    std::vector<GUIWindow*> topLevel;
    GUISystem::getInstance()->getTopLevelWindows(topLevel);
    auto it = std::find(topLevel.begin(), topLevel.end(), window);
    // A root that isn't among the top-level windows has nothing to be compared with and counts as
    // uncovered.
    if (it == topLevel.end())
        return false;
    for (++it; it < topLevel.end(); ++it)
        if (overlapsAny(**it, m_absoluteRect))
            return true;
    return false;
}

// [SECTION] Moving

bool GUIWindow::moveTo(const D3DXVECTOR2& position)
{
    // The move goes to the first window up the chain without moveParent, or to the root, and that
    // window receives the position and emits `moved`.
    GUIWindow* window = this;
    while (window->m_state.options.moveParent && window->m_parent)
        window = window->m_parent;
    GUIWindowRefs hold(window);
    GUIRectParams& place = window->m_state.rect.position;
    // Clearing the relative part makes the position a plain pixel offset; a leftover fraction
    // would be added to it.
    place.X_REL = 0.0f;
    place.Y_REL = 0.0f;
    place.X_OFF = position.x;
    place.Y_OFF = position.y;
    if (window->m_parent)
        window->m_parent->updateRect();
    else
        window->updateRect();
    window->moved.emit(*window);
    return true;
}

// Gives the parent of the window that `moveTo` would move. If A lies in B and B in C, and only A
// has moveParent, B moves and the result is C. Null means that the moved window is the root.
GUIWindow* GUIWindow::findMoveParent()
{
    for (GUIWindow* window = this; window->m_parent; window = window->m_parent)
        if (!window->m_state.options.moveParent)
            return window->m_parent;
    return nullptr;
}

// [SECTION] Hit test

GUIWindow* GUIWindow::hitTest(const D3DXVECTOR2& point, const RectF& clip, const int& mode)
{
    const GUIWindowOptions& options = m_state.options;
    const bool input = (mode & HIT_TEST_INPUT) != 0;
    // The ignore flags matter only in a mode with the input bit; mode 1 has it clear, so ignoring
    // windows are found too.
    const bool skipChildren = input && (options.inputIgnore & GUIWindowOptions::INPUT_IGNORE_CHILDREN) != 0;
    if (options.drawSubWindows && options.visible && !skipChildren) {
        RectF childClip = clip;
        if (options.drawInClientOnly)
            childClip = narrowed(clip, m_absoluteRect);
        // The last child lies on top, so the search runs backward and the topmost hit wins.
        for (auto it = m_children.rbegin(); it != m_children.rend(); ++it) {
            GUIWindow* hit = (*it)->hitTest(point, childClip, mode);
            // A child with activateParent answers with its parent, which is this window. That
            // doesn't end the search: the remaining children and then this window's own checks
            // still decide.
            if (hit && hit != this)
                return hit;
        }
    }
    // Tested after the children, so a window that ignores the mouse itself can still yield a hit
    // in its subtree.
    if ((input && ignoresMouse()) || !options.visible)
        return nullptr;
    if (!inside(clip, point) || !inside(m_absoluteRect, point))
        return nullptr;
    if (options.useTextureCheck && !textureHit(point))
        return nullptr;
    if (input && options.activateParent && m_parent)
        return m_parent;
    return this;
}

bool GUIWindow::textureHit(const D3DXVECTOR2& point)
{
    const CheckPicture picture = checkPicture(m_state.drawOptions);
    if (!picture.texture)
        return false;
    const RECT rect = picture.useRect ? picture.rect : picture.texture->getRect();
    const RectF& area = m_absoluteRect;
    const unsigned x = texelOf(point.x, area.left, area.right, rect.left, rect.right);
    const unsigned y = texelOf(point.y, area.top, area.bottom, rect.top, rect.bottom);
    float alpha = 0.0f;
    // A texel that can't be read counts as a miss, as does a window without a picture.
    if (!picture.texture->readAlpha(alpha, x, y))
        return false;
    // The threshold is on a 0 to 255 scale: with 128, an alpha of 0.5 gives 127.5 and misses,
    // while 0.51 gives about 130 and hits.
    return alpha * 255.0f >= float(m_state.options.textureCheckValue);
}

} // namespace Lanthorn
