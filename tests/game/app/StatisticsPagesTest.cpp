// The highscore and statistics pages and the highscore entry menu of the game application
// object, on the offscreen device with the built archive: the test's own small screens (every
// label, the line template and the scroll panel the pages fill, the entry menu's labels and
// delete window) and texts that show the arguments each label gets, and the shipped catalogue's
// first variant as the actual one.
//
// [SECTION] Environment and fixture
// [SECTION] Statistics page
// [SECTION] Highscore page
// [SECTION] Highscore entry menu

#include "tests/game/app/GameObjectTestSupport.h"
#include "tests/engine/gui/GUITestSupport.h"
#include "tests/engine/gui/GUIWindowTestSupport.h"

#include "engine/gui/GUIButton.h"
#include "engine/gui/GUILabel.h"
#include "engine/gui/GUIMenuManagerN.h"
#include "engine/gui/GUIMenuN.h"
#include "engine/gui/GUISystem.h"
#include "engine/gui/GUIWindow.h"
#include "game/app/SolitaireGame2.h"
#include "game/progress/HighscoreEintrag.h"
#include "game/progress/SolCategorie.h"
#include "game/progress/SolSolitaire.h"
#include "game/progress/SolVariant.h"
#include "game/progress/SolitaireManager.h"
#include "game/progress/StatistikManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace Lanthorn;
using namespace Solitaire;
using GUIWindowTestSupport::placed;

namespace {

// [SECTION] Environment and fixture

const ::testing::Environment* const g_environment = ::testing::AddGlobalTestEnvironment(
    new GameObjectTestSupport::GameEnvironment("quindle-statistics-test", true));

const wchar_t* const FIGURES[] = {L"ERFOLGSRATE", L"MOVED", L"MOUSEKM", L"LCLICKS", L"DBLCLICKS",
                                  L"UNDO",        L"WIN",   L"STARTED", L"TIME"};

// The fields of a label's text, split at ";".
std::vector<std::wstring> fields(const std::wstring& text)
{
    std::vector<std::wstring> out(1);
    for (wchar_t c : text) {
        if (c == L';')
            out.emplace_back();
        else
            out.back() += c;
    }
    return out;
}

std::wstring labelText(const std::wstring& name, const std::wstring& textId)
{
    return L"<WINDOW TYPE=\"LABEL\" NAME=\"" + name + L"\"><WINDOW_PARAMS>" + placed(0, 0, 300, 20) +
           L"</WINDOW_PARAMS><LABEL_PARAMS TEXT_ID=\"" + textId + L"\"/></WINDOW>";
}

// Both pages' labels (each label's text key is its name after "T_", as the shipped texts come
// first), the line template in a scroll panel
// and the entry menu's windows.
std::wstring guiText()
{
    std::wstring text = L"<GUI><VORLAGEN><WINDOW TYPE=\"BUTTON\" NAME=\"STG_HighscoreVorlage\" IS_VORLAGE_FOR=\"ALL\">"
                        L"<WINDOW_PARAMS>" +
                        placed(0, 0, 300, 20) +
                        L"</WINDOW_PARAMS><BUTTON_PARAMS><LABEL_PARAMS TEXT_ID=\"T_LINE\"/></BUTTON_PARAMS></WINDOW>"
                        L"</VORLAGEN>"
                        L"<WINDOW TYPE=\"SCROLL_PANEL\" NAME=\"STG_HIGHSCORE_SCROLL\"><WINDOW_PARAMS>" +
                        placed(0, 0, 300, 100) +
                        L"</WINDOW_PARAMS><SCROLL_PANEL_PARAMS VERTICAL_SCROLL=\"1\" USE_LAYOUTMANAGER=\"1\"/></WINDOW>";
    for (const wchar_t* name : {L"ST_STATISTIKEN", L"STG_GAMESTATISTIKEN", L"STG_GAMENAME", L"HSE_LABEL", L"HSE_TITEL_LABEL"})
        text += labelText(name, std::wstring(L"T_") + name);
    for (const wchar_t* figure : FIGURES) {
        text += labelText(std::wstring(L"ST_STATISTIKEN_") + figure, std::wstring(L"T_ST_STATISTIKEN_") + figure);
        text += labelText(std::wstring(L"STG_STATISTIKEN_") + figure, std::wstring(L"T_STG_STATISTIKEN_") + figure);
    }
    text += L"<WINDOW TYPE=\"WINDOW\" NAME=\"HSE_DELETE\"><WINDOW_PARAMS>" + placed(0, 0, 50, 20) + L"</WINDOW_PARAMS></WINDOW>";
    return text + L"</GUI>";
}

// Texts that show every argument in order, separated by ";".
std::vector<std::pair<std::wstring, std::wstring>> texts()
{
    std::vector<std::pair<std::wstring, std::wstring>> list = {
        {L"T_ST_STATISTIKEN", L"%.2f;%u;%u;%u;%u;%u;%u;%u;%u;%u;%u;%u"},
        {L"T_STG_GAMESTATISTIKEN", L"%u;%u;%u;%.1f;%u;%u"},
        {L"T_STG_GAMENAME", L"%ls;%ls"},
        {L"T_LINE", L"%u;%ls;%ls;%.1f;%u.%u.%u %u:%u;%u;%u"},
        {L"T_LINE_NO_COMBO", L"%u;%ls;%ls;%.1f;%u.%u.%u %u:%u;%u"},
        {L"T_HSE_LABEL", L"%u.%u.%u %u:%u;%.1f;%u;%u;%u;%u;%u;%.1f"},
        {L"T_HSE_TITEL_LABEL", L"%ls;%ls"},
    };
    for (const wchar_t* prefix : {L"T_ST_STATISTIKEN_", L"T_STG_STATISTIKEN_"}) {
        for (const wchar_t* figure : FIGURES)
            if (std::wstring(figure) != L"MOUSEKM" && std::wstring(figure) != L"TIME")
                list.push_back({std::wstring(prefix) + figure, L"%u"});
        list.push_back({std::wstring(prefix) + L"MOUSEKM", L"%.2f"});
        list.push_back({std::wstring(prefix) + L"TIME", L"%u:%u:%u"});
    }
    return list;
}

class StatisticsPagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        game = GameObjectTestSupport::g_game;
        ASSERT_NE(game, nullptr);
        GameObjectTestSupport::loadScreens(*game, guiText(),
                                           GameObjectTestSupport::menusText({L"STATISTIKENMENU", L"STATISTIKENGAMEMENU",
                                                                             L"HIGHSCOREEDITMENU"}),
                                           L"STATISTIKENGAMEMENU");
        GameObjectTestSupport::loadTexts(texts());
        profil = GameObjectTestSupport::addActiveProfil(*game, L"Ada");
        SolCategorie* categorie = game->solitaireManager->getCategories().front();
        SolSolitaire* solitaire = categorie->getGames().front();
        variant = solitaire->getVariants().front();
        ASSERT_TRUE(game->solitaireManager->selectVariantByNames(categorie->getName(), solitaire->getName(),
                                                                 variant->getName()));
        keptStatistik = variant->statistik;
        variant->statistik = new Statistik(L"VAR_STATS");
        keptHighscores.swap(variant->highscores);
        game->storyFlag = false;
    }

    void TearDown() override
    {
        game->selectedHighscore = nullptr;
        game->storyFlag = false;
        for (HighscoreEintrag* entry : variant->highscores)
            entry->release();
        variant->highscores.swap(keptHighscores);
        variant->statistik->release();
        variant->statistik = keptStatistik;
        GameObjectTestSupport::removeActiveProfil(*game, profil);
    }

    std::wstring text(const wchar_t* name) const
    {
        GUILabel* label = labelOf(GUISystem::getInstance()->findWindow(name));
        return label ? label->getText() : L"(no label)";
    }

    // A new entry at the end of the variant's list, with the statistics given (or none).
    HighscoreEintrag* addEntry(const wchar_t* name, const float& score, Statistik* statistik = nullptr)
    {
        auto* entry = new HighscoreEintrag(name, score, L"4711", statistik);
        variant->highscores.push_back(entry);
        return entry;
    }

    // The highscore lines in the panel, in order: the buttons under it that stand for an entry.
    std::vector<GUIWindow*> lines() const
    {
        std::vector<GUIWindow*> found;
        collectLines(*GUISystem::getInstance()->findWindow(L"STG_HIGHSCORE_SCROLL"), found);
        return found;
    }

    static void collectLines(GUIWindow& window, std::vector<GUIWindow*>& found)
    {
        std::vector<GUIWindow*> children;
        window.getChildren(children);
        for (GUIWindow* child : children) {
            if (dynamic_cast<GUIButton*>(child) && child->getUserData())
                found.push_back(child);
            collectLines(*child, found);
        }
    }

    std::wstring activeMenu() const
    {
        const GUIMenuN* menu = GUIMenuManagerN::getInstance().getActiveMenu();
        return menu ? menu->getName() : std::wstring();
    }

    SolitaireGame2* game = nullptr;
    Profil* profil = nullptr;
    SolVariant* variant = nullptr;
    Statistik* keptStatistik = nullptr;
    std::vector<HighscoreEintrag*> keptHighscores;
};

// [SECTION] Statistics page

TEST_F(StatisticsPagesTest, TheStatisticsPageShowsTheProfileWideFigures)
{
    Statistik* all = StatistikManager::getInstance()->getDefaultStatistik();
    ASSERT_NE(all, nullptr);
    all->reset();
    all->time = 3725.9f; // 1 h 2 min 5.9 s
    all->mouseKm = 750;
    all->won = 3;
    all->end = 1;
    all->click = 40;
    all->dblClick = 6;
    all->failDblClick = 2;
    all->undos = 7;
    all->maxCombo = 9;
    all->moved = 120;
    game->fillStatisticsPage();
    EXPECT_EQ(text(L"ST_STATISTIKEN"), L"0.75;40;6;2;4;3;7;1;2;5;9;120");
    EXPECT_EQ(text(L"ST_STATISTIKEN_TIME"), L"1:2:5");
    EXPECT_EQ(text(L"ST_STATISTIKEN_MOUSEKM"), L"0.75");
    EXPECT_EQ(text(L"ST_STATISTIKEN_ERFOLGSRATE"), L"75");
    EXPECT_EQ(text(L"ST_STATISTIKEN_STARTED"), L"4");
    EXPECT_EQ(text(L"ST_STATISTIKEN_WIN"), L"3");
    EXPECT_EQ(text(L"ST_STATISTIKEN_LCLICKS"), L"40");

    // No game played: a success rate of 0, never a division by zero; after a reset every label
    // shows zeros.
    all->reset();
    game->fillStatisticsPage();
    EXPECT_EQ(text(L"ST_STATISTIKEN"), L"0.00;0;0;0;0;0;0;0;0;0;0;0");
    EXPECT_EQ(text(L"ST_STATISTIKEN_ERFOLGSRATE"), L"0");
    EXPECT_EQ(text(L"ST_STATISTIKEN_TIME"), L"0:0:0");

    // Won and ended games are added without wrapping around.
    all->won = 4294967295u;
    all->end = 2;
    game->fillStatisticsPage();
    EXPECT_EQ(text(L"ST_STATISTIKEN_STARTED"), L"4294967297");
    all->reset();
}

TEST_F(StatisticsPagesTest, ALabelWithoutItsTextShowsNothing)
{
    labelOf(GUISystem::getInstance()->findWindow(L"ST_STATISTIKEN_WIN"))->setTextId(L"NO_SUCH_TEXT");
    labelOf(GUISystem::getInstance()->findWindow(L"ST_STATISTIKEN_WIN"))->setText(L"old");
    game->fillStatisticsPage();
    EXPECT_EQ(text(L"ST_STATISTIKEN_WIN"), L"");
    EXPECT_EQ(text(L"ST_STATISTIKEN_UNDO"), L"0");
}

// [SECTION] Highscore page

TEST_F(StatisticsPagesTest, TheHighscorePageShowsOneLinePerEntryInRankAndStyleOfItsPlayer)
{
    auto* played = new Statistik(L"STATS");
    played->time = 61.5f;
    played->maxCombo = 4;
    played->undos = 2;
    addEntry(L"Bert", 900.8f, played); // shown cut to whole points, as the results page shows it
    addEntry(L"Ada", 800.0f, played);
    addEntry(L"Cleo", 700.0f); // loaded without statistics
    addEntry(L"Ada", 600.0f);
    addEntry(L"Dora", 500.0f);
    played->release();
    variant->statistik->won = 2;
    variant->statistik->end = 3;
    variant->statistik->time = 125.0f;
    variant->statistik->mouseKm = 125000;

    game->fillHighscorePage();
    const std::vector<GUIWindow*> shown = lines();
    ASSERT_EQ(shown.size(), 5u);
    const wchar_t* const names[] = {L"Bert", L"Ada", L"Cleo", L"Ada", L"Dora"};
    for (size_t i = 0; i < shown.size(); ++i) {
        GUILabel* label = labelOf(shown[i]);
        ASSERT_NE(label, nullptr);
        // The first two games made a combo; the others show the line without one.
        const std::vector<std::wstring> parts = fields(label->getText());
        ASSERT_EQ(parts.size(), i < 2 ? 7u : 6u);
        EXPECT_EQ(parts[0], std::to_wstring(i + 1));
        EXPECT_EQ(parts[1], names[i]);
        EXPECT_EQ(shown[i]->getUserData(), variant->highscores[i]);
        const wchar_t* style = std::wstring(names[i]) == L"Ada" ? L"HIGHSCORE_EIGEN_FONTSTYLE" : L"HIGHSCORE_FREMD_FONTSTYLE";
        for (unsigned state : {GUILabel::STYLE_NORMAL, GUILabel::STYLE_MARKED, GUILabel::STYLE_DISABLED})
            EXPECT_EQ(label->getFontStyleName(state), style) << names[i] << " in state " << state;
    }
    const HighscoreEintrag& first = *variant->highscores[0];
    EXPECT_EQ(labelOf(shown[0])->getText(),
              L"1;Bert;900;61.5;" + std::to_wstring(first.getDay()) + L"." + std::to_wstring(first.getMonth()) + L"." +
                  std::to_wstring(first.getYear()) + L" " + std::to_wstring(first.getHour()) + L":" +
                  std::to_wstring(first.getMinute()) + L";4;2");
    // An entry kept without its game's statistics: time 0, no combo, undos 0.
    const std::vector<std::wstring> third = fields(labelOf(shown[2])->getText());
    EXPECT_EQ(third[3], L"0.0");
    EXPECT_EQ(third[5], L"0");

    EXPECT_EQ(text(L"STG_GAMESTATISTIKEN"), L"5;2;0;125.0;0;0");
    EXPECT_EQ(text(L"STG_STATISTIKEN_ERFOLGSRATE"), L"40");
    EXPECT_EQ(text(L"STG_STATISTIKEN_MOUSEKM"), L"125.00");
    EXPECT_EQ(text(L"STG_STATISTIKEN_TIME"), L"0:2:5");

    // The next fill replaces the lines.
    game->fillHighscorePage();
    EXPECT_EQ(lines().size(), 5u);
}

// [SECTION] Highscore entry menu

TEST_F(StatisticsPagesTest, AnEntryOpensItsMenuAndOnlyTheOwnPlayerMayDeleteIt)
{
    auto* played = new Statistik(L"STATS");
    played->mouseKm = 125000;
    played->time = 42.0f;
    played->mix = 3;
    HighscoreEintrag* other = addEntry(L"Bert", 900.0f, played);
    HighscoreEintrag* own = addEntry(L"Ada", 800.0f);
    played->release();
    game->fillHighscorePage();
    GUIWindow* remove = GUISystem::getInstance()->findWindow(L"HSE_DELETE");

    lines()[0]->clicked.emit(*lines()[0]);
    EXPECT_EQ(game->selectedHighscore.get(), other);
    EXPECT_EQ(activeMenu(), L"HIGHSCOREEDITMENU");
    EXPECT_EQ(text(L"HSE_TITEL_LABEL"), L"Bert;900");
    const std::wstring details = text(L"HSE_LABEL");
    EXPECT_EQ(details.substr(details.find(L';')), L";42.0;0;3;0;0;0;125.0");
    EXPECT_FALSE(remove->getOptions().enabled);
    EXPECT_DOUBLE_EQ(remove->getDrawOptions().alpha, 0.5);

    lines()[1]->clicked.emit(*lines()[1]);
    EXPECT_EQ(game->selectedHighscore.get(), own);
    EXPECT_TRUE(remove->getOptions().enabled);
    EXPECT_DOUBLE_EQ(remove->getDrawOptions().alpha, 1.0);
    // Without statistics the details show zeros.
    EXPECT_EQ(text(L"HSE_LABEL").substr(text(L"HSE_LABEL").find(L';')), L";0.0;0;0;0;0;0;0.0");

    // During a campaign level a click does nothing.
    game->selectedHighscore = nullptr;
    game->storyFlag = true;
    GUIMenuManagerN::getInstance().activateMenuByName(L"STATISTIKENGAMEMENU", 0.0);
    lines()[0]->clicked.emit(*lines()[0]);
    EXPECT_EQ(game->selectedHighscore.get(), nullptr);
    EXPECT_EQ(activeMenu(), L"STATISTIKENGAMEMENU");
}

TEST_F(StatisticsPagesTest, TheSelectionHoldsItsEntryAndIsForgottenWhenAListChanges)
{
    HighscoreEintrag* entry = addEntry(L"Ada", 800.0f);
    game->fillHighscorePage();
    GUIWindow* line = lines()[0];

    line->clicked.emit(*line);
    ASSERT_EQ(game->selectedHighscore.get(), entry);
    EXPECT_EQ(entry->getRefCount(), 2) << "the selection holds a reference of its own";

    // A game's new entry changes the list: the selection lets go.
    game->solitaireManager->addHighscore();
    EXPECT_EQ(game->selectedHighscore.get(), nullptr);
    EXPECT_EQ(entry->getRefCount(), 1);

    // A line drawn before its entry left the list selects nothing.
    entry->addRef();
    variant->highscores.erase(std::find(variant->highscores.begin(), variant->highscores.end(), entry));
    entry->release();
    line->clicked.emit(*line);
    EXPECT_EQ(game->selectedHighscore.get(), nullptr);
    entry->release();
}

} // namespace
