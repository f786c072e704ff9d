/*
 * Answers questions about the primary display by asking SDL and converting its records into the
 * program's own. The SDL queries first pass a guard that starts the video subsystem at most once,
 * and they fall back to zeros or an empty list when it does not run. The window frame is not asked
 * of SDL: it stays zero until a measured one is remembered. Callers come in through display(),
 * which prefers an installed replacement over the SDL display.
 */
#include "platform/Display.h"

#include "platform/Video.h"

#include <SDL.h>

namespace Platform {

namespace {

std::shared_ptr<Display>& installedDisplay()
{
    // Never destroyed: singletons ask for the display while the process ends.
    static auto* installed = new std::shared_ptr<Display>();
    return *installed;
}

// One frame serves every SdlDisplay, which is why the static rememberWindowFrame can set what
// windowFrame later returns.
WindowFrame& measuredFrame()
{
    static WindowFrame frame;
    return frame;
}

// Starts the video subsystem once for the display's questions; false when it cannot start.
bool videoForQuestions()
{
    static bool started = false;
    if (isVideoReady())
        return true;
    // A failed first attempt is not repeated, but video started elsewhere afterwards is still
    // noticed by the check above.
    if (started)
        return false;
    started = true;
    return initVideo();
}

RECT rectFromSdl(const SDL_Rect& rect)
{
    // SDL gives a position and a size, RECT gives edges: x 1920 with w 1280 becomes left 1920,
    // right 3200.
    return RECT{rect.x, rect.y, rect.x + rect.w, rect.y + rect.h};
}

DisplayMode modeFromSdl(const SDL_DisplayMode& mode)
{
    DisplayMode result;
    // Negative values become 0 here, since a plain conversion to unsigned would turn them into
    // huge sizes.
    result.width = mode.w > 0 ? unsigned(mode.w) : 0u;
    result.height = mode.h > 0 ? unsigned(mode.h) : 0u;
    result.refreshRate = mode.refresh_rate > 0 ? unsigned(mode.refresh_rate) : 0u;
    result.format = formatFromSdlPixelFormat(mode.format);
    return result;
}

} // namespace

// [SECTION] SdlDisplay

std::vector<DisplayMode> SdlDisplay::modes()
{
    std::vector<DisplayMode> result;
    if (!videoForQuestions())
        return result;
    const int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode;
        // A mode SDL cannot describe is left out, so the list may be shorter than count. A
        // negative count, SDL's error answer, skips the loop.
        if (SDL_GetDisplayMode(0, i, &mode) == 0)
            result.push_back(modeFromSdl(mode));
    }
    return result;
}

DisplayMode SdlDisplay::currentMode()
{
    SDL_DisplayMode mode{};
    if (!videoForQuestions())
        return DisplayMode{};
    // An empty size counts as a failure too, and the desktop's mode then stands in for the current
    // one.
    if (SDL_GetCurrentDisplayMode(0, &mode) != 0 || mode.w <= 0 || mode.h <= 0) {
        if (SDL_GetDesktopDisplayMode(0, &mode) != 0)
            return DisplayMode{};
    }
    return modeFromSdl(mode);
}

RECT SdlDisplay::desktopRect()
{
    SDL_Rect bounds{};
    if (!videoForQuestions() || SDL_GetDisplayBounds(0, &bounds) != 0)
        return RECT{0, 0, 0, 0};
    return rectFromSdl(bounds);
}

RECT SdlDisplay::workArea()
{
    SDL_Rect bounds{};
    if (!videoForQuestions() || SDL_GetDisplayUsableBounds(0, &bounds) != 0)
        return desktopRect();
    return rectFromSdl(bounds);
}

WindowFrame SdlDisplay::windowFrame()
{
    return measuredFrame();
}

void SdlDisplay::rememberWindowFrame(const WindowFrame& frame)
{
    measuredFrame() = frame;
}

// [SECTION] FakeDisplay

FakeDisplay::FakeDisplay()
{
    setDesktopSize(1920, 1080);
    // The list gets a copy of the mode just set, so a later setDesktopSize leaves modeList as it
    // was.
    modeList.push_back(current);
}

void FakeDisplay::setDesktopSize(unsigned width, unsigned height)
{
    current = DisplayMode{width, height, 60, 22};
    desktop = RECT{0, 0, LONG(width), LONG(height)};
    work = desktop;
}

// [SECTION] Choosing the display

Display& display()
{
    static SdlDisplay* sdlDisplay = new SdlDisplay();
    std::shared_ptr<Display>& installed = installedDisplay();
    if (installed)
        return *installed;
    return *sdlDisplay;
}

void setDisplay(std::shared_ptr<Display> replacement)
{
    // This drops the share in the former display, so a reference obtained from display() must not
    // be kept across the call unless someone else owns that object.
    installedDisplay() = std::move(replacement);
}

unsigned formatFromSdlPixelFormat(unsigned sdlFormat)
{
    switch (sdlFormat) {
    case SDL_PIXELFORMAT_RGB888:   // also known as XRGB8888
    case SDL_PIXELFORMAT_RGB24:
        return 22;  // X8R8G8B8
    case SDL_PIXELFORMAT_ARGB8888:
        return 21;  // A8R8G8B8
    case SDL_PIXELFORMAT_RGB565:
        return 23;  // R5G6B5
    case SDL_PIXELFORMAT_RGB555:   // also known as XRGB1555
        return 24;  // X1R5G5B5
    case SDL_PIXELFORMAT_ARGB1555:
        return 25;  // A1R5G5B5
    case SDL_PIXELFORMAT_ARGB2101010:
        return 35;  // A2R10G10B10
    default:
        return 0;
    }
}

} // namespace Platform
