// A variant of the catalogue: reading its element, and the medal of a finished level.
//
// [SECTION] Construction
// [SECTION] Reading
// [SECTION] Medals

#include "game/progress/SolVariant.h"

#include "engine/graphics/Texture.h"
#include "game/progress/HighscoreEintrag.h"
#include "game/progress/LevelResult.h"
#include "game/progress/StatistikManager.h"

namespace Solitaire {

// [SECTION] Construction

SolVariant::SolVariant(Lanthorn::XMLNode& node, const CatalogueReader& reader) : Lanthorn::NamedObject(node)
{
    // These defaults are set before the TEXT_ID and GAMENAME reads below, so that a key in the
    // element can replace them. A variant named A starts with VAR_A and NAME_A.
    textId = L"VAR_" + getName();
    gameName = L"NAME_" + getName();
    // Must run before the TUTORIAL_FILE and PREVIEW_FILE reads, because it assigns both names from
    // FILE and would otherwise overwrite the explicit ones.
    readFile(node, reader);
    reader.readText(node, L"TUTORIAL_FILE", tutorialFile);
    reader.readText(node, L"START_TUTORIAL", startTutorial);
    reader.readText(node, L"SHOW_TUTORIAL", showTutorial);
    reader.readText(node, L"SHOW_EXTENDEDTUTORIAL", showExtendedTutorial);
    reader.readText(node, L"HELP_FILE", helpFile);
    reader.readText(node, L"PREVIEW_FILE", previewFile);
    std::wstring preview;
    const bool hasPreview = reader.readText(node, L"PREVIEW", preview);
    // Needs the final previewFile, so it follows PREVIEW_FILE. The null pointer tells the loader
    // that no PREVIEW was read, which an empty string could not.
    m_previewTexture = reader.loadPreview(node, hasPreview ? &preview : nullptr, previewFile);

    reader.readText(node, L"TEXT_ID", textId);
    reader.readText(node, L"GAMENAME", gameName);
    reader.readBool(node, L"SHOW_IN_AUSWAHL", showInAuswahl);
    reader.readOverrides(node, overrides);
    reader.readText(node, L"UNLOCKS_PRE", unlocksPre);
    reader.readText(node, L"UNLOCKS", unlocks);
    // Shares its field with UNLOCKS and is read second, so its value is the one kept when an
    // element has both keys.
    reader.readText(node, L"UNLOCKS_POST", unlocks);
    reader.readInt16(node, L"ALTERNATIV_HG", alternativHg);
    readGoals(node, reader);
    reader.readBool(node, L"SHOW_EXTRA_BANNER", showExtraBanner);
}

SolVariant::~SolVariant()
{
    if (m_previewTexture)
        m_previewTexture->release();
    // Entries are released without a null test, so the list must hold no null pointers.
    for (HighscoreEintrag* entry : highscores)
        entry->release();
    if (statistik)
        statistik->release();
}

// [SECTION] Reading

// FILE, and the preview picture and tutorial file named after it: the file name up to its
// last dot with ".png" and ".tut". A name without a dot names neither.
void SolVariant::readFile(Lanthorn::XMLNode& node, const CatalogueReader& reader)
{
    if (!reader.readText(node, L"FILE", file)) {
        reader.report(node, L"no FILE: the variant cannot be played");
        return;
    }
    const std::size_t dot = file.rfind(L'.');
    if (dot == std::wstring::npos)
        return;
    // Only the last dot counts: "a.b.dat" gives "a.b.png" and "a.b.tut".
    previewFile = file.substr(0, dot) + L".png";
    tutorialFile = file.substr(0, dot) + L".tut";
}

void SolVariant::readGoals(Lanthorn::XMLNode& node, const CatalogueReader& reader)
{
    reader.readFloatGoals(node, L"PUNKTE", punkte);
    reader.readUnsignedGoals(node, L"COMBO", combo);
    reader.readFloatGoals(node, L"TIME", time);
    reader.readFloatGoals(node, L"VERH", verh);
    std::vector<std::wstring> pieces;
    // The three goal slots have no room for a fourth value, so it is converted from its raw text.
    // The values 3, 2, 1 and 5 give 5 stars; 3, 2 and 1 alone give the gold goal, 3.
    if (reader.readUnsignedGoals(node, L"EXTRA_CARDS", extraCards, &pieces) && !pieces.empty())
        stars = pieces.size() >= 4 ? reader.toUnsigned(node, L"EXTRA_CARDS", pieces[3]) : extraCards[0];
    reader.readRestCardGoals(node, L"REST_CARDS", restCards);
}

// [SECTION] Medals

int SolVariant::calcResult(const float& points, const float& timeTaken, const unsigned& cardsFound,
                           const unsigned& cardsLeft, const float& ratio, const Statistik& game) const
{
    // The first slot that holds wins, so gold must come first. With time goals 60, 90 and 120 and
    // the other goals met, a time of exactly 90 fails silver's strict comparison and earns bronze,
    // 4 - 2 = 2.
    for (int slot = 0; slot < 3; ++slot) {
        // Written so that a value that is no number fails its comparison.
        const bool reached = points >= punkte[slot] && timeTaken < time[slot] && cardsFound >= extraCards[slot] &&
                             cardsLeft <= restCards[slot] && ratio >= verh[slot] && game.maxCombo >= combo[slot];
        if (reached)
            return RESULT_GOLD - slot;
    }
    return RESULT_OPEN;
}

void SolVariant::getUsedGoals(bool& points, bool& timeUsed, bool& cardsFound, bool& cardsLeft, bool& comboUsed) const
{
    // Cleared first because the loop only ever turns outputs on, so one slot is enough.
    points = timeUsed = cardsFound = cardsLeft = comboUsed = false;
    for (int slot = 0; slot < 3; ++slot) {
        points = points || punkte[slot] != 0.0f;
        // An unset time goal is the largest float, not 0, so a goal of 0 counts as set.
        timeUsed = timeUsed || time[slot] != std::numeric_limits<float>::max();
        cardsFound = cardsFound || extraCards[slot] != 0;
        cardsLeft = cardsLeft || restCards[slot] != 0;
        comboUsed = comboUsed || combo[slot] != 0;
    }
}

} // namespace Solitaire
