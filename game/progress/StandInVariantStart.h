#pragma once
// Stand-ins for the catalogue's operations on the actual variant that starting a variant
// brings to `Solitaire::SolitaireManager` as members of the same names: its quick save, the
// end of the running game's statistics and its start tutorial. The screens call these with the
// catalogue until the members exist; then each call becomes the member's.

namespace Solitaire {

class SolitaireManager;

// Whether the actual variant holds a quick save with a card table in it.
bool hasQuickSave(SolitaireManager& manager);
// Writes the running game as the actual variant's quick save. False, keeping the quick save
// before, when there is no actual variant or the card manager wrote no table (a decided game).
bool saveQuickSave(SolitaireManager& manager);
// Restores the running game from the actual variant's quick save; false when there is none or
// the card manager refused it.
bool loadQuickSave(SolitaireManager& manager);
// Ends the running game's statistics (nothing is counted yet); true.
bool endStatistik(SolitaireManager& manager, const bool& won);
// Shows the actual variant's start tutorial; false without an actual variant or when it does
// not show.
bool showStartTutorial(SolitaireManager& manager, const bool& force);

} // namespace Solitaire
