#pragma once
// The 3D scene graph.
//
// Minimal for now: the engine object creates one, hands it to the render manager during
// initialisation and deletes it at exit; it holds no scene yet. Nodes and culling come with
// the 3D rendering work and replace its insides, not its place. It already owns the sun
// light system, the scene's time of day, and counts the sun's changes so that render lists
// relight their objects only when the sun has moved on.

#include "engine/core/Signals.h"
#include "engine/render3d/SunLightSystem.h"

namespace Lanthorn {

class SceneGraph : public has_slots {
public:
    // A graph with the default sun, whose changes it counts from now on.
    SceneGraph() { m_sun.changed.connect(this, &SceneGraph::onSunChanged); }
    ~SceneGraph() override = default;
    SceneGraph(const SceneGraph&) = delete;
    SceneGraph& operator=(const SceneGraph&) = delete;

    // The sun of the scene, which the graph owns.
    SunLightSystem& getSunLightSystem() { return m_sun; }

    // Slot on the sun's `changed`: the light version moves on.
    void onSunChanged() { ++m_lightVersion; }
    // Counts the sun's changes since the graph was made; objects keep the version they were
    // lit with and compare it for inequality only.
    int getLightVersion() const { return m_lightVersion; }

private:
    SunLightSystem m_sun;
    int m_lightVersion = 0;
};

} // namespace Lanthorn
