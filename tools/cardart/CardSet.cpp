/*
 * Turns a theme into the game's card-set files. The constructor builds a list of named drawing
 * callbacks, runs each one in its own cell of a large cairo surface and records where the cell
 * lies. write() then shrinks that surface into a PNG and writes a UTF-16 description whose
 * coordinates are shrunk by the same factor, so picture and text stay in step. The position in the
 * list decides the cell, and the name is what find() and the description use.
 */
#include "CardSet.h"

#include "CardExtras.h"
#include "CardFaces.h"

#include <stb/stb_image_write.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>

namespace Cardart {

namespace {

// The index is the suit number that is also passed to the drawing functions, so reordering these
// words would put the wrong names on the pictures. VALUE_WORDS is tied to the card values in the
// same way, with 0 for the ace.
const char* const SUIT_WORDS[4] = {"KREUZ", "KARO", "PIK", "HERZ"};
const char* const VALUE_WORDS[13] = {"ASS", "2", "3", "4", "5", "6", "7", "8", "9", "10", "BUBE", "DAME", "KOENIG"};
const char* const PILE_WORDS[8] = {"VORRAT", "MUELL", "BASIS", "TABLEAU", "FAECHER", "ABLAGE", "RESERVE", "CELL"};

// The callback may hold references to the theme and the fonts, so a Picture must not outlive them.
struct Picture {
    std::string name;
    std::function<void(cairo_t*)> draw;
};

// Every picture of a set, in atlas order.
std::vector<Picture> pictures(const Theme& theme, Fonts& fonts)
{
    std::vector<Picture> list;
    // Loop variables are captured by value because the callbacks run after the loops have ended;
    // theme and fonts are captured by reference.
    for (int suit = 0; suit < 4; ++suit)
        for (int value = 0; value < 13; ++value)
            list.push_back({std::string(SUIT_WORDS[suit]) + "_" + VALUE_WORDS[value],
                            [&, suit, value](cairo_t* cr) { drawFace(cr, fonts, theme, suit, value); }});
    for (int i = 0; i < 20; ++i)
        list.push_back({"EXTRA_" + std::to_string(i), [&, i](cairo_t* cr) { drawStarCard(cr, fonts, theme, i); }});
    list.push_back({"JOKER", [&](cairo_t* cr) { drawJoker(cr, fonts, theme); }});
    // The names count from 1 while drawBack gets 0 to 3.
    for (int i = 0; i < 4; ++i)
        list.push_back({"BACK_" + std::to_string(i + 1), [&, i](cairo_t* cr) { drawBack(cr, theme, i, false); }});
    for (int i = 0; i < 4; ++i)
        list.push_back({"BACK_FLAT_" + std::to_string(i + 1), [&, i](cairo_t* cr) { drawBack(cr, theme, i, true); }});
    list.push_back({"SHAPE", [](cairo_t* cr) { drawShape(cr); }});
    list.push_back({"MARK", [](cairo_t* cr) { drawMark(cr); }});
    list.push_back({"INVALID", [](cairo_t* cr) { drawInvalid(cr); }});
    list.push_back({"WILDCARD", [&](cairo_t* cr) { drawWildcard(cr, theme); }});
    for (int kind = 0; kind < 8; ++kind)
        list.push_back({std::string("STAPEL_") + PILE_WORDS[kind], [&, kind](cairo_t* cr) { drawPile(cr, theme, kind); }});
    for (int suit = 0; suit < 4; ++suit)
        list.push_back({std::string("ACCEPTS_") + SUIT_WORDS[suit], [&, suit](cairo_t* cr) { drawSuitIcon(cr, theme, suit); }});
    // Negative numbers ask for the icons that stand for no single suit or value: -1 for the two
    // "ALL" icons, and -2 for the value icon with the bare name "ACCEPTS_".
    list.push_back({"ACCEPTS_ALL_F", [&](cairo_t* cr) { drawSuitIcon(cr, theme, -1); }});
    for (int value = 0; value < 13; ++value)
        list.push_back({std::string("ACCEPTS_") + VALUE_WORDS[value],
                        [&, value](cairo_t* cr) { drawValueIcon(cr, fonts, theme, value); }});
    list.push_back({"ACCEPTS_ALL_W", [&](cairo_t* cr) { drawValueIcon(cr, fonts, theme, -1); }});
    list.push_back({"ACCEPTS_", [&](cairo_t* cr) { drawValueIcon(cr, fonts, theme, -2); }});
    for (int i = 0; i < 4; ++i)
        list.push_back({"LOCK_" + std::to_string(i), [i](cairo_t* cr) { drawLock(cr, i); }});
    for (int i = 0; i < 4; ++i)
        list.push_back({"KEY_" + std::to_string(i), [i](cairo_t* cr) { drawKey(cr, i); }});
    return list;
}

} // namespace

// [SECTION] Drawing

CardSet::CardSet(const Theme& theme, Fonts& fonts) : m_theme(theme)
{
    // Only a reference to the theme is kept, so the theme has to live as long as the card set. The
    // fonts are used just while drawing here.
    const std::vector<Picture> list = pictures(theme, fonts);
    // A cell is 180 * 2 + 2 * 4 = 368 drawn pixels wide, gutters included. Nineteen columns make
    // 6992, which shrinks to 3496 in the written atlas.
    const int pitchX = ATLAS_CELL_W * ATLAS_SHRINK + 2 * ATLAS_GUTTER;
    const int pitchY = ATLAS_CELL_H * ATLAS_SHRINK + 2 * ATLAS_GUTTER;
    // Rounds up so that a partly filled last row still gets its space: the 121 pictures need (121
    // + 18) / 19 = 7 rows.
    const int rows = int((list.size() + ATLAS_COLUMNS - 1) / ATLAS_COLUMNS);
    m_atlas = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, ATLAS_COLUMNS * pitchX, rows * pitchY);
    cairo_t* cr = cairo_create(m_atlas);
    for (size_t i = 0; i < list.size(); ++i) {
        AtlasPart part;
        part.name = list[i].name;
        // Picture 20 is in column 1 of row 1, so its left edge is 368 + 4 = 372, or 186 once
        // shrunk. Pitch and gutter are multiples of ATLAS_SHRINK, which makes the later division
        // exact.
        part.left = int(i % ATLAS_COLUMNS) * pitchX + ATLAS_GUTTER;
        part.top = int(i / ATLAS_COLUMNS) * pitchY + ATLAS_GUTTER;
        cairo_save(cr);
        cairo_translate(cr, part.left, part.top);
        cairo_scale(cr, ATLAS_DRAW_SCALE, ATLAS_DRAW_SCALE);
        // The clip stops a drawing from spilling into the gutter or the next cell. It is set after
        // the scaling, so it is given in card units.
        cairo_rectangle(cr, 0, 0, CARD_W, CARD_H);
        cairo_clip(cr);
        cairo_new_path(cr);
        list[i].draw(cr);
        // Restoring drops the clip, the transformation, and the colours and line widths the
        // picture left behind, so each one starts from the same state.
        cairo_restore(cr);
        m_parts.push_back(part);
    }
    cairo_destroy(cr);
    // Cairo must finish its pending drawing before shrunkAtlas reads the pixels directly.
    cairo_surface_flush(m_atlas);
}

CardSet::~CardSet()
{
    cairo_surface_destroy(m_atlas);
}

const AtlasPart* CardSet::find(const std::string& name) const
{
    // The match is exact and case-sensitive.
    for (const AtlasPart& part : m_parts)
        if (part.name == name)
            return &part;
    return nullptr;
}

// [SECTION] Files

std::string CardSet::fileText() const
{
    const std::string& name = m_theme.name;
    std::string upper;
    // Just a to z are changed; other characters of the name are copied as they are.
    for (char c : name)
        upper += char(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    std::string text;
    text += "<!-- The \"" + name + "\" card set. Made by tools/cardart; edit the tool, not this file. -->\n";
    text += "<KARTENSET NAME=\"" + name + "\" DEFAULT_SIZE=\"" + m_theme.defaultSize + "\" TIP_COLOR1=\"" +
            m_theme.tipColour1 + "\" TIP_COLOR2=\"" + m_theme.tipColour2 + "\" COLOR_MARK=\"" + m_theme.markColour +
            "\" COLOR_SELECT1=\"8000ff00\" COLOR_SELECT2=\"80ff0000\">\n";
    // Each card set is a card-set set of its own, in which it is listed as "STANDARD": choosing
    // another set then chooses its card set, as the options' arrows and boxes do.
    text += "\t<KARTENSET_SETS> \"|" + name + "|\" \"|STANDARD|\" </KARTENSET_SETS>\n";
    text += "\t<!-- One atlas: faces, star cards, backs, pile pictures, icons and overlays. -->\n";
    text += "\t<TEXTUR2D NAME=\"" + upper + "_ATLAS\">\n";
    text += "\t\t<FILE FILENAME=\"data\\Cardsets\\" + name + "\\cards.png\"/>\n";
    // Positions are stored in drawn pixels and divided here to match the shrunk PNG: the first
    // part, at 4, is written as L="2".
    for (const AtlasPart& part : m_parts)
        text += "\t\t<TEX_PART NAME=\"" + part.name + "\" L=\"" + std::to_string(part.left / ATLAS_SHRINK) +
                "\" T=\"" + std::to_string(part.top / ATLAS_SHRINK) + "\" W=\"" + std::to_string(ATLAS_CELL_W) +
                "\" H=\"" + std::to_string(ATLAS_CELL_H) + "\"/>\n";
    text += "\t</TEXTUR2D>\n";
    text += "</KARTENSET>\n";
    return text;
}

bool CardSet::write(const std::string& outFolder) const
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(outFolder) / "Cardsets" / m_theme.name;
    std::error_code code;
    // With an error code the call reports failure instead of throwing, and a folder that already
    // exists is no error. The code is checked below before the PNG is tried, so both failures give
    // the same message.
    fs::create_directories(folder, code);
    const std::string png = (folder / "cards.png").string();
    int width = 0, height = 0;
    const std::vector<unsigned char> pixels = shrunkAtlas(width, height);
    if (code || stbi_write_png(png.c_str(), width, height, 4, pixels.data(), width * 4) == 0) {
        std::fprintf(stderr, "cardart: cannot write %s\n", png.c_str());
        return false;
    }
    // The description goes beside the set's folder, not into it. If writing it fails, the PNG
    // already written stays on disk.
    const std::string file = (fs::path(outFolder) / "Cardsets" / (m_theme.name + ".kset")).string();
    if (!writeUtf16File(file, fileText())) {
        std::fprintf(stderr, "cardart: cannot write %s\n", file.c_str());
        return false;
    }
    return true;
}

std::vector<unsigned char> CardSet::shrunkAtlas(int& width, int& height) const
{
    const int drawnWidth = cairo_image_surface_get_width(m_atlas);
    const int stride = cairo_image_surface_get_stride(m_atlas);
    const unsigned char* drawn = cairo_image_surface_get_data(m_atlas);
    width = drawnWidth / ATLAS_SHRINK;
    height = cairo_image_surface_get_height(m_atlas) / ATLAS_SHRINK;
    constexpr int COVERED = ATLAS_SHRINK * ATLAS_SHRINK;
    std::vector<unsigned char> out(std::size_t(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Cairo's pixels are premultiplied 0xAARRGGBB words: the sums of the premultiplied
            // colours over the sum of alpha give the straight colour of the mean.
            std::uint32_t sum[4] = {0, 0, 0, 0}; // alpha, red, green, blue
            for (int dy = 0; dy < ATLAS_SHRINK; ++dy)
                for (int dx = 0; dx < ATLAS_SHRINK; ++dx) {
                    std::uint32_t pixel;
                    // Copying the four bytes into a word gives the pixel in the machine's own byte
                    // order, the order in which cairo stores it, so the shifts below find the
                    // channels on either kind of machine.
                    std::memcpy(&pixel, drawn + std::size_t(y * ATLAS_SHRINK + dy) * stride +
                                            std::size_t(x * ATLAS_SHRINK + dx) * 4, 4);
                    for (int c = 0; c < 4; ++c)
                        sum[c] += (pixel >> (24 - 8 * c)) & 0xFF;
                }
            unsigned char* texel = &out[(std::size_t(y) * width + x) * 4];
            // Adding half the divisor rounds to the nearest value. One opaque red pixel among
            // three clear ones gives sums of 255 for alpha and red: red stays 255 and alpha
            // becomes (255 + 2) / 4 = 64, so edges do not darken. A fully clear block is written
            // as zeros, which also avoids dividing by zero. The largest product, 1020 * 255, fits
            // easily in 32 bits.
            for (int c = 1; c < 4; ++c)
                texel[c - 1] = sum[0] == 0 ? 0 : (unsigned char)((sum[c] * 255 + sum[0] / 2) / sum[0]);
            texel[3] = (unsigned char)((sum[0] + COVERED / 2) / COVERED);
        }
    }
    return out;
}

bool writeUtf16File(const std::string& path, const std::string& text)
{
    // The byte-order mark for little-endian UTF-16. Each character then becomes its own byte
    // followed by a zero, so "A" is 41 00; that is right for ASCII but would garble UTF-8
    // sequences.
    std::string bytes = "\xFF\xFE";
    for (char c : text) {
        bytes += c;
        bytes += '\0';
    }
    // Binary mode keeps the C library from expanding line ends, which would shift the byte pairs.
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        return false;
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    // Buffered bytes may reach the disk only on closing, so a full disk can show up here even
    // after fwrite succeeded.
    if (std::fclose(out) != 0)
        written = false;
    return written;
}

} // namespace Cardart
