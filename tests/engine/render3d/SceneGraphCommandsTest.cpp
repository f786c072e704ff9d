// The scene graph's "SG_" console commands: their exact answers as objects of the object
// manager go into the graph and out of it, the lists of what a camera of the camera manager
// sees, and the names proposed for their arguments.

#include "engine/core/ConsoleCommand.h"
#include "engine/core/Text.h"
#include "engine/core/XMLFile.h"
#include "engine/render3d/CameraManager.h"
#include "engine/render3d/LookAtCamera.h"
#include "engine/render3d/SceneGraph.h"
#include "engine/world/ObjektManager.h"
#include "tests/engine/world/WorldTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Lanthorn;
using WorldTest::TestObjekt;

namespace {

// One console line and the answer it must give.
struct Step {
    const wchar_t* line;
    const wchar_t* answer;
};

// A scene graph that finds its objects in its own object manager, and cameras registered with
// the camera manager for the test's length.
class SceneGraphCommandsTest : public ::testing::Test {
protected:
    void SetUp() override { graph.setObjektManager(&objects); }

    void TearDown() override
    {
        for (Camera* camera : cameras)
            CameraManager::getInstance()->removeCamera(camera);
        CameraManager::getInstance()->setActiveCamera(nullptr);
    }

    // Registers an object with the "BASE_DATA" attributes given, at the position given.
    BaseObjekt* addObject(const std::wstring& name, const D3DXVECTOR3& at, const std::wstring& attributes = L"")
    {
        XMLNode element;
        EXPECT_TRUE(readXML(element, L"<OBJEKT NAME=\"" + name + L"\"><BASE_DATA " + attributes + L"/></OBJEKT>", 1));
        auto* object = new TestObjekt(element);
        object->setPosition(at);
        EXPECT_TRUE(objects.add(object, true));
        return object;
    }

    // Registers a camera at `eye` looking down +z.
    Camera* addCamera(const std::wstring& name, const D3DXVECTOR3& eye)
    {
        auto* camera = new LookAtCamera(name);
        camera->setEyePosition(eye);
        camera->setLookAt(eye + D3DXVECTOR3(0, 0, 1));
        EXPECT_TRUE(CameraManager::getInstance()->addCamera(camera));
        camera->release(); // the manager holds it
        cameras.push_back(camera);
        return camera;
    }

    // Runs the line on the graph's commands and returns the answer.
    std::wstring run(const std::wstring& line)
    {
        TypedConsoleCommand typed(line);
        bool handled = false;
        graph.onExecute(typed, handled);
        EXPECT_TRUE(handled) << "not an SG_ command";
        return typed.answer;
    }

    // Runs each step and compares its answer.
    void runSteps(const std::vector<Step>& steps)
    {
        for (const Step& step : steps)
            EXPECT_EQ(run(step.line), step.answer) << toNarrow(step.line);
    }

    // The names of the objects the graph holds, in its order.
    std::wstring namesInGraph() const
    {
        std::vector<BaseObjekt*> all;
        graph.getAllObjects(all);
        std::wstring names;
        for (const BaseObjekt* object : all)
            names += (names.empty() ? L"" : L" ") + object->getName();
        return names;
    }

    // The proposals of the graph's commands for the typed line.
    std::vector<std::wstring> complete(const std::wstring& line)
    {
        std::vector<std::wstring> proposals;
        graph.onComplete(TypedConsoleCommand(line), proposals);
        return proposals;
    }

    ObjektManager objects;
    SceneGraph graph;
    std::vector<Camera*> cameras;
};

TEST_F(SceneGraphCommandsTest, ObjectsGoInAndOutByTheirExactNames)
{
    addObject(L"Crate", D3DXVECTOR3(1, 2, 3));
    addObject(L"Lamp", D3DXVECTOR3(0, 0, 0));
    runSteps({
        {L"SG_getAllObjectNames", L""}, // an empty graph
        {L"SG_removeObject Crate", L"Objekt entfernt!"}, // known, though not in the graph
        {L"SG_addObject Ghost", L"Objekt nicht gefunden!"},
        {L"SG_removeObject Ghost", L"Objekt nicht gefunden!"},
        {L"SG_addObject crate", L"Objekt nicht gefunden!"}, // names are case-sensitive
        {L"sg_addobject Crate", L"Objekt hinzugefügt!"},  // command names are not
        {L"SG_addObject Crate", L"Objekt hinzugefügt!"},  // already in: nothing changes
        {L"SG_addObject Lamp", L"Objekt hinzugefügt!"},
        {L"SG_addObject", L"SG_addObject Objektname; fügt das Objekt dem Rendering hinzu"},
        {L"SG_removeObject", L"SG_removeObject Objektname; entfernt das Objekt vom Rendering"},
    });
    EXPECT_EQ(namesInGraph(), L"Crate Lamp");
    EXPECT_EQ(run(L"SG_removeObject Crate"), L"Objekt entfernt!");
    EXPECT_EQ(namesInGraph(), L"Lamp");

    // An object added by name is followed: it leaves the graph when it dies.
    objects.removeByName(L"Lamp");
    EXPECT_EQ(namesInGraph(), L"");

    SceneGraph lonely; // no object manager: nothing is found
    TypedConsoleCommand typed(L"SG_addObject Crate");
    bool handled = false;
    lonely.onExecute(typed, handled);
    EXPECT_EQ(typed.answer, L"Objekt nicht gefunden!");
}

TEST_F(SceneGraphCommandsTest, ListsNameTheObjectsFarthestFirstWithTheirGivenPositions)
{
    addObject(L"Near", D3DXVECTOR3(1.5f, -2, 4));
    addObject(L"Far", D3DXVECTOR3(0, 0, 20));
    // Moves with the camera: listed at its given position, not where it follows the camera to.
    addObject(L"Rider", D3DXVECTOR3(0, 0.25f, 1), L"MOVE_WITH_CAMERA=\"2\"");
    for (const wchar_t* name : {L"Near", L"Far", L"Rider"})
        run(std::wstring(L"SG_addObject ") + name);
    addCamera(L"Front", D3DXVECTOR3(0, 0, -4));
    Camera* back = addCamera(L"Back", D3DXVECTOR3(0, 0, 40));

    const wchar_t* seenFromFront = L"Far Pos: 0 0 20\nNear Pos: 1.5 -2 4\nRider Pos: 0 0.25 1\n";
    const wchar_t* seenFromBack = L"Near Pos: 1.5 -2 4\nFar Pos: 0 0 20\nRider Pos: 0 0.25 1\n";
    runSteps({
        {L"SG_getVisibleObjectNames", L"SG_getVisibleObjectNames Cameraname/NULL; gibt eine Liste der sichtbaren Objekten aus"},
        {L"SG_getVisibleObjectNames NULL", L"Camera nicht gefunden"}, // no active camera
        {L"SG_getVisibleObjectNames Side", L"Camera nicht gefunden"},
        {L"SG_getVisibleObjectNames Front", seenFromFront},
        {L"SG_getAllObjectNames", seenFromFront}, // by the distances computed last
        {L"SG_getVisibleObjectNames Back", seenFromBack},
        {L"SG_getAllObjectNames", seenFromBack},
    });
    EXPECT_EQ(graph.getRoot().ownCount, 3) << "every object is listed, behind the camera too";

    CameraManager::getInstance()->setActiveCamera(back);
    addCamera(L"null", D3DXVECTOR3(0, 0, -4));
    runSteps({
        {L"SG_getVisibleObjectNames NULL", seenFromBack},   // the active camera
        {L"SG_getVisibleObjectNames null", seenFromFront}, // the camera named "null"
    });
}

TEST_F(SceneGraphCommandsTest, ArgumentsAreProposedFromTheGraphOrTheObjectManager)
{
    for (const wchar_t* name : {L"Crate", L"Cone", L"Lamp", L"Crate_INSTANZ_7"})
        addObject(name, D3DXVECTOR3(0, 0, 0));
    run(L"SG_addObject Lamp");
    run(L"SG_addObject Crate");
    struct Case {
        const wchar_t* line;
        std::vector<std::wstring> proposals;
    };
    const Case cases[] = {
        {L"SG_removeObject", {L"SG_removeObject Lamp", L"SG_removeObject Crate"}}, // the graph's, in its order
        {L"SG_removeObject C", {L"SG_removeObject Crate"}},
        {L"SG_addObject C", {L"SG_addObject Crate", L"SG_addObject Cone", L"SG_addObject Crate_INSTANZ_7"}},
        {L"SG_addObject Crate", {L"SG_addObject Crate", L"SG_addObject Crate_INSTANZ_7"}},
        {L"SG_addObject c", {}}, // case-sensitive
        {L"SG_getVisibleObjectNames ", {}},
        {L"SG_getAllObjectNames", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(complete(c.line), c.proposals) << toNarrow(c.line);
}

} // namespace
