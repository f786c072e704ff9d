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
// Starting a variant (SolitaireManagerVariant.cpp) reads its game file into the card manager,
// applies the style overrides of its category, game and variant (the player's own choices are
// kept and come back with the next variant that does not override them), starts the running
// game's statistics and loads the variant's tutorials. The per-variant player data (each
// variant's statistics and quick save) belongs to the active profile: activation hands its
// PROFILE_DATA element to `loadVariantData`, deactivation and saving take it back through
// `saveVariantData`:
//
//     <PROFILE_DATA>
//         <VARIANT_DATA CAT_NAME="..." GAME_NAME="..." VAR_NAME="...">
//             <QUICK_SAVE ...> card manager's quick save, then <STATISTIK NAME="STATS" .../> </QUICK_SAVE>
//             <STATISTIK NAME="VAR_STATS" .../>
//         </VARIANT_DATA>
//     </PROFILE_DATA>
//
// A quick save is only a node that holds a card table (KARTE or STAPEL entries): saving a
// game that is already decided writes no table, so it keeps the quick save there was.
//
// [SECTION] Catalogue
// [SECTION] Free-game panels
// [SECTION] Starting a variant
// [SECTION] Per-variant player data

#include "engine/core/Signals.h"
#include "game/progress/CatalogueReader.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Lanthorn {
class GUIAnimationsGoal;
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

// The keys that name a variant in the player's saved data: its category, game and name.
inline constexpr const wchar_t* KEY_CAT_NAME = L"CAT_NAME";
inline constexpr const wchar_t* KEY_GAME_NAME = L"GAME_NAME";
inline constexpr const wchar_t* KEY_VAR_NAME = L"VAR_NAME";

// The file of a variant's preview picture in another card set: the picture's file with the card
// set file's stem added to its name ("data\Level\Golf.png" and "data\Cardsets\Contrast.kset"
// give "data\Level\Golf_Contrast.png").
std::wstring kartensetPreviewFile(const std::wstring& previewFile, const std::wstring& kartensetFile);

class SolitaireManager : public Lanthorn::has_slots {
public:
    // Emitted when a panel click selects an item.
    Lanthorn::signal1<SolCategorie*> categorieSelected;
    Lanthorn::signal1<SolSolitaire*> solitaireSelected;
    Lanthorn::signal1<SolVariant*> variantSelected;
    // Emitted after a highscore list changed: an entry was added (and the list trimmed), or the
    // lists were read again or let go with the catalogue.
    Lanthorn::signal0 highscoresChanged;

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

    // -- Selection panels (SelectionPanels.cpp) --
    // The scroll panels scrollPanels moves, as bits of its mask.
    static constexpr int SCROLL_VARIANT_PANEL = 1;
    static constexpr int SCROLL_GAME_PANEL = 2;
    static constexpr int SCROLL_CATEGORIE_PANEL = 4;

    // Rebuild the game buttons of the selected category and the variant buttons of the
    // selected game; each selects its first shown item while none is selected.
    void buildSolitairePanel();
    void buildVariantPanel();
    // Make the item actual and selected, style its panel's buttons after it and update the
    // panels below it, the preview and the statistics labels; then emit the level's signal.
    void selectCategorie(SolCategorie* categorie);
    void selectSolitaire(SolSolitaire* solitaire);
    void selectVariant(SolVariant* variant);
    // Applies the actual selection to the panels again (the actual variant, else game, else
    // category); the free-game screen calls it whenever it opens.
    void reselect();
    // Scrolls the panels of the mask's bits so that their selected buttons come into view.
    void scrollPanels(int mask);
    // The preview picture in the player's card set: the named picture shows the first listed
    // card set; another card set's picture lies beside it (kartensetPreviewFile). A missing one
    // is logged once and the named picture shown. Null stays null.
    Lanthorn::Texture2D* previewForKartenset(Lanthorn::Texture2D* picture);
    SolSolitaire* getSelectedSolitaire() const { return selectedSolitaire; }
    SolVariant* getSelectedVariant() const { return selectedVariant; }

    // Slots of the panel buttons' clicks: select the button's item.
    void onCategorieClicked(Lanthorn::GUIWindow& button);
    void onSolitaireClicked(Lanthorn::GUIWindow& button);
    void onVariantClicked(Lanthorn::GUIWindow& button);
    // Slot of the free-game frame's goalReached: scrolls all three panels.
    void onFreeGameFrameGoal(Lanthorn::GUIWindow& frame, Lanthorn::GUIAnimationsGoal& goal);
    // -- end of the selection panels --

    // [SECTION] Starting a variant (SolitaireManagerVariant.cpp)

    // Starts the actual variant: its style overrides, the statistics of a new game, its game
    // file loaded into the card manager, its tutorials, a random picture of the background.
    // False, changing nothing but the alternative-background flag, without an actual variant
    // or when its game file cannot be read (logged with the file's name).
    bool startVariant();
    // Ends the running game's statistics, counting WON or END in every recording set when a
    // game runs. Always true.
    bool endStatistik(const bool& won);
    // Whether a game's statistics are recording: a game was started and is neither decided nor
    // left.
    bool isGameRunning() const { return gameStatistik && variantStatistik; }
    // Stops the running game's statistics without counting an end: the game goes on later from
    // its quick save, which holds them.
    void suspendStatistik();
    // Asks the tutorial manager for the actual variant's start tutorial, seen or not with
    // `force`; its answer, false without an actual variant.
    bool showStartTutorial(const bool& force);
    // The player's own style choices kept while overrides are in force: each flag says that
    // its value is kept (the profile file's highscores store them as SAVED_ keys).
    SolOverrides& getSavedStyle() { return savedStyle; }

    // [SECTION] Per-variant player data (SolitaireManagerVariant.cpp)

    // Replaces every variant's statistics and quick save by those of the PROFILE_DATA element;
    // elements naming no variant of the catalogue are skipped.
    void loadVariantData(Lanthorn::XMLNode& profileData);
    // Appends one VARIANT_DATA element per variant with a quick save or statistics, in
    // catalogue order (the caller clears the element first).
    void saveVariantData(Lanthorn::XMLNode& profileData);
    // Whether the actual variant has a quick save.
    bool hasQuickSave() const;
    // Stores the running game as the actual variant's quick save, with the running game's
    // statistics. False, keeping the quick save there was, without an actual variant or when
    // the card manager wrote no table (a decided game); the caller then saves no profile.
    bool saveQuickSave();
    // Restores the running game from the actual variant's quick save, which stays stored.
    // False without one, or when the card manager refused it (the table stays as it was).
    bool loadQuickSave();

    // [SECTION] Highscores (SolitaireManagerHighscores.cpp)

    // Adds an entry for the game that just ended to the actual variant's list: the active
    // profile's name, the card manager's score and game number, the running game's
    // statistics (shared), dated now. The list keeps its five best entries, the older of two
    // equal scores in front, so an entry that does not reach them is dropped at once. Nothing
    // without an actual variant.
    void addHighscore();
    // Reads the profile file's HIGHSCORES element: the player's style choices kept while an
    // override was in force (SAVED_BG, SAVED_GS, SAVED_KS, SAVED_S, SAVED_SP) come back and are
    // applied, and every variant's list is replaced by the entries the element holds for it.
    // Lists that name no variant are skipped (logged).
    void loadHighscores(Lanthorn::XMLNode& highscores);
    // Writes the kept style choices and every non-empty list, in catalogue order, into the
    // HIGHSCORES element.
    void saveHighscores(Lanthorn::XMLNode& highscores);

private:
    void clear();
    void readTextFile(Lanthorn::XMLNode& element, const CatalogueReader& reader);
    // Steps of startVariant.
    SolOverrides resolveOverrides();
    void applyStyleOverrides(const SolOverrides& overrides);
    void startGameStatistik();
    void loadTutorials(const SolVariant& variant);
    // The first variant of exactly these names, or null.
    SolVariant* findVariant(const std::wstring& categorie, const std::wstring& solitaire,
                            const std::wstring& variant, SolCategorie** categorieFound = nullptr,
                            SolSolitaire** solitaireFound = nullptr) const;
    // The variant a saved element names by its CAT_NAME, GAME_NAME and VAR_NAME, or null when
    // one is missing or nothing matches.
    SolVariant* findVariantNamedBy(const Lanthorn::XMLNode& element) const;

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

    // The preview pictures of the card sets after the first, by file name: one reference each,
    // null for a file that is missing (logged once).
    std::map<std::wstring, Lanthorn::Texture2D*> kartensetPreviews;

    Statistik* variantStatistik = nullptr; // the played variant's statistics; one reference
    Statistik* gameStatistik = nullptr;    // the running game's statistics; one reference

    // The player's own style choices, kept while a variant replaces them: each flag says that
    // the choice is kept.
    SolOverrides savedStyle;
    bool alternativHg = false;
};

} // namespace Solitaire
