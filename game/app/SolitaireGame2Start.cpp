// Starting a game: the road from the player's choice (a free game, a highscore's game again, a
// restart, a campaign level) to a dealt table, the story parts that come before campaign levels
// and go again, the choice of music, and the developer's start of a named free game from the
// command line.
//
// A start makes the catalogue start the actual variant (its styles, statistics, game file and
// tutorials), opens the in-game menu, shows the start tutorials, has the card manager deal and
// then sets up the in-game windows: the level name, the help banner with the variant's start
// tutorial text, in a campaign level the game-name banner, the god bars and the star display.
// Every window is optional; a missing one only leaves its step out.
//
// [SECTION] Helpers
// [SECTION] Music
// [SECTION] Starting a game
// [SECTION] Steps of the start
// [SECTION] Campaign levels and story parts
// [SECTION] The developer's start from the command line

#include "game/app/SolitaireGame2.h"

#include "engine/core/LatencyLog.h"
#include "engine/core/LanthornEngine.h"
#include "engine/core/Logger.h"
#include "engine/core/Text.h"
#include "engine/devices/DirectInputInterface.h"
#include "engine/render3d/WorldView.h"
#include "engine/devices/MusicManager.h"
#include "engine/graphics/LanguageManager.h"
#include "engine/graphics/Texture.h"
#include "engine/gui/GUIButton.h"
#include "engine/gui/GUILabel.h"
#include "engine/gui/GUIMenuManagerN.h"
#include "engine/gui/GUIMenuN.h"
#include "engine/gui/GUIProgressBar.h"
#include "engine/gui/GUISystem.h"
#include "engine/gui/GUIWindow.h"
#include "game/app/DisplayPositions.h"
#include "game/app/MyGlobals.h"
#include "game/progress/AchivementManager.h"
#include "game/progress/ExtendedTutorialManager.h"
#include "game/progress/ProfilManager.h"
#include "game/progress/SolSolitaire.h"
#include "game/progress/SolCategorie.h"
#include "game/progress/SolTutorialManager.h"
#include "game/progress/SolitaireRenderer.h"
#include "game/progress/SolVariant.h"
#include "game/progress/SolitaireManager.h"
#include "game/story/StoryManager.h"
#include "game/story/StoryPart.h"
#include "game/table/Kartenmanager.h"

#include <string>
#include <vector>

namespace Solitaire {

// [SECTION] Helpers

namespace {

// Keeps startPendingStoryPart from running inside itself (a menu it opens may call it again).
bool g_startingStoryPart = false;

// The music state of a running game.
constexpr int MUSIC_IN_GAME = 2;

// Seconds of the banners' blend in.
constexpr double BANNER_BLEND = 1.0;

// The developer's start logs at an importance the default thresholds show, so that scripts
// can wait for its line.
constexpr int DEVELOPER_START_IMPORTANCE = Lanthorn::LOG_IMPORTANCE_PROBLEM;

const D3DXVECTOR2 NO_POSITION(0.0f, 0.0f);

// Every deal is logged with its game number at the default thresholds, so that a player can
// find a game again and the scripts can tell one deal from another.
constexpr int DEAL_LOG_IMPORTANCE = 200;

Lanthorn::LanguageManager* texts()
{
    return Lanthorn::LanthornEngine::getInstance()->getLanguageManager();
}

// Whether the current language has a text of that key.
bool hasText(const std::wstring& key)
{
    Lanthorn::LanguageManager* language = texts();
    return language->getCurrentLanguage() && language->getText(key);
}

// Whether the character may stand in a game name: no control character and none of the
// characters that mark up the property files the name is saved in.
bool allowedInGameName(wchar_t c)
{
    if (c < 0x20 || (c >= 0x7F && c < 0xA0))
        return false;
    return std::wstring(L"\"<>=|").find(c) == std::wstring::npos;
}

} // namespace

std::wstring SolitaireGame2::boundedGameName(const std::wstring& typed)
{
    std::wstring name;
    for (wchar_t c : typed)
        if (allowedInGameName(c))
            name += c;
    const std::size_t first = name.find_first_not_of(L' ');
    if (first == std::wstring::npos)
        return std::wstring();
    name = name.substr(first, name.find_last_not_of(L' ') - first + 1);
    if (name.size() > MAX_GAME_NAME_LENGTH)
        name.resize(MAX_GAME_NAME_LENGTH);
    return name;
}

// [SECTION] Music

void SolitaireGame2::playMusic(const bool& restart)
{
    Lanthorn::MusicManager::getInstance()->play(musicState == MUSIC_IN_GAME ? L"INGAME" : L"MENU", restart);
}

// [SECTION] Starting a game

int SolitaireGame2::beginGame(const bool& useSeedField, const bool& story, const std::wstring& name,
                              const bool& showTutorials, const bool& storyCheck)
{
    if (!story) {
        campaignChapter = nullptr;
        campaignLevel = nullptr;
    }
    SolVariant* variant = solitaireManager->getActualVariant();
    if (variant && story && storyCheck) {
        if (startPendingStoryPart())
            return 2;
        Profil* profil = profilManager->getActiveProfil();
        const std::vector<std::wstring> unlocks = Lanthorn::splitWords(variant->unlocksPre);
        if (profil && !unlocks.empty()) {
            for (const std::wstring& unlock : unlocks)
                profil->addUnlock(unlock, false);
            if (startPendingStoryPart())
                return 2;
        }
    }
    if (!solitaireManager->startVariant())
        return 0;

    levelAbandoned = false;
    storyFlag = story;
    gameName = name;
    if (useSeedField) {
        const std::wstring typed = typedGameName();
        if (!typed.empty()) {
            gameName = typed;
            clearGameNameField();
        }
    }
    if (endGameWindow)
        endGameWindow->setGoal(L"AUS");
    menuManager->activateMenuByName(L"INGAMEMENU", -1.0);

    const bool tutorialShown = showStartTutorials(showTutorials);
    const Profil* profil = profilManager->getActiveProfil();
    const std::vector<FarbeWert> none;
    publishTableSideMargin();
    kartenmanager->startGame(camera.get(), gameName, tutorialShown, profil ? profil->getWildcards() : none,
                             profil ? profil->getJokers() : none, profil ? profil->getPoints() : 0.0f);
    Lanthorn::logMessage(Lanthorn::LOG_KIND_INFO, DEAL_LOG_IMPORTANCE,
                         L"game \"" + kartenmanager->getGameName() + L"\" of " + variant->getName() + L" dealt");
    // The start tutorial showed before the table was laid out: its arrows follow the piles now.
    if (tutorialShown)
        solTutorialManager->refreshPileArrows();
    if (showTutorials)
        kartenmanager->announceLocks();
    resetTipRecharge();
    showLevelName(story);

    const bool helpWaits = showHelpBanner(tutorialShown);
    const bool gameNameShown = story && showGameNameBanner(tutorialShown);
    if (helpWaits && !gameNameShown)
        centerHelpBanner();

    if (godsWindow)
        godsWindow->setGoal(story ? L"AN" : L"AUS");
    if (story)
        showGodBars();
    for (Lanthorn::GUIWindow* result : resultWindows)
        if (result)
            result->setGoal(L"AUS");
    refreshHud();
    if (!variant->showTutorial.empty())
        solTutorialManager->showTutorial(variant->showTutorial, false, false, NO_POSITION);
    engine->getPerfTimer()->update();
    engine->getPerfTimer()->update();
    return 1;
}

// [SECTION] Steps of the start

// The game name typed into "FG_SEED" (a label, or a button's label), made safe to deal with
// and to save; empty while the field shows its own text, which asks for a new deal.
std::wstring SolitaireGame2::typedGameName()
{
    Lanthorn::GUILabel* field = Lanthorn::labelOf(guiSystem->findWindow(L"FG_SEED"));
    if (!field)
        return std::wstring();
    const std::wstring shown = field->getText();
    if (shown == texts()->getString(field->getTextId()))
        return std::wstring();
    return boundedGameName(shown);
}

// The game number typed into "FG_SEED" deals one game: the field shows its own text again, so
// that the next start from the free-game screen deals a new game unless the player types one.
void SolitaireGame2::clearGameNameField()
{
    if (Lanthorn::GUILabel* field = Lanthorn::labelOf(guiSystem->findWindow(L"FG_SEED")))
        field->setText(texts()->getString(field->getTextId()));
}

// The variant's extended lesson, else its start tutorial; whether one was shown.
bool SolitaireGame2::showStartTutorials(const bool& showTutorials)
{
    if (!showTutorials)
        return false;
    const SolVariant* variant = solitaireManager->getActualVariant();
    if (!variant->showExtendedTutorial.empty())
        return ExtendedTutorialManager::getInstance()->start(variant->showExtendedTutorial);
    return solitaireManager->showStartTutorial(false);
}

// "I_LevelName": the chapter and level of a campaign level, the category and game of a free
// game, in capitals.
void SolitaireGame2::showLevelName(const bool& story)
{
    Lanthorn::GUILabel* label = Lanthorn::labelOf(guiSystem->findWindow(L"I_LevelName"));
    if (!label)
        return;
    const std::wstring key = story ? L"INGAME_LEVELNAME_STORY" : L"INGAME_LEVELNAME_FG";
    std::wstring levelName;
    if (hasText(key)) {
        const SolSolitaire* game = solitaireManager->getActualSolitaire();
        const std::wstring gameText = game ? texts()->getString(game->textId) : std::wstring();
        if (story) {
            const SolVariant* level = solitaireManager->getActualVariant();
            levelName = texts()->format(key, {gameText, texts()->getString(level->textId)});
        } else {
            // The category of the game played, which a highscore's game or the developer's start
            // need not have selected in the panels.
            const SolCategorie* categorie = solitaireManager->getActualCategorie();
            const std::wstring categorieText = categorie ? texts()->getString(categorie->textId) : std::wstring();
            levelName = texts()->format(key, {categorieText, gameText});
        }
    }
    label->setText(Lanthorn::upperText(levelName));
}

// "I_Help" gets the text of the variant's start tutorial. True when it has a new text that is
// to show now or after the game-name banner: when no tutorial shows it already.
bool SolitaireGame2::showHelpBanner(const bool& tutorialShown)
{
    helpBannerValue = helpBannerTarget = 0.0f;
    helpPending = false;
    Lanthorn::GUILabel* label = Lanthorn::labelOf(helpBanner);
    if (!label || !hasText(label->getTextId()))
        return false;
    std::wstring text = solTutorialManager->getUserTutorialText(solitaireManager->getActualVariant()->startTutorial, false);
    // The tutorial's text ends with the line breaks that part its pages; the banner shows none.
    while (!text.empty() && text.back() == L'\n')
        text.pop_back();
    if (text.empty() || text == label->getText())
        return false;
    label->setText(text);
    helpPending = !tutorialShown;
    return helpPending;
}

// "I_GameName" with the variant's game name; blended in unless a tutorial shows. True when it
// appeared (the help banner then waits until it is dismissed).
bool SolitaireGame2::showGameNameBanner(const bool& tutorialShown)
{
    gameNameBannerValue = gameNameBannerTarget = 0.0f;
    Lanthorn::GUILabel* label = Lanthorn::labelOf(gameNameBanner);
    if (!label || !hasText(label->getTextId()))
        return false;
    const std::wstring variantName = texts()->getString(solitaireManager->getActualVariant()->gameName);
    if (variantName.empty())
        return false;
    label->setText(texts()->format(label->getTextId(), {variantName}));
    if (tutorialShown)
        return false;
    gameNameBanner->blendToGoal(L"AN", BANNER_BLEND);
    gameNameBannerValue = gameNameBannerTarget = 1.0f;
    return true;
}

void SolitaireGame2::publishTableSideMargin()
{
    tableSideMargin = 0.0f;
    if (!storyFlag || !godsWindow)
        return;
    tableSideMargin = sideMarginFor(godsWindow->getAbsoluteRect(), renderer->getScreenRect());
}

// A campaign level's god bars (shown for the gods the profile has unlocked, filled with their
// charge), the star display and the medal total.
void SolitaireGame2::showGodBars()
{
    Profil* profil = profilManager->getActiveProfil();
    const int godCount = myGlobals ? myGlobals->getGodCount() : int(godBars.size());
    for (int god = 0; god < godCount && god < int(godBars.size()); ++god) {
        Lanthorn::GUIProgressBar* bar = godBars[std::size_t(god)];
        if (!bar || !profil)
            continue;
        bar->setGoal(profil->isUnlocked(L"GOD" + std::to_wstring(god)) ? L"AN" : L"AUS");
        bar->setProgress(profil->getPercentGod(unsigned(god)));
    }
    Lanthorn::Texture2D* star = kartenmanager->getSterneTexture();
    if (itemLabel && star) {
        const RECT rect = star->getRect();
        for (Lanthorn::GUIDrawOptions* options :
             {&itemLabel->getDrawOptions(), &itemLabel->getGoalBlend().getCurrentGoal().drawOptions}) {
            options->setTexBackground(star);
            options->backgroundSourceRect = rect;
            options->useBackgroundSourceRect = true;
        }
    }
    if (medalTotalLabel)
        medalTotalLabel->setGoal(L"NIX");
}

// [SECTION] Campaign levels and story parts

int SolitaireGame2::startCampaignLevel(int chapter, int level, bool storyCheck)
{
    if (!solitaireManager->selectVariantByNames(L"KAMPAGNE", L"KAPITEL_" + std::to_wstring(chapter),
                                                L"LEVEL_" + std::to_wstring(level)))
        return 0;
    if (Profil* profil = profilManager->getActiveProfil()) {
        profil->mergeStarsFound();
        campaignChapter = profil->getKapitel(chapter);
        campaignLevel = campaignChapter ? campaignChapter->getLevel(level) : nullptr;
    }
    const int result = beginGame(false, true, developerLevelGameName(chapter, level), true, storyCheck);
    if (result == 1) {
        musicRestart = true;
        startedChapter = nextChapter = chapter;
        startedLevel = nextLevel = level;
        if (campaignLevel)
            campaignLevel->starsFoundRun = 0;
        refreshChapterProgress();
    }
    return result;
}

bool SolitaireGame2::startPendingStoryPart()
{
    if (g_startingStoryPart)
        return false;
    if (runningStoryPart)
        return true;
    g_startingStoryPart = true;
    StoryPart* part = storyManager->startNextPart(profilManager->getActiveProfil());
    runningStoryPart = part;
    storyPartParams = part ? &part->startEndParam : nullptr;
    if (part) {
        if (!part->startEndParam.startMenu.empty())
            menuManager->activateMenuByName(part->startEndParam.startMenu, -1.0);
        solTutorialManager->showTutorial(L"STORY", true, false, NO_POSITION);
    }
    g_startingStoryPart = false;
    return part != nullptr;
}

bool SolitaireGame2::finishStoryPart()
{
    Profil* profil = profilManager->getActiveProfil();
    StoryPart* part = runningStoryPart;
    StoryStartEndParam* params = storyPartParams;
    if (part && profil)
        part->applyPostUnlocks(profil);
    runningStoryPart = nullptr;
    storyPartParams = nullptr;
    solTutorialManager->startNextQueued();
    if (part && profil)
        part->applyPostPostUnlocks(profil);
    if (!params)
        return true;

    for (const StoryAchivementIncrement& entry : params->achivements)
        if (Achivement* achivement = achivementManager->findAchivement(entry.name))
            achivement->setValue(achivement->value + entry.increment);
    if (!params->endMenu.empty())
        menuManager->activateMenuByName(params->endMenu, -1.0);
    const bool startTutorial = params->startTutorial;
    const bool startNextLevel = params->startNextLevel;
    const std::wstring tutorial = params->tutorial;
    if (startTutorial && !startNextLevel)
        solTutorialManager->showTutorial(tutorial, false, false, NO_POSITION);

    int result = 0;
    if (params->startLevel) {
        nextChapter = int(params->chapter);
        nextLevel = int(params->level);
        result = startCampaignLevel(nextChapter, nextLevel, !startTutorial);
    } else if (startNextLevel) {
        result = startCampaignLevel(nextChapter, nextLevel, !startTutorial);
    } else {
        return true;
    }
    if (startTutorial && result == 1) {
        solTutorialManager->showTutorial(tutorial, false, false, NO_POSITION);
        solitaireManager->showStartTutorial(false);
        kartenmanager->announceLocks();
        return true;
    }
    return result != 2;
}

// [SECTION] The developer's start from the command line

void SolitaireGame2::onTitleLeft(Lanthorn::GUIMenuN& menu, Lanthorn::GUIMenuN* previous)
{
    if (titleLeftOnce || !previous || previous == &menu || previous->getName() != L"STARTMENU")
        return;
    titleLeftOnce = true;
    std::string names;
    if (!engine->getCommandLineOption("START_VARIANT", names))
        return;
    std::string number;
    engine->getCommandLineOption("GAME_NAME", number);
    Lanthorn::LatencyLog::noteStep(L"title left");
    startNamedVariant(Lanthorn::fromUtf8(names), Lanthorn::fromUtf8(number));
    Lanthorn::LatencyLog::noteStep(L"variant started");
}

// The game name a developer pins for a campaign level ("-GAME_NAME_KAPITEL_<chapter>_LEVEL_<level>
// <name>"), so that the end-to-end scripts play a level's known deal from the map; empty (a new
// deal) without one.
std::wstring SolitaireGame2::developerLevelGameName(const int& chapter, const int& level) const
{
    std::string number;
    const std::string option = "GAME_NAME_KAPITEL_" + std::to_string(chapter) + "_LEVEL_" + std::to_string(level);
    if (!engine->getCommandLineOption(option, number))
        return std::wstring();
    return boundedGameName(Lanthorn::fromUtf8(number));
}

bool SolitaireGame2::startNamedVariant(const std::wstring& names, const std::wstring& name)
{
    const std::vector<std::wstring> parts = Lanthorn::splitWords(names, L"/");
    if (parts.size() != 3 || !solitaireManager->selectVariantByNames(parts[0], parts[1], parts[2])) {
        Lanthorn::logMessage(Lanthorn::LOG_KIND_WARNING, DEVELOPER_START_IMPORTANCE,
                             L"-START_VARIANT \"" + names +
                                 L"\" names no variant of the catalogue (<category>/<game>/<variant>); "
                                 L"the menus stay");
        return false;
    }
    if (beginGame(false, false, boundedGameName(name), true, true) != 1) {
        Lanthorn::logMessage(Lanthorn::LOG_KIND_WARNING, DEVELOPER_START_IMPORTANCE,
                             L"-START_VARIANT \"" + names + L"\" did not start; the menus stay");
        return false;
    }
    Lanthorn::logMessage(Lanthorn::LOG_KIND_INFO, DEVELOPER_START_IMPORTANCE,
                         L"-START_VARIANT \"" + names + L"\" started with game name \"" + gameName + L"\"");
    return true;
}

void SolitaireGame2::startWorldFromCommandLine()
{
    std::string folder;
    if (!engine->getCommandLineOption("WORLD", folder))
        return;
    if (folder.empty()) {
        Lanthorn::logMessage(Lanthorn::LOG_KIND_WARNING, DEVELOPER_START_IMPORTANCE,
                             L"-WORLD names no folder; the title shows");
        return;
    }
    worldView = std::make_unique<Lanthorn::WorldView>(*engine->getSceneGraph(), *engine->getRenderManager(),
                                                      *engine->getObjektManager());
    worldView->load(Lanthorn::fromUtf8(folder));
    // The menus rest behind the world: their shortcut keys would fly nowhere.
    Lanthorn::DirectInputInterface::getInputStates()->keyboard.keyTyped.disconnect(menuManager);
    Lanthorn::LatencyLog::noteStep(L"world loaded");
}

} // namespace Solitaire
