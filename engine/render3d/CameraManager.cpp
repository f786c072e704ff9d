/*
 * Keeps the engine's cameras in one list, builds them from camera files, writes them back, and
 * lets the console select, move, save and complete them by name. Each listed camera is held by one
 * counted reference, while the active camera is a plain pointer without one, so the destructor and
 * removal clear it before they release. Loading goes from file to root element to one camera per
 * element, and a bad element costs only itself. Console handlers find cameras by exact name and
 * answer with text whether or not the command succeeded.
 */
#include "engine/render3d/CameraManager.h"

#include "engine/core/Logger.h"
#include "engine/core/Numbers.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/devices/D3DInterface.h"
#include "engine/render3d/Camera.h"
#include "engine/render3d/DirectionalCamera.h"
#include "engine/render3d/LookAtCamera.h"

#include <algorithm>
#include <cmath>

namespace Lanthorn {

namespace {

const wchar_t* const kCameraNotFound = L"Camera nicht gefunden!";

// The three coordinates as the console shows them: "x y z".
std::wstring formatPoint(float x, float y, float z)
{
    return formatG(x) + L" " + formatG(y) + L" " + formatG(z);
}

// True when the camera can look from `eye`: a look-at camera needs it off its target and
// across its up vector; every camera needs it within the bound of camera points.
bool isUsableEye(Camera& camera, const D3DXVECTOR3& eye)
{
    // A look-at camera keeps its target and up vector when its eye moves, so the new eye is tested
    // against those two.
    if (auto* lookAt = dynamic_cast<LookAtCamera*>(&camera)) {
        D3DXVECTOR3 target, up;
        return Camera::isUsableView(eye, lookAt->getLookAt(target), lookAt->getUp(up));
    }
    // The target one unit along z and the up vector along y are at right angles, so the result
    // depends on the eye alone.
    return Camera::isUsableView(eye, eye + D3DXVECTOR3(0.0f, 0.0f, 1.0f), D3DXVECTOR3(0.0f, 1.0f, 0.0f));
}

} // namespace

CameraManager* CameraManager::getInstance()
{
    // Constructed on the first call and destroyed at program exit. Statics are destroyed in
    // reverse order of construction, which is what the constructor's first step relies on.
    static CameraManager manager;
    return &manager;
}

CameraManager::CameraManager()
{
    // Built first, the device interface outlives the manager: cameras it still lists at exit
    // leave the interface's signals when they are released.
    D3DInterface::getInstance();
    // The number equals the arguments the help text shows without brackets: 4 for a name and three
    // coordinates, 1 for CAM_saveCamera, whose camera name is optional. The command names must
    // match the strings compared in handleCommand and completeArguments.
    addCommand(new ConsoleCommand(L"CAM_setActiveCamera", 1, L"CAM_setActiveCamera Cameraname; macht Camera aktiv!"));
    addCommand(new ConsoleCommand(L"CAM_getAllCameraNames", 0,
                                  L"CAM_getAllCameraNames; gibt eine List der erstellten Cameras zurück!"));
    addCommand(new ConsoleCommand(L"CAM_setEyePosition", 4,
                                  L"CAM_setEyePosition Cameraname x y z; setzt die Camera auf die angegebene Position"));
    addCommand(new ConsoleCommand(L"CAM_getEyePosition", 1, L"CAM_getEyePosition Cameraname; gibt die Cameraposition zurück"));
    addCommand(new ConsoleCommand(L"CAM_turnPhysXOn", 1,
                                  L"CAM_turnPhysXOn 0/1; soll aktuelle Camera PhysX zu Kollisionsberechnung nutzen"));
    addCommand(new ConsoleCommand(L"CAM_saveCamera", 1, L"CAM_saveCamera filename [name] ; Cameras speichern"));
}

CameraManager::~CameraManager()
{
    // Cleared first because this pointer holds no reference and must not outlast the list's
    // references.
    m_activeCamera = nullptr;
    releaseAll(m_cameras);
}

// [SECTION] Registry

Camera* CameraManager::getCamera(const std::wstring& name) const
{
    return findByName(m_cameras, name);
}

bool CameraManager::addCamera(Camera* camera)
{
    // Duplicates are recognised by pointer, not by name. Two different cameras with equal names
    // can both be listed here, and getCamera then finds only the earlier one; buildCamera does its
    // own name check for files.
    if (!camera || std::find(m_cameras.begin(), m_cameras.end(), camera) != m_cameras.end())
        return false;
    camera->addRef();
    m_cameras.push_back(camera);
    return true;
}

bool CameraManager::removeCamera(Camera* camera)
{
    // A null pointer is never found, since addCamera refuses null, so it ends in false like an
    // unlisted camera.
    auto it = std::find(m_cameras.begin(), m_cameras.end(), camera);
    if (it == m_cameras.end())
        return false;
    // The list entry and the active pointer go before the release, because the release may destroy
    // the camera and neither may be left pointing at it.
    m_cameras.erase(it);
    if (m_activeCamera == camera)
        m_activeCamera = nullptr;
    camera->release();
    return true;
}

// [SECTION] Camera files

std::vector<Camera*> CameraManager::loadCameras(const XMLNode& root, const std::wstring& file)
{
    std::vector<Camera*> loaded;
    if (root.getName() != L"CAMERAS") {
        logDataError(file, root.getLine(), L"the root \"" + root.getName() + L"\" is no CAMERAS; no camera loaded");
        return loaded;
    }
    // Counts CAMERA elements, including those that fail to build; elements of another name do not
    // use up the limit. With a limit of 256, the 256th is still built and the 257th ends the loop.
    unsigned elements = 0;
    for (const XMLNode* element : root.children()) {
        if (!element)
            continue;
        if (element->getName() != L"CAMERA") {
            logDataError(file, element->getLine(), L"\"" + element->getName() + L"\" is no CAMERA; skipped");
            continue;
        }
        if (++elements > MAX_CAMERAS_PER_FILE) {
            logDataError(file, element->getLine(),
                         L"more than " + formatUnsigned(MAX_CAMERAS_PER_FILE) + L" cameras; the rest are skipped");
            break;
        }
        Camera* camera = buildCamera(*element, file);
        if (!camera)
            continue;
        // The camera is new, so it cannot be refused as a duplicate. It must be listed before the
        // release below, or nothing would hold it.
        addCamera(camera);
        camera->release(); // the manager's reference keeps it
        // The returned pointers carry no reference of their own; a caller that keeps one beyond
        // removeCamera has to take one.
        loaded.push_back(camera);
    }
    return loaded;
}

// The checks that can reject an element come before a camera is allocated, so the early returns
// have nothing to free. The caller owns the reference of the returned camera.
Camera* CameraManager::buildCamera(const XMLNode& element, const std::wstring& file)
{
    const XMLAttribute* name = element.getAttribute(L"NAME");
    const XMLAttribute* type = element.getAttribute(L"TYPE");
    if (!name || name->getValue().empty()) {
        logDataError(file, element.getLine(), L"a CAMERA without NAME; skipped");
        return nullptr;
    }
    const std::wstring cameraName = name->getValueCopy();
    // loadCameras lists each camera before building the next, so this also catches a name used
    // twice within one file: the first element wins.
    if (getCamera(cameraName)) {
        logDataError(file, element.getLine(), L"camera \"" + cameraName + L"\" is already listed; the element is skipped");
        return nullptr;
    }
    Camera* camera = nullptr;
    const std::wstring kind = type ? type->getValueCopy() : std::wstring();
    if (kind == L"LOOKAT") {
        camera = new LookAtCamera(cameraName);
    } else if (kind == L"DIRECT") {
        camera = new DirectionalCamera(cameraName);
    } else {
        logDataError(file, element.getLine(),
                     L"camera \"" + cameraName + L"\": " + (type ? L"TYPE \"" + kind + L"\" is no camera kind" : L"no TYPE")
                         + L"; skipped");
        return nullptr;
    }
    // Refused values do not discard the camera: DirectionalCamera::readElement logs them and keeps
    // what was set before.
    camera->readElement(element, file);
    return camera;
}

std::vector<Camera*> CameraManager::loadCameraFile(const std::wstring& path)
{
    XMLNode root;
    if (!readXML(root, path, 0)) {
        logDataError(path, 0, describeReadFailure(path) + L"; no camera loaded");
        return {};
    }
    return loadCameras(root, path);
}

bool CameraManager::saveCameraFile(const std::wstring& path, const std::vector<std::wstring>& names, int& saved)
{
    XMLNode root(L"CAMERAS");
    // Counted while the tree is built, before the write, so the number is meaningful only when the
    // result is true. A requested name that no camera has is passed over silently, and a file with
    // no cameras can be written.
    saved = 0;
    for (Camera* camera : m_cameras) {
        if (!names.empty() && std::find(names.begin(), names.end(), camera->getName()) == names.end())
            continue;
        auto* element = new XMLNode(L"CAMERA");
        camera->save(*element);
        root.addChild(element);
        ++saved;
    }
    return writeXML(root, path, true);
}

// [SECTION] Console commands

void CameraManager::handleCommand(ConsoleCommand& command, TypedConsoleCommand& typed)
{
    if (command.is(L"CAM_setActiveCamera")) {
        // The name is taken as typed, not changed in case, because the lookup compares exactly.
        if (Camera* camera = getCamera(typed.getArgumentOriginalCase(0))) {
            m_activeCamera = camera;
            typed.answer = L"Camera ist Aktiv!";
        } else {
            typed.answer = kCameraNotFound;
        }
    } else if (command.is(L"CAM_getAllCameraNames")) {
        typed.answer.clear();
        for (const Camera* camera : m_cameras)
            typed.answer += camera->getName() + L"\n";
    } else if (command.is(L"CAM_setEyePosition")) {
        setEyePositionCommand(typed);
    } else if (command.is(L"CAM_getEyePosition")) {
        if (Camera* camera = getCamera(typed.getArgumentOriginalCase(0))) {
            D3DXVECTOR3 eye;
            camera->getEyePosition(eye);
            typed.answer = L"Camera auf Position " + formatPoint(eye.x, eye.y, eye.z);
        } else {
            typed.answer = kCameraNotFound;
        }
    } else if (command.is(L"CAM_saveCamera")) {
        saveCommand(typed);
    }
    // CAM_turnPhysXOn: there is no physics to turn on; no answer.
}

// Checks the camera, then the numbers, then the view, and moves the camera only when all three
// pass. A refusal therefore leaves it where it was.
void CameraManager::setEyePositionCommand(TypedConsoleCommand& typed)
{
    Camera* camera = getCamera(typed.getArgumentOriginalCase(0));
    if (!camera) {
        typed.answer = kCameraNotFound;
        return;
    }
    float coordinates[3];
    for (int i = 0; i < 3; ++i) {
        // Argument 0 is the camera name, so coordinate i is argument i + 1: x is 1, y is 2, z is
        // 3.
        coordinates[i] = typed.getFloat(i + 1);
        if (!std::isfinite(coordinates[i])) {
            typed.answer = L"Camera nicht versetzt: \"" + typed.getArgumentOriginalCase(i + 1) + L"\" ist keine endliche Zahl";
            return;
        }
    }
    const D3DXVECTOR3 eye(coordinates[0], coordinates[1], coordinates[2]);
    // Tested beforehand because setEyePosition returns nothing: without this, a refused point
    // would still be answered as set.
    if (!isUsableEye(*camera, eye)) {
        typed.answer = L"Camera nicht versetzt: von " + formatPoint(eye.x, eye.y, eye.z) + L" gibt es keine Ansicht";
        return;
    }
    camera->setEyePosition(eye);
    typed.answer = L"Camera auf Position " + formatPoint(coordinates[0], coordinates[1], coordinates[2]) + L" gesetzt!";
}

void CameraManager::saveCommand(TypedConsoleCommand& typed)
{
    // With names after the file name, a camera is saved when any typed word (the file name
    // too) is its name.
    std::vector<std::wstring> names;
    // With the file name alone the list stays empty, which saveCameraFile takes as every camera.
    // "a.xml Front" gives two words, so only cameras with one of those names are saved.
    if (typed.getArgumentCount() > 1)
        names = typed.arguments;
    int saved = 0;
    if (saveCameraFile(typed.getArgumentOriginalCase(0), names, saved))
        typed.answer = formatInt(saved) + L" Cameras saved!";
    else
        typed.answer = L"Cameras nicht gespeichert!";
}

void CameraManager::completeArguments(const TypedConsoleCommand& typed, std::vector<std::wstring>& proposals)
{
    const int count = typed.getArgumentCount();
    if (typed.is(L"CAM_setActiveCamera") || typed.is(L"CAM_getEyePosition") || typed.is(L"CAM_setEyePosition")) {
        // The name is the first argument; once a second is begun there is no name left to
        // complete.
        if (count >= 2)
            return;
        const std::wstring prefix = typed.getArgumentOriginalCase(0);
        for (const Camera* camera : m_cameras)
            if (beginsWith(camera->getName(), prefix))
                proposals.push_back(camera->getName());
    } else if (typed.is(L"CAM_saveCamera")) {
        // The file name itself is not completed. Each proposal repeats it and appends a camera
        // name, since a proposal holds the whole argument text.
        if (count == 1) {
            for (const Camera* camera : m_cameras)
                proposals.push_back(typed.getArgumentOriginalCase(0) + L" " + camera->getName());
        } else if (count >= 2) {
            // The finished words are kept and only the last is completed. For "a.xml Front To",
            // count is 3, leading becomes "a.xml Front " and the prefix is "To", so a camera Top
            // gives "a.xml Front Top".
            std::wstring leading;
            for (int i = 0; i + 1 < count; ++i)
                leading += typed.getArgumentOriginalCase(i) + L" ";
            const std::wstring prefix = typed.getArgumentOriginalCase(count - 1);
            for (const Camera* camera : m_cameras)
                if (beginsWith(camera->getName(), prefix))
                    proposals.push_back(leading + camera->getName());
        }
    }
}

} // namespace Lanthorn
