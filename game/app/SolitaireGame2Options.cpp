// Solitaire::SolitaireGame2's options screen and its reactions to the engine and the managers.
//
// The options' widgets set the settings at once: the volumes in the user settings, the card
// size and the style parameter in the style manager, the show-tutorials switch in the tracked
// profile. Full screen is only chosen here; the dispatcher applies it when the options are
// left, and the device then asks the player to confirm the new mode within its waiting time.
// Besides, the game follows the device's resets (the table takes its renderer's screen area and
// the card size follows the screen's height), stops game time while a user tutorial runs and
// plays the music the story asks for.
//
// [SECTION] Helpers
// [SECTION] Sliders
// [SECTION] Full screen, tutorials, particle amount
// [SECTION] Display-mode confirmation
// [SECTION] Device, tutorials and music

#include "game/app/SolitaireGame2.h"

#include "engine/core/LanthornEngine.h"
#include "engine/devices/D3DInitParams.h"
#include "engine/devices/D3DInterface.h"
#include "engine/devices/MusicManager.h"
#include "engine/graphics/LanguageManager.h"
#include "engine/gui/GUICheckbox.h"
#include "engine/gui/GUICheckboxButton.h"
#include "engine/gui/GUILabel.h"
#include "engine/gui/GUIMenuManagerN.h"
#include "engine/gui/GUIMenuN.h"
#include "engine/gui/GUISlider.h"
#include "engine/gui/GUISystem.h"
#include "game/app/MyGlobals.h"
#include "game/progress/Profil.h"
#include "game/progress/SolTutorialManager.h"
#include "game/progress/SolitaireCamera.h"
#include "game/progress/SolitaireRenderer.h"
#include "game/table/Kartenmanager.h"
#include "game/table/StyleManager.h"

#include <cmath>
#include <limits>
#include <string>

using namespace Lanthorn;

namespace Solitaire {

namespace {

// [SECTION] Helpers

// The text keys of "on" and "off".
const wchar_t* const KEY_ON = L"O_AN";
const wchar_t* const KEY_OFF = L"O_AUS";

// The menus the way back from the options passes over.
bool isOptionsMenu(const std::wstring& name)
{
    return name == L"OPTIONENMENU" || name == L"USE_SETTINGS_MENU" || name == L"WARNINGMENU";
}

// A slider value as the whole number its label shows: truncated toward zero (0 for NaN).
int truncatedValue(float value)
{
    if (!(std::fabs(value) < float(std::numeric_limits<int>::max())))
        return std::isnan(value) ? 0 : value < 0.0f ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
    return int(value);
}

// The slider's label shows the value in whole percent through the language's text of the key;
// without that text or a label the label stays as it was.
void showPercent(LanthornEngine& engine, GUISlider& slider, const wchar_t* key, float value)
{
    Text* text = engine.getLanguageManager()->getText(key);
    GUILabel* label = slider.getLabel();
    if (text && label)
        label->setText(text->format({truncatedValue(value)}));
}

// The three show-tutorials boxes (as the game object holds them) with the text keys of their
// labels for on and off.
struct TutorialBoxKeys {
    const wchar_t* on;
    const wchar_t* off;
};
const TutorialBoxKeys TUTORIAL_BOX_KEYS[3] = {
    {L"SHOWTUTS_AN", L"SHOWTUTS_AUS"}, // "T_HELP_CHECKBOX_1"
    {KEY_ON, KEY_OFF},                 // "H_HELP_CHECKBOX_2"
    {KEY_ON, KEY_OFF},                 // "NP_HELP_CHECKBOX_3", on the new-profile screen
};
constexpr int NEW_PROFILE_TUTORIAL_BOX = 2;

} // namespace

void SolitaireGame2::stepBackPastOptions()
{
    GUIMenuN* menu = menuManager->stepHistory(-1, -1.0);
    while (menu && isOptionsMenu(menu->getName()) && menuManager->getHistoryPosition() > 0)
        menu = menuManager->stepHistory(-1, -1.0);
}

// [SECTION] Sliders

void SolitaireGame2::onSoundSlider(GUISlider& slider, const float& percent)
{
    if (myGlobals)
        myGlobals->setSoundVolume(percent);
    showPercent(*engine, slider, L"O_SOUND_VOLUME_PERC", percent);
}

void SolitaireGame2::onMusicSlider(GUISlider& slider, const float& percent)
{
    if (myGlobals)
        myGlobals->setMusicVolume(percent);
    showPercent(*engine, slider, L"O_MUSIC_VOLUME_PERC", percent);
}

void SolitaireGame2::onScaleSlider(GUISlider& slider, const float& percent)
{
    showPercent(*engine, slider, L"O_SCALE_PERC", percent);
    StyleManager::getInstance()->setScaleParam(percent / 100.0f);
}

void SolitaireGame2::onRandomSlider(GUISlider& slider, const float& percent)
{
    showPercent(*engine, slider, L"O_RANDOM_PERC", percent);
    StyleManager::getInstance()->setStyleParam(percent / 100.0f);
}

// [SECTION] Full screen, tutorials, particle amount

void SolitaireGame2::onFullscreenSlider(GUISlider& slider, const float& value)
{
    const bool on = value > 0.5f;
    displayControlMoved = displayControlMoved || on != chosenFullscreen;
    chosenFullscreen = on;
    if (GUILabel* label = slider.getLabel()) {
        LanguageManager* texts = engine->getLanguageManager();
        // Built from the label's own key each time; the key itself stays.
        label->setText(texts->getString(label->getTextId()) + texts->getString(on ? KEY_ON : KEY_OFF));
    }
}

void SolitaireGame2::onFullscreenToggled(GUICheckboxButton& button)
{
    const bool on = button.isChecked();
    displayControlMoved = displayControlMoved || on != chosenFullscreen;
    chosenFullscreen = on;
    GUILabel* label = dynamic_cast<GUILabel*>(button.findWindow(L"O_Fullscreen_Label"));
    if (!label) {
        if (auto* box = dynamic_cast<GUICheckbox*>(button.getParent()))
            label = box->getLabel();
    }
    if (label)
        label->setTextId(on ? KEY_ON : KEY_OFF);
}

void SolitaireGame2::onTutorialCheckbox(GUICheckboxButton& button)
{
    // Setting the other boxes below toggles them, which comes back here.
    if (tutorialBoxReentry)
        return;
    tutorialBoxReentry = true;
    const bool on = button.isChecked();
    if (Profil* profil = solTutorialManager->getProfil()) {
        profil->setShowTutorials(on);
        GUICheckbox* newProfileBox = tutorialBox(NEW_PROFILE_TUTORIAL_BOX);
        const bool onNewProfileScreen = newProfileBox && newProfileBox->getButton() == &button;
        if (on && !onNewProfileScreen)
            solTutorialManager->showTutorial(L"TUTORIALMENU", false, false, D3DXVECTOR2(0.0f, 0.0f));
    }
    checkTutorialBoxes(on, 3);
    tutorialBoxReentry = false;
}

// Ticks the show-tutorials boxes (or clears them) without their slot hearing it, and names the
// state in their labels.
void SolitaireGame2::checkTutorialBoxes(bool checked, int count)
{
    tutorialBoxReentry = true;
    for (int i = 0; i < count && i < 3; ++i) {
        GUICheckbox* box = tutorialBox(i);
        if (!box)
            continue;
        if (GUICheckboxButton* button = box->getButton())
            button->setChecked(checked);
        if (GUILabel* label = box->getLabel())
            label->setTextId(checked ? TUTORIAL_BOX_KEYS[i].on : TUTORIAL_BOX_KEYS[i].off);
    }
    tutorialBoxReentry = false;
}

GUICheckbox* SolitaireGame2::tutorialBox(int i) const
{
    GUICheckbox* box = tutorialBoxes[i];
    // Compared, not followed: a box of screens loaded anew is gone, and its pointer with it.
    if (!box || !guiSystem || dynamic_cast<GUICheckbox*>(guiSystem->findWindow(TUTORIAL_BOX_NAMES[i])) != box)
        return nullptr;
    return box;
}

void SolitaireGame2::showPartikelAmount(float amount)
{
    if (!partikelAmountLabel)
        return;
    partikelAmountLabel->setTextId(amount > 0.75f ? L"O_NORMAL" : amount > 0.25f ? L"O_WENIGE" : L"O_AUS");
}

void SolitaireGame2::showCursorChoice()
{
    const int style = myGlobals ? myGlobals->getMouseCursor() : 0;
    if (auto* box = dynamic_cast<GUICheckboxButton*>(guiSystem->findWindow(L"O_C" + std::to_wstring(style))))
        box->setChecked(true); // its group turns the others off
}

// [SECTION] Display-mode confirmation

void SolitaireGame2::onDisplayModeConfirmRequested()
{
    // The question opens with the whole waiting time in its text, also when a strip covers it
    // before the first tick.
    if (const D3DInitParams* settings = d3dInterface->getInitParams())
        onConfirmSecondsLeft(float(settings->confirmationTime) / 1000.0f);
    menuManager->activateMenuByName(L"USE_SETTINGS_MENU", -1.0);
}

void SolitaireGame2::onConfirmSecondsLeft(const float& seconds)
{
    auto* label = dynamic_cast<GUILabel*>(guiSystem->findWindow(L"US_LABEL"));
    if (Text* text = label ? engine->getLanguageManager()->getText(label->getTextId()) : nullptr)
        label->setText(text->format({double(seconds)}));
}

void SolitaireGame2::onDisplayModeAnswered(const bool& keep)
{
    displayControlMoved = false;
    if (keep) {
        stepBackPastOptions();
        return;
    }
    // The old mode is back: the options show what the device really uses.
    adoptDeviceDisplayMode();
    const D3DPRESENT_PARAMETERS* present = d3dInterface->getPresentParameters();
    currentFullscreen = chosenFullscreen = present && !present->Windowed;
    if (auto* slider = dynamic_cast<GUISlider*>(guiSystem->findWindow(L"FullscreenSlider"))) {
        slider->setValue(chosenFullscreen ? 1.0f : 0.0f);
        onFullscreenSlider(*slider, slider->getValue());
    }
    GUIWindow* control = guiSystem->findWindow(L"O_Fullscreen");
    GUICheckboxButton* button = dynamic_cast<GUICheckboxButton*>(control);
    if (auto* box = dynamic_cast<GUICheckbox*>(control))
        button = box->getButton();
    if (button) {
        button->setChecked(chosenFullscreen);
        onFullscreenToggled(*button);
    }
    if (auto* resolution = dynamic_cast<GUISlider*>(guiSystem->findWindow(L"AufloesungSlider")))
        showDisplayModeInUse(*resolution);
    menuManager->activateMenuByName(L"OPTIONENMENU", -1.0);
}

// [SECTION] Device, tutorials and music

void SolitaireGame2::onResolutionChanged(const unsigned&, const unsigned&)
{
    const RectF area = renderer->getScreenRect();
    const RECT rect{LONG(area.left), LONG(area.top), LONG(area.right), LONG(area.bottom)};
    renderer->setRect(rect, false);
    camera->setScreenRect(rect);
    camera->setViewport(rect);
    layoutScreenFactor = float(rect.bottom) / 768.0f;
    // Card sets and backgrounds load their pictures for the new size at their next draw.
    StyleManager* styles = StyleManager::getInstance();
    const LONG width = std::max(LONG(0), rect.right - rect.left);
    const LONG height = std::max(LONG(0), rect.bottom - rect.top);
    styles->setScreenSize(unsigned(width), unsigned(height));
    // The cards take the size at which the dealt layout fills the new area; before any deal
    // they are sized for a screen 1024 pixels high.
    publishTableSideMargin();
    if (!kartenmanager || !kartenmanager->fitCardsToTable()) {
        displayScale = float(rect.bottom) * 0.0009765625f;
        styles->setScaleParam(scaleParam);
    }
    // The pictures the next table draws first decode behind the screen shown now, once its
    // next frame is on screen (render): the cards' pictures follow the screen, not the layout,
    // so a deal finds them.
    decodeAheadWanted = true;
    // The display change may have replaced the window: where the pointer stands in it is known
    // only once it moves, so no button stays lit where the old window had it.
    unmarkPointerWindow();
}

void SolitaireGame2::onTutorialStarted()
{
    engine->getPerfTimer()->setPause(7, true);
}

void SolitaireGame2::onStartStandardMusic()
{
    playMusic(false);
}

void SolitaireGame2::onStopStandardMusic()
{
}

void SolitaireGame2::onStartMusic(const std::wstring& track)
{
    MusicManager::getInstance()->play(track, false);
}

} // namespace Solitaire
