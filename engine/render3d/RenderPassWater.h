#pragma once
// Water and reflection passes ("WATER", "REFLECTION").
//
// Stand-ins for now: plain passes that keep their quality ("QUALITY", a quality word), so
// the render manager can build them and hand them the water quality. Their mirrored inner
// passes and targets come with the water work and replace their insides.

#include "engine/core/XMLNode.h"
#include "engine/render3d/RenderPass.h"

namespace Lanthorn {

class RenderPassReflection : public RenderPass {
public:
    // A reflection pass from its element.
    RenderPassReflection(XMLNode& element, RenderManager& manager) : RenderPass(element, manager)
    {
        if (XMLAttribute* quality = element.getAttribute(L"QUALITY"))
            m_quality = qualityFromWord(quality->getValue());
    }
    // Takes the quality; the targets follow it.
    void setQuality(MyQuality quality) { m_quality = quality; }
};

class RenderPassWater : public RenderPass {
public:
    // A water pass from its element.
    RenderPassWater(XMLNode& element, RenderManager& manager) : RenderPass(element, manager)
    {
        if (XMLAttribute* quality = element.getAttribute(L"QUALITY"))
            m_quality = qualityFromWord(quality->getValue());
        m_technique = T_DIFFUSE;
    }
    // Takes the quality; the targets follow it.
    void setQuality(MyQuality quality) { m_quality = quality; }
};

} // namespace Lanthorn
