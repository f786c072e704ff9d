// Cards sized to the table: the fit of a layout to the table area at the screen sizes players
// use, the room a column keeps for its longest run, and the card manager fitting a dealt
// table to its camera's area.

#include "game/app/DisplayPositions.h"
#include "game/progress/SolitaireCamera.h"
#include "game/table/TableFit.h"
#include "tests/game/table/TableTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace Solitaire;

namespace {

// The table area of a screen: the window between the bars, 84 % of the screen's height.
D3DXVECTOR2 tableArea(const float& width, const float& height)
{
    return D3DXVECTOR2(width, height * 0.84f);
}

// A Klondike-like layout at a card of 86 x 124.5 (the default size option of a 72 x 104 to
// 100 x 145 card set): seven columns 1.15 cards apart, the top row, 0.35 card heights of gap
// and the longest column, a full run dealt on an empty column, squeezed to 9 of its 13 cards.
const D3DXVECTOR2 KLONDIKE_CARD(86.0f, 124.5f);
const D3DXVECTOR2 KLONDIKE_LAYOUT(7.9f * KLONDIKE_CARD.x, (2.35f + 3.0f * 9.0f / 13.0f) * KLONDIKE_CARD.y);
// A Spider-like layout: ten columns, wider than high.
const D3DXVECTOR2 SPIDER_LAYOUT(11.35f * KLONDIKE_CARD.x, 4.95f * KLONDIKE_CARD.y);

} // namespace

// [SECTION] The fit of a layout to an area

TEST(TableFitScale, FillsTheBindingSideOfEveryScreen)
{
    struct Case {
        D3DXVECTOR2 screen;
        D3DXVECTOR2 layout;
        bool heightBinds;
        float minimumCardWidth; // of the Klondike card, 0: not checked
        const char* why;
    };
    const std::vector<Case> cases = {
        {{1024, 768}, KLONDIKE_LAYOUT, true, 85.0f, "the smallest screen still shows cards of peer size"},
        {{1280, 800}, KLONDIKE_LAYOUT, true, 90.0f, "a laptop screen: Klondike cards at least 90 px wide"},
        {{1920, 1080}, KLONDIKE_LAYOUT, true, 120.0f, "a large screen grows the cards with it"},
        {{800, 1000}, KLONDIKE_LAYOUT, false, 0.0f, "a tall window: the width binds"},
        {{2560, 800}, KLONDIKE_LAYOUT, true, 90.0f, "a very wide window: the height binds, no wider cards"},
        {{1024, 768}, SPIDER_LAYOUT, true, 0.0f, "ten columns on a 4:3 screen"},
        {{800, 1000}, SPIDER_LAYOUT, false, 0.0f, "ten columns in a tall window"},
    };
    for (const Case& c : cases) {
        const D3DXVECTOR2 area = tableArea(c.screen.x, c.screen.y);
        const float scale = tableFitScale(c.layout, area);
        ASSERT_GT(scale, 0.0f) << c.why;
        const D3DXVECTOR2 fitted(c.layout.x * scale, c.layout.y * scale);
        const float binding = c.heightBinds ? fitted.y / area.y : fitted.x / area.x;
        const float other = c.heightBinds ? fitted.x / area.x : fitted.y / area.y;
        EXPECT_NEAR(binding, TABLE_FILL, 1e-4f) << c.why;
        EXPECT_GE(binding, 0.85f) << c.why;
        EXPECT_LE(other, TABLE_FILL + 1e-4f) << c.why;
        if (c.minimumCardWidth > 0.0f)
            EXPECT_GE(KLONDIKE_CARD.x * scale, c.minimumCardWidth) << c.why;
    }
}

TEST(TableFitScale, RefusesSizesThatCannotBeFitted)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        D3DXVECTOR2 layout;
        D3DXVECTOR2 area;
        float fill;
        const char* why;
    };
    const std::vector<Case> cases = {
        {{0, 100}, {1024, 645}, TABLE_FILL, "a layout without width (nothing dealt)"},
        {{100, -5}, {1024, 645}, TABLE_FILL, "a turned-over layout"},
        {{100, 100}, {1024, 0}, TABLE_FILL, "a minimised window"},
        {{100, 100}, {inf, 645}, TABLE_FILL, "an endless area"},
        {{nan, 100}, {1024, 645}, TABLE_FILL, "a layout measured from broken numbers"},
        {{100, 100}, {1024, 645}, 0.0f, "no share of the area"},
        {{100, 100}, {1024, 645}, 1.5f, "more than the area"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tableFitScale(c.layout, c.area, c.fill), 0.0f) << c.why;
}

// [SECTION] The room of a column

TEST(LongestColumnOffset, CountsTheStepsOfTheLongestRun)
{
    const D3DXVECTOR2 down(0.0f, 0.12f);
    const D3DXVECTOR2 up(0.0f, 0.25f);
    const unsigned none = Kartenstapel::UNLIMITED;
    struct Case {
        unsigned down, up, run, cap;
        D3DXVECTOR2 invisible, visible;
        float expectedY;
        const char* why;
    };
    const std::vector<Case> cases = {
        {6, 1, FULL_RUN, 19, down, up, 6 * 0.12f + 12 * 0.25f, "a king to an ace on six face-down cards fits the cap"},
        {6, 1, FULL_RUN, 11, down, up, (6 * 0.12f + 12 * 0.25f) * 11.0f / 19.0f, "squeezed as the layout squeezes 19 cards to 11"},
        {0, 7, FULL_RUN, 20, up, up, 12 * 0.25f, "seven dealt face up still make room for a full run"},
        {0, 16, FULL_RUN, none, up, up, 15 * 0.25f, "a column dealt longer than a run keeps its cards"},
        {0, 5, 0, none, down, D3DXVECTOR2(0.0f, 0.3f), 4 * 0.3f, "a column nothing builds on keeps its dealt cards"},
        {24, 0, 0, none, D3DXVECTOR2(0.0f, 0.002f), up, 23 * 0.002f, "a face-down stock"},
        {0, 0, 0, none, down, up, 0.0f, "an empty pile takes no room"},
        {6, 1, FULL_RUN, 0, down, up, 6 * 0.12f + 12 * 0.25f, "a cap of 0 squeezes nothing, as in the layout"},
    };
    for (const Case& c : cases) {
        const D3DXVECTOR2 offset = longestColumnOffset(c.down, c.up, c.run, c.cap, c.invisible, c.visible);
        EXPECT_NEAR(offset.y, c.expectedY, 1e-5f) << c.why;
        EXPECT_EQ(offset.x, 0.0f) << c.why;
    }
}

// [SECTION] The card manager fits its table

class FitCardsToTableTest : public SoundTableTest {
protected:
    // Two columns that build on each other, over a top row; T1 is dealt 3 face-down cards.
    void load()
    {
        const std::wstring lists = names(L"QUELLSTAPEL", {L"T1", L"T2"}) + names(L"ZIELSTAPEL", {L"T1", L"T2"});
        const std::wstring column = L"DELTA_VISIBLE=\"0 0.25\" DELTA_INVISIBLE=\"0 0.12\"";
        const std::wstring text =
            L"<VARIANT NAME=\"FIT\">" +
            pile(L"STOCK", L"POSITION_REL=\"0 0\" INIT_KARTEN_VERDECKT=\"10\"", L"DELTA_VISIBLE=\"0 0\" DELTA_INVISIBLE=\"0 0\"") +
            L"<STAPEL NAME=\"T1\" POSITION_REL=\"0 1.35\" INIT_KARTEN_VERDECKT=\"3\" INIT_KARTEN_SICHTBAR=\"1\">"
            L"<ANORDNUNG NAME=\"A\" MAX_CARDS=\"-1\" " + column + L"/>" + lists + L"</STAPEL>"
            L"<STAPEL NAME=\"T2\" POSITION_REL=\"1.15 1.35\" INIT_KARTEN_SICHTBAR=\"1\">"
            L"<ANORDNUNG NAME=\"A\" MAX_CARDS=\"-1\" " + column + L"/>" + lists + L"</STAPEL>"
            L"</VARIANT>";
        km()->reset();
        Lanthorn::XMLNode root = parseTableText(text);
        km()->load(root, L"fit-test.sol");
    }

    void TearDown() override
    {
        displayScale = 1.0f;
        tableSideMargin = 0.0f;
        SoundTableTest::TearDown();
    }

    SolitaireCamera m_camera{2.0f, 0.5f};
};

TEST_F(FitCardsToTableTest, TheDealtLayoutWithItsRoomFillsTheArea)
{
    struct Case {
        RECT screen;
        const char* why;
    };
    const std::vector<Case> cases = {
        {{0, 48, 1280, 720}, "the table area of a 1280 x 800 screen"},
        {{0, 60, 800, 900}, "a tall window"},
        {{0, 48, 2560, 720}, "a very wide window"},
    };
    for (const Case& c : cases) {
        displayScale = 1.0f;
        m_camera.setScreenRect(c.screen);
        load();
        km()->startGame(&m_camera, L"1", true, {}, {}, 0.0f);

        // T1 keeps room for 3 face-down cards under a full run: 3 x 0.12 + 12 x 0.25 card heights.
        const Lanthorn::RectF room = km()->getLayoutRoom();
        const D3DXVECTOR2 card = StyleManager::getInstance()->getKartenset()->cardSize;
        EXPECT_NEAR(room.bottom - room.top, card.y * (1.35f + 1.0f + 3 * 0.12f + 12 * 0.25f), 0.01f * card.y) << c.why;
        EXPECT_NEAR(room.right - room.left, card.x * 2.15f, 0.01f * card.x) << c.why;

        const float width = float(c.screen.right - c.screen.left);
        const float height = float(c.screen.bottom - c.screen.top);
        const float fillX = (room.right - room.left) / width;
        const float fillY = (room.bottom - room.top) / height;
        EXPECT_NEAR(std::max(fillX, fillY), TABLE_FILL, 1e-3f) << c.why;
        EXPECT_LE(std::min(fillX, fillY), TABLE_FILL + 1e-3f) << c.why;
        EXPECT_FLOAT_EQ(card.x / 88.0f, displayScale) << c.why;
    }
}

TEST_F(FitCardsToTableTest, ChangesNothingWithoutACameraOrAnArea)
{
    load();
    displayScale = 0.75f;
    EXPECT_FALSE(km()->fitCardsToTable()) << "no game started: no camera";
    m_camera.setScreenRect(RECT{0, 0, 0, 0});
    km()->startGame(&m_camera, L"1", true, {}, {}, 0.0f);
    EXPECT_FALSE(km()->fitCardsToTable()) << "a minimised window";
    EXPECT_EQ(displayScale, 0.75f);
}

TEST_F(FitCardsToTableTest, ADisplayOverTheSideKeepsBothSidesFree)
{
    // The god column's 300 pixels at the left and as many at the right stay free: the 200
    // pixels between them bind the narrow two-column layout.
    m_camera.setScreenRect(RECT{0, 60, 800, 900});
    tableSideMargin = 300.0f;
    load();
    km()->startGame(&m_camera, L"1", true, {}, {}, 0.0f);
    const Lanthorn::RectF room = km()->getLayoutRoom();
    EXPECT_NEAR((room.right - room.left) / (800.0f - 600.0f), TABLE_FILL, 1e-3f);
}
