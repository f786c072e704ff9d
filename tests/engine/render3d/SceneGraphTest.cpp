// The scene graph: which objects it holds, the render lists it hands out (filtered, sorted,
// lit) and how it follows objects that move or die.

#include "engine/core/XMLFile.h"
#include "engine/render3d/LookAtCamera.h"
#include "engine/render3d/SceneGraph.h"
#include "tests/engine/world/WorldTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Lanthorn;
using WorldTest::TestObjekt;

namespace {

// An object counting the sun light it is handed.
class LitObjekt : public TestObjekt {
public:
    using TestObjekt::TestObjekt;
    void setLightParams(const D3DXVECTOR3& direction, const D3DXCOLOR& diffuse, const D3DXCOLOR& ambient) override
    {
        ++lightCalls;
        TestObjekt::setLightParams(direction, diffuse, ambient);
    }
    int lightCalls = 0;
};

// An object of the element text.
std::unique_ptr<LitObjekt> objectFrom(const std::wstring& text)
{
    XMLNode element;
    EXPECT_TRUE(readXML(element, text, 1));
    return std::make_unique<LitObjekt>(element);
}

// An object named `name` at x = `x` with the "BASE_DATA" attributes and children given.
std::unique_ptr<LitObjekt> objectAt(const std::wstring& name, float x, const std::wstring& attributes = L"",
                                    const std::wstring& children = L"")
{
    return objectFrom(L"<OBJEKT NAME=\"" + name + L"\"><BASE_DATA " + attributes + L"><POSITION X=\"" +
                      std::to_wstring(x) + L"\"/>" + children + L"</BASE_DATA></OBJEKT>");
}

// The names of the listed objects, joined by blanks.
std::wstring namesOf(const std::vector<BaseObjekt*>& list)
{
    std::wstring names;
    for (const BaseObjekt* object : list)
        names += (names.empty() ? L"" : L" ") + object->getName();
    return names;
}

// A camera at the origin looking down +z.
std::unique_ptr<LookAtCamera> cameraAtOrigin()
{
    auto camera = std::make_unique<LookAtCamera>(L"Test");
    camera->setEyePosition(D3DXVECTOR3(0, 0, 0));
    camera->setLookAt(D3DXVECTOR3(0, 0, 1));
    return camera;
}

} // namespace

TEST(SceneGraphTest, ObjectsAreHeldOnceAndLeaveCleanly)
{
    SceneGraph graph;
    auto a = objectAt(L"A", 0), b = objectAt(L"B", 5);
    graph.addObject(a.get(), true);
    graph.addObject(a.get(), true);
    graph.addObject(b.get(), false);
    EXPECT_EQ(graph.getRoot().ownCount, 2);
    EXPECT_EQ(a->getSceneGraph(), &graph);
    EXPECT_EQ(a->getOctreeNode(), &graph.getRoot());

    graph.removeObject(b.get(), true);
    EXPECT_EQ(b->getSceneGraph(), nullptr);
    EXPECT_EQ(b->getOctreeNode(), nullptr);
    // An object that is not in the graph: nothing changes but its scene graph.
    b->setSceneGraph(&graph);
    graph.removeObject(b.get(), true);
    graph.removeObject(nullptr, true);
    EXPECT_EQ(b->getSceneGraph(), nullptr);
    EXPECT_EQ(graph.getRoot().ownCount, 1);

    // A watched object that dies leaves at once; one that moves stays.
    a->setPosition(D3DXVECTOR3(100, 0, 0), false);
    EXPECT_EQ(a->getOctreeNode(), &graph.getRoot());
    EXPECT_EQ(graph.getRoot().ownCount, 1);
    a.reset();
    EXPECT_EQ(graph.getRoot().ownCount, 0);
    std::vector<BaseObjekt*> all;
    graph.getAllObjects(all);
    EXPECT_TRUE(all.empty());
}

TEST(SceneGraphTest, ObjectsTakenOutAndUnwatchedAreNotPutBackByAMove)
{
    SceneGraph graph;
    auto a = objectAt(L"A", 0);
    graph.addObject(a.get(), true);
    graph.removeObject(a.get(), true);
    a->setPosition(D3DXVECTOR3(1, 2, 3), false);
    EXPECT_EQ(graph.getRoot().ownCount, 0);
    EXPECT_EQ(a->getSceneGraph(), nullptr);
}

TEST(SceneGraphTest, RenderListHoldsEveryObjectOfThePassInOrderWhateverTheCameraSees)
{
    SceneGraph graph;
    const std::wstring inMain = L"<RENDERPASSES DEFAULT=\"0\"><Main/></RENDERPASSES>";
    const std::wstring inShadow = L"<RENDERPASSES DEFAULT=\"0\"><Shadow/></RENDERPASSES>";
    auto front = objectAt(L"Front", 0, L"", inMain);
    auto shadow = objectAt(L"Shadow", 1, L"", inShadow);
    auto behind = objectAt(L"Behind", 0, L"", inMain); // behind the camera, far out
    behind->setPosition(D3DXVECTOR3(0, 0, -5000), false);
    auto far = objectAt(L"Far", 9000, L"", inMain);
    for (BaseObjekt* object : {front.get(), shadow.get(), behind.get(), far.get()})
        graph.addObject(object, true);
    auto camera = cameraAtOrigin();

    std::vector<BaseObjekt*> list;
    graph.getVisibleObjects(camera.get(), list);
    EXPECT_EQ(namesOf(list), L"Front Shadow Behind Far");

    const std::vector<std::wstring> main = {L"Main"};
    list.clear();
    graph.getRenderList(camera.get(), list, &main, false);
    EXPECT_EQ(namesOf(list), L"Front Behind Far");
}

TEST(SceneGraphTest, SortPutsPrioritiesFirstThenOpaqueThenTransparentFarToNear)
{
    struct Case {
        const char* what;
        std::vector<std::wstring> attributes; // one object each, named A, B, C, ... at x = 2, 3, 4, ...
        std::wstring order;
    };
    const Case cases[] = {
        {"priorities compare unsigned, 0 last",
         {L"PRIORITY=\"0\"", L"PRIORITY=\"5\"", L"PRIORITY=\"2\"", L"PRIORITY=\"-1\""},
         L"C B D A"},
        {"transparent far to near after the opaque",
         {L"TRANSPARENT=\"1\"", L"TRANSPARENT=\"1\"", L""},
         L"C B A"},
        {"a faded object counts as transparent", {L"FAR_DIST=\"1 50 80\"", L""}, L"B A"},
    };
    auto camera = cameraAtOrigin();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::unique_ptr<LitObjekt>> objects;
        std::vector<BaseObjekt*> list;
        for (size_t i = 0; i < c.attributes.size(); ++i) {
            objects.push_back(objectAt(std::wstring(1, wchar_t(L'A' + i)), float(i + 2), c.attributes[i]));
            list.push_back(objects.back().get());
        }
        SceneGraph graph;
        graph.calcCameraParams(camera.get(), list, nullptr);
        graph.sort(list);
        EXPECT_EQ(namesOf(list), c.order);
    }
}

TEST(SceneGraphTest, SortKeepsAStrictOrderWhenADistanceIsNoNumber)
{
    // Many transparent objects, some at distances that are no number: the sort must neither
    // crash nor lose an object.
    std::vector<std::unique_ptr<LitObjekt>> objects;
    std::vector<BaseObjekt*> list;
    for (int i = 0; i < 40; ++i) {
        objects.push_back(objectAt(L"T" + std::to_wstring(i), float(i % 7), L"TRANSPARENT=\"1\""));
        list.push_back(objects.back().get());
    }
    SceneGraph graph;
    auto camera = cameraAtOrigin();
    graph.calcCameraParams(camera.get(), list, nullptr);
    const D3DXVECTOR3 nowhere(NAN, NAN, NAN);
    for (int i = 0; i < 40; i += 3)
        objects[size_t(i)]->calcCameraParams(camera.get(), &nowhere);
    graph.sort(list);
    EXPECT_EQ(list.size(), 40u);
}

TEST(SceneGraphTest, OnlyTheFirstObjectIsLitAndOnlyAfterTheSunMoved)
{
    SceneGraph graph;
    auto a = objectAt(L"A", 0), b = objectAt(L"B", 1);
    std::vector<BaseObjekt*> list = {a.get(), b.get()};
    graph.setLightParams(list);
    graph.setLightParams(list);
    EXPECT_EQ(a->lightCalls, 1);
    EXPECT_EQ(b->lightCalls, 0);

    graph.getSunLightSystem().setTime(12, 0, 0);
    graph.setLightParams(list);
    EXPECT_EQ(a->lightCalls, 2);

    std::vector<BaseObjekt*> empty;
    graph.setLightParams(empty); // nothing to light, no crash
}

TEST(SceneGraphTest, CollapsingChildrenHandsTheirObjectsBackToTheParent)
{
    // Nothing in the engine splits the root; the node machinery is checked on a hand-made tree.
    OctreeNode root{AABB()};
    auto* child = new OctreeNode(AABB(D3DXVECTOR3(-10, -10, -10), D3DXVECTOR3(10, 10, 10)));
    child->parent = &root;
    root.children[0] = child;
    root.hasChildren = true;
    auto a = objectAt(L"A", 0), b = objectAt(L"B", 50), c = objectAt(L"C", 1);
    EXPECT_TRUE(root.insert(a.get())); // the root's first object stays at the root
    EXPECT_TRUE(root.insert(c.get())); // the next one fits the child
    EXPECT_TRUE(root.insert(b.get())); // outside the child: the root
    EXPECT_EQ(c->getOctreeNode(), child);
    EXPECT_EQ(root.ownCount, 2);
    EXPECT_EQ(root.subtreeCount, 1);

    std::vector<BaseObjekt*> all;
    root.collectAll(all);
    EXPECT_EQ(namesOf(all), L"A B C");

    EXPECT_TRUE(root.remove(c.get()));
    EXPECT_EQ(root.subtreeCount, 0);
    EXPECT_EQ(c->getOctreeNode(), nullptr);
    EXPECT_TRUE(root.insert(c.get()));
    root.collapse();
    EXPECT_FALSE(root.hasChildren);
    EXPECT_EQ(root.ownCount, 0);
    for (const BaseObjekt* object : {a.get(), b.get(), c.get()})
        EXPECT_EQ(object->getOctreeNode(), nullptr);
}
