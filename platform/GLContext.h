#pragma once
// The OpenGL 3.3 core context the device draws with.
//
// The device interface (engine/devices/D3DInterface.h) creates one for the application window
// and keeps it current on the program's one thread. The buffer layout (depth and stencil bits,
// multisampling) has to be chosen before the window is created, so the device asks for it
// with `requestSettings` first; windows created afterwards get a matching surface.
// GL functions are loaded through libepoxy, which needs no set-up call.

#include "platform/WinMessages.h"

#include <memory>
#include <string>

namespace Platform {

// The buffer layout of the window surface and its context.
struct GLSettings {
    int depthBits = 24;
    int stencilBits = 8;
    int samples = 0;  // multisampling: samples per pixel, 0 for none
};

// An OpenGL 3.3 core context on a window; see the file comment.
class GLContext {
public:
    ~GLContext();
    GLContext(const GLContext&) = delete;
    GLContext& operator=(const GLContext&) = delete;

    // Chooses the buffer layout of windows created from now on.
    static void requestSettings(const GLSettings& settings);
    // The layout in force (samples drop to 0 when the system refused multisampling).
    static GLSettings requestedSettings();
    // Sets SDL's attributes for a new window's surface; the window calls it before creation.
    // With `withSamples` false, multisampling is left off.
    static void applySettingsForNewWindow(bool withSamples);
    // Records that multisampling could not be had.
    static void dropSamples();

    // Creates a context for the window and makes it current. Null on failure, with the
    // reason in `error`.
    static std::unique_ptr<GLContext> create(HWND window, std::string* error = nullptr);

    // True when some GL context is current on this thread. GL objects are deleted only then:
    // once the context or its window is gone, so are the objects, and GL must not be called.
    static bool anyCurrent();

    // Makes this context current again; false when its window is gone.
    bool makeCurrent();
    // Shows the back buffer; false when the window is gone.
    bool swapBuffers();
    // Whether `swapRegion` can show part of the back buffer (asked of the system once).
    bool canSwapRegion();
    // Shows the rectangle of the back buffer (GL window coordinates: x, y from the bottom
    // left), leaving the rest of the window as it was; false when the window is gone or the
    // system cannot.
    bool swapRegion(int x, int y, int width, int height);
    // 0 presents at once, 1 waits for the vertical retrace. False when the system refused.
    bool setSwapInterval(int interval);
    // The drawable size in pixels; false when the window is gone.
    bool drawableSize(int& width, int& height) const;

    HWND window() const { return m_window; }

private:
    GLContext() = default;

    HWND m_window = nullptr;
    void* m_context = nullptr;
    int m_canSwapRegion = -1; // not asked yet; then 0 or 1
};

} // namespace Platform
