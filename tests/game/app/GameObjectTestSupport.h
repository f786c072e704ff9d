#pragma once
// The environment of the test programs that drive one game application object: the offscreen
// device, the built archive and a temporary user data folder, and one object built as the
// program builds it (without the intro pictures), which lives for the whole program. Include
// once per program.

#include "tests/engine/core/BuiltArchive.h"
#include "tests/game/app/EngineStartSupport.h"
#include "tests/engine/gui/GUITestSupport.h"
#include "tests/engine/gui/GUIWindowTestSupport.h"

#include "engine/core/ApplicationInfo.h"
#include "engine/core/LanthornEngine.h"
#include "engine/core/XMLNode.h"
#include "engine/graphics/LanguageManager.h"
#include "engine/gui/GUIMenuManagerN.h"
#include "engine/gui/GUISystem.h"
#include "game/app/MyGlobals.h"
#include "game/app/SolitaireGame2.h"
#include "game/progress/Profil.h"
#include "game/progress/ProfilManager.h"
#include "game/progress/SolTutorialManager.h"
#include "game/progress/SolitaireManager.h"
#include "platform/ShellOpen.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace GameObjectTestSupport {

// The game object of the program; null before the environment is set up.
inline Solitaire::SolitaireGame2* g_game = nullptr;

class GameEnvironment : public ::testing::Environment {
public:
    // `folder` names the temporary user data folder; with `settings` the engine gets the
    // game's user settings (4 gods), as the program's entry gives them; `commandLine`, when
    // given, is parsed before the engine starts.
    GameEnvironment(const std::string& folder, bool settings, const char* commandLine = nullptr)
        : m_folder(folder), m_settings(settings), m_commandLine(commandLine)
    {
    }

    void SetUp() override
    {
        // Nothing of the player's own data folder is read or written.
        m_home = std::filesystem::temp_directory_path() / (m_folder + "-" + std::to_string(getpid()));
        EngineStartSupport::useOffscreenProcess(m_home);
        setenv("HOME", m_home.c_str(), 1);
        Lanthorn::ApplicationInfo::getInstance()->setSavePathBase(Lanthorn::ApplicationInfo::BASE_USER_DATA);
        ASSERT_TRUE(Lanthorn::ApplicationInfo::getInstance()->createSaveFolder());
        ASSERT_TRUE(mountBuiltArchive());
        Lanthorn::LanthornEngine* engine = Lanthorn::LanthornEngine::getInstance();
        if (m_commandLine)
            ASSERT_TRUE(engine->parseCommandLine(m_commandLine));
        if (m_settings)
            EngineStartSupport::useGameSettings(*engine);
        Lanthorn::EngineParams& params = engine->getEngineParams();
        // A new user has no settings file yet: the program starts with the fallback settings.
        Lanthorn::applySettingsFallback(params);
        EngineStartSupport::useTestWindow(params);
        params.showVideo = false;
        ASSERT_TRUE(engine->init());
        g_game = new Solitaire::SolitaireGame2();
    }

    void TearDown() override
    {
        delete g_game; // writes its profile file into the temporary folder
        g_game = nullptr;
        std::error_code ignored;
        std::filesystem::remove_all(m_home, ignored);
    }

private:
    std::string m_folder;
    bool m_settings;
    const char* m_commandLine;
    std::filesystem::path m_home;
};

// Ends every strip the game's tutorial manager shows or holds back, as the player's clicks
// would, so that the next test starts without one.
inline void endTutorialStrips()
{
    Solitaire::SolTutorialManager* tutorials = Solitaire::SolTutorialManager::getInstance();
    while (tutorials->isRunning())
        tutorials->startNextQueued();
}

// [SECTION] The tests' own screens, texts and profiles
// What the fixtures of these programs set up before each test.

// A menu file of the menus named, each with a bit of its own (MENU_ID 1, 2, 4, ... in order).
inline std::wstring menusText(const std::vector<std::wstring>& names)
{
    std::wstring text = L"<MENUS><GUIMENUS>";
    unsigned bit = 1;
    for (const std::wstring& name : names) {
        text += L"<GUIMENU NAME=\"" + name + L"\" MENU_ID=\"" + std::to_wstring(bit) + L"\"/>";
        bit <<= 1;
    }
    return text + L"</GUIMENUS></MENUS>";
}

// The game forgets the campaign map's windows, before the GUI they belong to goes.
inline void forgetCampaignMap(Solitaire::SolitaireGame2& game)
{
    game.buildings.clear();
    game.buildingPulses.clear();
    game.buildingUnlockGoals.clear();
    game.buildingFlags.clear();
    game.lockedObjects.clear();
    game.chapterStates.clear();
    game.campaignLevelWindows.clear();
    game.mapObjects.clear();
    game.mapAnimations.clear();
    game.highlightedLevel = nullptr;
    game.mapInfoLabel = nullptr;
    game.mapFrame = nullptr;
    game.levelPanel = nullptr;
    game.levelPanelScore = nullptr;
    game.borderCentre = nullptr;
    game.borderMenu = nullptr;
}

// The GUI and the menus replaced by the test's own ("test.gui", "test.mnu"); the menu named
// `active`, when given, is activated at once. The game forgets the campaign map's windows, the
// achievement popup's, the god bars and the level's medal windows, which went with the GUI
// before.
inline void loadScreens(Solitaire::SolitaireGame2& game, const std::wstring& gui, const std::wstring& menus,
                        const wchar_t* active = nullptr)
{
    forgetCampaignMap(game);
    // The achievement popup's windows, the level's medal windows and their stars went with
    // it too.
    game.achivementPopup = nullptr;
    game.godBars.clear();
    game.achivementParticleWindow = nullptr;
    for (Lanthorn::GUIWindow*& window : game.resultWindows)
        window = nullptr;
    for (Lanthorn::GUIWindow*& star : game.medalStars)
        star = nullptr;
    Lanthorn::GUISystem* system = Lanthorn::GUISystem::getInstance();
    system->reset();
    Lanthorn::XMLNode guiRoot = GUITestSupport::parseNode(gui);
    system->load(guiRoot, L"test.gui");
    Lanthorn::GUIMenuManagerN& manager = Lanthorn::GUIMenuManagerN::getInstance();
    manager.reset();
    Lanthorn::XMLNode menusRoot = GUITestSupport::parseNode(menus);
    manager.load(menusRoot, L"test.mnu");
    if (active)
        manager.activateMenuByName(active, 0.0);
}

// Animation goals of the names given, each at the same place (by default the top left 10 x 10).
inline std::wstring goalsText(const std::vector<std::wstring>& goals,
                              const std::wstring& place = GUIWindowTestSupport::placed(0, 0, 10, 10))
{
    std::wstring text;
    for (const std::wstring& goal : goals)
        text += L"<ANIMATION_GOAL NAME=\"" + goal + L"\">" + place + L"</ANIMATION_GOAL>";
    return text;
}

// Adds language texts (text key, body) in the current language.
inline void loadTexts(const std::vector<std::pair<std::wstring, std::wstring>>& texts)
{
    Lanthorn::LanguageManager* language = Lanthorn::LanthornEngine::getInstance()->getLanguageManager();
    const std::wstring name = language->getCurrentLanguageName();
    std::wstring text = L"<TEXTE>";
    for (const auto& [key, body] : texts)
        text += L"<TEXT NAME=\"" + key + L"\" LANG=\"" + name + L"\"> \"|" + body + L"|\" </TEXT>";
    Lanthorn::XMLNode root = GUITestSupport::parseNode(text + L"</TEXTE>");
    language->load(root, L"test.lng");
}

// The catalogue replaced by the test's own.
inline void loadCatalogue(Solitaire::SolitaireGame2& game, const std::wstring& catalogue)
{
    Lanthorn::XMLNode root = GUITestSupport::parseNode(catalogue);
    game.solitaireManager->load(root);
}

// A new profile of that name, added and made the active one.
inline Solitaire::Profil* addActiveProfil(Solitaire::SolitaireGame2& game, const std::wstring& name)
{
    auto* profil = new Solitaire::Profil(name);
    game.profilManager->addProfil(profil);
    game.profilManager->setActiveProfil(profil);
    return profil;
}

// Ends the running game's statistics and removes the profile after deactivating it.
inline void removeActiveProfil(Solitaire::SolitaireGame2& game, Solitaire::Profil* profil)
{
    game.solitaireManager->endStatistik(false);
    game.profilManager->setActiveProfil(nullptr);
    game.profilManager->removeProfil(profil);
}

// Every program the game would hand to the desktop is recorded in `started` instead (one list
// of arguments each); `Platform::setProgramStarter(nullptr)` ends the recording.
inline void recordProgramStarts(std::vector<std::vector<std::string>>& started)
{
    Platform::setProgramStarter([&started](const std::vector<std::string>& arguments) {
        started.push_back(arguments);
        return true;
    });
}

} // namespace GameObjectTestSupport

// Under the address sanitizer: the software graphics driver a game object loads leaves two small
// blocks behind when it is unloaded at exit, where the leak check can no longer see whose they
// are, so these programs run without it (memory errors are still caught); the game's objects
// are checked for leaks by the tests that build them without a window.
extern "C" __attribute__((used)) const char* __asan_default_options()
{
    return "detect_leaks=0";
}
