// A GUI tooltip window: choosing the parameter, waiting, showing, following and keeping inside
// (see GUITooltip.h).

#include "engine/gui/GUITooltip.h"

#include "engine/core/XMLNode.h"
#include "engine/gui/GUILabel.h"
#include "engine/gui/GUISystem.h"
#include "engine/gui/GUITooltipParam.h"
#include "engine/gui/GUIValues.h"
#include "engine/gui/GUIWindowRefs.h"

#include <cmath>
#include <cwchar>
#include <string>
#include <vector>

namespace Lanthorn {

namespace {

const wchar_t* const SHOWN_GOAL = L"AN";
const wchar_t* const HIDDEN_GOAL = L"AUS";

// Replaces a counted reference.
template <class T>
void hold(T*& slot, T* object)
{
    // The new reference is taken before the old one is released, so holding the same object again
    // cannot drop its count to zero in between.
    if (object)
        object->addRef();
    T* old = slot;
    slot = object;
    if (old)
        old->release();
}

// Reads "x [y]" flags: one value sets both.
void readFlagPair(const XMLNode& node, const std::wstring& key, bool (&pair)[2])
{
    const std::vector<std::wstring> words = readGUIWords(node, key);
    if (words.empty())
        return;
    // "1" sets both axes and "1 0" sets x but clears y; a word that is no number reads as 0, and a
    // missing value leaves the pair as it was.
    pair[0] = pair[1] = std::wcstol(words[0].c_str(), nullptr, 10) != 0;
    if (words.size() > 1)
        pair[1] = std::wcstol(words[1].c_str(), nullptr, 10) != 0;
}

// Reads "x [y]" numbers (y defaults to x; none: 0 0).
D3DXVECTOR2 readInset(const XMLNode& node, const std::wstring& key)
{
    std::vector<float> numbers;
    if (!readGUINumbers(node, key, numbers) || numbers.empty())
        return D3DXVECTOR2(0.0f, 0.0f);
    return D3DXVECTOR2(numbers[0], numbers.size() > 1 ? numbers[1] : numbers[0]);
}

// Copies the position or size terms of one axis.
void copyAxis(GUIRectParams& to, const GUIRectParams& from, int axis)
{
    if (axis == 0) {
        to.X_REL = from.X_REL;
        to.X_OFF = from.X_OFF;
        to.X_REL_SCREEN = from.X_REL_SCREEN;
    } else {
        to.Y_REL = from.Y_REL;
        to.Y_OFF = from.Y_OFF;
        to.Y_REL_SCREEN = from.Y_REL_SCREEN;
    }
}

// `to` takes `from` on every axis whose flag is clear.
void takeFreeAxes(GUIRectParams& to, const GUIRectParams& from, const bool (&fixed)[2])
{
    for (int axis = 0; axis < 2; ++axis)
        if (!fixed[axis])
            copyAxis(to, from, axis);
}

} // namespace

// [SECTION] Construction

GUITooltip::GUITooltip(XMLNode& node) : GUIWindow(node)
{
    // These defaults must be set before the parameters are read: a POS_OFFSET or SIZE_OFFSET child
    // replaces the whole set of terms, not single ones.
    m_positionOffset.X_OFF = 50.0f;
    m_positionOffset.Y_OFF = 50.0f;
    m_sizeOffset.X_OFF = 20.0f;
    m_sizeOffset.Y_OFF = 20.0f;
    const GUITemplateRef& pre = getTemplatePre();
    // The template is applied before TOOLTIP_PARAMS is read, so the window's own parameters win
    // over what it copied.
    if (!pre.name.empty())
        if (GUIWindow* source = GUISystem::getInstance()->findTemplate(pre.name))
            applyTemplate(*source, pre.flags);
    if (XMLNode* params = node.getChild(L"TOOLTIP_PARAMS"))
        readParams(*params);
    setUserId(getUserId());
}

void GUITooltip::readParams(XMLNode& params)
{
    if (readGUINumber(params, L"TIMER", m_delay))
        m_showTime = m_delay;
    readGUIFlag(params, L"USE_DEFAULT_TIP", m_useDefaultTip);
    if (const XMLAttribute* id = params.getAttribute(L"TOOLTIP_ID"))
        m_tooltipId = id->getUnsigned();
    readGUIFlag(params, L"ONLY_STATIC", m_onlyStatic);
    readGUINumber(params, L"ONLY_STATIC_MAX_DIST", m_staticDistance);
    readFlagPair(params, L"STATIC_POSITION", m_staticPosition);
    readFlagPair(params, L"STATIC_SIZE", m_staticSize);
    if (const XMLAttribute* name = params.getAttribute(L"LABEL")) {
        // The cast gives null for a window of another type just as for a missing one, so both are
        // logged, and a label held before is released.
        hold(m_label, dynamic_cast<GUILabel*>(findWindow(name->getValue())));
        if (!m_label)
            logGUIValueError(params, L"LABEL names no label \"" + name->getValue() + L"\" of the tooltip window");
    }
    if (m_label) {
        if (XMLNode* inset = params.getChild(L"RAND_SIZE"))
            readLabelInset(*inset);
        if (XMLNode* labelParams = params.getChild(L"LABEL_PARAMS"))
            m_label->loadLabelParams(*labelParams);
        // Comes last so that the goals are synced from a label that already has its inset and its
        // own parameters.
        m_label->getGoalBlend().syncGoals();
    }
    if (XMLNode* offset = params.getChild(L"POS_OFFSET"))
        m_positionOffset = GUIRect::loadParams(*offset);
    if (XMLNode* offset = params.getChild(L"SIZE_OFFSET"))
        m_sizeOffset = GUIRect::loadParams(*offset);
    if (XMLNode* size = params.getChild(L"DEFAULT_SIZE"))
        m_defaultSize = GUIRect::loadParams(*size);
}

void GUITooltip::readLabelInset(XMLNode& node)
{
    GUIRect& rect = m_label->getGuiRect();
    if (node.getAttribute(L"REL")) {
        const D3DXVECTOR2 inset = readInset(node, L"REL");
        rect.position.X_REL = inset.x;
        rect.position.Y_REL = inset.y;
        // The inset is taken off both sides: REL "0.1" places the label at 0.1 with a size of 0.8.
        rect.size.X_REL = 1.0f - 2.0f * inset.x;
        rect.size.Y_REL = 1.0f - 2.0f * inset.y;
    }
    if (node.getAttribute(L"OFF")) {
        // One pixel more than the inset leaves, as tooltip data has always been laid out.
        const D3DXVECTOR2 inset = readInset(node, L"OFF");
        rect.position.X_OFF = inset.x;
        rect.position.Y_OFF = inset.y;
        // With OFF "5" the size term is 1 - 10 = -9, not -10.
        rect.size.X_OFF = 1.0f - 2.0f * inset.x;
        rect.size.Y_OFF = 1.0f - 2.0f * inset.y;
    }
}

// Copies the settings only. The label, target and parameter are counted references and are not
// taken over from the other window, nor is its shown state or cursor position.
GUITooltip::GUITooltip(const GUITooltip& other)
    : GUIWindow(other), m_enabled(other.m_enabled), m_tooltipId(other.m_tooltipId), m_showTime(other.m_showTime),
      m_delay(other.m_delay), m_positionOffset(other.m_positionOffset), m_sizeOffset(other.m_sizeOffset),
      m_defaultSize(other.m_defaultSize), m_useDefaultTip(other.m_useDefaultTip),
      m_staticDistance(other.m_staticDistance), m_onlyStatic(other.m_onlyStatic)
{
    for (int axis = 0; axis < 2; ++axis) {
        m_staticPosition[axis] = other.m_staticPosition[axis];
        m_staticSize[axis] = other.m_staticSize[axis];
    }
}

GUITooltip::~GUITooltip()
{
    // The template argument is spelled out because a bare nullptr gives the compiler no type to
    // deduce.
    hold<GUITooltipParam>(m_param, nullptr);
    hold<GUIWindow>(m_target, nullptr);
    hold<GUILabel>(m_label, nullptr);
}

GUIWindow* GUITooltip::clone() const
{
    return new GUITooltip(*this);
}

// [SECTION] Switch, target and mouse

void GUITooltip::setEnabled(const bool& enabled)
{
    m_enabled = enabled;
    // Hides the window at once, without a fade. Enabling does not make it visible again here;
    // while disabled, update only fades out.
    if (!enabled)
        getOptions().visible = false;
}

// Picks the parameter that explains the new target and restarts the wait when it differs from the
// last one. Without a target or a label no parameter is held afterwards, and the next update fades
// out a tip whose target is gone.
void GUITooltip::setTargetWindow(GUIWindow* window)
{
    GUIWindowRefs holdThis(this);
    // The old parameter must outlive the release of the old target, since it is compared with the
    // new one below; it is released once, at the end.
    GUITooltipParam* previous = m_param; // our reference moves here for the call
    m_param = nullptr;
    hold(m_target, window);
    if (m_target && m_label) {
        GUITooltipParam* param = m_target->findTooltipParamById(m_tooltipId);
        // A parameter with this tooltip's id comes first; the target's general one stands in only
        // when USE_DEFAULT_TIP allows it.
        if (!param && m_useDefaultTip)
            param = m_target->getTooltipParam();
        hold(m_param, param);
        std::wstring text;
        if (m_param)
            m_param->getText(text);
        // A disabled parameter or one without text counts as none, so it is dropped before the
        // comparison with the previous one.
        if (m_param && (!m_param->isEnabled() || text.empty())) {
            blendToGoal(HIDDEN_GOAL);
            hold<GUITooltipParam>(m_param, nullptr);
        }
        // Two windows may carry equal parameters. Moving between them keeps the wait and a shown
        // tip, though the new window's parameter is the one now held.
        const bool same = m_param == previous || (m_param && previous && m_param->isSameAs(*previous));
        if (!same) {
            m_anchor = m_cursor;
            if (m_param) {
                restartWait();
                // The text has to be in the label before the layout below, which measures it for
                // the window's size.
                m_label->setText(text);
                m_shown = false;
                setGoal(HIDDEN_GOAL);
            } else {
                blendToGoal(HIDDEN_GOAL);
            }
            layout(true, true);
        }
    }
    if (previous)
        previous->release();
}

void GUITooltip::restartWait()
{
    if (!m_param || !m_target)
        return;
    // The result is not a duration but a mark on the target's markedSeconds clock: with a timer of
    // 0.5 on a window marked for 2.0 seconds, the tip is due once the clock passes 2.5.
    m_showTime = (m_param->hasTimer() ? m_param->getTimer() : m_delay) + m_target->getInteractionState().markedSeconds;
}

void GUITooltip::onMouseMoved(MouseState& state)
{
    GUIWindowRefs holdThis(this);
    // The relative position places the window in layoutPosition; the absolute one measures how far
    // the cursor has gone from the anchor.
    m_cursorRelative = D3DXVECTOR2(state.relativeX, state.relativeY);
    m_cursor = D3DXVECTOR2(state.absoluteX, state.absoluteY);
    if (m_onlyStatic) {
        const float distance = std::hypot(m_cursor.x - m_anchor.x, m_cursor.y - m_anchor.y);
        // With the anchor at (100, 100) and the cursor at (103, 104) the distance is 5, so a limit
        // of 5 already hides the tip.
        if (distance >= m_staticDistance) {
            const bool wasShown = m_shown;
            m_shown = false;
            if (m_param) {
                restartWait();
                blendToGoal(HIDDEN_GOAL);
                layout(true, true);
                // The next distance counts from here, so the cursor must again travel the full
                // limit before the wait restarts.
                m_anchor = m_cursor;
            } else if (wasShown) {
                // The target went away under the shown tip (a closing page's button) and the
                // cursor leaves before an update could hide it: once not shown, no update would.
                blendToGoal(HIDDEN_GOAL);
                layout(false, false);
            }
        } else {
            layout(true, false);
        }
        return;
    }
    // Until the tip shows, each move starts the wait anew, so the cursor has to rest for the whole
    // delay. A shown tip just follows.
    if (!m_shown && m_param)
        restartWait();
    layout(true, false);
}

// [SECTION] Frame

void GUITooltip::update(const double& seconds)
{
    GUIWindowRefs holdThis(this);
    GUIWindow::update(seconds);
    if (!m_target || !m_enabled) {
        fadeOut();
        return;
    }
    std::wstring text;
    if (m_param)
        m_param->getText(text);
    // An empty text is never due, so a tip whose text becomes empty while shown fades out again.
    const bool due = m_target->getInteractionState().markedSeconds > m_showTime && m_param && !text.empty();
    if (due && !m_shown) {
        m_anchor = m_cursor;
        m_shown = true;
        blendToGoal(SHOWN_GOAL);
        layout(false, false);
    } else if (!due) {
        fadeOut();
    }
    if (m_param && m_label) {
        // The text is asked for again on every update because it may change under a shown tip; the
        // window is measured anew only when the label's text really changed.
        const std::wstring before = m_label->getText();
        m_param->getText(text);
        m_label->setText(text);
        if (m_label->getText() != before)
            layout(false, true);
    }
}

void GUITooltip::fadeOut()
{
    // Update calls this on every frame in which nothing is due; the check makes sure the fade
    // starts only once.
    if (!m_shown)
        return;
    m_shown = false;
    blendToGoal(HIDDEN_GOAL);
    layout(false, false);
}

// [SECTION] Layout

void GUITooltip::layout(bool position, bool size)
{
    // Position and size come first because keepInside needs both. With both flags false only the
    // running fade is pointed at the present rectangle, as is needed after each blendToGoal.
    if (position)
        layoutPosition();
    if (size)
        layoutSize();
    if (position || size)
        keepInside();
    retargetFade();
    if (position || size)
        updateRect();
}

void GUITooltip::layoutPosition()
{
    GUIRectParams place;
    place.X_REL = m_cursorRelative.x;
    place.Y_REL = m_cursorRelative.y;
    // On a free axis all terms are replaced, which also drops an earlier keepInside shift. A
    // cursor at 0.25 with the default offset gives X_REL 0.25 and X_OFF 50.
    takeFreeAxes(getGuiRect().position, place + m_positionOffset, m_staticPosition);
}

void GUITooltip::layoutSize()
{
    if (!m_label)
        return;
    GUIRect& labelRect = m_label->getGuiRect();
    const GUIRectParams labelSize = labelRect.size;
    // The text is measured in the default size, since the label's own size may depend on the
    // window that is being sized here. The label gets its own size back afterwards.
    labelRect.size = m_defaultSize;
    m_label->updateRect();
    RECT measured{};
    m_label->calcTextRect(measured);
    labelRect.size = labelSize;
    GUIRectParams size;
    size.X_OFF = float(measured.right - measured.left);
    size.Y_OFF = float(measured.bottom - measured.top);
    // A text 120 pixels wide with the default offset of 20 gives X_OFF 140.
    takeFreeAxes(getGuiRect().size, size + m_sizeOffset, m_staticSize);
}

void GUITooltip::keepInside()
{
    // The absolute rectangle must reflect the terms just set before it is compared with the
    // bounds.
    updateRect();
    RectF bounds = screenRect();
    if (GUIWindow* parent = getParent())
        bounds = parent->getAbsoluteRect();
    const RectF before = getAbsoluteRect();
    RectF inside = before;
    inside.moveInside(bounds);
    GUIRectParams& position = getGuiRect().position;
    // Only the pixel terms take the shift: a tip from 700 to 850 within bounds ending at 800 moves
    // to 650, so X_OFF drops by 50. Layout updates the rectangle afterwards.
    position.X_OFF -= before.left - inside.left;
    position.Y_OFF -= before.top - inside.top;
}

void GUITooltip::retargetFade()
{
    GUIGoalBlend& goals = getGoalBlend();
    // The blend's target goal carries a rectangle of its own. It is copied, given the window's
    // present place and size, and put back, so that a fade under way does not end at an outdated
    // place.
    GUIAnimationsGoal goal = goals.getBlendTargetGoal();
    goal.rect.position = getGuiRect().position;
    goal.rect.size = getGuiRect().size;
    goals.retargetBlend(goal);
    goals.syncTargetGoal();
}

} // namespace Lanthorn
