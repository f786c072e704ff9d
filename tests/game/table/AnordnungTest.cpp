// Pile layouts: reading the layout node, which node takes the next card through the NEXT
// graph, capacity, card order, and where each card lies: columns, fans, squeezed piles,
// splines, pyramids whose cards lie on two cards, and the anchors between nodes. Data that
// would divide by zero, loop or give no finite number never hangs, crashes or moves a card
// to a non-finite place.

#include "game/table/Anordnung.h"
#include "game/table/Karte.h"
#include "game/table/Kartenmanager.h"
#include "game/table/Kartenset.h"
#include "game/table/Kartenstapel.h"
#include "game/table/Style.h"
#include "game/table/StyleManager.h"

#include "engine/core/Spline.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"

#include "tests/engine/core/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace Solitaire;
using Anordnung = Kartenstapel::Anordnung;

namespace {

// [SECTION] Fixture

// A fresh style manager with one style whose arrange speeds are 0 (every card jumps to its
// target) and one card set; piles are read from texts, cards made on demand, and everything
// is released at the end of each test.
class AnordnungTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both managers live for the whole process, so whatever an earlier test left in them goes
        // first; the piles and cards made below then see just this style and this card set.
        Kartenmanager::destroyInstance();
        StyleManager::destroyInstance();
        Lanthorn::XMLNode root;
        ASSERT_TRUE(Lanthorn::readXML(root, L"<STYLES><STYLE NAME=\"A\"/></STYLES>", 1));
        StyleManager::getInstance()->load(root);
        Style* style = StyleManager::getInstance()->getStyle();
        ASSERT_NE(style, nullptr);
        style->anordnenSpeed = 0.0f;
        Lanthorn::XMLNode set;
        ASSERT_TRUE(Lanthorn::readXML(set, L"<KARTENSET NAME=\"K\" DEFAULT_SIZE=\"88 128\"/>", 1));
        auto* kartenset = new Kartenset(set);
        StyleManager::getInstance()->addKartenset(kartenset);
        StyleManager::getInstance()->selectKartenset(kartenset);
        // Gives up the reference that came from new; the set stays alive through the manager, and
        // the piles take their card size from it.
        kartenset->release();
    }

    void TearDown() override
    {
        // Piles go before the cards they hold, and the managers last, so no pile or card outlives
        // the style and card set it was built with.
        for (Kartenstapel* stapel : m_stapel)
            stapel->release();
        for (Karte* karte : m_karten)
            karte->release();
        Kartenmanager::destroyInstance();
        StyleManager::destroyInstance();
    }

    // A pile read from a "STAPEL" text, as if from the file `sourceFile`.
    Kartenstapel* makeStapel(const std::wstring& text, const std::wstring& sourceFile = L"data\\Level\\Test.sol")
    {
        Lanthorn::XMLNode node;
        EXPECT_TRUE(Lanthorn::readXML(node, text, 1)) << "bad test text";
        // The index is the pile's place in m_stapel, through which TearDown() releases it. The
        // source name is set before load(), because load() names the file in its warnings about
        // bad NEXT links.
        auto* stapel = new Kartenstapel(unsigned(m_stapel.size()));
        stapel->setSourceFile(sourceFile);
        stapel->load(node);
        m_stapel.push_back(stapel);
        return stapel;
    }

    // A layout node read from an "ANORDNUNG" text, owned by no pile.
    static Anordnung* makeAnordnung(const std::wstring& text)
    {
        Lanthorn::XMLNode node;
        EXPECT_TRUE(Lanthorn::readXML(node, text, 1)) << "bad test text";
        // The caller holds the reference and must release it; TearDown() knows nothing of these
        // nodes.
        return new Anordnung(node, nullptr);
    }

    Karte* makeKarte(bool faceUp, Wert wert = 4, Farbe farbe = FARBE_HERZ)
    {
        // The index equals the card's place in m_karten. Reading a saved layout looks cards up by
        // that index, so a card made by hand must be numbered and pushed there in the same way.
        auto* karte = new Karte(wert, farbe, 0, unsigned(m_karten.size()));
        m_karten.push_back(karte);
        if (faceUp)
            karte->setVisible(true, 0.0f, 0.0f);
        return karte;
    }

    // Adds cards (true: face up) to the pile one by one and lays it out.
    std::vector<Karte*> deal(Kartenstapel* stapel, const std::vector<bool>& faces)
    {
        // Collects the cards of this call alone, in deal order, so the first entry is not the
        // pile's first card when the pile already held some. The layout runs once, after the last
        // card.
        std::vector<Karte*> karten;
        for (bool faceUp : faces) {
            Karte* karte = makeKarte(faceUp);
            EXPECT_TRUE(stapel->addKarte(karte, nullptr, true, true));
            karten.push_back(karte);
        }
        stapel->arrange(0.0f);
        return karten;
    }

    static D3DXVECTOR2 target(Karte* karte)
    {
        D3DXVECTOR2 position;
        karte->getPosition(position, false);
        return position;
    }

    static float targetRotation(Karte* karte) { return karte->rotation.end; }

    std::vector<Kartenstapel*> m_stapel;
    std::vector<Karte*> m_karten;
};

// The position of each card in `order`, in the cards' order: "2 0 1 ".
std::wstring positionsIn(const std::vector<Karte*>& karten, const std::vector<Karte*>& order)
{
    // A card that is missing from `order` adds no number, so a foreign card shows up as a shorter
    // text.
    std::wstring text;
    for (Karte* karte : karten) {
        for (size_t i = 0; i < order.size(); ++i)
            if (order[i] == karte)
                text += std::to_wstring(i) + L" ";
    }
    return text;
}

// [SECTION] Reading the layout node

TEST_F(AnordnungTest, ReadsKeysWithSingleAndThirdValues)
{
    struct Case {
        const wchar_t* attributes;
        D3DXVECTOR2 position;
        float rotation;
        D3DXVECTOR3 deltaVisible;
        unsigned maxCards;
        int centerX, centerY;
        D3DXVECTOR2 ratio;
        const char* why;
    };
    // A row names the keys under test and repeats the defaults for the rest, which also shows that
    // a key leaves its neighbours alone. The mode numbers are 0 for MIN, 1 for MEDIAN, 2 for MAX
    // and 3 for VERH. In the last row 1e39 lies past the largest float, about 3.4e38, so it counts
    // as no finite number, like nan and inf.
    const Case cases[] = {
        {L"", {0, 0}, 0, {0, 0.1f, 0}, 1024, 3, 2, {0.5f, 0.5f}, "defaults"},
        {L"POSITION=\"2\"", {2, 2}, 0, {0, 0.1f, 0}, 1024, 3, 2, {0.5f, 0.5f}, "one value sets x and y"},
        {L"POSITION=\"1 2 30\"", {1, 2}, 30, {0, 0.1f, 0}, 1024, 3, 2, {0.5f, 0.5f}, "third value is the rotation"},
        {L"POSITION=\"1 2 30\" ROTATION=\"45\"", {1, 2}, 45, {0, 0.1f, 0}, 1024, 3, 2, {0.5f, 0.5f},
         "ROTATION wins over the third value"},
        {L"DELTA_VISIBLE=\"0.5\"", {0, 0}, 0, {0.5f, 0.5f, 0}, 1024, 3, 2, {0.5f, 0.5f}, "one step value for both"},
        {L"DELTA_VISIBLE=\"0.2 0 10\" DELTA_ROTATION_VISIBLE=\"7\"", {0, 0}, 0, {0.2f, 0, 7}, 1024, 3, 2,
         {0.5f, 0.5f}, "the rotation key wins over the third value"},
        {L"MAX_CARDS=\"-1\"", {0, 0}, 0, {0, 0.1f, 0}, 0xFFFFFFFFu, 3, 2, {0.5f, 0.5f}, "-1 is no limit"},
        {L"MAX_CARDS=\"0\"", {0, 0}, 0, {0, 0.1f, 0}, 0, 3, 2, {0.5f, 0.5f}, "an empty hub node"},
        {L"CENTER_MODE=\"MEDIAN MIN\" CENTER_MODE_VERH=\"0.25\"", {0, 0}, 0, {0, 0.1f, 0}, 1024, 1, 0,
         {0.25f, 0.25f}, "two words; one ratio for both"},
        {L"CENTER_MODE=\"MITTE MIN\"", {0, 0}, 0, {0, 0.1f, 0}, 1024, 3, 0, {0.5f, 0.5f},
         "an unknown word keeps that axis's default"},
        {L"POSITION=\"nan 1e39\" DELTA_VISIBLE=\"inf\" ROTATION=\"-inf\"", {0, 0}, 0, {0, 0.1f, 0}, 1024, 3, 2,
         {0.5f, 0.5f}, "no finite number keeps the default"},
    };
    for (const Case& c : cases) {
        Anordnung* a = makeAnordnung(std::wstring(L"<ANORDNUNG NAME=\"L\" ") + c.attributes + L"/>");
        EXPECT_EQ(a->getName(), L"L") << c.why;
        EXPECT_FLOAT_EQ(a->getPositionOffset().x, c.position.x) << c.why;
        EXPECT_FLOAT_EQ(a->getPositionOffset().y, c.position.y) << c.why;
        EXPECT_FLOAT_EQ(a->getRotation(), c.rotation) << c.why;
        EXPECT_FLOAT_EQ(a->getDeltaVisible().x, c.deltaVisible.x) << c.why;
        EXPECT_FLOAT_EQ(a->getDeltaVisible().y, c.deltaVisible.y) << c.why;
        EXPECT_FLOAT_EQ(a->getDeltaVisible().z, c.deltaVisible.z) << c.why;
        EXPECT_EQ(a->getMaxCards(), c.maxCards) << c.why;
        EXPECT_EQ(a->getCenterModeX(), c.centerX) << c.why;
        EXPECT_EQ(a->getCenterModeY(), c.centerY) << c.why;
        EXPECT_FLOAT_EQ(a->getCenterRatio().x, c.ratio.x) << c.why;
        EXPECT_FLOAT_EQ(a->getCenterRatio().y, c.ratio.y) << c.why;
        a->release();
    }
}

TEST_F(AnordnungTest, WeightsSumToOneAndZeroStepsWeighEqually)
{
    Anordnung* defaults = makeAnordnung(L"<ANORDNUNG/>");
    // Lengths 0.1, 0.1 and 0.2.
    EXPECT_FLOAT_EQ(defaults->getWeights().x, 0.25f);
    EXPECT_FLOAT_EQ(defaults->getWeights().y, 0.25f);
    // This is 0.2 / (0.1 + 0.1 + 0.2); the steps for face-up and face-down cards share the other
    // half.
    EXPECT_FLOAT_EQ(defaults->getWeights().z, 0.5f);
    defaults->release();

    // The three lengths add up to 0 here, so dividing by the sum would give 0 / 0; equal thirds
    // take its place and still sum to one.
    Anordnung* zero = makeAnordnung(L"<ANORDNUNG DELTA_VISIBLE=\"0\" DELTA_INVISIBLE=\"0\" DELTA_SELECT=\"0\"/>");
    for (float weight : {zero->getWeights().x, zero->getWeights().y, zero->getWeights().z})
        EXPECT_FLOAT_EQ(weight, 1.0f / 3.0f);
    zero->release();
}

TEST_F(AnordnungTest, SplineFlagsTakeOneOrTwoValues)
{
    struct Case {
        const wchar_t* value;
        bool start, end;
    };
    for (const Case& c : {Case{L"", true, true}, Case{L"0", false, false}, Case{L"1 0", true, false},
                          Case{L"0 1", false, true}}) {
        // An empty value leaves the attribute out, so the first case tests the defaults and not an
        // empty text. A single number sets both flags, and two set start and end in that order.
        const std::wstring attribute =
            *c.value ? std::wstring(L" SPLINE_START_AT_0_END_AT_END=\"") + c.value + L"\"" : std::wstring();
        Anordnung* a = makeAnordnung(L"<ANORDNUNG" + attribute + L"/>");
        EXPECT_EQ(a->getSplineStartAt0(), c.start) << c.value;
        EXPECT_EQ(a->getSplineEndAtEnd(), c.end) << c.value;
        a->release();
    }
}

TEST_F(AnordnungTest, CopyForAnotherPileKeepsSettingsButNoCardsOrLinks)
{
    Kartenstapel* stapel = makeStapel(L"<STAPEL NAME=\"P\"><ANORDNUNG NAME=\"A\" MAX_CARDS=\"2\" POSITION=\"1 2\">"
                                      L"<NEXT>\"|B|\"</NEXT><SPLINE><CONTROLPOINT/><CONTROLPOINT><POSITION X=\"10\"/>"
                                      L"</CONTROLPOINT></SPLINE><WUENSCHE><WUNSCH WERT=\"ASS\"/></WUENSCHE>"
                                      L"</ANORDNUNG><ANORDNUNG NAME=\"B\"/></STAPEL>");
    Anordnung* a = stapel->findAnordnung(L"A");
    ASSERT_NE(a, nullptr);
    deal(stapel, {true});
    ASSERT_EQ(a->getNext().size(), 1u);

    Kartenstapel* other = makeStapel(L"<STAPEL NAME=\"Q\"/>");
    // A local object rather than a counted one: it ends with the test body, before TearDown()
    // releases the pile it names as owner. The NEXT names come along as text, while the resolved
    // pointers, which lead to nodes of the first pile, do not.
    Anordnung copy(*a, other);
    EXPECT_EQ(copy.getName(), L"A");
    EXPECT_EQ(copy.getMaxCards(), 2u);
    EXPECT_FLOAT_EQ(copy.getPositionOffset().y, 2.0f);
    EXPECT_EQ(copy.getNextNames(), std::vector<std::wstring>{L"B"});
    ASSERT_NE(copy.getSpline(), nullptr);
    EXPECT_NE(copy.getSpline(), a->getSpline()) << "the spline is copied, not shared";
    EXPECT_FLOAT_EQ(copy.getSpline()->getLength(), 10.0f);
    ASSERT_EQ(copy.getWishes().size(), 1u);
    EXPECT_EQ(copy.getWishes()[0].wishId, a->getWishes()[0].wishId);
    EXPECT_TRUE(copy.getKarten().empty());
    EXPECT_TRUE(copy.getNext().empty());
    EXPECT_TRUE(copy.getRandomOffsets().empty());
    EXPECT_EQ(copy.getOwner(), other);
}

// [SECTION] The NEXT graph and the node for the next card

TEST_F(AnordnungTest, FullNodePassesCardsToTheNextNodeWithFewestCardsBefore)
{
    Kartenstapel* stapel = makeStapel(L"<STAPEL NAME=\"P\">"
                                      L"<ANORDNUNG NAME=\"R\" MAX_CARDS=\"3\"><NEXT>\"|A|\"\"|B|\"</NEXT></ANORDNUNG>"
                                      L"<ANORDNUNG NAME=\"A\"/><ANORDNUNG NAME=\"B\"/></STAPEL>");
    Anordnung* r = stapel->getRootAnordnung();
    Anordnung* a = stapel->findAnordnung(L"A");
    Anordnung* b = stapel->findAnordnung(L"B");
    ASSERT_TRUE(r && a && b);
    ASSERT_EQ(r->getNext().size(), 2u);
    EXPECT_EQ(a->getPrevious(), std::vector<Anordnung*>{r});

    unsigned slot = 0;
    // R is still empty, so A may not take a card yet: the search returns null and sets the slot to
    // UNLIMITED instead of a real number.
    EXPECT_EQ(a->findFreeAnordnung(slot), nullptr) << "predecessors fill first";
    EXPECT_EQ(slot, Kartenstapel::UNLIMITED);

    deal(stapel, {true, true, true});
    EXPECT_EQ(r->getKarten().size(), 3u);
    EXPECT_EQ(r->findFreeAnordnung(slot), a) << "equal counts: the first next node";
    // The first free place of A comes after the three cards 0 to 2 in R, hence slot 3.
    EXPECT_EQ(slot, 3u);
    deal(stapel, {true});
    EXPECT_EQ(a->getKarten().size(), 1u) << "the fourth card goes to the first next node";
    // A's next card would have four cards before it, three in R and one in A, while B's would have
    // three.
    EXPECT_EQ(r->findFreeAnordnung(slot), b) << "the second next node holds fewer cards";
    deal(stapel, {true});
    EXPECT_EQ(b->getKarten().size(), 1u);
    // Now both branches hold four cards, and the tie goes to A, the first in NEXT.
    EXPECT_EQ(r->findFreeAnordnung(slot), a);
}

TEST_F(AnordnungTest, UnknownAndLoopingNextNamesAreIgnored)
{
    // Must exist before the pile is loaded, since load() writes the warnings that are checked
    // below.
    LogCapture log;
    Kartenstapel* stapel = makeStapel(L"<STAPEL NAME=\"P\">"
                                      L"<ANORDNUNG NAME=\"A\" MAX_CARDS=\"1\"><NEXT>\"|B|\"\"|NIRGENDS|\"</NEXT></ANORDNUNG>"
                                      L"<ANORDNUNG NAME=\"B\" MAX_CARDS=\"1\"><NEXT>\"|A|\"\"|B|\"</NEXT></ANORDNUNG></STAPEL>");
    Anordnung* a = stapel->findAnordnung(L"A");
    Anordnung* b = stapel->findAnordnung(L"B");
    // A to B is the one link that survives: NIRGENDS names no node, B to A would close a ring, and
    // B to itself is the shortest ring.
    EXPECT_EQ(a->getNext(), std::vector<Anordnung*>{b});
    EXPECT_TRUE(b->getNext().empty()) << "links back into the branch would loop forever";
    EXPECT_NE(log.text.find("Test.sol"), std::string::npos) << log.text;
    EXPECT_NE(log.text.find("layout \"B\": NEXT \"A\""), std::string::npos) << log.text;

    std::vector<Karte*> karten = deal(stapel, {true, true});
    // The two nodes take one card each, so a third card finds no place; addKarte() returns false
    // and the order below still shows the first two alone.
    EXPECT_FALSE(stapel->addKarte(makeKarte(true), nullptr, true, true)) << "both nodes are full";
    std::vector<Karte*> order;
    stapel->getKarten(order, true, true);
    EXPECT_EQ(order, karten);
    EXPECT_EQ(a->getCapacity(true), 0u);
}

TEST_F(AnordnungTest, CapacityCountsEachNodeOnceAndUnlimitedWins)
{
    Kartenstapel* column = makeStapel(L"<STAPEL NAME=\"P\"><ANORDNUNG NAME=\"R\" MAX_CARDS=\"3\"/></STAPEL>");
    deal(column, {true});
    // True counts the free places, 3 - 1 = 2; false gives the total, 3, whatever lies there.
    EXPECT_EQ(column->getRootAnordnung()->getCapacity(true), 2u);
    EXPECT_EQ(column->getRootAnordnung()->getCapacity(false), 3u);

    Kartenstapel* open = makeStapel(L"<STAPEL NAME=\"Q\"><ANORDNUNG NAME=\"R\" MAX_CARDS=\"3\"><NEXT>\"|N|\"</NEXT>"
                                    L"</ANORDNUNG><ANORDNUNG NAME=\"N\" MAX_CARDS=\"-1\"/></STAPEL>");
    deal(open, {true});
    // The limit of N is the largest unsigned value, so a plain sum of R's 2 free places and N
    // would wrap round to 1; one unlimited node therefore makes the whole total unlimited.
    EXPECT_EQ(open->getRootAnordnung()->getCapacity(true), Kartenstapel::UNLIMITED);

    // A diamond: D is reached through L and R but holds one card only.
    Kartenstapel* diamond = makeStapel(
        L"<STAPEL NAME=\"D\"><ANORDNUNG NAME=\"T\" MAX_CARDS=\"1\"><NEXT>\"|L|\"\"|R|\"</NEXT></ANORDNUNG>"
        L"<ANORDNUNG NAME=\"L\" MAX_CARDS=\"1\"><NEXT>\"|D|\"</NEXT></ANORDNUNG>"
        L"<ANORDNUNG NAME=\"R\" MAX_CARDS=\"1\"><NEXT>\"|D|\"</NEXT></ANORDNUNG>"
        L"<ANORDNUNG NAME=\"D\" MAX_CARDS=\"1\"/></STAPEL>");
    // T, L, R and D give 4. Summing along the paths would count D twice and give 5, one card more
    // than fits.
    EXPECT_EQ(diamond->getRootAnordnung()->getCapacity(true), 4u);
    deal(diamond, {true, true, true, true});
    EXPECT_EQ(diamond->getRootAnordnung()->getCapacity(true), 0u);
    EXPECT_FALSE(diamond->addKarte(makeKarte(true), nullptr, true, true));
}

// [SECTION] Card order, slots and free cards

TEST_F(AnordnungTest, PyramidCardsLieOnTwoCardsAndFillRowByRow)
{
    // Row 1: T; row 2: L R; row 3: X Y Z, where Y lies on L and R.
    Kartenstapel* stapel = makeStapel(
        L"<STAPEL NAME=\"P\">"
        L"<ANORDNUNG NAME=\"T\" MAX_CARDS=\"1\"><NEXT>\"|L|\"\"|R|\"</NEXT></ANORDNUNG>"
        L"<ANORDNUNG NAME=\"L\" MAX_CARDS=\"1\"><NEXT>\"|X|\"\"|Y|\"</NEXT></ANORDNUNG>"
        L"<ANORDNUNG NAME=\"R\" MAX_CARDS=\"1\"><NEXT>\"|Y|\"\"|Z|\"</NEXT></ANORDNUNG>"
        L"<ANORDNUNG NAME=\"X\" MAX_CARDS=\"1\"/><ANORDNUNG NAME=\"Y\" MAX_CARDS=\"1\"/>"
        L"<ANORDNUNG NAME=\"Z\" MAX_CARDS=\"1\"/></STAPEL>");
    const std::vector<Karte*> k = deal(stapel, {true, true, true, true, true, true});
    const wchar_t* order[] = {L"T", L"L", L"R", L"X", L"Y", L"Z"};
    // The filling goes by slot number, not by branch: L and R both come before X, although X
    // follows L directly in the graph.
    for (int i = 0; i < 6; ++i) {
        Anordnung* node = stapel->findAnordnung(order[i]);
        ASSERT_EQ(node->getKarten().size(), 1u) << order[i];
        EXPECT_EQ(node->getKarten()[0], k[i]) << "row by row: card " << i << " in " << order[i];
    }

    // Pile order is depth first: T L X Y R Z.
    std::vector<Karte*> karten;
    stapel->getKarten(karten, true, true);
    // The walk meets Y under L and skips it under R, so it goes T, L, X, Y, then R and Z; by deal
    // order those are cards 0, 1, 3, 4, 2 and 5.
    EXPECT_EQ(positionsIn(karten, k), L"0 1 3 4 2 5 ");
    EXPECT_EQ(stapel->getRootAnordnung()->getKartenCount(), 6u) << "Y counts once";

    // After the relink, Y's card lies on the cards of L and R, and only row 3 is free.
    auto& below = k[4]->getKartenBelow();
    EXPECT_EQ(below.size(), 2u);
    EXPECT_NE(std::find(below.begin(), below.end(), k[1]), below.end());
    EXPECT_NE(std::find(below.begin(), below.end(), k[2]), below.end());
    std::vector<Karte*> free;
    stapel->getFreeKarten(free);
    // A card is free when no other lies on it: T carries L and R, and those carry the bottom row.
    EXPECT_EQ(positionsIn(free, k), L"3 4 5 ");
    EXPECT_EQ(stapel->getRootAnordnung()->findFirstKarte(), k[0]);
    EXPECT_EQ(stapel->findAnordnung(L"Y")->findLastKarte(), k[4]);

    // Slot numbers run through the rows; a node with two predecessors follows the larger.
    EXPECT_EQ(k[0]->getSlotNumber(), 0);
    EXPECT_EQ(k[1]->getSlotNumber(), 1);
    EXPECT_EQ(k[2]->getSlotNumber(), 1);
    // Y's predecessors L and R both stand at 1, so Y gets 1 + 1 = 2.
    EXPECT_EQ(k[4]->getSlotNumber(), 2);
}

TEST_F(AnordnungTest, DeepLadderOfTwoParentNodesIsWorkedOutOncePerNode)
{
    // 30 rows of two nodes, each lying on both nodes of the row before: a node of the last row
    // is reached on 2^29 paths, so every walk must visit each node once to finish at all.
    const int rows = 30;
    std::wstring text = L"<STAPEL NAME=\"P\"><ANORDNUNG NAME=\"H\" MAX_CARDS=\"0\"><NEXT>\"|A0|\"\"|B0|\"</NEXT></ANORDNUNG>";
    for (int r = 0; r < rows; ++r) {
        const std::wstring next = r + 1 < rows ? L"<NEXT>\"|A" + std::to_wstring(r + 1) + L"|\"\"|B" +
                                                     std::to_wstring(r + 1) + L"|\"</NEXT>"
                                               : std::wstring();
        for (const wchar_t* side : {L"A", L"B"})
            text += L"<ANORDNUNG NAME=\"" + std::wstring(side) + std::to_wstring(r) +
                    L"\" MAX_CARDS=\"1\" CENTER_MODE=\"MEDIAN\">" + next + L"</ANORDNUNG>";
    }
    Kartenstapel* stapel = makeStapel(text + L"</STAPEL>");
    const std::vector<Karte*> k = deal(stapel, std::vector<bool>(2 * rows, true));
    EXPECT_EQ(stapel->getRootAnordnung()->getCapacity(true), 0u);
    Anordnung* last = stapel->findAnordnung(L"B" + std::to_wstring(rows - 1));
    ASSERT_EQ(last->getKarten().size(), 1u);
    // The hub adds no slot, so row r has slot r and the last row, row 29, has slot 29.
    EXPECT_EQ(last->getKarten()[0]->getSlotNumber(), rows - 1);
    EXPECT_EQ(last->getKarten()[0]->getKartenBelow().size(), 2u);
    std::vector<Karte*> free;
    stapel->getFreeKarten(free);
    EXPECT_EQ(free.size(), 2u);
    EXPECT_TRUE(std::isfinite(target(k.back()).y));
}

TEST_F(AnordnungTest, CollectKartenFiltersByFaceAndFindsCardsFromAnyNode)
{
    Kartenstapel* stapel = makeStapel(L"<STAPEL NAME=\"P\"><ANORDNUNG NAME=\"A\" MAX_CARDS=\"2\"><NEXT>\"|B|\"</NEXT>"
                                      L"</ANORDNUNG><ANORDNUNG NAME=\"B\"/></STAPEL>");
    // A is full with k[0] face down and k[1] face up; k[2], face down, and k[3], face up, go on to
    // B.
    const std::vector<Karte*> k = deal(stapel, {false, true, false, true});
    Anordnung* a = stapel->getRootAnordnung();
    std::vector<Karte*> down, up;
    // The first flag asks for face-down cards, the second for face-up ones, and the walk from A
    // takes in B as well.
    a->collectKarten(true, false, down);
    a->collectKarten(false, true, up);
    EXPECT_EQ(positionsIn(down, k), L"0 2 ");
    EXPECT_EQ(positionsIn(up, k), L"1 3 ");
    EXPECT_TRUE(a->containsKarte(k[1]));
    EXPECT_FALSE(a->containsKarte(k[2])) << "containsKarte asks the node alone";

    Anordnung* b = stapel->findAnordnung(L"B");
    EXPECT_EQ(b->findLastKarte(), k[3]);
    EXPECT_TRUE(a->removeKarte(k[3])) << "removal searches the next nodes";
    EXPECT_EQ(b->findLastKarte(), k[2]);
    EXPECT_TRUE(a->removeKarte(k[2]));
    EXPECT_EQ(b->findLastKarte(), k[1]) << "an empty node asks its first previous node";
    EXPECT_FALSE(a->removeKarte(k[2]));
}

TEST_F(AnordnungTest, SlotKeepsItsRandomOffsetWhenItsCardIsReplaced)
{
    // The random ranges have to be in the style before onStyleChanged() hands it to the pile and
    // before the cards are dealt, or the slots would be drawn without them and the test would
    // prove nothing.
    StyleManager::getInstance()->getStyle()->randVerschiebung = D3DXVECTOR2(4.0f, 4.0f);
    StyleManager::getInstance()->getStyle()->randRotation = 5.0f;
    Kartenstapel* stapel = makeStapel(L"<STAPEL NAME=\"P\"><ANORDNUNG NAME=\"A\"/></STAPEL>");
    stapel->onStyleChanged(StyleManager::getInstance()->getStyle());
    const std::vector<Karte*> k = deal(stapel, {true, true});
    const D3DXVECTOR2 place = target(k[1]);
    const float turn = targetRotation(k[1]);
    Anordnung* a = stapel->getRootAnordnung();
    const std::vector<D3DXVECTOR2> offsets = a->getRandomOffsets();
    ASSERT_EQ(offsets.size(), 2u);

    ASSERT_TRUE(stapel->removeKarte(k[1], true));
    // A different card in the same slot: an equal place and angle must come from the values kept
    // for slot 1, not from the card.
    Karte* replacement = makeKarte(true);
    ASSERT_TRUE(stapel->addKarte(replacement, nullptr, true, true));
    stapel->arrange(0.0f);
    EXPECT_EQ(a->getRandomOffsets(), offsets) << "the random lists never shrink";
    EXPECT_FLOAT_EQ(target(replacement).x, place.x);
    EXPECT_FLOAT_EQ(target(replacement).y, place.y);
    EXPECT_FLOAT_EQ(targetRotation(replacement), turn);
}

// [SECTION] Target positions

TEST_F(AnordnungTest, ColumnStepsByTheStateOfTheCardBelow)
{
    Kartenstapel* stapel = makeStapel(L"<STAPEL NAME=\"P\" POSITION=\"100 50\"><ANORDNUNG NAME=\"A\"/></STAPEL>");
    const std::vector<Karte*> k = deal(stapel, {false, true, true, true});
    // The x of this vector holds the card height in table units, the length that a step of 1.0
    // stands for.
    const D3DXVECTOR2 h(stapel->getCardSize().y * stapel->getOffsetUnit().y, 0.0f);
    ASSERT_GT(h.x, 0.0f);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(target(k[i]).x, stapel->getStapelPosition().x) << i;
        // The default step is 0.1 for face-down and face-up cards alike, so card 3 lies 0.3 card
        // heights below the pile's position.
        EXPECT_FLOAT_EQ(target(k[i]).y, stapel->getStapelPosition().y + 0.1f * h.x * float(i)) << i;
    }

    // A highlighted card pushes the card above it 0.2 units instead of 0.1.
    k[1]->setSelectState(SELECT_MOVEABLE, -10.0f);
    stapel->arrange(0.0f);
    EXPECT_NEAR(target(k[2]).y - target(k[1]).y, 0.2f * h.x, 1e-3f);
    // k[3] is pushed down along with k[2], yet the gap between them stays 0.1, because that step
    // is chosen by k[2], which is not highlighted.
    EXPECT_NEAR(target(k[3]).y - target(k[2]).y, 0.1f * h.x, 1e-3f);
}

TEST_F(AnordnungTest, HiddenStarCardTakesNoStep)
{
    for (bool hide : {true, false}) {
        StyleManager::getInstance()->getStyle()->hideExtraCards = hide;
        Kartenstapel* stapel = makeStapel(L"<STAPEL NAME=\"P\"><ANORDNUNG NAME=\"A\"/></STAPEL>");
        Karte* star = new Karte(0, FARBE_EXTRA, 0, unsigned(m_karten.size()));
        m_karten.push_back(star);
        ASSERT_TRUE(stapel->addKarte(star, nullptr, true, true));
        const std::vector<Karte*> k = deal(stapel, {true});
        const float h = stapel->getCardSize().y * stapel->getOffsetUnit().y;
        // When hidden, the star still takes part in the pile, but the card on it lies at the same
        // place; when shown, the usual 0.1 step applies.
        EXPECT_NEAR(target(k[0]).y - target(star).y, hide ? 0.0f : 0.1f * h, 1e-3f) << "hide " << hide;
    }
}

TEST_F(AnordnungTest, FanStepsSidewaysAndTurns)
{
    Kartenstapel* stapel = makeStapel(L"<STAPEL NAME=\"P\"><ANORDNUNG NAME=\"A\" DELTA_VISIBLE=\"0.25 0 10\" "
                                      L"POSITION=\"1 0\" ROTATION=\"-5\"/></STAPEL>");
    const std::vector<Karte*> k = deal(stapel, {true, true, true});
    const float w = stapel->getCardSize().x * stapel->getOffsetUnit().x;
    for (int i = 0; i < 3; ++i) {
        // POSITION moves the whole fan one card width, and each further card adds a quarter: 1.0,
        // 1.25 and 1.5 widths, with angles -5, 5 and 15. The step is not turned with the cards, so
        // y stays 0.
        EXPECT_FLOAT_EQ(target(k[i]).x, w * (1.0f + 0.25f * float(i))) << i;
        EXPECT_FLOAT_EQ(target(k[i]).y, 0.0f) << i;
        EXPECT_FLOAT_EQ(targetRotation(k[i]), -5.0f + 10.0f * float(i)) << i;
    }
}

TEST_F(AnordnungTest, OverfullPileSqueezesFaceStepsButNotSelectSteps)
{
    Kartenstapel* stapel = makeStapel(L"<STAPEL NAME=\"P\" MAX_ANZ_FILL_KARTEN=\"3\"><ANORDNUNG NAME=\"A\"/></STAPEL>");
    const std::vector<Karte*> k = deal(stapel, {false, true, true, true, true, true});
    const float h = stapel->getCardSize().y * stapel->getOffsetUnit().y;
    // Six cards over a fill count of 3 give 2.0; the face steps are divided by it, 0.1 / 2 = 0.05.
    EXPECT_FLOAT_EQ(stapel->getRootAnordnung()->getFillRatio(), 2.0f);
    EXPECT_NEAR(target(k[1]).y - target(k[0]).y, 0.05f * h, 1e-3f) << "the step halves";
    EXPECT_NEAR(target(k[5]).y - target(k[4]).y, 0.05f * h, 1e-3f);

    k[2]->setSelectState(SELECT_MOVEABLE, -10.0f);
    stapel->arrange(0.0f);
    // Here the step comes from the highlight of k[2], and that kind is not divided by the ratio;
    // 0.2 would otherwise shrink to 0.1.
    EXPECT_NEAR(target(k[3]).y - target(k[2]).y, 0.2f * h, 1e-3f) << "the select step keeps its size";
}

TEST_F(AnordnungTest, FillCountZeroMeansNoSqueezing)
{
    Kartenstapel* stapel = makeStapel(L"<STAPEL NAME=\"P\" MAX_ANZ_FILL_KARTEN=\"0\"><ANORDNUNG NAME=\"A\"/></STAPEL>");
    stapel->arrange(0.0f); // empty: no 0 / 0
    EXPECT_FLOAT_EQ(stapel->getRootAnordnung()->getFillRatio(), 0.0f);
    const std::vector<Karte*> k = deal(stapel, {true, true});
    const float h = stapel->getCardSize().y * stapel->getOffsetUnit().y;
    // Two cards over a count of 0 would be 2 / 0, so no ratio is applied and the step keeps its
    // full 0.1.
    EXPECT_NEAR(target(k[1]).y - target(k[0]).y, 0.1f * h, 1e-3f);
}

TEST_F(AnordnungTest, AnchorFollowsThePreviousEndPointsByCentreMode)
{
    // Two hub nodes end at x 1 and 3, y 5 and 2 card units; N takes the mean of x and the
    // smallest y.
    Kartenstapel* stapel = makeStapel(
        L"<STAPEL NAME=\"P\"><ANORDNUNG NAME=\"H\" MAX_CARDS=\"0\"><NEXT>\"|A|\"\"|B|\"</NEXT></ANORDNUNG>"
        L"<ANORDNUNG NAME=\"A\" MAX_CARDS=\"0\" POSITION=\"1 5\"><NEXT>\"|N|\"</NEXT></ANORDNUNG>"
        L"<ANORDNUNG NAME=\"B\" MAX_CARDS=\"0\" POSITION=\"3 2\"><NEXT>\"|N|\"</NEXT></ANORDNUNG>"
        L"<ANORDNUNG NAME=\"N\" CENTER_MODE=\"MEDIAN MIN\"/></STAPEL>");
    const float w = stapel->getCardSize().x * stapel->getOffsetUnit().x;
    const float h = stapel->getCardSize().y * stapel->getOffsetUnit().y;
    // Read before a card is dealt, so the anchor must be known without cards. An empty node ends
    // where it starts, at its own POSITION: x is (1 + 3) / 2 = 2 and y is the smaller of 5 and 2.
    const D3DXVECTOR2 anchor = stapel->findAnordnung(L"N")->getStartPosition();
    EXPECT_FLOAT_EQ(anchor.x, 2.0f * w);
    EXPECT_FLOAT_EQ(anchor.y, 2.0f * h);

    const std::vector<Karte*> k = deal(stapel, {true});
    // The hubs take no cards, so the first one goes to N, and without a POSITION of its own N puts
    // it right on the anchor.
    EXPECT_FLOAT_EQ(target(k[0]).x, 2.0f * w);
    EXPECT_FLOAT_EQ(target(k[0]).y, 2.0f * h);
}

TEST_F(AnordnungTest, AnchorModesOverTwoEndPoints)
{
    struct Case {
        const wchar_t* modes;
        float x, y; // in card units, from ends (1, 5) and (3, 2)
    };
    // VERH mixes the smallest and the largest end by the centre ratio, 0.5 unless set: halfway
    // between 1 and 3 is 2, and between 2 and 5 it is 3.5. With two ends that equals MEDIAN. The
    // empty case shows the defaults, VERH for x and MAX for y.
    const Case cases[] = {{L"MIN MIN", 1, 2}, {L"MAX MAX", 3, 5}, {L"MEDIAN MEDIAN", 2, 3.5f},
                          {L"VERH VERH", 2, 3.5f}, {L"", 2, 5}};
    for (const Case& c : cases) {
        const std::wstring mode = *c.modes ? std::wstring(L" CENTER_MODE=\"") + c.modes + L"\"" : std::wstring();
        Kartenstapel* stapel = makeStapel(
            L"<STAPEL NAME=\"P\"><ANORDNUNG NAME=\"H\" MAX_CARDS=\"0\"><NEXT>\"|A|\"\"|B|\"</NEXT></ANORDNUNG>"
            L"<ANORDNUNG NAME=\"A\" MAX_CARDS=\"0\" POSITION=\"1 5\"><NEXT>\"|N|\"</NEXT></ANORDNUNG>"
            L"<ANORDNUNG NAME=\"B\" MAX_CARDS=\"0\" POSITION=\"3 2\"><NEXT>\"|N|\"</NEXT></ANORDNUNG>"
            L"<ANORDNUNG NAME=\"N\"" + mode + L"/></STAPEL>");
        const float w = stapel->getCardSize().x * stapel->getOffsetUnit().x;
        const float h = stapel->getCardSize().y * stapel->getOffsetUnit().y;
        const D3DXVECTOR2 anchor = stapel->findAnordnung(L"N")->getStartPosition();
        EXPECT_FLOAT_EQ(anchor.x, c.x * w) << c.modes;
        EXPECT_FLOAT_EQ(anchor.y, c.y * h) << c.modes;
    }
}

TEST_F(AnordnungTest, SplineLayoutSpreadsCardsFromStartToEnd)
{
    const std::wstring spline = L"<SPLINE><CONTROLPOINT/><CONTROLPOINT><POSITION X=\"10\" Z=\"0\"/></CONTROLPOINT></SPLINE>";
    struct Case {
        const wchar_t* flags;
        float first, middle, last; // spline x of cards 0, 1 and 2
    };
    // Three cards have two gaps between them. With both flags on, the 10 units are shared by these
    // two gaps, 5 each. With one flag off there is a third step, before the first card or after
    // the last, so each is 10 / 3.
    const Case cases[] = {
        {L"1", 0.0f, 5.0f, 10.0f},             // first at the start, last at the end
        {L"0 1", 10.0f / 3.0f, 20.0f / 3.0f, 10.0f}, // the first card one visible weight in
        {L"1 0", 0.0f, 10.0f / 3.0f, 20.0f / 3.0f},
    };
    for (const Case& c : cases) {
        Kartenstapel* stapel = makeStapel(L"<STAPEL NAME=\"P\"><ANORDNUNG NAME=\"S\" MAX_CARDS=\"-1\" "
                                          L"SPLINE_START_AT_0_END_AT_END=\"" + std::wstring(c.flags) + L"\">" +
                                          spline + L"</ANORDNUNG></STAPEL>");
        const std::vector<Karte*> k = deal(stapel, {true, true, true});
        const float w = stapel->getCardSize().x * stapel->getOffsetUnit().x;
        EXPECT_NEAR(target(k[0]).x, c.first * w, 1e-2f) << c.flags;
        EXPECT_NEAR(target(k[1]).x, c.middle * w, 1e-2f) << c.flags;
        EXPECT_NEAR(target(k[2]).x, c.last * w, 1e-2f) << c.flags;
        EXPECT_FLOAT_EQ(target(k[2]).y, 0.0f) << c.flags;
    }
}

TEST_F(AnordnungTest, SplineRotationFollowsDirectionOrPositionZ)
{
    // A path straight down (+y): its direction angle is 90 degrees.
    Kartenstapel* along = makeStapel(
        L"<STAPEL NAME=\"P\"><ANORDNUNG NAME=\"S\" MAX_CARDS=\"-1\" USE_SPLINE_DIRECTION=\"1\" "
        L"SPLINE_ROTATION_OFFSET=\"-90\" SPLINE_ROTATION_FAKTOR=\"1\"><SPLINE><CONTROLPOINT/>"
        L"<CONTROLPOINT><POSITION Y=\"10\"/></CONTROLPOINT></SPLINE></ANORDNUNG></STAPEL>");
    const std::vector<Karte*> k = deal(along, {true, true});
    // The direction 90 plus the offset -90 is 0, and the factor 1 leaves it so: the cards are not
    // turned on a path that runs down.
    EXPECT_NEAR(targetRotation(k[0]), 0.0f, 1e-3f);
    EXPECT_NEAR(targetRotation(k[1]), 0.0f, 1e-3f);

    // Without direction the point's z is the angle, scaled by the factor.
    Kartenstapel* byZ = makeStapel(
        L"<STAPEL NAME=\"Q\"><ANORDNUNG NAME=\"S\" MAX_CARDS=\"-1\" SPLINE_ROTATION_FAKTOR=\"2\">"
        L"<SPLINE><CONTROLPOINT/><CONTROLPOINT><POSITION X=\"10\" Z=\"20\"/></CONTROLPOINT></SPLINE>"
        L"</ANORDNUNG></STAPEL>");
    const std::vector<Karte*> z = deal(byZ, {true, true});
    EXPECT_NEAR(targetRotation(z[0]), 0.0f, 1e-3f);
    // The last card stands at the end point, where z is 20, and 20 * 2 = 40; the first stands at z
    // 0.
    EXPECT_NEAR(targetRotation(z[1]), 40.0f, 1e-3f);
}

TEST_F(AnordnungTest, HostileValuesNeverGiveNonFiniteTargets)
{
    // Each text leads plain arithmetic to a place where it has no finite answer. In the last one
    // two steps of 3e38 make 6e38, past the largest float, about 3.4e38, so the third card would
    // lie at infinity.
    const wchar_t* layouts[] = {
        // 0 ^ -1 is infinite: the first card stays at the start.
        L"<ANORDNUNG NAME=\"S\" MAX_CARDS=\"-1\" SPLINE_POW=\"-1\"><SPLINE><CONTROLPOINT/>"
        L"<CONTROLPOINT><POSITION X=\"10\"/></CONTROLPOINT></SPLINE></ANORDNUNG>",
        // Zero steps on a spline: equal weights, no 0 / 0.
        L"<ANORDNUNG NAME=\"S\" MAX_CARDS=\"-1\" DELTA_VISIBLE=\"0\" DELTA_INVISIBLE=\"0\" DELTA_SELECT=\"0\">"
        L"<SPLINE><CONTROLPOINT/><CONTROLPOINT><POSITION X=\"10\"/></CONTROLPOINT></SPLINE></ANORDNUNG>",
        // A spline without points.
        L"<ANORDNUNG NAME=\"S\" MAX_CARDS=\"-1\"><SPLINE/></ANORDNUNG>",
        // Huge steps overflow to infinity.
        L"<ANORDNUNG NAME=\"S\" DELTA_VISIBLE=\"3e38 3e38 3e38\"/>",
    };
    for (const wchar_t* layout : layouts) {
        Kartenstapel* stapel = makeStapel(std::wstring(L"<STAPEL NAME=\"P\">") + layout + L"</STAPEL>");
        const std::vector<Karte*> k = deal(stapel, {true, true, true});
        for (Karte* karte : k) {
            EXPECT_TRUE(std::isfinite(target(karte).x) && std::isfinite(target(karte).y)) << layout;
            EXPECT_TRUE(std::isfinite(targetRotation(karte))) << layout;
        }
    }
}

TEST_F(AnordnungTest, ExcludedCardsStayButKeepTheirSlots)
{
    Kartenstapel* stapel = makeStapel(L"<STAPEL NAME=\"P\"><ANORDNUNG NAME=\"A\"/></STAPEL>");
    const std::vector<Karte*> k = deal(stapel, {true, true, true});
    const D3DXVECTOR2 third = target(k[2]);
    // Takes the second card far from its slot; left out of the layout, it must still be at 500
    // afterwards.
    k[1]->moveTo(D3DXVECTOR2(500.0f, 500.0f), 0.0f, 0.0f);
    // Moving the pile by 10 gives the other cards something to follow: the third goes 10 to the
    // right, and its unchanged y shows that two steps are still counted below it.
    stapel->setStapelPosition(D3DXVECTOR2(10.0f, 0.0f));
    stapel->arrange(0.0f, {{k[1], 0}});
    EXPECT_FLOAT_EQ(target(k[1]).x, 500.0f);
    EXPECT_FLOAT_EQ(target(k[2]).x, third.x + 10.0f);
    EXPECT_FLOAT_EQ(target(k[2]).y, third.y) << "the excluded card still counts below the third";
}

// [SECTION] Bounds, undo and the star-card wish

TEST_F(AnordnungTest, BoundsCoverThePileAndItsCardTargets)
{
    Kartenstapel* stapel = makeStapel(L"<STAPEL NAME=\"P\" POSITION=\"100 100\"><ANORDNUNG NAME=\"A\"/></STAPEL>");
    const std::vector<Karte*> k = deal(stapel, {true, true, true, true, true});
    Lanthorn::RectF pile;
    stapel->getTableRect(pile, nullptr);
    Lanthorn::RectF top;
    // k[4] is the topmost of five cards and lies four steps of 0.1 down, so its target rectangle
    // sets the lower bound, while the pile's own rectangle sets the upper one.
    k[4]->getTableRect(top, false);
    const Lanthorn::RectF bounds = stapel->getBounds(true);
    EXPECT_FLOAT_EQ(bounds.top, pile.top);
    EXPECT_FLOAT_EQ(bounds.bottom, top.bottom);
    EXPECT_GT(bounds.bottom, pile.bottom);
}

TEST_F(AnordnungTest, TableBoundsLeaveOutDynamicPiles)
{
    struct Case {
        const wchar_t* dynamic;
        bool onlyA; // else (0, 0, 0, 0)
    };
    // STAPEL_POS names a dynamic pile. With B listed the bounds are those of A alone, so B at 900,
    // 900 must not stretch them; with both listed nothing remains and the rectangle is all zeros.
    for (const Case& c : {Case{L"<STAPEL_POS NAME=\"B\"/>", true},
                          Case{L"<STAPEL_POS NAME=\"A\"/><STAPEL_POS NAME=\"B\"/>", false}}) {
        // A new manager per round, so that load() starts without the piles of the round before.
        // These piles belong to the manager and are not in m_stapel, so TearDown() does not
        // release them one by one.
        Kartenmanager::destroyInstance();
        Lanthorn::XMLNode root;
        ASSERT_TRUE(Lanthorn::readXML(root,
                                      L"<SOLITAIRE><STAPEL NAME=\"A\" POSITION=\"200 100\"><ANORDNUNG/></STAPEL>"
                                      L"<STAPEL NAME=\"B\" POSITION=\"900 900\"><ANORDNUNG/></STAPEL>"
                                      L"<DYNAMIC_STAPEL_POSES>" + std::wstring(c.dynamic) +
                                          L"</DYNAMIC_STAPEL_POSES></SOLITAIRE>",
                                      1));
        Kartenmanager* manager = Kartenmanager::getInstance();
        manager->load(root);
        ASSERT_EQ(manager->getStapel().size(), 2u);
        const Lanthorn::RectF bounds = manager->getTableBounds();
        const Lanthorn::RectF expected =
            c.onlyA ? manager->getStapel()[0]->getBounds(true) : Lanthorn::RectF(0.0f, 0.0f, 0.0f, 0.0f);
        EXPECT_FLOAT_EQ(bounds.left, expected.left) << c.dynamic;
        EXPECT_FLOAT_EQ(bounds.top, expected.top) << c.dynamic;
        EXPECT_FLOAT_EQ(bounds.right, expected.right) << c.dynamic;
        EXPECT_FLOAT_EQ(bounds.bottom, expected.bottom) << c.dynamic;
        // Makes sure that A has a real width, or equal bounds could also mean two empty
        // rectangles.
        if (c.onlyA) {
            EXPECT_GT(bounds.right, bounds.left);
        }
    }
}

TEST_F(AnordnungTest, UndoRestoresCardListAndFillRatio)
{
    Kartenstapel* stapel = makeStapel(L"<STAPEL NAME=\"P\" MAX_ANZ_FILL_KARTEN=\"2\"><ANORDNUNG NAME=\"A\"/></STAPEL>");
    const std::vector<Karte*> k = deal(stapel, {true, true});
    Anordnung* a = stapel->getRootAnordnung();
    // The first saved step holds two cards, ratio 2 / 2 = 1; the second, after two more, holds
    // four, ratio 4 / 2 = 2.
    a->saveUndoStep();
    deal(stapel, {true, true});
    a->saveUndoStep();
    EXPECT_FLOAT_EQ(a->getFillRatio(), 2.0f);
    // One step back returns -1 and brings back the state saved first: the two cards of k and the
    // ratio that belongs to them.
    EXPECT_EQ(a->stepUndo(-1), -1);
    EXPECT_EQ(a->getKarten(), k);
    EXPECT_FLOAT_EQ(a->getFillRatio(), 1.0f);
}

TEST_F(AnordnungTest, QuickSaveWritesCardIndexesAndRefillsInThatOrder)
{
    Kartenstapel* stapel = makeStapel(L"<STAPEL NAME=\"P\"><ANORDNUNG NAME=\"A\"/></STAPEL>");
    const std::vector<Karte*> k = deal(stapel, {true, true, true});
    Anordnung* a = stapel->getRootAnordnung();
    Lanthorn::XMLNode saved(L"ANNORDNUNG");
    // Writes one property per card, in pile order from the first card up, with the card's index as
    // its value.
    a->saveState(saved);
    ASSERT_EQ(saved.getPropertyCount(), 3u);
    EXPECT_EQ(saved.getProperty(2)->getValue(), std::to_wstring(k[2]->getIndex()));

    Lanthorn::XMLNode reordered;
    // The list is replaced by what the node names, in its order: k[2], then k[0], while k[1], not
    // named, drops out. m_karten holds indexes 0 to 2, so 77 matches no card.
    ASSERT_TRUE(Lanthorn::readXML(reordered, L"<ANNORDNUNG NAME=\"A\">\"|2|\"\"|0|\"\"|77|\"</ANNORDNUNG>", 1));
    a->loadState(reordered, m_karten);
    EXPECT_EQ(a->getKarten(), (std::vector<Karte*>{k[2], k[0]})) << "an unknown index is skipped";
    EXPECT_EQ(k[2]->getStapel(), stapel);
}

TEST_F(AnordnungTest, ExtraCardWishTakesSlotZero)
{
    Anordnung* plain = makeAnordnung(L"<ANORDNUNG MAX_CARDS=\"3\"><WUENSCHE><WUNSCH POSITION=\"1\" WERT=\"ASS\"/>"
                                     L"</WUENSCHE></ANORDNUNG>");
    EXPECT_TRUE(plain->createExtraCardWish());
    // The extra card needs a slot of its own, so the limit rises from 3 to 4 and the wish for slot
    // 1 moves to 2. The new wish is added at the end of the list although it is for slot 0.
    EXPECT_EQ(plain->getMaxCards(), 4u);
    ASSERT_EQ(plain->getWishes().size(), 2u);
    EXPECT_EQ(plain->getWishes()[0].position, 2u) << "the other wishes move one slot on";
    const Wunsch& extra = plain->getWishes()[1];
    EXPECT_EQ(extra.farbe, FARBE_EXTRA);
    EXPECT_EQ(extra.wert, WERT_ALLES);
    EXPECT_EQ(extra.position, 0u);
    EXPECT_EQ(extra.visible, 1);
    plain->release();

    // A WUNSCH without POSITION is for slot 0, the place the star needs, so this wish is turned
    // into a star wish and none is added; the call then returns false. The limit stays at
    // UNLIMITED, where adding 1 would wrap to 0.
    Anordnung* taken = makeAnordnung(L"<ANORDNUNG MAX_CARDS=\"-1\"><WUENSCHE><WUNSCH WERT=\"KÖNIG\"/>"
                                     L"</WUENSCHE></ANORDNUNG>");
    EXPECT_FALSE(taken->createExtraCardWish());
    ASSERT_EQ(taken->getWishes().size(), 1u);
    EXPECT_EQ(taken->getWishes()[0].farbe, FARBE_EXTRA) << "the wish for slot 0 becomes a star wish";
    EXPECT_EQ(taken->getMaxCards(), Kartenstapel::UNLIMITED);
    taken->release();
}

} // namespace
