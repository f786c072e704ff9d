// The achievement popup and the achievements page's hover: every new medal of an achievement
// is queued, and the frame update shows the queue one entry at a time in the popup window
// "SOLITAIRE_ACHIVEMENT" (the medal's picture and name, the achievement's name, a sound and
// sparkles) whenever no blocking menu is open and the popup is not blending. On the
// achievements page, pointing at an entry shows its description in the shared text box and
// its medal's sparkles on the entry, until the pointer leaves it.
//
// The frame update serves the queue (SolitaireGame2Update.cpp) and closes the popup after its
// time (hideAchievementPopup, SolitaireGame2Hooks.cpp).
//
// [SECTION] Medal pictures and sparkles
// [SECTION] Popup queue
// [SECTION] Hover on the achievements page

#include "game/app/SolitaireGame2.h"

#include "engine/core/LanthornEngine.h"
#include "engine/graphics/LanguageManager.h"
#include "engine/graphics/TextureAnimationLibrary.h"
#include "engine/gui/GUIButton.h"
#include "engine/gui/GUIGoalBlend.h"
#include "engine/gui/GUILabel.h"
#include "engine/gui/GUISystem.h"
#include "engine/gui/GUIWindow.h"
#include "game/app/PageLabels.h"
#include "game/particles/PartikelManager.h"
#include "game/progress/AchivementManager.h"
#include "game/table/Kartenmanager.h"

namespace Solitaire {

using Lanthorn::GUILabel;
using Lanthorn::GUIWindow;

namespace {

// [SECTION] Medal pictures and sparkles

// The menus during which no popup opens: the achievements pages, the tutorial, the question
// after a display-mode change and the mini game.
const wchar_t* const BLOCKING_MENUS[] = {L"ACHIVEMENTS_MENU", L"ACHIVEMENTS_MENU2", L"TUTORIALMENU",
                                         L"USE_SETTINGS_MENU", L"MINIGAMEMENU"};

// How long the popup shows, in seconds, and the factor of its blend to "AN".
constexpr float POPUP_SECONDS = 3.0f;
constexpr double POPUP_BLEND_IN = 3.0;

// The picture prefix, sparkle template and popup heading of each medal (none, bronze,
// silver, gold).
struct MedalLook {
    const wchar_t* picturePrefix;
    const wchar_t* sparkles; // empty: no sparkles
    const wchar_t* heading;  // text key; empty: the heading's own text
};
const MedalLook MEDAL_LOOKS[] = {{L"NIX_", L"", L""},
                                 {L"BRONZE_", L"SOLITAIRE_ACHIVE_PARTIKEL_BRONZE", L"ACH_POPUP_TITLE_BRONZE"},
                                 {L"SILBER_", L"SOLITAIRE_ACHIVE_PARTIKEL_SILBER", L"ACH_POPUP_TITLE_SILBER"},
                                 {L"GOLD_", L"SOLITAIRE_ACHIVE_PARTIKEL_GOLD", L"ACH_POPUP_TITLE_GOLD"}};

// The key of an achievement's name, as the achievements page names it.
const wchar_t* const NAME_KEY_PREFIX = L"ACHN_";

// The look of a medal; null for a value outside 0 to 3.
const MedalLook* medalLook(const AchivementMedal& medal)
{
    const int index = int(medal);
    if (index < 0 || index > int(MEDAL_GOLD))
        return nullptr;
    return &MEDAL_LOOKS[index];
}

// Sparkles of the template started at the window's centre, emitting from the window and never
// ending by themselves, with a reference for the caller; null when the template is empty or
// unknown.
SolPartikel* holdSparklesOn(PartikelManager& partikel, const std::wstring& templ, GUIWindow& window)
{
    if (templ.empty())
        return nullptr;
    SolPartikel* sparkles = partikel.spawnAt(templ, centreOf(window));
    if (!sparkles)
        return nullptr;
    sparkles->setAttachedObject(&window);
    sparkles->setFinishOverride(-1);
    sparkles->addRef();
    return sparkles;
}

// The label shows the text of the key in the current language; without such a text (or
// without a key) it shows its own text again.
void showTextOf(GUILabel* label, const std::wstring& key)
{
    if (!label)
        return;
    Lanthorn::LanguageManager* texts = Lanthorn::LanthornEngine::getInstance()->getLanguageManager();
    if (const Lanthorn::Text* text = key.empty() ? nullptr : texts->getText(key))
        label->setText(text->getBody());
    else
        label->setTextId(label->getTextId());
}

// Ends sparkles held by the caller (the particle manager deletes them in its next update) and
// lets go of them.
void endSparkles(SolPartikel*& sparkles)
{
    if (!sparkles)
        return;
    sparkles->setFinishOverride(1);
    sparkles->release();
    sparkles = nullptr;
}

} // namespace

// [SECTION] Popup queue

void SolitaireGame2::onAchivementMedalChanged(Achivement& achivement, const AchivementMedal&)
{
    achivementPopupQueue.push_back(&achivement);
}

bool SolitaireGame2::canShowAchivementPopup(Achivement*)
{
    if (!achivementPopup || achivementPopup->getGoalBlend().isBlending())
        return false;
    for (const wchar_t* menu : BLOCKING_MENUS)
        if (isMenuActive(menu))
            return false;
    return true;
}

bool SolitaireGame2::showAchivementPopup(Achivement* achivement)
{
    if (!achivement)
        return false;
    const MedalLook* look = medalLook(achivement->getMedal());
    if (!look)
        return false;
    Lanthorn::Texture2DAnimation* picture =
        Lanthorn::TextureAnimationLibrary::getInstance()->getAnimation(look->picturePrefix + achivement->getName());
    if (!picture || !achivementPopup)
        return false;

    GUIWindow* pictureWindow = achivementPopup->findWindow(L"SOLITAIRE_ACHIVEMENT_PIC");
    (pictureWindow ? pictureWindow : achivementPopup)->getDrawOptions().setAniBackground(picture);
    // The heading names the medal, the text below it the achievement that earned it.
    showTextOf(Lanthorn::labelOf(achivementPopup->findWindow(L"SOLITAIRE_ACHIVEMENT_TITLE")), look->heading);
    showTextOf(Lanthorn::labelOf(achivementPopup->findWindow(L"SOLITAIRE_ACHIVEMENT_TEXT")),
               NAME_KEY_PREFIX + achivement->getName());
    // The blend starts from where the popup stands now, with its new picture.
    achivementPopup->getGoalBlend().syncTargetGoal();
    achivementPopup->blendToGoal(L"AN", POPUP_BLEND_IN);
    achivementPopupDelay = POPUP_SECONDS;
    startSound(L"ACHIVEMENT_UNLOCKED");

    if (achivementParticleWindow) {
        endSparkles(achivementPopupPartikel);
        achivementPopupPartikel = holdSparklesOn(*partikelManager, look->sparkles, *achivementParticleWindow);
    }
    return true;
}

// [SECTION] Hover on the achievements page

void SolitaireGame2::onAchivementEntryMarked(GUIWindow& entry)
{
    endSparkles(achivementHoverPartikel);
    hoveredAchivement = nullptr;
    const std::wstring& name = entry.getName();
    Achivement* achivement = achivementManager->findAchivement(name);

    GUILabel* source = Lanthorn::labelOf(guiSystem->findWindow(L"TEXT_" + name));
    GUILabel* box = Lanthorn::labelOf(guiSystem->findWindow(L"ACHIVE_TEXT_BOX"));
    if (source && box)
        box->setText(source->getText());

    GUIWindow* mask = entry.findWindow(L"PARTIKEL_MASK");
    if (!mask || !achivement)
        return;
    if (const MedalLook* look = medalLook(achivement->getMedal()))
        achivementHoverPartikel = holdSparklesOn(*partikelManager, look->sparkles, *mask);
    hoveredAchivement = achivement;
}

void SolitaireGame2::onAchivementEntryUnmarked(GUIWindow&)
{
    endSparkles(achivementHoverPartikel);
    hoveredAchivement = nullptr;
    if (GUILabel* box = Lanthorn::labelOf(guiSystem->findWindow(L"ACHIVE_TEXT_BOX")))
        box->setTextId(box->getTextId());
}

} // namespace Solitaire
