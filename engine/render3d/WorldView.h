#pragma once
// The world view: a 3D world read from a folder, drawn each frame through the look-at camera
// "WORLD", which flies by the keys W, S, A, D (forward, back, left, right) and R, F (up, down).
//
// `load` reads the folder's files in this order, each through the mechanism the engine has
// for it: "effects.fxf" (effect list), "textures.tex" (texture list), "meshes.msh" (mesh
// list), "renderpass.rp" (a second render-pass file, added to the manager's), "sunlight.sun"
// (the sun of the scene graph) and "objects.wld" (the object file; its objects join the scene
// graph as the file says). A missing or broken file is logged and the rest still loads. The
// scene graph is then handed to the render manager again, so the passes just made draw it, and
// the camera is placed to see the whole world.
//
// Each frame, `update` moves the camera by its keys and the sun by the clock and updates every
// object of the scene graph with the camera; `render` draws the forward renderer's active passes,
// then the overlay passes, into the forward target and copies it onto the back buffer. The view
// always animates: the game asks for a whole frame every due frame while it shows.

#include "engine/core/Signals.h"

#include <memory>
#include <string>

namespace Lanthorn {

class LookAtCamera;
class ObjektManager;
class RenderManager;
class SceneGraph;

class WorldView : public has_slots {
public:
    // A view of the scene graph drawn by the render manager, whose objects the object manager
    // loads (the engine's three); loads nothing yet.
    WorldView(SceneGraph& sceneGraph, RenderManager& renderManager, ObjektManager& objektManager);
    ~WorldView() override;
    WorldView(const WorldView&) = delete;
    WorldView& operator=(const WorldView&) = delete;

    // Reads the world folder (an engine path such as data/World/Demo, or a folder on disk).
    // Returns how many of the six files were read; each one missing or broken is logged.
    int load(const std::wstring& folder);

    // One step of the clock: the camera's keys (unless `keysDisabled`: the console takes
    // them), the sun, and every object with the camera.
    void update(double elapsedSeconds, bool keysDisabled);
    // Draws the world into the forward target and copies it onto the back buffer; the caller
    // clears nothing before and presents after. False when there was nothing to draw into.
    bool render();

    // The flying camera "WORLD".
    LookAtCamera& getCamera() { return *m_camera; }
    // Places the camera so that it sees every object of the scene graph from the front and
    // above; a world without objects is seen from (0, 6, -18) towards (0, 1, 0).
    void frameWorld();

    // The names of the files `load` reads, in order.
    static const wchar_t* const FILES[6];

private:
    bool loadFile(const std::wstring& folder, int index);

    SceneGraph& m_sceneGraph;
    RenderManager& m_renderManager;
    ObjektManager& m_objektManager;
    std::unique_ptr<LookAtCamera> m_camera;
};

} // namespace Lanthorn
