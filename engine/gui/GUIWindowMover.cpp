#include "engine/gui/GUIWindowMover.h"

#include "engine/core/XMLNode.h"
#include "engine/gui/GUIValues.h"
#include "engine/gui/GUIWindowMoverCatmull.h"

#include <cmath>

namespace Lanthorn {

void shiftByOffset(RectF& rectangle, const D3DXVECTOR4& offset, const RectF& reference)
{
    const float dx = offset.x + offset.z * (reference.right - reference.left);
    const float dy = offset.y + offset.w * (reference.bottom - reference.top);
    rectangle.left += dx;
    rectangle.right += dx;
    rectangle.top += dy;
    rectangle.bottom += dy;
}

GUIWindowMover::GUIWindowMover(XMLNode& node)
{
    readGUIRange(node, L"DISTANCE", m_distance);
    readGUIRange(node, L"DISTANCE_REL", m_distanceRel);
    readGUIRange(node, L"WINKEL_DELTA", m_turn);
    readGUIRange(node, L"WINKEL_START", m_startAngle);
    readGUIRange(node, L"TIME_FAKTOR", m_speed);
    m_leg.running = true;
    restartFromLegStart();
}

GUIWindowMover* GUIWindowMover::create(XMLNode& node)
{
    const XMLAttribute* type = node.getAttribute(L"TYPE");
    if (type && type->getValue() == L"CATMULL")
        return new GUIWindowMoverCatmull(node);
    return new GUIWindowMover(node);
}

GUIWindowMover* GUIWindowMover::clone() const
{
    auto* copy = new GUIWindowMover(*this);
    copy->restartFromLegStart();
    return copy;
}

void GUIWindowMover::apply(RectF& rectangle, const RectF& reference) const
{
    shiftByOffset(rectangle, m_leg.current, reference);
}

void GUIWindowMover::update(const float& seconds)
{
    m_leg.update(seconds);
    if (m_leg.position < 1.0f)
        return;
    turn();
    m_leg.setRange(m_leg.current, offsetAt(m_angle), 0.0f);
}

D3DXVECTOR4 GUIWindowMover::offsetAt(float angle) const
{
    const float d = randomInGUIRange(m_distance);
    const float r = randomInGUIRange(m_distanceRel);
    const double radians = double(angle) * 3.14159265358979323846 / 180.0;
    const float s = float(std::sin(radians));
    const float c = float(std::cos(radians));
    return D3DXVECTOR4(-d * s, d * c, -r * s, r * c);
}

void GUIWindowMover::turn()
{
    m_angle += randomInGUIRange(m_turn);
}

void GUIWindowMover::restartFromLegStart()
{
    m_angle = randomInGUIRange(m_startAngle);
    m_leg.speed = randomInGUIRange(m_speed);
    m_leg.setRange(m_leg.start, offsetAt(m_angle), 0.0f);
}

} // namespace Lanthorn
