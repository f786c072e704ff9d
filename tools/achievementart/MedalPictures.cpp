// The medal sheets and the halo (see MedalPictures.h). A medal is a round plate with a raised
// rim hanging from a ribbon; its emblem is struck into the plate (a dark line with a light edge
// below it). Bronze, silver and gold differ in metal, ribbon colour and the number of small
// stars on the ribbon (one, two, three), so they also tell apart without colour. A medal not
// earned yet is a faint grey outline with its emblem, nothing more.
//
// [SECTION] Metals
// [SECTION] One medal
// [SECTION] Sheet and halo

#include "MedalPictures.h"

#include <cmath>

namespace Achievementart {

namespace {

// Where the plate sits in its frame, its rim's and its field's radii, and the emblem's size.
constexpr double CX = FRAME / 2.0;
constexpr double CY = FRAME * 0.6;
constexpr double RIM = FRAME * 0.36;
constexpr double FIELD = FRAME * 0.295;
constexpr double EMBLEM = FRAME * 0.4;

// [SECTION] Metals

struct Metal {
    Cardart::Rgb light, mid, dark;
    Cardart::Rgb ribbon, ribbonEdge;
};

// The metal of a medal kind 1 (bronze) to 3 (gold).
Metal metalOf(int kind)
{
    using Cardart::hex;
    switch (kind) {
    case 1:
        return {hex(0xF0B88A), hex(0xB8733A), hex(0x5E3414), hex(0x8E2A22), hex(0x4A1410)};
    case 2:
        return {hex(0xFFFFFF), hex(0xB9C0C8), hex(0x59606A), hex(0x2C5391), hex(0x142A50)};
    default:
        return {hex(0xFFF4B0), hex(0xE2B42A), hex(0x7A5608), hex(0x1F6B45), hex(0x0C3520)};
    }
}

// [SECTION] One medal

// The emblem alone, as an alpha mask the size of a frame.
cairo_surface_t* emblemMask(const std::string& achievement, Cardart::Fonts& fonts)
{
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, FRAME, FRAME);
    cairo_t* cr = cairo_create(mask);
    cairo_translate(cr, CX, CY);
    cairo_set_source_rgb(cr, 0, 0, 0);
    drawEmblem(cr, achievement, EMBLEM, fonts);
    cairo_destroy(cr);
    return mask;
}

// The ribbon above the plate: two tails meeting behind it, a band across their top with
// `stars` small stars on it.
void drawRibbon(cairo_t* cr, const Metal& metal, int stars)
{
    const double top = FRAME * 0.02, band = FRAME * 0.17, meet = CY - RIM * 0.5;
    for (double side : {-1.0, 1.0}) {
        cairo_move_to(cr, CX + side * FRAME * 0.27, top);
        cairo_line_to(cr, CX + side * FRAME * 0.07, top);
        cairo_line_to(cr, CX - side * FRAME * 0.06, meet);
        cairo_line_to(cr, CX + side * FRAME * 0.12, meet);
        cairo_close_path(cr);
        Cardart::fillAndStroke(cr, Cardart::mix(metal.ribbon, metal.ribbonEdge, side > 0 ? 0.25 : 0.0),
                               metal.ribbonEdge, 1.5);
    }
    Cardart::roundedRect(cr, CX - FRAME * 0.28, top, FRAME * 0.56, band, 3);
    Cardart::fillAndStroke(cr, metal.ribbon, metal.ribbonEdge, 1.5);
    for (int i = 0; i < stars; ++i) {
        const double x = CX + (i - (stars - 1) / 2.0) * FRAME * 0.13;
        const double y = top + band / 2;
        for (int p = 0; p < 10; ++p) {
            const double a = -PI / 2 + p * PI / 5;
            const double r = p % 2 == 0 ? FRAME * 0.055 : FRAME * 0.023;
            cairo_line_to(cr, x + std::cos(a) * r, y + std::sin(a) * r);
        }
        cairo_close_path(cr);
        Cardart::fillAndStroke(cr, metal.light, metal.dark, 1.0);
    }
}

// The plate of an earned medal: shadow, rim, field and the struck emblem.
void drawPlate(cairo_t* cr, const Metal& metal, cairo_surface_t* emblem)
{
    Cardart::ellipsePath(cr, CX + 2, CY + 3, RIM, RIM);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
    cairo_fill(cr);

    cairo_pattern_t* rim = cairo_pattern_create_linear(CX - RIM, CY - RIM, CX + RIM, CY + RIM);
    cairo_pattern_add_color_stop_rgb(rim, 0.0, metal.light.r, metal.light.g, metal.light.b);
    cairo_pattern_add_color_stop_rgb(rim, 0.5, metal.mid.r, metal.mid.g, metal.mid.b);
    cairo_pattern_add_color_stop_rgb(rim, 1.0, metal.dark.r, metal.dark.g, metal.dark.b);
    Cardart::ellipsePath(cr, CX, CY, RIM, RIM);
    cairo_set_source(cr, rim);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(rim);
    Cardart::setColour(cr, metal.dark);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);

    // The field is sunk: lit from the other side.
    cairo_pattern_t* field = cairo_pattern_create_linear(CX - FIELD, CY - FIELD, CX + FIELD, CY + FIELD);
    const Cardart::Rgb deep = Cardart::mix(metal.mid, metal.dark, 0.25);
    const Cardart::Rgb bright = Cardart::mix(metal.mid, metal.light, 0.55);
    cairo_pattern_add_color_stop_rgb(field, 0.0, deep.r, deep.g, deep.b);
    cairo_pattern_add_color_stop_rgb(field, 1.0, bright.r, bright.g, bright.b);
    Cardart::ellipsePath(cr, CX, CY, FIELD, FIELD);
    cairo_set_source(cr, field);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(field);
    Cardart::setColour(cr, metal.dark, 0.8);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);

    Cardart::setColour(cr, metal.light, 0.9);
    cairo_mask_surface(cr, emblem, 1.2, 1.2);
    Cardart::setColour(cr, metal.dark);
    cairo_mask_surface(cr, emblem, 0, 0);

    // A bright edge on the rim's upper left.
    cairo_new_path(cr);
    cairo_arc(cr, CX, CY, RIM - 2.5, PI * 1.05, PI * 1.45);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.55);
    cairo_set_line_width(cr, 2.0);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
}

// A gleam crossing the plate: frame 0 has none, frames 1 to SHINE_FRAMES - 1 move it from the
// lower left to the upper right.
void drawGleam(cairo_t* cr, int frame)
{
    if (frame == 0)
        return;
    const double t = double(frame) / (SHINE_FRAMES - 1); // 0.2 .. 1
    const double along = (t * 2.0 - 1.1) * RIM * 1.3;
    cairo_save(cr);
    Cardart::ellipsePath(cr, CX, CY, RIM, RIM);
    cairo_clip(cr);
    cairo_translate(cr, CX, CY);
    cairo_rotate(cr, -PI / 4);
    cairo_pattern_t* gleam = cairo_pattern_create_linear(along - RIM * 0.3, 0, along + RIM * 0.3, 0);
    cairo_pattern_add_color_stop_rgba(gleam, 0.0, 1, 1, 1, 0.0);
    cairo_pattern_add_color_stop_rgba(gleam, 0.5, 1, 1, 1, 0.6);
    cairo_pattern_add_color_stop_rgba(gleam, 1.0, 1, 1, 1, 0.0);
    cairo_rectangle(cr, along - RIM * 0.3, -RIM * 1.5, RIM * 0.6, RIM * 3);
    cairo_set_source(cr, gleam);
    cairo_fill(cr);
    cairo_pattern_destroy(gleam);
    cairo_restore(cr);
}

// A medal not earned yet: a dashed grey ring with the emblem, faint.
void drawUnearned(cairo_t* cr, cairo_surface_t* emblem)
{
    const Cardart::Rgb grey = Cardart::hex(0xA7ADB5);
    Cardart::ellipsePath(cr, CX, CY, RIM, RIM);
    Cardart::setColour(cr, Cardart::hex(0x30343A), 0.45);
    cairo_fill_preserve(cr);
    const double dashes[] = {6.0, 4.0};
    cairo_set_dash(cr, dashes, 2, 0);
    Cardart::setColour(cr, grey, 0.85);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
    Cardart::setColour(cr, grey, 0.7);
    cairo_mask_surface(cr, emblem, 0, 0);
}

} // namespace

// [SECTION] Sheet and halo

cairo_surface_t* drawMedalSheet(const std::string& achievement, Cardart::Fonts& fonts)
{
    cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, SHEET_W, SHEET_H);
    cairo_surface_t* emblem = emblemMask(achievement, fonts);
    cairo_t* cr = cairo_create(sheet);
    for (int kind = 0; kind < MEDAL_KINDS; ++kind) {
        const int frames = kind == 0 ? 1 : SHINE_FRAMES;
        for (int frame = 0; frame < frames; ++frame) {
            cairo_save(cr);
            cairo_translate(cr, frame * FRAME, kind * FRAME);
            cairo_rectangle(cr, 0, 0, FRAME, FRAME);
            cairo_clip(cr);
            if (kind == 0) {
                drawUnearned(cr, emblem);
            } else {
                const Metal metal = metalOf(kind);
                drawRibbon(cr, metal, kind);
                drawPlate(cr, metal, emblem);
                drawGleam(cr, frame);
            }
            cairo_restore(cr);
        }
    }
    cairo_destroy(cr);
    cairo_surface_destroy(emblem);
    cairo_surface_flush(sheet);
    return sheet;
}

cairo_surface_t* drawHalo()
{
    cairo_surface_t* halo = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, HALO, HALO);
    cairo_t* cr = cairo_create(halo);
    const double c = HALO / 2.0;
    cairo_pattern_t* ring = cairo_pattern_create_radial(c, c, 0, c, c, c);
    cairo_pattern_add_color_stop_rgba(ring, 0.0, 1.0, 0.86, 0.45, 0.0);
    cairo_pattern_add_color_stop_rgba(ring, 0.55, 1.0, 0.86, 0.45, 0.0);
    cairo_pattern_add_color_stop_rgba(ring, 0.8, 1.0, 0.9, 0.55, 0.85);
    cairo_pattern_add_color_stop_rgba(ring, 1.0, 1.0, 0.86, 0.45, 0.0);
    cairo_rectangle(cr, 0, 0, HALO, HALO);
    cairo_set_source(cr, ring);
    cairo_fill(cr);
    cairo_pattern_destroy(ring);
    cairo_destroy(cr);
    cairo_surface_flush(halo);
    return halo;
}

} // namespace Achievementart
