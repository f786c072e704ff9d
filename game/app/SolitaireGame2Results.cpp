// Solitaire::SolitaireGame2's results page ("AUSWERTUNGMENU"), filled when a level ends.
//
// The page has a half for a campaign level ("A_STORY", labels "A_ST_...") and one for a free
// game ("A_FREIES_SPIEL", labels "A_FG_..."); only the half of the game played shows. Its
// labels show the time, the points (counted up from 0 by the frame update), the undo steps
// with what they cost, the shuffles, what the points are made of, and for a campaign level the
// combos, the largest multiplier and the stars found; a campaign level shows the goals it
// missed in the "_Lose" labels instead. The banner "A_AUSWERTUNG_RESULT" shows the medal, and
// the buttons offer the way back, the next level or another try. A free game's page is headed
// with its outcome and offers a new deal and the same deal again beside the way back.
//
// The points of a free game are shown with their three parts, which add up to them: the
// points the game started with, those won and lost in play (charges included) and the
// deduction for the time taken.
//
// Every amount of points shows as a number text, grouped as the player's language groups
// digits, so that one page never mixes "2,020" and "2020". Numbers from floats are held
// within the range of their whole type before they are shown, so a huge penalty or score
// shows as the largest number rather than as garbage, and the cost of the undo steps shows
// as the points they cost (the penalty itself is a charge below 0).
//
// [SECTION] Filling the page
// [SECTION] Steps of the page

#include "game/app/SolitaireGame2.h"

#include "engine/graphics/Texture.h"
#include "engine/gui/GUIButton.h"
#include "engine/gui/GUILabel.h"
#include "engine/gui/GUISystem.h"
#include "engine/gui/GUIWindow.h"
#include "game/app/PageLabels.h"
#include "game/progress/LevelResult.h"
#include "game/progress/SolVariant.h"
#include "game/progress/SolitaireManager.h"
#include "game/progress/StatistikManager.h"
#include "game/table/GameStyle.h"
#include "game/table/Kartenmanager.h"

#include <cmath>

namespace Solitaire {

namespace {

const wchar_t* const GOAL_ON = L"AN";
const wchar_t* const GOAL_OFF = L"AUS";
// The way back as a free game's page offers it.
const wchar_t* const GOAL_ON_FREE_GAME = L"AN_C";
// The heading's text key suffixes of a free game's outcome.
const wchar_t* const TITLE_WON = L"_WON";
const wchar_t* const TITLE_LOST = L"_LOST";

// A window of one page and the goal of its pair: "AN" when shown, "AUS" when not.
void showEither(Lanthorn::GUIWindow* shown, Lanthorn::GUIWindow* hidden, const bool& first)
{
    takeGoal(shown, first ? GOAL_ON : GOAL_OFF);
    takeGoal(hidden, first ? GOAL_OFF : GOAL_ON);
}

} // namespace

// [SECTION] Filling the page

void SolitaireGame2::fillResultsPage(const int& result, const bool& remember, const bool& freeGameButtons,
                                     const bool& pointsMissed, const bool& comboMissed, const bool& starsMissed)
{
    auto window = [this](const wchar_t* name) { return guiSystem->findWindow(name); };
    showEither(window(L"A_STORY"), window(L"A_FREIES_SPIEL"), storyFlag);
    if (remember)
        levelResult = result;

    const Statistik* game = solitaireManager->getGameStatistik();
    GameStyle* gameStyle = kartenmanager->getGameStyle();
    // What the undo steps cost: the penalty of one step (a charge, so below 0) times the
    // steps, shown as the number of points they cost.
    const float undoCost = game && gameStyle ? std::fabs(gameStyle->getUndoPenalty(true) * float(game->undos)) : 0.0f;

    // A free game's page is headed with its outcome (a free game is won exactly when its
    // result is perfect); a campaign level's with the page's own title.
    fillLabel(window(L"A_Title"), {}, storyFlag ? L"" : result == RESULT_PERFECT ? TITLE_WON : TITLE_LOST);
    if (!storyFlag) {
        fillLabel(window(L"A_FG_Zeit"), {double(kartenmanager->getTime())});
        startCountingUp(window(L"A_FG_Points"));
        if (game) {
            fillLabel(window(L"A_FG_Undos"), {game->undos, numberText(wholeUnsigned(undoCost)).c_str()});
            fillLabel(window(L"A_FG_Mix"), {game->mix});
        }
        showScoreParts(window(L"A_FG_Time_Pen"));
    } else {
        fillLabel(window(L"A_ST_Zeit"), {double(kartenmanager->getTime())});
        showEither(window(L"A_ST_Points"), window(L"A_ST_Points_Lose"), !pointsMissed);
        startCountingUp(window(pointsMissed ? L"A_ST_Points_Lose" : L"A_ST_Points"));
        if (game) {
            fillLabel(window(L"A_ST_Undos"), {game->undos, numberText(wholeUnsigned(undoCost)).c_str()});
            if (const Statistik* all = StatistikManager::getInstance()->getDefaultStatistik()) {
                showEither(window(L"A_ST_Combo"), window(L"A_ST_Combo_Lose"), !comboMissed);
                fillLabel(window(L"A_ST_Combo"), {game->maxCombo});
                fillLabel(window(L"A_ST_Combo_Lose"), {game->maxCombo});
                fillLabel(window(L"A_ST_Combo2"), {all->maxCombo});
            }
            fillLabel(window(L"A_ST_Multi"), {double(game->maxMultiplier)});
        }
        showStarsFound(window(L"A_ST_Rohstoff"), window(L"A_ST_Rohstoff_Lose"), window(L"A_ST_Rohstoffbild"),
                       starsMissed);
    }

    // The medal banner, then the buttons: the way back (in a free game's own look), the next
    // level after a passed campaign level, another try.
    takeGoal(window(L"A_AUSWERTUNG_RESULT"), medalGoal(result, L"NEUTRAL"));
    const wchar_t* back = GOAL_OFF;
    const wchar_t* next = GOAL_OFF;
    const wchar_t* restart = GOAL_ON;
    if (freeGameButtons) {
        back = GOAL_ON_FREE_GAME;
        restart = GOAL_OFF;
    } else if (storyFlag && levelPassed) {
        next = GOAL_ON;
    } else {
        back = GOAL_ON;
    }
    takeGoal(window(L"A_BACK"), back);
    takeGoal(window(L"A_NEXT"), next);
    takeGoal(window(L"A_RESTART"), restart);
    // Beside a free game's way back: a new deal, and the same deal again.
    for (const wchar_t* name : {L"A_NEWGAME", L"A_REPLAY"})
        takeGoal(window(name), freeGameButtons ? GOAL_ON : GOAL_OFF);
}

// [SECTION] Steps of the page

// The label counts the score up from 0: the result counter starts again and the label shows
// its first value, 0, as a number text (the frame update writes the later ones the same way).
void SolitaireGame2::startCountingUp(Lanthorn::GUIWindow* window)
{
    countingLabel = Lanthorn::labelOf(window);
    resultCounter.start = 0.0f;
    resultCounter.end = kartenmanager->getScore();
    resultCounter.current = 0.0f;
    resultCounter.position = 0.0f;
    resultCounter.changed.emit(resultCounter);
    fillLabel(countingLabel, {numberText(resultCounter.current).c_str()});
}

// The parts the score is made of, each as a number text: the points the game started with,
// those won and lost in play (never below what takes the score to 0) and the deduction for the
// time taken. They add up to the score the page counts up to.
void SolitaireGame2::showScoreParts(Lanthorn::GUIWindow* label)
{
    const int start = wholeNumber(kartenmanager->getScoreStart());
    const int time = wholeNumber(kartenmanager->getScoreMinus());
    // The play's part is what is left of the score shown, so that the three numbers shown add
    // up to it exactly, whatever fractions a multiplier left.
    const float play = float(double(wholeNumber(kartenmanager->getScore())) - start - time);
    fillLabel(label, {numberText(float(start)).c_str(), numberText(play).c_str(), numberText(float(time)).c_str()});
}

// The stars found, followed by the stars the level offers when a variant is played.
void SolitaireGame2::showStarsFound(Lanthorn::GUIWindow* label, Lanthorn::GUIWindow* missedLabel,
                                    Lanthorn::GUIWindow* picture, const bool& missed)
{
    // A level that offers no stars has nothing to count: no "0 of 0" beside a star.
    const SolVariant* variant = solitaireManager->getActualVariant();
    if (variant && variant->stars == 0) {
        for (Lanthorn::GUIWindow* window : {label, missedLabel, picture})
            takeGoal(window, GOAL_OFF);
        return;
    }
    showEither(label, missedLabel, !missed);
    takeGoal(picture, GOAL_ON);
    const unsigned found = kartenmanager->getExtraCardsFound();
    for (Lanthorn::GUIWindow* window : {label, missedLabel}) {
        if (variant)
            fillLabel(window, {found, variant->stars});
        else
            fillLabel(window, {found});
    }
    showStarPicture(picture);
}

// The window shows the card set's star picture, only the part of its texture in use; without
// one it shows none.
void SolitaireGame2::showStarPicture(Lanthorn::GUIWindow* window)
{
    if (!window)
        return;
    Lanthorn::Texture2D* star = kartenmanager->getSterneTexture();
    for (Lanthorn::GUIDrawOptions* options :
         {&window->getDrawOptions(), &window->getGoalBlend().getCurrentGoal().drawOptions}) {
        options->setTexBackground(star);
        if (star) {
            options->backgroundSourceRect = star->getRect();
            options->useBackgroundSourceRect = true;
        }
    }
}

} // namespace Solitaire
