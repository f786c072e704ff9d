#pragma once
// The campaign map's pictures: the landscape with its road, the four shrines and their flags,
// the level stones, the chapter medals and the frames of two animations (the windmill's sails
// turning, the village chimney's smoke). Each function returns a new ARGB surface (the caller
// destroys it); every run draws the same pixels.

#include <cairo/cairo.h>

namespace Mapart {

// The states a level stone shows (the level buttons' goals of the same names).
enum StoneState { STONE_LOCKED, STONE_UNLOCKED, STONE_BRONZE, STONE_SILBER, STONE_GOLD, STONE_STATES };
// The chapter medal of the level panel: none yet, bronze, silver, gold.
enum Medal { MEDAL_NEUTRAL, MEDAL_BRONZE, MEDAL_SILBER, MEDAL_GOLD, MEDALS };

constexpr int SHRINE_PX = 256;
constexpr int FLAG_W = 64, FLAG_H = 96;
constexpr int STONE_PX = 96;
constexpr int MEDAL_PX = 96;
constexpr int SAIL_PX = 128, SAIL_FRAMES = 8;           // side by side
constexpr int SMOKE_PX_W = 64, SMOKE_PX_H = 160, SMOKE_FRAMES = 6; // side by side

cairo_surface_t* drawLandscape();
// The shrine of chapter 0 (the Lantern Keeper's), 1 (the Wind Weaver's), 2 (the River
// Mother's) or 3 (the Old Oak's).
cairo_surface_t* drawShrine(int chapter);
// The pennant of the chapter's god on its pole.
cairo_surface_t* drawFlag(int chapter);
// A level stone; `marked` is its look under the mouse.
cairo_surface_t* drawStone(StoneState state, bool marked);
cairo_surface_t* drawMedal(Medal medal);
cairo_surface_t* drawSailFrames();
cairo_surface_t* drawSmokeFrames();

} // namespace Mapart
