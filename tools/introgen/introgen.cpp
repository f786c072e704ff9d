// introgen: the intro video's pictures and sound, drawn by program.
//
//   introgen frames <file>   raw 640x360 BGRA frames at 25 per second (Cairo's byte order)
//   introgen sound <file>    the sound as a 16-bit stereo WAVE file at 44100 Hz
//   introgen branding <file> the engine's splash picture (PNG, 1024x768)
//
// Four cards slide onto a felt table and fan out, the title fades in, and everything fades to
// black; a soft chime rises with the cards. Deterministic: the same bytes on every run.

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Turns one timeline in seconds into matching picture and sound. writeFrames converts frame
// numbers into times, has drawFrame repaint a single Cairo surface and appends its pixels, while
// writeSound mixes bell notes into two sample buffers and packs them behind a header. Both take
// their length from LENGTH_SECONDS, but start times such as 1.6 s for title and chord are written
// out in each, so a change in one needs the same change in the other. writeBranding paints a
// separate still picture.
constexpr int WIDTH = 640;
constexpr int HEIGHT = 360;
constexpr int FRAMES_PER_SECOND = 25;
constexpr double LENGTH_SECONDS = 3.6;
constexpr int SAMPLE_RATE = 44100;
constexpr double PI = 3.14159265358979323846;

// Eases from 0 to 1 with zero slope at both ends: 0.25 gives 0.156 and 0.5 gives 0.5. The clamp
// lets callers pass times before the start or after the end, so a movement simply holds its first
// or last position.
double smooth(double t)
{
    t = std::clamp(t, 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

// [SECTION] Pictures

void roundedRectangle(cairo_t* cr, double x, double y, double w, double h, double r)
{
    // Drops any current point, so no stray line runs into the first corner. The straight sides
    // need no calls of their own, because cairo_arc joins its start to the last point.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, PI / 2, PI);
    cairo_arc(cr, x + r, y + r, r, PI, 3 * PI / 2);
    cairo_close_path(cr);
}

// A suit sign drawn from curves, centred on (0, 0), about `size` tall.
void suitPath(cairo_t* cr, int suit, double size)
{
    const double s = size / 2.0;
    switch (suit) {
    case 0: // heart
        cairo_move_to(cr, 0, s * 0.9);
        cairo_curve_to(cr, -s * 1.4, -s * 0.1, -s * 0.7, -s * 1.1, 0, -s * 0.45);
        cairo_curve_to(cr, s * 0.7, -s * 1.1, s * 1.4, -s * 0.1, 0, s * 0.9);
        break;
    case 1: // diamond
        cairo_move_to(cr, 0, -s);
        cairo_line_to(cr, s * 0.72, 0);
        cairo_line_to(cr, 0, s);
        cairo_line_to(cr, -s * 0.72, 0);
        break;
    case 2: // spade
        cairo_move_to(cr, 0, -s * 0.95);
        cairo_curve_to(cr, s * 1.4, s * 0.05, s * 0.7, s * 0.85, 0, s * 0.3);
        cairo_curve_to(cr, -s * 0.7, s * 0.85, -s * 1.4, s * 0.05, 0, -s * 0.95);
        cairo_close_path(cr);
        // The stem runs the same way round as the body, clockwise on screen, so under Cairo's
        // default winding rule their overlap stays filled instead of becoming a hole.
        cairo_move_to(cr, 0, s * 0.2);
        cairo_line_to(cr, s * 0.3, s * 0.95);
        cairo_line_to(cr, -s * 0.3, s * 0.95);
        break;
    default: // club
        cairo_new_sub_path(cr);
        cairo_arc(cr, 0, -s * 0.45, s * 0.38, 0, 2 * PI);
        cairo_new_sub_path(cr);
        cairo_arc(cr, -s * 0.45, s * 0.12, s * 0.38, 0, 2 * PI);
        cairo_new_sub_path(cr);
        cairo_arc(cr, s * 0.45, s * 0.12, s * 0.38, 0, 2 * PI);
        cairo_move_to(cr, 0, 0);
        cairo_line_to(cr, s * 0.3, s * 0.95);
        cairo_line_to(cr, -s * 0.3, s * 0.95);
        break;
    }
    cairo_close_path(cr);
}

// Alpha scales every layer, so 0 leaves no trace of a card that has not set off yet. The outer
// save and restore keep this card's shift and turn out of the next one.
void drawCard(cairo_t* cr, int suit, double cx, double cy, double angle, double alpha)
{
    const double w = 92, h = 132;
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, angle);
    roundedRectangle(cr, -w / 2 + 4, -h / 2 + 6, w, h, 9); // shadow
    cairo_set_source_rgba(cr, 0, 0, 0, 0.35 * alpha);
    cairo_fill(cr);
    roundedRectangle(cr, -w / 2, -h / 2, w, h, 9);
    cairo_set_source_rgba(cr, 0.99, 0.98, 0.95, alpha);
    cairo_fill_preserve(cr);
    cairo_set_source_rgba(cr, 0.55, 0.55, 0.5, alpha);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    const bool red = suit < 2;
    cairo_set_source_rgba(cr, red ? 0.78 : 0.08, red ? 0.1 : 0.08, red ? 0.12 : 0.1, alpha);
    suitPath(cr, suit, 54);
    cairo_fill(cr);
    for (int corner = 0; corner < 2; ++corner) {
        cairo_save(cr);
        // Turning before shifting puts the same offset, (-32, -48), at the top left for corner 0
        // and upside down at the bottom right for corner 1.
        cairo_rotate(cr, corner * PI);
        cairo_translate(cr, -w / 2 + 14, -h / 2 + 18);
        suitPath(cr, suit, 14);
        cairo_fill(cr);
        cairo_restore(cr);
    }
    cairo_restore(cr);
}

// Paints one moment, t in seconds, from back to front. The opaque felt covers the whole picture,
// which is what lets writeFrames reuse its surface without clearing it.
void drawFrame(cairo_t* cr, double t)
{
    cairo_pattern_t* felt = cairo_pattern_create_radial(WIDTH / 2.0, HEIGHT / 2.0, 40, WIDTH / 2.0, HEIGHT / 2.0, 420);
    cairo_pattern_add_color_stop_rgb(felt, 0, 0.11, 0.42, 0.22);
    cairo_pattern_add_color_stop_rgb(felt, 1, 0.03, 0.16, 0.08);
    cairo_set_source(cr, felt);
    cairo_paint(cr);
    cairo_pattern_destroy(felt);

    // The cards slide in one after the other, then fan out around the centre.
    const int order[4] = {2, 0, 3, 1};
    for (int i = 0; i < 4; ++i) {
        // Card i sets off at 0.15 + 0.18 * i seconds and takes 0.55, so the last one lands at
        // 1.24, just after the fan starts to open at 1.2.
        const double arrive = smooth((t - 0.15 - i * 0.18) / 0.55);
        const double fan = smooth((t - 1.2) / 0.6);
        // Runs from -1.5 to 1.5 across the cards, which keeps the fan even about the centre: once
        // open, they stand at x = 233, 291, 349 and 407.
        const double spread = (i - 1.5) * fan;
        const double cx = WIDTH / 2.0 + spread * 58 + (1.0 - arrive) * (i % 2 ? 420 : -420);
        const double cy = HEIGHT / 2.0 - 22 + std::abs(spread) * 9 + (1.0 - arrive) * 60;
        drawCard(cr, order[i], cx, cy, spread * 0.16 + (1.0 - arrive) * (i % 2 ? 0.8 : -0.8), arrive);
    }

    const double title = smooth((t - 1.6) / 0.7);
    cairo_select_font_face(cr, "DejaVu Serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 34);
    cairo_text_extents_t extents;
    const char* text = "Quindle Solitaire";
    cairo_text_extents(cr, text, &extents);
    // The ink starts x_bearing to the right of the pen, so that is taken off: a width of 300 with
    // a bearing of 2 puts the pen at 168 and the ink at 170 to 470.
    cairo_move_to(cr, (WIDTH - extents.width) / 2 - extents.x_bearing, HEIGHT - 52);
    cairo_set_source_rgba(cr, 0.98, 0.9, 0.62, title);
    cairo_show_text(cr, text);

    // Both values are the strength of the black laid over everything, so they come last. fadeIn
    // falls from 1 to 0 in the first 0.3 s, and fadeOut reaches about 0.99 on the last frame, at t
    // = 3.56.
    const double fadeOut = smooth((t - (LENGTH_SECONDS - 0.6)) / 0.6);
    const double fadeIn = 1.0 - smooth(t / 0.3);
    cairo_set_source_rgba(cr, 0, 0, 0, std::max(fadeIn, fadeOut));
    cairo_paint(cr);
}

int writeFrames(const char* path)
{
    FILE* out = std::fopen(path, "wb");
    if (!out)
        return 1;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, WIDTH, HEIGHT);
    cairo_t* cr = cairo_create(surface);
    const int frames = int(LENGTH_SECONDS * FRAMES_PER_SECOND);
    bool ok = true;
    for (int frame = 0; frame < frames && ok; ++frame) {
        drawFrame(cr, double(frame) / FRAMES_PER_SECOND);
        // Cairo must finish pending drawing before its pixels are read directly. Rows are written
        // one at a time because the stride may be wider than WIDTH * 4, and padding must not reach
        // the file.
        cairo_surface_flush(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        for (int row = 0; row < HEIGHT && ok; ++row)
            ok = std::fwrite(data + row * stride, 4, WIDTH, out) == size_t(WIDTH);
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    // fclose stands first so that the file is closed even after a failed write, and its result
    // counts because buffered bytes may fail only then.
    return std::fclose(out) == 0 && ok ? 0 : 1;
}

// [SECTION] Sound

void put16(std::vector<std::uint8_t>& bytes, unsigned value)
{
    bytes.push_back(std::uint8_t(value & 0xFF));
    bytes.push_back(std::uint8_t((value >> 8) & 0xFF));
}

void put32(std::vector<std::uint8_t>& bytes, unsigned value)
{
    put16(bytes, value & 0xFFFF);
    put16(bytes, value >> 16);
}

int writeSound(const char* path)
{
    const int frames = int(LENGTH_SECONDS * SAMPLE_RATE);
    std::vector<double> left(frames, 0.0), right(frames, 0.0);
    // A rising arpeggio, one soft bell note per card, and a chord under the title.
    const double notes[] = {523.25, 659.25, 783.99, 1046.5};
    // Adds a note to both channels from its start to the end of the sound, so notes may overlap. A
    // pan below 0 favours the left: -0.45 gives factors of 1.45 and 0.55.
    auto bell = [&](double startSeconds, double frequency, double gain, double pan) {
        const int first = int(startSeconds * SAMPLE_RATE);
        for (int i = first; i < frames; ++i) {
            const double t = double(i - first) / SAMPLE_RATE;
            // The rise takes 5 ms (t * 200 reaches 1 at 0.005), so the note starts without a
            // click, and the decay leaves about 4 percent after one second.
            const double envelope = std::exp(-t * 3.2) * std::min(1.0, t * 200.0);
            const double value = gain * envelope *
                                 (std::sin(2 * PI * frequency * t) + 0.35 * std::sin(2 * PI * frequency * 2.01 * t) +
                                  0.12 * std::sin(2 * PI * frequency * 3.98 * t));
            left[i] += value * (1.0 - pan);
            right[i] += value * (1.0 + pan);
        }
    };
    for (int i = 0; i < 4; ++i)
        bell(0.2 + i * 0.18, notes[i], 0.16, (i - 1.5) * 0.3);
    for (double frequency : {261.63, 392.0, 523.25, 659.25})
        bell(1.6, frequency, 0.09, 0.0);

    std::vector<std::uint8_t> bytes;
    const unsigned dataBytes = unsigned(frames) * 4u;
    bytes.insert(bytes.end(), {'R', 'I', 'F', 'F'});
    // The size counts what follows this field, so it leaves out the first 8 of the 44 header
    // bytes: 36 + 635040 = 635076.
    put32(bytes, 36 + dataBytes);
    bytes.insert(bytes.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(bytes, 16);
    put16(bytes, 1);
    put16(bytes, 2);
    put32(bytes, SAMPLE_RATE);
    put32(bytes, SAMPLE_RATE * 4);
    put16(bytes, 4);
    put16(bytes, 16);
    bytes.insert(bytes.end(), {'d', 'a', 't', 'a'});
    put32(bytes, dataBytes);
    const double fadeStart = (LENGTH_SECONDS - 0.6) * SAMPLE_RATE;
    for (int i = 0; i < frames; ++i) {
        // Falls in a straight line over the same last 0.6 s as the picture's fade, passing 0.5 at
        // sample frame 145530.
        const double fade = i < fadeStart ? 1.0 : 1.0 - (i - fadeStart) / (0.6 * SAMPLE_RATE);
        // Left comes before right in each frame. The clamp keeps a loud mix within 16 bits, and
        // the mask leaves the low half of a negative number: -0.5 becomes -16000, stored as
        // 0xC180.
        for (double value : {left[i], right[i]})
            put16(bytes, unsigned(std::int16_t(std::lround(std::clamp(value * fade, -1.0, 1.0) * 32000.0))) & 0xFFFF);
    }
    FILE* out = std::fopen(path, "wb");
    if (!out)
        return 1;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    return std::fclose(out) == 0 && ok ? 0 : 1;
}

// [SECTION] Branding picture

// A lantern of light on a dark ground, with the engine's name under it.
int writeBranding(const char* path)
{
    const int width = 1024, height = 768;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0.04, 0.05, 0.08);
    cairo_paint(cr);

    const double cx = width / 2.0, cy = height / 2.0 - 70;
    cairo_pattern_t* glow = cairo_pattern_create_radial(cx, cy, 10, cx, cy, 300);
    cairo_pattern_add_color_stop_rgba(glow, 0, 1.0, 0.78, 0.38, 0.55);
    // Beyond radius 300 the gradient carries on its last, fully transparent colour, so painting
    // the whole picture leaves the ground there unchanged.
    cairo_pattern_add_color_stop_rgba(glow, 1, 1.0, 0.6, 0.2, 0.0);
    cairo_set_source(cr, glow);
    cairo_paint(cr);
    cairo_pattern_destroy(glow);

    // The lantern: a ring on top, a roof, a glass body with a flame, a base.
    cairo_set_line_width(cr, 6);
    cairo_set_source_rgb(cr, 0.82, 0.66, 0.36);
    cairo_arc(cr, cx, cy - 128, 18, 0, 2 * PI);
    cairo_stroke(cr);
    cairo_move_to(cr, cx - 70, cy - 70);
    cairo_line_to(cr, cx, cy - 112);
    cairo_line_to(cr, cx + 70, cy - 70);
    cairo_close_path(cr);
    cairo_fill(cr);
    roundedRectangle(cr, cx - 56, cy - 70, 112, 150, 10);
    cairo_set_source_rgba(cr, 1.0, 0.85, 0.5, 0.25);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0.82, 0.66, 0.36);
    cairo_stroke(cr);
    cairo_move_to(cr, cx, cy - 40);
    cairo_curve_to(cr, cx + 30, cy, cx + 20, cy + 40, cx, cy + 45);
    cairo_curve_to(cr, cx - 20, cy + 40, cx - 30, cy, cx, cy - 40);
    cairo_set_source_rgb(cr, 1.0, 0.82, 0.45);
    cairo_fill(cr);
    cairo_rectangle(cr, cx - 70, cy + 80, 140, 16);
    cairo_set_source_rgb(cr, 0.82, 0.66, 0.36);
    cairo_fill(cr);

    cairo_select_font_face(cr, "DejaVu Serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 64);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, "LANTHORN", &extents);
    cairo_move_to(cr, (width - extents.width) / 2 - extents.x_bearing, cy + 200);
    cairo_set_source_rgb(cr, 0.95, 0.88, 0.7);
    cairo_show_text(cr, "LANTHORN");
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 24);
    cairo_text_extents(cr, "game engine", &extents);
    cairo_move_to(cr, (width - extents.width) / 2 - extents.x_bearing, cy + 245);
    cairo_set_source_rgb(cr, 0.7, 0.65, 0.55);
    cairo_show_text(cr, "game engine");

    cairo_surface_flush(surface);
    const bool ok = cairo_surface_write_to_png(surface, path) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return ok ? 0 : 1;
}

} // namespace

// The exit code is 2 for wrong arguments, which sets them apart from a writer's 1 for failed
// output.
int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "frames") == 0)
        return writeFrames(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "sound") == 0)
        return writeSound(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "branding") == 0)
        return writeBranding(argv[2]);
    std::fprintf(stderr, "usage: introgen frames <file> | introgen sound <file> | introgen branding <file>\n");
    return 2;
}
