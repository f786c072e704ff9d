// Animated mesh objects from object files: what "ANIMESH_DATA" reads, a controller of their
// own cloned from the mesh's, the event at the end of each period, the longest step, and
// objects (and copies) of one mesh animating on their own.

#include "engine/core/Text.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/devices/D3DInterface.h"
#include "engine/world/AnimatedMesh.h"
#include "engine/world/AnimatedMeshObjekt.h"
#include "engine/world/AnimationController.h"
#include "engine/world/MeshCache.h"
#include "engine/world/MeshLoader.h"
#include "engine/world/ObjektFactory.h"
#include "tests/engine/core/LogCapture.h"
#include "tests/engine/world/AnimatedMeshTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Lanthorn;

namespace {

// Lists the two-bone mesh as "swinger" in the device interface's cache unless it is there.
AnimatedMesh* listSwinger()
{
    MeshCache* cache = D3DInterface::getInstance()->getMeshCache();
    if (AnimatedMesh* mesh = cache->findAnimatedMesh(L"swinger"))
        return mesh;
    Platform::ImportedAnimatedMesh imported = AnimatedMeshTest::twoBoneMesh();
    MeshLoader loader(nullptr);
    AnimatedMesh* mesh = loader.buildAnimatedMesh(L"swinger", L"swinger.gltf", imported);
    cache->addAnimatedMesh(mesh);
    return mesh;
}

// An object of the factory for an "ANI_MESH" element with these "ANIMESH_DATA" attributes.
BaseObjekt* made(const std::wstring& data, const std::wstring& textures = L"")
{
    listSwinger();
    XMLNode element;
    EXPECT_TRUE(readXML(element,
                        L"<OBJEKT NAME=\"Walker\" TYPE=\"ANI_MESH\">\n<ANIMESH_DATA " + data + L"/>" + textures +
                            L"</OBJEKT>",
                        1));
    ObjektReadScope scope(L"tests/walker.wld");
    return createObjekt(element, nullptr);
}

struct Released {
    void operator()(BaseObjekt* object) const { object->release(); }
};
using ObjektPointer = std::unique_ptr<BaseObjekt, Released>;

// Counts the events an object tells of, by track.
struct EventCounter : has_slots {
    std::vector<int> tracks;
    const AnimationSet* lastSet = nullptr;
    void onEvent(AnimatedMeshObjekt&, int track, const AnimationSet* set)
    {
        tracks.push_back(track);
        lastSet = set;
    }
};

double trackPosition(const AnimatedMeshObjekt& object, unsigned track = 0)
{
    TrackDescription description;
    EXPECT_TRUE(object.getController()->getTrackDescription(track, description));
    return description.position;
}

TEST(AnimatedMeshObjektTest, TheFactoryBuildsItWithItsDataAndAControllerOfItsOwn)
{
    ObjektPointer object(made(L"NAME=\"swinger\" SPECULAR_POWER=\"8\" SPECULAR_AMOUNT=\"0.5\" SHADOW_RECEIVE=\"0.25\" "
                              L"BUMP_AMOUNT=\"0.3\" REFLECTION_AMOUNT=\"0.2\""));
    auto* walker = dynamic_cast<AnimatedMeshObjekt*>(object.get());
    ASSERT_NE(walker, nullptr);
    EXPECT_EQ(walker->getAnimatedMesh(), listSwinger());
    ASSERT_NE(walker->getController(), nullptr);
    EXPECT_NE(walker->getController(), listSwinger()->animationController.get());
    EXPECT_EQ(walker->getSpecularPower(), 8.0f);
    EXPECT_EQ(walker->getSpecularAmount(), 0.5f);
    EXPECT_EQ(walker->getShadow(), 0.75f);
    EXPECT_EQ(walker->getBumpAmount(), 0.3f);
    EXPECT_EQ(walker->getReflectionAmount(), 0.2f);
    EXPECT_FALSE(walker->getOwnBump());

    // A name the cache does not hold: logged; no mesh, no controller, nothing moves or breaks.
    LogCapture log;
    ObjektPointer lost(made(L"NAME=\"nobody\" SPECULAR_POWER=\"inf\""));
    auto* nobody = dynamic_cast<AnimatedMeshObjekt*>(lost.get());
    ASSERT_NE(nobody, nullptr);
    EXPECT_EQ(nobody->getAnimatedMesh(), nullptr);
    EXPECT_EQ(nobody->getController(), nullptr);
    EXPECT_EQ(nobody->getSpecularPower(), 55.0f);
    nobody->advanceAnimation(1.0);
    nobody->update(nullptr);
    nobody->render(nullptr);
    EXPECT_NE(log.text.find("tests/walker.wld:2"), std::string::npos) << log.text;
    EXPECT_NE(log.text.find("no animated mesh named \"nobody\""), std::string::npos) << log.text;
}

// The set has a period of 2 seconds; positions are in seconds of the track.
TEST(AnimatedMeshObjektTest, TheEventComesOnceForEachEndOfAPeriod)
{
    struct Case {
        double from, step;
        float speed;
        bool enabled;
        int events;
    };
    const Case cases[] = {
        {1.5, 1.0, 1.0f, true, 1},   // through the end at 2
        {3.0, 1.0, 1.0f, true, 1},   // onto the end at 4: told now ...
        {4.0, 0.5, 1.0f, true, 0},   // ... and not again when leaving it
        {2.0, 2.0, 1.25f, true, 1},  // from one end to past the next
        {-1.0, 1.0, 2.0f, true, 1},  // from -0.5 to 0.5 periods
        {0.5, 1.0, 1.0f, true, 0},   // within a period
        {1.5, 1.0, 1.0f, false, 0},  // a disabled track does not move
        {1.5, 1.0, 0.0f, true, 0},   // nor one at speed 0
        {2.5, 1.0, -1.0f, true, 1},  // backwards through the start of a period
    };
    ObjektPointer object(made(L"NAME=\"swinger\""));
    auto* walker = dynamic_cast<AnimatedMeshObjekt*>(object.get());
    ASSERT_NE(walker, nullptr);
    AnimationController* controller = walker->getController();
    EventCounter counter;
    walker->animationEvent.connect(&counter, &EventCounter::onEvent);
    for (const Case& c : cases) {
        SCOPED_TRACE("from " + std::to_string(c.from) + " by " + std::to_string(c.step) + " at speed " +
                     std::to_string(c.speed));
        counter.tracks.clear();
        controller->setTrackPosition(0, c.from);
        controller->setTrackSpeed(0, c.speed);
        controller->setTrackEnable(0, c.enabled);
        walker->advanceAnimation(c.step);
        EXPECT_EQ(int(counter.tracks.size()), c.events);
        if (c.events)
            EXPECT_EQ(counter.tracks[0], 0);
    }
    EXPECT_EQ(counter.lastSet, controller->getAnimationSet(0));
}

TEST(AnimatedMeshObjektTest, OneStepAdvancesAtMostTwoSeconds)
{
    ObjektPointer object(made(L"NAME=\"swinger\""));
    auto* walker = dynamic_cast<AnimatedMeshObjekt*>(object.get());
    ASSERT_NE(walker, nullptr);
    walker->advanceAnimation(5.0);
    EXPECT_DOUBLE_EQ(trackPosition(*walker), 2.0);
    walker->advanceAnimation(-1.0);
    EXPECT_DOUBLE_EQ(trackPosition(*walker), 2.0) << "time does not run back";
}

// Two objects and a copy of one mesh: each plays from its own position, and each draws its own
// pose because render applies its controller again.
TEST(AnimatedMeshObjektTest, ObjectsOfOneMeshAndCopiesAnimateOnTheirOwn)
{
    ObjektPointer first(made(L"NAME=\"swinger\""));
    ObjektPointer second(made(L"NAME=\"swinger\""));
    auto* a = dynamic_cast<AnimatedMeshObjekt*>(first.get());
    auto* b = dynamic_cast<AnimatedMeshObjekt*>(second.get());
    ASSERT_TRUE(a && b);
    AnimatedMesh* mesh = listSwinger();
    MeshFrame* arm = mesh->getRootFrame()->firstChild;

    a->advanceAnimation(1.0); // the arm turned 90 degrees
    EXPECT_NEAR(arm->combinedMatrix._11, 0.0f, 1e-5f);
    b->advanceAnimation(0.0);
    EXPECT_NEAR(arm->combinedMatrix._11, 1.0f, 1e-5f) << "the second object's pose: unturned";
    EXPECT_DOUBLE_EQ(trackPosition(*a), 1.0);
    EXPECT_DOUBLE_EQ(trackPosition(*b), 0.0);
    TrackDescription template_;
    mesh->animationController->getTrackDescription(0, template_);
    EXPECT_DOUBLE_EQ(template_.position, 0.0) << "the mesh's own controller stays where it was";

    ObjektPointer copy(a->clone());
    auto* c = dynamic_cast<AnimatedMeshObjekt*>(copy.get());
    ASSERT_NE(c, nullptr);
    ASSERT_NE(c->getController(), nullptr);
    EXPECT_NE(c->getController(), a->getController());
    EXPECT_DOUBLE_EQ(trackPosition(*c), 0.0) << "a copy starts from the mesh's state";
    EXPECT_EQ(c->getAnimatedMesh(), mesh);
    EXPECT_EQ(c->animationEvent.connectionCount(), 0u);
}

} // namespace
