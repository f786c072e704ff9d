/*
 * Turns keyboard, mouse and controller input into one shared state block, m_states, and into
 * signals for the rest of the engine. Between polls, SDL events reach onInputEvent and window
 * messages reach onWindowMessage, where they are recorded. update then polls mouse, keyboard and
 * controllers in that order, brings the state block up to date and emits the signals. The
 * useWinapi setting decides which of the two sources feeds the mouse, while the keyboard comes
 * from the SDL events in both cases. init has to succeed before events are taken or update does
 * anything, and releaseDevices ends that again.
 */
#include "engine/devices/DirectInputInterface.h"

#include "engine/core/LanthornEngine.h"
#include "engine/core/Logger.h"
#include "engine/core/Text.h"
#include "engine/core/XMLNode.h"
#include "engine/devices/AppWindow.h"
#include "engine/devices/D3DInterface.h"
#include "platform/Clock.h"
#include "platform/Cursor.h"
#include "platform/MessageQueue.h"

#include <cmath>
#include <cstring>
#include <limits>

// [SECTION] DInputInitParams
// [SECTION] Construction and start-up
// [SECTION] Events and window messages
// [SECTION] Keyboard poll
// [SECTION] Mouse poll
// [SECTION] Controller poll
// [SECTION] Slots and small services

namespace Lanthorn {

namespace {

// Most key events the buffered keyboard hands over per poll, as DirectInput's buffer of 8.
constexpr size_t KEYBOARD_EVENTS_PER_POLL = 8;
// Most relative-mouse events handled per poll.
constexpr size_t MOUSE_EVENTS_PER_POLL = 256;
// Most events and messages kept while nobody polls; past them movement is merged or dropped,
// so a program that stops polling cannot grow the queues without end.
constexpr size_t MAX_WAITING_EVENTS = 4096;
// Hard limit for everything else (buttons, keys, wheel), far beyond what a person produces.
constexpr size_t MAX_WAITING_EVENTS_HARD = 65536;
// Most entries of the mouse's movement history (a poll interval of 0 with a stopped clock
// would otherwise add one per update without dropping any).
constexpr size_t MAX_HISTORY_ENTRIES = 65536;

// A poll interval or key repeat time from the settings; negative values make no sense as
// milliseconds and would read as nearly 50 days, so they become 0.
unsigned nonNegative(int value, const wchar_t* key)
{
    if (value >= 0)
        return unsigned(value);
    logMessage(LOG_KIND_WARNING, 100,
               L"DINPUTINITPARAMS: " + std::wstring(key) + L" " + std::to_wstring(value) + L" is negative; using 0");
    return 0;
}

// a + b held within the range of LONG.
LONG addSaturated(LONG a, long long b)
{
    // Added in the wider type first and held afterwards. With a 32-bit LONG, 2147483647 + 5
    // becomes 2147483652 and is then cut back to 2147483647 instead of wrapping to a negative
    // movement.
    const long long sum = (long long)a + b;
    if (sum > std::numeric_limits<LONG>::max())
        return std::numeric_limits<LONG>::max();
    if (sum < std::numeric_limits<LONG>::min())
        return std::numeric_limits<LONG>::min();
    return LONG(sum);
}

// The mouse button of a button message of the window, -1 for other messages.
int buttonOfMessage(UINT message)
{
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
        return MOUSE_LEFT;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
        return MOUSE_RIGHT;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK:
        return MOUSE_MIDDLE;
    default:
        return -1;
    }
}

// Double clicks are left out on purpose of this test, because onWindowMessage treats them in a
// branch of their own that depends on scanDoubleClicks.
bool isButtonDownMessage(UINT message)
{
    return message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN;
}

bool isButtonUpMessage(UINT message)
{
    return message == WM_LBUTTONUP || message == WM_RBUTTONUP || message == WM_MBUTTONUP;
}

bool isDoubleClickMessage(UINT message)
{
    return message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDBLCLK || message == WM_MBUTTONDBLCLK;
}

} // namespace

// [SECTION] DInputInitParams

DInputInitParams::DInputInitParams(AppWindow* window) : window(window)
{
}

// An attribute missing from the node leaves its field as it was, so a node may hold just some of
// the settings. Ranges are not checked here: takeOverSettings deals with negative times and a
// sensitivity that is no finite number.
bool DInputInitParams::read(XMLNode& node)
{
    readFloat(node, L"MOUSE_SENSITIVITY", mouseSensitivity);
    if (XMLAttribute* a = node.getAttribute(L"SCAN_DBL_CLICKS"))
        scanDoubleClicks = a->getBool();
    if (XMLAttribute* a = node.getAttribute(L"USE_WINAPI"))
        useWinapi = a->getBool();
    if (XMLAttribute* a = node.getAttribute(L"USE_HW_CURSOR"))
        useHardwareCursor = a->getBool();
    if (XMLAttribute* a = node.getAttribute(L"BUFFERED_KEYBOARD"))
        bufferedKeyboard = a->getBool();
    if (XMLAttribute* a = node.getAttribute(L"BUFFERED_MOUSE"))
        bufferedMouse = a->getBool();
    if (XMLAttribute* a = node.getAttribute(L"SWAP_MOUSE"))
        swapMouse = a->getInt();
    if (XMLAttribute* a = node.getAttribute(L"MAX_POLL_RATE_KEYBOARD"))
        keyboardPollInterval = a->getInt();
    if (XMLAttribute* a = node.getAttribute(L"MAX_POLL_RATE_MOUSE"))
        mousePollInterval = a->getInt();
    if (XMLAttribute* a = node.getAttribute(L"KEY_REPEAT_RATE")) {
        // The value list belongs to this function, and the unique_ptr frees it. A single number
        // serves as both delay and interval: "400" gives 400 and 400, while "400 50" gives a delay
        // of 400 and an interval of 50.
        std::unique_ptr<XMLValueList> values(a->getValueList(L' '));
        if (XMLProperty* first = values->get(0))
            keyRepeatDelay = keyRepeatInterval = first->getInt();
        if (XMLProperty* second = values->get(1))
            keyRepeatInterval = second->getInt();
    }
    return true;
}

bool DInputInitParams::write(XMLNode& node)
{
    // Values that can change while the program runs are written from the state block, the rest
    // from this object's own fields. Before init has linked a block, the shared one of the
    // singleton is used.
    InputStates* block = m_block ? m_block : InputStates::getInstance();
    keyRepeatDelay = int(block->keyRepeatDelay);
    keyRepeatInterval = int(block->keyRepeatInterval);

    // The configured sensitivity is stored, not the effective one that the polls multiply with, so
    // a different effective value does not end up in the settings.
    node.addAttribute(new XMLAttribute(L"MOUSE_SENSITIVITY", block->configuredSensitivity));
    node.addAttribute(new XMLAttribute(L"SWAP_MOUSE", block->swapMouse));
    node.addAttribute(new XMLAttribute(L"USE_WINAPI", useWinapi));
    node.addAttribute(new XMLAttribute(L"USE_HW_CURSOR", useHardwareCursor));
    node.addAttribute(new XMLAttribute(L"SCAN_DBL_CLICKS", scanDoubleClicks));
    node.addAttribute(new XMLAttribute(L"BUFFERED_KEYBOARD", bufferedKeyboard));
    node.addAttribute(new XMLAttribute(L"BUFFERED_MOUSE", bufferedMouse));
    node.addAttribute(new XMLAttribute(L"MAX_POLL_RATE_KEYBOARD", block->keyboardPollInterval));
    node.addAttribute(new XMLAttribute(L"MAX_POLL_RATE_MOUSE", block->mousePollInterval));
    node.addAttribute(new XMLAttribute(L"KEY_REPEAT_RATE", std::to_wstring(block->keyRepeatDelay) + L" " +
                                                               std::to_wstring(block->keyRepeatInterval)));
    return true;
}

// [SECTION] Construction and start-up

DirectInputInterface* DirectInputInterface::getInstance()
{
    // Built at the first call. InputStates::getInstance comes through here too, so asking for the
    // states alone already creates the whole interface.
    static DirectInputInterface instance(D3DInterface::getInstance());
    return &instance;
}

InputStates* DirectInputInterface::getInputStates()
{
    return &getInstance()->m_states;
}

InputStates* InputStates::getInstance()
{
    return DirectInputInterface::getInputStates();
}

// m_lastKeyboardPoll copies m_lastMousePoll, which therefore has to be declared before it in the
// class, as members are initialised in declaration order. Starting from the current time makes the
// first poll wait one interval.
DirectInputInterface::DirectInputInterface(D3DInterface* device)
    : m_lastMousePoll(Platform::tickCountMs()), m_lastKeyboardPoll(m_lastMousePoll), m_device(device)
{
    std::memset(m_deviceKeys, 0, sizeof(m_deviceKeys));
    std::memset(&m_deviceMouse, 0, sizeof(m_deviceMouse));
    if (m_device) {
        m_device->deviceLost.connect(this, &DirectInputInterface::onDeviceLost);
        m_device->deviceReset.connect(this, &DirectInputInterface::onDeviceReset);
    }
}

DirectInputInterface::~DirectInputInterface()
{
    releaseDevices();
}

// Gathers the engine's signals, console state and screen size into an EngineLink and leaves the
// work to the other overload. That one skips signals that are null, so it can run without a
// LanthornEngine behind it.
bool DirectInputInterface::init(DInputInitParams* settings)
{
    if (!settings)
        return false;
    LanthornEngine* engine = LanthornEngine::getInstance();
    EngineLink link;
    link.windowMessage = &engine->onWindowMessage;
    link.consoleToggled = &engine->onConsoleToggled;
    // Read once here because later only changes are reported, through consoleToggled.
    link.consoleOpen = engine->isConsoleVisible();
    if (m_device) {
        link.screenWidth = m_device->getWidth();
        link.screenHeight = m_device->getHeight();
    }
    return init(settings, link);
}

bool DirectInputInterface::init(DInputInitParams* settings, const EngineLink& engine)
{
    if (!settings)
        return false;
    // Everything from an earlier init is closed first, so calling init again restarts input with
    // the new settings.
    releaseDevices();

    // The pointer is kept, not a copy: the caller's object has to outlive its use here. Flags such
    // as useWinapi and bufferedKeyboard are read through it at each event and poll, whereas the
    // times and the sensitivity were copied into m_states.
    m_settings = settings;
    // Gives the settings object its way back to the running values, which write needs.
    settings->m_block = &m_states;
    takeOverSettings(*settings);

    if (engine.windowMessage) {
        // Disconnecting first keeps a repeated init from connecting the slot twice, which would
        // queue each window message two times.
        engine.windowMessage->disconnect(this);
        engine.windowMessage->connect(this, &DirectInputInterface::onWindowMessage);
    }
    m_consoleOpen = engine.consoleOpen;
    m_states.keyboard.m_consoleOpen = engine.consoleOpen;
    if (engine.consoleToggled) {
        engine.consoleToggled->disconnect(this);
        engine.consoleToggled->connect(this, &DirectInputInterface::onConsoleToggled);
    }
    m_screenWidth = engine.screenWidth;
    m_screenHeight = engine.screenHeight;

    // The keyboard and the mouse: SDL's events as the message queue takes them in.
    std::memset(m_deviceKeys, 0, sizeof(m_deviceKeys));
    std::memset(&m_deviceMouse, 0, sizeof(m_deviceMouse));
    // Events left from an earlier opening must not be replayed as if they had just happened.
    m_keyEvents.clear();
    m_mouseEvents.clear();
    m_windowMessages.clear();
    // The callback captures this, so it must be removed before the object goes. releaseDevices
    // does that, and the destructor calls it.
    m_eventObserver = Platform::MessageQueue::instance().addEventObserver([this](const SDL_Event& sdlEvent) {
        Platform::InputEvent event;
        if (Platform::readInputEvent(sdlEvent, event))
            onInputEvent(event);
    });

    openControllers();
    // Set last, since onInputEvent and update ignore everything until the devices are ready.
    m_opened = true;
    return true;
}

// The steps are guarded by flags that they clear themselves, so a second call, or one before init,
// finds nothing to undo.
void DirectInputInterface::releaseDevices()
{
    if (m_eventObserver) {
        Platform::MessageQueue::instance().removeEventObserver(m_eventObserver);
        m_eventObserver = 0;
    }
    if (m_relativeMouseTaken) {
        Platform::setRelativeMouse(false);
        m_relativeMouseTaken = false;
    }
    // The controller objects are destroyed while the controller system is still running;
    // quitControllers comes after them.
    m_controllers.clear();
    m_controllerNames.clear();
    if (m_controllersStarted) {
        Platform::quitControllers();
        m_controllersStarted = false;
    }
    m_opened = false;
}

// Copies the settings into the shared block and emits each change signal after its values are
// stored, so a slot that reads the block finds the new ones. For the key repeat, both numbers are
// in place before the one signal goes out.
void DirectInputInterface::takeOverSettings(DInputInitParams& settings)
{
    m_states.m_buttonsInSystemOrder = settings.useWinapi;
    m_states.setSwapMouse(settings.swapMouse);

    m_states.keyRepeatDelay = nonNegative(settings.keyRepeatDelay, L"KEY_REPEAT_RATE");
    m_states.keyRepeatInterval = nonNegative(settings.keyRepeatInterval, L"KEY_REPEAT_RATE");
    m_states.keyRepeatChanged.emit(m_states.keyRepeatDelay, m_states.keyRepeatInterval);
    m_states.keyboardPollInterval = nonNegative(settings.keyboardPollInterval, L"MAX_POLL_RATE_KEYBOARD");
    m_states.keyboardPollIntervalChanged.emit(m_states.keyboardPollInterval);
    m_states.mousePollInterval = nonNegative(settings.mousePollInterval, L"MAX_POLL_RATE_MOUSE");
    m_states.mousePollIntervalChanged.emit(m_states.mousePollInterval);

    float sensitivity = settings.mouseSensitivity;
    // A NaN or infinite factor would get into unclampedX and unclampedY through moveMouse, and no
    // later movement could bring them back to a finite value.
    if (!std::isfinite(sensitivity)) {
        logMessage(LOG_KIND_WARNING, 100, L"DINPUTINITPARAMS: MOUSE_SENSITIVITY is no number; using 1");
        sensitivity = 1.0f;
    }
    m_states.configuredSensitivity = sensitivity;
    m_states.effectiveSensitivity = sensitivity;
    m_states.sensitivityChanged.emit(m_states.configuredSensitivity);
}

void DirectInputInterface::openControllers()
{
    m_states.controllers.clear();
    std::string error;
    // A failure here is logged and not passed on: init still succeeds, with an empty controller
    // list.
    if (!Platform::initControllers(&error)) {
        logMessage(LOG_KIND_WARNING, 100,
                   L"Game controllers are not available (" + fromUtf8(error) + L"); playing without them");
        return;
    }
    m_controllersStarted = true;

    const int count = Platform::controllerCount();
    for (int i = 0; i < count; ++i) {
        auto controller = std::make_unique<Platform::GameController>();
        // A controller that does not open is left out, so positions in the list can differ from
        // the system's numbers. If the second of three fails, the third takes position 1.
        if (!controller->open(i))
            continue;
        m_controllerNames.push_back(fromUtf8(controller->name()));
        m_controllers.push_back(std::move(controller));
    }

    // Made in a second pass so that m_states.controllers matches m_controllers in length and
    // order, as pollControllers pairs them by index. Reserving keeps the JoystickState objects
    // from being moved while the list grows.
    m_states.controllers.reserve(m_controllers.size());
    for (size_t i = 0; i < m_controllers.size(); ++i) {
        m_states.controllers.emplace_back();
        JoystickState& joystick = m_states.controllers.back();
        joystick.active = m_controllers[i]->isAttached();
        joystick.name = m_controllerNames[i];
    }
}

// [SECTION] Events and window messages

void DirectInputInterface::onInputEvent(const Platform::InputEvent& event)
{
    if (!m_opened || !m_settings)
        return;
    const std::uint64_t now = Platform::tickCountMs();
    const bool relativeMouse = !m_settings->useWinapi;

    switch (event.kind) {
    case Platform::InputEvent::KEY_DOWN:
    case Platform::InputEvent::KEY_UP: {
        const bool down = event.kind == Platform::InputEvent::KEY_DOWN;
        // The system's own repetitions and presses of keys already down change nothing; the
        // engine repeats keys itself.
        if (event.repeat || down == ((m_deviceKeys[event.key] & 0x80) != 0))
            return;
        // Kept up to date in both modes: immediate polls copy this array, and the comparison above
        // needs it to recognise repeats. The queue adds the order and time of the changes for
        // buffered polls.
        m_deviceKeys[event.key] = down ? 0x80 : 0x00;
        if (m_settings->bufferedKeyboard && m_keyEvents.size() < MAX_WAITING_EVENTS_HARD)
            m_keyEvents.push_back(KeyEvent{event.key, down, now});
        return;
    }
    case Platform::InputEvent::MOUSE_MOTION:
        // With useWinapi the same movement arrives as window messages, and taking it here as well
        // would mix two sources.
        if (!relativeMouse)
            return;
        // The sums grow in buffered mode too, because pollBufferedMouse reads the totals after it
        // has replayed the single events.
        m_deviceMouse.lX = addSaturated(m_deviceMouse.lX, event.dx);
        m_deviceMouse.lY = addSaturated(m_deviceMouse.lY, event.dy);
        // One motion becomes up to two events, one for each axis that moved. When the queue is
        // full, the movement is missing from the queue but still counted in the sums above.
        if (m_settings->bufferedMouse && m_mouseEvents.size() < MAX_WAITING_EVENTS) {
            if (event.dx != 0)
                m_mouseEvents.push_back(MouseEvent{MouseEvent::X, LONG(event.dx)});
            if (event.dy != 0)
                m_mouseEvents.push_back(MouseEvent{MouseEvent::Y, LONG(event.dy)});
        }
        return;
    case Platform::InputEvent::MOUSE_BUTTON_DOWN:
    case Platform::InputEvent::MOUSE_BUTTON_UP: {
        // The number is used as an array index below, so one outside rgbButtons is refused.
        if (!relativeMouse || event.button < 0 || event.button >= DIMOUSESTATE2_BUTTONS)
            return;
        const BYTE state = event.kind == Platform::InputEvent::MOUSE_BUTTON_DOWN ? 0x80 : 0x00;
        // Drops reports that change nothing, such as the real release of a button that
        // handleFocusLost has already let go.
        if (m_deviceMouse.rgbButtons[event.button] == state)
            return;
        m_deviceMouse.rgbButtons[event.button] = state;
        if (m_settings->bufferedMouse && m_mouseEvents.size() < MAX_WAITING_EVENTS_HARD)
            m_mouseEvents.push_back(MouseEvent{MouseEvent::BUTTON, LONG(state), event.button});
        return;
    }
    case Platform::InputEvent::MOUSE_WHEEL:
        if (!relativeMouse)
            return;
        m_deviceMouse.lZ = addSaturated(m_deviceMouse.lZ, event.wheel);
        if (m_settings->bufferedMouse && m_mouseEvents.size() < MAX_WAITING_EVENTS_HARD)
            m_mouseEvents.push_back(MouseEvent{MouseEvent::WHEEL, LONG(event.wheel)});
        return;
    case Platform::InputEvent::FOCUS_LOST:
        handleFocusLost();
        return;
    }
}

// Keys and buttons held when the window loses the focus would never see their release:
// let go of them as the window goes.
void DirectInputInterface::handleFocusLost()
{
    // The releases take the normal way through onInputEvent, so the device arrays and the queues
    // stay in step, and slots hear of them at the next poll like any other release.
    Platform::InputEvent release;
    for (int key = 0; key < 256; ++key) {
        if (!(m_deviceKeys[key] & 0x80))
            continue;
        release.kind = Platform::InputEvent::KEY_UP;
        release.key = BYTE(key);
        onInputEvent(release);
    }
    for (int button = 0; button < DIMOUSESTATE2_BUTTONS; ++button) {
        if (!(m_deviceMouse.rgbButtons[button] & 0x80))
            continue;
        release.kind = Platform::InputEvent::MOUSE_BUTTON_UP;
        release.button = button;
        onInputEvent(release);
    }
}

void DirectInputInterface::onWindowMessage(HWND& window, UINT& message, WPARAM& wParam, LPARAM& lParam)
{
    // The window messages matter for the mouse in this mode alone. The arguments come by reference
    // but are only read, so other receivers of the signal get them unchanged.
    if (!m_settings || !m_settings->useWinapi)
        return;
    updatePointerVisibility(message);

    if (message == WM_MOUSEMOVE || message == WM_NCMOUSEMOVE || message == WM_MOUSEWHEEL ||
        isButtonDownMessage(message) || isButtonUpMessage(message)) {
        queueWindowMessage(window, message, wParam, lParam);
    } else if (isDoubleClickMessage(message)) {
        // The system sends a double-click message in place of the second button-down, so simply
        // dropping it would lose a press.
        if (m_settings->scanDoubleClicks) {
            queueWindowMessage(window, message, wParam, lParam);
        } else {
            // Without double clicks the second click is a plain up and down.
            const UINT up = message == WM_LBUTTONDBLCLK ? WM_LBUTTONUP
                            : message == WM_RBUTTONDBLCLK ? WM_RBUTTONUP : WM_MBUTTONUP;
            const UINT down = message == WM_LBUTTONDBLCLK ? WM_LBUTTONDOWN
                              : message == WM_RBUTTONDBLCLK ? WM_RBUTTONDOWN : WM_MBUTTONDOWN;
            queueWindowMessage(window, up, wParam, lParam);
            queueWindowMessage(window, down, wParam, lParam);
        }
    }
}

void DirectInputInterface::queueWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Time and point stay 0 because handleWindowMessage reads just the message number and its two
    // parameters.
    const MSG record{window, message, wParam, lParam, 0, POINT{0, 0}};
    const bool move = message == WM_MOUSEMOVE || message == WM_NCMOUSEMOVE;
    // Once 4096 messages wait, a move replaces the last entry if that is a move of the same kind
    // and is dropped otherwise, since overwriting a click or wheel message would lose it. Those
    // others still get in up to the hard limit.
    if (m_windowMessages.size() >= MAX_WAITING_EVENTS && move) {
        // Nobody polls: keep only where the pointer went last.
        if (m_windowMessages.back().message == message)
            m_windowMessages.back() = record;
        return;
    }
    if (m_windowMessages.size() < MAX_WAITING_EVENTS_HARD)
        m_windowMessages.push_back(record);
}

// The pointer entering the client area hides the system pointer (the engine draws its own)
// or shows the arrow; leaving it (a move over the frame, or out of the window) shows it again.
void DirectInputInterface::updatePointerVisibility(UINT message)
{
    // m_pointerOutside makes only the first move after entering act; the many moves that follow
    // leave the cursor alone.
    if (message == WM_MOUSEMOVE && m_pointerOutside) {
        if (m_settings->useHardwareCursor) {
            Platform::showArrowCursor();
        } else {
            // showCursor moves a counter and returns it, and the pointer is hidden once it is
            // below 0. From 1, two calls are needed: they return 0 and then -1.
            while (Platform::showCursor(false) >= 0) {
            }
        }
        m_pointerOutside = false;
    } else if ((message == WM_NCMOUSEMOVE || message == WM_MOUSELEAVE) && !m_pointerOutside) {
        // A hardware cursor was not hidden on entering, so it needs no showing. Otherwise the
        // counter is raised until it is back at 0 or more.
        if (!m_settings->useHardwareCursor) {
            while (Platform::showCursor(true) < 0) {
            }
        }
        m_pointerOutside = true;
    }
}

// [SECTION] Keyboard poll

void DirectInputInterface::pollKeyboard()
{
    const std::uint64_t now = Platform::tickCountMs();
    // With an interval of 10 and the last poll at 1000, a call at 1009 returns and one at 1010
    // polls. An interval of 0 polls at each update.
    if (now - m_lastKeyboardPoll < m_states.keyboardPollInterval)
        return;
    m_lastKeyboardPoll = now;

    KeyState& keyboard = m_states.keyboard;
    BYTE previous[256];
    // Copied before the new state overwrites the array, because handleKeyChanges finds presses and
    // releases by comparing the two.
    std::memcpy(previous, keyboard.keys, sizeof(previous));

    // Buffered mode replays each change. Immediate mode copies the present state, so a key pressed
    // and let go between two polls leaves no trace there.
    const bool buffered = m_settings->bufferedKeyboard;
    if (buffered)
        readBufferedKeys();
    else
        std::memcpy(keyboard.keys, m_deviceKeys, sizeof(keyboard.keys));
    handleKeyChanges(previous, now, buffered);
}

// Hands the waiting key events over in order, up to 8 per poll.
void DirectInputInterface::readBufferedKeys()
{
    KeyState& keyboard = m_states.keyboard;
    // What exceeds the limit stays queued: 20 waiting events are handed over in three polls, as 8,
    // 8 and 4.
    for (size_t handled = 0; handled < KEYBOARD_EVENTS_PER_POLL && !m_keyEvents.empty(); ++handled) {
        // Copied and removed before any slot runs, so a slot that causes new input or a new init
        // does not disturb the event in hand.
        const KeyEvent event = m_keyEvents.front();
        m_keyEvents.pop_front();
        const unsigned char key = event.key;
        keyboard.keys[key] = event.down ? 0x80 : 0x00;
        if (event.down) {
            // The event's own time is used, not the poll's, so the repeat delay counts from the
            // real press even when the poll comes late.
            keyboard.lastRepeat[key] = event.time;
            keyboard.repeating[key] = 0;
            // This signal goes out with the console open too, the others do not. The flag is
            // tested after it, so if one of its slots opens the console, the same key press no
            // longer reaches keyPressed and keyTyped.
            keyboard.rawKeyTyped.emit(keyboard, key);
            if (!m_consoleOpen) {
                // Set for the slots called next. handleKeyChanges works the value out anew for all
                // keys once the events are done.
                keyboard.pressed[key] = 1;
                keyboard.keyPressed.emit(keyboard, key);
                keyboard.keyTyped.emit(keyboard, key);
            }
        } else if (!m_consoleOpen) {
            keyboard.keyReleased.emit(keyboard, key);
        }
    }
}

bool DirectInputInterface::releaseWaiting(unsigned char key) const
{
    // Any waiting release counts, even with a new press behind it, because it ends the hold that
    // the keyboard state still shows.
    for (const KeyEvent& event : m_keyEvents)
        if (event.key == key && !event.down)
            return true;
    return false;
}

// Compares every key with the previous poll: presses and releases (immediate mode), keys
// held down, and the engine's key repeat.
void DirectInputInterface::handleKeyChanges(const BYTE previous[256], std::uint64_t now, bool buffered)
{
    KeyState& keyboard = m_states.keyboard;
    for (int index = 0; index < 256; ++index) {
        const unsigned char key = static_cast<unsigned char>(index);
        const bool wasDown = (previous[index] & 0x80) != 0;
        const bool isDown = (keyboard.keys[index] & 0x80) != 0;

        // In buffered mode readBufferedKeys has already emitted the releases and presses, so
        // emitting them here again would report them twice.
        if (!buffered && wasDown && !isDown && !m_consoleOpen)
            keyboard.keyReleased.emit(keyboard, key);
        // True for the one poll in which the key went down. It is 0 again at the next, however
        // long the key is held.
        keyboard.pressed[index] = (!wasDown && isDown) ? 1 : 0;
        if (!buffered && keyboard.pressed[index]) {
            keyboard.lastRepeat[index] = now;
            keyboard.repeating[index] = 0;
            keyboard.rawKeyTyped.emit(keyboard, key);
            if (!m_consoleOpen) {
                keyboard.keyPressed.emit(keyboard, key);
                keyboard.keyTyped.emit(keyboard, key);
            }
        }
        if (!isDown)
            continue;

        // Goes out at each poll while the key is held, including the one in which it was pressed.
        if (!m_consoleOpen)
            keyboard.keyDown.emit(keyboard, key);
        // A key whose release waits in the buffer was let go: when frames come slowly, its press
        // and its release are handed over in different polls, and it must not repeat between.
        if (buffered && releaseWaiting(key))
            continue;
        // The first repetition waits for the delay, later ones for the shorter or longer interval.
        // With 400 and 50, a key pressed at 1000 repeats at 1400, 1450 and 1500 if polls come on
        // time.
        const std::uint64_t wait = keyboard.repeating[index] ? m_states.keyRepeatInterval : m_states.keyRepeatDelay;
        if (now - keyboard.lastRepeat[index] >= wait) {
            // Set to the present time, not advanced by one interval, so a late poll gives a single
            // repetition and does not catch up on missed ones.
            keyboard.lastRepeat[index] = now;
            keyboard.repeating[index] = 1;
            // A repetition counts as typing, not as a new press: keyPressed is not emitted.
            keyboard.rawKeyTyped.emit(keyboard, key);
            if (!m_consoleOpen)
                keyboard.keyTyped.emit(keyboard, key);
        }
    }
}

// [SECTION] Mouse poll

void DirectInputInterface::pollMouse()
{
    const std::uint64_t now = Platform::tickCountMs();
    if (now - m_lastMousePoll < m_states.mousePollInterval)
        return;
    m_lastMousePoll = now;

    if (m_settings->useWinapi) {
        pollWindowMouse();
    } else {
        // Taking the mouse waits until somebody polls, so init alone leaves the pointer free. The
        // flag also tells releaseDevices that there is something to give back.
        if (!m_relativeMouseTaken) {
            // The first poll takes the mouse, as an exclusive device is acquired.
            Platform::setRelativeMouse(true);
            m_relativeMouseTaken = true;
        }
        if (m_settings->bufferedMouse)
            pollBufferedMouse();
        else
            pollImmediateMouse();
    }
    // Polls without movement are recorded as well, with zeros, and each recording also lets old
    // entries expire.
    recordMouseHistory(now);
}

void DirectInputInterface::pollWindowMouse()
{
    MouseState& mouse = m_states.mouse;
    // The sums start anew for each poll, and the last movement is cleared so that a poll without
    // messages reports none.
    mouse.deltaX = mouse.deltaY = mouse.deltaWheel = 0;
    mouse.pollMovementX = mouse.pollMovementY = mouse.pollMovementWheel = 0;
    mouse.rawState.lX = mouse.rawState.lY = mouse.rawState.lZ = 0;

    // Messages that slots queue meanwhile wait for the next poll.
    std::vector<MSG> messages;
    // Looping over a local vector also keeps the iteration valid when queueWindowMessage appends
    // to the member meanwhile.
    messages.swap(m_windowMessages);
    for (const MSG& message : messages)
        handleWindowMessage(message);
}

void DirectInputInterface::handleWindowMessage(const MSG& message)
{
    MouseState& mouse = m_states.mouse;
    const int button = buttonOfMessage(message.message);
    if (button >= 0) {
        const LanthornMouseButton which = static_cast<LanthornMouseButton>(button);
        // Slots of a button signal find no movement in the state, while the poll's sums keep what
        // earlier messages added. The button is passed on as the message names it; the exchange in
        // emitButton is for the relative mouse.
        mouse.deltaX = mouse.deltaY = mouse.deltaWheel = 0;
        mouse.rawState.lX = mouse.rawState.lY = mouse.rawState.lZ = 0;
        if (isButtonUpMessage(message.message)) {
            mouse.rawState.rgbButtons[button] = 0x00;
            mouse.buttonUp.emit(mouse, which);
        } else {
            mouse.rawState.rgbButtons[button] = 0x80;
            // A double click marks the button as held like a plain press, but emits doubleClicked
            // instead of buttonDown. A slot that wants to see each press has to listen to both.
            if (isDoubleClickMessage(message.message))
                mouse.doubleClicked.emit(mouse, which);
            else
                mouse.buttonDown.emit(mouse, which);
        }
        return;
    }

    if (message.message == WM_MOUSEWHEEL) {
        // The signed upper half of wParam, 120 for one notch of a standard wheel. A value of 120
        // emits ACHSE_W_PLUS and then ACHSE_W, a value of -120 starts with ACHSE_W_MINUS.
        const int delta = GET_WHEEL_DELTA_WPARAM(message.wParam);
        if (delta == 0)
            return;
        mouse.rawState.lZ = delta;
        mouse.rawState.lX = mouse.rawState.lY = 0;
        mouse.deltaX = mouse.deltaY = 0;
        mouse.deltaWheel = float(delta);
        mouse.pollMovementWheel += mouse.deltaWheel;
        mouse.axisMoved.emit(mouse, delta > 0 ? ACHSE_W_PLUS : ACHSE_W_MINUS);
        mouse.axisMoved.emit(mouse, ACHSE_W);
        return;
    }

    // WM_MOUSEMOVE and WM_NCMOUSEMOVE: client coordinates.
    moveWindowMouseAxis(float(GET_X_LPARAM(message.lParam)), true);
    // The axes are moved one after the other, so a diagonal move emits signals for both, and the
    // slots of the horizontal part still see the old vertical position.
    moveWindowMouseAxis(float(GET_Y_LPARAM(message.lParam)), false);
}

// Moves the pointer along one axis to the window's position, when it differs.
void DirectInputInterface::moveWindowMouseAxis(float position, bool horizontal)
{
    MouseState& mouse = m_states.mouse;
    const float current = horizontal ? mouse.absoluteX : mouse.absoluteY;
    if (position == current)
        return;
    // The message gives a position, so the movement is the difference from the pointer: from 100
    // to 130 is 30. Sensitivity is left out, as scaling would pull the engine's pointer away from
    // the system's.
    const float delta = position - current;
    mouse.rawState.lX = horizontal ? LONG(delta) : 0;
    mouse.rawState.lY = horizontal ? 0 : LONG(delta);
    mouse.rawState.lZ = 0;
    // The pointer is moved before the signals below, so their slots read the new position.
    if (horizontal)
        moveMouse(delta, 0, 0);
    else
        moveMouse(0, delta, 0);
    if (horizontal) {
        mouse.axisMoved.emit(mouse, delta > 0 ? ACHSE_X_PLUS : ACHSE_X_MINUS);
        mouse.axisMoved.emit(mouse, ACHSE_X);
    } else {
        mouse.axisMoved.emit(mouse, delta > 0 ? ACHSE_Y_PLUS : ACHSE_Y_MINUS);
        mouse.axisMoved.emit(mouse, ACHSE_Y);
    }
}

void DirectInputInterface::pollBufferedMouse()
{
    MouseState& mouse = m_states.mouse;
    mouse.deltaX = mouse.deltaY = mouse.deltaWheel = 0;
    mouse.pollMovementX = mouse.pollMovementY = mouse.pollMovementWheel = 0;
    mouse.rawState.lX = mouse.rawState.lY = mouse.rawState.lZ = 0;
    // Read once, so a slot that changes the sensitivity affects the next poll and not the rest of
    // this one.
    const float sensitivity = m_states.effectiveSensitivity;

    size_t handled = 0;
    for (; handled < MOUSE_EVENTS_PER_POLL && !m_mouseEvents.empty(); ++handled) {
        const MouseEvent event = m_mouseEvents.front();
        m_mouseEvents.pop_front();
        switch (event.part) {
        case MouseEvent::X:
            mouse.rawState.lX = event.data;
            // The raw state keeps the device's count and only the pointer movement is scaled: 12
            // at a sensitivity of 0.5 moves it by 6. The wheel is not scaled.
            moveMouse(float(event.data) * sensitivity, 0, 0);
            mouse.axisMoved.emit(mouse, event.data > 0 ? ACHSE_X_PLUS : ACHSE_X_MINUS);
            mouse.axisMoved.emit(mouse, ACHSE_X);
            break;
        case MouseEvent::Y:
            mouse.rawState.lY = event.data;
            moveMouse(0, float(event.data) * sensitivity, 0);
            mouse.axisMoved.emit(mouse, event.data > 0 ? ACHSE_Y_PLUS : ACHSE_Y_MINUS);
            mouse.axisMoved.emit(mouse, ACHSE_Y);
            break;
        case MouseEvent::WHEEL:
            mouse.rawState.lZ = event.data;
            moveMouse(0, 0, float(event.data));
            mouse.axisMoved.emit(mouse, event.data > 0 ? ACHSE_W_PLUS : ACHSE_W_MINUS);
            mouse.axisMoved.emit(mouse, ACHSE_W);
            break;
        case MouseEvent::BUTTON:
            // Cleared so that slots of the button signal do not take the previous event's movement
            // for part of the click.
            mouse.deltaX = mouse.deltaY = mouse.deltaWheel = 0;
            mouse.rawState.lX = mouse.rawState.lY = mouse.rawState.lZ = 0;
            mouse.rawState.rgbButtons[event.button] = BYTE(event.data & 0xFF);
            emitButton(event.button, (event.data & 0x80) != 0);
            break;
        }
    }
    if (handled > 0) {
        // During the replay the state described single events; now it gets the totals since the
        // last reading, and reading them empties the device's sums. The deltas are set directly
        // because moveMouse would add the same movement to the pointer a second time.
        mouse.rawState = readMouseDevice();
        mouse.deltaX = float(mouse.rawState.lX) * sensitivity;
        mouse.deltaY = float(mouse.rawState.lY) * sensitivity;
        mouse.deltaWheel = float(mouse.rawState.lZ);
    }
}

void DirectInputInterface::pollImmediateMouse()
{
    MouseState& mouse = m_states.mouse;
    // The old buttons are needed after the new state has replaced them, to find which ones
    // changed. A click that begins and ends between two polls does not show up in this comparison.
    const DIMOUSESTATE2 previous = mouse.rawState;
    mouse.rawState = readMouseDevice();
    const float sensitivity = m_states.effectiveSensitivity;

    mouse.pollMovementX = mouse.pollMovementY = mouse.pollMovementWheel = 0;
    // All three axes are applied at once, before any signal, so each slot sees the complete
    // movement of the poll.
    moveMouse(float(mouse.rawState.lX) * sensitivity, float(mouse.rawState.lY) * sensitivity,
              float(mouse.rawState.lZ));

    emitAxis(mouse.rawState.lX, ACHSE_X_MINUS, ACHSE_X_PLUS, ACHSE_X);
    emitAxis(mouse.rawState.lY, ACHSE_Y_MINUS, ACHSE_Y_PLUS, ACHSE_Y);
    emitAxis(mouse.rawState.lZ, ACHSE_W_MINUS, ACHSE_W_PLUS, ACHSE_W);
    for (int button = 0; button < DIMOUSESTATE2_BUTTONS; ++button) {
        const bool wasDown = (previous.rgbButtons[button] & 0x80) != 0;
        const bool isDown = (mouse.rawState.rgbButtons[button] & 0x80) != 0;
        if (isDown != wasDown)
            emitButton(button, isDown);
    }
}

// The relative mouse as it stands: the movement since the last reading, and the buttons.
DIMOUSESTATE2 DirectInputInterface::readMouseDevice()
{
    const DIMOUSESTATE2 state = m_deviceMouse;
    // Only the movement starts again from 0. The buttons are states, not amounts, and remain until
    // an event changes them.
    m_deviceMouse.lX = m_deviceMouse.lY = m_deviceMouse.lZ = 0;
    return state;
}

// Makes (dx, dy, wheel) the last event's movement, adds it to the poll's movement and moves
// the pointer by it.
void DirectInputInterface::moveMouse(float dx, float dy, float wheel)
{
    MouseState& mouse = m_states.mouse;
    // The deltas are replaced while the poll's sums grow: three events of 5 leave deltaX at 5 and
    // pollMovementX at 15.
    mouse.deltaX = dx;
    mouse.deltaY = dy;
    mouse.deltaWheel = wheel;
    mouse.pollMovementX += dx;
    mouse.pollMovementY += dy;
    mouse.pollMovementWheel += wheel;
    mouse.absoluteX += dx;
    mouse.absoluteY += dy;
    // This pair runs on past the screen's edges, while absoluteX and absoluteY are held below.
    mouse.unclampedX += dx;
    mouse.unclampedY += dy;
    clampMousePosition();
}

// Holds the pointer within the screen and updates the relative position.
void DirectInputInterface::clampMousePosition()
{
    MouseState& mouse = m_states.mouse;
    // The limit itself is allowed, so a pointer at 800 on a screen 800 wide has the relative
    // position 1. The negated comparison also turns a NaN into 0, which a plain test for less than
    // 0 would let through.
    auto clamp = [](float value, int limit) {
        if (value > float(limit))
            value = float(limit);
        if (!(value > 0.0f))
            value = 0.0f;
        return value;
    };
    mouse.absoluteX = clamp(mouse.absoluteX, m_screenWidth);
    mouse.absoluteY = clamp(mouse.absoluteY, m_screenHeight);
    // A screen without size (no device yet) gives relative position 0, not a division by 0.
    mouse.relativeX = m_screenWidth > 0 ? mouse.absoluteX / float(m_screenWidth) : 0.0f;
    mouse.relativeY = m_screenHeight > 0 ? mouse.absoluteY / float(m_screenHeight) : 0.0f;
}

// Emits the direction of a raw movement that is not 0, then the axis.
void DirectInputInterface::emitAxis(LONG raw, LanthornAchse minus, LanthornAchse plus, LanthornAchse axis)
{
    MouseState& mouse = m_states.mouse;
    if (raw < 0)
        mouse.axisMoved.emit(mouse, minus);
    if (raw > 0)
        mouse.axisMoved.emit(mouse, plus);
    if (raw != 0)
        mouse.axisMoved.emit(mouse, axis);
}

// Emits a relative-mouse button change, left and right exchanged when the buttons are swapped.
void DirectInputInterface::emitButton(int number, bool down)
{
    // 1 - number exchanges 0 and 1; higher buttons keep their numbers. The raw state is not
    // exchanged and shows the buttons as the device reports them.
    if (number <= 1 && m_states.isMouseSwapped())
        number = 1 - number;
    const LanthornMouseButton button = static_cast<LanthornMouseButton>(number);
    MouseState& mouse = m_states.mouse;
    if (down)
        mouse.buttonDown.emit(mouse, button);
    else
        mouse.buttonUp.emit(mouse, button);
}

void DirectInputInterface::recordMouseHistory(std::uint64_t now)
{
    MouseState& mouse = m_states.mouse;
    mouse.history.push_back(MouseMovement{now, mouse.pollMovementX, mouse.pollMovementY, mouse.pollMovementWheel});
    // An entry exactly as old as the window stays: with a window of 100 at time 1000, one from 900
    // is kept and one from 899 goes. The entry just added has age 0 and survives.
    while (!mouse.history.empty() && now - mouse.history.front().time > mouse.historyWindow)
        mouse.history.pop_front();
    while (mouse.history.size() > MAX_HISTORY_ENTRIES)
        mouse.history.pop_front();
}

// [SECTION] Controller poll

void DirectInputInterface::pollControllers()
{
    if (m_controllers.empty())
        return;
    Platform::updateControllers();

    // Position i means the same controller in both lists. The second bound keeps the index valid
    // if the shared list is shorter.
    for (size_t i = 0; i < m_controllers.size() && i < m_states.controllers.size(); ++i) {
        JoystickState& joystick = m_states.controllers[i];
        const DIJOYSTATE2 previous = joystick.state;
        // The state is read even for an inactive controller, which then emits no signals. The old
        // state had to be copied first, as it is overwritten here.
        m_controllers[i]->readState(joystick.state);
        if (!joystick.active)
            continue;

        for (int button = 0; button < DIJOYSTATE2_BUTTONS; ++button) {
            const bool wasDown = (previous.rgbButtons[button] & 0x80) != 0;
            const bool isDown = (joystick.state.rgbButtons[button] & 0x80) != 0;
            if (wasDown && !isDown)
                joystick.buttonReleased.emit(joystick, button);
            if (!wasDown && isDown)
                joystick.buttonPressed.emit(joystick, button);
            // Held is reported at each poll while the button is down, starting with the one that
            // also reports the press.
            if (isDown)
                joystick.buttonHeld.emit(joystick, button);
        }

        // The order is fixed by LanthornAchse, from whose values the signals below are computed.
        const LONG axes[6] = {joystick.state.lX,  joystick.state.lY,  joystick.state.lZ,
                              joystick.state.lRx, joystick.state.lRy, joystick.state.lRz};
        for (int axis = 0; axis < 6; ++axis) {
            // Each axis has three values in a row: minus direction, plus direction, axis.
            const int first = axis * 3;
            // For lRx, axis 3, first is 9, so its values are 9 for minus, 10 for plus and 11 for
            // the axis. Unlike button presses, these signals repeat at each poll while the axis is
            // away from 0.
            if (axes[axis] < 0)
                joystick.axisMoved.emit(joystick, static_cast<LanthornAchse>(first));
            if (axes[axis] > 0)
                joystick.axisMoved.emit(joystick, static_cast<LanthornAchse>(first + 1));
            if (axes[axis] != 0)
                joystick.axisMoved.emit(joystick, static_cast<LanthornAchse>(first + 2));
        }
    }
}

// [SECTION] Slots and small services

void DirectInputInterface::update()
{
    if (!m_opened || !m_settings)
        return;
    // The mouse comes first, so slots of key and controller signals see the pointer where this
    // update has put it.
    pollMouse();
    pollKeyboard();
    pollControllers();
}

void DirectInputInterface::centerMouse()
{
    if (!m_opened || !m_settings)
        return;
    // The window's size is preferred, and the stored screen size serves when the settings name no
    // window.
    int width = m_screenWidth;
    int height = m_screenHeight;
    if (m_settings->window) {
        width = m_settings->window->getScreenWidth();
        height = m_settings->window->getScreenHeight();
    }
    MouseState& mouse = m_states.mouse;
    // A size of 800 x 600 gives 400 and 300. Just the engine's own pointer values change and no
    // signal goes out; with useWinapi, the next move message takes the pointer to the system's
    // position again.
    mouse.absoluteX = mouse.unclampedX = float(width) * 0.5f;
    mouse.absoluteY = mouse.unclampedY = float(height) * 0.5f;
    mouse.relativeX = 0.5f;
    mouse.relativeY = 0.5f;
}

void DirectInputInterface::onDeviceReset()
{
    if (!m_device)
        return;
    // The new size becomes the limit for the pointer, which is brought inside it at the next
    // movement, when moveMouse clamps.
    m_screenWidth = m_device->getWidth();
    m_screenHeight = m_device->getHeight();
}

void DirectInputInterface::onDeviceLost()
{
}

void DirectInputInterface::onConsoleToggled(const bool& open)
{
    // The flag is held twice, once here to hold back key signals and once in the keyboard state,
    // and both have to change together.
    m_consoleOpen = open;
    m_states.keyboard.m_consoleOpen = open;
}

} // namespace Lanthorn
