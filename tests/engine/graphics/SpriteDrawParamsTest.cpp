// Tests of sprite placement and the fitting modes: mode words, the pieces a fitted or placed
// draw is split into (a table of cases), rules that stop or continue, the placement matrix
// and hit-test quad, and sources or targets that must not blow up.

#include "engine/graphics/SpriteDrawParams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace Lanthorn;

namespace {

// One expected piece: source rectangle, scaling and translation.
struct Expected {
    // The source is in texture pixels, and x and y say where its left top corner lands. A negative
    // scale mirrors: with scaleX -3, x 150 and a 50 pixel source, the piece covers 150 down to 0.
    RECT source;
    float scaleX, scaleY;
    float x, y;
};

// Used in failure messages only, so that a mismatch shows the whole piece and not just the field
// that differs.
std::string describe(const SpriteDrawPiece& p)
{
    return "src(" + std::to_string(p.sourceRect.left) + "," + std::to_string(p.sourceRect.top) + ","
           + std::to_string(p.sourceRect.right) + "," + std::to_string(p.sourceRect.bottom) + ") scale("
           + std::to_string(p.scaling.x) + "," + std::to_string(p.scaling.y) + ") at(" + std::to_string(p.translation.x)
           + "," + std::to_string(p.translation.y) + ")";
}

// Compares the lists pair by pair, so the order of the pieces counts as well. Rotation is not
// looked at; the rotated test checks it separately.
void expectPieces(const std::vector<SpriteDrawPiece>& actual, const std::vector<Expected>& expected,
                  const std::string& label)
{
    // Keeps the loop from reading past the end of a list that is too short. It leaves this helper
    // only, and the calling test goes on with its next case.
    ASSERT_EQ(actual.size(), expected.size()) << label;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const SpriteDrawPiece& p = actual[i];
        const Expected& e = expected[i];
        const std::string where = label + ", piece " + std::to_string(i) + ": " + describe(p);
        EXPECT_EQ(p.sourceRect.left, e.source.left) << where;
        EXPECT_EQ(p.sourceRect.top, e.source.top) << where;
        EXPECT_EQ(p.sourceRect.right, e.source.right) << where;
        EXPECT_EQ(p.sourceRect.bottom, e.source.bottom) << where;
        EXPECT_NEAR(p.scaling.x, e.scaleX, 1e-4) << where;
        EXPECT_NEAR(p.scaling.y, e.scaleY, 1e-4) << where;
        // Looser than the scaling check because the tables round positions such as 83.333.
        EXPECT_NEAR(p.translation.x, e.x, 1e-2) << where;
        EXPECT_NEAR(p.translation.y, e.y, 1e-2) << where;
        // The builders are given rectangles and modes but no texture, so the pieces must come out
        // without one.
        EXPECT_EQ(p.texture, nullptr) << where;
    }
}

} // namespace

// [SECTION] Mode words

TEST(SpriteDrawPartModeTest, WordsParseAfterUpperCasingWithOrWithoutPrefix)
{
    // The word is upper-cased and may lack the SDP_ prefix, so "scale" and "SDP_SCALE" mean the
    // same. Blanks are not trimmed: "STRETCH " with a trailing blank is unknown, and unknown or
    // empty words give SDP_NONE.
    const struct {
        const wchar_t* word;
        SpriteDrawPartMode mode;
    } cases[] = {
        {L"SDP_SCALE", SDP_SCALE},
        {L"scale", SDP_SCALE},
        {L"Sdp_Repeat", SDP_REPEAT},
        {L"STRETCH", SDP_STRETCH},
        {L"align_front", SDP_ALIGN_FRONT},
        {L"SDP_ALIGN_BACK", SDP_ALIGN_BACK},
        {L"clamp", SDP_CLAMP},
        {L"stretch_number", SDP_STRETCH_NUMBER},
        {L"SDP_REPEAT_INT", SDP_REPEAT_INT},
        {L"STRETCH ", SDP_NONE},
        {L" SCALE", SDP_NONE},
        {L"SDP_", SDP_NONE},
        {L"", SDP_NONE},
        {L"TILE", SDP_NONE},
    };
    // The message narrows the word character by character, which works because the words are plain
    // ASCII.
    for (const auto& c : cases)
        EXPECT_EQ(parseSpriteDrawPartMode(c.word), c.mode) << std::string(c.word, c.word + wcslen(c.word));
}

// [SECTION] Fitting into a rectangle

TEST(SpriteFittingTest, PiecesOfEachRuleInARectangle)
{
    const RECT square{0, 0, 100, 100};
    // Order is part of what is expected. Repeat lists the whole tiles, then the cut column, then
    // the cut row and the corner. Repeat-int fills a column from top to bottom before it moves
    // right, as the 24x16 case shows with (0, 0), (0, 8), (12, 0), (12, 8).
    const struct {
        const char* label;
        // Repeat cuts its remainder from the source's left or top edge. With a source from x 10 to
        // 30 and a width of 25, one 20 pixel tile fits and the last 5 pixels come from x 10 to 15.
        RECT source;
        // Given as left, top, right, bottom. Left may exceed right, which asks for a mirrored
        // drawing, as in the case from 300 to 0.
        RectF destination;
        // Kept as ints because a row may combine several flags, and cast back to the mode type at
        // the calls. For stretch and clamp the mode on one axis is enough, and the other axis may
        // add an alignment.
        int h, v;
        // Repeat-int rounds the tile count to the nearest whole number and scales the tiles to
        // fill the space. 24 over 10 gives 2 tiles scaled 1.2, 16 over 10 gives 2 scaled 0.8, and
        // 35 over 10 gives 4 scaled 0.875. An empty list means that no rule applies or the source
        // has no area.
        std::vector<Expected> pieces;
    } cases[] = {
        {"repeat both: two tiles, a 50 px column, a 1 px row for the zero remainder, a corner",
         square, RectF(10, 20, 260, 120), SDP_REPEAT, SDP_REPEAT,
         {{{0, 0, 100, 100}, 1, 1, 10, 20},
          {{0, 0, 100, 100}, 1, 1, 110, 20},
          {{0, 0, 50, 100}, 1, 1, 210, 20},
          {{0, 0, 100, 1}, 1, 1, 10, 120},
          {{0, 0, 100, 1}, 1, 1, 110, 120},
          {{0, 0, 50, 1}, 1, 1, 210, 120}}},
        {"repeat remainders come from the start of an offset source",
         RECT{10, 20, 30, 30}, RectF(0, 0, 25, 10), SDP_REPEAT, SDP_REPEAT,
         {{{10, 20, 30, 30}, 1, 1, 0, 0},
          {{10, 20, 15, 30}, 1, 1, 20, 0},
          {{10, 20, 30, 21}, 1, 1, 0, 10},
          {{10, 20, 15, 21}, 1, 1, 20, 10}}},
        {"a remainder of 2.6 px takes 3 source px scaled to 2.6",
         RECT{0, 0, 10, 10}, RectF(0, 0, 12.6f, 10), SDP_REPEAT, SDP_SCALE,
         {{{0, 0, 10, 10}, 1, 1, 0, 0}, {{0, 0, 3, 10}, 2.6f / 3.0f, 1, 10, 0}}},
        {"stretch: 100x50 into 300x300 is scaled 3 and centred vertically",
         RECT{0, 0, 100, 50}, RectF(0, 0, 300, 300), SDP_STRETCH, SDP_NONE,
         {{{0, 0, 100, 50}, 3, 3, 0, 75}}},
        {"stretch aligned to the front sits at the top",
         RECT{0, 0, 100, 50}, RectF(0, 0, 300, 300), SDP_STRETCH, SDP_ALIGN_FRONT,
         {{{0, 0, 100, 50}, 3, 3, 0, 0}}},
        {"stretch aligned to the back sits at the bottom",
         RECT{0, 0, 100, 50}, RectF(0, 0, 300, 300), SDP_STRETCH, SDP_ALIGN_BACK,
         {{{0, 0, 100, 50}, 3, 3, 0, 150}}},
        {"stretch with horizontal room centres horizontally",
         RECT{0, 0, 50, 100}, RectF(0, 0, 300, 300), SDP_NONE, SDP_STRETCH,
         {{{0, 0, 50, 100}, 3, 3, 75, 0}}},
        {"stretch into a mirrored rectangle keeps the mirror; front is the smaller x",
         RECT{0, 0, 50, 100}, RectF(300, 0, 0, 300), SDP_STRETCH | SDP_ALIGN_FRONT, SDP_NONE,
         {{{0, 0, 50, 100}, -3, 3, 150, 0}}},
        {"repeat-int: 100 px over 250 px gives 3 tiles of 83.33 px",
         RECT{0, 0, 100, 50}, RectF(0, 0, 250, 50), SDP_REPEAT_INT, SDP_SCALE,
         {{{0, 0, 100, 50}, 250.0f / 300.0f, 1, 0, 0},
          {{0, 0, 100, 50}, 250.0f / 300.0f, 1, 83.333f, 0},
          {{0, 0, 100, 50}, 250.0f / 300.0f, 1, 166.667f, 0}}},
        {"clamp both centres", square, RectF(0, 0, 200, 200), SDP_CLAMP, SDP_CLAMP,
         {{{0, 0, 100, 100}, 1, 1, 50, 50}}},
        {"clamp aligned to the back vertically", square, RectF(0, 0, 200, 200), SDP_CLAMP, SDP_ALIGN_BACK,
         {{{0, 0, 100, 100}, 1, 1, 50, 100}}},
        {"clamp ignores front alignment", square, RectF(0, 0, 200, 200), SDP_CLAMP, SDP_ALIGN_FRONT,
         {{{0, 0, 100, 100}, 1, 1, 50, 50}}},
        {"scale both", RECT{0, 0, 50, 25}, RectF(5, 5, 105, 105), SDP_SCALE, SDP_SCALE,
         {{{0, 0, 50, 25}, 2, 4, 5, 5}}},
        {"scale across, repeat down with a 20 px remainder",
         RECT{0, 0, 100, 40}, RectF(0, 0, 200, 100), SDP_SCALE, SDP_REPEAT,
         {{{0, 0, 100, 40}, 2, 1, 0, 0}, {{0, 0, 100, 40}, 2, 1, 0, 40}, {{0, 0, 100, 20}, 2, 1, 0, 80}}},
        {"repeat-int both", RECT{0, 0, 10, 10}, RectF(0, 0, 24, 16), SDP_REPEAT_INT, SDP_REPEAT_INT,
         {{{0, 0, 10, 10}, 1.2f, 0.8f, 0, 0},
          {{0, 0, 10, 10}, 1.2f, 0.8f, 0, 8},
          {{0, 0, 10, 10}, 1.2f, 0.8f, 12, 0},
          {{0, 0, 10, 10}, 1.2f, 0.8f, 12, 8}}},
        {"scale across, repeat-int down", RECT{0, 0, 10, 10}, RectF(0, 0, 20, 35), SDP_SCALE, SDP_REPEAT_INT,
         {{{0, 0, 10, 10}, 2, 35.0f / 40.0f, 0, 0},
          {{0, 0, 10, 10}, 2, 35.0f / 40.0f, 0, 8.75f},
          {{0, 0, 10, 10}, 2, 35.0f / 40.0f, 0, 17.5f},
          {{0, 0, 10, 10}, 2, 35.0f / 40.0f, 0, 26.25f}}},
        {"no rule for scale with clamp-less align", square, RectF(0, 0, 50, 50), SDP_SCALE, SDP_ALIGN_BACK, {}},
        {"no mode draws nothing", square, RectF(0, 0, 50, 50), SDP_NONE, SDP_NONE, {}},
        {"stretch-number needs a placed sprite", square, RectF(0, 0, 50, 50), SDP_STRETCH_NUMBER, SDP_REPEAT, {}},
        {"a source without width draws nothing", RECT{5, 0, 5, 10}, RectF(0, 0, 50, 50), SDP_REPEAT, SDP_REPEAT, {}},
        {"a source without height draws nothing", RECT{0, 7, 10, 7}, RectF(0, 0, 50, 50), SDP_STRETCH, SDP_NONE, {}},
    };
    // Both functions can share the table because a row triggers at most one rule. They differ only
    // when several rules match, which the next test covers.
    for (const auto& c : cases) {
        std::vector<SpriteDrawPiece> built;
        buildSpriteDrawPiecesInRect(built, c.source, c.destination, SpriteDrawPartMode(c.h), SpriteDrawPartMode(c.v));
        expectPieces(built, c.pieces, std::string("build: ") + c.label);
        std::vector<SpriteDrawPiece> fitted;
        fitSpriteDrawPiecesInRect(fitted, c.source, c.destination, SpriteDrawPartMode(c.h), SpriteDrawPartMode(c.v));
        expectPieces(fitted, c.pieces, std::string("fit: ") + c.label);
    }
}

TEST(SpriteFittingTest, BuildersContinueAfterClampAndStretchButTheInRectDrawStops)
{
    const RECT source{0, 0, 10, 10};
    const RectF destination(0, 0, 40, 20);
    std::vector<SpriteDrawPiece> built;
    // Three rules match. Clamp puts 10x10 at ((40 - 10) / 2, (20 - 10) / 2) = (15, 5). Stretch
    // takes the smaller of 4 and 2 as its scale, giving 20x20 at x (40 - 20) / 2 = 10. Scale needs
    // its flag on both axes and has it.
    buildSpriteDrawPiecesInRect(built, source, destination, SDP_CLAMP | SDP_SCALE, SDP_STRETCH | SDP_SCALE);
    expectPieces(built,
                 {{{0, 0, 10, 10}, 1, 1, 15, 5},   // clamp
                  {{0, 0, 10, 10}, 2, 2, 10, 0},   // stretch
                  {{0, 0, 10, 10}, 4, 2, 0, 0}},   // scale both, which ends the rules
                 "builder");

    std::vector<SpriteDrawPiece> fitted;
    // Same input as above, but the first matching rule, the clamp, ends the drawing.
    EXPECT_EQ(fitSpriteDrawPiecesInRect(fitted, source, destination, SDP_CLAMP | SDP_SCALE,
                                        SDP_STRETCH | SDP_SCALE),
              1);
    expectPieces(fitted, {{{0, 0, 10, 10}, 1, 1, 15, 5}}, "in-rect draw");

    fitted.clear();
    // The result is not a count of pieces: eight whole 10x10 tiles fit into 40x20, yet 6 comes
    // back. It depends on the rule that applied, 1 for the clamp above and 6 for repeat on both
    // axes.
    EXPECT_EQ(fitSpriteDrawPiecesInRect(fitted, source, destination, SDP_REPEAT, SDP_REPEAT), 6);
    // Scale on a single axis matches no rule, and 0 reports that nothing was drawn.
    EXPECT_EQ(fitSpriteDrawPiecesInRect(fitted, source, destination, SDP_NONE, SDP_SCALE), 0);
}

TEST(SpriteFittingTest, HugeTilingIsCappedAndBrokenTargetsDrawNothingOrFinitePieces)
{
    std::vector<SpriteDrawPiece> pieces;
    // Uncapped, this would ask for 1e7 * 1e7 = 1e14 tiles. The list must stop exactly at the cap.
    buildSpriteDrawPiecesInRect(pieces, RECT{0, 0, 1, 1}, RectF(0, 0, 1.0e7f, 1.0e7f), SDP_REPEAT, SDP_REPEAT);
    EXPECT_EQ(pieces.size(), kMaxSpriteDrawPieces);

    // Whole columns of nothing must not be walked either: no rows, a million columns.
    pieces.clear();
    // The target has no height, so not even one whole row fits, while its width would hold 1e9
    // columns. A loop over the columns would run that long without the piece cap ever stopping it.
    buildSpriteDrawPiecesInRect(pieces, RECT{0, 0, 1, 100}, RectF(0, 0, 1.0e9f, 0.0f), SDP_REPEAT, SDP_REPEAT);
    EXPECT_LE(pieces.size(), kMaxSpriteDrawPieces);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // One target has an undefined width, one is infinite in both directions, and one has an
    // infinite left edge but a normal right one.
    for (const RectF& broken : {RectF(0, 0, nan, 10), RectF(0, 0, inf, inf), RectF(-inf, 0, 10, 10)}) {
        for (int mode : {int(SDP_REPEAT), int(SDP_REPEAT_INT), int(SDP_SCALE)}) {
            // Emptied before each call, so the size check covers one combination of target and
            // mode.
            pieces.clear();
            buildSpriteDrawPiecesInRect(pieces, RECT{0, 0, 10, 10}, broken, SpriteDrawPartMode(mode),
                                        SpriteDrawPartMode(mode));
            EXPECT_LE(pieces.size(), kMaxSpriteDrawPieces);
            // The source is 10 pixels wide, and one more is allowed for rounding a remainder up. A
            // wider piece would mean that a non-finite size had found its way into the source
            // rectangle.
            for (const SpriteDrawPiece& p : pieces)
                EXPECT_LE(p.sourceRect.right - p.sourceRect.left, 11) << describe(p);
        }
    }
}

// [SECTION] Placed sprites

TEST(SpritePlacementTest, StretchNumberTilesAlongTheOtherAxisAndCutsTheLastTile)
{
    std::vector<SpriteDrawPiece> pieces;
    // The arguments are position, size, rotation in degrees and rotation centre. The second vector
    // is a size and not the far corner, unlike the RectF targets above.
    SpriteDrawParams placement(D3DXVECTOR2(10, 20), D3DXVECTOR2(200, 250), 0.0f, D3DXVECTOR2(0, 0));
    // The width sets one scale for both axes: 200 / 100 = 2, so a tile is 200 high. The height of
    // 250 holds one tile and leaves 50 pixels, which are 50 / 2 = 25 source rows, drawn at y 20 +
    // 200 = 220.
    buildSpriteDrawPieces(pieces, placement, RECT{0, 0, 100, 100}, SDP_STRETCH_NUMBER, SDP_REPEAT);
    expectPieces(pieces, {{{0, 0, 100, 100}, 2, 2, 10, 20}, {{0, 0, 100, 25}, 2, 2, 10, 220}}, "down");

    pieces.clear();
    placement = SpriteDrawParams(D3DXVECTOR2(0, 0), D3DXVECTOR2(300, 50), 0.0f, D3DXVECTOR2(0, 0));
    // Here the height sets the scale, 50 / 100 = 0.5, so tiles are 50 wide and six fill the 300
    // exactly. The remainder of 0 still adds a seventh piece with an empty source, whereas repeat
    // into a rectangle turns a zero remainder into a 1 pixel strip.
    buildSpriteDrawPieces(pieces, placement, RECT{0, 0, 100, 100}, SDP_REPEAT, SDP_STRETCH_NUMBER);
    expectPieces(pieces,
                 {{{0, 0, 100, 100}, 0.5f, 0.5f, 0, 0},
                  {{0, 0, 100, 100}, 0.5f, 0.5f, 50, 0},
                  {{0, 0, 100, 100}, 0.5f, 0.5f, 100, 0},
                  {{0, 0, 100, 100}, 0.5f, 0.5f, 150, 0},
                  {{0, 0, 100, 100}, 0.5f, 0.5f, 200, 0},
                  {{0, 0, 100, 100}, 0.5f, 0.5f, 250, 0},
                  {{0, 0, 0, 100}, 0.5f, 0.5f, 300, 0}},
                 "across, the last piece kept although it has no width");
}

TEST(SpritePlacementTest, PiecesOfARotatedPlacementFollowTheRotatedAxes)
{
    // 90 degrees about the top-left corner: x runs down the screen, y runs to the left.
    SpriteDrawParams placement(D3DXVECTOR2(100, 100), D3DXVECTOR2(150, 20), 90.0f, D3DXVECTOR2(0, 0));
    std::vector<SpriteDrawPiece> pieces;
    // The width of 150 holds one 100 pixel tile and a cut one of 50. The second piece starts at
    // (100, 0) in the sprite's own axes, which the quarter turn makes (0, 100), so it lands at
    // (100, 200) and not at (200, 100).
    buildSpriteDrawPieces(pieces, placement, RECT{0, 0, 100, 20}, SDP_REPEAT, SDP_SCALE);
    expectPieces(pieces, {{{0, 0, 100, 20}, 1, 1, 100, 100}, {{0, 0, 50, 20}, 1, 1, 100, 200}}, "rotated");
    for (const SpriteDrawPiece& p : pieces) {
        // Pieces hold their rotation in radians, while placements take degrees.
        EXPECT_NEAR(p.rotation, 3.14159265f / 2.0f, 1e-5);
        EXPECT_EQ(p.rotationCentre.x, 0.0f);
        EXPECT_EQ(p.rotationCentre.y, 0.0f);
    }
}

TEST(SpritePlacementTest, CentreFlagsPlaceTheQuadUsedForHitTests)
{
    // Of the centre flags, 1 reads the centre as a fraction of the size, 2 reads it as a screen
    // position, and 4 makes the position name the place of the centre instead of the top-left
    // corner. With 1 | 4, a 20x10 sprite at (100, 100) with centre (0.5, 0.5) starts at (100 - 10,
    // 100 - 5) = (90, 95).
    const struct {
        const char* label;
        SpriteDrawParams placement;
        // A quarter turn swaps the half sizes: 100x50 about its middle (50, 25) reaches 25 to
        // either side and 50 up and down, giving 25 to 75 across and -25 to 75 down.
        RectF bounds;
    } cases[] = {
        {"relative centre, half a turn about the middle keeps the bounds",
         SpriteDrawParams(D3DXVECTOR2(10, 10), D3DXVECTOR2(100, 50), 180.0f, D3DXVECTOR2(0.5f, 0.5f), 1),
         RectF(10, 10, 110, 60)},
        {"relative centre, a quarter turn about the middle",
         SpriteDrawParams(D3DXVECTOR2(0, 0), D3DXVECTOR2(100, 50), 90.0f, D3DXVECTOR2(0.5f, 0.5f), 1),
         RectF(25, -25, 75, 75)},
        {"position names where the centre goes",
         SpriteDrawParams(D3DXVECTOR2(100, 100), D3DXVECTOR2(20, 10), 0.0f, D3DXVECTOR2(0.5f, 0.5f), 1 | 4),
         RectF(90, 95, 110, 105)},
        {"absolute centre, a quarter turn about the top-left corner",
         SpriteDrawParams(D3DXVECTOR2(50, 50), D3DXVECTOR2(20, 10), 90.0f, D3DXVECTOR2(50, 50), 2),
         RectF(40, 50, 50, 70)},
        {"rectangle constructor", SpriteDrawParams(RectF(5, 6, 25, 16), 0.0f, D3DXVECTOR2(0, 0)), RectF(5, 6, 25, 16)},
    };
    for (const auto& c : cases) {
        Lanthorn2DQuad quad;
        makeSpriteQuad(quad, c.placement);
        // The rotations are multiples of 90 degrees, so the bounds and the quad cover the same
        // area. That is why a point one pixel past the right edge has to miss the quad; with a
        // slanted quad the bounds would be larger than the shape.
        const RectF bounds = quad.getBounds();
        EXPECT_NEAR(bounds.left, c.bounds.left, 1e-3) << c.label;
        EXPECT_NEAR(bounds.top, c.bounds.top, 1e-3) << c.label;
        EXPECT_NEAR(bounds.right, c.bounds.right, 1e-3) << c.label;
        EXPECT_NEAR(bounds.bottom, c.bounds.bottom, 1e-3) << c.label;
        const D3DXVECTOR2 middle((c.bounds.left + c.bounds.right) / 2, (c.bounds.top + c.bounds.bottom) / 2);
        EXPECT_TRUE(quad.contains(middle)) << c.label;
        EXPECT_FALSE(quad.contains(D3DXVECTOR2(c.bounds.right + 1, middle.y))) << c.label;
    }

    // The matrix agrees with the quad: the unrotated corner (width, 0) goes where corner 1 is.
    D3DXMATRIX matrix;
    // Picks the quarter turn about the middle by its index, so the order of the rows above
    // matters.
    makeSpriteTransform(matrix, cases[1].placement);
    D3DXVECTOR2 corner;
    // Local coordinates run from 0 to the sprite's size in pixels. Relative to the centre (50, 25)
    // this corner is (50, -25), the quarter turn makes it (25, 50), and adding the centre back
    // gives (75, 75).
    const D3DXVECTOR2 local(100, 0);
    D3DXVec2TransformCoord(&corner, &local, &matrix);
    EXPECT_NEAR(corner.x, 75.0f, 1e-3);
    EXPECT_NEAR(corner.y, 75.0f, 1e-3);
}

TEST(SpritePlacementTest, APieceStandsForThePlacementItDraws)
{
    SpriteDrawPiece piece;
    // The source measures 40x20, so the scaling gives a size of 80 by -10. Its offset of (10, 10)
    // must not show up in the position.
    piece.sourceRect = RECT{10, 10, 50, 30};
    piece.scaling = D3DXVECTOR2(2.0f, -0.5f);
    piece.translation = D3DXVECTOR2(7, 8);
    piece.rotationCentre = D3DXVECTOR2(1, 2);
    piece.rotation = 3.14159265f;
    const SpriteDrawParams params(piece);
    EXPECT_FLOAT_EQ(params.x, 7);
    EXPECT_FLOAT_EQ(params.y, 8);
    EXPECT_FLOAT_EQ(params.width, 80);
    // The sign survives, so a mirrored piece stays mirrored when it is turned back into a
    // placement.
    EXPECT_FLOAT_EQ(params.height, -10);
    EXPECT_FLOAT_EQ(params.centreX, 1);
    EXPECT_FLOAT_EQ(params.centreY, 2);
    // The piece's radians are converted to the degrees that a placement uses.
    EXPECT_NEAR(params.rotation, 180.0f, 1e-3);
    // No centre flag is set, so the centre (1, 2) counts neither as a fraction of the size nor as
    // a screen position.
    EXPECT_EQ(params.flags, 0);
}
