#pragma once
// The program's message queue: SDL events become window messages with the Windows codes,
// and the loops of the program take them one at a time.
//
// The main loop, the splash screen, the intro video and the loading screen pump it with
// `peekMessage` / `getMessage`, then `translateMessage` and `dispatchMessage`, which calls the
// procedure of the message's window (platform/Window.h). Parameter layouts are those listed
// in platform/WinMessages.h. How events become messages:
// - a key press or release gives WM_KEYDOWN / WM_KEYUP (WM_SYSKEYDOWN / WM_SYSKEYUP with Alt
//   held, for Alt itself and for F10); typed text is kept with its key press and
//   `translateMessage` of that press queues it as WM_CHAR (text without a key press, as from an
//   input method, is queued as WM_CHAR at once);
// - mouse motion gives WM_MOUSEMOVE, and a motion that follows another still waiting in the
//   queue replaces it, so a fast mouse never floods the queue; buttons give WM_xBUTTONDOWN and
//   WM_xBUTTONUP, a second click in quick succession WM_xBUTTONDBLCLK; the wheel gives
//   WM_MOUSEWHEEL (WM_MOUSEHWHEEL sideways) with WHEEL_DELTA per notch;
// - the window's close button gives WM_CLOSE (default handling destroys the window, whose
//   procedure then posts the quit message); a quit request of the system (a signal) does too;
// - a change of the display (its mode or the free work area), which SDL does not report, is
//   noticed by looking at the display at most once a second and gives WM_DISPLAYCHANGE
//   (wParam the bits per pixel, lParam the width and height); so do SDL's display events;
// - focus gives WM_ACTIVATEAPP, WM_ACTIVATE and WM_SETFOCUS, losing it WM_ACTIVATE
//   (WA_INACTIVE), WM_ACTIVATEAPP and WM_KILLFOCUS; minimise, restore and size changes give
//   WM_SIZE; moves WM_MOVE; exposure WM_PAINT; the pointer leaving the window WM_MOUSELEAVE.
//
// The queue works without SDL too: tests post messages directly, or install a message source
// that supplies one message per pump. Other parts that need raw SDL events (joysticks) add an
// event observer, which sees every event before it is translated.

#include "platform/Display.h"
#include "platform/WinMessages.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

union SDL_Event;

namespace Platform {

// The queue of the program's one thread; see the file comment.
class MessageQueue {
public:
    // Supplies a message when it has one (true), for tests and tools.
    using MessageSource = std::function<bool(MSG& out)>;
    // Sees an SDL event before it is translated.
    using EventObserver = std::function<void(const SDL_Event& event)>;

    // The queue of the process.
    static MessageQueue& instance();

    // Takes the waiting SDL events (while the video subsystem runs) and one message of the
    // installed source into the queue.
    void pump();
    // Pumps, then copies the first message into `out`; with `remove` it leaves the queue.
    // False when no message waits.
    bool peek(MSG& out, bool remove);
    // Takes the first message, waiting for one while SDL can still deliver. 0 when it is
    // WM_QUIT, 1 for any other message, -1 when nothing can come (no video, no source).
    int get(MSG& out);
    // Waits until a message may be taken or `seconds` have passed, whichever comes first, to a
    // fraction of a millisecond; returns at once when a message waits. On X11 it sleeps on
    // the connection to the X server, so that an event wakes it, and when it ends by its time
    // the next pump leaves SDL alone unless SDL holds events of its own (other sources, such
    // as controllers, are looked at every 10 ms); elsewhere (offscreen driver, Wayland) it
    // sleeps the time. Takes nothing out of the queue.
    void waitForMessage(double seconds);
    // Appends a message as it is.
    void post(const MSG& message);
    // Appends a message stamped with the time and pointer position now.
    void post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    // Asks for WM_QUIT with the exit code; as on Windows it is delivered once every other
    // waiting message has been taken, and asking twice still gives one.
    void postQuit(int exitCode);
    // Queues the WM_CHAR messages of the text typed with this key press, right at the front.
    // True when there was such text.
    bool translate(const MSG& message);

    // Turns one SDL event into messages at the end of the queue (what `pump` does per event).
    void translateEvent(const SDL_Event& event);

    // Installs the source asked once per pump (empty: none).
    void setMessageSource(MessageSource source);
    // Adds an observer of raw SDL events; returns its number for `removeEventObserver`.
    int addEventObserver(EventObserver observer);
    void removeEventObserver(int number);

    // Looks at the display when a second has passed since the last look (or at once with
    // `now`) and queues WM_DISPLAYCHANGE to the first window when its mode or work area
    // differ from those seen last. The first look only remembers. `pump` calls it.
    void watchDisplay(bool now = false);
    // Takes the display as it is now as the state seen last, so that a mode change the
    // program made itself does not come back as a display change.
    void rememberDisplayState();

    // Number of waiting messages, a pending WM_QUIT included.
    size_t size() const { return m_queue.size() + (m_quitPending ? 1u : 0u); }
    // Forgets every waiting message, typed text and tracked button and key state.
    void clear();

private:
    // A queued message and the text typed with it (key presses only).
    struct Entry {
        MSG message;
        std::u16string text;
    };

    MessageQueue() = default;
    MSG makeMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) const;
    void push(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void pushMouse(HWND hwnd, UINT message, WPARAM highWord, int x, int y);
    void translateWindowEvent(const SDL_Event& event, HWND hwnd);
    void translateKey(const SDL_Event& event, HWND hwnd);
    void translateButton(const SDL_Event& event, HWND hwnd);
    void translateText(const SDL_Event& event, HWND hwnd);
    WPARAM mouseKeyFlags() const;
    bool sdlMayHaveEvents() const;

    // How often SDL is asked for events of sources other than the X connection while the
    // waits between passes end by their time (controllers are polled every 10 ms anyway).
    static constexpr std::uint64_t SDL_POLL_INTERVAL_US = 10000;

    std::deque<Entry> m_queue;
    bool m_quietWait = false;         // the last wait ended by its time, nothing on the X connection
    std::uint64_t m_lastSdlPump = 0;  // when SDL was last asked for events (tickCountUs)
    Entry m_lastTaken{};                // the message `get`/`peek` removed last, for `translate`
    bool m_quitPending = false;
    int m_quitCode = 0;
    MessageSource m_source;
    std::vector<std::pair<int, EventObserver>> m_observers;
    int m_nextObserver = 1;
    WPARAM m_buttons = 0;               // MK_ button flags now held
    unsigned m_keyModifiers = 0;        // SDL modifier flags now held
    int m_mouseX = 0;
    int m_mouseY = 0;
    bool m_displayKnown = false;        // whether a display state was seen yet
    std::uint64_t m_lastDisplayLook = 0; // tick count of the last look at the display
    DisplayMode m_lastDisplayMode;
    RECT m_lastWorkArea{};
};

// [SECTION] The Windows-style calls

// Pumps and reports the first waiting message; PM_REMOVE takes it out of the queue.
bool peekMessage(MSG& out, UINT removeFlag = PM_NOREMOVE);

// Takes the first message, waiting for one: 0 for WM_QUIT, 1 otherwise, -1 when nothing can come.
int getMessage(MSG& out);

// Waits until a message may be taken or the seconds have passed (MessageQueue::waitForMessage).
void waitForMessage(double seconds);

// Appends a message for a window (or for the thread, with a null window).
bool postMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Asks for WM_QUIT with the exit code in wParam, delivered after every other waiting message.
void postQuitMessage(int exitCode);

// Queues WM_CHAR for the text typed with a key press; true when there was some.
bool translateMessage(const MSG& message);

// Calls the procedure of the message's window; 0 when it has none (WM_QUIT, thread messages).
LRESULT dispatchMessage(const MSG& message);

} // namespace Platform
