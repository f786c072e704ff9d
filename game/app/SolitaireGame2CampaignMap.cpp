// Solitaire::SolitaireGame2's campaign map: the slots of its level buttons and buildings.
//
// A level button stands for the level of its place in its chapter's row (the rows are built by
// the GUI initialisation, one per chapter of the campaign, in the order of the numbers that end
// the buttons' names). Hovering a button prepares the level's tooltip (its goals for gold,
// silver and bronze) and names it in "LA_INFO"; clicking it starts the level, unless the
// active profile holds the level as locked. Hovering a building or its flag prepares the
// chapter's tooltip: what the chapter still lacks for its next medal. Each time the map opens,
// the first open level not yet passed is chosen for the highlight: it stands still for two
// seconds, then blinks (drawLevelButton and the frame update keep the time).
//
// [SECTION] Helpers
// [SECTION] Level buttons
// [SECTION] Buildings
// [SECTION] Highlight

#include "game/app/SolitaireGame2.h"

#include "engine/core/LanthornEngine.h"
#include "engine/core/Logger.h"
#include "engine/core/NamedObject.h"
#include "engine/graphics/LanguageManager.h"
#include "engine/gui/GUIWindow.h"
#include "game/progress/LevelResult.h"
#include "game/progress/Profil.h"
#include "game/progress/ProfilManager.h"
#include "game/progress/SolCategorie.h"
#include "game/progress/SolSolitaire.h"
#include "game/progress/SolVariant.h"
#include "game/progress/SolitaireManager.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace Lanthorn;

namespace Solitaire {

namespace {

// [SECTION] Helpers

// The highlighted level stands still this long (game seconds) before it starts to blink.
constexpr double HIGHLIGHT_DELAY = 2.0;
// The blend of the level-choice panel when a level starts.
constexpr double PANEL_BLEND = 1.0;

// The result texts of levels and chapters by result: 0 locked, 1 open, 2 bronze, 3 silver, 4
// gold; a level's 5 (perfect) reads as gold, a chapter's as nothing.
std::wstring resultText(LanguageManager& texts, const int& result, const bool& chapter)
{
    static const wchar_t* const KEYS[5] = {L"LA_LOCKED", L"LA_UNLOCKED", L"LA_BRONZE", L"LA_SILBER", L"LA_GOLD"};
    if (result == 5 && !chapter)
        return texts.getString(KEYS[4]);
    if (result < 0 || result > 4)
        return std::wstring();
    return texts.getString(KEYS[result]);
}

// The chapter's game of the campaign by its name "KAPITEL_<number>"; null when there is none.
SolSolitaire* namedChapter(const SolCategorie* campaign, const int& number)
{
    if (!campaign || number < 0)
        return nullptr;
    return findByName(campaign->getGames(), L"KAPITEL_" + std::to_wstring(number));
}

// The chapter's level by its name "LEVEL_<number>"; null when there is none.
SolVariant* namedLevel(const SolSolitaire* chapter, const int& number)
{
    if (!chapter || number < 0)
        return nullptr;
    return findByName(chapter->getVariants(), L"LEVEL_" + std::to_wstring(number));
}

// The language text of a key, or false when the language has none.
bool textOf(LanguageManager& texts, const std::wstring& key, std::wstring& text)
{
    const Text* found = texts.getText(key);
    if (!found)
        return false;
    text = found->getBody();
    return true;
}

// The arguments of a level tooltip after its first five: the goals of gold, silver and bronze,
// each its points, then its combo and its stars where the level sets those goals.
void addGoalArgs(std::vector<FormatArg>& args, const SolVariant& level, const bool& stars, const bool& combo)
{
    for (int slot = 0; slot < 3; ++slot) {
        args.emplace_back(double(level.punkte[slot]));
        if (combo)
            args.emplace_back(int(level.combo[slot]));
        if (stars)
            args.emplace_back(int(level.extraCards[slot]));
    }
}

// The text key of a level tooltip by the goals its level sets.
const wchar_t* levelInfoKey(const bool& stars, const bool& combo)
{
    if (stars)
        return combo ? L"LA_LEVEL_INFO_P_C_I" : L"LA_LEVEL_INFO_P_I";
    return combo ? L"LA_LEVEL_INFO_P_C" : L"LA_LEVEL_INFO_P";
}

} // namespace

bool SolitaireGame2::findCampaignLevel(const GUIWindow& window, int& chapter, int& level) const
{
    for (std::size_t c = 0; c < campaignLevelWindows.size(); ++c) {
        const std::vector<GUIWindow*>& row = campaignLevelWindows[c];
        const auto found = std::find(row.begin(), row.end(), &window);
        if (found != row.end()) {
            chapter = int(c);
            level = int(found - row.begin());
            return true;
        }
    }
    chapter = -1;
    level = -1;
    return false;
}

bool SolitaireGame2::isCampaignLevelOpen(const int& chapter, const int& level) const
{
    Profil* profil = profilManager->getActiveProfil();
    Profil::Kapitel* kapitel = profil ? profil->getKapitel(chapter) : nullptr;
    const Profil::Level* record = kapitel ? kapitel->getLevel(level) : nullptr;
    return record && record->result > 0;
}

// [SECTION] Level buttons

void SolitaireGame2::onLevelClicked(GUIWindow& window)
{
    int chapter = -1, level = -1;
    const bool found = findCampaignLevel(window, chapter, level);
    // A locked level does not start, whatever its button's goal lets through.
    if (found && !isCampaignLevelOpen(chapter, level)) {
        logMessage(LOG_KIND_INFO, LOG_IMPORTANCE_DETAIL,
                   L"campaign level KAPITEL_" + std::to_wstring(chapter) + L"/LEVEL_" + std::to_wstring(level) +
                       L" is locked for the active profile; not started");
        return;
    }
    startedChapter = nextChapter = chapter;
    startedLevel = nextLevel = level;
    if (!found)
        return;
    showLevelInfo(chapter, level);
    if (startCampaignLevel(chapter, level, true) != 0 && levelPanel)
        levelPanel->blendToGoal(L"AUS", PANEL_BLEND);
}

void SolitaireGame2::onLevelMarked(GUIWindow& window)
{
    int chapter = -1, level = -1;
    findCampaignLevel(window, chapter, level);
    levelTooltipText = prepareLevelTooltip(chapter, level);
    showLevelInfo(chapter, level);
}

std::wstring SolitaireGame2::prepareLevelTooltip(const int& chapter, const int& level)
{
    Profil* profil = profilManager->getActiveProfil();
    Profil::Kapitel* kapitel = profil ? profil->getKapitel(chapter) : nullptr;
    const SolSolitaire* game = namedChapter(solitaireManager->getCategorie(L"KAMPAGNE"), chapter);
    const SolVariant* variant = namedLevel(game, level);
    const Profil::Level* record = kapitel ? kapitel->getLevel(level) : nullptr;
    if (!record || !variant)
        return std::wstring();
    LanguageManager& texts = *engine->getLanguageManager();
    std::wstring chapterText, levelText;
    if (!textOf(texts, game->textId, chapterText) || !textOf(texts, variant->textId, levelText))
        return std::wstring();
    const std::wstring result = resultText(texts, record->result, false);
    if (record->result <= 0)
        return texts.format(L"LA_LEVEL_INFO_LOCKED", {chapterText.c_str(), levelText.c_str(), result.c_str()});

    bool points = false, time = false, stars = false, restCards = false, combo = false;
    variant->getUsedGoals(points, time, stars, restCards, combo);
    if (!points)
        return std::wstring();
    std::vector<FormatArg> args = {chapterText.c_str(), levelText.c_str(), result.c_str(),
                                   int(record->starsFound), int(variant->stars)};
    addGoalArgs(args, *variant, stars, combo);
    return texts.format(levelInfoKey(stars, combo), args);
}

void SolitaireGame2::onLevelUnmarked(GUIWindow&)
{
    showLevelInfo(startedChapter, -1);
}

void SolitaireGame2::onLevelTooltip(GUIWindow&, GUITooltipParam&, std::wstring& text)
{
    text = levelTooltipText;
}

// [SECTION] Buildings

void SolitaireGame2::onBuildingMarked(GUIWindow& window)
{
    int chapter = -1;
    const auto building = std::find(buildings.begin(), buildings.end(), &window);
    if (building != buildings.end()) {
        chapter = int(building - buildings.begin());
    } else {
        const auto flag = buildingFlags.find(&window);
        if (flag != buildingFlags.end())
            chapter = flag->second;
    }
    chapterTooltipText = prepareChapterTooltip(chapter);
}

std::wstring SolitaireGame2::prepareChapterTooltip(const int& chapter)
{
    Profil* profil = profilManager->getActiveProfil();
    const Profil::Kapitel* kapitel = profil && chapter >= 0 ? profil->getKapitel(chapter) : nullptr;
    const SolSolitaire* game = namedChapter(solitaireManager->getCategorie(L"KAMPAGNE"), chapter);
    LanguageManager& texts = *engine->getLanguageManager();
    std::wstring chapterText;
    if (!kapitel || !game || !textOf(texts, game->textId, chapterText))
        return std::wstring();
    ResultProgress progress;
    progress.target = std::min(kapitel->result + 1, 4);
    const int answer = game->getResultProgress(*kapitel, progress, true);
    const std::wstring result = resultText(texts, kapitel->result, true);
    const FormatArg name = chapterText.c_str(), medal = result.c_str();
    const int total = int(progress.totalStars), found = int(progress.starsFound);
    const int gold = int(progress.goldLevels), silver = int(progress.silverLevels), bronze = int(progress.bronzeLevels);
    switch (answer) {
    case 0:
        return texts.format(L"LA_KAPITEL_INFO", {name, medal, total, found, int(progress.missingStars), gold,
                                                 int(progress.missingGold), silver, int(progress.missingSilver),
                                                 bronze, int(progress.missingBronze)});
    case 1:
        return texts.format(L"LA_KAPITEL_INFO_LOCKED", {name, medal});
    default:
        return texts.format(L"LA_KAPITEL_INFO_GOLD", {name, medal, total, found, gold, silver, bronze});
    }
}

void SolitaireGame2::onBuildingTooltip(GUIWindow&, GUITooltipParam&, std::wstring& text)
{
    text = chapterTooltipText;
}

// [SECTION] Highlight

void SolitaireGame2::markNextCampaignLevel()
{
    highlightedLevel = nullptr;
    levelTooltipText.clear();
    Profil* profil = profilManager->getActiveProfil();
    if (!profil)
        return;
    for (std::size_t c = 0; c < campaignLevelWindows.size(); ++c) {
        Profil::Kapitel* kapitel = profil->getKapitel(int(c));
        if (!kapitel || kapitel->result < 1)
            continue;
        const std::vector<GUIWindow*>& row = campaignLevelWindows[c];
        for (std::size_t l = 0; l < kapitel->levels.size() && l < row.size(); ++l) {
            const Profil::Level* record = kapitel->getLevel(int(l));
            if (record && record->result == 1) {
                highlightedLevel = row[l];
                levelHighlightTime = HIGHLIGHT_DELAY;
                return;
            }
        }
    }
}

} // namespace Solitaire
