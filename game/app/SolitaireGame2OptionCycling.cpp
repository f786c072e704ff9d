// Solitaire::SolitaireGame2's option cycling and small option slots: the options' arrows step
// through the backgrounds, the card-set sets and the card backs (round at either end, nothing
// for an empty list); the card-set set boxes pick a set and follow the arrows; the resolution
// slider picks the display mode that leaving the options applies. (The shop's wildcard choice
// lives with the shop.)
//
// The mode chosen on the slider stays "none" (-1) while the mode in use is not one the device
// lists, until the player moves the slider: the slider's start is then no choice of the
// player's, and leaving the options never switches to a mode nobody asked for.
//
// [SECTION] Arrows and boxes
// [SECTION] Resolution

#include "game/app/SolitaireGame2.h"

#include "engine/devices/D3DInterface.h"
#include "engine/gui/GUICheckbox.h"
#include "engine/gui/GUICheckboxButton.h"
#include "engine/gui/GUILabel.h"
#include "engine/gui/GUISlider.h"
#include "engine/gui/GUISystem.h"
#include "game/app/OptionCycling.h"
#include "game/table/StyleManager.h"

#include <cmath>
#include <string>

using namespace Lanthorn;

namespace Solitaire {

namespace {

// The card-set set boxes "O_CARDSETSET0" .. "O_CARDSETSET4".
constexpr int CARD_SET_SET_BOX_COUNT = 5;

// The slider position of a value: truncated toward zero, inside 0 .. count - 1 (0 for NaN).
std::size_t modeIndexOf(float value, std::size_t count)
{
    if (!(value > 0.0f))
        return 0;
    const float last = float(count - 1);
    return value >= last ? count - 1 : std::size_t(value);
}

} // namespace

// [SECTION] Arrows and boxes

void SolitaireGame2::nextBackground(GUIWindow&)
{
    cycleBackground(*StyleManager::getInstance(), 1);
}

void SolitaireGame2::previousBackground(GUIWindow&)
{
    cycleBackground(*StyleManager::getInstance(), -1);
}

void SolitaireGame2::nextCardSetSet(GUIWindow&)
{
    cycleKartensetSet(*StyleManager::getInstance(), 1);
    showCardSetSetChoice();
}

void SolitaireGame2::previousCardSetSet(GUIWindow&)
{
    cycleKartensetSet(*StyleManager::getInstance(), -1);
    showCardSetSetChoice();
}

void SolitaireGame2::nextCardBack(GUIWindow&)
{
    cycleCardBack(*StyleManager::getInstance(), 1);
}

void SolitaireGame2::previousCardBack(GUIWindow&)
{
    cycleCardBack(*StyleManager::getInstance(), -1);
}

void SolitaireGame2::onCardSetSetToggled(GUICheckboxButton& button, int index)
{
    // The boxes are one radio group: the box that goes off in turn chooses nothing.
    if (button.isChecked() && index >= 0)
        StyleManager::getInstance()->selectKartensetSetByIndex(unsigned(index));
}

void SolitaireGame2::showCardSetSetChoice()
{
    StyleManager* styles = StyleManager::getInstance();
    if (!styles->getKartensetSet())
        return;
    const int current = int(styles->indexOfKartensetSet(styles->getKartensetSet()));
    auto* box = dynamic_cast<GUICheckbox*>(guiSystem->findWindow(L"O_CARDSETSET" + std::to_wstring(current)));
    GUICheckboxButton* button = box ? box->getButton() : nullptr;
    if (current < CARD_SET_SET_BOX_COUNT && button)
        button->setChecked(true); // the group turns the others off
}

// [SECTION] Resolution

void SolitaireGame2::onResolutionSliderChanged(GUISlider& slider, const float& value)
{
    const std::size_t count = displayModes ? displayModes->size() : 0;
    if (count == 0)
        return;
    const int index = int(modeIndexOf(value, count));
    if (index != chosenDisplayMode) {
        chosenDisplayMode = index;
        displayControlMoved = true;
    }
    if (GUILabel* label = slider.getLabel())
        label->setText(displayModeToString((*displayModes)[std::size_t(index)], L" "));
}

void SolitaireGame2::showDisplayModeInUse(GUISlider& slider)
{
    // Set without the slot: putting the slider back is no choice of the player's.
    const std::size_t count = displayModes ? displayModes->size() : 0;
    const bool listed = currentDisplayMode >= 0 && std::size_t(currentDisplayMode) < count;
    slider.valueChanged.disconnect(this);
    slider.setValue(listed ? float(currentDisplayMode) : 0.0f);
    if (count > 0)
        slider.valueChanged.connect(this, &SolitaireGame2::onResolutionSliderChanged);
    const D3DInitParams* settings = d3dInterface->getInitParams();
    GUILabel* label = slider.getLabel();
    if (label && settings)
        label->setText(displayModeToString(listed ? (*displayModes)[std::size_t(currentDisplayMode)] : settings->displayMode, L" "));
}

} // namespace Solitaire
