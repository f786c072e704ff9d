// Solitaire::SolitaireGame2's jokers, wildcards and finds: the shop, and the card manager's
// reports of found cards, locks and combos.
//
// The shop sells a joker and a wildcard for the player's spendable points, at the prices of
// the game style ("PRICE_JOKER", "PRICE_WILDCARD"). A purchase needs more points than the
// price; it takes the price, puts the card on the variant's joker or wildcard pile, returns to
// the table and shows the card's tutorial strip there. The wildcard becomes the card the shop
// shows, which its arrow buttons step through (value first, then suit). The shop's labels show
// the spendable points and the two prices as number texts, each in its own text key's wording.
//
// The finds: locked cards on the table ask for the strip of the first kind of lock the player
// has not seen yet; a combo raises the longest-combo achievement and, when it reaches its
// second step, counts once more in the combos achievement. The end of the game's tutorial
// strips lets game time run again.
//
// [SECTION] The shop
// [SECTION] The shop's wildcard choice and labels
// [SECTION] Finds
// [SECTION] Tutorial pause

#include "game/app/SolitaireGame2.h"

#include "engine/core/LanthornEngine.h"
#include "engine/core/PerfTimer.h"
#include "engine/gui/GUIMenuManagerN.h"
#include "engine/gui/GUIWindow.h"
#include "game/app/NumberFormat.h"
#include "game/app/PageLabels.h"
#include "game/progress/AchivementManager.h"
#include "game/progress/ExtendedTutorialManager.h"
#include "game/progress/SolTutorialManager.h"
#include "game/table/GameStyle.h"
#include "game/table/Karte.h"
#include "game/table/KartenObjekt.h"
#include "game/table/Kartenmanager.h"
#include "game/table/RuleWords.h"

#include <algorithm>
#include <climits>
#include <string>

namespace Solitaire {

namespace {

// A bought joker's card.
constexpr Farbe JOKER_FARBE = FARBE_HERZ;
constexpr Wert JOKER_WERT = WERT_ASS;
// The wildcard choice runs through the four suits' thirteen values.
constexpr int SUIT_COUNT = 4;
constexpr int VALUE_COUNT = 13;

// Whether the spendable points buy something of that price: they must exceed it.
bool canAfford(const float& points, const unsigned& price)
{
    return points > float(price);
}

// A price as the number text of a label.
std::wstring priceText(const unsigned& price)
{
    std::wstring text;
    formatNumber(text, int(std::min(price, unsigned(INT_MAX))));
    return text;
}

} // namespace

// [SECTION] The shop

// A purchase needs more spendable points than the price. A joker bought in a variant without
// a joker pile (a wildcard without a wildcard pile) makes no card on the table; the card manager
// keeps it for the player, who finds it in the next game that has one.
void SolitaireGame2::buyCard(const bool& joker)
{
    const GameStyle* style = kartenmanager->getGameStyle();
    const float points = kartenmanager->getPlayerPoints();
    const unsigned price = style ? (joker ? style->getPriceJoker() : style->getPriceWildcard()) : 0;
    if (!style || !canAfford(points, price))
        return;
    kartenmanager->setPlayerPoints(points - float(price), false);
    Karte* card = joker ? kartenmanager->addJoker(JOKER_FARBE, JOKER_WERT)
                        : kartenmanager->addWildcard(wildcardSuit, wildcardValue);
    menuManager->activateMenuByName(MENU_INGAME, MENU_OWN_SPEED);
    if (card)
        showStripAtCard(joker ? L"JOKER_FOUND" : L"WILDCARD_FOUND", *card);
    playSound(joker ? L"BUY_JOKER" : L"BUY_WILDCARDS");
}

void SolitaireGame2::onBuyJoker(Lanthorn::GUIWindow&)
{
    buyCard(true);
}

void SolitaireGame2::onBuyWildcard(Lanthorn::GUIWindow&)
{
    buyCard(false);
}

// [SECTION] The shop's wildcard choice and labels

void SolitaireGame2::nextWildcardChoice(Lanthorn::GUIWindow&)
{
    if (wildcardValue < VALUE_COUNT - 1) {
        ++wildcardValue;
        return;
    }
    wildcardValue = 0;
    wildcardSuit = wildcardSuit < SUIT_COUNT - 1 ? wildcardSuit + 1 : 0;
}

void SolitaireGame2::previousWildcardChoice(Lanthorn::GUIWindow&)
{
    if (wildcardValue > 0) {
        --wildcardValue;
        return;
    }
    wildcardValue = VALUE_COUNT - 1;
    wildcardSuit = wildcardSuit > 0 ? wildcardSuit - 1 : SUIT_COUNT - 1;
}

// Each of the shop's labels gets its number before it draws: the spendable points or a price.
void SolitaireGame2::fillShopLabel(Lanthorn::GUIWindow& window, bool&, bool&, bool&)
{
    const GameStyle* style = kartenmanager->getGameStyle();
    std::wstring number;
    if (&window == shopMoney)
        formatNumber(number, wholeNumber(kartenmanager->getPlayerPoints()));
    else if (style && &window == shopPriceJoker)
        number = priceText(style->getPriceJoker());
    else if (style && &window == shopPriceWildcard)
        number = priceText(style->getPriceWildcard());
    else
        return;
    fillLabel(&window, {number.c_str()});
}

// [SECTION] Finds

void SolitaireGame2::onJokerFound(Karte& card)
{
    showStripAtCard(L"JOKER_FOUND", card);
}

// The strip shows where the card is going: its place on the table, through the table camera
// and the renderer, on the screen.
void SolitaireGame2::showStripAtCard(const wchar_t* strip, Karte& card)
{
    D3DXVECTOR2 where;
    card.getPosition(where, false);
    onTablePositionRequest(where);
    solTutorialManager->showTutorial(strip, false, true, where);
}

void SolitaireGame2::onLocksFound(const D3DXVECTOR4& locks)
{
    requestStripPerKind(L"LOCKED_CARDS_FOUND_", locks, [this](const std::wstring& strip) {
        return solTutorialManager->showTutorial(strip, false, false, D3DXVECTOR2(0.0f, 0.0f));
    });
}

// The strips of the prefix and the kinds 0 to 3 whose component is not 0, in turn, until one
// is shown or queued: one the player has seen already is passed over.
void SolitaireGame2::requestStripPerKind(const std::wstring& prefix, const D3DXVECTOR4& kinds,
                                         const std::function<bool(const std::wstring&)>& request)
{
    const float components[4] = {kinds.x, kinds.y, kinds.z, kinds.w};
    for (int kind = 0; kind < 4; ++kind)
        if (components[kind] != 0.0f && request(prefix + std::to_wstring(kind)))
            return;
}

void SolitaireGame2::onCombo(const unsigned long& count)
{
    if (Achivement* longest = achivementManager->findAchivement(L"MAX_COMBO"))
        longest->setValue(std::max(longest->value, float(count)));
    // Each combo counts once, when it reaches its second step.
    if (count == 2)
        if (Achivement* combos = achivementManager->findAchivement(L"COMBOS"))
            combos->setValue(combos->value + 1.0f);
}

// Card actions reach the guided lessons once those run.
// A card action leads a running guided lesson on.
void SolitaireGame2::onCardAction(KartenObjekt& object, bool success)
{
    ExtendedTutorialManager::getInstance()->onKarte(object.getUserName(), success);
}

// [SECTION] Tutorial pause

void SolitaireGame2::onTutorialClosed()
{
    engine->getPerfTimer()->setPause(7, false);
}

void SolitaireGame2::onTutorialCloseKey(Lanthorn::GUIMenuLinkN&)
{
    solTutorialManager->startNextQueued();
}

} // namespace Solitaire
