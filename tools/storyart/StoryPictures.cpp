// The story's pictures (StoryPictures.h).

#include "StoryPictures.h"

#include "CardFaces.h"
#include "Theme.h"

#include <cmath>
#include <cstdint>

using namespace Cardart;

namespace Storyart {

namespace {

// Angles are in radians. As y grows downwards in cairo, an arc from PI to 2 * PI is the upper half
// of a circle.
constexpr double PI = 3.14159265358979323846;

// A new ARGB32 surface starts fully transparent, which the emblems, the parchment and the
// animation frames rely on, as they paint no background. On failure cairo returns a surface in an
// error state rather than null, and drawing on it does nothing. The scenes therefore don't check;
// main sees the error when it writes the PNG.
cairo_surface_t* newSurface(int w, int h)
{
    return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
}

// Paints the whole surface, so it has to come before anything else in a scene. Beyond `top` and
// `bottom` the end colours carry on: the village passes 540 as `bottom`, and rows 540 to 720 stay
// in the lower colour.
void verticalGradient(cairo_t* cr, double top, double bottom, const Rgb& upper, const Rgb& lower)
{
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, top, 0, bottom);
    cairo_pattern_add_color_stop_rgb(sky, 0, upper.r, upper.g, upper.b);
    cairo_pattern_add_color_stop_rgb(sky, 1, lower.r, lower.g, lower.b);
    cairo_set_source(cr, sky);
    cairo_paint(cr);
    // The context holds its own reference to the pattern, so only ours is given up here.
    cairo_pattern_destroy(sky);
}

// Stars over the upper part of the picture, above `horizon`.
void stars(cairo_t* cr, int w, double horizon, int count, uint32_t seed)
{
    Scatter scatter(seed);
    for (int i = 0; i < count; ++i) {
        const double x = scatter.between(0, w);
        // The second factor pulls stars towards the top edge, thinning them out near the horizon:
        // a draw of 200 with a factor of 0.5 lands at 100.
        const double y = scatter.between(0, horizon) * scatter.next();
        const double size = scatter.between(0.8, 2.2);
        setColour(cr, hex(0xFFF6D8), scatter.between(0.35, 0.95));
        cairo_arc(cr, x, y, size, 0, 2 * PI);
        cairo_fill(cr);
    }
}

// A ridge of hills across the picture: a wavy top edge around `height`, filled down to the
// bottom.
void hills(cairo_t* cr, int w, int h, double height, double wave, double phase, const Rgb& colour)
{
    // The outline starts and ends in the bottom corners, so the fill covers everything below the
    // ridge. Whatever should stand in front of a ridge must be drawn after it.
    cairo_move_to(cr, 0, h);
    // A step of 8 divides the scene width of 1280, so the last sample falls exactly on the right
    // edge. With a width that is no multiple of 8, the ridge would slope down to the corner from
    // the last sample.
    for (int x = 0; x <= w; x += 8) {
        const double t = double(x) / w;
        // The weights 0.6 and 0.4 add up to 1, so the edge stays within `wave` of `height`: 396
        // and 40 give rows 356 to 436. `phase` counts whole turns, so adding 1 to it gives the
        // same ridge.
        const double y = height - wave * (0.6 * std::sin(2 * PI * (t * 1.3 + phase)) +
                                          0.4 * std::sin(2 * PI * (t * 3.1 + phase * 2)));
        cairo_line_to(cr, x, y);
    }
    cairo_line_to(cr, w, h);
    cairo_close_path(cr);
    setColour(cr, colour);
    cairo_fill(cr);
}

// A cottage with a pointed roof and a lit window, standing on (x, base).
void cottage(cairo_t* cr, double x, double base, double size, const Rgb& wall, const Rgb& roof)
{
    // The walls are 0.7 of `size` high and the roof adds 0.6, so a cottage of size 100 rises 130
    // above its base.
    const double w = size, h = size * 0.7;
    cairo_rectangle(cr, x - w / 2, base - h, w, h);
    setColour(cr, wall);
    cairo_fill(cr);
    // The eaves reach 0.62 of the width to each side while the walls end at 0.5, which makes the
    // roof overhang.
    cairo_move_to(cr, x - w * 0.62, base - h);
    cairo_line_to(cr, x, base - h - size * 0.6);
    cairo_line_to(cr, x + w * 0.62, base - h);
    cairo_close_path(cr);
    setColour(cr, roof);
    cairo_fill(cr);
    const Rgb lamp = hex(0xFFC45A);
    // The glow goes down before the pane, so that the window keeps sharp edges on top of it.
    glow(cr, x - w * 0.18, base - h * 0.55, size * 0.55, lamp, 0.35);
    cairo_rectangle(cr, x - w * 0.28, base - h * 0.72, w * 0.2, h * 0.3);
    setColour(cr, lamp);
    cairo_fill(cr);
    cairo_rectangle(cr, x + w * 0.12, base - h * 0.62, w * 0.18, h * 0.62);
    setColour(cr, hex(0x2A1B12));
    cairo_fill(cr);
}

// A small shrine: steps, two pillars and a roof, its top centre at (x, top).
void shrine(cairo_t* cr, double x, double top, double size)
{
    const Rgb stone = hex(0x5C6478);
    const Rgb dark = hex(0x353A4A);
    // Every part is measured down from the roof's tip: the roof ends at 0.35 of `size`, the
    // pillars at 0.85 and the step at 0.95.
    cairo_move_to(cr, x - size * 0.6, top + size * 0.35);
    cairo_line_to(cr, x, top);
    cairo_line_to(cr, x + size * 0.6, top + size * 0.35);
    cairo_close_path(cr);
    setColour(cr, stone);
    cairo_fill(cr);
    for (int side = -1; side <= 1; side += 2) {
        cairo_rectangle(cr, x + side * size * 0.38 - size * 0.06, top + size * 0.35, size * 0.12, size * 0.5);
        setColour(cr, stone);
        cairo_fill(cr);
    }
    cairo_rectangle(cr, x - size * 0.26, top + size * 0.4, size * 0.52, size * 0.45);
    setColour(cr, dark);
    cairo_fill(cr);
    cairo_rectangle(cr, x - size * 0.55, top + size * 0.85, size * 1.1, size * 0.1);
    setColour(cr, stone);
    cairo_fill(cr);
}

// [SECTION] Emblems

void lanternEmblem(cairo_t* cr, double x, double y, double s)
{
    // `s` is the side of the emblem's square, and all offsets are fractions of it from the centre.
    // The glow gets half of it, the distance from the centre to the square's edge.
    glow(cr, x, y, s * 0.5, hex(0xFFB040), 0.55);
    roundedRect(cr, x - s * 0.16, y - s * 0.2, s * 0.32, s * 0.44, s * 0.05);
    fillAndStroke(cr, hex(0xFFD680), hex(0x6B4310), s * 0.03);
    cairo_move_to(cr, x, y + s * 0.14);
    cairo_curve_to(cr, x - s * 0.09, y + s * 0.02, x - s * 0.02, y - s * 0.04, x, y - s * 0.12);
    cairo_curve_to(cr, x + s * 0.02, y - s * 0.04, x + s * 0.09, y + s * 0.02, x, y + s * 0.14);
    setColour(cr, hex(0xE0601A));
    cairo_fill(cr);
    cairo_arc(cr, x, y - s * 0.28, s * 0.07, PI, 2 * PI);
    setColour(cr, hex(0x6B4310));
    cairo_set_line_width(cr, s * 0.03);
    cairo_stroke(cr);
}

void windEmblem(cairo_t* cr, double x, double y, double s)
{
    glow(cr, x, y, s * 0.5, hex(0xA8D8FF), 0.45);
    // The cap stays set on the context, and nothing in this file sets it back. In the strip the
    // oak is drawn after this, so its middle vein has round ends too.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // Three gusts, each a line curling up at its end: a dark edge under a pale stroke.
    for (int pass = 0; pass < 2; ++pass) {
        // The pass is the outer loop so that all three dark edges lie below all the pale strokes.
        setColour(cr, pass == 0 ? hex(0x2A5A8A) : hex(0xE8F6FF));
        cairo_set_line_width(cr, s * (pass == 0 ? 0.075 : 0.04));
        for (int i = 0; i < 3; ++i) {
            const double row = y - s * 0.14 + i * s * 0.14;
            const double len = s * (0.34 - 0.06 * i);
            cairo_move_to(cr, x - len, row);
            cairo_line_to(cr, x + len * 0.4, row);
            // The arc starts at the line's end, as its centre is one radius above the row. Running
            // in the negative direction takes it round the right side and back over the line;
            // cairo_arc with the same angles would go round the left.
            cairo_arc_negative(cr, x + len * 0.4, row - s * 0.06, s * 0.06, PI / 2, -PI / 2);
            cairo_stroke(cr);
        }
    }
}

void riverEmblem(cairo_t* cr, double x, double y, double s)
{
    glow(cr, x, y, s * 0.5, hex(0x40C8C0), 0.45);
    cairo_move_to(cr, x, y - s * 0.3);
    cairo_curve_to(cr, x + s * 0.06, y - s * 0.14, x + s * 0.22, y, x + s * 0.2, y + s * 0.12);
    // The angle 0.1 makes the arc start where the curve ends: 0.1 + 0.2 * sin(0.1) is about 0.12
    // of `s` below the centre. cairo joins a gap with a straight line, so changing one end without
    // the other puts a kink in the drop.
    cairo_arc(cr, x, y + s * 0.1, s * 0.2, 0.1, PI - 0.1);
    cairo_curve_to(cr, x - s * 0.22, y, x - s * 0.06, y - s * 0.14, x, y - s * 0.3);
    fillAndStroke(cr, hex(0x7FE6E0), hex(0x115E64), s * 0.025);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    setColour(cr, hex(0xE8FFFC));
    cairo_set_line_width(cr, s * 0.025);
    cairo_arc(cr, x - s * 0.05, y + s * 0.1, s * 0.1, PI * 0.6, PI * 1.1);
    cairo_stroke(cr);
}

void oakEmblem(cairo_t* cr, double x, double y, double s)
{
    glow(cr, x, y, s * 0.5, hex(0x8CD060), 0.45);
    cairo_move_to(cr, x, y + s * 0.32);
    // Points of the leaf as fractions of `s`, up the left side, over the tip and down the right.
    // The loop joins them in this order, so a new lobe has to go in at its place along the
    // outline.
    const double lobes[][2] = {{-0.12, 0.16}, {-0.2, 0.05}, {-0.14, -0.06}, {-0.18, -0.18},
                               {0, -0.32},    {0.18, -0.18}, {0.14, -0.06},  {0.2, 0.05},
                               {0.12, 0.16}};
    cairo_line_to(cr, x - s * 0.03, y + s * 0.22);
    for (const auto& lobe : lobes) {
        // Each lobe is reached through a notch nearer the middle vein. For {-0.2, 0.05} and `s`
        // 256 the notch is at about (-35.8, 17.3) from the centre and the lobe at (-51.2, 12.8).
        cairo_line_to(cr, x + s * lobe[0] * 0.7, y + s * lobe[1] * 0.95 + s * 0.02);
        cairo_line_to(cr, x + s * lobe[0], y + s * lobe[1]);
    }
    cairo_line_to(cr, x + s * 0.03, y + s * 0.22);
    cairo_close_path(cr);
    fillAndStroke(cr, hex(0x6FB846), hex(0x2E5A1A), s * 0.025);
    cairo_move_to(cr, x, y + s * 0.32);
    cairo_line_to(cr, x, y - s * 0.24);
    setColour(cr, hex(0x2E5A1A));
    cairo_set_line_width(cr, s * 0.02);
    cairo_stroke(cr);
}

// The number picks the emblem and also its place in the strip, and main.cpp names the cut-out
// pictures STORY_GOD0 to STORY_GOD3 by it. Reordering the cases changes which emblem each name
// shows. Any number other than 0, 1 or 2 gives the oak.
void emblem(cairo_t* cr, int god, double x, double y, double s)
{
    switch (god) {
    case 0:
        lanternEmblem(cr, x, y, s);
        break;
    case 1:
        windEmblem(cr, x, y, s);
        break;
    case 2:
        riverEmblem(cr, x, y, s);
        break;
    default:
        oakEmblem(cr, x, y, s);
        break;
    }
}

} // namespace

// [SECTION] Scenes

cairo_surface_t* drawVillage()
{
    // Painted from back to front: sky, stars, moon, two ridges, cottages, the near ridge and the
    // path. Each layer covers what lies below it, so the order of the calls sets the depth.
    cairo_surface_t* surface = newSurface(SCENE_W, SCENE_H);
    cairo_t* cr = cairo_create(surface);
    verticalGradient(cr, 0, SCENE_H * 0.75, hex(0x1B2250), hex(0xE89A5A));
    stars(cr, SCENE_W, SCENE_H * 0.45, 120, 7u);
    glow(cr, SCENE_W * 0.8, SCENE_H * 0.2, 120, hex(0xFFF2C8), 0.25);
    cairo_arc(cr, SCENE_W * 0.8, SCENE_H * 0.2, 38, 0, 2 * PI);
    setColour(cr, hex(0xFFF4D6));
    cairo_fill(cr);
    hills(cr, SCENE_W, SCENE_H, SCENE_H * 0.55, 40, 0.1, hex(0x3C3A5A));
    hills(cr, SCENE_W, SCENE_H, SCENE_H * 0.66, 28, 0.45, hex(0x2C3B3A));
    // Each cottage stands lower by 0.15 of its size, so the bigger ones look nearer: size 64
    // stands at about 542, size 100 at about 548.
    const double base = SCENE_H * 0.74;
    const double houses[][2] = {{0.18, 70}, {0.3, 90}, {0.43, 64}, {0.56, 100}, {0.7, 76}, {0.84, 88}};
    for (const auto& house : houses)
        cottage(cr, SCENE_W * house[0], base + house[1] * 0.15, house[1], hex(0x6A4A36), hex(0x3A2420));
    hills(cr, SCENE_W, SCENE_H, SCENE_H * 0.8, 10, 0.7, hex(0x1E2A22));
    // The path up from the village to the hills.
    cairo_move_to(cr, SCENE_W * 0.47, SCENE_H);
    // The path narrows from about 166 pixels at the bottom edge to 26 at row 576, the mean height
    // of the near ridge. Drawn before that ridge, it would be hidden by it.
    cairo_curve_to(cr, SCENE_W * 0.5, SCENE_H * 0.9, SCENE_W * 0.56, SCENE_H * 0.86, SCENE_W * 0.52, SCENE_H * 0.8);
    cairo_line_to(cr, SCENE_W * 0.54, SCENE_H * 0.8);
    cairo_curve_to(cr, SCENE_W * 0.6, SCENE_H * 0.86, SCENE_W * 0.58, SCENE_H * 0.92, SCENE_W * 0.6, SCENE_H);
    cairo_close_path(cr);
    setColour(cr, hex(0x8A7658));
    cairo_fill(cr);
    // This ends only the context; the surface lives on with the reference that goes to the caller.
    cairo_destroy(cr);
    return surface;
}

cairo_surface_t* drawShrines()
{
    cairo_surface_t* surface = newSurface(SCENE_W, SCENE_H);
    cairo_t* cr = cairo_create(surface);
    verticalGradient(cr, 0, SCENE_H, hex(0x0B1030), hex(0x34407A));
    stars(cr, SCENE_W, SCENE_H * 0.6, 220, 11u);
    hills(cr, SCENE_W, SCENE_H, SCENE_H * 0.7, 36, 0.3, hex(0x1A2140));
    // Four hilltops, one shrine on each; the emblems are drawn over them by the story.
    for (int god = 0; god < GOD_COUNT; ++god) {
        // The centres are 307.2 pixels apart and each hill is 340 wide at its foot, so neighbours
        // overlap slightly there. With another GOD_COUNT these factors no longer spread the hills
        // over the scene.
        const double x = SCENE_W * (0.14 + 0.24 * god);
        // Even numbers stand at row 403.2 and odd ones at 432, so that the hilltops don't form a
        // straight line.
        const double top = SCENE_H * (0.56 + 0.04 * (god % 2));
        cairo_move_to(cr, x - 170, SCENE_H);
        cairo_curve_to(cr, x - 120, top + 60, x - 60, top + 40, x, top + 40);
        cairo_curve_to(cr, x + 60, top + 40, x + 120, top + 60, x + 170, SCENE_H);
        cairo_close_path(cr);
        setColour(cr, hex(0x232C4E));
        cairo_fill(cr);
        // With size 90 the step's lower edge comes to `top` + 45.5, just under the crest at `top`
        // + 40, so the shrine sits in the hill instead of floating over it.
        shrine(cr, x, top - 40, 90);
    }
    hills(cr, SCENE_W, SCENE_H, SCENE_H * 0.9, 14, 0.8, hex(0x121830));
    cairo_destroy(cr);
    return surface;
}

cairo_surface_t* drawCardTable(Fonts& fonts)
{
    cairo_surface_t* surface = newSurface(SCENE_W, SCENE_H);
    cairo_t* cr = cairo_create(surface);
    // The wood of the table, board by board.
    Scatter scatter(23u);
    for (int board = 0; board < 6; ++board) {
        const double y = board * SCENE_H / 6.0;
        const Rgb wood = mix(hex(0x5A3520), hex(0x7A4A2A), scatter.next());
        cairo_rectangle(cr, 0, y, SCENE_W, SCENE_H / 6.0);
        setColour(cr, wood);
        cairo_fill(cr);
        setColour(cr, hex(0x2A160C), 0.35);
        cairo_set_line_width(cr, 1.2);
        for (int grain = 0; grain < 5; ++grain) {
            // The margin of 8 keeps the ends of the grain lines off the seams between the boards.
            const double gy = y + scatter.between(8, SCENE_H / 6.0 - 8);
            cairo_move_to(cr, 0, gy);
            cairo_curve_to(cr, SCENE_W * 0.3, gy + scatter.between(-6, 6), SCENE_W * 0.7, gy + scatter.between(-6, 6),
                           SCENE_W, gy);
            cairo_stroke(cr);
        }
        cairo_rectangle(cr, 0, y, SCENE_W, 3);
        setColour(cr, hex(0x1E0E06), 0.6);
        cairo_fill(cr);
    }
    // Warm light from the lantern at the top left, dark at the edges.
    glow(cr, SCENE_W * 0.2, SCENE_H * 0.3, SCENE_W * 0.75, hex(0xFFC060), 0.35);
    // A fan of five cards in the middle.
    const Theme& theme = classicTheme();
    const int fan[][2] = {{3, 0}, {0, 12}, {2, 11}, {1, 10}, {3, 9}};
    for (int i = 0; i < 5; ++i) {
        cairo_save(cr);
        // Moves the origin to the point all cards turn about, below the middle of the fan. The
        // angles run from -0.4 to 0.4 in steps of 0.2, left to right, and each later card overlaps
        // the one before.
        cairo_translate(cr, SCENE_W * 0.58, SCENE_H * 0.95);
        cairo_rotate(cr, (i - 2) * 0.2);
        // Still in scene pixels, since the scaling comes after it: CARD_W * 0.75 is half the width
        // of a card enlarged 1.5 times, which centres it, and its lower edge ends 80 above the
        // turning point.
        cairo_translate(cr, -CARD_W * 0.75, -CARD_H * 1.5 - 80);
        cairo_scale(cr, 1.5, 1.5);
        // The shadow goes under the face and is given in card units, so its offset of 4 and 6
        // becomes 6 and 9 pixels.
        roundedRect(cr, 4, 6, CARD_W, CARD_H, CARD_RADIUS);
        setColour(cr, hex(0x000000), 0.35);
        cairo_fill(cr);
        drawFace(cr, fonts, theme, fan[i][0], fan[i][1]);
        // Brings back the scene's coordinates; without it each card's turn and scale would add to
        // those before.
        cairo_restore(cr);
    }
    // The lantern's body; the story draws its flame as an animation over it.
    const double lx = SCENE_W * 0.2, ly = SCENE_H * 0.3;
    roundedRect(cr, lx - 60, ly - 80, 120, 170, 14);
    fillAndStroke(cr, hex(0x3A2A1A), hex(0x1A100A), 4);
    roundedRect(cr, lx - 44, ly - 60, 88, 130, 8);
    setColour(cr, hex(0xFFE0A0), 0.35);
    cairo_fill(cr);
    cairo_arc(cr, lx, ly - 92, 26, PI, 2 * PI);
    setColour(cr, hex(0x1A100A));
    cairo_set_line_width(cr, 7);
    cairo_stroke(cr);
    // The edges of the picture darken, as the lantern's light fades.
    cairo_pattern_t* vignette = cairo_pattern_create_radial(SCENE_W / 2.0, SCENE_H / 2.0, SCENE_H * 0.4,
                                                            SCENE_W / 2.0, SCENE_H / 2.0, SCENE_W * 0.7);
    // Clear up to 288 pixels from the centre, then darker step by step. The corners are about 734
    // away, between the radii 288 and 896, and so reach a darkness of about 0.44. Painted last, it
    // dims the cards and the lantern too.
    cairo_pattern_add_color_stop_rgba(vignette, 0, 0, 0, 0, 0);
    cairo_pattern_add_color_stop_rgba(vignette, 1, 0, 0, 0, 0.6);
    cairo_set_source(cr, vignette);
    cairo_paint(cr);
    cairo_pattern_destroy(vignette);
    cairo_destroy(cr);
    return surface;
}

// [SECTION] Emblems, parchment and animations

cairo_surface_t* drawEmblems()
{
    // Square `god` covers EMBLEM_SIZE * god to EMBLEM_SIZE * (god + 1), the same rectangle
    // storyAnimations in main.cpp cuts out; the two must change together.
    cairo_surface_t* surface = newSurface(EMBLEM_SIZE * GOD_COUNT, EMBLEM_SIZE);
    cairo_t* cr = cairo_create(surface);
    for (int god = 0; god < GOD_COUNT; ++god)
        emblem(cr, god, EMBLEM_SIZE * (god + 0.5), EMBLEM_SIZE * 0.5, EMBLEM_SIZE);
    cairo_destroy(cr);
    return surface;
}

cairo_surface_t* drawParchment()
{
    cairo_surface_t* surface = newSurface(PARCHMENT_W, PARCHMENT_H);
    cairo_t* cr = cairo_create(surface);
    cairo_pattern_t* paper = cairo_pattern_create_linear(0, 0, 0, PARCHMENT_H);
    // The alpha of 0.94 at both ends lets a little of the scene show through the paper.
    cairo_pattern_add_color_stop_rgba(paper, 0, 0.98, 0.93, 0.80, 0.94);
    cairo_pattern_add_color_stop_rgba(paper, 1, 0.90, 0.82, 0.64, 0.94);
    roundedRect(cr, 6, 6, PARCHMENT_W - 12, PARCHMENT_H - 12, 26);
    cairo_set_source(cr, paper);
    // Keeps the outline for the border's stroke below. That stroke is centred on the outline, so
    // with a width of 5 it covers 3.5 to 8.5 pixels from the edge.
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(paper);
    setColour(cr, hex(0x8A5A22));
    cairo_set_line_width(cr, 5);
    cairo_stroke(cr);
    roundedRect(cr, 18, 18, PARCHMENT_W - 36, PARCHMENT_H - 36, 18);
    setColour(cr, hex(0xB8864A), 0.8);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    cairo_destroy(cr);
    return surface;
}

cairo_surface_t* drawLanternFrames()
{
    cairo_surface_t* surface = newSurface(LANTERN_SIZE * LANTERN_FRAMES, LANTERN_SIZE);
    cairo_t* cr = cairo_create(surface);
    for (int frame = 0; frame < LANTERN_FRAMES; ++frame) {
        // The frames share out one full turn, 60 degrees each, without repeating the first at the
        // end. Sway, height and glow use whole multiples of this phase, so the step from the last
        // frame back to the first is as smooth as the others.
        const double phase = 2 * PI * frame / LANTERN_FRAMES;
        const double x = LANTERN_SIZE * (frame + 0.5);
        const double y = LANTERN_SIZE * 0.62;
        const double sway = 4 * std::sin(phase);
        // The flame is between 0.32 and 0.40 of the frame high, about 41 to 51 pixels, and
        // flickers twice in each sway.
        const double height = LANTERN_SIZE * (0.36 + 0.04 * std::sin(phase * 2 + 1));
        glow(cr, x, y - 10, LANTERN_SIZE * (0.46 + 0.03 * std::cos(phase)), hex(0xFFB040), 0.6);
        cairo_move_to(cr, x, y + 12);
        cairo_curve_to(cr, x - 22, y, x - 10 + sway, y - height * 0.5, x + sway * 1.5, y - height);
        cairo_curve_to(cr, x + 10 + sway, y - height * 0.5, x + 22, y, x, y + 12);
        setColour(cr, hex(0xFF8A20));
        cairo_fill(cr);
        // The pale core is drawn over the flame, with its tip at 0.6 of the height and a smaller
        // sway, so that it leans along inside it.
        cairo_move_to(cr, x, y + 8);
        cairo_curve_to(cr, x - 10, y, x - 4 + sway, y - height * 0.35, x + sway, y - height * 0.6);
        cairo_curve_to(cr, x + 4 + sway, y - height * 0.35, x + 10, y, x, y + 8);
        setColour(cr, hex(0xFFF0A0));
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    return surface;
}

cairo_surface_t* drawStarFrames()
{
    cairo_surface_t* surface = newSurface(STARS_W, STARS_H * STAR_FRAMES);
    cairo_t* cr = cairo_create(surface);
    Scatter place(31u);
    const int count = 40;
    // Stars are the outer loop so that place and offset are drawn once for each star and hold in
    // all its frames. Drawn anew in each frame, the stars would jump about instead of twinkling.
    for (int star = 0; star < count; ++star) {
        const double x = place.between(10, STARS_W - 10);
        // The margin matches the largest size given to the glow, 3 + 5 = 8, to keep a star's light
        // out of the frames above and below.
        const double y = place.between(8, STARS_H - 8);
        const double offset = place.next();
        for (int frame = 0; frame < STAR_FRAMES; ++frame) {
            // Runs from 0 to 1, a quarter turn a frame: offset 0 gives 0.5, 1, 0.5, 0. The offset
            // lets each star brighten at its own time.
            const double light = 0.5 + 0.5 * std::sin(2 * PI * (double(frame) / STAR_FRAMES + offset));
            const double cy = y + frame * STARS_H;
            glow(cr, x, cy, 3 + 5 * light, hex(0xFFF6D8), 0.3 + 0.6 * light);
            cairo_arc(cr, x, cy, 1.2 + 0.8 * light, 0, 2 * PI);
            setColour(cr, hex(0xFFFFFF), 0.5 + 0.5 * light);
            cairo_fill(cr);
        }
    }
    cairo_destroy(cr);
    return surface;
}

} // namespace Storyart
