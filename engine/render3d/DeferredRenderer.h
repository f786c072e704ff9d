#pragma once
// The deferred renderer: geometry buffers and lights drawn in screen space.
//
// Stand-in for now: it keeps whether it is enabled ("ENABLE" of its block; the console
// switches it), tells its listeners when that changes, and takes the scene graph and the
// HDR mode. Its targets, lights and drawing come with the deferred-rendering work and
// replace its insides, not these operations.

#include "engine/core/Signals.h"
#include "engine/core/XMLNode.h"

namespace Lanthorn {

class RenderManager;
class SceneGraph;

class DeferredRenderer : public has_slots {
public:
    // Emitted with the new state when the renderer is switched on or off.
    signal1<bool> enabledChanged;

    // A disabled renderer for the manager.
    explicit DeferredRenderer(RenderManager& manager) : m_manager(&manager) {}
    ~DeferredRenderer() override = default;
    DeferredRenderer(const DeferredRenderer&) = delete;
    DeferredRenderer& operator=(const DeferredRenderer&) = delete;

    // Reads the "DEFERRED_RENDERING" block; the block alone does not switch the renderer on.
    void load(XMLNode& node) { readBool(node, L"ENABLE", m_configured); }
    // Switches deferred shading on or off; emits `enabledChanged` when that changes.
    void setEnabled(bool enabled)
    {
        if (enabled == m_enabled)
            return;
        m_enabled = enabled;
        enabledChanged(enabled);
    }
    bool isEnabled() const { return m_enabled; }
    // Stores the scene graph.
    void setSceneGraph(SceneGraph* sceneGraph) { m_sceneGraph = sceneGraph; }
    // Takes the HDR mode (bit 2: deferred targets in floating point).
    void setHDRMode(int mode) { m_hdrMode = mode; }
    int getHDRMode() const { return m_hdrMode; }

private:
    [[maybe_unused]] RenderManager* m_manager; // the renderer's owner; used once it draws
    SceneGraph* m_sceneGraph = nullptr;
    bool m_enabled = false;
    bool m_configured = true;
    int m_hdrMode = 0;
};

} // namespace Lanthorn
