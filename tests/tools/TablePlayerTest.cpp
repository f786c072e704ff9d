// The headless table player names the actions of move candidates so that they can be played
// again: here the case two decks make hard, a face-down card whose twin lies on the same pile.

#include "tools/tablesolver/TablePlayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Solitaire;

TEST(TablePlayerTest, StockCardWithAFaceDownTwinOnTheStockIsClickedByThePile)
{
    TablePlayer player;
    ASSERT_TRUE(player.startShipped(QUINDLE_SOURCE_DIR, "SpiderOneSuit", L"1")) << Lanthorn::toUtf8(player.lastError());
    Kartenstapel* stock = TablePlayer::km()->findStapel(L"STOCK");
    ASSERT_NE(stock, nullptr);
    std::vector<Karte*> free;
    stock->getFreeKarten(free);
    ASSERT_FALSE(free.empty());
    Karte* top = free.back();
    ASSERT_FALSE(top->isVisible());
    // One suit over two decks: eight cards of each name, several of them on the stock.
    ASSERT_EQ(TablePlayer::findKarte(top->getName() + L"@STOCK"), nullptr);

    MoveCandidate click;
    click.clickOnVerdeckt = true;
    click.source = stock;
    click.karte = top;
    const std::wstring action = TablePlayer::describe(click);
    EXPECT_EQ(action, L"click STOCK");

    const size_t before = stock->getKartenCount();
    ASSERT_TRUE(player.perform(action)) << Lanthorn::toUtf8(player.lastError());
    EXPECT_EQ(stock->getKartenCount(), before - 10) << "one card dealt onto each of the ten columns";
}
