// The walker drawn on a real device (SDL's offscreen driver, 128 x 96) with the world's mesh
// effect through a plain pass, lit by the demo world's sun: skinned on the processor into a
// vertex buffer made at the first draw, its arm bending between two moments of the walk, the
// same moment giving the same picture again, and a mesh that asks for another way of skinning
// leaving its skinned containers undrawn.

#define QUINDLE_TEST_COMPILES_SHADERS
#include "tests/platform/OffscreenTestSupport.h"
#include "tests/engine/devices/DeviceInterfaceTestSupport.h"

#include "engine/core/File.h"
#include "engine/core/GOBFile.h"
#include "engine/core/Text.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/devices/D3DDevice.h"
#include "engine/devices/D3DInterface.h"
#include "engine/devices/GLRenderTarget.h"
#include "engine/graphics/EffectCache.h"
#include "engine/graphics/EffectManager.h"
#include "engine/render3d/LookAtCamera.h"
#include "engine/render3d/RenderManager.h"
#include "engine/render3d/RenderPass.h"
#include "engine/render3d/SceneGraph.h"
#include "engine/render3d/SunLightSystem.h"
#include "engine/world/AnimatedMesh.h"
#include "engine/world/AnimatedMeshObjekt.h"
#include "engine/world/AnimationController.h"
#include "engine/world/MeshCache.h"
#include "engine/world/MeshLoader.h"
#include "engine/world/ObjektManager.h"
#include "tests/engine/core/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace Lanthorn;

namespace {

constexpr UINT kWidth = 128;
constexpr UINT kHeight = 96;
constexpr DWORD kBlack = 0xFF000000u;

class DeviceEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        ASSERT_TRUE(startDeviceInterface(kWidth, kHeight, 1024, 768, {{kWidth, kHeight, 60, 22}, {1024, 768, 60, 22}}));
        searchFolders().push_back(fromOsPath(QUINDLE_SOURCE_DIR));
        setEffectCacheEnabled(false);
        ASSERT_TRUE(EffectManager::getInstance()->loadFile(L"data\\World\\Demo\\effects.fxf"));
        // The walker the build makes comes from the game's archive, as in the game.
        GOBManager* archives = GOBManager::getInstance();
        archives->reset();
        auto* archive = new GOBFile(L"GAME", fromOsPath(QUINDLE_BINARY_DIR "/quindle.gob"), 0);
        ASSERT_TRUE(archive->isOpen()) << "the build packs build/quindle.gob before the tests";
        archives->addGOBFile(archive);
        archives->sortDefaultOrder(1);
        MeshLoader loader(nullptr);
        AnimatedMesh* walker = loader.loadAnimatedMesh(L"walker", L"data\\World\\Meshes\\walker.gltf", 0);
        ASSERT_NE(walker, nullptr);
        D3DInterface::getInstance()->getMeshCache()->addAnimatedMesh(walker);
    }
    void TearDown() override
    {
        D3DInterface::getInstance()->getMeshCache()->clear();
        EffectManager::getInstance()->clear();
        GOBManager::getInstance()->reset();
    }
};

const ::testing::Environment* const g_environment = ::testing::AddGlobalTestEnvironment(new DeviceEnvironment);

D3DDevice* device()
{
    return D3DInterface::getInstance()->getDevice();
}

struct Picture {
    std::vector<DWORD> pixels;
    UINT width = 0, height = 0;
    DWORD at(UINT x, UINT y) const { return pixels.at(std::size_t(y) * width + x); }
};

int channel(DWORD pixel, int shift)
{
    return int((pixel >> shift) & 0xFF);
}

// How many pixels of the columns [left, right] differ by more than 8 in some channel.
int differingPixels(const Picture& a, const Picture& b, UINT left, UINT right)
{
    int count = 0;
    for (UINT y = 0; y < a.height && y < b.height; ++y)
        for (UINT x = left; x <= right && x < a.width; ++x)
            for (int shift : {0, 8, 16})
                if (std::abs(channel(a.at(x, y), shift) - channel(b.at(x, y), shift)) > 8) {
                    ++count;
                    break;
                }
    return count;
}

int drawnPixels(const Picture& picture)
{
    int count = 0;
    for (DWORD pixel : picture.pixels)
        count += pixel != kBlack;
    return count;
}

// The pass "Standard", the demo world's sun at noon, and a camera 2.2 in front of the walker
// (which faces -z) at the height of its arms.
class AnimatedMeshObjektDrawTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager.setSceneGraph(&graph);
        XMLNode passes;
        ASSERT_TRUE(readXML(passes,
                            L"<RENDERPASSES><RENDERPASS NAME=\"Standard\" TECHNIQUE=\"T_DIFFUSE\"/>"
                            L"<ACTIVE_RENDERPASSES> \"|Standard|\" </ACTIVE_RENDERPASSES></RENDERPASSES>",
                            1));
        manager.load(passes, L"draw.rp");
        pass = manager.findRenderPass(L"Standard");
        ASSERT_NE(pass, nullptr);
        XMLNode sun;
        ASSERT_TRUE(readXML(sun, L"data\\World\\Demo\\sunlight.sun", 0));
        graph.getSunLightSystem().load(sun, L"sunlight.sun");
        graph.getSunLightSystem().setTime(12, 0, 0);
        graph.getSunLightSystem().update();
        camera.setFov(60.0);
        camera.setAspectRatio(float(kWidth) / float(kHeight));
        camera.setNearFar(0.5, 100.0);
        camera.setEyePosition(D3DXVECTOR3(0, 1.1f, -2.2f));
        camera.setLookAt(D3DXVECTOR3(0, 1.1f, 0));
        camera.updateMatrices();

        XMLNode element;
        ASSERT_TRUE(readXML(element,
                            L"<OBJEKT NAME=\"Walker\" TYPE=\"ANI_MESH\"><BASE_DATA EFFECT=\"MeshFX\">"
                            L"<RENDERPASSES DEFAULT=\"0\"><Standard/></RENDERPASSES></BASE_DATA>"
                            L"<ANIMESH_DATA NAME=\"walker\"/></OBJEKT>",
                            1));
        walker = new AnimatedMeshObjekt(element, &objects);
        ASSERT_NE(walker->getController(), nullptr);
        graph.addObject(walker, true);
    }

    void TearDown() override
    {
        if (!walker)
            return;
        graph.removeObject(walker, true);
        walker->release();
    }

    // The walk at `seconds` from its start.
    void poseAt(double seconds)
    {
        walker->getController()->setTrackPosition(0, seconds);
        walker->advanceAnimation(0.0);
    }

    // Draws the pass into the forward target cleared to black and reads it.
    Picture frame()
    {
        Picture picture;
        GLRenderTarget* surface = manager.getForwardRenderer().getSurface();
        EXPECT_NE(surface, nullptr);
        if (!surface)
            return picture;
        device()->SetRenderTarget(surface);
        device()->clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 1.0f, 0);
        pass->render(&camera);
        EXPECT_TRUE(device()->readPixels(picture.pixels, picture.width, picture.height));
        device()->SetRenderTarget(nullptr);
        if (picture.pixels.size() != std::size_t(kWidth) * kHeight) {
            picture.pixels.assign(std::size_t(kWidth) * kHeight, 0);
            picture.width = kWidth;
            picture.height = kHeight;
        }
        return picture;
    }

    // The first skinned container of the walker.
    MeshContainer* skinnedContainer()
    {
        std::vector<MeshFrame*> pending{walker->getAnimatedMesh()->getRootFrame()};
        while (!pending.empty()) {
            MeshFrame* frame = pending.back();
            pending.pop_back();
            for (MeshContainer* container = frame->meshContainer; container; container = container->next)
                if (container->skinInfo)
                    return container;
            for (MeshFrame* next : {frame->sibling, frame->firstChild})
                if (next)
                    pending.push_back(next);
        }
        return nullptr;
    }

    SceneGraph graph;
    RenderManager manager{-1, -1};
    ObjektManager objects;
    RenderPass* pass = nullptr;
    LookAtCamera camera{L"Test"};
    AnimatedMeshObjekt* walker = nullptr;
};

// The left arm hangs at x -0.38 .. -0.26, on the screen's left: about columns 49 to 55. At a
// quarter of the walk it has swung forward with its elbow bent; at the start it hangs nearly
// straight.
TEST_F(AnimatedMeshObjektDrawTest, TheWalkersArmBendsBetweenTwoMomentsOfTheWalk)
{
    MeshContainer* skinned = skinnedContainer();
    ASSERT_NE(skinned, nullptr);
    EXPECT_EQ(skinned->mesh->getVertexBuffer(), nullptr) << "nothing on the device before the first draw";
    poseAt(0.0);
    const Picture start = frame();
    EXPECT_NE(skinned->mesh->getVertexBuffer(), nullptr);
    EXPECT_GT(drawnPixels(start), 400) << "the walker is drawn";
    EXPECT_EQ(start.at(2, 2), kBlack) << "only the walker is drawn";
    // The body in the middle, lit in its cloth's red.
    const DWORD body = start.at(kWidth / 2, 40);
    EXPECT_GT(channel(body, 16), channel(body, 0) + 20);

    poseAt(0.25);
    const Picture quarter = frame();
    const int armChange = differingPixels(start, quarter, 44, 58);
    EXPECT_GT(armChange, 15) << "the left arm moved";
    poseAt(0.0);
    EXPECT_EQ(differingPixels(start, frame(), 0, kWidth - 1), 0) << "the same moment gives the same picture";
}

TEST_F(AnimatedMeshObjektDrawTest, SkinnedContainersOfAMeshSkinnedAnotherWayAreNotDrawn)
{
    AnimatedMesh* mesh = walker->getAnimatedMesh();
    ASSERT_NE(mesh, nullptr);
    poseAt(0.0);
    mesh->skinningMethod = 1;
    const Picture skipped = frame();
    mesh->skinningMethod = 0;
    EXPECT_EQ(drawnPixels(skipped), 0) << "the walker is one skinned container";
    EXPECT_GT(drawnPixels(frame()), 400);
}

} // namespace
