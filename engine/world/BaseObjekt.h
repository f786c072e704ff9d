#pragma once
// A world object of the 3D scene.
//
// Minimal until the world objects are built: a named object with its list of camera attach
// points, which starts with the identity point "DEFAULT" and is released with the object.
// Cameras that follow the object cycle through these points. Placement, drawing and loading
// come with the 3D world work and replace the insides, not the place.

#include "engine/core/NamedObject.h"
#include "engine/render3d/AttachPoint.h"

#include <vector>

namespace Lanthorn {

class BaseObjekt : public NamedObject {
public:
    // An object with the one camera attach point "DEFAULT".
    explicit BaseObjekt(const std::wstring& name) : NamedObject(name)
    {
        m_cameraAttachPoints.push_back(new AttachPoint(L"DEFAULT"));
    }
    // Releases the camera attach points, then the named-object part announces the end.
    ~BaseObjekt() override { releaseAll(m_cameraAttachPoints); }
    BaseObjekt(const BaseObjekt&) = delete;
    BaseObjekt& operator=(const BaseObjekt&) = delete;

    // The camera attach point at `index`; null when the index is not below the count.
    AttachPoint* getCameraAttachPoint(unsigned index) const
    {
        return index < m_cameraAttachPoints.size() ? m_cameraAttachPoints[index] : nullptr;
    }
    unsigned getCameraAttachPointCount() const { return unsigned(m_cameraAttachPoints.size()); }

protected:
    std::vector<AttachPoint*> m_cameraAttachPoints; // one reference each
};

} // namespace Lanthorn
