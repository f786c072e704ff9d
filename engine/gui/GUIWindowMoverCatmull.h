#pragma once
// Lanthorn::GUIWindowMoverCatmull: a mover whose window glides along a Catmull-Rom curve.
//
// Four control offsets run along, each at a drawn distance from the path's start in the
// direction of an angle that turns by a drawn amount from one to the next (the keys of
// GUIWindowMover). The curve goes from the second to the third while a position s runs from
// 0 to 1 at a speed drawn once from TIME_FAKTOR; then the offsets shift on and a new fourth
// is drawn.

#include "engine/gui/GUIWindowMover.h"

namespace Lanthorn {

class GUIWindowMoverCatmull : public GUIWindowMover {
public:
    // Reads the node and draws the four control offsets.
    explicit GUIWindowMoverCatmull(XMLNode& node);
    GUIWindowMoverCatmull(const GUIWindowMoverCatmull& other) = default;
    ~GUIWindowMoverCatmull() override = default;

    // A copy that draws a new angle as GUIWindowMover::clone does and keeps the control
    // offsets, the curve position and the speed.
    GUIWindowMover* clone() const override;
    // Shifts the rectangle by the curve's present offset.
    void apply(RectF& rectangle, const RectF& reference) const override;
    // Moves along the curve; at its end the control offsets shift on.
    void update(const float& seconds) override;

    // The curve's present offset.
    D3DXVECTOR4 getOffset() const override;

private:
    D3DXVECTOR4 m_points[4];
    float m_position = 0.0f;
    float m_curveSpeed = 1.0f;
};

} // namespace Lanthorn
