// A game of the catalogue: reading its element, and the medal of a campaign chapter.
//
// [SECTION] Construction
// [SECTION] Chapter medals

#include "game/progress/SolSolitaire.h"

#include "engine/core/XMLNode.h"
#include "engine/graphics/Texture.h"
#include "game/progress/SolVariant.h"

#include <algorithm>
#include <cstdint>

namespace Solitaire {

// [SECTION] Construction

SolSolitaire::SolSolitaire(Lanthorn::XMLNode& node, const CatalogueReader& reader) : Lanthorn::NamedObject(node)
{
    textId = L"GAME_" + getName();
    for (Lanthorn::XMLNode* child : node.children()) {
        if (child->getName() != L"VARIANTE")
            continue;
        child->markRead();
        m_variants.push_back(new SolVariant(*child, reader));
        if (m_variants.size() == 1) {
            previewFile = m_variants[0]->previewFile;
            m_previewTexture = m_variants[0]->getPreviewTexture();
            if (m_previewTexture)
                m_previewTexture->addRef();
        }
    }
    readPreview(node, reader);
    reader.readText(node, L"TEXT_ID", textId);
    reader.readBool(node, L"SHOW_EXTRA_BANNER", showExtraBanner);
    reader.readBool(node, L"SHOW_IN_AUSWAHL", showInAuswahl);
    reader.readOverrides(node, overrides);
    reader.readInt16(node, L"ALTERNATIV_HG", alternativHg);
    if (reader.readUnsignedGoals(node, L"EXTRA_CARDS", extraCards))
        for (const SolVariant* variant : m_variants)
            totalStars += variant->stars;
    reader.readUnsignedGoals(node, L"GOLD", gold);
    reader.readUnsignedGoals(node, L"SILVER", silver);
    reader.readUnsignedGoals(node, L"BRONZE", bronze);
}

SolSolitaire::~SolSolitaire()
{
    for (SolVariant* variant : m_variants)
        variant->release();
    if (m_previewTexture)
        m_previewTexture->release();
}

// PREVIEW_FILE replaces the first variant's file name but keeps its picture; PREVIEW names a
// loaded texture in its place. Without a picture by then, the game loads its PREVIEW_FILE
// (unless that is the first variant's file, which was just found missing).
void SolSolitaire::readPreview(Lanthorn::XMLNode& node, const CatalogueReader& reader)
{
    const bool triedByVariant = !m_variants.empty();
    bool fileChanged = reader.readText(node, L"PREVIEW_FILE", previewFile);
    std::wstring preview;
    if (reader.readText(node, L"PREVIEW", preview)) {
        if (m_previewTexture)
            m_previewTexture->release();
        m_previewTexture = reader.loadPreview(node, &preview, previewFile);
        fileChanged = true;
    }
    if (!m_previewTexture && (fileChanged || !triedByVariant))
        m_previewTexture = reader.loadPreview(node, nullptr, previewFile);
}

// [SECTION] Chapter medals

namespace {

// The medals of a chapter's levels: levels with gold (or perfect), with silver or better and
// with bronze or better, and the stars found.
struct LevelCounts {
    unsigned gold = 0;
    unsigned silver = 0;
    unsigned bronze = 0;
    unsigned stars = 0;

    // Counts one level's result; false for a level without a medal (locked or open).
    bool add(const int& result)
    {
        if (result == RESULT_LOCKED || result == RESULT_OPEN)
            return false;
        gold += result == RESULT_GOLD || result == RESULT_PERFECT;
        silver += result >= RESULT_SILVER && result <= RESULT_PERFECT;
        bronze += result >= RESULT_BRONZE && result <= RESULT_PERFECT;
        return true;
    }
};

// How many of a threshold are still missing: 0 once the count reaches it.
unsigned missing(const unsigned& threshold, const unsigned& count)
{
    const std::int64_t difference = std::int64_t(threshold) - std::int64_t(count);
    return difference > 0 ? unsigned(difference) : 0u;
}

} // namespace

int SolSolitaire::capByThresholds(unsigned goldCount, unsigned silverCount, unsigned bronzeCount, unsigned starSum,
                                  int lockedFlag) const
{
    int result = goldCount >= gold[0] ? RESULT_GOLD : RESULT_SILVER;
    const unsigned* thresholds[4] = {gold, silver, bronze, extraCards};
    const unsigned counts[4] = {goldCount, silverCount, bronzeCount, starSum};
    const int caps[3] = {RESULT_SILVER, RESULT_BRONZE, lockedFlag};
    for (int kind = 0; kind < 4; ++kind)
        for (int slot = 0; slot < 3; ++slot) {
            if (kind == 0 && slot == 0)
                continue; // the gold count against gold's own slot chose the start
            if (counts[kind] < thresholds[kind][slot])
                result = std::min(result, caps[slot]);
        }
    return result;
}

int SolSolitaire::calcResult(const Profil::Kapitel& kapitel) const
{
    const int lockedFlag = kapitel.result == RESULT_LOCKED ? RESULT_LOCKED : RESULT_OPEN;
    LevelCounts counts;
    for (const Profil::Level& level : kapitel.levels) {
        counts.stars += level.starsFoundRun;
        if (!counts.add(level.result))
            return lockedFlag;
    }
    return capByThresholds(counts.gold, counts.silver, counts.bronze, counts.stars, lockedFlag);
}

int SolSolitaire::getResultProgress(const Profil::Kapitel& kapitel, ResultProgress& progress,
                                    const bool& useStoredStars) const
{
    const int medal = calcResult(kapitel);
    LevelCounts counts;
    for (const Profil::Level& level : kapitel.levels) {
        counts.stars += useStoredStars ? level.starsFound : level.starsFoundRun;
        counts.add(level.result);
    }
    progress.goldLevels = counts.gold;
    progress.silverLevels = counts.silver;
    progress.bronzeLevels = counts.bronze;
    progress.starsFound = counts.stars;
    progress.totalStars = totalStars;
    if (medal >= progress.target)
        return 2;
    if (progress.target == RESULT_LOCKED || progress.target == RESULT_OPEN)
        return 1;
    if (progress.target >= RESULT_BRONZE && progress.target <= RESULT_GOLD) {
        const int slot = RESULT_GOLD - progress.target;
        progress.missingGold = missing(gold[slot], counts.gold);
        progress.missingSilver = missing(silver[slot], counts.silver);
        progress.missingBronze = missing(bronze[slot], counts.bronze);
        progress.missingStars = missing(extraCards[slot], counts.stars);
    }
    // A level counted as a missing gold one also counts as silver and bronze: take it off.
    progress.missingSilver -= std::min(progress.missingGold, progress.missingSilver);
    const std::uint64_t better = std::uint64_t(progress.missingGold) + progress.missingSilver;
    progress.missingBronze -= unsigned(std::min<std::uint64_t>(progress.missingBronze, better));
    return 0;
}

} // namespace Solitaire
