#pragma once
// The base of every world object, as far as render passes use it.
//
// A world object knows which render passes it belongs to, which effect and technique it draws
// with and how to draw itself; a render pass only orders the objects, switches effects and
// blending between them and asks each to draw. This is the small base the passes need: the
// world objects' own data, loading and drawing come with the world-object work and replace
// these defaults, not the operations' names.

#include "engine/core/NamedObject.h"
#include "platform/D3DXMath.h"

#include <string>
#include <vector>

namespace Lanthorn {

class Camera;
class Effect;

class BaseObjekt : public NamedObject {
public:
    // An object with the given name.
    explicit BaseObjekt(const std::wstring& name) : NamedObject(name) {}
    ~BaseObjekt() override = default;

    // Whether the object belongs to one of the render-pass names.
    virtual bool isInRenderPass(const std::vector<std::wstring>& passNames) const
    {
        for (const std::wstring& name : passNames)
            for (const std::wstring& own : m_renderPasses)
                if (own == name)
                    return true;
        return false;
    }
    // Computes what the object needs of the camera; `viewerPosition` (or null) stands in for
    // the camera's own position.
    virtual void calcCameraParams(Camera* camera, const D3DXVECTOR3* viewerPosition) {}
    // Whether the object can be drawn now.
    virtual bool isDrawable() const { return true; }
    // Picks the technique for a pass's technique value and quality.
    virtual void selectTechnique(int technique, int quality) {}
    // The effect the object draws with; null when it has none.
    virtual Effect* getEffect() const { return nullptr; }
    // Whether the object is drawn with alpha blending.
    virtual bool isTransparent() const { return false; }
    // Draws the object for the camera with the effect's open pass.
    virtual void render(Camera* camera) {}

    // The render-pass names the object belongs to.
    std::vector<std::wstring>& renderPassNames() { return m_renderPasses; }

private:
    std::vector<std::wstring> m_renderPasses;
};

} // namespace Lanthorn
