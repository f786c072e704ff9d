#pragma once
// Solitaire::SolVariant: one playable layout of the catalogue (a VARIANTE element of
// "data\Level\Level.dat").
//
// A variant names the game file the card manager deals, its medal goals, its tutorials, its
// preview picture, the style choices it replaces and the unlock names it grants. Beside what
// the catalogue file says it carries the player's state of the variant: its highscores, its
// statistics and its quick save, which the profile fills and saves. Games own their variants.

#include "engine/core/NamedObject.h"
#include "engine/core/XMLNode.h"
#include "game/progress/CatalogueReader.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace Lanthorn {
class Texture2D;
}

namespace Solitaire {

class HighscoreEintrag;
class Statistik;

class SolVariant : public Lanthorn::NamedObject {
public:
    // A variant read from a VARIANTE element; what it cannot read as written is logged with
    // the reader's file and the element's line.
    SolVariant(Lanthorn::XMLNode& node, const CatalogueReader& reader);
    // Releases the preview texture, the highscore entries and the statistics.
    ~SolVariant() override;
    SolVariant(const SolVariant&) = delete;
    SolVariant& operator=(const SolVariant&) = delete;

    // The medal of a finished level from its goals: 4 gold, 3 silver, 2 bronze for the first
    // slot whose goals all hold (gold first), else 1. `game` is the running game's statistics,
    // whose longest combo counts against COMBO. A comparison with a value that is no number
    // fails.
    int calcResult(const float& points, const float& time, const unsigned& extraCards, const unsigned& restCards,
                   const float& verh, const Statistik& game) const;
    // Which kinds of goal the variant sets, for the wording of the level information: each
    // output true when any slot differs from the goal's default.
    void getUsedGoals(bool& points, bool& time, bool& extraCards, bool& restCards, bool& combo) const;

    // The preview picture, or null; the variant holds one reference.
    Lanthorn::Texture2D* getPreviewTexture() const { return m_previewTexture; }

    std::wstring file;         // FILE: the game file the card manager reads
    std::wstring tutorialFile; // TUTORIAL_FILE: by default FILE with ".tut" for its extension
    std::wstring helpFile;     // HELP_FILE
    std::wstring previewFile;  // PREVIEW_FILE: by default FILE with ".png" for its extension
    std::wstring textId;       // TEXT_ID: the caption's text key, "VAR_" and the name by default
    std::wstring gameName;     // GAMENAME: the level start's text key, "NAME_" and the name by default
    std::wstring startTutorial;        // START_TUTORIAL: the user tutorial shown at the start
    std::wstring showExtendedTutorial; // SHOW_EXTENDEDTUTORIAL: an extended tutorial to run
    std::wstring showTutorial;         // SHOW_TUTORIAL: a tutorial strip to show

    Lanthorn::XMLNode quickSave;               // the quick save; empty when there is none
    std::vector<HighscoreEintrag*> highscores; // best first; one reference each
    Statistik* statistik = nullptr;            // the variant's statistics; one reference

    bool showInAuswahl = true; // SHOW_IN_AUSWAHL: offered in the free-game screen
    SolOverrides overrides;    // the OVERRIDE_ keys

    // Medal goals, slot 0 gold, 1 silver, 2 bronze.
    float punkte[3] = {0.0f, 0.0f, 0.0f}; // PUNKTE: the least points
    float time[3] = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                     std::numeric_limits<float>::max()}; // TIME: the time must stay below
    unsigned extraCards[3] = {0, 0, 0};                   // EXTRA_CARDS: the least stars found
    unsigned stars = 0; // the stars the level offers: the fourth EXTRA_CARDS value, else the first
    unsigned restCards[3] = {UNLIMITED_REST_CARDS, UNLIMITED_REST_CARDS,
                             UNLIMITED_REST_CARDS}; // REST_CARDS: the most cards left over
    float verh[3] = {0.0f, 0.0f, 0.0f};             // VERH: the least ratio
    unsigned combo[3] = {0, 0, 0};                  // COMBO: the least longest combo

    std::wstring unlocksPre; // UNLOCKS_PRE: unlock names separated by blanks, granted when the level starts
    std::wstring unlocks;    // UNLOCKS (or UNLOCKS_POST): unlock names separated by blanks, granted when the level is passed
    std::int16_t alternativHg = 0; // ALTERNATIV_HG: > 0 alternative background, < 0 not, 0 inherit
    bool showExtraBanner = false;  // SHOW_EXTRA_BANNER

private:
    void readFile(Lanthorn::XMLNode& node, const CatalogueReader& reader);
    void readGoals(Lanthorn::XMLNode& node, const CatalogueReader& reader);

    Lanthorn::Texture2D* m_previewTexture = nullptr;
};

} // namespace Solitaire
