#pragma once
// Lanthorn::GUIWindowDrawerRotation: a drawer that swings its window's rotation in straight legs.
//
// Each leg runs from the present rotation to a random target, drawn alternately from the lower
// range "ROTATION_MIN" and the upper range "ROTATION_MAX" (each "a [b]" degrees, default 0),
// the first from the lower one; "ROTATION_SPEED" is the number of legs per second (default 1).
// The base keys (ROTATION, COLOR, ROT_CENTER_REL) are read first.

#include "engine/core/Interpolation.h"
#include "engine/gui/GUIWindowDrawer.h"

namespace Lanthorn {

// The lower and upper rotation ranges of the rotation drawers ("ROTATION_MIN", "ROTATION_MAX")
// and which of them gives the next value.
struct GUIRotationRanges {
    D3DXVECTOR2 lower{0.0f, 0.0f};
    D3DXVECTOR2 upper{0.0f, 0.0f};
    bool upperNext = false;

    // Reads both ranges; a missing key keeps its range.
    void read(XMLNode& node);
    // A random value from the range that is next; the other range is next after it.
    float drawNext();
};

class GUIWindowDrawerRotation : public GUIWindowDrawer {
public:
    // Reads the node and starts the first leg from ROTATION.
    explicit GUIWindowDrawerRotation(XMLNode& node);
    GUIWindowDrawerRotation(const GUIWindowDrawerRotation& other) = default;
    ~GUIWindowDrawerRotation() override = default;

    // A copy with the same values that starts a new leg at once.
    GUIWindowDrawer* clone() const override;
    // Moves along the leg; at its end the next leg starts.
    void update(const float& seconds) override;
    bool isAnimated() const override { return true; }

private:
    void startNextLeg();

    GUIRotationRanges m_ranges;
    Interpolation<float, float> m_leg;
};

} // namespace Lanthorn
