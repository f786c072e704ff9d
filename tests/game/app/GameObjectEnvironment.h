#pragma once
// The environment of the test programs that drive one game application object: the offscreen
// device at 1024 x 768 in a window, the built archive, a fresh user data folder below the
// temporary folder (nothing of the player's own is read or written), and the object built as
// the program builds it (without the intro pictures), alive for the whole program. Include it
// once per test program; the program's tests reach the object through `gameObject()`.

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

// The program's game object; null outside the environment's lifetime.
inline Solitaire::SolitaireGame2*& gameObject()
{
    static Solitaire::SolitaireGame2* game = nullptr;
    return game;
}

class GameObjectEnvironment : public ::testing::Environment {
public:
    // `folderName` names the temporary user folder; with `userSettings` the engine gets the
    // game's settings object (volumes, cursor style, framed boxes), as the program gives it.
    GameObjectEnvironment(const std::string& folderName, bool userSettings)
        : m_folderName(folderName), m_userSettings(userSettings)
    {
    }

    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("QUINDLE_NO_DIALOGS", "1", 1);
        m_home = std::filesystem::temp_directory_path() / (m_folderName + "-" + std::to_string(getpid()));
        std::filesystem::create_directories(m_home);
        setenv("HOME", m_home.c_str(), 1);
        setenv("XDG_DATA_HOME", m_home.c_str(), 1);
        Lanthorn::ApplicationInfo::getInstance()->setSavePathBase(Lanthorn::ApplicationInfo::BASE_USER_DATA);
        ASSERT_TRUE(Lanthorn::ApplicationInfo::getInstance()->createSaveFolder());
        ASSERT_TRUE(mountBuiltArchive());
        Lanthorn::LanthornEngine* engine = Lanthorn::LanthornEngine::getInstance();
        if (m_userSettings)
            engine->setUserGlobals(new Solitaire::MyGlobals());
        Lanthorn::EngineParams& params = engine->getEngineParams();
        params.d3dParams.presentParams.Windowed = TRUE;
        params.d3dParams.displayMode.Width = 1024;
        params.d3dParams.displayMode.Height = 768;
        params.showVideo = false;
        ASSERT_TRUE(engine->init());
        gameObject() = new Solitaire::SolitaireGame2();
    }

    void TearDown() override
    {
        delete gameObject(); // writes its profile file into the temporary folder
        gameObject() = nullptr;
        std::error_code ignored;
        std::filesystem::remove_all(m_home, ignored);
    }

private:
    std::string m_folderName;
    bool m_userSettings;
    std::filesystem::path m_home;
};

} // namespace GameObjectTestSupport

// Under the address sanitizer: the software graphics driver a game program loads leaves two
// small blocks behind when it is unloaded at exit, where the leak check can no longer see whose
// they are; the game's own objects are checked by the same tests in the other game programs.
extern "C" __attribute__((used)) const char* __asan_default_options()
{
    return "detect_leaks=0";
}
