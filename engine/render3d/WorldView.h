#pragma once
// The world view: a 3D world read from a folder, drawn each frame through the camera manager's
// active camera. The view's own look-at camera "WORLD" flies by the keys W, S, A, D (forward,
// back, left, right) and R, F (up, down) and is placed to see the whole world.
//
// `load` reads the folder's files in this order, each through the mechanism the engine has
// for it: "effects.fxf" (effect list), "textures.tex" (texture list), "meshes.msh" (mesh
// list), "renderpass.rp" (a second render-pass file, added to the manager's), "sunlight.sun"
// (the sun of the scene graph) and "objects.wld" (the object file; its objects join the scene
// graph as the file says). Just before the objects, the optional "splines.spl" registers its
// splines with the engine's spline manager, so that objects find them by name. A missing or broken file is logged and the rest still loads. The
// scene graph is then handed to the render manager again, so the passes just made draw it, and
// the camera "WORLD" is placed to see the whole world. Last, the optional camera file
// "cameras.cam" registers its cameras with the camera manager; when it has none, "WORLD" is
// registered instead. The first of them becomes the active camera unless one is active. The
// cameras the view registered leave the manager with the view.
//
// Each frame, `update` moves the active camera by its keys and the sun by the clock and updates
// every object of the scene graph with the camera; `render` draws the forward renderer's active
// passes, then the overlay passes, into the forward target and copies it onto the back buffer.
// Without an active camera (the console may have removed it) the view looks through "WORLD".
// The view always animates: the game asks for a whole frame every due frame while it shows.

#include "engine/core/Signals.h"

#include <string>
#include <vector>

namespace Lanthorn {

class Camera;
class LookAtCamera;
class ObjektManager;
class RenderManager;
class SceneGraph;

class WorldView : public has_slots {
public:
    // A view of the scene graph drawn by the render manager, whose objects the object manager
    // loads (the engine's three); loads nothing yet.
    WorldView(SceneGraph& sceneGraph, RenderManager& renderManager, ObjektManager& objektManager);
    // Takes the cameras it registered off the camera manager.
    ~WorldView() override;
    WorldView(const WorldView&) = delete;
    WorldView& operator=(const WorldView&) = delete;

    // Reads the world folder (an engine path such as data/World/Demo, or a folder on disk).
    // Returns how many of the six files were read; each one missing or broken is logged. The
    // camera file is not counted: a world without one is seen through "WORLD".
    int load(const std::wstring& folder);

    // One step of the clock: the camera's keys (unless `keysDisabled`: the console takes
    // them), the sun, and every object with the camera.
    void update(double elapsedSeconds, bool keysDisabled);
    // Draws the world into the forward target and copies it onto the back buffer; the caller
    // clears nothing before and presents after. False when there was nothing to draw into.
    bool render();

    // The flying camera "WORLD".
    LookAtCamera& getCamera() { return *m_camera; }
    // The camera the view draws with: the camera manager's active camera, else "WORLD".
    Camera& getViewCamera();
    // Places the camera so that it sees every object of the scene graph from the front and
    // above; a world without objects is seen from (0, 6, -18) towards (0, 1, 0).
    void frameWorld();

    // Registers the splines of the folder's "splines.spl" (each child of its root a spline node)
    // with the engine's spline manager, so that objects read next find them by name. A folder
    // without the file has no splines; a broken file, or a spline without a name, is logged. A
    // name that is registered already keeps its first spline. `load` calls it before the objects.
    static void registerSplines(const std::wstring& folder);

    // The names of the files `load` reads, in order.
    static const wchar_t* const FILES[6];
    // The name of the optional camera file `load` reads last.
    static const wchar_t* const CAMERA_FILE;

private:
    bool loadFile(const std::wstring& folder, int index);
    // Registers the cameras of the folder's camera file, or "WORLD" when it has none.
    void loadCameras(const std::wstring& folder);

    SceneGraph& m_sceneGraph;
    RenderManager& m_renderManager;
    ObjektManager& m_objektManager;
    LookAtCamera* m_camera;                // "WORLD"; one reference held
    std::vector<Camera*> m_registeredCameras; // what this view added to the camera manager
};

} // namespace Lanthorn
