// The object manager's "OBJ_" commands other than saving: their registration, the exact answers
// of the transform, copy, remove, load and editor commands with their edge cases, refused
// numbers, the last loaded objects (which hold no references), and argument completion.

#include "engine/core/ConsoleCommand.h"
#include "engine/render3d/SceneGraph.h"
#include "engine/world/ObjektManager.h"
#include "tests/engine/world/WorldTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

using namespace Lanthorn;

namespace {

// Fixture for the command tests: a manager with a scene graph and one registered object, Rock.
// Tests type whole command lines through run() or complete() and compare the exact text or
// proposals that come back, then look at the objects themselves. Commands within one test act on
// the same manager, so their order matters.
struct ObjektCommandsTest : ::testing::Test {
    // Members are destroyed in reverse order, so the manager drops its objects while the graph
    // still exists. Declaring the graph after the manager would turn that round.
    SceneGraph graph; // outlives the objects
    ObjektManager manager;
    // Not an owning pointer once the constructor has run: it is valid only while Rock is
    // registered, and tests must not release it themselves.
    WorldTest::TestObjekt* rock = new WorldTest::TestObjekt(L"Rock");

    ObjektCommandsTest()
    {
        manager.setSceneGraph(&graph);
        // With true the manager takes over the reference from new instead of adding one, so Rock
        // has a count of 1 and dies when it is removed.
        manager.add(rock, true);
    }

    // Runs the typed line on the manager; the answer.
    std::wstring run(const std::wstring& line)
    {
        TypedConsoleCommand typed(line);
        // Starts as false so that a line no command recognises is reported here, and not mistaken
        // for a command with an empty answer. Some commands do answer with an empty text.
        bool handled = false;
        manager.onExecute(typed, handled);
        EXPECT_TRUE(handled) << "not handled: " << std::string(line.begin(), line.end());
        return typed.answer;
    }

    std::vector<std::wstring> complete(const std::wstring& line)
    {
        std::vector<std::wstring> proposals;
        manager.completeArguments(TypedConsoleCommand(line), proposals);
        return proposals;
    }

    // An object file with objects A, B and C in a fresh temporary file; its path.
    std::wstring writeObjectFile()
    {
        // The running test's name is part of the file name, so two tests that write an object file
        // do not overwrite each other's.
        const std::string path = ::testing::TempDir() + "objektcommands_" +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".wld";
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before any command opens the file.
        std::ofstream(path) << "<OBJEKTE> <OBJEKT NAME=\"A\"/> <OBJEKT NAME=\"B\"/> <OBJEKT NAME=\"C\"/> </OBJEKTE>";
        return std::wstring(path.begin(), path.end());
    }
};

TEST_F(ObjektCommandsTest, TheTwentyFourCommandsAreRegisteredWithTheirHelpAndFewestArguments)
{
    // A sample of seven commands, checked for exact spelling, argument minimum and help text. The
    // spelling is compared separately because commands are also found when typed in other case, as
    // the transform test does with obj_setposition.
    const struct {
        const wchar_t* name;
        int minArguments;
        const wchar_t* help;
    } cases[] = {
        {L"OBJ_SetPosition", 1, L"OBJ_setPosition Objektname x y z; setzt das Objekt auf die angegebene Position"},
        {L"obj_SetRotationQuaternion", 1,
         L"obj_setRotationQuaternion Objektname x y z w; rotiert das Objekt auf den angegebenen Quaternion"},
        {L"OBJ_Remove_Last_Loaded", 0, L"OBJ_Remove_Last_Loaded; löscht die zuletzt geladenen Objekte!"},
        {L"OBJ_SetEditMouseMode", 1, L"OBJ_SetEditMouseMode 0/1; aktiviert den MouseModus"},
        {L"OBJ_EditCloneArray", 4,
         L"OBJ_EditCloneArray O1 N FAK OFFSETFAK [X/Y/Z] world/cam/lokal; kopiert das Objekt und fügt es Nmal in "
         L"lokaler X/Y/Z Richtung ein"},
        {L"OBJ_SaveObject_Instances", 2,
         L"OBJ_SaveObject_Instances filename Objektnamen as_instances(0/1) ; speichert alte Instancen des Objekts "},
        {L"OBJ_ToggleLicht", 2, L"OBJ_ToggleLicht O1 [0|1]; schaltet das Licht des Objektes an/aus"},
    };
    for (const auto& c : cases) {
        const ConsoleCommand* command = manager.findCommand(c.name);
        ASSERT_NE(command, nullptr);
        EXPECT_EQ(command->name, c.name);
        EXPECT_EQ(command->minArguments, c.minArguments);
        EXPECT_EQ(command->helpText, c.help);
    }
    // The other seventeen, which with the seven above make twenty-four, are only looked up. The
    // length of the name in the failure message tells which one is missing.
    for (const wchar_t* name :
         {L"OBJ_SetScale", L"OBJ_SetRotationYawPitchRoll", L"OBJ_SetRotationEuler", L"OBJ_Clone", L"OBJ_Remove",
          L"OBJ_LoadFile", L"OBJ_SetEditMode", L"OBJ_SetAxisMode", L"OBJ_SetEditObject", L"OBJ_EditCloneSaveOld",
          L"OBJ_EditCloneOld", L"OBJ_EditCopyTransforms", L"OBJ_EditCloneNTimes", L"OBJ_SaveObjectTransform_Instances",
          L"OBJ_SaveObjectTransform", L"OBJ_SaveObject", L"OBJ_SaveAllVisibleObjects"})
        EXPECT_NE(manager.findCommand(name), nullptr) << std::wstring(name).size();
    // One argument is too few for this command, so it answers with its help text and copies
    // nothing.
    EXPECT_EQ(run(L"OBJ_Clone Rock"), L"OBJ_clone Objektname KlonObjektname; erstellt eine Kopie des Objekts");
}

TEST_F(ObjektCommandsTest, TransformCommandsAnswerWhatTheObjectHoldsAfterwards)
{
    // The lines run in order on the same Rock. Once a number is given, missing ones count as 0: a
    // scale of "2 3" gives 2 3 0, although z was 1 before. With no number at all the value stays,
    // so the second line answers 1 2 0 again. Yaw -10 comes back as 350, and the quaternion 0 0 0
    // 2 is normalised to w 1. Command names ignore case but object names do not, so "rock" is not
    // found.
    const struct {
        const wchar_t* line;
        const wchar_t* answer;
    } cases[] = {
        {L"OBJ_SetPosition Rock 1 2", L"Objekt auf Position 1 2 0"},
        {L"OBJ_SetPosition Rock", L"Objekt auf Position 1 2 0"},
        {L"obj_setposition Rock 0.5 -3 1e6", L"Objekt auf Position 0.5 -3 1e+006"},
        {L"OBJ_SetPosition rock 1 1 1", L"Objekt nicht gefunden!"},
        {L"OBJ_SetScale Rock 2 3", L"Objekt skaliert auf 2 3 0"},
        {L"OBJ_SetRotationYawPitchRoll Rock -10 0 0", L"Objekt rotiert auf Yaw: 350 Pitch: 0 Roll: 0"},
        {L"OBJ_SetRotationEuler Rock 90 0 0", L"Objekt rotiert auf Heading: 90 Attitude: 0 Bank: 0"},
        {L"obj_SetRotationQuaternion Rock 0 0 0 2", L"Objekt rotiert auf x: 0 y: 0 z: 0 w: 1"},
        {L"OBJ_SetRotationEuler Nobody 1 2 3", L"Objekt nicht gefunden!"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(run(c.line), c.answer) << std::wstring(c.line).size();
    // The third line's position remains, so the refused line for "rock" and the later scale and
    // rotation commands did not touch it.
    EXPECT_EQ(rock->getPosition(), D3DXVECTOR3(0.5f, -3.0f, 1e6f));
}

TEST_F(ObjektCommandsTest, NumbersThatAreNoFiniteNumberAreRefusedAndChangeNothing)
{
    // A position other than the default, so that a reset to zero would be noticed as well as a
    // partly applied command.
    rock->setPosition(D3DXVECTOR3(1, 2, 3));
    // The bad number stands first, in the middle and last, so a command has to check all its
    // numbers before it applies one. 1e999 is written like a number but is too large for a double.
    for (const wchar_t* line : {L"OBJ_SetPosition Rock nan 0 0", L"OBJ_SetScale Rock 1 inf 1",
                                L"OBJ_SetRotationYawPitchRoll Rock 0 0 1e999", L"obj_SetRotationQuaternion Rock 0 0 nan 1",
                                L"OBJ_EditCloneNTimes Rock 2 nan 0 0", L"OBJ_EditCloneArray Rock 2 inf 0"}) {
        const std::wstring answer = run(line);
        // Searching backwards from position 0 can only match at the very start, which makes this a
        // test for the prefix.
        EXPECT_EQ(answer.rfind(L"nicht geändert: \"", 0), 0u) << answer.size();
        EXPECT_NE(answer.find(L"ist keine endliche Zahl"), std::wstring::npos);
    }
    // All four numbers are finite here, but a quaternion of length 0 cannot be normalised into a
    // rotation, so it has a refusal of its own.
    EXPECT_EQ(run(L"obj_SetRotationQuaternion Rock 0 0 0 0"), L"nicht geändert: der Quaternion hat keine Länge");
    EXPECT_EQ(rock->getPosition(), D3DXVECTOR3(1, 2, 3));
    EXPECT_EQ(rock->getScale(), D3DXVECTOR3(1, 1, 1));
    EXPECT_EQ(rock->getRotation(), D3DXQUATERNION(0, 0, 0, 1));
    // The empty text matches every name, so a count of 1 means that only Rock is registered and
    // the two refused copy commands added nothing.
    std::vector<BaseObjekt*> all;
    EXPECT_EQ(manager.getObjectsContaining(L"", all), 1u) << "no copies were made";
}

TEST_F(ObjektCommandsTest, CloneAndRemoveAnswerPerObject)
{
    EXPECT_EQ(run(L"OBJ_Clone Rock Stone"), L"Objekt kopiert!");
    // The name is taken by the first copy. The command refuses instead of replacing it or choosing
    // another name.
    EXPECT_EQ(run(L"OBJ_Clone Rock Stone"), L"Objekt existiert bereits!");
    EXPECT_EQ(run(L"OBJ_Clone Nobody Pebble"), L"Objekt nicht gefunden!");
    BaseObjekt* stone = manager.find(L"Stone");
    ASSERT_NE(stone, nullptr);
    EXPECT_EQ(stone->getSceneGraph(), nullptr) << "a plain copy stays out of the scene graph";
    // Each name gets its own line in the answer, and a name that is not found does not undo the
    // removal of the others.
    EXPECT_EQ(run(L"OBJ_Remove Stone Nobody"), L"Stone Objekt entfernt!\nNobody nicht gefunden!");
    EXPECT_EQ(manager.find(L"Stone"), nullptr);
}

TEST_F(ObjektCommandsTest, CopiesInARowAreNamedAfterTheMasterAndPlacedInTheSceneGraph)
{
    WorldTest::TestObjekt* mark = new WorldTest::TestObjekt(L"Mark");
    mark->setPosition(D3DXVECTOR3(5, 0, 0));
    manager.add(mark, true);
    // The step may be given as an object: from Rock at 0 to Mark at 5 it is 5, and the copies go
    // on beyond Mark at 10, 15 and 20.
    EXPECT_EQ(run(L"OBJ_EditCloneNTimes Rock 3 Mark"), L"erstellt!");
    // The step may also be three numbers, here 0 1 0, which puts the copies at y 1 and 2. The
    // surplus word is ignored.
    EXPECT_EQ(run(L"OBJ_EditCloneNTimes Rock 2 0 1 0 extra"), L"erstellt!");
    // A negative count makes no copies but still gets the success answer. The count of five below,
    // 3 + 2, confirms that none were added.
    EXPECT_EQ(run(L"OBJ_EditCloneNTimes Rock -4"), L"erstellt!");
    EXPECT_EQ(run(L"OBJ_EditCloneNTimes Nobody 2"), L"Objekt nicht gefunden!");

    std::vector<BaseObjekt*> copies;
    manager.getObjectsContaining(L"Rock_INSTANZ_", copies);
    ASSERT_EQ(copies.size(), 5u);
    const D3DXVECTOR3 expected[5] = {{10, 0, 0}, {15, 0, 0}, {20, 0, 0}, {0, 1, 0}, {0, 2, 0}};
    for (int i = 0; i < 5; ++i) {
        // The id in the name keeps repeated runs on the same master from clashing.
        EXPECT_EQ(copies[i]->getName(), L"Rock_INSTANZ_" + std::to_wstring(copies[i]->getId()));
        EXPECT_EQ(copies[i]->getPosition(), expected[i]) << i;
        EXPECT_EQ(copies[i]->getSceneGraph(), &graph);
    }
}

TEST_F(ObjektCommandsTest, ArraysStepByTheUnturnedExtentAlongTheChosenAxisAndSpace)
{
    rock->setScale(D3DXVECTOR3(2, 1, 1)); // 4 wide, 2 high and deep
    // The offset is 0.5 times the width of 4, so the first copy lies at 2. The factor 1 adds one
    // full width per further copy, so the second lies at 6.
    EXPECT_EQ(run(L"OBJ_EditCloneArray Rock 2 1 0.5 x world"), L"erstellt!");
    rock->setRotationYawPitchRoll(D3DXVECTOR3(90, 0, 0));
    // Factor 0 and offset factor 1 place the single copy one width away, at 4. The turned box
    // measures only 2 along the world's x, so a distance of 4 shows that the extent is taken
    // before the rotation.
    EXPECT_EQ(run(L"OBJ_EditCloneArray Rock 1 0 1 X lokal"), L"erstellt!");
    // The height is 2, so the copy lies at y 2. The turn about y leaves this axis where it was.
    EXPECT_EQ(run(L"OBJ_EditCloneArray Rock 1 0 1 y"), L"erstellt!");

    std::vector<BaseObjekt*> copies;
    manager.getObjectsContaining(L"_INSTANZ_", copies);
    ASSERT_EQ(copies.size(), 4u);
    EXPECT_EQ(copies[0]->getPosition(), D3DXVECTOR3(2, 0, 0));
    EXPECT_EQ(copies[1]->getPosition(), D3DXVECTOR3(6, 0, 0));
    // Turned by 90 degrees about y, the object's own x runs along -z of the world.
    EXPECT_NEAR(copies[2]->getPosition().x, 0.0f, 1e-5f);
    // The direction comes out of a rotation, so the turned positions are compared with a
    // tolerance, while the unturned ones above must match exactly.
    EXPECT_NEAR(copies[2]->getPosition().z, -4.0f, 1e-5f);
    EXPECT_NEAR(copies[3]->getPosition().y, 2.0f, 1e-5f);
}

TEST_F(ObjektCommandsTest, EditCommandsWorkOnTheEditObject)
{
    // Without an edit object both commands stop with the same answer, even though Rock, named in
    // the second, exists.
    EXPECT_EQ(run(L"OBJ_EditCloneOld Copy"), L"kein zu bearbeitendes Objekt!");
    EXPECT_EQ(run(L"OBJ_EditCopyTransforms Rock"), L"kein zu bearbeitendes Objekt!");
    EXPECT_EQ(run(L"OBJ_SetEditObject Nobody"), L"Objekt nicht gefunden!");
    EXPECT_EQ(manager.getEditObject(), nullptr);
    EXPECT_EQ(run(L"OBJ_SetEditObject Rock"), L"Objekt wird bearbeitet!");
    EXPECT_EQ(manager.getEditObject(), rock);

    rock->setPosition(D3DXVECTOR3(1, 2, 3));
    // The copy is registered, placed in the scene graph and made the new edit object, and the
    // editor switches to moving it.
    EXPECT_EQ(run(L"OBJ_EditCloneOld Copy"), L"kopiert, hinzugefügt Bearbeitungmodus: Move");
    BaseObjekt* copy = manager.getEditObject();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getName(), L"Copy");
    EXPECT_EQ(copy->getSceneGraph(), &graph);
    EXPECT_EQ(manager.getEditMode(), 1);
    EXPECT_EQ(manager.getEditOperation(), 1);
    // The name is taken, so the copy fails and the edit object stays the earlier copy.
    EXPECT_EQ(run(L"OBJ_EditCloneOld Rock"), L"kopieren fehlgeschlagen");
    EXPECT_EQ(manager.getEditObject(), copy);

    // Rock is changed after the copy was made, so the two differ and the next command has
    // something to transfer. Values go from the named object to the edit object.
    rock->setScale(D3DXVECTOR3(3, 3, 3));
    rock->setRotationYawPitchRoll(D3DXVECTOR3(45, 0, 0));
    EXPECT_EQ(run(L"OBJ_EditCopyTransforms Nobody"), L"Objekt nicht gefunden!");
    EXPECT_EQ(run(L"OBJ_EditCopyTransforms Rock"), L"gesetzt!");
    EXPECT_EQ(copy->getScale(), rock->getScale());
    EXPECT_EQ(copy->getRotation(), rock->getRotation());
    EXPECT_EQ(copy->getPosition(), rock->getPosition());
}

TEST_F(ObjektCommandsTest, EditModesAxesAndMouseMode)
{
    // The order matters: "nonsense" comes after "Velo" and must leave mode 6 and operation 4 as
    // they are, with an empty answer. Words are matched without regard to case, and the three move
    // modes share operation 1.
    const struct {
        const wchar_t* word;
        int mode;
        int operation;
        const wchar_t* answer;
    } cases[] = {
        {L"rotate", 5, 3, L"Editormode: Rotate"},
        {L"Velo", 6, 4, L"Editormode: Velocity"},
        {L"nonsense", 6, 4, L""},
        {L"MOVE_CAM_SPACE", 2, 1, L"Editormode: Move in Cam Space"},
        {L"mouse_local_space", 3, 1, L"Editormode Move in Local Space"},
        {L"scale", 4, 2, L"Editormode: Scale"},
        {L"move", 1, 1, L"Editormode: Move"},
        {L"none", 0, 0, L"Editormode aus"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(run(std::wstring(L"OBJ_SetEditMode ") + c.word), c.answer);
        EXPECT_EQ(manager.getEditMode(), c.mode) << c.mode;
        EXPECT_EQ(manager.getEditOperation(), c.operation);
    }
    // x sets bit 1 and z bit 4, which gives 5; capital letters count too.
    EXPECT_EQ(run(L"OBJ_SetAxisMode x Z"), L"gesetzt!");
    EXPECT_EQ(manager.getAxisMask(), 5);
    // The mask is built anew by each call, so a word that names no axis clears it and is still
    // answered as set.
    EXPECT_EQ(run(L"OBJ_SetAxisMode w"), L"gesetzt!");
    EXPECT_EQ(manager.getAxisMask(), 0);
    EXPECT_EQ(run(L"OBJ_SetEditMouseMode 1"), L"gesetzt!");
    EXPECT_TRUE(manager.isMouseEditing());
    EXPECT_EQ(run(L"OBJ_SetEditMouseMode 0"), L"gesetzt!");
    EXPECT_FALSE(manager.isMouseEditing());
    EXPECT_EQ(run(L"OBJ_ToggleLicht Rock 1"), L"");
}

TEST_F(ObjektCommandsTest, LoadingReplacesTheLastLoadedObjectsWhichHoldNoReferences)
{
    const std::wstring file = writeObjectFile();
    EXPECT_EQ(run(L"OBJ_LoadFile " + file), L"3 Objekte geladen");
    // The list is a variable outside the fixture, so what a test leaves in it would outlast the
    // manager. This test ends with the list empty.
    ASSERT_EQ(lastLoadedObjekte.size(), 3u);
    EXPECT_EQ(manager.find(L"A")->getRefCount(), 1);
    EXPECT_NE(manager.find(L"A")->getSceneGraph(), nullptr) << "objects join as the file and they ask";

    EXPECT_EQ(run(L"OBJ_Remove B"), L"B Objekt entfernt!");
    manager.find(L"C")->release(); // dies while registered: the registry's reference went elsewhere
    EXPECT_EQ(manager.find(L"C"), nullptr);
    EXPECT_EQ(lastLoadedObjekte.size(), 1u) << "objects that left the registry left the list";
    // Only A is left to count, since B was removed and C died. Neither may be touched through the
    // list again.
    EXPECT_EQ(run(L"OBJ_Remove_Last_Loaded"), L"1 Objekte entfernt");
    EXPECT_EQ(manager.find(L"A"), nullptr);
    EXPECT_TRUE(lastLoadedObjekte.empty());
    EXPECT_EQ(run(L"OBJ_Remove_Last_Loaded"), L"0 Objekte entfernt");

    // del removes them again; the answer still counts them.
    EXPECT_EQ(run(L"OBJ_LoadFile " + file + L" 1 0 1"), L"3 Objekte geladen");
    EXPECT_EQ(manager.find(L"A"), nullptr);
    EXPECT_TRUE(lastLoadedObjekte.empty());

    // A file that cannot be read answers nothing and keeps the list.
    EXPECT_EQ(run(L"OBJ_LoadFile " + file), L"3 Objekte geladen");
    // The failed load must not clear the list first, so the three objects of the load before
    // remain in it.
    EXPECT_EQ(run(L"OBJ_LoadFile " + file + L".missing"), L"");
    EXPECT_EQ(lastLoadedObjekte.size(), 3u);
    // Emptying the registry takes its objects off the list too, so no pointers to dead objects
    // remain there.
    manager.deleteAll();
    EXPECT_TRUE(lastLoadedObjekte.empty());
    std::remove(std::string(file.begin(), file.end()).c_str());
}

TEST_F(ObjektCommandsTest, CompletionProposesNamesAndEditModeWords)
{
    manager.add(new WorldTest::TestObjekt(L"Roof"), true);
    manager.add(new WorldTest::TestObjekt(L"Tree"), true);
    using List = std::vector<std::wstring>;
    // A proposal replaces the whole argument text, so earlier arguments are repeated in it, as in
    // "f.wld Rock". Names are proposed only where the command expects an object, not for a file
    // name or a switch. Object names are matched with case, so "ro" finds nothing, while "Mo"
    // finds the edit mode words. "velo" is accepted as a mode but not proposed.
    const struct {
        const wchar_t* line;
        List proposals;
    } cases[] = {
        {L"OBJ_SetPosition Ro", {L"Rock", L"Roof"}},
        {L"OBJ_Remove", {L"Rock", L"Roof", L"Tree"}},
        {L"OBJ_Remove ro", {}},
        {L"OBJ_ToggleLicht T", {L"Tree"}},
        {L"OBJ_ToggleLicht T 1", {}},
        {L"OBJ_SaveObject f.wld R", {L"f.wld Rock", L"f.wld Roof"}},
        {L"OBJ_SaveObject f.wld", {}},
        {L"OBJ_EditCloneNTimes Rock 3 T", {L"Rock 3 Tree"}},
        {L"OBJ_EditCloneNTimes Ro", {L"Rock", L"Roof"}},
        {L"OBJ_SetEditMode Mo", {L"mouse_local_space", L"move", L"move_cam_space"}},
        {L"OBJ_SetEditMode v", {}},
        {L"OBJ_LoadFile R", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(complete(c.line), c.proposals) << std::wstring(c.line).size();
}

} // namespace
