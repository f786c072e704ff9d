// The object manager's mouse and keyboard editor on a display of 128 x 96 (SDL's offscreen
// driver), through a camera with a 90 degree view: picking rays and drag planes against
// hand-computed points, picking the nearest object, clicks against drags, the middle button's
// cycle, each edit operation under the axis masks, the keys, Ctrl+V, right-click copies, the
// coordinate marker following the edit object, and the marker drawn over a mesh that hides it,
// also while another object switches the effect bundle they share between passes.

#include "tests/engine/world/WorldDrawTestSupport.h"

#include "engine/devices/InputStates.h"
#include "engine/render3d/CameraManager.h"
#include "engine/world/CoordsObjekt.h"
#include "engine/world/MeshObjekt.h"
#include "tests/engine/world/MeshObjektTestSupport.h"
#include "tests/engine/world/WorldTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace Lanthorn;
using namespace WorldDrawTest;

namespace {

const ::testing::Environment* const g_environment = ::testing::AddGlobalTestEnvironment(new DeviceEnvironment([] {
    ASSERT_TRUE(loadDemoEffects());
    MeshObjektTest::listBoxMesh(L"box");
    MeshObjektTest::listBoxMesh(L"redbox")->materials[0].Diffuse = {1, 0, 0, 1};
    MeshObjektTest::listBoxMesh(L"bluebox")->materials[0].Diffuse = {0, 0, 1, 1};
}));

void expectNear(const D3DXVECTOR3& actual, float x, float y, float z, float tolerance = 1e-4f)
{
    EXPECT_NEAR(actual.x, x, tolerance);
    EXPECT_NEAR(actual.y, y, tolerance);
    EXPECT_NEAR(actual.z, z, tolerance);
}

void expectSameRotation(const D3DXQUATERNION& actual, float yawDegrees, float pitchDegrees, float rollDegrees)
{
    D3DXQUATERNION expected;
    D3DXQuaternionRotationYawPitchRoll(&expected, D3DXToRadian(yawDegrees), D3DXToRadian(pitchDegrees),
                                       D3DXToRadian(rollDegrees));
    const float dot = std::fabs(D3DXQuaternionDot(&actual, &expected));
    EXPECT_NEAR(dot, 1.0f, 1e-6f) << actual.x << " " << actual.y << " " << actual.z << " " << actual.w;
}

// A world object without a mesh that notes the velocity the editor hands it.
class Pushed : public WorldTest::TestObjekt {
public:
    Pushed(const std::wstring& name, ObjektManager* owner) : TestObjekt(name, owner) {}
    void setVelocity(const D3DXVECTOR3& velocity) override
    {
        lastVelocity = velocity;
        ++pushes;
    }
    D3DXVECTOR3 lastVelocity{0, 0, 0};
    int pushes = 0;
};

// An editor with a scene graph and the active camera "EditorEye" (90 degrees vertically at
// 128 x 96, so a cursor x of 128 looks 53.13 degrees right), the mouse at the display's
// centre with no button or key down, and mouse editing on.
class ObjektEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        objects.setSceneGraph(&graph);
        camera = new LookAtCamera(L"EditorEye");
        camera->setFov(90.0, 0.0);
        camera->setAspectRatio(float(kWidth) / float(kHeight));
        camera->setNearFar(0.5, 100.0);
        look(D3DXVECTOR3(0, 0, -10), D3DXVECTOR3(0, 0, 0));
        CameraManager::getInstance()->addCamera(camera);
        CameraManager::getInstance()->setActiveCamera(camera);
        InputStates* input = InputStates::getInstance();
        std::memset(input->keyboard.keys, 0, sizeof input->keyboard.keys);
        std::memset(input->mouse.rawState.rgbButtons, 0, sizeof input->mouse.rawState.rgbButtons);
        cursorAt(64, 48);
        objects.setMouseEditing(true);
    }

    void TearDown() override
    {
        objects.deleteAll();
        CameraManager::getInstance()->removeCamera(camera);
        camera->release();
    }

    // Places the camera; `up` must not be along the view.
    void look(const D3DXVECTOR3& eye, const D3DXVECTOR3& target, const D3DXVECTOR3& up = D3DXVECTOR3(0, 1, 0))
    {
        camera->setEyePosition(eye);
        camera->setLookAt(target);
        camera->setUp(up);
        camera->updateMatrices();
    }
    // The camera 10 above the origin looking down, screen right +x and screen up +z: the cursor
    // (mx, my) sees the ground (y = 0) at x = 10 (mx / 64 - 1) / 0.75, z = -10 (my / 48 - 1).
    void lookDown() { look(D3DXVECTOR3(0, 10, 0), D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 0, 1)); }

    MouseState& mouse() { return InputStates::getInstance()->mouse; }
    KeyState& keys() { return InputStates::getInstance()->keyboard; }
    void cursorAt(float x, float y)
    {
        mouse().absoluteX = x;
        mouse().absoluteY = y;
    }
    void hold(unsigned char key, bool down = true) { keys().keys[key] = down ? 0x80 : 0x00; }
    void press(LanthornMouseButton button)
    {
        mouse().rawState.rgbButtons[button] = 0x80;
        objects.onMouseButtonDown(mouse(), button);
    }
    void release(LanthornMouseButton button)
    {
        mouse().rawState.rgbButtons[button] = 0x00;
        objects.onMouseButtonUp(mouse(), button);
    }
    // One movement announcement of the axis with the given movement (the cursor stays).
    void nudge(LanthornAchse axis, float amount)
    {
        mouse().deltaX = axis == ACHSE_X || axis == ACHSE_X_PLUS ? amount : 0.0f;
        mouse().deltaY = axis == ACHSE_Y || axis == ACHSE_Y_PLUS ? amount : 0.0f;
        mouse().deltaWheel = axis == ACHSE_W || axis == ACHSE_W_PLUS ? amount : 0.0f;
        objects.onMouseAxis(mouse(), axis);
    }
    // Moves the cursor there, announcing the x and then the y movement.
    void moveTo(float x, float y)
    {
        const float dx = x - mouse().absoluteX, dy = y - mouse().absoluteY;
        mouse().absoluteX = x;
        nudge(ACHSE_X, dx);
        mouse().absoluteY = y;
        nudge(ACHSE_Y, dy);
    }
    void type(unsigned char key) { objects.onKey(keys(), key); }

    // A registered box mesh (the cube from -1 to 1 times `scale`) at the position, in the graph.
    MeshObjekt* addBox(const std::wstring& name, const D3DXVECTOR3& at, float scale = 1.0f,
                       const std::wstring& mesh = L"box", const std::wstring& passes = L"<Standard/>")
    {
        XMLNode element;
        const std::wstring s = std::to_wstring(scale);
        EXPECT_TRUE(readXML(element,
                            L"<OBJEKT TYPE=\"MESH\" NAME=\"" + name + L"\"><BASE_DATA EFFECT=\"MeshFX\"><POSITION X=\"" +
                                std::to_wstring(at.x) + L"\" Y=\"" + std::to_wstring(at.y) + L"\" Z=\"" +
                                std::to_wstring(at.z) + L"\"/><SCALE X=\"" + s + L"\" Y=\"" + s + L"\" Z=\"" + s +
                                L"\"/><RENDERPASSES DEFAULT=\"0\">" + passes + L"</RENDERPASSES></BASE_DATA>"
                                L"<MESH_DATA NAME=\"" + mesh + L"\"/></OBJEKT>",
                            1));
        auto* object = new MeshObjekt(element, &objects);
        EXPECT_TRUE(objects.add(object, true));
        graph.addObject(object, true);
        return object;
    }
    // A registered object without a mesh at the position, made the edit object.
    Pushed* editPushed(const D3DXVECTOR3& at)
    {
        auto* object = new Pushed(L"Pushed", &objects);
        object->setPosition(at);
        EXPECT_TRUE(objects.add(object, true));
        objects.setEditObject(object);
        return object;
    }

    SceneGraph graph;
    ObjektManager objects;
    LookAtCamera* camera = nullptr;
};

// [SECTION] Rays and planes

TEST_F(ObjektEditorTest, PickRaysLeaveTheEyeThroughTheCursor)
{
    struct Case {
        float x, y;
        D3DXVECTOR3 direction;
    };
    const Case cases[] = {
        {64, 48, {0, 0, 1}},
        {128, 48, {0.8f, 0, 0.6f}},                             // (4/3, 0, 1) made unit
        {64, 0, {0, 0.70710678f, 0.70710678f}},                 // (0, 1, 1)
        {0, 96, {-0.68599434f, -0.51449576f, 0.51449576f}},     // (-4/3, -1, 1)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + " " + std::to_string(c.y));
        D3DXVECTOR3 origin, direction;
        ASSERT_TRUE(objects.getPickRay(c.x, c.y, camera, origin, direction));
        expectNear(origin, 0, 0, -10);
        expectNear(direction, c.direction.x, c.direction.y, c.direction.z);
    }
    look(D3DXVECTOR3(1, 2, 3), D3DXVECTOR3(6, 2, 3));
    D3DXVECTOR3 origin, direction;
    ASSERT_TRUE(objects.getPickRay(64, 48, camera, origin, direction));
    expectNear(origin, 1, 2, 3);
    expectNear(direction, 1, 0, 0);
    EXPECT_FALSE(objects.getPickRay(64, 48, nullptr, origin, direction));
}

TEST_F(ObjektEditorTest, DragPlanesMeetTheCursorsRayWhereHandComputed)
{
    struct Case {
        const char* why;
        D3DXVECTOR3 eye, target;
        int kind;
        D3DXVECTOR3 object, point;
        float shift, cursorX, cursorY;
        bool hits;
        D3DXVECTOR3 hit;
    };
    const D3DXVECTOR3 origin(0, 0, 0);
    const Case cases[] = {
        {"horizontal through the object", {0, 5, -10}, origin, 0, {0, -5, 0}, origin, 0, 64, 48, true, {0, -5, 10}},
        {"horizontal, seen edge on", {0, 0, -10}, origin, 0, origin, origin, 0, 64, 48, false, {}},
        // (64, 36) looks a quarter up: (0, 1/4, 1).
        {"upright, facing a camera along +z", {0, 0, -10}, origin, 1, {0, 0, 5}, origin, 0, 64, 36, true, {0, 3.75f, 5}},
        {"upright, shifted towards the eye", {0, 0, -10}, origin, 1, {0, 0, 5}, origin, 1, 64, 36, true, {0, 3.5f, 4}},
        {"upright, facing a camera along +x", {-10, 0, 0}, origin, 1, {5, 0, 0}, origin, 1, 64, 36, true, {4, 3.5f, 0}},
        // The screen's plane holds the points 10 from the eye along the corners' rays: it lies
        // 10 x 0.5144958 ahead (the corners' cosine); (32, 24) looks along (-2/3, 1/2, 1).
        {"parallel to the screen", {0, 0, -10}, origin, 2, origin, origin, 0, 32, 24, true,
         {-3.4299717f, 2.5724788f, -4.8550424f}},
        {"parallel to the screen, 2 farther", {0, 0, -10}, origin, 2, origin, origin, 2, 64, 36, true,
         {0, 1.5434873f, -3.8260509f}}, // 12 x 0.5144958 ahead, a quarter of that up
        {"no such kind", {0, 0, -10}, origin, 3, origin, origin, 0, 64, 48, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        look(c.eye, c.target);
        Pushed* object = editPushed(c.object);
        cursorAt(c.cursorX, c.cursorY);
        D3DXVECTOR3 hit(99, 99, 99);
        EXPECT_EQ(objects.intersectDragPlane(hit, c.kind, c.point, c.shift), c.hits);
        if (c.hits)
            expectNear(hit, c.hit.x, c.hit.y, c.hit.z);
        objects.remove(object);
    }
    D3DXVECTOR3 hit;
    EXPECT_FALSE(objects.intersectDragPlane(hit, 1, origin, 0)) << "no edit object";
    editPushed(D3DXVECTOR3(0, 0, 5));
    CameraManager::getInstance()->setActiveCamera(nullptr);
    EXPECT_FALSE(objects.intersectDragPlane(hit, 1, origin, 0)) << "no active camera";
}

TEST_F(ObjektEditorTest, PickingFindsTheNearestObjectUnderTheCursor)
{
    MeshObjekt* front = addBox(L"Front", D3DXVECTOR3(0, 0, 0));
    addBox(L"Behind", D3DXVECTOR3(0, 0, 5));
    MeshObjekt* right = addBox(L"Right", D3DXVECTOR3(5, 0, 0));
    EXPECT_EQ(objects.pickObject(), front);
    expectNear(objects.pickPoint(), 0, 0, -1);
    cursorAt(91, 48); // along (0.5625, 0, 1): x = 5.06 at the right box's front face (z = -1)
    EXPECT_EQ(objects.pickObject(), right);
    cursorAt(0, 0);
    EXPECT_EQ(objects.pickObject(), nullptr);
    expectNear(objects.pickPoint(), 0, 0, -10); // the eye when nothing is hit
    // Two objects at one place: the earlier one of the graph's list wins.
    cursorAt(64, 48);
    look(D3DXVECTOR3(0, 0, 20), D3DXVECTOR3(0, 0, 30));
    MeshObjekt* first = addBox(L"First", D3DXVECTOR3(0, 0, 25));
    addBox(L"Second", D3DXVECTOR3(0, 0, 25));
    EXPECT_EQ(objects.pickObject(), first);
    CameraManager::getInstance()->setActiveCamera(nullptr);
    EXPECT_EQ(objects.pickObject(), nullptr);
    expectNear(objects.pickPoint(), 0, 0, 0);
}

// [SECTION] Clicks and buttons

TEST_F(ObjektEditorTest, ALeftClickPicksAndADragOfTenDoesNot)
{
    MeshObjekt* box = addBox(L"Box", D3DXVECTOR3(0, 0, 0));
    MeshObjekt* other = addBox(L"Other", D3DXVECTOR3(30, 0, 0));
    struct Case {
        const char* why;
        std::vector<std::pair<LanthornAchse, float>> moves;
        bool picked;
    };
    const Case cases[] = {
        {"no movement", {}, true},
        {"9 units", {{ACHSE_X, 5}, {ACHSE_Y, -4}}, true},
        {"10 units", {{ACHSE_X, 6}, {ACHSE_Y, 4}}, false},
        {"3, 4 and a wheel of 5 make 12", {{ACHSE_X, 3}, {ACHSE_Y, 4}, {ACHSE_W, 5}}, false},
        {"directions are not counted again", {{ACHSE_X_PLUS, 50}, {ACHSE_Y_PLUS, 50}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        objects.setEditObject(other);
        objects.setEditOperation(0);
        press(MOUSE_LEFT);
        for (const auto& move : c.moves)
            nudge(move.first, move.second);
        release(MOUSE_LEFT);
        EXPECT_EQ(objects.getEditObject(), c.picked ? box : other);
    }
    // A click on nothing lets go of the edit object and ends editing.
    objects.setEditOperation(3);
    objects.setEditMode(5);
    cursorAt(0, 0);
    press(MOUSE_LEFT);
    release(MOUSE_LEFT);
    EXPECT_EQ(objects.getEditObject(), nullptr);
    EXPECT_EQ(objects.getEditOperation(), 0);
    EXPECT_EQ(objects.getEditMode(), 0);
}

TEST_F(ObjektEditorTest, TheMiddleButtonStepsThroughTheOperations)
{
    editPushed(D3DXVECTOR3(0, 0, 0));
    objects.setPlaneKind(1);
    objects.setAxisMask(1);
    struct Step {
        int operation, planeKind, axisMask;
    };
    const Step steps[] = {{1, 1, 1}, {2, 2, 7}, {3, 0, 7}, {4, 0, 7}, {0, 0, 7}};
    for (const Step& s : steps) {
        press(MOUSE_MIDDLE);
        release(MOUSE_MIDDLE);
        EXPECT_EQ(objects.getEditOperation(), s.operation);
        EXPECT_EQ(objects.getPlaneKind(), s.planeKind);
        EXPECT_EQ(objects.getAxisMask(), s.axisMask);
    }
    // Without an edit object only the operation steps.
    objects.setEditObject(nullptr);
    objects.setPlaneKind(1);
    objects.setAxisMask(1);
    press(MOUSE_MIDDLE);
    press(MOUSE_MIDDLE);
    EXPECT_EQ(objects.getEditOperation(), 2);
    EXPECT_EQ(objects.getPlaneKind(), 1);
    EXPECT_EQ(objects.getAxisMask(), 1);
    // Two quick clicks: the second press comes as a double click and steps too.
    mouse().buttonDown.emit(mouse(), MOUSE_MIDDLE);
    mouse().doubleClicked.emit(mouse(), MOUSE_MIDDLE);
    EXPECT_EQ(objects.getEditOperation(), 4);
}

TEST_F(ObjektEditorTest, NothingHappensWhileMouseEditingIsOff)
{
    MeshObjekt* box = addBox(L"Box", D3DXVECTOR3(0, 0, 0));
    objects.setMouseEditing(false);
    press(MOUSE_LEFT);
    release(MOUSE_LEFT);
    press(MOUSE_MIDDLE);
    type(DIK_X);
    EXPECT_EQ(objects.getEditObject(), nullptr);
    EXPECT_EQ(objects.getEditOperation(), 0);
    EXPECT_EQ(objects.getAxisMask(), 7);
    objects.setEditObject(box);
    objects.setEditOperation(1);
    press(MOUSE_LEFT);
    moveTo(100, 20);
    expectNear(box->getPosition(), 0, 0, 0);
}

// [SECTION] Edit operations

TEST_F(ObjektEditorTest, MovingTakesTheAxesOfTheMaskFromTheGroundUnderTheCursor)
{
    lookDown();
    struct Case {
        int axisMask;
        D3DXVECTOR3 expected;
    };
    // Grabbed at the centre (the ground's origin, 1 and 1 from the object), dragged to (80, 36)
    // over the ground's (3.3333, 0, 2.5).
    const Case cases[] = {
        {7, {4.3333333f, 0, 3.5f}}, {1, {4.3333333f, 0, 1}}, {4, {1, 0, 3.5f}}, {5, {4.3333333f, 0, 3.5f}},
        {2, {1, 0, 1}}, {0, {1, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.axisMask);
        Pushed* object = editPushed(D3DXVECTOR3(1, 0, 1));
        objects.setEditOperation(1);
        objects.setPlaneKind(0);
        objects.setAxisMask(c.axisMask);
        cursorAt(64, 48);
        press(MOUSE_LEFT);
        expectNear(objects.getGrabPoint(), 0, 0, 0);
        expectNear(objects.getGrabOffset(), -1, 0, -1);
        moveTo(80, 36);
        release(MOUSE_LEFT);
        expectNear(object->getPosition(), c.expected.x, c.expected.y, c.expected.z);
        EXPECT_EQ(objects.getEditObject(), object) << "a drag is no click";
        objects.remove(object);
    }
}

TEST_F(ObjektEditorTest, VelocityIsTheDragFromTheGrabForTheAxesOfTheMask)
{
    lookDown();
    for (int mask : {7, 1, 4}) {
        SCOPED_TRACE(mask);
        Pushed* object = editPushed(D3DXVECTOR3(1, 0, 1));
        objects.setEditOperation(4);
        objects.setPlaneKind(0);
        objects.setAxisMask(mask);
        cursorAt(64, 48);
        press(MOUSE_LEFT);
        moveTo(80, 36);
        EXPECT_EQ(object->pushes, 2);
        expectNear(object->lastVelocity, (mask & 1) ? 3.3333333f : 0, 0, (mask & 4) ? 2.5f : 0);
        expectNear(object->getPosition(), 1, 0, 1);
        release(MOUSE_LEFT);
        objects.remove(object);
    }
}

TEST_F(ObjektEditorTest, ScalingGrowsByTheRatioOfTheCursorsDistanceToTheGrabsOnTheScreensPlane)
{
    lookDown();
    // The screen's plane for the object at the origin lies 10 x 0.5144958 below the eye; the
    // grab at (64, 24) meets it at (0, 4.8550424, 2.5724788), 5.4944594 from the object, and
    // (121.311189, 24) meets it at (6.1429924, 4.8550424, 2.5724788): 1.5 times as far.
    struct Case {
        int axisMask;
        D3DXVECTOR3 expected;
    };
    const Case cases[] = {{7, {3, 4.5f, 6}}, {1, {3, 3, 4}}, {6, {2, 4.5f, 6}}, {0, {2, 3, 4}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.axisMask);
        Pushed* object = editPushed(D3DXVECTOR3(0, 0, 0));
        object->setScale(D3DXVECTOR3(2, 3, 4));
        objects.setEditOperation(2);
        objects.setPlaneKind(2);
        objects.setAxisMask(c.axisMask);
        cursorAt(64, 24);
        press(MOUSE_LEFT);
        expectNear(objects.getGrabPoint(), 0, 4.8550424f, 2.5724788f);
        moveTo(121.311189f, 24);
        release(MOUSE_LEFT);
        expectNear(object->getScale(), c.expected.x, c.expected.y, c.expected.z, 1e-3f);
        objects.remove(object);
    }
}

TEST_F(ObjektEditorTest, ScalingKeepsTheScaleWhenTheGrabLiesOnTheCentre)
{
    // Seen edge on, the horizontal plane is never met: the grab falls back to the object's
    // centre, and no factor can be taken from a distance of 0.
    Pushed* object = editPushed(D3DXVECTOR3(0, 0, 0));
    object->setScale(D3DXVECTOR3(2, 3, 4));
    objects.setEditOperation(2);
    objects.setPlaneKind(0);
    press(MOUSE_LEFT);
    expectNear(objects.getGrabPoint(), 0, 0, 0);
    moveTo(100, 20);
    expectNear(object->getScale(), 2, 3, 4, 0.0f);
}

TEST_F(ObjektEditorTest, RotatingTurnsByTheMovementForTheAxesOfTheMask)
{
    struct Case {
        const char* why;
        int axisMask;
        LanthornAchse axis;
        float amount;
        unsigned char key; // held, 0 none
        float yaw, pitch, roll;
    };
    const Case cases[] = {
        {"x turns the yaw", 7, ACHSE_X, 80, 0, 10, 0, 0},
        {"y turns the pitch", 7, ACHSE_Y, 80, 0, 0, 10, 0},
        {"the wheel rolls by 1/120", 7, ACHSE_W, 960, 0, 0, 0, 1},
        {"Shift turns by an eighth", 7, ACHSE_X, 80, DIK_LSHIFT, 1.25f, 0, 0},
        {"Ctrl turns by four", 7, ACHSE_Y, 20, DIK_RCONTROL, 0, 10, 0},
        {"no y bit: x does nothing", 5, ACHSE_X, 80, 0, 0, 0, 0},
        {"no x bit: y does nothing", 6, ACHSE_Y, 80, 0, 0, 0, 0},
        {"z only: x does nothing", 4, ACHSE_X, 80, 0, 0, 0, 0},
        {"z only: y does nothing", 4, ACHSE_Y, 80, 0, 0, 0, 0},
        {"z only: the wheel rolls", 4, ACHSE_W, 960, 0, 0, 0, 1},
        {"no z bit: the wheel does nothing", 3, ACHSE_W, 960, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Pushed* object = editPushed(D3DXVECTOR3(0, 0, 0));
        objects.setEditOperation(3);
        objects.setPlaneKind(0);
        objects.setAxisMask(c.axisMask);
        if (c.key)
            hold(c.key);
        press(MOUSE_LEFT);
        nudge(c.axis, c.amount);
        release(MOUSE_LEFT);
        if (c.key)
            hold(c.key, false);
        expectSameRotation(object->getRotation(), c.yaw, c.pitch, c.roll);
        objects.remove(object);
    }
}

TEST_F(ObjektEditorTest, RotatingAboutTheScreenNeedsACameraAndTheUprightPlaneAddsEulerAngles)
{
    Pushed* object = editPushed(D3DXVECTOR3(0, 0, 0));
    objects.setEditOperation(3);
    objects.setPlaneKind(2);
    press(MOUSE_LEFT);
    nudge(ACHSE_X, 80); // the camera looks along +z: the screen's turn is the world's
    expectSameRotation(object->getRotation(), 10, 0, 0);
    CameraManager::getInstance()->setActiveCamera(nullptr);
    nudge(ACHSE_X, 160);
    expectSameRotation(object->getRotation(), 10, 0, 0); // without a camera no turn, not 20 degrees alone
    release(MOUSE_LEFT);

    object->setRotationEuler(D3DXVECTOR3(20, 0, 0));
    objects.setPlaneKind(1);
    press(MOUSE_LEFT);
    nudge(ACHSE_X, 80);
    release(MOUSE_LEFT);
    expectNear(object->getEulerDegrees(), 30, 0, 0);
}

// [SECTION] Keys and right clicks

TEST_F(ObjektEditorTest, KeysToggleAxesAndWithShiftChooseThePlane)
{
    struct Toggle {
        unsigned char key;
        int mask;
    };
    const Toggle toggles[] = {{DIK_X, 6}, {DIK_Z, 4}, {DIK_Y, 0}, {DIK_C, 0}, {DIK_Y, 4}};
    for (const Toggle& t : toggles) {
        type(t.key);
        EXPECT_EQ(objects.getAxisMask(), t.mask) << int(t.key);
    }
    struct Plane {
        int operation;
        unsigned char key;
        int before, after;
    };
    const Plane planes[] = {
        {1, DIK_Z, 0, 1}, {1, DIK_X, 1, 0}, {1, DIK_Y, 2, 0}, {1, DIK_C, 0, 0}, {4, DIK_Z, 0, 1},
        {3, DIK_C, 0, 2}, {3, DIK_Z, 2, 1}, {2, DIK_Z, 0, 0}, {0, DIK_Z, 0, 0},
    };
    hold(DIK_RSHIFT);
    for (const Plane& p : planes) {
        objects.setEditOperation(p.operation);
        objects.setPlaneKind(p.before);
        objects.setAxisMask(5);
        type(p.key);
        EXPECT_EQ(objects.getPlaneKind(), p.after) << p.operation << " " << int(p.key);
        EXPECT_EQ(objects.getAxisMask(), 5) << "with Shift no axis toggles";
    }
}

TEST_F(ObjektEditorTest, CtrlVCopiesTheEditObjectIntoTheSceneAlsoWithoutMouseEditing)
{
    MeshObjekt* box = addBox(L"Kiste", D3DXVECTOR3(1, 2, 3));
    objects.setEditObject(box);
    objects.setMouseEditing(false);
    hold(DIK_RCONTROL);
    type(DIK_V);
    EXPECT_EQ(objects.getEditObject(), box) << "only the left Ctrl counts";
    hold(DIK_RCONTROL, false);
    hold(DIK_LCONTROL);
    type(DIK_V);
    BaseObjekt* copy = objects.getEditObject();
    ASSERT_NE(copy, box);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getName(), L"Kiste_INSTANZ_" + std::to_wstring(copy->getId()));
    EXPECT_EQ(objects.find(copy->getName()), copy);
    EXPECT_EQ(copy->getSceneGraph(), &graph);
    EXPECT_EQ(objects.getEditMode(), 1);
    expectNear(copy->getPosition(), 1, 2, 3);
    objects.setEditObject(nullptr);
    type(DIK_V);
    EXPECT_EQ(objects.getEditObject(), nullptr);
}

TEST_F(ObjektEditorTest, ARightClickCopiesFromTheClickedObjectWhatTheKeysSay)
{
    MeshObjekt* source = addBox(L"Source", D3DXVECTOR3(0, 0, 0));
    source->setRotationYawPitchRoll(D3DXVECTOR3(30, 0, 0));
    source->setScale(D3DXVECTOR3(2, 3, 4));
    struct Case {
        std::vector<unsigned char> keys;
        int axisMask;
        D3DXVECTOR3 position, scale;
        float yaw;
    };
    const Case cases[] = {
        {{}, 7, {10, 20, 30}, {1, 1, 1}, 0},
        {{DIK_LSHIFT}, 7, {0, 0, 0}, {1, 1, 1}, 0},
        {{DIK_RSHIFT}, 2, {10, 0, 30}, {1, 1, 1}, 0},
        {{DIK_LCONTROL}, 7, {10, 20, 30}, {1, 1, 1}, 30},
        {{DIK_SPACE}, 5, {10, 20, 30}, {2, 1, 4}, 0},
        {{DIK_LSHIFT, DIK_RCONTROL, DIK_SPACE}, 7, {0, 0, 0}, {2, 3, 4}, 30},
        // Tab: to the surface under the cursor, the source's front face at z = -4.
        {{DIK_TAB}, 7, {0, 0, -4}, {1, 1, 1}, 0},
        {{DIK_TAB, DIK_LCONTROL}, 4, {10, 20, -4}, {1, 1, 1}, 0},
    };
    for (const Case& c : cases) {
        Pushed* object = editPushed(D3DXVECTOR3(10, 20, 30));
        objects.setAxisMask(c.axisMask);
        for (unsigned char key : c.keys)
            hold(key);
        press(MOUSE_RIGHT);
        release(MOUSE_RIGHT);
        for (unsigned char key : c.keys)
            hold(key, false);
        expectNear(object->getPosition(), c.position.x, c.position.y, c.position.z);
        expectNear(object->getScale(), c.scale.x, c.scale.y, c.scale.z);
        expectSameRotation(object->getRotation(), c.yaw, 0, 0);
        objects.remove(object);
    }
}

// [SECTION] The coordinate marker

// The marker "COORDS" with a red box for its x axis and a blue box for its move handle, both of
// half size 0.3, registered.
CoordsObjekt* addMarker(ObjektManager& objects, const std::wstring& passes = L"<Marker/><Standard/>")
{
    XMLNode element;
    EXPECT_TRUE(readXML(element,
                        L"<OBJEKT TYPE=\"COORDS\" NAME=\"COORDS\"><BASE_DATA EFFECT=\"MeshFX\" INSERT_IN_SCENEGRAPH=\"0\">"
                        L"<RENDERPASSES DEFAULT=\"0\">" + passes + L"</RENDERPASSES></BASE_DATA><COORDS_DATA>"
                        L"<WORLD_X TYPE=\"MESH\"><BASE_DATA EFFECT=\"MeshFX\"><SCALE X=\"0.3\" Y=\"0.3\" Z=\"0.3\"/>"
                        L"</BASE_DATA><MESH_DATA NAME=\"redbox\"/></WORLD_X>"
                        L"<MOVE TYPE=\"MESH\"><BASE_DATA EFFECT=\"MeshFX\"><SCALE X=\"0.3\" Y=\"0.3\" Z=\"0.3\"/>"
                        L"</BASE_DATA><MESH_DATA NAME=\"bluebox\"/></MOVE></COORDS_DATA></OBJEKT>",
                        1));
    XMLNode file(L"OBJEKTE");
    file.addChild(new XMLNode(element));
    objects.loadObjects(file);
    return dynamic_cast<CoordsObjekt*>(objects.find(L"COORDS"));
}

TEST_F(ObjektEditorTest, TheMarkerJoinsTheSceneWhileEditingAndFollowsTheEditObject)
{
    CoordsObjekt* marker = nullptr;
    {
        XMLNode element;
        ASSERT_TRUE(readXML(element,
                            L"<OBJEKTE><OBJEKT TYPE=\"COORDS\" NAME=\"COORDS\"><BASE_DATA INSERT_IN_SCENEGRAPH=\"0\"/>"
                            L"<COORDS_DATA><MOVE TYPE=\"MESH\"><MESH_DATA NAME=\"box\"/></MOVE></COORDS_DATA>"
                            L"</OBJEKT></OBJEKTE>",
                            1));
        objects.loadObjects(element);
        marker = dynamic_cast<CoordsObjekt*>(objects.find(L"COORDS"));
    }
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->getSceneGraph(), nullptr);
    MeshObjekt* box = addBox(L"Box", D3DXVECTOR3(0, 0, 0));
    objects.showCoordsMarker(true);
    EXPECT_EQ(marker->getSceneGraph(), &graph);
    EXPECT_EQ(objects.pickObject(), box) << "the marker is never picked";

    press(MOUSE_LEFT);
    release(MOUSE_LEFT);
    ASSERT_EQ(objects.getEditObject(), box);
    press(MOUSE_MIDDLE);
    EXPECT_EQ(marker->getActiveHandle(), 1);
    EXPECT_EQ(marker->getAxisDisplay(), 0);
    lookDown();
    objects.setPlaneKind(0);
    cursorAt(64, 48);
    press(MOUSE_LEFT);
    moveTo(80, 36);
    release(MOUSE_LEFT);
    expectNear(box->getPosition(), 3.3333333f, 0, 2.5f);
    expectNear(marker->getPosition(), 3.3333333f, 0, 2.5f);
    expectNear(marker->getPart(CoordsObjekt::PART_MOVE)->getPosition(), 3.3333333f, 0, 2.5f);

    // Console commands change the editor without a slot: the marker follows at its update.
    objects.setEditMode(3);
    objects.setEditOperation(1);
    box->setPosition(D3DXVECTOR3(7, 0, 7));
    marker->update(camera);
    expectNear(marker->getPosition(), 7, 0, 7);
    EXPECT_EQ(marker->getAxisDisplay(), CoordsObjekt::AXES_LOCAL_ONLY) << "moving in local space";
    objects.setEditOperation(3);
    marker->update(camera);
    EXPECT_EQ(marker->getActiveHandle(), 3);
    EXPECT_EQ(marker->getAxisDisplay(), 0);
    objects.setEditObject(nullptr);
    marker->update(camera);
    EXPECT_EQ(marker->getActiveHandle(), 0) << "no handle without an edit object";

    objects.showCoordsMarker(false);
    EXPECT_EQ(marker->getSceneGraph(), nullptr);
}

// [SECTION] The marker on the device

// The passes "Standard" (T_DIFFUSE) and "Marker" (T_NORMAL) of the demo world, and "Depth"
// (T_DEPTH, drawn first when asked), drawn into the forward target cleared to black through the
// editor's camera.
class CoordsObjektDrawTest : public ObjektEditorTest {
protected:
    void SetUp() override
    {
        ObjektEditorTest::SetUp();
        renderManager.setSceneGraph(&graph);
        XMLNode passes;
        ASSERT_TRUE(readXML(passes,
                            L"<RENDERPASSES><RENDERPASS NAME=\"Depth\" TECHNIQUE=\"T_DEPTH\"/>"
                            L"<RENDERPASS NAME=\"Standard\" TECHNIQUE=\"T_DIFFUSE\"/>"
                            L"<RENDERPASS NAME=\"Marker\" TECHNIQUE=\"T_NORMAL\"/><ACTIVE_RENDERPASSES>"
                            L"\"|Depth|\" \"|Standard|\" \"|Marker|\"</ACTIVE_RENDERPASSES></RENDERPASSES>",
                            1));
        renderManager.load(passes, L"marker.rp");
        depth = renderManager.findRenderPass(L"Depth");
        standard = renderManager.findRenderPass(L"Standard");
        marker = renderManager.findRenderPass(L"Marker");
        ASSERT_NE(depth, nullptr);
        ASSERT_NE(standard, nullptr);
        ASSERT_NE(marker, nullptr);
    }

    // The centre pixel after drawing the passes.
    DWORD centre(bool withMarkerPass, bool withDepthPass = false)
    {
        D3DDevice* device = D3DInterface::getInstance()->getDevice();
        GLRenderTarget* surface = renderManager.getForwardRenderer().getSurface();
        EXPECT_NE(surface, nullptr);
        if (!surface || !device)
            return 0;
        device->SetRenderTarget(surface);
        device->clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
        if (withDepthPass) {
            depth->render(camera);
            device->clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
        }
        standard->render(camera);
        if (withMarkerPass)
            marker->render(camera);
        std::vector<DWORD> pixels;
        UINT width = 0, height = 0;
        EXPECT_TRUE(device->readPixels(pixels, width, height));
        device->SetRenderTarget(nullptr);
        return pixels.size() == std::size_t(kWidth) * kHeight ? pixels[std::size_t(kHeight / 2) * kWidth + kWidth / 2] : 0;
    }

    RenderManager renderManager{-1, -1};
    RenderPass* depth = nullptr;
    RenderPass* standard = nullptr;
    RenderPass* marker = nullptr;
};

TEST_F(CoordsObjektDrawTest, TheMarkerShowsOverAMeshThatHidesItAndOnlyInItsTechniques)
{
    addBox(L"Wall", D3DXVECTOR3(0, 0, 0), 3.0f, L"bluebox");
    CoordsObjekt* coords = addMarker(objects);
    ASSERT_NE(coords, nullptr);
    coords->setPosition(D3DXVECTOR3(0, 0, 6));
    objects.showCoordsMarker(true);
    ASSERT_EQ(coords->getSceneGraph(), &graph);

    const DWORD hidden = centre(false);
    EXPECT_GT(channel(hidden, 0), 40) << "the wall: the marker lists the plain pass but draws nothing there";
    EXPECT_LE(channel(hidden, 16), 8);

    const DWORD shown = centre(true);
    EXPECT_GT(channel(shown, 16), 120) << "the red x axis over the wall, unlit";
    EXPECT_LE(channel(shown, 0), 8);
    EXPECT_LE(channel(shown, 8), 8);

    coords->setActiveHandle(CoordsObjekt::HANDLE_MOVE);
    const DWORD handle = centre(true);
    EXPECT_GT(channel(handle, 0), 120) << "the blue move handle, drawn after the axes";
    EXPECT_LE(channel(handle, 16), 8);
}

TEST_F(CoordsObjektDrawTest, TheMarkerKeepsItsPermutationWhileAnotherObjectSwitchesTheSharedBundle)
{
    // The wall takes part in a depth pass and the plain pass, so that each frame it switches
    // the bundle MeshFX, which the marker and its parts share, from "RenderDepth" back to
    // "Render" before the marker pass; the marker holds "RenderNormal" from the first frame on
    // and must not take the bundle's "Render" (whose program would draw the parts with the
    // wall's constants) in any frame.
    addBox(L"Wall", D3DXVECTOR3(0, 0, 0), 3.0f, L"bluebox", L"<Depth/><Standard/>");
    CoordsObjekt* coords = addMarker(objects, L"<Marker/>");
    ASSERT_NE(coords, nullptr);
    coords->setPosition(D3DXVECTOR3(0, 0, 6));
    objects.showCoordsMarker(true);

    for (int frame = 0; frame < 3; ++frame) {
        const DWORD shown = centre(true, true);
        EXPECT_GT(channel(shown, 16), 120) << "frame " << frame << ": the red x axis over the wall, unlit";
        EXPECT_LE(channel(shown, 0), 8) << "frame " << frame;
        EXPECT_LE(channel(shown, 8), 8) << "frame " << frame;
        EXPECT_EQ(coords->getEffect(), coords->getPart(CoordsObjekt::PART_WORLD_X)->getEffect())
            << "frame " << frame << ": the pass opens the permutation the parts draw with";
    }
}

} // namespace
