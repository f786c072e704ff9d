#pragma once
// Solitaire::StoryPartPartAnimation: an extra texture animation drawn inside a story element's
// rectangle, read from an ANIMATION child of a PART_PART.
//
// Its rectangle (POSITION child: L, T, R, B, W, H as fractions of the element's drawn
// rectangle) places it; an optional ANIMATION_SPEED child gives it a speed track, a list of
// frame rates over time drawn once while loading from VALUE_DELTATIME children, played once
// or in a loop.

#include "engine/core/Interpolation.h"
#include "engine/core/RectF.h"
#include "platform/D3DXMath.h"

namespace Lanthorn {
class Texture2DAnimation;
class XMLNode;
} // namespace Lanthorn

namespace Solitaire {

class StoryReader;

class StoryPartPartAnimation {
public:
    // Reads an ANIMATION child of a PART_PART; the animation is a copy of the library's
    // prototype of that name, or none.
    StoryPartPartAnimation(const Lanthorn::XMLNode& node, const StoryReader& reader);
    // A copy with a clone of the other's animation.
    StoryPartPartAnimation(const StoryPartPartAnimation& other);
    StoryPartPartAnimation& operator=(const StoryPartPartAnimation&) = delete;
    // Releases the animation.
    ~StoryPartPartAnimation();

    // Advances the speed track and the animation by a time step in seconds.
    void update(const float& seconds);
    // A rectangle with each edge cut toward zero to a whole pixel (any value converts safely).
RECT wholeStoryPixels(const Lanthorn::RectF& rect);

// Draws the animation's current frame in its rectangle within the element's drawn rectangle.
    void draw(const Lanthorn::RectF& drawnRect, const D3DXCOLOR& colour) const;

    D3DXVECTOR4 rect{0.0f, 0.0f, 0.0f, 0.0f}; // left, top, right, bottom
    Lanthorn::Texture2DAnimation* animation = nullptr;
    unsigned modeX = 1;
    unsigned modeY = 1;
    bool useSpeedTrack = false;
    bool loopSpeedTrack = false;
    Lanthorn::MultiInterpolation<float, float> speedTrack; // frames per second over time
};

// Reads the rectangle of a TEXT_RECT-like element: L, T, R, B, W and H as fractions from a
// start of 0, W against R and H against B when those were given.
D3DXVECTOR4 readStoryRect(const Lanthorn::XMLNode& node, const StoryReader& reader);

// The rectangle (left, top, right, bottom fractions) placed within an outer rectangle.
Lanthorn::RectF placeStoryRect(const Lanthorn::RectF& outer, const D3DXVECTOR4& fractions);

// A rectangle with each edge cut toward zero to a whole pixel (any value converts safely).
RECT wholeStoryPixels(const Lanthorn::RectF& rect);

// Draws the animation's current frame into `destination` through the GUI's sprite: the part of
// the frame's texture rectangle that `crop` selects (fractions; (0, 0, 1, 1) is all of it, cut
// to whole pixels), fitted by the draw modes and tinted by the ARGB colour.
void drawStoryFrame(const Lanthorn::Texture2DAnimation* animation, const D3DXVECTOR4& crop,
                    const Lanthorn::RectF& destination, unsigned modeX, unsigned modeY, D3DCOLOR colour);

// A copy of the animation library's prototype of that name (owned by the caller), or null.
Lanthorn::Texture2DAnimation* copyStoryAnimation(const std::wstring& name);

} // namespace Solitaire
