#pragma once
// The looks of the card sets the generator draws. A theme holds everything that differs
// between two sets: suit colours, paper, fonts and the size of the corner indices, the pip
// field, the court-card panel, the back designs and the settings written to the card-set
// file. The drawing code (CardFaces.cpp, CardExtras.cpp) reads it; CardSet.cpp writes one
// set per theme.

#include "Paint.h"
#include "Suits.h"

#include <string>
#include <vector>

namespace Cardart {

// The size of a card picture in pixels: twice the largest card the card-set files allow.
constexpr int CARD_W = 200;
constexpr int CARD_H = 290;
constexpr double CARD_RADIUS = 13.0;

// The patterns a back can have (CardExtras.cpp draws them).
enum BackPattern { BACK_LATTICE, BACK_ROSETTE, BACK_DECO, BACK_DOTS, BACK_CHEVRON, BACK_RINGS };

// The slots of the court figures' palette: the colours of printed court cards.
enum CourtColour { COURT_RED, COURT_BLUE, COURT_YELLOW, COURT_BLACK, COURT_GREEN, COURT_COLOURS };

// A family of card backs (the four backs of a family share it).
struct BackDesign {
    BackPattern pattern;
    Rgb base;   // the field
    Rgb line;   // the pattern
    Rgb accent; // the medallion and the frame
};

// One look of the cards. The two looks are fixed in Theme.cpp; the drawing code takes every
// colour, font and position that differs between them from here.
struct Theme {
    std::string name; // the card set's NAME and its folder and file name

    Rgb suit[4];               // by Suit
    Rgb paperTop, paperBottom; // the face, as a gentle top-to-bottom gradient
    Rgb edge;                  // the outline of every card

    // Corner index: the rank's capital height, its centre x, its top, the pip under it.
    std::string indexFont;
    double indexCap, indexX, indexTop, indexPip, indexGap;
    double tenSqueeze; // "10" is narrowed to the width of one letter and a half

    // Pip field: column centres, the first and last row centre, the pip width.
    double colLeft, colRight, rowTop, rowBottom, pipWidth;
    double acePip;

    // Court-card panel.
    double panelLeft, panelTop, panelRight, panelBottom;
    Rgb gold, goldDark, skin;
    Rgb court[COURT_COLOURS]; // by CourtColour
    bool courtInSuitColour;   // every figure's robe takes the colour of its suit

    BackDesign back;     // the patterned backs
    BackDesign flatBack; // the quiet backs
    double pileLine; // opacity of the outline of an empty pile


    // The card-set file's settings.
    std::string defaultSize; // "minW minH maxW maxH"
    std::string tipColour1, tipColour2, markColour;
};

// The traditional red and black set.
const Theme& classicTheme();
// The four-colour set with large indices.
const Theme& contrastTheme();

} // namespace Cardart
