#pragma once
// The process's rendering device and everything that lives exactly as long as it.
//
// `Lanthorn::D3DInterface` creates the device (engine/devices/D3DDevice.h, OpenGL underneath)
// for the application window from the settings record `D3DInitParams`, tells the main loop
// each pass whether the device can be used, resets it when it can be used again, and
// announces every reset with `deviceLost` (release window-sized resources), `deviceReset`
// (rebuild them) and `resolutionChanged` (the new back-buffer size). It keeps the list of
// display modes the program may offer, picks the allowed mode nearest to a request and
// switches modes and full screen, with a timed confirmation that goes back unless the player
// confirms. It follows changes of the desktop's display (WM_DISPLAYCHANGE, which the message
// queue also sends when it notices a change by itself) and a window resized from outside, and
// answers the "D3D_" console commands. It owns the device's texture registry, sprite pair and
// mesh cache. The engine reaches it through `getInstance`; everything that draws through
// `getDevice` and the getters.
//
// [SECTION] Device
// [SECTION] Display modes
// [SECTION] Display changes, culling and console commands

#include "engine/core/ConsoleCommand.h"
#include "engine/core/Signals.h"
#include "engine/devices/D3DDevice.h"
#include "engine/devices/D3DInitParams.h"

#include <memory>
#include <string>
#include <vector>

namespace Lanthorn {

class EffectManager;
class MeshCache;
class SpritePair;
class TextureManager;

class D3DInterface : public ConsoleCommandReceiver {
public:
    // Emitted at the start of every device reset: release everything sized to the window.
    signal0 deviceLost;
    // Emitted after every device reset: rebuild those resources.
    signal0 deviceReset;
    // Emitted once, when `init` has created the device and shown the window.
    signal0 deviceCreated;
    // Emitted after a display-mode change that reset the device, with the new mode.
    signal1<const D3DDISPLAYMODE&> displayModeChanged;
    // Emitted at the end of every device reset with the new back-buffer width and height.
    signal2<const unsigned&, const unsigned&> resolutionChanged;
    // Emitted when an unconfirmed change under auto-degrade got a smaller mode than asked for.
    signal0 resolutionDegraded;
    // Emitted when a change waits for the player's confirmation.
    signal0 modeConfirmationStarted;
    // Emitted when the confirmation ends: true when the new mode stays.
    signal1<const bool&> modeConfirmed;
    // Emitted on each countdown step with the seconds left.
    signal1<const float&> modeConfirmationTick;

    // The process's device interface, built on the first call.
    static D3DInterface* getInstance();

    // A device interface without a device (the singleton's constructor; tests build their own).
    D3DInterface();
    // Releases the device and deletes the texture manager, mesh cache and sprite pair.
    ~D3DInterface() override;

    // Names the engine's settings record, which `createWindow` uses when it runs before `init`.
    void setEngineInitParams(D3DInitParams* settings) { m_engineSettings = settings; }

    // [SECTION] Device

    // Creates the device for the settings' window and shows the window. A full-screen start
    // that fails is tried once more in a window. False after a failure shown in a "Fehler!" box.
    bool init(D3DInitParams* settings);
    // Creates the application window and sizes it for the display mode that will be used.
    // False after a failure shown in a "Fehler!" box.
    bool createWindow();
    // Asked by the main loop once per pass: true when the device can be used for this pass.
    // A device that can be used again after a loss (a restored window) is reset here, and
    // that pass still answers false.
    bool checkDevice();
    // Resets the device with the parameters (stored in the settings first), sizes the window
    // for them and emits `deviceLost`, `deviceReset` and `resolutionChanged`. Returns the
    // present parameters in use.
    D3DPRESENT_PARAMETERS* resetDevice(const D3DPRESENT_PARAMETERS& parameters);

    bool isDeviceReady() const { return m_deviceReady; }
    // The device; null before `init`.
    D3DDevice* getDevice() { return m_device.get(); }
    D3DInitParams* getInitParams() { return m_settings; }
    // The present parameters in the settings record (null without one).
    D3DPRESENT_PARAMETERS* getPresentParameters() { return m_settings ? &m_settings->presentParams : nullptr; }
    // Width and height of the display mode in use, which equal the back-buffer size.
    int getWidth() const;
    int getHeight() const;
    // Fills (0, 0, width, height) of the display mode and returns it.
    RECT& getScreenRect(RECT& out) const;
    TextureManager* getTextureManager() { return m_textureManager.get(); }
    EffectManager* getEffectManager() { return m_effectManager; }
    SpritePair* getSpritePair() { return m_spritePair.get(); }
    MeshCache* getMeshCache() { return m_meshCache.get(); }

    // [SECTION] Display modes

    // Rebuilds the list of allowed modes from the display, searching the settings' formats in
    // order (stopping after a stop-list format that gave modes), sorted.
    void enumerateDisplayModes();
    // Whether a mode of this size may enter the list (the screen's own size always may).
    bool isResolutionAllowed(const unsigned& width, const unsigned& height);
    // The allowed mode nearest to the request within the size limits (else among the
    // smallest size); null when the list is empty.
    D3DDISPLAYMODE* findClosestDisplayMode(const D3DDISPLAYMODE* requested);
    // Index of the first mode equal to `mode`, -1 when none.
    int findDisplayMode(const D3DDISPLAYMODE& mode) const;
    std::vector<D3DDISPLAYMODE>& getDisplayModes() { return m_displayModes; }
    // Switches to the allowed mode nearest to `mode`; `fullscreen` -1 keeps the window state,
    // 0 windowed, 1 full screen; with `confirm` the change reverts unless confirmed in time.
    // A change whose reset fails goes back to the mode before it (or a window at the desktop
    // size) and is not kept in the settings. True when the device was reset into the new mode.
    bool changeDisplayMode(const D3DDISPLAYMODE& mode, int fullscreen, const bool& confirm);
    // One step of the confirmation countdown (the main loop calls it once per update).
    void updateModeConfirmation();
    // Answers a pending confirmation: keep the new mode, or go back.
    void confirmDisplayMode(const bool& keep);
    // Holds the confirmation countdown (while something covers the question, the player cannot
    // answer it) or lets it go on from where it stood; a hold emits no ticks and reverts nothing.
    void holdModeConfirmation(const bool& hold);
    // Switches auto-degrade; with both flags and a window, limits the mode to the work area now.
    void setAutoDegrade(const bool& enable, const bool& applyNow);

    // [SECTION] Display changes, culling and console commands

    // Slot on the engine's window messages: on WM_DISPLAYCHANGE (outside a running mode
    // change) measures the work area again and, under auto-degrade, limits the largest mode
    // to it, switching at once when auto-degrade applies at once. On WM_SIZE of a restored or
    // maximised window, follows the window's size (`followWindowSize`).
    void onWindowMessage(HWND& window, UINT& message, WPARAM& wParam, LPARAM& lParam);
    // A window that was resized from outside (by the player or the window manager) keeps its
    // new size: the client size becomes the display mode and back-buffer size, and the device
    // is reset with `deviceLost`, `deviceReset` and `resolutionChanged`. Nothing happens in full
    // screen, during a mode change or when the size is the display mode's already.
    void followWindowSize();
    // Flips the device's culling between clockwise and counter-clockwise (for mirrored
    // passes); no culling stays off. Counter-clockwise when the state cannot be read.
    void toggleCullMode();
    // The "D3D_" commands: getResolution, setResolution, setFullscreen, setMaxScreenSize,
    // setMinScreenSize and autodegrade. setResolution refuses a size below 1 or above the
    // largest window side, and answers with the failure when the device cannot take the mode.
    void handleCommand(ConsoleCommand& command, TypedConsoleCommand& typed) override;

private:
    void registerCommands();
    void limitToWorkAreaIfDegrading(bool windowed);
    void measureWorkArea();
    D3DDISPLAYMODE chooseMode(const D3DDISPLAYMODE& requested, bool& noModeAllowed);
    void applyModeToSettings(const D3DDISPLAYMODE& mode);
    bool createDevice();
    bool applyWindowForParameters();
    bool resetDeviceChecked(const D3DPRESENT_PARAMETERS& parameters);
    void revertFailedChange(const D3DDISPLAYMODE& mode, const D3DPRESENT_PARAMETERS& parameters);
    void revertToPrevious();

    std::vector<D3DDISPLAYMODE> m_displayModes;
    std::unique_ptr<D3DDevice> m_device;
    D3DInitParams* m_settings = nullptr;
    D3DInitParams* m_engineSettings = nullptr;
    std::unique_ptr<TextureManager> m_textureManager;
    EffectManager* m_effectManager = nullptr;
    std::unique_ptr<SpritePair> m_spritePair;
    std::unique_ptr<MeshCache> m_meshCache;
    bool m_deviceReady = false;
    int m_workAreaWidth = 0;
    int m_workAreaHeight = 0;
    bool m_modeChangeRunning = false;
    bool m_modeChangeFailed = false; // the last changeDisplayMode could not reset the device
    bool m_confirmationHeld = false;          // the countdown waits (holdModeConfirmation)
    std::uint64_t m_confirmationHeldAt = 0;   // tick count (ms) when the hold began
    D3DDISPLAYMODE m_requestedMode{0, 0, 0, D3DFMT_UNKNOWN};
};

// True when mode `a` is listed before mode `b`: smaller width, then smaller height, then the
// larger format number, then the smaller refresh rate.
bool compareDisplayModes(const D3DDISPLAYMODE& a, const D3DDISPLAYMODE& b);

// The mode's name for menus: "1024x768 32 bit" + separator + "60 Hz".
std::wstring displayModeToString(const D3DDISPLAYMODE& mode, const std::wstring& separator);

} // namespace Lanthorn
