#pragma once
// The process's device interface with a real device, for test programs that draw through
// the engine's own objects (sprites, fonts, render targets): SDL's offscreen driver, a fake
// display with the given desktop and modes, and a windowed device of the given size.
//
// Include after tests/platform/OffscreenTestSupport.h and call once, from a test
// environment's SetUp, inside ASSERT_TRUE.

#include "engine/devices/AppWindow.h"
#include "engine/devices/D3DInitParams.h"
#include "engine/devices/D3DInterface.h"
#include "platform/Display.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

// Starts the device interface with a window of width x height on a desktop of the given size
// that offers `modes`. False (with the reason on the test's output) when it cannot.
inline bool startDeviceInterface(unsigned width, unsigned height, unsigned desktopWidth, unsigned desktopHeight,
                                 const std::vector<Platform::DisplayMode>& modes)
{
    setenv("QUINDLE_NO_DIALOGS", "1", 1);
    std::string error;
    if (!startOffscreenVideo(error)) {
        std::fprintf(stderr, "no offscreen video: %s\n", error.c_str());
        return false;
    }
    auto display = std::make_shared<Platform::FakeDisplay>();
    display->setDesktopSize(desktopWidth, desktopHeight);
    display->modeList = modes;
    Platform::setDisplay(display);
    // Kept to the end of the program: the device interface keeps pointers to them.
    auto* window = new Lanthorn::AppWindow();
    auto* settings = new Lanthorn::D3DInitParams(window);
    settings->displayMode = D3DDISPLAYMODE{width, height, 60, D3DFMT_X8R8G8B8};
    settings->presentParams.Windowed = TRUE;
    return Lanthorn::D3DInterface::getInstance()->init(settings);
}
