/*
 * A marker assembled from up to ten part objects, read from the COORDS_DATA children of its
 * element. It owns them: copying clones them and the destructor releases them. Position,
 * technique, alpha and camera data are passed on to the parts, and render draws those that the
 * axis display and the active handle call for. selectTechnique has to come before render, which
 * draws for three technique types only. A slot may be empty, so the loops test for null.
 */
#include "engine/world/CoordsObjekt.h"

#include "engine/core/XMLNode.h"
#include "engine/devices/D3DDevice.h"
#include "engine/devices/D3DInterface.h"
#include "engine/render3d/RenderPass.h"
#include "engine/world/ObjektFactory.h"
#include "engine/world/ObjektManager.h"

namespace Lanthorn {

namespace {

// Indexed by Part, so the order must follow the enum, with the six axes first for kAxisPartCount.
// The strings are also the element names for loading and saving; after a change, parts in files
// saved earlier would no longer be found.
const wchar_t* const kPartNames[CoordsObjekt::PART_COUNT] = {
    L"WORLD_X", L"WORLD_Y", L"WORLD_Z", L"LOKAL_X", L"LOKAL_Y",
    L"LOKAL_Z", L"MOVE",    L"SCALE",   L"ROTATE",  L"VELOCITY",
};

// The parts that bound the marker: the six axes.
constexpr int kAxisPartCount = 6;

} // namespace

// [SECTION] CoordsObjekt: construction

CoordsObjekt::CoordsObjekt(const XMLNode& element, ObjektManager* owner) : BaseObjekt(element, owner)
{
    const XMLNode* data = element.getChild(L"COORDS_DATA");
    if (!data)
        return;
    for (int part = 0; part < PART_COUNT; ++part) {
        const XMLNode* child = data->getChild(kPartNames[part]);
        if (!child)
            continue;
        // A marker inside a marker would nest as deep as the file does.
        const XMLAttribute* type = child->getAttribute(L"TYPE");
        if (type && type->getValue() == L"COORDS") {
            logObjektData(*child, L"is a marker, which cannot be a marker's part; left out");
            continue;
        }
        m_parts[part] = createObjekt(*child, owner);
    }
}

CoordsObjekt::CoordsObjekt(const CoordsObjekt& other) : BaseObjekt(other)
{
    for (int part = 0; part < PART_COUNT; ++part)
        if (other.m_parts[part])
            m_parts[part] = other.m_parts[part]->clone();
}

CoordsObjekt::~CoordsObjekt()
{
    for (BaseObjekt*& part : m_parts) {
        if (part)
            part->release();
        part = nullptr;
    }
}

BaseObjekt* CoordsObjekt::clone() const
{
    return new CoordsObjekt(*this);
}

// [SECTION] CoordsObjekt: parts and selectors

const wchar_t* CoordsObjekt::partName(Part part)
{
    return part >= 0 && part < PART_COUNT ? kPartNames[part] : L"";
}

void CoordsObjekt::getDrawnParts(std::vector<BaseObjekt*>& list) const
{
    auto add = [&list](BaseObjekt* part) {
        if (part)
            list.push_back(part);
    };
    // Parts are appended without clearing the list, and the marker keeps ownership. The order
    // shows on screen: render turns the depth test off, so later parts cover earlier ones and the
    // active handle ends on top.
    add(m_parts[PART_LOCAL_X]);
    add(m_parts[PART_LOCAL_Y]);
    add(m_parts[PART_LOCAL_Z]);
    if (m_axisDisplay != AXES_LOCAL_ONLY) {
        add(m_parts[PART_WORLD_X]);
        add(m_parts[PART_WORLD_Y]);
        add(m_parts[PART_WORLD_Z]);
    }
    if (m_activeHandle == HANDLE_MOVE)
        add(m_parts[PART_MOVE]);
    else if (m_activeHandle == HANDLE_ROTATE)
        add(m_parts[PART_ROTATE]);
    else if (m_activeHandle == HANDLE_VELOCITY)
        add(m_parts[PART_VELOCITY]);
    else if (m_activeHandle == HANDLE_SCALE)
        add(m_parts[PART_SCALE]);
}

// [SECTION] CoordsObjekt: placement and bounds

bool CoordsObjekt::setPosition(const D3DXVECTOR3& position, bool moveChildren)
{
    // The parts move first, so listeners to the marker's own signals find them in place. The
    // result speaks for the marker alone.
    for (BaseObjekt* part : m_parts)
        if (part)
            part->setPosition(position, true);
    return BaseObjekt::setPosition(position, moveChildren);
}

void CoordsObjekt::update(Camera* camera)
{
    BaseObjekt::update(camera);
    if (ObjektManager* owner = getOwner())
        owner->updateCoordsMarker();
}

void CoordsObjekt::calcCameraParams(Camera* camera, const D3DXVECTOR3* positionOverride)
{
    for (BaseObjekt* part : m_parts)
        if (part)
            part->calcCameraParams(camera, positionOverride);
}

void CoordsObjekt::calcBoundingBox()
{
    // Starts as a point at the marker's position, which is the whole box when there are no axes.
    // Handles are left out, so the active handle does not alter the box.
    AABB box(getPosition(), getPosition());
    for (int part = 0; part < kAxisPartCount; ++part)
        if (m_parts[part])
            box.merge(m_parts[part]->getBoundingBox());
    setBoundingBox(box);
}

void CoordsObjekt::calcBoundingSphere()
{
    BoundingSphere sphere(getPosition(), 0.0f);
    for (int part = 0; part < kAxisPartCount; ++part) {
        BaseObjekt* axis = m_parts[part];
        if (!axis)
            continue;
        if (axis->isBoundingSphereDirty())
            axis->calcBoundingSphere();
        sphere.merge(axis->getBoundingSphere());
    }
    setBoundingSphere(sphere);
}

// [SECTION] CoordsObjekt: drawing

void CoordsObjekt::selectTechnique(int techniqueType, int quality)
{
    BaseObjekt::selectTechnique(techniqueType, quality);
    for (BaseObjekt* part : m_parts)
        if (part)
            part->selectTechnique(techniqueType, quality);
    // render reads the technique type, but the base call leaves it alone when there is no bundle
    // or the effect is already current. T_SPECIAL and T_DEFERRED_3RT share a permutation name, so
    // a switch between them could keep the old type; this records the new one.
    adoptBundleEffect(techniqueType);
}

void CoordsObjekt::setAlpha(float alpha)
{
    for (BaseObjekt* part : m_parts)
        if (part)
            part->setAlpha(alpha);
}

void CoordsObjekt::render(Camera* camera)
{
    const int technique = getTechniqueType();
    if (technique != T_SHADOW && technique != T_NORMAL && technique != T_DEFERRED_3RT)
        return;
    D3DInterface* d3d = D3DInterface::getInstance();
    D3DDevice* device = d3d ? d3d->getDevice() : nullptr;
    // Without the depth test the marker shows through whatever stands before it. The state stays
    // on the device, so it is switched on again below for later draws.
    if (device)
        device->SetRenderState(D3DRS_ZENABLE, FALSE);
    std::vector<BaseObjekt*> parts;
    getDrawnParts(parts);
    for (BaseObjekt* part : parts)
        part->render(camera);
    if (device)
        device->SetRenderState(D3DRS_ZENABLE, TRUE);
}

// [SECTION] CoordsObjekt: saving

void CoordsObjekt::save(XMLNode& element)
{
    BaseObjekt::save(element);
    if (XMLAttribute* type = element.getAttribute(L"TYPE"))
        type->setValue(L"COORDS");
    else
        element.addAttribute(new XMLAttribute(L"TYPE", L"COORDS"));
    auto* data = new XMLNode(L"COORDS_DATA");
    element.addChild(data);
    for (int part = 0; part < PART_COUNT; ++part) {
        // A missing part gets no element, and the constructor leaves its slot empty on loading.
        if (!m_parts[part])
            continue;
        auto* child = new XMLNode(kPartNames[part]);
        data->addChild(child);
        m_parts[part]->save(*child);
    }
}

} // namespace Lanthorn
