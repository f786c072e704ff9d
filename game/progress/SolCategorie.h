#pragma once
// Solitaire::SolCategorie: one category of the catalogue (a KATEGORIE element of
// "data\Level\Level.dat") and its games.
//
// Every category with SHOW_IN_AUSWAHL gets a button in the free-game screen; the category
// named "KAMPAGNE" is the campaign, whose games are its chapters. The catalogue owns its
// categories; a category owns its games.

#include "engine/core/NamedObject.h"
#include "game/progress/CatalogueReader.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Lanthorn {
class XMLNode;
}

namespace Solitaire {

class SolSolitaire;

class SolCategorie : public Lanthorn::NamedObject {
public:
    // A category read from a KATEGORIE element with its GAME children, in file order.
    SolCategorie(Lanthorn::XMLNode& node, const CatalogueReader& reader);
    // Releases the games.
    ~SolCategorie() override;
    SolCategorie(const SolCategorie&) = delete;
    SolCategorie& operator=(const SolCategorie&) = delete;

    // The games in file order.
    const std::vector<SolSolitaire*>& getGames() const { return m_games; }

    std::wstring textId;           // TEXT_ID: "CAT_" and the name by default
    bool showInAuswahl = true;     // SHOW_IN_AUSWAHL: a button in the free-game screen
    SolOverrides overrides;        // the OVERRIDE_ keys
    bool isStory = false;          // IS_STORY: a story category
    std::int16_t alternativHg = 0; // ALTERNATIV_HG, as the variant's
    bool showExtraBanner = false;  // SHOW_EXTRA_BANNER: the button carries an extra banner

private:
    std::vector<SolSolitaire*> m_games;
};

} // namespace Solitaire
