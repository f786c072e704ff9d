// The walker drawn on a real device (SDL's offscreen driver, 128 x 96) with the world's mesh
// effect through a plain pass, lit by the demo world's sun: skinned on the processor into a
// vertex buffer made at the first draw, its arm bending between two moments of the walk, the
// same moment giving the same picture again, and a mesh that asks for another way of skinning
// leaving its skinned containers undrawn.

#include "tests/engine/world/WorldDrawTestSupport.h"

#include "engine/world/AnimatedMesh.h"
#include "engine/world/AnimatedMeshObjekt.h"
#include "engine/world/AnimationController.h"
#include "engine/world/MeshLoader.h"
#include "tests/engine/core/LogCapture.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Lanthorn;
using namespace WorldDrawTest;

namespace {

const ::testing::Environment* const g_environment = ::testing::AddGlobalTestEnvironment(new DeviceEnvironment([] {
    ASSERT_TRUE(loadDemoEffects());
    // The walker the build makes comes from the game's archive, as in the game.
    ASSERT_TRUE(openGameArchive());
    MeshLoader loader(nullptr);
    AnimatedMesh* walker = loader.loadAnimatedMesh(L"walker", L"data\\World\\Meshes\\walker.gltf", 0);
    ASSERT_NE(walker, nullptr);
    D3DInterface::getInstance()->getMeshCache()->addAnimatedMesh(walker);
}));

int drawnPixels(const Picture& picture)
{
    return picture.count([](DWORD pixel) { return pixel != kBlack; });
}

// The pass "Standard", the demo world's sun at noon, and a camera 2.2 in front of the walker
// (which faces -z) at the height of its arms.
class AnimatedMeshObjektDrawTest : public SceneTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(loadStandardScene(pass));
        setSunTime(12);
        setUpCamera(0.5, 100.0);
        look(D3DXVECTOR3(0, 1.1f, -2.2f), D3DXVECTOR3(0, 1.1f, 0));

        XMLNode element;
        ASSERT_TRUE(readXML(element,
                            L"<OBJEKT NAME=\"Walker\" TYPE=\"ANI_MESH\"><BASE_DATA EFFECT=\"MeshFX\">"
                            L"<RENDERPASSES DEFAULT=\"0\"><Standard/></RENDERPASSES></BASE_DATA>"
                            L"<ANIMESH_DATA NAME=\"walker\"/></OBJEKT>",
                            1));
        walker = new AnimatedMeshObjekt(element, &objects);
        ASSERT_NE(walker->getController(), nullptr);
        addToScene(walker);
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
        return wholePicture(drawForward(kBlack, [this] { pass->render(&camera); }));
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

    RenderPass* pass = nullptr;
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
    const int armChange = differingPixels(start, quarter, 44, 0, 59, kHeight); // columns 44 to 58
    EXPECT_GT(armChange, 15) << "the left arm moved";
    poseAt(0.0);
    EXPECT_EQ(differingPixels(start, frame()), 0) << "the same moment gives the same picture";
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
