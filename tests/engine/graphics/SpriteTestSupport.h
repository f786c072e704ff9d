#pragma once
// The start of a test program that draws through the batched sprite renderer on a real
// (offscreen) device: the device interface with the effect cache off, and the shipped sprite
// effect compiled from the source tree. Include after tests/platform/OffscreenTestSupport.h
// (with QUINDLE_TEST_COMPILES_SHADERS defined) and call once per program, as a test suite
// starts; a program whose device is started otherwise can load the effect alone. Also: a
// square texture target to draw into and read back, textures of given texels, and a colour
// comparison with a tolerance for blended pixels.

#include "tests/engine/devices/DeviceInterfaceTestSupport.h"

#include "engine/devices/D3DDevice.h"
#include "engine/devices/GLRenderTarget.h"
#include "engine/graphics/Effect.h"
#include "engine/graphics/EffectCache.h"
#include "engine/graphics/Texture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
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

// A colour as "0xAARRGGBB", for failure messages.
inline std::string hexColour(DWORD value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", unsigned(value));
    return text;
}

// Each colour channel of `actual` within `tolerance` of `expected` (alpha not compared).
inline void expectColourNear(DWORD actual, DWORD expected, const std::string& what, int tolerance = 1)
{
    for (int shift : {0, 8, 16}) {
        const int a = int((actual >> shift) & 0xFF);
        const int e = int((expected >> shift) & 0xFF);
        EXPECT_LE(std::abs(a - e), tolerance) << what << ": " << hexColour(actual) << " vs " << hexColour(expected);
    }
}

// A new managed A8R8G8B8 texture (reference count 1) whose texel (x, y) is `colour(x, y)`.
inline Lanthorn::Texture2D* createTexelTexture(unsigned width, unsigned height,
                                               const std::function<DWORD(unsigned, unsigned)>& colour)
{
    auto* texture = new Lanthorn::Texture2D();
    EXPECT_TRUE(texture->createEmpty(width, height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED));
    D3DLOCKED_RECT locked{};
    const RECT all{0, 0, LONG(width), LONG(height)};
    EXPECT_TRUE(texture->lockRect(0, locked, &all, 0));
    for (unsigned y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<DWORD*>(static_cast<unsigned char*>(locked.pBits) + y * locked.Pitch);
        for (unsigned x = 0; x < width; ++x)
            row[x] = colour(x, y);
    }
    EXPECT_TRUE(texture->unlockRect(0));
    return texture;
}

// A square A8R8G8B8 texture target of the running device (with a stencil buffer when asked),
// to draw into and read back.
class TestPixelTarget {
public:
    // Creates the target; `ok` tells whether it could be made.
    TestPixelTarget(int size, bool withStencil) : m_size(size)
    {
        m_texture.reset(Lanthorn::DeviceTexture2D::create(UINT(size), UINT(size), 1, D3DUSAGE_RENDERTARGET,
                                                          D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT));
        if (m_texture)
            m_target = Lanthorn::GLRenderTarget::create(*m_texture->getGLTexture(), withStencil);
    }
    // Returns the device to the back buffer first.
    ~TestPixelTarget()
    {
        if (Lanthorn::D3DDevice* device = this->device())
            device->SetRenderTarget(nullptr);
    }
    bool ok() const { return m_target != nullptr; }

    // Makes the device draw into the target and clears it (colour, and stencil to 0 when it has one).
    bool use(DWORD colour)
    {
        Lanthorn::D3DDevice* device = this->device();
        if (!device || !m_target || device->SetRenderTarget(m_target.get()) != D3D_OK)
            return false;
        const DWORD stencil = m_target->hasDepth() ? D3DCLEAR_STENCIL : 0;
        return device->clear(D3DCLEAR_TARGET | stencil, colour, 1.0f, 0) == D3D_OK;
    }
    // The target's pixels, row by row from the top, as 0xAARRGGBB.
    std::vector<DWORD> pixels() const
    {
        std::vector<DWORD> values;
        UINT width = 0;
        UINT height = 0;
        EXPECT_TRUE(device()->readPixels(values, width, height));
        EXPECT_EQ(width, UINT(m_size));
        return values;
    }

private:
    struct TextureRelease {
        void operator()(Lanthorn::DeviceTexture2D* texture) const
        {
            if (texture)
                texture->Release();
        }
    };
    static Lanthorn::D3DDevice* device() { return Lanthorn::D3DInterface::getInstance()->getDevice(); }

    int m_size;
    std::unique_ptr<Lanthorn::DeviceTexture2D, TextureRelease> m_texture;
    std::unique_ptr<Lanthorn::GLRenderTarget> m_target;
};
