/*
 * Computes the rectangle of a story element, either fixed or drifting along a random curve. The
 * factory picks the class from the TYPE attribute, and both classes read the base rectangle the
 * same way. For the moving kind, update advances a curve parameter and renews the control points,
 * while getValue adds the curve's offset to the unchanged base rectangle.
 */
#include "game/story/StoryPosition.h"

#include "engine/core/Random.h"
#include "engine/core/XMLNode.h"
#include "game/story/StoryReader.h"

#include <cmath>

namespace Solitaire {

// [SECTION] StoryPosition

StoryPosition::StoryPosition(const Lanthorn::XMLNode& node, const StoryReader& reader)
{
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
    reader.readFraction(node, L"L", left);
    reader.readFraction(node, L"T", top);
    // LC and TC write into the same variables as L and T and are read later, so they win when both
    // are present. Without W or H the centre value is used as the plain left or top edge.
    const bool leftCentre = reader.readFraction(node, L"LC", left);
    const bool topCentre = reader.readFraction(node, L"TC", top);
    const bool rightGiven = reader.readFraction(node, L"R", right);
    const bool bottomGiven = reader.readFraction(node, L"B", bottom);
    float width = 0.0f;
    // R takes precedence over a centre: R=0.9 and W=0.2 give 0.7 to 0.9 whatever LC says. Without
    // R, LC=0.5 and W=0.2 give 0.4 to 0.6.
    if (reader.readFraction(node, L"W", width)) {
        if (rightGiven) {
            left = right - width;
        } else if (leftCentre) {
            left -= width / 2.0f;
            right = left + width;
        } else {
            right = left + width;
        }
    }
    float height = 0.0f;
    if (reader.readFraction(node, L"H", height)) {
        if (bottomGiven) {
            top = bottom - height;
        } else if (topCentre) {
            top -= height / 2.0f;
            bottom = top + height;
        } else {
            bottom = top + height;
        }
    }
    rect = D3DXVECTOR4(left, top, right, bottom);
}

StoryPosition* StoryPosition::clone() const
{
    return new StoryPosition(*this);
}

D3DXVECTOR4 StoryPosition::getValue() const
{
    return rect;
}

void StoryPosition::update(const float&)
{
}

bool StoryPosition::isStatic() const
{
    return true;
}

// [SECTION] StoryPositionCatmull

StoryPositionCatmull::StoryPositionCatmull(const Lanthorn::XMLNode& node, const StoryReader& reader)
    : StoryPosition(node, reader)
{
    reader.readRange(node, L"TIME_FAKTOR", timeFactorMin, timeFactorMax);
    reader.readRange(node, L"WINKEL_START", startAngleMin, startAngleMax);
    reader.readRange(node, L"WINKEL_DELTA", angleStepMin, angleStepMax);
    reader.readRange(node, L"DISTANCE", distanceMin, distanceMax);

    // The start angle has to be drawn before the points, since nextPoint turns on from the angle
    // left by the point before.
    angle = Lanthorn::randomFloat(startAngleMin, startAngleMax);
    points[0] = offset(angle, Lanthorn::randomFloat(distanceMin, distanceMax));
    for (int i = 1; i < 4; ++i)
        points[i] = nextPoint();
    s = 0.0f;
    timeFactor = Lanthorn::randomFloat(timeFactorMin, timeFactorMax);
}

D3DXVECTOR4 StoryPositionCatmull::offset(float degrees, float distance)
{
    // The factor converts degrees to radians. At 90 degrees and distance 0.1 the offset is about
    // (-0.1, 0); repeating x and y shifts both corners equally, which keeps the rectangle's size.
    const float radians = degrees * 0.017453292f;
    const float x = -distance * std::sin(radians);
    const float y = distance * std::cos(radians);
    return D3DXVECTOR4(x, y, x, y);
}

D3DXVECTOR4 StoryPositionCatmull::nextPoint()
{
    angle += Lanthorn::randomFloat(angleStepMin, angleStepMax);
    return offset(angle, Lanthorn::randomFloat(distanceMin, distanceMax));
}

StoryPosition* StoryPositionCatmull::clone() const
{
    return new StoryPositionCatmull(*this);
}

D3DXVECTOR4 StoryPositionCatmull::getValue() const
{
    D3DXVECTOR4 curve;
    // A Catmull-Rom segment runs from points[1] at s = 0 to points[2] at s = 1; the outer two
    // points shape its tangents.
    D3DXVec4CatmullRom(&curve, &points[0], &points[1], &points[2], &points[3], s);
    return rect + curve;
}

void StoryPositionCatmull::update(const float& seconds)
{
    s += timeFactor * seconds;
    // The negated test also catches a NaN parameter, which s >= 1 would let through. After the
    // shift the old points[2] is points[1], so the new segment begins where the last one ended. A
    // long step still moves on by one segment at most.
    if (!(s < 1.0f)) {
        s = 0.0f;
        points[0] = points[1];
        points[1] = points[2];
        points[2] = points[3];
        points[3] = nextPoint();
    }
}

bool StoryPositionCatmull::isStatic() const
{
    return false;
}

// [SECTION] Factory

StoryPosition* createStoryPosition(const Lanthorn::XMLNode& node, const StoryReader& reader)
{
    const Lanthorn::XMLAttribute* type = node.getAttribute(L"TYPE");
    if (type && type->getValueView() == L"CATMULL")
        return new StoryPositionCatmull(node, reader);
    return new StoryPosition(node, reader);
}

} // namespace Solitaire
