/*
 * Builds the colour tracks of story elements from XML and computes their present colour. The
 * factory picks the class, and the constructor reads the settings. For the pulsing track, update
 * moves the parameter s and shifts the four control colours, while getValue only evaluates the
 * curve at s, so reading a colour never advances it.
 */
#include "game/story/StoryColor.h"

#include "engine/core/Random.h"
#include "engine/core/XMLNode.h"
#include "game/story/StoryReader.h"

#include <vector>

namespace Solitaire {

namespace {

D3DXVECTOR4 asVector(const D3DXCOLOR& colour)
{
    return D3DXVECTOR4(colour.r, colour.g, colour.b, colour.a);
}

// Reads a pair of colours from a list of one or two: the first sets both, a second the second.
void readPair(const Lanthorn::XMLNode& node, const StoryReader& reader, const wchar_t* key, D3DXCOLOR& first,
              D3DXCOLOR& second)
{
    std::vector<unsigned> colours;
    if (!reader.readColours(node, key, colours) || colours.empty())
        return;
    // A single colour fills both ends, so blending within the pair always yields it; without a
    // list the pair keeps its defaults.
    first = second = storyColourOf(colours[0]);
    if (colours.size() > 1)
        second = storyColourOf(colours[1]);
}

} // namespace

D3DXCOLOR storyColourOf(unsigned argb)
{
    // For example 0xFF804000 gives red 128/255, about 0.5, green 64/255, about 0.25, blue 0 and
    // alpha 1.
    return D3DXCOLOR(float((argb >> 16) & 0xFF) / 255.0f, float((argb >> 8) & 0xFF) / 255.0f,
                     float(argb & 0xFF) / 255.0f, float((argb >> 24) & 0xFF) / 255.0f);
}

// [SECTION] StoryColor

StoryColor::StoryColor(const Lanthorn::XMLNode& node, const StoryReader&)
{
    if (const Lanthorn::XMLAttribute* value = node.getAttribute(L"COLOR"))
        colour = storyColourOf(value->getHex());
}

StoryColor* StoryColor::clone() const
{
    return new StoryColor(*this);
}

D3DXCOLOR StoryColor::getValue() const
{
    return colour;
}

void StoryColor::update(const float&)
{
}

bool StoryColor::isStatic() const
{
    return true;
}

// [SECTION] StoryColorCatmull

StoryColorCatmull::StoryColorCatmull(const Lanthorn::XMLNode& node, const StoryReader& reader)
    : StoryColor(node, reader)
{
    readPair(node, reader, L"COLOR_MIN", lowFirst, lowSecond);
    readPair(node, reader, L"COLOR_MAX", highFirst, highSecond);
    std::vector<float> speeds;
    if (reader.readNumbers(node, L"SPEED", speeds) && !speeds.empty())
        speed = speeds.size() == 1 ? speeds[0] : Lanthorn::randomFloat(speeds[0], speeds[1]);
    reader.readBool(node, L"MODULATE", modulate);

    // The curve runs from points[1] to points[2], so this colour is never shown itself and only
    // bends the first segment.
    points[0] = modulate ? D3DXCOLOR(1.0f, 1.0f, 1.0f, 1.0f) : colour;
    // The draws need both pairs read first. They start high, so points 1 and 3 are high and point
    // 2 is low.
    for (int i = 1; i < 4; ++i)
        points[i] = nextRandomColor();
    s = 0.0f;
}

D3DXCOLOR StoryColorCatmull::nextRandomColor()
{
    const D3DXCOLOR& first = nextFromLow ? lowFirst : highFirst;
    const D3DXCOLOR& second = nextFromLow ? lowSecond : highSecond;
    const float t = Lanthorn::randomFloat(0.0f, 1.0f);
    nextFromLow = !nextFromLow;
    return first + (second - first) * t;
}

StoryColor* StoryColorCatmull::clone() const
{
    return new StoryColorCatmull(*this);
}

D3DXCOLOR StoryColorCatmull::getValue() const
{
    D3DXVECTOR4 p[4];
    for (int i = 0; i < 4; ++i)
        p[i] = asVector(points[i]);
    D3DXVECTOR4 curve;
    // At s = 0 this gives points[1], and near 1 it approaches points[2]; the outer points set the
    // slopes.
    D3DXVec4CatmullRom(&curve, &p[0], &p[1], &p[2], &p[3], s);
    D3DXCOLOR value(curve.x, curve.y, curve.z, curve.w);
    if (modulate)
        value = D3DXCOLOR(value.r * colour.r, value.g * colour.g, value.b * colour.b, value.a * colour.a);
    return value;
}

void StoryColorCatmull::update(const float& seconds)
{
    s += speed * seconds;
    // The shift makes the old end colour the new start, so the colour does not jump. The excess is
    // dropped: 0.9 plus a step of 0.3 restarts at 0, not 0.2.
    if (!(s < 1.0f)) {
        points[0] = points[1];
        points[1] = points[2];
        points[2] = points[3];
        points[3] = nextRandomColor();
        s = 0.0f;
    }
}

bool StoryColorCatmull::isStatic() const
{
    return false;
}

// [SECTION] Factory

StoryColor* createStoryColor(const Lanthorn::XMLNode& node, const StoryReader& reader)
{
    const Lanthorn::XMLAttribute* type = node.getAttribute(L"TYPE");
    if (type && type->getValueView() == L"CATMULL")
        return new StoryColorCatmull(node, reader);
    return new StoryColor(node, reader);
}

} // namespace Solitaire
