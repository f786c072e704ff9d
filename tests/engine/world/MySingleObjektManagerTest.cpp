// The name registry with small named objects that write their names into a log when they die:
// who wins a name, which reference the registry holds and drops, and how renames, deaths,
// empty entries and emptying keep the entries right, also for an object filed under a name it
// no longer has.

#include "engine/world/BaseObjekt.h"
#include "engine/world/MySingleObjektManager.h"
#include "tests/engine/world/WorldTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Lanthorn::MySingleObjektManager;
using Lanthorn::NamedObject;

// A named object that notes its death.
class NamedThing : public NamedObject {
public:
    NamedThing(const std::wstring& name, std::vector<std::wstring>& deaths) : NamedObject(name), m_deaths(deaths) {}
    ~NamedThing() override { m_deaths.push_back(getName()); }

private:
    std::vector<std::wstring>& m_deaths;
};

using Registry = MySingleObjektManager<NamedThing*>;

// The names of the registered objects in listing order.
std::vector<std::wstring> names(Registry& registry)
{
    std::vector<NamedThing*> all;
    registry.getObjectsContaining(L"", all);
    std::vector<std::wstring> out;
    for (NamedThing* thing : all)
        out.push_back(thing->getName());
    return out;
}

// A registry with "Rock" and "Tree", each held by the registry alone, and a log of deaths.
struct World {
    std::vector<std::wstring> deaths;
    Registry registry; // dies before the log it writes into
    NamedThing* rock = new NamedThing(L"Rock", deaths);
    NamedThing* tree = new NamedThing(L"Tree", deaths);

    World()
    {
        EXPECT_TRUE(registry.add(rock, true));
        EXPECT_TRUE(registry.add(tree, true));
    }
};

struct RegistryTest : ::testing::Test, World {};

TEST_F(RegistryTest, AddTakesOverOrAddsAReferenceAndTheFirstOfANameWins)
{
    EXPECT_FALSE(registry.add(nullptr, true));
    EXPECT_EQ(rock->getRefCount(), 1) << "the caller's reference was taken over";

    // A second Rock with release on clash dies at once; the registered one stays.
    EXPECT_FALSE(registry.add(new NamedThing(L"Rock", deaths), true));
    EXPECT_EQ(deaths, std::vector<std::wstring>{L"Rock"});
    EXPECT_EQ(registry.find(L"Rock"), rock);
    EXPECT_EQ(rock->getRefCount(), 1);

    // Without release on clash the refused object is the caller's to keep.
    NamedThing* other = new NamedThing(L"Rock", deaths);
    EXPECT_FALSE(registry.add(other, false));
    EXPECT_EQ(other->getRefCount(), 1);
    other->release();

    // An object filed already is refused, also when it would clash with nothing.
    rock->addRef();
    EXPECT_FALSE(registry.add(rock, true)) << "the offered reference is released";
    EXPECT_EQ(rock->getRefCount(), 1);

    // Without release on clash the registry adds a reference of its own.
    NamedThing stone(L"Stone", deaths);
    EXPECT_TRUE(registry.add(&stone, false));
    EXPECT_EQ(stone.getRefCount(), 2);
    EXPECT_TRUE(registry.remove(&stone));
    EXPECT_EQ(stone.getRefCount(), 1);
    EXPECT_EQ(stone.onDestroyed.connectionCount(), 0u);
    EXPECT_EQ(stone.onRenamed.connectionCount(), 0u);
}

TEST_F(RegistryTest, FindComparesNamesExactly)
{
    EXPECT_EQ(registry.find(L"Rock"), rock);
    EXPECT_EQ(registry.find(L"rock"), nullptr);
    EXPECT_EQ(registry.find(L"Rock "), nullptr);
    EXPECT_EQ(registry.find(L""), nullptr);
    EXPECT_EQ(names(registry), (std::vector<std::wstring>{L"Rock", L"Tree"})) << "find made no entry";
}

TEST_F(RegistryTest, RemovingReleasesTheRegistrysReferenceOnly)
{
    EXPECT_FALSE(registry.removeByName(L"Moss"));
    EXPECT_FALSE(registry.removeByName(L"rock"));
    EXPECT_FALSE(registry.remove(nullptr));
    EXPECT_EQ(names(registry), (std::vector<std::wstring>{L"Rock", L"Tree"}));
    EXPECT_TRUE(deaths.empty());

    // An object that is not registered keeps its count.
    NamedThing stranger(L"Rock", deaths);
    EXPECT_FALSE(registry.remove(&stranger));
    EXPECT_EQ(stranger.getRefCount(), 1);
    EXPECT_EQ(registry.find(L"Rock"), rock);

    // Held elsewhere too, a removed object lives on and is no longer followed.
    rock->addRef();
    EXPECT_TRUE(registry.removeByName(L"Rock"));
    EXPECT_EQ(rock->getRefCount(), 1);
    EXPECT_EQ(rock->onDestroyed.connectionCount(), 0u);
    rock->setName(L"Pebble");
    EXPECT_EQ(registry.find(L"Pebble"), nullptr);
    rock->release();
    EXPECT_EQ(deaths, std::vector<std::wstring>{L"Pebble"});

    EXPECT_TRUE(registry.remove(tree));
    EXPECT_EQ(deaths, (std::vector<std::wstring>{L"Pebble", L"Tree"}));
    EXPECT_TRUE(names(registry).empty());
}

TEST_F(RegistryTest, AnObjectThatDiesElsewhereLeavesItsEntry)
{
    // Someone drops the registry's reference: the object dies and its entry goes with it.
    rock->release();
    EXPECT_EQ(deaths, std::vector<std::wstring>{L"Rock"});
    EXPECT_EQ(registry.find(L"Rock"), nullptr);
    EXPECT_EQ(names(registry), std::vector<std::wstring>{L"Tree"});
    EXPECT_FALSE(registry.removeByName(L"Rock"));
    // The name is free for a new object.
    EXPECT_TRUE(registry.add(new NamedThing(L"Rock", deaths), true));
}

// Renames, with the objects filed as the registry then has them. `Rock` is renamed onto the
// taken name "Tree" first in the cases marked so: it stays filed under "Rock", and whatever
// happens to it next must touch its own entry, never Tree's.
TEST_F(RegistryTest, RenamesFollowTheObjectNotItsName)
{
    struct Case {
        const char* why;
        bool firstOntoTree;
        std::function<void(World&)> action;
        std::vector<std::pair<std::wstring, std::wstring>> expected; // key -> name of the object found
        std::vector<std::wstring> absent;                             // keys that find nothing
        std::vector<std::wstring> deaths;
    };
    const std::vector<Case> cases = {
        {"a rename onto a free name moves the entry", false, [](World& f) { f.rock->setName(L"Stone"); },
         {{L"Stone", L"Stone"}, {L"Tree", L"Tree"}}, {L"Rock"}, {}},
        {"a rename onto a taken name keeps the old entry", true, [](World&) {},
         {{L"Rock", L"Tree"}, {L"Tree", L"Tree"}}, {}, {}},
        {"a rename to the same name changes nothing", false, [](World& f) { f.rock->setName(L"Rock"); },
         {{L"Rock", L"Rock"}, {L"Tree", L"Tree"}}, {}, {}},
        {"then renamed to a free name, it leaves its stale entry", true, [](World& f) { f.rock->setName(L"Stone"); },
         {{L"Stone", L"Stone"}, {L"Tree", L"Tree"}}, {L"Rock"}, {}},
        {"then renamed back, it stays where it is filed", true, [](World& f) { f.rock->setName(L"Rock"); },
         {{L"Rock", L"Rock"}, {L"Tree", L"Tree"}}, {}, {}},
        {"then dying, it takes its own entry", true, [](World& f) { f.rock->release(); },
         {{L"Tree", L"Tree"}}, {L"Rock"}, {L"Tree"}},
        {"then removed, its own entry goes", true, [](World& f) { EXPECT_TRUE(f.registry.remove(f.rock)); },
         {{L"Tree", L"Tree"}}, {L"Rock"}, {L"Tree"}},
        {"then the other is removed by its name", true, [](World& f) { EXPECT_TRUE(f.registry.removeByName(L"Tree")); },
         {{L"Rock", L"Tree"}}, {L"Tree"}, {L"Tree"}},
        {"then the other dies, the name is free to move to", true,
         [](World& f) {
             f.tree->release();
             f.rock->setName(L"Tree");
         },
         {{L"Tree", L"Tree"}}, {L"Rock"}, {L"Tree"}},
    };
    for (const Case& c : cases) {
        World f;
        if (c.firstOntoTree)
            f.rock->setName(L"Tree");
        c.action(f);
        for (const auto& [key, name] : c.expected) {
            NamedThing* found = f.registry.find(key);
            ASSERT_NE(found, nullptr) << c.why << ": " << std::string(key.begin(), key.end());
            EXPECT_EQ(found->getName(), name) << c.why;
            EXPECT_EQ(found->getRefCount(), 1) << c.why << ": no reference was lost or taken";
        }
        for (const std::wstring& key : c.absent)
            EXPECT_EQ(f.registry.find(key), nullptr) << c.why << ": " << std::string(key.begin(), key.end());
        EXPECT_EQ(f.deaths, c.deaths) << c.why;
        f.registry.deleteAll();
    }
}

TEST_F(RegistryTest, ListingsKeepRegistrationOrderAndAppend)
{
    registry.deleteAll();
    for (const wchar_t* name : {L"Baum1", L"Haus", L"Tannenbaum", L"Baumstumpf", L"Strauch"})
        ASSERT_TRUE(registry.add(new NamedThing(name, deaths), true));

    std::vector<NamedThing*> out{nullptr};
    EXPECT_EQ(registry.getObjectsContaining(L"", out), 5u);
    ASSERT_EQ(out.size(), 6u) << "what the list held stays";
    EXPECT_EQ(out[0], nullptr);
    EXPECT_EQ(out[1]->getName(), L"Baum1");
    EXPECT_EQ(out[5]->getName(), L"Strauch");

    std::vector<NamedThing*> trees;
    EXPECT_EQ(registry.getObjectsContaining(L"Baum", trees), 2u);
    ASSERT_EQ(trees.size(), 2u);
    EXPECT_EQ(trees[0]->getName(), L"Baum1");
    EXPECT_EQ(trees[1]->getName(), L"Baumstumpf") << "case-sensitive: Tannenbaum has baum";
    std::vector<NamedThing*> none;
    EXPECT_EQ(registry.getObjectsContaining(L"Eiche", none), 0u);
    EXPECT_TRUE(none.empty());
}

TEST_F(RegistryTest, EmptyEntriesHoldANameForTheNextObject)
{
    EXPECT_EQ(registry.entry(L"Rock"), rock);
    EXPECT_EQ(registry.entry(L"Moss"), nullptr);
    EXPECT_EQ(registry.find(L"Moss"), nullptr);
    EXPECT_EQ(names(registry), (std::vector<std::wstring>{L"Rock", L"Tree"})) << "listings skip empty entries";
    std::vector<NamedThing*> some;
    EXPECT_EQ(registry.getObjectsContaining(L"", some), 2u);

    // An add of that name fills the entry.
    NamedThing* moss = new NamedThing(L"Moss", deaths);
    EXPECT_TRUE(registry.add(moss, true));
    EXPECT_EQ(registry.find(L"Moss"), moss);
    EXPECT_EQ(names(registry), (std::vector<std::wstring>{L"Rock", L"Tree", L"Moss"}));

    // A rename onto an empty entry's name takes it over.
    registry.entry(L"Lichen");
    rock->setName(L"Lichen");
    EXPECT_EQ(registry.find(L"Lichen"), rock);
    EXPECT_EQ(registry.find(L"Rock"), nullptr);

    // Removing an empty entry by name works and releases nothing.
    registry.entry(L"Fern");
    EXPECT_TRUE(registry.removeByName(L"Fern"));
    EXPECT_TRUE(deaths.empty());
}

TEST_F(RegistryTest, DeleteAllReleasesEveryObjectAndLeavesTheRegistryUsable)
{
    tree->addRef();
    registry.entry(L"Moss");
    registry.deleteAll();
    EXPECT_EQ(deaths, std::vector<std::wstring>{L"Rock"});
    EXPECT_TRUE(names(registry).empty());
    EXPECT_EQ(registry.find(L"Tree"), nullptr);
    EXPECT_EQ(registry.find(L"Moss"), nullptr);
    EXPECT_EQ(tree->getRefCount(), 1);
    EXPECT_EQ(tree->onDestroyed.connectionCount(), 0u);
    EXPECT_EQ(tree->onRenamed.connectionCount(), 0u);

    EXPECT_TRUE(registry.add(tree, true));
    EXPECT_EQ(registry.find(L"Tree"), tree);
}

TEST(RegistryLifeTest, TheDestructorReleasesEveryObject)
{
    std::vector<std::wstring> deaths;
    NamedThing* kept = new NamedThing(L"Kept", deaths);
    {
        Registry registry;
        registry.add(new NamedThing(L"A", deaths), true);
        registry.add(kept, false);
    }
    EXPECT_EQ(deaths, std::vector<std::wstring>{L"A"});
    EXPECT_EQ(kept->getRefCount(), 1);
    kept->setName(L"Renamed after the registry"); // no slot of the dead registry runs
    kept->release();
    EXPECT_EQ(deaths, (std::vector<std::wstring>{L"A", L"Renamed after the registry"}));
}

// A registry that counts what its slots see; the objects' signals reach these overrides.
class CountingRegistry : public Registry {
public:
    int renames = 0;
    int destroyed = 0;
    void onObjektRenamed(NamedObject* object, const std::wstring& newName, const std::wstring& oldName) override
    {
        ++renames;
        Registry::onObjektRenamed(object, newName, oldName);
    }
    void onObjektDestroyed(NamedObject* object) override
    {
        ++destroyed;
        Registry::onObjektDestroyed(object);
    }
};

TEST(RegistryLifeTest, SignalsReachTheDerivedSlots)
{
    std::vector<std::wstring> deaths;
    CountingRegistry registry;
    NamedThing* thing = new NamedThing(L"A", deaths);
    registry.add(thing, true);
    thing->setName(L"B");
    EXPECT_EQ(registry.renames, 1);
    EXPECT_EQ(registry.find(L"B"), thing);
    thing->release();
    EXPECT_EQ(registry.destroyed, 1);
    EXPECT_EQ(registry.find(L"B"), nullptr);
}

TEST(RegistryLifeTest, WorldObjectsRegisterLikeAnyNamedObject)
{
    MySingleObjektManager<Lanthorn::BaseObjekt*> registry;
    auto* object = new WorldTest::TestObjekt(L"Haus");
    EXPECT_TRUE(registry.add(object, true));
    EXPECT_EQ(registry.find(L"Haus"), object);
    object->setName(L"Scheune");
    EXPECT_EQ(registry.find(L"Scheune"), object);
    EXPECT_TRUE(registry.removeByName(L"Scheune"));
    EXPECT_EQ(registry.find(L"Scheune"), nullptr);
}

} // namespace
