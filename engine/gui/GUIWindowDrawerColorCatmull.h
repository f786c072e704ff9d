#pragma once
// Lanthorn::GUIWindowDrawerColorCatmull: a drawer that changes its window's colour smoothly
// along a Catmull-Rom curve through random colours.
//
// Four control colours run along: the curve goes from the second to the third while a
// position s runs from 0 to 1, then the colours shift on and a new fourth is drawn. New
// colours come alternately from the pairs "COLOR_MAX" and "COLOR_MIN" (as for
// GUIWindowDrawerColor); "SPEED" is a range (default 1) from which the speed in curve pieces
// per second is drawn once. The first control colour is COLOR.

#include "engine/gui/GUIWindowDrawerColor.h"

namespace Lanthorn {

class GUIWindowDrawerColorCatmull : public GUIWindowDrawer {
public:
    // Reads the node and draws the control colours: COLOR, then upper, lower, upper.
    explicit GUIWindowDrawerColorCatmull(XMLNode& node);
    GUIWindowDrawerColorCatmull(const GUIWindowDrawerColorCatmull& other) = default;
    ~GUIWindowDrawerColorCatmull() override = default;

    // A copy with every value, the curve position included.
    GUIWindowDrawer* clone() const override;
    // Moves along the curve; at its end the control colours shift on.
    void update(const float& seconds) override;
    bool isAnimated() const override { return true; }

private:
    GUIColorPairs m_pairs;
    D3DXCOLOR m_points[4];
    float m_position = 0.0f;
    float m_speed = 1.0f;
};

} // namespace Lanthorn
