// The position and colour tracks of story elements: the rectangle keys as fractions, colours
// from hexadecimal words, and the wandering Catmull tracks on a seeded engine generator.

#include "tests/game/story/StoryTestSupport.h"

#include "engine/core/Random.h"
#include "game/story/StoryColor.h"
#include "game/story/StoryPosition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace Solitaire;
using StoryTestSupport::parse;

namespace {

const StoryReader kReader(L"test.str");

// The attribute text is pasted unescaped into the element, so it must be well formed; parse()
// reports a text that does not read but still returns its node. The unique_ptr takes over the raw
// pointer the factory returns.
std::unique_ptr<StoryPosition> position(const std::wstring& attributes)
{
    return std::unique_ptr<StoryPosition>(createStoryPosition(parse(L"<POSITION " + attributes + L"/>"), kReader));
}

std::unique_ptr<StoryColor> colour(const std::wstring& attributes)
{
    return std::unique_ptr<StoryColor>(createStoryColor(parse(L"<COLOR " + attributes + L"/>"), kReader));
}

// The vector holds left, top, right and bottom in x, y, z and w. The tolerance absorbs float
// rounding, since the edges are worked out from centres, sizes and fractions.
void expectRect(const D3DXVECTOR4& actual, const D3DXVECTOR4& expected, const char* why)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f) << why;
    EXPECT_NEAR(actual.y, expected.y, 1e-5f) << why;
    EXPECT_NEAR(actual.z, expected.z, 1e-5f) << why;
    EXPECT_NEAR(actual.w, expected.w, 1e-5f) << why;
}

void expectColour(const D3DXCOLOR& actual, const D3DXCOLOR& expected, const char* why)
{
    expectRect(D3DXVECTOR4(actual.r, actual.g, actual.b, actual.a),
               D3DXVECTOR4(expected.r, expected.g, expected.b, expected.a), why);
}

// Seeds the engine generator the same way for each test that draws.
void seed()
{
    Lanthorn::setRandomState(Lanthorn::RandomState{});
}

} // namespace

// [SECTION] Rectangles and colours

TEST(StoryPositionKeys, FractionsCentresAndSizes)
{
    struct Case {
        const wchar_t* attributes;
        D3DXVECTOR4 rect;
        const char* why;
    };
    // An edge comes before a centre: R 0.9 less W 0.2 puts the left edge at 0.7 and LC goes
    // unused, while a width with neither starts at 0. Two numbers are numerator and denominator,
    // so "1 4" is 0.25, but "1 0" skips the division and stays 1.
    const Case cases[] = {
        {L"", {0, 0, 0, 0}, "no keys: all edges 0"},
        {L"LC=\"0.5\" W=\"0.2\"", {0.4f, 0, 0.6f, 0}, "a centre and a width"},
        {L"L=\"0.1\" W=\"0.2\"", {0.1f, 0, 0.3f, 0}, "a left edge and a width"},
        {L"R=\"0.9\" LC=\"0.5\" W=\"0.2\"", {0.7f, 0, 0.9f, 0}, "the right edge wins over the centre"},
        {L"W=\"1 4\"", {0, 0, 0.25f, 0}, "a width of one quarter as two pieces"},
        {L"T=\"1 3\" B=\"1\"", {0, 1.0f / 3.0f, 0, 1}, "a third"},
        {L"TC=\"0.5\" H=\"0.5\"", {0, 0.25f, 0, 0.75f}, "a middle and a height"},
        {L"B=\"0.8\" H=\"0.3\"", {0, 0.5f, 0, 0.8f}, "the bottom and a height"},
        {L"L=\"1 0\" W=\"nan\"", {1, 0, 1, 0}, "a fraction over 0 keeps its first number, no number is 0"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<StoryPosition> track = position(c.attributes);
        expectRect(track->getValue(), c.rect, c.why);
        EXPECT_TRUE(track->isStatic()) << c.why;
    }
}

TEST(StoryColorKeys, HexadecimalWordsAndTheTrackType)
{
    // The word reads alpha, red, green, blue from the left; 0x80 is 128, so alpha is 128 / 255,
    // about 0.502.
    expectColour(colour(L"COLOR=\"80FF0000\"")->getValue(), D3DXCOLOR(1, 0, 0, 128.0f / 255.0f),
                 "alpha 80, red FF");
    expectColour(colour(L"")->getValue(), D3DXCOLOR(1, 1, 1, 1), "no COLOR: white");
    EXPECT_TRUE(colour(L"TYPE=\"catmull\"")->isStatic()) << "the type is compared exactly";
    EXPECT_TRUE(position(L"TYPE=\"CATMULL \"")->isStatic()) << "the whole text";
    EXPECT_FALSE(position(L"TYPE=\"CATMULL\"")->isStatic());
}

// [SECTION] Catmull positions

TEST(StoryPositionCatmullTrack, WithoutDistanceItNeverMoves)
{
    seed();
    // With no DISTANCE the drawn offsets have length 0 whatever their angle, so the rectangle
    // stays at left 0.1, top 0.2, right 0.1 + 0.3 and bottom 0.2 + 0.4.
    std::unique_ptr<StoryPosition> track = position(L"TYPE=\"CATMULL\" L=\"0.1\" T=\"0.2\" W=\"0.3\" H=\"0.4\"");
    for (int i = 0; i < 50; ++i) {
        track->update(0.37f);
        expectRect(track->getValue(), D3DXVECTOR4(0.1f, 0.2f, 0.4f, 0.6f), "every offset is 0");
    }
}

TEST(StoryPositionCatmullTrack, SeededTracksRepeatAndEndASegmentWithoutCarryingTheExcess)
{
    // Four edges at 0.5 make a rectangle of no size, so its value less 0.5 is the curve offset
    // itself. TIME_FAKTOR 1 lets s grow by the very time passed to update().
    const std::wstring keys =
        L"TYPE=\"CATMULL\" L=\"0.5\" T=\"0.5\" R=\"0.5\" B=\"0.5\" DISTANCE=\"0.01 0.05\" TIME_FAKTOR=\"1\"";
    seed();
    std::unique_ptr<StoryPosition> made = position(keys);
    auto* track = dynamic_cast<StoryPositionCatmull*>(made.get());
    ASSERT_NE(track, nullptr);

    // At s = 0 the curve stands on p1; the point moves the rectangle without resizing it.
    const D3DXVECTOR4 start = track->getValue();
    expectRect(start, D3DXVECTOR4(0.5f, 0.5f, 0.5f, 0.5f) + track->points[1], "s = 0 is p1");
    EXPECT_NEAR(start.z - start.x, 0.0f, 1e-6f);
    // A point holds one offset twice, as (dx, dy, dx, dy), so x and y alone give the drawn length,
    // which must fall within the DISTANCE pair.
    const float distance = std::hypot(track->points[1].x, track->points[1].y);
    EXPECT_GE(distance, 0.01f - 1e-6f);
    EXPECT_LE(distance, 0.05f + 1e-6f);

    // Copied before the updates, because ending a segment shifts the points down one place and
    // overwrites these two.
    const D3DXVECTOR4 p2 = track->points[2];
    const D3DXVECTOR4 p3 = track->points[3];
    track->update(0.9f);
    EXPECT_NEAR(track->s, 0.9f, 1e-6f);
    track->update(0.4f);
    EXPECT_FLOAT_EQ(track->s, 0.0f) << "0.9 + 0.4 starts the next segment at 0, not 0.3";
    expectRect(track->points[1], p2, "the points moved on by one");
    expectRect(track->points[2], p3, "the points moved on by one");
    expectRect(track->getValue(), D3DXVECTOR4(0.5f, 0.5f, 0.5f, 0.5f) + p2, "the new segment starts at the old p2");

    // The same seed and the same steps give the same track; a clone carries the curve state.
    for (int i = 0; i < 7; ++i)
        track->update(0.3f);
    const D3DXVECTOR4 after = track->getValue();
    // The generator must be reset before the track is made, since making it already draws the
    // points. The loop below repeats all nine steps taken so far.
    seed();
    std::unique_ptr<StoryPosition> again = position(keys);
    for (float step : {0.9f, 0.4f, 0.3f, 0.3f, 0.3f, 0.3f, 0.3f, 0.3f, 0.3f})
        again->update(step);
    expectRect(again->getValue(), after, "the same seed gives the same track");
    std::unique_ptr<StoryPosition> copy(again->clone());
    // s stands near 0.9 here, so 0.2 ends the segment in both tracks. Each then draws its own last
    // point from the shared generator, but at s = 0 the value is p1, the old p2, which both carry.
    again->update(0.2f);
    copy->update(0.2f);
    expectRect(copy->getValue(), again->getValue(), "a clone carries the curve state");
}

TEST(StoryPositionCatmullTrack, OffsetsTurnTheDownVectorByTheAngle)
{
    expectRect(StoryPositionCatmull::offset(0.0f, 2.0f), D3DXVECTOR4(0, 2, 0, 2), "0 degrees points down");
    // Turning (0, 2) by 90 degrees gives (-2, 0), which is to the left when y points down; the
    // pair repeats for the right and bottom edges.
    expectRect(StoryPositionCatmull::offset(90.0f, 2.0f), D3DXVECTOR4(-2, 0, -2, 0), "90 degrees");
}

// [SECTION] Catmull colours

TEST(StoryColorCatmullTrack, WithoutRangesItIsWhiteOrTheModulatedBase)
{
    seed();
    expectColour(colour(L"TYPE=\"CATMULL\" COLOR=\"FF204060\"")->getValue(), D3DXCOLOR(1, 1, 1, 1),
                 "white control colours");
    expectColour(colour(L"TYPE=\"CATMULL\" COLOR=\"FF204060\" MODULATE=\"1\"")->getValue(),
                 storyColourOf(0xFF204060u), "modulated: the base colour");
}

TEST(StoryColorCatmullTrack, DrawsAlternateHighAndLowAndTheSegmentsMoveOn)
{
    seed();
    // The low end is a single black and the high end runs from white to red, so in a high draw
    // green and blue vary but red is 1, and in a low draw red is 0. Red alone therefore tells
    // which pair a point came from.
    std::unique_ptr<StoryColor> made =
        colour(L"TYPE=\"CATMULL\" COLOR_MIN=\"FF000000\" COLOR_MAX=\"FFFFFFFF FFFF0000\" SPEED=\"2\"");
    auto* track = dynamic_cast<StoryColorCatmull*>(made.get());
    ASSERT_NE(track, nullptr);
    EXPECT_FLOAT_EQ(track->speed, 2.0f);
    EXPECT_FLOAT_EQ(track->points[1].r, 1.0f) << "p1 comes from the high pair (red stays 1)";
    EXPECT_FLOAT_EQ(track->points[2].r, 0.0f) << "p2 from the low pair";
    EXPECT_FLOAT_EQ(track->points[3].r, 1.0f) << "p3 from the high pair again";
    const D3DXCOLOR p2 = track->points[2];
    track->update(0.6f);
    EXPECT_FLOAT_EQ(track->s, 0.0f) << "1.2 ends the segment";
    expectColour(track->points[1], p2, "moved on");
    EXPECT_FLOAT_EQ(track->points[3].r, 0.0f) << "the next draw is from the low pair";

    seed();
    std::unique_ptr<StoryColor> ranged = colour(L"TYPE=\"CATMULL\" SPEED=\"1 3\"");
    const float speed = dynamic_cast<StoryColorCatmull*>(ranged.get())->speed;
    EXPECT_GE(speed, 1.0f);
    EXPECT_LE(speed, 3.0f);
}
