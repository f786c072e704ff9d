#pragma once
// The general scene camera, placed by an eye point, a target point and an up vector.
//
// It is also the light camera of the shadow and cube-map passes: `fitToFrustum` turns it into
// a tight perspective light view around a slice of another camera's frustum, with the free
// functions below (`calcFrustumCorners`, `fitLightProjection`, `calcBoxFarDistance`), which the
// shadow passes call too. It can be flown with the keyboard: the motion keys (DirectInput
// codes, Camera::setKey) move the eye; with left shift held they move the target instead, with
// left control both. When it follows an attach point it looks at the point rather than moving
// with the point's frame.

#include "engine/render3d/Camera.h"

namespace Lanthorn {

class LookAtCamera : public Camera {
public:
    // A camera at (0, 0, -1) looking at the origin, up along +y.
    explicit LookAtCamera(const std::wstring& name = std::wstring());
    // A copy of the camera part and of eye, target and up.
    LookAtCamera(const LookAtCamera& other);

    Camera* clone() const override;
    // Looks at a followed attach point, eases the focus and flies by the keys held down.
    void update(double elapsedSeconds) override;
    // The own view from eye, target and up.
    void buildViewMatrix() override;
    void setEyePosition(const D3DXVECTOR3& eye) override;
    // The target.
    D3DXVECTOR3& getLookAt(D3DXVECTOR3& out) const override;
    // The eye.
    D3DXVECTOR3& getEyePosition(D3DXVECTOR3& out) const override;
    // The up vector.
    D3DXVECTOR3& getUp(D3DXVECTOR3& out) const override;
    // With the OTHER calculation, the focal distance aims at the target.
    float calcFocalDistance() override;
    // The camera-file element: the shared entries, TYPE "LOOKAT", eye, target and up.
    void save(XMLNode& element) override;
    // Reads what `save` writes; eye, target and up that make no view keep the old ones.
    void readElement(const XMLNode& element, const std::wstring& file) override;

    void setLookAt(const D3DXVECTOR3& target);
    void setUp(const D3DXVECTOR3& up);
    // Makes this camera (placed by eye and target) a perspective light view that just covers
    // the scene camera's frustum between its near and far distances.
    void fitToFrustum(Camera& sceneCamera);

private:
    D3DXVECTOR3 m_target{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 m_eye{0.0f, 0.0f, -1.0f};
    D3DXVECTOR3 m_up{0.0f, 1.0f, 0.0f};
};

// The eight corners of the frustum slice between `nearDistance` and `farDistance` of a view
// from eye to target (vertical angle `fovDegrees`, width / height `aspect`), enlarged by
// `scale` about their centre. Their order carries no meaning.
void calcFrustumCorners(D3DXVECTOR3 out[8], const D3DXVECTOR3& eye, const D3DXVECTOR3& target, const D3DXVECTOR3& up,
                        float nearDistance, float farDistance, float fovDegrees, float aspect, float scale);

// A light view from eye to target and a perspective projection cropped to the corners, whose
// depth is scaled to 0..1 over the returned far distance `farOut`.
void fitLightProjection(D3DXMATRIX& viewOut, D3DXMATRIX& projectionOut, float& farOut, const D3DXVECTOR3& eye,
                        const D3DXVECTOR3& target, float fovDegrees, float nearDistance, float farDistance,
                        const D3DXVECTOR3 corners[8]);

// The camera's near distance plus the farthest view depth of the box's corners (at least 0).
float calcBoxFarDistance(Camera& camera, const AABB& box);

} // namespace Lanthorn
