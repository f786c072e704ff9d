// A check button (see GUICheckboxButton.h).

#include "engine/gui/GUICheckboxButton.h"

#include "engine/core/PictureRecord.h"
#include "engine/core/XMLNode.h"
#include "engine/graphics/BaseSprite.h"
#include "engine/graphics/SpriteDrawParams.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/Texture2DAnimation.h"
#include "engine/gui/GUISystem.h"
#include "engine/gui/GUIValues.h"
#include "engine/gui/GUIWidgetParts.h"
#include "engine/gui/GUIWindowRefs.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace Lanthorn {

namespace {

// Draws one picture of a layer in white at `alpha`: the animation when there is one, else the
// texture (cut to `source` when given); nothing at alpha 0 or without a picture.
void drawLayer(BaseSprite& sprite, Texture2DAnimation* animation, Texture2D* texture, const RECT* source,
               const SpriteDrawParams& placement, int modeX, int modeY, double alpha)
{
    // Lets callers pass products of weights unchecked: a layer faded to nothing costs no draw
    // call.
    if (alpha <= 0.0)
        return;
    const DWORD colour = DWORD(D3DXCOLOR(1.0f, 1.0f, 1.0f, float(alpha)));
    const auto horizontal = SpriteDrawPartMode(modeX);
    const auto vertical = SpriteDrawPartMode(modeY);
    // An animation wins over the texture and does not use `source`.
    if (animation)
        animation->draw(sprite, placement, horizontal, vertical, colour);
    else if (texture)
        sprite.drawTexture(texture, source, placement, horizontal, vertical, colour);
}

// Appends the bare values of a GROUP_NAMES node.
void readGroupNames(const XMLNode& node, std::vector<std::wstring>& names)
{
    for (const XMLProperty* value : node.properties())
        names.push_back(value->getValue());
}

} // namespace

// [SECTION] Construction

GUICheckboxButton::GUICheckboxButton(XMLNode& node) : GUIWindow(node)
{
    reapplyTemplatePre(*this);
    // No announcement during construction: m_checked is set directly, with no toggled signal and
    // no animation.
    if (XMLNode* params = node.getChild(L"CHECKBOX_BUTTON_PARAMS"))
        loadButtonParams(*params, false);
    // Names may stand here or inside the parameters; both lists are appended to m_groupNames.
    if (XMLNode* names = node.getChild(L"GROUP_NAMES"))
        readGroupNames(*names, m_groupNames);
    m_fadeValue = m_checked ? 0.0 : m_fadeTime;
}

GUICheckboxButton::GUICheckboxButton(const std::wstring& name) : GUIWindow(name) {}

// The group names, members and holders are left out, so a copy starts in no group. Copying
// m_holders would claim links that the holders' own lists do not have.
GUICheckboxButton::GUICheckboxButton(const GUICheckboxButton& other)
    : GUIWindow(other), m_clickMode(other.m_clickMode), m_pressTextureFull(other.m_pressTextureFull),
      m_checked(other.m_checked), m_fadeValue(other.m_fadeValue), m_fadeTime(other.m_fadeTime)
{
}

GUICheckboxButton::~GUICheckboxButton()
{
    // Disconnected first, so that no listener can be called by a button that is going away.
    toggled.disconnect_all();
    // While this is still a whole check button, every group that holds it lets it go and it
    // lets its own members go, so no button is left pointing at a half-destroyed one.
    const std::vector<GUICheckboxButton*> holders = m_holders;
    // Walks a copy because forgetMember erases this button's entry from m_holders; the member loop
    // below copies m_group for the same reason.
    for (GUICheckboxButton* holder : holders)
        holder->forgetMember(this);
    const std::vector<GUICheckboxButton*> members = m_group;
    for (GUICheckboxButton* member : members)
        forgetMember(member);
}

void GUICheckboxButton::loadButtonParams(XMLNode& params, bool announce)
{
    // Starts from the current state, and nothing is set when the flag was not read, so a node
    // without ENABLED changes nothing.
    bool checked = m_checked;
    if (readGUIFlag(params, L"ENABLED", checked)) {
        if (announce)
            setChecked(checked);
        else
            m_checked = checked;
    }
    readGUINumber(params, L"ENABLE_TIMER", m_fadeTime);
    // Zero makes a press toggle, a positive value makes it only check and a negative one only
    // uncheck (see onLeftButtonDown).
    if (const XMLAttribute* clickMode = params.getAttribute(L"ONE_WAY_CLICK"))
        m_clickMode = clickMode->getInt();
    readGUIFlag(params, L"DRAW_ENABLED_FULL", m_pressTextureFull);
    if (XMLNode* names = params.getChild(L"GROUP_NAMES"))
        readGroupNames(*names, m_groupNames);
}

GUIWindow* GUICheckboxButton::clone() const
{
    return new GUICheckboxButton(*this);
}

// [SECTION] State and group

void GUICheckboxButton::setChecked(bool checked)
{
    // Taken before anything else because listeners of toggled run inside this call and may drop
    // their references to the button.
    GUIWindowRefs hold(this);
    wakeFromRest();
    const bool changed = checked != m_checked;
    m_checked = checked;
    // Plays even when the state stays the same; only the signal and the group depend on a change.
    playStateAnimation(checked);
    if (!changed)
        return;
    toggled.emit(*this);
    // Tested again after the signal, as a listener may have unchecked the button meanwhile; the
    // group is then left alone.
    if (!m_checked)
        return;
    // Unchecking ends at the test above, before a member reaches its own group. So if A and B name
    // each other and B is checked, A is unchecked and the chain stops there. The list is taken
    // beforehand because listeners may alter m_group.
    GUIWindowRefs members(std::vector<GUIWindow*>(m_group.begin(), m_group.end()));
    for (GUIWindow* member : members.windows())
        static_cast<GUICheckboxButton*>(member)->setChecked(false);
}

void GUICheckboxButton::playStateAnimation(bool forward)
{
    Texture2DAnimation* animation = getDrawOptions().getAniNormal();
    if (!animation || !getDrawOptions().playAniOnFocus)
        return;
    // The speed may still be negative from the last backward run, so its size is taken first: -2
    // becomes 2 forward and -2 backward.
    const float speed = std::fabs(animation->getSpeed());
    animation->setSpeed(forward ? speed : -speed);
    animation->play();
}

void GUICheckboxButton::addGroupName(const std::wstring& name)
{
    m_groupNames.push_back(name);
}

void GUICheckboxButton::addGroupMember(GUICheckboxButton* member)
{
    // Null is accepted because finishLoading passes on failed lookups and casts. Refusing
    // duplicates keeps one entry here matched by one entry in the member's holders.
    if (!member || std::find(m_group.begin(), m_group.end(), member) != m_group.end())
        return;
    m_group.push_back(member);
    member->m_holders.push_back(this);
}

void GUICheckboxButton::forgetMember(GUICheckboxButton* member)
{
    auto last = std::find(m_group.rbegin(), m_group.rend(), member);
    if (last == m_group.rend())
        return;
    // A reverse iterator's base lies one past its element, so stepping on once gives the element
    // itself: for index 1 of three, last.base() is index 2 and next(last).base() is index 1.
    const std::ptrdiff_t index = std::distance(m_group.begin(), std::next(last).base());
    m_group.erase(m_group.begin() + index);
    // The back link goes with the entry; otherwise the member's destructor would later call a
    // holder that no longer lists it.
    auto holder = std::find(member->m_holders.begin(), member->m_holders.end(), this);
    if (holder != member->m_holders.end())
        member->m_holders.erase(holder);
}

void GUICheckboxButton::finishLoading()
{
    GUIWindowRefs hold(this);
    GUIWindow::finishLoading();
    // Calling this again is harmless to the group, since addGroupMember skips members already
    // listed.
    for (const std::wstring& name : m_groupNames)
        addGroupMember(dynamic_cast<GUICheckboxButton*>(GUISystem::getInstance()->findWindow(name)));
    marked.disconnect(this);
    // Dropping the old connection first keeps onUnmarked from being connected twice when loading
    // is finished more than once.
    unmarked.disconnect(this);
    unmarked.connect(this, &GUICheckboxButton::onUnmarked);
}

void GUICheckboxButton::onUnmarked(GUIWindow&)
{
    // Losing the mark plays the animation forward again for a checked button; an unchecked one is
    // left as it is.
    if (m_checked)
        playStateAnimation(true);
}

// [SECTION] Input and time

void GUICheckboxButton::onLeftButtonDown(MouseState& state)
{
    const GUIWindowOptions& options = getOptions();
    if (options.inputIgnore != 0)
        return;
    // With no parent to pass to, the button handles the press itself despite inputToParent.
    if (options.inputToParent && getParent()) {
        getParent()->onLeftButtonDown(state);
        return;
    }
    // setChecked runs listeners, and the pressed state is still written afterwards, so the button
    // must outlive that call.
    GUIWindowRefs hold(this);
    if (m_clickMode == 0)
        setChecked(!m_checked);
    else
        setChecked(m_clickMode > 0);
    getInteractionState().setPressed(true);
}

void GUICheckboxButton::update(const double& seconds)
{
    GUIWindowRefs hold(this);
    GUIWindow::update(seconds);
    fade(seconds);
}

void GUICheckboxButton::catchUpRest(const double& seconds)
{
    GUIWindow::catchUpRest(seconds);
    // Rested time runs through the same fade as update, so the clamping makes one long step end
    // where many short ones would.
    fade(seconds);
}

void GUICheckboxButton::fade(const double& seconds)
{
    // m_fadeValue runs from 0 (unchecked) to m_fadeTime (checked). With a fade time of 0.5, a step
    // of 0.2 from 0.4 is cut to 0.5. The lower bound comes last and is written negated, so a
    // negative fade time or a NaN also ends at 0.
    m_fadeValue += m_checked ? seconds : -seconds;
    if (m_fadeValue > m_fadeTime)
        m_fadeValue = m_fadeTime;
    if (!(m_fadeValue > 0.0))
        m_fadeValue = 0.0;
}

double GUICheckboxButton::getUncheckedWeight() const
{
    // Without a fade time the state shows at once.
    if (!(m_fadeTime > 0.0))
        return m_checked ? 0.0 : 1.0;
    // With 0.125 of 0.5 seconds elapsed the unchecked picture still weighs 0.75.
    return 1.0 - m_fadeValue / m_fadeTime;
}

// [SECTION] Drawing

void GUICheckboxButton::drawShape()
{
    drawContent();
}

void GUICheckboxButton::drawContent()
{
    BaseSprite* sprite = GUISystem::getInstance()->getGUISprite();
    if (!sprite)
        return;
    const GUIDrawOptions& look = getDrawOptions();
    const double alpha = getEffectiveAlpha();
    const double unchecked = getUncheckedWeight();
    const double marked = getInteractionState().activeFactor;
    // At alpha 0.8 and an unchecked weight of 0.25 the normal picture gets 0.2 and the pressed one
    // 0.6, or the full 0.8 with m_pressTextureFull.
    const double normalAlpha = alpha * unchecked;
    const double pressAlpha = m_pressTextureFull ? alpha : alpha * (1.0 - unchecked);
    const SpriteDrawParams placement(getAbsoluteRect(), 0.0f, D3DXVECTOR2(0.5f, 0.5f),
                                     SpriteDrawParams::CENTRE_RELATIVE);
    drawLayer(*sprite, look.getAniBackground(), look.getTexBackground(),
              look.useBackgroundSourceRect ? &look.backgroundSourceRect : nullptr, placement, look.backDrawTypeX,
              look.backDrawTypeY, alpha);
    // A normal animation replaces all four state pictures, marks included. Its current frame is
    // drawn as a plain texture cut to the frame's rectangle, and a missing frame draws nothing.
    if (Texture2DAnimation* animation = look.getAniNormal()) {
        const AnimationFrame* frame = animation->getCurrentFrame();
        if (frame && frame->texture)
            drawLayer(*sprite, nullptr, frame->texture, &frame->rect, placement, look.drawTypeX, look.drawTypeY,
                      alpha);
    } else {
        const int x = look.drawTypeX, y = look.drawTypeY;
        // The pressed picture lies under the normal one, so with m_pressTextureFull the normal
        // picture fades away over an opaque base. The marks come last and follow the weights of
        // the pictures they belong to.
        drawLayer(*sprite, nullptr, look.getTexPress(), nullptr, placement, x, y, pressAlpha);
        drawLayer(*sprite, nullptr, look.getTexNormal(), nullptr, placement, x, y, normalAlpha);
        drawLayer(*sprite, nullptr, look.getTexture(GUIDrawOptions::TEX_PRESS_MARK), nullptr, placement, x, y,
                  marked * pressAlpha);
        drawLayer(*sprite, nullptr, look.getTexMark(), nullptr, placement, x, y, marked * normalAlpha);
    }
    drawLayer(*sprite, look.getAniForeground(), look.getTexForeground(),
              look.useForegroundSourceRect ? &look.foregroundSourceRect : nullptr, placement, look.foreDrawTypeX,
              look.foreDrawTypeY, alpha);
}

// [SECTION] Children and templates

bool GUICheckboxButton::addChild(GUIWindow*, const bool&, const bool&)
{
    return false;
}

bool GUICheckboxButton::removeChild(GUIWindow*)
{
    return false;
}

void GUICheckboxButton::applyTemplate(GUIWindow& source, const int& flags)
{
    GUIWindow::applyTemplate(source, flags);
    auto* button = dynamic_cast<GUICheckboxButton*>(&source);
    if (!button)
        return;
    const int groups = button->getOfferedTemplateFlags() & flags;
    // Value and limit are copied together, so the fade stays within its range.
    if (groups & TEMPLATE_TIMES) {
        m_fadeValue = button->m_fadeValue;
        m_fadeTime = button->m_fadeTime;
    }
    if (groups & TEMPLATE_OPTIONS) {
        // Written directly, not through setChecked: a template emits no toggled signal and
        // unchecks no group members.
        m_checked = button->m_checked;
        m_clickMode = button->m_clickMode;
        m_pressTextureFull = button->m_pressTextureFull;
    }
}

void GUICheckboxButton::describeLook(LookHash& look) const
{
    GUIWindow::describeLook(look);
    // Covers the fields of this class that drawContent depends on; m_clickMode is absent because
    // it only affects presses. A new field that changes the picture must be added here.
    look.addBool(m_checked).addNumber(m_fadeValue).addNumber(m_fadeTime).addBool(m_pressTextureFull);
}

} // namespace Lanthorn
