#pragma once
// Solitaire::HighscoreEintrag: one line of a variant's highscore list, named after the player
// who played it.
//
// For now only the named, counted record that the catalogue's variants keep and release; the
// entry's score, date, game number and statistics come with the highscore lists.

#include "engine/core/NamedObject.h"

#include <string>

namespace Solitaire {

class HighscoreEintrag : public Lanthorn::NamedObject {
public:
    // An entry of the named player.
    explicit HighscoreEintrag(const std::wstring& name) : Lanthorn::NamedObject(name) {}
};

} // namespace Solitaire
