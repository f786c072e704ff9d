// Solitaire::SolitaireGame2's menu wiring: what the game does when another menu becomes active.
//
// The menus file decides which menu follows which key or click; `onMenuChanged` (on the menu
// manager's `menuChanged`) does what a menu needs from the game when it becomes active: leaving
// the title screen routes the player to the profile screens or the main menu, the "Wallpapers"
// folder opens, tutorial strips are asked for, pages are filled, the music follows the screen,
// the pause menu stops the game clock and the table's buttons take the look of a free game or
// a campaign level. Entering a menu again never connects a slot twice: every connection made
// here drops the game's earlier connection to the same signal first. The scroll panels of some
// screens come back to their start when their frame reaches a goal, and a campaign building
// that was just revealed pulses and sparkles once.
//
// [SECTION] Helpers
// [SECTION] Leaving a menu
// [SECTION] Rows of the new menu
// [SECTION] onMenuChanged
// [SECTION] Scroll panels, warning, revealed buildings

#include "game/app/SolitaireGame2.h"

#include "engine/core/ApplicationInfo.h"
#include "engine/core/LanthornEngine.h"
#include "engine/core/Logger.h"
#include "engine/core/PerfTimer.h"
#include "engine/core/Text.h"
#include "engine/graphics/LanguageManager.h"
#include "engine/gui/GUIButton.h"
#include "engine/gui/GUILabel.h"
#include "engine/gui/GUIMenuManagerN.h"
#include "engine/gui/GUIMenuN.h"
#include "engine/gui/GUIScrollPanel.h"
#include "engine/gui/GUISlider.h"
#include "engine/gui/GUISystem.h"
#include "engine/gui/GUIWindow.h"
#include "engine/gui/tutorial/TutorialManager.h"
#include "game/particles/PartikelManager.h"
#include "game/progress/Profil.h"
#include "game/progress/ProfilManager.h"
#include "game/progress/SolTutorialManager.h"
#include "game/progress/SolitaireManager.h"
#include "platform/FileSystem.h"
#include "platform/ShellOpen.h"

#include <algorithm>

using namespace Lanthorn;

namespace Solitaire {

namespace {

// [SECTION] Helpers

// The pause slot of the game clock that the pause menu holds.
constexpr unsigned char PAUSE_MENU_SLOT = 1;

// Music states: the menus, the campaign map, a game.
constexpr int MUSIC_MENUS = 0;
constexpr int MUSIC_MAP = 1;
constexpr int MUSIC_GAME = 2;

// The pulse a revealed building plays: timer, period, amplitude, speed.
constexpr float REVEAL_PULSE_TIMER = 6.0f;
constexpr float REVEAL_PULSE_PERIOD = 6.0f;
constexpr float REVEAL_PULSE_AMPLITUDE = 0.25f;
constexpr float REVEAL_PULSE_SPEED = 6.0f;

// The scroll panel of that name, or null when there is none of that class.
GUIScrollPanel* scrollPanel(const GUISystem& gui, const wchar_t* name)
{
    return dynamic_cast<GUIScrollPanel*>(gui.findWindow(name));
}

// Recomputes the panel's rectangle and brings its content to the end, updating it around the
// move so that the clamping sees the new content.
void scrollToEnd(GUIScrollPanel& panel)
{
    panel.updateRect();
    panel.update(0.0);
    panel.setScrollPosition(SCROLL_TO_END);
    panel.update(0.0);
}

bool named(const GUIMenuN* menu, const wchar_t* name)
{
    return menu && menu->getName() == name;
}

} // namespace

void activate(SolitaireGame2& game, const wchar_t* menu)
{
    game.menuManager->activateMenuByName(menu, MENU_OWN_SPEED);
}

// [SECTION] Leaving a menu

// Connects the window's goalReached to the slot, once: the game's earlier connection to that
// signal goes first.
void SolitaireGame2::connectGoalReached(const wchar_t* window, void (SolitaireGame2::*slot)(GUIWindow&, GUIAnimationsGoal&))
{
    GUIWindow* found = guiSystem->findWindow(window);
    if (!found)
        return;
    found->goalReached.disconnect(this);
    found->goalReached.connect(this, slot);
}

// The title screen was left: the player goes on with the active profile (announced again, so
// the screens show it), creates the first profile, or chooses one. The first profile's dialog
// asks for its strips at once, as every screen does: were they held back until the player's
// next press, that press would only bring them up, and the player's first click would be lost.
void SolitaireGame2::routeFromTitle()
{
    if (Profil* active = profilManager->getActiveProfil()) {
        onActiveProfilChanged(nullptr, active);
        menuManager->activateMenuByName(L"HAUPTMENU", -1.0);
    } else if (profilManager->getProfilCount() == 0) {
        firstProfileMode = true;
        openNewProfileDialog();
    } else {
        menuManager->activateMenuByName(L"PROFILMENU", -1.0);
    }
}

// Shows the "Wallpapers" folder of the user data folder, where the extras screen saves the
// wallpapers (the program's own folder may not be the player's to write in).
void SolitaireGame2::openWallpaperFolder()
{
    const std::string folder = wallpaperFolder();
    std::string error;
    if (!Platform::exploreFolder(folder, &error))
        logMessage(LOG_KIND_WARNING, LOG_IMPORTANCE_PROBLEM, L"The wallpaper folder cannot be shown: " + fromUtf8(error));
}

// [SECTION] Rows of the new menu

// Asks for the strip that explains every screen, then the new menu's own strip (the table,
// its statistics and the results page have one for a free game and one for the campaign).
void SolitaireGame2::requestMenuTutorials(const std::wstring& name)
{
    const D3DXVECTOR2 nowhere(0.0f, 0.0f);
    solTutorialManager->showTutorial(L"TUTORIALMENU", false, false, nowhere);
    std::wstring strip = name;
    if (name == L"INGAMEMENU" || name == L"STATISTIKENGAMEMENU" || name == L"AUSWERTUNGMENU")
        strip += storyFlag ? L"_STORY" : L"_FG";
    solTutorialManager->showTutorial(strip, false, false, nowhere);
}

// The tutorial screen: its help panels come back to their start when the frames reach a goal.
void SolitaireGame2::enterTutorialMenu()
{
    for (const wchar_t* frame : {L"T_HELP_SCROLL", L"T_SOLITAIREHELP_SCROLL", L"T_TutorialBaseFrame"})
        connectGoalReached(frame, &SolitaireGame2::onHelpFrameGoalReached);
    // The help labels keep the height of their text inside their panels.
    for (const wchar_t* name : {L"T_HELP_TEXT", L"T_SOLITAIREHELP_TEXT"}) {
        auto* label = dynamic_cast<GUILabel*>(guiSystem->findWindow(name));
        if (!label)
            continue;
        label->rectChanged.disconnect(this);
        label->rectChanged.connect(this, &SolitaireGame2::fitHelpText);
        label->textChanged.disconnect(this);
        label->textChanged.connect(this, &SolitaireGame2::onHelpTextChanged);
        fitHelpText(*label);
    }
    hideAchievementPopup();
}

// The pause menu stops the game clock, and its buttons take the look of the kind of game.
void SolitaireGame2::enterPauseMenu()
{
    engine->getPerfTimer()->setPause(PAUSE_MENU_SLOT, true);
    GUIWindow* buttons = guiSystem->findWindow(L"P_BUTTONS");
    if (!buttons)
        return;
    for (GUIWindow* child : buttons->children())
        child->setGoal(storyFlag ? L"ST" : L"FG");
}

// The table: game music, and the look of a campaign level (with its other background) or of a
// free game for the bar and the tool buttons.
void SolitaireGame2::enterTable()
{
    musicState = MUSIC_GAME;
    musicRestart = true;
    const bool story = solitaireManager->isStoryCategorie();
    if (GUIWindow* bar = guiSystem->findWindow(L"I_HG"))
        bar->setGoal(!story ? L"FG" : solitaireManager->getAlternativHg() ? L"ST_ALT" : L"ST");
    for (const wchar_t* name : {L"I_Multiplier", L"I_Shuffle", L"I_Undo_Step", L"I_Redo_Step", L"I_Undo_Start",
                                L"I_Redo_End", L"I_Load", L"I_Save"}) {
        if (GUIWindow* window = guiSystem->findWindow(name))
            window->setGoal(story ? L"ST" : L"FG");
    }
}

// The options: the resolution slider stands at the mode in use. A mode the device does not
// list is no index of the slider, so the slider keeps its place (it never jumps to the
// largest mode).
void SolitaireGame2::enterOptions()
{
    musicState = MUSIC_MENUS;
    auto* slider = dynamic_cast<GUISlider*>(guiSystem->findWindow(L"AufloesungSlider"));
    const std::size_t modes = displayModes ? displayModes->size() : 0;
    if (slider && currentDisplayMode >= 0 && std::size_t(currentDisplayMode) < modes)
        slider->setValue(float(unsigned(currentDisplayMode)));
    connectGoalReached(L"O_OptionenFrame", &SolitaireGame2::resetOptionsScroll);
}

// The help: its heading fits its text, its panel comes back to the top when the frame reaches
// a goal; topic 0 shows.
void SolitaireGame2::enterHelp()
{
    musicState = MUSIC_MENUS;
    if (GUIWindow* heading = guiSystem->findWindow(L"H_HilfeLabel")) {
        heading->rectChanged.disconnect(this);
        heading->rectChanged.connect(this, &SolitaireGame2::fitLabelToText);
        fitLabelToText(*heading);
    }
    connectGoalReached(L"H_Hilfemenue", &SolitaireGame2::resetHelpScroll);
    showHelpPage(0, 0);
}

// The credits: the version label shows the program's file version.
void SolitaireGame2::enterCredits()
{
    musicState = MUSIC_MENUS;
    GUILabel* label = labelOf(guiSystem->findWindow(L"C_Version"));
    if (!label)
        return;
    int major = 0, minor = 0, build = 0, revision = 0;
    engine->getAppInfo()->getFileVersion(major, minor, build, revision);
    Text* text = engine->getLanguageManager()->getText(L"VERSION");
    label->setText(text ? text->format({major, minor}) : std::wstring());
}

// The campaign map: map music, the chapters' and levels' states, the next level to play
// highlighted; buildings unlocked since the map was last shown appear, unless a story part
// starts first. They appear only on arriving from the tutorial or story screen or at start,
// never while the player walks the menus.
void SolitaireGame2::enterCampaignMap(const GUIMenuN* previous)
{
    musicState = MUSIC_MAP;
    musicRestart = true;
    refreshChapterProgress();
    // The levels' and chapters' medals and locks, the next level to play blinking, and the
    // information line naming the chapter last played (until the mouse is on a level).
    refreshCampaignResults();
    applyChapterStates();
    markNextCampaignLevel();
    showLevelInfo(startedChapter, -1);
    if (startPendingStoryPart())
        return;
    // The story screen ("STORYMENU") is where unlocks are won, as the tutorial screen is.
    if (!previous || named(previous, L"TUTORIALMENU") || named(previous, L"STORYMENU"))
        refreshCampaignMap();
}

// Runs every row of the table that the new menu (or the one before it) matches.
void SolitaireGame2::runMenuRows(GUIMenuN& menu, const GUIMenuN* previous)
{
    const std::wstring& name = menu.getName();
    if (name == L"STARTMENU") {
        musicState = MUSIC_MENUS;
        musicRestart = true;
    }
    if (name.find(L"ACHIVEMENTS_MENU") != std::wstring::npos) {
        musicState = MUSIC_MENUS;
        fillAchievementsPage();
    }
    if (name == L"TUTORIALMENU")
        enterTutorialMenu();
    if (name == L"HAUPTMENU" || name == L"NEUESPROFIL")
        musicState = MUSIC_MENUS;
    if (named(previous, L"PAUSEMENU"))
        engine->getPerfTimer()->setPause(PAUSE_MENU_SLOT, false);
    if (name == L"PAUSEMENU")
        enterPauseMenu();
    if (name == L"INGAMEMENU")
        enterTable();
    if (name == L"STATISTIKENGAMEMENU") {
        connectGoalReached(L"STG_StatistikenGameFrame", &SolitaireGame2::resetHighscoreScroll);
        fillHighscorePage();
    }
    if (name == L"STATISTIKENMENU")
        fillStatisticsPage();
    if (name == L"AUSWERTUNGMENU") {
        musicState = MUSIC_MENUS;
        musicRestart = true;
    }
    if (name == L"PROFILMENU") {
        musicState = MUSIC_MENUS;
        connectGoalReached(L"P_ProfileMenue", &SolitaireGame2::resetProfileScroll);
    }
    if (name == L"OPTIONENMENU")
        enterOptions();
    if (name == L"HILFEMENU")
        enterHelp();
    if (name == L"CREDITSMENU")
        enterCredits();
    if (name == L"LEVELAUSWAHLMENU")
        enterCampaignMap(previous);
    if (name == L"FREIESSPIELMENU")
        solitaireManager->reselect();
    if (named(previous, L"LEVELAUSWAHLMENU") && name != L"LEVELAUSWAHLMENU" && name != L"TUTORIALMENU" && levelPanel)
        levelPanel->blendToGoal(L"AUS", 1.0, false);
}

// [SECTION] onMenuChanged

void SolitaireGame2::onMenuChanged(GUIMenuN& menu, GUIMenuN* previous)
{
    // A tutorial strip over the display question stops its countdown: the player cannot answer.
    d3dInterface->holdModeConfirmation(menu.getName() == L"TUTORIALMENU");
    // Activating the title again while it shows leaves nothing: the player stays on it.
    if (named(previous, L"STARTMENU") && previous != &menu) {
        routeFromTitle();
        return;
    }
    if (named(previous, L"WALLPAPER_FOLDER")) {
        openWallpaperFolder();
        return;
    }
    if (named(previous, L"TUTORIALMENU") && menu.getName() != L"TUTORIALMENU")
        solTutorialManager->startNextQueued();
    const int musicBefore = musicState;
    requestMenuTutorials(menu.getName());
    runMenuRows(menu, previous);
    if (musicState != musicBefore) {
        playMusic(musicRestart);
        musicRestart = false;
    }
}

// [SECTION] Scroll panels, warning, revealed buildings

void SolitaireGame2::resetHelpScroll(GUIWindow& window, GUIAnimationsGoal&)
{
    if (window.getUserId() != L"H_Hilfemenue")
        return;
    if (auto* panel = dynamic_cast<GUIScrollPanel*>(window.findWindow(L"HILFE_PANEL")))
        panel->setScrollPosition(D3DXVECTOR2(0.0f, 0.0f));
}

void SolitaireGame2::resetHighscoreScroll(GUIWindow&, GUIAnimationsGoal&)
{
    GUIScrollPanel* panel = scrollPanel(*guiSystem, L"STG_HIGHSCORE_SCROLL");
    if (!panel)
        return;
    scrollToEnd(*panel);
    panel->updateScrollbars();
}

void SolitaireGame2::resetOptionsScroll(GUIWindow&, GUIAnimationsGoal&)
{
    if (GUIScrollPanel* panel = scrollPanel(*guiSystem, L"O_OptionsPanel"))
        scrollToEnd(*panel);
}

void SolitaireGame2::resetProfileScroll(GUIWindow&, GUIAnimationsGoal&)
{
    GUIScrollPanel* panel = scrollPanel(*guiSystem, L"P_ProfilePanel");
    if (!panel)
        return;
    scrollToEnd(*panel);
    focusActiveProfileButton();
}

// The tutorial screen's help panels are renewed when their frames reach a goal.
void SolitaireGame2::onHelpFrameGoalReached(GUIWindow&, GUIAnimationsGoal&)
{
    resetHelpScrolls();
}

void SolitaireGame2::showDisplayModeWarning()
{
    menuManager->activateMenuByName(L"WARNINGMENU", -1.0);
}

void SolitaireGame2::onChapterRevealed(GUIWindow& building, GUIAnimationsGoal&)
{
    building.goalReached.disconnect(this);
    const auto found = std::find(buildings.begin(), buildings.end(), &building);
    if (found != buildings.end()) {
        const std::size_t index = std::size_t(found - buildings.begin());
        if (index < buildingPulses.size())
            buildingPulses[index] = {REVEAL_PULSE_TIMER, REVEAL_PULSE_PERIOD, REVEAL_PULSE_AMPLITUDE, REVEAL_PULSE_SPEED};
    }
    sparkleOnWindow(building.getName() + L"_END", building);
}

} // namespace Solitaire
