// The construction steps widgets share for their parts (see GUIWidgetParts.h).

#include "engine/gui/GUIWidgetParts.h"

#include "engine/gui/GUISystem.h"
#include "engine/gui/GUIWindow.h"

namespace Lanthorn {

void reapplyTemplatePre(GUIWindow& window)
{
    const GUITemplateRef& ref = window.getTemplatePre();
    // The lookup comes first, so an unknown name ends here without a further attempt to apply it.
    if (!ref.name.empty() && GUISystem::getInstance()->findTemplate(ref.name))
        window.applyTemplateByName(ref);
}

void copyLookWithoutPictures(GUIWindow& part, const GUIWindow& owner)
{
    GUIDrawOptions& look = part.getDrawOptions();
    // The assignment has to come before the slots are emptied, or it would bring the owner's
    // pictures back. It replaces the look set on the part earlier, and the emptying touches the
    // part's copy only.
    look = owner.getDrawOptions();
    for (int slot = 0; slot < GUIDrawOptions::TEXTURE_SLOT_COUNT; ++slot)
        look.setTexture(GUIDrawOptions::TextureSlot(slot), nullptr);
    for (int slot = 0; slot < GUIDrawOptions::ANIMATION_SLOT_COUNT; ++slot)
        look.setAnimation(GUIDrawOptions::AnimationSlot(slot), nullptr);
}

void makePassivePart(GUIWindow& part)
{
    GUIWindowOptions& options = part.getOptions();
    options.activateParent = true;
    options.inputIgnore = GUIWindowOptions::INPUT_IGNORE_SELF;
    options.moveParent = true;
    // Comes last, so that the goals take over the three options just set.
    part.getGoalBlend().syncGoals();
}

void placePart(GUIWindow& part, float relX, float relY, float offX, float offY, float sizeRelX, float sizeRelY,
               float sizeOffX, float sizeOffY)
{
    // Only the terms are stored. No updateRect is called here, so the absolute rectangle follows
    // with the next one.
    GUIRect& rect = part.getGuiRect();
    rect.position.X_REL = relX;
    rect.position.Y_REL = relY;
    rect.position.X_OFF = offX;
    rect.position.Y_OFF = offY;
    rect.size.X_REL = sizeRelX;
    rect.size.Y_REL = sizeRelY;
    rect.size.X_OFF = sizeOffX;
    rect.size.Y_OFF = sizeOffY;
}

} // namespace Lanthorn
