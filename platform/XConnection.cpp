/*
 * Resolves a window to its Xlib display first; a null display turns each query into -1 or false.
 * The copy takes no window: it acts on whatever GLX display and drawable are current on the
 * calling thread.
 */
#include "platform/XConnection.h"

#include "platform/WindowLoss.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <epoxy/glx.h>

#include <cstring>

namespace Platform {

namespace {

// The X display of an X11 window, or null.
Display* displayOf(SDL_Window* window)
{
    if (!window || isConnectionLost())
        return nullptr;
    SDL_SysWMinfo info;
    // SDL_GetWindowWMInfo fails unless the version is filled in beforehand.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return nullptr;
    return info.info.x11.display;
}

} // namespace

int xConnectionOf(SDL_Window* window)
{
    Display* display = displayOf(window);
    return display ? ConnectionNumber(display) : -1;
}

bool xEventsRead(SDL_Window* window)
{
    Display* display = displayOf(window);
    // Events already in Xlib's queue no longer make the descriptor readable, so a wait on it alone
    // could sleep past them.
    return display && XEventsQueued(display, QueuedAlready) > 0;
}

bool canCopySubBuffer(SDL_Window* window)
{
    const char* driver = SDL_GetCurrentVideoDriver();
    Display* display = displayOf(window);
    if (!display || !driver || std::strcmp(driver, "x11") != 0)
        return false;
    // SDL may draw through EGL on X11 as well; then no GLX context is current.
    if (!glXGetCurrentContext() || glXGetCurrentDisplay() != display)
        return false;
    return epoxy_has_glx_extension(display, DefaultScreen(display), "GLX_MESA_copy_sub_buffer");
}

void copySubBuffer(int x, int y, int width, int height)
{
    Display* display = glXGetCurrentDisplay();
    // With no context current, display and drawable are both null and nothing is copied.
    const GLXDrawable drawable = glXGetCurrentDrawable();
    if (display && drawable)
        glXCopySubBufferMESA(display, drawable, x, y, width, height);
}

} // namespace Platform
