#pragma once
// Small drawing helpers shared by every picture the card-art generator draws: colours,
// rounded rectangles, and text set in a TrueType font through FreeType and Cairo.
//
// Every picture is drawn with Cairo's vector operations, anti-aliased, so a card can be
// drawn at any size; the generator draws faces at twice the largest size the game shows.

#include <cairo/cairo.h>

#include <cstdint>
#include <map>
#include <string>

typedef struct FT_LibraryRec_* FT_Library;

namespace Cardart {

// A colour with components from 0 to 1.
struct Rgb {
    double r = 0, g = 0, b = 0;
};

// The colour of a 0xRRGGBB value.
Rgb hex(unsigned rgb);
// The colour between a and b (t = 0 gives a, 1 gives b).
Rgb mix(const Rgb& a, const Rgb& b, double t);

// Sets the source of the context to the colour with the given opacity.
void setColour(cairo_t* cr, const Rgb& colour, double alpha = 1.0);
// Adds a rectangle with rounded corners of radius r to the current path.
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r);
// Adds an ellipse centred on (x, y) with radii rx and ry to the current path.
void ellipsePath(cairo_t* cr, double x, double y, double rx, double ry);
// Fills the current path with `fill`, then strokes it with `line` at the width; the path is
// used up.
void fillAndStroke(cairo_t* cr, const Rgb& fill, const Rgb& line, double width);
// A soft round glow of the colour around (x, y), fading from `alpha` at its centre to nothing
// at radius r.
void glow(cairo_t* cr, double x, double y, double r, const Rgb& colour, double alpha);

// A small fixed generator for scattered details (stars, trees, patches): the same numbers on
// every run and machine for the same seed.
class Scatter {
public:
    explicit Scatter(uint32_t seed) : m_state(seed) {}
    // A number from 0 up to (not including) 1.
    double next()
    {
        m_state = m_state * 1664525u + 1013904223u;
        return double(m_state >> 8) / double(1u << 24);
    }
    double between(double low, double high) { return low + (high - low) * next(); }

private:
    uint32_t m_state;
};

// Strokes lines at 45 degrees both ways, `step` apart, over the box (0, 0, w, h) in the
// current source and line width: the lattice of card backs and court-card panels.
void strokeDiagonalLattice(cairo_t* cr, double w, double h, double step);

// The fonts the generator draws text with, loaded once from TrueType files. Each face is
// handed to Cairo as a font face; the generator asks for fonts by file name.
class Fonts {
public:
    // Uses the fonts in `folder` (a folder of .ttf files).
    explicit Fonts(const std::string& folder);
    ~Fonts();
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;

    // The Cairo face of the font file (for example "DejaVuSerif-Bold.ttf"); null, with a
    // message on stderr, when the file cannot be loaded.
    cairo_font_face_t* face(const std::string& fileName);

private:
    std::string m_folder;
    FT_Library m_library = nullptr;
    std::map<std::string, cairo_font_face_t*> m_faces;
};

// Where a text is placed: horizontally centred on x by its ink, with the top of a capital
// letter at `top`; `capHeight` is the height of a capital in pixels and `squeeze` narrows
// the text (1 keeps its width).
struct TextPlacement {
    double x = 0;
    double top = 0;
    double capHeight = 10;
    double squeeze = 1.0;
};

// Makes the face the context's font, with unhinted outlines: the same shapes at every size
// and on every machine.
void useUnhintedFont(cairo_t* cr, cairo_font_face_t* face);

// Fills the text (UTF-8) in the current source colour at the placement. Returns the ink
// width it took.
double fillText(cairo_t* cr, cairo_font_face_t* face, const std::string& text, const TextPlacement& where);

} // namespace Cardart
