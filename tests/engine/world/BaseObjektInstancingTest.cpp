// Copies and their master: clones linked to the root master of their source, links refused,
// instances that die, a master that dies handing its instances to the newest of them, and the
// scene graph folding the copies of a render list into their master when the instancing switch
// is on.

#include "engine/core/Text.h"
#include "engine/core/XMLNode.h"
#include "engine/render3d/LookAtCamera.h"
#include "engine/render3d/SceneGraph.h"
#include "engine/world/BaseObjekt.h"
#include "engine/world/ObjektManager.h"
#include "tests/engine/world/WorldTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Lanthorn;
using WorldTest::TestObjekt;

namespace {

// An object that draws its copies when the instancing switch is on, as the mesh kinds do.
class InstancedObjekt : public TestObjekt {
public:
    using TestObjekt::TestObjekt;
    BaseObjekt* clone() const override { return new InstancedObjekt(*this); }
    bool usesInstancing() const override { return instancingEnabled; }
};

// Turns the instancing switch on or off for one test and back off after it.
class InstancingSwitch {
public:
    explicit InstancingSwitch(bool on) { instancingEnabled = on; }
    ~InstancingSwitch() { instancingEnabled = false; }
};

// The names in the object's instance map, in map order.
std::wstring instanceNames(const BaseObjekt& object)
{
    std::wstring names;
    for (const auto& entry : object.getInstances())
        names += (names.empty() ? L"" : L" ") + entry.second->getName();
    return names;
}

// The names of the listed objects.
std::wstring namesOf(const std::vector<BaseObjekt*>& list)
{
    std::wstring names;
    for (const BaseObjekt* object : list)
        names += (names.empty() ? L"" : L" ") + object->getName();
    return names;
}

// A clone of `source` named `name`.
BaseObjekt* cloneNamed(const BaseObjekt& source, const std::wstring& name)
{
    BaseObjekt* copy = source.clone();
    copy->setName(name);
    return copy;
}

TEST(BaseObjektInstancingTest, ClonesJoinTheRootMasterOfTheirSource)
{
    BaseObjekt* a = new InstancedObjekt(L"A");
    EXPECT_EQ(a->getInstanceMaster(), a) << "an object never linked is its own master";
    BaseObjekt* b = cloneNamed(*a, L"B");
    BaseObjekt* c = cloneNamed(*a, L"C");
    BaseObjekt* d = cloneNamed(*b, L"D"); // a clone of a clone
    EXPECT_EQ(instanceNames(*a), L"B C D");
    EXPECT_EQ(instanceNames(*b), L"") << "no instance has instances";
    for (BaseObjekt* copy : {b, c, d})
        EXPECT_EQ(copy->getInstanceMaster(), a) << toNarrow(copy->getName());
    EXPECT_EQ(a->getInstanceMaster(), a);

    // An instance that dies leaves its master.
    c->release();
    EXPECT_EQ(instanceNames(*a), L"B D");
    for (BaseObjekt* object : {b, d})
        object->release();
    EXPECT_EQ(instanceNames(*a), L"");
    EXPECT_EQ(a->getInstanceMaster(), a);
    a->release();
}

TEST(BaseObjektInstancingTest, TheNewestInstanceTakesOverWhenTheMasterDies)
{
    BaseObjekt* a = new InstancedObjekt(L"A");
    BaseObjekt* b = cloneNamed(*a, L"B");
    BaseObjekt* c = cloneNamed(*a, L"C");
    BaseObjekt* d = cloneNamed(*c, L"D");
    a->release();
    EXPECT_EQ(instanceNames(*d), L"B C");
    for (BaseObjekt* object : {b, c, d})
        EXPECT_EQ(object->getInstanceMaster(), d) << toNarrow(object->getName());

    // The new root follows its instances' deaths; left alone it has no master.
    c->release();
    EXPECT_EQ(instanceNames(*d), L"B");
    BaseObjekt* e = cloneNamed(*b, L"E");
    EXPECT_EQ(instanceNames(*d), L"B E");
    for (BaseObjekt* object : {b, e})
        object->release();
    EXPECT_EQ(d->getInstanceMaster(), nullptr);

    // Each hand-over keeps one level.
    BaseObjekt* f = cloneNamed(*d, L"F");
    BaseObjekt* g = cloneNamed(*f, L"G");
    d->release();
    EXPECT_EQ(instanceNames(*g), L"F");
    EXPECT_EQ(f->getInstanceMaster(), g);
    g->release();
    EXPECT_EQ(f->getInstanceMaster(), nullptr);
    f->release();
}

TEST(BaseObjektInstancingTest, ReleasingInTheOrderOfMakingHandsOverOnce)
{
    // As the object manager empties itself: the master first, then its copies as they were made.
    std::vector<BaseObjekt*> objects = {new InstancedObjekt(L"M")};
    for (int i = 1; i <= 5; ++i)
        objects.push_back(cloneNamed(*objects.front(), L"C" + std::to_wstring(i)));
    BaseObjekt* last = objects.back();
    objects.front()->release();
    for (size_t i = 1; i + 1 < objects.size(); ++i) {
        EXPECT_EQ(objects[i]->getInstanceMaster(), last);
        objects[i]->release();
    }
    EXPECT_EQ(instanceNames(*last), L"");
    last->release();
}

TEST(BaseObjektInstancingTest, LinksThatWouldBreakTheTreeAreRefused)
{
    BaseObjekt* a = new InstancedObjekt(L"A");
    BaseObjekt* b = cloneNamed(*a, L"B");
    BaseObjekt* c = cloneNamed(*a, L"C");
    struct Case {
        const char* what;
        BaseObjekt* to;
        BaseObjekt* object;
    };
    const Case cases[] = {
        {"null", a, nullptr},
        {"itself", a, a},
        {"its own master", b, a},
        {"an instance the root holds already, through the root", a, b},
        {"an instance the root holds already, through another instance", c, b},
    };
    for (const Case& refused : cases) {
        EXPECT_FALSE(refused.to->addInstanceObject(refused.object)) << refused.what;
        EXPECT_EQ(instanceNames(*a), L"B C") << refused.what;
        EXPECT_EQ(b->getInstanceMaster(), a) << refused.what;
    }
    for (BaseObjekt* object : {a, b, c})
        object->release();
}

TEST(BaseObjektInstancingTest, LinkingMovesInstancesToTheNewRoot)
{
    BaseObjekt* a = new InstancedObjekt(L"A");
    BaseObjekt* b = cloneNamed(*a, L"B");
    BaseObjekt* p = new InstancedObjekt(L"P");
    BaseObjekt* q = cloneNamed(*p, L"Q");
    BaseObjekt* r = cloneNamed(*p, L"R");

    // An instance of another root moves over alone; its old root lets go of it.
    EXPECT_TRUE(b->addInstanceObject(q));
    EXPECT_EQ(instanceNames(*a), L"B Q");
    EXPECT_EQ(instanceNames(*p), L"R");
    EXPECT_EQ(q->getInstanceMaster(), a);
    p->release(); // hands R over to itself, leaves Q alone
    EXPECT_EQ(q->getInstanceMaster(), a);
    EXPECT_EQ(r->getInstanceMaster(), nullptr);

    // A root moves over with its instances.
    BaseObjekt* s = cloneNamed(*r, L"S");
    EXPECT_TRUE(a->addInstanceObject(r));
    EXPECT_EQ(instanceNames(*a), L"B Q R S");
    EXPECT_EQ(instanceNames(*r), L"");
    EXPECT_EQ(s->getInstanceMaster(), a);
    r->release();
    EXPECT_EQ(instanceNames(*a), L"B Q S");
    for (BaseObjekt* object : {a, b, q, s})
        object->release();
}

TEST(BaseObjektInstancingTest, TheSceneGraphFoldsCopiesIntoTheirMasterOnlyWithTheSwitchOn)
{
    BaseObjekt* m = new InstancedObjekt(L"M");
    BaseObjekt* a = cloneNamed(*m, L"A");
    BaseObjekt* c = cloneNamed(*m, L"C");
    BaseObjekt* b = new TestObjekt(L"B"); // draws itself whatever the switch says
    SceneGraph graph;

    {
        InstancingSwitch off(false);
        std::vector<BaseObjekt*> list = {a, b, c};
        graph.createInstanceList(list);
        EXPECT_EQ(namesOf(list), L"A B C");
        EXPECT_TRUE(m->getInstanceList().empty());
        EXPECT_FALSE(m->usesInstancing());
    }
    {
        InstancingSwitch on(true);
        std::vector<BaseObjekt*> list = {a, b, c};
        graph.createInstanceList(list);
        EXPECT_EQ(namesOf(list), L"M B");
        EXPECT_EQ(namesOf(m->getInstanceList()), L"A C");
        EXPECT_TRUE(m->isDrawable());

        list = {c, a};
        graph.createInstanceList(list);
        EXPECT_EQ(namesOf(list), L"M");
        EXPECT_EQ(namesOf(m->getInstanceList()), L"C A") << "emptied before the new list";

        // A master in the list folds into itself, once.
        list = {a, m, c};
        graph.createInstanceList(list);
        EXPECT_EQ(namesOf(list), L"M");
        EXPECT_EQ(namesOf(m->getInstanceList()), L"A M C");

        // An instance that dies leaves the gathered list too.
        c->release();
        EXPECT_EQ(namesOf(m->getInstanceList()), L"A M");
    }
    for (BaseObjekt* object : {m, a, b})
        object->release();
}

TEST(BaseObjektInstancingTest, AMasterBeyondItsCutOffDrawsOnlyItsCopies)
{
    InstancingSwitch on(true);
    LookAtCamera camera(L"Eye");
    camera.setEyePosition(D3DXVECTOR3(0, 0, 0));
    camera.setLookAt(D3DXVECTOR3(0, 0, 1));
    XMLNode element = WorldTest::objektElement(L"M");
    XMLNode* baseData = new XMLNode(L"BASE_DATA");
    baseData->addAttribute(new XMLAttribute(L"FAR_DIST", L"1 2 3"));
    element.addChild(baseData);
    auto* m = new InstancedObjekt(element);
    m->setPosition(D3DXVECTOR3(0, 0, 100));
    BaseObjekt* a = cloneNamed(*m, L"A");
    a->setPosition(D3DXVECTOR3(0, 0, 2));
    SceneGraph graph;
    std::vector<BaseObjekt*> list = {m, a};
    for (BaseObjekt* object : list)
        object->getBoundingBox(); // the cut-off test reads the stored box
    graph.calcCameraParams(&camera, list, nullptr);
    ASSERT_FALSE(m->isWithinFarDistance());
    ASSERT_TRUE(a->isWithinFarDistance());

    graph.createInstanceList(list);
    EXPECT_EQ(namesOf(list), L"M");
    EXPECT_EQ(namesOf(m->getInstanceList()), L"A");
    a->release();
    EXPECT_FALSE(m->isDrawable()) << "nothing left to draw";
    m->release();
}

} // namespace
