/*
 * Builds a local transform from XML or as the identity, and turns it into a world matrix on
 * demand. The constructors compose position, scale and rotation once through buildLocalMatrix.
 * After that setParentMatrix only stores the owner's matrix and clears m_worldCurrent, and
 * updateWorldMatrix does the multiplication and inversion, so several pushes between two reads
 * cost one computation. save writes the local parts back, not the world state.
 */
#include "engine/render3d/AttachPoint.h"

#include "engine/core/Logger.h"
#include "engine/core/Numbers.h"
#include "engine/core/XMLNode.h"

#include <cmath>

namespace Lanthorn {

namespace {

// Reads the child's X, Y and Z attributes into the vector where they are finite numbers.
void readVector(const XMLNode& child, D3DXVECTOR3& vector)
{
    readFloat(child, L"X", vector.x);
    readFloat(child, L"Y", vector.y);
    readFloat(child, L"Z", vector.z);
}

std::wstring whereIs(const XMLNode& node)
{
    // Nodes without a positive line number give an empty prefix, so the message simply starts
    // without a place.
    return node.getLine() > 0 ? L"line " + std::to_wstring(node.getLine()) + L": " : L"";
}

} // namespace

AttachPoint::AttachPoint(XMLNode& node) : NamedObject(node)
{
    // A default-constructed D3DXMATRIX holds no defined values, so these three are set before
    // anyone can read them.
    D3DXMatrixIdentity(&m_worldMatrix);
    D3DXMatrixIdentity(&m_inverseWorldMatrix);
    D3DXMatrixIdentity(&m_parentMatrix);

    if (XMLNode* child = node.getChild(L"POSITION"))
        readVector(*child, m_position);
    if (XMLNode* child = node.getChild(L"SCALE"))
        readVector(*child, m_scale);
    if (XMLNode* child = node.getChild(L"ROTATION")) {
        float yaw = 0.0f;
        float pitch = 0.0f;
        float roll = 0.0f;
        readFloat(*child, L"YAW", yaw);
        readFloat(*child, L"PITCH", pitch);
        readFloat(*child, L"ROLL", roll);
        // D3DX takes radians: a YAW of 90 becomes about 1.5708.
        const float toRadians = float(D3DX_PI / 180.0f);
        D3DXQuaternionRotationYawPitchRoll(&m_rotation, yaw * toRadians, pitch * toRadians, roll * toRadians);
    }
    if (XMLNode* child = node.getChild(L"ROTATION_QUAT")) {
        // Starting from the identity lets missing keys default. With X="1" alone the value is (1,
        // 0, 0, 1), normalised to about (0.707, 0, 0, 0.707), a quarter turn about x.
        D3DXQUATERNION q(0.0f, 0.0f, 0.0f, 1.0f);
        readFloat(*child, L"X", q.x);
        readFloat(*child, L"Y", q.y);
        readFloat(*child, L"Z", q.z);
        readFloat(*child, L"W", q.w);
        D3DXQUATERNION normalised;
        D3DXQuaternionNormalize(&normalised, &q);
        // The length of the value as read is tested too, since a zero quaternion has no direction
        // whatever the normalisation returns. On failure the result of ROTATION, or the identity,
        // stays.
        const bool usable = std::isfinite(normalised.x) && std::isfinite(normalised.y) && std::isfinite(normalised.z)
                            && std::isfinite(normalised.w) && D3DXQuaternionLength(&q) > 0.0f;
        if (usable)
            m_rotation = normalised;
        else
            logMessage(LOG_KIND_WARNING, LOG_IMPORTANCE_PROBLEM,
                       whereIs(*child) + L"ROTATION_QUAT of attach point \"" + getName()
                           + L"\" has no direction (length 0); keeping the rotation before it");
    }
    buildLocalMatrix();
}

AttachPoint::AttachPoint(const std::wstring& name) : NamedObject(name)
{
    D3DXMatrixIdentity(&m_worldMatrix);
    D3DXMatrixIdentity(&m_inverseWorldMatrix);
    D3DXMatrixIdentity(&m_parentMatrix);
    buildLocalMatrix();
}

// Copies the matrices instead of calling buildLocalMatrix, which would set m_worldCurrent and so
// lose a parent matrix that is still waiting.
AttachPoint::AttachPoint(const AttachPoint& other)
    : NamedObject(other)
    , m_position(other.m_position)
    , m_scale(other.m_scale)
    , m_rotation(other.m_rotation)
    , m_localMatrix(other.m_localMatrix)
    , m_worldMatrix(other.m_worldMatrix)
    , m_inverseWorldMatrix(other.m_inverseWorldMatrix)
    , m_worldPosition(other.m_worldPosition)
    , m_parentMatrix(other.m_parentMatrix)
    , m_worldCurrent(other.m_worldCurrent)
{
}

void AttachPoint::buildLocalMatrix()
{
    // The null arguments mean no scaling centre, scaling rotation or rotation centre: the point is
    // scaled, then rotated about the origin, then moved.
    D3DXMatrixTransformation(&m_localMatrix, nullptr, nullptr, &m_scale, nullptr, &m_rotation, &m_position);
    m_worldCurrent = true;
}

void AttachPoint::setParentMatrix(const D3DXMATRIX& parent)
{
    m_parentMatrix = parent;
    m_worldCurrent = false;
}

void AttachPoint::updateWorldMatrix()
{
    if (m_worldCurrent)
        return;
    m_worldCurrent = true;
    // D3DX multiplies row vectors, so the local transform stands on the left and acts first. With
    // a local position of (1, 0, 0) and a parent that only moves by (10, 0, 0), the fourth row and
    // the world position become (11, 0, 0).
    D3DXMatrixMultiply(&m_worldMatrix, &m_localMatrix, &m_parentMatrix);
    m_worldPosition = D3DXVECTOR3(m_worldMatrix._41, m_worldMatrix._42, m_worldMatrix._43);
    // A singular world matrix (a scale of 0) has no inverse: the inverse stays as it was.
    D3DXMATRIX inverse;
    if (D3DXMatrixInverse(&inverse, nullptr, &m_worldMatrix))
        m_inverseWorldMatrix = inverse;
}

void AttachPoint::save(XMLNode& node)
{
    // Every digit the float needs, so the point reads back exactly.
    auto floatAttribute = [](const wchar_t* key, float value) {
        return new XMLAttribute(key, formatFloatRoundTrip(value));
    };
    NamedObject::save(node);
    auto* position = new XMLNode(L"POSITION");
    position->addAttribute(floatAttribute(L"X", m_position.x));
    position->addAttribute(floatAttribute(L"Y", m_position.y));
    position->addAttribute(floatAttribute(L"Z", m_position.z));
    node.addChild(position);
    auto* scale = new XMLNode(L"SCALE");
    scale->addAttribute(floatAttribute(L"X", m_scale.x));
    scale->addAttribute(floatAttribute(L"Y", m_scale.y));
    scale->addAttribute(floatAttribute(L"Z", m_scale.z));
    node.addChild(scale);
    // The rotation is written as a quaternion even if it was read from angles, which avoids
    // converting back to yaw, pitch and roll.
    auto* rotation = new XMLNode(L"ROTATION_QUAT");
    rotation->addAttribute(floatAttribute(L"X", m_rotation.x));
    rotation->addAttribute(floatAttribute(L"Y", m_rotation.y));
    rotation->addAttribute(floatAttribute(L"Z", m_rotation.z));
    rotation->addAttribute(floatAttribute(L"W", m_rotation.w));
    node.addChild(rotation);
}

} // namespace Lanthorn
