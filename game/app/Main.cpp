// The program's entry: brings the engine up, runs its loop and saves the settings at exit.
//
// In order: the log thresholds; the data folder becomes the working folder and its archive
// is mounted behind the loose files; the engine object; the command line; the user data
// folder; the settings file (with the host's fall-back when it cannot be read, and the
// settings the game always starts with); the window, the intro video "intro.wmv" (closing
// the window during it ends the program), the engine's initialisation (with the compiled-effect
// cache switched off) and its splash pictures; then the game's loading steps: the keyboard
// layouts, the effect list, the loading screen (shown at once, its progress bar moving after
// each step), the texts, the fonts and the menus file with the screens it names; closing the
// window while they load ends the program. Then the main loop with a small application object
// that clears the screen every frame, draws the GUI and the developer console over it, blends
// the loading screen out so that the title screen shows, and acts on the buttons the game will
// act on (for now: "H_Exit" ends the program, "O_Back" steps back through the menus); and the
// settings file written back. A failing initialisation saves the settings and ends with exit
// code -1 and a message saying why.
//
// [SECTION] Start-up steps
// [SECTION] Loading
// [SECTION] The application object
// [SECTION] main

#include "engine/core/ApplicationInfo.h"
#include "engine/core/ConsoleOverlay.h"
#include "engine/core/GOBFile.h"
#include "engine/core/LanthornEngine.h"
#include "engine/core/Logger.h"
#include "engine/core/Text.h"
#include "engine/core/VideoPlayer.h"
#include "engine/core/XMLFile.h"
#include "engine/devices/D3DDevice.h"
#include "engine/devices/InputStates.h"
#include "engine/devices/TastaturLayout.h"
#include "engine/graphics/EffectCache.h"
#include "engine/graphics/EffectManager.h"
#include "engine/graphics/FontManager.h"
#include "engine/graphics/SpritePair.h"
#include "engine/gui/GUIMenuManagerN.h"
#include "engine/gui/GUIMenuN.h"
#include "engine/gui/GUIProgressBar.h"
#include "engine/gui/GUISystem.h"
#include "engine/gui/GUITooltip.h"
#include "engine/gui/GUIWindow.h"
#include "engine/gui/tutorial/TutorialManager.h"
#include "engine/gui/tutorial/TutorialStrip.h"
#include "game/table/FlySpline.h"
#include "game/table/Kartenmanager.h"
#include "platform/AtomicFile.h"
#include "platform/FileSystem.h"
#include "platform/MessageQueue.h"
#include "platform/MessageBox.h"

#include <cstdio>
#include <set>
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

// How long each splash picture of the "branding" folder shows.
constexpr unsigned SPLASH_DISPLAY_MS = 5000;

// The colour every frame is cleared to: the green of a card table (0xAARRGGBB).
constexpr D3DCOLOR CLEAR_COLOUR = 0xFF1E6432;

// The loading screen: its GUI file, its top-level window and the window's shown and hidden
// goals.
const wchar_t* const LOADING_SCREEN_FILE = L"data\\GUI\\Loadscreen.gui";
const wchar_t* const LOADING_SCREEN_WINDOW = L"LoadingScreens";
const wchar_t* const LOADING_PROGRESS_BAR = L"LS_SplashProgress";
const wchar_t* const GOAL_SHOWN = L"AN";
const wchar_t* const GOAL_HIDDEN = L"AUS";

// The menus file: it names the screens' GUI files and makes the title screen the active menu.
const wchar_t* const MENUS_FILE = L"data\\GUI\\menus.mnu";

// The buttons this program acts on until the game's own click handling exists.
const wchar_t* const EXIT_BUTTON = L"H_Exit";
const wchar_t* const BACK_BUTTON = L"O_Back";
const wchar_t* const TUTORIAL_NEXT_BUTTON = L"TUT_Next";

// The tutorial strips that explain the screens: one strip per menu, named after it.
const wchar_t* const TUTORIAL_FILE = L"data\\tutorial.tut";

// The tooltip window in use, and the one that stays off until the options let the player choose.
const wchar_t* const TOOLTIP_IN_USE = L"TOOLTIP_CURSOR";
const wchar_t* const TOOLTIP_UNUSED = L"TOOLTIP_OBEN";

// A menu change at the speed the menu itself gives.
constexpr double MENU_SPEED = -1.0;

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

// The effect list, whose effect "Sprite" the batched sprite draws with; the batched sprite
// becomes the sprite all GUI windows draw through, with the quality stencil on.
void loadEffects(LanthornEngine* engine)
{
    const std::wstring effectList = L"data\\FX\\effecte.fxf";
    EffectManager* effects = engine->getD3DInterface()->getEffectManager();
    if (!effects->loadFile(effectList))
        logDataError(effectList, 0, L"cannot be read (" + describeReadFailure(effectList) + L"); going on without it");
    Sprite* sprite = engine->getD3DInterface()->getSpritePair()->getSprite();
    if (Effect* effect = effects->getEffect(L"Sprite"))
        sprite->setEffect(effect);
    else
        logDataError(effectList, 0, L"no effect \"Sprite\"; the GUI and the table cannot be drawn");
    // The GUI system batches through it and the windows draw through it.
    GUISystem::getInstance()->setGUISprite(sprite);
    GUISystem::getInstance()->setUseQualityStencil(true);
}

// Draws one frame: the table green, the GUI and, when given, the developer console over it.
void drawFrame(LanthornEngine* engine, ConsoleOverlay* console)
{
    D3DDevice* device = engine->getD3DInterface()->getDevice();
    if (!device)
        return;
    device->beginScene();
    device->clear(CLEAR_COLOUR);
    GUISystem::getInstance()->draw();
    if (console)
        console->draw();
    device->endScene();
    device->present();
}

// [SECTION] Loading

// The loading screen while the game's data loads: shown at once, its progress bar set after
// each step, with the window's messages handled in between. Without the loading screen's
// window the steps show nothing and handle no messages.
class LoadingScreen {
public:
    explicit LoadingScreen(LanthornEngine* engine) : m_engine(engine) {}

    // Finds the loading screen's window (logged when it is missing) and shows it at once.
    void show()
    {
        m_window = GUISystem::getInstance()->findWindow(LOADING_SCREEN_WINDOW);
        if (!m_window) {
            logDataError(LOADING_SCREEN_FILE, 0, std::wstring(L"no window \"") + LOADING_SCREEN_WINDOW + L"\"");
            return;
        }
        m_window->setGoal(GOAL_SHOWN);
        m_window->updateRect();
    }

    // Sets the progress bar to `progress` (0 to 1), handles the waiting window messages and
    // draws a frame. False once the window was closed: the engine is then asked to quit with
    // exit code 0 and the remaining steps are skipped.
    bool step(float progress)
    {
        if (!m_window)
            return true;
        if (auto* bar = dynamic_cast<GUIProgressBar*>(m_window->findWindow(LOADING_PROGRESS_BAR)))
            bar->setProgress(progress);
        MSG message;
        while (Platform::peekMessage(message, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                m_engine->quit(0);
                m_closed = true;
            }
            Platform::translateMessage(message);
            Platform::dispatchMessage(message);
        }
        if (!m_closed && m_engine->getD3DInterface()->checkDevice())
            drawFrame(m_engine, nullptr);
        return !m_closed;
    }

private:
    LanthornEngine* m_engine;
    GUIWindow* m_window = nullptr; // held by the GUI system
    bool m_closed = false;
};

// The data the game's loading reads before its screens show, in its order: keyboard layouts
// (the console and the menus' keys use them), the effect list, the loading screen, the texts
// and the fonts (the screens' captions and the table's tooltips and rule words read them), the
// menus file with every screen it names, and the fly splines. A file that cannot be read is
// logged and the program goes on without it. False when the window was closed meanwhile.
bool loadGameData(LanthornEngine* engine)
{
    LoadingScreen loading(engine);
    TastaturLayoutManager::getInstance()->loadFile(L"data\\tastaturlayout.lay");
    loadEffects(engine);
    GUISystem::getInstance()->loadFile(LOADING_SCREEN_FILE);
    loading.show();
    if (!loading.step(0.1f))
        return false;
    // The texts come before the fonts: generated bitmap fonts draw the characters the texts use.
    engine->getLanguageManager()->loadFile(L"data\\texte.lng");
    FontManager::getInstance()->loadFile(L"data\\font.fnt");
    if (!loading.step(0.15f))
        return false;
    GUIMenuManagerN::getInstance().loadFile(MENUS_FILE);
    if (!loading.step(0.4f))
        return false;
    TutorialManager::getInstance()->loadFile(TUTORIAL_FILE);
    Solitaire::loadFlySplinesFile(L"data\\FlySplines.fsp");
    Solitaire::useLanguageForTooltips(engine->getLanguageManager());
    return loading.step(1.0f);
}

// [SECTION] The application object

// Stands in for the game until it exists: connects to the engine's loop, reads the input
// devices every tick, routes the mouse to the GUI system (the menus hear the keyboard
// themselves), updates the GUI and the menus with the real time of each update, clears and
// shows every frame with the GUI and then the developer console drawn over the table. It
// blends the loading screen out, so that the title screen shows, keeps one tooltip window in
// use, and acts on three buttons: "H_Exit" ends the program with exit code 0, "O_Back" steps
// back through the menus, "TUT_Next" moves the shown tutorial strip on. The first time a menu
// becomes active in a run, the tutorial strip named after it is shown. Lives on main's stack
// between init and the end of the loop.
class Application : public has_slots {
public:
    explicit Application(LanthornEngine* engine) : m_engine(engine), m_console(engine)
    {
        engine->onRender.connect(this, &Application::onRender);
        engine->onTick.connect(this, &Application::onTick);
        engine->onUpdate.connect(this, &Application::onUpdate);
        engine->setUpdateRate(60);
        engine->setRenderRate(600);
        InputStates* input = DirectInputInterface::getInputStates();
        input->mouse.buttonDown.connect(this, &Application::onMouseButtonDown);
        input->mouse.buttonUp.connect(this, &Application::onMouseButtonUp);
        // The second of two quick clicks comes as a double click: the screens take it as a press,
        // so a quick click on the next button is not lost.
        input->mouse.doubleClicked.connect(this, &Application::onMouseButtonDown);
        input->mouse.axisMoved.connect(this, &Application::onMouseAxis);
        connectButton(EXIT_BUTTON, &Application::onExitClicked);
        connectButton(BACK_BUTTON, &Application::onBackClicked);
        connectButton(TUTORIAL_NEXT_BUTTON, &Application::onTutorialNextClicked);
        GUIMenuManagerN::getInstance().menuChanged.connect(this, &Application::onMenuChanged);
        useOneTooltipWindow();
        if (GUIWindow* loadingScreen = GUISystem::getInstance()->findWindow(LOADING_SCREEN_WINDOW))
            loadingScreen->blendToGoal(GOAL_HIDDEN);
    }

    // Releases the menus and the screens' windows while the graphics device and the fonts
    // their labels draw with still exist.
    ~Application() override
    {
        TutorialManager::getInstance()->reset();
        GUIMenuManagerN::getInstance().reset();
        GUISystem::getInstance()->reset();
    }

private:
    // Hears the clicks of the window of that name; a missing window is logged.
    void connectButton(const wchar_t* name, void (Application::*handler)(GUIWindow&))
    {
        if (GUIWindow* window = GUISystem::getInstance()->findWindow(name))
            window->clicked.connect(this, handler);
        else
            logDataError(MENUS_FILE, 0, std::wstring(L"no window \"") + name + L"\" among the screens");
    }

    // The cursor's tooltip window shows the tooltips; the other one stays off.
    static void useOneTooltipWindow()
    {
        if (auto* unused = dynamic_cast<GUITooltip*>(GUISystem::getInstance()->findWindow(TOOLTIP_UNUSED)))
            unused->setEnabled(false);
        if (auto* used = dynamic_cast<GUITooltip*>(GUISystem::getInstance()->findWindow(TOOLTIP_IN_USE)))
            used->setEnabled(true);
    }

    void onExitClicked(GUIWindow&) { m_engine->quit(0); }

    void onBackClicked(GUIWindow&) { GUIMenuManagerN::getInstance().stepHistory(-1, MENU_SPEED); }

    // The shown strip goes to its next page; after its last page it is hidden.
    void onTutorialNextClicked(GUIWindow&)
    {
        TutorialManager* tutorials = TutorialManager::getInstance();
        TutorialStrip* strip = tutorials->getCurrentStrip();
        if (strip == nullptr)
            return;
        strip->nextPage();
        if (strip->isFinished())
            tutorials->hideStrip();
    }

    // A strip left over from the previous menu goes; a menu seen for the first time in this
    // run shows its own strip, if the tutorial file has one.
    void onMenuChanged(GUIMenuN& menu, GUIMenuN*)
    {
        TutorialManager* tutorials = TutorialManager::getInstance();
        if (tutorials->getCurrentStrip() != nullptr)
            tutorials->hideStrip();
        if (m_menusSeen.insert(menu.getName()).second && tutorials->findStrip(menu.getName()) != nullptr)
            tutorials->showStrip(menu.getName());
    }

    // Reads the keyboard, mouse and controllers once per tick, as the game does; the
    // developer console, the GUI, the menus and the application hear them from here.
    void onTick() { m_engine->getDirectInputInterface()->update(); }

    void onUpdate()
    {
        const double seconds = m_engine->getPerfTimer()->getRealDelta();
        GUISystem::getInstance()->update(seconds);
        GUIMenuManagerN::getInstance().update(seconds);
        TutorialManager::getInstance()->update(seconds);
    }

    void onRender() { drawFrame(m_engine, &m_console); }

    void onMouseButtonDown(MouseState& mouse, const LanthornMouseButton& button)
    {
        GUISystem::getInstance()->onMouseButtonDown(mouse, button);
    }

    void onMouseButtonUp(MouseState& mouse, const LanthornMouseButton& button)
    {
        GUISystem::getInstance()->onMouseButtonUp(mouse, button);
    }

    void onMouseAxis(MouseState& mouse, const LanthornAchse& axis) { GUISystem::getInstance()->onMouseAxis(mouse, axis); }

    LanthornEngine* m_engine;
    ConsoleOverlay m_console;
    std::set<std::wstring> m_menusSeen;
};

} // namespace

// [SECTION] main

int main(int argc, char** argv)
{
    Platform::ignoreFileSizeSignal();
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
    engine->parseCommandLine(argc, argv);
    std::wstring userFolder = prepareUserFolder(engine->getAppInfo());
    std::wstring configPath = userFolder.empty() ? std::wstring() : userFolder + L"\\config.cfg";
    logMessage(LOG_KIND_PLAIN, HOST_LINE_IMPORTANCE,
               engine->getAppInfo()->getProductName() + L" " +
                   engine->getAppInfo()->getProductVersionText() + L" starts");

    EngineParams& params = engine->getEngineParams();
    if (configPath.empty() || !engine->loadConfig(configPath))
        applySettingsFallback(params);
    applyForcedStartSettings(params);

    // The engine logs a failed save; the player sees it on the terminal too.
    auto saveSettings = [&]() {
        if (!configPath.empty() && !engine->saveConfig(configPath))
            echoOnTerminal(L"the settings could not be saved to " + osText(configPath));
    };

    // Every effect is compiled from its source; no compiled effect is read or written.
    setEffectCacheEnabled(false);
    engine->getD3DInterface()->createWindow();
    // The intro plays from a loose file beside the archive; a missing one is skipped.
    VideoPlayer intro(L"intro.wmv");
    if (intro.play().first) {
        saveSettings();
        return -1;
    }
    if (!engine->init()) {
        saveSettings();
        const std::wstring logs = userFolder.empty() ? std::wstring(L"no log file was written")
                                                     : L"see the log in " + osText(userFolder) + L"/logs";
        tell(L"the engine could not start: no window or graphics device could be created "
             L"(is a display available? " + logs + L")");
        return -1;
    }

    // The engine's own picture while the game would load; a key or click moves it on.
    engine->showSplashImages(L"branding\\", SPLASH_DISPLAY_MS, 0, 0);
    int exitCode = 0;
    if (loadGameData(engine)) {
        Application application(engine);
        exitCode = engine->run();
    }
    Solitaire::useLanguageForTooltips(nullptr);
    saveSettings();
    return exitCode;
}
