#pragma once
// The registry of named 3D cameras with one active camera, and the console commands "CAM_".
//
// Cameras join with `addCamera` (the manager holds a reference of each) and leave with
// `removeCamera`; the active camera is the one the world view and the object editor look
// through. Camera files ("CAMERAS" with one "CAMERA" element per camera, written by each
// camera's `save`) are written by "CAM_saveCamera" and read by `loadCameraFile`, which builds
// and registers the look-at and directional cameras they describe. The engine's constructor
// obtains the instance, so that its commands exist from the start.
//
// [SECTION] Registry
// [SECTION] Camera files
// [SECTION] Console commands

#include "engine/core/ConsoleCommand.h"

#include <string>
#include <vector>

namespace Lanthorn {

class Camera;
class XMLNode;

class CameraManager : public ConsoleCommandReceiver {
public:
    // The most "CAMERA" elements one file may hold; further ones are skipped.
    static constexpr unsigned MAX_CAMERAS_PER_FILE = 256;

    // The one camera manager, built on first use (which registers its console commands).
    static CameraManager* getInstance();

    // Releases every listed camera.
    ~CameraManager() override;

    // [SECTION] Registry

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

    // [SECTION] Camera files

    // Builds the cameras of a camera file's root ("CAMERAS") and registers them, in file
    // order; `file` names the file in log lines. An element without a known TYPE ("LOOKAT",
    // "DIRECT") or without a NAME, or whose name a listed camera has, is logged and skipped.
    // Returns the cameras registered (the manager holds them).
    std::vector<Camera*> loadCameras(const XMLNode& root, const std::wstring& file);
    // Reads the camera file at `path` (an engine path) and loads its cameras as above; a file
    // that cannot be read is logged and registers nothing.
    std::vector<Camera*> loadCameraFile(const std::wstring& path);
    // Writes the listed cameras to a camera file at `path`: every camera when `names` is
    // empty, else those whose name is one of `names` exactly. `saved` receives how many were
    // written. The old file stays when the write fails: false, with a log line.
    bool saveCameraFile(const std::wstring& path, const std::vector<std::wstring>& names, int& saved);

    // [SECTION] Console commands

    // CAM_setActiveCamera, CAM_getAllCameraNames, CAM_setEyePosition, CAM_getEyePosition,
    // CAM_turnPhysXOn (does nothing) and CAM_saveCamera.
    void handleCommand(ConsoleCommand& command, TypedConsoleCommand& typed) override;
    // Camera names for the commands that take one, and after the file name of CAM_saveCamera.
    void completeArguments(const TypedConsoleCommand& typed, std::vector<std::wstring>& proposals) override;

private:
    CameraManager();

    void saveCommand(TypedConsoleCommand& typed);
    void setEyePositionCommand(TypedConsoleCommand& typed);
    // A camera of the element's TYPE, read from it; null (logged) when it cannot be built.
    Camera* buildCamera(const XMLNode& element, const std::wstring& file);

    std::vector<Camera*> m_cameras; // one reference held of each
    Camera* m_activeCamera = nullptr;
};

} // namespace Lanthorn
