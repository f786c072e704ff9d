// Solitaire::SolitaireGame2's god powers: the four one-shot bonuses of a campaign level.
//
// God i is the player's once the active profile holds the unlock "GOD<i>". In a campaign level
// every card of suit i brought home adds one to god i's bar ("I_GODS_<i + 1>"), and the
// profile keeps the bar's progress, so a partly charged god carries over to the next level. A
// full bar sparkles, shows its tutorial strip and sound, and reminds the player now and then
// (the frame update). A click on a full bar arms the god's click mode on the card table, a
// second click takes it back; once the card manager has carried the mode out, the god is
// empty again and its achievement counts the use.
//
//   god 0 (KREUZ): turn a face-down card up (armed until the table click that uses it)
//   god 1 (KARO):  undo one move at once
//   god 2 (PIK):   shuffle the variant's shuffle pile at once
//   god 3 (HERZ):  remove a card to the variant's removal pile (armed, like god 0)
//
// A mode that cannot act (no face-down card to show, nothing to undo) leaves the god full.
//
// [SECTION] Gods and their click modes
// [SECTION] Charging and the full bar
// [SECTION] Using a god
// [SECTION] Tooltip

#include "game/app/SolitaireGame2.h"

#include "engine/core/LanthornEngine.h"
#include "engine/core/Random.h"
#include "engine/graphics/LanguageManager.h"
#include "engine/gui/GUIProgressBar.h"
#include "engine/gui/GUITooltipParam.h"
#include "game/app/PageLabels.h"
#include "game/particles/PartikelManager.h"
#include "game/progress/AchivementManager.h"
#include "game/progress/Profil.h"
#include "game/progress/ProfilManager.h"
#include "game/progress/SolTutorialManager.h"
#include "game/table/Karte.h"
#include "game/table/Kartenmanager.h"

#include <string>

namespace Solitaire {

namespace {

// [SECTION] Gods and their click modes

// The gods that have a click mode, and each one's mode (god i charges from suit code i).
constexpr int GOD_MODE_COUNT = 4;
const ClickMode GOD_MODES[GOD_MODE_COUNT] = {CLICKMODE_SHOW, CLICKMODE_UNDO, CLICKMODE_SHUFFLE, CLICKMODE_REMOVE};

// The sparkles of a bar that became full, and the range of its reminder countdown.
const wchar_t* const GOD_READY_EFFECT = L"GOD_READY_EMITTER";
constexpr float READY_AMPLITUDE = 0.25f;
constexpr unsigned READY_HALF_WAVES = 2;
constexpr float REMINDER_MIN = 5.0f;
constexpr float REMINDER_MAX = 10.0f;

// The unlock that makes god `god` the player's.
std::wstring godUnlock(int god)
{
    return L"GOD" + std::to_wstring(god);
}

// The god whose click mode this is; -1 for a mode of no god.
int godOfMode(const ClickMode& mode)
{
    for (int god = 0; god < GOD_MODE_COUNT; ++god)
        if (GOD_MODES[god] == mode)
            return god;
    return -1;
}

} // namespace

// The bar of god `god`; null when the GUI has none.
Lanthorn::GUIProgressBar* SolitaireGame2::godBar(int god) const
{
    return god >= 0 && std::size_t(god) < godBars.size() ? godBars[std::size_t(god)] : nullptr;
}

// Whether the active profile holds god `god`.
bool SolitaireGame2::hasGod(int god) const
{
    const Profil* profil = profilManager->getActiveProfil();
    return profil && profil->isUnlocked(godUnlock(god));
}

// [SECTION] Charging and the full bar

void SolitaireGame2::onCardHome(Karte& card)
{
    const int god = int(card.getFarbe());
    if (!storyFlag || god < 0 || god >= GOD_MODE_COUNT)
        return;
    Lanthorn::GUIProgressBar* bar = godBar(god);
    if (!bar || !hasGod(god))
        return;
    bar->addValue(1.0f);
    profilManager->getActiveProfil()->setPercentGod(unsigned(god), bar->getProgress());
}

void SolitaireGame2::onGodBarFull(Lanthorn::GUIProgressBar& bar)
{
    const D3DXVECTOR2 centre = centreOf(bar);
    partikelManager->spawnFromTo(GOD_READY_EFFECT, centre, centre, READY_AMPLITUDE, READY_HALF_WAVES);
    for (int god = 0; god < int(godBars.size()); ++god) {
        if (godBars[std::size_t(god)] != &bar || !hasGod(god))
            continue;
        if (godReminderTimers.size() < godBars.size())
            godReminderTimers.resize(godBars.size(), -1.0f);
        godReminderTimers[std::size_t(god)] = Lanthorn::randomFloat(REMINDER_MIN, REMINDER_MAX);
        const std::wstring ready = L"GOD_" + std::to_wstring(god) + L"_READY";
        solTutorialManager->showTutorial(ready, false, false, D3DXVECTOR2(0.0f, 0.0f));
        playSound(ready);
        return;
    }
}

// [SECTION] Using a god

void SolitaireGame2::onGodClicked(Lanthorn::GUIWindow& window)
{
    for (int god = 0; god < GOD_MODE_COUNT; ++god) {
        Lanthorn::GUIProgressBar* bar = godBar(god);
        if (bar != &window)
            continue;
        if (bar->getProgress() < 1.0f || !hasGod(god))
            return;
        // A second click on the armed god takes it back.
        const ClickMode mode = GOD_MODES[god];
        kartenmanager->setClickMode(kartenmanager->getClickMode() == mode ? CLICKMODE_NONE : mode);
        return;
    }
}

void SolitaireGame2::onClickModeUsed(const ClickMode& mode)
{
    const int god = godOfMode(mode);
    if (god < 0)
        return;
    if (std::size_t(god) < godReminderTimers.size())
        godReminderTimers[std::size_t(god)] = -1.0f;
    if (Lanthorn::GUIProgressBar* bar = godBar(god))
        bar->setProgress(0.0f);
    if (Profil* profil = profilManager->getActiveProfil())
        profil->setPercentGod(unsigned(god), 0.0f);
    if (Achivement* used = achivementManager->findAchivement(godUnlock(god) + L"_USED"))
        used->setValue(used->value + 1.0f);
}

// [SECTION] Tooltip

// The tooltip's text with the bar's charge in percent.
void SolitaireGame2::onGodTooltip(Lanthorn::GUIWindow& window, Lanthorn::GUITooltipParam& tooltip, std::wstring& text)
{
    const auto* bar = dynamic_cast<const Lanthorn::GUIProgressBar*>(&window);
    const Lanthorn::Text* format = bar ? engine->getLanguageManager()->getText(tooltip.getTextId()) : nullptr;
    if (format)
        text = format->format({double(bar->getProgress()) * 100.0});
}

} // namespace Solitaire
