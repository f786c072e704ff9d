// The program's entry: brings the engine up, runs the game in its loop and saves the settings
// at exit.
//
// In order: large freed blocks go back to the system (Platform::returnLargeBlocksToSystem);
// the log thresholds; the data folder (beside the program, else the installed one: the one
// that holds the archive) becomes the working folder and its archive is mounted behind the
// loose files; the engine object with the compiled-effect cache switched
// off; the command line; the user data folder, which this process locks for itself (a second
// copy of the game started on the same folder says so and ends with exit code 1, touching
// nothing in it), and the log file inside it; the game's settings object; the settings file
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
#include "engine/core/FileNotices.h"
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
#include "platform/FileLock.h"
#include "platform/FileSystem.h"
#include "platform/Memory.h"
#include "platform/MessageBox.h"
#include "platform/WindowLoss.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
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

// The lock file in the user data folder that one running copy of the game holds.
constexpr const char* FOLDER_LOCK_NAME = "quindle.lock";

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
// loose files win over packed ones. False when no data folder is found or it cannot be
// entered, with the reason in `problem`. An archive that cannot be read after all is logged
// by the archive and shown in a box; the loose files then stand alone.
bool mountData(std::wstring& problem)
{
    std::wstring dataFolder = findDataFolder(&problem);
    if (dataFolder.empty())
        return false;
    if (!Platform::changeFolder(Platform::toOsPath(dataFolder))) {
        problem = osText(dataFolder) + L" cannot be entered: " + fromUtf8(std::strerror(errno));
        return false;
    }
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

// The user data folder below $XDG_DATA_HOME, created with every missing level. Empty when
// there is none: the folder says why (in the log and a box), and settings then cannot be
// saved.
std::wstring createUserFolder(ApplicationInfo* info)
{
    info->setSavePathBase(ApplicationInfo::BASE_USER_DATA);
    std::wstring problem;
    if (!info->createSaveFolder(&problem)) {
        showFailureBox(problem);
        return std::wstring();
    }
    return info->getSavePath();
}

// Takes the user data folder for this process alone through the lock file in it. False when
// another copy of the game holds it: the player is told, and the caller ends without touching
// anything in the folder. A lock that cannot be taken for any other reason (a folder without
// write permission, a file system without locks) is logged, and the game goes on.
bool claimUserFolder(Platform::FileLock& lock, const ApplicationInfo& info)
{
    const std::wstring userFolder = info.getSavePath();
    const std::string lockPath = Platform::toOsPath(userFolder) + "/" + FOLDER_LOCK_NAME;
    std::string error;
    switch (lock.take(lockPath, &error)) {
    case Platform::FileLock::Result::Taken:
        return true;
    case Platform::FileLock::Result::Failed:
        logMessage(LOG_KIND_WARNING, HOST_LINE_IMPORTANCE,
                   L"cannot lock the user data folder with " + fromUtf8(error) +
                       L"; a second copy of the game started on it would not be noticed");
        return true;
    case Platform::FileLock::Result::InUse:
        break;
    }
    const std::wstring message = info.getProductName() + L" is already running with the player data in " +
                                 osText(userFolder) +
                                 L". Only one game at a time can use that folder, so that no "
                                 L"player's progress is lost: carry on in the game that is open, or "
                                 L"end it and start again.";
    tell(message);
    showFailureBox(message);
    return false;
}

// Points the log at the user data folder and clears what cut-short saves left there.
void settleInUserFolder(const std::wstring& userFolder)
{
    MyLogger_buff::getInstance().setLogFolder(osText(userFolder));
    removeLeftoverSaves(userFolder);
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
    std::wstring dataProblem;
    if (!mountData(dataProblem)) {
        const std::wstring message = L"cannot find the game's data: no readable quindle.gob beside the program "
                                     L"or in the installed share folder (" + dataProblem + L")";
        tell(message);
        showFailureBox(message);
        return 1;
    }

    LanthornEngine* engine = LanthornEngine::getInstance();
    // Built effect techniques are kept in the user data folder's effect cache, keyed by their
    // sources and the driver, so a later start reads them instead of compiling.
    setEffectCacheEnabled(true);
    engine->parseCommandLine(argc, argv);
    std::wstring userFolder = createUserFolder(engine->getAppInfo());
    // Held until the program ends: every save below happens while it is held.
    Platform::FileLock folderLock;
    if (!userFolder.empty()) {
        if (!claimUserFolder(folderLock, *engine->getAppInfo()))
            return 1;
        settleInUserFolder(userFolder);
    }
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

    // The engine logs a failed save; the player is told in their language.
    auto saveSettings = [&]() {
        Platform::WriteError error;
        if (!configPath.empty() && !engine->saveConfig(configPath, &error))
            tellSaveFailure(engine->getLanguageManager(), L"SAVE_FAILED_SETTINGS", Platform::toOsPath(configPath), error);
    };

    engine->getD3DInterface()->createWindow();
    LatencyLog::noteStep(L"data mounted, settings read, window created");
    // The intro plays from a loose file beside the archive; a missing one is skipped, and so
    // is the intro itself when the command line says "-SHOW_VIDEO 0".
    if (params.showVideo) {
        VideoPlayer intro(L"intro.wmv");
        if (intro.play().first) {
            saveSettings();
            return -1;
        }
        LatencyLog::noteStep(L"intro played");
    }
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
