// Solitaire::SolitaireGame2's frame update: everything on the game side that moves with time.
//
// Each update first advances the GUI, the menus and the tutorial strips with the real time of
// the update, the texture clock and its once-a-second check. While the window is inactive
// nothing else moves. During a game (the menu "INGAMEMENU") the card table, the table camera
// and the particles advance in whole steps of 1/60 s of game time, so they move at the same
// speed whatever the update rate, and a long stall moves them by one second at most; the bonus
// bars remind the player when they are full. Outside a game the table only animates. Then the
// count-down from a finished level to its results, the counting-up of result numbers, the card
// tooltip following the cursor, the banners, the cursors and the campaign map's animations and
// pulses, the new-profile name check (a name already taken shows in a warning style), the options screen's background preview and the
// achievement popups.
//
// [SECTION] The update
// [SECTION] The card table
// [SECTION] Results
// [SECTION] Screens and animations

#include "game/app/SolitaireGame2.h"

#include <algorithm>

#include "engine/core/LanthornEngine.h"
#include "engine/render3d/WorldView.h"
#include "engine/devices/DirectInputInterface.h"
#include "engine/graphics/LanguageManager.h"
#include "engine/graphics/Texture2DAnimation.h"
#include "engine/graphics/TextureInitParams.h"
#include "engine/gui/GUIButton.h"
#include "engine/gui/GUILabel.h"
#include "engine/gui/GUIMenuManagerN.h"
#include "engine/gui/GUIProgressBar.h"
#include "engine/gui/GUISystem.h"
#include "engine/gui/GUIWindow.h"
#include "engine/gui/tutorial/TutorialManager.h"
#include "engine/gui/tutorial/TutorialPage.h"
#include "game/app/FrameTiming.h"
#include "game/app/PageLabels.h"
#include "game/progress/AchivementManager.h"
#include "game/particles/PartikelManager.h"
#include "game/progress/ExtendedTutorialManager.h"
#include "game/progress/ProfilManager.h"
#include "game/progress/SolitaireCamera.h"
#include "game/table/Background.h"
#include "game/table/Kartenmanager.h"
#include "game/table/StyleManager.h"
#include "game/story/StoryPart.h"

#include <cmath>

namespace Solitaire {

namespace {

// The menus the update looks at.
const wchar_t* const MENU_PAUSE = L"PAUSEMENU";
const wchar_t* const MENU_TUTORIAL = L"TUTORIALMENU";
const wchar_t* const MENU_RESULTS = L"AUSWERTUNGMENU";
const wchar_t* const MENU_OPTIONS = L"OPTIONENMENU";
const wchar_t* const MENU_NEW_PROFILE = L"NEUESPROFIL";

// The new-profile dialog's name field and its font styles for a free and a taken name.
const wchar_t* const NEW_PROFILE_NAME = L"NP_ProfilName_LABEL";
const wchar_t* const NAME_STYLE_FREE = L"NP_FontStyle_OK";
const wchar_t* const NAME_STYLE_TAKEN = L"NP_FontStyle_ERR";

// The tutorial page behind which the table stands completely still.
const wchar_t* const PAGE_EXTRA_CARD_FOUND = L"EXTRACARD_FOUND";

// The sparkles that remind the player of a full god bar or tip button.
const wchar_t* const GOD_REMINDER_EFFECT = L"GOD_READY_EMITTER_ERINNERN";
const wchar_t* const TIP_REMINDER_EFFECT = L"TIPP_READY_EMITTER_ERINNERN";
constexpr float REMINDER_AMPLITUDE = 0.25f;
constexpr unsigned REMINDER_HALF_WAVES = 2;

// The medal windows' goal when gone and blend time, and the sounds of the medals by level
// result (index 0 stands for every result without a medal).
const wchar_t* const GOAL_GONE = L"WEG";
constexpr double MEDAL_BLEND_SECONDS = 1.0;
const wchar_t* const MEDAL_SOUNDS[5] = {L"LOSE", L"BRONZE", L"SILBER", L"GOLD", L"PERFEKT"};
const wchar_t* const COUNT_POINTS_SOUND = L"COUNT_POINTS";

// The card tooltip window sits this far up and left of the cursor, at this size.
constexpr float TOOLTIP_CURSOR_OFFSET = 20.0f;
constexpr float TOOLTIP_SIZE = 40.0f;
// Where the card tooltip window waits while the pause menu is shown: off the screen.
constexpr float TOOLTIP_PARKED = -1000.0f;

// The level highlight restarts once it has run this far below 0.
constexpr double HIGHLIGHT_WRAP = -0.8;

// The anchor of a pulsing building: its size is kept about its bottom centre.
constexpr int PULSE_ANCHOR = 20;

// The medal window index of a level result: 2 bronze .. 5 perfect; 0 for anything else.
int medalIndex(int levelResult)
{
    return levelResult >= 2 && levelResult <= 5 ? levelResult - 1 : 0;
}

// Places a window at a pixel position and size inside its parent and lays it out again.
void placeWindow(Lanthorn::GUIWindow& window, const D3DXVECTOR2& position, const D3DXVECTOR2* size)
{
    Lanthorn::GUIRect& rect = window.getGuiRect();
    rect.position = Lanthorn::GUIRectParams(D3DXVECTOR2(0.0f, 0.0f), position, D3DXVECTOR2(0.0f, 0.0f));
    if (size)
        rect.size = Lanthorn::GUIRectParams(D3DXVECTOR2(0.0f, 0.0f), *size, D3DXVECTOR2(0.0f, 0.0f));
    window.updateRect();
}

// The top-left corner of a window's parent on the screen; 0, 0 without a parent.
D3DXVECTOR2 parentCorner(const Lanthorn::GUIWindow& window)
{
    const Lanthorn::GUIWindow* parent = window.getParent();
    if (!parent)
        return D3DXVECTOR2(0.0f, 0.0f);
    return D3DXVECTOR2(parent->getAbsoluteRect().left, parent->getAbsoluteRect().top);
}

// The centre of a window on the screen.
D3DXVECTOR2 windowCentre(const Lanthorn::GUIWindow& window)
{
    const Lanthorn::RectF& rect = window.getAbsoluteRect();
    return D3DXVECTOR2((rect.left + rect.right) * 0.5f, (rect.top + rect.bottom) * 0.5f);
}

// Sparkles from a full bar's centre, once its reminder timer has run out.
void remindOfBar(const Lanthorn::GUIProgressBar* bar, float& timer, const float& realDelta, const wchar_t* effect)
{
    if (!bar || bar->getProgress() < 1.0f || !countDownReminder(timer, realDelta))
        return;
    const D3DXVECTOR2 centre = windowCentre(*bar);
    PartikelManager::getInstance()->spawnFromTo(effect, centre, centre, REMINDER_AMPLITUDE, REMINDER_HALF_WAVES);
}

// Whether a guided lesson runs (or ran in this session): it keeps every particle layer moving.
bool extendedTutorialRunning()
{
    return ExtendedTutorialManager::getInstance()->isRunning();
}

// The most one update advances the particles: after a late frame a short effect (a burst of
// sparks lives under a second) would otherwise start and end unseen.
constexpr double MAX_PARTIKEL_STEP = 0.1;

// Advances the particles of the layer (-1: every layer); those of other layers stand still.
void updatePartikel(const double& seconds, const int& layer)
{
    PartikelManager::getInstance()->update(float(std::min(seconds, MAX_PARTIKEL_STEP)), short(layer));
}

} // namespace

// [SECTION] The update

void SolitaireGame2::update()
{
    const double realDelta = engine->getPerfTimer()->getRealDelta();
    const double gameDelta = engine->getPerfTimer()->getGameDelta();
    const float realStep = float(realDelta);

    if (worldView) {
        // Keys typed into the console do not fly the camera.
        worldView->update(realDelta, engine->isConsoleVisible());
        return;
    }
    guiSystem->update(realDelta);
    menuManager->update(realDelta);
    tutorialManager->update(realDelta);
    // The texture clock, and once a second of real time the textures' idle check (the texture
    // system counts that second itself).
    Lanthorn::advanceTextureClock(realDelta);

    if (!windowActive)
        return;

    if (isMenuActive(MENU_INGAME))
        updateTable(realDelta, gameDelta);
    else
        updateOutsideGame(realDelta);

    countDownToResults(realStep);
    countUpResultNumber(realStep);
    followCardTooltip();
    levelHighlightTime -= gameDelta;
    if (levelHighlightTime <= HIGHLIGHT_WRAP)
        levelHighlightTime = 0.0;
    // The running story part moves on real time (the "STORY" strip that frames it pauses the
    // game clock); when it runs out, its end parameters are carried out.
    if (runningStoryPart) {
        ++storyUpdates;
        if (runningStoryPart->update(realStep))
            finishStoryPart();
    }
    moveBanners(gameNameBannerValue, gameNameBannerTarget, helpBannerValue, helpBannerTarget, realStep);
    advanceAnimations(realStep);
    pulseBuildings(realStep);
    checkNewProfileName();
    updateOptionsPreview(realDelta);
    serveAchivementPopups(realStep);
}

void SolitaireGame2::resetTipRecharge()
{
    if (tipButton)
        tipButton->getOptions().enabled = false;
    tipRecharge.setPosition(0.0f);
}

// [SECTION] The card table

void SolitaireGame2::updateTable(const double& realDelta, const double& gameDelta)
{
    engine->getEngineParams().inputParams.scanDoubleClicks = true;
    // A guided lesson advances with the game time: its strips wait while the clock stands.
    ExtendedTutorialManager::getInstance()->update(float(gameDelta));
    const double stepTime = takeFixedSteps(frameStepAccumulator, gameDelta, fixedFrameStep);
    if (stepTime > 0.0)
        advanceTableSteps(stepTime, realDelta);

    if (gameDelta == 0.0) {
        if (extendedTutorialRunning())
            updatePartikel(realDelta, -1);
        // Behind the page of a found extra card the table stands completely still.
        const Lanthorn::TutorialPage* page = tutorialManager->getCurrentPage();
        const bool stillBehindPage =
            isMenuActive(MENU_TUTORIAL) && page && page->getName() == PAGE_EXTRA_CARD_FOUND;
        const Lanthorn::MouseState& mouse = Lanthorn::DirectInputInterface::getInputStates()->mouse;
        kartenmanager->update(0.0, stillBehindPage ? 0.0 : realDelta, tablePosition(mouse));
    }
    if (timeAchivement)
        timeAchivement->setValue(timeAchivement->value + float(gameDelta));
}

void SolitaireGame2::advanceTableSteps(const double& stepTime, const double& realDelta)
{
    const Lanthorn::MouseState& mouse = Lanthorn::DirectInputInterface::getInputStates()->mouse;
    const D3DXVECTOR2 cursor(mouse.absoluteX, mouse.absoluteY);
    const bool edgeScroll =
        kartenmanager->isScrollAllowed() && !guiHoldsMouse() && !kartenmanager->isCursorOnDynamicStapel();
    cameraState = camera->update(stepTime, &cursor, edgeScroll);
    kartenmanager->update(stepTime, stepTime, tablePosition(mouse));
    updatePartikel(stepTime, -1);
    tipRecharge.update(float(stepTime));
    refreshHud();
    remindFullBars(float(realDelta));
}

void SolitaireGame2::remindFullBars(const float& realDelta)
{
    if (godReminderTimers.size() < godBars.size())
        godReminderTimers.resize(godBars.size(), -1.0f);
    for (std::size_t i = 0; i < godBars.size(); ++i)
        remindOfBar(godBars[i], godReminderTimers[i], realDelta, GOD_REMINDER_EFFECT);
    remindOfBar(tipButton, tipReminderTimer, realDelta, TIP_REMINDER_EFFECT);
}

void SolitaireGame2::updateOutsideGame(const double& realDelta)
{
    engine->getEngineParams().inputParams.scanDoubleClicks = false;
    cameraState = 0;
    // The screens' particles are on layer 2; a running lesson keeps every layer moving.
    updatePartikel(realDelta, extendedTutorialRunning() ? -1 : 2);
    if (!isMenuActive(MENU_PAUSE)) {
        const Lanthorn::MouseState& mouse = Lanthorn::DirectInputInterface::getInputStates()->mouse;
        kartenmanager->update(0.0, realDelta, tablePosition(mouse));
        return;
    }
    // The pause menu hides the card tooltip.
    cardTooltipShowing = false;
    if (cardTooltipWindow) {
        placeWindow(*cardTooltipWindow, D3DXVECTOR2(TOOLTIP_PARKED, TOOLTIP_PARKED), nullptr);
        if (guiSystem->getMarkedWindow() == cardTooltipWindow)
            guiSystem->setMarkedWindow(nullptr);
    }
}

// [SECTION] Results

void SolitaireGame2::countDownToResults(const float& realDelta)
{
    if (!resultCounting || isMenuActive(MENU_GAME_LOST))
        return;
    const ResultCountdownMarks marks = countDownResult(resultCountdown, realDelta, resultSkip, campaignCountdownBase);
    if (storyFlag && marks.medalMark) {
        const int medal = medalIndex(levelResult);
        if (Lanthorn::GUIWindow* window = resultWindows[medal]) {
            window->blendToGoal(GOAL_SHOWN, MEDAL_BLEND_SECONDS);
            playSound(MEDAL_SOUNDS[medal]);
        }
    }
    if (storyFlag && marks.hideMark)
        for (Lanthorn::GUIWindow* window : resultWindows)
            if (window)
                window->blendToGoal(GOAL_GONE, MEDAL_BLEND_SECONDS);
    if (marks.ended) {
        playSound(COUNT_POINTS_SOUND);
        menuManager->activateMenuByName(MENU_RESULTS, MENU_OWN_SPEED);
        resultCounting = false;
    }
}

void SolitaireGame2::countUpResultNumber(const float& realDelta)
{
    if (!countingLabel || !isMenuActive(MENU_RESULTS))
        return;
    resultCounter.update(realDelta);
    Lanthorn::LanguageManager* texts = engine->getLanguageManager();
    if (texts->getText(countingLabel->getTextId())) {
        const std::wstring number = numberText(resultCounter.current);
        countingLabel->setText(texts->format(countingLabel->getTextId(), {Lanthorn::FormatArg(number.c_str())}));
    }
    if (resultCounter.position >= 1.0f)
        countingLabel = nullptr;
}

// [SECTION] Screens and animations

void SolitaireGame2::followCardTooltip()
{
    if (!cardTooltipWindow || !cardTooltipShowing)
        return;
    const Lanthorn::MouseState& mouse = Lanthorn::DirectInputInterface::getInputStates()->mouse;
    const D3DXVECTOR2 corner = parentCorner(*cardTooltipWindow);
    const D3DXVECTOR2 position(mouse.absoluteX - TOOLTIP_CURSOR_OFFSET - corner.x,
                               mouse.absoluteY - TOOLTIP_CURSOR_OFFSET - corner.y);
    const D3DXVECTOR2 size(TOOLTIP_SIZE, TOOLTIP_SIZE);
    placeWindow(*cardTooltipWindow, position, &size);
}

void SolitaireGame2::advanceAnimations(const float& realDelta)
{
    for (Lanthorn::Texture2DAnimation* animation : mapAnimations)
        if (animation)
            animation->update(realDelta);
    // The pointers play forward while the left button is held and back when it is released;
    // the scroll arrows simply run. The god cursors stand still.
    const bool pressed = Lanthorn::DirectInputInterface::getInputStates()->mouse.isButtonDown(Lanthorn::MOUSE_LEFT);
    for (int i = 0; i < CURSOR_GOD_FIRST && i < int(cursorAnimations.size()); ++i) {
        if (!cursorAnimations[i])
            continue;
        const bool pointer = i >= CURSOR_POINTER_FIRST;
        cursorAnimations[i]->update(pointer && !pressed ? -realDelta : realDelta);
    }
    if (arrowAnimation)
        arrowAnimation->update(realDelta);
    if (starAnimation)
        starAnimation->update(realDelta);
}

void SolitaireGame2::pulseBuildings(const float& realDelta)
{
    const std::size_t count = std::min({buildings.size(), buildingPulses.size(), buildingUnlockGoals.size()});
    for (std::size_t i = 0; i < count; ++i) {
        BuildingPulse& pulse = buildingPulses[i];
        const Lanthorn::GUIAnimationsGoal* goal = buildingUnlockGoals[i];
        Lanthorn::GUIWindow* building = buildings[i];
        if (pulse.timer < 0.0f || !goal || !building)
            continue;
        pulse.timer -= realDelta * pulse.speed;
        building->applyGoal(*goal);
        if (pulse.timer > 0.0f) {
            building->applyGoal(*goal);
            const Lanthorn::RectF rect = building->getAbsoluteRect();
            const PulseScale scale = pulseScale(pulse.timer, pulse.period, pulse.amplitude);
            const D3DXVECTOR2 size(scale.width * (rect.right - rect.left), scale.height * (rect.bottom - rect.top));
            const D3DXVECTOR2 corner = parentCorner(*building);
            const D3DXVECTOR2 position((rect.left + rect.right) * 0.5f - size.x * 0.5f - corner.x,
                                       rect.bottom - size.y - corner.y);
            building->getGuiRect().setAnchor(PULSE_ANCHOR);
            placeWindow(*building, position, &size);
        } else if (pulse.timer > -1.0f) {
            building->applyGoal(*goal);
            pulse.timer = -1.0f;
        }
    }
}

void SolitaireGame2::checkNewProfileName()
{
    if (!isMenuActive(MENU_NEW_PROFILE))
        return;
    Lanthorn::GUIWindow* window = guiSystem->findWindow(NEW_PROFILE_NAME);
    Lanthorn::GUILabel* label = dynamic_cast<Lanthorn::GUILabel*>(window);
    if (!label)
        if (Lanthorn::GUIButton* button = dynamic_cast<Lanthorn::GUIButton*>(window))
            label = button->getLabel();
    if (!label)
        return;
    // A name that another profile already has shows in the warning style.
    const wchar_t* style = profilManager->findProfil(trimmedProfileName(label->getText())) ? NAME_STYLE_TAKEN : NAME_STYLE_FREE;
    for (unsigned state : {Lanthorn::GUILabel::STYLE_NORMAL, Lanthorn::GUILabel::STYLE_MARKED})
        if (label->getFontStyleName(state) != style)
            label->setFontStyle(style, state);
}

void SolitaireGame2::updateOptionsPreview(const double& realDelta)
{
    if (!isMenuActive(MENU_OPTIONS))
        return;
    optionsBackgroundTimers[0] += realDelta;
    if (!advancePreviewTimer(optionsBackgroundTimers[1], realDelta))
        return;
    if (Background* background = StyleManager::getInstance()->getBackground())
        background->pickRandomTexture();
}

void SolitaireGame2::serveAchivementPopups(const float& realDelta)
{
    if (!achivementPopup)
        return;
    if (achivementPopupDelay > 0.0f) {
        achivementPopupDelay -= realDelta;
        if (achivementPopupDelay <= 0.0f)
            hideAchievementPopup();
        return;
    }
    if (achivementPopupQueue.empty() || !canShowAchivementPopup(achivementPopupQueue.front()))
        return;
    Achivement* next = achivementPopupQueue.front();
    achivementPopupQueue.pop_front();
    showAchivementPopup(next);
}

} // namespace Solitaire
