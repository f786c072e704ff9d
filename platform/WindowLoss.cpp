#include "platform/WindowLoss.h"

// [SECTION] Errors and a lost connection
// [SECTION] Window sizes asked of a server that refuses

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <atomic>
#include <cstdio>
#include <dlfcn.h>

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
}

} // namespace Platform

// [SECTION] Window sizes asked of a server that refuses
//
// Mesa's software renderer asks for the window's size with XGetGeometry before every frame
// and takes the answer without looking at the result. When the request fails (the window was
// destroyed, the connection is lost) it gets whatever its stack held and may clear a frame
// buffer of gigabytes. This definition comes first in the process's symbol lookup, so the
// renderer's calls reach it: it starts every answer at zero (nothing to draw) and asks
// Xlib's own function.
extern "C" Status XGetGeometry(Display* display, Drawable drawable, Window* root, int* x, int* y,
                               unsigned* width, unsigned* height, unsigned* border, unsigned* depth)
{
    using Function = Status (*)(Display*, Drawable, Window*, int*, int*, unsigned*, unsigned*, unsigned*,
                                unsigned*);
    static const Function xlibGetGeometry = reinterpret_cast<Function>(::dlsym(RTLD_NEXT, "XGetGeometry"));
    *root = 0;
    *x = *y = 0;
    *width = *height = *border = *depth = 0;
    return xlibGetGeometry ? xlibGetGeometry(display, drawable, root, x, y, width, height, border, depth) : 0;
}
