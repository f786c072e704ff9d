#pragma once
// The pictures of the GUI theme: the title picture of the loading screen, the four border
// bands, the progress bar's frame and fill, a plain white square, and the widgets' pictures:
// buttons in four states, check boxes, the nine pieces of dialogs, panels, tooltips and tutorial
// boxes, the parts of sliders and scroll bars, and the tutorial arrow; the table screen's
// pictures: the bars of its display, square icon buttons with the glyphs on them, the hint
// button's bulb and the medal star; and the pictures the game's loading reads beside the
// theme: the publisher card, the framed-box piece sets and a dot. Each function returns a new ARGB surface (the caller destroys it), drawn with the card
// art's palette and fonts.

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

// The table screen's bars: HUD_BAR_W x HUD_BAR_H, the same all along their width, so that
// they stretch to any screen width.
constexpr int HUD_BAR_W = 16;
constexpr int HUD_BAR_H = 128;

// An icon button (the table screen's square buttons) and a glyph drawn on one: squares of
// ICON_SIZE; the glyph keeps inside the button's face.
constexpr int ICON_SIZE = 128;

// The medal star of the combo display: a white star the display tints.
constexpr int MEDAL_SIZE = 64;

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

// A slider's track (a groove, SLIDER_TRACK_W x SLIDER_TRACK_H), its knob and its step buttons
// (squares of SLIDER_PART), and a scroll bar's track and thumb (SCROLL_W across and
// SCROLL_TRACK_H along) and its step buttons (squares of SCROLL_W).
constexpr int SLIDER_TRACK_W = 512;
constexpr int SLIDER_TRACK_H = 48;
constexpr int SLIDER_PART = 64;
constexpr int SCROLL_W = 48;
constexpr int SCROLL_TRACK_H = 512;

// The tutorial arrow, pointing right: ARROW_W x ARROW_H.
constexpr int ARROW_W = 256;
constexpr int ARROW_H = 64;

// The publisher card, shown stretched over the whole screen on white: 16:10, between the
// screens' 4:3 and 16:9, so that neither distorts it much.
constexpr int PUBLISHER_W = 1600;
constexpr int PUBLISHER_H = 1000;

// The framed-box piece sets: one row of BOX_SET_COLUMNS cells of BOX_SET_CELL pixels, each
// holding a set of nine pieces in a BOX_SET_SIZE square at its top left (three rows of three
// 30-pixel pieces).
constexpr int BOX_SET_CELL = 100;
constexpr int BOX_SET_SIZE = 90;
constexpr int BOX_SET_COLUMNS = 9;

// The dot: a small round white spot.
constexpr int DOT_SIZE = 16;

// The theme's common colours and drawing steps.
const Cardart::Rgb GOLD_LIGHT = Cardart::hex(0xF6DC8A);
const Cardart::Rgb FELT_LIGHT = Cardart::hex(0x2E8B57);
const Cardart::Rgb FELT_DARK = Cardart::hex(0x0F4426);
const Cardart::Rgb PAPER_TOP = Cardart::hex(0xFFF8E6);
const Cardart::Rgb PAPER_BOTTOM = Cardart::hex(0xF1E2BC);
const Cardart::Rgb INK = Cardart::hex(0x5A3A12);

// A new clear ARGB surface.
cairo_surface_t* newSurface(int width, int height);
// A vertical gradient from `top` to `bottom` over the height h, made the context's source.
void setGradient(cairo_t* cr, double y, double h, const Cardart::Rgb& top, const Cardart::Rgb& bottom,
                 double alpha = 1.0);
// The gold lines along the bottom edge of a w x h strip: the inner edge of the border bands and
// of the table screen's bars.
void drawGoldEdge(cairo_t* cr, double w, double h);
// A soft light halo of `rings` rings around the rounded rectangle (x, y, w, h), for marked parts.
void drawGlow(cairo_t* cr, double x, double y, double w, double h, double radius, int rings, double alpha);

enum ButtonState { BUTTON_NORMAL, BUTTON_MARKED, BUTTON_PRESSED, BUTTON_DISABLED };

// The boxes drawn in nine pieces: a dialog (opaque felt, broad gold rim), a panel inside a
// dialog (dark glass, fine gold line), a tooltip (paper, thin gold line) and a tutorial box
// (paper in a broad gold rim).
enum BoxKind { BOX_DIALOG, BOX_PANEL, BOX_TOOLTIP, BOX_TUTORIAL };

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

// Paints a button of w x h in the given state into the context: the look of drawButton at
// any size.
void paintButton(cairo_t* cr, double w, double h, ButtonState state);
// A square icon button in the given state, ICON_SIZE across: a button without a caption,
// which carries its glyph as a second picture on top.
cairo_surface_t* drawIconButton(ButtonState state);

// A check box: a paper square in a gold rim, with a red tick when checked and a brighter rim
// and glow when marked.
cairo_surface_t* drawCheckBox(bool checked, bool marked);

// One of the nine pieces of a box: the box drawn whole in a square of three corner sizes,
// cut into thirds. The fill is flat and the top and bottom edges are even along their length,
// the side edges change only smoothly along theirs, so every piece stretches without a seam.
cairo_surface_t* drawBoxPiece(BoxKind kind, BoxPiece piece);

// The parts of a slider and of a scroll bar. A track is a sunk groove; a knob or thumb a
// raised gold piece; a step button a small felt button with a gold arrow. Marked parts are
// brighter.
enum ControlPart {
    SLIDER_TRACK, SLIDER_KNOB, SLIDER_KNOB_MARKED, SLIDER_LEFT, SLIDER_LEFT_MARKED, SLIDER_RIGHT, SLIDER_RIGHT_MARKED,
    SCROLL_TRACK, SCROLL_THUMB, SCROLL_THUMB_MARKED, SCROLL_UP, SCROLL_UP_MARKED, SCROLL_DOWN, SCROLL_DOWN_MARKED,
};

// One part of a slider or scroll bar, in its own size (see the constants above).
cairo_surface_t* drawControlPart(ControlPart part);

// The tutorial arrow: a gold arrow with a dark outline pointing right, its tail at the left
// edge and its tip at the right edge, centred across the height.
cairo_surface_t* drawTutorialArrow();

// [SECTION] The table screen (GamePictures.cpp)

// The table screen's two bars: along the top (its gold edge at the bottom, facing the table)
// and along the bottom (its gold edge at the top).
enum HudBar { HUD_BAR_TOP, HUD_BAR_BOTTOM };
cairo_surface_t* drawHudBar(HudBar bar);

// The glyphs of the table screen's icon buttons and tabs: light gold shapes in a dark outline
// on a clear ICON_SIZE square, readable on every button state.
enum Glyph {
    GLYPH_UNDO_START, // a bar and two triangles pointing left: back to the deal
    GLYPH_UNDO,       // an arrow curving back to the left
    GLYPH_REDO,       // the same arrow curving to the right
    GLYPH_REDO_END,   // two triangles pointing right and a bar: to the last move
    GLYPH_SHUFFLE,    // two crossing arrows
    GLYPH_SAVE,       // a floppy disk
    GLYPH_LOAD,       // an open folder
    GLYPH_INFO,       // an "i" in a ring
    GLYPH_MENU,       // three bars
    GLYPH_HELP,       // a question mark
    GLYPH_STATISTICS, // a bar chart
    GLYPH_SHOP,       // a stack of coins: the shop
};
cairo_surface_t* drawGlyph(Glyph glyph);

// The hint button, a progress bar that fills from the bottom while the hint recharges: empty
// (a grey button with a dim bulb), full (a green button with a lit bulb) and full under the
// mouse.
enum HintState { HINT_EMPTY, HINT_FULL, HINT_FULL_MARKED };
cairo_surface_t* drawHintButton(HintState state);

// A white five-pointed star with a soft dark outline, MEDAL_SIZE across.
cairo_surface_t* drawMedalStar();

// The publisher card: two playing cards leaning on each other over the studio's name, on white.
cairo_surface_t* drawPublisherSplash(Cardart::Fonts& fonts);

// The framed-box piece sets, all white so that the game's colours tint them. Columns 0 to 2
// are fills (rounded, square, feathered; their centre piece is opaque), 3 to 5 middle layers
// (an inner shade, a rounded double rim, a broad square rim), 6 to 8 rims (rounded, square
// double, square).
cairo_surface_t* drawBoxSets();

// A round white dot with a soft edge.
cairo_surface_t* drawDot();

// [SECTION] The campaign's display and the shop (GodPictures.cpp)

// A god's medallion, ICON_SIZE across: a round disc in a gold rim with the suit that charges
// the god (god i, suit code i). Empty it is dark and grey; full it glows in the god's colour,
// with a halo when marked. The god's bar draws the full picture over the empty one from the
// bottom up as the god charges.
enum GodState { GOD_EMPTY, GOD_FULL, GOD_FULL_MARKED };
cairo_surface_t* drawGodMedallion(int god, GodState state);
// The star gauge of a chapter, GAUGE_W x GAUGE_H: a dark glass tube in a gold rim, the gold
// that fills it with the stars found in this attempt, and the pale gold of the best attempts.
constexpr int GAUGE_W = 32;
constexpr int GAUGE_H = 256;
enum GaugePart { GAUGE_BACK, GAUGE_FILL, GAUGE_BEST };
cairo_surface_t* drawStarGauge(GaugePart part);
// The medal of a finished level, BIG_MEDAL_SIZE across: a disc on two ribbon tails, white and
// greys, so that the display tints it bronze, silver or gold.
constexpr int BIG_MEDAL_SIZE = 256;
cairo_surface_t* drawBigMedal();

} // namespace Guiart
