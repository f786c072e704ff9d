// The god powers and the shop of the game application object, on the offscreen device with the
// built archive and a small table of its own: a pile with face-down cards under an open one
// (the pile the first god turns up from and the third shuffles), a joker pile and a wildcard
// pile. Each test gives the object its god bars, which fill with two cards, and the shop's
// labels; the achievements are the shipped ones.
//
// [SECTION] Environment and fixture
// [SECTION] Charging
// [SECTION] Arming and using
// [SECTION] The shop
// [SECTION] Locks and combos

#include "tests/game/app/GameObjectTestSupport.h"
#include "tests/engine/gui/GUITestSupport.h"
#include "tests/engine/gui/GUIWindowTestSupport.h"

#include "engine/core/LanthornEngine.h"
#include "engine/core/XMLNode.h"
#include "engine/gui/GUILabel.h"
#include "engine/gui/GUIMenuManagerN.h"
#include "engine/gui/GUIMenuN.h"
#include "engine/gui/GUIProgressBar.h"
#include "engine/gui/GUISystem.h"
#include "engine/gui/GUITooltipParam.h"
#include "engine/gui/GUIWindow.h"
#include "game/app/SolitaireGame2.h"
#include "game/progress/AchivementManager.h"
#include "game/progress/Profil.h"
#include "game/progress/ProfilManager.h"
#include "game/progress/SolTutorialManager.h"
#include "game/table/GameStyle.h"
#include "game/table/Karte.h"
#include "game/table/Kartenmanager.h"
#include "game/table/Kartenstapel.h"
#include "game/table/RuleWords.h"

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
    new GameObjectTestSupport::GameEnvironment("quindle-gods-test", true));

// Eight clubs: three face down under one face-up card on T1 (the show and shuffle pile), the
// rest face up on DECK; empty joker and wildcard piles.
const wchar_t* const TABLE =
    L"<VARIANT_FILE ANZAHL_KARTEN=\"8\" KARTEN_FARBE=\"KREUZ\" SHOW_STAPEL_TYP=\"TABLEAU\" "
    L"SHUFFLE_STAPEL_NAME=\"T1\">"
    L"<STAPEL NAME=\"T1\" STAPELTYP=\"TABLEAU\" INIT_KARTEN_VERDECKT=\"3\" INIT_KARTEN_SICHTBAR=\"1\">"
    L"<ANORDNUNG NAME=\"A\" MAX_CARDS=\"-1\"/></STAPEL>"
    L"<STAPEL NAME=\"DECK\" STAPELTYP=\"VORRAT\" INIT_KARTEN_SICHTBAR=\"4\"><ANORDNUNG NAME=\"A\" MAX_CARDS=\"-1\"/></STAPEL>"
    L"<STAPEL NAME=\"J\" STAPELTYP=\"JOKER\"><ANORDNUNG NAME=\"A\" MAX_CARDS=\"-1\"/></STAPEL>"
    L"<STAPEL NAME=\"W\" STAPELTYP=\"WILDCARD\"><ANORDNUNG NAME=\"A\" MAX_CARDS=\"-1\"/></STAPEL>"
    L"</VARIANT_FILE>";

// Four god bars of two cards each with their tooltip, and the shop's labels (with texts of
// their own, as the shipped ones come first).
std::wstring guiText()
{
    std::wstring text = L"<GUI>";
    for (int god = 1; god <= 4; ++god)
        text += L"<WINDOW TYPE=\"PROGRESSBAR\" NAME=\"I_GODS_" + std::to_wstring(god) + L"\"><WINDOW_PARAMS>" +
                placed(float(god) * 50.0f, 500, 40, 100) +
                L"<TOOLTIP NAME=\"DEF\" TEXT_ID=\"TT_GOD\" TOOLTIP_ID=\"0\"/></WINDOW_PARAMS>"
                L"<PROGRESSBAR_PARAMS MAX_WERT=\"2\" AKT_WERT=\"0\"/></WINDOW>";
    for (const wchar_t* name : {L"S_MONEY", L"S_PRICE_JOKER", L"S_PRICE_WILDCARD"})
        text += L"<WINDOW TYPE=\"LABEL\" NAME=\"" + std::wstring(name) + L"\"><WINDOW_PARAMS>" +
                placed(0, 0, 200, 20) + L"</WINDOW_PARAMS><LABEL_PARAMS TEXT_ID=\"T_" + name + L"\"/></WINDOW>";
    return text + L"</GUI>";
}

class GodsShopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        game = GameObjectTestSupport::g_game;
        ASSERT_NE(game, nullptr);
        GameObjectTestSupport::loadScreens(*game, guiText(),
                                           GameObjectTestSupport::menusText({L"INGAMEMENU", L"SHOPMENU"}), L"SHOPMENU");
        GameObjectTestSupport::loadTexts({{L"TT_GOD", L"%.1f%% charged"},
                                          {L"T_S_MONEY", L"You have %ls points"},
                                          {L"T_S_PRICE_JOKER", L"%ls"},
                                          {L"T_S_PRICE_WILDCARD", L"%ls"}});
        // The game finds its windows in the test's GUI (and forgets those of the shipped one).
        game->initGui();
        game->storyFlag = true;

        XMLNode root = GUITestSupport::parseNode(TABLE);
        km()->reset();
        km()->load(root, L"gods-test.sol");
        km()->startGame(game->camera.get(), L"1", false, {}, {}, 0.0f);
        ASSERT_NE(km()->getGameStyle(), nullptr);
        // The shop's cases are written for the style's default prices, whatever the shipped
        // style asks.
        km()->getGameStyle()->priceJoker = 25000;
        km()->getGameStyle()->priceWildcard = 10000;

        profil = GameObjectTestSupport::addActiveProfil(*game, L"Ada");
        profil->addUnlock(L"GOD0", false);
        profil->addUnlock(L"GOD1", false);
        profil->addUnlock(L"GOD2", false);
        SolTutorialManager::getInstance()->clearRequests();
    }

    void TearDown() override
    {
        km()->setClickMode(CLICKMODE_NONE);
        GameObjectTestSupport::removeActiveProfil(*game, profil);
        game->godBars.clear();
        game->godReminderTimers.clear();
        game->shopMoney = game->shopPriceJoker = game->shopPriceWildcard = nullptr;
        game->storyFlag = false;
    }

    static Kartenmanager* km() { return Kartenmanager::getInstance(); }
    static GUIWindow* window(const std::wstring& name) { return GUISystem::getInstance()->findWindow(name); }
    GUIProgressBar* bar(int god) const { return game->godBars[std::size_t(god)]; }
    static float achievement(const wchar_t* name)
    {
        const Achivement* found = AchivementManager::getInstance()->findAchivement(name);
        return found ? found->value : -1.0f;
    }
    // The strips asked for since the test began, without those of the menus' changes.
    static std::vector<std::wstring> requestedStrips()
    {
        const std::vector<std::wstring> menuStrips = {L"TUTORIALMENU", L"INGAMEMENU_STORY", L"INGAMEMENU_FG",
                                                      L"SHOPMENU"};
        std::vector<std::wstring> names;
        for (const TutorialRequest& request : SolTutorialManager::getInstance()->getRequests())
            if (std::find(menuStrips.begin(), menuStrips.end(), request.name) == menuStrips.end())
                names.push_back(request.name);
        return names;
    }
    static bool menuActive(const wchar_t* name) { return GUIMenuManagerN::getInstance().findMenu(name)->isActive(); }
    static std::vector<Karte*> cardsOn(const wchar_t* pile)
    {
        std::vector<Karte*> cards;
        km()->findStapel(pile)->getKarten(cards, true, true);
        return cards;
    }

    // A card of that suit arrives on a goal pile.
    void bringHome(Farbe farbe)
    {
        Karte card(WERT_ASS, farbe, 0, 0);
        km()->karteArrivedOnZiel.emit(card);
    }
    // God `god` charged full.
    void fill(int god)
    {
        bringHome(god);
        bringHome(god);
        ASSERT_FLOAT_EQ(bar(god)->getProgress(), 1.0f);
    }
    void click(int god) { game->onGodClicked(*bar(god)); }

    SolitaireGame2* game = nullptr;
    Profil* profil = nullptr;
};

// [SECTION] Charging

TEST_F(GodsShopTest, CardsHomeChargeTheUnlockedGodOfTheirSuitInACampaignLevelOnly)
{
    bringHome(FARBE_KREUZ);
    EXPECT_FLOAT_EQ(bar(0)->getProgress(), 0.5f);
    EXPECT_FLOAT_EQ(profil->getPercentGod(0), 0.5f) << "the profile carries the charge to the next level";
    bringHome(FARBE_PIK);
    EXPECT_FLOAT_EQ(bar(2)->getProgress(), 0.5f);
    bringHome(FARBE_HERZ);
    EXPECT_FLOAT_EQ(bar(3)->getProgress(), 0.0f) << "god 3 is not unlocked";
    EXPECT_FLOAT_EQ(profil->getPercentGod(3), 0.0f);
    bringHome(FARBE_EXTRA);
    bringHome(FARBE_NICHTS);
    for (int god = 0; god < 4; ++god)
        EXPECT_LE(bar(god)->getProgress(), 0.5f) << "a star card or no suit charges nobody";
    EXPECT_TRUE(requestedStrips().empty()) << "nothing is full yet";

    // The second club fills god 0: its strip, and the reminder runs.
    bringHome(FARBE_KREUZ);
    EXPECT_FLOAT_EQ(bar(0)->getProgress(), 1.0f);
    EXPECT_EQ(requestedStrips(), std::vector<std::wstring>{L"GOD_0_READY"});
    EXPECT_GE(game->godReminderTimers[0], 5.0f);
    EXPECT_LE(game->godReminderTimers[0], 10.0f);
    EXPECT_FLOAT_EQ(game->godReminderTimers[2], -1.0f);

    // In a free game nothing charges, whatever goes home.
    game->storyFlag = false;
    bringHome(FARBE_PIK);
    bringHome(FARBE_KARO);
    EXPECT_FLOAT_EQ(bar(2)->getProgress(), 0.5f);
    EXPECT_FLOAT_EQ(bar(1)->getProgress(), 0.0f);
}

TEST_F(GodsShopTest, TheTooltipShowsTheChargeInPercent)
{
    bar(1)->setMaxValue(20.0f);
    bar(1)->setValue(7.0f);
    std::wstring text = L"unchanged";
    game->onGodTooltip(*bar(1), *bar(1)->findTooltipParam(L"DEF"), text);
    EXPECT_EQ(text, L"35.0% charged");

    // A window that is no bar leaves the text as it is.
    text = L"unchanged";
    game->onGodTooltip(*window(L"S_MONEY"), *bar(1)->findTooltipParam(L"DEF"), text);
    EXPECT_EQ(text, L"unchanged");
}

// [SECTION] Arming and using

TEST_F(GodsShopTest, AFullGodArmsItsModeAClickMoreTakesItBackAndTheUseEmptiesIt)
{
    const float usedBefore = achievement(L"GOD0_USED");
    click(0);
    EXPECT_EQ(km()->getClickMode(), CLICKMODE_NONE) << "an empty god does nothing";
    bar(3)->setProgress(1.0f);
    click(3);
    EXPECT_EQ(km()->getClickMode(), CLICKMODE_NONE) << "a god the profile does not hold does nothing, full or not";

    fill(0);
    click(0);
    EXPECT_EQ(km()->getClickMode(), CLICKMODE_SHOW);
    click(0);
    EXPECT_EQ(km()->getClickMode(), CLICKMODE_NONE) << "the second click takes the god back";
    EXPECT_FLOAT_EQ(bar(0)->getProgress(), 1.0f) << "still full";
    click(0);
    EXPECT_EQ(km()->getClickMode(), CLICKMODE_SHOW);
    EXPECT_FLOAT_EQ(bar(0)->getProgress(), 1.0f) << "full until the table click carries it out";

    km()->clickModeUsed.emit(CLICKMODE_SHOW);
    EXPECT_FLOAT_EQ(bar(0)->getProgress(), 0.0f);
    EXPECT_FLOAT_EQ(profil->getPercentGod(0), 0.0f);
    EXPECT_FLOAT_EQ(game->godReminderTimers[0], -1.0f);
    EXPECT_FLOAT_EQ(achievement(L"GOD0_USED"), usedBefore + 1.0f);

}

TEST_F(GodsShopTest, ShuffleEmptiesAtOnceAndAGodThatCannotActStaysFull)
{
    // God 2 shuffles the covered cards of T1 within the click.
    const float shuffledBefore = achievement(L"GOD2_USED");
    fill(2);
    click(2);
    EXPECT_EQ(km()->getClickMode(), CLICKMODE_NONE);
    EXPECT_FLOAT_EQ(bar(2)->getProgress(), 0.0f);
    EXPECT_FLOAT_EQ(achievement(L"GOD2_USED"), shuffledBefore + 1.0f);

    // God 1 with no move to undo: nothing happens and it stays full.
    fill(1);
    click(1);
    EXPECT_FLOAT_EQ(bar(1)->getProgress(), 1.0f);
    EXPECT_FLOAT_EQ(profil->getPercentGod(1), 1.0f);

    // God 0 with no face-down card left on a tableau pile is not armed.
    XMLNode root = GUITestSupport::parseNode(
        L"<VARIANT_FILE ANZAHL_KARTEN=\"2\" SHOW_STAPEL_TYP=\"TABLEAU\"><STAPEL NAME=\"T1\" STAPELTYP=\"TABLEAU\" "
        L"INIT_KARTEN_SICHTBAR=\"2\"><ANORDNUNG NAME=\"A\" MAX_CARDS=\"-1\"/></STAPEL></VARIANT_FILE>");
    km()->reset();
    km()->load(root, L"gods-open.sol");
    km()->startGame(game->camera.get(), L"1", false, {}, {}, 0.0f);
    fill(0);
    click(0);
    EXPECT_EQ(km()->getClickMode(), CLICKMODE_NONE);
    EXPECT_FLOAT_EQ(bar(0)->getProgress(), 1.0f);
}

// [SECTION] The shop

TEST_F(GodsShopTest, AJokerCostsMoreThanItsPriceAndReturnsToTheTable)
{
    const struct {
        float points;
        bool bought;
        float left;
    } cases[] = {{25000.0f, false, 25000.0f}, {25000.5f, true, 0.5f}, {40000.0f, true, 15000.0f}};
    for (const auto& c : cases) {
        km()->startGame(game->camera.get(), L"1", false, {}, {}, c.points);
        GUIMenuManagerN::getInstance().activateMenuByName(L"SHOPMENU", 0.0);
        SolTutorialManager::getInstance()->clearRequests();
        game->onBuyJoker(*window(L"S_MONEY"));
        SCOPED_TRACE(c.points);
        EXPECT_FLOAT_EQ(km()->getPlayerPoints(), c.left);
        EXPECT_EQ(cardsOn(L"J").size(), c.bought ? 1u : 0u);
        EXPECT_EQ(menuActive(L"INGAMEMENU"), c.bought);
        EXPECT_EQ(requestedStrips(), c.bought ? std::vector<std::wstring>{L"JOKER_FOUND"} : std::vector<std::wstring>{});
        if (c.bought) {
            EXPECT_TRUE(cardsOn(L"J").front()->isJoker());
            std::vector<FarbeWert> jokers;
            km()->getJokers(jokers);
            EXPECT_EQ(jokers, (std::vector<FarbeWert>{{FARBE_HERZ, WERT_ASS}})) << "kept at the game's end";
        }
    }
}

TEST_F(GodsShopTest, TheWildcardChosenInTheShopIsTheOneBought)
{
    // The choice steps through the values, the suit changing where the value wraps.
    game->wildcardSuit = 3;
    game->wildcardValue = 12;
    game->nextWildcardChoice(*window(L"S_MONEY"));
    EXPECT_EQ(std::make_pair(game->wildcardSuit, game->wildcardValue), std::make_pair(0, 0));
    game->previousWildcardChoice(*window(L"S_MONEY"));
    EXPECT_EQ(std::make_pair(game->wildcardSuit, game->wildcardValue), std::make_pair(3, 12));

    // KARO 7: the last club, then seven steps on.
    game->wildcardSuit = FARBE_KREUZ;
    game->wildcardValue = WERT_KOENIG;
    for (int step = 0; step < 7; ++step)
        game->nextWildcardChoice(*window(L"S_MONEY"));
    km()->setPlayerPoints(10000.5f, true);
    game->onBuyWildcard(*window(L"S_MONEY"));
    ASSERT_EQ(cardsOn(L"W").size(), 1u);
    const Karte* wildcard = cardsOn(L"W").front();
    EXPECT_TRUE(wildcard->isWildcard());
    EXPECT_EQ(wildcard->getFarbe(), FARBE_KARO);
    EXPECT_EQ(wildcard->getWert(), 6) << "the seven";
    EXPECT_FLOAT_EQ(km()->getPlayerPoints(), 0.5f);
    EXPECT_TRUE(menuActive(L"INGAMEMENU"));
    EXPECT_EQ(requestedStrips(), std::vector<std::wstring>{L"WILDCARD_FOUND"});
}

TEST_F(GodsShopTest, TheShopLabelsShowThePointsAndThePricesAsNumberTexts)
{
    // English groups digits with commas.
    km()->setPlayerPoints(1234567.8f, true);
    bool drawSelf = true, drawChildren = true, spare = false;
    for (const wchar_t* name : {L"S_MONEY", L"S_PRICE_JOKER", L"S_PRICE_WILDCARD"})
        game->fillShopLabel(*window(name), drawSelf, drawChildren, spare);
    auto text = [](const wchar_t* name) { return dynamic_cast<GUILabel*>(window(name))->getText(); };
    EXPECT_EQ(text(L"S_MONEY"), L"You have 1,234,567 points");
    EXPECT_EQ(text(L"S_PRICE_JOKER"), L"25,000");
    EXPECT_EQ(text(L"S_PRICE_WILDCARD"), L"10,000");
}

// [SECTION] Locks and combos

TEST_F(GodsShopTest, LockedCardsAskForTheFirstStripOfTheirKindsNotSeenYet)
{
    const D3DXVECTOR4 locks(0.0f, 2.0f, 0.0f, 1.0f);
    const struct {
        std::vector<std::wstring> seen;
        std::vector<std::wstring> asked;
    } cases[] = {
        {{}, {L"LOCKED_CARDS_FOUND_1"}},
        {{L"LOCKED_CARDS_FOUND_1"}, {L"LOCKED_CARDS_FOUND_1", L"LOCKED_CARDS_FOUND_3"}},
        {{L"LOCKED_CARDS_FOUND_1", L"LOCKED_CARDS_FOUND_3"}, {L"LOCKED_CARDS_FOUND_1", L"LOCKED_CARDS_FOUND_3"}},
    };
    for (const auto& c : cases) {
        std::vector<std::wstring> asked;
        SolitaireGame2::requestStripPerKind(L"LOCKED_CARDS_FOUND_", locks, [&](const std::wstring& strip) {
            asked.push_back(strip);
            return std::find(c.seen.begin(), c.seen.end(), strip) == c.seen.end();
        });
        EXPECT_EQ(asked, c.asked);
    }

    // Through the tutorial manager: no locks ask for nothing.
    game->onLocksFound(D3DXVECTOR4(0.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_TRUE(requestedStrips().empty());
}

TEST_F(GodsShopTest, ACombosSecondStepCountsItOnceAndTheLongestIsKept)
{
    const float combosBefore = achievement(L"COMBOS");
    AchivementManager::getInstance()->findAchivement(L"MAX_COMBO")->setValue(0.0f);
    for (unsigned long step = 1; step <= 5; ++step)
        km()->comboChanged.emit(step);
    EXPECT_FLOAT_EQ(achievement(L"COMBOS"), combosBefore + 1.0f);
    EXPECT_FLOAT_EQ(achievement(L"MAX_COMBO"), 5.0f);

    for (unsigned long step = 1; step <= 3; ++step)
        km()->comboChanged.emit(step);
    EXPECT_FLOAT_EQ(achievement(L"COMBOS"), combosBefore + 2.0f);
    EXPECT_FLOAT_EQ(achievement(L"MAX_COMBO"), 5.0f) << "a shorter combo keeps the longest";
}

} // namespace
