#pragma once
// The registry of named 3D cameras with one active camera.
//
// Cameras join with `addCamera` (the manager holds a reference of each) and leave with
// `removeCamera`; the active camera is the one the world view and the object editor look
// through. The engine's constructor obtains the instance, so that it exists from the start.

#include <string>
#include <vector>

namespace Lanthorn {

class Camera;

class CameraManager {
public:
    // The one camera manager, built on first use.
    static CameraManager* getInstance();

    // Releases every listed camera.
    ~CameraManager();

    // The first listed camera whose name equals `name` exactly, or null.
    Camera* getCamera(const std::wstring& name) const;
    // The active camera, or null.
    Camera* getActiveCamera() const { return m_activeCamera; }
    // Makes `camera` (listed or null) the active camera.
    void setActiveCamera(Camera* camera) { m_activeCamera = camera; }
    // Lists `camera` and takes a reference of it; a camera already listed is not added twice.
    // Returns whether it was added.
    bool addCamera(Camera* camera);
    // Takes `camera` off the list and releases the manager's reference; clears the active
    // camera when it was that camera. Returns whether it was listed.
    bool removeCamera(Camera* camera);
    // The listed cameras, in the order they were added.
    const std::vector<Camera*>& getCameras() const { return m_cameras; }

private:
    CameraManager() = default;

    std::vector<Camera*> m_cameras; // one reference held of each
    Camera* m_activeCamera = nullptr;
};

} // namespace Lanthorn
