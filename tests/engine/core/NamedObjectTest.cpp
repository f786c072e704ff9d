/*
 * Pins down how a NamedObject gets its name and id, counts its references and reports its changes.
 * Names come from the constructor, from an XML node's NAME attribute or, when neither gives one,
 * from a process-wide serial counter. Tracked counts destructor runs and RenameListener keeps the
 * signalled renames in order, so the tests can watch effects outside the object. A new object
 * starts with a reference count of 1, and the tests that release down to 0 create theirs with new,
 * because the last release deletes it.
 */
#include "engine/core/NamedObject.h"
#include "engine/core/XMLNode.h"

#include <gtest/gtest.h>

#include <list>
#include <vector>

using namespace Lanthorn;

namespace {

// Counts deletions of objects released to 0.
struct Tracked : NamedObject {
    // Borrowed from the test and written by the destructor, so the counter must outlive the
    // object.
    int* deleted;
    explicit Tracked(int* counter) : deleted(counter) {}
    ~Tracked() override { ++*deleted; }
};

// Records the renames it hears.
struct RenameListener : has_slots {
    std::vector<std::wstring> heard;
    void renamed(NamedObject*, const std::wstring& newName, const std::wstring& oldName)
    {
        heard.push_back(newName + L"<-" + oldName);
    }
};

} // namespace

TEST(NamedObject, UnnamedObjectsAreNamedAfterSerialIds)
{
    // Ids come from one counter shared by the whole process; without the reset, the expected 0, 1
    // and 2 would depend on objects made earlier.
    NamedObject::resetSerialCounter();
    NamedObject first;
    NamedObject second;
    NamedObject named(L"");
    EXPECT_EQ(first.getId(), 0u);
    EXPECT_EQ(first.getName(), L"0");
    EXPECT_EQ(second.getName(), L"1");
    // An empty name passed in counts as a name: the object still uses up id 2, but its name is not
    // replaced by "2".
    EXPECT_EQ(named.getId(), 2u);
    EXPECT_EQ(named.getName(), L"");
}

TEST(NamedObject, CopyHasOwnIdCountAndNoConnections)
{
    NamedObject source(L"Karo");
    source.addRef();
    RenameListener listener;
    source.onRenamed.connect(&listener, &RenameListener::renamed);

    NamedObject copy(source);
    EXPECT_EQ(copy.getName(), L"Karo");
    EXPECT_NE(copy.getId(), source.getId());
    EXPECT_EQ(copy.getRefCount(), 1);
    // Renaming the copy would reach the listener if the copy had taken over the source's
    // connections.
    copy.setName(L"Herz");
    EXPECT_TRUE(listener.heard.empty());

    NamedObject assigned(L"x");
    unsigned id = assigned.getId();
    assigned = source;
    EXPECT_EQ(assigned.getName(), L"Karo");
    EXPECT_EQ(assigned.getId(), id);
}

TEST(NamedObject, ReleaseDeletesOnTheLastRelease)
{
    int deleted = 0;
    auto* object = new Tracked(&deleted);
    object->addRef();
    object->addRef();
    object->release();
    object->release();
    // The count starts at 1, goes to 3 with two addRefs and back to 1 with two releases, so the
    // object must still live here.
    EXPECT_EQ(deleted, 0);
    EXPECT_EQ(object->getRefCount(), 1);
    object->release();
    EXPECT_EQ(deleted, 1);
}

TEST(NamedObject, SetNameAlwaysEmitsLoadNever)
{
    NamedObject object(L"A");
    RenameListener listener;
    object.onRenamed.connect(&listener, &RenameListener::renamed);
    object.setName(L"B");
    object.setName(L"B");
    XMLNode node(L"OBJ");
    node.addAttribute(new XMLAttribute(L"NAME", L"C"));
    object.load(node);
    EXPECT_EQ(object.getName(), L"C");
    EXPECT_EQ(listener.heard, (std::vector<std::wstring>{L"B<-A", L"B<-B"}));
}

TEST(NamedObject, DestroyedSignalCarriesTheObject)
{
    NamedObject* seen = nullptr;
    std::wstring seenName;
    has_slots registry;
    auto* object = new NamedObject(L"Pik");
    object->onDestroyed.connect(&registry, [&](NamedObject* o) {
        seen = o;
        // The name is copied while the signal runs; after release() the object is gone and only
        // its address may be compared.
        seenName = o->getName();
    });
    NamedObject* address = object;
    object->release();
    EXPECT_EQ(seen, address);
    EXPECT_EQ(seenName, L"Pik");
}

TEST(NamedObject, NodeConstructorAndSave)
{
    XMLNode withName(L"N");
    withName.addAttribute(new XMLAttribute(L"NAME", L""));
    NamedObject empty(withName);
    EXPECT_EQ(empty.getName(), L"");

    XMLNode without(L"N");
    NamedObject generated(without);
    EXPECT_EQ(generated.getName(), std::to_wstring(generated.getId()));

    XMLNode saved(L"N");
    saved.addAttribute(new XMLAttribute(L"NAME", L"first"));
    NamedObject(L"second").save(saved);
    // save() appends its own NAME instead of replacing the one present, and getAttribute returns
    // the earliest match.
    EXPECT_EQ(saved.getAttributeCount(), 2u);
    EXPECT_EQ(saved.getAttribute(L"NAME")->getValue(), L"first");
}

TEST(NamedObject, FindByNameIsExactAndFirstWins)
{
    NamedObject a(L"Kreuz"), b(L"kreuz"), c(L"Kreuz");
    // b stands first, so a comparison that ignored case would return &b instead of &a.
    std::vector<NamedObject*> list{&b, &a, &c};
    EXPECT_EQ(findByName(list, L"Kreuz"), &a);
    EXPECT_EQ(findByName(list, L"KREUZ"), nullptr);
    EXPECT_EQ(findByName(std::list<NamedObject*>{}, L"Kreuz"), nullptr);
}
