#pragma once
// The environment of the test programs that drive one game application object: the offscreen
// device, the built archive and a temporary user data folder, and one object built as the
// program builds it (without the intro pictures), which lives for the whole program. Include
// once per program.

#include "tests/engine/core/BuiltArchive.h"

#include "engine/core/ApplicationInfo.h"
#include "engine/core/LanthornEngine.h"
#include "game/app/MyGlobals.h"
#include "game/app/SolitaireGame2.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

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
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("QUINDLE_NO_DIALOGS", "1", 1);
        // Nothing of the player's own data folder is read or written.
        m_home = std::filesystem::temp_directory_path() / (m_folder + "-" + std::to_string(getpid()));
        std::filesystem::create_directories(m_home);
        setenv("HOME", m_home.c_str(), 1);
        setenv("XDG_DATA_HOME", m_home.c_str(), 1);
        Lanthorn::ApplicationInfo::getInstance()->setSavePathBase(Lanthorn::ApplicationInfo::BASE_USER_DATA);
        ASSERT_TRUE(Lanthorn::ApplicationInfo::getInstance()->createSaveFolder());
        ASSERT_TRUE(mountBuiltArchive());
        Lanthorn::LanthornEngine* engine = Lanthorn::LanthornEngine::getInstance();
        if (m_commandLine)
            ASSERT_TRUE(engine->parseCommandLine(m_commandLine));
        if (m_settings) {
            auto* settings = new Solitaire::MyGlobals();
            engine->setUserGlobals(settings);
            settings->setGodCount(4);
        }
        Lanthorn::EngineParams& params = engine->getEngineParams();
        params.d3dParams.presentParams.Windowed = TRUE;
        params.d3dParams.displayMode.Width = 1024;
        params.d3dParams.displayMode.Height = 768;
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

} // namespace GameObjectTestSupport

// Under the address sanitizer: the software graphics driver a game object loads leaves two small
// blocks behind when it is unloaded at exit, where the leak check can no longer see whose they
// are, so these programs run without it (memory errors are still caught); the game's objects
// are checked for leaks by the tests that build them without a window.
extern "C" __attribute__((used)) const char* __asan_default_options()
{
    return "detect_leaks=0";
}
