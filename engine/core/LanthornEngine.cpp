#include "engine/core/LanthornEngine.h"

// [SECTION] Construction and destruction
// [SECTION] Initialisation
// [SECTION] The main loop
// [SECTION] Developer console
// [SECTION] Engine commands
//
// The command line and the settings file are in CommandLine.cpp.

#include "engine/core/ApplicationInfo.h"
#include "engine/core/LatencyLog.h"
#include "engine/core/Logger.h"
#include "engine/core/SplineManager.h"
#include "engine/core/Stopwatch.h"
#include "engine/devices/InputBindings.h"
#include "engine/devices/MusicManager.h"
#include "engine/graphics/FontManager.h"
#include "engine/gui/GUISystem.h"
#include "engine/render3d/Camera.h"
#include "engine/render3d/CameraManager.h"
#include "engine/render3d/RenderManager.h"
#include "engine/render3d/RenderPassDepth.h"
#include "engine/render3d/SceneGraph.h"
#include "engine/world/ObjektManager.h"
#include "platform/AtomicFile.h"
#include "platform/Display.h"
#include "platform/MessageQueue.h"

#include <algorithm>
#include <cmath>

namespace Lanthorn {

namespace {

// The engine of the process; set as soon as its construction begins.
LanthornEngine* g_engine = nullptr;

// How long a pass waits when the device cannot be used (minimised window, lost device), so
// that waiting for it costs no processor time; a window message ends the wait earlier.
constexpr double DEVICE_UNUSABLE_WAIT = 0.02;

// The longest wait of one pass, in seconds.
constexpr double MAX_WAIT = 0.1;

// Updates in a row that left the picture as it was before the loop rests, and how many
// updates a second it runs while resting. The slowest frame animations of the content run at
// 6 frames a second, 10 updates a frame at 60 updates a second: the loop stays awake a little
// longer than that, so that they keep their pace, and rests a fifth of a second after the
// last change of anything else (a sparkle, a flight, a blend).
constexpr int REST_AFTER_QUIET_UPDATES = 12;
constexpr double REST_UPDATE_RATE = 4.0;

// The display refresh assumed when the display does not say.
constexpr unsigned DEFAULT_REFRESH_RATE = 60;

// The accumulator after a due step: the smaller of (accumulator - interval) and half of it,
// but not below 0, so a backlog shrinks by at least half per step instead of being caught up.
double reduceAccumulator(double accumulator, double interval)
{
    return std::max(0.0, std::min(accumulator - interval, accumulator / 2.0));
}

} // namespace

// [SECTION] Construction and destruction

LanthornEngine::InstanceRegistration::InstanceRegistration(LanthornEngine* engine)
{
    g_engine = engine;
}

LanthornEngine* LanthornEngine::getInstance()
{
    if (!g_engine) {
        static LanthornEngine engine;
        (void)engine;
    }
    return g_engine;
}

// The services are obtained in the order of the member list: device interface, input,
// input bindings and sound; the game clock and the texts; the GUI system and fonts; the 3D
// managers and splines (owned); application information, measurements, cameras; the window.
LanthornEngine::LanthornEngine()
    : m_registration(this),
      m_engineParams(&m_window),
      m_d3dInterface(D3DInterface::getInstance()),
      m_inputInterface(DirectInputInterface::getInstance()),
      m_inputBindings(Inputmanager::getInstance()),
      m_soundManager(SoundManager::getInstance()),
      m_guiSystem(GUISystem::getInstance()),
      m_fontManager(FontManager::getInstance()),
      m_objektManager(new ObjektManager()),
      m_sceneGraph(new SceneGraph()),
      m_renderManager(new RenderManager(-1, -1)),
      m_splineManager(new SplineManager()),
      m_appInfo(ApplicationInfo::getInstance()),
      m_measureManager(MeasureManager::getInstance()),
      m_cameraManager(CameraManager::getInstance())
{
    // A save beyond the file-size limit fails and is reported instead of ending the process.
    Platform::ignoreFileSizeSignal();
    AppWindow::EngineLink link;
    link.windowMessage = &onWindowMessage;
    link.activated = &onActivated;
    link.isLoopRunning = [this] { return isRunning(); };
    link.useHardwareCursor = [this] { return m_engineParams.inputParams.useHardwareCursor; };
    m_window.setEngineLink(link);
    m_d3dInterface->setEngineInitParams(&m_engineParams.d3dParams);
    onWindowMessage.connect(m_d3dInterface, &D3DInterface::onWindowMessage);

    m_active = true;
    InputStates* input = DirectInputInterface::getInputStates();
    input->keyboard.rawKeyTyped.connect(this, &LanthornEngine::handleConsoleKey);
    // What a key or button the input devices hand over changed is drawn in the same pass.
    input->keyboard.rawKeyTyped.connect(this, [this](KeyState&, const unsigned char&) {
        LatencyLog::noteKeyHandled();
        m_inputHandedOver = true;
    });
    auto buttonDrawn = [this](MouseState&, const LanthornMouseButton&) { m_inputHandedOver = true; };
    input->mouse.buttonDown.connect(this, buttonDrawn);
    input->mouse.buttonUp.connect(this, buttonDrawn);
    input->mouse.doubleClicked.connect(this, buttonDrawn);
    // The pointer moves when the devices hand its motion over, which may be a few ticks after
    // the motion message: the next due frame asks the game again.
    input->mouse.axisMoved.connect(this, [this](MouseState&, const LanthornAchse&) { m_pictureMayHaveChanged = true; });
    m_maxHistory = 10;
    m_objektManager->setSceneGraph(m_sceneGraph);
    m_sceneGraph->setObjektManager(m_objektManager);
    registerCommands();
    m_window.setTitle(m_appInfo->getProductName(), true);
}

LanthornEngine::~LanthornEngine()
{
    delete m_userGlobals;
    m_userGlobals = nullptr;
    delete m_objektManager;
    delete m_sceneGraph;
    Camera::setDefaultDepthProbe(nullptr);
    delete m_renderManager;
    delete m_splineManager;
    for (TypedConsoleCommand* line : m_consoleHistory)
        delete line;
    m_consoleHistory.clear();
    m_currentLine = nullptr;
    if (g_engine == this)
        g_engine = nullptr;
}

void LanthornEngine::setUserGlobals(UserGlobals* userGlobals)
{
    if (userGlobals == m_userGlobals)
        return;
    delete m_userGlobals;
    m_userGlobals = userGlobals;
}

void LanthornEngine::setUpdateRate(const double& hz)
{
    m_updateInterval = 1.0 / hz;
}

void LanthornEngine::setRenderRate(const double& hz)
{
    m_renderInterval = 1.0 / hz;
}

void LanthornEngine::onActivate(const bool& active)
{
    m_active = active;
}

// [SECTION] Initialisation

// The logger's terminal echo stands in for a console window of its own: shown or hidden as
// the command line's "SHOW_CONSOLE" asks.
void LanthornEngine::showConsoleWindow()
{
    MyLogger_buff::getInstance().showConsole(m_showConsole);
}

bool LanthornEngine::init()
{
    if (m_initialised)
        return true;
    if (m_showConsoleFirst)
        showConsoleWindow();

    bool ok = true;
    m_engineParams.onBeforeInit.emit(ok);
    if (m_userGlobals && ok)
        ok = m_userGlobals->onPreInit(m_engineParams);
    m_engineParams.textureParams.apply();
    // The device is initialised even when a hook already failed.
    ok = m_d3dInterface->init(&m_engineParams.d3dParams) && ok;
    if (ok) {
        DirectInputInterface::EngineLink link;
        link.windowMessage = &onWindowMessage;
        link.consoleToggled = &onConsoleToggled;
        link.consoleOpen = m_consoleVisible;
        link.screenWidth = m_d3dInterface->getWidth();
        link.screenHeight = m_d3dInterface->getHeight();
        ok = m_inputInterface->init(&m_engineParams.inputParams, link);
    }
    m_soundManager->init(&m_engineParams.soundParams); // sound is optional
    if (ok) {
        m_fontManager->createFonts();
        m_objektManager->createBoxBuffers();
        m_renderManager->setSceneGraph(m_sceneGraph);
        // Cameras focusing on what they see read the depth-buffer pass, made at the first read.
        RenderManager* renderManager = m_renderManager;
        Camera::setDefaultDepthProbe([renderManager](D3DXVECTOR3& out, Camera& camera, float u, float v, int mode) {
            return renderManager->getZBufferPass().readDepthAt(out, &camera, D3DXVECTOR2(u, v), mode);
        });
    }
    if (m_userGlobals && ok)
        ok = m_userGlobals->onPostInit(m_engineParams);
    m_engineParams.onAfterInit.emit(ok);
    if (ok) {
        onActivated.connect(this, &LanthornEngine::onActivate);
        m_initialised = true;
    }
    if (!m_showConsoleFirst) {
        showConsoleWindow();
        m_window.show();
    }
    return ok;
}

// [SECTION] The main loop

int LanthornEngine::run()
{
    if (!init())
        return -1;
    if (m_runState < 0) {
        m_runState = 0; // the quit request is used up
        return -1;
    }
    m_runState = 1;
    m_exitCode = 0;
    m_tickAccumulator = 0;
    m_updateAccumulator = 0;
    m_renderAccumulator = 0;
    m_sinceLastFrame = 0;
    m_messageArrived = false;
    m_frameWanted = true;
    m_pictureMayHaveChanged = true;
    m_quietUpdates = 0;
    m_wokenFromRest = false;
    m_inputHandedOver = false;
    readFrameInterval();
    MeasureTime frameClock(L"FrameTime");
    bool create = true;
    Measures* updateMeasure = m_measureManager->getMeasure(L"UpdateLoop", create);
    create = true;
    Measures* renderMeasure = m_measureManager->getMeasure(L"RenderLoop", create);

    while (m_runState > 0)
        runOnePass(frameClock, updateMeasure, renderMeasure);

    const DWORD exitCode = static_cast<DWORD>(m_exitCode);
    onExit.emit(exitCode);
    return m_exitCode;
}

// One pass: a waiting message wins; otherwise, with a usable device, the tick and the
// updates and frames that are due, then a wait until the next tick or message.
void LanthornEngine::runOnePass(MeasureTime& frameClock, Measures* updateMeasure, Measures* renderMeasure)
{
    if (handleOneMessage())
        return;
    if (!m_d3dInterface->checkDevice()) {
        // The whole picture is drawn again once the device can be used.
        m_frameWanted = true;
        waitSeconds(DEVICE_UNUSABLE_WAIT);
        return;
    }

    const double elapsed = frameClock.getElapsed();
    m_tickAccumulator += elapsed;
    m_updateAccumulator += elapsed;
    m_renderAccumulator += elapsed;
    m_sinceLastFrame += elapsed;
    if (m_wokenFromRest) {
        // What the loop slept is no backlog: one tick and one update are due at once.
        m_wokenFromRest = false;
        m_tickAccumulator = std::min(m_tickAccumulator, m_tickInterval);
        m_updateAccumulator = std::min(m_updateAccumulator, m_updateInterval);
        m_renderAccumulator = std::min(m_renderAccumulator, m_renderInterval);
    }

    if (isResting()) {
        runRestingPass(updateMeasure, renderMeasure);
        return;
    }
    // While the game tracks its redraws, the pass after window messages ticks at once, so
    // that input is handled without waiting for the tick's turn, and a frame that input asked
    // for is drawn in the pass that handled it.
    const bool tracking = onNeedsRedraw.connectionCount() > 0;
    // A message ticks at once, so while nothing is held the ticks between messages would poll
    // input that cannot have changed: then the loop ticks only with its updates and frames.
    const bool sparse = tracking && !inputHeld();
    if (sparse)
        m_tickAccumulator = std::min(m_tickAccumulator, m_tickInterval);
    if (m_tickAccumulator >= m_tickInterval || (tracking && m_messageArrived)) {
        m_messageArrived = false;
        m_tickAccumulator = reduceAccumulator(m_tickAccumulator, m_tickInterval);
        onTick.emit();
        if (m_updateAccumulator >= m_updateInterval)
            runUpdate(updateMeasure);
        if (m_renderAccumulator >= m_renderInterval || (tracking && (m_frameWanted || m_inputHandedOver)))
            runRender(renderMeasure);
        m_measureManager->closeFrame();
    }

    // The clock counts whole microseconds: a wait shorter than one would see no time pass.
    double untilTick = m_tickInterval - m_tickAccumulator;
    if (sparse)
        untilTick = std::max(untilTick, untilUpdateOrFrame());
    const double wait = std::ceil(std::min(untilTick, MAX_WAIT) * 1e6) / 1e6;
    if (wait > 0.0)
        waitSeconds(wait);
}

// The time until the next update is due or, when an update may have changed the picture, until
// one refresh of the display after the last frame lets the frame be drawn.
double LanthornEngine::untilUpdateOrFrame() const
{
    double until = m_updateInterval - m_updateAccumulator;
    if (m_frameWanted || m_inputHandedOver)
        return 0.0;
    if (m_pictureMayHaveChanged)
        until = std::min(until, m_frameInterval - m_tickInterval * 0.5 - m_sinceLastFrame);
    return until;
}

bool LanthornEngine::inputHeld() const
{
    const InputStates* input = DirectInputInterface::getInputStates();
    for (BYTE key : input->keyboard.keys)
        if (key & 0x80)
            return true;
    for (BYTE button : input->mouse.rawState.rgbButtons)
        if (button & 0x80)
            return true;
    return false;
}

bool LanthornEngine::isResting() const
{
    if (onNeedsRedraw.connectionCount() == 0 || m_quietUpdates < REST_AFTER_QUIET_UPDATES || m_frameWanted ||
        m_inputHandedOver || inputHeld())
        return false;
    const int music = MusicManager::getInstance()->getState();
    return music != MusicManager::STATE_FADING_IN && music != MusicManager::STATE_FADING_OUT;
}

// The update accumulator measures the rest; the time slept is no backlog, so the tick's and
// the frame's accumulators hold at most one interval, and the update's starts from nothing
// after a resting update.
void LanthornEngine::runRestingPass(Measures* updateMeasure, Measures* renderMeasure)
{
    m_tickAccumulator = std::min(m_tickAccumulator, m_tickInterval);
    m_renderAccumulator = std::min(m_renderAccumulator, m_renderInterval);
    const double restInterval = 1.0 / REST_UPDATE_RATE;
    if (m_updateAccumulator >= restInterval) {
        m_tickAccumulator = 0;
        onTick.emit();
        runUpdate(updateMeasure);
        m_updateAccumulator = 0;
        runRender(renderMeasure);
        m_measureManager->closeFrame();
        if (!isResting())
            return;
    }
    const double wait = std::ceil(std::max(restInterval - m_updateAccumulator, 1e-6) * 1e6) / 1e6;
    waitSeconds(wait);
}

// Handles one waiting window message, if there is one; a quit message ends the loop with
// its wParam as the exit code. True when a message was handled.
bool LanthornEngine::handleOneMessage()
{
    MSG message;
    if (!Platform::peekMessage(message, PM_NOREMOVE))
        return false;
    Platform::getMessage(message);
    if (message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN)
        LatencyLog::noteKeyTaken();
    if (message.message == WM_QUIT) {
        m_exitCode = static_cast<int>(message.wParam);
        m_runState = 0;
    }
    noteMessage(message.message);
    Platform::translateMessage(message);
    Platform::dispatchMessage(message);
    return true;
}

// What a message means for the next frame. Keyboard and mouse messages may change the
// picture, but the input devices hand keys and buttons to the game only at their next poll,
// which asks for the frame itself (see the constructor): a frame drawn for the message would
// show nothing new and hold the key's own frame back. Any other message (the window shown,
// exposed, resized or activated) makes the next frame be drawn whole.
void LanthornEngine::noteMessage(UINT message)
{
    m_messageArrived = true;
    if (m_quietUpdates >= REST_AFTER_QUIET_UPDATES)
        m_wokenFromRest = true;
    m_quietUpdates = 0;
    const bool input = (message >= WM_KEYFIRST && message <= WM_KEYLAST) ||
                       (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST);
    if (input) {
        m_pictureMayHaveChanged = true;
        return;
    }
    m_frameWanted = true;
    if (message == WM_DISPLAYCHANGE)
        readFrameInterval();
}

void LanthornEngine::runUpdate(Measures* updateMeasure)
{
    onBeforeUpdate.emit();
    updateMeasure->start();
    m_perfTimer.update();
    m_soundManager->update();
    MusicManager::getInstance()->update(m_perfTimer.getRealDelta());
    m_d3dInterface->updateModeConfirmation();
    onUpdate.emit();
    m_updateAccumulator = reduceAccumulator(m_updateAccumulator, m_updateInterval);
    updateMeasure->stop();
    m_pictureMayHaveChanged = true;
    onAfterUpdate.emit();
}

// A due frame: drawn (with its three signals) when it is needed, else skipped silently. The
// accumulator shrinks either way, so skipped frames do not pile up as a backlog.
void LanthornEngine::runRender(Measures* renderMeasure)
{
    if (!frameNeeded()) {
        m_renderAccumulator = reduceAccumulator(m_renderAccumulator, m_renderInterval);
        return;
    }
    onBeforeRender.emit();
    renderMeasure->start();
    onRender.emit();
    m_renderAccumulator = reduceAccumulator(m_renderAccumulator, m_renderInterval);
    renderMeasure->stop();
    LatencyLog::noteFrameShown();
    m_frameWanted = false;
    m_pictureMayHaveChanged = false;
    m_sinceLastFrame = 0;
    ++m_framesDrawn;
    onAfterRender.emit();
}

// Whether the due frame is drawn: always without a redraw query, at once after a message
// that asks for it, else when the game says its picture changed: at once after input the
// devices handed over, otherwise no sooner than one refresh after the last frame.
bool LanthornEngine::frameNeeded()
{
    if (onNeedsRedraw.connectionCount() == 0 || m_frameWanted)
        return true;
    const bool input = m_inputHandedOver;
    m_inputHandedOver = false;
    // Half a tick early counts as on time: the tick that comes after the refresh is due may
    // be that much late.
    if (!input && (!m_pictureMayHaveChanged || m_sinceLastFrame + m_tickInterval * 0.5 < m_frameInterval))
        return false;
    bool changed = false;
    onNeedsRedraw.emit(changed);
    // Unchanged: nothing can change before the next update or mouse motion.
    m_pictureMayHaveChanged = changed;
    // A change seen at rest (a clock's second) is drawn, and the next update at the full rate
    // tells whether something started moving (then the loop stays awake) or the picture
    // stands again (then it rests on).
    if (changed)
        m_quietUpdates = m_quietUpdates >= REST_AFTER_QUIET_UPDATES ? REST_AFTER_QUIET_UPDATES - 1 : 0;
    else
        ++m_quietUpdates;
    return changed;
}

void LanthornEngine::readFrameInterval()
{
    const unsigned refresh = Platform::display().currentMode().refreshRate;
    m_frameInterval = 1.0 / double(refresh > 0 ? refresh : DEFAULT_REFRESH_RATE);
}

void LanthornEngine::quit(const int& code)
{
    m_exitCode = code;
    m_runState = m_runState != 0 ? 0 : -1;
}

void LanthornEngine::setWaitFunction(std::function<void(double seconds)> wait)
{
    m_wait = std::move(wait);
}

void LanthornEngine::waitSeconds(double seconds)
{
    if (m_wait)
        m_wait(seconds);
    else
        Platform::waitForMessage(seconds);
}

void LanthornEngine::getLoopAccumulators(double& tick, double& update, double& render) const
{
    tick = m_tickAccumulator;
    update = m_updateAccumulator;
    render = m_renderAccumulator;
}

// [SECTION] Developer console
//
// The console's keys, lines and history are in Console.cpp.

// [SECTION] Engine commands

void LanthornEngine::registerCommands()
{
    addCommand(new ConsoleCommand(L"E_Exit", 1, L"E_Exit 1; um Anwendung zu beenden"));
    addCommand(new ConsoleCommand(L"E_MaxConsoleHistory", 1,
                                  L"E_MaxConsoleHistory anz; um L\u00e4nge der Consolenhistory zu setzen"));
    addCommand(new ConsoleCommand(L"E_Debug", 1, L"E_Debug 0/1; um Debugeinstellungen zu aktivieren"));
    addCommand(new ConsoleCommand(L"E_ShowOutputWindow", 1,
                                  L"E_ShowOutputWindow 0/1; um Ausgabefenster zu zeigen/verstecken"));
    addCommand(new ConsoleCommand(L"E_SetErrorOutputPriority", 1,
                                  L"E_SetErrorOutputPriority 0 - 100; zum Fehlermeldungen filtern 0- viele 100 wenige"));
    addCommand(new ConsoleCommand(L"E_SetWarningOutputPriority", 1,
                                  L"E_SetWarningOutputPriority 0 - 100; zum Warnmeldungen filtern 0- viele 100 wenige"));
    addCommand(new ConsoleCommand(L"E_SetInfoOutputPriority", 1,
                                  L"E_SetInfoOutputPriority 0 - 100; zum Infomeldungen filtern 0- viele 100 wenige"));
}

void LanthornEngine::handleCommand(ConsoleCommand& command, TypedConsoleCommand& typed)
{
    MyLogger_buff& logger = MyLogger_buff::getInstance();
    typed.answer.clear();
    if (command.is(L"E_Exit")) {
        if (typed.getBool(0))
            quit(0);
        else
            typed.answer = L" still running!";
    } else if (command.is(L"E_MaxConsoleHistory")) {
        m_maxHistory = typed.getInt(0);
        trimConsoleHistory();
    } else if (command.is(L"E_Debug")) {
        m_debug = typed.getBool(0);
    } else if (command.is(L"E_ShowOutputWindow")) {
        const bool show = typed.getBool(0);
        logger.showConsole(show);
        if (show)
            m_window.show();
    } else if (command.is(L"E_SetErrorOutputPriority")) {
        logger.setPriority(typed.getInt(0), LOG_PRIORITY_ERROR);
    } else if (command.is(L"E_SetWarningOutputPriority")) {
        logger.setPriority(typed.getInt(0), LOG_PRIORITY_WARNING);
    } else if (command.is(L"E_SetInfoOutputPriority")) {
        logger.setPriority(typed.getInt(0), LOG_PRIORITY_OTHER);
    }
}

} // namespace Lanthorn
