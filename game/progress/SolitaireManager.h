#pragma once
// Solitaire::SolitaireManager: the catalogue of everything the player can play, read once
// from "data\Level\Level.dat" while the program loads.
//
// The catalogue has three levels: categories hold games, games hold variants. The category
// "KAMPAGNE" is the campaign (its games are the chapters, their variants the levels); the
// others are offered in the free-game screen, whose panels the catalogue builds. Beside the
// catalogue itself the manager keeps what hangs on it while the program runs: the actual
// category, game and variant (what is played or about to be played), the ones the free-game
// panels show as selected, the statistics of the running game and the player's own style
// choices while a variant replaces them. Lookups by name take the first match in catalogue
// order.
//
// [SECTION] Catalogue
// [SECTION] Free-game panels

#include "engine/core/Signals.h"
#include "game/progress/CatalogueReader.h"

#include <memory>
#include <string>
#include <vector>

namespace Lanthorn {
class GUIWindow;
class XMLNode;
} // namespace Lanthorn

namespace Solitaire {

class SolCategorie;
class SolSolitaire;
class SolVariant;
class Statistik;

// The catalogue's file, as the loading sequence reads it.
constexpr const wchar_t* CATALOGUE_FILE = L"data\\Level\\Level.dat";

class SolitaireManager : public Lanthorn::has_slots {
public:
    // Emitted when a panel click selects an item.
    Lanthorn::signal1<SolCategorie*> categorieSelected;
    Lanthorn::signal1<SolSolitaire*> solitaireSelected;
    Lanthorn::signal1<SolVariant*> variantSelected;

    // The process's catalogue, built empty on the first call.
    static SolitaireManager* getInstance();
    // Destroys the process's catalogue; the next getInstance builds a fresh one. For the end
    // of the program and for tests.
    static void destroyInstance();

    // An empty catalogue: no categories, nothing actual or selected.
    SolitaireManager();
    // Releases the categories (with their games and variants), the panel buttons and the
    // running game's statistics.
    ~SolitaireManager() override;
    SolitaireManager(const SolitaireManager&) = delete;
    SolitaireManager& operator=(const SolitaireManager&) = delete;

    // [SECTION] Catalogue

    // Reads the root of the catalogue file: merges the texts of its TEXT_FILE elements into
    // the engine's texts, builds its KATEGORIE elements in file order, then the category
    // panel. A catalogue read before is replaced. What cannot be read as written is logged
    // with `fileName` and the element's line, and loading goes on.
    void load(Lanthorn::XMLNode& root, const std::wstring& fileName = CATALOGUE_FILE);

    // The categories in file order.
    const std::vector<SolCategorie*>& getCategories() const { return m_categories; }
    // The first category of exactly that name, or null.
    SolCategorie* getCategorie(const std::wstring& name) const;
    // Every variant of every game of every category, in catalogue order.
    std::vector<SolVariant*> getAllVariants() const;
    // Makes the first variant named `variant` of a game named `solitaire` of a category named
    // `categorie` the actual one, with its game and category; the selection and the panels
    // stay. False, changing nothing, when there is no such variant.
    bool selectVariantByNames(const std::wstring& categorie, const std::wstring& solitaire,
                              const std::wstring& variant);

    SolCategorie* getActualCategorie() const { return actualCategorie; }
    SolSolitaire* getActualSolitaire() const { return actualSolitaire; }
    SolVariant* getActualVariant() const { return actualVariant; }
    SolCategorie* getSelectedCategorie() const { return selectedCategorie; }
    // Whether the actual category is a story category; false without one.
    bool isStoryCategorie() const;
    // The statistics of the running game; null outside a game.
    Statistik* getGameStatistik() const { return gameStatistik; }
    // Whether the running game shows the alternative background.
    bool getAlternativHg() const { return alternativHg; }

    // [SECTION] Free-game panels

    // Rebuilds the category buttons of the free-game screen.
    void buildCategoriePanel();
    // Connects the free-game screen's frame so that reaching a goal scrolls the panels; false
    // when the screen has no frame. A second call does not connect twice.
    bool connectFreeGameFrame();

private:
    void clear();
    void readTextFile(Lanthorn::XMLNode& element, const CatalogueReader& reader);

    std::vector<SolCategorie*> m_categories;

    std::vector<Lanthorn::GUIWindow*> categorieButtons; // one reference each
    SolCategorie* actualCategorie = nullptr;
    SolCategorie* selectedCategorie = nullptr;
    std::vector<Lanthorn::GUIWindow*> solitaireButtons;
    SolSolitaire* actualSolitaire = nullptr;
    SolSolitaire* selectedSolitaire = nullptr;
    std::vector<Lanthorn::GUIWindow*> variantButtons;
    SolVariant* actualVariant = nullptr;
    SolVariant* selectedVariant = nullptr;

    Statistik* variantStatistik = nullptr; // the played variant's statistics; one reference
    Statistik* gameStatistik = nullptr;    // the running game's statistics; one reference

    // The player's own style choices, kept while a variant replaces them: each flag says that
    // the choice is kept.
    SolOverrides savedStyle;
    bool alternativHg = false;
};

} // namespace Solitaire
