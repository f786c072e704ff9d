// The title picture of the loading screen (GuiPictures.h).

#include "GuiPictures.h"

#include "CardExtras.h"
#include "CardFaces.h"
#include "Suits.h"
#include "Theme.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

using namespace Cardart;

namespace Guiart {

namespace {

// The title's felt, darker than the theme's.
const Rgb TITLE_FELT_LIGHT = hex(0x237A46);
const Rgb TITLE_FELT_DARK = hex(0x0A3019);

// How far in from the edge the picture fades out, and the gold frame inside that.
constexpr double FADE = 34.0;
constexpr double FRAME_INSET = 46.0;
constexpr double CORNER = 40.0;

// [SECTION] Felt and frame

void drawFelt(cairo_t* cr)
{
    cairo_pattern_t* felt =
        cairo_pattern_create_radial(TITLE_W / 2.0, TITLE_H * 0.42, 60, TITLE_W / 2.0, TITLE_H * 0.42, TITLE_W * 0.62);
    cairo_pattern_add_color_stop_rgb(felt, 0, TITLE_FELT_LIGHT.r, TITLE_FELT_LIGHT.g, TITLE_FELT_LIGHT.b);
    cairo_pattern_add_color_stop_rgb(felt, 1, TITLE_FELT_DARK.r, TITLE_FELT_DARK.g, TITLE_FELT_DARK.b);
    cairo_set_source(cr, felt);
    cairo_paint(cr);
    cairo_pattern_destroy(felt);

    // A faint lattice, as on the card backs, gives the felt a weave.
    cairo_save(cr);
    setColour(cr, classicTheme().gold, 0.045);
    cairo_set_line_width(cr, 1.2);
    strokeDiagonalLattice(cr, TITLE_W, TITLE_H, 22);
    cairo_restore(cr);
}

void drawFrame(cairo_t* cr)
{
    const Theme& theme = classicTheme();
    cairo_pattern_t* gold = cairo_pattern_create_linear(0, 0, TITLE_W, TITLE_H);
    cairo_pattern_add_color_stop_rgb(gold, 0.0, GOLD_LIGHT.r, GOLD_LIGHT.g, GOLD_LIGHT.b);
    cairo_pattern_add_color_stop_rgb(gold, 0.5, theme.gold.r, theme.gold.g, theme.gold.b);
    cairo_pattern_add_color_stop_rgb(gold, 1.0, GOLD_LIGHT.r, GOLD_LIGHT.g, GOLD_LIGHT.b);
    cairo_set_source(cr, gold);
    const double a = FRAME_INSET;
    roundedRect(cr, a, a, TITLE_W - 2 * a, TITLE_H - 2 * a, CORNER - 10);
    cairo_set_line_width(cr, 3.0);
    cairo_stroke(cr);
    const double b = FRAME_INSET + 9;
    roundedRect(cr, b, b, TITLE_W - 2 * b, TITLE_H - 2 * b, CORNER - 18);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    cairo_pattern_destroy(gold);

    // A suit in each corner, between the two lines' bends.
    const int suits[4] = {SPADES, HEARTS, CLUBS, DIAMONDS};
    const double c = FRAME_INSET + 30;
    const double corners[4][2] = {{c, c}, {TITLE_W - c, c}, {c, TITLE_H - c}, {TITLE_W - c, TITLE_H - c}};
    for (int i = 0; i < 4; ++i) {
        suitPath(cr, suits[i], corners[i][0], corners[i][1], 22);
        setColour(cr, theme.gold, 0.85);
        cairo_fill(cr);
    }
}

// [SECTION] The fan of cards

// A soft shadow under a card: the card's outline, grown step by step at a low opacity.
void cardShadow(cairo_t* cr)
{
    for (int i = 8; i >= 1; --i) {
        const double grow = i * 2.2;
        roundedRect(cr, 6 - grow, 10 - grow, CARD_W + 2 * grow, CARD_H + 2 * grow, CARD_RADIUS + grow);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.055);
        cairo_fill(cr);
    }
}

// Five cards fanned about a point below them, from the ten to the ace.
void drawFan(cairo_t* cr, Fonts& fonts)
{
    const Theme& theme = classicTheme();
    struct Card {
        int suit, value;
    };
    const Card cards[5] = {{CLUBS, 9}, {DIAMONDS, 10}, {SPADES, 11}, {HEARTS, 12}, {SPADES, 0}};
    const double scale = 1.1;
    const double pivotX = TITLE_W / 2.0, pivotY = 508;
    const double reach = 380; // from the pivot to a card's top edge, in card pixels
    for (int i = 0; i < 5; ++i) {
        cairo_save(cr);
        cairo_translate(cr, pivotX, pivotY);
        cairo_rotate(cr, (i - 2) * 15.0 * M_PI / 180.0);
        cairo_scale(cr, scale, scale);
        cairo_translate(cr, -CARD_W / 2.0, -reach);
        cardShadow(cr);
        drawFace(cr, fonts, theme, cards[i].suit, cards[i].value);
        cairo_restore(cr);
    }
}

// [SECTION] The name

// Adds the outline of the text to the path, centred on x, with the top of its capitals at
// `top`, `capHeight` high and `tracking` pixels between letters. Returns the width.
double textPath(cairo_t* cr, cairo_font_face_t* face, const std::string& text, double x, double top, double capHeight,
                double tracking)
{
    if (!face)
        return 0;
    cairo_save(cr);
    useUnhintedFont(cr, face);
    cairo_set_font_size(cr, 100);
    cairo_text_extents_t capital;
    cairo_text_extents(cr, "H", &capital);
    const double size = 100 * capHeight / capital.height;
    cairo_set_font_size(cr, size);

    double width = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        cairo_text_extents_t letter;
        cairo_text_extents(cr, text.substr(i, 1).c_str(), &letter);
        width += letter.x_advance + (i + 1 < text.size() ? tracking : 0);
    }
    double pen = x - width / 2;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::string letter = text.substr(i, 1);
        cairo_text_extents_t extents;
        cairo_text_extents(cr, letter.c_str(), &extents);
        cairo_move_to(cr, pen, top + capHeight);
        cairo_text_path(cr, letter.c_str());
        pen += extents.x_advance + tracking;
    }
    cairo_restore(cr);
    return width;
}

// Fills the text in gold with a dark rim and a soft shadow below it.
void goldText(cairo_t* cr, cairo_font_face_t* face, const std::string& text, double x, double top, double capHeight,
              double tracking, double rim)
{
    const Theme& theme = classicTheme();
    for (int i = 5; i >= 1; --i) {
        cairo_save(cr);
        cairo_translate(cr, 0, capHeight * 0.035 * i);
        textPath(cr, face, text, x, top, capHeight, tracking);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.10);
        cairo_set_line_width(cr, rim + i * 2.0);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke_preserve(cr);
        cairo_fill(cr);
        cairo_restore(cr);
    }
    textPath(cr, face, text, x, top, capHeight, tracking);
    setColour(cr, mix(theme.goldDark, hex(0x000000), 0.45));
    cairo_set_line_width(cr, rim);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke_preserve(cr);
    cairo_pattern_t* gold = cairo_pattern_create_linear(0, top - capHeight * 0.1, 0, top + capHeight * 1.1);
    cairo_pattern_add_color_stop_rgb(gold, 0.0, 1.0, 0.96, 0.78);
    cairo_pattern_add_color_stop_rgb(gold, 0.45, GOLD_LIGHT.r, GOLD_LIGHT.g, GOLD_LIGHT.b);
    cairo_pattern_add_color_stop_rgb(gold, 0.55, theme.gold.r, theme.gold.g, theme.gold.b);
    cairo_pattern_add_color_stop_rgb(gold, 1.0, theme.goldDark.r, theme.goldDark.g, theme.goldDark.b);
    cairo_set_source(cr, gold);
    cairo_fill(cr);
    cairo_pattern_destroy(gold);
}

// A gold rule from x0 to x1 at y, ending in a small diamond at its outer end.
void rule(cairo_t* cr, double x0, double x1, double y)
{
    const Theme& theme = classicTheme();
    setColour(cr, theme.gold);
    cairo_set_line_width(cr, 2.0);
    cairo_move_to(cr, x0, y);
    cairo_line_to(cr, x1, y);
    cairo_stroke(cr);
    suitPath(cr, DIAMONDS, x0, y, 14);
    cairo_fill(cr);
}

void drawName(cairo_t* cr, Fonts& fonts)
{
    const double centre = TITLE_W / 2.0;
    goldText(cr, fonts.face("DejaVuSerif-Bold.ttf"), "Quindle", centre, 520, 120, 4, 7);
    const double top = 688, cap = 34;
    const double width = textPath(cr, fonts.face("DejaVuSerif.ttf"), "SOLITAIRE", centre, top, cap, 22);
    cairo_new_path(cr);
    goldText(cr, fonts.face("DejaVuSerif.ttf"), "SOLITAIRE", centre, top, cap, 22, 3);
    const double gap = 36, length = 190;
    rule(cr, centre - width / 2 - gap - length, centre - width / 2 - gap, top + cap / 2);
    rule(cr, centre + width / 2 + gap + length, centre + width / 2 + gap, top + cap / 2);
}

// [SECTION] The faded edge

// How much of a pixel at (x, y) stays: 0 at the picture's edge, rising smoothly to 1 at FADE
// pixels inside a rectangle with rounded corners.
double edgeCover(double x, double y)
{
    const double r = CORNER;
    const double qx = std::max(std::abs(x - TITLE_W / 2.0) - (TITLE_W / 2.0 - r), 0.0);
    const double qy = std::max(std::abs(y - TITLE_H / 2.0) - (TITLE_H / 2.0 - r), 0.0);
    const double outside = std::hypot(qx, qy) - r; // signed distance, negative inside
    const double t = std::clamp(-outside / FADE, 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

void fadeEdge(cairo_surface_t* surface)
{
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < TITLE_H; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + std::size_t(y) * stride);
        const bool nearRow = y < FADE + CORNER || y >= TITLE_H - FADE - CORNER;
        for (int x = 0; x < TITLE_W; ++x) {
            if (!nearRow && x >= FADE && x < TITLE_W - FADE)
                continue;
            const double keep = edgeCover(x + 0.5, y + 0.5);
            // Premultiplied pixels: every channel scales with the cover.
            std::uint32_t pixel = row[x], out = 0;
            for (int shift = 0; shift < 32; shift += 8)
                out |= std::uint32_t(std::lround(((pixel >> shift) & 0xFF) * keep)) << shift;
            row[x] = out;
        }
    }
    cairo_surface_mark_dirty(surface);
}

} // namespace

cairo_surface_t* drawTitlePicture(Fonts& fonts)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, TITLE_W, TITLE_H);
    cairo_t* cr = cairo_create(surface);
    drawFelt(cr);
    drawFrame(cr);
    drawFan(cr, fonts);
    drawName(cr, fonts);
    cairo_destroy(cr);
    fadeEdge(surface);
    return surface;
}

} // namespace Guiart
