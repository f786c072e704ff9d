/*
 * Keeps the window that was asked for apart from the one in effect and brings the second in line
 * with the first. The setters and load write pending values, create copies title and size from
 * them into a new platform window, and applyChanges compares both sets, changes what differs and
 * signals it. Events come back through windowProc, which passes them to the engine link and tracks
 * activation. The window handle ties this together: create sets it, WM_DESTROY clears it, and
 * applyChanges and show return false without it.
 */
#include "engine/devices/AppWindow.h"

#include "engine/core/Logger.h"
#include "engine/core/XMLNode.h"
#include "platform/Cursor.h"
#include "platform/Display.h"
#include "platform/MessageQueue.h"
#include "platform/Window.h"

namespace Lanthorn {

namespace {

int atLeastZero(int value)
{
    return value > 0 ? value : 0;
}

// The outer size of a captioned window with this client size.
void outerSize(int clientWidth, int clientHeight, int& width, int& height)
{
    // With a frame of 8 left, right and bottom and 31 at the top, an 800 x 600 client area has an
    // outer size of 816 x 639.
    const Platform::WindowFrame frame = Platform::display().windowFrame();
    width = clientWidth + frame.left + frame.right;
    height = clientHeight + frame.top + frame.bottom;
}

// The outer top-left corner that centres an outer size on the desktop, 0 at least.
POINT centredOnDesktop(int outerWidth, int outerHeight)
{
    // On a 1920 x 1080 desktop an 816 x 639 window goes to (552, 220). One wider or higher than
    // the desktop would get a negative corner and lose its title bar, so that coordinate becomes
    // 0.
    const RECT desktop = Platform::display().desktopRect();
    return POINT{atLeastZero((desktop.right - desktop.left - outerWidth) / 2),
                 atLeastZero((desktop.bottom - desktop.top - outerHeight) / 2)};
}

} // namespace

// [SECTION] Construction and settings

AppWindow::AppWindow() = default;

AppWindow::~AppWindow()
{
    if (m_hwnd)
        Platform::destroyWindow(m_hwnd);
}

void AppWindow::setEngineLink(const EngineLink& link)
{
    m_link = link;
}

void AppWindow::setInstance(const HINSTANCE& instance)
{
    m_instance = instance;
}

void AppWindow::setTitle(const std::wstring& title, bool apply)
{
    m_pendingTitle = title;
    if (apply)
        applyChanges();
}

void AppWindow::setSize(const int& width, const int& height, bool apply)
{
    m_pendingWidth = width;
    m_pendingHeight = height;
    if (apply)
        applyChanges();
}

void AppWindow::setFullscreen(const bool& fullscreen, bool apply)
{
    m_pendingFullscreen = fullscreen;
    if (apply)
        applyChanges();
}

// [SECTION] Creating and applying

bool AppWindow::create()
{
    if (m_hwnd && Platform::isWindow(m_hwnd))
        return true;
    // The pending title and size come into effect with the window, so the next applyChanges finds
    // no difference in them. A pending full-screen state still waits for that call.
    m_width = m_pendingWidth;
    m_height = m_pendingHeight;
    m_title = m_pendingTitle;

    int width = 0, height = 0;
    outerSize(m_width, m_height, width, height);
    const POINT corner = centredOnDesktop(width, height);
    std::string error;
    // The callback holds `this`, so the object must outlive the native window; the destructor sees
    // to that.
    Platform::Window* window = Platform::Window::create(
        m_title, corner.x, corner.y, m_width, m_height,
        [this](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) { return windowProc(hwnd, message, wParam, lParam); },
        &error);
    if (!window) {
        logMessage(LOG_KIND_ERROR, 1000, L"The window could not be created: " + std::wstring(error.begin(), error.end()));
        return false;
    }
    m_hwnd = window->handle();
    if (m_style & WS_VISIBLE)
        window->show();
    onCreated.emit(m_hwnd);
    return true;
}

bool AppWindow::applyChanges()
{
    Platform::Window* window = Platform::Window::fromHandle(m_hwnd);
    if (!window)
        return false;
    bool changed = false;

    if (m_pendingTitle != m_title) {
        m_title = m_pendingTitle;
        window->setTitle(m_title);
        onTitleChanged.emit(m_hwnd, m_title);
        changed = true;
    }

    // Leaving full screen counts as a size change even when the numbers are equal, because the
    // window has to get its place and client size back.
    const bool leavingFullscreen = m_fullscreen && !m_pendingFullscreen;
    if (m_pendingWidth != m_width || m_pendingHeight != m_height || leavingFullscreen) {
        m_width = m_pendingWidth;
        m_height = m_pendingHeight;
        if (!m_pendingFullscreen)
            placeWindowed(leavingFullscreen);
        onSizeChanged.emit(m_hwnd, m_width, m_height);
        changed = true;
    }

    // Size listeners have run by now, so isFullscreen still gave them the old state.
    if (m_fullscreen != m_pendingFullscreen) {
        m_fullscreen = m_pendingFullscreen;
        onFullscreenChanged.emit(m_hwnd, m_fullscreen);
        changed = true;
    }

    // Runs on every call while full screen is in effect, even if nothing changed, so a switch that
    // failed is tried again. The return value speaks of changed settings alone.
    if (m_fullscreen) {
        const Platform::DisplayMode wanted{unsigned(atLeastZero(m_width)), unsigned(atLeastZero(m_height)),
                                           m_fullscreenRefreshRate, 0};
        const Platform::DisplayMode inUse = window->fullscreenMode();
        const bool sameMode = window->isFullscreen() && inUse.width == wanted.width && inUse.height == wanted.height;
        if (!sameMode && !window->setFullscreen(true, wanted))
            logMessage(LOG_KIND_WARNING, 500, L"The window could not switch to full screen.");
        window->show();
    }

    if (!(m_link.useHardwareCursor && m_link.useHardwareCursor()))
        Platform::showCursor(false);
    return changed;
}

void AppWindow::placeWindowed(bool comingFromFullscreen)
{
    Platform::Window* window = Platform::Window::fromHandle(m_hwnd);
    int width = 0, height = 0;
    outerSize(m_width, m_height, width, height);
    POINT corner{};
    // After full screen the old rectangle says nothing about a place, so the window goes to the
    // middle of the desktop. Otherwise it keeps its own centre: centred on x = 960 and 816 wide,
    // it starts at 552.
    if (comingFromFullscreen) {
        window->setFullscreen(false, Platform::DisplayMode{});
        corner = centredOnDesktop(width, height);
    } else {
        const RECT now = window->windowRect();
        corner.x = atLeastZero((now.left + now.right) / 2 - width / 2);
        corner.y = atLeastZero((now.top + now.bottom) / 2 - height / 2);
    }
    window->setClientSize(m_width, m_height);
    window->setPosition(corner.x, corner.y);
    window->show();
}

bool AppWindow::show()
{
    Platform::Window* window = Platform::Window::fromHandle(m_hwnd);
    if (!window)
        return false;
    window->show();
    return true;
}

// [SECTION] Sizes and settings

int AppWindow::getScreenWidth() const
{
    return m_fullscreen ? int(screenMode().width) : m_width;
}

int AppWindow::getScreenHeight() const
{
    return m_fullscreen ? int(screenMode().height) : m_height;
}

Platform::DisplayMode AppWindow::screenMode() const
{
    Platform::Window* window = Platform::Window::fromHandle(m_hwnd);
    if (window && window->isFullscreen() && window->fullscreenMode().width > 0)
        return window->fullscreenMode();
    return Platform::display().currentMode();
}

void AppWindow::load(XMLNode& node)
{
    if (XMLAttribute* width = node.getAttribute(L"SIZE_X"))
        m_pendingWidth = width->getInt();
    if (XMLAttribute* height = node.getAttribute(L"SIZE_Y"))
        m_pendingHeight = height->getInt();
}

void AppWindow::save(XMLNode& node)
{
    node.addAttribute(new XMLAttribute(L"SIZE_X", m_pendingWidth));
    node.addAttribute(new XMLAttribute(L"SIZE_Y", m_pendingHeight));
}

// [SECTION] Window procedure

void AppWindow::emitActivated(bool active)
{
    if (m_link.activated) {
        const bool value = active;
        m_link.activated->emit(value);
    }
}

LRESULT AppWindow::windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The signal passes references to these parameters, so a listener can change the message
    // before the switch below sees it.
    if (m_link.windowMessage && m_link.isLoopRunning && m_link.isLoopRunning())
        m_link.windowMessage->emit(hwnd, message, wParam, lParam);

    switch (message) {
    case WM_CREATE:
        return 0;
    case WM_DESTROY:
        if (hwnd == m_hwnd)
            m_hwnd = nullptr; // the native window is going; never touch its handle again
        Platform::postQuitMessage(0);
        return 0;
    case WM_ACTIVATE: {
        const bool active = LOWORD(wParam) != WA_INACTIVE;
        emitActivated(active);
        m_lastActive = active;
        return 0;
    }
    case WM_PAINT:
        return 0; // nothing to validate: the device redraws every frame
    case WM_NCMOUSEMOVE:
        // The press on the frame reported the engine inactive. If no release message follows, the
        // next mouse move over the frame reports it active again, provided the window still is.
        if (m_nonClientClickPending) {
            if (m_lastActive)
                emitActivated(true);
            m_nonClientClickPending = false;
        }
        break;
    case WM_NCLBUTTONDOWN:
        emitActivated(false);
        m_nonClientClickPending = true;
        break;
    case WM_NCLBUTTONUP:
        emitActivated(m_lastActive);
        break;
    default:
        break;
    }
    return Platform::defWindowProc(hwnd, message, wParam, lParam);
}

} // namespace Lanthorn
