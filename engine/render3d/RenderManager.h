#pragma once
// The 3D render manager: render passes, post effects and renderers.
//
// Minimal for now: the engine object creates one at the back buffer's size (-1, -1), hands
// it the scene graph during initialisation and deletes it at exit; it has no passes yet.
// Passes, targets and renderers come with the 3D rendering work and replace its insides.

namespace Lanthorn {

class SceneGraph;
class XMLNode;

class RenderManager {
public:
    // A manager whose targets are `width` x `height` pixels (-1: the back buffer's size).
    RenderManager(const int& width, const int& height) : m_width(width), m_height(height) {}
    virtual ~RenderManager() = default;
    RenderManager(const RenderManager&) = delete;
    RenderManager& operator=(const RenderManager&) = delete;

    // Hands the scene graph to every pass, post effect and renderer.
    void setSceneGraph(SceneGraph* sceneGraph) { m_sceneGraph = sceneGraph; }
    SceneGraph* getSceneGraph() const { return m_sceneGraph; }

    // Creates and activates the passes and post effects of a render-pass file's root (none
    // yet: the game shows nothing through the passes).
    void load(XMLNode& root) {}

    int getWidth() const { return m_width; }
    int getHeight() const { return m_height; }

private:
    int m_width;
    int m_height;
    SceneGraph* m_sceneGraph = nullptr;
};

} // namespace Lanthorn
