// Fuzz target of camera files: any bytes are read as a property file and loaded by the camera
// manager, which must skip what it cannot build, log the rest and never crash, hang or
// allocate without bound. Every camera it registers must have usable matrices (finite, the
// frustum too), 0 < near < far and a focus probe of bounded size, also after an update and
// after the eye was moved by the console. The cameras are then saved into a tree and loaded
// again from it: the same cameras must come back, in the same order.

#include "engine/core/ConsoleCommand.h"
#include "engine/core/Logger.h"
#include "engine/core/Text.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/render3d/Camera.h"
#include "engine/render3d/CameraManager.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using namespace Lanthorn;

namespace {

void trapUnless(bool ok)
{
    if (!ok)
        __builtin_trap();
}

bool finite(const D3DXMATRIX& m)
{
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            if (!std::isfinite(m.m[row][column]))
                return false;
    return true;
}

// The camera can be drawn through: its matrices and planes are numbers, its distances ordered.
void check(Camera& camera)
{
    trapUnless(finite(camera.getProjectionMatrix()) && finite(camera.getViewMatrix()));
    trapUnless(finite(camera.getViewProjectionMatrix()) && finite(camera.getInverseViewMatrix()));
    trapUnless(finite(camera.getInverseProjectionMatrix()) && finite(camera.getInverseViewProjectionMatrix()));
    for (int i = 0; i < 6; ++i) {
        D3DXPLANE plane;
        camera.getFrustumPlane(plane, i);
        trapUnless(std::isfinite(plane.a) && std::isfinite(plane.b) && std::isfinite(plane.c) && std::isfinite(plane.d));
    }
    double nearDistance = 0, farDistance = 0;
    camera.getNearFar(nearDistance, farDistance);
    trapUnless(nearDistance > 0 && nearDistance < farDistance);
    trapUnless(camera.getFocusParams().samples <= 64 && camera.getFocusParams().rings <= 16);
    trapUnless(std::isfinite(camera.getEffectiveFov()));
}

void run(const std::wstring& line)
{
    TypedConsoleCommand typed(line);
    ConsoleCommandBus::getInstance()->execute(typed);
}

std::vector<std::wstring> namesOf(const std::vector<Camera*>& cameras)
{
    std::vector<std::wstring> names;
    for (const Camera* camera : cameras)
        names.push_back(camera->getName());
    return names;
}

void clear(CameraManager& manager)
{
    while (!manager.getCameras().empty())
        manager.removeCamera(manager.getCameras().front());
}

void setUpOnce()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    MyLogger_buff::getInstance().setConsoleWriter([](const std::string&) {}, false);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    setUpOnce();
    XMLNode root;
    if (!readXML(root, decodeFileText(data, size), 1))
        return 0;
    CameraManager& manager = *CameraManager::getInstance();
    const std::vector<Camera*> loaded = manager.loadCameras(root, L"fuzz.cam");
    trapUnless(loaded.size() <= CameraManager::MAX_CAMERAS_PER_FILE);
    trapUnless(loaded == manager.getCameras());
    for (Camera* camera : loaded) {
        check(*camera);
        camera->update(0.25);
        check(*camera);
    }
    if (!loaded.empty()) {
        const std::wstring name = loaded.front()->getName();
        if (name.find(L' ') == std::wstring::npos) {
            run(L"CAM_setEyePosition " + name + L" 1e38 -1e38 nan");
            run(L"CAM_setEyePosition " + name + L" 3 4 5");
            check(*loaded.front());
        }
    }

    // Saved and loaded again, the same cameras come back.
    XMLNode saved(L"CAMERAS");
    for (Camera* camera : loaded) {
        auto* element = new XMLNode(L"CAMERA");
        camera->save(*element);
        saved.addChild(element);
    }
    const std::vector<std::wstring> names = namesOf(loaded);
    clear(manager);
    const std::vector<Camera*> again = manager.loadCameras(saved, L"fuzz-saved.cam");
    trapUnless(namesOf(again) == names);
    for (Camera* camera : again)
        check(*camera);
    clear(manager);
    return 0;
}
