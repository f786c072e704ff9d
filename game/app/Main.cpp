// The program's entry: brings the engine up, runs the game in its loop and saves the settings
// at exit.
//
// In order: large freed blocks go back to the system (Platform::returnLargeBlocksToSystem);
// the log thresholds; the data folder becomes the working folder and its archive
// is mounted behind the loose files; the engine object with the compiled-effect cache switched
// off; the command line; the user data folder; the game's settings object; the settings file
// (with the host's fall-back when it cannot be read, and the settings the game always starts
// with); the window and the intro video "intro.wmv" (closing the window during it ends the
// program; "-SHOW_VIDEO 0" skips it); the engine's initialisation; then the game application
// object, which loads everything behind the loading screen, runs in the main loop and saves
// the profiles when it goes; and the settings file written back on every way out. A failing
// initialisation saves safe display settings (a window of 1024 x 768), so that the next start
// can succeed, and ends with exit code -1 and a message saying why; one that failed because
// the window was closed (or the window system went away) meanwhile is a quit request and
// ends with exit code 0.
//
// [SECTION] Start-up steps
// [SECTION] main

#include "engine/core/ApplicationInfo.h"
#include "engine/core/GOBFile.h"
#include "engine/core/LanthornEngine.h"
#include "engine/core/LatencyLog.h"
#include "engine/core/Logger.h"
#include "engine/core/Text.h"
#include "engine/core/VideoPlayer.h"
#include "engine/graphics/EffectCache.h"
#include "game/app/MyGlobals.h"
#include "game/app/SolitaireGame2.h"
#include "game/table/Kartenmanager.h"
#include "platform/AtomicFile.h"
#include "platform/FileSystem.h"
#include "platform/Memory.h"
#include "platform/MessageBox.h"
#include "platform/WindowLoss.h"

#include <cstdio>
#include <string>

using namespace Lanthorn;

namespace {

// The threshold of every log kind until the command line says otherwise.
constexpr int START_LOG_THRESHOLD = 25;

// Importance of the start line and of the reasons the program ends early: above every
// threshold the command line sets by default, so they always reach the log.
constexpr int HOST_LINE_IMPORTANCE = 1000;

// Importance of the note that a temporary file of an interrupted save was removed.
constexpr int LEFTOVER_IMPORTANCE = 100;

// The number of god powers a profile read while loading sizes its god data for.
constexpr int GOD_COUNT = 4;

// [SECTION] Start-up steps

// An engine path as the player knows it: "~/.local/share/quindle".
std::wstring osText(const std::wstring& enginePath)
{
    return fromUtf8(Platform::toOsPath(enginePath));
}

// Puts a line that went to the log on standard error too, unless the logger's terminal echo
// (on until the engine starts) has already written it there.
void echoOnTerminal(const std::wstring& message)
{
    if (!MyLogger_buff::getInstance().isConsoleShown())
        std::fprintf(stderr, "quindle: %s\n", toUtf8(message).c_str());
}

// One line in the log and on standard error.
void tell(const std::wstring& message)
{
    logMessage(LOG_KIND_ERROR, HOST_LINE_IMPORTANCE, message);
    echoOnTerminal(message);
}

// A box for a failure the player must see even without a terminal. The failure's log line
// has already said it on standard error; under QUINDLE_NO_DIALOGS that line is all there is.
void showFailureBox(const std::wstring& message)
{
    if (!Platform::dialogsSuppressed())
        Platform::messageBox(L"Fehler!", message, Platform::MessageBoxIcon::Error);
}

// Makes the data folder the working folder and mounts its archive behind the disk, so that
// loose files win over packed ones. False when no data folder is found. An archive that
// cannot be read is logged by the archive and shown in a box; the loose files then stand
// alone.
bool mountData()
{
    std::wstring dataFolder = findDataFolder();
    if (dataFolder.empty() || !Platform::changeFolder(Platform::toOsPath(dataFolder)))
        return false;
    const std::wstring archivePath = osText(dataFolder) + L"/quindle.gob";
    GOBFile* archive = new GOBFile(L"BASEGOB", archivePath, 0);
    if (!archive->isOpen())
        showFailureBox(L"The game's archive " + archivePath + L" cannot be read: " + archive->getProblem() +
                       L". Its pictures, texts and rules are missing.");
    GOBManager* files = GOBManager::getInstance();
    files->addGOBFile(archive);
    files->sortDefaultOrder(0);
    return true;
}

// Removes the temporary files that saves cut short the last time left in the user data
// folder, with a log line for each.
void removeLeftoverSaves(const std::wstring& userFolder)
{
    for (const std::string& leftover : Platform::removeLeftoverTemporaries(Platform::toOsPath(userFolder)))
        logMessage(LOG_KIND_INFO, LEFTOVER_IMPORTANCE,
                   L"removed " + fromUtf8(leftover) + L", left behind by a save that was cut short");
}

// The user data folder below $XDG_DATA_HOME, created with every missing level, and the log
// file inside it. Empty when there is none: the folder says why (in the log and a box), and
// settings then cannot be saved.
std::wstring prepareUserFolder(ApplicationInfo* info)
{
    info->setSavePathBase(ApplicationInfo::BASE_USER_DATA);
    std::wstring problem;
    if (!info->createSaveFolder(&problem)) {
        showFailureBox(problem);
        return std::wstring();
    }
    MyLogger_buff::getInstance().setLogFolder(osText(info->getSavePath()));
    removeLeftoverSaves(info->getSavePath());
    return info->getSavePath();
}

// Display settings every machine can start with: a window of 1024 x 768. Written after a
// failed initialisation, so that a display mode the machine refused is not tried again.
void applySafeDisplaySettings(EngineParams& params)
{
    D3DInitParams& d3d = params.d3dParams;
    d3d.displayMode.Width = 1024;
    d3d.displayMode.Height = 768;
    d3d.presentParams.Windowed = TRUE;
    d3d.presentParams.BackBufferWidth = 1024;
    d3d.presentParams.BackBufferHeight = 768;
}

} // namespace

// [SECTION] main

int main(int argc, char** argv)
{
    Platform::ignoreFileSizeSignal();
    Platform::returnLargeBlocksToSystem();
    MyLogger_buff::getInstance().setPriority(START_LOG_THRESHOLD, LOG_PRIORITY_ALL);
    if (!mountData()) {
        const std::wstring message =
            L"cannot find the game's data: no quindle.gob or data folder in " + fromUtf8(Platform::currentFolder()) +
            L", beside the program or in the installed share folder (" +
            fromUtf8(Platform::readFailureReason(Platform::currentFolder() + "/quindle.gob")) + L")";
        tell(message);
        showFailureBox(message);
        return 1;
    }

    LanthornEngine* engine = LanthornEngine::getInstance();
    // Every effect is compiled from its source; no compiled effect is read or written.
    setEffectCacheEnabled(false);
    engine->parseCommandLine(argc, argv);
    std::wstring userFolder = prepareUserFolder(engine->getAppInfo());
    std::wstring configPath = userFolder.empty() ? std::wstring() : userFolder + L"\\config.cfg";
    logMessage(LOG_KIND_PLAIN, HOST_LINE_IMPORTANCE,
               engine->getAppInfo()->getProductName() + L" " +
                   engine->getAppInfo()->getProductVersionText() + L" starts");

    auto* settings = new Solitaire::MyGlobals();
    engine->setUserGlobals(settings);
    settings->setGodCount(GOD_COUNT);

    EngineParams& params = engine->getEngineParams();
    if (configPath.empty() || !engine->loadConfig(configPath))
        applySettingsFallback(params);
    applyForcedStartSettings(params);
    // The texture clock starts at 0; the frame update advances it.
    params.textureParams.actualTickCount = 0;

    // The engine logs a failed save; the player sees it on the terminal too.
    auto saveSettings = [&]() {
        if (!configPath.empty() && !engine->saveConfig(configPath))
            echoOnTerminal(L"the settings could not be saved to " + osText(configPath));
    };

    engine->getD3DInterface()->createWindow();
    // The intro plays from a loose file beside the archive; a missing one is skipped, and so
    // is the intro itself when the command line says "-SHOW_VIDEO 0".
    if (params.showVideo) {
        VideoPlayer intro(L"intro.wmv");
        if (intro.play().first) {
            saveSettings();
            return -1;
        }
    }
    LatencyLog::noteStep(L"data mounted, settings read, window created");
    if (!engine->init()) {
        if (Platform::isWindowLossPending() || Platform::isConnectionLost()) {
            // Closed while the engine started: a quit request like any other, not a failure.
            logMessage(LOG_KIND_PLAIN, HOST_LINE_IMPORTANCE, L"the window was closed while the engine started; the program ends");
            saveSettings();
            return 0;
        }
        applySafeDisplaySettings(params);
        saveSettings();
        const std::wstring logs = userFolder.empty() ? std::wstring(L"no log file was written")
                                                     : L"see the log in " + osText(userFolder) + L"/logs";
        tell(L"the engine could not start: no window or graphics device could be created "
             L"(is a display available? " + logs + L")");
        return -1;
    }

    LatencyLog::noteStep(L"engine initialised: device, input, sound, fonts");
    engine->getDirectInputInterface()->centerMouse();
    int exitCode = 0;
    {
        Solitaire::SolitaireGame2 game;
        // A close request while loading ends the program at once, with exit code 0.
        if (game.loaded)
            exitCode = engine->run();
    }
    Solitaire::useLanguageForTooltips(nullptr);
    saveSettings();
    return exitCode;
}
