// The further shipped variants played through the mouse to their end: one pinned game each,
// found by the search tool tools/tablesolver (the comment at each entry prints the list
// again), and one Golf game played into a loss. The end is told exactly once, with the
// right outcome, and no action shuffles.

#include "tools/tablesolver/TablePlayer.h"

#include "engine/core/Text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Solitaire;

namespace {

// Replays fixed lists of table actions and checks how each game ends. Each PinnedEnd names a
// variant, a game within it, the actions and the expected outcome, and googletest runs one test
// for each entry. The test starts the game through a TablePlayer, performs the actions strictly in
// order, then compares the Kartenmanager's status and the player's own count and result with the
// entry. The game must still be open before every action, so the last one listed has to decide it.
// One more action follows to show that the end is not told again.
struct PinnedEnd {
    // Used twice: startShipped gets it to find the level, and the name generator at the bottom
    // puts it at the front of the test name. googletest accepts only letters, digits and
    // underscores in such names, so a file name with a dash or a space would stop the test program
    // at registration, before any game is played.
    const char* variant; // file name in data/Level
    // The game within the variant, passed on as text and not as a number. In the entries printed
    // by the solver it equals the value after --first, for example L"67" beside "Golf --first 67".
    // The action list fits only this game: with another name the same cards would lie elsewhere
    // and an early action would be refused. It is not part of the test name.
    const wchar_t* gameName;
    // Performed from front to back, each one relying on the table the earlier ones left: "KARO 2 >
    // F2" can follow "KARO ASS > F2" in the first entry, but not come before it. A card may be
    // followed by @ and the pile it is taken from. The Spider and FortyThieves entries need that
    // because equal cards occur more than once: SpiderOneSuit moves PIK ASS from T1, T6 and T10
    // within its first five actions. The other entries name the card alone.
    std::vector<std::wstring> actions;
    // Chooses the expected status, the expected answer of gameWon() and the suffix of the test
    // name. False demands a real loss and not merely "no win": a list that stops too early leaves
    // the game open, which matches neither value and fails the test. Only the last entry, Golf 1,
    // sets it to false.
    bool won; // the game ends in a win; otherwise in a loss
};

// Adding an entry here is enough to get another test, as the instantiation at the end takes the
// whole array. The members are filled by position, so the order variant, gameName, actions, won
// must match the struct. Variant and outcome together must be unique: Golf can stand here twice
// because one game is won and the other lost. A change to the rules or to the dealing of a variant
// can make its list unplayable, and then the list has to be searched anew. The card names contain
// an Ö in wide literals, so the compiler must read this file in the encoding it is saved in.
const PinnedEnd PINNED_ENDS[] = {
    // tablesolver KlondikeDrawThree --first 2 --count 1: 102 actions.
    {"KlondikeDrawThree", L"2",
     {
        L"KREUZ 8 > T5", L"KARO 2 > T1", L"HERZ DAME > T3", L"click KARO ASS", L"PIK ASS > F1",
        L"KREUZ 9 > T4", L"KARO ASS > F2", L"KARO 2 > F2", L"click PIK 9", L"KARO 3 > F2", L"HERZ ASS > F3",
        L"click PIK KÖNIG", L"KREUZ BUBE > T3", L"KARO 10 > T3", L"KARO 9 > T4", L"KREUZ ASS > F4",
        L"click KARO 8", L"click KREUZ 5", L"HERZ 3 > T7", L"KREUZ 2 > F4", L"KREUZ 3 > F4",
        L"HERZ KÖNIG > T1", L"HERZ 8 > T3", L"KREUZ 7 > T3", L"HERZ 2 > F3", L"HERZ 3 > F3", L"click KARO 4",
        L"click HERZ 7", L"click PIK DAME", L"KREUZ 4 > F4", L"click STOCK", L"click PIK 9", L"click KARO 8",
        L"KARO 6 > T3", L"PIK 2 > F1", L"PIK 5 > T3", L"PIK 3 > F1", L"PIK 4 > F1", L"PIK 5 > F1",
        L"click KREUZ 5", L"HERZ 5 > T5", L"KARO 4 > F2", L"KREUZ 5 > F4", L"click HERZ 10", L"click PIK 8",
        L"click STOCK", L"click PIK 9", L"click KARO 8", L"click KARO BUBE", L"PIK DAME > T1",
        L"click PIK 7", L"click STOCK", L"click PIK 9", L"click KARO 8", L"HERZ 7 > T4", L"KREUZ 6 > T4",
        L"HERZ 4 > F3", L"HERZ 5 > F3", L"KREUZ 6 > F4", L"PIK 6 > F1", L"click KARO BUBE", L"PIK 7 > F1",
        L"PIK 8 > F1", L"KARO BUBE > T1", L"click STOCK", L"click PIK 9", L"KREUZ 10 > T1", L"KARO 9 > T1",
        L"PIK KÖNIG > T5", L"PIK 9 > F1", L"PIK 10 > F1", L"KARO DAME > T5", L"PIK BUBE > F1",
        L"HERZ 6 > F3", L"HERZ 7 > F3", L"KREUZ DAME > T2", L"HERZ BUBE > T2", L"KARO 5 > F2",
        L"KARO 6 > F2", L"KREUZ 7 > F4", L"KREUZ 8 > F4", L"HERZ 8 > F3", L"KREUZ 9 > F4", L"HERZ 9 > F3",
        L"KARO 7 > F2", L"click KARO 8", L"HERZ 10 > F3", L"KARO 8 > F2", L"KARO 9 > F2", L"KREUZ 10 > F4",
        L"HERZ BUBE > F3", L"KARO 10 > F2", L"KARO BUBE > F2", L"PIK DAME > F1", L"KREUZ BUBE > F4",
        L"KREUZ DAME > F4", L"HERZ DAME > F3", L"HERZ KÖNIG > F3", L"KREUZ KÖNIG > F4", L"KARO DAME > F2",
        L"KARO KÖNIG > F2", L"PIK KÖNIG > F1",
     },
     true},
    // tablesolver Canfield --first 2 --count 1: 147 actions.
    {"Canfield", L"2",
     {
        L"KREUZ DAME > F2", L"HERZ BUBE > F3", L"KARO 5 > F4", L"PIK BUBE > T3", L"click KARO 10",
        L"click KARO 7", L"click KREUZ KÖNIG", L"click KREUZ 3", L"click PIK ASS", L"click KARO 3",
        L"click KREUZ BUBE", L"click KARO 6", L"click HERZ 3", L"click HERZ 10", L"click PIK 8",
        L"PIK 7 > F1", L"PIK DAME > T2", L"PIK 8 > F1", L"KARO BUBE > T2", L"click KREUZ 4", L"click STOCK",
        L"click KARO 10", L"click KARO 7", L"click KREUZ KÖNIG", L"click KREUZ 3", L"click PIK ASS",
        L"click KARO 3", L"KREUZ 10 > T2", L"click KREUZ BUBE", L"click KARO 6", L"click HERZ 3",
        L"click HERZ 10", L"click STOCK", L"click KARO 10", L"HERZ 9 > T2", L"click KARO 7",
        L"click KREUZ KÖNIG", L"click KREUZ 3", L"click PIK ASS", L"click KARO 3", L"click KARO 8",
        L"KARO 6 > F4", L"click KREUZ 5", L"HERZ 3 > T4", L"KREUZ 2 > T4", L"KREUZ 5 > T1", L"click KARO 4",
        L"HERZ 10 > T3", L"click HERZ 7", L"click STOCK", L"click KARO 10", L"KARO 7 > F4", L"click KREUZ 8",
        L"KREUZ KÖNIG > F2", L"click HERZ DAME", L"click KARO ASS", L"click PIK 9", L"click PIK KÖNIG",
        L"KARO 8 > F4", L"click PIK 2", L"click HERZ 7", L"click STOCK", L"click KARO 10", L"KREUZ 8 > T2",
        L"click KARO 2", L"click KREUZ 3", L"KREUZ 9 > T3", L"HERZ 8 > T3", L"KREUZ 7 > T3",
        L"click PIK ASS", L"HERZ ASS > T4", L"PIK 9 > F1", L"HERZ 6 > T3", L"PIK ASS > T1", L"click KARO 3",
        L"click PIK 2", L"click HERZ 7", L"click STOCK", L"click KARO 10", L"click HERZ DAME",
        L"click KARO ASS", L"click KREUZ BUBE", L"KARO 4 > T3", L"click HERZ 5", L"click STOCK",
        L"click KARO 10", L"click HERZ DAME", L"KREUZ 3 > T3", L"KARO KÖNIG > T1", L"HERZ DAME > F3",
        L"KARO 2 > T3", L"PIK 10 > F1", L"PIK DAME > T1", L"HERZ KÖNIG > F3", L"HERZ ASS > F3",
        L"KARO 4 > T2", L"PIK ASS > T2", L"HERZ 2 > F3", L"KARO 9 > F4", L"KARO 10 > F4", L"KREUZ ASS > F2",
        L"KREUZ 2 > F2", L"HERZ 3 > F3", L"KARO 2 > T1", L"KREUZ 3 > F2", L"click KARO ASS",
        L"click KREUZ BUBE", L"click HERZ 7", L"KREUZ 4 > F2", L"KREUZ 5 > F2", L"KREUZ 6 > F2",
        L"HERZ 4 > F3", L"PIK 5 > T3", L"KARO KÖNIG > T2", L"HERZ 7 > T2", L"HERZ 5 > F3", L"PIK 3 > T3",
        L"PIK 5 > T1", L"HERZ 6 > F3", L"HERZ 7 > F3", L"KREUZ 7 > F2", L"KREUZ 8 > F2", L"HERZ 8 > F3",
        L"HERZ 9 > F3", L"KREUZ 9 > F2", L"KREUZ 10 > F2", L"KARO BUBE > F4", L"HERZ 10 > F3",
        L"PIK BUBE > F1", L"PIK DAME > F1", L"KARO DAME > F4", L"KARO KÖNIG > F4", L"click STOCK",
        L"click KARO ASS", L"PIK KÖNIG > F1", L"PIK ASS > F1", L"KARO 3 > T4", L"KARO ASS > F4",
        L"KARO 2 > F4", L"KARO 3 > F4", L"click KREUZ BUBE", L"PIK 2 > F1", L"KREUZ BUBE > F2",
        L"PIK 3 > F1", L"KARO 4 > F4", L"PIK 4 > F1", L"PIK 5 > F1",
     },
     true},
    // tablesolver Pyramid --first 2 --count 1: 74 actions.
    {"Pyramid", L"2",
     {
        L"KARO KÖNIG > DISCARD", L"KREUZ KÖNIG > DISCARD", L"PIK ASS > HERZ DAME", L"click PIK 4",
        L"KREUZ 9 > WASTE", L"click KARO DAME", L"KARO ASS > WASTE", L"KREUZ 10 > KREUZ 3", L"PIK KÖNIG > DISCARD",
        L"click PIK BUBE", L"click HERZ 6", L"click KREUZ DAME", L"HERZ ASS > WASTE", L"click HERZ BUBE",
        L"click KARO 5", L"click HERZ KÖNIG", L"HERZ KÖNIG > DISCARD", L"click HERZ 8", L"KREUZ 5 > WASTE",
        L"click KREUZ 7", L"click HERZ 2", L"HERZ 2 > KREUZ BUBE", L"click PIK 5", L"click PIK 3", L"click KARO 9",
        L"click KREUZ ASS", L"click KREUZ 6", L"click HERZ 4", L"PIK 9 > WASTE", L"click PIK 6", L"click KARO 10",
        L"KARO 3 > WASTE", L"click PIK 10", L"click HERZ 9", L"click KARO 7", L"KARO 6 > WASTE", L"KARO 8 > HERZ 5",
        L"click KREUZ 8", L"click KARO 2", L"click STOCK", L"click PIK BUBE", L"KREUZ 2 > WASTE", L"click HERZ 6",
        L"click HERZ BUBE", L"PIK 2 > WASTE", L"HERZ 10 > HERZ 3", L"click KARO 5", L"PIK 8 > WASTE",
        L"click KREUZ 7", L"click PIK 5", L"click PIK 3", L"click KARO 9", L"KARO 4 > WASTE", L"click KREUZ ASS",
        L"click KREUZ 6", L"HERZ 7 > WASTE", L"click PIK 6", L"click PIK 10", L"click HERZ 9", L"click KREUZ 8",
        L"click KARO 2", L"KARO BUBE > WASTE", L"click STOCK", L"click HERZ 6", L"PIK 7 > WASTE", L"click KREUZ 7",
        L"click PIK 5", L"click PIK 3", L"click KREUZ ASS", L"PIK DAME > WASTE", L"click PIK 6", L"click PIK 10",
        L"click HERZ 9", L"HERZ 9 > PYRAMID",
     },
     true},
    // tablesolver TriPeaks --first 1 --count 1: 38 actions.
    {"TriPeaks", L"1",
     {
        L"PIK 2 > F", L"KARO ASS > F", L"PIK KÖNIG > F", L"PIK DAME > F", L"HERZ KÖNIG > F",
        L"click KREUZ 5", L"HERZ 6 > F", L"KARO 5 > F", L"PIK 4 > F", L"PIK 5 > F", L"click KREUZ BUBE",
        L"HERZ 10 > F", L"KARO 9 > F", L"KREUZ 10 > F", L"KREUZ 9 > F", L"click PIK BUBE", L"click KREUZ 6",
        L"PIK 7 > F", L"KARO 8 > F", L"HERZ 7 > F", L"KARO 6 > F", L"click PIK 8", L"PIK 9 > F",
        L"click KREUZ 2", L"PIK 3 > F", L"HERZ 4 > F", L"KREUZ 3 > F", L"click PIK 10", L"KARO BUBE > F",
        L"HERZ DAME > F", L"click KREUZ DAME", L"click HERZ 2", L"HERZ 3 > F", L"KARO 4 > F", L"HERZ 5 > F",
        L"PIK 6 > F", L"click HERZ 9", L"KARO 10 > F",
     },
     true},
    // tablesolver Scorpion --first 7 --count 1: 56 actions.
    {"Scorpion", L"7",
     {
        L"PIK DAME > T1", L"KARO 6 > T6", L"KARO 9 > T7", L"HERZ 3 > T3", L"PIK 3 > T2", L"KREUZ 5 > T5",
        L"PIK KÖNIG > T7", L"HERZ 10 > T1", L"HERZ DAME > T7", L"PIK 4 > T6", L"KREUZ 6 > T7",
        L"HERZ KÖNIG > T5", L"PIK BUBE > T7", L"KREUZ 8 > T4", L"HERZ 4 > T7", L"click KARO DAME",
        L"HERZ 7 > T3", L"HERZ 5 > T6", L"KREUZ ASS > T7", L"PIK 9 > T3", L"KREUZ 2 > T5", L"PIK 2 > T5",
        L"PIK 10 > T7", L"KARO 4 > T3", L"KARO 2 > T2", L"KARO 8 > T7", L"KREUZ 10 > T2", L"KARO KÖNIG > T6",
        L"HERZ BUBE > T5", L"KREUZ 9 > T2", L"KARO 10 > T4", L"KREUZ 4 > T7", L"HERZ 2 > T4",
        L"HERZ ASS > T4", L"PIK ASS > T6", L"PIK 5 > T1", L"KARO 5 > T6", L"PIK 6 > T3", L"KARO BUBE > T5",
        L"KREUZ DAME > T4", L"KARO 7 > T5", L"HERZ 6 > T6", L"KREUZ BUBE > T4", L"KARO ASS > T2",
        L"KREUZ 7 > T4", L"PIK 8 > T7", L"HERZ 8 > T2", L"KARO 3 > T5", L"PIK 7 > T7", L"PIK KÖNIG > F1",
        L"KREUZ 3 > T4", L"KREUZ KÖNIG > F2", L"KARO DAME > T6", L"KARO KÖNIG > F3", L"HERZ 9 > T5",
        L"HERZ KÖNIG > F4",
     },
     true},
    // tablesolver Golf --model --shortest --nodes 3000000 --depth-weight -100 --first 67 --count 1: 43 actions.
    {"Golf", L"67",
     {
        L"KREUZ 5 > F", L"click STOCK", L"HERZ ASS > F", L"click STOCK", L"KARO 5 > F", L"HERZ 6 > F", L"KREUZ 7 > F",
        L"PIK 8 > F", L"PIK 9 > F", L"HERZ 10 > F", L"KARO BUBE > F", L"KREUZ DAME > F", L"PIK KÖNIG > F",
        L"click STOCK", L"KARO 9 > F", L"KREUZ 8 > F", L"PIK 7 > F", L"PIK 6 > F", L"KARO 7 > F", L"click STOCK",
        L"click STOCK", L"PIK 2 > F", L"HERZ 3 > F", L"KARO 4 > F", L"KARO 3 > F", L"PIK 4 > F", L"KREUZ 3 > F",
        L"KREUZ 2 > F", L"KREUZ ASS > F", L"click STOCK", L"HERZ 5 > F", L"click STOCK", L"KARO 10 > F",
        L"HERZ BUBE > F", L"HERZ DAME > F", L"KARO KÖNIG > F", L"click STOCK", L"PIK BUBE > F", L"PIK DAME > F",
        L"KREUZ BUBE > F", L"PIK 10 > F", L"KREUZ 9 > F", L"KARO 8 > F",
     },
     true},
    // tablesolver SpiderOneSuit --model --shortest --nodes 800000 --depth-weight -0.05
    // --first 1142 --count 1: 115 actions.
    {"SpiderOneSuit", L"1142",
     {
        L"PIK 2@T1 > T3", L"PIK ASS@T1 > T3", L"PIK ASS@T6 > T4", L"PIK DAME@T6 > T7", L"PIK ASS@T10 > T5",
        L"PIK BUBE@T10 > T7", L"PIK 10@T1 > T7", L"PIK 7@T10 > T8", L"PIK 6@T10 > T8", L"PIK 5@T6 > T8",
        L"PIK 4@T6 > T8", L"PIK 3@T3 > T8", L"PIK 10@T1 > T6", L"PIK BUBE@T6 > T9", L"PIK DAME@T9 > T1",
        L"PIK 5@T2 > T3", L"PIK 8@T9 > T6", L"PIK 8@T8 > T9", L"PIK 9@T9 > T1", L"right T1", L"PIK 4@T8 > T3",
        L"click STOCK", L"PIK 6@T3 > T2", L"PIK DAME@T4 > T3", L"PIK 2@T4 > T2", L"PIK 8@T2 > T4", L"PIK 8@T7 > T2",
        L"PIK 9@T4 > T7", L"right T7", L"PIK 7@T4 > T2", L"PIK 9@T2 > T4", L"PIK 6@T2 > T4", L"click STOCK",
        L"double T2", L"double T8", L"PIK ASS@T8 > T1", L"PIK 8@T8 > T3", L"PIK 3@T10 > T8", L"PIK 2@T4 > T8",
        L"PIK DAME@T6 > T10", L"PIK ASS@T6 > T8", L"PIK 7@T4 > T2", L"click STOCK", L"PIK 6@T5 > T3",
        L"PIK 10@T3 > T8", L"PIK BUBE@T8 > T3", L"PIK 4@T8 > T3", L"right T3", L"PIK DAME@T3 > T5",
        L"PIK BUBE@T8 > T5", L"double T4", L"PIK 10@T4 > T5", L"PIK 7@T7 > T5", L"PIK BUBE@T6 > T7", L"PIK 8@T6 > T8",
        L"PIK DAME@T9 > T3", L"PIK 4@T9 > T1", L"PIK 3@T9 > T10", L"PIK 4@T10 > T4", L"PIK 2@T9 > T4",
        L"PIK ASS@T2 > T4", L"PIK 5@T4 > T2", L"PIK KÖNIG@T7 > T6", L"PIK 6@T7 > T5", L"PIK 5@T1 > T5",
        L"PIK 3@T9 > T5", L"PIK KÖNIG@T3 > T9", L"PIK 9@T2 > T3", L"PIK 10@T3 > T6", L"right T6", L"PIK 8@T7 > T3",
        L"PIK BUBE@T5 > T9", L"PIK 2@T1 > T9", L"right T9", L"PIK KÖNIG@T5 > T6", L"PIK 2@T5 > T1",
        L"PIK DAME@T5 > T9", L"PIK 9@T8 > T5", L"PIK 10@T5 > T8", L"PIK 10@T8 > T5", L"PIK BUBE@T5 > T10",
        L"PIK 3@T1 > T8", L"PIK DAME@T9 > T1", L"PIK KÖNIG@T10 > T9", L"PIK ASS@T8 > T10", L"click STOCK",
        L"double T2", L"PIK 3@T8 > T6", L"PIK 10@T4 > T1", L"PIK 9@T3 > T1", L"PIK 8@T3 > T1", L"PIK 8@T4 > T5",
        L"PIK 3@T7 > T10", L"PIK 4@T10 > T3", L"PIK 2@T10 > T3", L"PIK 9@T5 > T4", L"PIK 5@T5 > T9", L"PIK 4@T3 > T9",
        L"right T9", L"click STOCK", L"PIK 6@T7 > T5", L"PIK 4@T10 > T5", L"PIK 3@T3 > T5", L"PIK 2@T1 > T5",
        L"PIK ASS@T8 > T5", L"PIK 7@T2 > T1", L"PIK 6@T2 > T1", L"PIK 5@T6 > T1", L"PIK 4@T6 > T1", L"right T1",
        L"PIK 10@T9 > T4", L"PIK BUBE@T4 > T6", L"PIK 7@T5 > T4", L"PIK 9@T4 > T6", L"right T6",
     },
     true},
    // tablesolver SpiderTwoSuits --model --shortest --nodes 800000 --depth-weight -0.05
    // --first 1184 --count 1: 143 actions.
    {"SpiderTwoSuits", L"1184",
     {
        L"KREUZ BUBE@T4 > T9", L"KREUZ 10@T5 > T9", L"KREUZ BUBE@T8 > T5", L"KREUZ BUBE@T9 > T10", L"click STOCK",
        L"KREUZ 2@T1 > T5", L"PIK ASS@T1 > T10", L"PIK 7@T1 > T2", L"PIK 8@T2 > T7", L"KREUZ ASS@T2 > T3",
        L"KREUZ 9@T4 > T8", L"PIK ASS@T4 > T5", L"PIK DAME@T2 > T4", L"PIK BUBE@T9 > T4", L"KREUZ 10@T8 > T4",
        L"PIK 6@T8 > T7", L"KREUZ 5@T8 > T7", L"KREUZ 3@T3 > T8", L"KREUZ 4@T8 > T7", L"KREUZ 5@T7 > T8",
        L"KREUZ 6@T8 > T1", L"PIK 2@T10 > T8", L"KREUZ 9@T4 > T10", L"PIK 9@T7 > T4", L"KREUZ 7@T1 > T7",
        L"KREUZ 8@T7 > T10", L"KREUZ ASS@T3 > T1", L"KREUZ 9@T3 > T7", L"KREUZ DAME@T10 > T3", L"KREUZ DAME@T3 > T10",
        L"right T10", L"KREUZ 6@T10 > T2", L"PIK 9@T4 > T10", L"PIK DAME@T6 > T3", L"PIK 2@T8 > T6", L"PIK 3@T6 > T8",
        L"PIK 3@T8 > T6", L"PIK KÖNIG@T3 > T8", L"KREUZ 8@T3 > T7", L"KREUZ 5@T3 > T2", L"PIK 4@T6 > T2",
        L"KREUZ DAME@T9 > T3", L"PIK ASS@T9 > T6", L"KREUZ 9@T7 > T4", L"PIK 9@T9 > T7", L"PIK BUBE@T9 > T8",
        L"KREUZ 10@T4 > T8", L"PIK 10@T10 > T4", L"click STOCK", L"PIK 5@T1 > T8", L"KREUZ 2@T1 > T7",
        L"PIK 6@T8 > T10", L"KREUZ 7@T3 > T8", L"KREUZ 10@T8 > T2", L"PIK 10@T1 > T8", L"KREUZ BUBE@T2 > T3",
        L"PIK 4@T2 > T4", L"right T4", L"KREUZ 6@T2 > T3", L"KREUZ 4@T4 > T3", L"KREUZ 3@T7 > T3", L"PIK 9@T7 > T8",
        L"KREUZ 4@T5 > T9", L"PIK 3@T6 > T9", L"KREUZ 9@T3 > T7", L"PIK 9@T4 > T3", L"PIK 6@T10 > T2", L"click STOCK",
        L"double T8", L"KREUZ DAME@T9 > T4", L"PIK BUBE@T7 > T4", L"PIK 7@T1 > T5", L"click STOCK", L"PIK 10@T2 > T7",
        L"KREUZ 6@T6 > T10", L"PIK 7@T5 > T3", L"KREUZ 7@T10 > T5", L"KREUZ 8@T5 > T8", L"PIK 5@T10 > T3",
        L"PIK ASS@T5 > T9", L"KREUZ ASS@T6 > T5", L"PIK DAME@T4 > T2", L"PIK BUBE@T4 > T2", L"KREUZ BUBE@T1 > T4",
        L"KREUZ 9@T8 > T2", L"PIK 8@T3 > T8", L"click STOCK", L"KREUZ 4@T5 > T2", L"KREUZ 3@T5 > T2",
        L"KREUZ DAME@T5 > T7", L"PIK 3@T1 > T3", L"KREUZ 6@T5 > T1", L"KREUZ 7@T1 > T8", L"KREUZ KÖNIG@T7 > T1",
        L"KREUZ 10@T6 > T1", L"KREUZ 9@T2 > T1", L"right T1", L"PIK BUBE@T7 > T4", L"KREUZ 10@T7 > T1",
        L"PIK 2@T7 > T3", L"PIK ASS@T10 > T3", L"PIK 7@T10 > T7", L"PIK 3@T5 > T10", L"PIK DAME@T4 > T5",
        L"KREUZ 10@T1 > T4", L"KREUZ 8@T8 > T1", L"PIK 4@T3 > T8", L"right T8", L"KREUZ ASS@T3 > T8",
        L"PIK 9@T3 > T5", L"KREUZ 8@T1 > T5", L"PIK ASS@T6 > T1", L"KREUZ 2@T6 > T9", L"KREUZ ASS@T8 > T9",
        L"PIK 4@T6 > T8", L"KREUZ DAME@T4 > T6", L"right T6", L"PIK DAME@T2 > T4", L"KREUZ DAME@T3 > T2",
        L"KREUZ 3@T9 > T8", L"PIK 2@T9 > T10", L"PIK 8@T7 > T3", L"PIK KÖNIG@T4 > T6", L"PIK 9@T4 > T6",
        L"PIK 8@T3 > T6", L"KREUZ KÖNIG@T2 > T3", L"PIK 4@T10 > T2", L"PIK 7@T2 > T7", L"PIK 6@T2 > T6",
        L"PIK 5@T2 > T6", L"PIK ASS@T1 > T2", L"PIK 2@T2 > T9", L"PIK 3@T9 > T1", L"KREUZ 5@T9 > T5",
        L"KREUZ 3@T8 > T5", L"PIK 4@T8 > T6", L"PIK 3@T1 > T6", L"right T6", L"KREUZ 8@T5 > T9", L"PIK 8@T7 > T5",
        L"right T5", L"KREUZ 9@T9 > T3", L"right T3",
     },
     true},
    // tablesolver FortyThieves --model --shortest --nodes 1500000 --depth-weight -0.05
    // --first 129 --count 1: 217 actions.
    {"FortyThieves", L"129",
     {
        L"KREUZ ASS@T4 > F1", L"KARO ASS@T9 > F2", L"PIK BUBE@T9 > T4", L"KREUZ 9@T5 > T9", L"KREUZ 8@T5 > T9",
        L"click STOCK", L"PIK BUBE@WASTE > T10", L"click STOCK", L"HERZ ASS@WASTE > F3", L"click STOCK",
        L"click STOCK", L"click STOCK", L"click STOCK", L"click STOCK", L"click STOCK", L"click STOCK",
        L"click STOCK", L"KREUZ 2@WASTE > F1", L"click STOCK", L"KREUZ 7@WASTE > T9", L"click STOCK", L"click STOCK",
        L"click STOCK", L"click STOCK", L"KARO 5@WASTE > T5", L"click STOCK", L"click STOCK", L"click STOCK",
        L"click STOCK", L"click STOCK", L"HERZ ASS@WASTE > F4", L"click STOCK", L"click STOCK",
        L"KARO ASS@WASTE > F5", L"click STOCK", L"click STOCK", L"KARO BUBE@WASTE > T2", L"click STOCK",
        L"PIK 10@WASTE > T4", L"click STOCK", L"click STOCK", L"click STOCK", L"KARO 4@WASTE > T5", L"KARO 3@T6 > T5",
        L"click STOCK", L"click STOCK", L"HERZ 2@WASTE > F3", L"HERZ 3@T3 > F3", L"click STOCK",
        L"KREUZ 3@WASTE > F1", L"click STOCK", L"click STOCK", L"PIK 4@WASTE > T8", L"click STOCK", L"click STOCK",
        L"PIK ASS@WASTE > F6", L"click STOCK", L"double WASTE", L"click STOCK", L"click STOCK",
        L"KREUZ ASS@WASTE > F7", L"click STOCK", L"KARO 2@WASTE > F2", L"KARO 3@T5 > F2", L"KARO 4@T5 > F2",
        L"KARO 5@T5 > F2", L"KARO 6@T7 > F2", L"click STOCK", L"HERZ 4@WASTE > F3", L"click STOCK", L"click STOCK",
        L"click STOCK", L"click STOCK", L"KREUZ 2@WASTE > F7", L"click STOCK", L"click STOCK", L"click STOCK",
        L"click STOCK", L"double WASTE", L"click STOCK", L"PIK ASS@WASTE > F8", L"click STOCK", L"click STOCK",
        L"PIK 9@WASTE > T4", L"click STOCK", L"click STOCK", L"double WASTE", L"PIK 7@T6 > T4", L"click STOCK",
        L"click STOCK", L"HERZ 5@WASTE > F3", L"click STOCK", L"click STOCK", L"double WASTE", L"PIK 3@T8 > F6",
        L"PIK 4@T8 > F6", L"PIK 5@T8 > F6", L"KREUZ 10@T8 > T7", L"KREUZ 3@T8 > F7", L"click STOCK", L"click STOCK",
        L"KREUZ 4@WASTE > F1", L"click STOCK", L"KREUZ 4@WASTE > F7", L"click STOCK", L"PIK 6@WASTE > F6",
        L"PIK 7@T4 > F6", L"PIK 8@T4 > F6", L"PIK 9@T8 > F6", L"click STOCK", L"KREUZ 6@WASTE > T9",
        L"KREUZ 7@T1 > T8", L"PIK 10@T1 > F6", L"PIK BUBE@T10 > F6", L"PIK DAME@T10 > F6", L"KARO 8@T10 > F2",
        L"HERZ 2@T10 > F4", L"KARO 2@T10 > F5", L"HERZ 8@T1 > T3", L"KREUZ 6@T1 > T8", L"KARO 4@T6 > T1",
        L"KREUZ 5@T6 > F1", L"KREUZ 6@T9 > F1", L"KREUZ 7@T9 > F1", L"KREUZ 8@T9 > F1", L"KREUZ 9@T9 > F1",
        L"KREUZ 10@T7 > F1", L"KREUZ BUBE@T7 > F1", L"KARO KÖNIG@T7 > T6", L"KARO 5@T7 > T5", L"KARO 4@T1 > T5",
        L"HERZ 4@WASTE > T1", L"HERZ DAME@WASTE > T7", L"double WASTE", L"KREUZ 9@WASTE > T9", L"KARO BUBE@T2 > T10",
        L"KARO DAME@T2 > T6", L"KARO BUBE@T10 > T6", L"PIK 7@WASTE > T10", L"PIK 6@T2 > T10", L"KARO 9@T2 > F2",
        L"KARO 10@T2 > F2", L"KARO BUBE@T6 > F2", L"KARO DAME@T6 > F2", L"KARO KÖNIG@T6 > F2",
        L"HERZ KÖNIG@WASTE > T2", L"HERZ 3@WASTE > F4", L"HERZ 4@T1 > F4", L"KREUZ 8@WASTE > T9",
        L"KREUZ 5@WASTE > F7", L"double WASTE", L"HERZ 7@WASTE > T3", L"PIK 8@WASTE > T4", L"KREUZ 6@T8 > F7",
        L"KREUZ 7@T8 > F7", L"KREUZ 8@T9 > F7", L"KREUZ 9@T9 > F7", L"KREUZ 10@T9 > F7", L"HERZ DAME@T9 > T2",
        L"HERZ BUBE@WASTE > T2", L"double WASTE", L"PIK 2@WASTE > F8", L"HERZ 7@T3 > F3", L"HERZ 8@T3 > F3",
        L"HERZ 9@T3 > F3", L"PIK KÖNIG@WASTE > T1", L"double WASTE", L"double WASTE", L"HERZ BUBE@T7 > F3",
        L"HERZ DAME@T7 > F3", L"KREUZ DAME@WASTE > T6", L"HERZ 10@WASTE > T2", L"PIK 3@WASTE > F8", L"double WASTE",
        L"PIK 4@T3 > F8", L"HERZ 9@WASTE > T2", L"KARO 10@WASTE > T3", L"KREUZ BUBE@WASTE > F7",
        L"KREUZ DAME@T6 > F7", L"PIK 5@WASTE > F8", L"PIK 6@T10 > F8", L"PIK 7@T10 > F8", L"PIK 8@T4 > F8",
        L"PIK 9@T4 > F8", L"PIK 10@T4 > F8", L"PIK BUBE@T4 > F8", L"PIK DAME@T4 > F8", L"PIK KÖNIG@T1 > F8",
        L"HERZ 8@T4 > T2", L"HERZ 5@T4 > F4", L"KARO 8@WASTE > T1", L"HERZ 6@WASTE > F4", L"click STOCK",
        L"click STOCK", L"HERZ 7@WASTE > F4", L"HERZ 8@T2 > F4", L"HERZ 9@T2 > F4", L"HERZ 10@T2 > F4",
        L"HERZ BUBE@T2 > F4", L"HERZ DAME@T2 > F4", L"HERZ KÖNIG@T2 > F3", L"KARO DAME@WASTE > T2",
        L"KARO KÖNIG@WASTE > T4", L"KARO DAME@T2 > T4", L"KARO 3@WASTE > F5", L"KARO 4@T5 > F5", L"KARO 5@T5 > F5",
        L"KARO 6@T5 > F5", L"HERZ KÖNIG@T5 > F4", L"KARO 7@WASTE > F5", L"KARO 8@T1 > F5", L"KREUZ KÖNIG@WASTE > F7",
        L"KARO 9@WASTE > F5", L"KARO 10@T3 > F5", L"KARO BUBE@T3 > F5", L"KARO DAME@T4 > F5", L"KARO KÖNIG@T4 > F5",
     },
     true},
    // tablesolver SpiderFourSuits --model --shortest --nodes 800000 --depth-weight -0.05
    // --first 662 --count 1: 176 actions.
    {"SpiderFourSuits", L"662",
     {
        L"HERZ 10@T4 > T2", L"KARO 5@T1 > T4", L"KARO 4@T7 > T4", L"HERZ 6@T9 > T10", L"KARO ASS@T3 > T9",
        L"HERZ 7@T10 > T3", L"click STOCK", L"KARO 9@T6 > T3", L"KARO ASS@T7 > T4", L"PIK 8@T9 > T5",
        L"KARO 10@T3 > T7", L"HERZ 7@T3 > T1", L"KARO 8@T3 > T7", L"HERZ BUBE@T8 > T3", L"PIK 5@T10 > T1",
        L"HERZ DAME@T3 > T10", L"HERZ ASS@T3 > T6", L"click STOCK", L"KREUZ 5@T2 > T1", L"HERZ 8@T2 > T4",
        L"HERZ 9@T4 > T2", L"KARO 2@T4 > T7", L"KARO 3@T7 > T4", L"KARO 10@T7 > T6", L"PIK 3@T3 > T9",
        L"PIK 4@T9 > T1", L"click STOCK", L"PIK 6@T4 > T9", L"KREUZ 10@T5 > T1", L"HERZ DAME@T7 > T5",
        L"PIK BUBE@T7 > T6", L"PIK 10@T7 > T6", L"PIK 4@T7 > T2", L"PIK 3@T7 > T2", L"PIK 2@T8 > T2",
        L"PIK ASS@T8 > T2", L"PIK 5@T8 > T9", L"PIK 4@T2 > T9", L"KREUZ 10@T1 > T7", L"PIK 10@T6 > T1",
        L"KREUZ 10@T7 > T6", L"HERZ KÖNIG@T5 > T7", L"PIK 7@T9 > T5", L"PIK BUBE@T1 > T7", L"KARO ASS@T9 > T10",
        L"KREUZ 2@T9 > T1", L"KARO 9@T9 > T8", L"PIK 8@T5 > T8", L"KREUZ 9@T5 > T6", L"click STOCK",
        L"PIK DAME@T2 > T6", L"HERZ 3@T5 > T8", L"HERZ 4@T8 > T2", L"PIK 8@T8 > T4", L"KREUZ 8@T9 > T1",
        L"PIK 2@T9 > T2", L"KREUZ ASS@T9 > T3", L"KREUZ DAME@T10 > T5", L"KARO KÖNIG@T7 > T9", L"PIK 9@T4 > T7",
        L"KREUZ DAME@T5 > T9", L"PIK DAME@T6 > T5", L"PIK BUBE@T7 > T5", L"right T5", L"PIK 2@T2 > T5",
        L"KREUZ ASS@T3 > T5", L"HERZ 2@T3 > T2", L"KREUZ 9@T1 > T3", L"KREUZ ASS@T5 > T1", L"click STOCK",
        L"KARO 3@T2 > T3", L"KARO 7@T4 > T7", L"KARO 6@T4 > T7", L"PIK 6@T4 > T8", L"KREUZ BUBE@T10 > T6",
        L"PIK 7@T8 > T4", L"KARO 8@T7 > T8", L"HERZ 5@T2 > T4", L"HERZ 7@T5 > T2", L"KREUZ BUBE@T6 > T7",
        L"KARO 10@T8 > T7", L"HERZ BUBE@T2 > T6", L"PIK 9@T2 > T1", L"PIK 2@T5 > T3", L"KREUZ 3@T5 > T8",
        L"PIK DAME@T2 > T5", L"PIK ASS@T2 > T3", L"KREUZ BUBE@T2 > T5", L"HERZ 6@T2 > T6", L"HERZ 5@T4 > T6",
        L"PIK 10@T1 > T5", L"KREUZ 2@T1 > T8", L"PIK 2@T3 > T1", L"KREUZ 4@T8 > T2", L"HERZ 5@T8 > T4",
        L"KREUZ 4@T2 > T4", L"KARO ASS@T10 > T6", L"HERZ 2@T10 > T3", L"KREUZ ASS@T10 > T3", L"HERZ KÖNIG@T10 > T2",
        L"KREUZ 6@T10 > T9", L"KREUZ 5@T10 > T9", L"KREUZ 4@T4 > T9", L"KARO ASS@T6 > T10", L"HERZ 9@T6 > T2",
        L"KREUZ ASS@T3 > T2", L"HERZ 2@T3 > T8", L"KARO 2@T10 > T3", L"HERZ 5@T4 > T10", L"PIK 4@T1 > T10",
        L"KREUZ 4@T9 > T1", L"KARO 4@T3 > T9", L"PIK 7@T4 > T3", L"KREUZ 8@T4 > T5", L"KREUZ 6@T1 > T4",
        L"KREUZ 7@T4 > T5", L"PIK 4@T10 > T1", L"PIK 5@T1 > T3", L"PIK 7@T3 > T4", L"KREUZ 7@T5 > T3",
        L"HERZ 5@T10 > T1", L"KARO 4@T9 > T1", L"KREUZ 7@T9 > T5", L"KARO 10@T7 > T10", L"KREUZ 10@T3 > T7",
        L"KREUZ BUBE@T7 > T9", L"KREUZ DAME@T9 > T3", L"right T3", L"KREUZ 4@T3 > T5", L"HERZ BUBE@T6 > T7",
        L"KARO DAME@T6 > T9", L"PIK KÖNIG@T6 > T3", L"KREUZ 8@T5 > T6", L"PIK 8@T4 > T5", L"KREUZ 10@T6 > T4",
        L"PIK 10@T5 > T6", L"KREUZ 10@T4 > T5", L"PIK BUBE@T6 > T9", L"KREUZ BUBE@T5 > T6", L"PIK BUBE@T9 > T5",
        L"PIK DAME@T5 > T3", L"right T3", L"KREUZ DAME@T6 > T5", L"KARO BUBE@T6 > T9", L"KARO 7@T10 > T9",
        L"right T9", L"HERZ ASS@T6 > T8", L"KREUZ ASS@T2 > T6", L"HERZ ASS@T8 > T2", L"right T2", L"KREUZ 2@T6 > T2",
        L"KARO 6@T6 > T3", L"HERZ 4@T6 > T4", L"KARO 7@T6 > T10", L"KARO 6@T3 > T10", L"HERZ 3@T6 > T4",
        L"HERZ 2@T8 > T4", L"KREUZ DAME@T5 > T3", L"KARO KÖNIG@T5 > T6", L"KREUZ 3@T5 > T3", L"KREUZ 2@T2 > T3",
        L"KARO DAME@T5 > T6", L"KARO 4@T1 > T2", L"HERZ 4@T4 > T1", L"HERZ 8@T1 > T4", L"KREUZ DAME@T3 > T1",
        L"right T1", L"HERZ 8@T4 > T1", L"HERZ 9@T1 > T7", L"KARO 10@T10 > T1", L"KARO BUBE@T1 > T6",
        L"KARO 5@T1 > T6", L"KARO 4@T2 > T6", L"right T6", L"HERZ ASS@T1 > T7", L"right T7",
     },
     true},
    // Golf 1, playing the first move candidate each time until none is left: a loss.
    {"Golf", L"1",
     {
        L"click KREUZ 5", L"KREUZ 4 > F", L"PIK 3 > F", L"click KREUZ BUBE", L"click PIK BUBE",
        L"click KREUZ 6", L"KARO 5 > F", L"click PIK 8", L"HERZ 7 > F", L"KARO 8 > F", L"KREUZ 7 > F",
        L"PIK 6 > F", L"click KREUZ 2", L"KARO 3 > F", L"click PIK 10", L"KARO BUBE > F", L"KARO 10 > F",
        L"KREUZ 9 > F", L"KREUZ 10 > F", L"click KREUZ DAME", L"PIK KÖNIG > F", L"click HERZ 2",
        L"KREUZ ASS > F", L"PIK 2 > F", L"HERZ ASS > F", L"click HERZ 9", L"HERZ 10 > F", L"click KARO DAME",
        L"HERZ KÖNIG > F", L"click PIK ASS", L"click KREUZ 8", L"KARO 9 > F", L"click HERZ 8", L"KARO 7 > F",
        L"KARO 6 > F", L"PIK 7 > F", L"HERZ 6 > F", L"PIK 5 > F", L"HERZ 4 > F", L"click KARO KÖNIG",
        L"click KREUZ KÖNIG",
     },
     false},
};

// Empty because the test body keeps all it needs in local variables; the base class only adds
// GetParam(). googletest builds a new fixture object for each entry, so nothing is carried from
// one game to the next through the fixture. PinnedEnd has no output operator, which means
// googletest can print a parameter only as raw bytes; the test name and the messages in the body
// are what tell a reader which game and which action failed.
class VariantPlayThroughTest : public ::testing::TestWithParam<PinnedEnd> {};

// The checks come in two strengths. ASSERT is used where going on would be pointless, such as a
// game that did not start or an action that was refused, since every later action builds on that
// table; it leaves the body at once. EXPECT is used for the results after the last action, so that
// a wrong status, a wrong count and a wrong outcome are all reported in the same run.
TEST_P(VariantPlayThroughTest, PinnedGameEndsOnceAsPinned)
{
    // A reference, because a copy would duplicate the whole action list, 217 strings for
    // FortyThieves. googletest keeps the parameter alive for the duration of the test, so the
    // reference and those taken from it below stay valid.
    const PinnedEnd& game = GetParam();
    // A new player for each entry, local to the body. The test expects a count of exactly 1 at the
    // end, so the count has to begin at zero for this game; sharing one player between entries
    // would let the ends of earlier games add up.
    TablePlayer player;
    // Must succeed before anything else is asked of the player or the manager. On failure the
    // reason comes from lastError(), converted from wide text to UTF-8 so that it can go into
    // googletest's narrow message. The streamed text is built only when the check fails.
    ASSERT_TRUE(player.startShipped(QUINDLE_SOURCE_DIR, game.variant, game.gameName))
        << Lanthorn::toUtf8(player.lastError());
    // Fetched after the start has succeeded, so that the status read below belongs to the game
    // just begun. The accessor is static, which means the manager is reached without going through
    // this particular player. The pointer is kept for the whole replay and relies on the manager
    // staying the same object while actions are performed.
    Kartenmanager* km = TablePlayer::km();
    // The index is kept, and not just the string, because the messages below report it; it counts
    // from 0, so action 0 is the first string of the entry. With an empty list the loop does
    // nothing and the status check after it would meet a game that has only been started.
    for (size_t i = 0; i < game.actions.size(); ++i) {
        // Bound by reference, since the same string serves the shuffle check, the call to perform
        // and the failure message.
        const std::wstring& action = game.actions[i];
        // Looks at the text of the action before it is performed, so a list with a shuffle in it
        // stops here without touching the table. The word is found anywhere in the string, in
        // lower case only. This guards the data and not the game: it matters when a newly searched
        // list is pasted into the array.
        ASSERT_EQ(action.find(L"shuffle"), std::wstring::npos) << "pinned games do not shuffle";
        // Runs before each action, the last included, and so pins the moment of the decision as
        // well as the outcome. TriPeaks has 38 actions: at i = 37 the game must still be open, and
        // only "KARO 10 > F" may win it. If it were decided one action sooner, the message would
        // read "decided before action 37", meaning that action 36 ended it. Without this check, a
        // list with needless actions after the end could pass unnoticed.
        ASSERT_EQ(km->getGameStatus(), GAMESTATUS_OPEN) << "decided before action " << i;
        // A refused action ends the test here, because the table no longer matches the rest of the
        // list and later failures would only be consequences of this one. The message gives the
        // index, the action in quotes and the player's reason. For a broken game, look at the
        // first refused action and at the ones just before it, which may have left a different
        // table than the list expects.
        ASSERT_TRUE(player.perform(action)) << "action " << i << " \"" << Lanthorn::toUtf8(action)
                                            << "\": " << Lanthorn::toUtf8(player.lastError());
    }
    // Since the loop found the game open before its last action, this status is the work of that
    // action alone. In the lost Golf game with its 41 actions, the check at i = 40 still sees an
    // open game, and "click KREUZ KÖNIG" must turn it into GAMESTATUS_LOST. A game still open here
    // fails in both cases.
    EXPECT_EQ(km->getGameStatus(), game.won ? GAMESTATUS_WON : GAMESTATUS_LOST);
    // The status alone cannot show how often the end was told, so the player's count is checked as
    // well. 0 would mean a decided game whose end never reached the player, 2 an end told twice
    // during the same final action.
    EXPECT_EQ(player.gameEndedCount(), 1);
    // Compares what the player holds with the entry, independently of the manager's status above:
    // a game could have the right status and still report the wrong result. On its own this line
    // would prove little for the lost game, where false may also be the value when no end was
    // told; the count of 1 just above closes that gap.
    EXPECT_EQ(player.gameWon(), game.won);

    // A decided game tells its end no second time.
    ASSERT_TRUE(player.perform(L"right double"));
    // The count runs on over the whole life of the player, so the value must still be 1 and not 0
    // after the extra action. That action has to be accepted even though the game is over,
    // otherwise the test stops before this line. If handling it led to the end being told again,
    // the count would be 2 here while the check before it had still seen 1.
    EXPECT_EQ(player.gameEndedCount(), 1);
}

// Registers one test for each array element; ValuesIn copies the elements, so the tests work on
// googletest's own copies. The first argument becomes the prefix of the full name, for example
// PinnedEnds/VariantPlayThroughTest.PinnedGameEndsOnceAsPinned/GolfWon, which can be given to
// --gtest_filter to replay a single game. Without the lambda the tests would merely be numbered,
// and their names would shift whenever an entry is inserted.
INSTANTIATE_TEST_SUITE_P(PinnedEnds, VariantPlayThroughTest, ::testing::ValuesIn(PINNED_ENDS),
                         [](const ::testing::TestParamInfo<PinnedEnd>& info) {
                             // The outcome has to be part of the name because Golf occurs twice:
                             // the entries become GolfWon and GolfLost, while the variant alone
                             // would give "Golf" two times, and googletest aborts on duplicate
                             // names. A second won game of one variant would collide in the same
                             // way, and then gameName would have to go into the name too. The
                             // std::string around the first part is needed, since two plain
                             // character pointers cannot be joined with +.
                             return std::string(info.param.variant) + (info.param.won ? "Won" : "Lost");
                         });

} // namespace
