// Solitaire::SolitaireGame2's level end: what happens once the card table has decided a game.
//
// The card manager tells the end once, with the measures the medal goals are made of: won,
// points, time, stars found, cards left over and the share of cards brought home. The level
// is judged (a cleared campaign level is perfect, otherwise its goals give the medal; a free
// game is won or not), the active profile keeps the jokers, wildcards and points the player
// holds now, and a campaign level's result goes into the profile's campaign records, never
// lowering a better earlier one. A medal opens the next level and grants the level's unlocks
// and achievements. Then the cards fly, the lost menu opens for a game that was not won, the
// count-down to the results page starts (the frame update runs it), the page is filled, the
// highscore is filed and the profiles are saved.
//
// [SECTION] The level end
// [SECTION] Campaign bookkeeping

#include "game/app/SolitaireGame2.h"

#include "engine/gui/GUIMenuManagerN.h"
#include "engine/gui/GUIWindow.h"
#include "game/app/PageLabels.h"
#include "game/progress/AchivementManager.h"
#include "game/progress/LevelResult.h"
#include "game/progress/ProfilManager.h"
#include "game/progress/SolSolitaire.h"
#include "game/progress/SolVariant.h"
#include "game/progress/SolitaireManager.h"
#include "game/progress/StatistikManager.h"
#include "game/table/Kartenmanager.h"
#include "game/table/Style.h"
#include "game/table/StyleManager.h"

#include <algorithm>
#include <sstream>

namespace Solitaire {

namespace {

// The achievement of that name becomes at least `value` (nothing when there is none).
void raiseAchivementTo(const std::wstring& name, const float& value)
{
    if (Achivement* achivement = AchivementManager::getInstance()->findAchivement(name))
        achivement->setValue(std::max(achivement->value, value));
}

// Every name of a list separated by blanks, granted to the profile for good.
void addUnlocks(Profil& profil, const std::wstring& names)
{
    std::wistringstream words(names);
    std::wstring name;
    while (words >> name)
        profil.addUnlock(name, false);
}

} // namespace

// [SECTION] The level end

void SolitaireGame2::onGameEnd(const bool& won, const float& points, const float& time, const unsigned long& stars,
                               const unsigned long& restCards, const float& ratio)
{
    // The top bar shows the final score at once, the one the results page counts up to.
    kartenmanager->showScoresAtOnce();
    refreshHud();
    takeGoal(endGameWindow, L"AUS");

    // The profile keeps what the player holds now.
    Profil* profil = profilManager->getActiveProfil();
    if (profil) {
        std::vector<FarbeWert> cards;
        kartenmanager->getWildcards(cards);
        profil->setWildcards(cards);
        cards.clear();
        kartenmanager->getJokers(cards);
        profil->setJokers(cards);
        profil->setPoints(kartenmanager->getPlayerPoints());
    }

    nextLevelUnlocked = false;
    levelPassed = false;
    pointsMissed = starsMissed = comboMissed = false;
    nextChapter = startedChapter;
    nextLevel = startedLevel;
    int result = won ? 5 : 1;
    if (storyFlag) {
        if (!won)
            result = judgeLevel(points, time, unsigned(stars), unsigned(restCards), ratio);
        if (won)
            raiseAchivement(L"LEVEL_PERFECT", 1.0f);
        raiseAchivement(L"LEVEL_PLAYED", 1.0f);
        if (profil)
            recordCampaignLevel(*profil, result, unsigned(stars));
    }
    refreshCampaignResults();

    resultCounting = true;
    float flight = 0.0f;
    if (result >= 2) {
        const Style* style = StyleManager::getInstance()->getStyle();
        if (style)
            flight = kartenmanager->flyKarten(result == 5 ? style->kartenFlyWin : style->kartenFlyLose);
    }
    if (!won)
        menuManager->activateMenuByName(MENU_GAME_LOST, MENU_OWN_SPEED);
    resultCountdown = (storyFlag ? campaignCountdownBase : freeGameCountdownBase) + flight;
    resultSkip = false;
    fillResultsPage(result, storyFlag || won, !storyFlag, pointsMissed, comboMissed, starsMissed);

    solitaireManager->addHighscore();
    solitaireManager->endStatistik(won);
    saveProfiles();
}

// [SECTION] Campaign bookkeeping

// The medal the level's goals give a campaign level that was not cleared; below bronze, the
// flags tell which bronze goal it missed.
int SolitaireGame2::judgeLevel(const float& points, const float& time, const unsigned& stars,
                               const unsigned& restCards, const float& ratio)
{
    const SolVariant* variant = solitaireManager->getActualVariant();
    const Statistik* game = solitaireManager->getGameStatistik();
    if (!variant || !game)
        return 1;
    const int result = variant->calcResult(points, time, stars, restCards, ratio, *game);
    if (result < 2) {
        pointsMissed = variant->punkte[2] > points;
        starsMissed = stars < variant->extraCards[2];
        comboMissed = game->maxCombo < variant->combo[2];
    }
    return result;
}

// Stores the result of the level started last in the profile's records (never lowering an
// earlier one), works out the chapter's medal, and after a medal opens the next level and
// grants the level's unlocks and star achievements. Without the records nothing is stored.
void SolitaireGame2::recordCampaignLevel(Profil& profil, const int& result, const unsigned& stars)
{
    Profil::Kapitel* kapitel = profil.getKapitel(startedChapter);
    Profil::Level* level = kapitel ? kapitel->getLevel(startedLevel) : nullptr;
    if (!level)
        return;
    level->result = std::max(result, level->result);
    level->starsFound = level->starsFoundRun = std::max(stars, level->starsFound);

    SolSolitaire* chapterGame = solitaireManager->getActualSolitaire();
    if (chapterGame)
        kapitel->result = chapterGame->calcResult(*kapitel);
    if (kapitel->result != 0)
        takeGoal(levelPanelScore, medalGoal(kapitel->result, L"NEUTRAL"));
    const std::wstring chapterNumber = std::to_wstring(startedChapter);
    if (kapitel->result > 1)
        profil.addUnlock(L"KAPITEL_" + chapterNumber + L"_FINISHED", false);
    if (level->result <= 1)
        return;

    nextLevelUnlocked =
        profil.unlockNextLevel(startedChapter, startedLevel, nextChapter, nextLevel, kapitel->result > 1);
    levelPassed = true;
    if (const SolVariant* variant = solitaireManager->getActualVariant())
        addUnlocks(profil, variant->unlocks);
    raiseAchivement(L"EXTRACARDS_CPT_ACCUM_" + chapterNumber, float(stars));
    if (chapterGame) {
        ResultProgress progress;
        progress.target = 4;
        chapterGame->getResultProgress(*kapitel, progress, true);
        raiseAchivementTo(L"EXTRACARDS_CPT_" + chapterNumber, float(progress.starsFound));
    }
    raiseAchivement(L"EXTRACARDS", float(stars));
}

} // namespace Solitaire
