#pragma once
// A native top-level window with an OpenGL surface, reached through a window handle.
//
// The application window (engine/devices/AppWindow.h) creates one of these and gives it a
// window procedure; the message queue (platform/MessageQueue.h) turns the window's SDL events
// into window messages and `dispatchMessage` hands them to that procedure. The device's GL
// context (platform/GLContext.h) draws into it. Positions and rectangles are those of the
// outer window (decoration included) in screen coordinates, as window placement works on
// Windows; sizes set and read are those of the client area.
//
// Handles are small numbers that are never reused, so a handle kept after the window went
// away simply finds no window.

#include "platform/Display.h"
#include "platform/WinMessages.h"

#include <cstdint>
#include <functional>
#include <string>

struct SDL_Window;

namespace Platform {

// The window procedure: handles one message for one window and returns its result.
using WindowProcedure = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;

// One native window; see the file comment. Created by `create`, destroyed by `destroyWindow`.
class Window {
public:
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Creates a hidden window with the client size, its outer top-left corner at (x, y), and
    // the procedure that receives its messages (WM_CREATE first). Starts the video subsystem
    // when needed. Null on failure, with the reason in `error`.
    static Window* create(const std::wstring& title, int x, int y, int clientWidth, int clientHeight,
                          WindowProcedure procedure, std::string* error = nullptr);

    // The live window of a handle, null for none.
    static Window* fromHandle(HWND handle);
    // The live window of an SDL window id, null for none.
    static Window* fromSdlWindowId(std::uint32_t id);
    // The oldest live window, null when none is open.
    static Window* first();

    HWND handle() const { return m_handle; }
    SDL_Window* sdlWindow() const { return m_window; }

    // Calls the window procedure with a message and returns its result.
    LRESULT send(UINT message, WPARAM wParam, LPARAM lParam);

    // Sets and reads the caption.
    void setTitle(const std::wstring& title);
    std::wstring title() const { return m_title; }

    // Sets the client area's size (ignored while in full screen; applied when leaving it).
    void setClientSize(int width, int height);
    // The client area's size.
    void clientSize(int& width, int& height) const;
    // The size of the GL drawable in pixels (differs from the client size on scaled screens).
    void drawableSize(int& width, int& height) const;

    // Moves the outer window's top-left corner to (x, y).
    void setPosition(int x, int y);
    // The outer window's rectangle in screen coordinates.
    RECT windowRect() const;
    // The decoration around the client area.
    WindowFrame frame() const { return m_frame; }

    // Switches to full screen in the display mode nearest to `mode` (its size becomes the
    // client size), or back to a window. False when the system refused.
    bool setFullscreen(bool fullscreen, const DisplayMode& mode);
    bool isFullscreen() const { return m_fullscreen; }
    // The screen size while in full screen: the mode switched to.
    DisplayMode fullscreenMode() const { return m_fullscreenMode; }

    // Shows or hides the window.
    void show();
    void hide();
    // Brings the window to the front and asks for the keyboard focus (a window manager may
    // refuse; that is no error).
    void raise();
    bool isVisible() const;

    // Whether the window is minimised, as its events last said.
    bool isMinimized() const { return m_minimized; }
    // Records the minimised state (the message queue calls it on minimise and restore).
    void setMinimizedState(bool minimized) { m_minimized = minimized; }

    // Whether the window has the keyboard focus, as its events last said.
    bool hasFocus() const { return m_focused; }
    void setFocusState(bool focused) { m_focused = focused; }

private:
    friend bool destroyWindow(HWND handle);

    Window() = default;
    ~Window();
    void measureFrame();
    void resize(int width, int height);
    void replaceFixedSurface(int width, int height);

    HWND m_handle = nullptr;
    SDL_Window* m_window = nullptr;
    std::uint32_t m_sdlId = 0;
    WindowProcedure m_procedure;
    std::wstring m_title;
    WindowFrame m_frame;
    bool m_fullscreen = false;
    DisplayMode m_fullscreenMode;
    int m_windowedWidth = 0;
    int m_windowedHeight = 0;
    int m_surfaceWidth = 0;   // size of the GL surface where the driver cannot resize it
    int m_surfaceHeight = 0;
    bool m_minimized = false;
    bool m_focused = false;
};

// Calls the procedure of the window with a message; 0 when the handle has no window.
LRESULT sendMessage(HWND handle, UINT message, WPARAM wParam, LPARAM lParam);

// The default handling of a message: WM_CLOSE destroys the window, WM_SYSCOMMAND with
// SC_CLOSE sends WM_CLOSE; everything else is ignored. Returns 0.
LRESULT defWindowProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam);

// Sends WM_DESTROY to the window's procedure, then closes the native window. False when the
// handle has no window.
bool destroyWindow(HWND handle);

// True while the handle belongs to a live window.
bool isWindow(HWND handle);

} // namespace Platform
