#pragma once
// The 3D world's objects and the instancing switch.
//
// `ObjektManager` is minimal for now: the engine object creates one, asks it for its
// bounding-box buffers once the device exists and deletes it at exit; there are no world
// objects yet. `instancingEnabled` is the process-wide switch the command line's
// "INSTANCING" option sets and the world objects will read. World objects, object files and
// their console commands come with the 3D world work and replace the manager's insides.

#include "engine/render3d/BoundingVolumes.h"
#include "platform/WinTypes.h"

namespace Lanthorn {

// Whether world objects draw with instancing (off at start; the command line sets it).
inline bool instancingEnabled = false;

class ObjektManager {
public:
    ObjektManager() = default;
    virtual ~ObjektManager() = default;
    ObjektManager(const ObjektManager&) = delete;
    ObjektManager& operator=(const ObjektManager&) = delete;

    // Creates the vertex and index buffers for bounding boxes once; later calls do nothing.
    void createBoxBuffers() { m_boxBuffersCreated = true; }
    bool hasBoxBuffers() const { return m_boxBuffersCreated; }
    // Draws an axis-aligned box in the colour, filled or as lines (nothing yet).
    void drawBox(const AABB& /*box*/, D3DCOLOR /*colour*/, bool /*solid*/) {}

private:
    bool m_boxBuffersCreated = false;
};

} // namespace Lanthorn
