#pragma once
// The pictures of the GUI theme: the title picture of the loading screen, the four border
// bands, the progress bar's frame and fill, and a plain white square. Each function returns a
// new ARGB surface (the caller destroys it), drawn with the card art's palette and fonts.

#include "Paint.h"

#include <cairo/cairo.h>

namespace Guiart {

// The size of the title picture: 16:9, drawn a little below 1920 x 1080 so that it stays crisp
// when the loading screen scales it to the screen's height or width.
constexpr int TITLE_W = 1600;
constexpr int TITLE_H = 900;

// The border bands: a band is BAND_THICKNESS across and repeats every BAND_LENGTH pixels.
constexpr int BAND_THICKNESS = 64;
constexpr int BAND_LENGTH = 256;

// The progress bar's pictures; their shape matches the bar on the title picture (half its
// width, 4 % of its height), drawn at 1.5 times that size.
constexpr int PROGRESS_W = 1200;
constexpr int PROGRESS_H = 54;

// The white square.
constexpr int WHITE_SIZE = 8;

// The sides of the screen a band lies along; its decorated inner edge faces the middle.
enum BandSide { BAND_LEFT, BAND_RIGHT, BAND_TOP, BAND_BOTTOM };

// The title picture: a felt panel with a gold frame, a fan of five cards and the game's name.
// Its edge fades out, so it sits on any clear colour.
cairo_surface_t* drawTitlePicture(Cardart::Fonts& fonts);

// The band along the given side: BAND_THICKNESS wide and BAND_LENGTH high for the left and
// right, the other way round for the top and bottom. It tiles seamlessly along its length.
cairo_surface_t* drawBand(BandSide side);

// The progress bar's empty frame.
cairo_surface_t* drawProgressBack();
// The progress bar's fill, inside the frame's rim; transparent around it.
cairo_surface_t* drawProgressFill();

// An opaque white square.
cairo_surface_t* drawWhite();

} // namespace Guiart
