#pragma once
// Where things stand on the campaign map, as fractions of the map's width and height (x to the
// right, y down). The map screen (data/GUI/Levelauswahl.gui) places its windows at the same
// points; the picture draws the road through them.
//
// The road winds up the map in four rows, one chapter each: it starts at the first shrine in
// the village (bottom left), runs right through chapter 0's eight level stones to the second
// shrine, back left through chapter 1's to the third, right through chapter 2's to the fourth,
// and left through chapter 3's to the lookout at the top left.

namespace Mapart {

constexpr int CHAPTERS = 4;
constexpr int LEVELS = 8;

struct MapPoint {
    double x, y;
};

// The shrines' centres, by chapter; a shrine stands at the start of its chapter's row.
constexpr MapPoint SHRINES[CHAPTERS] = {{0.085, 0.79}, {0.905, 0.72}, {0.095, 0.49}, {0.905, 0.25}};
// A shrine's picture: its width as a share of the map's width (square on the screen).
constexpr double SHRINE_SIZE = 0.15;
// The level stones' centres, by chapter and level (see levelStone).
constexpr double ROW_Y[CHAPTERS] = {0.865, 0.625, 0.385, 0.145};
constexpr double STONE_SIZE = 0.042; // a stone's width as a share of the map's width

// The level stone's centre: evenly along its row, to the right in even rows and to the left
// in odd ones, each a little above or below the row's line so the road sways.
inline MapPoint levelStone(int chapter, int level)
{
    const double step = 0.08;
    const double x = chapter % 2 == 0 ? 0.20 + step * level : 0.78 - step * level;
    static const double SWAY[LEVELS] = {0.0, -0.022, -0.03, -0.012, 0.012, 0.03, 0.022, 0.0};
    return {x, ROW_Y[chapter] + SWAY[level]};
}

// The road's end at the top left: the lookout above the village.
constexpr MapPoint LOOKOUT = {0.075, 0.11};
// The windmill beside the second shrine (its sails are an animation of their own), and the
// village cottage whose chimney smokes.
constexpr MapPoint MILL_HUB = {0.955, 0.47};
constexpr double MILL_SAILS = 0.075; // the sails' picture, a share of the map's width
constexpr MapPoint CHIMNEY = {0.93, 0.915};
constexpr double SMOKE_W = 0.05, SMOKE_H = 0.12; // the smoke's picture, shares of width and height

// The size the map is drawn at: about its size on a 1920 x 1080 screen.
constexpr int MAP_W = 1280;
constexpr int MAP_H = 800;

} // namespace Mapart
