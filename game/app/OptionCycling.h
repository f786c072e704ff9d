#pragma once
// Stepping through the player's style choices with the options' arrows: the backgrounds, the
// card-set sets and the four card backs, each going round at either end of its list. An empty
// list has nothing to step to: the choice stays as it is.

namespace Solitaire {

class StyleManager;

// The position `step` entries from `index` in a list of `count` entries (a step of +1 is the
// next, -1 the previous), going round at either end; an index outside the list counts from
// its first entry. -1 for an empty list.
int cycledIndex(unsigned index, unsigned count, int step);

// The style manager's background, card-set set or card back `step` entries on from the current
// one; nothing changes when the list is empty.
void cycleBackground(StyleManager& styles, int step);
void cycleKartensetSet(StyleManager& styles, int step);
void cycleCardBack(StyleManager& styles, int step);

} // namespace Solitaire
