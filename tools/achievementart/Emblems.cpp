// The emblems on the achievements' medals, one small line drawing per counter the game keeps:
// cards moved, cards home, refused drops, points, hints, undo and redo, shuffles, combos,
// levels, stars, the four gods and the time played. Each is drawn around (0, 0) in the
// context's present source, lines of a tenth of the emblem's size with round ends.

#include "MedalPictures.h"

#include <cmath>
#include <functional>
#include <map>

namespace Achievementart {

namespace {

// [SECTION] Shapes

// A card outline, w x h, centred on (x, y), turned by `angle` radians.
void cardPath(cairo_t* cr, double x, double y, double w, double h, double angle)
{
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, angle);
    Cardart::roundedRect(cr, -w / 2, -h / 2, w, h, w * 0.14);
    cairo_restore(cr);
}

// A five-pointed star of outer radius r centred on (x, y).
void starPath(cairo_t* cr, double x, double y, double r)
{
    for (int i = 0; i < 10; ++i) {
        const double a = -PI / 2 + i * PI / 5;
        const double radius = i % 2 == 0 ? r : r * 0.42;
        cairo_line_to(cr, x + std::cos(a) * radius, y + std::sin(a) * radius);
    }
    cairo_close_path(cr);
}

// An arrow head at (x, y) pointing along `angle`, with sides of length `length`.
void arrowHead(cairo_t* cr, double x, double y, double angle, double length)
{
    for (double side : {PI * 0.8, -PI * 0.8}) {
        cairo_move_to(cr, x, y);
        cairo_line_to(cr, x + std::cos(angle + side) * length, y + std::sin(angle + side) * length);
    }
    cairo_stroke(cr);
}

// A curved arrow around (0, 0): an arc of radius r from `from` to `to` (radians, clockwise
// when to > from) with its head at the end.
void curvedArrow(cairo_t* cr, double r, double from, double to, double head)
{
    cairo_new_path(cr);
    if (to > from)
        cairo_arc(cr, 0, 0, r, from, to);
    else
        cairo_arc_negative(cr, 0, 0, r, from, to);
    cairo_stroke(cr);
    const double tangent = to + (to > from ? PI / 2 : -PI / 2);
    arrowHead(cr, std::cos(to) * r, std::sin(to) * r, tangent, head);
}

// A straight arrow from (x1, y1) to (x2, y2) with its head at the end.
void straightArrow(cairo_t* cr, double x1, double y1, double x2, double y2, double head)
{
    cairo_move_to(cr, x1, y1);
    cairo_line_to(cr, x2, y2);
    cairo_stroke(cr);
    arrowHead(cr, x2, y2, std::atan2(y2 - y1, x2 - x1), head);
}

// The digits of a number, centred on (x, y), capitals `cap` high.
void number(cairo_t* cr, Cardart::Fonts& fonts, const std::string& digits, double x, double y, double cap)
{
    Cardart::TextPlacement where;
    where.x = x;
    where.top = y - cap / 2;
    where.capHeight = cap;
    Cardart::fillText(cr, fonts.face("DejaVuSerif-Bold.ttf"), digits, where);
}

// [SECTION] The emblems, s being the emblem's size

void cardsMoved(cairo_t* cr, double s)
{
    cardPath(cr, -s * 0.16, s * 0.02, s * 0.42, s * 0.6, -0.25);
    cairo_stroke(cr);
    cardPath(cr, s * 0.14, -s * 0.02, s * 0.42, s * 0.6, 0.2);
    cairo_stroke(cr);
    straightArrow(cr, -s * 0.32, s * 0.42, s * 0.3, s * 0.42, s * 0.12);
}

void cardsHome(cairo_t* cr, double s)
{
    for (int i = 0; i < 3; ++i) {
        cardPath(cr, 0, s * (0.12 - 0.08 * i), s * 0.44, s * 0.56, 0);
        cairo_stroke(cr);
    }
    cairo_move_to(cr, -s * 0.12, -s * 0.06);
    cairo_line_to(cr, -s * 0.02, s * 0.06);
    cairo_line_to(cr, s * 0.14, -s * 0.14);
    cairo_stroke(cr);
}

void moveRefused(cairo_t* cr, double s)
{
    cardPath(cr, 0, 0, s * 0.5, s * 0.7, 0);
    cairo_stroke(cr);
    cairo_move_to(cr, -s * 0.14, -s * 0.14);
    cairo_line_to(cr, s * 0.14, s * 0.14);
    cairo_move_to(cr, s * 0.14, -s * 0.14);
    cairo_line_to(cr, -s * 0.14, s * 0.14);
    cairo_stroke(cr);
}

void points(cairo_t* cr, double s)
{
    for (int i = 0; i < 3; ++i) {
        const double y = s * (0.3 - 0.16 * i);
        cairo_save(cr);
        cairo_translate(cr, 0, y);
        cairo_scale(cr, 1.0, 0.36);
        cairo_arc(cr, 0, 0, s * 0.34, 0, 2 * PI);
        cairo_restore(cr);
        cairo_stroke(cr);
    }
    starPath(cr, 0, -s * 0.24, s * 0.2);
    cairo_fill(cr);
}

void hint(cairo_t* cr, double s)
{
    cairo_arc(cr, 0, -s * 0.1, s * 0.26, PI * 0.75, PI * 2.25);
    cairo_line_to(cr, s * 0.11, s * 0.22);
    cairo_line_to(cr, -s * 0.11, s * 0.22);
    cairo_close_path(cr);
    cairo_stroke(cr);
    cairo_move_to(cr, -s * 0.1, s * 0.32);
    cairo_line_to(cr, s * 0.1, s * 0.32);
    cairo_move_to(cr, -s * 0.06, s * 0.41);
    cairo_line_to(cr, s * 0.06, s * 0.41);
    cairo_stroke(cr);
}

void undo(cairo_t* cr, double s)
{
    curvedArrow(cr, s * 0.3, PI * 0.1, -PI * 1.05, s * 0.14);
}

void redo(cairo_t* cr, double s)
{
    curvedArrow(cr, s * 0.3, PI * 0.9, PI * 2.05, s * 0.14);
}

// Two arrow heads and a bar: back to the start (forward false) or on to the end.
void skip(cairo_t* cr, double s, bool forward)
{
    const double d = forward ? 1.0 : -1.0;
    for (double x : {-0.22, 0.06}) {
        cairo_move_to(cr, d * s * x, -s * 0.24);
        cairo_line_to(cr, d * s * (x + 0.2), 0);
        cairo_line_to(cr, d * s * x, s * 0.24);
        cairo_stroke(cr);
    }
    cairo_move_to(cr, d * s * 0.36, -s * 0.26);
    cairo_line_to(cr, d * s * 0.36, s * 0.26);
    cairo_stroke(cr);
}

void shuffle(cairo_t* cr, double s)
{
    cairo_move_to(cr, -s * 0.38, -s * 0.2);
    cairo_curve_to(cr, -s * 0.05, -s * 0.2, s * 0.05, s * 0.2, s * 0.34, s * 0.2);
    cairo_stroke(cr);
    arrowHead(cr, s * 0.38, s * 0.2, 0, s * 0.13);
    cairo_move_to(cr, -s * 0.38, s * 0.2);
    cairo_curve_to(cr, -s * 0.05, s * 0.2, s * 0.05, -s * 0.2, s * 0.34, -s * 0.2);
    cairo_stroke(cr);
    arrowHead(cr, s * 0.38, -s * 0.2, 0, s * 0.13);
}

void chain(cairo_t* cr, double s)
{
    for (int i = 0; i < 3; ++i) {
        cairo_save(cr);
        cairo_translate(cr, s * (-0.26 + 0.26 * i), s * (i % 2 == 0 ? 0.04 : -0.04));
        cairo_rotate(cr, -0.5);
        Cardart::roundedRect(cr, -s * 0.18, -s * 0.09, s * 0.36, s * 0.18, s * 0.09);
        cairo_restore(cr);
        cairo_stroke(cr);
    }
}

void lightning(cairo_t* cr, double s)
{
    cairo_move_to(cr, s * 0.08, -s * 0.42);
    cairo_line_to(cr, -s * 0.22, s * 0.06);
    cairo_line_to(cr, -s * 0.01, s * 0.06);
    cairo_line_to(cr, -s * 0.1, s * 0.42);
    cairo_line_to(cr, s * 0.22, -s * 0.08);
    cairo_line_to(cr, s * 0.01, -s * 0.08);
    cairo_close_path(cr);
    cairo_fill(cr);
}

void flag(cairo_t* cr, double s)
{
    cairo_move_to(cr, -s * 0.24, s * 0.42);
    cairo_line_to(cr, -s * 0.24, -s * 0.4);
    cairo_stroke(cr);
    cairo_move_to(cr, -s * 0.24, -s * 0.38);
    cairo_curve_to(cr, -s * 0.06, -s * 0.46, s * 0.1, -s * 0.28, s * 0.32, -s * 0.36);
    cairo_line_to(cr, s * 0.32, -s * 0.02);
    cairo_curve_to(cr, s * 0.1, s * 0.06, -s * 0.06, -s * 0.12, -s * 0.24, -s * 0.04);
    cairo_close_path(cr);
    cairo_fill(cr);
}

void crown(cairo_t* cr, double s)
{
    cairo_move_to(cr, -s * 0.36, s * 0.22);
    cairo_line_to(cr, -s * 0.4, -s * 0.2);
    cairo_line_to(cr, -s * 0.16, s * 0.0);
    cairo_line_to(cr, 0, -s * 0.3);
    cairo_line_to(cr, s * 0.16, s * 0.0);
    cairo_line_to(cr, s * 0.4, -s * 0.2);
    cairo_line_to(cr, s * 0.36, s * 0.22);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_move_to(cr, -s * 0.36, s * 0.34);
    cairo_line_to(cr, s * 0.36, s * 0.34);
    cairo_stroke(cr);
}

void star(cairo_t* cr, double s)
{
    starPath(cr, 0, s * 0.03, s * 0.42);
    cairo_fill(cr);
}

void stars(cairo_t* cr, double s)
{
    starPath(cr, -s * 0.17, s * 0.12, s * 0.26);
    cairo_fill(cr);
    starPath(cr, s * 0.2, -s * 0.14, s * 0.22);
    cairo_fill(cr);
}

// The four gods: the sun, the moon, the waves and the mountain.
void god(cairo_t* cr, double s, int which)
{
    switch (which) {
    case 0:
        cairo_arc(cr, 0, 0, s * 0.17, 0, 2 * PI);
        cairo_fill(cr);
        for (int i = 0; i < 8; ++i) {
            const double a = i * PI / 4;
            cairo_move_to(cr, std::cos(a) * s * 0.27, std::sin(a) * s * 0.27);
            cairo_line_to(cr, std::cos(a) * s * 0.41, std::sin(a) * s * 0.41);
        }
        cairo_stroke(cr);
        break;
    case 1:
        cairo_arc(cr, 0, 0, s * 0.36, PI * 0.3, PI * 1.7);
        cairo_arc_negative(cr, s * 0.14, -s * 0.02, s * 0.28, PI * 1.55, PI * 0.45);
        cairo_close_path(cr);
        cairo_fill(cr);
        break;
    case 2:
        for (int row = 0; row < 3; ++row) {
            const double y = s * (-0.2 + 0.2 * row);
            cairo_move_to(cr, -s * 0.38, y);
            for (int wave = 0; wave < 2; ++wave) {
                const double x = -s * 0.38 + wave * s * 0.38;
                cairo_curve_to(cr, x + s * 0.1, y - s * 0.12, x + s * 0.28, y + s * 0.12, x + s * 0.38, y);
            }
            cairo_stroke(cr);
        }
        break;
    default:
        cairo_move_to(cr, -s * 0.42, s * 0.3);
        cairo_line_to(cr, -s * 0.1, -s * 0.3);
        cairo_line_to(cr, s * 0.06, -s * 0.02);
        cairo_line_to(cr, s * 0.18, -s * 0.18);
        cairo_line_to(cr, s * 0.42, s * 0.3);
        cairo_close_path(cr);
        cairo_fill(cr);
        break;
    }
}

void hourglass(cairo_t* cr, double s)
{
    cairo_move_to(cr, -s * 0.26, -s * 0.4);
    cairo_line_to(cr, s * 0.26, -s * 0.4);
    cairo_move_to(cr, -s * 0.26, s * 0.4);
    cairo_line_to(cr, s * 0.26, s * 0.4);
    cairo_stroke(cr);
    cairo_move_to(cr, -s * 0.2, -s * 0.4);
    cairo_curve_to(cr, -s * 0.2, -s * 0.1, 0, -s * 0.06, 0, 0);
    cairo_curve_to(cr, 0, s * 0.06, -s * 0.2, s * 0.1, -s * 0.2, s * 0.4);
    cairo_move_to(cr, s * 0.2, -s * 0.4);
    cairo_curve_to(cr, s * 0.2, -s * 0.1, 0, -s * 0.06, 0, 0);
    cairo_curve_to(cr, 0, s * 0.06, s * 0.2, s * 0.1, s * 0.2, s * 0.4);
    cairo_stroke(cr);
    cairo_move_to(cr, -s * 0.14, s * 0.36);
    cairo_line_to(cr, 0, s * 0.18);
    cairo_line_to(cr, s * 0.14, s * 0.36);
    cairo_close_path(cr);
    cairo_fill(cr);
}

// A laurel of two branches: the emblem of an achievement the tool knows no picture for.
void laurel(cairo_t* cr, double s)
{
    for (double side : {-1.0, 1.0}) {
        cairo_new_path(cr);
        cairo_arc(cr, 0, 0, s * 0.34, side < 0 ? PI * 0.6 : PI * -0.6 + 2 * PI, side < 0 ? PI * 1.3 : PI * 1.7);
        cairo_stroke(cr);
        for (int i = 0; i < 4; ++i) {
            const double a = side < 0 ? PI * (0.7 + 0.17 * i) : PI * (0.3 - 0.17 * i);
            cairo_save(cr);
            cairo_translate(cr, std::cos(a) * s * 0.34, std::sin(a) * s * 0.34);
            cairo_rotate(cr, a + side * PI * 0.25);
            cairo_scale(cr, 1.0, 0.45);
            cairo_arc(cr, s * 0.09, 0, s * 0.09, 0, 2 * PI);
            cairo_restore(cr);
            cairo_fill(cr);
        }
    }
}

// The number after `prefix` in the name, "" when the name does not start with it.
std::string numberAfter(const std::string& name, const std::string& prefix)
{
    if (name.rfind(prefix, 0) != 0)
        return std::string();
    const std::string rest = name.substr(prefix.size());
    if (rest.empty() || rest.find_first_not_of("0123456789") != std::string::npos)
        return std::string();
    return rest;
}

} // namespace

void drawEmblem(cairo_t* cr, const std::string& achievement, double size, Cardart::Fonts& fonts)
{
    cairo_set_line_width(cr, size * 0.1);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    const double s = size;
    static const std::map<std::string, std::function<void(cairo_t*, double)>> byName = {
        {"KARTEN_MOVED", cardsMoved},
        {"KARTEN_MOVE_TO_ZIEL", cardsHome},
        {"KARTEN_MOVE_ERROR", moveRefused},
        {"SCORE_CHANGED", points},
        {"TIPP_USED", hint},
        {"UNDO_USED", undo},
        {"REDO_USED", redo},
        {"UNDOSTART_USED", [](cairo_t* c, double z) { skip(c, z, false); }},
        {"REDOEND_USED", [](cairo_t* c, double z) { skip(c, z, true); }},
        {"SHUFFLE_USED", shuffle},
        {"COMBOS", chain},
        {"MAX_COMBO", lightning},
        {"LEVEL_PLAYED", flag},
        {"LEVEL_PERFECT", crown},
        {"EXTRACARDS", star},
        {"AC_TIME", hourglass},
    };
    const auto found = byName.find(achievement);
    if (found != byName.end()) {
        found->second(cr, s);
        return;
    }
    for (int which = 0; which < 4; ++which)
        if (achievement == "GOD" + std::to_string(which) + "_USED") {
            god(cr, s, which);
            return;
        }
    // A chapter's stars: all stars found in it (two stars) or its best level, with the
    // chapter's number (chapters count from 1 for the player).
    const std::string accumulated = numberAfter(achievement, "EXTRACARDS_CPT_ACCUM_");
    const std::string best = numberAfter(achievement, "EXTRACARDS_CPT_");
    const std::string chapter = accumulated.empty() ? best : accumulated;
    if (!chapter.empty() && chapter.size() < 4) {
        if (accumulated.empty())
            star(cr, s);
        else
            stars(cr, s);
        cairo_save(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        number(cr, fonts, std::to_string(std::stoi(chapter) + 1), accumulated.empty() ? 0.0 : -s * 0.17,
               accumulated.empty() ? s * 0.06 : s * 0.14, s * 0.2);
        cairo_restore(cr);
        return;
    }
    laurel(cr, s);
}

} // namespace Achievementart
