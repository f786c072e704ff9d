#pragma once
// What the drawing benchmarks share: the process's device interface in a window on SDL's
// offscreen driver (Mesa llvmpipe, no display needed), the batched sprite's "Sprite" effect
// read from the repository's data folder, and the timed loop of GUI frames.

#include "engine/devices/AppWindow.h"
#include "engine/devices/D3DDevice.h"
#include "engine/devices/D3DInitParams.h"
#include "engine/devices/D3DInterface.h"
#include "engine/graphics/Effect.h"
#include "engine/graphics/SpritePair.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureManager.h"
#include "engine/gui/GUISystem.h"
#include "platform/Display.h"
#include "platform/Video.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace BenchSupport {

// Starts the device interface in a window of `width` x `height` on a desktop of
// `desktopWidth` x `desktopHeight` that offers both sizes. The window and its settings live
// until the program ends. False when there is no video or no device.
inline bool startOffscreenDevice(unsigned width, unsigned height, unsigned desktopWidth, unsigned desktopHeight)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("QUINDLE_NO_DIALOGS", "1", 1);
    std::string error;
    if (!Platform::initVideo(&error))
        return false;
    auto display = std::make_shared<Platform::FakeDisplay>();
    display->setDesktopSize(int(desktopWidth), int(desktopHeight));
    display->modeList = {{width, height, 60, 22}};
    if (width != desktopWidth || height != desktopHeight)
        display->modeList.push_back({desktopWidth, desktopHeight, 60, 22});
    Platform::setDisplay(display);
    static Lanthorn::AppWindow* window = new Lanthorn::AppWindow();
    static Lanthorn::D3DInitParams* settings = new Lanthorn::D3DInitParams(window);
    settings->displayMode = D3DDISPLAYMODE{width, height, 60, D3DFMT_X8R8G8B8};
    settings->presentParams.Windowed = TRUE;
    return Lanthorn::D3DInterface::getInstance()->init(settings);
}

// The batched sprite's effect compiled from data/FX/Sprite.fx and given to the batched sprite
// of the device interface (which keeps a reference); null when it does not compile.
inline Lanthorn::Effect* useSpriteEffect()
{
    std::ifstream in(std::filesystem::path(__FILE__).parent_path().parent_path() / "data" / "FX" / "Sprite.fx");
    const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto* effect = new Lanthorn::Effect();
    if (!effect->loadFromSource(source, L"data\\FX\\Sprite.fx")) {
        effect->release();
        return nullptr;
    }
    Lanthorn::D3DInterface::getInstance()->getSpritePair()->getSprite()->setEffect(effect);
    return effect;
}

// Adds a blank 64 x 64 picture of that name to the device's texture manager; false when it
// cannot be made.
inline bool addBlankTexture(const std::wstring& name)
{
    auto* texture = new Lanthorn::Texture2D();
    texture->setName(name);
    if (!texture->createEmpty(64, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED))
        return false;
    return Lanthorn::D3DInterface::getInstance()->getTextureManager()->addTexture(texture, true);
}

// GUIRECT keys placing a window at (x, y) with size w x h in pixels of its parent.
inline std::wstring placedRect(float x, float y, float w, float h)
{
    return L"<GUIRECT><POS_TL X_OFF=\"" + std::to_wstring(x) + L"\" Y_OFF=\"" + std::to_wstring(y) +
           L"\"/><SIZE X_OFF=\"" + std::to_wstring(w) + L"\" Y_OFF=\"" + std::to_wstring(h) + L"\"/></GUIRECT>";
}

// Times one GUI frame per iteration: the GUI system's update by a 60th of a second and its
// drawing. Outside the timed region: `beforeFrame` (may be empty), the scene's start and clear,
// and its end, where glFinish waits for the rasteriser. Returns the last frame's draw calls.
inline unsigned long long timeGUIFrames(benchmark::State& state, const std::function<void()>& beforeFrame)
{
    Lanthorn::GUISystem* gui = Lanthorn::GUISystem::getInstance();
    Lanthorn::D3DDevice* device = Lanthorn::D3DInterface::getInstance()->getDevice();
    unsigned long long calls = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (beforeFrame)
            beforeFrame();
        device->beginScene();
        device->clear(0xFF1E6432);
        const unsigned long long before = device->getDrawCallCount();
        state.ResumeTiming();
        gui->update(1.0 / 60.0);
        gui->draw();
        state.PauseTiming();
        calls = device->getDrawCallCount() - before;
        device->endScene();
        glFinish();
        state.ResumeTiming();
    }
    return calls;
}

} // namespace BenchSupport
