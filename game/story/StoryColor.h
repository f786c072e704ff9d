#pragma once
// Solitaire::StoryColor and Solitaire::StoryColorCatmull: the colour tracks of a story element,
// read from the COLOR children of a PART_PART.
//
// A track is a colour (red, green, blue, alpha; 1 is full). A switch of the story makes one of
// an element's tracks current and the element's colour blends towards its value. The plain
// track is one colour; the Catmull track pulses along a Catmull-Rom curve through random
// colours drawn in turn from a high pair (COLOR_MAX) and a low pair (COLOR_MIN), and with
// MODULATE the pulse multiplies the track's own colour. Values are not clamped here; drawing
// clamps each component.
//
// [SECTION] StoryColor
// [SECTION] StoryColorCatmull
// [SECTION] Factory

#include "platform/D3DXMath.h"

namespace Lanthorn {
class XMLNode;
}

namespace Solitaire {

class StoryReader;

// The colour of a hexadecimal AARRGGBB word.
D3DXCOLOR storyColourOf(unsigned argb);

// [SECTION] StoryColor

// A fixed colour, read from the COLOR attribute (hexadecimal AARRGGBB); white without it.
class StoryColor {
public:
    StoryColor() = default;
    // Reads the COLOR attribute of a COLOR element.
    StoryColor(const Lanthorn::XMLNode& node, const StoryReader& reader);
    virtual ~StoryColor() = default;

    // A new track of the same class with every member copied, owned by the caller.
    virtual StoryColor* clone() const;
    // The track's colour now.
    virtual D3DXCOLOR getValue() const;
    // Advances a moving track by a time step in seconds; a plain track stands still.
    virtual void update(const float& seconds);
    // True for a track that never changes.
    virtual bool isStatic() const;

    D3DXCOLOR colour{1.0f, 1.0f, 1.0f, 1.0f};
};

// [SECTION] StoryColorCatmull

// A pulsing colour: COLOR_MIN and COLOR_MAX (one or two colours each), SPEED (curve segments
// per second, or a range drawn once) and MODULATE. The control colours are drawn at
// construction.
class StoryColorCatmull : public StoryColor {
public:
    // Reads a COLOR element of TYPE "CATMULL" and draws the first control colours.
    StoryColorCatmull(const Lanthorn::XMLNode& node, const StoryReader& reader);

    StoryColor* clone() const override;
    D3DXCOLOR getValue() const override;
    // Moves along the curve; past the end of a segment the next starts with a new random colour.
    void update(const float& seconds) override;
    bool isStatic() const override;

    // The next control colour: a random blend within the high pair, then the low pair, in turn.
    D3DXCOLOR nextRandomColor();

    D3DXCOLOR lowFirst{1.0f, 1.0f, 1.0f, 1.0f}, lowSecond{1.0f, 1.0f, 1.0f, 1.0f};
    D3DXCOLOR highFirst{1.0f, 1.0f, 1.0f, 1.0f}, highSecond{1.0f, 1.0f, 1.0f, 1.0f};
    bool nextFromLow = false;
    D3DXCOLOR points[4]{};
    float s = 0.0f;     // the curve parameter of the present segment, 0 to 1
    float speed = 1.0f; // curve parameters per second
    bool modulate = false;
};

// [SECTION] Factory

// A new track (owned by the caller) for a COLOR element: the Catmull class when its TYPE is
// exactly "CATMULL", else the plain one.
StoryColor* createStoryColor(const Lanthorn::XMLNode& node, const StoryReader& reader);

} // namespace Solitaire
