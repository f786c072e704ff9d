// Solitaire::SolitaireGame2's main button dispatcher: what a click on a window does beyond the
// menus file's navigation.
//
// Every window's `clicked` comes to `onWindowClicked`. The running lesson hears every click
// first; a running story part takes the clicks on its story window, and otherwise the shown
// tutorial strip may take the click for itself. A window named after a wallpaper texture
// exports that texture into the user data folder. Then the window's NAME picks one action from
// the row table (first the exact names, then the help topic buttons "H_HELP_S<n>", then the
// tooltip-type and particle-amount labels by identity). The dispatcher keeps no state of its
// own: it reads and writes the game object's members and calls the managers.
//
// [SECTION] Helpers
// [SECTION] Pre-dispatch: lesson, story, tutorial strip, wallpaper
// [SECTION] Rows: games and highscores
// [SECTION] Rows: statistics, help, profiles, options
// [SECTION] Rows: the table's tools
// [SECTION] Row table
// [SECTION] onWindowClicked

#include "game/app/SolitaireGame2.h"

#include "engine/core/ApplicationInfo.h"
#include "engine/core/FileNotices.h"
#include "engine/core/LanthornEngine.h"
#include "engine/core/Logger.h"
#include "engine/core/Text.h"
#include "engine/devices/D3DInterface.h"
#include "engine/devices/DirectInputInterface.h"
#include "engine/graphics/BitmapFont.h"
#include "engine/graphics/LanguageManager.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureManager.h"
#include "engine/gui/GUIButton.h"
#include "engine/gui/GUILabel.h"
#include "engine/gui/GUIMenuManagerN.h"
#include "engine/gui/GUIMenuN.h"
#include "engine/gui/GUISystem.h"
#include "engine/gui/GUIWindow.h"
#include "game/progress/AchivementManager.h"
#include "game/progress/ExtendedTutorialManager.h"
#include "game/progress/HighscoreEintrag.h"
#include "game/progress/Profil.h"
#include "game/progress/ProfilManager.h"
#include "game/progress/SolTutorialManager.h"
#include "game/progress/SolVariant.h"
#include "game/progress/SolitaireManager.h"
#include "game/progress/StatistikManager.h"
#include "game/story/StoryManager.h"
#include "game/story/StoryPart.h"
#include "game/table/GameStyle.h"
#include "game/table/Kartenmanager.h"
#include "game/table/StyleManager.h"
#include "platform/FileSystem.h"
#include "platform/ShellOpen.h"

#include <algorithm>
#include <charconv>
#include <string>

using namespace Lanthorn;

namespace Solitaire {

namespace {

// [SECTION] Helpers

// A use of a tool: the achievement of that name counts one more, when it exists.
void countAchivement(SolitaireGame2& game, const wchar_t* name)
{
    if (Achivement* achivement = game.achivementManager->findAchivement(name))
        achivement->setValue(achivement->value + 1.0f);
}

// Plays the current game style's sound of that event.
void playGameStyleSound(GameSound sound)
{
    if (GameStyle* style = StyleManager::getInstance()->getGameStyle())
        playSound(style->getSound(sound));
}

// The selected highscore entry while it is still in the actual variant's list; null when none is
// selected or it has left the list (the lists are reset and trimmed, which releases entries).
HighscoreEintrag* selectedEntry(SolitaireGame2& game)
{
    SolVariant* variant = game.solitaireManager->getActualVariant();
    if (!variant || !game.selectedHighscore)
        return nullptr;
    const auto found = std::find(variant->highscores.begin(), variant->highscores.end(), game.selectedHighscore);
    return found != variant->highscores.end() ? *found : nullptr;
}

// Releases every entry of the variant's highscore list and the selection, if it was among them.
void clearHighscores(SolitaireGame2& game, SolVariant& variant)
{
    for (HighscoreEintrag* entry : variant.highscores) {
        if (entry == game.selectedHighscore)
            game.selectedHighscore = nullptr;
        entry->release();
    }
    variant.highscores.clear();
}

// The help topic of a topic button "H_HELP_S<n>": the decimal digits after the prefix. False
// when no digit follows or the number does not fit a topic.
bool readHelpTopic(const std::wstring& name, std::size_t prefixLength, int& topic)
{
    std::string digits;
    for (std::size_t i = prefixLength; i < name.size() && name[i] >= L'0' && name[i] <= L'9'; ++i)
        digits.push_back(char(name[i]));
    if (digits.empty())
        return false;
    const auto [end, failure] = std::from_chars(digits.data(), digits.data() + digits.size(), topic);
    return failure == std::errc() && end == digits.data() + digits.size();
}

// Whether the text can stand as a file name in a folder: not empty, not "." or "..", and with
// no separator of folders.
bool isPlainFileName(const std::wstring& name)
{
    return !name.empty() && name != L"." && name != L".." && name.find_first_of(L"/\\") == std::wstring::npos;
}

// [SECTION] Pre-dispatch: lesson, story, tutorial strip, wallpaper

// The mouse position as a point of the rectangle's unit square: (0, 0) at its top left,
// (1, 1) at its bottom right. A rectangle without width or height gives 0 for that axis.
D3DXVECTOR2 pointInRect(const RectF& rect, float x, float y)
{
    const float width = rect.right - rect.left;
    const float height = rect.bottom - rect.top;
    return D3DXVECTOR2(width != 0.0f ? (x - rect.left) / width : 0.0f, height != 0.0f ? (y - rect.top) / height : 0.0f);
}

// A click on the story window goes to the running part at the mouse's place in that window
// (the screen without it); the part may finish with it.
void clickStory(SolitaireGame2& game)
{
    RectF rect;
    if (game.storyPicture) {
        rect = game.storyPicture->getAbsoluteRect();
    } else {
        RECT screen{};
        game.d3dInterface->getScreenRect(screen);
        rect = RectF(screen);
    }
    const MouseState& mouse = DirectInputInterface::getInputStates()->mouse;
    if (game.runningStoryPart->onClick(pointInRect(rect, mouse.absoluteX, mouse.absoluteY)))
        game.finishStoryPart();
}

// Writes the texture named like the window as "<USER_ID>.png" into the "Wallpapers" folder of
// the user data folder (the one the extras screen's folder button shows), shows the folder and,
// when the status label and the saved menu exist, says where the file went. Nothing happens when
// the window names no texture; a file that could not be written is told to the player.
void exportWallpaper(SolitaireGame2& game, GUIWindow& window, const std::wstring& name)
{
    Texture2D* texture = game.d3dInterface->getTextureManager()->getTexture2D(name);
    if (!texture)
        return;
    if (!isPlainFileName(window.getUserId())) {
        logMessage(LOG_KIND_WARNING, LOG_IMPORTANCE_PROBLEM,
                   L"The wallpaper window \"" + name + L"\" names no file (USER_ID \"" + window.getUserId() +
                       L"\"); nothing is saved");
        return;
    }
    const std::string folder = game.wallpaperFolder();
    const std::string path = folder + "/" + toUtf8(window.getUserId()) + ".png";
    Platform::WriteError error;
    if (!saveTextureAsPng(*texture, path, &error)) {
        tellSaveFailure(game.engine->getLanguageManager(), L"SAVE_FAILED_WALLPAPER", path, error);
        return;
    }
    std::string shown;
    if (!Platform::exploreFolder(folder, &shown))
        logMessage(LOG_KIND_WARNING, LOG_IMPORTANCE_PROBLEM, L"The wallpaper folder cannot be shown: " + fromUtf8(shown));
    GUILabel* status = dynamic_cast<GUILabel*>(game.guiSystem->findWindow(L"EWS_STATUS"));
    if (Text* text = status ? game.engine->getLanguageManager()->getText(status->getTextId()) : nullptr)
        status->setText(text->format({fromUtf8(path)}));
    if (game.menuManager->findMenu(L"EXTRASMENUW_SAVED"))
        activate(game, L"EXTRASMENUW_SAVED");
}

// [SECTION] Rows: games and highscores

void startFreeGame(SolitaireGame2& game)
{
    game.beginGame(true, false, std::wstring(), true, true);
}

void copyHighscoreSeed(SolitaireGame2& game)
{
    game.gameName.clear();
    HighscoreEintrag* entry = selectedEntry(game);
    GUILabel* seed = labelOf(game.guiSystem->findWindow(L"FG_SEED"));
    if (entry && seed)
        seed->setText(entry->getGameName());
    activate(game, L"STATISTIKENGAMEMENU");
}

void deleteHighscore(SolitaireGame2& game)
{
    if (HighscoreEintrag* entry = selectedEntry(game)) {
        std::vector<HighscoreEintrag*>& list = game.solitaireManager->getActualVariant()->highscores;
        list.erase(std::find(list.begin(), list.end(), entry));
        game.selectedHighscore = nullptr;
        entry->release();
    }
    activate(game, L"STATISTIKENGAMEMENU");
}

void replayHighscore(SolitaireGame2& game)
{
    HighscoreEintrag* entry = selectedEntry(game);
    if (!entry)
        return;
    const std::wstring seed = entry->getGameName();
    game.solitaireManager->endStatistik(false);
    game.beginGame(false, false, seed, true, true);
}

void endGameNow(SolitaireGame2& game)
{
    if (game.endGameWindow)
        game.endGameWindow->setGoal(L"AUS");
    game.kartenmanager->endGame();
}

void restartGame(SolitaireGame2& game)
{
    activate(game, L"INGAMEMENU");
    game.beginGame(false, game.storyFlag, std::wstring(), true, false);
}

// The same deal again: the game number of the game just played.
void replayGame(SolitaireGame2& game)
{
    activate(game, L"INGAMEMENU");
    game.beginGame(false, game.storyFlag, game.kartenmanager->getGameName(), true, false);
}

void showGameHelp(SolitaireGame2& game)
{
    activate(game, L"INGAMEMENU");
    game.solitaireManager->showStartTutorial(true);
}

// The player gave the game up (the pause menu asked first): it counts as lost before the next
// screen shows the counts.
void abandonGame(SolitaireGame2& game)
{
    game.levelAbandoned = true;
    game.solitaireManager->endStatistik(false);
    activate(game, game.storyFlag ? L"LEVELAUSWAHLMENU" : L"FREIESSPIELMENU");
    game.saveProfiles();
}

// Saves the profiles and goes on from the results page: to the free-game screen, to the
// campaign map, or straight into the level the finished one unlocked.
void leaveResultsPage(SolitaireGame2& game)
{
    game.saveProfiles();
    if (!game.storyFlag) {
        activate(game, L"FREIESSPIELMENU");
        return;
    }
    if (game.levelAbandoned || !game.nextLevelUnlocked) {
        activate(game, L"LEVELAUSWAHLMENU");
        return;
    }
    const int started = game.startCampaignLevel(game.nextChapter, game.nextLevel, true);
    if (started == 1) {
        if (!game.isMenuActive(L"INGAMEMENU"))
            activate(game, L"INGAMEMENU");
    } else if (started != 2) {
        activate(game, L"LEVELAUSWAHLMENU");
    }
}

// [SECTION] Rows: statistics, help, profiles, options

void resetVariantStatistics(SolitaireGame2& game)
{
    if (SolVariant* variant = game.solitaireManager->getActualVariant()) {
        if (variant->statistik)
            variant->statistik->reset();
        clearHighscores(game, *variant);
    }
    game.fillHighscorePage();
    game.saveProfiles();
}

void resetAllStatistics(SolitaireGame2& game)
{
    for (SolVariant* variant : game.solitaireManager->getAllVariants()) {
        if (variant->statistik)
            variant->statistik->reset();
        clearHighscores(game, *variant);
    }
    if (Statistik* profileWide = StatistikManager::getInstance()->getDefaultStatistik())
        profileWide->reset();
    game.fillStatisticsPage();
    game.saveProfiles();
}

void showCredits(SolitaireGame2& game)
{
    game.showHelpPage(-1, 0);
}

void stepHelp(SolitaireGame2& game, bool forward)
{
    int topic = game.helpTopic;
    int page = game.helpPage;
    game.stepHelpPage(topic, page, forward);
    game.showHelpPage(topic, page);
}

void previousHelpPage(SolitaireGame2& game)
{
    stepHelp(game, false);
}

void nextHelpPage(SolitaireGame2& game)
{
    stepHelp(game, true);
}

void newProfile(SolitaireGame2& game)
{
    if (game.profilManager->getProfilCount() < ProfilManager::MAX_PROFILES)
        game.openNewProfileDialog();
    else
        activate(game, L"PROFILE_ERROR_MENU");
}

void deleteProfile(SolitaireGame2& game)
{
    game.deleteActiveProfil();
}

void leaveProfiles(SolitaireGame2& game)
{
    game.leaveProfileScreen();
}

void cancelNewProfile(SolitaireGame2& game)
{
    game.cancelNewProfileDialog();
}

void createNewProfile(SolitaireGame2& game)
{
    game.createDialogProfil();
}

// Hands the program's update page to the web browser; an empty page (the build names none)
// does nothing, and anything but an http or https address is refused.
void openUpdatePage(SolitaireGame2& game)
{
    const std::string page = toUtf8(game.engine->getAppInfo()->getUpdatePage());
    if (page.empty())
        return;
    std::string error;
    if (!Platform::openWebAddress(page, &error))
        logMessage(LOG_KIND_WARNING, LOG_IMPORTANCE_PROBLEM, L"The update page is not opened: " + fromUtf8(error));
}

// Leaves the options: back to the screen they were opened from, and into the display mode or
// full-screen state the player chose there. A choice that was never touched changes nothing:
// a mode the device does not list (index -1) is no choice, never the largest mode.
void leaveOptions(SolitaireGame2& game)
{
    game.stepBackPastOptions();
    const bool moved = game.displayControlMoved;
    game.displayControlMoved = false;
    if (!moved || (game.chosenDisplayMode == game.currentDisplayMode && game.chosenFullscreen == game.currentFullscreen))
        return;
    D3DInitParams* settings = game.d3dInterface->getInitParams();
    if (!settings)
        return;
    game.currentFullscreen = game.chosenFullscreen;
    const std::vector<D3DDISPLAYMODE>* modes = game.displayModes;
    const bool listed = modes && game.chosenDisplayMode >= 0 && std::size_t(game.chosenDisplayMode) < modes->size();
    const D3DDISPLAYMODE mode = listed ? (*modes)[std::size_t(game.chosenDisplayMode)] : settings->displayMode;
    game.d3dInterface->changeDisplayMode(mode, game.chosenFullscreen ? 1 : 0, game.confirmDisplayMode);
    game.adoptDeviceDisplayMode();
}

void resetStoryTutorials(SolitaireGame2& game)
{
    if (Profil* profil = game.profilManager->getActiveProfil())
        profil->clearStory();
}

void resetTutorials(SolitaireGame2& game)
{
    if (Profil* profil = game.profilManager->getActiveProfil())
        profil->resetTutorials();
}

void quitProgram(SolitaireGame2& game)
{
    game.engine->quit(0);
}

// Quits in the middle of a game without saving it (the pause menu asked first): the game counts
// as lost, and the profiles are saved on the way out.
void quitLeavingGame(SolitaireGame2& game)
{
    game.solitaireManager->endStatistik(false);
    game.engine->quit(0);
}

// Quick-saves the game and quits; the saved game goes on later, so it counts neither way yet.
// A save that was not written keeps the program open and the player at the pause menu.
void quitSavingGame(SolitaireGame2& game)
{
    if (game.solitaireManager->saveQuickSave()) {
        if (!game.saveProfiles()) { // the player is told why
            activate(game, L"PAUSEMENU");
            return;
        }
        game.solitaireManager->suspendStatistik();
    }
    quitLeavingGame(game);
}

// Answers the display question. A question that waits for no answer any more (its time ran out
// while something else took the answer) still closes, to the options with the display as it is.
void answerDisplayMode(SolitaireGame2& game, bool keep)
{
    const D3DInitParams* settings = game.d3dInterface->getInitParams();
    if (settings && settings->confirmationPending) {
        game.d3dInterface->confirmDisplayMode(keep);
        game.adoptDeviceDisplayMode();
    } else if (game.isMenuActive(L"USE_SETTINGS_MENU")) {
        game.onDisplayModeAnswered(false);
    }
}

void keepDisplayMode(SolitaireGame2& game)
{
    answerDisplayMode(game, true);
}

void revertDisplayMode(SolitaireGame2& game)
{
    answerDisplayMode(game, false);
}

// [SECTION] Rows: the table's tools

// The farthest the card manager's history goes back and forward.
constexpr int UNDO_TO_START = -536870912;
constexpr int REDO_TO_END = 536870911;

// Steps the table's history; when it moved, plays the undo sound and counts the achievements
// named (null entries count nothing).
void stepTableHistory(SolitaireGame2& game, int steps, const wchar_t* achivement)
{
    if (game.kartenmanager->undo(steps, true, true) == 0)
        return;
    playGameStyleSound(SOUND_UNDO);
    countAchivement(game, L"UNDO_USED");
    if (achivement)
        countAchivement(game, achivement);
}

void undoToStart(SolitaireGame2& game)
{
    stepTableHistory(game, UNDO_TO_START, L"UNDOSTART_USED");
}

void undoStep(SolitaireGame2& game)
{
    stepTableHistory(game, -1, nullptr);
}

void redoStep(SolitaireGame2& game)
{
    stepTableHistory(game, 1, L"REDO_USED");
}

void redoToEnd(SolitaireGame2& game)
{
    stepTableHistory(game, REDO_TO_END, L"REDOEND_USED");
}

void loadGame(SolitaireGame2& game)
{
    activate(game, game.solitaireManager->loadQuickSave() ? L"GAME_LOADED_MENU" : L"GAME_NOTLOADED_MENU");
}

// Writes the quick save into the profile file and says whether it landed: "Game saved", or
// the file and the reason it could not be written, over the table, which stays open so that
// the player can make room and save again.
void writeQuickSave(SolitaireGame2& game)
{
    if (!game.solitaireManager->saveQuickSave())
        return;
    Platform::WriteError error;
    game.answerQuickSave(game.profilManager->save(&error) ? nullptr : &error);
}

void saveGame(SolitaireGame2& game)
{
    if (game.solitaireManager->hasQuickSave())
        activate(game, L"GAME_OVERWRITE_SAVE_MENU");
    else
        writeQuickSave(game);
}

void shuffleTable(SolitaireGame2& game)
{
    game.kartenmanager->shuffleKarten();
    playGameStyleSound(SOUND_MIX);
    countAchivement(game, L"SHUFFLE_USED");
}

void showHint(SolitaireGame2& game)
{
    game.resetTipRecharge();
    game.kartenmanager->showTipp(false);
    countAchivement(game, L"TIPP_USED");
}

void closeLevelPanel(SolitaireGame2& game)
{
    if (game.levelPanel)
        game.levelPanel->blendToGoal(L"AUS", 1.0, false);
}

// The tooltip placement cycles through its three kinds.
void cycleTooltipType(SolitaireGame2&)
{
    StyleManager* styles = StyleManager::getInstance();
    styles->setTooltipType(TooltipType((int(styles->getTooltipType()) + 1) % 3));
}

// The particle amount cycles 1.0, 0.0, 0.3.
void cyclePartikelAmount(SolitaireGame2&)
{
    StyleManager* styles = StyleManager::getInstance();
    const float amount = styles->getPartikelSpawnMult();
    styles->setPartikelSpawnMult(amount > 0.75f ? 0.0f : amount > 0.25f ? 1.0f : 0.3f);
}

// [SECTION] Row table

using RowAction = void (*)(SolitaireGame2& game);

struct Row {
    const wchar_t* name;
    RowAction action;
};

// The windows acted on by exact NAME. The help topic buttons and the two option labels follow.
const Row ROWS[] = {
    {L"FG_StartButton", startFreeGame},
    {L"FG_Preview", startFreeGame},
    {L"HSE_COPYSEED", copyHighscoreSeed},
    {L"HSE_DELETE", deleteHighscore},
    {L"HSE_SPIELEN", replayHighscore},
    {L"I_END_GAME", endGameNow},
    {L"P_NEUSTART", restartGame},
    {L"A_RESTART", restartGame},
    {L"A_NEWGAME", restartGame},
    {L"A_REPLAY", replayGame},
    {L"P_HILFE", showGameHelp},
    {L"I_Info", showGameHelp},
    {L"P_ENDE", abandonGame},
    {L"STG_RESET", resetVariantStatistics},
    {L"ST_RESET", resetAllStatistics},
    {L"H_HELP_CREDITS", showCredits},
    {L"H_PREV", previousHelpPage},
    {L"H_NEXT", nextHelpPage},
    {L"P_NEUButton", newProfile},
    {L"P_DELButton", deleteProfile},
    {L"P_Back", leaveProfiles},
    {L"NP_CancelButton", cancelNewProfile},
    {L"NP_OKButton", createNewProfile},
    {L"O_UPDATE", openUpdatePage},
    {L"O_Back", leaveOptions},
    {L"ResetStory", resetStoryTutorials},
    {L"H_ResetTut", resetTutorials},
    {L"H_Exit", quitProgram},
    {L"P_QUIT", quitLeavingGame},
    {L"P_QUITSAVE", quitSavingGame},
    {L"US_OK", keepDisplayMode},
    {L"US_CANCEL", revertDisplayMode},
    {L"A_BACK", leaveResultsPage},
    {L"A_NEXT", leaveResultsPage},
    {L"I_Undo_Start", undoToStart},
    {L"I_Undo_Step", undoStep},
    {L"I_Redo_Step", redoStep},
    {L"I_Redo_End", redoToEnd},
    {L"I_Load", loadGame},
    {L"I_Save", saveGame},
    {L"GOS_OK", writeQuickSave},
    {L"I_Shuffle", shuffleTable},
    {L"I_TIPP", showHint},
    {L"LA_CLOSE", closeLevelPanel},
    {L"LA_AuswahlFrame", closeLevelPanel},
};

// The buttons of the help topics: this prefix and the topic's number.
const wchar_t* const HELP_TOPIC_PREFIX = L"H_HELP_S";

// Carries out the row of the clicked window, if it has one.
void dispatchRow(SolitaireGame2& game, GUIWindow& window, const std::wstring& name)
{
    for (const Row& row : ROWS) {
        if (name == row.name) {
            row.action(game);
            return;
        }
    }
    const std::wstring prefix(HELP_TOPIC_PREFIX);
    if (name.compare(0, prefix.size(), prefix) == 0) {
        int topic = 0;
        if (readHelpTopic(name, prefix.size(), topic))
            game.showHelpPage(topic, 0);
        return;
    }
    if (&window == game.tooltipTypeLabel)
        cycleTooltipType(game);
    else if (&window == game.partikelAmountLabel)
        cyclePartikelAmount(game);
}

} // namespace

// [SECTION] onWindowClicked

void SolitaireGame2::onWindowClicked(GUIWindow& window)
{
    // A copy: what a row does may rename or release the window.
    const std::wstring name = window.getName();
    ExtendedTutorialManager::getInstance()->onGUIClick(name);
    if (runningStoryPart) {
        if (name == L"T_STORY_CLICK")
            clickStory(*this);
        else if (name == L"T_END_STORY_CLICK")
            finishStoryPart();
    } else if (solTutorialManager->onGUIClick(window)) {
        return;
    }
    if (name.find(L"WALLPAPER") != std::wstring::npos)
        exportWallpaper(*this, window, name);
    dispatchRow(*this, window, name);
}

void SolitaireGame2::adoptDeviceDisplayMode()
{
    D3DInitParams* settings = d3dInterface->getInitParams();
    const int index = settings ? d3dInterface->findDisplayMode(settings->displayMode) : -1;
    currentDisplayMode = index;
    chosenDisplayMode = index;
}

} // namespace Solitaire
