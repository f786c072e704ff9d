/*
 * Builds the two fixed looks of the cards and hands each out by constant reference. Each is filled
 * in on the first call and shared by all later ones. The numeric fields have no defaults in Theme,
 * so a field added there must be set in both functions. Positions are in pixels of the 200 by 290
 * card.
 */
#include "Theme.h"

namespace Cardart {

const Theme& classicTheme()
{
    static const Theme theme = [] {
        Theme t;
        t.name = "Classic";
        const Rgb red = hex(0xC0142B), black = hex(0x15161A);
        t.suit[CLUBS] = black;
        t.suit[DIAMONDS] = red;
        t.suit[SPADES] = black;
        t.suit[HEARTS] = red;
        t.paperTop = hex(0xFFFEFA);
        t.paperBottom = hex(0xF5F0E4);
        t.edge = hex(0x8C8574);
        t.indexFont = "DejaVuSerif-Bold.ttf";
        t.indexCap = 28;
        t.indexX = 19;
        t.indexTop = 13;
        t.indexPip = 19;
        t.indexGap = 7;
        t.tenSqueeze = 0.66;
        // The columns add up to the card's width (66 + 134 = 200) and the rows to its height (60 +
        // 230 = 290), which centres the pip field. The panel's edges below do the same; change
        // such values in pairs.
        t.colLeft = 66;
        t.colRight = 134;
        t.rowTop = 60;
        t.rowBottom = 230;
        t.pipWidth = 31;
        t.acePip = 84;
        t.panelLeft = 40;
        t.panelTop = 24;
        t.panelRight = 160;
        t.panelBottom = 266;
        t.gold = hex(0xD4A92A);
        t.goldDark = hex(0x8A6A10);
        t.skin = hex(0xF4D6B8);
        t.court[COURT_RED] = hex(0xC62B2B);
        t.court[COURT_BLUE] = hex(0x24489A);
        t.court[COURT_YELLOW] = hex(0xE9B52C);
        t.court[COURT_BLACK] = hex(0x24252B);
        t.court[COURT_GREEN] = hex(0x2E7A4C);
        t.courtInSuitColour = false;
        // The values follow the order of BackDesign: pattern, base, line, accent.
        t.back = {BACK_LATTICE, hex(0x9E1B24), hex(0xE9A6A0), hex(0xF6E7C8)};
        t.flatBack = {BACK_LATTICE, hex(0x1D3461), hex(0x4A6AA8), hex(0xE8DDB5)};
        t.pileLine = 0.55;
        // The largest size, 100 by 145, is half of CARD_W by CARD_H.
        t.defaultSize = "72 104 100 145";
        t.tipColour1 = "ff18b4ff";
        t.tipColour2 = "ffff40c0";
        t.markColour = "ffffd23c";
        return t;
    }();
    return theme;
}

const Theme& contrastTheme()
{
    static const Theme theme = [] {
        Theme t;
        t.name = "Contrast";
        t.suit[CLUBS] = hex(0x13803A);
        t.suit[DIAMONDS] = hex(0x1557C0);
        t.suit[SPADES] = hex(0x111111);
        t.suit[HEARTS] = hex(0xD3141C);
        t.paperTop = hex(0xFFFFFF);
        t.paperBottom = hex(0xF7F7F7);
        t.edge = hex(0x6E6E6E);
        t.indexFont = "DejaVuSans-Bold.ttf";
        // Capitals are half as high again as the classic 28, so the pip rows and the court panel
        // are narrower to make room.
        t.indexCap = 42;
        t.indexX = 26;
        t.indexTop = 11;
        t.indexPip = 25;
        t.indexGap = 6;
        t.tenSqueeze = 0.64;
        t.colLeft = 67;
        t.colRight = 133;
        t.rowTop = 86;
        t.rowBottom = 204;
        t.pipWidth = 25;
        t.acePip = 96;
        t.panelLeft = 56;
        t.panelTop = 22;
        t.panelRight = 144;
        t.panelBottom = 268;
        t.gold = hex(0xE0B22E);
        t.goldDark = hex(0x7A5A00);
        t.skin = hex(0xF6D7BA);
        // Red, blue and green repeat the colours of hearts, diamonds and clubs above; keep them
        // equal if either changes.
        t.court[COURT_RED] = hex(0xD3141C);
        t.court[COURT_BLUE] = hex(0x1557C0);
        t.court[COURT_YELLOW] = hex(0xF0B823);
        t.court[COURT_BLACK] = hex(0x1E1E1E);
        t.court[COURT_GREEN] = hex(0x13803A);
        t.courtInSuitColour = true;
        t.back = {BACK_DOTS, hex(0x1565C0), hex(0x64A8F0), hex(0xFFFFFF)};
        t.flatBack = {BACK_CHEVRON, hex(0x00695C), hex(0x1E8A7B), hex(0xFFFFFF)};
        t.pileLine = 0.75;
        t.defaultSize = "72 104 100 145";
        t.tipColour1 = "ff00b0ff";
        t.tipColour2 = "ffff40ff";
        t.markColour = "ffffe000";
        return t;
    }();
    return theme;
}

} // namespace Cardart
