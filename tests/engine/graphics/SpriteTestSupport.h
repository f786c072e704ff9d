#pragma once
// The start of a test program that draws through the batched sprite renderer on a real
// (offscreen) device: the device interface with the effect cache off, and the shipped sprite
// effect compiled from the source tree. Include after tests/platform/OffscreenTestSupport.h
// (with QUINDLE_TEST_COMPILES_SHADERS defined) and call once per program, as a test suite
// starts; a program whose device is started otherwise can load the effect alone.

#include "tests/engine/devices/DeviceInterfaceTestSupport.h"

#include "engine/graphics/Effect.h"
#include "engine/graphics/EffectCache.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Compiles data/FX/Sprite.fx from the source tree on the running device, with the effect
// cache off. The effect, kept to the end of the program; nullptr when it does not build.
inline Lanthorn::Effect* loadShippedSpriteEffect()
{
    Lanthorn::setEffectCacheEnabled(false);
    std::ifstream in(std::string(QUINDLE_SOURCE_DIR) + "/data/FX/Sprite.fx", std::ios::binary);
    const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto* effect = new Lanthorn::Effect();
    if (!effect->loadFromSource(source, L"data\\FX\\Sprite.fx"))
        return nullptr;
    return effect;
}

// Starts the device interface (see startDeviceInterface) and compiles data/FX/Sprite.fx. The
// effect, kept to the end of the program; nullptr when either step fails.
inline Lanthorn::Effect* startSpriteDevice(unsigned width, unsigned height, unsigned desktopWidth,
                                           unsigned desktopHeight, const std::vector<Platform::DisplayMode>& modes)
{
    Lanthorn::setEffectCacheEnabled(false);
    if (!startDeviceInterface(width, height, desktopWidth, desktopHeight, modes))
        return nullptr;
    return loadShippedSpriteEffect();
}
