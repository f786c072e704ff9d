// The quick save: a game taken mid-play on the shipped Pyramid variant is written into a node
// and restored into a fresh deal of the same game, card by card; damaged nodes are refused
// without touching the table; after a restore every history holds the restored table only.
//
// [SECTION] Fixture and helpers
// [SECTION] Writing
// [SECTION] Restoring
// [SECTION] Refusing damaged nodes
// [SECTION] Undo after a restore

#include "game/table/Anordnung.h"
#include "game/table/Karte.h"
#include "game/table/Kartenmanager.h"
#include "game/table/Kartenstapel.h"

#include "engine/core/File.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "tests/engine/core/LogCapture.h"

#include "tests/game/table/TableTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace Solitaire;
using Lanthorn::XMLAttribute;
using Lanthorn::XMLNode;
using Lanthorn::XMLProperty;

namespace {

// [SECTION] Fixture and helpers

// Pile IDs of the Pyramid variant: its piles in file order.
constexpr unsigned PYRAMID = 0;
// These numbers serve in three ways: as index into getStapel(), as position among the STAPEL nodes
// of a save, and as the text of their ID attribute. Another pile order in the variant file would
// break all three.
constexpr unsigned STOCK = 1;
constexpr unsigned WASTE = 2;
constexpr unsigned DISCARD = 3;

// Every test deals under this one name. A save refers to cards by index alone, so a restore makes
// sense only on a deal that gives each index the same card again.
const wchar_t* const GAME = L"4711";

// std::to_wstring prints six decimals, so 0.5 reads "0.500000" here. This text is only compared
// with itself and is not the form a save uses, which writes the same lock as "1 0.5 0 0".
std::wstring vectorText(const D3DXVECTOR4& v)
{
    return std::to_wstring(v.x) + L" " + std::to_wstring(v.y) + L" " + std::to_wstring(v.z) + L" " +
           std::to_wstring(v.w);
}

// A fresh style manager and card manager; each test deals the shipped Pyramid variant.
class QuickSaveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        startCleanTable(L"<STYLES><STYLE NAME=\"CLASSIC\"/><GAMESTYLE NAME=\"CLASSIC\"/></STYLES>",
                        L"<KARTENSET NAME=\"TEST\" DEFAULT_SIZE=\"88 128\"/>");
    }

    // The card manager is a singleton shared by all tests, so piles, cards and histories would
    // otherwise last into the next test.
    void TearDown() override { Kartenmanager::destroyInstance(); }

    static Kartenmanager* km() { return Kartenmanager::getInstance(); }
    // at() throws for an ID without a pile, so a deal that went wrong ends the test instead of
    // handing out a bad pointer.
    static Kartenstapel* pile(unsigned id) { return km()->getStapel().at(id); }

    // Loads data/Level/Pyramid.sol on a reset table and deals game GAME at once; `morePiles`
    // ("<STAPEL .../>...") adds piles after the variant's own.
    static void dealPyramid(const std::wstring& morePiles = L"")
    {
        XMLNode root;
        const std::filesystem::path file =
            std::filesystem::path(QUINDLE_SOURCE_DIR) / "data" / "Level" / "Pyramid.sol";
        ASSERT_TRUE(Lanthorn::readXML(root, Lanthorn::fromOsPath(file.string()), 0));
        // The order matters: reset() clears the piles of an earlier deal in the same test, then
        // each load() adds its piles behind those already there. Extra piles therefore get the IDs
        // from 4 on.
        km()->reset();
        km()->load(root, L"data\\Level\\Pyramid.sol");
        XMLNode more = parseTableText(L"<MORE>" + morePiles + L"</MORE>");
        km()->load(more);
        km()->startGame(nullptr, GAME, true, {}, {}, 0.0f);
        // An ASSERT in a helper leaves only the helper. The failure is recorded, but the calling
        // test runs on with whatever table there is.
        ASSERT_EQ(km()->getStapel().size(), 4u + more.getChildCount(L"STAPEL"));
        ASSERT_EQ(km()->getKarten().size(), 52u);
    }

    // Takes the top card of `from` and puts it on `to`, turned as asked.
    static Karte* moveTop(unsigned from, unsigned to, bool faceUp)
    {
        // getKarten() lists the pile from the bottom up, so back() is the top card. The pile must
        // hold at least one card, since back() is taken without a check.
        std::vector<Karte*> karten;
        pile(from)->getKarten(karten, true, true);
        Karte* top = karten.back();
        EXPECT_TRUE(pile(from)->removeKarte(top, true));
        EXPECT_TRUE(pile(to)->addKarte(top, nullptr, true, true));
        // With both times at zero the card turns at once, so a description or save made straight
        // afterwards already holds the new face.
        top->setVisible(faceUp, 0.0f, 0.0f);
        return top;
    }

    // Plays the dealt table into a mid-game state with the pile operations: the stock is dealt,
    // recycled (one redeal used) and dealt again, two free pyramid cards go to the discard pile
    // and the cards they uncovered turn up, and two cards carry a lock and a key.
    static void playMidGame()
    {
        // The stock goes from 24 cards to 19, back to 24 and then to 21. Taking the waste from its
        // top returns the last card dealt first, so the stock has its old order again before three
        // cards are dealt for good. Other tests rely on the waste ending with exactly three cards.
        for (int i = 0; i < 5; ++i)
            moveTop(STOCK, WASTE, true);
        for (int i = 0; i < 5; ++i)
            moveTop(WASTE, STOCK, false);
        // moveTop() works on the piles directly, so the used redeal is entered by hand. The deal
        // gives the stock 2, and 1 makes the saved count differ from that of a fresh deal.
        pile(STOCK)->setRestCountHolen(1);
        for (int i = 0; i < 3; ++i)
            moveTop(STOCK, WASTE, true);

        // The free cards are asked for anew in each round, because taking a card away can free
        // others. The first one is taken whatever its rank: the aim is a table that differs from
        // the deal, not a legal Pyramid move.
        for (int i = 0; i < 2; ++i) {
            std::vector<Karte*> free;
            pile(PYRAMID)->getFreeKarten(free);
            ASSERT_FALSE(free.empty());
            Karte* karte = free.front();
            ASSERT_TRUE(pile(PYRAMID)->removeKarte(karte, true));
            ASSERT_TRUE(pile(DISCARD)->addKarte(karte, nullptr, true, true));
        }
        std::vector<Karte*> free;
        pile(PYRAMID)->getFreeKarten(free);
        for (Karte* karte : free)
            karte->setVisible(true, 0.0f, 0.0f);

        std::vector<Karte*> stock;
        pile(STOCK)->getKarten(stock, true, true);
        // front() is the bottom card of the stock, which the moves above never reach. Its lock of
        // (1, 0.5) is matched in each component by the key of (2, 1) set on the free pyramid card.
        stock.front()->setLock(D3DXVECTOR4(1.0f, 0.5f, 0.0f, 0.0f), 0.0f, 0.0f);
        // The key in play is at least the lock, so the evaluation after a restore keeps the lock.
    free.front()->setKey(D3DXVECTOR4(2.0f, 1.0f, 0.0f, 0.0f), 0.0f, 0.0f);
    }

    // The table as the quick save sees it, one line per layout and per card: which cards each
    // layout holds in which order, each pile's redeals left, and every card's pile, slot, face,
    // lock, key and the cards it lies on (by index).
    static std::vector<std::wstring> describeTable()
    {
        // The result is plain text and holds no pointers, so it stays valid after the next deal
        // replaces the cards. Piles, layouts and cards are walked in list order, which lets two
        // descriptions be compared line by line.
        std::vector<std::wstring> lines;
        for (Kartenstapel* stapel : km()->getStapel()) {
            lines.push_back(stapel->getName() + L" redeals " + std::to_wstring(stapel->getRestCountHolen()));
            for (Kartenstapel::Anordnung* anordnung : stapel->getAnordnungen()) {
                std::wstring line = stapel->getName() + L"/" + anordnung->getName() + L":";
                for (Karte* karte : anordnung->getKarten())
                    line += L" " + std::to_wstring(karte->getIndex());
                lines.push_back(line);
            }
        }
        for (Karte* karte : km()->getKarten()) {
            // A card without a pile is written with "-" in place of the pile's name, so the
            // description also works for a card that lies nowhere.
            std::wstring line = L"card " + std::to_wstring(karte->getIndex()) + L" " + karte->getName() + L" on " +
                                (karte->getStapel() ? karte->getStapel()->getName() : L"-") + L"/" +
                                karte->getStapelName() + L" slot " + std::to_wstring(karte->getSlotNumber()) +
                                (karte->isVisible() ? L" up" : L" down") + L" lock " + vectorText(karte->lock.end) +
                                L" key " + vectorText(karte->key.end) + L" below";
            for (Karte* below : karte->getKartenBelow())
                line += L" " + std::to_wstring(below->getIndex());
            lines.push_back(line);
        }
        return lines;
    }

    // The IDs a layout of the save lists.
    static std::vector<std::wstring> layoutIds(const XMLNode& save, unsigned pileId, const std::wstring& layout)
    {
        // The IDs come in the order of the save, bottom card first. The result is empty when the
        // pile or the layout is not found, so a caller should check the size before using an
        // entry.
        std::vector<std::wstring> ids;
        for (const XMLNode* child : save.children())
            if (child->getName() == L"STAPEL" && child->getAttribute(L"ID")->getValue() == std::to_wstring(pileId))
                for (const XMLNode* node : child->children())
                    if (node->getAttribute(L"NAME")->getValue() == layout)
                        for (const XMLProperty* value : node->properties())
                            ids.push_back(value->getValue());
        return ids;
    }

    // A copy of the save in which the layout of that pile lists `ids` instead.
    static XMLNode withLayout(const XMLNode& save, unsigned pileId, const std::wstring& layout,
                              const std::vector<std::wstring>& ids)
    {
        // The copy is built node by node so that only one list of IDs changes, while the order of
        // piles and layouts stays as it was. If no layout has the given name, the result simply
        // matches the save; a damage case would then fail, because the node is accepted. Only
        // attributes and children of the root and of the edited pile are carried over, not
        // properties set directly on them.
        XMLNode copy(save.getName());
        for (const XMLAttribute* attribute : save.attributes())
            copy.addAttribute(new XMLAttribute(attribute->getName(), attribute->getValue()));
        for (const XMLNode* child : save.children()) {
            if (child->getName() != L"STAPEL" || child->getAttribute(L"ID")->getValue() != std::to_wstring(pileId)) {
                copy.addChild(new XMLNode(*child));
                continue;
            }
            auto* stapel = new XMLNode(child->getName());
            for (const XMLAttribute* attribute : child->attributes())
                stapel->addAttribute(new XMLAttribute(attribute->getName(), attribute->getValue()));
            for (const XMLNode* node : child->children()) {
                if (node->getAttribute(L"NAME")->getValue() != layout) {
                    stapel->addChild(new XMLNode(*node));
                    continue;
                }
                auto* edited = new XMLNode(node->getName());
                edited->addAttribute(new XMLAttribute(L"NAME", layout));
                for (const std::wstring& id : ids)
                    edited->addProperty(new XMLProperty(id));
                stapel->addChild(edited);
            }
            copy.addChild(stapel);
        }
        return copy;
    }

    // A save of the mid-game table of GAME.
    static XMLNode saveMidGame()
    {
        // The manager still holds the mid-game table when this returns. A test that restores the
        // save must call dealPyramid() first, or it would compare the played table with itself.
        dealPyramid();
        playMidGame();
        XMLNode save(L"QUICK_SAVE");
        km()->saveQuickSave(save);
        return save;
    }
};

// [SECTION] Writing

TEST_F(QuickSaveTest, WritesCardsThenPilesThenTheGameAttributes)
{
    dealPyramid();
    std::vector<Karte*> stock;
    pile(STOCK)->getKarten(stock, true, true);
    Karte* delayedTurn = stock[0];
    Karte* delayedLock = stock[1];
    // This lock has no delay and takes effect at once. It gives the later, delayed change to (3,
    // 0) an older value to be told apart from, and the save is expected to hold the older one.
    delayedLock->setLock(D3DXVECTOR4(1.0f, 0.5f, 0.0f, 0.0f), 0.0f, 0.0f);
    delayedTurn->setVisible(true, 1.0f, 5.0f);                              // waits for its delay
    delayedLock->setLock(D3DXVECTOR4(3.0f, 0.0f, 0.0f, 0.0f), 0.0f, 5.0f); // waits as well
    XMLNode save(L"QUICK_SAVE");
    km()->saveQuickSave(save);

    // 52 cards and the four piles make 56 children, so positions 0 to 51 are cards and 52 is the
    // first pile.
    ASSERT_EQ(save.getChildCount(L""), 56u);
    EXPECT_EQ(save.getChildCount(L"KARTE"), 52u);
    EXPECT_EQ(save.getChild(L"", 51)->getName(), L"KARTE") << "cards first, in card-list order";
    EXPECT_EQ(save.getChild(L"", 52)->getName(), L"STAPEL") << "then the piles";

    const wchar_t* rootOrder[] = {L"SCORE_PLUS", L"SCORE_MINUS", L"GAMESTATUS", L"TIME", L"GAME_NAME"};
    ASSERT_EQ(save.getAttributeCount(), 5u);
    for (unsigned i = 0; i < 5; ++i)
        EXPECT_EQ(save.getAttributeAt(i)->getName(), rootOrder[i]);
    EXPECT_EQ(save.getAttribute(L"GAMESTATUS")->getValue(), L"0");
    EXPECT_EQ(save.getAttribute(L"GAME_NAME")->getValue(), GAME);

    // Cards are written in card-list order, so a card's index is also its position among the KARTE
    // nodes. The check of the ID below confirms it.
    const XMLNode* turned = save.getChild(L"KARTE", int(delayedTurn->getIndex()));
    const wchar_t* cardOrder[] = {L"ID", L"VISIBLE", L"LOCK", L"KEY"};
    ASSERT_EQ(turned->getAttributeCount(), 4u);
    for (unsigned i = 0; i < 4; ++i)
        EXPECT_EQ(turned->getAttributeAt(i)->getName(), cardOrder[i]);
    EXPECT_EQ(turned->getAttribute(L"ID")->getValue(), std::to_wstring(delayedTurn->getIndex()));
    EXPECT_EQ(turned->getAttribute(L"VISIBLE")->getValue(), L"1") << "a turn waiting for its delay is written";
    EXPECT_EQ(turned->getAttribute(L"KEY")->getValue(), L"0 0 0 0");
    const XMLNode* locked = save.getChild(L"KARTE", int(delayedLock->getIndex()));
    EXPECT_EQ(locked->getAttribute(L"LOCK")->getValue(), L"1 0.5 0 0")
        << "a lock change waiting for its delay is not written";

    const XMLNode* stockNode = save.getChild(L"STAPEL", int(STOCK));
    ASSERT_EQ(stockNode->getAttributeCount(), 2u);
    EXPECT_EQ(stockNode->getAttributeAt(0)->getName(), L"ID");
    EXPECT_EQ(stockNode->getAttributeAt(0)->getValue(), L"1");
    EXPECT_EQ(stockNode->getAttributeAt(1)->getName(), L"REST_COUNT_HOLEN");
    EXPECT_EQ(stockNode->getAttributeAt(1)->getValue(), L"2");
    ASSERT_EQ(stockNode->getChildCount(L"ANNORDNUNG"), 1u);
    const XMLNode* haufen = stockNode->getChild(L"ANNORDNUNG");
    EXPECT_EQ(haufen->getAttribute(L"NAME")->getValue(), L"HAUFEN");
    // The pyramid takes 28 of the 52 cards, which leaves 24 for the stock.
    ASSERT_EQ(haufen->getPropertyCount(), 24u);
    EXPECT_EQ(haufen->getProperty(0)->getValue(), std::to_wstring(stock[0]->getIndex())) << "bottom card first";
    EXPECT_EQ(save.getChild(L"STAPEL", int(PYRAMID))->getChildCount(L"ANNORDNUNG"), 28u)
        << "every layout of the pile";
}

TEST_F(QuickSaveTest, DecidedGameWritesNothing)
{
    dealPyramid();
    // A bare node with only a status is enough to decide the game: status 1 loads as
    // GAMESTATUS_WON, so no winning moves have to be played.
    XMLNode status = parseTableText(L"<QUICK_SAVE GAMESTATUS=\"1\"/>");
    ASSERT_TRUE(km()->loadQuickSave(status));
    ASSERT_EQ(km()->getGameStatus(), GAMESTATUS_WON);
    XMLNode won(L"QUICK_SAVE");
    km()->saveQuickSave(won);
    EXPECT_TRUE(won.isEmpty());
}

// [SECTION] Restoring

TEST_F(QuickSaveTest, MidGameRestoresIntoAFreshDealCardByCard)
{
    XMLNode save = saveMidGame();
    // The played table must be described before the next deal, which replaces it in the one shared
    // manager.
    const std::vector<std::wstring> played = describeTable();

    dealPyramid();
    ASSERT_NE(describeTable(), played) << "the fresh deal differs from the game played";
    ASSERT_TRUE(km()->loadQuickSave(save));
    const std::vector<std::wstring> restored = describeTable();
    ASSERT_EQ(restored.size(), played.size());
    for (size_t i = 0; i < played.size(); ++i)
        EXPECT_EQ(restored[i], played[i]);
    EXPECT_EQ(km()->getGameName(), GAME);
}

// One row of the score test: the attributes are pasted into a QUICK_SAVE tag as they stand, and
// the three numbers are what the manager must report after the restore.
struct ScoreCase {
    std::wstring attributes;
    float scorePlus;
    float scoreMinus;
    float time;
    const char* why;
};

TEST_F(QuickSaveTest, RestoresScoreAndTime)
{
    const ScoreCase cases[] = {
        {L"SCORE_PLUS=\"250.5\" SCORE_MINUS=\"-100\" TIME=\"1234.5678\"", 250.5f, -100.0f, 1234.5678f,
         "the values as written"},
        {L"SCORE=\"500\"", 500.0f, 0.0f, 0.0f, "an older save's SCORE: all of it plus, nothing minus"},
        {L"SCORE=\"500\" SCORE_MINUS=\"-20\"", 500.0f, -20.0f, 0.0f, "SCORE_MINUS is read after SCORE"},
    };
    // Each row gets its own deal, so a value that the node leaves out shows the dealt one and not
    // a leftover of the row before.
    for (const ScoreCase& c : cases) {
        dealPyramid();
        XMLNode save = parseTableText(L"<QUICK_SAVE " + c.attributes + L"/>");
        ASSERT_TRUE(km()->loadQuickSave(save)) << c.why;
        EXPECT_FLOAT_EQ(km()->getScorePlus(), c.scorePlus) << c.why;
        EXPECT_FLOAT_EQ(km()->getScoreMinus(), c.scoreMinus) << c.why;
        EXPECT_FLOAT_EQ(km()->getTime(), c.time) << c.why;
    }

    // Values that are no finite number leave the dealt values in place.
    dealPyramid();
    const float dealtScore = km()->getScorePlus();
    XMLNode broken = parseTableText(L"<QUICK_SAVE SCORE_PLUS=\"nan\" SCORE_MINUS=\"-inf\" TIME=\"inf\"/>");
    // Unlike a bad card or pile ID, a bad number here does not refuse the node: the load succeeds
    // and only that value is passed over.
    ASSERT_TRUE(km()->loadQuickSave(broken));
    EXPECT_FLOAT_EQ(km()->getScorePlus(), dealtScore);
    EXPECT_FLOAT_EQ(km()->getScoreMinus(), 0.0f);
    EXPECT_FLOAT_EQ(km()->getTime(), 0.0f);
}

// TIME keeps six significant digits from one save to the next restore.
TEST_F(QuickSaveTest, TimeSurvivesASaveWithSixDigits)
{
    dealPyramid();
    XMLNode first = parseTableText(L"<QUICK_SAVE TIME=\"1234.5678\" SCORE_PLUS=\"98.76543\"/>");
    ASSERT_TRUE(km()->loadQuickSave(first));
    XMLNode second(L"QUICK_SAVE");
    km()->saveQuickSave(second);
    // Six significant digits count from the first digit, not from the decimal point: 1234.5678
    // keeps two decimals and 98.76543 keeps four. The second restore is therefore checked against
    // the rounded values.
    EXPECT_EQ(second.getAttribute(L"TIME")->getValue(), L"1234.57");
    EXPECT_EQ(second.getAttribute(L"SCORE_PLUS")->getValue(), L"98.7654");

    dealPyramid();
    ASSERT_TRUE(km()->loadQuickSave(second));
    EXPECT_FLOAT_EQ(km()->getTime(), 1234.57f);
    EXPECT_FLOAT_EQ(km()->getScorePlus(), 98.7654f);
}

// A node that names no layout leaves every card where it lies; a pile entry without its
// redeal count (an older save) keeps the pile's count, one with it takes it.
TEST_F(QuickSaveTest, NodeWithoutLayoutsKeepsTheDealAndOlderPilesKeepTheirRedeals)
{
    dealPyramid();
    const std::vector<std::wstring> dealt = describeTable();
    XMLNode older = parseTableText(L"<QUICK_SAVE><STAPEL ID=\"1\"/></QUICK_SAVE>");
    ASSERT_TRUE(km()->loadQuickSave(older));
    EXPECT_EQ(describeTable(), dealt);
    EXPECT_EQ(pile(STOCK)->getRestCountHolen(), 2u);

    // Zero is a count like any other and must not be taken for a missing attribute. It also
    // differs from the dealt 2, so the check shows that the value was really read.
    XMLNode newer = parseTableText(L"<QUICK_SAVE><STAPEL ID=\"1\" REST_COUNT_HOLEN=\"0\"/></QUICK_SAVE>");
    ASSERT_TRUE(km()->loadQuickSave(newer));
    EXPECT_EQ(pile(STOCK)->getRestCountHolen(), 0u);
}

// A joker bought during the game is a card that the next start does not deal when the player
// no longer owns it (it was played): the save restores all the same, without that card.
TEST_F(QuickSaveTest, SaveWithAJokerBoughtDuringTheGameRestoresWithoutIt)
{
    const std::wstring jokerPile =
        L"<STAPEL NAME=\"JOKER\" STAPELTYP=\"JOKER\"><ANORDNUNG NAME=\"HAUFEN\" MAX_CARDS=\"-1\"/></STAPEL>";
    // The extra pile is loaded after the variant's piles 0 to 3, so it becomes number 4.
    const unsigned jokerStapel = 4;
    dealPyramid(jokerPile);
    playMidGame();
    Karte* joker = km()->addJoker(FARBE_HERZ, 12);
    ASSERT_NE(joker, nullptr);
    ASSERT_EQ(joker->getIndex(), 52u);
    // On the waste the joker is the top card, so its index ends that layout's line and no other
    // card lies on it. The editing of the expected lines below depends on this.
    moveTop(jokerStapel, WASTE, true);
    XMLNode save(L"QUICK_SAVE");
    km()->saveQuickSave(save);
    ASSERT_EQ(layoutIds(save, WASTE, L"HAUFEN").back(), L"52");

    // What the restore must give: the played table without card 52.
    std::vector<std::wstring> expected;
    // The joker's own card line is dropped, and the " 52" at the end of the waste's line is cut
    // off. The loop takes each line by value because it edits it.
    for (std::wstring line : describeTable()) {
        if (line.rfind(L"card 52 ", 0) == 0)
            continue;
        if (line.size() >= 3 && line.compare(line.size() - 3, 3, L" 52") == 0)
            line.erase(line.size() - 3);
        expected.push_back(line);
    }

    dealPyramid(jokerPile);
    LogCapture log;
    ASSERT_TRUE(km()->loadQuickSave(save)) << log.text;
    const std::vector<std::wstring> restored = describeTable();
    ASSERT_EQ(restored.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(restored[i], expected[i]);
    EXPECT_NE(log.text.find("no card 52"), std::string::npos) << log.text;
}

// [SECTION] Refusing damaged nodes

struct DamageCase {
    const char* why;
    const char* logged; // a word of the logged reason
    // Gets the intact save and returns a damaged copy. The save itself must stay whole, since all
    // cases share it and it is restored at the end.
    std::function<XMLNode(const XMLNode&)> damage;
};

TEST_F(QuickSaveTest, DamagedNodesAreRefusedAndTheDealStays)
{
    const XMLNode save = saveMidGame();
    const std::vector<std::wstring> waste = layoutIds(save, WASTE, L"HAUFEN");
    const std::vector<std::wstring> discard = layoutIds(save, DISCARD, L"HAUFEN");
    const std::vector<std::wstring> top = layoutIds(save, PYRAMID, L"Z1_0");
    ASSERT_EQ(waste.size(), 3u);
    ASSERT_EQ(top.size(), 1u);

    auto changed = [](std::vector<std::wstring> ids, size_t at, const std::wstring& to) {
        ids[at] = to;
        return ids;
    };
    auto plus = [](std::vector<std::wstring> ids, const std::wstring& extra) {
        ids.push_back(extra);
        return ids;
    };
    // Changing an ID in the copy must not reach the original node, or one case's damage would show
    // up in the next.
    auto withKarteId = [](const XMLNode& node, const std::wstring& id) {
        XMLNode copy(node);
        copy.getChild(L"KARTE", 0)->getAttribute(L"ID")->setValue(id);
        return copy;
    };
    auto withStapelId = [](const XMLNode& node, const std::wstring& id) {
        XMLNode copy(node);
        copy.getChild(L"STAPEL", int(DISCARD))->getAttribute(L"ID")->setValue(id);
        return copy;
    };
    const std::vector<std::wstring> wasteShort(waste.begin(), waste.end() - 1);

    // Index 52 is the first one past the card list. On its own such an entry is just skipped, as
    // the joker test shows. Replacing a waste card with 52 is refused only because the real card
    // is then in no layout, and the other cases with 52 are refused for naming it twice.
    const DamageCase cases[] = {
        {"a card listed twice in one layout", "twice",
         [&](const XMLNode& n) { return withLayout(n, WASTE, L"HAUFEN", plus(waste, waste[0])); }},
        {"a card in two layouts", "two layouts",
         [&](const XMLNode& n) { return withLayout(n, DISCARD, L"HAUFEN", plus(discard, waste[0])); }},
        {"a card missing from every layout", "no layout",
         [&](const XMLNode& n) { return withLayout(n, WASTE, L"HAUFEN", wasteShort); }},
        {"a layout entry that is no number", "not a card ID",
         [&](const XMLNode& n) { return withLayout(n, WASTE, L"HAUFEN", changed(waste, 0, L"7a")); }},
        {"a card replaced by one beyond the card list", "no layout",
         [&](const XMLNode& n) { return withLayout(n, WASTE, L"HAUFEN", changed(waste, 0, L"52")); }},
        {"a card beyond the card list listed twice", "listed twice",
         [&](const XMLNode& n) {
             XMLNode moved = withLayout(n, WASTE, L"HAUFEN", plus(waste, L"52"));
             return withLayout(moved, DISCARD, L"HAUFEN", plus(discard, L"52"));
         }},
        {"a card ID that is no number", "not a number", [&](const XMLNode& n) { return withKarteId(n, L"x"); }},
        {"a card ID beyond the card list, twice", "two KARTE",
         [&](const XMLNode& n) {
             XMLNode copy = withKarteId(n, L"52");
             copy.getChild(L"KARTE", 1)->getAttribute(L"ID")->setValue(L"52");
             return copy;
         }},
        {"a negative pile ID", "not a number", [&](const XMLNode& n) { return withStapelId(n, L"-1"); }},
        {"a pile ID beyond the pile list", "no pile", [&](const XMLNode& n) { return withStapelId(n, L"4"); }},
        {"two cards in a layout that holds one", "more than",
         [&](const XMLNode& n) {
             // The card leaves the waste first, so it is still listed exactly once. The only thing
             // wrong is then the second card in a layout that holds one.
             XMLNode moved = withLayout(n, WASTE, L"HAUFEN", wasteShort);
             return withLayout(moved, PYRAMID, L"Z1_0", plus(top, waste.back()));
         }},
        {"a card with two KARTE entries", "two KARTE",
         [&](const XMLNode& n) {
             XMLNode copy(n);
             copy.addChild(new XMLNode(*n.getChild(L"KARTE", 3)));
             return copy;
         }},
    };

    // All cases run against this single deal, so a refused node that changed anything would also
    // show in the cases after it.
    dealPyramid();
    const std::vector<std::wstring> dealt = describeTable();
    const int steps = km()->getUndoStepCount();
    for (const DamageCase& c : cases) {
        XMLNode damaged = c.damage(save);
        LogCapture log;
        EXPECT_FALSE(km()->loadQuickSave(damaged)) << c.why;
        EXPECT_EQ(describeTable(), dealt) << c.why;
        EXPECT_EQ(km()->getUndoStepCount(), steps) << c.why << ": the history is untouched";
        EXPECT_NE(log.text.find("refused"), std::string::npos) << c.why << "\n" << log.text;
        EXPECT_NE(log.text.find(c.logged), std::string::npos) << c.why << "\n" << log.text;
    }
    // Restoring the same save at the end proves that the refusals came from the damage and not
    // from something else in the node.
    XMLNode intact(save);
    EXPECT_TRUE(km()->loadQuickSave(intact)) << "the undamaged node itself restores";
}

// [SECTION] Undo after a restore

TEST_F(QuickSaveTest, UndoRightAfterARestoreChangesNothing)
{
    XMLNode save = saveMidGame();

    dealPyramid();
    // Three saved steps give the histories something to lose. Without them, a restore that forgot
    // to clear the histories could pass unnoticed.
    for (int i = 0; i < 3; ++i) {
        moveTop(STOCK, WASTE, true);
        km()->saveUndoStep();
    }
    ASSERT_GT(km()->getUndoStepCount(), 1);
    ASSERT_TRUE(km()->loadQuickSave(save));
    const std::vector<std::wstring> restored = describeTable();

    EXPECT_EQ(km()->getUndoStepCount(), 1) << "the manager's own history holds the restored table only";
    EXPECT_EQ(km()->getUndoPosition(), 0);
    for (Kartenstapel* stapel : km()->getStapel()) {
        EXPECT_EQ(stapel->getUndoStepCount(), 1) << stapel->getName();
        for (Kartenstapel::Anordnung* anordnung : stapel->getAnordnungen())
            EXPECT_EQ(anordnung->getUndoStepCount(), 1) << stapel->getName() << "/" << anordnung->getName();
    }
    for (Karte* karte : km()->getKarten()) {
        EXPECT_EQ(karte->getUndoStepCount(), 1) << karte->getIndex();
        EXPECT_EQ(karte->getUndoPosition(), 0) << karte->getIndex();
    }

    // The list is copied before the undo, so comparing it afterwards shows that the same card
    // objects stand in the same order. An undo result of 0 means that no step was taken.
    const std::vector<Karte*> karten = km()->getKarten();
    EXPECT_EQ(km()->undo(-1, true, false), 0);
    EXPECT_EQ(describeTable(), restored);
    EXPECT_EQ(km()->getKarten(), karten);
}

} // namespace
