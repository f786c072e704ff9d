#pragma once
// Readable one-line dumps of cards and of the whole table, for tests and logs.
//
// A deal pinned by a game number reads like the game in a test: one line per pile in pile
// order, "T1: [KARO 7 v][PIK 6 ^]", the cards bottom first. Deal tests, the variant data
// tests and the table benchmark compare or print these texts.

#include <string>

namespace Solitaire {

class Karte;
class Kartenmanager;

// One card: "[HERZ 10 ^]" face up, "[PIK ASS v]" face down; then " L" when locked, " W" for a
// wildcard, " J" for a joker and the USERNAME when it has one: "[KARO DAME ^ L W name]".
// A star card shows its star number: "[EXTRA 3 v]".
std::wstring dumpKarte(const Karte& karte);

// The table: for each pile in pile order "NAME: " and its cards in pile order (nothing after
// the colon for an empty pile), lines joined by "\n". Cards that lie on no pile follow on a
// last line "(none): ..." when there are any.
std::wstring dumpTable(const Kartenmanager& manager);

} // namespace Solitaire
