// Solitaire::SolitaireGame2's highscore and statistics pages and the highscore entry menu.
//
// "STATISTIKENGAMEMENU" is the page of the actual variant: its highscore list, one button per
// entry (best first) copied from the template "STG_HighscoreVorlage" into the scroll panel
// "STG_HIGHSCORE_SCROLL", and the variant's statistics. "STATISTIKENMENU" shows the
// profile-wide statistics ("DEFAULT"). The menu handling fills each page when its menu opens,
// the dispatcher again after a reset. Every label is formatted with its own text key's text;
// the language file decides the wording, this file the order and kinds of the numbers. A
// label whose text or record is missing shows nothing.
//
// A click on a highscore line selects its entry and opens "HIGHSCOREEDITMENU" with the
// entry's details; only the active player's own entries may be deleted there. The selection
// holds a reference to the entry and is forgotten whenever a highscore list changes, so the
// entry menu's buttons never act on an entry that left its list.
//
// [SECTION] Helpers
// [SECTION] Highscore page
// [SECTION] Statistics page
// [SECTION] Highscore entry menu

#include "game/app/SolitaireGame2.h"

#include "engine/core/LanthornEngine.h"
#include "engine/graphics/LanguageManager.h"
#include "engine/gui/GUIButton.h"
#include "engine/gui/GUILabel.h"
#include "engine/gui/GUIMenuManagerN.h"
#include "engine/gui/GUIScrollPanel.h"
#include "engine/gui/GUISystem.h"
#include "engine/gui/GUIWindow.h"
#include "game/app/PageLabels.h"
#include "game/progress/HighscoreEintrag.h"
#include "game/progress/Profil.h"
#include "game/progress/ProfilManager.h"
#include "game/progress/SolSolitaire.h"
#include "game/progress/SolVariant.h"
#include "game/progress/SolitaireManager.h"
#include "game/progress/StatistikManager.h"

#include <algorithm>

using namespace Lanthorn;

namespace Solitaire {

// [SECTION] Helpers

namespace {

const wchar_t* const OWN_STYLE = L"HIGHSCORE_EIGEN_FONTSTYLE";
const wchar_t* const OTHER_STYLE = L"HIGHSCORE_FREMD_FONTSTYLE";
// The delete button of another player's entry is drawn half transparent.
const double DISABLED_ALPHA = 0.5;

// The text of the key, or null.
Text* textOf(const std::wstring& key)
{
    return LanthornEngine::getInstance()->getLanguageManager()->getText(key);
}

// The label of the window shows its own text key's text formatted with the arguments; with
// no such text, or without a record to show (`shown` false), it shows nothing.
void showLabel(GUIWindow* window, const bool& shown, const std::vector<FormatArg>& args)
{
    GUILabel* label = labelOf(window);
    if (!label)
        return;
    Text* text = shown ? textOf(label->getTextId()) : nullptr;
    label->setText(text ? text->format(args) : std::wstring());
}

// The record, or one with every counter 0 in place of a missing one.
const Statistik& recordOrZeros(const Statistik* statistik)
{
    static const Statistik zeros(L"");
    return statistik ? *statistik : zeros;
}

// The name of the active profile; empty without one.
std::wstring activeProfilName(ProfilManager& profiles)
{
    const Profil* profil = profiles.getActiveProfil();
    return profil ? profil->getName() : std::wstring();
}

// The labels both pages have, "<prefix>ERFOLGSRATE" to "<prefix>TIME", from the record (null:
// every label shows nothing).
void fillStatistikLabels(GUISystem& gui, const std::wstring& prefix, const Statistik* statistik)
{
    const Statistik& record = recordOrZeros(statistik);
    const bool shown = statistik != nullptr;
    const StatistikFigures figures = statistikFigures(record);
    auto window = [&gui, &prefix](const wchar_t* name) { return gui.findWindow(prefix + name); };
    showLabel(window(L"ERFOLGSRATE"), shown, {figures.successRate});
    showLabel(window(L"MOVED"), shown, {record.moved});
    showLabel(window(L"MOUSEKM"), shown, {figures.mouseKm});
    showLabel(window(L"LCLICKS"), shown, {record.click});
    showLabel(window(L"DBLCLICKS"), shown, {record.dblClick});
    showLabel(window(L"UNDO"), shown, {record.undos});
    showLabel(window(L"WIN"), shown, {record.won});
    showLabel(window(L"STARTED"), shown, {figures.played});
    showLabel(window(L"TIME"), shown, {figures.hours, figures.minutes, figures.seconds});
}

// Recomputes the panel's bars and rectangle and brings its content to the end, updating it
// around the move so that the clamping sees the new lines.
void settleScrollPanel(GUIScrollPanel& panel)
{
    panel.updateScrollbars();
    panel.updateRect();
    panel.update(0.0);
    panel.setScrollPosition(SCROLL_TO_END);
    panel.update(0.0);
}

// The text of one highscore line: the line text with the rank, the entry and its game's
// figures (time 0 and undos 0 for an entry kept without them); the name alone without a line
// text. A game without a combo (rules without combos, or none made) takes the line text
// without one, so no line reads "combo 0". The score is a number text, as the top bar and the
// results page show it.
std::wstring highscoreLineText(const Text* lineText, const Text* noComboText, const HighscoreEintrag& entry,
                               const unsigned& rank)
{
    if (!lineText)
        return entry.getName();
    const Statistik* game = entry.getStatistik();
    const std::wstring score = numberText(entry.getScore());
    std::vector<FormatArg> args{rank, entry.getName(), score.c_str(), game ? double(game->time) : 0.0,
                                entry.getDay(), entry.getMonth(), entry.getYear(), entry.getHour(), entry.getMinute()};
    const unsigned combo = game ? game->maxCombo : 0u;
    const unsigned undos = game ? game->undos : 0u;
    if (combo == 0 && noComboText) {
        args.emplace_back(undos);
        return noComboText->format(args);
    }
    args.emplace_back(combo);
    args.emplace_back(undos);
    return lineText->format(args);
}

// A copy of the line template for the entry: its text, the own-player or other-player style
// in all three states, placed from the top by the panel's layout and opening the entry menu
// when clicked (the entry is its user data).
GUIButton* makeHighscoreLine(SolitaireGame2& game, const GUIButton& templ, HighscoreEintrag& entry,
                             const unsigned& rank, const Text* lineText, const Text* noComboText, const bool& own)
{
    auto* button = new GUIButton(templ);
    if (GUILabel* label = button->getLabel()) {
        label->setText(highscoreLineText(lineText, noComboText, entry, rank));
        for (unsigned state : {GUILabel::STYLE_NORMAL, GUILabel::STYLE_MARKED, GUILabel::STYLE_DISABLED})
            label->setFontStyle(own ? OWN_STYLE : OTHER_STYLE, state);
    }
    GUIWindowOptions& options = button->getOptions();
    options.visible = true;
    options.layoutParam = L"TOP";
    options.usableForLayoutManager = true;
    button->clicked.connect(&game, &SolitaireGame2::onHighscoreEntryClicked);
    button->setUserData(&entry);
    return button;
}

} // namespace

// [SECTION] Highscore page

void SolitaireGame2::fillHighscorePage()
{
    SolVariant* variant = solitaireManager->getActualVariant();
    if (GUIWindow* panel = guiSystem->findWindow(L"STG_HIGHSCORE_SCROLL")) {
        panel->removeAllChildren();
        panel->getOptions().setLayoutManager(L"DEFAULT");
        const auto* templ = dynamic_cast<const GUIButton*>(guiSystem->findTemplate(L"STG_HighscoreVorlage"));
        if (templ && variant) {
            const GUILabel* templLabel = templ->getLabel();
            const Text* lineText = templLabel ? textOf(templLabel->getTextId()) : nullptr;
            const Text* noComboText = lineText ? textOf(templLabel->getTextId() + L"_NO_COMBO") : nullptr;
            const std::wstring player = activeProfilName(*profilManager);
            unsigned rank = 0;
            for (HighscoreEintrag* entry : variant->highscores) {
                const bool own = !player.empty() && entry->getName() == player;
                panel->addChild(makeHighscoreLine(*this, *templ, *entry, ++rank, lineText, noComboText, own), true, true);
            }
        }
        if (auto* scroll = dynamic_cast<GUIScrollPanel*>(panel))
            settleScrollPanel(*scroll);
    }
    if (!variant)
        return;

    // The page names the game and the variant whose lines it shows.
    const SolSolitaire* game = solitaireManager->getActualSolitaire();
    const Text* gameText = game ? textOf(game->textId) : nullptr;
    const Text* variantText = textOf(variant->textId);
    showLabel(guiSystem->findWindow(L"STG_GAMENAME"), true,
              {gameText ? gameText->getBody() : std::wstring(), variantText ? variantText->getBody() : variant->getName()});

    const Statistik* statistik = variant->statistik;
    const Statistik& record = recordOrZeros(statistik);
    const StatistikFigures figures = statistikFigures(record);
    showLabel(guiSystem->findWindow(L"STG_GAMESTATISTIKEN"), statistik != nullptr,
              {figures.played, record.won, record.undos, double(record.time), record.maxCombo, record.moved});
    fillStatistikLabels(*guiSystem, L"STG_STATISTIKEN_", statistik);
}

// [SECTION] Statistics page

void SolitaireGame2::fillStatisticsPage()
{
    const Statistik* statistik = StatistikManager::getInstance()->getDefaultStatistik();
    const Statistik& record = recordOrZeros(statistik);
    const StatistikFigures figures = statistikFigures(record);
    showLabel(guiSystem->findWindow(L"ST_STATISTIKEN"), statistik != nullptr,
              {figures.mouseKm, record.click, record.dblClick, record.failDblClick, figures.played, record.won,
               record.undos, figures.hours, figures.minutes, figures.seconds, record.maxCombo, record.moved});
    fillStatistikLabels(*guiSystem, L"ST_STATISTIKEN_", statistik);
}

// [SECTION] Highscore entry menu

void SolitaireGame2::onHighscoreEntryClicked(GUIWindow& window)
{
    if (storyFlag)
        return;
    // Only an entry still in the actual variant's list is taken: a line drawn before its
    // list changed may name an entry that is gone.
    auto* entry = static_cast<HighscoreEintrag*>(window.getUserData());
    const SolVariant* variant = solitaireManager->getActualVariant();
    if (!entry || !variant ||
        std::find(variant->highscores.begin(), variant->highscores.end(), entry) == variant->highscores.end())
        return;
    selectedHighscore = entry;

    const Statistik& record = recordOrZeros(entry->getStatistik());
    showLabel(guiSystem->findWindow(L"HSE_LABEL"), true,
              {entry->getDay(), entry->getMonth(), entry->getYear(), entry->getHour(), entry->getMinute(),
               double(record.time), record.undos, record.mix, record.moved, record.click, record.dblClick,
               statistikFigures(record).mouseKm});
    showLabel(guiSystem->findWindow(L"HSE_TITEL_LABEL"), true, {entry->getName(), numberText(entry->getScore()).c_str()});

    if (GUIWindow* remove = guiSystem->findWindow(L"HSE_DELETE")) {
        const bool own = profilManager->getActiveProfil() && activeProfilName(*profilManager) == entry->getName();
        remove->getOptions().enabled = own;
        remove->getDrawOptions().alpha = own ? 1.0 : DISABLED_ALPHA;
    }
    menuManager->activateMenuByName(L"HIGHSCOREEDITMENU", -1.0);
}

void SolitaireGame2::forgetSelectedHighscore()
{
    selectedHighscore = nullptr;
}

} // namespace Solitaire
