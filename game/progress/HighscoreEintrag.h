#pragma once
// Solitaire::HighscoreEintrag: one line of a variant's highscore list, named after the player
// who played it.
//
// For now only the named, counted record that the catalogue's variants keep and release, with
// the game number of its deal; the entry's score, date and statistics come with the highscore
// lists.

#include "engine/core/NamedObject.h"

#include <string>

namespace Solitaire {

class HighscoreEintrag : public Lanthorn::NamedObject {
public:
    // An entry of the named player.
    explicit HighscoreEintrag(const std::wstring& name, const std::wstring& gameName = std::wstring())
        : Lanthorn::NamedObject(name), m_gameName(gameName)
    {
    }

    // The game number text that seeded the entry's deal (GAME_NAME), so it can be played again.
    const std::wstring& getGameName() const { return m_gameName; }

private:
    std::wstring m_gameName;
};

} // namespace Solitaire
