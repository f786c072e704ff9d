#pragma once
// Lanthorn::GUIWindowDrawerRotationCatmull: a drawer that turns its window smoothly along a
// Catmull-Rom curve through random rotations.
//
// Four control values run along: the curve goes from the second to the third while a position
// s runs from 0 to 1, then the values shift on and a new fourth is drawn. The new values come
// alternately from "ROTATION_MIN" and "ROTATION_MAX" (ranges "a [b]" in degrees, default 0);
// "ROTATION_SPEED" is a range (default 1) from which the speed in curve pieces per second is
// drawn once. The first control value is ROTATION.

#include "engine/gui/GUIWindowDrawerRotation.h"

namespace Lanthorn {

class GUIWindowDrawerRotationCatmull : public GUIWindowDrawer {
public:
    // Reads the node and draws the control values: ROTATION, then lower, upper, lower.
    explicit GUIWindowDrawerRotationCatmull(XMLNode& node);
    GUIWindowDrawerRotationCatmull(const GUIWindowDrawerRotationCatmull& other) = default;
    ~GUIWindowDrawerRotationCatmull() override = default;

    // A copy with every value, the curve position included.
    GUIWindowDrawer* clone() const override;
    // Moves along the curve; at its end the control values shift on.
    void update(const float& seconds) override;
    bool isAnimated() const override { return true; }

private:
    GUIRotationRanges m_ranges;
    float m_points[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float m_position = 0.0f;
    float m_speed = 1.0f;
};

} // namespace Lanthorn
