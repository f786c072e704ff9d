/*
 * Makes and resets the rendering device for one application window, and keeps the settings record,
 * the window and the back buffer at one size. A requested mode goes through chooseMode, which
 * picks from the listed modes, then applyModeToSettings, which writes it into the settings, then
 * resetDeviceChecked, which resets the device, fits the window and emits the signals. The mode
 * list and the size limits feed that choice, so the work area is measured and the modes are listed
 * before the first one. The settings record belongs to the caller and is changed in place through
 * m_settings.
 */
#include "engine/devices/D3DInterface.h"

#include "engine/core/Logger.h"
#include "engine/devices/AppWindow.h"
#include "engine/graphics/EffectManager.h"
#include "engine/graphics/SpritePair.h"
#include "engine/graphics/TextureManager.h"
#include "engine/world/MeshCache.h"
#include "platform/Clock.h"
#include "platform/Display.h"
#include "platform/GLContext.h"
#include "platform/MessageBox.h"
#include "platform/MessageQueue.h"
#include "platform/Video.h"
#include "platform/Window.h"
#include "platform/WindowLoss.h"

#include <algorithm>
#include <cstdint>

namespace Lanthorn {

namespace {

// Log importances: failures always reach the log, fallbacks nearly always.
constexpr int IMPORTANCE_FAILURE = 1000;
constexpr int IMPORTANCE_FALLBACK = 500;

// Largest side of a window opened without an allowed display mode.
constexpr unsigned LARGEST_FALLBACK_SIDE = 8192;

// Whether the window was taken away (closed from outside, or the connection to the window
// system lost): then a device that could not be made is the end of the program, no failure.
bool windowTakenAway()
{
    return Platform::isWindowLossPending() || Platform::isConnectionLost();
}

// Shows a "Fehler!" box (a log line when boxes are off) and logs the failure.
void showFailure(const std::wstring& text)
{
    // Logged before the box is shown, so the text is already in the log while the box waits for an
    // answer.
    logMessage(LOG_KIND_ERROR, IMPORTANCE_FAILURE, text);
    Platform::messageBox(L"Fehler!", text, Platform::MessageBoxIcon::Error);
}

std::wstring sizeText(const D3DDISPLAYMODE& mode)
{
    return std::to_wstring(mode.Width) + L"x" + std::to_wstring(mode.Height);
}

// |a - b| of two 32-bit values subtracted as signed 32-bit numbers.
std::int64_t signedDistance(unsigned a, unsigned b)
{
    // The unsigned subtraction wraps, so 0xFFFFFFFF counts as -1: 60 against 0xFFFFFFFF gives 61.
    // The result is negated in 64 bits because the negative of the smallest 32-bit number does not
    // fit in 32.
    const std::int32_t difference = static_cast<std::int32_t>(a - b);
    return difference < 0 ? -std::int64_t(difference) : std::int64_t(difference);
}

std::int64_t modeDistance(const D3DDISPLAYMODE& mode, const D3DDISPLAYMODE& requested)
{
    // Weighted sum in which a pixel of width or height costs 1, a hertz costs 10 and a step in the
    // format number costs 20. For a request of 1024x768 at 60 Hz, 1024x768 at 75 Hz costs 150 and
    // 1000x768 at 60 Hz costs 24, so the second is nearer.
    return signedDistance(mode.Width, requested.Width) + signedDistance(mode.Height, requested.Height) +
           10 * signedDistance(mode.RefreshRate, requested.RefreshRate) +
           20 * signedDistance(unsigned(mode.Format), unsigned(requested.Format));
}

bool containsSize(const std::vector<ResolutionEntry>& list, unsigned width, unsigned height)
{
    // Both sides must match exactly. An empty list contains no size, so an include list that is
    // switched on but empty lets in nothing except the screen's own size.
    for (const ResolutionEntry& entry : list)
        if (entry.width == width && entry.height == height)
            return true;
    return false;
}

HWND windowHandle(const D3DInitParams* settings)
{
    // Null without settings or without a window, so callers can store the result in hDeviceWindow
    // without checking first.
    return settings && settings->window ? settings->window->getHWND() : nullptr;
}

} // namespace

// [SECTION] Construction

D3DInterface* D3DInterface::getInstance()
{
    // A function-local static: built on the first call and destroyed when the program exits.
    static D3DInterface instance;
    return &instance;
}

// Members are built in declaration order, so the sprite pair and the mesh cache receive an
// interface whose device and settings are still null. The sprite pair gets its init() call only at
// the end of init, once a device exists.
D3DInterface::D3DInterface()
    : m_textureManager(std::make_unique<TextureManager>())
    , m_effectManager(EffectManager::getInstance())
    , m_spritePair(std::make_unique<SpritePair>(this))
    , m_meshCache(std::make_unique<MeshCache>(this))
{
    registerCommands();
}

// The effect manager is held by plain pointer and is not deleted here; the other three helpers and
// the device are owned.
D3DInterface::~D3DInterface()
{
    // Everything that holds GL objects goes while the device's context still exists.
    m_spritePair.reset();
    m_meshCache.reset();
    m_textureManager.reset();
    m_device.reset();
}

// [SECTION] Device

bool D3DInterface::init(D3DInitParams* settings)
{
    // Works in a fixed order: limits and mode list, window, final mode, device, window state, then
    // showing the window. Each step reads what the earlier ones left in the settings.
    m_settings = settings;
    if (!m_settings) {
        showFailure(L"CreateDevice() schlug fehl");
        return false;
    }
    // Both calls come before createWindow, because chooseMode reads the list and the limits there
    // for the window's first size.
    measureWorkArea();
    enumerateDisplayModes();
    if (m_settings->autoDegrade)
        limitToWorkAreaIfDegrading(m_settings->presentParams.Windowed != FALSE);
    createWindow(); // a failure has shown its box; creating the device below fails then too

    m_requestedMode = m_settings->displayMode;
    bool noModeAllowed = false;
    // createWindow made the same choice for the window but did not store it; here the choice is
    // made again and written into the settings.
    const D3DDISPLAYMODE mode = chooseMode(m_settings->displayMode, noModeAllowed);
    // Set before applyModeToSettings, which reads Windowed to decide the refresh rate.
    if (noModeAllowed)
        m_settings->presentParams.Windowed = TRUE;
    applyModeToSettings(mode);

    if (!Platform::isVideoReady()) {
        showFailure(L"Direct3DCreate9() schlug fehl");
        return false;
    }
    D3DPRESENT_PARAMETERS& params = m_settings->presentParams;
    // Multisampling is dropped when the requested GL settings hold no samples, so the device is
    // not asked for something the context lacks. Types below two samples pass unchanged.
    if (params.MultiSampleType >= D3DMULTISAMPLE_2_SAMPLES && Platform::GLContext::requestedSettings().samples == 0)
        params.MultiSampleType = D3DMULTISAMPLE_NONE;
    params.MultiSampleQuality = 0; // one quality level per sample count here

    // The second try is for full-screen starts only, and is skipped when the window is gone, since
    // a device could not be made for it anyway.
    if (!createDevice() && !params.Windowed && !windowTakenAway()) {
        logMessage(LOG_KIND_WARNING, IMPORTANCE_FALLBACK, L"Full-screen start failed; trying once more in a window.");
        params.Windowed = TRUE;
        // Direct3D 9 requires a refresh rate of 0 for windowed parameters.
        params.FullScreen_RefreshRateInHz = 0;
        createDevice();
    }
    if (!m_device) {
        if (windowTakenAway())
            logMessage(LOG_KIND_INFO, IMPORTANCE_FAILURE, L"The window was closed before the device was made.");
        else
            showFailure(L"CreateDevice() schlug fehl");
        return false;
    }
    // The device exists by now, but the window may still have refused full screen. The parameters
    // are then switched to windowed, the window is fitted again and the device is reset to match.
    if (!applyWindowForParameters() && !params.Windowed) {
        logMessage(LOG_KIND_WARNING, IMPORTANCE_FALLBACK, L"Full screen was refused; starting in a window.");
        params.Windowed = TRUE;
        params.FullScreen_RefreshRateInHz = 0;
        applyWindowForParameters();
        m_device->reset(params);
    }
    if (!m_settings->window || !m_settings->window->show()) {
        showFailure(L"showWindow() schlug fehl");
        return false;
    }
    // Set before the signal, so a slot that asks isDeviceReady gets true.
    m_deviceReady = true;
    deviceCreated.emit();
    m_spritePair->init();
    return true;
}

bool D3DInterface::createWindow()
{
    // Reached without settings when called before init. The engine's record is taken instead, and
    // the limits and the list are prepared here because chooseMode below needs them.
    if (!m_settings) {
        m_settings = m_engineSettings;
        if (m_settings) {
            measureWorkArea();
            enumerateDisplayModes();
            if (m_settings->autoDegrade && m_settings->presentParams.Windowed)
                limitToWorkAreaIfDegrading(true);
        }
    }
    if (!m_settings || !m_settings->window) {
        showFailure(L"createWindow() schlug fehl");
        return false;
    }
    AppWindow* window = m_settings->window;
    bool noModeAllowed = false;
    const D3DDISPLAYMODE mode = chooseMode(m_settings->displayMode, noModeAllowed);
    // Full screen needs an allowed mode; the fallback size from chooseMode is meant for a window
    // only.
    const bool fullscreen = !m_settings->presentParams.Windowed && !noModeAllowed;
    // Sized before it exists, so that the window is centred for the size it will have.
    window->setSize(int(mode.Width), int(mode.Height), false);
    // Requested before create(), so the surface settings are in place when the window is made.
    Platform::GLContext::requestSettings(D3DDevice::surfaceSettingsFor(m_settings->presentParams));
    if (!window->create()) {
        showFailure(L"createWindow() schlug fehl");
        return false;
    }
    // The rate is handed over before the switch, so that entering full screen can use it;
    // applyWindowForParameters keeps the same order.
    window->setFullscreenRefreshRate(fullscreen ? mode.RefreshRate : 0);
    window->setFullscreen(fullscreen, true);
    return true;
}

// Leaves m_device null on failure, which init tests after its last attempt. A failure because the
// window was taken away is not logged as an error here.
bool D3DInterface::createDevice()
{
    std::string error;
    m_settings->presentParams.hDeviceWindow = windowHandle(m_settings);
    m_device = D3DDevice::create(m_settings->presentParams, &error);
    if (!m_device && !windowTakenAway())
        logMessage(LOG_KIND_ERROR, IMPORTANCE_FAILURE, L"The device could not be created: " + std::wstring(error.begin(), error.end()));
    return m_device != nullptr;
}

// A windowed request succeeds as soon as there is a window. A full-screen request is checked
// against the native window's real state, so a refusal is reported to init and resetDeviceChecked.
bool D3DInterface::applyWindowForParameters()
{
    AppWindow* window = m_settings->window;
    if (!window)
        return false;
    const D3DPRESENT_PARAMETERS& params = m_settings->presentParams;
    window->setSize(int(params.BackBufferWidth), int(params.BackBufferHeight), false);
    window->setFullscreenRefreshRate(params.FullScreen_RefreshRateInHz);
    window->setFullscreen(!params.Windowed, true);
    if (params.Windowed)
        return true;
    Platform::Window* native = Platform::Window::fromHandle(window->getHWND());
    return native && native->isFullscreen();
}

// Three outcomes: a lost device waits, a device that can be reset is reset with the stored
// parameters, and in any other state the pass may draw. The pass that resets still answers false,
// so drawing starts with the next one.
bool D3DInterface::checkDevice()
{
    if (!m_device || !m_settings)
        return false;
    const HRESULT state = m_device->testCooperativeLevel();
    if (state == D3DERR_DEVICELOST)
        return false;
    if (state == D3DERR_DEVICENOTRESET) {
        resetDevice(m_settings->presentParams);
        return false;
    }
    return true;
}

// The returned pointer says nothing about success: it is null only without settings. Code that
// needs the outcome uses resetDeviceChecked.
D3DPRESENT_PARAMETERS* D3DInterface::resetDevice(const D3DPRESENT_PARAMETERS& parameters)
{
    if (!m_settings)
        return nullptr;
    resetDeviceChecked(parameters);
    return &m_settings->presentParams;
}

// Common end of mode changes, window resizes and recovery after a loss. The three signals are
// emitted even when the reset fails, so each deviceLost is followed by a deviceReset.
bool D3DInterface::resetDeviceChecked(const D3DPRESENT_PARAMETERS& parameters)
{
    // Comes before the reset, so that slots can release window-sized resources while the old state
    // still stands.
    deviceLost.emit();
    // Callers often pass the settings' own parameters; copying them onto themselves is skipped.
    if (&parameters != &m_settings->presentParams)
        m_settings->presentParams = parameters;
    D3DPRESENT_PARAMETERS& params = m_settings->presentParams;
    params.hDeviceWindow = windowHandle(m_settings);

    // Without a device the result counts as a failure, though the window is still fitted and the
    // signals still go out. A failed reset is tried once more before it is reported.
    HRESULT result = m_device ? m_device->reset(params) : D3DERR_INVALIDCALL;
    if (FAILED(result) && m_device)
        result = m_device->reset(params);
    const bool windowApplied = applyWindowForParameters();

    // The display may have changed with the new mode: that is no change from outside.
    Platform::MessageQueue::instance().rememberDisplayState();
    deviceReset.emit();
    // Copied into locals because the signal passes references: a slot that changes the settings
    // does not alter the values the next slot sees.
    const unsigned width = params.BackBufferWidth;
    const unsigned height = params.BackBufferHeight;
    resolutionChanged.emit(width, height);
    return SUCCEEDED(result) && windowApplied;
}

int D3DInterface::getWidth() const
{
    // Read from the settings, not from the window; 0 before there are settings.
    return m_settings ? int(m_settings->displayMode.Width) : 0;
}

int D3DInterface::getHeight() const
{
    return m_settings ? int(m_settings->displayMode.Height) : 0;
}

RECT& D3DInterface::getScreenRect(RECT& out) const
{
    // Returns the caller's own rectangle, so the call can be used directly as an argument.
    out = RECT{0, 0, getWidth(), getHeight()};
    return out;
}

// [SECTION] Display modes

void D3DInterface::enumerateDisplayModes()
{
    // Rebuilding the list invalidates pointers that findClosestDisplayMode or getDisplayModes gave
    // out earlier.
    m_displayModes.clear();
    std::vector<D3DFORMAT> search(std::begin(DEFAULT_SEARCH_FORMATS), std::end(DEFAULT_SEARCH_FORMATS));
    std::vector<D3DFORMAT> stopAfter(std::begin(DEFAULT_SKIP_AFTER_FORMATS), std::end(DEFAULT_SKIP_AFTER_FORMATS));
    if (m_settings) {
        search = m_settings->searchFormats;
        stopAfter = m_settings->skipAfterFormats;
    }
    const std::vector<Platform::DisplayMode> available = Platform::display().modes();
    // The outer loop goes by format, so the order of the search list is the order of preference.
    // With formats A and B searched and A on the stop list, one allowed mode in A is enough to
    // leave B out; if A gives none, B is searched.
    for (D3DFORMAT format : search) {
        bool added = false;
        for (const Platform::DisplayMode& mode : available) {
            if (mode.format != unsigned(format) || !isResolutionAllowed(mode.width, mode.height))
                continue;
            m_displayModes.push_back(D3DDISPLAYMODE{mode.width, mode.height, mode.refreshRate, format});
            added = true;
        }
        if (added && std::find(stopAfter.begin(), stopAfter.end(), format) != stopAfter.end())
            break;
    }
    // findClosestDisplayMode relies on this order when it takes the first entry as the smallest
    // size.
    std::stable_sort(m_displayModes.begin(), m_displayModes.end(), compareDisplayModes);
}

bool D3DInterface::isResolutionAllowed(const unsigned& width, const unsigned& height)
{
    const Platform::DisplayMode screen = Platform::display().currentMode();
    // Comes before the lists and flags, so the screen's current size is allowed even when the
    // exclude list names it.
    if (width == screen.width && height == screen.height)
        return true;
    if (!m_settings)
        return false;
    // With neither list in use, sizes below the screen's are refused.
    bool allowed = m_settings->useIncludeList || m_settings->useExcludeList;
    // Applies only when both sides reach the screen's. On a 1920x1080 screen, 1920x1200 depends on
    // useLargerResolutions, while 2560x1024 stays under the rule for lists.
    if (width >= screen.width && height >= screen.height)
        allowed = m_settings->useLargerResolutions;
    if (!allowed)
        return false;
    if (m_settings->useIncludeList)
        allowed = containsSize(m_settings->includeList, width, height);
    // The exclude list has the last word: a size on both lists is refused.
    if (allowed && m_settings->useExcludeList && containsSize(m_settings->excludeList, width, height))
        allowed = false;
    return allowed;
}

D3DDISPLAYMODE* D3DInterface::findClosestDisplayMode(const D3DDISPLAYMODE* requested)
{
    // The result points into m_displayModes, so it holds only until the list is rebuilt;
    // chooseMode copies it at once.
    if (m_displayModes.empty() || !requested)
        return nullptr;
    auto insideLimits = [this](const D3DDISPLAYMODE& mode) {
        if (!m_settings)
            return true;
        // The limits are signed but compared as unsigned, so a maximum of -1 becomes 4294967295
        // and limits nothing. limitToWorkAreaIfDegrading uses this to lift the limit.
        return unsigned(m_settings->minWidth) <= mode.Width && mode.Width <= unsigned(m_settings->maxWidth) &&
               unsigned(m_settings->minHeight) <= mode.Height && mode.Height <= unsigned(m_settings->maxHeight);
    };
    D3DDISPLAYMODE* best = nullptr;
    std::int64_t bestDistance = 0;
    for (D3DDISPLAYMODE& mode : m_displayModes) {
        const std::int64_t distance = modeDistance(mode, *requested);
        // Strictly smaller, so of two equally near modes the one earlier in the sorted list wins.
        if (insideLimits(mode) && (!best || distance < bestDistance)) {
            best = &mode;
            bestDistance = distance;
        }
    }
    if (best)
        return best;
    // No mode fits the limits, so they are ignored and the smallest listed size is used; the loop
    // then only decides between its formats and refresh rates. The first entry always matches
    // itself, so a mode is found.
    const D3DDISPLAYMODE smallest = m_displayModes.front();
    for (D3DDISPLAYMODE& mode : m_displayModes) {
        const std::int64_t distance = modeDistance(mode, *requested);
        if (mode.Width == smallest.Width && mode.Height == smallest.Height && (!best || distance < bestDistance)) {
            best = &mode;
            bestDistance = distance;
        }
    }
    return best;
}

int D3DInterface::findDisplayMode(const D3DDISPLAYMODE& mode) const
{
    for (size_t i = 0; i < m_displayModes.size(); ++i)
        if (m_displayModes[i] == mode)
            return int(i);
    return -1;
}

D3DDISPLAYMODE D3DInterface::chooseMode(const D3DDISPLAYMODE& requested, bool& noModeAllowed)
{
    // Returned by value, so the choice outlives a later rebuild of the list. The flag is written
    // on both paths, and callers read it to force a window.
    if (D3DDISPLAYMODE* closest = findClosestDisplayMode(&requested)) {
        noModeAllowed = false;
        return *closest;
    }
    // No allowed mode (a virtual display, the offscreen driver): a window at the requested
    // size, or at the screen's size when none was asked for.
    noModeAllowed = true;
    D3DDISPLAYMODE mode = requested;
    // One missing side replaces both: a request of 0x600 becomes the screen's size, or 1024x768
    // when the screen reports none.
    if (mode.Width == 0 || mode.Height == 0) {
        const Platform::DisplayMode screen = Platform::display().currentMode();
        mode.Width = screen.width > 0 ? screen.width : 1024;
        mode.Height = screen.height > 0 ? screen.height : 768;
    }
    mode.Width = std::min(mode.Width, LARGEST_FALLBACK_SIDE);
    mode.Height = std::min(mode.Height, LARGEST_FALLBACK_SIDE);
    if (mode.Format == D3DFMT_UNKNOWN)
        mode.Format = D3DFMT_X8R8G8B8;
    // 0xFFFFFFFF stands for no particular rate in a request, as D3D_setResolution sends it, and
    // must not reach the present parameters as a real one.
    if (mode.RefreshRate == 0xFFFFFFFFu)
        mode.RefreshRate = 0;
    logMessage(LOG_KIND_WARNING, IMPORTANCE_FALLBACK,
               L"No display mode may be used; opening a window of " + sizeText(mode) + L".");
    return mode;
}

// Keeps the display mode and the back-buffer size equal, which getWidth and getHeight depend on.
// Windowed must be set beforehand, because it decides the refresh rate. Nothing reaches the device
// until the caller resets it.
void D3DInterface::applyModeToSettings(const D3DDISPLAYMODE& mode)
{
    D3DPRESENT_PARAMETERS& params = m_settings->presentParams;
    m_settings->displayMode = mode;
    params.BackBufferWidth = mode.Width;
    params.BackBufferHeight = mode.Height;
    params.BackBufferFormat = mode.Format;
    params.FullScreen_RefreshRateInHz = params.Windowed ? 0 : mode.RefreshRate;
    params.hDeviceWindow = windowHandle(m_settings);
}

bool D3DInterface::changeDisplayMode(const D3DDISPLAYMODE& requestedMode, int fullscreen, const bool& confirm)
{
    if (!m_settings)
        return false;
    // A copy: callers pass the settings' own display mode, which this call overwrites.
    const D3DDISPLAYMODE mode = requestedMode;
    // While this is set, onWindowMessage and followWindowSize ignore the display and size messages
    // that the switch itself causes.
    m_modeChangeRunning = true;
    // Kept apart from the previous values in the settings, which are written only with confirm; a
    // failed reset needs the old state in either case.
    const D3DDISPLAYMODE modeBefore = m_settings->displayMode;
    const D3DPRESENT_PARAMETERS paramsBefore = m_settings->presentParams;
    if (confirm) {
        m_settings->previousPresentParams = m_settings->presentParams;
        m_settings->previousDisplayMode = m_settings->displayMode;
        m_settings->confirmationPending = true;
        m_settings->confirmationStart = Platform::tickCountMs();
    }
    // The limits must suit the window state after the change: 0 means windowed, and -1 keeps the
    // present state.
    if (m_settings->autoDegrade)
        limitToWorkAreaIfDegrading(fullscreen == 0 || (fullscreen < 0 && m_settings->presentParams.Windowed));

    m_requestedMode = mode;
    bool noModeAllowed = false;
    const D3DDISPLAYMODE chosen = chooseMode(mode, noModeAllowed);
    bool result = false;
    bool failed = false;
    // Without a new mode and with fullscreen at -1 there is nothing to reset, and the call returns
    // false without counting as failed. An explicit 0 or 1 resets even when the mode stays the
    // same.
    if (!(chosen == m_settings->displayMode) || fullscreen >= 0) {
        D3DPRESENT_PARAMETERS& params = m_settings->presentParams;
        if (fullscreen == 0 || noModeAllowed)
            params.Windowed = TRUE;
        else if (fullscreen > 0)
            params.Windowed = FALSE;
        applyModeToSettings(chosen);
        if (resetDeviceChecked(params)) {
            displayModeChanged.emit(m_settings->displayMode);
            result = true;
        } else {
            failed = true;
            revertFailedChange(modeBefore, paramsBefore);
            // The old mode is back already, so there is nothing left to confirm.
            m_settings->confirmationPending = false;
        }
    }
    m_modeChangeFailed = failed;
    if (!failed && !confirm) {
        // Asking for 1920x1080 and getting 1600x900 emits the signal; one smaller side is enough.
        if (m_settings->autoDegrade && (chosen.Width < mode.Width || chosen.Height < mode.Height))
            resolutionDegraded.emit();
    } else if (!failed) {
        // Started afresh after the switch, so the time the reset took does not shorten the
        // countdown.
        m_settings->confirmationStart = Platform::tickCountMs();
        modeConfirmationStarted.emit();
    }
    m_modeChangeRunning = false;
    return result;
}

void D3DInterface::revertFailedChange(const D3DDISPLAYMODE& mode, const D3DPRESENT_PARAMETERS& parameters)
{
    // Logged first, because the settings still hold the mode that failed and are overwritten next.
    logMessage(LOG_KIND_ERROR, IMPORTANCE_FAILURE,
               L"The display mode " + sizeText(m_settings->displayMode) + L" could not be set; going back to " +
                   sizeText(mode) + L".");
    m_settings->displayMode = mode;
    m_settings->presentParams = parameters;
    // Two steps: back to the old mode, and if that fails too, a window of the desktop's size.
    // changeDisplayMode reports failure in both cases.
    if (resetDeviceChecked(m_settings->presentParams))
        return;

    const Platform::DisplayMode screen = Platform::display().currentMode();
    D3DDISPLAYMODE desktop{screen.width, screen.height, 0, mode.Format};
    logMessage(LOG_KIND_ERROR, IMPORTANCE_FAILURE,
               L"Going back failed too; using a window of " + sizeText(desktop) + L".");
    // Set before applyModeToSettings, so that the refresh rate is written as 0.
    m_settings->presentParams.Windowed = TRUE;
    applyModeToSettings(desktop);
    if (!resetDeviceChecked(m_settings->presentParams))
        logMessage(LOG_KIND_ERROR, IMPORTANCE_FAILURE, L"The device could not be reset in a window either.");
}

void D3DInterface::revertToPrevious()
{
    // The explicit 0 or 1 forces a reset and restores the old window state, and passing false for
    // confirm keeps the way back from starting a countdown of its own. The old mode goes through
    // chooseMode again, so it is still subject to the current limits.
    changeDisplayMode(m_settings->previousDisplayMode, m_settings->previousPresentParams.Windowed ? 0 : 1, false);
}

void D3DInterface::updateModeConfirmation()
{
    if (!m_settings || !m_settings->confirmationPending || m_confirmationHeld)
        return;
    const std::uint64_t now = Platform::tickCountMs();
    // With a start of 10000 and a time of 15000 the end is 25000: at 22500 the tick reports 2.5
    // seconds, at 25000 it reports 0, and from 25001 on the change is reverted.
    const std::uint64_t end = m_settings->confirmationStart + m_settings->confirmationTime;
    if (end < now) {
        // Cleared before going back, so that anything run during the reset finds no confirmation
        // pending.
        m_settings->confirmationPending = false;
        revertToPrevious();
        const bool kept = false;
        modeConfirmed.emit(kept);
        return;
    }
    const float secondsLeft = float(end - now) / 1000.0f;
    modeConfirmationTick.emit(secondsLeft);
}

void D3DInterface::confirmDisplayMode(const bool& keep)
{
    // Only the first answer counts; a late one, after the countdown ran out, is ignored.
    if (!m_settings || !m_settings->confirmationPending)
        return;
    m_settings->confirmationPending = false;
    if (!keep)
        revertToPrevious();
    modeConfirmed.emit(keep);
}

void D3DInterface::holdModeConfirmation(const bool& hold)
{
    // A repeated hold must not move m_confirmationHeldAt forward, or the time already held would
    // be lost.
    if (hold == m_confirmationHeld)
        return;
    m_confirmationHeld = hold;
    const std::uint64_t now = Platform::tickCountMs();
    if (hold) {
        m_confirmationHeldAt = now;
        return;
    }
    // The time held is added to the countdown; a countdown that started during the hold lost
    // nothing before its start.
    if (m_settings && m_settings->confirmationPending) {
        // Held at 5000 and released at 9000, a countdown begun at 3000 moves to 7000 and so keeps
        // the 2 seconds already used. One begun at 6000, during the hold, moves to 9000 and has
        // its full time left.
        const std::uint64_t from = std::max(m_confirmationHeldAt, m_settings->confirmationStart);
        m_settings->confirmationStart += now > from ? now - from : 0;
    }
}

void D3DInterface::setAutoDegrade(const bool& enable, const bool& applyNow)
{
    if (!m_settings)
        return;
    m_settings->autoDegrade = enable;
    m_settings->autoDegradeApplyNow = applyNow;
    // Acts at once only on a window. The work area is measured first, and changeDisplayMode resets
    // the device only if the new limits lead to another mode.
    if (enable && applyNow && m_settings->presentParams.Windowed) {
        measureWorkArea();
        limitToWorkAreaIfDegrading(true);
        changeDisplayMode(m_settings->displayMode, -1, false);
    }
}

void D3DInterface::limitToWorkAreaIfDegrading(bool windowed)
{
    if (!m_settings || !m_settings->autoDegrade)
        return;
    // A window must fit the work area; full screen gets -1, which findClosestDisplayMode treats as
    // no limit.
    m_settings->maxWidth = windowed ? m_workAreaWidth : -1;
    m_settings->maxHeight = windowed ? m_workAreaHeight : -1;
}

void D3DInterface::measureWorkArea()
{
    const RECT work = Platform::display().workArea();
    const Platform::WindowFrame frame = Platform::display().windowFrame();
    m_workAreaWidth = work.right - work.left;
    // The frame's top is taken off because the limits apply to the client area: a work area 1040
    // high with a frame top of 30 leaves 1010.
    m_workAreaHeight = work.bottom - work.top - frame.top;
}

// [SECTION] Display changes, culling and console commands

void D3DInterface::onWindowMessage(HWND& window, UINT& message, WPARAM& wParam, LPARAM& lParam)
{
    // Minimising also sends WM_SIZE, but with another wParam, so it does not reach
    // followWindowSize.
    if (message == WM_SIZE && (wParam == SIZE_RESTORED || wParam == SIZE_MAXIMIZED)) {
        followWindowSize();
        return;
    }
    if (message != WM_DISPLAYCHANGE || m_modeChangeRunning || !m_settings)
        return;
    if (m_settings->presentParams.Windowed)
        measureWorkArea();
    if (!m_settings->autoDegrade)
        return;
    m_settings->maxWidth = m_workAreaWidth;
    m_settings->maxHeight = m_workAreaHeight;
    if (m_settings->autoDegradeApplyNow)
        changeDisplayMode(m_settings->displayMode, -1, false);
}

void D3DInterface::followWindowSize()
{
    // Takes the window's size as it is, without chooseMode, so the resulting mode need not be in
    // the list or within the limits.
    if (m_modeChangeRunning || !m_settings || !m_device || !m_settings->presentParams.Windowed)
        return;
    Platform::Window* native = Platform::Window::fromHandle(windowHandle(m_settings));
    if (!native || native->isFullscreen())
        return;
    // The size the window has now: a message that an older size was taken says nothing.
    int width = 0, height = 0;
    native->clientSize(width, height);
    D3DDISPLAYMODE mode = m_settings->displayMode;
    // Also ends the cycle: the reset below sizes the window again, and a message caused by that
    // finds the sizes equal and stops here. An empty client area is ignored, since a back buffer
    // needs a size.
    if (width <= 0 || height <= 0 || (UINT(width) == mode.Width && UINT(height) == mode.Height))
        return;
    mode.Width = UINT(width);
    mode.Height = UINT(height);
    applyModeToSettings(mode);
    resetDeviceChecked(m_settings->presentParams);
}

void D3DInterface::toggleCullMode()
{
    if (!m_device)
        return;
    DWORD cull = D3DCULL_CCW;
    if (FAILED(m_device->GetRenderState(D3DRS_CULLMODE, &cull))) {
        m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
        return;
    }
    // Other values, such as no culling, match neither branch and stay as they are.
    if (cull == D3DCULL_CCW)
        m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    else if (cull == D3DCULL_CW)
        m_device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
}

void D3DInterface::registerCommands()
{
    // The names must match those compared in handleCommand, and the number equals the count of
    // arguments read there.
    addCommand(new ConsoleCommand(L"D3D_getResolution", 0, L"D3D_setResolution; gibt die Auflösung und Farbtiefe"));
    addCommand(new ConsoleCommand(L"D3D_setResolution", 3, L"D3D_setResolution res rey bpp; setzt die Auflösung"));
    addCommand(new ConsoleCommand(L"D3D_setFullscreen", 1, L"D3D_setFullscreen 0/1; Vollbildmodus an/aus"));
    addCommand(new ConsoleCommand(L"D3D_setMaxScreenSize", 2, L"D3D_setMaxScreenSize x y; maximalen Screensize setzen"));
    addCommand(new ConsoleCommand(L"D3D_setMinScreenSize", 2, L"D3D_setMinScreenSize x y; minimalen Screensize setzen"));
    addCommand(new ConsoleCommand(L"D3D_autodegrade", 2,
                                  L"D3D_autodegrade 0/1 0/1; autmatisches anpassen der max. Auflösung an /aus"));
}

void D3DInterface::handleCommand(ConsoleCommand& command, TypedConsoleCommand& typed)
{
    if (!m_settings)
        return; // no device settings yet: nothing to show or change
    D3DDISPLAYMODE& mode = m_settings->displayMode;
    if (command.is(L"D3D_getResolution")) {
        // Every format other than R5G6B5 is reported as 32.
        const int depth = mode.Format == D3DFMT_R5G6B5 ? 16 : 32;
        typed.answer = std::to_wstring(mode.Width) + L" " + std::to_wstring(mode.Height) + L" " + std::to_wstring(depth);
    } else if (command.is(L"D3D_setResolution")) {
        const int width = typed.getInt(0);
        const int height = typed.getInt(1);
        const std::wstring size = std::to_wstring(width) + L"x" + std::to_wstring(height);
        // Values below 1 are ruled out first, so the casts to unsigned never see a negative
        // number.
        if (width < 1 || height < 1 || unsigned(width) > LARGEST_FALLBACK_SIDE || unsigned(height) > LARGEST_FALLBACK_SIDE) {
            typed.answer = L"Auflösung " + size + L" ist nicht möglich";
            return;
        }
        // Any depth other than 32 selects the 16-bit format.
        const D3DFORMAT format = typed.getInt(2) == 32 ? D3DFMT_X8R8G8B8 : D3DFMT_R5G6B5;
        // The rate counts as -1 in signedDistance, so lower rates are nearer: 60 Hz is 61 away and
        // 75 Hz is 76, which favours the lowest rate at a given size.
        const D3DDISPLAYMODE requested{unsigned(width), unsigned(height), 0xFFFFFFFFu, format};
        changeDisplayMode(requested, -1, false);
        // Asks the failure flag, not the return value, because changeDisplayMode also returns
        // false when the mode was already in use.
        typed.answer = m_modeChangeFailed ? L"Auflösung " + size + L" konnte nicht gesetzt werden"
                                          : L"Auflösung wurde angepasst";
    } else if (command.is(L"D3D_setFullscreen")) {
        const D3DDISPLAYMODE current = mode;
        changeDisplayMode(current, typed.getBool(0) ? 1 : 0, false);
        typed.answer = L"Vollbildmodus wurde angepasst";
    } else if (command.is(L"D3D_setMaxScreenSize")) {
        // Only stored: the new limits take effect with the next choice of a mode, and -1 lifts the
        // maximum.
        m_settings->maxWidth = typed.getInt(0);
        m_settings->maxHeight = typed.getInt(1);
        typed.answer = L"gesetzt";
    } else if (command.is(L"D3D_setMinScreenSize")) {
        m_settings->minWidth = typed.getInt(0);
        m_settings->minHeight = typed.getInt(1);
        typed.answer = L"gesetzt";
    } else if (command.is(L"D3D_autodegrade")) {
        setAutoDegrade(typed.getBool(0), typed.getBool(1));
        typed.answer = L"gesetzt";
    }
}

// [SECTION] Free functions

bool compareDisplayModes(const D3DDISPLAYMODE& a, const D3DDISPLAYMODE& b)
{
    // The first field that differs decides. Equal modes give false in both directions, which
    // std::stable_sort requires.
    if (a.Width != b.Width)
        return a.Width < b.Width;
    if (a.Height != b.Height)
        return a.Height < b.Height;
    if (a.Format != b.Format)
        return a.Format > b.Format;
    return a.RefreshRate < b.RefreshRate;
}

std::wstring displayModeToString(const D3DDISPLAYMODE& mode, const std::wstring& separator)
{
    std::wstring text = std::to_wstring(mode.Width) + L"x" + std::to_wstring(mode.Height);
    // The two 32-bit formats share one text, so modes that differ only in alpha read the same. A
    // format not listed here adds nothing, leaving the size and the rate.
    switch (mode.Format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8: text += L" 32 bit"; break;
    case D3DFMT_R5G6B5: text += L" 16 bit"; break;
    case D3DFMT_A2R10G10B10: text += L" A2R10G10B10"; break;
    default: break;
    }
    return text + separator + std::to_wstring(mode.RefreshRate) + L" Hz";
}

} // namespace Lanthorn
