#pragma once
// The abstract 3D camera: projection and view matrices with everything derived from them
// (inverses, view-projection, six frustum planes), box classification for culling, following
// an attach point of a world object, keyboard flight settings and the depth-of-field focus
// that post effects read.
//
// Render passes and post effects take a camera as the argument of their render calls and read
// its matrices through the getters, which return references to stored values. Matrices follow
// the D3DX conventions (row vectors, left-handed, translation in the fourth row). The kinds
// (LookAtCamera, DirectionalCamera) build the own view matrix from their parameters; while the
// camera follows an attach point with `followAttachFrame`, the effective view is the point's
// inverse world matrix times the own view. `updateMatrices` recomputes only what changed and
// then emits projectionChanged, viewChanged and changed; it emits nothing when nothing changed.
// A camera lives by its reference count and keeps its projection in step with the back buffer
// through the device interface's reset signal.
//
// [SECTION] Construction and kinds
// [SECTION] Matrices and frustum
// [SECTION] Following attach points
// [SECTION] Keys
// [SECTION] Focus
// [SECTION] Camera file

#include "engine/core/NamedObject.h"
#include "engine/core/Signals.h"
#include "engine/render3d/BoundingVolumes.h"
#include "platform/D3DXMath.h"

#include <functional>
#include <string>

namespace Lanthorn {

class AttachPoint;
class BaseObjekt;
class D3DInterface;
class XMLNode;

// A vertical field of view: with `absolute` the angle is used as it stands; without, it
// belongs to `referenceAspect` and widens or narrows with the current aspect ratio.
struct FOV {
    double degrees = 90.0;
    double referenceAspect = 1.0;
    bool absolute = true;
};

// The keyboard motions of a camera, in the order of its key tables.
enum CameraKey {
    CK_FORWARD = 0,
    CK_BACKWARD,
    CK_LEFT,
    CK_RIGHT,
    CK_UP,
    CK_DOWN,
    CK_ROT_X_P,
    CK_ROT_X_M,
    CK_ROT_Y_M,
    CK_ROT_Y_P,
    CK_ROT_Z_M,
    CK_ROT_Z_P,
    CK_COUNT
};

// How a camera finds its focal distance.
enum FocalDistanceCalcType {
    FDCT_NULL = 0,    // no focus calculation
    FDCT_FAR = 1,     // the far distance
    FDCT_ZBUFFER = 2, // probes the depth image around the centre of view
    FDCT_OTHER = 3,   // the kind's own rule (the look-at camera: eye to target)
};

// The depth-of-field settings of a camera (the camera file's FOCAL_PARAMS).
struct FocusParams {
    unsigned samples = 4;        // samples per ring of the depth probe
    unsigned rings = 1;          // rings beyond the centre ring
    float angle = 10.0f;         // angular diameter of the probed area, degrees
    float changeSpeed = 4.0f;    // easing rate per second
    float lengthMin = 0.0f;
    float lengthMax = 1.0f;
    bool lengthFromDistance = false; // getFocalLength: focal distance x lengthMax
    bool calcLength = false;
    bool calcDistance = false;
    int calcType = FDCT_NULL;
};

class Camera : public NamedObject {
public:
    // Emitted by updateMatrices after the projection was rebuilt.
    signal1<Camera&> projectionChanged;
    // Emitted after the view was rebuilt, and on every update while an attach point is followed.
    signal1<Camera&> viewChanged;
    // Emitted by every updateMatrices that recomputed anything.
    signal1<Camera&> changed;

    // Reads the world point seen at a screen point (u, v from 0 to 1, 0.5 0.5 the centre) for
    // the camera; mode 0 renders the depth image first, -1 reuses the last one. False when
    // nothing is seen there. The render manager's depth-buffer pass provides it.
    using DepthProbe = std::function<bool(D3DXVECTOR3& out, Camera& camera, float u, float v, int mode)>;

    // [SECTION] Construction and kinds

    ~Camera() override;
    Camera& operator=(const Camera&) = delete;

    // A new camera of the same kind, copied from this one; the caller owns its reference.
    virtual Camera* clone() const = 0;
    // One step of the game clock: refreshes a followed attach point's view and eases the focus.
    virtual void update(double elapsedSeconds);
    // Rebuilds the projection from the field of view, aspect ratio, near and far distances.
    virtual void buildProjectionMatrix();
    // Rebuilds the view (the kinds first rebuild the own view from their parameters).
    virtual void buildViewMatrix();
    // Sets the device's projection, view and world transforms to the camera's.
    virtual void applyToDevice();
    // The eye in world space.
    virtual D3DXVECTOR3& getWorldPosition(D3DXVECTOR3& out) const;
    // The view without its translation.
    virtual D3DXMATRIX& getViewRotationMatrix(D3DXMATRIX& out) const;
    // Places the eye at the point.
    virtual void setEyePosition(const D3DXVECTOR3& eye) = 0;
    // The point one unit ahead of the eye (the look-at kind: its target).
    virtual D3DXVECTOR3& getLookAt(D3DXVECTOR3& out) const;
    virtual D3DXVECTOR3& getEyePosition(D3DXVECTOR3& out) const;
    // The point one unit above the eye, not a direction (the look-at kind: its up vector).
    virtual D3DXVECTOR3& getUp(D3DXVECTOR3& out) const;

    // [SECTION] Matrices and frustum

    // Recomputes what the dirty flags and a followed attach point require and emits the
    // change signals; does nothing when nothing changed.
    virtual void updateMatrices();

    const D3DXMATRIX& getProjectionMatrix() const { return m_projection; }
    const D3DXMATRIX& getInverseProjectionMatrix() const { return m_inverseProjection; }
    // The effective view (with a followed attach point's frame).
    const D3DXMATRIX& getViewMatrix() const { return m_view; }
    const D3DXMATRIX& getOwnViewMatrix() const { return m_ownView; }
    const D3DXMATRIX& getInverseViewMatrix() const { return m_inverseView; }
    const D3DXMATRIX& getViewProjectionMatrix() const { return m_viewProjection; }
    const D3DXMATRIX& getInverseViewProjectionMatrix() const { return m_inverseViewProjection; }
    const D3DXMATRIX& getWorldMatrix() const { return m_world; }
    // Frustum plane 0 left, 1 right, 2 top, 3 bottom, 4 near, 5 far; normalised, normals
    // pointing inwards. An index outside 0..5 gives the near plane.
    D3DXPLANE& getFrustumPlane(D3DXPLANE& out, int index) const;

    void getNearFar(double& nearDistance, double& farDistance) const;
    // Stores both distances and rebuilds the projection; refused (with a log line) when one
    // is no finite number or both are equal.
    void setNearFar(double nearDistance, double farDistance);
    float getAspectRatio() const { return m_aspectRatio; }
    bool isAutomaticAspect() const { return m_automaticAspect; }
    // Fixes the aspect ratio (automatic aspect off) and rebuilds the projection; refused when
    // it is no finite number above 0.
    void setAspectRatio(float aspect);
    // The field of view in degrees that belongs to the current aspect ratio.
    void setFov(double degrees);
    // The field of view in degrees that belongs to `referenceAspect`; 0 or less makes it
    // absolute. Refused when a value is no finite number.
    void setFov(double degrees, double referenceAspect);
    // The angle in effect, in degrees.
    double getEffectiveFov() const;
    const FOV& getFov() const { return m_fov; }
    FOV& getMinFov() { return m_minFov; }
    FOV& getMaxFov() { return m_maxFov; }
    // Mirrors the own view through the plane (water and mirror passes).
    void reflectView(const D3DXPLANE& plane);

    // 0 when the box lies outside the frustum, 1 when it crosses it, 2 when it lies inside.
    int classifyBox(const AABB& box) const { return classifyBoxMinMax(box.minCorner, box.maxCorner); }
    int classifyBoxMinMax(const D3DXVECTOR3& minCorner, const D3DXVECTOR3& maxCorner) const;

    // Slot on the device's reset: follows a changed back-buffer size.
    void onDeviceReset();

    // [SECTION] Following attach points

    // Follows the object's camera attach points, starting with the first; null follows nothing.
    virtual void setAttachObjekt(BaseObjekt* object);
    // Follows the attach object's next (previous) camera attach point, wrapping around; null
    // without an attach object or when it has no camera attach points.
    virtual AttachPoint* nextAttachPoint();
    virtual AttachPoint* previousAttachPoint();
    // Follows the point; null follows nothing.
    virtual void attachTo(AttachPoint* point);
    AttachPoint* getAttachPoint() const { return m_attachPoint; }
    BaseObjekt* getAttachObjekt() const { return m_attachObjekt; }
    int getAttachIndex() const { return m_attachIndex; }
    bool getFollowAttachFrame() const { return m_followAttachFrame; }
    // Slot on the destroyed signal of the followed point and object.
    void onFollowedDestroyed(NamedObject* object);

    // [SECTION] Keys

    // The DirectInput key code (0: none) and speed of a motion.
    void setKey(CameraKey motion, unsigned char keyCode, float speed);
    unsigned char getKeyCode(CameraKey motion) const { return m_keyCodes[motion]; }
    float getKeySpeed(CameraKey motion) const { return m_keySpeeds[motion]; }
    void setKeysDisabled(bool disabled) { m_keysDisabled = disabled; }
    bool areKeysDisabled() const { return m_keysDisabled; }

    // [SECTION] Focus

    virtual bool isFocalDistanceCalculated() const;
    virtual bool isFocalLengthCalculated() const;
    virtual float getFocalDistance();
    virtual float getFocalLength();
    // Updates the target focal distance by the calculation type; returns the current (eased)
    // focal distance, 0 without a calculation.
    virtual float calcFocalDistance();
    FocusParams& getFocusParams() { return m_focus; }
    float getCurrentFocalDistance() const { return m_currentFocalDistance; }
    float getTargetFocalDistance() const { return m_targetFocalDistance; }
    unsigned getFocalHitCount() const { return m_focalHitCount; }
    // Sets the depth reader of the ZBUFFER focus; without one the default reader is asked.
    void setDepthProbe(DepthProbe probe) { m_depthProbe = std::move(probe); }
    // Sets the depth reader of every camera without one of its own (the engine hands it the
    // render manager's depth-buffer pass); without either no probe hits.
    static void setDefaultDepthProbe(DepthProbe probe);

    unsigned getUserId() const { return m_userId; }
    void setUserId(unsigned id) { m_userId = id; }
    const std::wstring& getUserString() const { return m_userString; }
    void setUserString(const std::wstring& text) { m_userString = text; }

    // [SECTION] Camera file

    // Writes the camera's "CAMERA" element of a camera file: its name, fields of view (as
    // the angles they give at a 4:3 aspect), distances, user values, focus settings, keys
    // (their names only while a keyboard layout is active) and key speeds. The kinds add
    // their type and placement.
    void save(XMLNode& element) override;
    // Reads what `save` writes (the name aside) from a "CAMERA" element of `file`: fields of
    // view are angles at a 4:3 aspect, key names are looked up in the active keyboard layout
    // (DirectInput names such as "DIK_W" also without one). A value that is no finite number,
    // or that no camera can use, is logged with the file and line and leaves its default.
    virtual void readElement(const XMLNode& element, const std::wstring& file);

    // The farthest from the origin a camera's points may lie (in files and from the console);
    // beyond it single-precision matrices lose the view and soon overflow.
    static constexpr float MAX_FILE_COORDINATE = 1e7f;
    // True when a view from `eye` towards `target` with `up` can be built: both points within
    // MAX_FILE_COORDINATE on every axis, the eye off the target and the up vector across the
    // line of sight.
    static bool isUsableView(const D3DXVECTOR3& eye, const D3DXVECTOR3& target, const D3DXVECTOR3& up);

protected:
    // A camera with the default projection, connected to the device interface's reset.
    explicit Camera(const std::wstring& name);
    // A copy of every field; the change signals keep their receivers; not connected to the
    // device interface; follows the same attach point and object.
    Camera(const Camera& other);

    // True when the number is finite; otherwise logs that the camera refused `what` and its
    // value, and is false.
    bool acceptNumber(const wchar_t* what, double value) const;
    // True when every coordinate is finite; otherwise logs that the camera keeps its old `what`,
    // and is false.
    bool acceptPoint(const wchar_t* what, const D3DXVECTOR3& point) const;

    // The non-virtual part of buildProjectionMatrix (the constructor uses it).
    void buildPerspectiveProjection();
    // Eases the current focal distance towards the target.
    void easeFocus(double elapsedSeconds);
    // The depth probe of the ZBUFFER focus.
    void probeFocalDistance();
    // Reads the viewport's aspect ratio; false when there is no viewport yet.
    bool readViewportAspect(float& aspect) const;

    // Logs a problem with the camera's element (or a child of it) in `file`, at its line.
    void logFileProblem(const XMLNode& node, const std::wstring& file, const std::wstring& message) const;
    // Reads the attribute `key` into `field` when it is there and a finite number; logs it
    // otherwise. True when the field took the value.
    bool readFiniteNumber(const XMLNode& node, const wchar_t* key, double& field, const std::wstring& file) const;
    bool readFiniteNumber(const XMLNode& node, const wchar_t* key, float& field, const std::wstring& file) const;
    // Reads the child `name` with the attributes X, Y and Z into `point`; each coordinate
    // that is there and finite is taken. False when there is no such child.
    bool readPoint(const XMLNode& element, const wchar_t* name, D3DXVECTOR3& point, const std::wstring& file) const;
    // Appends a child `name` with the attributes X, Y and Z.
    static void writePoint(XMLNode& element, const wchar_t* name, const D3DXVECTOR3& point);

    bool m_projectionDirty = false;
    bool m_viewDirty = false;
    D3DInterface* m_device = nullptr;
    double m_near = 0.1;
    double m_far = 100.0;
    FOV m_fov;
    FOV m_minFov;
    FOV m_maxFov;
    D3DXMATRIX m_projection;
    D3DXMATRIX m_inverseProjection;
    D3DXMATRIX m_view;
    D3DXMATRIX m_ownView;
    D3DXMATRIX m_inverseView;
    D3DXMATRIX m_viewProjection;
    D3DXMATRIX m_inverseViewProjection;
    D3DXMATRIX m_world;
    D3DXPLANE m_frustum[6];
    AttachPoint* m_attachPoint = nullptr; // not owned; watched through its destroyed signal
    float m_aspectRatio = 1.0f;
    bool m_automaticAspect = true;
    bool m_followAttachFrame = true;
    unsigned char m_keyCodes[CK_COUNT] = {};
    float m_keySpeeds[CK_COUNT] = {};
    bool m_keysDisabled = false;
    BaseObjekt* m_attachObjekt = nullptr;          // not owned; watched through its destroyed signal
    NamedObject* m_attachObjektNamed = nullptr;    // the same object, as its destroyed signal names it
    int m_attachIndex = -1;
    float m_currentFocalDistance = 0.0f;
    float m_targetFocalDistance = 0.0f;
    unsigned m_focalHitCount = 0;
    FocusParams m_focus;
    unsigned m_userId = 0;
    std::wstring m_userString;
    DepthProbe m_depthProbe;

private:
    void extractFrustumPlanes();
    void watch(NamedObject* object);
    void unwatch(NamedObject* object);
    AttachPoint* stepAttachPoint(int step);
};

} // namespace Lanthorn
