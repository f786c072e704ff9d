#pragma once
// What the platform knows about the screen: its size, the area left free by panels, the
// decoration a captioned window gets, and the list of display modes.
//
// The application window centres itself with it and the device interface builds its list of
// display modes from it. The real answers come from SDL (`SdlDisplay`); tests install a
// `FakeDisplay` with `setDisplay` to play a 1920x1080 desktop or any list of modes.
// Formats are Direct3D format numbers (22 for 32-bit XRGB, 23 for R5G6B5, ...), so the
// device's tables of formats work on them unchanged.

#include "platform/WinTypes.h"

#include <memory>
#include <vector>

namespace Platform {

// One display mode: size in pixels, refresh rate in Hz (0 when unknown) and a Direct3D
// format number (0 when the pixel format has no Direct3D name).
struct DisplayMode {
    unsigned width = 0;
    unsigned height = 0;
    unsigned refreshRate = 0;
    unsigned format = 0;
};

// Decoration widths a captioned window gets around its client area, in pixels.
struct WindowFrame {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// The screen as the program sees it. Implementations answer at once and never fail: what
// they cannot find out they answer with zeros or empty lists.
class Display {
public:
    virtual ~Display() = default;

    // Every mode of the primary display, in the order the system lists them.
    virtual std::vector<DisplayMode> modes() = 0;
    // The primary display's size and mode right now (after a full-screen mode change, the
    // changed mode).
    virtual DisplayMode currentMode() = 0;
    // The desktop's rectangle on the primary display, in screen coordinates.
    virtual RECT desktopRect() = 0;
    // The part of the desktop that panels and docks leave free.
    virtual RECT workArea() = 0;
    // The decoration of a captioned window (zeros when unknown, as with no window manager).
    virtual WindowFrame windowFrame() = 0;
};

// The real display, asked through SDL's video subsystem (initialised on first use).
class SdlDisplay : public Display {
public:
    std::vector<DisplayMode> modes() override;
    DisplayMode currentMode() override;
    RECT desktopRect() override;
    RECT workArea() override;
    WindowFrame windowFrame() override;

    // Remembers the decoration measured on a real window, for windows created later.
    static void rememberWindowFrame(const WindowFrame& frame);
};

// A display whose answers a test sets by hand. Defaults: a 1920x1080 desktop with one
// 32-bit 60 Hz mode, no panels and no decoration.
class FakeDisplay : public Display {
public:
    FakeDisplay();

    std::vector<DisplayMode> modes() override { return modeList; }
    DisplayMode currentMode() override { return current; }
    RECT desktopRect() override { return desktop; }
    RECT workArea() override { return work; }
    WindowFrame windowFrame() override { return frame; }

    // Sets desktop, work area and current mode to one size.
    void setDesktopSize(unsigned width, unsigned height);

    std::vector<DisplayMode> modeList;
    DisplayMode current;
    RECT desktop;
    RECT work;
    WindowFrame frame;
};

// The display in use: the one installed by `setDisplay`, else the SDL display.
Display& display();

// Installs a display (tests install a FakeDisplay); null puts the SDL display back.
void setDisplay(std::shared_ptr<Display> replacement);

// The Direct3D format number of an SDL pixel format (SDL_PIXELFORMAT_*), 0 when it has none.
unsigned formatFromSdlPixelFormat(unsigned sdlFormat);

} // namespace Platform
