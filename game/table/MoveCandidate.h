#pragma once
// Solitaire::MoveCandidate: one action the player could take on the table right now.
//
// The card manager keeps a list of these, rebuilt by the evaluation after every change of the
// table: clicks on face-down cards, clicks on empty piles that fetch cards, moves of a card
// with its run onto another pile and accordion pairs. Each entry carries a weight that ranks
// it. The hints show the entries, the hover highlight marks cards with a move, and the end
// check declares the game lost when the list is empty.

#include "game/table/Karte.h"

#include <string>
#include <vector>

namespace Solitaire {

class Kartenstapel;

// The weights the card manager hands to every pile when it collects the candidates.
struct MoveCandidateWeights {
    float clickTableau = 100.0f;   // click on a face-down card of a TABLEAU pile
    float clickOther = 25.0f;      // click on a face-down card of any other pile
    float toZiel = 100.0f;         // move from a pile that is not a goal pile onto a goal pile
    float fromZiel = 5.0f;         // move from a goal pile onto a pile that is not one
    float zielToZiel = 10.0f;      // move from a goal pile onto another goal pile
    float other = 50.0f;           // any other move
    float otherInOrder = 1.0f;     // any other move of a card that already lies in order
    float pair = 1.0f;             // accordion pair
    float clickLeer = 10.0f;       // click on an empty pile
};

// One action (see the file comment). Copied field by field, the run deeply.
struct MoveCandidate {
    bool clickOnVerdeckt = false;          // a click on a face-down card
    bool clickOnLeer = false;              // a click on an empty pile
    bool move = false;                     // a move of a card (with its run) or an accordion pair
    bool wholeRun = true;                  // the whole run moves (false for single adds and pairs)
    Kartenstapel* source = nullptr;        // the pile clicked or moved from
    Kartenstapel* target = nullptr;        // the pile moved to; none for clicks
    Karte* karte = nullptr;                // the card clicked or moved; none for an empty-pile click
    Karte* targetKarte = nullptr;          // the card moved onto; none onto an empty pile
    std::vector<Karte::KarteDistance> run; // the cards that move
    float weight = 0.0f;                   // rank, higher first
    int direction = 0;                     // 1 towards a goal or pair pile, -1 away from a goal pile

    // Marks the candidate's cards and piles with the hint highlight and starts the hint
    // particles (the style's "TIP" time, the card set's "TIP_EMITTER").
    void show() const;

    // One readable line for tests and logs, for example "move T1 [HERZ 7 ^] -> T3 [PIK 8 ^] 50",
    // "move T2 [PIK 9 ^] -> T5 (empty) 50", "click STOCK [KREUZ 5 v] 25", "click empty STOCK 10".
    std::wstring describe() const;
};

} // namespace Solitaire
