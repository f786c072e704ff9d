#pragma once
// The high-dynamic-range renderer: tone mapping, bloom and glare over floating-point targets.
//
// Stand-in for now: it owns the HDR mode (bits: 1 forward, 2 deferred, 4 post effects) and
// tells its listeners when it changes. Its settings, targets and drawing come with the HDR
// work and replace its insides, not these operations.

#include "engine/core/Signals.h"
#include "engine/core/XMLNode.h"

namespace Lanthorn {

class RenderManager;
class SceneGraph;

// The process-wide HDR mode, as last set through the render manager.
inline int g_hdrMode = 0;

class HDRRenderer : public has_slots {
public:
    // Emitted with the new mode when it changes.
    signal1<unsigned long> modeChanged;

    // A renderer in mode 0 (off) for the manager.
    explicit HDRRenderer(RenderManager& manager) : m_manager(&manager) {}
    ~HDRRenderer() override = default;
    HDRRenderer(const HDRRenderer&) = delete;
    HDRRenderer& operator=(const HDRRenderer&) = delete;

    // Reads the "HDR_RENDERING" block; the block alone does not switch HDR on.
    void load(XMLNode& node) {}
    // Takes a mode; emits `modeChanged` when it differs from the current one.
    void setHDRMode(int mode)
    {
        if (mode == m_mode)
            return;
        m_mode = mode;
        modeChanged((unsigned long)(mode));
    }
    int getHDRMode() const { return m_mode; }
    // Stores the scene graph (the render manager clears it).
    void setSceneGraph(SceneGraph* sceneGraph) { m_sceneGraph = sceneGraph; }

private:
    [[maybe_unused]] RenderManager* m_manager; // the renderer's owner; used once it draws
    SceneGraph* m_sceneGraph = nullptr;
    int m_mode = 0;
};

} // namespace Lanthorn
