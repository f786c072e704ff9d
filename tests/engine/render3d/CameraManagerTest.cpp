// Tests of the camera manager: the "CAM_" console commands with their exact answers and
// completions (run through the console's command bus), registration, the camera file written
// by "CAM_saveCamera" and read back by the file reader (round trip with every key; effective
// angles compared at 4:3), hostile camera files, and a failed write.

#include "engine/core/ConsoleCommand.h"
#include "engine/core/File.h"
#include "engine/core/Text.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/devices/TastaturLayout.h"
#include "engine/render3d/CameraManager.h"
#include "engine/render3d/DirectionalCamera.h"
#include "engine/render3d/LookAtCamera.h"
#include "platform/AtomicFile.h"
#include "platform/DirectInputKeys.h"
#include "tests/engine/core/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {
namespace CameraManagerTests {

using namespace Lanthorn;

// A folder for the files the tests write, emptied once per process.
std::filesystem::path testFolder()
{
    // The initialiser of a function-local static runs on the first call alone, so files written by
    // one test are still there for the next. Tests therefore use file names of their own, such as
    // "round.cam" and "kept.cam".
    static const std::filesystem::path folder = [] {
        const std::filesystem::path path = std::filesystem::path(QUINDLE_BINARY_DIR) / "tests" / "camera-files";
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
        return path;
    }();
    return folder;
}

// Builds the path without creating anything, neither the file nor its parent. The failed-write
// test relies on this when it names a folder that does not exist.
std::wstring testFile(const std::string& name)
{
    return fromOsPath((testFolder() / name).string());
}

// Opened in binary so that no line-end translation changes the bytes. A file that cannot be opened
// gives an empty string and no error, so a caller must first make sure that the file was written.
std::string readBytes(const std::string& name)
{
    std::ifstream in(testFolder() / name, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The angle a camera's field of view gives at a 4:3 aspect.
double angleAt4By3(const FOV& fov)
{
    // An absolute angle is taken as it stands. A relative one is scaled from its reference aspect
    // to 4:3: 60 degrees at 2.0 give 60 * 1.3333 / 2.0 = 40.
    return fov.absolute ? fov.degrees : fov.degrees * (4.0 / 3.0) / fov.referenceAspect;
}

// One NaN or infinite element is enough for false. The hostile-file test uses this to show that
// refused values did not reach the matrices.
bool isFinite(const D3DXMATRIX& m)
{
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            if (!std::isfinite(m.m[row][column]))
                return false;
    return true;
}

// The tolerance is absolute, so its strictness depends on the size of the numbers. Near 1234567
// neighbouring floats are 0.125 apart, which makes the check one for the exact float there.
void expectPointNear(const D3DXVECTOR3& actual, const D3DXVECTOR3& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

// The manager of the process, emptied before and after each test.
class CameraManagerTest : public ::testing::Test {
protected:
    // This is the process-wide instance and not a fresh one for the test, so cameras left in it
    // would be seen by the tests that follow.
    CameraManager* manager = CameraManager::getInstance();

    void SetUp() override { clear(); }
    void TearDown() override
    {
        // The write hook is process-wide too. Resetting it here also covers a test that an ASSERT
        // left early, before its own reset; otherwise later saves would go on failing.
        Platform::setAtomicWriteHook(nullptr);
        clear();
    }
    void clear()
    {
        // Takes the front camera until the list is empty, which avoids iterating over a list while
        // it shrinks. This drops the manager's references, so pointers returned by add() must not
        // be used after clear().
        while (!manager->getCameras().empty())
            manager->removeCamera(manager->getCameras().front());
        // Resets the selection separately, so that the state after clear() does not depend on
        // whether the active camera was in the list.
        manager->setActiveCamera(nullptr);
    }

    // A new camera of the kind, listed; the manager holds the only reference.
    template <class Kind>
    Kind* add(const std::wstring& name)
    {
        // A new camera starts with one reference and the manager adds its own on listing. The
        // release() below gives up the creator's, so the returned pointer is valid only as long as
        // the camera stays listed.
        auto* camera = new Kind(name);
        EXPECT_TRUE(manager->addCamera(camera));
        camera->release();
        return camera;
    }

    // Runs a console line; the answer, or "<none>" when the command gave none.
    static std::wstring run(const std::wstring& line)
    {
        TypedConsoleCommand typed(line);
        // The marker separates a command that leaves the answer untouched from one that answers
        // with an empty text, as CAM_getAllCameraNames does when no camera is listed.
        typed.answer = L"<none>";
        ConsoleCommandBus::getInstance()->execute(typed);
        return typed.answer;
    }

    // The console's proposals for a line.
    static std::vector<std::wstring> complete(const std::wstring& line)
    {
        std::vector<std::wstring> proposals;
        // Asks for proposals without executing the line. A proposal is the whole completed line,
        // not just the missing name, so the tests compare full command lines.
        ConsoleCommandBus::getInstance()->complete(TypedConsoleCommand(line), proposals);
        return proposals;
    }

    // Loads a camera file's text; returns the cameras it registered.
    std::vector<Camera*> loadText(const std::wstring& text, const std::wstring& file = L"test.cam")
    {
        // The last argument of readXML selects the source: in these tests 1 goes with XML text and
        // 0 with a file path. The file name given to loadCameras is needed because the expected
        // log lines start with it, as in "test.cam:2".
        XMLNode root;
        EXPECT_TRUE(readXML(root, text, 1));
        return manager->loadCameras(root, file);
    }
};

// [SECTION] Registration

TEST_F(CameraManagerTest, TheManagerHoldsAReferenceAndForgetsTheActiveCameraWhenItGoes)
{
    auto* camera = new LookAtCamera(L"cam");
    EXPECT_TRUE(manager->addCamera(camera));
    EXPECT_FALSE(manager->addCamera(camera)) << "listed once";
    EXPECT_FALSE(manager->addCamera(nullptr));
    // One reference belongs to this test and one to the manager. A count of 3 would mean that the
    // refused second addCamera had still taken a reference.
    EXPECT_EQ(camera->getRefCount(), 2);
    EXPECT_EQ(manager->getCamera(L"cam"), camera);
    EXPECT_EQ(manager->getCamera(L"Cam"), nullptr) << "names are compared exactly";

    EXPECT_EQ(run(L"CAM_setActiveCamera cam"), L"Camera ist Aktiv!");
    EXPECT_EQ(manager->getActiveCamera(), camera);
    EXPECT_TRUE(manager->removeCamera(camera));
    EXPECT_FALSE(manager->removeCamera(camera));
    // Removing the camera must also end its selection, since the manager has given up its
    // reference and the active pointer could otherwise outlive the camera.
    EXPECT_EQ(manager->getActiveCamera(), nullptr);
    EXPECT_EQ(camera->getRefCount(), 1);
    camera->release();
}

// [SECTION] Commands

TEST_F(CameraManagerTest, CommandsAnswerAsTheConsoleShowsThem)
{
    LookAtCamera* cam = add<LookAtCamera>(L"cam");
    add<DirectionalCamera>(L"Cam2");
    add<LookAtCamera>(L"Overview");
    manager->setActiveCamera(cam);

    struct Case {
        const wchar_t* line;
        const wchar_t* answer;
    };
    // The lines run in order on the same cameras. After the refused moves, CAM_getEyePosition
    // still reports 0.1 1.23457e+006 1e-005, so a refusal changes nothing. The input 1e39 is
    // refused because it exceeds the largest float, about 3.4e38. Position 0 0 0 gives the look-at
    // camera no view but is accepted for Cam2, a directional camera. Command names match in either
    // case, camera names do not.
    const Case cases[] = {
        {L"CAM_setActiveCamera nope", L"Camera nicht gefunden!"},
        {L"cam_setactivecamera CAM", L"Camera nicht gefunden!"},
        {L"CAM_setActiveCamera Overview", L"Camera ist Aktiv!"},
        {L"CAM_setActiveCamera", L"CAM_setActiveCamera Cameraname; macht Camera aktiv!"},
        {L"CAM_getAllCameraNames", L"cam\nCam2\nOverview\n"},
        {L"CAM_setEyePosition cam 1 2.5 -3", L"Camera auf Position 1 2.5 -3 gesetzt!"},
        {L"CAM_getEyePosition cam", L"Camera auf Position 1 2.5 -3"},
        {L"CAM_setEyePosition cam 0.1 1234567 1e-5", L"Camera auf Position 0.1 1.23457e+006 1e-005 gesetzt!"},
        {L"CAM_setEyePosition cam 1 nan 0", L"Camera nicht versetzt: \"nan\" ist keine endliche Zahl"},
        {L"CAM_setEyePosition cam 1e39 0 0", L"Camera nicht versetzt: \"1e39\" ist keine endliche Zahl"},
        {L"CAM_setEyePosition cam 0 0 0", L"Camera nicht versetzt: von 0 0 0 gibt es keine Ansicht"},
        {L"CAM_setEyePosition cam 0 5 0", L"Camera nicht versetzt: von 0 5 0 gibt es keine Ansicht"},
        {L"CAM_setEyePosition cam 2e7 0 0", L"Camera nicht versetzt: von 2e+007 0 0 gibt es keine Ansicht"},
        {L"CAM_setEyePosition Cam2 0 0 0", L"Camera auf Position 0 0 0 gesetzt!"},
        {L"CAM_getEyePosition cam", L"Camera auf Position 0.1 1.23457e+006 1e-005"},
        {L"CAM_setEyePosition cam 1 2", L"CAM_setEyePosition Cameraname x y z; setzt die Camera auf die angegebene Position"},
        {L"CAM_setEyePosition nope 1 2 3", L"Camera nicht gefunden!"},
        {L"CAM_getEyePosition nope", L"Camera nicht gefunden!"},
        {L"CAM_getEyePosition", L"CAM_getEyePosition Cameraname; gibt die Cameraposition zurück"},
        {L"CAM_turnPhysXOn 1", L"<none>"},
        {L"CAM_saveCamera", L"CAM_saveCamera filename [name] ; Cameras speichern"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(run(c.line), c.answer) << toNarrow(c.line);
    // The third line selected Overview, and the later CAM_setActiveCamera without a name must
    // leave that selection alone.
    EXPECT_EQ(manager->getActiveCamera(), manager->getCamera(L"Overview")) << "a failed selection keeps the active camera";
    D3DXVECTOR3 eye;
    // Reads the position from the camera itself: the answer shows six significant digits,
    // 1.23457e+006, while the stored coordinate must still be 1234567.
    expectPointNear(cam->getEyePosition(eye), D3DXVECTOR3(0.1f, 1234567.0f, 1e-5f));
}

TEST_F(CameraManagerTest, WithoutCamerasEveryNamedCameraIsMissingAndTheFileHoldsTheRootAlone)
{
    const std::wstring file = testFile("empty.cam");
    // Holds strings and not literals because the save line is put together with the file path at
    // run time.
    const std::pair<std::wstring, std::wstring> cases[] = {
        {L"CAM_setActiveCamera cam", L"Camera nicht gefunden!"},
        {L"CAM_setEyePosition cam 1 2 3", L"Camera nicht gefunden!"},
        {L"CAM_getEyePosition cam", L"Camera nicht gefunden!"},
        {L"CAM_getAllCameraNames", L""},
        {L"CAM_saveCamera " + file, L"0 Cameras saved!"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(run(c.first), c.second) << toNarrow(c.first);
    XMLNode root;
    // Saving no cameras still counts as a success and writes a file that can be read back. Its
    // root has neither attributes nor children, hence the empty parentheses in the dump.
    ASSERT_TRUE(readXML(root, file, 0));
    EXPECT_EQ(dumpXML(root), L"CAMERAS()");
}

TEST_F(CameraManagerTest, CompletionProposesCameraNamesByCaseSensitivePrefix)
{
    add<LookAtCamera>(L"Overview");
    add<LookAtCamera>(L"Ground");
    add<DirectionalCamera>(L"Gate");
    using List = std::vector<std::wstring>;
    // Proposals come in listing order, not sorted: Ground before Gate. A command without an
    // argument proposes the full list, and a word after the name position, as in "Ground 1", gets
    // no proposal. For CAM_saveCamera the first argument is the file name and is left alone; the
    // words after it complete as names, with the earlier ones kept in the line.
    const std::pair<std::wstring, List> cases[] = {
        {L"CAM_setActiveCamera", {L"CAM_setActiveCamera Overview", L"CAM_setActiveCamera Ground", L"CAM_setActiveCamera Gate"}},
        {L"CAM_setActiveCamera G", {L"CAM_setActiveCamera Ground", L"CAM_setActiveCamera Gate"}},
        {L"CAM_getEyePosition g", {}},
        {L"CAM_getEyePosition Gro", {L"CAM_getEyePosition Ground"}},
        {L"CAM_setEyePosition Ov", {L"CAM_setEyePosition Overview"}},
        {L"CAM_setEyePosition Ground 1", {}},
        {L"CAM_saveCamera out.cam",
         {L"CAM_saveCamera out.cam Overview", L"CAM_saveCamera out.cam Ground", L"CAM_saveCamera out.cam Gate"}},
        {L"CAM_saveCamera out.cam Overview G",
         {L"CAM_saveCamera out.cam Overview Ground", L"CAM_saveCamera out.cam Overview Gate"}},
        {L"CAM_saveCamera out.cam Overview x", {}},
        {L"CAM_getAllCameraNames", {}},
        {L"CAM_turnPhysXOn 1", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(complete(c.first), c.second) << toNarrow(c.first);
}

TEST_F(CameraManagerTest, SaveCameraWritesEveryCameraOrTheNamedOnesExactly)
{
    add<LookAtCamera>(L"cam");
    add<LookAtCamera>(L"second");
    add<DirectionalCamera>(L"light");
    const std::wstring file = testFile("select.cam");
    struct Case {
        std::wstring arguments;
        const wchar_t* answer;
        std::vector<std::wstring> names;
    };
    // The file keeps the listing order whatever the order of the arguments: "light cam" is written
    // as cam, light. A name that matches nothing is no error; "CAM" gives the answer 0 and a file
    // without cameras.
    const Case cases[] = {
        {file, L"3 Cameras saved!", {L"cam", L"second", L"light"}},
        {file + L" cam", L"1 Cameras saved!", {L"cam"}},
        {file + L" light cam", L"2 Cameras saved!", {L"cam", L"light"}},
        {file + L" CAM", L"0 Cameras saved!", {}},
    };
    // The cases write to the same file one after the other, so a save that appended instead of
    // replacing would show up as extra names.
    for (const Case& c : cases) {
        EXPECT_EQ(run(L"CAM_saveCamera " + c.arguments), c.answer) << toNarrow(c.arguments);
        XMLNode root;
        ASSERT_TRUE(readXML(root, file, 0));
        EXPECT_EQ(root.getName(), L"CAMERAS");
        std::vector<std::wstring> names;
        for (const XMLNode* element : root.children()) {
            EXPECT_EQ(element->getName(), L"CAMERA");
            names.push_back(element->getAttribute(L"NAME")->getValue());
        }
        EXPECT_EQ(names, c.names) << toNarrow(c.arguments);
    }
    // The file is UTF-16 with a byte-order mark.
    const std::string bytes = readBytes("select.cam");
    ASSERT_GE(bytes.size(), 2u);
    // FF FE is the byte-order mark U+FEFF in little-endian order.
    EXPECT_EQ(bytes.substr(0, 2), std::string("\xFF\xFE"));
}

// [SECTION] The camera file

TEST_F(CameraManagerTest, AnglesAreSavedAsTheyLookAtFourToThree)
{
    add<LookAtCamera>(L"defaults");
    // 60 degrees at an aspect of 2.0 are saved as 60 * (4 / 3) / 2 = 40, which is the FOV expected
    // for the second element below.
    add<LookAtCamera>(L"wide")->setFov(60.0, 2.0);
    add<DirectionalCamera>(L"light");
    int saved = 0;
    const std::wstring file = testFile("angles.cam");
    // An empty list of names selects all cameras, like CAM_saveCamera with a file name alone.
    ASSERT_TRUE(manager->saveCameraFile(file, {}, saved));
    EXPECT_EQ(saved, 3);
    XMLNode root;
    ASSERT_TRUE(readXML(root, file, 0));
    const struct {
        const wchar_t* fov;
        const wchar_t* extrema;
        const wchar_t* type;
    } expected[] = {{L"90", L"90 90", L"LOOKAT"}, {L"40", L"90 90", L"LOOKAT"}, {L"120", L"90 90", L"DIRECT"}};
    for (int i = 0; i < 3; ++i) {
        const XMLNode* element = root.getChild(L"CAMERA", i);
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(element->getAttribute(L"FOV")->getValue(), expected[i].fov);
        EXPECT_EQ(element->getAttribute(L"FOV_EXTREMA")->getValue(), expected[i].extrema);
        EXPECT_EQ(element->getAttribute(L"TYPE")->getValue(), expected[i].type);
        EXPECT_EQ(element->getAttribute(L"ZNEAR")->getValue(), L"0.1");
        EXPECT_EQ(element->getAttribute(L"ZFAR")->getValue(), L"100");
        EXPECT_NE(element->getChild(L"FOCAL_PARAMS"), nullptr);
        EXPECT_NE(element->getChild(L"SPEED_KEYS"), nullptr);
        const XMLNode* keys = element->getChild(L"KEYS");
        ASSERT_NE(keys, nullptr);
        // The layout manager is shared by the process, and activateTestLayout() leaves a layout
        // active. The exact dump is therefore checked only when no layout is active, so the result
        // does not depend on the order of the tests.
        if (!TastaturLayoutManager::getInstance()->getActiveLayout())
            EXPECT_EQ(dumpXML(*keys), L"KEYS(DISABLE_KEYS=\"0\")") << "key names only with a layout";
    }
    EXPECT_EQ(dumpXML(*root.getChild(L"CAMERA", 0)->getChild(L"UP")), L"UP(X=\"0\", Y=\"1\", Z=\"0\")");
    EXPECT_NE(root.getChild(L"CAMERA", 2)->getChild(L"LOOKDIR"), nullptr);
    EXPECT_EQ(root.getChild(L"CAMERA", 2)->getAttribute(L"DIST")->getValue(), L"50");
    EXPECT_EQ(root.getChild(L"CAMERA", 2)->getAttribute(L"ZOOM")->getValue(), L"0.1");
}

// Makes a keyboard layout active whose only named key is W ("Vor"); every other key that types
// nothing is saved under its DirectInput name.
void activateTestLayout()
{
    TastaturLayoutManager* layouts = TastaturLayoutManager::getInstance();
    // The layout stays loaded in the process-wide manager, so a second call must not load the same
    // name again.
    if (layouts->findLayout(L"camera-test"))
        return;
    // An empty keymap means that keys type nothing, which keeps the saved key names independent of
    // the keyboard layout of the machine that runs the test.
    layouts->setKeymap(Platform::KeyboardLayoutTable());
    XMLNode root;
    ASSERT_TRUE(readXML(root,
                        L"<TASTATUR_LAYOUTS ACTIVE_LAYOUT=\"camera-test\"><TASTATUR_LAYOUT NAME=\"camera-test\">"
                        L"<KEY KEY_NAME=\"DIK_W\" STRING=\"Vor\"/></TASTATUR_LAYOUT></TASTATUR_LAYOUTS>",
                        1));
    layouts->load(root);
    // An ASSERT leaves this helper only. The calling test is marked as failed but continues after
    // the call.
    ASSERT_NE(layouts->getActiveLayout(), nullptr);
}

TEST_F(CameraManagerTest, SavedCamerasComeBackWithEveryKey)
{
    // Must come before the save, because the key names in the file are taken from the active
    // layout.
    activateTestLayout();
    LookAtCamera* look = add<LookAtCamera>(L"look");
    look->setNearFar(0.5, 750.0);
    look->setFov(50.0, 1.6);
    // The three angles cover both forms: the minimum is absolute and stays 20, while the maximum
    // and the main angle are relative, with 100 at 2.0 giving 66.67 and 50 at 1.6 giving 41.67 at
    // 4:3.
    look->getMinFov() = FOV{20.0, 1.0, true};
    look->getMaxFov() = FOV{100.0, 2.0, false};
    look->setEyePosition(D3DXVECTOR3(1.5f, 2.25f, -7.0f));
    look->setLookAt(D3DXVECTOR3(-2.0f, 0.5f, 3.0f));
    look->setUp(D3DXVECTOR3(0.0f, 1.0f, 0.25f));
    look->setUserId(4711);
    // Quotes and angle brackets are XML syntax and have to be escaped in an attribute, and the
    // umlaut checks the encoding as well.
    look->setUserString(L"Blick \"über\" <Hof>");
    FocusParams& focus = look->getFocusParams();
    // Filled by position, so the values must follow the order of the fields in FocusParams. They
    // differ from one another where possible so that swapped attributes would be noticed.
    focus = FocusParams{8, 3, 12.5f, 2.5f, 0.25f, 3.0f, false, true, true, FDCT_ZBUFFER};
    look->setKey(CK_FORWARD, DIK_W, 6.0f);
    look->setKey(CK_BACKWARD, DIK_S, 5.0f);
    look->setKey(CK_ROT_X_M, DIK_Q, 0.5f);
    look->setKey(CK_ROT_Z_P, DIK_E, 1.5f);
    look->setKeysDisabled(true);

    DirectionalCamera* light = add<DirectionalCamera>(L"light");
    light->setNearFar(1.0, 300.0);
    light->setZoom(0.2);
    light->setEyePosition(D3DXVECTOR3(10.0f, 30.0f, -5.0f));
    // The projection is rebuilt before it is copied, so that the matrix to compare with belongs to
    // the distances and the zoom set above.
    light->buildProjectionMatrix();
    const D3DXMATRIX lightProjection = light->getProjectionMatrix();
    const D3DXMATRIX lightView = light->getViewMatrix();
    D3DXVECTOR3 lightEye;
    light->getEyePosition(lightEye);

    const std::wstring file = testFile("round.cam");
    int saved = 0;
    ASSERT_TRUE(manager->saveCameraFile(file, {}, saved));
    EXPECT_EQ(saved, 2);

    // Read back into a fresh list.
    LookAtCamera original(*look);
    // Drops the last references to both cameras, so look and light are invalid from here on. What
    // follows compares with the copies made before: original, lightEye and the two matrices.
    clear();
    LogCapture log;
    const std::vector<Camera*> loaded = manager->loadCameraFile(file);
    EXPECT_EQ(log.text, "") << "a saved file reads back silently";
    ASSERT_EQ(loaded.size(), 2u);
    auto* lookBack = dynamic_cast<LookAtCamera*>(manager->getCamera(L"look"));
    auto* lightBack = dynamic_cast<DirectionalCamera*>(manager->getCamera(L"light"));
    // The cast gives null both for a camera that is missing and for one that came back as the
    // wrong kind, so one check covers the two cases.
    ASSERT_NE(lookBack, nullptr);
    ASSERT_NE(lightBack, nullptr);

    // The file holds the angle at 4:3 and not the pair of degrees and reference aspect. 50 at 1.6
    // may come back in another form, so the effective angles are compared, with room for the
    // rounding of decimal text.
    EXPECT_NEAR(angleAt4By3(lookBack->getFov()), angleAt4By3(original.getFov()), 1e-3);
    EXPECT_NEAR(angleAt4By3(lookBack->getMinFov()), 20.0, 1e-3);
    EXPECT_NEAR(angleAt4By3(lookBack->getMaxFov()), angleAt4By3(original.getMaxFov()), 1e-3);
    double nearDistance = 0, farDistance = 0;
    lookBack->getNearFar(nearDistance, farDistance);
    EXPECT_DOUBLE_EQ(nearDistance, 0.5);
    EXPECT_DOUBLE_EQ(farDistance, 750.0);
    D3DXVECTOR3 a, b;
    // Two vectors are needed because both getters write within the same statement; with a shared
    // one the comparison could read a single position twice.
    expectPointNear(lookBack->getEyePosition(a), original.getEyePosition(b));
    expectPointNear(lookBack->getLookAt(a), original.getLookAt(b));
    expectPointNear(lookBack->getUp(a), original.getUp(b));
    EXPECT_EQ(lookBack->getUserId(), 4711u);
    EXPECT_EQ(lookBack->getUserString(), L"Blick \"über\" <Hof>");
    const FocusParams& focusBack = lookBack->getFocusParams();
    EXPECT_EQ(focusBack.samples, 8u);
    EXPECT_EQ(focusBack.rings, 3u);
    EXPECT_FLOAT_EQ(focusBack.angle, 12.5f);
    EXPECT_FLOAT_EQ(focusBack.changeSpeed, 2.5f);
    EXPECT_FLOAT_EQ(focusBack.lengthMin, 0.25f);
    EXPECT_FLOAT_EQ(focusBack.lengthMax, 3.0f);
    EXPECT_TRUE(focusBack.calcLength);
    EXPECT_TRUE(focusBack.calcDistance);
    EXPECT_EQ(focusBack.calcType, FDCT_ZBUFFER);
    EXPECT_TRUE(lookBack->areKeysDisabled());
    // Runs over all motions, including those without a key, so a key that appears where none was
    // set also fails.
    for (int motion = 0; motion < CK_COUNT; ++motion) {
        EXPECT_EQ(lookBack->getKeyCode(CameraKey(motion)), original.getKeyCode(CameraKey(motion))) << motion;
        EXPECT_FLOAT_EQ(lookBack->getKeySpeed(CameraKey(motion)), original.getKeySpeed(CameraKey(motion))) << motion;
    }

    EXPECT_NEAR(lightBack->getZoom(), 0.2, 1e-9);
    // The distance was not set above, so this is the default of 50 after its way through the DIST
    // attribute.
    EXPECT_NEAR(lightBack->getDistance(), 50.0, 1e-9);
    expectPointNear(lightBack->getEyePosition(a), lightEye);
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) {
            EXPECT_NEAR(lightBack->getProjectionMatrix().m[row][column], lightProjection.m[row][column], 1e-6f);
            EXPECT_NEAR(lightBack->getViewMatrix().m[row][column], lightView.m[row][column], 1e-4f);
        }

    // The key names in the file: the layout's own, DirectInput's where it has none, none for no key.
    XMLNode root;
    ASSERT_TRUE(readXML(root, file, 0));
    const XMLNode* keys = root.getChild(L"CAMERA")->getChild(L"KEYS");
    EXPECT_EQ(keys->getAttribute(L"FORWARD")->getValue(), L"Vor");
    EXPECT_EQ(keys->getAttribute(L"BACKWARD")->getValue(), L"DIK_S");
    // A motion without a key still gets its attribute, with an empty value, and the silent load
    // above shows that the reader accepts this.
    EXPECT_EQ(keys->getAttribute(L"LEFT")->getValue(), L"");
    // The reader finds attributes by name, but their order in the file is fixed here as well, so
    // moving one in the writer breaks this test.
    EXPECT_EQ(keys->getAttributeAt(1)->getName(), L"FORWARD");
    EXPECT_EQ(keys->getAttributeAt(7)->getName(), L"ROT_X_M") << "ROT_X_M comes before ROT_X_P";
}

TEST_F(CameraManagerTest, HostileCameraFilesAreLoggedWithFileAndLineAndLeaveDefaults)
{
    struct Case {
        const wchar_t* element;   // the line after <CAMERAS>
        size_t cameras;           // how many load
        const char* logged;       // a piece of the log line
    };
    const Case cases[] = {
        {L"<CAMERA NAME=\"a\"/>", 0, "test.cam:2: camera \"a\": no TYPE; skipped"},
        {L"<CAMERA NAME=\"a\" TYPE=\"FISHEYE\"/>", 0, "TYPE \"FISHEYE\" is no camera kind"},
        {L"<CAMERA TYPE=\"LOOKAT\"/>", 0, "test.cam:2: a CAMERA without NAME"},
        {L"<CAMERA NAME=\"a\" TYPE=\"LOOKAT\" FOV=\"nan\"/>", 1, "test.cam:2: camera \"a\": CAMERA FOV \"nan\" is no finite number"},
        {L"<CAMERA NAME=\"a\" TYPE=\"LOOKAT\" FOV=\"180\"/>", 1, "FOV 180 is no angle between 0 and 180 degrees"},
        {L"<CAMERA NAME=\"a\" TYPE=\"LOOKAT\" FOV=\"-5\"/>", 1, "FOV -5 is no angle"},
        {L"<CAMERA NAME=\"a\" TYPE=\"LOOKAT\" FOV_EXTREMA=\"10\"/>", 1, "FOV_EXTREMA \"10\" holds no two angles"},
        {L"<CAMERA NAME=\"a\" TYPE=\"LOOKAT\" ZNEAR=\"10\" ZFAR=\"5\"/>", 1, "ZNEAR 10 and ZFAR 5 are no distances"},
        {L"<CAMERA NAME=\"a\" TYPE=\"LOOKAT\" ZNEAR=\"1\" ZFAR=\"1\"/>", 1, "ZNEAR 1 and ZFAR 1 are no distances"},
        {L"<CAMERA NAME=\"a\" TYPE=\"DIRECT\" ZNEAR=\"0\"/>", 1, "ZNEAR 0 and ZFAR 100 are no distances"},
        {L"<CAMERA NAME=\"a\" TYPE=\"LOOKAT\" ZFAR=\"1e300\"/>", 1, "are no distances"},
        {L"<CAMERA NAME=\"a\" TYPE=\"LOOKAT\" ZFAR=\"inf\"/>", 1, "ZFAR \"inf\" is no finite number"},
        {L"<CAMERA NAME=\"a\" TYPE=\"LOOKAT\"> <POSITION_EYE X=\"0\" Y=\"0\" Z=\"0\"/> </CAMERA>", 1,
         "eye, target and up make no view"},
        {L"<CAMERA NAME=\"a\" TYPE=\"LOOKAT\">\n<UP X=\"0\" Y=\"0\" Z=\"1\"/> </CAMERA>", 1, "test.cam:2: camera \"a\": eye"},
        {L"<CAMERA NAME=\"a\" TYPE=\"LOOKAT\">\n<POSITION_EYE X=\"1e38\" Y=\"0\" Z=\"-3e38\"/> </CAMERA>", 1, "make no view"},
        {L"<CAMERA NAME=\"a\" TYPE=\"DIRECT\" DIST=\"1e30\"/>", 1, "give no view"},
        {L"<CAMERA NAME=\"a\" TYPE=\"LOOKAT\">\n<POSITION_EYE X=\"inf\"/> </CAMERA>", 1,
         "test.cam:3: camera \"a\": POSITION_EYE X \"inf\" is no finite number"},
        {L"<CAMERA NAME=\"a\" TYPE=\"DIRECT\"> <LOOKDIR X=\"0\" Y=\"0\" Z=\"0\"/> </CAMERA>", 1,
         "position, look direction and up make no view"},
        {L"<CAMERA NAME=\"a\" TYPE=\"DIRECT\" ZOOM=\"-1\"/>", 1, "ZOOM -1 is not above 0"},
        {L"<CAMERA NAME=\"a\" TYPE=\"DIRECT\" DIST=\"0\"/>", 1, "DIST 0 is not above 0"},
        {L"<CAMERA NAME=\"a\" TYPE=\"DIRECT\" ZOOM=\"1e308\"/>", 1, "give no view"},
        {L"<CAMERA NAME=\"a\" TYPE=\"DIRECT\" ZOOM=\"1e-40\"/>", 1, "give no view"},
        {L"<CAMERA NAME=\"a\" TYPE=\"LOOKAT\" ZNEAR=\"1e-40\"/>", 1, "are no distances with 1e-006 <= near < far"},
        {L"<CAMERA NAME=\"a\" TYPE=\"LOOKAT\">\n<FOCAL_PARAMS FOCAL_SAMPLES=\"100000\" FOCAL_RINGS=\"-1\"/> </CAMERA>", 1,
         "test.cam:3: camera \"a\": FOCAL_SAMPLES 100000 is more than 64"},
        {L"<CAMERA NAME=\"a\" TYPE=\"LOOKAT\"> <FOCAL_PARAMS FOCAL_CHANGE_SPEED=\"-4\"/> </CAMERA>", 1,
         "FOCAL_CHANGE_SPEED -4 is negative"},
        {L"<CAMERA NAME=\"a\" TYPE=\"LOOKAT\"> <FOCAL_PARAMS CALC_TYPE=\"MAGIC\"/> </CAMERA>", 1,
         "CALC_TYPE \"MAGIC\" is no focus calculation"},
        {L"<CAMERA NAME=\"a\" TYPE=\"LOOKAT\"> <KEYS FORWARD=\"Nirgends\"/> </CAMERA>", 1,
         "FORWARD \"Nirgends\" names no key"},
        {L"<CAMERA NAME=\"a\" TYPE=\"LOOKAT\"> <SPEED_KEYS UP=\"nan\"/> </CAMERA>", 1, "SPEED_KEYS UP \"nan\" is no finite number"},
        {L"<CAMERA NAME=\"a\" TYPE=\"LOOKAT\"/><CAMERA NAME=\"a\" TYPE=\"DIRECT\"/>", 1,
         "camera \"a\" is already listed; the element is skipped"},
        {L"<CAMERA_X NAME=\"a\" TYPE=\"LOOKAT\"/>", 0, "\"CAMERA_X\" is no CAMERA; skipped"},
    };
    for (const Case& c : cases) {
        // Most cases call their camera "a", so one left from the previous case would make the next
        // be refused as already listed.
        clear();
        LogCapture log;
        const std::vector<Camera*> loaded = loadText(L"<CAMERAS>\n" + std::wstring(c.element) + L"\n</CAMERAS>");
        EXPECT_EQ(loaded.size(), c.cameras) << toNarrow(c.element);
        EXPECT_NE(log.text.find(c.logged), std::string::npos) << toNarrow(c.element) << "\n" << log.text;
        for (Camera* camera : loaded) {
            EXPECT_TRUE(isFinite(camera->getViewMatrix())) << toNarrow(c.element);
            EXPECT_TRUE(isFinite(camera->getProjectionMatrix())) << toNarrow(c.element);
            // The inverses are checked too, because a projection can be finite itself and yet have
            // no usable inverse.
            EXPECT_TRUE(isFinite(camera->getInverseViewProjectionMatrix())) << toNarrow(c.element);
            EXPECT_TRUE(isFinite(camera->getInverseProjectionMatrix())) << toNarrow(c.element);
            double nearDistance = 0, farDistance = 0;
            camera->getNearFar(nearDistance, farDistance);
            EXPECT_LT(nearDistance, farDistance);
            EXPECT_GT(angleAt4By3(camera->getFov()), 0.0);
            EXPECT_LT(angleAt4By3(camera->getFov()), 180.0);
            EXPECT_LE(camera->getFocusParams().samples, 64u);
            // The case with FOCAL_RINGS="-1" matters here: the count is unsigned, so a plain
            // conversion would give a huge number, which this limit would catch.
            EXPECT_LE(camera->getFocusParams().rings, 16u);
            EXPECT_GE(camera->getFocusParams().changeSpeed, 0.0f);
        }
    }

    clear();
    LogCapture log;
    EXPECT_TRUE(loadText(L"<OBJEKTE>\n<CAMERA NAME=\"a\" TYPE=\"LOOKAT\"/>\n</OBJEKTE>").empty());
    EXPECT_NE(log.text.find("test.cam:1: the root \"OBJEKTE\" is no CAMERAS"), std::string::npos) << log.text;
    EXPECT_TRUE(manager->loadCameraFile(testFile("missing.cam")).empty());
    EXPECT_NE(log.text.find("missing.cam"), std::string::npos) << log.text;
}

TEST_F(CameraManagerTest, AFailedWriteAnswersAFailureAndKeepsThePreviousFile)
{
    add<LookAtCamera>(L"cam");
    const std::wstring file = testFile("kept.cam");
    // This has to succeed for the comparison below to mean something, since readBytes() gives an
    // empty text for a missing file as well.
    ASSERT_EQ(run(L"CAM_saveCamera " + file), L"1 Cameras saved!");
    const std::string before = readBytes("kept.cam");
    // With a second camera the new content differs from the old, so a save that reached the file
    // despite the failure would change its bytes.
    add<LookAtCamera>(L"second");

    // The hook lets the earlier steps through and refuses the rename, so the save fails at the
    // step that would put the new content in place of the old file.
    Platform::setAtomicWriteHook([](Platform::AtomicWriteStep step) { return step != Platform::AtomicWriteStep::Rename; });
    LogCapture log;
    EXPECT_EQ(run(L"CAM_saveCamera " + file), L"Cameras nicht gespeichert!");
    // Removed before the last save, so that the missing folder is the reason for that failure and
    // not the hook.
    Platform::setAtomicWriteHook(nullptr);
    EXPECT_EQ(readBytes("kept.cam"), before) << "the previous file stays";
    EXPECT_NE(log.text.find("kept.cam"), std::string::npos) << "the failure is logged: " << log.text;

    // The save does not create missing folders; it gives the same failure answer as the refused
    // rename.
    EXPECT_EQ(run(L"CAM_saveCamera " + testFile("no-such-folder/x.cam")), L"Cameras nicht gespeichert!");
}

} // namespace CameraManagerTests
} // namespace
