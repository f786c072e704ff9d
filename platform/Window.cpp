/*
 * Keeps native SDL windows in a registry keyed by handle number and routes window messages to
 * their procedures. Creation registers the window before sending WM_CREATE; destruction takes it
 * out of the registry before sending WM_DESTROY, and deletes the object last. Outside code holds a
 * handle, and each lookup goes through the registry, so the SDL window behind a handle can be
 * swapped without callers noticing. Outer positions are converted to and from SDL's client
 * positions with the stored frame widths. The windowed size is kept apart from the full-screen
 * mode so that leaving full screen can restore it.
 */
#include "platform/Window.h"

#include "platform/GLContext.h"
#include "platform/Utf8.h"
#include "platform/Video.h"
#include "platform/WindowLoss.h"

#include <SDL.h>

#include <map>

namespace Platform {

namespace {

// Live windows by handle number; the oldest first.
std::map<std::uintptr_t, Window*>& registry()
{
    // Never destroyed: windows owned by singletons go away at process exit.
    static auto* windows = new std::map<std::uintptr_t, Window*>();
    return *windows;
}

// Counts up only, and `create` increments it before use, so the first handle is 1 and a null HWND
// matches no window. Rising numbers also make the map's order the creation order, which `first`
// relies on.
std::uintptr_t& lastHandleNumber()
{
    static std::uintptr_t number = 0;
    return number;
}

std::uintptr_t handleNumber(HWND handle)
{
    return reinterpret_cast<std::uintptr_t>(handle);
}

// The GL settings must be applied first because SDL reads its GL attributes while creating the
// window. A width or height of zero or less becomes 1.
SDL_Window* createSdlWindow(const std::string& title, int x, int y, int width, int height, bool withSamples)
{
    GLContext::applySettingsForNewWindow(withSamples);
    return SDL_CreateWindow(title.c_str(), x, y, width > 0 ? width : 1, height > 0 ? height : 1,
                            SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
}

} // namespace

// [SECTION] Creation and lookup

Window* Window::create(const std::wstring& title, int x, int y, int clientWidth, int clientHeight,
                       WindowProcedure procedure, std::string* error)
{
    if (!isVideoReady() && !initVideo(error))
        return nullptr;

    // SDL places the client area, while x and y name the outer corner. With a frame 4 wide on the
    // left and 30 high on top, an outer corner at (100, 100) puts the client area at (104, 130).
    const WindowFrame frame = display().windowFrame();
    const std::string utf8Title = wideToUtf8(title);
    const int clientX = x + frame.left;
    const int clientY = y + frame.top;
    SDL_Window* sdlWindow = createSdlWindow(utf8Title, clientX, clientY, clientWidth, clientHeight, true);
    // Creation can fail because the driver has no multisampled format, so one retry follows
    // without samples, and only if samples had been requested.
    if (!sdlWindow && GLContext::requestedSettings().samples > 0) {
        GLContext::dropSamples();
        sdlWindow = createSdlWindow(utf8Title, clientX, clientY, clientWidth, clientHeight, false);
    }
    if (!sdlWindow) {
        if (error)
            *error = SDL_GetError();
        return nullptr;
    }

    Window* window = new Window();
    window->m_window = sdlWindow;
    window->m_sdlId = SDL_GetWindowID(sdlWindow);
    window->m_procedure = std::move(procedure);
    window->m_title = title;
    window->m_frame = frame;
    window->m_windowedWidth = clientWidth;
    window->m_windowedHeight = clientHeight;
    // Read back from SDL, not copied from the arguments, since `resize` compares against the size
    // the surface was really given.
    SDL_GetWindowSize(sdlWindow, &window->m_surfaceWidth, &window->m_surfaceHeight);
    const std::uintptr_t number = ++lastHandleNumber();
    window->m_handle = reinterpret_cast<HWND>(number);
    // Registered before WM_CREATE goes out, so the procedure can already look the window up by its
    // handle.
    registry()[number] = window;
    watchWindowLoss(sdlWindow);
    window->send(WM_CREATE, 0, 0);
    return window;
}

Window* Window::fromHandle(HWND handle)
{
    auto found = registry().find(handleNumber(handle));
    return found == registry().end() ? nullptr : found->second;
}

Window* Window::fromSdlWindowId(std::uint32_t id)
{
    // Searches by value because the SDL id is not the key and changes when `replaceFixedSurface`
    // swaps the native window.
    for (auto& entry : registry())
        if (entry.second->m_sdlId == id)
            return entry.second;
    return nullptr;
}

Window* Window::first()
{
    return registry().empty() ? nullptr : registry().begin()->second;
}

Window::~Window()
{
    if (m_window && !isConnectionLost())
        SDL_DestroyWindow(m_window);
}

LRESULT Window::send(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A copy: the procedure may destroy this window while it runs.
    WindowProcedure procedure = m_procedure;
    if (procedure)
        return procedure(m_handle, message, wParam, lParam);
    return defWindowProc(m_handle, message, wParam, lParam);
}

// [SECTION] Caption, size and position

void Window::setTitle(const std::wstring& title)
{
    m_title = title;
    SDL_SetWindowTitle(m_window, wideToUtf8(title).c_str());
}

void Window::setClientSize(int width, int height)
{
    // Stored even in full screen, where the native window stays untouched; `setFullscreen` applies
    // these values on the way back.
    m_windowedWidth = width;
    m_windowedHeight = height;
    if (!m_fullscreen)
        resize(width, height);
}

void Window::resize(int width, int height)
{
    width = width > 0 ? width : 1;
    height = height > 0 ? height : 1;
    SDL_SetWindowSize(m_window, width, height);
    if (videoDriverName() == "offscreen" && (width != m_surfaceWidth || height != m_surfaceHeight))
        replaceFixedSurface(width, height);
}

void Window::replaceFixedSurface(int width, int height)
{
    // The offscreen driver's GL surface keeps the size the window was created with, so a new
    // window of the new size takes the old one's place (same handle, same GL context).
    int x = 0, y = 0;
    SDL_GetWindowPosition(m_window, &x, &y);
    const bool visible = isVisible();
    GLContext::applySettingsForNewWindow(true);
    SDL_Window* replacement = SDL_CreateWindow(wideToUtf8(m_title).c_str(), x, y, width, height,
                                               SDL_WINDOW_OPENGL | (visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN));
    if (!replacement)
        return; // keep drawing into the old surface
    // Only the native window and its SDL id change. The handle and registry entry stay valid, but
    // an SDL pointer or id kept elsewhere does not.
    SDL_Window* old = m_window;
    m_window = replacement;
    m_sdlId = SDL_GetWindowID(replacement);
    m_surfaceWidth = width;
    m_surfaceHeight = height;
    // The context moves over before the old window is destroyed, so it is not left bound to a dead
    // one. If another window is current, its binding is left alone.
    if (SDL_GL_GetCurrentWindow() == old && SDL_GL_GetCurrentContext())
        SDL_GL_MakeCurrent(replacement, SDL_GL_GetCurrentContext());
    SDL_DestroyWindow(old);
}

void Window::clientSize(int& width, int& height) const
{
    SDL_GetWindowSize(m_window, &width, &height);
}

void Window::drawableSize(int& width, int& height) const
{
    SDL_GL_GetDrawableSize(m_window, &width, &height);
}

void Window::setPosition(int x, int y)
{
    SDL_SetWindowPosition(m_window, x + m_frame.left, y + m_frame.top);
}

RECT Window::windowRect() const
{
    int x = 0, y = 0, width = 0, height = 0;
    SDL_GetWindowPosition(m_window, &x, &y);
    SDL_GetWindowSize(m_window, &width, &height);
    // The reverse of the placement in `create`: a client area of 800 x 600 at (104, 130) with
    // frame 4, 30, 4, 4 gives the edges 100, 100, 908, 734.
    return RECT{x - m_frame.left, y - m_frame.top, x + width + m_frame.right, y + height + m_frame.bottom};
}

// [SECTION] Full screen

bool Window::setFullscreen(bool fullscreen, const DisplayMode& mode)
{
    if (!fullscreen) {
        if (SDL_SetWindowFullscreen(m_window, 0) != 0)
            return false;
        m_fullscreen = false;
        resize(m_windowedWidth, m_windowedHeight);
        return true;
    }

    // Zero for the format, or for an unset refresh rate, lets SDL fall back to the desktop's
    // value.
    SDL_DisplayMode wanted{0, int(mode.width), int(mode.height), int(mode.refreshRate), nullptr};
    SDL_DisplayMode closest{};
    DisplayMode inUse = mode;
    const int displayIndex = SDL_GetWindowDisplayIndex(m_window) >= 0 ? SDL_GetWindowDisplayIndex(m_window) : 0;
    const bool modeFound =
        mode.width > 0 && mode.height > 0 && SDL_GetClosestDisplayMode(displayIndex, &wanted, &closest) != nullptr;
    if (modeFound) {
        inUse.width = unsigned(closest.w);
        inUse.height = unsigned(closest.h);
        inUse.refreshRate = unsigned(closest.refresh_rate);
    }
    // Without a matching mode the requested size is still used, and the window's display mode is
    // left as it was.
    if (inUse.width > 0 && inUse.height > 0)
        resize(int(inUse.width), int(inUse.height));
    if (modeFound)
        SDL_SetWindowDisplayMode(m_window, &closest);
    if (SDL_SetWindowFullscreen(m_window, SDL_WINDOW_FULLSCREEN) != 0)
        return false;
    m_fullscreen = true;
    m_fullscreenMode = inUse;
    return true;
}

// [SECTION] Visibility

void Window::show()
{
    SDL_ShowWindow(m_window);
    // Measured after showing, because a window manager usually adds the decoration only once the
    // window is on screen.
    measureFrame();
}

void Window::raise()
{
    SDL_RaiseWindow(m_window);
}

void Window::hide()
{
    SDL_HideWindow(m_window);
}

bool Window::isVisible() const
{
    return (SDL_GetWindowFlags(m_window) & SDL_WINDOW_SHOWN) != 0;
}

void Window::measureFrame()
{
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(m_window, &top, &left, &bottom, &right) != 0)
        return; // no window manager tells us: keep what we had
    // SDL reports top, left, bottom, right, while WindowFrame takes left, top, right, bottom.
    m_frame = WindowFrame{left, top, right, bottom};
    SdlDisplay::rememberWindowFrame(m_frame);
}

// [SECTION] Free functions

LRESULT sendMessage(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    Window* window = Window::fromHandle(handle);
    return window ? window->send(message, wParam, lParam) : 0;
}

LRESULT defWindowProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CLOSE:
        destroyWindow(handle);
        break;
    case WM_SYSCOMMAND:
        // The low four bits are masked off because Windows uses them internally: 0xF063 still
        // counts as SC_CLOSE, 0xF060. Closing goes through WM_CLOSE, so the window's own procedure
        // can handle it and keep the window open.
        if ((wParam & 0xFFF0) == SC_CLOSE)
            sendMessage(handle, WM_CLOSE, 0, 0);
        else if ((wParam & 0xFFF0) == SC_MINIMIZE && Window::fromHandle(handle))
            SDL_MinimizeWindow(Window::fromHandle(handle)->sdlWindow());
        break;
    default:
        break;
    }
    return 0;
}

// While the procedure handles WM_DESTROY, `isWindow` is already false for the handle and
// `sendMessage` to it returns 0, though the native window still exists. Window pointers obtained
// earlier dangle once this returns true.
bool destroyWindow(HWND handle)
{
    auto found = registry().find(handleNumber(handle));
    if (found == registry().end())
        return false;
    Window* window = found->second;
    registry().erase(found); // a second destroy from inside WM_DESTROY finds nothing
    WindowProcedure procedure = window->m_procedure;
    if (procedure)
        procedure(handle, WM_DESTROY, 0, 0);
    delete window;
    return true;
}

bool isWindow(HWND handle)
{
    return Window::fromHandle(handle) != nullptr;
}

} // namespace Platform
