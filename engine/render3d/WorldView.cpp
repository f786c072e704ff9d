/*
 * Loads a world from a folder, finds a camera position that fits it, and then moves and draws it
 * each frame. Loading walks the file table by index, so that splines exist before the objects that
 * look them up, and only then frames the scene and registers cameras. The update and the drawing
 * both take their camera from getViewCamera, so they agree on one even when the camera manager has
 * none active. The list of registered cameras records what the destructor has to take back from
 * that shared manager.
 */
#include "engine/render3d/WorldView.h"

#include "engine/core/File.h"
#include "engine/core/GOBFile.h"
#include "engine/core/LanthornEngine.h"
#include "engine/core/Logger.h"
#include "engine/core/Spline.h"
#include "engine/core/SplineManager.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/devices/D3DDevice.h"
#include "engine/devices/D3DInterface.h"
#include "engine/graphics/EffectManager.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureManager.h"
#include "engine/render3d/CameraManager.h"
#include "engine/render3d/ForwardRenderer.h"
#include "engine/render3d/LookAtCamera.h"
#include "engine/render3d/RenderManager.h"
#include "engine/render3d/RenderPass.h"
#include "engine/render3d/SceneGraph.h"
#include "engine/world/BaseObjekt.h"
#include "engine/world/MeshCache.h"
#include "engine/world/ObjektManager.h"
#include "platform/DirectInputKeys.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Lanthorn {

// loadFile picks the reader by position in this table, so the order here and the indices tested
// there must change together.
const wchar_t* const WorldView::FILES[6] = {L"effects.fxf",   L"textures.tex", L"meshes.msh",
                                            L"renderpass.rp", L"sunlight.sun", L"objects.wld"};
const wchar_t* const WorldView::CAMERA_FILE = L"cameras.cam";

namespace {

// How fast the camera flies: world units a second, and the same for rising and sinking.
constexpr float kFlightSpeed = 6.0f;
// The camera's view: degrees of the field of view, and the near and far planes.
constexpr double kFieldOfView = 60.0;
constexpr double kNear = 0.1, kFar = 1000.0;

// The engine path of a file in the world folder (the folder as given, with "\" between).
std::wstring worldFile(const std::wstring& folder, const wchar_t* name)
{
    std::wstring path = folder;
    std::replace(path.begin(), path.end(), L'/', L'\\');
    // With "data/World/Demo" and "effects.fxf" the result is "data\World\Demo\effects.fxf". An
    // empty folder gets no separator, so the bare name is left.
    if (!path.empty() && path.back() != L'\\')
        path += L'\\';
    return path + name;
}

} // namespace

// [SECTION] Loading

void WorldView::registerSplines(const std::wstring& folder)
{
    LanthornEngine* engine = LanthornEngine::getInstance();
    SplineManager* manager = engine ? engine->getSplineManager() : nullptr;
    const std::wstring path = worldFile(folder, L"splines.spl");
    // The spline file is optional, so its absence ends the work without a log entry.
    if (!manager || !fileExists(path, GOBManager::getInstance()->getDefaultOrder()))
        return;
    XMLNode root;
    bool repaired = false;
    // A file that could only be read after repair is turned down as a whole, so no partial set of
    // splines is registered from it.
    if (!readXML(root, path, 0, repaired) || repaired) {
        logDataError(path, 0, (repaired ? std::wstring(L"damaged") : describeReadFailure(path)) +
                                  L"; the world has no splines");
        return;
    }
    for (unsigned i = 0; i < root.getChildCount(); ++i) {
        XMLNode* node = root.getChild(std::wstring(), int(i));
        const XMLAttribute* name = node ? node->getAttribute(L"NAME") : nullptr;
        if (!name || name->getValue().empty()) {
            logDataError(path, node ? node->getLine() : 0, L"a spline without NAME; skipped");
            continue;
        }
        if (manager->getSpline(name->getValue()))
            continue;
        Spline* spline = new Spline(*node);
        manager->addSpline(spline);
        // Gives up this function's own reference once the manager has been handed the spline; the
        // local pointer is not used after this.
        spline->release();
    }
}


WorldView::WorldView(SceneGraph& sceneGraph, RenderManager& renderManager, ObjektManager& objektManager)
    : m_sceneGraph(sceneGraph)
    , m_renderManager(renderManager)
    , m_objektManager(objektManager)
    , m_camera(new LookAtCamera(L"WORLD"))
{
    // The field of view and the planes must be set before frameWorld below, because its search
    // tests the world's box against this camera's view.
    m_camera->setFov(kFieldOfView);
    m_camera->setNearFar(kNear, kFar);
    m_camera->setKey(CK_FORWARD, DIK_W, kFlightSpeed);
    m_camera->setKey(CK_BACKWARD, DIK_S, kFlightSpeed);
    m_camera->setKey(CK_LEFT, DIK_A, kFlightSpeed);
    m_camera->setKey(CK_RIGHT, DIK_D, kFlightSpeed);
    m_camera->setKey(CK_UP, DIK_R, kFlightSpeed);
    m_camera->setKey(CK_DOWN, DIK_F, kFlightSpeed);
    frameWorld();
}

WorldView::~WorldView()
{
    CameraManager* cameras = CameraManager::getInstance();
    // Runs before the release of m_camera, since "WORLD" itself may be in this list and must leave
    // the manager while it still exists.
    for (Camera* camera : m_registeredCameras)
        cameras->removeCamera(camera);
    m_registeredCameras.clear();
    m_camera->release();
}

int WorldView::load(const std::wstring& folder)
{
    int read = 0;
    for (int i = 0; i < 6; ++i) {
        if (i == 5)
            registerSplines(folder);
        if (loadFile(folder, i))
            ++read;
    }
    m_renderManager.setSceneGraph(&m_sceneGraph);
    // The box can be measured only now that the objects are in the scene graph; the call in the
    // constructor worked with whatever the graph held then.
    frameWorld();
    loadCameras(folder);
    logMessage(LOG_KIND_INFO, LOG_IMPORTANCE_PROBLEM,
               L"World \"" + folder + L"\": " + std::to_wstring(read) + L" of 6 files read");
    return read;
}

bool WorldView::loadFile(const std::wstring& folder, int index)
{
    const std::wstring path = worldFile(folder, FILES[index]);
    D3DInterface* d3d = D3DInterface::getInstance();
    // A list that yields no mesh counts as not read, whereas an object file below counts with a
    // result of zero and fails only with a negative one.
    if (index == 2) // the mesh list reads its own file
        return d3d && d3d->getMeshCache() && d3d->getMeshCache()->loadList(path) > 0;
    if (index == 5) // the objects load as "OBJ_LoadFile" with the file alone loads them
        return m_objektManager.loadFile(path) >= 0;
    XMLNode root;
    if (!readXML(root, path, 0)) {
        logDataError(path, 0, describeReadFailure(path) + L"; the world goes on without it");
        return false;
    }
    switch (index) {
    case 0:
        EffectManager::getInstance()->load(root);
        return true;
    case 1:
        if (d3d && d3d->getTextureManager())
            d3d->getTextureManager()->loadTextures(root, TextureSizeLimits(1, 4294967295u, true, true));
        return true;
    case 3:
        m_renderManager.load(root, path);
        return true;
    // Only index 4, the sun, gets here: 0, 1 and 3 have their own cases, and 2 and 5 returned
    // further up.
    default:
        m_sceneGraph.getSunLightSystem().load(root, path);
        return true;
    }
}

void WorldView::loadCameras(const std::wstring& folder)
{
    CameraManager* manager = CameraManager::getInstance();
    const std::wstring path = worldFile(folder, CAMERA_FILE);
    std::vector<Camera*> cameras;
    if (fileExists(path, GOBManager::getInstance()->getDefaultOrder()))
        cameras = manager->loadCameraFile(path);
    // "WORLD" is recorded only if the manager accepted it, so the destructor does not remove a
    // registration this view did not make.
    if (cameras.empty() && manager->addCamera(m_camera))
        cameras.push_back(m_camera);
    // Appends instead of replacing, so cameras from an earlier load stay on the list for the
    // destructor.
    m_registeredCameras.insert(m_registeredCameras.end(), cameras.begin(), cameras.end());
    if (!manager->getActiveCamera() && !cameras.empty())
        manager->setActiveCamera(cameras.front());
}

// [SECTION] Each frame

Camera& WorldView::getViewCamera()
{
    Camera* active = CameraManager::getInstance()->getActiveCamera();
    return active ? *active : *m_camera;
}

void WorldView::frameWorld()
{
    std::vector<BaseObjekt*> objects;
    m_sceneGraph.getAllObjects(objects);
    AABB world;
    bool any = false;
    for (BaseObjekt* object : objects) {
        if (object->getMoveWithCameraMode() != 0)
            continue; // a sky around the camera has no place in the world
        const AABB& box = object->getBoundingBox();
        // The first box replaces the default one instead of being merged with it, so the initial
        // contents of an AABB cannot stretch the result.
        if (!any)
            world = box;
        else
            world.merge(box);
        any = true;
    }
    D3DXVECTOR3 target(0.0f, 1.0f, 0.0f), eye(0.0f, 6.0f, -18.0f);
    if (any) {
        // From the front and a little above, as near as the whole box still lies inside the
        // view: the sphere around the box fits at `far`, a halving search finds the nearest
        // distance that still holds every corner.
        const D3DXVECTOR3 half = (world.maxCorner - world.minCorner) * 0.5f;
        target = world.minCorner + half;
        // Half the box's diagonal, and at least 1 so that a tiny world does not pull the camera
        // into it. A box of 6 x 4 x 12 has the half extents 3, 2, 6 and the radius 7; with half
        // the view angle at 30 degrees, whose sine is 0.5, the search starts at the distance 14.
        const float radius = std::max(1.0f, std::sqrt(half.x * half.x + half.y * half.y + half.z * half.z));
        float far = radius / std::sin(float(kFieldOfView * 0.5 * 3.14159265358979 / 180.0));
        float near = 0.0f;
        D3DXVECTOR3 direction(0.0f, 0.35f, -1.0f);
        D3DXVec3Normalize(&direction, &direction);
        // The target has to be in place before the loop, since each test looks from the trial
        // position towards it.
        m_camera->setLookAt(target);
        for (int step = 0; step < 16; ++step) {
            const float middle = 0.5f * (near + far);
            m_camera->setEyePosition(target + direction * middle);
            // A result of 2 means the whole box is inside the view. `far` moves only to distances
            // that passed this test and `near` to ones that failed, so `far` is the one to use
            // afterwards. Sixteen halvings narrow a start of 14 to about 0.0002.
            if (m_camera->classifyBox(world) == 2)
                far = middle;
            else
                near = middle;
        }
        eye = target + direction * (far * 1.05f); // a little room around the edges
    }
    m_camera->setLookAt(target);
    m_camera->setEyePosition(eye);
}

void WorldView::update(double elapsedSeconds, bool keysDisabled)
{
    // The console's claim on the keys lasts this update only: the camera keeps its own setting.
    Camera& camera = getViewCamera();
    const bool ownKeysDisabled = camera.areKeysDisabled();
    camera.setKeysDisabled(ownKeysDisabled || keysDisabled);
    // The camera moves first, so the objects updated below already see its position for this
    // frame.
    camera.update(elapsedSeconds);
    camera.setKeysDisabled(ownKeysDisabled);
    m_sceneGraph.getSunLightSystem().update();
    std::vector<BaseObjekt*> objects;
    m_sceneGraph.getAllObjects(objects);
    for (BaseObjekt* object : objects)
        object->update(&camera);
}

bool WorldView::render()
{
    D3DInterface* d3d = D3DInterface::getInstance();
    D3DDevice* device = d3d ? d3d->getDevice() : nullptr;
    // Both early exits come before the device is touched, so a false result leaves the render
    // target as it was.
    if (!device)
        return false;
    ForwardRenderer& forward = m_renderManager.getForwardRenderer();
    GLRenderTarget* surface = forward.getSurface();
    if (!surface)
        return false;
    GLRenderTarget* previous = device->GetRenderTarget();
    device->SetRenderTarget(surface);
    const float* c = forward.getClearColour();
    // The colour is stored as red, green, blue, alpha, while the macro takes alpha first. Adding
    // 0.5 rounds to the nearest step: 0.5 becomes 127.5 + 0.5 = 128.
    const D3DCOLOR clear = D3DCOLOR_ARGB(DWORD(c[3] * 255.0f + 0.5f), DWORD(c[0] * 255.0f + 0.5f),
                                         DWORD(c[1] * 255.0f + 0.5f), DWORD(c[2] * 255.0f + 0.5f));
    device->clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, clear, 1.0f, 0);
    Camera& camera = getViewCamera();
    camera.applyToDevice();
    for (RenderPass* pass : forward.getRenderPasses(forward.isDeferredActive() ? 1 : 0))
        pass->render(&camera);
    for (RenderPass* pass : m_renderManager.getOverlayPasses())
        pass->render(&camera);
    // The earlier target is bound again before the copy, so the caller finds the device drawing
    // where it did before.
    device->SetRenderTarget(previous);
    device->StretchRect(surface, nullptr, nullptr, nullptr, D3DTEXF_LINEAR);
    return true;
}

} // namespace Lanthorn
