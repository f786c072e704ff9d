// Fuzz target of the render manager: property-file bytes (decoded as the file layer decodes
// them) are read into a tree and loaded twice into a fresh manager that already has a scene
// graph (the second load adds to the first: every pass name comes again). Then deferred
// shading is switched on and off, the HDR mode, qualities and skip level are set, and every
// mapped parameter is read and written. Nothing may crash, hang or allocate without bound, and
// the activations must stay consistent: a pass held by the forward renderer's active list is
// active.

#include "engine/core/Logger.h"
#include "engine/core/Text.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/render3d/RenderManager.h"
#include "engine/render3d/SceneGraph.h"

#include <cstddef>
#include <cstdint>
#include <vector>

using namespace Lanthorn;

namespace {

void checkActivations(RenderManager& manager)
{
    ForwardRenderer& forward = manager.getForwardRenderer();
    for (RenderPass* pass : forward.getRenderPasses(forward.isDeferredActive() ? 1 : 0))
        if (pass->getActiveRefCnt() < 1)
            __builtin_trap(); // a pass of the active list holds the list's activation
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static bool quiet = (MyLogger_buff::getInstance().showConsole(false), true); // skipped items are expected
    (void)quiet;

    XMLNode root;
    if (!readXML(root, decodeFileText(data, size), 1))
        return 0;
    SceneGraph graph;
    RenderManager manager(64, 48);
    manager.setSceneGraph(&graph);
    manager.load(root, L"fuzz.rp");
    manager.load(root, L"fuzz.rp");
    checkActivations(manager);

    manager.getDeferredRenderer().setEnabled(true);
    checkActivations(manager);
    manager.getDeferredRenderer().setEnabled(false);
    checkActivations(manager);
    manager.setHDRMode(7);
    manager.setHDRMode(0);
    manager.setShadowQuality(QUALITY_HIGH);
    manager.setWaterQuality(QUALITY_OFF);
    manager.setSkipPostEffects(2);
    manager.getZBufferPass();

    for (const PostEffectParamDescription& description : manager.getMappedParams()) {
        float value = 0.0f;
        D3DXVECTOR4 vector(0.0f, 0.0f, 0.0f, 0.0f);
        manager.getMappedParamFloat(description.mappingName, value);
        manager.getMappedParamVector(description.mappingName, vector);
        manager.setMappedParamFloat(description.mappingName, 0.5f);
        manager.setMappedParamVector(description.mappingName, vector);
    }
    for (PostEffect* effect : std::vector<PostEffect*>(manager.getPostEffects()))
        manager.deactivatePostEffect(effect);
    return 0;
}
