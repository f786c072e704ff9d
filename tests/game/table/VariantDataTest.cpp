// The shipped variants (data/Level/*.sol), read as the game reads them: every file is packed,
// loads through the card manager with every key read and every rule word known, names only
// piles, templates, layouts and game styles that exist, deals its whole deck reproducibly by
// game number, and its piles take and give the cards that its game's rules allow.
//
// [SECTION] Helpers
// [SECTION] Rule words
// [SECTION] Card notation
// [SECTION] Fixture
// [SECTION] Files and keys
// [SECTION] Deals
// [SECTION] Move rules
// [SECTION] Pinned deals

#include "tests/engine/core/BuiltArchive.h"
#include "tests/engine/core/LogCapture.h"

#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "game/table/Anordnung.h"
#include "game/table/Karte.h"
#include "game/table/Kartenmanager.h"
#include "game/table/Kartenset.h"
#include "game/table/Kartenstapel.h"
#include "game/table/RuleWords.h"
#include "game/table/StyleManager.h"
#include "game/table/TableDump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace Solitaire;
using Lanthorn::XMLNode;
namespace fs = std::filesystem;

namespace {

// [SECTION] Helpers

// The text for test messages: characters beyond ASCII ("KÖNIG") become "?".
std::string ascii(const std::wstring& text)
{
    std::string out;
    for (wchar_t c : text)
        out += (c < 128) ? char(c) : '?';
    return out;
}

// The blank-separated words of a value.
std::vector<std::wstring> splitBlanks(const std::wstring& text)
{
    std::vector<std::wstring> words;
    std::wistringstream in(text);
    std::wstring word;
    while (in >> word)
        words.push_back(word);
    return words;
}

// The file names of data/Level/*.sol in the source tree, sorted: a new file is checked as soon
// as it is there.
std::vector<std::wstring> variantFiles()
{
    std::vector<std::wstring> names;
    const fs::path folder = fs::path(QUINDLE_SOURCE_DIR) / "data" / "Level";
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error))
        if (entry.path().extension() == ".sol")
            names.push_back(entry.path().filename().wstring());
    std::sort(names.begin(), names.end());
    return names;
}

// The data name a file is packed under.
std::wstring dataName(const std::wstring& file)
{
    return L"data\\Level\\" + file;
}

// The dealt table as text: one line per pile, "T1: [KARO 7 v][PIK 6 ^]", bottom card first.
std::string dumpDeal()
{
    return ascii(dumpTable(*Kartenmanager::getInstance()));
}

// [SECTION] Rule words

// What kind of word a key holds.
enum class WordKind { FARBE, WERT, STAPELTYP, MISCHEN, CLICK_LEER, CLICK_VERDECKT, WRAP, CENTER };

struct WordKey {
    const wchar_t* key;
    WordKind kind;
};

// The keys of the variant root, of piles and templates, of layouts and of wishes that hold rule
// words (a value list holds one word per blank-separated piece).
const WordKey ROOT_WORD_KEYS[] = {
    {L"KARTEN_FARBE", WordKind::FARBE},
    {L"KARTEN_WERT", WordKind::WERT},
    {L"REMOVE_QUELLSTAPEL_TYP", WordKind::STAPELTYP},
    {L"SHOW_STAPEL_TYP", WordKind::STAPELTYP},
};
const WordKey STAPEL_WORD_KEYS[] = {
    {L"STAPELTYP", WordKind::STAPELTYP},
    {L"INIT_KARTEN_FARBE", WordKind::FARBE},
    {L"INIT_KARTEN_WERT", WordKind::WERT},
    {L"ACCEPT_KARTEN_FARBE", WordKind::FARBE},
    {L"ACCEPT_KARTEN_WERT", WordKind::WERT},
    {L"ACCEPT_KARTEN_FARBE_LEER", WordKind::FARBE},
    {L"ACCEPT_KARTEN_WERT_LEER", WordKind::WERT},
    {L"MOVE_STAPEL_FARBE", WordKind::FARBE},
    {L"MOVE_STAPEL_WERT", WordKind::WERT},
    {L"MISCHEN_MODE", WordKind::MISCHEN},
    {L"CLICK_ON_LEER", WordKind::CLICK_LEER},
    {L"CLICK_ON_VERDECKT", WordKind::CLICK_VERDECKT},
    {L"WRAP_MODE", WordKind::WRAP},
};
const WordKey ANORDNUNG_WORD_KEYS[] = {{L"CENTER_MODE", WordKind::CENTER}};
const WordKey WUNSCH_WORD_KEYS[] = {{L"FARBE", WordKind::FARBE}, {L"WERT", WordKind::WERT}};

// True when the vocabulary knows the word: it gives another code than the table's fallback,
// or it is the fallback's own word.
bool isKnownWord(WordKind kind, const std::wstring& word)
{
    switch (kind) {
    case WordKind::FARBE:
        return farbeFromString(word) != FARBE_NICHTS || word == L"NICHTS";
    case WordKind::WERT:
        return wertFromString(word) != WERT_NICHTS || word == L"NICHTS";
    case WordKind::STAPELTYP:
        return stapelTypFromString(word) != STAPELTYP_BASIS || word == L"BASIS" || word == L"2" ||
               word == L"FOUNDATION";
    case WordKind::MISCHEN:
        return mischenModeFromString(word) != 0 || word == L"NONE";
    case WordKind::CLICK_LEER:
        return clickOnLeerFromString(word) != 0;
    case WordKind::CLICK_VERDECKT:
        return clickOnVerdecktFromString(word) != 0;
    case WordKind::WRAP:
        return wrapWertFromString(word) != WERT_WRAP_NONE;
    case WordKind::CENTER:
        return word == L"MIN" || word == L"MEDIAN" || word == L"MAX" || word == L"VERH";
    }
    return false;
}

// Appends "path/KEY=word" for every word of the node's rule keys that the vocabulary lacks.
template <size_t N>
void collectUnknownWords(const XMLNode& node, const WordKey (&keys)[N], const std::wstring& path,
                         std::vector<std::wstring>& out)
{
    for (const WordKey& key : keys) {
        const Lanthorn::XMLAttribute* attribute = node.getAttribute(key.key);
        if (attribute == nullptr)
            continue;
        for (const std::wstring& word : splitBlanks(attribute->getValue()))
            if (!isKnownWord(key.kind, word))
                out.push_back(path + L"/" + key.key + L"=" + word);
    }
}

// Every unknown rule word of a variant tree: root, templates, piles, their layouts and wishes.
std::vector<std::wstring> unknownWords(const XMLNode& root)
{
    std::vector<std::wstring> out;
    collectUnknownWords(root, ROOT_WORD_KEYS, L"", out);
    for (const XMLNode* stapel : root.children()) {
        if (stapel->getName() != L"STAPEL" && stapel->getName() != L"STAPEL_VORLAGE")
            continue;
        const Lanthorn::XMLAttribute* name = stapel->getAttribute(L"NAME");
        const std::wstring path = stapel->getName() + L" " + (name ? name->getValue() : L"?");
        collectUnknownWords(*stapel, STAPEL_WORD_KEYS, path, out);
        for (const XMLNode* anordnung : stapel->children()) {
            if (anordnung->getName() != L"ANORDNUNG")
                continue;
            collectUnknownWords(*anordnung, ANORDNUNG_WORD_KEYS, path + L"/ANORDNUNG", out);
            if (const XMLNode* wuensche = anordnung->getChild(L"WUENSCHE"))
                for (const XMLNode* wunsch : wuensche->children())
                    collectUnknownWords(*wunsch, WUNSCH_WORD_KEYS, path + L"/WUNSCH", out);
        }
    }
    return out;
}

// [SECTION] Card notation

// A card written as value and suit letter, "v" appended for face down: "TS" the ten of spades
// face up, "5Dv" the five of diamonds face down. Values A 2-9 T J Q K, suits C(lubs) D(iamonds)
// S(pades) H(earts).
struct CardText {
    Farbe farbe;
    Wert wert;
    bool faceUp;
};

bool parseCard(const std::wstring& token, CardText& out)
{
    static const std::wstring VALUES = L"A23456789TJQK";
    static const std::wstring SUITS = L"CDSH"; // KREUZ, KARO, PIK, HERZ
    if (token.size() < 2 || token.size() > 3 || (token.size() == 3 && token[2] != L'v'))
        return false;
    const size_t wert = VALUES.find(token[0]);
    const size_t farbe = SUITS.find(token[1]);
    if (wert == std::wstring::npos || farbe == std::wstring::npos)
        return false;
    out = CardText{Farbe(farbe), Wert(wert), token.size() == 2};
    return true;
}

// [SECTION] Fixture

// Mounts the packed archive once; each test gets a fresh style manager with a style and game
// style named as the shipped ones, a card set of 88 x 128, and a fresh card manager. Cards
// made by a test are released after the manager is gone.
class VariantDataTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static const bool mounted = mountBuiltArchive();
        s_mounted = mounted;
    }

    void SetUp() override
    {
        ASSERT_TRUE(s_mounted) << "the build packs the archive before the tests run";
        Kartenmanager::destroyInstance();
        StyleManager::destroyInstance();
        XMLNode styles;
        ASSERT_TRUE(Lanthorn::readXML(styles,
                                      L"<STYLES><STYLE NAME=\"CLASSIC\"><STAPEL VERSCHIEBUNG=\"1 1\"/></STYLE>"
                                      L"<GAMESTYLE NAME=\"CLASSIC\" UNDO_PENALTY=\"0\"/></STYLES>",
                                      1));
        StyleManager::getInstance()->load(styles);
        XMLNode set;
        ASSERT_TRUE(Lanthorn::readXML(set, L"<KARTENSET NAME=\"TEST\" DEFAULT_SIZE=\"88 128\"/>", 1));
        auto* kartenset = new Kartenset(set);
        StyleManager::getInstance()->addKartenset(kartenset);
        StyleManager::getInstance()->selectKartenset(kartenset);
        kartenset->release();
    }

    void TearDown() override
    {
        Kartenmanager::destroyInstance();
        for (Karte* karte : m_karten)
            karte->release();
        m_karten.clear();
        StyleManager::destroyInstance();
    }

    static Kartenmanager* manager() { return Kartenmanager::getInstance(); }

    // Reads a shipped variant from the archive into `root` and loads it on a reset table.
    static bool loadVariant(const std::wstring& file, XMLNode& root)
    {
        if (!Lanthorn::readXML(root, dataName(file), 0))
            return false;
        manager()->reset();
        manager()->load(root, dataName(file));
        return true;
    }

    static bool loadVariant(const std::wstring& file)
    {
        XMLNode root;
        return loadVariant(file, root);
    }

    // Deals the loaded variant with a game number, at once (no flights).
    static void deal(const std::wstring& number)
    {
        manager()->startGame(nullptr, number, true, {}, {}, 0.0f);
    }

    // Lays out a table written as "T1: 5Dv TS 9H | F1: AH": each pile's cards bottom first.
    // False (with a failure) for an unknown pile or card, or a card the pile does not take.
    bool setUpTable(const std::wstring& text)
    {
        std::wstring segment;
        std::wistringstream in(text);
        while (std::getline(in, segment, L'|')) {
            const size_t colon = segment.find(L':');
            if (colon == std::wstring::npos) {
                ADD_FAILURE() << "no pile in \"" << ascii(segment) << "\"";
                return false;
            }
            const std::vector<std::wstring> name = splitBlanks(segment.substr(0, colon));
            Kartenstapel* stapel = name.size() == 1 ? manager()->findStapel(name[0]) : nullptr;
            if (stapel == nullptr) {
                ADD_FAILURE() << "no pile \"" << ascii(segment.substr(0, colon)) << "\"";
                return false;
            }
            for (const std::wstring& token : splitBlanks(segment.substr(colon + 1))) {
                CardText want{};
                if (!parseCard(token, want)) {
                    ADD_FAILURE() << "bad card \"" << ascii(token) << "\"";
                    return false;
                }
                auto* karte = new Karte(want.wert, want.farbe, 0, unsigned(m_karten.size()));
                m_karten.push_back(karte);
                karte->setVisible(want.faceUp, 0.0f, 0.0f);
                if (!stapel->addKarte(karte, nullptr, true, true)) {
                    ADD_FAILURE() << ascii(stapel->getName()) << " has no room for " << ascii(token);
                    return false;
                }
            }
        }
        return true;
    }

    // The card at `index` of a pile's card order (bottom first), or null.
    static Karte* karteAt(const std::wstring& stapelName, int index)
    {
        Kartenstapel* stapel = manager()->findStapel(stapelName);
        if (stapel == nullptr || index < 0)
            return nullptr;
        std::vector<Karte*> karten;
        stapel->getKarten(karten, true, true);
        return size_t(index) < karten.size() ? karten[size_t(index)] : nullptr;
    }

    static bool s_mounted;
    std::vector<Karte*> m_karten;
};

bool VariantDataTest::s_mounted = false;

// [SECTION] Files and keys

// The games this folder ships; the checks below run over every file found there.
TEST_F(VariantDataTest, ShipsTheVariantsAndPacksEveryFile)
{
    const std::vector<std::wstring> files = variantFiles();
    for (const wchar_t* expected :
         {L"Canfield.sol", L"FortyThieves.sol", L"FreeCell.sol", L"Golf.sol", L"KlondikeDrawOne.sol",
          L"KlondikeDrawThree.sol", L"Pyramid.sol", L"Scorpion.sol", L"SpiderFourSuits.sol", L"SpiderOneSuit.sol",
          L"SpiderTwoSuits.sol", L"TriPeaks.sol", L"Yukon.sol"})
        EXPECT_NE(std::find(files.begin(), files.end(), expected), files.end()) << ascii(expected);
    for (const std::wstring& file : files) {
        XMLNode root;
        EXPECT_TRUE(Lanthorn::readXML(root, dataName(file), 0)) << ascii(file) << " is not in the archive";
    }
}

// Every attribute and child of every file is read by some loader, and loading logs nothing:
// a misspelt key or a value the loaders refuse shows here.
TEST_F(VariantDataTest, EveryKeyIsReadAndNothingIsLogged)
{
    for (const std::wstring& file : variantFiles()) {
        SCOPED_TRACE(ascii(file));
        LogCapture log;
        XMLNode root;
        ASSERT_TRUE(loadVariant(file, root));
        std::vector<std::wstring> unread;
        root.collectUnread(root.getName(), unread);
        std::string list;
        for (const std::wstring& path : unread)
            list += ' ' + ascii(path);
        EXPECT_TRUE(unread.empty()) << "unread:" << list;
        EXPECT_EQ(log.text, "");
    }
}

// The check above sees faults: a misspelt key stays unread, and a pile kind word that the
// loader refuses is logged.
TEST_F(VariantDataTest, TheLoadCheckSeesMisspeltKeysAndLoggedErrors)
{
    LogCapture log;
    XMLNode root;
    ASSERT_TRUE(Lanthorn::readXML(
        root, L"<V SHOW_STAPEL_TYP=\"Tableau\"><STAPEL NAME=\"A\" ACCEPT_KARTE_FARBE=\"ROT\"/></V>", 1));
    manager()->reset();
    manager()->load(root, L"broken.sol");
    std::vector<std::wstring> unread;
    root.collectUnread(root.getName(), unread);
    EXPECT_EQ(unread, std::vector<std::wstring>{L"V/STAPEL/ACCEPT_KARTE_FARBE"});
    EXPECT_NE(log.text.find("Tableau"), std::string::npos) << log.text;
}

// Every rule word is one of the vocabulary: an unknown word would silently become NICHTS (no
// card) or BASIS.
TEST_F(VariantDataTest, EveryRuleWordIsKnown)
{
    for (const std::wstring& file : variantFiles()) {
        XMLNode root;
        ASSERT_TRUE(Lanthorn::readXML(root, dataName(file), 0)) << ascii(file);
        std::string list;
        for (const std::wstring& entry : unknownWords(root))
            list += ' ' + ascii(entry);
        EXPECT_EQ(list, "") << ascii(file);
    }
}

// The checker itself: it finds a misspelt word in each kind of key, and passes the fallback
// words that are real words.
TEST_F(VariantDataTest, UnknownWordsAreFound)
{
    XMLNode root;
    ASSERT_TRUE(Lanthorn::readXML(
        root,
        L"<V KARTEN_WERT=\"ALLES k11\" SHOW_STAPEL_TYP=\"FOUNDATION\">"
        L"<STAPEL NAME=\"A\" STAPELTYP=\"Tableau\" ACCEPT_KARTEN_FARBE=\"NICHTS\" MISCHEN_MODE=\"SICHTBAR NONE\""
        L" CLICK_ON_LEER=\"HOLEN_VERKN_ALLE STAPEL_MISCH\" WRAP_MODE=\"ASS 11\">"
        L"<ANORDNUNG CENTER_MODE=\"MIN MITTE\"><WUENSCHE><WUNSCH FARBE=\"HERZEN\" WERT=\"gDAME\"/></WUENSCHE>"
        L"</ANORDNUNG></STAPEL></V>",
        1));
    const std::vector<std::wstring> expected = {
        L"/KARTEN_WERT=k11",
        L"STAPEL A/STAPELTYP=Tableau",
        L"STAPEL A/CLICK_ON_LEER=STAPEL_MISCH",
        L"STAPEL A/WRAP_MODE=11",
        L"STAPEL A/ANORDNUNG/CENTER_MODE=MITTE",
        L"STAPEL A/WUNSCH/FARBE=HERZEN",
    };
    EXPECT_EQ(unknownWords(root), expected);
}

// Each file names a game style of the shipped styles file, and no two variants share a NAME.
TEST_F(VariantDataTest, GameStylesExistAndNamesAreUnique)
{
    XMLNode styles;
    ASSERT_TRUE(Lanthorn::readXML(styles, L"data\\Styles.sty", 0));
    std::set<std::wstring> gameStyles;
    for (const XMLNode* child : styles.children())
        if (child->getName() == L"GAMESTYLE" && child->getAttribute(L"NAME") != nullptr)
            gameStyles.insert(child->getAttribute(L"NAME")->getValue());
    std::set<std::wstring> names;
    for (const std::wstring& file : variantFiles()) {
        XMLNode root;
        ASSERT_TRUE(Lanthorn::readXML(root, dataName(file), 0)) << ascii(file);
        const Lanthorn::XMLAttribute* gameStyle = root.getAttribute(L"GAMESTYLE");
        ASSERT_NE(gameStyle, nullptr) << ascii(file);
        EXPECT_EQ(gameStyles.count(gameStyle->getValue()), 1u) << ascii(file);
        const Lanthorn::XMLAttribute* name = root.getAttribute(L"NAME");
        ASSERT_NE(name, nullptr) << ascii(file);
        EXPECT_TRUE(names.insert(name->getValue()).second) << ascii(file) << " repeats " << ascii(name->getValue());
    }
}

// Every pile name in a pile's lists names a pile of the variant, every pile name is unique
// (lookups find only the first), templates named by "VORLAGE" exist, and every "NEXT" name of
// a layout names a layout of its pile.
TEST_F(VariantDataTest, EveryNamedPileAndLayoutExists)
{
    for (const std::wstring& file : variantFiles()) {
        SCOPED_TRACE(ascii(file));
        XMLNode root;
        ASSERT_TRUE(loadVariant(file, root));
        for (const XMLNode* child : root.children()) {
            const Lanthorn::XMLAttribute* vorlage = child->getAttribute(L"VORLAGE");
            if (vorlage != nullptr) {
                EXPECT_NE(manager()->findStapelVorlage(vorlage->getValue()), nullptr) << ascii(vorlage->getValue());
            }
        }
        std::set<std::wstring> seen;
        for (Kartenstapel* stapel : manager()->getStapel()) {
            const std::string where = ascii(stapel->getName());
            EXPECT_TRUE(seen.insert(stapel->getName()).second) << where << " twice";
            for (const std::vector<std::wstring>* list :
                 {&stapel->getQuellStapel(), &stapel->getZielStapel(), &stapel->getVerknuepft(),
                  &stapel->getAutoFillStapel(), &stapel->getPairGoal()})
                for (const std::wstring& name : *list)
                    EXPECT_NE(manager()->findStapel(name), nullptr) << where << " names " << ascii(name);
            ASSERT_NE(stapel->getRootAnordnung(), nullptr) << where;
            for (Kartenstapel::Anordnung* anordnung : stapel->getAnordnungen())
                for (const std::wstring& next : anordnung->getNextNames())
                    EXPECT_NE(stapel->findAnordnung(next), nullptr) << where << " layout " << ascii(next);
        }
    }
}

// [SECTION] Deals

// Each pile receives exactly its face-down and face-up counts, so every card of the deck lies
// on a pile; and no pile but a stock leaves a free card face down.
TEST_F(VariantDataTest, TheDealPutsEveryCardOnAPile)
{
    for (const std::wstring& file : variantFiles()) {
        SCOPED_TRACE(ascii(file));
        ASSERT_TRUE(loadVariant(file));
        deal(L"7");
        EXPECT_EQ(manager()->getKarten().size(), size_t(manager()->getAnzahlKarten()));
        for (Karte* karte : manager()->getKarten())
            EXPECT_NE(karte->getStapel(), nullptr) << ascii(karte->getName());
        for (Kartenstapel* stapel : manager()->getStapel()) {
            std::vector<Karte*> down, up, free;
            stapel->getKarten(down, true, false);
            stapel->getKarten(up, false, true);
            EXPECT_EQ(down.size(), size_t(stapel->getInitKartenVerdeckt())) << ascii(stapel->getName());
            EXPECT_EQ(up.size(), size_t(stapel->getInitKartenSichtbar())) << ascii(stapel->getName());
            if (stapel->getStapelTyp() == STAPELTYP_VORRAT)
                continue;
            stapel->getFreeKarten(free);
            for (Karte* karte : free)
                EXPECT_TRUE(karte->isVisible()) << ascii(stapel->getName()) << " leaves a free card face down";
        }
    }
}

// The piles of each variant lie apart on the dealt table: no pile or card of one pile touches
// those of another (a misplaced POSITION_REL shows here).
TEST_F(VariantDataTest, NoTwoPilesTouchOnTheDealtTable)
{
    for (const std::wstring& file : variantFiles()) {
        SCOPED_TRACE(ascii(file));
        ASSERT_TRUE(loadVariant(file));
        deal(L"7");
        const std::vector<Kartenstapel*>& stapel = manager()->getStapel();
        std::vector<Lanthorn::RectF> bounds;
        for (Kartenstapel* s : stapel)
            bounds.push_back(s->getBounds(true));
        for (size_t i = 0; i < stapel.size(); ++i)
            for (size_t j = i + 1; j < stapel.size(); ++j)
                EXPECT_FALSE(bounds[i].intersects(bounds[j]))
                    << ascii(stapel[i]->getName()) << " and " << ascii(stapel[j]->getName());
    }
}

// The same game number deals the same table; the next number deals another.
TEST_F(VariantDataTest, AGameNumberReproducesItsDeal)
{
    for (const std::wstring& file : variantFiles()) {
        SCOPED_TRACE(ascii(file));
        ASSERT_TRUE(loadVariant(file));
        deal(L"4711");
        const std::string first = dumpDeal();
        ASSERT_TRUE(loadVariant(file));
        deal(L"4711");
        EXPECT_EQ(dumpDeal(), first);
        ASSERT_TRUE(loadVariant(file));
        deal(L"4712");
        EXPECT_NE(dumpDeal(), first);
    }
}

// [SECTION] Move rules

// One question to a loaded variant's piles on a table laid out by hand: may the card at
// `index` of `source` be picked up (no target), or does `target` take the run from that card
// (dropped on the card at `targetIndex`, or anywhere for -1)?
struct RuleCase {
    const wchar_t* variant;
    const wchar_t* table;
    const wchar_t* source;
    int index;
    const wchar_t* target; // null: a pick-up question
    int targetIndex;
    bool expected;
    const char* why;
};

const RuleCase RULE_CASES[] = {
    // Klondike
    {L"KlondikeDrawOne.sol", L"T2: KS", L"T2", 0, L"T1", -1, true, "a king goes on an empty column"},
    {L"KlondikeDrawOne.sol", L"T2: QH", L"T2", 0, L"T1", -1, false, "only a king goes on an empty column"},
    {L"KlondikeDrawOne.sol", L"T1: TS | T2: 9H", L"T2", 0, L"T1", -1, true, "red nine on black ten"},
    {L"KlondikeDrawOne.sol", L"T1: TS | T2: 9C", L"T2", 0, L"T1", -1, false, "black nine on black ten"},
    {L"KlondikeDrawOne.sol", L"T1: TS | T2: 8H", L"T2", 0, L"T1", -1, false, "a rank is skipped"},
    {L"KlondikeDrawOne.sol", L"T1: 5Dv TS", L"T1", 0, nullptr, 0, false, "a face-down card stays"},
    {L"KlondikeDrawOne.sol", L"T1: 5Dv TS 9H 8C", L"T1", 1, nullptr, 0, true, "an ordered run moves"},
    {L"KlondikeDrawOne.sol", L"T1: TS 9H 8H", L"T1", 0, nullptr, 0, false, "a run out of order stays"},
    {L"KlondikeDrawOne.sol", L"WASTE: AH", L"WASTE", 0, L"F1", -1, true, "an ace starts a foundation"},
    {L"KlondikeDrawOne.sol", L"WASTE: 2H", L"WASTE", 0, L"F1", -1, false, "a two does not start one"},
    {L"KlondikeDrawOne.sol", L"F1: AH | T1: 2H", L"T1", 0, L"F1", -1, true, "up in suit"},
    {L"KlondikeDrawOne.sol", L"F1: AH | T1: 2S", L"T1", 0, L"F1", -1, false, "another suit"},
    {L"KlondikeDrawOne.sol", L"F1: AH | T1: 3S 2H", L"T1", 1, L"F1", -1, true, "the top card of a column"},
    {L"KlondikeDrawOne.sol", L"F1: AH 2H | T1: 3H 2S", L"T1", 0, L"F1", -1, false, "one card at a time"},
    {L"KlondikeDrawOne.sol", L"F1: AH 2H | T1: 3S", L"F1", 1, L"T1", -1, true, "a card comes back from a foundation"},
    {L"KlondikeDrawOne.sol", L"T1: 9H", L"T1", 0, L"WASTE", -1, false, "nothing is dropped on the waste"},
    {L"KlondikeDrawOne.sol", L"STOCK: 5Dv 6D", L"STOCK", 1, nullptr, 0, false, "the stock gives no card by hand"},
    {L"KlondikeDrawThree.sol", L"T1: TS | WASTE: 9H", L"WASTE", 0, L"T1", -1, true, "waste to column"},
    // Spider: any suit builds down, a run moves only in one suit, foundations take 13 in suit
    {L"SpiderFourSuits.sol", L"T1: TS | T2: 9S", L"T2", 0, L"T1", -1, true, "one lower in suit"},
    {L"SpiderFourSuits.sol", L"T1: TS | T2: 9D", L"T2", 0, L"T1", -1, true, "one lower in any suit"},
    {L"SpiderFourSuits.sol", L"T2: QH", L"T2", 0, L"T1", -1, true, "any card on an empty column"},
    {L"SpiderFourSuits.sol", L"T1: 9D 8D 7D", L"T1", 0, nullptr, 0, true, "a run in one suit moves"},
    {L"SpiderFourSuits.sol", L"T1: 9D 8C 7D", L"T1", 0, nullptr, 0, false, "a run in two suits stays"},
    {L"SpiderFourSuits.sol", L"T1: 9D 8C 7C", L"T1", 1, nullptr, 0, true, "the part in one suit moves"},
    {L"SpiderFourSuits.sol", L"T1: KS QS JS TS 9S 8S 7S 6S 5S 4S 3S 2S AS", L"T1", 0, L"F1", -1, true,
     "a whole suit goes to a foundation"},
    {L"SpiderFourSuits.sol", L"T1: QS JS TS 9S 8S 7S 6S 5S 4S 3S 2S AS", L"T1", 0, L"F1", -1, false,
     "twelve cards are not a whole suit"},
    {L"SpiderFourSuits.sol", L"T1: 5H KS QS JS TS 9S 8S 7S 6S 5S 4S 3S 2S AS", L"T1", 1, L"F1", -1, true,
     "the suit is taken from above other cards"},
    {L"SpiderFourSuits.sol", L"T1: KS QS JS TS 9S 8S 7S 6S 5S 4S 3S 2S AS | T2: 5H", L"T2", 0, L"F1", -1, false,
     "a single card never goes to a foundation"},
    {L"SpiderOneSuit.sol", L"T1: KS QS JS TS 9S 8S 7S 6S 5S 4S 3S 2S AS", L"T1", 0, L"F8", -1, true,
     "each of the eight foundations takes a suit"},
    {L"SpiderTwoSuits.sol", L"T1: TS | T2: 9C", L"T2", 0, L"T1", -1, true, "one lower in the other suit"},
    // FreeCell: a run holds one card more than the empty free cells and empty columns
    {L"FreeCell.sol", L"T1: TS 9H 8C", L"T1", 0, nullptr, 0, true, "four empty cells: three cards move"},
    {L"FreeCell.sol", L"C1: 2C | C2: 2D | C3: 2S | T1: TS 9H 8C | T2: 3C | T3: 3D | T4: 3S | T5: 3H | T6: 4C | "
     L"T7: 4D | T8: 4S", L"T1", 0, nullptr, 0, false, "one empty cell, no empty column: three cards stay"},
    {L"FreeCell.sol", L"C1: 2C | C2: 2D | C3: 2S | T1: TS 9H 8C | T2: 3C | T3: 3D | T4: 3S | T5: 3H | T6: 4C | "
     L"T7: 4D | T8: 4S", L"T1", 1, nullptr, 0, true, "one empty cell, no empty column: two cards move"},
    {L"FreeCell.sol", L"C1: 2C | C2: 2D | C3: 2S | C4: 2H | T1: TS 9H | T2: 3C | T3: 3D | T4: 3S | T5: 3H | "
     L"T6: 4C | T7: 4D | T8: 4S", L"T1", 0, nullptr, 0, false, "no empty cell, no empty column: only the top card"},
    {L"FreeCell.sol", L"C1: 2C | C2: 2D | C3: 2S | C4: 2H | T1: TS 9H 8C | T2: 3C | T3: 3D | T4: 3S | T5: 3H | "
     L"T6: 4C | T7: 4D", L"T1", 1, nullptr, 0, true, "no empty cell, one empty column: two cards move"},
    {L"FreeCell.sol", L"C1: 2C | C2: 2D | C3: 2S | C4: 2H | T1: TS 9H 8C | T2: 3C | T3: 3D | T4: 3S | T5: 3H | "
     L"T6: 4C | T7: 4D", L"T1", 0, nullptr, 0, false, "no empty cell, one empty column: three cards stay"},
    {L"FreeCell.sol", L"C1: 2C | C2: 2D | T1: TS 9H 8C 7H | T2: 3C | T3: 3D | T4: 3S | T5: 3H | T6: 4C", L"T1", 0,
     nullptr, 0, true, "two empty cells and two empty columns: five cards may move, four do"},
    {L"FreeCell.sol", L"T1: TS 9H", L"T1", 1, L"C1", -1, true, "a cell takes any card"},
    {L"FreeCell.sol", L"C1: 2C | T1: TS 9H", L"T1", 1, L"C1", -1, false, "a cell holds one card"},
    {L"FreeCell.sol", L"T1: TS 9H", L"T1", 0, L"C1", -1, false, "a cell takes no run"},
    {L"FreeCell.sol", L"C1: 7D", L"C1", 0, L"T2", -1, true, "any card fills an empty column"},
    {L"FreeCell.sol", L"F1: AH | T1: 2H", L"F1", 0, nullptr, 0, false, "foundation cards stay"},
    // Yukon: any face-up card moves with what lies on it
    {L"Yukon.sol", L"T1: 5Dv TS 4H 8C", L"T1", 1, nullptr, 0, true, "a run out of order moves"},
    {L"Yukon.sol", L"T1: 5Dv TS 4H 8C", L"T1", 0, nullptr, 0, false, "a face-down card stays"},
    {L"Yukon.sol", L"T1: TS 4H 8C | T2: JD", L"T1", 0, L"T2", -1, true, "only the moved card must fit"},
    {L"Yukon.sol", L"T1: TD 4H 8C | T2: JD", L"T1", 0, L"T2", -1, false, "the moved card fits in colour"},
    {L"Yukon.sol", L"T1: 5D KS 4H", L"T1", 1, L"T2", -1, true, "a king with cards on it fills an empty column"},
    // Golf: top cards to the foundation, one up or down, nothing on a king
    {L"Golf.sol", L"F: 7H | T1: 3C 8S", L"T1", 1, L"F", -1, true, "one higher"},
    {L"Golf.sol", L"F: 7H | T1: 3C 6H", L"T1", 1, L"F", -1, true, "one lower, same suit too"},
    {L"Golf.sol", L"F: 7H | T1: 3C 9S", L"T1", 1, L"F", -1, false, "two apart"},
    {L"Golf.sol", L"F: 7H | T1: 6C 8S", L"T1", 0, nullptr, 0, false, "a covered card stays"},
    {L"Golf.sol", L"F: KH | T1: QS", L"T1", 0, L"F", -1, false, "nothing goes on a king"},
    {L"Golf.sol", L"F: AH | T1: KS", L"T1", 0, L"F", -1, false, "king and ace do not join"},
    {L"Golf.sol", L"T1: 8S | T2: 7H", L"T2", 0, L"T1", -1, false, "nothing is dropped on a column"},
    // TriPeaks: as Golf, but king and ace join
    {L"TriPeaks.sol", L"F: KH | PEAKS: AS", L"PEAKS", 0, L"F", -1, true, "an ace goes on a king"},
    {L"TriPeaks.sol", L"F: KH | PEAKS: QS", L"PEAKS", 0, L"F", -1, true, "a queen goes on a king"},
    {L"TriPeaks.sol", L"F: AH | PEAKS: KS", L"PEAKS", 0, L"F", -1, true, "a king goes on an ace"},
    {L"TriPeaks.sol", L"F: AH | PEAKS: QS", L"PEAKS", 0, L"F", -1, false, "two apart across the turn"},
    // (the first three cards fill the three tops, the fourth covers the first top)
    {L"TriPeaks.sol", L"PEAKS: 8S 2C 3C 9H", L"PEAKS", 0, nullptr, 0, false, "a covered peak card stays"},
    {L"TriPeaks.sol", L"PEAKS: 8S 2C 3C 9H", L"PEAKS", 1, nullptr, 0, true, "an uncovered peak card moves"},
    // Pyramid: pairs adding up to 13, kings alone
    {L"Pyramid.sol", L"WASTE: 7H | PYRAMID: 6C", L"PYRAMID", 0, L"WASTE", -1, true, "six and seven pair"},
    {L"Pyramid.sol", L"WASTE: 7H | PYRAMID: 5C", L"PYRAMID", 0, L"WASTE", -1, false, "five and seven do not"},
    {L"Pyramid.sol", L"WASTE: QH | PYRAMID: AC", L"WASTE", 0, L"PYRAMID", 0, true, "a waste queen pairs with an ace"},
    {L"Pyramid.sol", L"PYRAMID: 2C 8S 5D", L"PYRAMID", 1, L"PYRAMID", 2, true, "two free pyramid cards pair"},
    {L"Pyramid.sol", L"PYRAMID: 2C 8S 6D", L"PYRAMID", 1, L"PYRAMID", 2, false, "eight and six do not"},
    {L"Pyramid.sol", L"PYRAMID: 2C 8S 5D", L"PYRAMID", 0, nullptr, 0, false, "a covered card stays"},
    {L"Pyramid.sol", L"PYRAMID: 8C 9S 5D", L"PYRAMID", 2, L"PYRAMID", 0, false, "a face-up covered card does not pair"},
    {L"Pyramid.sol", L"WASTE: 5H | PYRAMID: 8C 9S 5D", L"WASTE", 0, L"PYRAMID", 0, false,
     "nor with the waste's top card"},
    {L"Pyramid.sol", L"PYRAMID: KC", L"PYRAMID", 0, L"DISCARD", -1, true, "a king goes to the discard alone"},
    {L"Pyramid.sol", L"PYRAMID: QC", L"PYRAMID", 0, L"DISCARD", -1, false, "a queen does not"},
    {L"Pyramid.sol", L"DISCARD: 6C 7H | WASTE: KD", L"WASTE", 0, L"DISCARD", -1, true, "on earlier pairs too"},
    // Forty Thieves: down in suit, one card at a time
    {L"FortyThieves.sol", L"T1: TS | T2: 9S", L"T2", 0, L"T1", -1, true, "one lower in suit"},
    {L"FortyThieves.sol", L"T1: TS | T2: 9C", L"T2", 0, L"T1", -1, false, "another suit of the colour"},
    {L"FortyThieves.sol", L"T1: TS 9S", L"T1", 0, nullptr, 0, false, "runs do not move"},
    {L"FortyThieves.sol", L"T2: 4D", L"T2", 0, L"T1", -1, true, "any card on an empty column"},
    {L"FortyThieves.sol", L"T1: TS | WASTE: 9S", L"WASTE", 0, L"T1", -1, true, "waste to column"},
    {L"FortyThieves.sol", L"F1: AS 2S", L"F1", 1, nullptr, 0, false, "foundation cards stay"},
    // Canfield: ranks turn from king to ace
    {L"Canfield.sol", L"T1: AS | T2: KH", L"T2", 0, L"T1", -1, true, "a red king on a black ace"},
    {L"Canfield.sol", L"T1: AS | T2: KC", L"T2", 0, L"T1", -1, false, "a black king on a black ace"},
    {L"Canfield.sol", L"F1: KH | WASTE: AH", L"WASTE", 0, L"F1", -1, true, "an ace on a king of its suit"},
    {L"Canfield.sol", L"F1: KH | WASTE: AD", L"WASTE", 0, L"F1", -1, false, "not of another suit"},
    {L"Canfield.sol", L"RESERVE: 3Cv 9D", L"RESERVE", 1, L"T1", -1, true, "the reserve gives its top card"},
    {L"Canfield.sol", L"T1: 8S 7H 6C", L"T1", 0, nullptr, 0, true, "an ordered run moves"},
    // Scorpion: down in suit, any face-up card with what lies on it, kings on empty columns
    {L"Scorpion.sol", L"T1: 5Dv TS 4H 8C", L"T1", 1, nullptr, 0, true, "a run out of order moves"},
    {L"Scorpion.sol", L"T1: TS 4H 8C | T2: JS", L"T1", 0, L"T2", -1, true, "one lower in suit"},
    {L"Scorpion.sol", L"T1: TS 4H 8C | T2: JC", L"T1", 0, L"T2", -1, false, "another suit of the colour"},
    {L"Scorpion.sol", L"T1: 4H QS", L"T1", 1, L"T2", -1, false, "only a king goes on an empty column"},
    {L"Scorpion.sol", L"T1: KH QH JH TH 9H 8H 7H 6H 5H 4H 3H 2H AH", L"T1", 0, L"F1", -1, true,
     "a whole suit goes to a foundation"},
};

TEST_F(VariantDataTest, PilesFollowTheRulesOfTheirGame)
{
    for (const RuleCase& c : RULE_CASES) {
        SCOPED_TRACE(ascii(c.variant) + ": " + c.why);
        ASSERT_TRUE(loadVariant(c.variant));
        if (!setUpTable(c.table))
            continue;
        Karte* karte = karteAt(c.source, c.index);
        ASSERT_NE(karte, nullptr);
        Kartenstapel* source = manager()->findStapel(c.source);
        if (c.target == nullptr) {
            EXPECT_EQ(source->canPickUp(karte), c.expected);
            continue;
        }
        Kartenstapel* target = manager()->findStapel(c.target);
        ASSERT_NE(target, nullptr);
        Karte* onto = c.targetIndex < 0 ? nullptr : karteAt(c.target, c.targetIndex);
        const Kartenstapel::Run run = karte->getRun(false, 0, UINT_MAX);
        EXPECT_EQ(target->acceptsRun(run, onto), c.expected);
    }
}

// [SECTION] Pinned deals

// One deal per variant, pinned: a change to the deal, the deck, the layouts' fill order or the
// variant file shows here. When a variant file changes on purpose, its deal is pinned anew.
struct PinnedDeal {
    const wchar_t* variant;
    const wchar_t* number;
    const wchar_t* dump;
};

const PinnedDeal PINNED_DEALS[] = {
    {L"Canfield.sol", L"12345",
     L"STOCK: [KREUZ 6 v][HERZ DAME v][KARO 4 v][PIK 6 v][PIK 5 v][KARO 7 v][KREUZ K\u00D6NIG v][KARO 3 v]"
     L"[KREUZ DAME v][PIK 2 v][KREUZ 8 v][HERZ 9 v][HERZ 3 v][KARO 10 v][PIK DAME v][HERZ 8 v][PIK ASS v]"
     L"[PIK 3 v][KARO 8 v][KREUZ ASS v][KARO BUBE v][HERZ 10 v][KREUZ BUBE v][HERZ ASS v][KREUZ 3 v]"
     L"[HERZ BUBE v][HERZ 4 v][HERZ K\u00D6NIG v][KARO K\u00D6NIG v][HERZ 2 v][KREUZ 7 v][HERZ 7 v]"
     L"[PIK 9 v][KREUZ 4 v]\n"
     L"WASTE:\n"
     L"F1: [PIK 7 ^]\n"
     L"F2:\n"
     L"F3:\n"
     L"F4:\n"
     L"RESERVE: [PIK 10 v][KARO 6 v][KREUZ 9 v][HERZ 5 v][KREUZ 2 v][PIK BUBE v][KARO 2 v][KREUZ 10 v]"
     L"[KREUZ 5 v][HERZ 6 v][KARO 9 v][PIK 8 v][PIK 4 ^]\n"
     L"T1: [PIK K\u00D6NIG ^]\n"
     L"T2: [KARO DAME ^]\n"
     L"T3: [KARO 5 ^]\n"
     L"T4: [KARO ASS ^]"},
    {L"FortyThieves.sol", L"12345",
     L"STOCK: [HERZ DAME v][KREUZ 4 v][PIK 2 v][KREUZ K\u00D6NIG v][PIK 5 v][HERZ 8 v][KREUZ 3 v]"
     L"[KREUZ 6 v][KARO 9 v][PIK 9 v][KREUZ 10 v][HERZ ASS v][HERZ 3 v][KREUZ BUBE v][KARO ASS v][PIK 4 v]"
     L"[KREUZ ASS v][KARO DAME v][KARO 10 v][PIK 8 v][PIK DAME v][KREUZ 7 v][HERZ 10 v][HERZ 3 v][PIK 10 v]"
     L"[PIK K\u00D6NIG v][HERZ 4 v][KREUZ 6 v][KARO 6 v][KARO DAME v][KREUZ 9 v][KREUZ BUBE v][KARO 6 v]"
     L"[HERZ 5 v][KARO 2 v][KARO K\u00D6NIG v][KARO ASS v][KREUZ 2 v][KREUZ 10 v][KREUZ 5 v][PIK 8 v]"
     L"[HERZ BUBE v][PIK 3 v][HERZ DAME v][PIK 3 v][KARO BUBE v][KREUZ 4 v][HERZ 5 v][KARO 8 v][KREUZ 8 v]"
     L"[PIK 6 v][HERZ BUBE v][HERZ 6 v][KARO 4 v][HERZ 4 v][KREUZ ASS v][HERZ K\u00D6NIG v][PIK 9 v]"
     L"[PIK 7 v][KARO 10 v][KREUZ 3 v][HERZ 10 v][KARO 7 v][PIK DAME v]\n"
     L"WASTE:\n"
     L"F1:\n"
     L"F2:\n"
     L"F3:\n"
     L"F4:\n"
     L"F5:\n"
     L"F6:\n"
     L"F7:\n"
     L"F8:\n"
     L"T1: [HERZ K\u00D6NIG ^][KARO 3 ^][PIK 2 ^][PIK BUBE ^]\n"
     L"T2: [KARO BUBE ^][HERZ 8 ^][KREUZ 2 ^][KREUZ DAME ^]\n"
     L"T3: [HERZ 9 ^][PIK 10 ^][PIK BUBE ^][KREUZ 8 ^]\n"
     L"T4: [HERZ ASS ^][KARO 7 ^][PIK 6 ^][PIK 7 ^]\n"
     L"T5: [KREUZ DAME ^][HERZ 2 ^][PIK K\u00D6NIG ^][KARO 4 ^]\n"
     L"T6: [HERZ 2 ^][PIK 4 ^][KARO 9 ^][HERZ 7 ^]\n"
     L"T7: [KARO 3 ^][KARO 2 ^][PIK ASS ^][KREUZ 9 ^]\n"
     L"T8: [KREUZ 7 ^][HERZ 7 ^][KARO 5 ^][PIK ASS ^]\n"
     L"T9: [KARO K\u00D6NIG ^][KARO 8 ^][KARO 5 ^][HERZ 9 ^]\n"
     L"T10: [PIK 5 ^][KREUZ K\u00D6NIG ^][KREUZ 5 ^][HERZ 6 ^]"},
    {L"FreeCell.sol", L"12345",
     L"F1:\n"
     L"F2:\n"
     L"F3:\n"
     L"F4:\n"
     L"C1:\n"
     L"C2:\n"
     L"C3:\n"
     L"C4:\n"
     L"T1: [KREUZ 6 ^][HERZ DAME ^][KARO 4 ^][PIK 6 ^][PIK 5 ^][KARO 7 ^][KREUZ K\u00D6NIG ^]\n"
     L"T2: [KARO 3 ^][KREUZ DAME ^][PIK 2 ^][KREUZ 8 ^][HERZ 9 ^][HERZ 3 ^][KARO 10 ^]\n"
     L"T3: [PIK DAME ^][HERZ 8 ^][PIK ASS ^][PIK 3 ^][KARO 8 ^][KREUZ ASS ^][KARO BUBE ^]\n"
     L"T4: [HERZ 10 ^][KREUZ BUBE ^][HERZ ASS ^][KREUZ 3 ^][HERZ BUBE ^][HERZ 4 ^][HERZ K\u00D6NIG ^]\n"
     L"T5: [KARO K\u00D6NIG ^][HERZ 2 ^][KREUZ 7 ^][HERZ 7 ^][PIK 9 ^][KREUZ 4 ^]\n"
     L"T6: [PIK 7 ^][PIK 10 ^][KARO 6 ^][KREUZ 9 ^][HERZ 5 ^][KREUZ 2 ^]\n"
     L"T7: [PIK BUBE ^][KARO 2 ^][KREUZ 10 ^][KREUZ 5 ^][HERZ 6 ^][KARO 9 ^]\n"
     L"T8: [PIK 8 ^][PIK 4 ^][PIK K\u00D6NIG ^][KARO DAME ^][KARO 5 ^][KARO ASS ^]"},
    {L"Golf.sol", L"12345",
     L"T1: [KREUZ 6 ^][HERZ DAME ^][KARO 4 ^][PIK 6 ^][PIK 5 ^]\n"
     L"T2: [KARO 7 ^][KREUZ K\u00D6NIG ^][KARO 3 ^][KREUZ DAME ^][PIK 2 ^]\n"
     L"T3: [KREUZ 8 ^][HERZ 9 ^][HERZ 3 ^][KARO 10 ^][PIK DAME ^]\n"
     L"T4: [HERZ 8 ^][PIK ASS ^][PIK 3 ^][KARO 8 ^][KREUZ ASS ^]\n"
     L"T5: [KARO BUBE ^][HERZ 10 ^][KREUZ BUBE ^][HERZ ASS ^][KREUZ 3 ^]\n"
     L"T6: [HERZ BUBE ^][HERZ 4 ^][HERZ K\u00D6NIG ^][KARO K\u00D6NIG ^][HERZ 2 ^]\n"
     L"T7: [KREUZ 7 ^][HERZ 7 ^][PIK 9 ^][KREUZ 4 ^][PIK 7 ^]\n"
     L"F: [PIK 10 ^]\n"
     L"STOCK: [KARO 6 v][KREUZ 9 v][HERZ 5 v][KREUZ 2 v][PIK BUBE v][KARO 2 v][KREUZ 10 v][KREUZ 5 v]"
     L"[HERZ 6 v][KARO 9 v][PIK 8 v][PIK 4 v][PIK K\u00D6NIG v][KARO DAME v][KARO 5 v][KARO ASS v]"},
    {L"KlondikeDrawOne.sol", L"12345",
     L"STOCK: [KREUZ 6 v][HERZ DAME v][KARO 4 v][PIK 6 v][PIK 5 v][KARO 7 v][KREUZ K\u00D6NIG v][KARO 3 v]"
     L"[KREUZ DAME v][PIK 2 v][KREUZ 8 v][HERZ 9 v][HERZ 3 v][KARO 10 v][PIK DAME v][HERZ 8 v][PIK ASS v]"
     L"[PIK 3 v][KARO 8 v][KREUZ ASS v][KARO BUBE v][HERZ 10 v][KREUZ BUBE v][HERZ ASS v]\n"
     L"WASTE:\n"
     L"F1:\n"
     L"F2:\n"
     L"F3:\n"
     L"F4:\n"
     L"T1: [KREUZ 3 ^]\n"
     L"T2: [HERZ BUBE v][HERZ 4 ^]\n"
     L"T3: [HERZ K\u00D6NIG v][KARO K\u00D6NIG v][HERZ 2 ^]\n"
     L"T4: [KREUZ 7 v][HERZ 7 v][PIK 9 v][KREUZ 4 ^]\n"
     L"T5: [PIK 7 v][PIK 10 v][KARO 6 v][KREUZ 9 v][HERZ 5 ^]\n"
     L"T6: [KREUZ 2 v][PIK BUBE v][KARO 2 v][KREUZ 10 v][KREUZ 5 v][HERZ 6 ^]\n"
     L"T7: [KARO 9 v][PIK 8 v][PIK 4 v][PIK K\u00D6NIG v][KARO DAME v][KARO 5 v][KARO ASS ^]"},
    {L"KlondikeDrawThree.sol", L"12345",
     L"STOCK: [KREUZ 6 v][HERZ DAME v][KARO 4 v][PIK 6 v][PIK 5 v][KARO 7 v][KREUZ K\u00D6NIG v][KARO 3 v]"
     L"[KREUZ DAME v][PIK 2 v][KREUZ 8 v][HERZ 9 v][HERZ 3 v][KARO 10 v][PIK DAME v][HERZ 8 v][PIK ASS v]"
     L"[PIK 3 v][KARO 8 v][KREUZ ASS v][KARO BUBE v][HERZ 10 v][KREUZ BUBE v][HERZ ASS v]\n"
     L"WASTE:\n"
     L"F1:\n"
     L"F2:\n"
     L"F3:\n"
     L"F4:\n"
     L"T1: [KREUZ 3 ^]\n"
     L"T2: [HERZ BUBE v][HERZ 4 ^]\n"
     L"T3: [HERZ K\u00D6NIG v][KARO K\u00D6NIG v][HERZ 2 ^]\n"
     L"T4: [KREUZ 7 v][HERZ 7 v][PIK 9 v][KREUZ 4 ^]\n"
     L"T5: [PIK 7 v][PIK 10 v][KARO 6 v][KREUZ 9 v][HERZ 5 ^]\n"
     L"T6: [KREUZ 2 v][PIK BUBE v][KARO 2 v][KREUZ 10 v][KREUZ 5 v][HERZ 6 ^]\n"
     L"T7: [KARO 9 v][PIK 8 v][PIK 4 v][PIK K\u00D6NIG v][KARO DAME v][KARO 5 v][KARO ASS ^]"},
    {L"Pyramid.sol", L"12345",
     L"PYRAMID: [KREUZ 6 ^][HERZ DAME ^][PIK 6 ^][KREUZ K\u00D6NIG ^][KREUZ 8 ^][HERZ 8 ^][HERZ 10 ^]"
     L"[KREUZ BUBE ^][PIK ASS ^][HERZ ASS ^][HERZ 9 ^][PIK 3 ^][KREUZ 3 ^][KARO 3 ^][HERZ 3 ^][KARO 8 ^]"
     L"[HERZ BUBE ^][PIK 5 ^][KREUZ DAME ^][KARO 10 ^][KREUZ ASS ^][HERZ 4 ^][KARO 4 ^][KARO 7 ^][PIK 2 ^]"
     L"[PIK DAME ^][KARO BUBE ^][HERZ K\u00D6NIG ^]\n"
     L"STOCK: [KARO K\u00D6NIG v][HERZ 2 v][KREUZ 7 v][HERZ 7 v][PIK 9 v][KREUZ 4 v][PIK 7 v][PIK 10 v]"
     L"[KARO 6 v][KREUZ 9 v][HERZ 5 v][KREUZ 2 v][PIK BUBE v][KARO 2 v][KREUZ 10 v][KREUZ 5 v][HERZ 6 v]"
     L"[KARO 9 v][PIK 8 v][PIK 4 v][PIK K\u00D6NIG v][KARO DAME v][KARO 5 v][KARO ASS v]\n"
     L"WASTE:\n"
     L"DISCARD:"},
    {L"Scorpion.sol", L"12345",
     L"F1:\n"
     L"F2:\n"
     L"F3:\n"
     L"F4:\n"
     L"T1: [KREUZ 6 v][HERZ DAME v][KARO 4 v][PIK 6 ^][PIK 5 ^][KARO 7 ^][KREUZ K\u00D6NIG ^]\n"
     L"T2: [KARO 3 v][KREUZ DAME v][PIK 2 v][KREUZ 8 ^][HERZ 9 ^][HERZ 3 ^][KARO 10 ^]\n"
     L"T3: [PIK DAME v][HERZ 8 v][PIK ASS v][PIK 3 ^][KARO 8 ^][KREUZ ASS ^][KARO BUBE ^]\n"
     L"T4: [HERZ 10 v][KREUZ BUBE v][HERZ ASS v][KREUZ 3 ^][HERZ BUBE ^][HERZ 4 ^][HERZ K\u00D6NIG ^]\n"
     L"T5: [KARO K\u00D6NIG ^][HERZ 2 ^][KREUZ 7 ^][HERZ 7 ^][PIK 9 ^][KREUZ 4 ^][PIK 7 ^]\n"
     L"T6: [PIK 10 ^][KARO 6 ^][KREUZ 9 ^][HERZ 5 ^][KREUZ 2 ^][PIK BUBE ^][KARO 2 ^]\n"
     L"T7: [KREUZ 10 ^][KREUZ 5 ^][HERZ 6 ^][KARO 9 ^][PIK 8 ^][PIK 4 ^][PIK K\u00D6NIG ^]\n"
     L"STOCK: [KARO DAME v][KARO 5 v][KARO ASS v]"},
    {L"SpiderFourSuits.sol", L"12345",
     L"F1:\n"
     L"F2:\n"
     L"F3:\n"
     L"F4:\n"
     L"F5:\n"
     L"F6:\n"
     L"F7:\n"
     L"F8:\n"
     L"T1: [HERZ DAME v][KREUZ 4 v][PIK 2 v][KREUZ K\u00D6NIG v][PIK 5 v][HERZ 8 ^]\n"
     L"T2: [KREUZ 3 v][KREUZ 6 v][KARO 9 v][PIK 9 v][KREUZ 10 v][HERZ ASS ^]\n"
     L"T3: [HERZ 3 v][KREUZ BUBE v][KARO ASS v][PIK 4 v][KREUZ ASS v][KARO DAME ^]\n"
     L"T4: [KARO 10 v][PIK 8 v][PIK DAME v][KREUZ 7 v][HERZ 10 v][HERZ 3 ^]\n"
     L"T5: [PIK 10 v][PIK K\u00D6NIG v][HERZ 4 v][KREUZ 6 v][KARO 6 ^]\n"
     L"T6: [KARO DAME v][KREUZ 9 v][KREUZ BUBE v][KARO 6 v][HERZ 5 ^]\n"
     L"T7: [KARO 2 v][KARO K\u00D6NIG v][KARO ASS v][KREUZ 2 v][KREUZ 10 ^]\n"
     L"T8: [KREUZ 5 v][PIK 8 v][HERZ BUBE v][PIK 3 v][HERZ DAME ^]\n"
     L"T9: [PIK 3 v][KARO BUBE v][KREUZ 4 v][HERZ 5 v][KARO 8 ^]\n"
     L"T10: [KREUZ 8 v][PIK 6 v][HERZ BUBE v][HERZ 6 v][KARO 4 ^]\n"
     L"STOCK: [HERZ 4 v][KREUZ ASS v][HERZ K\u00D6NIG v][PIK 9 v][PIK 7 v][KARO 10 v][KREUZ 3 v][HERZ 10 v]"
     L"[KARO 7 v][PIK DAME v][HERZ K\u00D6NIG v][KARO 3 v][PIK 2 v][PIK BUBE v][KARO BUBE v][HERZ 8 v]"
     L"[KREUZ 2 v][KREUZ DAME v][HERZ 9 v][PIK 10 v][PIK BUBE v][KREUZ 8 v][HERZ ASS v][KARO 7 v][PIK 6 v]"
     L"[PIK 7 v][KREUZ DAME v][HERZ 2 v][PIK K\u00D6NIG v][KARO 4 v][HERZ 2 v][PIK 4 v][KARO 9 v][HERZ 7 v]"
     L"[KARO 3 v][KARO 2 v][PIK ASS v][KREUZ 9 v][KREUZ 7 v][HERZ 7 v][KARO 5 v][PIK ASS v]"
     L"[KARO K\u00D6NIG v][KARO 8 v][KARO 5 v][HERZ 9 v][PIK 5 v][KREUZ K\u00D6NIG v][KREUZ 5 v][HERZ 6 v]"},
    {L"SpiderOneSuit.sol", L"12345",
     L"F1:\n"
     L"F2:\n"
     L"F3:\n"
     L"F4:\n"
     L"F5:\n"
     L"F6:\n"
     L"F7:\n"
     L"F8:\n"
     L"T1: [PIK DAME v][PIK 4 v][PIK 2 v][PIK K\u00D6NIG v][PIK 5 v][PIK 8 ^]\n"
     L"T2: [PIK 3 v][PIK 6 v][PIK 9 v][PIK 9 v][PIK 10 v][PIK ASS ^]\n"
     L"T3: [PIK 3 v][PIK BUBE v][PIK ASS v][PIK 4 v][PIK ASS v][PIK DAME ^]\n"
     L"T4: [PIK 10 v][PIK 8 v][PIK DAME v][PIK 7 v][PIK 10 v][PIK 3 ^]\n"
     L"T5: [PIK 10 v][PIK K\u00D6NIG v][PIK 4 v][PIK 6 v][PIK 6 ^]\n"
     L"T6: [PIK DAME v][PIK 9 v][PIK BUBE v][PIK 6 v][PIK 5 ^]\n"
     L"T7: [PIK 2 v][PIK K\u00D6NIG v][PIK ASS v][PIK 2 v][PIK 10 ^]\n"
     L"T8: [PIK 5 v][PIK 8 v][PIK BUBE v][PIK 3 v][PIK DAME ^]\n"
     L"T9: [PIK 3 v][PIK BUBE v][PIK 4 v][PIK 5 v][PIK 8 ^]\n"
     L"T10: [PIK 8 v][PIK 6 v][PIK BUBE v][PIK 6 v][PIK 4 ^]\n"
     L"STOCK: [PIK 4 v][PIK ASS v][PIK K\u00D6NIG v][PIK 9 v][PIK 7 v][PIK 10 v][PIK 3 v][PIK 10 v]"
     L"[PIK 7 v][PIK DAME v][PIK K\u00D6NIG v][PIK 3 v][PIK 2 v][PIK BUBE v][PIK BUBE v][PIK 8 v][PIK 2 v]"
     L"[PIK DAME v][PIK 9 v][PIK 10 v][PIK BUBE v][PIK 8 v][PIK ASS v][PIK 7 v][PIK 6 v][PIK 7 v]"
     L"[PIK DAME v][PIK 2 v][PIK K\u00D6NIG v][PIK 4 v][PIK 2 v][PIK 4 v][PIK 9 v][PIK 7 v][PIK 3 v]"
     L"[PIK 2 v][PIK ASS v][PIK 9 v][PIK 7 v][PIK 7 v][PIK 5 v][PIK ASS v][PIK K\u00D6NIG v][PIK 8 v]"
     L"[PIK 5 v][PIK 9 v][PIK 5 v][PIK K\u00D6NIG v][PIK 5 v][PIK 6 v]"},
    {L"SpiderTwoSuits.sol", L"12345",
     L"F1:\n"
     L"F2:\n"
     L"F3:\n"
     L"F4:\n"
     L"F5:\n"
     L"F6:\n"
     L"F7:\n"
     L"F8:\n"
     L"T1: [PIK DAME v][KREUZ 4 v][KREUZ 2 v][KREUZ K\u00D6NIG v][KREUZ 5 v][PIK 8 ^]\n"
     L"T2: [KREUZ 3 v][KREUZ 6 v][PIK 9 v][KREUZ 9 v][KREUZ 10 v][PIK ASS ^]\n"
     L"T3: [PIK 3 v][KREUZ BUBE v][PIK ASS v][KREUZ 4 v][KREUZ ASS v][PIK DAME ^]\n"
     L"T4: [PIK 10 v][KREUZ 8 v][KREUZ DAME v][KREUZ 7 v][PIK 10 v][PIK 3 ^]\n"
     L"T5: [KREUZ 10 v][KREUZ K\u00D6NIG v][PIK 4 v][KREUZ 6 v][PIK 6 ^]\n"
     L"T6: [PIK DAME v][KREUZ 9 v][KREUZ BUBE v][PIK 6 v][PIK 5 ^]\n"
     L"T7: [PIK 2 v][PIK K\u00D6NIG v][PIK ASS v][KREUZ 2 v][KREUZ 10 ^]\n"
     L"T8: [KREUZ 5 v][KREUZ 8 v][PIK BUBE v][KREUZ 3 v][PIK DAME ^]\n"
     L"T9: [KREUZ 3 v][PIK BUBE v][KREUZ 4 v][PIK 5 v][PIK 8 ^]\n"
     L"T10: [KREUZ 8 v][KREUZ 6 v][PIK BUBE v][PIK 6 v][PIK 4 ^]\n"
     L"STOCK: [PIK 4 v][KREUZ ASS v][PIK K\u00D6NIG v][KREUZ 9 v][KREUZ 7 v][PIK 10 v][KREUZ 3 v][PIK 10 v]"
     L"[PIK 7 v][KREUZ DAME v][PIK K\u00D6NIG v][PIK 3 v][KREUZ 2 v][KREUZ BUBE v][PIK BUBE v][PIK 8 v]"
     L"[KREUZ 2 v][KREUZ DAME v][PIK 9 v][KREUZ 10 v][KREUZ BUBE v][KREUZ 8 v][PIK ASS v][PIK 7 v]"
     L"[KREUZ 6 v][KREUZ 7 v][KREUZ DAME v][PIK 2 v][KREUZ K\u00D6NIG v][PIK 4 v][PIK 2 v][KREUZ 4 v]"
     L"[PIK 9 v][PIK 7 v][PIK 3 v][PIK 2 v][KREUZ ASS v][KREUZ 9 v][KREUZ 7 v][PIK 7 v][PIK 5 v]"
     L"[KREUZ ASS v][PIK K\u00D6NIG v][PIK 8 v][PIK 5 v][PIK 9 v][KREUZ 5 v][KREUZ K\u00D6NIG v][KREUZ 5 v]"
     L"[PIK 6 v]"},
    {L"TriPeaks.sol", L"12345",
     L"PEAKS: [KREUZ 6 v][PIK 6 v][PIK 2 v][KARO 8 ^][KREUZ ASS ^][KREUZ 8 v][KARO BUBE ^][PIK 5 v]"
     L"[HERZ 9 v][HERZ 10 ^][HERZ DAME v][KARO 7 v][HERZ 3 v][KREUZ BUBE ^][KARO 10 v][HERZ ASS ^]"
     L"[KREUZ K\u00D6NIG v][PIK DAME v][KREUZ 3 ^][KARO 4 v][KARO 3 v][HERZ 8 v][HERZ BUBE ^][PIK ASS v]"
     L"[HERZ 4 ^][KREUZ DAME v][PIK 3 v][HERZ K\u00D6NIG ^]\n"
     L"F: [KARO K\u00D6NIG ^]\n"
     L"STOCK: [HERZ 2 v][KREUZ 7 v][HERZ 7 v][PIK 9 v][KREUZ 4 v][PIK 7 v][PIK 10 v][KARO 6 v][KREUZ 9 v]"
     L"[HERZ 5 v][KREUZ 2 v][PIK BUBE v][KARO 2 v][KREUZ 10 v][KREUZ 5 v][HERZ 6 v][KARO 9 v][PIK 8 v]"
     L"[PIK 4 v][PIK K\u00D6NIG v][KARO DAME v][KARO 5 v][KARO ASS v]"},
    {L"Yukon.sol", L"12345",
     L"F1:\n"
     L"F2:\n"
     L"F3:\n"
     L"F4:\n"
     L"T1: [KREUZ 6 ^]\n"
     L"T2: [HERZ DAME v][KARO 4 ^][PIK 6 ^][PIK 5 ^][KARO 7 ^][KREUZ K\u00D6NIG ^]\n"
     L"T3: [KARO 3 v][KREUZ DAME v][PIK 2 ^][KREUZ 8 ^][HERZ 9 ^][HERZ 3 ^][KARO 10 ^]\n"
     L"T4: [PIK DAME v][HERZ 8 v][PIK ASS v][PIK 3 ^][KARO 8 ^][KREUZ ASS ^][KARO BUBE ^][HERZ 10 ^]\n"
     L"T5: [KREUZ BUBE v][HERZ ASS v][KREUZ 3 v][HERZ BUBE v][HERZ 4 ^][HERZ K\u00D6NIG ^]"
     L"[KARO K\u00D6NIG ^][HERZ 2 ^][KREUZ 7 ^]\n"
     L"T6: [HERZ 7 v][PIK 9 v][KREUZ 4 v][PIK 7 v][PIK 10 v][KARO 6 ^][KREUZ 9 ^][HERZ 5 ^][KREUZ 2 ^]"
     L"[PIK BUBE ^]\n"
     L"T7: [KARO 2 v][KREUZ 10 v][KREUZ 5 v][HERZ 6 v][KARO 9 v][PIK 8 v][PIK 4 ^][PIK K\u00D6NIG ^]"
     L"[KARO DAME ^][KARO 5 ^][KARO ASS ^]"},
};

TEST_F(VariantDataTest, EachVariantDealsItsPinnedTable)
{
    for (const PinnedDeal& pinned : PINNED_DEALS) {
        SCOPED_TRACE(ascii(pinned.variant));
        ASSERT_TRUE(loadVariant(pinned.variant));
        deal(pinned.number);
        EXPECT_EQ(dumpTable(*manager()), std::wstring(pinned.dump));
    }
}

} // namespace
