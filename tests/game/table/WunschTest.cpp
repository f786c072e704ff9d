// Layout wishes: reading "WUNSCH" elements, turning them into card requests for the
// deal (all candidates, and the wish of the next slot resolved against the card below), and
// the test whether a deck card fits a card request, relational wishes with several allowed
// values included.

#include "game/table/Anordnung.h"
#include "game/table/Karte.h"
#include "game/table/Kartenmanager.h"
#include "game/table/Kartenstapel.h"
#include "game/table/StyleManager.h"
#include "game/table/Wunsch.h"
#include "tests/game/table/CardCodes.h"

#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Solitaire;
using Anordnung = Kartenstapel::Anordnung;

namespace {

// [SECTION] Fixture

// A fresh style manager and wish counter; piles read from texts and cards made on demand are
// released at the end of each test.
class WunschTest : public ::testing::Test {
protected:
    // Drops both managers left by an earlier test before building new ones. The style list is
    // parsed from text with a single style in it, and a failed parse is fatal, so the test body
    // would not run on half-made state.
    void SetUp() override
    {
        Kartenmanager::destroyInstance();
        StyleManager::destroyInstance();
        Lanthorn::XMLNode root;
        ASSERT_TRUE(Lanthorn::readXML(root, L"<STYLES><STYLE NAME=\"A\"/></STYLES>", 1));
        StyleManager::getInstance()->load(root);
        // The id counter is shared by every wish made in the process. Without this reset the
        // expected ids 0, 1, 2 in the reading test would depend on which tests ran before.
        Wunsch::resetWishIdCounter(0);
    }

    // Releases in order: the piles, then the cards that were put on them, then the two managers.
    // Tests must not release a pile or card themselves, because both lists are released here in
    // full.
    void TearDown() override
    {
        for (Kartenstapel* stapel : m_stapel)
            stapel->release();
        for (Karte* karte : m_karten)
            karte->release();
        Kartenmanager::destroyInstance();
        StyleManager::destroyInstance();
    }

    // Builds a pile from its XML text. The pile's number is its index in m_stapel, so the first
    // pile of a test is 0. The fixture keeps ownership and the caller gets a borrowed pointer. Bad
    // text marks the test as failed but does not stop it.
    Kartenstapel* makeStapel(const std::wstring& text)
    {
        Lanthorn::XMLNode node;
        EXPECT_TRUE(Lanthorn::readXML(node, text, 1)) << "bad test text";
        auto* stapel = new Kartenstapel(unsigned(m_stapel.size()));
        stapel->load(node);
        m_stapel.push_back(stapel);
        return stapel;
    }

    // Puts a face-up card of the value and suit on the pile.
    Karte* add(Kartenstapel* stapel, Wert wert, Farbe farbe = FARBE_KREUZ)
    {
        auto* karte = new Karte(wert, farbe, 0, unsigned(m_karten.size()));
        // Recorded before the pile is asked to take it, so TearDown releases the card even when
        // addKarte refuses it. The number passed above is the list size before this push, which
        // keeps the numbers of a test's cards distinct.
        m_karten.push_back(karte);
        karte->setVisible(true, 0.0f, 0.0f);
        EXPECT_TRUE(stapel->addKarte(karte, nullptr, true, true));
        return karte;
    }

    // Wraps bare WUNSCH elements in the ANORDNUNG and WUENSCHE elements that readWishes is given,
    // so a test writes just the wishes. Each call also uses up ids of the shared counter.
    static std::vector<Wunsch> readWunsche(const std::wstring& wishes)
    {
        Lanthorn::XMLNode node;
        EXPECT_TRUE(Lanthorn::readXML(node, L"<ANORDNUNG><WUENSCHE>" + wishes + L"</WUENSCHE></ANORDNUNG>", 1));
        std::vector<Wunsch> out;
        readWishes(node, out);
        return out;
    }

    // Both lists grow while a test runs and nothing is taken out of them, so an entry's index
    // stays equal to the number its object was made with.
    std::vector<Kartenstapel*> m_stapel;
    std::vector<Karte*> m_karten;
};

// [SECTION] Reading

TEST_F(WunschTest, ReadsEveryKeyAndKeepsDefaults)
{
    // Three elements cover three cases: every key given, no key at all, and words that name no
    // suit or value. The first asks for POSITION 4 while its index is 0, so a reader that ignored
    // the key would be noticed.
    const std::vector<Wunsch> w = readWunsche(
        L"<WUNSCH FARBE=\"HERZ\" WERT=\"VORHERIGE_PLUS\" POSITION=\"4\" VISIBLE=\"257\" USERNAME=\"Koenig\" "
        L"IS_WILDCARD_PROP=\"0.5\" IS_JOKER_PROP=\"0.25\" LOCK=\"1 0 1\" KEY=\"0 0 0 1 1\"/>"
        L"<WUNSCH/>"
        L"<WUNSCH FARBE=\"GRUEN\" WERT=\"ELF\"/>");
    ASSERT_EQ(w.size(), 3u);
    EXPECT_EQ(w[0].farbe, FARBE_HERZ);
    EXPECT_EQ(w[0].wert, WERT_VORHERIGE_PLUS);
    EXPECT_EQ(w[0].position, 4u);
    // 257 is 256 + 1, so cutting it to 8 bits leaves 1.
    EXPECT_EQ(w[0].visible, 1) << "only the low 8 bits count";
    EXPECT_EQ(w[0].userName, L"Koenig");
    EXPECT_FLOAT_EQ(w[0].wildcardProp, 0.5f);
    EXPECT_FLOAT_EQ(w[0].jokerProp, 0.25f);
    // LOCK lists three numbers for four components; the missing last one reads as 0.
    EXPECT_EQ(w[0].lock, D3DXVECTOR4(1, 0, 1, 0));
    EXPECT_EQ(w[0].key, D3DXVECTOR4(0, 0, 0, 1)) << "a fifth value is ignored";

    EXPECT_EQ(w[1].farbe, FARBE_ALLES);
    EXPECT_EQ(w[1].wert, WERT_ALLES);
    // The index counts elements, not positions: this wish gets 1 although the one before it asked
    // for 4.
    EXPECT_EQ(w[1].position, 1u) << "without POSITION: the element's index";
    EXPECT_EQ(w[1].visible, 0);
    EXPECT_FLOAT_EQ(w[1].wildcardProp, -1.0f);
    EXPECT_FLOAT_EQ(w[1].jokerProp, -1.0f);
    EXPECT_EQ(w[1].lock, D3DXVECTOR4(0, 0, 0, 0));

    EXPECT_EQ(w[2].farbe, FARBE_NICHTS) << "unknown words fit no card";
    EXPECT_EQ(w[2].wert, WERT_NICHTS);
    EXPECT_EQ(w[2].position, 2u);

    EXPECT_EQ(w[0].wishId, 0);
    EXPECT_EQ(w[1].wishId, 1);
    EXPECT_EQ(w[2].wishId, 2);
    // Making this temporary takes an id itself, so the check has to come after the reading and
    // would see a higher number if reading had made extra wishes.
    EXPECT_EQ(Wunsch().wishId, 3) << "every wish made takes the next id";
}

// [SECTION] Matching

TEST_F(WunschTest, CardFitsSuitThenValue)
{
    // One request and one deck card: the wanted pair comes first, then the card's own suit and
    // value. Plain numbers count from zero, so 3 is a four and 4 is a five.
    struct Case {
        Farbe wantedFarbe;
        Wert wantedWert;
        Farbe farbe;
        Wert wert;
        bool fits;
        const char* why;
    };
    // The limits include their own value: with WERT_K_FIRST + 4 a card of value 4 fits and 5 does
    // not, with WERT_G_FIRST + 4 a card of value 4 fits and 3 does not. FARBE_ALLES still leaves
    // out FARBE_EXTRA, so a matching value cannot rescue a card whose suit fails.
    const Case cases[] = {
        {FARBE_ALLES, WERT_ASS, FARBE_PIK, WERT_ASS, true, "any ace"},
        {FARBE_ALLES, WERT_ASS, FARBE_EXTRA, WERT_ASS, false, "a star card fits only a star wish"},
        {FARBE_EXTRA, WERT_ALLES, FARBE_EXTRA, 3, true, "star wish, star card"},
        {FARBE_EXTRA, WERT_ALLES, FARBE_HERZ, 3, false, "star wish, plain card"},
        {FARBE_HERZ, WERT_ALLES, FARBE_HERZ, 3, true, "plain suit"},
        {FARBE_HERZ, WERT_ALLES, FARBE_KARO, 3, false, "other suit"},
        {FARBE_ROT, WERT_ALLES, FARBE_KARO, 3, true, "red"},
        {FARBE_ROT, WERT_ALLES, FARBE_PIK, 3, false, "red, black card"},
        {FARBE_SCHWARZ, WERT_ALLES, FARBE_KREUZ, 3, true, "black"},
        {FARBE_NICHTS, WERT_ALLES, FARBE_KREUZ, 3, false, "NICHTS"},
        {FARBE_ANDERE_FARBFAMILIE, WERT_ALLES, FARBE_KREUZ, 3, true, "an unresolved rule: any suit"},
        {FARBE_ALLES, WERT_ZAHLEN, FARBE_KREUZ, WERT_ASS, false, "ZAHLEN: the ace is no number here"},
        {FARBE_ALLES, WERT_ZAHLEN, FARBE_KREUZ, WERT_10, true, "ZAHLEN: 10"},
        {FARBE_ALLES, WERT_ZAHLEN, FARBE_KREUZ, WERT_BUBE, false, "ZAHLEN: no face card"},
        {FARBE_ALLES, WERT_FIGUREN, FARBE_KREUZ, WERT_ASS, true, "FIGUREN: the ace is one here"},
        {FARBE_ALLES, WERT_FIGUREN, FARBE_KREUZ, WERT_DAME, true, "FIGUREN: queen"},
        {FARBE_ALLES, WERT_FIGUREN, FARBE_KREUZ, WERT_10, false, "FIGUREN: no 10"},
        {FARBE_ALLES, WERT_NICHTS, FARBE_KREUZ, 3, false, "NICHTS"},
        {FARBE_ALLES, WERT_K_FIRST + 4, FARBE_KREUZ, 4, true, "at most 5: 5"},
        {FARBE_ALLES, WERT_K_FIRST + 4, FARBE_KREUZ, 5, false, "at most 5: 6"},
        {FARBE_ALLES, WERT_G_FIRST + 4, FARBE_KREUZ, 4, true, "at least 5: 5"},
        {FARBE_ALLES, WERT_G_FIRST + 4, FARBE_KREUZ, 3, false, "at least 5: 4"},
        {FARBE_ALLES, WERT_VORHERIGE_PLUS, FARBE_KREUZ, 3, true, "an unresolved rule: any value"},
    };
    for (const Case& c : cases) {
        WunschKarte want;
        want.farbe = c.wantedFarbe;
        want.wert = c.wantedWert;
        EXPECT_EQ(matchesWish(want, want.wert, c.farbe, c.wert), c.fits) << c.why;
    }
}

// [SECTION] Candidates for the deal

TEST_F(WunschTest, CandidatesOfAnEmptyNodeKeepTheRulesAsTheyAre)
{
    // MAX_CARDS 3 leaves the slots 0 to 2, so the king wished for at POSITION 4 drops out and two
    // candidates remain. The first wish has no POSITION and takes slot 0 from its index.
    Kartenstapel* stapel = makeStapel(
        L"<STAPEL NAME=\"P\"><ANORDNUNG NAME=\"A\" MAX_CARDS=\"3\"><WUENSCHE>"
        L"<WUNSCH WERT=\"ASS\" VISIBLE=\"1\" USERNAME=\"erste\" LOCK=\"0 1\"/>"
        L"<WUNSCH WERT=\"VORHERIGE_PLUS\" POSITION=\"1\"/>"
        L"<WUNSCH WERT=\"KÖNIG\" POSITION=\"4\"/>"
        L"</WUENSCHE></ANORDNUNG></STAPEL>");
    std::vector<WunschKarte> candidates;
    stapel->getRootAnordnung()->getWishCandidates(candidates);
    ASSERT_EQ(candidates.size(), 2u) << "a wish beyond the maximum gives nothing";
    EXPECT_EQ(candidates[0].farbe, FARBE_ALLES);
    EXPECT_EQ(candidates[0].wert, WERT_ASS);
    EXPECT_EQ(candidates[0].visible, 1);
    EXPECT_EQ(candidates[0].userName, L"erste");
    EXPECT_EQ(candidates[0].lock, D3DXVECTOR4(0, 1, 0, 0));
    EXPECT_EQ(candidates[0].karte, nullptr);
    // The id leads from a candidate back to the wish it came from.
    EXPECT_EQ(candidates[0].wishId, stapel->getRootAnordnung()->getWishes()[0].wishId);
    EXPECT_EQ(candidates[1].wert, WERT_VORHERIGE_PLUS) << "no card below yet";

    EXPECT_TRUE(matchesWish(candidates[0], candidates[0].wert, FARBE_HERZ, WERT_ASS));
    EXPECT_FALSE(matchesWish(candidates[0], candidates[0].wert, FARBE_EXTRA, WERT_ASS));
}

// The wish is for slot 1, so its reference is the card in slot 0, the seven of PIK, and not the
// pile's top card. The second card lies in slot 1 already, yet the wish still gives candidates.
// PLUS_MINUS turns one wish into two, the lower value first.
TEST_F(WunschTest, CandidatesResolveAgainstTheCardAlreadyInTheNode)
{
    Kartenstapel* stapel = makeStapel(L"<STAPEL NAME=\"P\"><ANORDNUNG NAME=\"A\"><WUENSCHE>"
                                      L"<WUNSCH FARBE=\"ALLE_SELBE\" WERT=\"PLUS_MINUS\" POSITION=\"1\"/>"
                                      L"</WUENSCHE></ANORDNUNG></STAPEL>");
    add(stapel, SIEBEN, FARBE_PIK);
    add(stapel, 2);
    std::vector<WunschKarte> candidates;
    stapel->getRootAnordnung()->getWishCandidates(candidates);
    ASSERT_EQ(candidates.size(), 2u);
    EXPECT_EQ(candidates[0].farbe, FARBE_PIK);
    EXPECT_EQ(candidates[0].wert, SIEBEN - 1);
    EXPECT_EQ(candidates[1].wert, SIEBEN + 1);
}

// [SECTION] The wish of the next slot

TEST_F(WunschTest, NextSlotWishResolvesAgainstTheTopCard)
{
    // POSITION 2 means the wish applies while exactly two cards lie in the node. The reference is
    // then the card in slot 1, the seven, which gives an eight; the card in slot 0 would have
    // given 4.
    Kartenstapel* stapel = makeStapel(L"<STAPEL NAME=\"P\"><ANORDNUNG NAME=\"A\"><WUENSCHE>"
                                      L"<WUNSCH WERT=\"VORHERIGE_PLUS\" POSITION=\"2\" VISIBLE=\"1\" KEY=\"1\"/>"
                                      L"</WUENSCHE></ANORDNUNG></STAPEL>");
    Anordnung* root = stapel->getRootAnordnung();
    // getNextWish fills up to three requests and returns how many count. Here one wish resolves to
    // one value, so just the first is read.
    WunschKarte a, b, c;
    EXPECT_EQ(root->getNextWish(a, b, c), 0u) << "no wish for slot 0";
    add(stapel, 3);
    add(stapel, SIEBEN, FARBE_HERZ);
    ASSERT_EQ(root->getNextWish(a, b, c), 1u);
    EXPECT_EQ(a.wert, ACHT);
    EXPECT_EQ(a.farbe, FARBE_ALLES);
    EXPECT_EQ(a.visible, 1);
    EXPECT_EQ(a.key, D3DXVECTOR4(1, 0, 0, 0));
    EXPECT_EQ(a.wishId, root->getWishes()[0].wishId);
    add(stapel, ACHT);
    EXPECT_EQ(root->getNextWish(a, b, c), 0u) << "once the slot is filled the wish no longer applies";
}

// The question goes to the root, but the answer can come from the node that follows it. With no
// card down, the next slot is in A, which has no wishes. One card fills A, and the next slot is
// then slot 0 of B.
TEST_F(WunschTest, NextSlotWishOfAFollowingNodeAndOtherSuitFamily)
{
    // The wish sits in the second node; its reference is the first node's top card.
    Kartenstapel* stapel = makeStapel(
        L"<STAPEL NAME=\"P\"><ANORDNUNG NAME=\"A\" MAX_CARDS=\"1\"><NEXT>\"|B|\"</NEXT></ANORDNUNG>"
        L"<ANORDNUNG NAME=\"B\"><WUENSCHE><WUNSCH FARBE=\"ANDERE_FARBFAMILIE\" WERT=\"VORHERIGE\"/>"
        L"<WUNSCH FARBE=\"HERZ\"/></WUENSCHE></ANORDNUNG></STAPEL>");
    Anordnung* root = stapel->getRootAnordnung();
    WunschKarte a, b, c;
    EXPECT_EQ(root->getNextWish(a, b, c), 0u);
    add(stapel, 9, FARBE_HERZ);
    ASSERT_EQ(root->getNextWish(a, b, c), 1u);
    EXPECT_EQ(a.farbe, FARBE_KREUZ) << "only the first of the three other suits is asked for";
    EXPECT_EQ(a.wert, 9);
    add(stapel, 9, FARBE_KREUZ);
    // Slots count within the node: the pile holds two cards, but the next one is slot 1 of B. That
    // wish names HERZ outright, so the card below does not matter.
    ASSERT_EQ(root->getNextWish(a, b, c), 1u) << "two wishes without POSITION: slots 0 and 1";
    EXPECT_EQ(a.farbe, FARBE_HERZ);
}

TEST_F(WunschTest, RelationalWishFitsAnyOfItsValues)
{
    Kartenstapel* stapel = makeStapel(L"<STAPEL NAME=\"P\"><ANORDNUNG NAME=\"A\"><WUENSCHE>"
                                      L"<WUNSCH WERT=\"PLUS_MINUS\" POSITION=\"1\"/></WUENSCHE></ANORDNUNG></STAPEL>");
    add(stapel, SIEBEN);
    // The loop further down checks all three entries, not just the two that count, so the wish id
    // is expected on the third as well.
    WunschKarte wanted[3];
    const unsigned n = stapel->getRootAnordnung()->getNextWish(wanted[0], wanted[1], wanted[2]);
    ASSERT_EQ(n, 2u);
    EXPECT_EQ(wanted[0].wert, SIEBEN - 1);
    EXPECT_EQ(wanted[1].wert, SIEBEN + 1);
    for (const WunschKarte& want : wanted)
        EXPECT_EQ(want.wishId, stapel->getRootAnordnung()->getWishes()[0].wishId);
    // No card fits both values; a deck card fitting either one is a valid choice.
    EXPECT_TRUE(matchesAnyWish(wanted, n, FARBE_HERZ, SIEBEN - 1));
    EXPECT_TRUE(matchesAnyWish(wanted, n, FARBE_HERZ, SIEBEN + 1));
    EXPECT_FALSE(matchesAnyWish(wanted, n, FARBE_HERZ, SIEBEN));
    // The same card fitted with a count of 2. With 0 no entry is looked at, whatever the array
    // holds.
    EXPECT_FALSE(matchesAnyWish(wanted, 0, FARBE_HERZ, SIEBEN - 1));
}

// A wish that cannot be met differs from no wish: the count is 1, not 0, and the request carries
// WERT_NICHTS. The ace is tried because it is the value a king would lead to if the values wrapped
// around.
TEST_F(WunschTest, RelationalWishBeyondTheRangeFitsNoCard)
{
    // VORHERIGE_PLUS on a king without wrapping allows no value.
    Kartenstapel* stapel = makeStapel(L"<STAPEL NAME=\"P\"><ANORDNUNG NAME=\"A\"><WUENSCHE>"
                                      L"<WUNSCH WERT=\"VORHERIGE_PLUS\" POSITION=\"1\"/></WUENSCHE></ANORDNUNG></STAPEL>");
    add(stapel, WERT_KOENIG);
    WunschKarte a, b, c;
    ASSERT_EQ(stapel->getRootAnordnung()->getNextWish(a, b, c), 1u);
    EXPECT_EQ(a.wert, WERT_NICHTS);
    EXPECT_FALSE(matchesWish(a, a.wert, FARBE_HERZ, WERT_ASS));
}

} // namespace
