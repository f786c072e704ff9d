/*
 * Lays finished card sets out on one sheet at half size and saves it as a PNG. Each set takes a
 * block of six rows: four suits, one row of backs and other single pictures, and one of piles and
 * overlays. Pictures are fetched by name from the set's drawn atlas through drawPart, so nothing
 * is drawn anew. The first background is stretched behind everything, and up to three are shown in
 * a strip at the bottom.
 */
#include "ContactSheet.h"

#include <cstdio>

namespace Cardart {

namespace {

const double SCALE = 0.5;
// A cell is a half-size card plus 6 pixels of space.
const int CELL_W = int(CARD_W * SCALE) + 6, CELL_H = int(CARD_H * SCALE) + 6;

void drawPart(cairo_t* cr, const CardSet& set, const std::string& name, double x, double y)
{
    const AtlasPart* part = set.find(name);
    // An unknown name leaves its cell empty and reports nothing.
    if (!part)
        return;
    cairo_save(cr);
    cairo_translate(cr, x, y);
    // The atlas holds cards enlarged by ATLAS_DRAW_SCALE, so dividing by it undoes that and a card
    // ends up CARD_W * SCALE wide. From here on, coordinates are atlas pixels.
    cairo_scale(cr, SCALE / ATLAS_DRAW_SCALE, SCALE / ATLAS_DRAW_SCALE);
    // Without this clip the paint below would put the whole atlas on the sheet, not just the one
    // part.
    cairo_rectangle(cr, 0, 0, CARD_W * ATLAS_DRAW_SCALE, CARD_H * ATLAS_DRAW_SCALE);
    cairo_clip(cr);
    // The negative offset slides the atlas until the part's corner lies on the origin, under the
    // clip.
    cairo_set_source_surface(cr, set.atlas(), -part->left, -part->top);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_restore(cr);
}

cairo_surface_t* backgroundSurface(const Background& background)
{
    const RgbImage& image = background.image;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, image.width, image.height);
    // Cairo wants a flush before its pixels are written directly and mark_dirty afterwards, or it
    // may work with stale contents.
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const std::uint8_t* p = &image.pixels[(std::size_t(y) * image.width + x) * 3];
            std::uint32_t v = 0xFF000000u | std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
            *reinterpret_cast<std::uint32_t*>(data + y * stride + x * 4) = v;
        }
    cairo_surface_mark_dirty(surface);
    return surface;
}

} // namespace

bool writeContactSheet(const std::vector<const CardSet*>& sets, const std::vector<Background>& backgrounds,
                       const std::string& path)
{
    const int setHeight = CELL_H * 6 + 20;
    // A third of the width of thirteen cells, less the 8 pixels that separate one background from
    // the next.
    const int bgW = 13 * CELL_W / 3 - 8, bgH = bgW * BACKGROUND_H / BACKGROUND_W;
    const int width = 13 * CELL_W + 20;
    const int height = int(sets.size()) * setHeight + bgH + 30;
    cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(sheet);

    // The felt behind the cards, as a player sees them.
    cairo_surface_t* felt = backgrounds.empty() ? nullptr : backgroundSurface(backgrounds[0]);
    if (felt) {
        cairo_save(cr);
        // The background is stretched to the sheet's full size, without keeping its proportions.
        // With no backgrounds the sheet stays black, as a new surface is zeroed.
        cairo_scale(cr, double(width) / BACKGROUND_W, double(height) / BACKGROUND_H);
        cairo_set_source_surface(cr, felt, 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_surface_destroy(felt);
    }

    // The order here is free, because pictures are found by name.
    static const char* const suits[4] = {"PIK", "HERZ", "KREUZ", "KARO"};
    static const char* const values[13] = {"ASS", "2", "3", "4", "5", "6", "7", "8", "9", "10", "BUBE", "DAME", "KOENIG"};
    double y = 10;
    for (const CardSet* set : sets) {
        for (int s = 0; s < 4; ++s)
            for (int v = 0; v < 13; ++v)
                drawPart(cr, *set, std::string(suits[s]) + "_" + values[v], 10 + v * CELL_W, y + s * CELL_H);
        // Backs, flat backs, joker, star cards and the empty piles with their rule icons.
        const char* row5[13] = {"BACK_1", "BACK_2", "BACK_3", "BACK_4", "BACK_FLAT_1", "BACK_FLAT_2", "BACK_FLAT_3",
                                "BACK_FLAT_4", "JOKER", "EXTRA_0", "EXTRA_7", "SHAPE", "INVALID"};
        for (int i = 0; i < 13; ++i)
            drawPart(cr, *set, row5[i], 10 + i * CELL_W, y + 4 * CELL_H);
        const char* piles[8] = {"STAPEL_VORRAT", "STAPEL_MUELL", "STAPEL_BASIS", "STAPEL_TABLEAU",
                                "STAPEL_FAECHER", "STAPEL_ABLAGE", "STAPEL_RESERVE", "STAPEL_CELL"};
        for (int i = 0; i < 8; ++i)
            drawPart(cr, *set, piles[i], 10 + i * CELL_W, y + 5 * CELL_H);
        // Icons lie over the foundation and tableau pictures at half strength, as in the game.
        const char* icons[4][2] = {{"ACCEPTS_HERZ", "ACCEPTS_ASS"}, {"ACCEPTS_ALL_F", "ACCEPTS_KOENIG"},
                                   {"ACCEPTS_PIK", "ACCEPTS_ALL_W"}, {"ACCEPTS_KARO", "ACCEPTS_10"}};
        for (int i = 0; i < 2; ++i) {
            // Both icons are gathered in a group that is then painted once at half strength.
            // Fading them one by one would let the first show through the second. Columns 2 and 3
            // hold the BASIS and TABLEAU piles.
            cairo_push_group(cr);
            drawPart(cr, *set, icons[i][0], 10 + (2 + i) * CELL_W, y + 5 * CELL_H);
            drawPart(cr, *set, icons[i][1], 10 + (2 + i) * CELL_W, y + 5 * CELL_H);
            cairo_pop_group_to_source(cr);
            cairo_paint_with_alpha(cr, 0.5);
        }
        // Overlays over faces: held mark, wildcard, lock and key.
        const char* overlays[5][2] = {{"HERZ_7", "MARK"}, {"PIK_DAME", "WILDCARD"}, {"KARO_9", "LOCK_0"},
                                      {"KREUZ_4", "KEY_2"}, {"HERZ_KOENIG", "LOCK_3"}};
        // The eight piles fill columns 0 to 7, so these five pairs take columns 8 to 12. The face
        // comes first in a pair because the second picture lies on top.
        for (int i = 0; i < 5; ++i) {
            drawPart(cr, *set, overlays[i][0], 10 + (8 + i) * CELL_W, y + 5 * CELL_H);
            drawPart(cr, *set, overlays[i][1], 10 + (8 + i) * CELL_W, y + 5 * CELL_H);
        }
        y += setHeight;
    }
    for (size_t i = 0; i < backgrounds.size() && i < 3; ++i) {
        cairo_surface_t* surface = backgroundSurface(backgrounds[i]);
        cairo_save(cr);
        cairo_translate(cr, 10 + double(i) * (bgW + 8), y);
        cairo_scale(cr, double(bgW) / BACKGROUND_W, double(bgH) / BACKGROUND_H);
        cairo_set_source_surface(cr, surface, 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_surface_destroy(surface);
    }
    // The context is released before the sheet is saved; the surface itself lives on until its own
    // destroy below.
    cairo_destroy(cr);
    const bool written = cairo_surface_write_to_png(sheet, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(sheet);
    if (!written)
        std::fprintf(stderr, "cardart: cannot write %s\n", path.c_str());
    return written;
}

} // namespace Cardart
