#pragma once
// The story's pictures: three scenes (the village of Quindle at dusk, the four shrines on the
// hills at night, the card table by lantern light), the emblems of the four gods, the
// parchment the story's texts stand on, and the frames of two animations (a lantern's flame,
// twinkling stars). Each function returns a new ARGB surface (the caller destroys it); every
// run draws the same pixels.

#include "Paint.h"

#include <cairo/cairo.h>

namespace Storyart {

// A scene: 16:9, drawn at about the size the story window has on a 1920 x 1080 screen.
constexpr int SCENE_W = 1280;
constexpr int SCENE_H = 720;

// One god's emblem: a square with a clear margin; four of them side by side make the strip.
constexpr int EMBLEM_SIZE = 256;
constexpr int GOD_COUNT = 4;

// The parchment: wide and low, for two or three lines of text.
constexpr int PARCHMENT_W = 1024;
constexpr int PARCHMENT_H = 224;

// The animations: LANTERN_FRAMES squares of LANTERN_SIZE side by side; STAR_FRAMES frames of
// STARS_W x STARS_H one below the other.
constexpr int LANTERN_SIZE = 128;
constexpr int LANTERN_FRAMES = 6;
constexpr int STARS_W = 640;
constexpr int STARS_H = 200;
constexpr int STAR_FRAMES = 4;

cairo_surface_t* drawVillage();
cairo_surface_t* drawShrines();
cairo_surface_t* drawCardTable(Cardart::Fonts& fonts);
// The strip of the four emblems: the lantern, the wind, the river and the oak.
cairo_surface_t* drawEmblems();
cairo_surface_t* drawParchment();
cairo_surface_t* drawLanternFrames();
cairo_surface_t* drawStarFrames();

} // namespace Storyart
