#pragma once
// A card set as the generator writes it: every picture the game looks up by name, drawn into
// one atlas PNG, and the card-set file that lists the atlas with one named part per picture,
// so a whole table draws from one texture.
//
// The pictures are drawn at twice the size the game gets and each 2 x 2 block of pixels is
// averaged into one. The game gets cells of ATLAS_CELL_W x ATLAS_CELL_H, the largest card a
// 1920 x 1080 table shows (Golf at the largest card size, about 176 pixels wide), so that no
// card is drawn larger than its picture; the game loads the atlas reduced to the cards of the
// screen it runs on, so a smaller screen takes no more memory for it.

#include "Paint.h"
#include "Theme.h"

#include <cairo/cairo.h>

#include <string>
#include <vector>

namespace Cardart {

// Atlas layout: cells of ATLAS_CELL_W x ATLAS_CELL_H in the written atlas, in the proportions
// of a card (CARD_W x CARD_H, the coordinates the pictures are drawn in). While drawing, every
// cell is ATLAS_SHRINK times larger (a picture is scaled by ATLAS_DRAW_SCALE) with a transparent
// gutter around it, wide enough that the smaller mipmap levels do not mix neighbours; the
// written atlas stays under 4096 pixels wide.
constexpr int ATLAS_CELL_W = 180;
constexpr int ATLAS_CELL_H = ATLAS_CELL_W * CARD_H / CARD_W;
static_assert(ATLAS_CELL_W * CARD_H % CARD_W == 0, "a cell keeps the card's proportions");
constexpr int ATLAS_GUTTER = 4;
constexpr int ATLAS_COLUMNS = 19;
constexpr int ATLAS_SHRINK = 2;
constexpr double ATLAS_DRAW_SCALE = double(ATLAS_CELL_W * ATLAS_SHRINK) / CARD_W;

// One named picture of the set and where it lies in the drawn atlas.
struct AtlasPart {
    std::string name; // the name the game looks up, e.g. "HERZ_DAME"
    int left = 0;
    int top = 0;
};

// A drawn card set: the atlas picture and the named parts cut from it. main.cpp makes one
// per theme and writes it; the contact sheet draws from its atlas.
class CardSet {
public:
    // Draws every picture of the theme's set.
    CardSet(const Theme& theme, Fonts& fonts);
    ~CardSet();
    CardSet(const CardSet&) = delete;
    CardSet& operator=(const CardSet&) = delete;

    // Writes "<out>/Cardsets/<Name>/cards.png" (the shrunk atlas) and "<out>/Cardsets/<Name>.kset";
    // false, with a message on stderr, when a file cannot be written.
    bool write(const std::string& outFolder) const;

    const Theme& theme() const { return m_theme; }
    // The atlas as drawn (a picture CARD_W x CARD_H times ATLAS_DRAW_SCALE), for the contact sheet.
    cairo_surface_t* atlas() const { return m_atlas; }
    const std::vector<AtlasPart>& parts() const { return m_parts; }
    // The part of that name; null when there is none.
    const AtlasPart* find(const std::string& name) const;

private:
    std::string fileText() const;
    // The drawn atlas shrunk by ATLAS_SHRINK: straight (not premultiplied) RGBA bytes, each
    // channel the rounded mean of the pixels it covers, alpha-weighted for the colours.
    std::vector<unsigned char> shrunkAtlas(int& width, int& height) const;

    const Theme& m_theme;
    cairo_surface_t* m_atlas = nullptr;
    std::vector<AtlasPart> m_parts;
};

// Writes the text (ASCII) as a UTF-16LE file with a byte-order mark, the form of the game's
// data files; false when it cannot.
bool writeUtf16File(const std::string& path, const std::string& text);

} // namespace Cardart
