#include "engine/gui/GUIWindowMover.h"

#include "engine/core/XMLNode.h"
#include "engine/gui/GUIRect.h"
#include "engine/gui/GUIValues.h"
#include "engine/gui/GUIWindowMoverCatmull.h"

#include <cmath>
#include <string>

namespace Lanthorn {

namespace {

// The largest distance, angle or speed a mover takes from a GUI file; with it the offsets
// and the random values between the ends of a range stay far inside the float range.
constexpr float RANGE_LIMIT = 1.0e6f;

// Reads a range key (readGUIRange); a range with an end beyond RANGE_LIMIT is refused with a
// log line and `range` keeps its value.
void readMoverRange(XMLNode& node, const wchar_t* key, D3DXVECTOR2& range)
{
    D3DXVECTOR2 value = range;
    if (!readGUIRange(node, key, value))
        return;
    if (std::fabs(value.x) > RANGE_LIMIT || std::fabs(value.y) > RANGE_LIMIT) {
        logGUIValueError(node, std::wstring(key) + L" lies beyond 1000000; the value is kept");
        return;
    }
    range = value;
}

} // namespace

void shiftByOffset(RectF& rectangle, const D3DXVECTOR4& offset, const RectF& reference)
{
    const float dx = offset.x + offset.z * (reference.right - reference.left);
    const float dy = offset.y + offset.w * (reference.bottom - reference.top);
    rectangle.left += dx;
    rectangle.right += dx;
    rectangle.top += dy;
    rectangle.bottom += dy;
    GUIRect::boundRect(rectangle);
}

GUIWindowMover::GUIWindowMover(XMLNode& node)
{
    readMoverRange(node, L"DISTANCE", m_distance);
    readMoverRange(node, L"DISTANCE_REL", m_distanceRel);
    readMoverRange(node, L"WINKEL_DELTA", m_turn);
    readMoverRange(node, L"WINKEL_START", m_startAngle);
    readMoverRange(node, L"TIME_FAKTOR", m_speed);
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
    m_angle = std::fmod(m_angle + randomInGUIRange(m_turn), 360.0f);
}

void GUIWindowMover::restartFromLegStart()
{
    m_angle = randomInGUIRange(m_startAngle);
    m_leg.speed = randomInGUIRange(m_speed);
    m_leg.setRange(m_leg.start, offsetAt(m_angle), 0.0f);
}

} // namespace Lanthorn
