/*
 * Moves a rectangle along a smooth endless curve: construction draws four control offsets,
 * `update` advances the position and replaces the oldest offset at each end, and `apply` adds the
 * point that `getOffset` computes.
 */
#include "engine/gui/GUIWindowMoverCatmull.h"

#include "engine/gui/GUIValues.h"

namespace Lanthorn {

GUIWindowMoverCatmull::GUIWindowMoverCatmull(XMLNode& node)
    : GUIWindowMover(node)
{
    m_points[0] = offsetAt(m_angle);
    for (int i = 1; i < 4; ++i) {
        turn();
        m_points[i] = offsetAt(m_angle);
    }
    m_curveSpeed = randomInGUIRange(m_speed);
}

GUIWindowMover* GUIWindowMoverCatmull::clone() const
{
    auto* copy = new GUIWindowMoverCatmull(*this);
    copy->restartFromLegStart();
    return copy;
}

void GUIWindowMoverCatmull::apply(RectF& rectangle, const RectF& reference) const
{
    shiftByOffset(rectangle, getOffset(), reference);
}

void GUIWindowMoverCatmull::update(const float& seconds)
{
    m_position += m_curveSpeed * seconds;
    if (m_position < 1.0f)
        return;
    // The overshoot is dropped: a position of 1.3 restarts at 0.
    m_position = 0.0f;
    turn();
    // The old end point becomes the new start point, so the path continues without a jump.
    m_points[0] = m_points[1];
    m_points[1] = m_points[2];
    m_points[2] = m_points[3];
    m_points[3] = offsetAt(m_angle);
}

D3DXVECTOR4 GUIWindowMoverCatmull::getOffset() const
{
    D3DXVECTOR4 value;
    D3DXVec4CatmullRom(&value, &m_points[0], &m_points[1], &m_points[2], &m_points[3], m_position);
    return value;
}

} // namespace Lanthorn
