#pragma once
// The 3D cameras.
//
// `CameraManager` is minimal for now: the engine's constructor obtains it and keeps the
// pointer; there are no cameras yet. Cameras and their console commands come with the 3D
// rendering work and replace its insides, not its place.

namespace Lanthorn {

class CameraManager {
public:
    // The one camera manager, built on first use.
    static CameraManager* getInstance()
    {
        static CameraManager manager;
        return &manager;
    }

private:
    CameraManager() = default;
};

} // namespace Lanthorn
