#pragma once
// One offscreen window and graphics device for a whole texture test program: device
// textures live in GL, so every test needs the device. Include once per program; it
// registers itself as a global test environment.

#define QUINDLE_TEST_COMPILES_SHADERS
#include "tests/platform/OffscreenTestSupport.h"

#include "engine/devices/D3DDevice.h"
#include "engine/devices/D3DInterface.h"
#include "engine/graphics/TextureManager.h"
#include "platform/Window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace TextureTestSupport {

using namespace Lanthorn;

class OffscreenDevice : public ::testing::Environment {
public:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(startOffscreenVideo(error)) << error;
        m_window = Platform::Window::create(
            L"Texture test", 0, 0, 32, 32,
            [](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
                return Platform::defWindowProc(hwnd, message, wParam, lParam);
            },
            &error);
        ASSERT_NE(m_window, nullptr) << error;
        D3DPRESENT_PARAMETERS parameters{};
        parameters.BackBufferWidth = 32;
        parameters.BackBufferHeight = 32;
        parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
        parameters.BackBufferCount = 1;
        parameters.hDeviceWindow = m_window->handle();
        parameters.Windowed = TRUE;
        m_device = D3DDevice::create(parameters, &error);
        ASSERT_NE(m_device, nullptr) << error;
    }
    void TearDown() override
    {
        D3DInterface::getInstance()->getTextureManager()->releaseAll();
        m_device.reset();
    }

private:
    Platform::Window* m_window = nullptr;
    std::unique_ptr<D3DDevice> m_device;
};

const auto* const g_device = ::testing::AddGlobalTestEnvironment(new OffscreenDevice);

} // namespace TextureTestSupport
