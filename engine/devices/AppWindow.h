#pragma once
// The program's single top-level window.
//
// `Lanthorn::AppWindow` is a member of the engine object. It keeps a pending title, size and
// full-screen state beside the ones in effect and applies the pending ones together, placing
// the window centred on the desktop or over the whole screen. The device interface
// (engine/devices/D3DInterface.h) creates it and sets its size and full-screen state for each
// display mode; the game sets the title. Its window procedure hands every message to the
// engine's window-message signal while the main loop runs and turns activation changes into
// the engine's activation signal; the engine connects itself through `setEngineLink`.
//
// The native window is a platform window (platform/Window.h) over SDL. SDL sizes the client
// area directly and places full-screen windows itself, so full screen means the client area
// covers the screen in the display mode of the window's size.

#include "engine/core/Signals.h"
#include "platform/Display.h"
#include "platform/WinMessages.h"

#include <functional>
#include <string>

namespace Lanthorn {

class XMLNode;

class AppWindow {
public:
    // What the engine lends the window procedure: its window-message and activation signals,
    // whether its main loop runs, and whether the input devices draw the system pointer
    // ("USE_HW_CURSOR"). Every part may stay empty.
    struct EngineLink {
        signal4<HWND&, UINT&, WPARAM&, LPARAM&>* windowMessage = nullptr;
        signal1<const bool&>* activated = nullptr;
        std::function<bool()> isLoopRunning;
        std::function<bool()> useHardwareCursor;
    };

    // Emitted once the native window exists.
    signal1<HWND> onCreated;
    // Emitted when the title in effect changed.
    signal2<HWND, const std::wstring&> onTitleChanged;
    // Emitted when the client size in effect changed (width, height).
    signal3<HWND, const int&, const int&> onSizeChanged;
    // Emitted when full screen in effect changed.
    signal2<HWND, const bool&> onFullscreenChanged;

    // No window yet; pending and effective size 100 x 100, windowed, no title.
    AppWindow();
    // Destroys the native window.
    ~AppWindow();
    AppWindow(const AppWindow&) = delete;
    AppWindow& operator=(const AppWindow&) = delete;

    // Connects the window procedure to the engine (see `EngineLink`).
    void setEngineLink(const EngineLink& link);

    // Stores the module instance (kept for the host's call; the icon comes from no module here).
    void setInstance(const HINSTANCE& instance);

    // Set the pending title, client size or full-screen state; with `apply`, apply at once.
    void setTitle(const std::wstring& title, bool apply);
    void setSize(const int& width, const int& height, bool apply);
    void setFullscreen(const bool& fullscreen, bool apply);
    // The refresh rate asked for when full screen is applied (0: the system's choice).
    void setFullscreenRefreshRate(unsigned refreshRate) { m_fullscreenRefreshRate = refreshRate; }

    // Creates the native window centred on the desktop, with the pending title and size,
    // and emits `onCreated`. True at once when the window exists; false when it cannot be made.
    bool create();
    // Applies the pending title, size and full-screen state. True when one of them changed;
    // false also when there is no window.
    bool applyChanges();
    // Shows the window; false without one.
    bool show();

    // The native window's handle (null before `create` and after the window was destroyed).
    HWND getHWND() const { return m_hwnd; }
    // A copy of the title in effect.
    std::wstring getTitle() const { return m_title; }
    // In full screen the screen's size, else the client size in effect.
    int getScreenWidth() const;
    int getScreenHeight() const;
    // Whether full screen is in effect.
    bool isFullscreen() const { return m_fullscreen; }
    // The pending client size.
    int getPendingWidth() const { return m_pendingWidth; }
    int getPendingHeight() const { return m_pendingHeight; }

    // Reads "SIZE_X" and "SIZE_Y" of the node (each only when present) into the pending size.
    void load(XMLNode& node);
    // Adds "SIZE_X" and "SIZE_Y" with the pending size to the node.
    void save(XMLNode& node);

    // The window procedure: tells the engine, then handles destruction, activation and the
    // non-client clicks; everything else gets the default handling.
    LRESULT windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

private:
    void placeWindowed(bool comingFromFullscreen);
    // The screen's mode while in full screen: the mode switched to, else the display's.
    Platform::DisplayMode screenMode() const;
    void emitActivated(bool active);

    int m_width = 100;
    int m_height = 100;
    std::wstring m_title;
    bool m_fullscreen = false;
    HWND m_hwnd = nullptr;
    HINSTANCE m_instance = nullptr;
    HICON m_icon = nullptr;
    DWORD m_style = WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    int m_pendingWidth = 100;
    int m_pendingHeight = 100;
    std::wstring m_pendingTitle;
    bool m_pendingFullscreen = false;
    unsigned m_fullscreenRefreshRate = 0;

    // State of the window procedure: the last activation and a pending non-client click.
    bool m_lastActive = true;
    bool m_nonClientClickPending = false;
    EngineLink m_link;
};

} // namespace Lanthorn
