// The object manager without a device: the edit object's reference as objects leave the
// registry, the editor state that emptying resets, and box drawing that does nothing (and
// makes no buffers) while there is no device.

#include "engine/devices/D3DInterface.h"
#include "engine/world/BaseObjekt.h"
#include "engine/world/ObjektManager.h"
#include "tests/engine/world/WorldTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lanthorn::AABB;
using Lanthorn::BaseObjekt;
using Lanthorn::ObjektManager;

// A world object that notes its death.
class WorldThing : public WorldTest::TestObjekt {
public:
    // The log is held by reference, so it must outlive the object; whoever drops the last
    // reference causes the write.
    WorldThing(const std::wstring& name, std::vector<std::wstring>& deaths) : TestObjekt(name), m_deaths(deaths) {}
    // The name is read at the moment of death, so an object renamed earlier is logged under its
    // new name and not under its registry entry.
    ~WorldThing() override { m_deaths.push_back(getName()); }

private:
    std::vector<std::wstring>& m_deaths;
};

// A manager with "Rock" (the edit object) and "Tree", each held by the registry alone.
struct Scene {
    std::vector<std::wstring> deaths;
    ObjektManager manager; // dies before the log it writes into
    WorldThing* rock = new WorldThing(L"Rock", deaths);
    WorldThing* tree = new WorldThing(L"Tree", deaths);

    Scene()
    {
        // With `true` the registry takes over the reference that `new` gave, so the count stays at
        // 1 and the object dies when its entry goes. The edit reference then makes 2.
        EXPECT_TRUE(manager.add(rock, true));
        EXPECT_TRUE(manager.add(tree, true));
        manager.setEditObject(rock);
        EXPECT_EQ(rock->getRefCount(), 2);
    }
};

// Each test gets its own scene through the second base, with Rock already set as the edit object
// before the body runs.
struct ObjektManagerTest : ::testing::Test, Scene {};

TEST_F(ObjektManagerTest, TheEditObjectHoldsOneReference)
{
    // Rock is the edit object already, so this call must not add to its count of 2.
    manager.setEditObject(rock);
    EXPECT_EQ(rock->getRefCount(), 2) << "setting the same object again keeps one reference";
    manager.setEditObject(tree);
    EXPECT_EQ(rock->getRefCount(), 1);
    EXPECT_EQ(tree->getRefCount(), 2);
    manager.setEditObject(nullptr);
    EXPECT_EQ(manager.getEditObject(), nullptr);
    EXPECT_EQ(tree->getRefCount(), 1);
    EXPECT_TRUE(deaths.empty());
}

TEST_F(ObjektManagerTest, RemovingTheEditObjectLetsGoOfIt)
{
    struct Case {
        const char* why;
        // Returns true when the removal answered as expected, which is why the unknown name's case
        // negates its result.
        bool (*remove)(ObjektManager&, WorldThing* rock, WorldThing* tree);
        bool editObjectStays;
        std::vector<std::wstring> deaths;
    };
    const Case cases[] = {
        {"by its name", [](ObjektManager& m, WorldThing*, WorldThing*) { return m.removeByName(L"Rock"); }, false, {L"Rock"}},
        {"as the object", [](ObjektManager& m, WorldThing* rock, WorldThing*) { return m.remove(rock); }, false, {L"Rock"}},
        {"another object by name", [](ObjektManager& m, WorldThing*, WorldThing*) { return m.removeByName(L"Tree"); }, true,
         {L"Tree"}},
        {"another object", [](ObjektManager& m, WorldThing*, WorldThing* tree) { return m.remove(tree); }, true, {L"Tree"}},
        {"an unknown name", [](ObjektManager& m, WorldThing*, WorldThing*) { return !m.removeByName(L"Moss"); }, true, {}},
    };
    for (const Case& c : cases) {
        // A new scene for each case, since a removal changes it; the fixture's own scene plays no
        // part here.
        Scene scene;
        EXPECT_TRUE(c.remove(scene.manager, scene.rock, scene.tree)) << c.why;
        // Only the pointer is compared, because in the first two cases Rock is already dead and
        // must not be read.
        EXPECT_EQ(scene.manager.getEditObject() == scene.rock, c.editObjectStays) << c.why;
        // Checked while the scene is still alive: when the manager goes it releases what is left,
        // and those names would be logged too.
        EXPECT_EQ(scene.deaths, c.deaths) << c.why << ": nobody else held the removed object";
    }
}

TEST_F(ObjektManagerTest, AnEditObjectRenamedOffItsEntryIsNotTakenByItsNewName)
{
    // Rock renamed onto Tree stays filed under Rock: removing "Tree" removes the other object.
    rock->setName(L"Tree");
    // The lookup goes by the entry's key and not by the object's present name.
    EXPECT_TRUE(manager.removeByName(L"Tree"));
    EXPECT_EQ(manager.getEditObject(), rock);
    // Both objects are named Tree by now, so the log alone cannot tell which one died; the checks
    // on the edit object and on its count do.
    EXPECT_EQ(deaths, std::vector<std::wstring>{L"Tree"});
    EXPECT_EQ(rock->getRefCount(), 2);
}

TEST_F(ObjektManagerTest, DeleteAllResetsTheEditor)
{
    // Each value set here differs from the one expected after the reset, so a field left out of
    // the reset would show.
    manager.setEditMode(5);
    manager.setEditOperation(3);
    manager.setAxisMask(2);
    manager.setPlaneKind(1);
    manager.setMouseEditing(true);
    manager.deleteAll();

    EXPECT_EQ(manager.getEditObject(), nullptr);
    EXPECT_EQ(manager.getEditMode(), 0);
    EXPECT_EQ(manager.getEditOperation(), 0);
    EXPECT_EQ(manager.getAxisMask(), 7);
    EXPECT_EQ(manager.getPlaneKind(), 0);
    EXPECT_FALSE(manager.isMouseEditing());
    // Rock can only die here if its edit reference is dropped along with its registry entry.
    EXPECT_EQ(deaths, (std::vector<std::wstring>{L"Rock", L"Tree"}));
    std::vector<BaseObjekt*> all;
    EXPECT_EQ(manager.getObjectsContaining(L"", all), 0u);
}

TEST(ObjektManagerLifeTest, StartsEmptyAndReleasesEverythingAtTheEnd)
{
    std::vector<std::wstring> deaths;
    WorldThing* kept = new WorldThing(L"Kept", deaths);
    {
        // The inner block ends the manager before the deaths and the remaining count are read.
        ObjektManager manager;
        EXPECT_EQ(manager.getEditObject(), nullptr);
        EXPECT_EQ(manager.getEditMode(), 0);
        EXPECT_EQ(manager.getEditOperation(), 0);
        EXPECT_EQ(manager.getAxisMask(), 7);
        EXPECT_EQ(manager.getPlaneKind(), 0);
        EXPECT_FALSE(manager.isMouseEditing());
        EXPECT_FALSE(manager.hasBoxBuffers());
        EXPECT_FALSE(manager.areBoxBuffersReady());
        WorldThing* edited = new WorldThing(L"Edited", deaths);
        manager.add(edited, true);
        manager.setEditObject(edited);
        // With `false` the registry takes a reference of its own and the test keeps the one from
        // `new`, so the count is back at 1 once the manager is gone.
        manager.add(kept, false);
    }
    EXPECT_EQ(deaths, std::vector<std::wstring>{L"Edited"});
    EXPECT_EQ(kept->getRefCount(), 1);
    kept->release();
}

TEST(ObjektManagerLifeTest, WithoutADeviceBoxesDrawNothingAndMakeNoBuffers)
{
    ObjektManager manager;
    manager.drawBox(AABB(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(1, 1, 1)), 0xFFFF0000, true);
    manager.createBoxBuffers();
    manager.createBoxBuffers();
    // This tells that boxes are allowed, not that buffers exist; those are reported by
    // `areBoxBuffersReady`, which stays false below.
    EXPECT_TRUE(manager.hasBoxBuffers());
    manager.drawBox(AABB(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(1, 1, 1)), 0xFFFF0000, false);
    // Both signals are sent by hand, so the manager's answer to a reset also runs with no device
    // to make buffers on.
    Lanthorn::D3DInterface::getInstance()->deviceLost.emit();
    Lanthorn::D3DInterface::getInstance()->deviceReset.emit();
    manager.drawBox(AABB(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(1, 1, 1)), 0xFFFF0000, true);
    EXPECT_FALSE(manager.areBoxBuffersReady());
    EXPECT_EQ(manager.getBoxVertexBuffer(), nullptr);
    EXPECT_EQ(manager.getBoxIndexBuffer(), nullptr);
}

} // namespace
