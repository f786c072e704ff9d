#pragma once
// The clean table the card-table tests start from: fresh card and style managers, a style
// list and one selected card set read from text, and empty particle, statistics and
// achievement records. Also the small helpers many table tests share: a fixture base that
// records sounds, a style whose cards jump, and laying loose cards on piles by hand.

#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "game/progress/AchivementManager.h"
#include "game/particles/PartikelManager.h"
#include "game/progress/StatistikManager.h"
#include "game/table/Karte.h"
#include "game/table/Kartenmanager.h"
#include "game/table/Kartenset.h"
#include "game/table/Kartenstapel.h"
#include "game/table/Style.h"
#include "game/table/StyleManager.h"
#include "tools/tablesolver/TablePlayer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace Solitaire {

// A property tree read from text; the test fails when the text does not parse.
inline Lanthorn::XMLNode parseTableText(const std::wstring& text)
{
    Lanthorn::XMLNode root;
    EXPECT_TRUE(Lanthorn::readXML(root, text, 1)) << "fixture text does not parse";
    return root;
}

// Drops both managers and starts them again (see startCleanManagers): the styles of `stylesText` ("<STYLES>...") and the
// card set of `kartensetText` ("<KARTENSET .../>"), listed and selected; empty progress records.
inline void startCleanTable(const std::wstring& stylesText, const std::wstring& kartensetText)
{
    Lanthorn::XMLNode styles = parseTableText(stylesText);
    Lanthorn::XMLNode set = parseTableText(kartensetText);
    startCleanManagers(styles, set);
}

// A wish of a pile's layout: the card of that suit and value ("PIK", "9") goes to `position`
// when the pile is dealt.
inline std::wstring wish(const int& position, const std::wstring& farbe, const std::wstring& wert)
{
    return L"<WUNSCH POSITION=\"" + std::to_wstring(position) + L"\" FARBE=\"" + farbe + L"\" WERT=\"" + wert +
           L"\"/>";
}

// A pile with one open layout and the given extra attributes; `layout` adds attributes to the
// layout and `wishes` go inside it.
inline std::wstring pile(const std::wstring& name, const std::wstring& attributes, const std::wstring& layout = L"",
                         const std::wstring& wishes = L"")
{
    return L"<STAPEL NAME=\"" + name + L"\" " + attributes + L"><ANORDNUNG NAME=\"A\" MAX_CARDS=\"-1\" " +
           layout + L">" + wishes + L"</ANORDNUNG></STAPEL>";
}

// A name-list child (QUELLSTAPEL, VERKNÜPFT, ...) holding the names as bare values.
inline std::wstring names(const std::wstring& key, const std::vector<std::wstring>& list)
{
    std::wstring text = L"<" + key + L">";
    for (const std::wstring& name : list)
        text += L" \"|" + name + L"|\"";
    return text + L" </" + key + L">";
}

// The lists that let every tableau ("T1" to "T4") and the goal pile "F" exchange cards.
inline const std::wstring kLists = L"<QUELLSTAPEL>\"|F|\" \"|T1|\" \"|T2|\" \"|T3|\" \"|T4|\"</QUELLSTAPEL>"
                                   L"<ZIELSTAPEL>\"|F|\" \"|T1|\" \"|T2|\" \"|T3|\" \"|T4|\"</ZIELSTAPEL>";

// The source tree, for tests that read the shipped data files.
inline const std::filesystem::path SOURCE_DIR = QUINDLE_SOURCE_DIR;

// [SECTION] Fixture base

// The plain clean table: style "S", game style "G" and card set "K" of 88 x 128, with every
// sound handed to playSound recorded in `m_sounds`. Both managers are dropped after each test.
class SoundTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        startCleanTable(L"<STYLES><STYLE NAME=\"S\"/><GAMESTYLE NAME=\"G\"/></STYLES>",
                        L"<KARTENSET NAME=\"K\" DEFAULT_SIZE=\"88 128\"/>");
        setSoundObserver([this](const std::wstring& name) { m_sounds.push_back(name); });
    }

    void TearDown() override
    {
        setSoundObserver(nullptr);
        Kartenmanager::destroyInstance();
        StyleManager::destroyInstance();
    }

    static Kartenmanager* km() { return Kartenmanager::getInstance(); }

    std::vector<std::wstring> m_sounds;
};

// [SECTION] Instant cards

// Makes the selected style's cards jump: arranging, turning and their waits take no time.
// Call inside ASSERT_NO_FATAL_FAILURE: it fails when no style is selected.
inline void makeCardsInstant()
{
    Style* style = StyleManager::getInstance()->getStyle();
    ASSERT_NE(style, nullptr);
    style->anordnenSpeed = style->anordnenSpeedAufdecken = style->anordnenSpeedMove = 0.0f;
    style->anordnenSpeedAuto = style->anordnenSpeedUndo = 0.0f;
    style->makeVisibleSpeed = style->makeInvisibleSpeed = 0.0f;
    style->aufdeckenWaitTimer = 0.0f;
}

// [SECTION] Laying cards by hand

// A card to lay on a pile: suit, value (0 for the ace, 12 for the king) and whether it shows
// its face.
struct LaidKarte {
    Farbe farbe;
    Wert wert;
    bool faceUp;
};

// The first card of that suit and value that lies on no pile; the test fails when there is none.
inline Karte* loose(const Farbe& farbe, const Wert& wert)
{
    for (Karte* karte : Kartenmanager::getInstance()->getKarten())
        if (!karte->getStapel() && karte->getFarbe() == farbe && karte->getWert() == wert)
            return karte;
    ADD_FAILURE() << "no loose card " << int(farbe) << " " << int(wert);
    return nullptr;
}

// Lays loose cards on the named pile, bottom first, each at once with its face as given; the
// cards laid, in that order.
inline std::vector<Karte*> lay(const std::wstring& name, const std::vector<LaidKarte>& cards)
{
    Kartenstapel* stapel = Kartenmanager::getInstance()->findStapel(name);
    std::vector<Karte*> laid;
    for (const LaidKarte& card : cards) {
        Karte* karte = loose(card.farbe, card.wert);
        if (!karte)
            continue;
        EXPECT_TRUE(stapel->addKarte(karte, nullptr, true, true));
        karte->setVisible(card.faceUp, 0.0f, 0.0f);
        laid.push_back(karte);
    }
    stapel->arrange(0.0f);
    return laid;
}

// The named pile's cards, bottom first.
inline std::vector<Karte*> kartenOf(const std::wstring& name)
{
    std::vector<Karte*> karten;
    Kartenmanager::getInstance()->findStapel(name)->getKarten(karten, true, true);
    return karten;
}

} // namespace Solitaire
