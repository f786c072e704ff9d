#pragma once
// The one game application object of a test program, built as the program builds it (without
// the intro pictures) on the offscreen device with the built archive, in a user data folder of
// its own that goes with it. A program registers the environment once:
//
//     const auto* const g_environment =
//         ::testing::AddGlobalTestEnvironment(new GameTestEnvironment("quindle-frame-test-"));
//
// and its tests use `g_game`. Programs that load the software graphics driver also switch the
// sanitizer's leak check off (see GameObjectFrameTest.cpp).

#include "tests/engine/core/BuiltArchive.h"

#include "engine/core/ApplicationInfo.h"
#include "engine/core/LanthornEngine.h"
#include "game/app/SolitaireGame2.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

// The program's game object, alive from the environment's set-up to its tear-down.
inline Solitaire::SolitaireGame2* g_game = nullptr;

class GameTestEnvironment : public ::testing::Environment {
public:
    // `folderPrefix` names the temporary user data folder; `commandLine`, when given, is parsed
    // before the engine starts.
    explicit GameTestEnvironment(const char* folderPrefix, const char* commandLine = nullptr)
        : m_prefix(folderPrefix), m_commandLine(commandLine)
    {
    }

    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("QUINDLE_NO_DIALOGS", "1", 1);
        // Nothing of the player's own data folder is read or written.
        m_home = std::filesystem::temp_directory_path() / (m_prefix + std::to_string(getpid()));
        std::filesystem::create_directories(m_home);
        setenv("HOME", m_home.c_str(), 1);
        setenv("XDG_DATA_HOME", m_home.c_str(), 1);
        Lanthorn::ApplicationInfo::getInstance()->setSavePathBase(Lanthorn::ApplicationInfo::BASE_USER_DATA);
        ASSERT_TRUE(Lanthorn::ApplicationInfo::getInstance()->createSaveFolder());
        ASSERT_TRUE(mountBuiltArchive());
        Lanthorn::LanthornEngine* engine = Lanthorn::LanthornEngine::getInstance();
        if (m_commandLine)
            ASSERT_TRUE(engine->parseCommandLine(m_commandLine));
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
    std::string m_prefix;
    const char* m_commandLine;
    std::filesystem::path m_home;
};
