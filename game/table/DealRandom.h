#pragma once
// The seeded random choices of a deal and the game number that seeds them.
//
// A deal must come out the same for the same game number on every machine, so all of its
// choices draw from the C library generator of engine/core/CRandom.h in a fixed order:
// `dealIndexBelow` picks a uniform index by rejection, `dealShuffle` shuffles a list with it.
// The game number is the text the player types: `gameNumberFromText` turns it into the seed
// (a name that is not a number seeds with its weighted character sum), and
// `gameNumberToText` writes a number back so that a random game can be typed in again.
// The card manager's deal uses all of them; the shuffle command and the pair goals use the
// index and the shuffle too.

#include <string>
#include <utility>
#include <vector>

namespace Solitaire {

// A uniform index from 0 to n - 1 drawn from the seeded generator: 15-bit draws are joined
// until they cover n - 1, and a value from the uneven top of the range is drawn again.
// For n up to 32768 each attempt costs one draw; n = 1 draws nothing. n = 0 answers 0 and
// draws nothing.
unsigned dealIndexBelow(unsigned n);

// Shuffles the list in place with the seeded generator: for i from 2 to its length, the
// element at i - 1 trades places with the one at `dealIndexBelow(i)`. Lists of 0 or 1
// elements stay as they are and draw nothing.
template <typename T>
void dealShuffle(std::vector<T>& list)
{
    for (size_t i = 2; i <= list.size(); ++i) {
        const unsigned j = dealIndexBelow(unsigned(i));
        std::swap(list[i - 1], list[j]);
    }
}

// The seed of a game number text: the unsigned decimal number at its start (blanks before
// it skipped, reading stops at the first character that cannot continue it, a leading minus
// negates modulo 2^32). When that gives 0 and the text is not exactly "0" (no digits, or a
// number too large for 32 bits), the seed is the sum of every UTF-16 code unit of the text
// times its position counted from 1, modulo 2^32. So "12345" gives 12345, "007" gives 7 and
// a name gives its weighted character sum.
unsigned gameNumberFromText(const std::wstring& text);

// The game number as the player types it: unsigned decimal digits, no sign, leading zeros
// or grouping.
std::wstring gameNumberToText(unsigned number);

} // namespace Solitaire
