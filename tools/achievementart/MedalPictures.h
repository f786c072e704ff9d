#pragma once
// The pictures of the achievements' medals: for every achievement a sheet of frames showing its
// emblem on a medal of each kind (none yet, bronze, silver, gold), and the halo behind the
// popup's medal, from which the popup's sparkles rise.

#include "Paint.h"

#include <cairo/cairo.h>

#include <string>

namespace Achievementart {

// The medals and emblems are drawn with angles in radians.
constexpr double PI = 3.14159265358979323846;

// The frame of a medal picture, in pixels, and the frames of a sheet: one row per medal kind,
// the first row (no medal) a single still frame, the others SHINE_FRAMES frames of a gleam
// crossing the medal, the first of them without the gleam.
constexpr int FRAME = 128;
constexpr int SHINE_FRAMES = 6;
constexpr int MEDAL_KINDS = 4; // none, bronze, silver, gold
constexpr int SHEET_W = FRAME * SHINE_FRAMES;
constexpr int SHEET_H = FRAME * MEDAL_KINDS;

// The edge of the halo picture.
constexpr int HALO = 128;

// The sheet of the achievement of that name: its emblem follows the name (the game's counters
// by name, a chapter's star counters by the chapter's number in the name, a plain laurel for
// any other name). The caller destroys the surface.
cairo_surface_t* drawMedalSheet(const std::string& achievement, Cardart::Fonts& fonts);

// A soft golden ring, clear in the middle, for the popup's sparkle window.
cairo_surface_t* drawHalo();

// [SECTION] The achievements page's cup (CupPictures.cpp)

// The edge of the cup pictures.
constexpr int CUP = 256;

// The cup as an outline of faint glass, and the same cup in gold; the caller destroys each.
cairo_surface_t* drawEmptyCup();
cairo_surface_t* drawFullCup();

// [SECTION] Emblems (Emblems.cpp)

// Adds the outline of the achievement's emblem, centred on (0, 0) within a box of about
// `size`, to the context and strokes or fills it in the current source.
void drawEmblem(cairo_t* cr, const std::string& achievement, double size, Cardart::Fonts& fonts);

} // namespace Achievementart
