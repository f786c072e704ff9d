/*
 * Moves m_color along a curve through four control colours, which `update` shifts by one whenever
 * a piece is finished.
 */
#include "engine/gui/GUIWindowDrawerColorCatmull.h"

#include "engine/gui/GUIValues.h"

namespace Lanthorn {

GUIWindowDrawerColorCatmull::GUIWindowDrawerColorCatmull(XMLNode& node)
    : GUIWindowDrawer(node)
{
    m_pairs.read(node);
    D3DXVECTOR2 speedRange(1.0f, 1.0f);
    readGUIRange(node, L"SPEED", speedRange);
    // COLOR only bends the first piece: the curve starts at m_points[1], which is what the first
    // updates show.
    m_points[0] = m_color;
    for (int i = 1; i < 4; ++i)
        m_points[i] = m_pairs.drawNext();
    m_speed = randomInGUIRange(speedRange);
}

GUIWindowDrawer* GUIWindowDrawerColorCatmull::clone() const
{
    return new GUIWindowDrawerColorCatmull(*this);
}

void GUIWindowDrawerColorCatmull::update(const float& seconds)
{
    m_position += m_speed * seconds;
    if (m_position >= 1.0f) {
        m_points[0] = m_points[1];
        m_points[1] = m_points[2];
        m_points[2] = m_points[3];
        m_points[3] = m_pairs.drawNext();
        // Position 0 of the new piece is the old third colour, where the last piece ended, so the
        // curve stays continuous.
        m_position = 0.0f;
    }
    const D3DXVECTOR4 p0(m_points[0]), p1(m_points[1]), p2(m_points[2]), p3(m_points[3]);
    D3DXVECTOR4 value;
    D3DXVec4CatmullRom(&value, &p0, &p1, &p2, &p3, m_position);
    m_color = D3DXCOLOR(value.x, value.y, value.z, value.w);
}

} // namespace Lanthorn
