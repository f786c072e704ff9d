/*
 * Turns SDL events into Windows-style messages and hands them out in order. Each peek first pumps:
 * SDL's events pass the observers, are translated and join the queue, followed by at most one
 * message from the optional source. The last message taken is remembered together with the text
 * typed by it, so translate must be called before another message is taken. Quit is a flag rather
 * than an entry and is reported once the queue is empty. The wait function notes whether it ended
 * quietly, which lets the next pump skip SDL.
 */
#include "platform/MessageQueue.h"

#include "platform/Clock.h"
#include "platform/DirectInputKeys.h"
#include "platform/KeyCodes.h"
#include "platform/Utf8.h"
#include "platform/Video.h"
#include "platform/Window.h"
#include "platform/WindowLoss.h"

#include "platform/XConnection.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <poll.h>
#include <time.h>

namespace Platform {

namespace {

// How often the queue looks at the display for changes SDL does not report.
constexpr std::uint64_t DISPLAY_LOOK_INTERVAL_MS = 1000;

// The window an event belongs to: its own, else the oldest window (or none).
HWND targetWindow(std::uint32_t sdlWindowId)
{
    // An event without a known window still yields a message; with no window at all its handle is
    // null.
    Window* window = Window::fromSdlWindowId(sdlWindowId);
    if (!window)
        window = Window::first();
    return window ? window->handle() : nullptr;
}

timespec toTimespec(double seconds)
{
    // Splits into whole seconds and nanoseconds: 1.25 becomes tv_sec 1 and tv_nsec 250000000.
    timespec time{};
    const double whole = std::floor(seconds);
    time.tv_sec = time_t(whole);
    time.tv_nsec = long((seconds - whole) * 1e9);
    return time;
}

// Sleeps the time unless a signal interrupts it (the quit request of the system is one).
void sleepSeconds(double seconds)
{
    const timespec time = toTimespec(seconds);
    clock_nanosleep(CLOCK_MONOTONIC, 0, &time, nullptr);
}

bool sameMessage(const MSG& a, const MSG& b)
{
    // The cursor position is left out of the comparison; the time helps tell apart two otherwise
    // equal key presses.
    return a.hwnd == b.hwnd && a.message == b.message && a.wParam == b.wParam && a.lParam == b.lParam &&
           a.time == b.time;
}

// MK_ flag of an SDL mouse button, 0 for buttons Windows has no message for.
WPARAM buttonFlag(int sdlButton)
{
    switch (sdlButton) {
    case SDL_BUTTON_LEFT: return MK_LBUTTON;
    case SDL_BUTTON_RIGHT: return MK_RBUTTON;
    case SDL_BUTTON_MIDDLE: return MK_MBUTTON;
    case SDL_BUTTON_X1: return MK_XBUTTON1;
    case SDL_BUTTON_X2: return MK_XBUTTON2;
    default: return 0;
    }
}

// The message of a button going down (first click), down as a double click, or up.
UINT buttonMessage(int sdlButton, bool down, bool doubleClick)
{
    // Relies on Windows numbering down, up and double click in a row for each button: left is
    // 0x0201, 0x0202, 0x0203.
    UINT base = 0;
    switch (sdlButton) {
    case SDL_BUTTON_LEFT: base = WM_LBUTTONDOWN; break;
    case SDL_BUTTON_RIGHT: base = WM_RBUTTONDOWN; break;
    case SDL_BUTTON_MIDDLE: base = WM_MBUTTONDOWN; break;
    default: base = WM_XBUTTONDOWN; break;
    }
    if (!down)
        return base + 1;  // WM_xBUTTONUP
    return doubleClick ? base + 2 : base;  // WM_xBUTTONDBLCLK
}

bool isAltKey(int scancode)
{
    return scancode == SDL_SCANCODE_LALT || scancode == SDL_SCANCODE_RALT;
}

// The modifier flag a key itself contributes (0 for other keys).
unsigned modifierOfKey(int scancode)
{
    // Left and right keys have separate bits, so releasing one Shift leaves the other's bit set in
    // translateKey.
    switch (scancode) {
    case SDL_SCANCODE_LSHIFT: return KMOD_LSHIFT;
    case SDL_SCANCODE_RSHIFT: return KMOD_RSHIFT;
    case SDL_SCANCODE_LCTRL: return KMOD_LCTRL;
    case SDL_SCANCODE_RCTRL: return KMOD_RCTRL;
    case SDL_SCANCODE_LALT: return KMOD_LALT;
    case SDL_SCANCODE_RALT: return KMOD_RALT;
    default: return 0;
    }
}

} // namespace

// [SECTION] Queue operations

MessageQueue& MessageQueue::instance()
{
    // Never destroyed: windows destroyed at process exit still post their quit message.
    static MessageQueue* queue = new MessageQueue();
    return *queue;
}

void MessageQueue::pump()
{
    // After a quiet wait SDL is skipped altogether, and with it the display check; the message
    // source below is still asked.
    if (isVideoReady() && sdlMayHaveEvents()) {
        m_lastSdlPump = tickCountUs();
        m_quietWait = false;
        SDL_Event event;
        while (SDL_PollEvent(&event))
            translateEvent(event);
        if (takeWindowLoss()) {
            // The X server took the window away: end as when the system asks to quit.
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            translateEvent(quit);
        }
        watchDisplay();
    }
    MSG supplied{};
    // One message per pump at most, placed behind the events just translated.
    if (m_source && m_source(supplied))
        m_queue.push_back(Entry{supplied, {}});
}

bool MessageQueue::peek(MSG& out, bool remove)
{
    pump();
    // Quit waits until the queue is empty, so messages posted before or after postQuit are still
    // delivered first. Peeking without removal leaves it pending.
    if (m_queue.empty() && m_quitPending) {
        out = makeMessage(nullptr, WM_QUIT, WPARAM(std::intptr_t(m_quitCode)), 0);
        if (remove) {
            m_quitPending = false;
            m_lastTaken = Entry{out, {}};
        }
        return true;
    }
    if (m_queue.empty())
        return false;
    out = m_queue.front().message;
    if (remove) {
        // Keeps the typed text along with the message, because translate receives only a plain MSG
        // and finds the text here.
        m_lastTaken = std::move(m_queue.front());
        m_queue.pop_front();
    }
    return true;
}

int MessageQueue::get(MSG& out)
{
    // Returns 1 for a message, 0 for WM_QUIT and -1 when nothing is queued and video is not ready,
    // since no window event could end the wait. Waits are cut into steps of a tenth of a second so
    // that each new peek also asks the message source.
    while (!peek(out, true)) {
        if (!isVideoReady())
            return -1;
        // A lost connection reads as ready at once: SDL's wait would spin until its time ends.
        if (isConnectionLost())
            sleepSeconds(0.1);
        else
            SDL_WaitEventTimeout(nullptr, 100);
    }
    return out.message == WM_QUIT ? 0 : 1;
}

// After a wait that ended by its time with the X connection silent, no window event can
// have come; SDL is asked again only for its own events, for those of other sources
// (controllers) every SDL_POLL_INTERVAL_US, and whenever a window is not on X11.
bool MessageQueue::sdlMayHaveEvents() const
{
    if (!m_quietWait || SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) || isWindowLossPending())
        return true;
    return tickCountUs() - m_lastSdlPump >= SDL_POLL_INTERVAL_US;
}

void MessageQueue::waitForMessage(double seconds)
{
    // Cleared before every early return, so only a wait that really timed out on the X connection
    // lets the next pump skip SDL.
    m_quietWait = false;
    // Written as a negated comparison so that NaN returns at once, like zero and negative times.
    if (!m_queue.empty() || m_quitPending || !(seconds > 0.0))
        return;
    // One call waits a second at most, whatever the caller asks for; longer waits need a loop.
    seconds = std::min(seconds, 1.0);
    Window* window = Window::first();
    const int connection = isVideoReady() && window ? xConnectionOf(window->sdlWindow()) : -1;
    // Without an X connection there is nothing to poll, so this is a plain sleep that input does
    // not shorten; the quiet flag stays false and the next pump asks SDL.
    if (connection < 0) {
        sleepSeconds(seconds);
        return;
    }
    // The pass began with a pump; what came since is either read already (then the wait is
    // over) or still on the connection, which wakes the wait.
    if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) || xEventsRead(window->sdlWindow()) || isWindowLossPending())
        return;
    pollfd watched{connection, POLLIN, 0};
    const timespec timeout = toTimespec(seconds);
    // Only a result of 0, the timeout, counts as quiet. Data on the connection or an interrupting
    // signal gives another value, and the next pump then reads SDL.
    m_quietWait = ppoll(&watched, 1, &timeout, nullptr) == 0;
}

void MessageQueue::post(const MSG& message)
{
    // Stored as given, with the caller's time and cursor position; the overload below stamps both
    // itself.
    m_queue.push_back(Entry{message, {}});
}

void MessageQueue::post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    push(hwnd, message, wParam, lParam);
}

void MessageQueue::postQuit(int exitCode)
{
    // A second call before the quit is taken only replaces the exit code.
    m_quitPending = true;
    m_quitCode = exitCode;
}

bool MessageQueue::translate(const MSG& message)
{
    if (message.message != WM_KEYDOWN && message.message != WM_SYSKEYDOWN)
        return false;
    // Text belongs to the most recently taken message alone; an older or altered one yields no
    // characters.
    if (!sameMessage(message, m_lastTaken.message) || m_lastTaken.text.empty())
        return false;
    const UINT charMessage = message.message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    const std::u16string text = std::move(m_lastTaken.text);
    // A moved-from string has no guaranteed content, so it is emptied explicitly; a second
    // translate of the same key press then returns false.
    m_lastTaken.text.clear();
    // Pushing to the front in reverse keeps the typing order: for "ab", b goes in first and a
    // lands ahead of it. The characters thus come before anything already waiting, such as the
    // key's release.
    for (auto unit = text.rbegin(); unit != text.rend(); ++unit)
        m_queue.push_front(Entry{makeMessage(message.hwnd, charMessage, WPARAM(*unit), 1), {}});
    return true;
}

void MessageQueue::watchDisplay(bool now)
{
    const std::uint64_t tick = tickCountMs();
    // The first look and forced looks skip the interval; the others return early until it has
    // passed.
    if (m_displayKnown && !now && tick - m_lastDisplayLook < DISPLAY_LOOK_INTERVAL_MS)
        return;
    const DisplayMode mode = display().currentMode();
    const RECT work = display().workArea();
    // The first look only records a baseline and can report no change. A work area that moved
    // counts as a change even when the mode is the same.
    const bool changed = m_displayKnown &&
                         (mode.width != m_lastDisplayMode.width || mode.height != m_lastDisplayMode.height ||
                          mode.format != m_lastDisplayMode.format || work.left != m_lastWorkArea.left ||
                          work.top != m_lastWorkArea.top || work.right != m_lastWorkArea.right ||
                          work.bottom != m_lastWorkArea.bottom);
    m_displayKnown = true;
    m_lastDisplayLook = tick;
    m_lastDisplayMode = mode;
    m_lastWorkArea = work;
    if (!changed)
        return;
    const WPARAM bitsPerPixel = mode.format == 23 ? 16 : 32; // R5G6B5 is the one 16-bit format here
    Window* window = Window::first();
    // Width goes in the low word and height in the high word: 1920 by 1080 gives 0x04380780.
    push(window ? window->handle() : nullptr, WM_DISPLAYCHANGE, bitsPerPixel, MAKELPARAM(int(mode.width), int(mode.height)));
}

void MessageQueue::rememberDisplayState()
{
    // Forgetting the old state first makes the forced look a new baseline, so no WM_DISPLAYCHANGE
    // is posted for what changed before this call.
    m_displayKnown = false;
    watchDisplay(true);
}

void MessageQueue::setMessageSource(MessageSource source)
{
    // An empty function switches the source off, as pump tests it before calling.
    m_source = std::move(source);
}

int MessageQueue::addEventObserver(EventObserver observer)
{
    // Numbers count up and are not reused after a removal, so an old number cannot remove a newer
    // observer.
    m_observers.emplace_back(m_nextObserver, std::move(observer));
    return m_nextObserver++;
}

void MessageQueue::removeEventObserver(int number)
{
    for (auto it = m_observers.begin(); it != m_observers.end(); ++it) {
        if (it->first == number) {
            m_observers.erase(it);
            // Erasing invalidates the iterator, so the loop must end here. An unknown number falls
            // through and changes nothing.
            return;
        }
    }
}

void MessageQueue::clear()
{
    // Resets messages, pending quit and input state; observers, the message source and the
    // remembered display state stay.
    m_queue.clear();
    m_quitPending = false;
    m_quitCode = 0;
    m_lastTaken = Entry{};
    m_buttons = 0;
    m_keyModifiers = 0;
    m_mouseX = 0;
    m_mouseY = 0;
    m_quietWait = false;
}

MSG MessageQueue::makeMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) const
{
    MSG result{};
    result.hwnd = hwnd;
    result.message = message;
    result.wParam = wParam;
    result.lParam = lParam;
    // Cut to 32 bits, so the time wraps to 0 after about 49.7 days.
    result.time = DWORD(tickCountMs());
    // The position is the one the last mouse motion or button event brought, not a fresh query.
    result.pt = POINT{m_mouseX, m_mouseY};
    return result;
}

void MessageQueue::push(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    m_queue.push_back(Entry{makeMessage(hwnd, message, wParam, lParam), {}});
}

// [SECTION] Translating SDL events

void MessageQueue::translateEvent(const SDL_Event& event)
{
    // Observers may remove themselves while they run: walk a copy.
    const auto observers = m_observers;
    // An observer removed during this walk still gets the current event from the copy; one added
    // during it starts with the next event.
    for (const auto& observer : observers)
        observer.second(event);

    switch (event.type) {
    case SDL_QUIT:
        // With a window the request is only a WM_CLOSE, which its message handling may answer as
        // it likes; without one, quit is posted directly.
        if (Window* window = Window::first())
            push(window->handle(), WM_CLOSE, 0, 0);
        else
            postQuit(0);
        break;
    case SDL_DISPLAYEVENT:
        watchDisplay(true);
        break;
    case SDL_WINDOWEVENT:
        translateWindowEvent(event, targetWindow(event.window.windowID));
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        translateKey(event, targetWindow(event.key.windowID));
        break;
    case SDL_TEXTINPUT:
        translateText(event, targetWindow(event.text.windowID));
        break;
    case SDL_MOUSEMOTION: {
        m_mouseX = event.motion.x;
        m_mouseY = event.motion.y;
        HWND hwnd = targetWindow(event.motion.windowID);
        // Only the newest entry is replaced, and only for the same window, so a move queued before
        // a click stays before it and the order of moves and clicks holds.
        if (!m_queue.empty() && m_queue.back().message.message == WM_MOUSEMOVE && m_queue.back().message.hwnd == hwnd)
            m_queue.pop_back(); // the newer position replaces the one still waiting
        pushMouse(hwnd, WM_MOUSEMOVE, 0, m_mouseX, m_mouseY);
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        translateButton(event, targetWindow(event.button.windowID));
        break;
    case SDL_MOUSEWHEEL: {
        HWND hwnd = targetWindow(event.wheel.windowID);
        // SDL reports flipped scrolling with opposite signs; this turns it back.
        const int sign = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
        // The cast to WORD keeps a negative distance as 16-bit two's complement: one notch down is
        // -120, or 0xFF88 in the high word.
        if (event.wheel.y != 0)
            pushMouse(hwnd, WM_MOUSEWHEEL, WPARAM(WORD(sign * event.wheel.y * WHEEL_DELTA)), m_mouseX, m_mouseY);
        if (event.wheel.x != 0)
            pushMouse(hwnd, WM_MOUSEHWHEEL, WPARAM(WORD(sign * event.wheel.x * WHEEL_DELTA)), m_mouseX, m_mouseY);
        break;
    }
    default:
        break;
    }
}

void MessageQueue::translateWindowEvent(const SDL_Event& event, HWND hwnd)
{
    Window* window = Window::fromHandle(hwnd);
    // Read before the switch, so the activation messages carry the state from before this event.
    const bool minimized = window && window->isMinimized();
    switch (event.window.event) {
    case SDL_WINDOWEVENT_CLOSE:
        push(hwnd, WM_CLOSE, 0, 0);
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        // The window's own state changes now, while the messages wait in the queue; code handling
        // them already finds the new state. The minimized state below works the same way.
        if (window)
            window->setFocusState(true);
        push(hwnd, WM_ACTIVATEAPP, TRUE, 0);
        push(hwnd, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, minimized ? 1 : 0), 0);
        push(hwnd, WM_SETFOCUS, 0, 0);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        if (window)
            window->setFocusState(false);
        // Losing focus reports the window before the application, the reverse of the order on
        // gaining it.
        push(hwnd, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, minimized ? 1 : 0), 0);
        push(hwnd, WM_ACTIVATEAPP, FALSE, 0);
        push(hwnd, WM_KILLFOCUS, 0, 0);
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        if (window)
            window->setMinimizedState(true);
        push(hwnd, WM_SIZE, SIZE_MINIMIZED, 0);
        break;
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_RESTORED: {
        if (window)
            window->setMinimizedState(false);
        // Maximize and restore events carry no size, so the window is asked; without a window the
        // message says 0 by 0.
        int width = 0, height = 0;
        if (window)
            window->clientSize(width, height);
        const WPARAM kind = event.window.event == SDL_WINDOWEVENT_MAXIMIZED ? SIZE_MAXIMIZED : SIZE_RESTORED;
        push(hwnd, WM_SIZE, kind, MAKELPARAM(width, height));
        break;
    }
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        push(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(event.window.data1, event.window.data2));
        break;
    case SDL_WINDOWEVENT_MOVED:
        push(hwnd, WM_MOVE, 0, MAKELPARAM(event.window.data1, event.window.data2));
        break;
    case SDL_WINDOWEVENT_EXPOSED:
        push(hwnd, WM_PAINT, 0, 0);
        break;
    case SDL_WINDOWEVENT_LEAVE:
        push(hwnd, WM_MOUSELEAVE, 0, 0);
        break;
    default:
        break;
    }
}

void MessageQueue::translateKey(const SDL_Event& event, HWND hwnd)
{
    const bool down = event.type == SDL_KEYDOWN;
    const int scancode = event.key.keysym.scancode;
    unsigned modifiers = event.key.keysym.mod;
    // The key's own bit is forced to match its new state, so the stored modifiers include a Shift
    // just pressed and lack one just released. They are stored even if the key is dropped below,
    // because mouse messages use them.
    if (down)
        modifiers |= modifierOfKey(scancode);
    else
        modifiers &= ~modifierOfKey(scancode);
    m_keyModifiers = modifiers;

    const BYTE dik = dikFromSdlScancode(scancode);
    const unsigned virtualKey = virtualKeyFromScancode(scancode, event.key.keysym.sym);
    // A key is dropped only when both tables lack it; one known code is enough for a message.
    if (dik == 0 && virtualKey == 0)
        return;
    const bool altHeld = (modifiers & KMOD_ALT) != 0;
    const bool controlHeld = (modifiers & KMOD_CTRL) != 0;
    // Alt makes a key a system key unless Ctrl is held too, so Ctrl+Alt+E stays WM_KEYDOWN. The
    // Alt keys are tested by scancode because on release their modifier bit is already gone.
    const bool system = isAltKey(scancode) || scancode == SDL_SCANCODE_F10 || (altHeld && !controlHeld);
    const UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    // A release always counts as previously down; a press does so only when it is an automatic
    // repeat.
    const bool wasDown = down ? event.key.repeat != 0 : true;
    push(hwnd, message, virtualKey, makeKeyLParamFromDik(dik, altHeld && !isAltKey(scancode), wasDown, !down));
}

void MessageQueue::translateText(const SDL_Event& event, HWND hwnd)
{
    const std::u16string text = utf8ToUtf16(event.text.text);
    if (text.empty())
        return;
    // Text that arrives right behind a waiting key press is attached to it and becomes WM_CHAR
    // only if translate is called for that press. With any other entry last, or an empty queue, it
    // is queued as WM_CHAR at once.
    if (!m_queue.empty()) {
        Entry& last = m_queue.back();
        if (last.message.message == WM_KEYDOWN || last.message.message == WM_SYSKEYDOWN) {
            last.text += text; // typed with that key press
            return;
        }
    }
    // One message per UTF-16 unit, so a character beyond U+FFFF arrives as two.
    for (char16_t unit : text)
        push(hwnd, WM_CHAR, WPARAM(unit), 1);
}

void MessageQueue::translateButton(const SDL_Event& event, HWND hwnd)
{
    const int button = event.button.button;
    const WPARAM flag = buttonFlag(button);
    if (flag == 0)
        return;
    const bool down = event.type == SDL_MOUSEBUTTONDOWN;
    // Updated before the message is built: a left press carries MK_LBUTTON in its flags, and the
    // release no longer does.
    if (down)
        m_buttons |= flag;
    else
        m_buttons &= ~flag;
    m_mouseX = event.button.x;
    m_mouseY = event.button.y;
    // Every second click in quick succession is a double click, as Windows counts them.
    const bool doubleClick = down && event.button.clicks >= 2 && event.button.clicks % 2 == 0;
    WPARAM highWord = 0;
    if (button == SDL_BUTTON_X1)
        highWord = XBUTTON1;
    else if (button == SDL_BUTTON_X2)
        highWord = XBUTTON2;
    pushMouse(hwnd, buttonMessage(button, down, doubleClick), highWord, m_mouseX, m_mouseY);
}

void MessageQueue::pushMouse(HWND hwnd, UINT message, WPARAM highWord, int x, int y)
{
    // The low word holds buttons and modifiers; the high word holds the wheel distance or the X
    // button's number, and is 0 for other messages.
    push(hwnd, message, MAKEWPARAM(int(mouseKeyFlags()), int(highWord)), MAKELPARAM(x, y));
}

WPARAM MessageQueue::mouseKeyFlags() const
{
    // Shift with the left button held gives MK_LBUTTON | MK_SHIFT, which is 5. Modifiers are as of
    // the last translated key event.
    WPARAM flags = m_buttons;
    if (m_keyModifiers & KMOD_SHIFT)
        flags |= MK_SHIFT;
    if (m_keyModifiers & KMOD_CTRL)
        flags |= MK_CONTROL;
    return flags;
}

// [SECTION] The Windows-style calls

bool peekMessage(MSG& out, UINT removeFlag)
{
    // Only the PM_REMOVE bit is looked at; other flags have no effect.
    return MessageQueue::instance().peek(out, (removeFlag & PM_REMOVE) != 0);
}

int getMessage(MSG& out)
{
    return MessageQueue::instance().get(out);
}

void waitForMessage(double seconds)
{
    MessageQueue::instance().waitForMessage(seconds);
}

bool postMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    MessageQueue::instance().post(hwnd, message, wParam, lParam);
    // Reports success without checking the handle.
    return true;
}

void postQuitMessage(int exitCode)
{
    MessageQueue::instance().postQuit(exitCode);
}

bool translateMessage(const MSG& message)
{
    // Belongs between taking a message and dispatching it; the characters it queues are the next
    // messages taken.
    return MessageQueue::instance().translate(message);
}

LRESULT dispatchMessage(const MSG& message)
{
    // Runs as a direct call and returns the handler's result; the message's time and cursor
    // position are not passed on.
    return sendMessage(message.hwnd, message.message, message.wParam, message.lParam);
}

} // namespace Platform
