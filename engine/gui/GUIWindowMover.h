#pragma once
// Lanthorn::GUIWindowMover: shifts a window's rectangle along a random path, so that
// decorations float and wobble.
//
// The mover keeps an offset of four numbers: x and y in pixels, and x and y as fractions of a
// reference rectangle's width and height. The offset moves in straight legs; each leg ends at
// a random point at a drawn distance from the path's start in the direction of an angle, and
// the angle turns by a drawn amount from leg to leg. Angle 0 points down the screen (+y).
//
// Keys of a GUI_MOVER node, each a range "a [b]" from which values are drawn:
//   DISTANCE      pixels, default 0
//   DISTANCE_REL  fraction of the reference size, default 0
//   WINKEL_DELTA  turn between legs in degrees, default 135 225
//   WINKEL_START  first angle in degrees, default 1
//   TIME_FAKTOR   legs per second, default 1
//   TYPE          "CATMULL" gives GUIWindowMoverCatmull, anything else this mover

#include "engine/core/Interpolation.h"
#include "engine/core/RectF.h"

#include <string>

namespace Lanthorn {

class XMLNode;

class GUIWindowMover {
public:
    // Reads the node and starts the first leg from offset 0.
    explicit GUIWindowMover(XMLNode& node);
    GUIWindowMover(const GUIWindowMover& other) = default;
    virtual ~GUIWindowMover() = default;

    // A new mover of the kind the node's TYPE names, read from the node; the caller owns it.
    static GUIWindowMover* create(XMLNode& node);

    // A copy with the same ranges whose new path starts where this mover's present leg
    // started, with a new start angle, speed and first target; the caller owns it.
    virtual GUIWindowMover* clone() const;
    // Shifts all four edges of `rectangle` by the present offset; the relative part is taken
    // of `reference`'s width and height.
    virtual void apply(RectF& rectangle, const RectF& reference) const;
    // Moves along the leg by the seconds of one window update; at its end the next leg starts.
    virtual void update(const float& seconds);

    // The present offset: x, y in pixels, then x, y relative to the reference size.
    virtual D3DXVECTOR4 getOffset() const { return m_leg.current; }
    // The present leg, for inspection.
    const Interpolation<D3DXVECTOR4, float>& getLeg() const { return m_leg; }
    // The present angle in degrees.
    float getAngle() const { return m_angle; }

protected:
    // The offset at `angle` degrees with newly drawn distances.
    D3DXVECTOR4 offsetAt(float angle) const;
    // The angle turned by a drawn amount.
    void turn();
    // Starts a new path at the present leg's start: new angle, speed and first target.
    void restartFromLegStart();

    Interpolation<D3DXVECTOR4, float> m_leg;
    float m_angle = 0.0f;
    D3DXVECTOR2 m_distance{0.0f, 0.0f};
    D3DXVECTOR2 m_distanceRel{0.0f, 0.0f};
    D3DXVECTOR2 m_turn{135.0f, 225.0f};
    D3DXVECTOR2 m_startAngle{1.0f, 1.0f};
    D3DXVECTOR2 m_speed{1.0f, 1.0f};
};

// Shifts all four edges of the rectangle by (x + rx * reference width, y + ry * reference
// height) for the offset (x, y, rx, ry); the result stays finite (GUIRect::boundRect).
void shiftByOffset(RectF& rectangle, const D3DXVECTOR4& offset, const RectF& reference);

} // namespace Lanthorn
