// The headless table player names the actions of move candidates so that they can be played
// again: here the case two decks make hard, a face-down card whose twin lies on the same pile.
// And the search tool's window points: a pinned game laid out as the game lays it out in a
// 1024 x 768 window (a device of that size, the shipped screens and look from the build's
// archive) gives the drawing window's rectangle, piles spaced by the card size the window's
// height gives, and for each action the points where the mouse presses and lets go, on the
// cards the action names; an action that cannot be played is refused with its reason.

// The window points start a device, which compiles the shaders.
#define QUINDLE_TEST_COMPILES_SHADERS
#include "tests/platform/OffscreenTestSupport.h"
#include "tests/engine/devices/DeviceInterfaceTestSupport.h"

#include "tests/engine/core/BuiltArchive.h"

#include "engine/gui/GUIMenuManagerN.h"
#include "engine/gui/GUISystem.h"
#include "tools/tablesolver/TablePlayer.h"
#include "tools/tablesolver/WindowPoints.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace Solitaire;

namespace {

class DeviceEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        ASSERT_TRUE(startDeviceInterface(1024, 768, 1024, 768, {{1024, 768, 60, 22}}));
        ASSERT_TRUE(mountBuiltArchive());
    }
};

const ::testing::Environment* const g_device = ::testing::AddGlobalTestEnvironment(new DeviceEnvironment);

// The lines of the window points' text, split into words, by their first word.
struct PointsText {
    std::map<std::string, std::vector<std::vector<std::string>>> lines;

    explicit PointsText(const std::string& text)
    {
        std::istringstream in(text);
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream words(line);
            std::vector<std::string> split;
            for (std::string word; words >> word;)
                split.push_back(word);
            if (!split.empty())
                lines[split[0]].push_back(split);
        }
    }

    // The numbers after the name of the first line "<kind> <name> ..."; empty when there is none.
    std::vector<int> numbers(const std::string& kind, const std::string& name) const
    {
        auto found = lines.find(kind);
        if (found == lines.end())
            return {};
        for (const std::vector<std::string>& words : found->second)
            if (words.size() > 1 && words[1] == name) {
                std::vector<int> values;
                for (std::size_t i = 2; i < words.size(); ++i)
                    values.push_back(std::stoi(words[i]));
                return values;
            }
        return {};
    }
};

// Empties the GUI system and the menus the window points loaded.
void clearScreens()
{
    Lanthorn::GUIMenuManagerN::getInstance().reset();
    Lanthorn::GUISystem::getInstance()->reset();
}

} // namespace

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

// Klondike game 1: the seven of clubs on T3 goes onto the eight of hearts on T5, then the stock
// deals a card.
TEST(WindowPointsTest, APinnedGameGivesTheWindowsPointsOfItsPilesAndGestures)
{
    TableSolver::WindowPointsRequest request;
    request.variant = "KlondikeDrawOne";
    request.gameName = L"1";
    request.actions = {L"KREUZ 7 > T5", L"click STOCK"};
    std::string text;
    std::wstring error;
    ASSERT_TRUE(TableSolver::writeWindowPoints(request, text, error)) << Lanthorn::toUtf8(error);
    clearScreens();
    const PointsText points(text);

    ASSERT_EQ(points.lines.count("screen"), 1u);
    EXPECT_EQ(points.lines.at("screen")[0], (std::vector<std::string>{"screen", "1024", "768"}));
    // The table is drawn between the bars: from 0.06 to 0.9 of the height.
    const std::vector<int> draw = points.numbers("window", "I_DRAW");
    ASSERT_EQ(draw, (std::vector<int>{0, 46, 1024, 691}));
    for (const char* name : {"I_Undo_Step", "I_TIPP", "I_Save", "I_Load", "P_WEITER", "P_ExitAsk", "GOS_OK"}) {
        SCOPED_TRACE(name);
        const std::vector<int> r = points.numbers("window", name);
        ASSERT_EQ(r.size(), 4u);
        EXPECT_TRUE(r[0] >= 0 && r[2] <= 1024 && r[1] >= 0 && r[3] <= 768 && r[0] < r[2] && r[1] < r[3]);
    }

    // Every pile lies inside the drawing window; the columns are 1.15 card widths apart, the
    // card (the card set's middle size, 86 x 124.5) sized so that the layout with room for its
    // longest column fills 0.9 of the window's height: the top row, the gap and a full run
    // dealt on the empty T1, squeezed to 9 cards, make 2.35 + 3 x 9 / 13 card heights.
    ASSERT_EQ(points.lines.at("pile").size(), 13u);
    for (const auto& pile : points.lines.at("pile")) {
        const std::vector<int> at = points.numbers("pile", pile[1]);
        EXPECT_TRUE(at[0] > draw[0] && at[0] < draw[2] && at[1] > draw[1] && at[1] < draw[3]) << pile[1];
    }
    const double cardHeight = 0.9 * (691.0 - 46.0) / (2.35 + 3.0 * 9.0 / 13.0);
    const double step = 1.15 * cardHeight * 86.0 / 124.5;
    for (int column = 1; column < 7; ++column) {
        const std::vector<int> left = points.numbers("pile", "T" + std::to_string(column));
        const std::vector<int> right = points.numbers("pile", "T" + std::to_string(column + 1));
        EXPECT_NEAR(right[0] - left[0], step, 1.5) << column;
    }

    // The drag presses on the seven (the top card of T3) and lets go on the eight (T5's top
    // card), which then holds the seven a little lower; the click presses and lets go on the
    // stock.
    const auto& gestures = points.lines.at("gesture");
    ASSERT_EQ(gestures.size(), 2u);
    auto gesture = [&](std::size_t i) {
        std::vector<int> values;
        for (std::size_t w = 2; w < 7; ++w)
            values.push_back(std::stoi(gestures[i][w]));
        return values;
    };
    const std::vector<int> t3 = points.numbers("pile", "T3"), t5 = points.numbers("pile", "T5");
    EXPECT_EQ(gesture(0), (std::vector<int>{0, t3[0], t3[1], t5[0], t5[1]}));
    EXPECT_EQ(gestures[0][1], "1");
    const std::vector<int> stock = points.numbers("pile", "STOCK");
    EXPECT_EQ(gesture(1), (std::vector<int>{0, stock[0], stock[1], stock[0], stock[1]}));
    const std::vector<int> t5After = points.numbers("end", "T5");
    EXPECT_EQ(t5After[0], t5[0]);
    EXPECT_GT(t5After[1], t5[1]);
}

// An action that names no card, and a drag the table refuses, are named with the reason.
TEST(WindowPointsTest, AnActionThatCannotBePlayedIsNamed)
{
    const struct {
        const wchar_t* action;
        const wchar_t* expected;
    } cases[] = {
        {L"HERZ 11 > T1", L"action 2 \"HERZ 11 > T1\": no single card is called HERZ 11"},
        {L"HERZ 7 > F1", L"action 2 \"HERZ 7 > F1\": the table does not take the card there"},
    };
    for (const auto& broken : cases) {
        SCOPED_TRACE(Lanthorn::toUtf8(broken.action));
        TableSolver::WindowPointsRequest request;
        request.variant = "KlondikeDrawOne";
        request.gameName = L"1";
        request.actions = {L"click STOCK", broken.action};
        std::string text;
        std::wstring error;
        EXPECT_FALSE(TableSolver::writeWindowPoints(request, text, error));
        clearScreens();
        EXPECT_EQ(error, broken.expected);
    }
}
