#pragma once
// An orthographic camera for directional light: a position, a look direction (from the scene
// towards the camera), a distance and a zoom.
//
// The view looks from the position along the opposite of the look direction at an internal
// target `distance` away; the projection is `zoom` x twice the far distance wide and high,
// and reaches 2 x distance deep until `setDistance` sets the distance itself as the depth.
// Until its first `buildProjectionMatrix` (a setter, a device reset, a pass) it keeps the
// perspective projection of the camera base. Its `update` does nothing.

#include "engine/render3d/Camera.h"

namespace Lanthorn {

class DirectionalCamera : public Camera {
public:
    // A camera at the origin looking towards -z, distance 50, zoom 0.1.
    explicit DirectionalCamera(const std::wstring& name = std::wstring());
    // A copy of the camera part and of the directional fields.
    DirectionalCamera(const DirectionalCamera& other);

    Camera* clone() const override;
    // Does nothing: no focus easing, no attach-point refresh.
    void update(double elapsedSeconds) override;
    // The orthographic projection from zoom, far distance and depth.
    void buildProjectionMatrix() override;
    // The own view from position, look direction, distance and up.
    void buildViewMatrix() override;
    // Moves the camera to the point.
    void setEyePosition(const D3DXVECTOR3& eye) override;
    // The camera-file element: the shared entries, TYPE "DIRECT", distance, zoom, position,
    // look direction and up.
    void save(XMLNode& element) override;
    // Reads what `save` writes and builds the orthographic projection. The file keeps no
    // depth rule: the depth stays twice the distance, as for a new camera. A placement that
    // makes no view, and a distance or zoom that is not above 0, keep the old values.
    void readElement(const XMLNode& element, const std::wstring& file) override;

    // Sets the distance, which from now on is also the projection's depth (not twice it); the
    // projection is rebuilt only by its next build. Refused when no finite number.
    void setDistance(double distance);
    // Sets the zoom for the next projection build. Refused when no finite number.
    void setZoom(double zoom);
    double getDistance() const { return m_distance; }
    double getZoom() const { return m_zoom; }
    const D3DXVECTOR3& getLookDirection() const { return m_lookDirection; }

private:
    D3DXVECTOR3 m_lookDirection{0.0f, 0.0f, 1.0f};
    D3DXVECTOR3 m_position{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 m_up{0.0f, 1.0f, 0.0f};
    double m_distance = 50.0;
    double m_zoom = 0.1;
    bool m_doubledDepth = true;
};

} // namespace Lanthorn
