/*
 * Turns colours, shapes and text into Cairo calls on a context that the caller owns. The path
 * helpers only add outlines, which fillAndStroke or a Cairo call then paints; source, line width
 * and path stay in the context between calls, so the order of calls matters. Fonts loads each face
 * once and keeps it, and fillText draws with such a face in whatever source is set. A Fonts object
 * must outlive the use of its faces.
 */
#include "Paint.h"

#include <cairo/cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstdio>

namespace Cardart {

// Bits above the lowest 24 are ignored. For example 0xC0142B gives 192 / 255, 20 / 255 and 43 /
// 255, about 0.75, 0.08 and 0.17.
Rgb hex(unsigned rgb)
{
    return Rgb{((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0};
}

Rgb mix(const Rgb& a, const Rgb& b, double t)
{
    return Rgb{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

void setColour(cairo_t* cr, const Rgb& colour, double alpha)
{
    cairo_set_source_rgba(cr, colour.r, colour.g, colour.b, alpha);
}

void glow(cairo_t* cr, double x, double y, double r, const Rgb& colour, double alpha)
{
    cairo_pattern_t* light = cairo_pattern_create_radial(x, y, 0, x, y, r);
    cairo_pattern_add_color_stop_rgba(light, 0, colour.r, colour.g, colour.b, alpha);
    cairo_pattern_add_color_stop_rgba(light, 1, colour.r, colour.g, colour.b, 0);
    // The gradient remains the context's source afterwards, so set a colour again before painting
    // anything else.
    cairo_set_source(cr, light);
    cairo_arc(cr, x, y, r, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(light);
}

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r)
{
    // Keeps opposite corners from overlapping: a box 18 by 2.6 allows a radius of at most 1.3.
    r = std::fmin(r, std::fmin(w, h) / 2);
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void ellipsePath(cairo_t* cr, double x, double y, double rx, double ry)
{
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    // Undoing the scale before any stroke keeps the line evenly wide all round. Neither radius may
    // be zero, as Cairo rejects such a scale and puts the context in an error state.
    cairo_restore(cr);
}

void fillAndStroke(cairo_t* cr, const Rgb& fill, const Rgb& line, double width)
{
    setColour(cr, fill);
    cairo_fill_preserve(cr);
    setColour(cr, line);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

void strokeDiagonalLattice(cairo_t* cr, double w, double h, double step)
{
    // Starting at -h catches the diagonals that enter through the left side. Lines also run
    // outside the box, so clip if that matters; `step` must be positive or the loop won't end.
    for (double d = -h; d < w + h; d += step) {
        cairo_move_to(cr, d, 0);
        cairo_line_to(cr, d + h, h);
        cairo_move_to(cr, d, h);
        cairo_line_to(cr, d + h, 0);
    }
    cairo_stroke(cr);
}

// [SECTION] Fonts

namespace {

// Cairo tells keys apart by address, so the content is irrelevant.
const cairo_user_data_key_t FT_FACE_KEY{};

void doneFace(void* face)
{
    FT_Done_Face(static_cast<FT_Face>(face));
}

} // namespace

Fonts::Fonts(const std::string& folder) : m_folder(folder)
{
    if (FT_Init_FreeType(&m_library) != 0) {
        std::fprintf(stderr, "cardart: FreeType cannot start\n");
        m_library = nullptr;
    }
}

Fonts::~Fonts()
{
    for (auto& entry : m_faces)
        cairo_font_face_destroy(entry.second);
    m_faces.clear();
    // Cairo keeps scaled fonts in caches that hold the faces: empty them so every face is
    // done before its library.
    cairo_debug_reset_static_data();
    if (m_library)
        FT_Done_FreeType(m_library);
}

cairo_font_face_t* Fonts::face(const std::string& fileName)
{
    // Only loaded faces are stored; a file that failed is tried again, with its message, on the
    // next request.
    auto found = m_faces.find(fileName);
    if (found != m_faces.end())
        return found->second;
    if (!m_library)
        return nullptr;
    const std::string path = m_folder + "/" + fileName;
    FT_Face ftFace = nullptr;
    if (FT_New_Face(m_library, path.c_str(), 0, &ftFace) != 0) {
        std::fprintf(stderr, "cardart: cannot load the font %s\n", path.c_str());
        return nullptr;
    }
    cairo_font_face_t* face = cairo_ft_font_face_create_for_ft_face(ftFace, 0);
    // Ties the FreeType face to the Cairo face, so doneFace runs only once Cairo drops its last
    // reference. If that fails, no callback is attached and both must be released here.
    if (cairo_font_face_set_user_data(face, &FT_FACE_KEY, ftFace, doneFace) != CAIRO_STATUS_SUCCESS) {
        cairo_font_face_destroy(face);
        FT_Done_Face(ftFace);
        return nullptr;
    }
    // The map holds the reference, so callers must not destroy the face.
    m_faces[fileName] = face;
    return face;
}

// [SECTION] Text

void useUnhintedFont(cairo_t* cr, cairo_font_face_t* face)
{
    cairo_set_font_face(cr, face);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
}

double fillText(cairo_t* cr, cairo_font_face_t* face, const std::string& text, const TextPlacement& where)
{
    if (!face)
        return 0;
    cairo_save(cr);
    useUnhintedFont(cr, face);

    const double reference = 100.0;
    cairo_set_font_size(cr, reference);
    cairo_text_extents_t capital;
    cairo_text_extents(cr, "H", &capital);
    // Measures a capital at size 100 and scales from there: if "H" were 70 high, a capHeight of 28
    // would give 0.4.
    const double scale = capital.height > 0 ? where.capHeight / capital.height : 1.0;
    cairo_text_extents_t ink;
    cairo_text_extents(cr, text.c_str(), &ink);

    cairo_translate(cr, where.x, where.top + where.capHeight);
    cairo_scale(cr, scale * where.squeeze, scale);
    cairo_move_to(cr, -(ink.x_bearing + ink.width / 2), 0);
    cairo_text_path(cr, text.c_str());
    // The path survives the restore, while the caller's font and scale come back.
    cairo_restore(cr);
    cairo_fill(cr);
    return ink.width * scale * where.squeeze;
}

} // namespace Cardart
