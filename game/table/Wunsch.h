#pragma once
// Layout wishes: Solitaire::Wunsch, Solitaire::WunschKarte and the test whether a card fits one.
//
// A variant can ask for particular cards in particular places of the opening deal: an ace as
// the first card of a row, a card one higher than the card below it, a card that starts face
// up, locked and with a user name. Such a request is a wish, read from a "WUNSCH" element
// inside the "WUENSCHE" child of a layout node. The layout turns its wishes into concrete card
// card requests (`WunschKarte`, see Anordnung.h: getWishCandidates, getNextWish), and the
// deal reserves and places the deck cards that fit them. Matching never moves a card.
//
// [SECTION] Wunsch
// [SECTION] WunschKarte
// [SECTION] Matching

#include "game/table/RuleWords.h"

#include "platform/D3DXMath.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Lanthorn {
class XMLNode;
}

namespace Solitaire {

class Karte;

// [SECTION] Wunsch

// One wish of a layout node, kept by value in the layout's wish list in file order. It names
// the slot of the node it is for, the suit and value rules the card there must follow (plain
// codes, classes, or rules relative to the card below), and what the dealt card takes along:
// face up, lock and key vectors, wildcard and joker chances and a user name. Every wish made
// takes a fresh id from a process-wide counter, which ties the reserved cards to their slot.
struct Wunsch {
    Farbe farbe = FARBE_ALLES;          // "FARBE"
    Wert wert = WERT_ALLES;             // "WERT"
    unsigned position = 0;              // "POSITION": slot index in the layout node, 0 = its first card
    std::int8_t visible = 0;            // "VISIBLE" (low 8 bits, signed): above 0 the card starts
                                        // face up, below 0 face down, 0 as the pile deals it
    D3DXVECTOR4 key{0.0f, 0.0f, 0.0f, 0.0f};  // "KEY": up to four 0/1 values
    D3DXVECTOR4 lock{0.0f, 0.0f, 0.0f, 0.0f}; // "LOCK": up to four 0/1 values
    float wildcardProp = -1.0f;         // "IS_WILDCARD_PROP": negative = the deal's own chance
    float jokerProp = -1.0f;            // "IS_JOKER_PROP": the same for jokers
    int wishId = 0;                     // from the process-wide counter
    std::wstring userName;              // "USERNAME": given to the dealt card

    // A wish for any card at slot 0, with the next wish id.
    Wunsch();
    // Reads a "WUNSCH" element; `index` is its index among the "WUNSCH" children and the
    // slot when the element has no "POSITION". Missing keys keep their defaults; words outside
    // the vocabulary become NICHTS, which no card fits.
    Wunsch(Lanthorn::XMLNode& node, const unsigned& index);
    // Copies every field, the id included (a copy is the same wish, e.g. in a copied layout).
    Wunsch(const Wunsch& other) = default;
    Wunsch& operator=(const Wunsch& other) = default;
    ~Wunsch() = default;

    // Takes the next wish id: the counter's value, which then grows by 1.
    static int takeWishId();
    // Sets the counter; for tests that need known ids.
    static void resetWishIdCounter(int next = 0);

    // One readable line for tests and logs: "Wunsch #3 slot 2 HERZ VORHERIGE_PLUS visible".
    std::wstring toString() const;
};

// Reads every "WUNSCH" child of the "WUENSCHE" child of a layout node, appending them to
// `out` in file order. A node without "WUENSCHE" adds nothing.
void readWishes(Lanthorn::XMLNode& layoutNode, std::vector<Wunsch>& out);

// [SECTION] WunschKarte

// A concrete card request made from a wish for one slot: a suit (or suit class) and a
// value (or value class) that a deck card must fit, what the dealt card takes along, and the
// deck card the deal reserved for it (none until then). Copied field by field.
struct WunschKarte {
    Farbe farbe = FARBE_ALLES;
    Wert wert = WERT_ALLES;
    std::int8_t visible = 0; // above 0 face up, below 0 face down, 0 as dealt
    D3DXVECTOR4 key{0.0f, 0.0f, 0.0f, 0.0f};
    D3DXVECTOR4 lock{0.0f, 0.0f, 0.0f, 0.0f};
    float wildcardProp = -1.0f;
    float jokerProp = -1.0f;
    int wishId = -1;
    Karte* karte = nullptr; // the reserved card; never owned
    std::wstring userName;

    // An empty card request (any card, no wish).
    WunschKarte() = default;
    // The wish's suit and value rules as they stand and everything the card takes along;
    // no reserved card.
    explicit WunschKarte(const Wunsch& wunsch);

    // One readable line: "WunschKarte #3 HERZ 8".
    std::wstring toString() const;
};

// [SECTION] Matching

// Whether a card of suit `cardFarbe` and value `cardWert` fits the card request's suit and
// the wanted value `wertWanted` (normally the card request's own value). A star card
// (EXTRA) fits only an EXTRA suit; ZAHLEN are 2 to 10 and FIGUREN the face cards and the ace
// here; "kX" means at most X and "gX" at least X; NICHTS fits nothing; other classes any card.
bool matchesWish(const WunschKarte& want, const Wert& wertWanted, const Farbe& cardFarbe, const Wert& cardWert);

// Whether the card fits at least one of the `count` card requests (each against its own
// value). A relational wish can allow up to three values for one slot (one above or one below
// the card under it): any of them will do. False for count 0.
bool matchesAnyWish(const WunschKarte* wanted, const unsigned& count, const Farbe& cardFarbe, const Wert& cardWert);

} // namespace Solitaire
