// The object manager's mouse and keyboard editor of world objects, and the coordinate marker
// that shows what a drag does.
//
// [SECTION] Helpers
// [SECTION] Input slots
// [SECTION] Picking and drag planes
// [SECTION] Grabbing, copying and dragging
// [SECTION] The coordinate marker

#include "engine/world/ObjektManager.h"

#include "engine/core/LanthornEngine.h"
#include "engine/devices/D3DInterface.h"
#include "engine/render3d/Camera.h"
#include "engine/render3d/CameraManager.h"
#include "engine/render3d/SceneGraph.h"
#include "engine/world/BaseObjekt.h"
#include "engine/world/CoordsObjekt.h"

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

namespace Lanthorn {

namespace {

// [SECTION] Helpers

// Half the side of the drag planes' squares.
constexpr float kPlaneHalfSize = 2048.0f;
// Mouse movement below this between press and release makes a left click, not a drag.
constexpr float kClickLength = 10.0f;
// Wheel units per notch.
constexpr float kWheelNotch = 120.0f;
// Movement factors while Shift (fine) or Ctrl (coarse) is held.
constexpr float kFineFactor = 0.125f;
constexpr float kCoarseFactor = 4.0f;
// Degrees of turn per unit of mouse movement.
constexpr float kDegreesPerUnit = 0.125f;
constexpr float kDegreesToRadians = 0.017453292f;
// A grab point nearer than this to the object's centre gives no scale factor.
constexpr float kLeastGrabDistance = 1e-4f;

// The edit operations (ObjektManager.h).
constexpr int kOperationMove = 1;
// The numeric order counts: a middle click grabs again and resets the axis mask for operations
// from this value up.
constexpr int kOperationScale = 2;
constexpr int kOperationRotate = 3;
constexpr int kOperationVelocity = 4;
constexpr int kOperationCount = 5;
// The edit mode of moving in local space.
constexpr int kModeLocalMove = 3;

// The name of the marker the editor moves along.
const wchar_t* const kMarkerName = L"COORDS";

Camera* activeCamera()
{
    return CameraManager::getInstance()->getActiveCamera();
}

KeyState& keyboard()
{
    return InputStates::getInstance()->keyboard;
}

bool shiftHeld()
{
    return keyboard().isKeyDown(DIK_LSHIFT) || keyboard().isKeyDown(DIK_RSHIFT);
}

bool ctrlHeld()
{
    return keyboard().isKeyDown(DIK_LCONTROL) || keyboard().isKeyDown(DIK_RCONTROL);
}

// `current` with the coordinates of the axis mask taken from `source`.
D3DXVECTOR3 takeAxes(const D3DXVECTOR3& current, const D3DXVECTOR3& source, int axisMask)
{
    // Bit 1 selects x, bit 2 y and bit 4 z. With mask 5, current (1, 2, 3) and source (7, 8, 9)
    // give (7, 2, 9).
    return D3DXVECTOR3((axisMask & 1) ? source.x : current.x, (axisMask & 2) ? source.y : current.y,
                       (axisMask & 4) ? source.z : current.z);
}

// The ray from `origin` along `direction` against the square of corners c[0..3] (two
// triangles: 0 1 2, then 1 2 3); the hit point on success.
bool intersectSquare(const D3DXVECTOR3 corners[4], const D3DXVECTOR3& origin, const D3DXVECTOR3& direction,
                     D3DXVECTOR3& hit)
{
    float u = 0.0f, v = 0.0f, distance = 0.0f;
    // The two triangles share the edge from corner 1 to corner 2, so the corners must come in
    // zigzag order, not around the rim. On a miss `hit` is left untouched.
    if (!D3DXIntersectTri(&corners[0], &corners[1], &corners[2], &origin, &direction, &u, &v, &distance) &&
        !D3DXIntersectTri(&corners[1], &corners[2], &corners[3], &origin, &direction, &u, &v, &distance))
        return false;
    hit = origin + direction * distance;
    return true;
}

// The turn about the y axis that makes an upright plane of constant x face the camera's
// horizontal direction.
float facingAngle(const Camera& camera)
{
    D3DXMATRIX viewRotation;
    camera.getViewRotationMatrix(viewRotation);
    const D3DXVECTOR3 ahead(0.0f, 0.0f, 1.0f);
    D3DXVECTOR3 v;
    D3DXVec3TransformCoord(&v, &ahead, &viewRotation);
    v.y = 0.0f;
    D3DXVec3Normalize(&v, &v);
    // atan covers only -90 to 90 degrees, so a negative x needs half a turn more: z / x = -1 gives
    // -45, plus 180 is 135 degrees.
    if (v.x > 0.0f)
        return std::atan(v.z / v.x);
    if (v.x < 0.0f)
        return std::atan(v.z / v.x) + 3.1415927f;
    return v.z < 0.0f ? 4.712389f : 1.5707964f;
}

} // namespace

// [SECTION] Input slots

void ObjektManager::connectEditorInput()
{
    InputStates* input = InputStates::getInstance();
    input->keyboard.keyPressed.connect(this, &ObjektManager::onKey);
    input->mouse.buttonDown.connect(this, &ObjektManager::onMouseButtonDown);
    // The second press of a double click comes as a double click, not as a press: two quick
    // middle clicks must still step the operation twice.
    input->mouse.doubleClicked.connect(this, &ObjektManager::onMouseButtonDown);
    input->mouse.buttonUp.connect(this, &ObjektManager::onMouseButtonUp);
    input->mouse.axisMoved.connect(this, &ObjektManager::onMouseAxis);
}

// Copying is handled first, so left Ctrl+V works even with mouse editing off. With Shift held a
// key chooses the drag plane or the frame of a rotation; without it, a key toggles one bit of the
// axis mask.
void ObjektManager::onKey(KeyState& keys, const unsigned char& key)
{
    if (key == DIK_V && m_editObject && keys.isKeyDown(DIK_LCONTROL))
        copyEditObject();
    if (!m_mouseEditing)
        return;
    if (keys.isKeyDown(DIK_LSHIFT) || keys.isKeyDown(DIK_RSHIFT)) {
        const int previous = m_planeKind;
        const bool moving = m_editOperation == kOperationMove || m_editOperation == kOperationVelocity;
        if (moving || m_editOperation == kOperationRotate) {
            if (key == DIK_X || key == DIK_Y)
                m_planeKind = 0;
            else if (key == DIK_Z)
                m_planeKind = 1;
            else if (key == DIK_C && m_editOperation == kOperationRotate)
                m_planeKind = 2;
        }
        // The old grab point and offset belong to the previous plane. Taking new ones on the new
        // plane keeps the object from jumping at the next drag.
        if (m_editObject && m_planeKind != previous)
            grab(m_grabPoint);
    } else if (key == DIK_X) {
        m_axisMask ^= 1;
    } else if (key == DIK_Z) {
        m_axisMask ^= 2;
    } else if (key == DIK_Y) {
        m_axisMask ^= 4;
    }
    updateCoordsMarker();
}

void ObjektManager::onMouseButtonDown(MouseState& /*mouse*/, const LanthornMouseButton& button)
{
    if (!m_mouseEditing)
        return;
    if (button == MOUSE_LEFT) {
        m_dragLength = 0.0f;
        // Grabbing at the press records the cursor's offset from the object, so a move does not
        // snap the object's centre to the cursor.
        if (m_editObject)
            grab(m_editObject->getPosition());
    } else if (button == MOUSE_MIDDLE) {
        // Adding the count before the step brings a negative value back into range: -1 gives (-1 +
        // 5 + 1) % 5 = 0. From 4 it wraps to 0.
        m_editOperation = ((m_editOperation % kOperationCount + kOperationCount) + 1) % kOperationCount;
        if (m_editObject && m_editOperation >= kOperationScale) {
            // dragScale measures on plane kind 2, so the grab point it compares with must come
            // from that kind too. Rotation and velocity start from kind 0.
            m_planeKind = m_editOperation == kOperationScale ? 2 : 0;
            m_axisMask = 7;
            grab(m_grabPoint);
        }
        updateCoordsMarker();
    }
}

void ObjektManager::onMouseButtonUp(MouseState& /*mouse*/, const LanthornMouseButton& button)
{
    if (!m_mouseEditing)
        return;
    KeyState& keys = keyboard();
    if (button == MOUSE_LEFT) {
        // A longer drag has already been applied step by step in onMouseAxis, so its release must
        // not change the selection.
        if (!(m_dragLength < kClickLength))
            return;
        BaseObjekt* picked = pickObject();
        if (keys.isKeyDown(DIK_SPACE) || keys.isConsoleOpen()) {
            if (picked)
                LanthornEngine::getInstance()->insertConsoleText(L" " + picked->getName());
        } else if (picked) {
            setEditObject(picked);
            grab(picked->getPosition());
        } else {
            setEditObject(nullptr);
            m_editOperation = 0;
            m_editMode = 0;
        }
    } else if (button == MOUSE_RIGHT && m_editObject) {
        // The held keys choose what the edit object takes from the picked one: Shift position,
        // Ctrl rotation, Space scale, also in combination. The axis mask limits position and scale
        // but not rotation. Tab takes precedence and uses the point under the cursor.
        const bool shift = shiftHeld(), ctrl = ctrlHeld();
        const bool space = keys.isKeyDown(DIK_SPACE);
        if (keys.isKeyDown(DIK_TAB)) {
            m_editObject->setPosition(takeAxes(m_editObject->getPosition(), pickPoint(), m_axisMask), true);
        } else if (BaseObjekt* picked = pickObject()) {
            if (shift)
                m_editObject->setPosition(takeAxes(m_editObject->getPosition(), picked->getPosition(), m_axisMask), true);
            if (ctrl)
                m_editObject->setRotationQuaternion(picked->getRotation(), true);
            if (space)
                m_editObject->setScale(takeAxes(m_editObject->getScale(), picked->getScale(), m_axisMask));
        }
    } else {
        return;
    }
    updateCoordsMarker();
}

void ObjektManager::onMouseAxis(MouseState& mouse, const LanthornAchse& axis)
{
    // The drag methods use the edit object unchecked and rely on this test. Without an edit object
    // no length is added either, so the release still picks.
    if (!m_mouseEditing || !m_editObject || !mouse.isButtonDown(MOUSE_LEFT))
        return;
    float dx = 0.0f, dy = 0.0f, dw = 0.0f;
    if (axis == ACHSE_X)
        dx = mouse.deltaX;
    else if (axis == ACHSE_Y)
        dy = mouse.deltaY;
    else if (axis == ACHSE_W)
        dw = mouse.deltaWheel;
    else
        return;
    // One call carries one axis, so this adds up absolute values: 6 along x and then 5 along y
    // make 11, past the click limit of 10.
    m_dragLength += std::sqrt(dx * dx + dy * dy + dw * dw);
    const bool fine = shiftHeld(), coarse = ctrlHeld();
    if (m_editOperation == kOperationMove)
        dragMove(dw, fine, coarse);
    else if (m_editOperation == kOperationVelocity)
        dragVelocity();
    else if (m_editOperation == kOperationScale)
        dragScale();
    else if (m_editOperation == kOperationRotate)
        dragRotate(dx, dy, dw, fine, coarse);
    else
        return;
    updateCoordsMarker();
}

// [SECTION] Picking and drag planes

bool ObjektManager::getPickRay(float cursorX, float cursorY, const Camera* camera, D3DXVECTOR3& origin,
                               D3DXVECTOR3& direction) const
{
    const float width = float(m_device->getWidth());
    const float height = float(m_device->getHeight());
    if (!camera || !(width > 0.0f) || !(height > 0.0f))
        return false;
    const D3DXMATRIX& projection = camera->getProjectionMatrix();
    const D3DXMATRIX& inverseView = camera->getInverseViewMatrix();
    if (projection._11 == 0.0f || projection._22 == 0.0f)
        return false;
    // Maps the cursor to -1..1 and undoes the projection's scale at view depth 1. In an 800 by 600
    // window the cursor (600, 150) gives 0.5 / _11 and 0.5 / _22. The sign of y flips because
    // window rows count downwards.
    const float vx = (2.0f * cursorX / width - 1.0f) / projection._11;
    const float vy = -(2.0f * cursorY / height - 1.0f) / projection._22;
    const float vz = 1.0f;
    D3DXVECTOR3 along(vx * inverseView._11 + vy * inverseView._21 + vz * inverseView._31,
                      vx * inverseView._12 + vy * inverseView._22 + vz * inverseView._32,
                      vx * inverseView._13 + vy * inverseView._23 + vz * inverseView._33);
    D3DXVec3Normalize(&direction, &along);
    origin = D3DXVECTOR3(inverseView._41, inverseView._42, inverseView._43);
    return true;
}

// Finds where the cursor's ray meets a plane placed by the edit object. Kind 0 is level at the
// object's height and ignores `point` and `shift`; kind 1 is upright, turned by the camera and
// displaced by `shift`; kind 2 is parallel to the screen, its distance taken from `point` plus
// `shift`. Callers must not use `hit` after false.
bool ObjektManager::intersectDragPlane(D3DXVECTOR3& hit, int planeKind, const D3DXVECTOR3& point, float shift) const
{
    const Camera* camera = activeCamera();
    if (!camera || !m_editObject)
        return false;
    const MouseState& mouse = InputStates::getInstance()->mouse;
    D3DXVECTOR3 origin, direction;
    if (!getPickRay(mouse.absoluteX, mouse.absoluteY, camera, origin, direction))
        return false;
    const D3DXVECTOR3 toPoint = point - origin;
    const float distance = D3DXVec3Length(&toPoint) + shift;
    const D3DXVECTOR3& o = m_editObject->getPosition();
    const float s = kPlaneHalfSize;
    D3DXVECTOR3 corners[4];
    if (planeKind == 0) {
        corners[0] = D3DXVECTOR3(o.x - s, o.y, o.z - s);
        corners[1] = D3DXVECTOR3(o.x - s, o.y, o.z + s);
        corners[2] = D3DXVECTOR3(o.x + s, o.y, o.z - s);
        corners[3] = D3DXVECTOR3(o.x + s, o.y, o.z + s);
    } else if (planeKind == 1) {
        D3DXMATRIX place, turn;
        D3DXMatrixRotationY(&turn, facingAngle(*camera));
        D3DXMatrixTranslation(&place, o.x, o.y, o.z);
        // The turn comes before the translation; the other way round the square would swing about
        // the world's origin instead of the object.
        place = turn * place;
        const D3DXVECTOR3 local[4] = {{shift, -s, -s}, {shift, s, -s}, {shift, -s, s}, {shift, s, s}};
        for (int i = 0; i < 4; ++i)
            D3DXVec3TransformCoord(&corners[i], &local[i], &place);
    } else if (planeKind == 2) {
        const float width = float(m_device->getWidth()), height = float(m_device->getHeight());
        const float screen[4][2] = {{0.0f, 0.0f}, {0.0f, height}, {width, 0.0f}, {width, height}};
        for (int i = 0; i < 4; ++i) {
            D3DXVECTOR3 cornerOrigin, cornerDirection;
            // The result needs no check: the same camera and window size already gave a ray above.
            // Equal positive lengths along the four corner rays put the corners on one plane that
            // fills the view.
            getPickRay(screen[i][0], screen[i][1], camera, cornerOrigin, cornerDirection);
            corners[i] = origin + cornerDirection * distance;
        }
    } else {
        return false;
    }
    return intersectSquare(corners, origin, direction, hit);
}

// Once a ray can be built, `origin` and `direction` are filled even if nothing is hit. `nearest`
// shrinks with each closer hit, and at equal distances the earlier object stays.
BaseObjekt* ObjektManager::pickAlongRay(const Camera& camera, D3DXVECTOR3& origin, D3DXVECTOR3& direction,
                                        float& nearest) const
{
    nearest = FLT_MAX;
    const MouseState& mouse = InputStates::getInstance()->mouse;
    if (!getPickRay(mouse.absoluteX, mouse.absoluteY, &camera, origin, direction))
        return nullptr;
    if (!m_sceneGraph)
        return nullptr;
    std::vector<BaseObjekt*> visible;
    m_sceneGraph->getVisibleObjects(&camera, visible);
    BaseObjekt* result = nullptr;
    for (BaseObjekt* object : visible) {
        float distance = 0.0f;
        if (object->intersectRay(origin, direction, &nearest, &distance) && distance < nearest) {
            nearest = distance;
            result = object;
        }
    }
    return result;
}

BaseObjekt* ObjektManager::pickObject() const
{
    const Camera* camera = activeCamera();
    if (!camera)
        return nullptr;
    D3DXVECTOR3 origin, direction;
    float nearest = FLT_MAX;
    return pickAlongRay(*camera, origin, direction, nearest);
}

// On a miss the result is the ray's origin, the camera's position; when no ray can be built it is
// the zero vector.
D3DXVECTOR3 ObjektManager::pickPoint() const
{
    D3DXVECTOR3 origin(0.0f, 0.0f, 0.0f), direction(0.0f, 0.0f, 0.0f);
    const Camera* camera = activeCamera();
    if (!camera)
        return origin;
    float nearest = FLT_MAX;
    if (!pickAlongRay(*camera, origin, direction, nearest))
        return origin;
    return origin + direction * nearest;
}

// [SECTION] Grabbing, copying and dragging

void ObjektManager::grab(const D3DXVECTOR3& point)
{
    D3DXVECTOR3 hit;
    // Needs an edit object. A missed plane falls back to the object's position, which makes the
    // offset zero. An object at (10, 0, 0) grabbed at (12, 0, 3) stores offset (2, 0, 3); a later
    // hit at (15, 0, 3) moves it to (13, 0, 0).
    m_grabPoint = intersectDragPlane(hit, m_planeKind, point, 0.0f) ? hit : m_editObject->getPosition();
    m_scaleAtGrab = m_editObject->getScale();
    m_grabOffset = m_grabPoint - m_editObject->getPosition();
}

void ObjektManager::copyEditObject()
{
    BaseObjekt* copy = m_editObject->clone();
    if (!copy)
        return;
    const BaseObjekt* master = m_editObject->getInstanceMaster();
    if (!master)
        master = m_editObject;
    // Building on the master's name keeps suffixes from piling up when an instance is copied: a
    // master TREE and copy id 58 give TREE_INSTANZ_58.
    copy->setName(master->getName() + L"_INSTANZ_" + std::to_wstring(copy->getId()));
    // A refused copy no longer exists after this call, so selecting it and adding it to the scene
    // graph must wait for success.
    if (!add(copy, true))
        return; // the name is taken: the registry released the copy
    setEditObject(copy);
    if (m_sceneGraph)
        m_sceneGraph->addObject(copy, true);
    m_editMode = 1;
}

// Keeps the grab offset between cursor and object. One wheel notch shifts the plane by 1 unit, by
// 0.125 with Shift, by 4 with Ctrl and by 0.5 with both; plane kind 0 ignores the shift.
void ObjektManager::dragMove(float wheel, bool fine, bool coarse)
{
    float shift = wheel / kWheelNotch;
    if (fine)
        shift *= kFineFactor;
    if (coarse)
        shift *= kCoarseFactor;
    D3DXVECTOR3 hit;
    if (!intersectDragPlane(hit, m_planeKind, m_grabPoint, shift))
        return;
    m_editObject->setPosition(takeAxes(m_editObject->getPosition(), hit - m_grabOffset, m_axisMask), true);
}

void ObjektManager::dragVelocity()
{
    D3DXVECTOR3 hit;
    if (!intersectDragPlane(hit, m_planeKind, m_grabPoint, 0.0f))
        return;
    // Starting from zero, not from the present velocity, clears the axes that are switched off.
    // The object stays in place here, so dragging 3 units along x gives (3, 0, 0).
    const D3DXVECTOR3 zero(0.0f, 0.0f, 0.0f);
    m_editObject->setVelocity(takeAxes(zero, hit - m_grabOffset - m_editObject->getPosition(), m_axisMask));
}

void ObjektManager::dragScale()
{
    const D3DXVECTOR3 position = m_editObject->getPosition();
    D3DXVECTOR3 hit;
    if (!intersectDragPlane(hit, 2, position, 0.0f))
        return;
    const D3DXVECTOR3 grabbed = position - m_grabPoint;
    const float grabDistance = D3DXVec3Length(&grabbed);
    if (!(grabDistance >= kLeastGrabDistance))
        return; // no factor to take from a grab on the centre
    const D3DXVECTOR3 reached = position - hit;
    // Grabbed at distance 2 and now at 3, the factor is 1.5. It multiplies the scale stored at the
    // grab, so successive mouse events do not compound.
    const float factor = D3DXVec3Length(&reached) / grabDistance;
    const D3DXVECTOR3 scaled = m_scaleAtGrab * factor;
    m_editObject->setScale(takeAxes(m_scaleAtGrab, scaled, m_axisMask));
}

void ObjektManager::dragRotate(float dx, float dy, float dw, bool fine, bool coarse)
{
    float yaw = dx * kDegreesPerUnit, pitch = dy * kDegreesPerUnit, roll = dw * kDegreesPerUnit;
    const float factor = (fine ? kFineFactor : 1.0f) * (coarse ? kCoarseFactor : 1.0f);
    yaw *= factor;
    pitch *= factor;
    // Dividing by the notch makes one wheel notch turn as far as one unit of mouse movement, 0.125
    // degrees; 8 units make a full degree.
    roll *= factor / kWheelNotch;
    // The mask bits stand for the axis turned about: x for pitch, y for yaw and z for roll.
    if (!(m_axisMask & 1))
        pitch = 0.0f;
    if (!(m_axisMask & 2))
        yaw = 0.0f;
    if (!(m_axisMask & 4))
        roll = 0.0f;
    D3DXQUATERNION turn;
    D3DXQuaternionRotationYawPitchRoll(&turn, yaw * kDegreesToRadians, pitch * kDegreesToRadians,
                                       roll * kDegreesToRadians);
    D3DXQUATERNION rotation = m_editObject->getRotation();
    if (m_planeKind == 2) {
        const Camera* camera = activeCamera();
        if (!camera)
            return; // a turn about the screen needs the screen's camera
        D3DXMATRIX viewRotation;
        camera->getViewRotationMatrix(viewRotation);
        D3DXQUATERNION view, back;
        D3DXQuaternionRotationMatrix(&view, &viewRotation);
        D3DXQuaternionInverse(&back, &view);
        D3DXQuaternionNormalize(&back, &back);
        // D3DX applies the left factor first: the rotation is carried into view space, turned
        // there and carried back. Changing this order would turn the object about other axes.
        D3DXQuaternionMultiply(&rotation, &rotation, &view);
        D3DXQuaternionMultiply(&rotation, &rotation, &turn);
        D3DXQuaternionMultiply(&rotation, &rotation, &back);
    } else if (m_planeKind == 1) {
        const D3DXVECTOR3 euler = m_editObject->getEulerDegrees();
        m_editObject->setRotationEuler(D3DXVECTOR3(euler.x + yaw, euler.y + pitch, euler.z + roll), true);
        // Reading the new rotation back matters, because the shared code below would otherwise set
        // the old quaternion again and undo the turn.
        rotation = m_editObject->getRotation();
    } else {
        // The turn follows the object's own rotation, so it acts about the world's axes.
        D3DXQuaternionMultiply(&rotation, &rotation, &turn);
    }
    D3DXQuaternionNormalize(&rotation, &rotation);
    m_editObject->setRotationQuaternion(rotation, true);
}

// [SECTION] The coordinate marker

void ObjektManager::showCoordsMarker(bool on)
{
    // The cast also gives null for an object of another type under the marker's name, and then
    // nothing is shown or hidden.
    auto* marker = dynamic_cast<CoordsObjekt*>(find(kMarkerName));
    if (!marker || !m_sceneGraph)
        return;
    if (on) {
        m_sceneGraph->addObject(marker, true);
        updateCoordsMarker();
    } else {
        m_sceneGraph->removeObject(marker, true);
    }
}

void ObjektManager::updateCoordsMarker()
{
    auto* marker = dynamic_cast<CoordsObjekt*>(find(kMarkerName));
    if (!marker)
        return;
    if (m_editObject && m_editObject != marker)
        marker->setPosition(m_editObject->getPosition(), false);
    // With nothing selected the handle goes to 0 whatever operation is set, so the marker shows no
    // operation that a drag could not perform.
    marker->setActiveHandle(m_editObject ? m_editOperation : 0);
    const bool localMove = m_editMode == kModeLocalMove && m_editOperation == kOperationMove;
    marker->setAxisDisplay(localMove ? CoordsObjekt::AXES_LOCAL_ONLY : 0);
}

} // namespace Lanthorn
