#include "platform/WindowLoss.h"

// [SECTION] Errors and a lost connection
// [SECTION] Xlib calls that must survive a window or connection taken away

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <poll.h>

namespace Platform {

// [SECTION] Errors and a lost connection

namespace {

// Error numbers of the GLX extension, counted from its first error number.
constexpr int GLX_BAD_DRAWABLE = 2;
constexpr int GLX_BAD_CURRENT_WINDOW = 5;
constexpr int GLX_BAD_CURRENT_DRAWABLE = 11;
constexpr int GLX_BAD_WINDOW = 12;

std::atomic<bool> g_lossPending{false};
std::atomic<bool> g_connectionLost{false};
// How many losses were noted so far: a wait for an event sees whether one came meanwhile.
std::atomic<unsigned> g_lossCount{0};
XErrorHandler g_previousHandler = nullptr;
int g_glxOpcode = -1;
int g_glxFirstError = -1;

// Whether the error says that a window or drawable the program draws into no longer exists.
bool isGoneWindow(const XErrorEvent& event)
{
    if (event.error_code == BadWindow || event.error_code == BadDrawable)
        return true;
    if (g_glxOpcode < 0 || event.request_code != g_glxOpcode)
        return false;
    const int glxError = int(event.error_code) - g_glxFirstError;
    return glxError == GLX_BAD_DRAWABLE || glxError == GLX_BAD_CURRENT_WINDOW ||
           glxError == GLX_BAD_CURRENT_DRAWABLE || glxError == GLX_BAD_WINDOW;
}

// Runs inside Xlib: may not make requests of its own.
int onError(Display* display, XErrorEvent* event)
{
    if (isGoneWindow(*event)) {
        noteWindowLoss();
        return 0;
    }
    return g_previousHandler ? g_previousHandler(display, event) : 0;
}

// Called first when the connection to the X server breaks (the server ended, or a client
// such as xkill closed our connection). Xlib's own handler would end the process here.
int onConnectionError(Display*)
{
    if (!g_connectionLost.exchange(true)) {
        std::fputs("the connection to the X server is lost; the program ends\n", stderr);
        noteWindowLoss();
    }
    return 0;
}

// Called after onConnectionError. Returning lets Xlib go on with the connection marked dead
// instead of ending the process.
void onConnectionLost(Display*, void*)
{
}

} // namespace

void watchWindowLoss(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return;
    Display* display = info.info.x11.display;
    if (!display)
        return;
    int firstEvent = 0;
    if (!XQueryExtension(display, "GLX", &g_glxOpcode, &firstEvent, &g_glxFirstError))
        g_glxOpcode = -1;
    XErrorHandler previous = XSetErrorHandler(onError);
    if (previous != onError)
        g_previousHandler = previous;
    XSetIOErrorHandler(onConnectionError);
    XSetIOErrorExitHandler(display, onConnectionLost, nullptr);
}

bool isConnectionLost()
{
    return g_connectionLost;
}

bool isWindowGone(SDL_Window* window)
{
    if (isConnectionLost() || isWindowLossPending())
        return true;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display)
        return false;
    XWindowAttributes attributes;
    if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes))
        return false;
    // The server answered with an error (or not at all): the window no longer exists.
    noteWindowLoss();
    return true;
}

bool isWindowLossPending()
{
    return g_lossPending;
}

bool takeWindowLoss()
{
    return g_lossPending.exchange(false);
}

void noteWindowLoss()
{
    g_lossPending = true;
    ++g_lossCount;
}

} // namespace Platform

// [SECTION] Xlib calls that must survive a window or connection taken away
//
// SDL and Mesa call Xlib in places where a window destroyed from outside, or a connection to
// the server that broke, is not expected. The definitions below come first in the process's
// symbol lookup (this library is loaded before Xlib), so those calls reach them; each does
// what Xlib's own does while the window and the connection are there.

namespace {

// Xlib's own definition of a function this file stands in for.
template <typename Function>
Function xlibFunction(const char* name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

// How long one look for an awaited event sleeps on the connection at most before it looks
// again whether the window or the connection went meanwhile.
constexpr int EVENT_LOOK_MS = 100;

} // namespace

// Mesa's software renderer asks for the window's size with XGetGeometry before every frame
// and takes the answer without looking at the result. When the request fails (the window was
// destroyed, the connection is lost) it gets whatever its stack held and may clear a frame
// buffer of gigabytes. Every answer starts at zero (nothing to draw).
extern "C" Status XGetGeometry(Display* display, Drawable drawable, Window* root, int* x, int* y,
                               unsigned* width, unsigned* height, unsigned* border, unsigned* depth)
{
    using Function = Status (*)(Display*, Drawable, Window*, int*, int*, unsigned*, unsigned*, unsigned*,
                                unsigned*);
    static const Function xlibGetGeometry = xlibFunction<Function>("XGetGeometry");
    *root = 0;
    *x = *y = 0;
    *width = *height = *border = *depth = 0;
    return xlibGetGeometry ? xlibGetGeometry(display, drawable, root, x, y, width, height, border, depth) : 0;
}

// SDL reads a window's attributes without looking at the result: creating the GL context
// takes the window's visual from them, and hiding or showing a window its map state. For a
// window destroyed from outside the answer was whatever the caller's stack held (a visual
// pointer that crashed the context's creation). The attributes start at zero: no visual,
// not mapped.
extern "C" Status XGetWindowAttributes(Display* display, Window window, XWindowAttributes* attributes)
{
    using Function = Status (*)(Display*, Window, XWindowAttributes*);
    static const Function xlibGetWindowAttributes = xlibFunction<Function>("XGetWindowAttributes");
    std::memset(attributes, 0, sizeof *attributes);
    return xlibGetWindowAttributes ? xlibGetWindowAttributes(display, window, attributes) : 0;
}

// The visual's id, 0 for no visual (the attributes of a window that is gone): then no GL
// context is made for it, instead of a crash.
extern "C" VisualID XVisualIDFromVisual(Visual* visual)
{
    return visual ? visual->visualid : 0;
}

// Waits for the first event the predicate accepts, as Xlib's own does, but gives up (the
// event cleared, 0 returned) once the connection is lost or a window loss is noted during
// the wait. SDL waits so for a window to be mapped or unmapped: Xlib's own would wait forever
// for a window destroyed from outside, and spin on the processor forever once the connection
// broke (it goes on reading a connection that answers at once with nothing).
extern "C" int XIfEvent(Display* display, XEvent* event, Bool (*predicate)(Display*, XEvent*, XPointer),
                        XPointer argument)
{
    const unsigned lossesBefore = Platform::g_lossCount;
    while (!XCheckIfEvent(display, event, predicate, argument)) {
        if (Platform::isConnectionLost() || Platform::g_lossCount != lossesBefore) {
            std::memset(event, 0, sizeof *event);
            return 0;
        }
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        ::poll(&connection, 1, EVENT_LOOK_MS);
    }
    return 0;
}
