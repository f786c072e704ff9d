#pragma once
// The pictures of the GUI theme: the title picture of the loading screen, the four border
// bands, the progress bar's frame and fill, a plain white square, and the widgets' pictures:
// buttons in four states, check boxes, and the nine pieces of dialogs, panels and tooltips. Each function returns a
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

// A button picture: BUTTON_W x BUTTON_H, the shape of the menus' buttons (5.2 : 1), with a
// few clear pixels around it for the marked state's glow.
constexpr int BUTTON_W = 520;
constexpr int BUTTON_H = 100;

// A check box picture: a square; the box lies inside it with a clear margin.
constexpr int CHECK_SIZE = 64;

// The corner size of the dialog and panel pictures, and of the tooltip's; each of the nine
// pieces is one corner square.
constexpr int BOX_CORNER = 48;
constexpr int TOOLTIP_CORNER = 24;

enum ButtonState { BUTTON_NORMAL, BUTTON_MARKED, BUTTON_PRESSED, BUTTON_DISABLED };

// The boxes drawn in nine pieces: a dialog (opaque felt, broad gold rim), a panel inside a
// dialog (dark glass, fine gold line) and a tooltip (paper, thin gold line).
enum BoxKind { BOX_DIALOG, BOX_PANEL, BOX_TOOLTIP };

// The nine pieces, row by row from the top left.
enum BoxPiece {
    PIECE_TOP_LEFT, PIECE_TOP, PIECE_TOP_RIGHT,
    PIECE_LEFT, PIECE_FILL, PIECE_RIGHT,
    PIECE_BOTTOM_LEFT, PIECE_BOTTOM, PIECE_BOTTOM_RIGHT,
};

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

// A button in the given state: felt in a gold rim; brighter with a glow when marked, sunk
// when pressed, grey when disabled.
cairo_surface_t* drawButton(ButtonState state);

// A check box: a paper square in a gold rim, with a red tick when checked and a brighter rim
// and glow when marked.
cairo_surface_t* drawCheckBox(bool checked, bool marked);

// One of the nine pieces of a box: the box drawn whole in a square of three corner sizes,
// cut into thirds. The fill is flat and the top and bottom edges are even along their length,
// the side edges change only smoothly along theirs, so every piece stretches without a seam.
cairo_surface_t* drawBoxPiece(BoxKind kind, BoxPiece piece);

} // namespace Guiart
