#pragma once
// Shadow passes: the shadow pass ("SHADOW") and the parallel-split shadow-map pass
// ("SHADOW_MAP").
//
// Stand-ins for now: both are plain passes that keep their shadow quality, so the render
// manager can build them from the render-pass file and hand them quality changes. Their
// light camera, inner depth pass and shadow targets come with the shadow work and replace
// their insides, not these operations.

#include "engine/core/XMLNode.h"
#include "engine/render3d/RenderPass.h"

namespace Lanthorn {

class RenderPassShadow : public RenderPass {
public:
    // A shadow pass from its element; "SHADOW_QUALITY" is a quality word.
    RenderPassShadow(XMLNode& element, RenderManager& manager) : RenderPass(element, manager)
    {
        if (XMLAttribute* quality = element.getAttribute(L"SHADOW_QUALITY"))
            m_quality = qualityFromWord(quality->getValue());
        m_technique = T_SHADOW;
    }
    // Takes the quality; the shadow targets follow it.
    void setQuality(MyQuality quality) { m_quality = quality; }
};

class RenderPassPSSMShadowMap : public RenderPass {
public:
    // A shadow-map pass from its element.
    RenderPassPSSMShadowMap(XMLNode& element, RenderManager& manager) : RenderPass(element, manager)
    {
        if (XMLAttribute* quality = element.getAttribute(L"SHADOW_QUALITY"))
            m_quality = qualityFromWord(quality->getValue());
        m_technique = T_SHADOW;
    }
};

} // namespace Lanthorn
