#pragma once
// The engine object: the program's services, its settings and its only loop.
//
// `LanthornEngine` is the process-wide engine. It gathers the engine's services (device
// interface, input, sound, the game clock, texts, fonts, the GUI system, the 3D managers and
// the application window), holds the game's settings hook `UserGlobals` and runs the main
// loop. The program's entry obtains it, feeds it the command line and the settings file,
// lets the device interface create the window, calls `init`, connects its own application
// object to the loop signals and calls `run`; everything the game does afterwards happens in
// slots of those signals. `EngineParams` is the engine's block of the settings file
// ("ENGINE_PARAMS") in memory.
//
// The main loop runs on fixed rates: a tick 600 times a second, an update and a render at
// their own intervals, each due when its accumulator of elapsed time reaches its interval.
// A backlog is never caught up in one pass: every due step shrinks its accumulator to the
// smaller of (accumulator - interval) and half of it. A waiting window message always wins
// over the tick. Between passes the loop waits, to a fraction of a millisecond, until the
// next tick is due or a window message arrives. While the game tracks its redraws and no key
// or mouse button is held, the ticks between messages have no input to poll (a message ticks
// at once): the loop then waits until the next update, or the frame an update may need, is due. A due frame is drawn only when the picture
// can have changed: whole and at once when a window message other than input (expose,
// resize, activation) asks for it, otherwise only when the game's answer to `onNeedsRedraw`
// says so: in the same pass when a key or button the input devices hand over changed it (the
// pass after messages ticks at once, so that the devices can hand input over), after an
// update or mouse motion no sooner than one refresh of the display after the last frame.
//
// While the game tracks its redraws, the loop rests once the picture has stood still for
// REST_AFTER_QUIET_UPDATES updates in a row with no message, no key or mouse button held and
// no music fading: it no longer ticks, and it updates only REST_UPDATE_RATE times a second
// (so that clocks, countdowns and delays the picture does not show yet still come due),
// sleeping on the window system's events in between. Any message ends the rest at once: the
// pass after it ticks and updates, as an active loop would.
//
// [SECTION] UserGlobals
// [SECTION] EngineParams
// [SECTION] LanthornEngine

#include "engine/core/ConsoleCommand.h"
#include "engine/core/FileNotices.h"
#include "engine/core/PerfTimer.h"
#include "engine/core/Signals.h"
#include "engine/devices/AppWindow.h"
#include "engine/devices/D3DInterface.h"
#include "engine/devices/DirectInputInterface.h"
#include "engine/devices/SoundManager.h"
#include "engine/graphics/LanguageManager.h"
#include "engine/graphics/TextureInitParams.h"
#include "platform/WinMessages.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Lanthorn {

class ApplicationInfo;
class CameraManager;
class FontManager;
class Texture2D;
class GUISystem;
class Inputmanager;
class MeasureManager;
class MeasureTime;
class Measures;
class ObjektManager;
class RenderManager;
class SceneGraph;
class SplineManager;
class XMLNode;
class EngineParams;

// [SECTION] UserGlobals

// The hook through which the game plugs its own settings into the engine: the game's
// settings object derives from it and is handed to `LanthornEngine::setUserGlobals`. The
// engine calls `loadParams` and `saveParams` with the settings file's "API_PARAMS" node and
// the two init hooks around its initialisation. The base versions do nothing and return true.
class UserGlobals {
public:
    virtual ~UserGlobals() = default;
    // Reads the game's settings from the "API_PARAMS" node; false refuses the settings file.
    virtual bool loadParams(XMLNode& apiParams) { return true; }
    // Writes the game's settings into the (empty) "API_PARAMS" node.
    virtual bool saveParams(XMLNode& apiParams) { return true; }
    // Runs before the devices are initialised; false makes the initialisation fail.
    virtual bool onPreInit(EngineParams& params) { return true; }
    // Runs after the devices, fonts and managers are initialised; false makes it fail.
    virtual bool onPostInit(EngineParams& params) { return true; }
};

// [SECTION] EngineParams

// The engine's part of the settings file ("ENGINE_PARAMS"): the device, sound, input and
// texture records, and the two signals around `LanthornEngine::init`, whose slots receive
// the running result and may clear it.
class EngineParams {
public:
    // Emitted at the start of init with the running result (true); a slot may clear it.
    signal1<bool&> onBeforeInit;
    // Emitted at the end of init with the result.
    signal1<bool&> onAfterInit;

    D3DInitParams d3dParams;         // "D3DINITPARAMS"
    SoundInitParams soundParams;     // "SOUNDINITPARAMS"
    DInputInitParams inputParams;    // "DINPUTINITPARAMS"
    TextureInitParams textureParams; // "TEXINITPARAMS"
    bool showVideo = true;           // the command line's "SHOW_VIDEO"

    // Records with their defaults; the device and input records work with `window`.
    explicit EngineParams(AppWindow* window);
    EngineParams(const EngineParams&) = delete;
    EngineParams& operator=(const EngineParams&) = delete;

    // Fills the records from the children of an "ENGINE_PARAMS" node that are present (the
    // first of each name); a missing child leaves its record unchanged. Always true.
    bool read(XMLNode& engineParams);
    // Appends "D3DINITPARAMS", "SOUNDINITPARAMS", "DINPUTINITPARAMS" and "TEXINITPARAMS", in
    // this order, each filled by its record. Always true.
    bool write(XMLNode& engineParams);
};

// Puts the host's values into the records when the settings file could not be read: full
// screen at 1024 x 768 and 75 Hz, and textures that are suspended on load and suspend
// themselves again when unused.
void applySettingsFallback(EngineParams& params);

// Puts the settings the game always starts with into the records, whatever the settings file
// said: mouse from window messages with double clicks, buffered keyboard and mouse polled
// every 10 ms, key repeat after 500 ms then every 100 ms, automatic lowering of the
// resolution (applied at once), and only the resolutions 1024 x 768, 1280 x 720,
// 1680 x 1050 and 1920 x 1080 on offer.
void applyForcedStartSettings(EngineParams& params);

// [SECTION] LanthornEngine

// The process-wide engine object (see the file comment): its services, its settings, the
// developer console's state and the main loop. Reached through `getInstance`; the program's
// entry drives start-up and shutdown, the game lives in slots of the loop signals.
class LanthornEngine : public ConsoleCommandReceiver {
    // Makes getInstance answer this engine from the start of its construction, so that the
    // services it builds may ask for the engine while it is being built.
    struct InstanceRegistration {
        explicit InstanceRegistration(LanthornEngine* engine);
    };
    InstanceRegistration m_registration;

public:
    // Emitted once when the loop ends, with the exit code.
    signal1<const DWORD&> onExit;

private:
    EngineParams m_engineParams;

public:
    // The loop signals, emitted by `run` (see the file comment for when).
    signal0 onUpdate;
    signal0 onBeforeUpdate;
    signal0 onAfterUpdate;
    signal0 onRender;
    signal0 onBeforeRender;
    signal0 onAfterRender;
    signal0 onTick;
    // Every message the application window receives while the loop runs.
    signal4<HWND&, UINT&, WPARAM&, LPARAM&> onWindowMessage;
    // The application window became active (true) or inactive (false).
    signal1<const bool&> onActivated;
    // Asked before a due frame while the picture may have changed since the last frame drawn
    // (an update ran or the mouse moved): a slot sets the flag when its part of the picture
    // changed. While no slot is connected every due frame is drawn.
    signal1<bool&> onNeedsRedraw;

    // The developer console opened (true) or closed (false).
    signal1<const bool&> onConsoleToggled;
    // A console line's text, cursor, answer or proposals changed.
    signal1<TypedConsoleCommand*> onConsoleLineChanged;
    // The oldest console line is about to be deleted.
    signal1<TypedConsoleCommand*> onConsoleLineRemoved;
    // A new empty console line was appended (index 0).
    signal2<TypedConsoleCommand*, const int&> onConsoleLineAdded;

    // The engine of the process, built on the first call.
    static LanthornEngine* getInstance();

    LanthornEngine(const LanthornEngine&) = delete;
    LanthornEngine& operator=(const LanthornEngine&) = delete;

    // [SECTION] Services
    ApplicationInfo* getAppInfo() const { return m_appInfo; }
    D3DInterface* getD3DInterface() const { return m_d3dInterface; }
    DirectInputInterface* getDirectInputInterface() const { return m_inputInterface; }
    Inputmanager* getInputmanager() const { return m_inputBindings; }
    SoundManager* getSoundManager() const { return m_soundManager; }
    FontManager* getFontManager() const { return m_fontManager; }
    GUISystem* getGUISystem() const { return m_guiSystem; }
    ObjektManager* getObjektManager() const { return m_objektManager; }
    SceneGraph* getSceneGraph() const { return m_sceneGraph; }
    RenderManager* getRenderManager() const { return m_renderManager; }
    SplineManager* getSplineManager() const { return m_splineManager; }
    CameraManager* getCameraManager() const { return m_cameraManager; }
    MeasureManager* getMeasureManager() const { return m_measureManager; }
    UserGlobals* getUserGlobals() const { return m_userGlobals; }
    PerfTimer* getPerfTimer() { return &m_perfTimer; }
    LanguageManager* getLanguageManager() { return &m_languageManager; }
    AppWindow* getWindow() { return &m_window; }
    // The engine's settings block (read from and written to the settings file).
    EngineParams& getEngineParams() { return m_engineParams; }

    // Hands the game's settings hook to the engine, which owns it from then on (a previous
    // hook is deleted).
    void setUserGlobals(UserGlobals* userGlobals);

    // [SECTION] Start-up and settings (CommandLine.cpp)

    // Reads the command line's options (text after the program name). An option is a word
    // that begins with a dash, its name and its value (the words up to the next option).
    // False, and nothing changes, once the engine is initialised.
    bool parseCommandLine(const char* text);
    // The same for the program's arguments (argv[1] ... argv[argc - 1]); each argument that
    // begins with a dash starts an option, so a value may hold dashes and blanks.
    bool parseCommandLine(int argc, const char* const* argv);
    // The value the last parsed command line gave the option of that name (its last one);
    // false when it named none. Options the engine does not know are kept here for the game.
    bool getCommandLineOption(const std::string& name, std::string& value) const;
    // Reads the settings file at `path` (an engine path) into the records and the game's
    // hook. A file that is missing or cannot be parsed (kept aside as "<path>.broken", or the
    // next free ".broken.<n>") gives way to its backup "<path>.bak"; what happened waits in
    // the settings notice for the game to tell the player. False when neither could be read
    // (the records then keep their values) or when the hook refuses its node.
    bool loadConfig(const std::wstring& path);
    // Writes the settings file at `path`: the game's "API_PARAMS", then "ENGINE_PARAMS".
    // True when the file was written; a failed write leaves the previous file, is logged and
    // its reason goes to `error` when given. Settings made from defaults only never replace
    // the backup.
    bool saveConfig(const std::wstring& path, Platform::WriteError* error = nullptr);
    // Hands over what the last loadConfig found wrong with the settings file (and empties it);
    // false when it found nothing to tell.
    bool takeSettingsNotice(ReadNotice& notice);

    // [SECTION] Initialisation and the loop

    // Initialises the devices, input, sound, fonts and managers once, with the game's hooks
    // around them (later calls return true at once). Shows the main window in the end,
    // whether or not this succeeded.
    bool init();
    // Runs the main loop until `quit`, a quit message or "E_Exit 1"; returns the exit code,
    // or -1 when init failed or a quit came before the loop.
    int run();
    // Ends the loop after the current pass with the exit code; before the loop, makes `run`
    // return -1.
    void quit(const int& code);

    // Shows every JPEG and PNG picture of the folder (archive and disk, in the order of their
    // names) full screen, one after the other, fading in from black and out to black; each
    // stays `displayMs` in all unless a key or mouse button moves it on to its fade-out. The
    // fades are cut to fit the display time. Runs its own message pump and returns when every
    // picture was shown; a quit request ends it early and is passed on to the main loop.
    // (SplashImages.cpp)
    void showSplashImages(const std::wstring& folder, const unsigned& displayMs, const unsigned& fadeInMs,
                          const unsigned& fadeOutMs);

    // The update interval becomes 1 / hz seconds.
    void setUpdateRate(const double& hz);
    // The render interval becomes 1 / hz seconds. (The tick interval is fixed at 1/600 s.)
    void setRenderRate(const double& hz);
    double getUpdateInterval() const { return m_updateInterval; }
    double getRenderInterval() const { return m_renderInterval; }
    double getTickInterval() const { return m_tickInterval; }

    // Whether the application window is active.
    bool isActive() const { return m_active; }
    // Whether the loop runs.
    bool isRunning() const { return m_runState > 0; }
    bool isInitialised() const { return m_initialised; }
    // The debug switch ("DEBUG" on the command line, "E_Debug"); nothing reads it yet.
    bool isDebug() const { return m_debug; }
    // Whether the command line asked for the logger's terminal echo ("SHOW_CONSOLE").
    bool getShowConsole() const { return m_showConsole; }
    bool getShowConsoleFirst() const { return m_showConsoleFirst; }

    // Slot on `onActivated`: stores whether the window is active.
    void onActivate(const bool& active);

    // Replaces the loop's wait between passes (seconds, always above 0: until the next tick,
    // or while the device cannot be used), which otherwise sleeps until that time or the next
    // window message; an empty function puts the real wait back. For tests and benchmarks
    // that drive the loop with a fake clock.
    void setWaitFunction(std::function<void(double seconds)> wait);
    // The loop's three accumulators in seconds, as they stand (for tests and diagnostics).
    void getLoopAccumulators(double& tick, double& update, double& render) const;
    // The shortest time between two frames that no window message asked for: one refresh of
    // the display (1/60 s when the display does not say), read when the loop starts and when
    // the display changes.
    double getFrameInterval() const { return m_frameInterval; }
    // Frames drawn by the loop since the program started (for tests and diagnostics).
    unsigned long long getFramesDrawn() const { return m_framesDrawn; }
    // Whether the frame being drawn must show the whole picture anew: it was asked for by a
    // window message other than input, by the loop's start or by the device's return, or
    // nobody answers the redraw query. False for a frame drawn because the redraw query said
    // the picture changed (after an update, or at once after a key or button the input
    // devices handed over): then only the changes need drawing.
    bool isWholeFrameWanted() const { return m_frameWanted || onNeedsRedraw.connectionCount() == 0; }

    // [SECTION] Developer console

    // Whether the developer console is open / may be opened ("ENABLE_INGAME_CONSOLE").
    bool isConsoleVisible() const { return m_consoleVisible; }
    bool isConsoleEnabled() const { return m_consoleEnabled; }
    // Slot on the keyboard's raw typed-key signal. The key left of "1" (41) opens and
    // closes the console when it is enabled; while it is open, the keys edit, complete, run
    // and recall lines through the active keyboard layout (Console.cpp).
    void handleConsoleKey(KeyState& keyState, const unsigned char& key);
    // Inserts text at the cursor of the line being edited (appends when the cursor is
    // outside the text) and reports the change.
    void insertConsoleText(const std::wstring& text);
    // Appends a new empty line to the history, reports it, then trims the history.
    void newConsoleLine(int& index);
    // Keeps at most the maximum number of lines (never below 2), makes sure a line being
    // edited exists and is the newest.
    void trimConsoleHistory();
    // The history, oldest first; the last line is the one being edited.
    const std::vector<TypedConsoleCommand*>& getConsoleHistory() const { return m_consoleHistory; }
    int getMaxConsoleHistory() const { return m_maxHistory; }

    // Runs the engine's "E_" commands.
    void handleCommand(ConsoleCommand& command, TypedConsoleCommand& typed) override;

private:
    LanthornEngine();
    ~LanthornEngine() override;

    void registerCommands();
    void handleConsoleControlKey(const unsigned char& key);
    void executeConsoleLine(TypedConsoleCommand& line);
    void showConsoleWindow();
    // One frame of the splash: the picture over black, tinted with the colour.
    void drawSplash(Texture2D* picture, D3DCOLOR colour);
    void waitSeconds(double seconds);
    void runOnePass(MeasureTime& frameClock, Measures* updateMeasure, Measures* renderMeasure);
    bool handleOneMessage();
    void noteMessage(UINT message);
    void runUpdate(Measures* updateMeasure);
    void runRender(Measures* renderMeasure);
    bool frameNeeded();
    // Whether the loop rests (see the file comment).
    bool isResting() const;
    // Whether a key or mouse button is held down.
    bool inputHeld() const;
    // Seconds until the next update or the next frame the picture may need is due.
    double untilUpdateOrFrame() const;
    // One pass of the resting loop: the tick, an update and a frame when a message arrived
    // or the next rest update is due; then a wait for either.
    void runRestingPass(Measures* updateMeasure, Measures* renderMeasure);
    void readFrameInterval();
    void applyOption(const std::string& name, const std::string& value);
    bool parseOptions(const std::vector<std::string>& options);

    // Members in construction order; the destructor releases the owned ones first.
    bool m_debug = false;
    bool m_consoleVisible = false;
    bool m_consoleEnabled = false;
    std::vector<TypedConsoleCommand*> m_consoleHistory; // owned; newest last
    TypedConsoleCommand* m_currentLine = nullptr;
    int m_historyCursor = 0;
    D3DInterface* m_d3dInterface;
    DirectInputInterface* m_inputInterface;
    Inputmanager* m_inputBindings;
    SoundManager* m_soundManager;
    PerfTimer m_perfTimer;
    LanguageManager m_languageManager;
    GUISystem* m_guiSystem;
    FontManager* m_fontManager;
    ObjektManager* m_objektManager;   // owned
    SceneGraph* m_sceneGraph;         // owned
    RenderManager* m_renderManager;   // owned
    SplineManager* m_splineManager;   // owned
    ApplicationInfo* m_appInfo;
    MeasureManager* m_measureManager;
    CameraManager* m_cameraManager;
    AppWindow m_window;
    UserGlobals* m_userGlobals = nullptr; // owned
    int m_exitCode = 0;
    int m_runState = 0; // 1 while the loop runs; -1 after a quit before the loop
    bool m_initialised = false;
    double m_updateInterval = 1.0 / 600.0;
    double m_renderInterval = 0.025;
    double m_tickInterval = 1.0 / 600.0;
    bool m_showConsole = false;
    bool m_showConsoleFirst = false;
    int m_maxHistory = 10;
    bool m_active = true;
    std::map<std::string, std::string> m_commandLineOptions; // every option by name, as given
    std::optional<ReadNotice> m_settingsNotice; // what loadConfig found wrong, until the game tells it
    bool m_settingsFromNothing = true;          // no settings file was read: defaults only

    // The loop's state between passes.
    double m_tickAccumulator = 0;
    double m_updateAccumulator = 0;
    double m_renderAccumulator = 0;
    std::function<void(double)> m_wait;
    // Redraw tracking between passes (see the file comment).
    double m_frameInterval = 1.0 / 60.0;
    double m_sinceLastFrame = 0;        // seconds since the last frame drawn
    bool m_messageArrived = false;      // the next pass ticks at once
    bool m_frameWanted = true;          // a window message or handed-over input: draw the next frame whole
    bool m_pictureMayHaveChanged = true; // an update ran or the mouse moved since the last answer
    unsigned long long m_framesDrawn = 0;
    int m_quietUpdates = 0;             // updates in a row after which the picture stood still
    bool m_wokenFromRest = false;       // a message ended the rest: the next pass starts afresh
    bool m_inputHandedOver = false;     // a key or button was handed over: ask for a frame at once
};

} // namespace Lanthorn
