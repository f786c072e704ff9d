// The object manager's save commands: the files each writes (read back, and object files loaded
// again), their answers, every mode of the instance saves, the transform file of
// "OBJ_EditCloneSaveOld" whose name never leaves the current folder, and writes that fail.

#include "engine/core/ConsoleCommand.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/render3d/SceneGraph.h"
#include "engine/world/ObjektManager.h"
#include "platform/AtomicFile.h"
#include "tests/engine/world/WorldTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace Lanthorn;
namespace fs = std::filesystem;

namespace {

struct ObjektSaveCommandsTest : ::testing::Test {
    fs::path folder;
    SceneGraph graph; // outlives the objects
    ObjektManager manager;
    // Handed to the manager in the constructor with `true`, so the registry frees it and the tests
    // must not.
    WorldTest::TestObjekt* master = new WorldTest::TestObjekt(L"Crate");
    // Borrowed pointers: the registry holds the references.
    std::vector<BaseObjekt*> instances;

    ObjektSaveCommandsTest()
    {
        // The running test's name goes into the folder's name, so tests do not meet each other's
        // files; whatever an earlier run left there is removed first.
        folder = fs::path(::testing::TempDir()) /
                 (std::string("objektsave_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        manager.setSceneGraph(&graph);
        manager.add(master, true);
        master->setPosition(D3DXVECTOR3(1, 2, 3));
    }
    // The body runs before the members are destroyed, so the files go first, then the manager with
    // its objects, and the scene graph last.
    ~ObjektSaveCommandsTest() override { fs::remove_all(folder); }

    // Registers `count` instances of the master, placed along x; the first `outside` stay out
    // of the scene graph.
    void addInstances(int count, int outside)
    {
        // For example, a count of 5 with 2 outside gives Crate_0 to Crate_4 at x 10 to 14, of
        // which Crate_2, Crate_3 and Crate_4 enter the graph.
        for (int i = 0; i < count; ++i) {
            auto* instance = new WorldTest::TestObjekt(L"Crate_" + std::to_wstring(i));
            instance->setPosition(D3DXVECTOR3(float(10 + i), 0, 0));
            manager.add(instance, true);
            // The instance saves find the objects through this link to the master; the names alone
            // are not what is set up here.
            master->addInstanceObject(instance);
            if (i >= outside)
                graph.addObject(instance, true);
            instances.push_back(instance);
        }
    }

    std::wstring path(const char* name) const
    {
        const std::string text = (folder / name).string();
        // Widens the path byte by byte, which is right for plain ASCII paths.
        return std::wstring(text.begin(), text.end());
    }

    // Sends a whole command line through `onExecute`, as the console would, and returns the answer
    // left in the typed command. A command the manager does not take fails the test here.
    std::wstring run(const std::wstring& line)
    {
        TypedConsoleCommand typed(line);
        bool handled = false;
        manager.onExecute(typed, handled);
        EXPECT_TRUE(handled);
        return typed.answer;
    }

    XMLNode read(const char* name) const
    {
        XMLNode root;
        // The last argument 0 means that the string is a file path. A failed read does not stop
        // the test: the node stays empty and the caller's own checks go on.
        EXPECT_TRUE(readXML(root, path(name), 0)) << name;
        return root;
    }
};

std::wstring savedAttribute(const XMLNode* node, const wchar_t* key)
{
    const XMLAttribute* a = node ? node->getAttribute(key) : nullptr;
    return a ? a->getValue() : L"<none>";
}

// The "X Y Z" of a vector child.
std::wstring vectorOf(const XMLNode* node, const wchar_t* child)
{
    const XMLNode* v = node ? node->getChild(child) : nullptr;
    return savedAttribute(v, L"X") + L" " + savedAttribute(v, L"Y") + L" " + savedAttribute(v, L"Z");
}

TEST_F(ObjektSaveCommandsTest, TransformListsHoldOneRecordPerObjectOrPerInstance)
{
    addInstances(2, 0);
    // One line is answered per name, and a name that is not found does not stop the save of the
    // others.
    EXPECT_EQ(run(L"OBJ_SaveObjectTransform " + path("t.xml") + L" Crate Nobody"),
              L"Crate  wird gespeichert!\nNobody nicht gefunden!\nDaten gespeichert!");
    const XMLNode transforms = read("t.xml");
    EXPECT_EQ(transforms.getName(), L"TRANSFORMS");
    // Neither Nobody nor the master's two instances get a record from this command.
    ASSERT_EQ(transforms.getChildCount(), 1u);
    const XMLNode* record = transforms.getChild(L"INSTANZ");
    EXPECT_EQ(savedAttribute(record, L"NAME"), L"Crate");
    EXPECT_EQ(vectorOf(record, L"POSITION"), L"1 2 3");
    EXPECT_EQ(vectorOf(record, L"SCALE"), L"1 1 1");
    // The master was never turned, so its rotation is the identity quaternion, with W at 1.
    EXPECT_EQ(savedAttribute(record->getChild(L"ROTATION_QUAT"), L"W"), L"1");

    // The number counts the instances without their master, unlike the answer of
    // "OBJ_SaveObject_Instances", which includes it.
    EXPECT_EQ(run(L"OBJ_SaveObjectTransform_Instances " + path("i.xml") + L" Crate Nobody"),
              L"Crate 2 werden gespeichert!\nNobody nicht gefunden!\nDaten gespeichert!");
    const XMLNode groups = read("i.xml");
    const XMLNode* group = groups.getChild(L"INSTANZEN");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(savedAttribute(group, L"BASENAME"), L"Crate");
    EXPECT_EQ(group->getChildCount(L"INSTANZ"), 2u);
}

TEST_F(ObjektSaveCommandsTest, SavedObjectsLoadAgainAsTheObjectsTheyWere)
{
    master->setScale(D3DXVECTOR3(2, 0.5f, 1));
    // The negative angle returns as its equal in the positive range: -10 + 360 = 350, checked
    // below with a small tolerance for rounding.
    master->setRotationYawPitchRoll(D3DXVECTOR3(-10, 0, 0));
    // A found object adds no text of its own here, so the answer begins with the line break before
    // the closing message.
    EXPECT_EQ(run(L"OBJ_SaveObject " + path("o.wld") + L" Crate"), L"\nObjekt gespeichert!");
    // With no object found the closing message is left out, though the file is still written.
    EXPECT_EQ(run(L"OBJ_SaveObject " + path("none.wld") + L" A B"), L"A nicht gefunden!\nB nicht gefunden!");
    EXPECT_EQ(read("none.wld").getChildCount(), 0u) << "the file is written, empty";
    EXPECT_EQ(run(L"OBJ_SaveObject " + path("two.wld") + L" Crate B"), L"\nB nicht gefunden!\nObjekt gespeichert!");

    XMLNode root = read("o.wld");
    EXPECT_EQ(root.getName(), L"OBJEKTE");
    // A separate manager, so that the loaded Crate does not meet the one already registered under
    // that name.
    ObjektManager again;
    const std::vector<BaseObjekt*> loaded = again.loadObjects(root);
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0]->getName(), L"Crate");
    EXPECT_EQ(loaded[0]->getPosition(), D3DXVECTOR3(1, 2, 3));
    EXPECT_EQ(loaded[0]->getScale(), D3DXVECTOR3(2, 0.5f, 1));
    EXPECT_NEAR(loaded[0]->getYawPitchRollDegrees().x, 350.0f, 1e-3f);
}

TEST_F(ObjektSaveCommandsTest, InstanceSavesWriteTheMasterThenItsInstancesByMode)
{
    addInstances(3, 0);
    // With three instances, mode 0 writes 1 + 3 = 4 full objects. Mode 1 writes the master and a
    // group of transform records beside it. Mode 2 writes the master and an arrangement that holds
    // the source object's name and the group.
    const struct {
        const wchar_t* mode;
        unsigned objekte;
        unsigned groups;
        unsigned arrangements;
    } cases[] = {{L"", 4, 0, 0}, {L"0", 4, 0, 0}, {L"1", 1, 1, 0}, {L"2", 1, 0, 1}};
    for (const auto& c : cases) {
        // The answer counts the master and its three instances in each mode, even where just one
        // full object is written. Every round overwrites the same file.
        EXPECT_EQ(run(L"OBJ_SaveObject_Instances " + path("m.wld") + L" Crate " + c.mode),
                  L"Crate 4 werden gespeichert!\nObjekte gespeichert!");
        XMLNode root = read("m.wld");
        EXPECT_EQ(root.getChildCount(L"OBJEKT"), c.objekte) << c.objekte;
        EXPECT_EQ(savedAttribute(root.getChild(L"OBJEKT"), L"NAME"), L"Crate") << "the master comes first";
        EXPECT_EQ(root.getChildCount(L"INSTANZEN"), c.groups);
        EXPECT_EQ(root.getChildCount(L"OBJEKT_ANORDNUNG"), c.arrangements);
        // Entered in mode 1 alone: in mode 2 the group lies one level deeper, inside the
        // arrangement, and is no direct child of the root.
        if (const XMLNode* group = root.getChild(L"INSTANZEN")) {
            EXPECT_EQ(group->getChildCount(L"INSTANZ"), 3u);
        }
        if (const XMLNode* arrangement = root.getChild(L"OBJEKT_ANORDNUNG")) {
            EXPECT_EQ(savedAttribute(arrangement->getChild(L"SRC_OBJECT"), L"NAME"), L"Crate");
            EXPECT_EQ(savedAttribute(arrangement->getChild(L"SRC_OBJECT"), L"PROP"), L"1");
            EXPECT_EQ(savedAttribute(arrangement->getChild(L"INSTANZEN"), L"BASENAME"), L"Crate");
            EXPECT_EQ(arrangement->getChild(L"INSTANZEN")->getChildCount(L"INSTANZ"), 3u);
        }
        ObjektManager again;
        // Transform records do not come back as objects: modes 1 and 2 load the master alone.
        EXPECT_EQ(again.loadObjects(root).size(), c.objekte) << "the full objects load again";
    }
    // An unknown master still replaces the file, here with an empty root, so the content of the
    // last round is gone.
    EXPECT_EQ(run(L"OBJ_SaveObject_Instances " + path("m.wld") + L" Nobody 1"), L"Nobody nicht gefunden!");
    EXPECT_EQ(read("m.wld").getChildCount(), 0u);
}

TEST_F(ObjektSaveCommandsTest, AllVisibleObjectsAreInstancesInTheSceneGraphAndMastersByMode)
{
    // Crate_0 and Crate_1 stay out of the graph, which leaves three visible instances.
    addInstances(5, 2);
    // Neither an instance nor in the scene graph, yet modes 1 and 3 write it beside the master.
    manager.add(new WorldTest::TestObjekt(L"Plain"), true);

    EXPECT_EQ(run(L"OBJ_SaveAllVisibleObjects " + path("v0.wld")), L"\nObjekte gespeichert!");
    XMLNode root = read("v0.wld");
    EXPECT_EQ(root.getChildCount(L"OBJEKT"), 0u) << "mode 0 writes neither the master nor the plain object";
    ASSERT_EQ(root.getChildCount(L"OBJEKT_ANORDNUNG"), 1u);
    const XMLNode* arrangement = root.getChild(L"OBJEKT_ANORDNUNG");
    // This group names no base object, unlike the one that "OBJ_SaveObject_Instances" writes.
    EXPECT_EQ(savedAttribute(arrangement->getChild(L"INSTANZEN"), L"BASENAME"), L"<none>");
    const XMLNode* group = arrangement->getChild(L"INSTANZEN");
    ASSERT_EQ(group->getChildCount(L"INSTANZ"), 3u);
    for (unsigned i = 0; i < 3; ++i)
        EXPECT_NE(savedAttribute(group->getChild(L"INSTANZ", int(i)), L"NAME"), L"Crate_0");

    // The number is the mode, and the names after it are left out of the save. Mode 3 gives 2 + 3
    // = 5 objects. Leaving out Crate_3 keeps 3 - 1 = 2 records, and the unknown Nobody changes
    // nothing. With all three left out there is no arrangement element at all.
    const struct {
        const wchar_t* arguments;
        unsigned objekte;
        unsigned arrangements;
        unsigned records;
    } cases[] = {
        {L" 1", 2, 1, 3},               // the master and the plain object, and the arrangement
        {L" 2", 3, 0, 0},               // the three visible instances as objects
        {L" 3", 5, 0, 0},               // both
        {L" 0 Crate_3 Nobody", 0, 1, 2}, // one excluded
        {L" 0 Crate_2 Crate_3 Crate_4", 0, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(run(L"OBJ_SaveAllVisibleObjects " + path("v.wld") + c.arguments), L"\nObjekte gespeichert!");
        XMLNode saved = read("v.wld");
        EXPECT_EQ(saved.getChildCount(L"OBJEKT"), c.objekte) << c.objekte << " " << c.records;
        EXPECT_EQ(saved.getChildCount(L"OBJEKT_ANORDNUNG"), c.arrangements);
        // Without an arrangement the lookup below would go through a null pointer.
        if (c.arrangements) {
            EXPECT_EQ(saved.getChild(L"OBJEKT_ANORDNUNG")->getChild(L"INSTANZEN")->getChildCount(), c.records);
        }
        ObjektManager again;
        EXPECT_EQ(again.loadObjects(saved).size(), c.objekte);
    }
}

// A save hook that fails every rename: the old file must stay.
bool refuseRename(Platform::AtomicWriteStep step)
{
    // True lets a step go on and false makes it fail, so steps other than the rename still run.
    return step != Platform::AtomicWriteStep::Rename;
}

TEST_F(ObjektSaveCommandsTest, AFailedWriteKeepsThePreviousFileAndAnswersAFailure)
{
    addInstances(1, 0);
    const std::wstring file = path("keep.wld");
    // The failure message takes the place of the closing success line and names the full path; the
    // lines about the single objects stay in front of it.
    const std::wstring failed = L"\nSpeichern von \"" + file + L"\" fehlgeschlagen!";
    const struct {
        const wchar_t* line;
        const wchar_t* answerStart;
    } cases[] = {
        {L"OBJ_SaveObjectTransform ", L"Crate  wird gespeichert!"},
        {L"OBJ_SaveObjectTransform_Instances ", L"Crate 1 werden gespeichert!"},
        {L"OBJ_SaveObject ", L""},
        {L"OBJ_SaveObject_Instances ", L"Crate 2 werden gespeichert!"},
        {L"OBJ_SaveAllVisibleObjects ", L""},
    };
    for (const auto& c : cases) {
        // Written anew for each command, so no case can pass on what the last one left. The
        // temporary stream closes at the end of the statement, before the command runs.
        std::ofstream(folder / "keep.wld") << "<OLD/>";
        Platform::setAtomicWriteHook(refuseRename);
        const std::wstring answer = run(c.line + file + L" Crate");
        // The hook is global, so it is taken out before any check, and later writes are not
        // refused.
        Platform::setAtomicWriteHook(nullptr);
        EXPECT_EQ(answer, c.answerStart + failed) << std::wstring(c.line).size();
        EXPECT_EQ(read("keep.wld").getName(), L"OLD");
    }
}

TEST_F(ObjektSaveCommandsTest, TheEditCloneTransformFileStaysInTheCurrentFolder)
{
    // Separators and control characters each become an underscore, and so do both dots of a pair:
    // "../evil" has two dots and a slash, which gives three. In "...hidden" the first two dots are
    // replaced and the third stays. A lone dot as the whole name is replaced too.
    const struct {
        const wchar_t* name;
        const wchar_t* file;
    } cases[] = {
        {L"Crate", L"Crate"},
        {L"../evil", L"___evil"},
        {L"a\\..\\..\\b", L"a_______b"},
        {L"/etc/passwd", L"_etc_passwd"},
        {L"line\nbreak\x7f", L"line_break_"},
        {L"..", L"__"},
        {L".", L"_"},
        {L"", L"_"},
        {L"...hidden", L"__.hidden"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ObjektManager::transformFileName(c.name), c.file) << std::wstring(c.name).size();

    // One level below the test's folder, so a name that did climb out would land in `folder`,
    // where the test can look for it and the fixture clears it away.
    const fs::path inner = folder / "inner";
    fs::create_directories(inner);
    char previous[4096];
    // The current folder belongs to the whole process. From the change below until the way back,
    // results are only stored, since a fatal check in between would leave later tests in a folder
    // that is about to be deleted.
    ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
    ASSERT_EQ(chdir(inner.c_str()), 0);
    master->setName(L"../evil");
    manager.setEditObject(master);
    // One command does three things in order: it writes the edit object's transform, adds a copy
    // under the given name and makes that copy the edit object.
    const std::wstring answer = run(L"OBJ_EditCloneSaveOld Copy");
    const bool written = fs::exists(inner / "___evil");
    const bool escaped = fs::exists(folder / "evil");
    XMLNode root;
    // The result is not checked here; a failed read leaves the root without its name, which the
    // checks after the way back would show.
    readXML(root, L"___evil", 0);
    const std::wstring taken = run(L"OBJ_EditCloneSaveOld Copy"); // the edit object is "Copy" now
    Platform::setAtomicWriteHook(refuseRename);
    // The write is refused but the copy is still made and becomes the edit object, so the two
    // halves of the answer are independent.
    const std::wstring unsaved = run(L"OBJ_EditCloneSaveOld Other");
    Platform::setAtomicWriteHook(nullptr);
    ASSERT_EQ(chdir(previous), 0);

    EXPECT_EQ(answer, L"gespeichert, kopiert, hinzugefügt Bearbeitungmodus: Move");
    EXPECT_TRUE(written);
    EXPECT_FALSE(escaped);
    EXPECT_EQ(root.getName(), L"TRANSFORM");
    // The file name alone is altered; the record keeps the object's real name.
    EXPECT_EQ(savedAttribute(&root, L"NAME"), L"../evil");
    EXPECT_EQ(vectorOf(&root, L"POSITION"), L"1 2 3");
    EXPECT_EQ(taken, L"gespeichert, kopieren fehlgeschlagen");
    EXPECT_EQ(unsaved, L"nicht gespeichert, kopiert, hinzugefügt Bearbeitungmodus: Move");
    EXPECT_EQ(manager.getEditObject()->getName(), L"Other");
}

} // namespace
