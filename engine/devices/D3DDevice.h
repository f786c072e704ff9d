#pragma once
// The rendering device: an OpenGL 3.3 core context on the application window, offered with
// the calls of a Direct3D device.
//
// The device interface (engine/devices/D3DInterface.h) creates it from the present
// parameters and resets it for every display-mode change; everything that draws reaches it
// through `D3DInterface::getDevice`. OpenGL is never really lost, but a minimised window
// counts as a lost device: while minimised `testCooperativeLevel` answers D3DERR_DEVICELOST,
// after restoring D3DERR_DEVICENOTRESET until `reset` runs, so the engine rebuilds its window-
// sized resources as it would after a real loss. Clearing and presenting go straight to GL.

#include "engine/devices/D3DTypes.h"
#include "platform/GLContext.h"

#include <memory>
#include <string>

namespace Lanthorn {

class D3DDevice {
public:
    ~D3DDevice();
    D3DDevice(const D3DDevice&) = delete;
    D3DDevice& operator=(const D3DDevice&) = delete;

    // Creates the context on the parameters' device window and applies the parameters.
    // Null on failure, with the reason in `error`.
    static std::unique_ptr<D3DDevice> create(const D3DPRESENT_PARAMETERS& parameters, std::string* error = nullptr);

    // The buffer layout the window needs for these parameters (depth, stencil, samples);
    // ask for it before the window is created.
    static Platform::GLSettings surfaceSettingsFor(const D3DPRESENT_PARAMETERS& parameters);

    // D3D_OK while the device can draw; D3DERR_DEVICELOST while the window is minimised or
    // gone; D3DERR_DEVICENOTRESET once it can be used again after a `reset`.
    HRESULT testCooperativeLevel();
    // Takes new present parameters (back-buffer size, presentation interval). D3DERR_INVALIDCALL
    // for an empty back buffer; D3DERR_DEVICELOST while the window is minimised or gone.
    HRESULT reset(const D3DPRESENT_PARAMETERS& parameters);

    // Clears the whole back buffer: the D3DCLEAR_* targets to the colour (0xAARRGGBB), the
    // depth and the stencil value.
    HRESULT clear(DWORD flags, D3DCOLOR colour, float z, DWORD stencil);
    // Clears colour, depth (to 1) and stencil (to 0).
    HRESULT clear(D3DCOLOR colour);
    // Starts a frame: makes the context current and sets the viewport to the back buffer.
    HRESULT beginScene();
    // Ends the frame started by `beginScene`.
    HRESULT endScene();
    // Shows the back buffer; D3DERR_DEVICELOST when the window is minimised or gone.
    HRESULT present();

    // The parameters in use.
    const D3DPRESENT_PARAMETERS& getPresentParameters() const { return m_parameters; }
    // The swap interval given to GL (0 presents at once).
    int getSwapInterval() const { return m_swapInterval; }

    // Makes the next `count` creations fail, as a system without OpenGL would (for tests).
    static void failNextCreations(int count);
    // Makes the next `count` resets fail (for tests).
    static void failNextResets(int count);

private:
    D3DDevice() = default;
    bool windowUsable() const;
    void applyParameters(const D3DPRESENT_PARAMETERS& parameters);

    std::unique_ptr<Platform::GLContext> m_context;
    D3DPRESENT_PARAMETERS m_parameters{};
    int m_swapInterval = 0;
    bool m_inScene = false;
    bool m_lost = false;
};

// The GL swap interval of a presentation interval: 0 for immediate, 1 for the default and
// one retrace, 2 to 4 for two to four retraces.
int swapIntervalFor(UINT presentationInterval);

} // namespace Lanthorn
