#pragma once
// Solitaire::HighscoreSelection: the highscore entry the player chose on a variant's
// highscore page, for the entry menu's buttons (play again, copy the game number, delete).
//
// It holds one counted reference, so the entry it names stays alive while it is selected even
// when its list lets go of it (a reset, a trim after a better game, a profile file read
// again). The game forgets the selection whenever a highscore list changes and acts on it only
// while the entry is still in the actual variant's list.

namespace Solitaire {

class HighscoreEintrag;

class HighscoreSelection {
public:
    HighscoreSelection() = default;
    // Releases the selected entry's reference.
    ~HighscoreSelection();
    HighscoreSelection(const HighscoreSelection&) = delete;
    HighscoreSelection& operator=(const HighscoreSelection&) = delete;

    // Selects the entry, taking one reference, and releases the one selected before; null
    // forgets the selection.
    HighscoreSelection& operator=(HighscoreEintrag* entry);
    // The selected entry, or null.
    HighscoreEintrag* get() const { return m_entry; }
    operator HighscoreEintrag*() const { return m_entry; }

private:
    HighscoreEintrag* m_entry = nullptr;
};

} // namespace Solitaire
