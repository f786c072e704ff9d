#pragma once
// Solitaire::SolSolitaire: one game of the catalogue (a GAME element of
// "data\Level\Level.dat"), the variants that play it and its preview picture.
//
// In the campaign a game is a chapter, and its GOLD, SILVER, BRONZE and EXTRA_CARDS lists are
// the numbers of medals and stars its levels must bring for the chapter's own medal.
// Categories own their games; a game owns its variants.

#include "engine/core/NamedObject.h"
#include "game/progress/CatalogueReader.h"
#include "game/progress/LevelResult.h"
#include "game/progress/Profil.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Lanthorn {
class Texture2D;
class XMLNode;
} // namespace Lanthorn

namespace Solitaire {

class SolVariant;

class SolSolitaire : public Lanthorn::NamedObject {
public:
    // A game read from a GAME element with its VARIANTE children, in file order.
    SolSolitaire(Lanthorn::XMLNode& node, const CatalogueReader& reader);
    // Releases the variants and the preview texture.
    ~SolSolitaire() override;
    SolSolitaire(const SolSolitaire&) = delete;
    SolSolitaire& operator=(const SolSolitaire&) = delete;

    // The variants in file order.
    const std::vector<SolVariant*>& getVariants() const { return m_variants; }
    // The medal of a chapter from its record: 4, 3 or 2 when the levels reach every threshold
    // of the gold, silver or bronze slot, else 1 (0 for a locked chapter). The walk over the
    // levels stops at the first one without a medal, which gives 1 (or 0).
    int calcResult(const Profil::Kapitel& kapitel) const;
    // Fills `progress` with the chapter's counts and what it lacks for the medal
    // `progress.target` (2, 3 or 4), counting the stored stars or the current ones. 2 when the
    // chapter has that medal already, 1 for a target of 0 or 1, else 0.
    int getResultProgress(const Profil::Kapitel& kapitel, ResultProgress& progress, const bool& useStoredStars) const;

    // The preview picture: by default the first variant's; may be null. One reference held.
    Lanthorn::Texture2D* getPreviewTexture() const { return m_previewTexture; }

    std::wstring previewFile;  // PREVIEW_FILE: by default the first variant's
    std::wstring textId;       // TEXT_ID: "GAME_" and the name by default
    bool showInAuswahl = true; // SHOW_IN_AUSWAHL
    SolOverrides overrides;    // the OVERRIDE_ keys
    // Chapter goals, slot 0 gold, 1 silver, 2 bronze: the number of gold levels, of levels
    // with silver or better, of levels with bronze or better, and of stars found.
    unsigned gold[3] = {0, 0, 0};
    unsigned silver[3] = {0, 0, 0};
    unsigned bronze[3] = {0, 0, 0};
    unsigned extraCards[3] = {0, 0, 0};
    unsigned totalStars = 0;       // the stars of all variants, when EXTRA_CARDS is given
    std::int16_t alternativHg = 0; // ALTERNATIV_HG, as the variant's
    bool showExtraBanner = false;  // SHOW_EXTRA_BANNER

private:
    void readPreview(Lanthorn::XMLNode& node, const CatalogueReader& reader);
    // The chapter medal before the thresholds' caps: 4 when the gold count reaches GOLD's
    // gold slot, else 3; then each count below a threshold caps it.
    int capByThresholds(unsigned goldCount, unsigned silverCount, unsigned bronzeCount, unsigned stars,
                        int lockedFlag) const;

    std::vector<SolVariant*> m_variants;
    Lanthorn::Texture2D* m_previewTexture = nullptr;
};

} // namespace Solitaire
