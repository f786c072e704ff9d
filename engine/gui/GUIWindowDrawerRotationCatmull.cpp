/*
 * Turns m_rotation along a curve through four control angles, shifting them by one and drawing a
 * new last one as each piece ends.
 */
#include "engine/gui/GUIWindowDrawerRotationCatmull.h"

#include "engine/gui/GUIValues.h"

namespace Lanthorn {

GUIWindowDrawerRotationCatmull::GUIWindowDrawerRotationCatmull(XMLNode& node)
    : GUIWindowDrawer(node)
{
    m_ranges.read(node);
    D3DXVECTOR2 speedRange(1.0f, 1.0f);
    readGUIRange(node, L"ROTATION_SPEED", speedRange);
    m_points[0] = m_rotation;
    for (int i = 1; i < 4; ++i)
        m_points[i] = m_ranges.drawNext();
    m_speed = randomInGUIRange(speedRange);
}

GUIWindowDrawer* GUIWindowDrawerRotationCatmull::clone() const
{
    return new GUIWindowDrawerRotationCatmull(*this);
}

void GUIWindowDrawerRotationCatmull::update(const float& seconds)
{
    m_position += m_speed * seconds;
    if (m_position >= 1.0f) {
        m_points[0] = m_points[1];
        m_points[1] = m_points[2];
        m_points[2] = m_points[3];
        m_points[3] = m_ranges.drawNext();
        // What runs past 1 is dropped: 0.9 plus a step of 0.3 starts the next piece at 0, not 0.2.
        m_position = 0.0f;
    }
    // The curve of one coordinate: x carries the rotation.
    const D3DXVECTOR2 p0(m_points[0], 0.0f), p1(m_points[1], 0.0f), p2(m_points[2], 0.0f), p3(m_points[3], 0.0f);
    D3DXVECTOR2 value;
    // With control angles 0, -10, 10, -10 the rotation is -10 at position 0, 0.625 halfway and
    // nears 10 at the end.
    D3DXVec2CatmullRom(&value, &p0, &p1, &p2, &p3, m_position);
    m_rotation = value.x;
}

} // namespace Lanthorn
