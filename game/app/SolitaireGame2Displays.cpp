// Solitaire::SolitaireGame2's in-game displays: the labels of the table screen brought up to
// date with the running game, and the places the table's effects fly to.
//
// `refreshHud` runs every fixed step of a game, at its start and at its end. Each label shows
// its own text key's text filled with the numbers of the moment: points, spendable points,
// multiplier, time, combo, extra cards found; the combo and the multiplier only while the
// game's scoring rules run combos. The combo and the extra cards show the next
// medal to aim for while the variant sets goals for them (their text key then gets "_GOAL"
// and the goal window the medal reached so far), and the medal window of the whole level
// shows the medal the game would earn if it ended now. The labels' centres are where the
// points, multiplier, combo and extra-card effects fly.
//
// The campaign's displays: the star bars of the chapter being played with the medal marks on
// them, the chapters' results worked out from the profile's records and shown on the campaign
// map's level windows, and the chapter windows' goals.
//
// The campaign map: the information line of the level under the mouse, and the buildings,
// objects and chapters as the active profile has unlocked them. A building unlocked since the
// map was last shown blends in, pulses and sparkles with its own sound; the fireworks go up
// once. The profile keeps a "_SHOWN" unlock for each, so both happen once per profile.
//
// [SECTION] Goal choice
// [SECTION] In-game labels
// [SECTION] Campaign displays
// [SECTION] Campaign map

#include "game/app/SolitaireGame2.h"

#include "engine/core/LanthornEngine.h"
#include "engine/core/PerfTimer.h"
#include "engine/graphics/LanguageManager.h"
#include "engine/gui/GUILabel.h"
#include "engine/gui/GUIProgressBar.h"
#include "engine/gui/GUISystem.h"
#include "engine/gui/GUIWindow.h"
#include "game/app/DisplayPositions.h"
#include "game/app/PageLabels.h"
#include "game/progress/LevelResult.h"
#include "game/particles/PartikelManager.h"
#include "game/progress/Profil.h"
#include "game/progress/ProfilManager.h"
#include "game/progress/SolCategorie.h"
#include "game/progress/SolSolitaire.h"
#include "game/progress/SolVariant.h"
#include "game/progress/SolitaireCamera.h"
#include "game/progress/SolitaireManager.h"
#include "game/progress/SolitaireRenderer.h"
#include "game/progress/StatistikManager.h"
#include "game/table/GameStyle.h"
#include "game/table/Kartenmanager.h"

namespace Solitaire {

namespace {

// The text key suffix of a label that shows the next goal.
const wchar_t* const GOAL_SUFFIX = L"_GOAL";

// The goals of a kind the variant does not set (or of no variant).
const unsigned NO_GOALS[3] = {0, 0, 0};

// Chapter `number` of the campaign: its game "KAPITEL_<number>", null without one.
SolSolitaire* chapterGame(const SolCategorie* campaign, const int& number)
{
    if (!campaign)
        return nullptr;
    const std::wstring name = L"KAPITEL_" + std::to_wstring(number);
    for (SolSolitaire* game : campaign->getGames())
        if (game->getName() == name)
            return game;
    return nullptr;
}

// The chapter states follow the results of the profile's chapter records, for the campaign's
// chapters that have a record and a state.
void takeChapterResults(std::vector<std::pair<Lanthorn::GUIWindow*, int>>& chapterStates, Profil& profil,
                        const SolCategorie* campaign)
{
    const std::size_t chapterCount = campaign ? campaign->getGames().size() : 0;
    for (std::size_t c = 0; c < chapterCount && c < chapterStates.size(); ++c)
        if (const Profil::Kapitel* kapitel = profil.getKapitel(int(c)))
            chapterStates[c].second = kapitel->result;
}

// The window takes the goal at once unless it has it already (a goal taken again would
// announce itself again every step).
void keepGoal(Lanthorn::GUIWindow* window, const wchar_t* goal)
{
    if (window->getGoalBlend().getCurrentGoal().getName() != goal)
        window->setGoal(goal);
}

// Where the fireworks go up, as fractions of the table's drawing window: points of the map's
// 1024 x 768 layout, the last two beyond the window's right edge.
const D3DXVECTOR2 FIREWORK_POINTS[4] = {
    {473.0f / 1024.0f, 649.0f / 768.0f},
    {565.0f / 1024.0f, 291.0f / 768.0f},
    {1176.0f / 1024.0f, 444.0f / 768.0f},
    {1685.0f / 1024.0f, 430.0f / 768.0f},
};

} // namespace

// [SECTION] Goal choice

HudGoal chooseHudGoal(const unsigned& reached, const unsigned goals[3], const bool& used, const unsigned& otherwise)
{
    if (used) {
        // Slot 2 is bronze, 1 silver, 0 gold: the first one not reached is the next goal.
        static const wchar_t* const REACHED[3] = {L"SILBER", L"BRONZE", L"NIX"};
        for (int slot = 2; slot >= 0; --slot)
            if (reached < goals[slot])
                return {REACHED[slot], goals[slot], true};
        return {L"GOLD", otherwise, false};
    }
    return {L"WEG", otherwise, false};
}

// [SECTION] In-game labels

void SolitaireGame2::refreshHud()
{
    const SolVariant* variant = solitaireManager->getActualVariant();
    const Statistik* game = solitaireManager->getGameStatistik();
    bool points = false, time = false, extraCards = false, restCards = false, combo = false;
    if (variant)
        variant->getUsedGoals(points, time, extraCards, restCards, combo);
    const GameStyle* gameStyle = kartenmanager->getGameStyle();

    // The points as a number text, as the results page shows them.
    if (pointsLabel) {
        pointsDisplayPos = centreOf(*pointsLabel);
        const float displayed = kartenmanager->getDisplayedScorePlus() + kartenmanager->getDisplayedScoreMinus();
        fillLabel(pointsLabel, {numberText(displayed).c_str()});
    }
    if (points2Label) {
        pointsDisplayPos = centreOf(*points2Label);
        fillLabel(points2Label, {numberText(kartenmanager->getDisplayedPlayerPoints()).c_str()});
    }
    // Scoring rules without automatic combos never raise the combo or the multiplier: the
    // game shows neither then, rather than "Combo 0" and "x1.0" through the whole game.
    const bool combos = gameStyle && gameStyle->autoMultiplier;
    if (multiplierLabel) {
        multiplierDisplayPos = centreOf(*multiplierLabel);
        keepGoal(multiplierLabel, combos ? L"AN" : L"AUS");
        fillLabel(multiplierLabel, {double(gameStyle ? gameStyle->getMultiplier() : 1.0f)});
    }
    if (timeLabel && game)
        fillLabel(timeLabel, {double(game->time)});
    if (comboLabel && comboAnimation && game) {
        comboDisplayPos = centreOf(*comboLabel);
        const unsigned best = game->maxCombo;
        const HudGoal goal = chooseHudGoal(best, variant ? variant->combo : NO_GOALS, combo, best);
        keepGoal(comboLabel, combos ? L"AN" : L"AUS");
        comboAnimation->setGoal(combos ? goal.goal : L"WEG");
        const unsigned count = gameStyle ? gameStyle->getComboCount() : 0;
        fillLabel(comboLabel, {count, goal.target}, goal.suffixed ? GOAL_SUFFIX : L"");
    }
    if (itemLabel && itemAnimation) {
        D3DXVECTOR2 target;
        renderer->screenToTarget(target, centreOf(*itemLabel));
        camera->screenToTable(extraCardTargetPos, target, false);
        const unsigned found = kartenmanager->getExtraCardsFound();
        const HudGoal goal =
            chooseHudGoal(found, variant ? variant->extraCards : NO_GOALS, extraCards, variant ? variant->stars : 0);
        itemAnimation->setGoal(goal.goal);
        fillLabel(itemLabel, {found, goal.target}, goal.suffixed ? GOAL_SUFFIX : L"");
    }
    if (medalTotalLabel && game) {
        int medal = 0;
        if (variant)
            medal = variant->calcResult(kartenmanager->getScore(), game->time, kartenmanager->getExtraCardsFound(),
                                        kartenmanager->getRemainingKartenCount(), kartenmanager->getProgress(), *game);
        takeGoal(medalTotalLabel, medal >= 2 && medal <= 4 ? medalGoal(medal, L"NIX") : L"NIX");
    }
}

// [SECTION] Campaign displays
// The campaign map's buildings, locked objects and fireworks come with the campaign map.

void SolitaireGame2::refreshCampaignResults()
{
    Profil* profil = profilManager->getActiveProfil();
    if (!profil)
        return;
    profil->mergeStarsFound();
    const SolCategorie* campaign = solitaireManager->getCategorie(L"KAMPAGNE");
    for (int number = 0; Profil::Kapitel* kapitel = profil->getKapitel(number); ++number)
        if (SolSolitaire* chapter = chapterGame(campaign, number))
            kapitel->result = chapter->calcResult(*kapitel);

    for (std::size_t c = 0; c < campaignLevelWindows.size(); ++c) {
        Profil::Kapitel* kapitel = profil->getKapitel(int(c));
        for (std::size_t l = 0; l < campaignLevelWindows[c].size(); ++l) {
            Lanthorn::GUIWindow* window = campaignLevelWindows[c][l];
            if (!kapitel || kapitel->result == 0) {
                takeGoal(window, L"AUS");
                continue;
            }
            const Profil::Level* level = kapitel->getLevel(int(l));
            if (level)
                takeGoal(window, level->result == 0 ? L"LOCKED" : medalGoal(level->result, L"UNLOCKED"));
        }
    }
    takeChapterResults(chapterStates, *profil, campaign);
}

void SolitaireGame2::refreshChapterProgress()
{
    SolSolitaire* chapter = solitaireManager->getActualSolitaire();
    auto* bar = dynamic_cast<Lanthorn::GUIProgressBar*>(guiSystem->findWindow(L"I_PROGRESS_BAR"));
    if (!bar || !chapter)
        return;
    const float total = float(chapter->totalStars);
    Profil* profil = profilManager->getActiveProfil();
    Profil::Kapitel* kapitel = profil ? profil->getKapitel(startedChapter) : nullptr;
    // The stars found in the chapter, counting the levels' best or their current attempts.
    auto starsFound = [&](bool stored) {
        ResultProgress progress;
        progress.target = 4;
        if (kapitel)
            chapter->getResultProgress(*kapitel, progress, stored);
        return float(progress.starsFound);
    };
    bar->setMaxValue(total);
    if (auto* best = dynamic_cast<Lanthorn::GUIProgressBar*>(guiSystem->findWindow(L"I_PROGRESS_BAR2"))) {
        best->setMaxValue(total);
        best->setValue(starsFound(true));
    }
    bar->setValue(starsFound(false));
    // The medal marks on the bar, which fills from the bottom (no star) to the top (all).
    const wchar_t* const MARKS[3] = {L"I_PROGRESS_GOLD", L"I_PROGRESS_SILBER", L"I_PROGRESS_BRONZE"};
    for (int slot = 0; slot < 3 && total > 0.0f; ++slot) {
        Lanthorn::GUIWindow* mark = guiSystem->findWindow(MARKS[slot]);
        if (!mark)
            continue;
        Lanthorn::GUIRect& rect = mark->getGuiRect();
        rect.position.Y_REL = 1.0f - float(chapter->extraCards[slot]) / total - rect.size.Y_REL / 2.0f;
        mark->updateRect();
    }
}

void SolitaireGame2::applyChapterStates()
{
    static const wchar_t* const GOALS[5] = {L"AUS", L"UNLOCKED", L"BRONZE", L"SILBER", L"GOLD"};
    for (const auto& [window, state] : chapterStates)
        if (state >= 0 && state <= 4)
            takeGoal(window, GOALS[state]);
}

// [SECTION] Campaign map

void SolitaireGame2::showLevelInfo(const int& chapter, const int& level)
{
    if (!mapInfoLabel)
        return;
    Lanthorn::LanguageManager* texts = engine->getLanguageManager();
    std::wstring chapterText, levelText;
    SolSolitaire* game = chapter >= 0 ? chapterGame(solitaireManager->getCategorie(L"KAMPAGNE"), chapter) : nullptr;
    if (game)
        chapterText = texts->getString(game->textId);
    if (game && level >= 0) {
        const std::wstring name = L"LEVEL_" + std::to_wstring(level);
        for (const SolVariant* variant : game->getVariants())
            if (variant->getName() == name) {
                levelText = texts->getString(variant->textId);
                break;
            }
    }
    fillLabel(mapInfoLabel, {chapterText.c_str(), levelText.c_str()});
}

void SolitaireGame2::refreshCampaignMap()
{
    Profil* profil = profilManager->getActiveProfil();
    if (!profil)
        return;
    for (std::size_t i = 0; i < buildings.size(); ++i) {
        Lanthorn::GUIWindow* building = buildings[i];
        if (!building)
            continue;
        building->goalReached.disconnect(this);
        const std::wstring& name = building->getName();
        if (!profil->isUnlocked(name)) {
            building->setGoal(L"AUS");
            continue;
        }
        const bool shown = profil->isUnlocked(name + L"_SHOWN");
        if (!shown) {
            // New since the map was last shown: it pulses once it stands, sparkles and sounds.
            building->goalReached.connect(this, &SolitaireGame2::onChapterRevealed);
            if (i < buildingUnlockGoals.size())
                buildingUnlockGoals[i] = &building->findGoal(L"AN");
            sparkleOnWindow(name, *building);
            playSound(name);
        }
        building->blendToGoal(L"AN", shown ? 0.0 : 1.0);
        profil->addUnlock(name + L"_SHOWN", false);
    }

    takeChapterResults(chapterStates, *profil, solitaireManager->getCategorie(L"KAMPAGNE"));
    for (Lanthorn::GUIWindow* object : lockedObjects)
        if (object)
            object->setGoal(profil->isUnlocked(object->getName()) ? L"AUS" : L"AN");
    applyChapterStates();

    if (profil->isUnlocked(L"FIREWORKS") && !profil->isUnlocked(L"FIREWORKS_SHOWN")) {
        profil->addUnlock(L"FIREWORKS_SHOWN", false);
        const SolPartikel* fireworks = partikelManager ? partikelManager->findTemplate(L"FIREWORKS") : nullptr;
        for (const D3DXVECTOR2& point : FIREWORK_POINTS) {
            if (!fireworks)
                break;
            D3DXVECTOR2 position;
            renderer->relativeToScreen(position, point);
            SolPartikel* rocket = fireworks->clone();
            rocket->start(position);
            partikelManager->addPartikel(rocket);
        }
    }

    // The time spent here is not counted as frame time.
    engine->getPerfTimer()->update();
    engine->getPerfTimer()->update();
}

void SolitaireGame2::sparkleOnWindow(const std::wstring& templ, Lanthorn::GUIWindow& window)
{
    const SolPartikel* found = partikelManager ? partikelManager->findTemplate(templ) : nullptr;
    if (!found)
        return;
    SolPartikel* sparkle = found->clone();
    sparkle->start(centreOf(window));
    sparkle->setAttachedObject(&window);
    partikelManager->addPartikel(sparkle);
}

} // namespace Solitaire
