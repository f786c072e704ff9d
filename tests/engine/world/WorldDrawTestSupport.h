#pragma once
// What the world's draw tests share: the device interface on SDL's offscreen driver at 128 x 96
// for the whole program (data files from the source folder, effects compiled afresh), the
// demo world's effects and sun, the build's archive, textures made in the texture manager,
// a scene with a render manager and a camera to draw it into the forward target, and the
// picture read back with a few ways to look at it.
//
// Include in place of tests/platform/OffscreenTestSupport.h, in one test program each; every
// world draw test compiles shaders.
//
// [SECTION] The device and the data
// [SECTION] Pictures
// [SECTION] A scene to draw

#ifndef QUINDLE_TEST_COMPILES_SHADERS
#define QUINDLE_TEST_COMPILES_SHADERS
#endif
#include "tests/platform/OffscreenTestSupport.h"
#include "tests/engine/devices/DeviceInterfaceTestSupport.h"

#include "engine/core/File.h"
#include "engine/core/GOBFile.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/devices/D3DDevice.h"
#include "engine/devices/D3DInterface.h"
#include "engine/devices/GLRenderTarget.h"
#include "engine/graphics/EffectCache.h"
#include "engine/graphics/EffectManager.h"
#include "engine/graphics/ImageFile.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureManager.h"
#include "engine/render3d/LookAtCamera.h"
#include "engine/render3d/RenderManager.h"
#include "engine/render3d/RenderPass.h"
#include "engine/render3d/SceneGraph.h"
#include "engine/render3d/SunLightSystem.h"
#include "engine/world/BaseObjekt.h"
#include "engine/world/MeshCache.h"
#include "engine/world/ObjektManager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace WorldDrawTest {

constexpr UINT kWidth = 128;
constexpr UINT kHeight = 96;
constexpr DWORD kBlack = 0xFF000000u;

// [SECTION] The device and the data

inline Lanthorn::D3DDevice* device()
{
    return Lanthorn::D3DInterface::getInstance()->getDevice();
}

// Starts the device interface with a kWidth x kHeight window, finds data files in the source
// folder and compiles effects without the cache. Call inside ASSERT_TRUE.
inline bool startWorldDevice()
{
    if (!startDeviceInterface(kWidth, kHeight, 1024, 768, {{kWidth, kHeight, 60, 22}, {1024, 768, 60, 22}}))
        return false;
    Lanthorn::searchFolders().push_back(Lanthorn::fromOsPath(QUINDLE_SOURCE_DIR));
    Lanthorn::setEffectCacheEnabled(false);
    return true;
}

// Loads the demo world's effect list, as the game does.
inline bool loadDemoEffects()
{
    return Lanthorn::EffectManager::getInstance()->loadFile(L"data\\World\\Demo\\effects.fxf");
}

// Mounts the game's archive build/quindle.gob (after dropping any mounted before), before the
// loose files, as the game does.
inline ::testing::AssertionResult openGameArchive()
{
    Lanthorn::GOBManager* archives = Lanthorn::GOBManager::getInstance();
    archives->reset();
    auto* archive = new Lanthorn::GOBFile(L"GAME", Lanthorn::fromOsPath(QUINDLE_BINARY_DIR "/quindle.gob"), 0);
    if (!archive->isOpen()) {
        archive->release();
        return ::testing::AssertionFailure() << "the build packs build/quindle.gob before the tests";
    }
    archives->addGOBFile(archive);
    archives->sortDefaultOrder(1);
    return ::testing::AssertionSuccess();
}

// The program's test environment: starts the device, then `resources` adds what the program's
// tests draw with (it may use ASSERT_*). At the end the mesh cache, the effects and the
// archives are emptied.
class DeviceEnvironment : public ::testing::Environment {
public:
    explicit DeviceEnvironment(std::function<void()> resources = {}) : m_resources(std::move(resources)) {}
    void SetUp() override
    {
        ASSERT_TRUE(startWorldDevice());
        if (m_resources)
            m_resources();
    }
    void TearDown() override
    {
        Lanthorn::D3DInterface::getInstance()->getMeshCache()->clear();
        Lanthorn::EffectManager::getInstance()->clear();
        Lanthorn::GOBManager::getInstance()->reset();
    }

private:
    std::function<void()> m_resources;
};

// Fills the locked A8R8G8B8 rectangle of width x height texels from `texel` (0xAARRGGBB).
inline void fillTexels(const D3DLOCKED_RECT& locked, UINT width, UINT height,
                       const std::function<DWORD(UINT, UINT)>& texel)
{
    for (UINT y = 0; y < height; ++y)
        for (UINT x = 0; x < width; ++x)
            reinterpret_cast<DWORD*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch)[x] = texel(x, y);
}

// A 16 x 16 texture named `name` in the texture manager, its texels from `texel` (0xAARRGGBB).
inline void addTexture(const std::wstring& name, const std::function<DWORD(UINT, UINT)>& texel)
{
    auto* texture = new Lanthorn::Texture2D();
    texture->setName(name);
    ASSERT_TRUE(texture->createEmpty(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED));
    D3DLOCKED_RECT locked;
    RECT all = {0, 0, 16, 16};
    ASSERT_TRUE(texture->lockRect(0, locked, &all, 0));
    fillTexels(locked, 16, 16, texel);
    texture->unlockRect(0);
    Lanthorn::D3DInterface::getInstance()->getTextureManager()->addTexture(texture, true);
}

// A texture of one colour.
inline void addTexture(const std::wstring& name, DWORD colour)
{
    addTexture(name, [colour](UINT, UINT) { return colour; });
}

// [SECTION] Pictures

// The pixels of a target read back (0xAARRGGBB), row 0 at the top.
struct Picture {
    std::vector<DWORD> pixels;
    UINT width = 0, height = 0;

    DWORD at(UINT x, UINT y) const { return pixels.at(std::size_t(y) * width + x); }
    DWORD centre() const { return at(width / 2, height / 2); }
    // How many pixels `match` accepts.
    int count(const std::function<bool(DWORD)>& match) const
    {
        int n = 0;
        for (DWORD pixel : pixels)
            n += match(pixel) ? 1 : 0;
        return n;
    }
    // The mean row and column of the pixels `match` accepts; -1 when there are none.
    double meanRow(const std::function<bool(DWORD)>& match) const { return meanPlace(match, false); }
    double meanColumn(const std::function<bool(DWORD)>& match) const { return meanPlace(match, true); }

private:
    double meanPlace(const std::function<bool(DWORD)>& match, bool column) const
    {
        double sum = 0;
        int n = 0;
        for (UINT y = 0; y < height; ++y)
            for (UINT x = 0; x < width; ++x)
                if (match(pixels[std::size_t(y) * width + x])) {
                    sum += column ? x : y;
                    ++n;
                }
        return n ? sum / n : -1.0;
    }
};

// One channel of a pixel: 16 red, 8 green, 0 blue.
inline int channel(DWORD pixel, int shift)
{
    return int((pixel >> shift) & 0xFF);
}

inline int red(DWORD pixel)
{
    return channel(pixel, 16);
}

inline int green(DWORD pixel)
{
    return channel(pixel, 8);
}

inline int blue(DWORD pixel)
{
    return channel(pixel, 0);
}

// Red, green and blue added up (0 .. 765).
inline int brightness(DWORD pixel)
{
    return red(pixel) + green(pixel) + blue(pixel);
}

// How many pixels of two pictures differ by more than 8 in some channel.
inline int differingPixels(const Picture& a, const Picture& b)
{
    int count = 0;
    for (std::size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i)
        for (int shift : {0, 8, 16})
            if (std::abs(channel(a.pixels[i], shift) - channel(b.pixels[i], shift)) > 8) {
                ++count;
                break;
            }
    return count;
}

// The same within the columns [left, right) and rows [top, bottom) that both pictures hold.
inline int differingPixels(const Picture& a, const Picture& b, UINT left, UINT top, UINT right, UINT bottom)
{
    int count = 0;
    for (UINT y = top; y < bottom && y < a.height && y < b.height; ++y)
        for (UINT x = left; x < right && x < a.width && x < b.width; ++x)
            for (int shift : {0, 8, 16})
                if (std::abs(channel(a.at(x, y), shift) - channel(b.at(x, y), shift)) > 8) {
                    ++count;
                    break;
                }
    return count;
}

// The picture, or kWidth x kHeight pixels of 0 when the read gave another size, so that a test
// whose draw failed still looks at a whole picture (and fails on it).
inline Picture wholePicture(Picture picture)
{
    if (picture.pixels.size() != std::size_t(kWidth) * kHeight) {
        picture.pixels.assign(std::size_t(kWidth) * kHeight, 0);
        picture.width = kWidth;
        picture.height = kHeight;
    }
    return picture;
}

// Writes the picture as test-output/<name> in the build folder, for a look; `opaque` drops the
// target's alpha from it.
inline void writePng(const Picture& picture, const std::string& name, bool opaque = false)
{
    std::vector<DWORD> pixels = picture.pixels;
    if (opaque)
        for (DWORD& pixel : pixels)
            pixel |= 0xFF000000u;
    std::vector<std::uint8_t> bytes;
    if (!Lanthorn::encodePngToMemory(reinterpret_cast<const std::uint8_t*>(pixels.data()), picture.width,
                                     picture.height, bytes))
        return;
    const std::filesystem::path folder = std::filesystem::path(QUINDLE_BINARY_DIR) / "test-output";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    std::ofstream(folder / name, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// [SECTION] A scene to draw

// The render passes of the tests that draw through one plain pass "Standard" (T_DIFFUSE).
inline const wchar_t* const kStandardPasses =
    L"<RENDERPASSES><RENDERPASS NAME=\"Standard\" TECHNIQUE=\"T_DIFFUSE\"/>"
    L"<ACTIVE_RENDERPASSES> \"|Standard|\" </ACTIVE_RENDERPASSES></RENDERPASSES>";

// A scene graph drawn by a render manager, an object manager for the objects, and a camera with
// a 60 degree view of the target's shape. The objects given to addToScene leave the scene graph
// and are released at TearDown.
class SceneTest : public ::testing::Test {
protected:
    SceneTest() { manager.setSceneGraph(&graph); }

    void TearDown() override { clearScene(); }

    // Loads the render passes of `xml` as the file `file`; false when the text does not read.
    bool loadPasses(const std::wstring& xml, const wchar_t* file = L"draw.rp")
    {
        Lanthorn::XMLNode passes;
        if (!Lanthorn::readXML(passes, xml, 1))
            return false;
        manager.load(passes, file);
        return true;
    }

    // Loads kStandardPasses, sets `pass` to the pass "Standard" and loads the demo world's sun.
    ::testing::AssertionResult loadStandardScene(Lanthorn::RenderPass*& pass)
    {
        if (!loadPasses(kStandardPasses))
            return ::testing::AssertionFailure() << "the render passes do not read";
        pass = manager.findRenderPass(L"Standard");
        if (!pass)
            return ::testing::AssertionFailure() << "no pass \"Standard\"";
        if (!loadDemoSun())
            return ::testing::AssertionFailure() << "the demo world's sun does not read";
        return ::testing::AssertionSuccess();
    }

    // Loads the demo world's sun into the scene graph's sun light system.
    bool loadDemoSun()
    {
        Lanthorn::XMLNode sun;
        if (!Lanthorn::readXML(sun, L"data\\World\\Demo\\sunlight.sun", 0))
            return false;
        graph.getSunLightSystem().load(sun, L"sunlight.sun");
        return true;
    }

    // Puts the sun where it stands at `hour` o'clock.
    void setSunTime(int hour)
    {
        graph.getSunLightSystem().setTime(hour, 0, 0);
        graph.getSunLightSystem().update();
    }

    // Gives the camera its view (60 degrees, the target's shape) and distances.
    void setUpCamera(double nearDistance, double farDistance)
    {
        camera.setFov(60.0);
        camera.setAspectRatio(float(kWidth) / float(kHeight));
        camera.setNearFar(nearDistance, farDistance);
    }

    // Puts the camera at `eye` looking at `target`.
    void look(const D3DXVECTOR3& eye, const D3DXVECTOR3& target)
    {
        camera.setEyePosition(eye);
        camera.setLookAt(target);
        camera.updateMatrices();
    }

    // Adds the object to the scene graph, kept there until clearScene.
    void addToScene(Lanthorn::BaseObjekt* object)
    {
        made.push_back(object);
        graph.addObject(object, true);
    }

    // Takes every object added so far out of the scene graph and releases it.
    void clearScene()
    {
        for (Lanthorn::BaseObjekt* object : made) {
            graph.removeObject(object, true);
            object->release();
        }
        made.clear();
    }

    // Clears the forward target to `clear`, lets `draw` draw into it and reads it back; an
    // empty picture when there is no forward target.
    Picture drawForward(DWORD clear, const std::function<void()>& draw)
    {
        Picture picture;
        Lanthorn::GLRenderTarget* surface = manager.getForwardRenderer().getSurface();
        EXPECT_NE(surface, nullptr);
        if (!surface)
            return picture;
        device()->SetRenderTarget(surface);
        device()->clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, clear, 1.0f, 0);
        draw();
        EXPECT_TRUE(device()->readPixels(picture.pixels, picture.width, picture.height));
        device()->SetRenderTarget(nullptr);
        return picture;
    }

    Lanthorn::SceneGraph graph;
    Lanthorn::RenderManager manager{-1, -1};
    Lanthorn::ObjektManager objects;
    Lanthorn::LookAtCamera camera{L"Test"};
    std::vector<Lanthorn::BaseObjekt*> made;
};

} // namespace WorldDrawTest
