#pragma once
// The court figures: what sets each jack, queen and king apart (costume colours and pattern,
// collar, head wear, hair, beard, which way the face turns and what the hand holds) and the
// parts a figure is drawn from. A figure is drawn in a box 100 units wide and 120 high whose
// bottom edge is the middle of the card; CourtCards.cpp fits that box into each half of the
// panel and turns the lower half over. The parts live in CourtHead.cpp (face, hair, beard,
// head wear), CourtBody.cpp (garment, collar, arm and hand) and CourtItems.cpp (what the
// figure holds).

#include "Paint.h"
#include "Theme.h"

namespace Cardart {

enum CourtRank { JACK = 10, QUEEN = 11, KING = 12 };

enum Headwear {
    CROWN_SPIKED,   // a band with tall points ending in pearls
    CROWN_ARCHED,   // a velvet cap under two arches and an orb with a cross
    CROWN_FLEURON,  // a band with three leaves
    CROWN_CAP,      // a tall velvet cap in an ermine brim, small points around it
    TIARA,          // a low band rising to a jewel over the brow
    CORONET_VEIL,   // a small crown over a veil that falls to the shoulders
    CROWN_TALL,     // a high crown of fleurs and pearls
    FLOWER_CIRCLET, // a gold circlet set with flowers
    CAP_FEATHER,    // a slanted cap with a long feather
    BERET,          // a wide flat cap with a curling plume
    BRIM_HAT,       // a broad-brimmed hat with a plume
    TURBAN,         // a rolled hood with a hanging tail
};

enum HairStyle { HAIR_CURLS, HAIR_LONG, HAIR_BRAIDS, HAIR_BOB, HAIR_SHORT };
enum Beard { BEARD_NONE, BEARD_FULL, BEARD_POINTED, BEARD_FORKED, BEARD_MOUSTACHE };
enum Pattern { PATTERN_LOZENGE, PATTERN_STRIPES, PATTERN_FLEURS, PATTERN_SCALES, PATTERN_CHECKER, PATTERN_PIPS,
               PATTERN_DOTS, PATTERN_CHEVRON };
enum Collar { COLLAR_ERMINE, COLLAR_LACE, COLLAR_RUFF, COLLAR_PLAIN, COLLAR_GOLD };
enum Item { ITEM_SWORD, ITEM_SCEPTRE, ITEM_AXE, ITEM_ORB, ITEM_ROSE, ITEM_FAN, ITEM_TULIP, ITEM_HALBERD, ITEM_TORCH,
            ITEM_BANNER, ITEM_ARROW };

// One figure's look. Colours are slots of the theme's court palette.
struct CourtLook {
    int rank;           // CourtRank
    int facing;         // -1 turned to the viewer's left, 0 straight ahead, 1 to the right
    CourtColour main;   // the robe
    CourtColour second; // the front panel, sleeves and hat
    Headwear headwear;
    HairStyle hair;
    unsigned hairColour; // 0xRRGGBB
    Beard beard;
    Pattern pattern;
    Collar collar;
    Item item;
    int itemSide; // -1 held on the viewer's left, 1 on the right
};

// The colours a figure is drawn in, taken from the theme for one card.
struct CourtInk {
    int suit;
    Rgb main, mainDark, second, secondDark;
    Rgb gold, goldDark, skin, skinShade, hair, hairDark;
    Rgb line;  // the outline of every part
    Rgb white; // linen, ermine and pearls
};

// The width of the outlines, in figure units.
constexpr double COURT_LINE = 1.1;

// Where the hand that holds the item is.
struct Point {
    double x, y;
};
Point handPoint(const CourtLook& look);
// Whether the item is a long one held upright (its shaft runs through the fist).
bool isLongItem(Item item);

// [SECTION] Head (CourtHead.cpp)
void drawHairBehind(cairo_t* cr, const CourtLook& look, const CourtInk& ink);
void drawHead(cairo_t* cr, const CourtLook& look, const CourtInk& ink);
void drawHairFront(cairo_t* cr, const CourtLook& look, const CourtInk& ink);
void drawBeard(cairo_t* cr, const CourtLook& look, const CourtInk& ink);
void drawHeadwear(cairo_t* cr, const CourtLook& look, const CourtInk& ink);

// [SECTION] Body (CourtBody.cpp)
void drawGarment(cairo_t* cr, const CourtLook& look, const CourtInk& ink);
// The part of the collar behind the neck (a standing lace collar), drawn before the head.
void drawCollarBehind(cairo_t* cr, const CourtLook& look, const CourtInk& ink);
// The collar round the neck (ermine, ruff, falling collar, chain or necklace), over the neck.
void drawCollar(cairo_t* cr, const CourtLook& look, const CourtInk& ink);
void drawArm(cairo_t* cr, const CourtLook& look, const CourtInk& ink);
void drawHand(cairo_t* cr, const CourtLook& look, const CourtInk& ink);

// [SECTION] Held items (CourtItems.cpp)
void drawItem(cairo_t* cr, const CourtLook& look, const CourtInk& ink);

} // namespace Cardart
