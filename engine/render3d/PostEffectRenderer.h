#pragma once
// The post-processing chain: the list of active post effects and the targets they share.
//
// Stand-in for now: it keeps the active list (which the render manager orders and fills),
// its "ENABLE" setting, the deferred state and the HDR mode, and counts rebuilds of its
// shared targets. Its targets and the chain's drawing come with the post-effect work and
// replace its insides, not these operations.

#include "engine/core/Signals.h"
#include "engine/core/XMLNode.h"

#include <vector>

namespace Lanthorn {

class PostEffect;
class RenderManager;

class PostEffectRenderer : public has_slots {
public:
    // A chain for the manager, with nothing active.
    explicit PostEffectRenderer(RenderManager& manager) : m_manager(&manager) {}
    ~PostEffectRenderer() override = default;
    PostEffectRenderer(const PostEffectRenderer&) = delete;
    PostEffectRenderer& operator=(const PostEffectRenderer&) = delete;

    // Reads the "POSTEFFECT_RENDERING" block.
    void load(XMLNode& node) { readBool(node, L"ENABLE", m_enabled); }
    // Builds the targets the active effects share again.
    void createSharedTargets() { ++m_sharedTargetBuilds; }
    // Tells the chain whether deferred shading is on.
    void setDeferred(bool deferred) { m_deferred = deferred; }
    // Takes the HDR mode (bit 4: post effects in floating point).
    void setHDRMode(int mode) { m_hdrMode = mode; }

    // The active post effects, lowest priority first.
    std::vector<PostEffect*>& getActiveList() { return m_active; }
    bool isEnabled() const { return m_enabled; }
    bool isDeferred() const { return m_deferred; }
    int getHDRMode() const { return m_hdrMode; }
    int getSharedTargetBuilds() const { return m_sharedTargetBuilds; }

private:
    [[maybe_unused]] RenderManager* m_manager; // the renderer's owner; used once it draws
    std::vector<PostEffect*> m_active;
    bool m_enabled = true;
    bool m_deferred = false;
    int m_hdrMode = 0;
    int m_sharedTargetBuilds = 0;
};

} // namespace Lanthorn
