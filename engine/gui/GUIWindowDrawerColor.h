#pragma once
// Lanthorn::GUIWindowDrawerColor: a drawer that fades its window's colour in straight legs.
//
// Each leg runs from the present colour to a random colour of a pair, alternately the upper
// pair "COLOR_MAX" and the lower pair "COLOR_MIN" (each "AARRGGBB [AARRGGBB]", default white),
// the first from the upper one; the random colour lies on the line between the pair's two
// colours. "SPEED" is the number of legs per second (default 1). The base keys are read first.

#include "engine/core/Interpolation.h"
#include "engine/gui/GUIWindowDrawer.h"

namespace Lanthorn {

// The lower and upper colour pairs of the colour drawers ("COLOR_MIN", "COLOR_MAX") and which
// of them gives the next colour.
struct GUIColorPairs {
    D3DXCOLOR lowerFirst{1.0f, 1.0f, 1.0f, 1.0f};
    D3DXCOLOR lowerSecond{1.0f, 1.0f, 1.0f, 1.0f};
    D3DXCOLOR upperFirst{1.0f, 1.0f, 1.0f, 1.0f};
    D3DXCOLOR upperSecond{1.0f, 1.0f, 1.0f, 1.0f};
    bool lowerNext = false;

    // Reads both pairs; a missing key keeps its pair.
    void read(XMLNode& node);
    // A random colour of the pair that is next (first + (second - first) * e with one random
    // e in [0, 1] for all four channels); the other pair is next after it.
    D3DXCOLOR drawNext();
};

class GUIWindowDrawerColor : public GUIWindowDrawer {
public:
    // Reads the node and starts the first leg from COLOR.
    explicit GUIWindowDrawerColor(XMLNode& node);
    GUIWindowDrawerColor(const GUIWindowDrawerColor& other) = default;
    ~GUIWindowDrawerColor() override = default;

    // A copy with the same values that starts a new leg at once.
    GUIWindowDrawer* clone() const override;
    // Moves along the leg; at its end the next leg starts.
    void update(const float& seconds) override;
    bool isAnimated() const override { return true; }

private:
    void startNextLeg();

    GUIColorPairs m_pairs;
    Interpolation<D3DXCOLOR, float> m_leg;
};

} // namespace Lanthorn
