#pragma once
// Solitaire::StoryPosition and Solitaire::StoryPositionCatmull: the position tracks of a story
// element, read from the POSITION children of a PART_PART.
//
// A track is a rectangle (left, top, right, bottom as fractions of the element's parent
// rectangle, kept in a D3DXVECTOR4 as x, y, z, w). A switch of the story makes one of an
// element's tracks current and the element's position blends towards its value. The plain
// track stands still; the Catmull track wanders around its rectangle along a Catmull-Rom curve
// through random offsets, each a turn of the previous angle and a random distance away,
// without changing the rectangle's size.
//
// [SECTION] StoryPosition
// [SECTION] StoryPositionCatmull
// [SECTION] Factory

#include "platform/D3DXMath.h"

namespace Lanthorn {
class XMLNode;
}

namespace Solitaire {

class StoryReader;

// [SECTION] StoryPosition

// A fixed rectangle. Read by the factory: L, T, LC, TC, R, B, W and H, each a fraction.
class StoryPosition {
public:
    StoryPosition() = default;
    // Reads the rectangle keys of a POSITION element.
    StoryPosition(const Lanthorn::XMLNode& node, const StoryReader& reader);
    virtual ~StoryPosition() = default;

    // A new track of the same class with every member copied, owned by the caller.
    virtual StoryPosition* clone() const;
    // The track's rectangle now.
    virtual D3DXVECTOR4 getValue() const;
    // Advances a moving track by a time step in seconds; a plain track stands still.
    virtual void update(const float& seconds);
    // True for a track that never moves.
    virtual bool isStatic() const;

    D3DXVECTOR4 rect{0.0f, 0.0f, 0.0f, 0.0f}; // left, top, right, bottom
};

// [SECTION] StoryPositionCatmull

// A rectangle that wanders. Besides the rectangle keys it reads the ranges TIME_FAKTOR (curve
// segments per second), WINKEL_START, WINKEL_DELTA (degrees) and DISTANCE; the random draws
// of its first curve happen at construction.
class StoryPositionCatmull : public StoryPosition {
public:
    // Reads a POSITION element of TYPE "CATMULL" and draws the first control points.
    StoryPositionCatmull(const Lanthorn::XMLNode& node, const StoryReader& reader);

    StoryPosition* clone() const override;
    D3DXVECTOR4 getValue() const override;
    // Moves along the curve; past the end of a segment the next starts at its beginning (the
    // excess is dropped) with a new random control point.
    void update(const float& seconds) override;
    bool isStatic() const override;

    // The offset (x, y, x, y) of a point at `distance` in the direction `degrees`: the vector
    // (0, distance) turned about the screen normal, so x = -d sin a and y = d cos a.
    static D3DXVECTOR4 offset(float degrees, float distance);

    float angle = 0.0f;
    float distanceMin = 0.0f, distanceMax = 0.0f;
    float angleStepMin = 135.0f, angleStepMax = 225.0f;
    float startAngleMin = 1.0f, startAngleMax = 1.0f;
    float timeFactorMin = 1.0f, timeFactorMax = 1.0f;
    D3DXVECTOR4 points[4]{};
    float s = 0.0f;          // the curve parameter of the present segment, 0 to 1
    float timeFactor = 1.0f; // curve parameters per second

private:
    // A new control point one random turn further on.
    D3DXVECTOR4 nextPoint();
};

// [SECTION] Factory

// A new track (owned by the caller) for a POSITION element: the Catmull class when its TYPE is
// exactly "CATMULL", else the plain one.
StoryPosition* createStoryPosition(const Lanthorn::XMLNode& node, const StoryReader& reader);

} // namespace Solitaire
