#pragma once
// A named place that something can follow: a position, scale and rotation relative to an
// owner (a world object), combined with the owner's world matrix into a world matrix.
//
// World objects carry camera attach points and light attach points; cameras and deferred
// lights follow them. The owner pushes its world matrix with `setParentMatrix` whenever it
// moves, which only marks the point stale; a follower calls `updateWorldMatrix` before it
// reads the world matrix, its inverse or the world position. Followers never own a point:
// they watch its destroyed signal. The local transform is fixed when the point is built, and
// reaches the world matrix only after the owner's first push (until then the world matrix is
// the identity).

#include "engine/core/NamedObject.h"
#include "platform/D3DXMath.h"

namespace Lanthorn {

class XMLNode;

class AttachPoint : public NamedObject {
public:
    // A point read from a property node: "NAME", children "POSITION" and "SCALE" (X, Y, Z),
    // "ROTATION" (YAW, PITCH, ROLL in degrees) and "ROTATION_QUAT" (X, Y, Z, W, normalised;
    // wins over "ROTATION"). Missing keys, and values that are no finite number, keep the
    // identity transform's values.
    explicit AttachPoint(XMLNode& node);
    // A point with the identity transform.
    explicit AttachPoint(const std::wstring& name);
    // A copy of every field, matrices and staleness included, with an id of its own.
    AttachPoint(const AttachPoint& other);
    AttachPoint& operator=(const AttachPoint&) = delete;
    ~AttachPoint() override = default;

    // Takes the owner's world matrix; the world matrix is recomputed by the next update.
    void setParentMatrix(const D3DXMATRIX& parent);
    // Brings the world matrix, its inverse and the world position up to date when the parent
    // changed since the last update; otherwise does nothing.
    void updateWorldMatrix();
    // Writes "NAME", then "POSITION", "SCALE" and "ROTATION_QUAT" children into the node.
    void save(XMLNode& node) override;

    const D3DXVECTOR3& getPosition() const { return m_position; }
    const D3DXVECTOR3& getScale() const { return m_scale; }
    const D3DXQUATERNION& getRotation() const { return m_rotation; }
    const D3DXMATRIX& getLocalMatrix() const { return m_localMatrix; }
    const D3DXMATRIX& getParentMatrix() const { return m_parentMatrix; }
    // As of the last `updateWorldMatrix`.
    const D3DXMATRIX& getWorldMatrix() const { return m_worldMatrix; }
    const D3DXMATRIX& getInverseWorldMatrix() const { return m_inverseWorldMatrix; }
    const D3DXVECTOR3& getWorldPosition() const { return m_worldPosition; }
    // False while a pushed parent matrix waits for `updateWorldMatrix`.
    bool isWorldCurrent() const { return m_worldCurrent; }

private:
    void buildLocalMatrix();

    D3DXVECTOR3 m_position{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 m_scale{1.0f, 1.0f, 1.0f};
    D3DXQUATERNION m_rotation{0.0f, 0.0f, 0.0f, 1.0f};
    D3DXMATRIX m_localMatrix;
    D3DXMATRIX m_worldMatrix;
    D3DXMATRIX m_inverseWorldMatrix;
    D3DXVECTOR3 m_worldPosition{0.0f, 0.0f, 0.0f};
    D3DXMATRIX m_parentMatrix;
    bool m_worldCurrent = true;
};

} // namespace Lanthorn
