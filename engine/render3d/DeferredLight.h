#pragma once
// Lights of the deferred renderer.
//
// Stand-in for now: only the process-wide shadow quality that every light's shadow map
// follows, which the render manager sets. The lights themselves come with the deferred
// rendering work.

#include "engine/render3d/RenderPass.h"

namespace Lanthorn {

class DeferredLight {
public:
    // Sets the shadow quality of every deferred light.
    static void setGlobalShadowQuality(MyQuality quality) { globalShadowQuality() = quality; }
    // The shadow quality of every deferred light (high until set).
    static MyQuality& globalShadowQuality()
    {
        static MyQuality quality = QUALITY_HIGH;
        return quality;
    }
};

} // namespace Lanthorn
