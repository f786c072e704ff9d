#pragma once
// The base of every world object of the 3D scene, as far as cameras and render passes use it.
//
// A world object knows which render passes it belongs to, which effect and technique it draws
// with and how to draw itself; a render pass only orders the objects, switches effects and
// blending between them and asks each to draw. It also carries its camera attach points, which
// start with the identity point "DEFAULT" and are released with the object; cameras that
// follow the object cycle through them. The world objects' own data, loading and drawing come
// with the world-object work and replace these defaults, not the operations' names.

#include "engine/core/NamedObject.h"
#include "engine/render3d/AttachPoint.h"
#include "platform/D3DXMath.h"

#include <string>
#include <vector>

namespace Lanthorn {

class Camera;
class Effect;

class BaseObjekt : public NamedObject {
public:
    // An object with the given name and the one camera attach point "DEFAULT".
    explicit BaseObjekt(const std::wstring& name) : NamedObject(name)
    {
        m_cameraAttachPoints.push_back(new AttachPoint(L"DEFAULT"));
    }
    // Releases the camera attach points, then the named-object part announces the end.
    ~BaseObjekt() override { releaseAll(m_cameraAttachPoints); }
    BaseObjekt(const BaseObjekt&) = delete;
    BaseObjekt& operator=(const BaseObjekt&) = delete;

    // [SECTION] Cameras

    // The camera attach point at `index`; null when the index is not below the count.
    AttachPoint* getCameraAttachPoint(unsigned index) const
    {
        return index < m_cameraAttachPoints.size() ? m_cameraAttachPoints[index] : nullptr;
    }
    unsigned getCameraAttachPointCount() const { return unsigned(m_cameraAttachPoints.size()); }

    // [SECTION] Render passes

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

protected:
    std::vector<AttachPoint*> m_cameraAttachPoints; // one reference each

private:
    std::vector<std::wstring> m_renderPasses;
};

} // namespace Lanthorn
