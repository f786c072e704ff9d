#pragma once
// Cube-map, to-texture, linear-depth and depth-buffer passes ("CUBE_MAP", "TO_TEXTURE",
// "DEPTH_LINEAR", and the render manager's own "ZBUFFER").
//
// Stand-ins for now: plain passes with the kinds' names, so the render manager can build
// them from the render-pass file and make its depth-buffer pass. Their cameras, targets and
// depth read-back come with that work and replace their insides.

#include "engine/render3d/RenderPass.h"

namespace Lanthorn {

class RenderPassCubeMap : public RenderPass {
public:
    // A cube-map pass from its element.
    RenderPassCubeMap(XMLNode& element, RenderManager& manager) : RenderPass(element, manager) {}
};

class RenderPassToTexture : public RenderPass {
public:
    // A to-texture pass from its element.
    RenderPassToTexture(XMLNode& element, RenderManager& manager) : RenderPass(element, manager) {}
};

class RenderPassDepthLinear : public RenderPass {
public:
    // A linear-depth pass from its element.
    RenderPassDepthLinear(XMLNode& element, RenderManager& manager) : RenderPass(element, manager) {}
};

class RenderPassZBuffer : public RenderPass {
public:
    // The depth-buffer pass "ZBUFFER": linear depth at high quality, every 250 ms.
    explicit RenderPassZBuffer(RenderManager& manager) : RenderPass(L"ZBUFFER", T_DEPTH_LINEAR, QUALITY_HIGH, manager)
    {
        m_everyTick = 250;
    }
};

} // namespace Lanthorn
