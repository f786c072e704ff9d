// Templates of a GUI window: copying groups of properties from a template window (see
// GUITemplateRef.h).

#include "engine/gui/GUIWindow.h"

#include "engine/core/Logger.h"
#include "engine/graphics/Texture2DAnimation.h"
#include "engine/gui/GUISystem.h"
#include "engine/gui/GUITooltipParam.h"
#include "engine/gui/GUIValues.h"

namespace Lanthorn {

namespace {

// Puts a clone of the animation (or none) into the slot: every window advances its own.
void cloneAnimationInto(GUIDrawOptions& look, GUIDrawOptions::AnimationSlot slot, Texture2DAnimation* animation)
{
    // A null animation is still passed to the slot, so a template without one replaces the
    // animation the window had.
    Texture2DAnimation* copy = animation ? animation->clone() : nullptr;
    look.setAnimation(slot, copy);
    if (copy)
        copy->release(); // the slot holds its own reference
}

// Copies the state layer's and the shape's draw types into a look.
void copyStateDrawTypes(GUIDrawOptions& look, const GUIDrawOptions& source)
{
    // Background and foreground draw types are left out; the callers that want them copy them
    // separately.
    look.drawTypeX = source.drawTypeX;
    look.drawTypeY = source.drawTypeY;
    look.shapeDrawTypeX = source.shapeDrawTypeX;
    look.shapeDrawTypeY = source.shapeDrawTypeY;
}

// Copies the blend times into a look.
void copyTimes(GUIDrawOptions& look, const GUIDrawOptions& source)
{
    look.activeBlend = source.activeBlend;
    look.inactiveBlend = source.inactiveBlend;
}

} // namespace

void GUIWindow::applyTemplateByName(const GUITemplateRef& ref)
{
    GUIWindow* source = GUISystem::getInstance()->findTemplate(ref.name);
    // An unknown name is only logged: the window keeps all its properties and reading goes on.
    if (!source) {
        logDataError(GUIReadScope::currentFile(), 0,
                     getName() + L": the template \"" + ref.name + L"\" is not known; skipped");
        return;
    }
    applyTemplate(*source, ref.flags);
}

void GUIWindow::applyTemplate(GUIWindow& source, const int& flags)
{
    // A group is copied only if the template offers it and the caller asks for it; a bit missing
    // on either side leaves that group of this window untouched. The steps below run in a fixed
    // order, and where two groups overlap the later one wins.
    const int effective = source.m_offeredTemplateFlags & flags;
    GUIRect& rect = m_state.rect;
    GUIDrawOptions& look = m_state.drawOptions;
    const GUIDrawOptions& sourceLook = source.m_state.drawOptions;
    if (effective & TEMPLATE_POSITION)
        rect.position = source.m_state.rect.position;
    if (effective & TEMPLATE_SIZE) {
        // The size limits travel with the size, so the window does not keep its old limits around
        // the template's size.
        rect.size = source.m_state.rect.size;
        m_minSize = source.m_minSize;
        m_maxSize = source.m_maxSize;
    }
    if (effective & TEMPLATE_TEXTURES)
        copyTemplateTextures(source);
    // This runs before the goals are copied. If both groups are selected, the template's goals
    // replace the ones adjusted here and bring their own blend times.
    if (effective & TEMPLATE_TIMES)
        copyTemplateTimes(source);
    // Overlaps with the textures group, which also copies the state and shape draw types. The
    // difference is the background: here its draw types are copied even if the template has no
    // background texture.
    if (effective & TEMPLATE_DRAWTYPES)
        copyTemplateDrawTypes(source);
    if (effective & TEMPLATE_COLORS) {
        look.modulateColor = sourceLook.modulateColor;
        look.alpha = sourceLook.alpha;
    }
    if (effective & TEMPLATE_OPTIONS)
        copyTemplateOptions(source);
    if (effective & TEMPLATE_ANIMATION_GOALS)
        copyTemplateGoals(source);
}

void GUIWindow::copyTemplateTextures(const GUIWindow& source)
{
    GUIDrawOptions& look = m_state.drawOptions;
    const GUIDrawOptions& from = source.m_state.drawOptions;
    // These slots are overwritten without a check, so whatever the template holds there, even
    // nothing, replaces the window's texture. Background and foreground are treated differently
    // below.
    for (GUIDrawOptions::TextureSlot slot :
         {GUIDrawOptions::TEX_NORMAL, GUIDrawOptions::TEX_PRESS, GUIDrawOptions::TEX_MARK,
          GUIDrawOptions::TEX_PRESS_MARK, GUIDrawOptions::TEX_DISABLE, GUIDrawOptions::TEX_SHAPE})
        look.setTexture(slot, from.getTexture(slot));
    look.normalSourceRect = from.normalSourceRect;
    look.useNormalSourceRect = from.useNormalSourceRect;
    copyStateDrawTypes(look, from);
    look.crossBlend = from.crossBlend;
    look.playAniOnFocus = from.playAniOnFocus;
    // The animations are cloned and not shared, because a shared one would be advanced by both
    // windows.
    cloneAnimationInto(look, GUIDrawOptions::ANI_NORMAL, from.getAniNormal());
    cloneAnimationInto(look, GUIDrawOptions::ANI_MARK, from.getAniMark());
    // A template without a background leaves the window's own background, its source rectangle and
    // its draw types as they are. The foreground below follows the same rule.
    if (Texture2D* background = from.getTexBackground()) {
        look.setTexBackground(background);
        look.backgroundSourceRect = from.backgroundSourceRect;
        look.useBackgroundSourceRect = from.useBackgroundSourceRect;
        look.backDrawTypeX = from.backDrawTypeX;
        look.backDrawTypeY = from.backDrawTypeY;
    }
    if (Texture2D* foreground = from.getTexForeground()) {
        look.setTexture(GUIDrawOptions::TEX_FOREGROUND, foreground);
        look.foregroundSourceRect = from.foregroundSourceRect;
        look.useForegroundSourceRect = from.useForegroundSourceRect;
        look.foreDrawTypeX = from.foreDrawTypeX;
        look.foreDrawTypeY = from.foreDrawTypeY;
    }
}

void GUIWindow::copyTemplateTimes(const GUIWindow& source)
{
    const GUIDrawOptions& from = source.m_state.drawOptions;
    copyTimes(m_state.drawOptions, from);
    // Each goal carries its own draw options with its own blend times, so changing only the
    // window's state would leave the goals with the old times. The start goal is held apart from
    // the list and needs its own call.
    copyTimes(m_goals.getStartGoal().drawOptions, from);
    for (GUIAnimationsGoal& goal : m_goals.getGoals())
        copyTimes(goal.drawOptions, from);
}

void GUIWindow::copyTemplateDrawTypes(const GUIWindow& source)
{
    GUIDrawOptions& look = m_state.drawOptions;
    const GUIDrawOptions& from = source.m_state.drawOptions;
    copyStateDrawTypes(look, from);
    look.backDrawTypeX = from.backDrawTypeX;
    look.backDrawTypeY = from.backDrawTypeY;
}

void GUIWindow::copyTemplateOptions(const GUIWindow& source)
{
    // The assignment replaces every option, including the layout manager: the window's old one is
    // deleted and a fresh one of the template's kind is created.
    m_state.options = source.m_state.options;
    // The list is copied before the walk because the loop appends to m_tooltipParams. If the
    // source were this same window, appending could otherwise invalidate the iterators.
    const std::vector<GUITooltipParam*> params = source.m_tooltipParams;
    for (GUITooltipParam* param : params) {
        // Each window gets its own param objects, with itself as the owner; they are added behind
        // those it already has.
        GUITooltipParam* copy = new GUITooltipParam(*param);
        copy->setOwner(this);
        m_tooltipParams.push_back(copy);
    }
}

void GUIWindow::copyTemplateGoals(const GUIWindow& source)
{
    const GUIGoalBlend& from = source.m_goals;
    // The list, the start goal and the current goal are assigned by value, so later changes to
    // this window's goals do not reach the template.
    m_goals.getGoals() = from.getGoals();
    m_goals.setStartGoal(from.getStartGoal());
    m_goals.getCurrentGoal() = from.getCurrentGoal();
}

} // namespace Lanthorn

