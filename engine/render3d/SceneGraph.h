#pragma once
// The 3D scene graph.
//
// Minimal for now: the engine object creates one, hands it to the render manager during
// initialisation and deletes it at exit; it holds no scene yet. Nodes, the sun-light system
// and culling come with the 3D rendering work and replace its insides, not its place.

namespace Lanthorn {

class SceneGraph {
public:
    SceneGraph() = default;
    virtual ~SceneGraph() = default;
    SceneGraph(const SceneGraph&) = delete;
    SceneGraph& operator=(const SceneGraph&) = delete;
};

} // namespace Lanthorn
