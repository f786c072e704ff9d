// Piles: every key of the pile node reaches its setting; templates copy settings and layouts,
// name lists add up, a layout of the same name replaces the template's and the links between
// layouts are made once all are read; "POSITION" and "POSITION_REL" follow the card size, also
// when no card set was there while the node was read; the star-card wish adds a face-down card;
// the room of a layout graph counts each node once; the pile follows style and card-set changes
// and undo; broken values are logged with the file and leave the setting as it was.

#include "game/table/Anordnung.h"
#include "game/table/Karte.h"
#include "game/table/Kartenmanager.h"
#include "game/table/Kartenset.h"
#include "game/table/Kartenstapel.h"
#include "game/table/Style.h"
#include "game/table/StyleManager.h"

#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "tests/engine/core/LogCapture.h"
#include "tests/game/table/TableTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Solitaire;

namespace {

// [SECTION] Fixture

// A fresh style manager with one style and, unless a test asks for none, a card set of size
// (2, 1.5); a fresh card manager for templates. Piles made by a test are released at its end.
class KartenstapelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Kartenmanager::destroyInstance();
        StyleManager::destroyInstance();
        // The style text names no card set, so a test that needs a card size must call
        // selectKartenset() itself. APositionReadWithoutCardSizeWaitsForTheCardSet depends on none
        // being there at the start.
        Lanthorn::XMLNode styles = parse(L"<STYLES><STYLE NAME=\"S\"/></STYLES>");
        manager()->load(styles);
        // A fatal failure here ends SetUp() before the pointer is dereferenced, and gtest then
        // skips the test body.
        ASSERT_NE(manager()->getStyle(), nullptr);
        manager()->getStyle()->anordnenSpeed = 0.0f;
    }

    // Gives back the references that stapel() and karte() took with new, while the managers still
    // exist. Piles made by loadVariant() are not in m_stapel, so they are left to the card
    // manager.
    void TearDown() override
    {
        for (Kartenstapel* stapel : m_stapel)
            stapel->release();
        for (Karte* karte : m_karten)
            karte->release();
        Kartenmanager::destroyInstance();
        StyleManager::destroyInstance();
    }

    static StyleManager* manager() { return StyleManager::getInstance(); }
    static Kartenmanager* km() { return Kartenmanager::getInstance(); }

    // The text must hold one complete root node. The check is an EXPECT because an ASSERT cannot
    // be used in a function that returns a value; after bad text the test therefore runs on with
    // whatever the root holds.
    static Lanthorn::XMLNode parse(const std::wstring& text)
    {
        Lanthorn::XMLNode root;
        EXPECT_TRUE(Lanthorn::readXML(root, text, 1)) << "fixture text does not parse";
        return root;
    }

    // A card set of that size made current (and kept by the style manager).
    static Kartenset* selectKartenset(const std::wstring& name, const std::wstring& size,
                                      const std::wstring& more = L"")
    {
        // The arguments are spliced in unescaped, so a quote or an ampersand in them would break
        // the XML. `more` takes whole attributes, such as VERSCHIEBUNG_MULT="2 4".
        Lanthorn::XMLNode root =
            parse(L"<KARTENSET NAME=\"" + name + L"\" DEFAULT_SIZE=\"" + size + L"\" " + more + L"/>");
        auto* kartenset = new Kartenset(root);
        manager()->addKartenset(kartenset);
        manager()->selectKartenset(kartenset);
        // The reference from new is given up only after the manager has been handed the set. The
        // pointer returned is borrowed: use it within the test and do not release it.
        kartenset->release();
        return kartenset;
    }

    // A pile read from a "STAPEL" node text, named in log lines as coming from "piles.sol".
    Kartenstapel* stapel(const std::wstring& text)
    {
        // The number passed is the count of piles made so far, so the first pile of a test gets 0
        // and the next one 1.
        auto* stapel = new Kartenstapel(unsigned(m_stapel.size()));
        // Entered in the list before anything is parsed, so that TearDown() releases the pile
        // whatever becomes of its text.
        m_stapel.push_back(stapel);
        Lanthorn::XMLNode node = parse(text);
        // Has to come before load(), because the messages about broken values are written while
        // the node is read and are expected to name this file.
        stapel->setSourceFile(L"piles.sol");
        stapel->load(node);
        return stapel;
    }

    // Loads templates and piles as the content of a variant file.
    static void loadVariant(const std::wstring& content)
    {
        // Templates and piles become children of one root, so a pile can refer to a template by
        // name. Tests then fetch the results with findStapel() and findStapelVorlage().
        Lanthorn::XMLNode root = parse(L"<SOLITAIRE>" + content + L"</SOLITAIRE>");
        km()->load(root, L"variant.sol");
    }

    // Makes a face-up heart owned by the fixture. Cards of equal value differ in their last
    // constructor argument, which is the position in m_karten, so tests can also find a card there
    // by order of creation.
    Karte* karte(Wert wert = 0)
    {
        auto* karte = new Karte(wert, FARBE_HERZ, 0, unsigned(m_karten.size()));
        karte->setVisible(true, 0.0f, 0.0f);
        m_karten.push_back(karte);
        return karte;
    }

    std::vector<Karte*> m_karten;
    std::vector<Kartenstapel*> m_stapel;
};

// Keeps the order in which the pile holds its layouts. The template tests compare that order,
// since the first layout is the root when none is named.
std::vector<std::wstring> layoutNames(const Kartenstapel* stapel)
{
    std::vector<std::wstring> names;
    for (const Kartenstapel::Anordnung* anordnung : stapel->getAnordnungen())
        names.push_back(anordnung->getName());
    return names;
}

// [SECTION] Keys of the pile node

TEST_F(KartenstapelTest, NodeKeysReachTheirSettings)
{
    struct Case {
        std::wstring attributes; // of a "STAPEL" node
        // The rows pass generic lambdas; called through this type, `s` is a const pile, so a row
        // can use const getters only.
        std::function<bool(const Kartenstapel&)> holds;
        const char* why;
        // Has a default so that rows without child nodes can leave it out. It must stay the last
        // member, because the rows are filled in by position.
        std::wstring children = L"";
    };
    // Each row is loaded into a new pile, so a setting from one row cannot make another one pass.
    // In the row with -1 the text wraps to the largest 32-bit value, 4294967295, which stands for
    // no limit, while MOVE_STAPEL keeps its sign and stays -2.
    const std::vector<Case> cases = {
        {L"STAPELTYP=\"ZELLE\"", [](auto& s) { return s.getStapelTyp() == STAPELTYP_ZELLE; }, "kind word"},
        {L"MOVE_STAPEL_MAX_SIZE=\"-1\" ACCEPT_STAPEL_SIZE=\"3\"",
         [](auto& s) { return s.getMoveStapelMaxSize() == 4294967295u && s.getAcceptStapelSize() == 3u; },
         "unsigned values: -1 is no limit"},
        {L"MOVE_STAPEL=\"-2\"", [](auto& s) { return s.getMoveStapel() == -2; }, "signed 16-bit move mode"},
        {L"CAN_MOVE_STAPEL=\"0\" PAIRS=\"2\" DRAW_STAPEL=\"0\"",
         [](auto& s) { return !s.getCanMoveStapel() && s.isPairs() && !s.getDrawStapel(); },
         "booleans are integers: 2 is set"},
        {L"WRAP_AROUND=\"1\" WRAP_MODE=\"2 DAME\"",
         [](auto& s) {
             // Values count from 0 here: the word "2" is expected as 1, one less than the number
             // written, and DAME as its own constant.
             const WrapRange& r = s.getWrapRange();
             return r.wrap && r.low == 1 && r.high == WERT_DAME;
         },
         "value range"},
        {L"INIT_KARTEN_FARBE=\"HERZ\" INIT_KARTEN_WERT=\"gDAME\" INIT_KARTEN_SICHTBAR=\"2\"",
         [](auto& s) {
             // A leading g shifts the value by WERT_G_FIRST, so gDAME is that offset plus
             // WERT_DAME and not a constant of its own.
             return s.getInitKartenFarbe() == FARBE_HERZ && s.getInitKartenWert() == WERT_G_FIRST + WERT_DAME &&
                    s.getInitKartenSichtbar() == 2u;
         },
         "deal rules"},
        {L"ACCEPT_KARTEN_FARBE=\"ALLE_WECHSEL\" ACCEPT_KARTEN_WERT=\"VORHERIGE_MINUS\" "
         L"ACCEPT_KARTEN_FARBE_LEER=\"PIK\" ACCEPT_KARTEN_WERT_LEER=\"KÖNIG\" MOVE_STAPEL_FARBE=\"ROT\" "
         L"MOVE_STAPEL_WERT=\"PLUS_MINUS\"",
         [](auto& s) {
             // The king is spelt with the umlaut in the node. The spelling KOENIG is an unknown
             // word, which BrokenValuesAreLoggedAndLeaveTheSetting uses as its bad value.
             return s.getAcceptKartenFarbe() == FARBE_ALLE_WECHSEL && s.getAcceptKartenWert() == WERT_VORHERIGE_MINUS &&
                    s.getAcceptKartenFarbeLeer() == FARBE_PIK && s.getAcceptKartenWertLeer() == WERT_KOENIG &&
                    s.getMoveStapelFarbe() == FARBE_ROT && s.getMoveStapelWert() == WERT_PLUS_MINUS;
         },
         "the six rule codes"},
        {L"CLICK_ON_LEER=\"HOLEN_VERKN_VERDECKT STAPEL_MISCHEN\" CLICK_ON_VERDECKT=\"MOVE_VERKN_STAPEL xMULT\"",
         [](auto& s) {
             // The words of a list are combined as bits, so the comparison with == also shows that
             // no further bit was set.
             return s.getClickOnLeer() == (CLICK_LEER_HOLEN_VERKN_VERDECKT | CLICK_LEER_STAPEL_MISCHEN) &&
                    s.getClickOnVerdeckt() == (CLICK_VERDECKT_MOVE_VERKN_STAPEL | CLICK_VERDECKT_XMULT);
         },
         "click word lists"},
        {L"AUTO_FILL=\"1\"",
         [](auto& s) {
             // The pile has no goal-pile list in its node, so the empty getZielStapel() shows that
             // names from one list do not spill into another.
             return s.getAutoFill() && s.getAutoFillStapel() == std::vector<std::wstring>{L"A", L"B"} &&
                    s.getVerknuepft() == std::vector<std::wstring>{L"C"} &&
                    s.getPairGoal() == std::vector<std::wstring>{L"G"} && s.getZielStapel().empty();
         },
         "AUTO_FILL is both an attribute and a name list; VERKNÜPFT is spelt with the umlaut",
         names(L"AUTO_FILL", {L"A", L"B"}) + names(L"VERKNÜPFT", {L"C"}) + names(L"PAIR_GOAL", {L"G"})},
        {L"POST_INIT_KARTEN_AUFDECKEN=\"0 2 5\" POST_INIT_KARTEN_VERDECKEN=\"1\"",
         [](auto& s) {
             return s.getPostInitKartenAufdecken() == std::vector<int>{0, 2, 5} &&
                    s.getPostInitKartenVerdecken() == std::vector<int>{1};
         },
         "depth lists"},
        {L"IS_ZIELSTAPEL=\"1\"", [](auto& s) { return s.getIsZielStapel() == 1u && s.getMischenMode() == 0; },
         "a goal pile is never shuffled"},
        {L"IS_ZIELSTAPEL=\"1\" MISCHEN_MODE=\"SICHTBAR\"",
         [](auto& s) { return s.getMischenMode() == MISCHEN_SICHTBAR; }, "MISCHEN_MODE comes later and wins"},
        {L"IS_ZIELSTAPEL=\"2\"", [](auto& s) { return s.getMischenMode() == MISCHEN_VERDECKT; },
         "only goal kind 1 clears the shuffle selection"},
        {L"USERNAME=\"tutorial\" SCALE=\"0.5\" RENDER_INDEX=\"2\" ABSCHATTUNG=\"1\" WIN_ON_CARD_COUNT=\"0\"",
         [](auto& s) {
             // Exact comparison of floats is fine here, as 0.5 and 2 have exact binary forms.
             return s.getUserName() == L"tutorial" && s.getScale() == 0.5f && s.getRenderIndex() == 2.0f &&
                    s.getAbschattung() == 1 && s.getWinOnCardCount() == 0;
         },
         "user name and drawing settings"},
    };
    for (const Case& c : cases) {
        Kartenstapel* s = stapel(L"<STAPEL NAME=\"P\" " + c.attributes + L">" + c.children + L"</STAPEL>");
        EXPECT_TRUE(c.holds(*s)) << c.why;
    }
}

// One node carries all the bad values at once, so it also shows that reading goes on after each of
// them: a late key is still handled when earlier ones were refused.
TEST_F(KartenstapelTest, BrokenValuesAreLoggedAndLeaveTheSetting)
{
    // Must exist before the pile is loaded, since the messages appear during load().
    LogCapture log;
    Kartenstapel* s = stapel(L"<STAPEL NAME=\"P\" SCALE=\"big\" POSITION=\"inf\" MAX_ANZ_FILL_KARTEN=\"many\" "
                             L"ACCEPT_KARTEN_WERT=\"KOENIG\" VORLAGE=\"NOPE\" ROOT_ANORDNUNG=\"GONE\" "
                             L"POST_INIT_KARTEN_AUFDECKEN=\"1 x 3\" DRAW_STAPEL=\"false\">"
                             L"<ANORDNUNG NAME=\"A\"/><ANORDNUNG NAME=\"B\"/></STAPEL>");
    EXPECT_EQ(s->getScale(), 1.0f);
    EXPECT_TRUE(s->getDrawStapel()) << "a flag that is no number keeps its default";
    // The text "inf" can be read as a float, but an infinite position is refused like a word, and
    // the pile stays at the origin.
    EXPECT_EQ(s->getStapelPosition(), D3DXVECTOR2(0.0f, 0.0f));
    EXPECT_EQ(s->getMaxAnzFillKarten(), Kartenstapel::UNLIMITED);
    EXPECT_EQ(s->getAcceptKartenWert(), WERT_NICHTS) << "an unknown word takes the vocabulary's fallback";
    // Just the bad entry is dropped; the 1 before it and the 3 after it are both kept.
    EXPECT_EQ(s->getPostInitKartenAufdecken(), (std::vector<int>{1, 3}));
    ASSERT_NE(s->getRootAnordnung(), nullptr);
    EXPECT_EQ(s->getRootAnordnung()->getName(), L"A") << "an unknown root name falls back to the first layout";

    // KOENIG and x are searched together with their quotes. A bare x could be found inside some
    // other word and the check would pass without the message.
    for (const char* expected : {"SCALE", "DRAW_STAPEL", "POSITION", "MAX_ANZ_FILL_KARTEN", "\"KOENIG\"", "NOPE", "GONE", "\"x\""})
        EXPECT_NE(log.text.find(expected), std::string::npos) << expected << " not logged in:\n" << log.text;
    EXPECT_NE(log.text.find("piles.sol"), std::string::npos) << "log lines name the file";
}

TEST_F(KartenstapelTest, APileWithoutLayoutsHoldsNothing)
{
    Kartenstapel* s = stapel(L"<STAPEL NAME=\"EMPTY\"/>");
    EXPECT_EQ(s->getRootAnordnung(), nullptr);
    EXPECT_FALSE(s->hasRoomFor(1));
    EXPECT_FALSE(s->addKarte(karte(), nullptr, true, false));
    // The list starts with a card that is not in the pile. Starting with an empty list, the check
    // below would pass even if getKarten() cleared nothing.
    std::vector<Karte*> karten{karte()};
    s->getKarten(karten, true, true);
    EXPECT_TRUE(karten.empty()) << "the list is emptied first";
}

// [SECTION] Templates

TEST_F(KartenstapelTest, TemplateNameListsComeFirstThenThePilesOwn)
{
    loadVariant(L"<STAPEL_VORLAGE NAME=\"V\" ACCEPT_KARTEN_WERT=\"VORHERIGE_MINUS\" SCALE=\"0.5\" "
                L"USERNAME=\"tv\">" +
                names(L"QUELLSTAPEL", {L"A"}) + L"<ANORDNUNG NAME=\"L\"/></STAPEL_VORLAGE>" +
                L"<STAPEL NAME=\"P\" VORLAGE=\"V\" SCALE=\"0.75\">" + names(L"QUELLSTAPEL", {L"B"}) +
                L"</STAPEL>");
    Kartenstapel* p = km()->findStapel(L"P");
    ASSERT_NE(p, nullptr);
    // The order matters here: A comes from the template and B from the pile, so the pile's own
    // names are appended and do not replace the inherited ones.
    EXPECT_EQ(p->getQuellStapel(), (std::vector<std::wstring>{L"A", L"B"}));
    EXPECT_EQ(p->getAcceptKartenWert(), WERT_VORHERIGE_MINUS) << "copied from the template";
    EXPECT_EQ(p->getScale(), 0.75f) << "the pile's own key wins";
    EXPECT_EQ(p->getName(), L"P");
    EXPECT_EQ(p->getUserName(), L"") << "the user name is not copied";
    ASSERT_EQ(layoutNames(p), std::vector<std::wstring>{L"L"});
    EXPECT_NE(p->getRootAnordnung(), km()->findStapelVorlage(L"V")->getRootAnordnung()) << "a copy of its own";
    // A copied layout has to belong to the new pile; with the template as its owner it would refer
    // to the wrong pile.
    EXPECT_EQ(p->getRootAnordnung()->getOwner(), p);
}

TEST_F(KartenstapelTest, ALayoutOfTheSameNameReplacesTheTemplates)
{
    // The template's L goes, the new L is appended, and without ROOT_ANORDNUNG the root is the
    // first remaining layout. The template's M names L as its next: it is linked to the new L.
    loadVariant(L"<STAPEL_VORLAGE NAME=\"V\">"
                L"<ANORDNUNG NAME=\"L\" MAX_CARDS=\"7\"/>"
                L"<ANORDNUNG NAME=\"M\" MAX_CARDS=\"1\"><NEXT> \"|L|\" </NEXT></ANORDNUNG></STAPEL_VORLAGE>"
                L"<STAPEL NAME=\"P\" VORLAGE=\"V\"><ANORDNUNG NAME=\"L\" MAX_CARDS=\"2\"/></STAPEL>"
                L"<STAPEL NAME=\"Q\" VORLAGE=\"V\" ROOT_ANORDNUNG=\"L\"/>");
    Kartenstapel* p = km()->findStapel(L"P");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(layoutNames(p), (std::vector<std::wstring>{L"M", L"L"}));
    ASSERT_NE(p->getRootAnordnung(), nullptr);
    EXPECT_EQ(p->getRootAnordnung()->getName(), L"M");
    Kartenstapel::Anordnung* newL = p->findAnordnung(L"L");
    EXPECT_EQ(newL->getMaxCards(), 2u);
    // Links are made from the names after the replacement. A link carried over from the template
    // as a pointer would lead to the L that was dropped, not to newL.
    EXPECT_EQ(p->getRootAnordnung()->getNext(), std::vector<Kartenstapel::Anordnung*>{newL});
    // M holds 1 card and the new L holds 2, which makes 3. With the template's L, which holds 7,
    // the sum would be 8.
    EXPECT_EQ(p->getRootAnordnung()->getCapacity(false), 3u) << "M then the new L";

    Kartenstapel* q = km()->findStapel(L"Q");
    ASSERT_NE(q, nullptr);
    // Q uses the same template after P has replaced a layout, and still gets L and M in their
    // first order: the replacement touched P's copy and not the template.
    EXPECT_EQ(layoutNames(q), (std::vector<std::wstring>{L"L", L"M"}));
    EXPECT_EQ(q->getRootAnordnung(), q->findAnordnung(L"L"));
    EXPECT_EQ(q->findAnordnung(L"M")->getNext().size(), 1u) << "linked once, not once per copy";
}

TEST_F(KartenstapelTest, TheTemplatesRootIsCopiedAsRoot)
{
    // The root named is the second layout on purpose. If the root were not copied, the fallback to
    // the first layout would give A and the test would fail.
    loadVariant(L"<STAPEL_VORLAGE NAME=\"V\" ROOT_ANORDNUNG=\"B\"><ANORDNUNG NAME=\"A\"/><ANORDNUNG NAME=\"B\"/>"
                L"</STAPEL_VORLAGE><STAPEL NAME=\"P\" VORLAGE=\"V\"/>");
    Kartenstapel* p = km()->findStapel(L"P");
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->getRootAnordnung(), nullptr);
    EXPECT_EQ(p->getRootAnordnung(), p->findAnordnung(L"B"));
}

// [SECTION] Position

TEST_F(KartenstapelTest, PositionAndRelativePositionFollowTheCardSize)
{
    Kartenset* small = selectKartenset(L"SMALL", L"2 1.5");
    ASSERT_EQ(small->cardSize, D3DXVECTOR2(2.0f, 1.5f));

    // A single number fills both axes. Divided by the card size (2, 1.5), the position (3, 3)
    // gives the relative position (1.5, 2).
    Kartenstapel* absolute = stapel(L"<STAPEL NAME=\"A\" POSITION=\"3\"/>");
    EXPECT_EQ(absolute->getStapelPosition(), D3DXVECTOR2(3.0f, 3.0f));
    EXPECT_EQ(absolute->getRelativePosition(), D3DXVECTOR2(1.5f, 2.0f));
    // Read the other way round: (1, 2) times the card size (2, 1.5) is (2, 3).
    Kartenstapel* relative = stapel(L"<STAPEL NAME=\"R\" POSITION_REL=\"1 2\"/>");
    EXPECT_EQ(relative->getStapelPosition(), D3DXVECTOR2(2.0f, 3.0f));
    Kartenstapel* both = stapel(L"<STAPEL NAME=\"B\" POSITION=\"9 9\" POSITION_REL=\"1\"/>");
    EXPECT_EQ(both->getStapelPosition(), D3DXVECTOR2(2.0f, 1.5f)) << "POSITION_REL is read later and wins";

    // No call is made on the piles; selecting a set through the manager is enough. The relative
    // position stays and is multiplied by the new size: (1.5, 2) times (4, 3) is (6, 6), and (1,
    // 2) gives (4, 6).
    selectKartenset(L"LARGE", L"4 3");
    EXPECT_EQ(absolute->getStapelPosition(), D3DXVECTOR2(6.0f, 6.0f));
    EXPECT_EQ(relative->getStapelPosition(), D3DXVECTOR2(4.0f, 6.0f));
}

TEST_F(KartenstapelTest, APositionReadWithoutCardSizeWaitsForTheCardSet)
{
    // States the precondition: with a card set present the position would be converted at once and
    // the test would show nothing.
    ASSERT_EQ(manager()->getKartenset(), nullptr);
    Kartenstapel* s = stapel(L"<STAPEL NAME=\"A\" POSITION=\"3 4\"/>");
    EXPECT_EQ(s->getStapelPosition(), D3DXVECTOR2(3.0f, 4.0f)) << "kept, not divided by 0";
    EXPECT_TRUE(std::isfinite(s->getRelativePosition().x));

    // The first card set does not move the pile. It supplies the missing divisor: (3, 4) divided
    // by (2, 1) gives the relative position (1.5, 4).
    selectKartenset(L"SMALL", L"2 1");
    EXPECT_EQ(s->getStapelPosition(), D3DXVECTOR2(3.0f, 4.0f));
    EXPECT_EQ(s->getRelativePosition(), D3DXVECTOR2(1.5f, 4.0f));
    // From the second set on, the pile scales like any other: (1.5, 4) times (4, 2) is (6, 8).
    selectKartenset(L"LARGE", L"4 2");
    EXPECT_EQ(s->getStapelPosition(), D3DXVECTOR2(6.0f, 8.0f));
}

TEST_F(KartenstapelTest, ThePilesPositionIsItsFirstCardsTarget)
{
    selectKartenset(L"K", L"2 1.5");
    // The layout is needed for the second half of the test, since a pile without one refuses
    // cards. MAX_CARDS="-1" means no limit.
    Kartenstapel* s = stapel(L"<STAPEL NAME=\"A\" POSITION=\"10 20\"><ANORDNUNG NAME=\"L\" MAX_CARDS=\"-1\"/></STAPEL>");
    D3DXVECTOR2 at;
    s->getPosition(at);
    EXPECT_EQ(at, D3DXVECTOR2(10.0f, 20.0f));

    Karte* first = karte();
    ASSERT_TRUE(s->addKarte(first, nullptr, true, true));
    // Moves the card itself and leaves the pile's own position at (10, 20), so the answer below
    // can come from the card alone.
    first->moveTo(D3DXVECTOR2(-5.0f, 7.0f), 0.0f, 0.0f);
    s->getPosition(at);
    EXPECT_EQ(at, D3DXVECTOR2(-5.0f, 7.0f));
}

// [SECTION] Star-card wish and capacity

TEST_F(KartenstapelTest, TheStarCardWishAddsAFaceDownCard)
{
    struct Case {
        // Holds the rest of the opening tag, its closing bracket and the children. The loop adds
        // the start of the tag and the end tag, so a row without children still has to end its
        // text with the bracket.
        std::wstring node;
        unsigned verdeckt;
        const char* why;
    };
    // The extra card is counted only when the wish is new: 5 becomes 6 in the first row, but stays
    // 5 where an existing wish is turned into the star wish. Without INIT_KARTEN_VERDECKT the
    // count stays 0, yet the loop still expects the wish. Adding 1 to the unlimited count would
    // give 0, so that count has to stay as it is.
    const std::vector<Case> cases = {
        {L"AUTO_CREATE_EXTRACARD_WISH=\"1\" INIT_KARTEN_VERDECKT=\"5\"><ANORDNUNG NAME=\"L\"/>", 6,
         "a new wish for the first slot"},
        {L"AUTO_CREATE_EXTRACARD_WISH=\"1\" INIT_KARTEN_VERDECKT=\"5\"><ANORDNUNG NAME=\"L\"><WUENSCHE>"
         L"<WUNSCH WERT=\"ASS\" POSITION=\"0\"/></WUENSCHE></ANORDNUNG>",
         5, "the wish for the first slot becomes the star wish"},
        {L"AUTO_CREATE_EXTRACARD_WISH=\"1\"><ANORDNUNG NAME=\"L\"/>", 0, "without the key nothing is added"},
        {L"AUTO_CREATE_EXTRACARD_WISH=\"1\" INIT_KARTEN_VERDECKT=\"5\">", 5, "no layout, no wish"},
        {L"AUTO_CREATE_EXTRACARD_WISH=\"1\" INIT_KARTEN_VERDECKT=\"-1\"><ANORDNUNG NAME=\"L\"/>",
         Kartenstapel::UNLIMITED, "the count does not wrap to 0"},
    };
    for (const Case& c : cases) {
        Kartenstapel* s = stapel(L"<STAPEL NAME=\"P\" " + c.node + L"</STAPEL>");
        EXPECT_EQ(s->getInitKartenVerdeckt(), c.verdeckt) << c.why;
        // The row without a layout has no root and so no wishes to look at; for that row the count
        // is the whole check.
        if (Kartenstapel::Anordnung* root = s->getRootAnordnung()) {
            ASSERT_FALSE(root->getWishes().empty()) << c.why;
            bool starAtZero = false;
            for (const Wunsch& wunsch : root->getWishes())
                starAtZero |= wunsch.position == 0 && wunsch.farbe == FARBE_EXTRA;
            EXPECT_TRUE(starAtZero) << c.why;
        }
    }
}

// Each row fills the pile first and then compares two answers, the root's capacity and
// hasRoomFor(), which must agree.
TEST_F(KartenstapelTest, RoomCountsEachLayoutOnce)
{
    struct Case {
        std::wstring layouts;
        int cards;
        unsigned room;
        const char* why;
    };
    // In the pyramid T, A, B and C hold one card each, which makes 4; adding up along both paths
    // would count C twice and give 5. In the first row an unlimited layout makes the whole sum
    // unlimited, whatever R still has free.
    const std::vector<Case> cases = {
        {L"<ANORDNUNG NAME=\"R\" MAX_CARDS=\"3\"><NEXT> \"|N|\" </NEXT></ANORDNUNG>"
         L"<ANORDNUNG NAME=\"N\" MAX_CARDS=\"-1\"/>",
         1, Kartenstapel::UNLIMITED, "an unlimited next layout"},
        {L"<ANORDNUNG NAME=\"R\" MAX_CARDS=\"3\"/>", 1, 2, "three places, one taken"},
        {L"<ANORDNUNG NAME=\"T\" MAX_CARDS=\"1\"><NEXT> \"|A|\" \"|B|\" </NEXT></ANORDNUNG>"
         L"<ANORDNUNG NAME=\"A\" MAX_CARDS=\"1\"><NEXT> \"|C|\" </NEXT></ANORDNUNG>"
         L"<ANORDNUNG NAME=\"B\" MAX_CARDS=\"1\"><NEXT> \"|C|\" </NEXT></ANORDNUNG>"
         L"<ANORDNUNG NAME=\"C\" MAX_CARDS=\"1\"/>",
         0, 4, "a pyramid: C is reached on two paths and counted once"},
    };
    for (const Case& c : cases) {
        Kartenstapel* s = stapel(L"<STAPEL NAME=\"P\">" + c.layouts + L"</STAPEL>");
        for (int i = 0; i < c.cards; ++i)
            ASSERT_TRUE(s->addKarte(karte(), nullptr, true, true)) << c.why;
        ASSERT_NE(s->getRootAnordnung(), nullptr);
        // With true the cards already lying there are subtracted: 3 places with one card give 2.
        EXPECT_EQ(s->getRootAnordnung()->getCapacity(true), c.room) << c.why;
        // An unlimited pile is asked for 1000 cards, a number well above the limited layouts in
        // this table.
        EXPECT_TRUE(s->hasRoomFor(c.room == Kartenstapel::UNLIMITED ? 1000u : c.room)) << c.why;
        // Skipped for an unlimited pile, because adding 1 to the largest unsigned value wraps to 0
        // and the question would be about no cards at all.
        if (c.room != Kartenstapel::UNLIMITED) {
            EXPECT_FALSE(s->hasRoomFor(c.room + 1)) << c.why;
        }
    }
}

// [SECTION] Style, card set, drawing and undo

TEST_F(KartenstapelTest, TheOffsetUnitFollowsStyleAndCardSet)
{
    Style* style = manager()->getStyle();
    style->verschiebung = D3DXVECTOR2(1.0f, 0.5f);
    style->randVerschiebung = D3DXVECTOR2(0.25f, 0.5f);
    style->randRotation = 3.0f;
    Kartenstapel* s = stapel(L"<STAPEL NAME=\"P\"/>");
    // The fields were assigned directly, which notifies nobody, so the pile is told by hand.
    s->onStyleChanged(style);
    EXPECT_EQ(s->getOffsetUnit(), D3DXVECTOR2(1.0f, 0.5f));
    EXPECT_EQ(s->getRandomOffset(), D3DXVECTOR2(0.25f, 0.5f));
    EXPECT_EQ(s->getRandomRotation(), 3.0f);

    // The card set multiplies the style's offset per axis: (1 * 2, 0.5 * 4) gives (2, 2).
    selectKartenset(L"K", L"2 1.5", L"VERSCHIEBUNG_MULT=\"2 4\"");
    EXPECT_EQ(s->getOffsetUnit(), D3DXVECTOR2(2.0f, 2.0f));
    EXPECT_EQ(s->getCardSize(), D3DXVECTOR2(2.0f, 1.5f));

    // A null style or card set is ignored: the pile keeps the last one it was given, as the two
    // checks below show.
    s->onStyleChanged(nullptr);
    s->onKartensetChanged(nullptr);
    EXPECT_EQ(s->getStyle(), style);
    EXPECT_EQ(s->getCardSize(), D3DXVECTOR2(2.0f, 1.5f));
}

TEST_F(KartenstapelTest, TheRectangleAndTheRenderList)
{
    selectKartenset(L"K", L"2 1.5");
    // The rectangle lies centred on the position. The card size (2, 1.5) times the scale 2 is (4,
    // 3), so it reaches 2 to each side of x = 10 and 1.5 to each side of y = 20.
    Kartenstapel* drawn = stapel(L"<STAPEL NAME=\"D\" POSITION=\"10 20\" SCALE=\"2\" RENDER_INDEX=\"3\"/>");
    Kartenstapel* hidden = stapel(L"<STAPEL NAME=\"H\" DRAW_STAPEL=\"0\"/>");
    Lanthorn::RectF rect;
    drawn->getTableRect(rect, nullptr);
    EXPECT_FLOAT_EQ(rect.left, 8.0f);
    EXPECT_FLOAT_EQ(rect.right, 12.0f);
    EXPECT_FLOAT_EQ(rect.top, 18.5f);
    EXPECT_FLOAT_EQ(rect.bottom, 21.5f);

    RenderContext context;
    RenderList list;
    // Both piles are offered to the same list. The hidden one must add nothing, so one entry is
    // left, with RENDER_INDEX as its depth.
    drawn->addToRenderList(context, list);
    hidden->addToRenderList(context, list);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list.getEntries()[0].getObjekt(), drawn);
    EXPECT_EQ(list.getEntries()[0].getDepth(), 3.0f);
}

TEST_F(KartenstapelTest, UndoPutsBackThePlaceAndTheScale)
{
    selectKartenset(L"K", L"2 1.5");
    Kartenstapel* s = stapel(L"<STAPEL NAME=\"P\" POSITION_REL=\"1 1\"><ANORDNUNG NAME=\"L\" MAX_CARDS=\"-1\"/></STAPEL>");
    // A step records the state at the time of the call. This one holds the starting state; the one
    // after the changes holds the new state, so stepping back by one returns to this record.
    s->saveUndoStep();
    s->setRelativePosition(D3DXVECTOR2(3.0f, 3.0f));
    s->setScale(0.5f);
    s->saveUndoStep();
    EXPECT_EQ(s->getRootAnordnung()->getUndoPosition(), 1) << "the layouts record with the pile";

    // The result is the step actually made. The relative position is (1, 1) again, which with the
    // card size (2, 1.5) puts the pile at (2, 1.5).
    EXPECT_EQ(s->stepUndo(-1), -1);
    EXPECT_EQ(s->getStapelPosition(), D3DXVECTOR2(2.0f, 1.5f));
    EXPECT_EQ(s->getScale(), 1.0f);
    EXPECT_EQ(s->getRootAnordnung()->getUndoPosition(), 0);
    // With 0 the whole record goes, in the pile and also in its layouts, so that the two stay in
    // step.
    s->discardUndoSteps(0);
    EXPECT_EQ(s->getUndoStepCount(), 0);
    EXPECT_EQ(s->getRootAnordnung()->getUndoStepCount(), 0);
}

TEST_F(KartenstapelTest, DescribeShowsThePileInOneLine)
{
    Kartenstapel* s = stapel(L"<STAPEL NAME=\"T1\" STAPELTYP=\"TABLEAU\"><ANORDNUNG NAME=\"L\" MAX_CARDS=\"-1\"/></STAPEL>");
    // Made first, so it is m_karten[0] and lies at the bottom; the card created inside the second
    // addKarte() call is m_karten[1], which the expected text uses.
    Karte* down = karte(9);
    down->setVisible(false, 0.0f, 0.0f);
    s->addKarte(down, nullptr, true, true);
    s->addKarte(karte(0), nullptr, true, true);
    // The text gives the name, the kind, the number of cards and then the cards from the bottom
    // up. A star follows a face-up card, so the 9 that was turned down has none.
    EXPECT_EQ(s->describe(), L"T1 (" + stapelTypToString(STAPELTYP_TABLEAU) + L") 2 [" + down->getName() + L", " +
                                 m_karten[1]->getName() + L"*]");
}

} // namespace
