// The deck and the deal of the card manager: starting a game (on a played table after taking
// the last game off it), creating the cards, dealing them onto the piles through their deal
// rules and layout wishes, and the turn-ups after the deal.
//
// Every choice of the deal that a game number must reproduce (the deck order and the card
// picked for each slot) draws from the seeded generator (DealRandom.h) in a fixed order; card
// rotations, wildcard and joker marks and random turn-ups use the engine's own generator and
// are not reproduced.
//
// [SECTION] Starting a game
// [SECTION] Clearing a played table
// [SECTION] Creating the deck
// [SECTION] Dealing
// [SECTION] After the deal

#include "game/table/Kartenmanager.h"

#include "game/app/DisplayPositions.h"
#include "game/table/Anordnung.h"
#include "game/table/DealRandom.h"
#include "game/table/GameStyle.h"
#include "game/table/Karte.h"
#include "game/table/Kartenset.h"
#include "game/table/Kartenstapel.h"
#include "game/table/Style.h"
#include "game/table/StyleManager.h"
#include "game/table/TableFit.h"
#include "game/table/Wunsch.h"
#include "game/progress/SolitaireCamera.h"

#include "engine/core/CRandom.h"
#include "engine/core/Logger.h"
#include "engine/core/Random.h"
#include "engine/devices/D3DInterface.h"
#include "platform/Clock.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Solitaire {

// What the deal carries from pile to pile.
struct Kartenmanager::DealState {
    std::vector<Karte*> deck;           // the remaining deck, in shuffled order
    std::vector<WunschKarte> wishes;    // the wishes with their reserved cards
    unsigned wildcardsMade = 0;
    unsigned jokersMade = 0;
    unsigned ordinal = 0;               // piles that have received cards so far
    Lanthorn::RectF bounds;             // the table bounds when the deal began
    bool instant = false;
};

namespace {

// The arrange speed of the deal: 0 when instant, else the Style's "ANORDNENSPEED".
float dealArrangeSpeed(const bool& instant)
{
    Style* style = currentStyle();
    if (instant || !style)
        return 0.0f;
    return style->anordnenSpeed;
}

// Whether a Wert code of "KARTEN_WERT" lets the deck hold cards of value `wert` (0 ASS ...
// 12 KÖNIG).
bool wertCodeAllows(const int code, const int wert)
{
    if (code >= 0 && code <= 12)
        return wert == code;
    if (code == 13 || code == 32)
        return wert < 10;
    if (code == 14)
        return wert > 9;
    if (code >= 23 && code <= 31)
        return wert < code - 22;
    if (code == 33)
        return wert <= 10;
    if (code == 34)
        return wert < 12;
    if (code == 35)
        return wert < 13;
    if (code >= 36 && code <= 48)
        return wert >= code - 36;
    return true;
}

// The number of cards lying on a card in its layout: the largest distance of its run upward.
int stackedDepth(Karte* karte)
{
    int depth = 0;
    for (const Karte::KarteDistance& entry : karte->getRun(false, 0, Kartenstapel::UNLIMITED))
        depth = std::max(depth, entry.second);
    return depth;
}

bool listHas(const std::vector<int>& list, const int value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

// Turns the cards of the pile that lie the other way and whose depth is in `depths` to
// `faceUp`, at once; true when a card turned.
bool turnAtDepths(Kartenstapel* stapel, const std::vector<int>& depths, const bool faceUp)
{
    if (depths.empty())
        return false;
    std::vector<Karte*> karten;
    stapel->getKarten(karten, faceUp, !faceUp);
    bool turned = false;
    for (Karte* karte : karten) {
        if (listHas(depths, stackedDepth(karte))) {
            karte->setVisible(faceUp, 0.0f, 0.0f);
            turned = true;
        }
    }
    return turned;
}

} // namespace

// [SECTION] Starting a game

void Kartenmanager::startGame(SolitaireCamera* camera, const std::wstring& gameName, const bool& instant,
                              const std::vector<FarbeWert>& wildcards, const std::vector<FarbeWert>& jokers,
                              float points)
{
    clearDealtTable();
    m_camera = camera;
    m_gameStatus = GAMESTATUS_OPEN;
    m_endAnnounced = false;
    m_gameName = gameName;
    m_playerPoints = points;
    m_displayedPlayerPoints = points;

    unsigned seed = 0;
    if (gameName.empty()) {
        seed = unsigned(Platform::tickCountMs());
        m_gameName = gameNumberToText(seed);
    } else {
        seed = gameNumberFromText(gameName);
    }
    Lanthorn::crtSrand(seed);

    createKarten();
    // The cards take the size at which this layout fills the table before they are dealt, so
    // that the deal flies them straight to their places.
    fitCardsToTable();
    deal(unsigned(wildcards.size()), unsigned(jokers.size()), instant);

    std::vector<FarbeWert> sortedWildcards = wildcards;
    std::stable_sort(sortedWildcards.begin(), sortedWildcards.end(),
                     [](const FarbeWert& a, const FarbeWert& b) { return a.second < b.second; });
    for (const FarbeWert& pair : sortedWildcards)
        addWildcard(pair.first, pair.second);
    for (const FarbeWert& pair : jokers)
        addJoker(pair.first, pair.second);

    for (Kartenstapel* stapel : m_stapel)
        stapel->revealRandomly(m_globalMakeKartenVisibleVerh);

    fitCameraToTable();

    if (m_gameStyle) {
        m_gameStyle->resetComboCounts();
        m_gameStyle->endCombo();
    }
    checkSpecialStapel(false);
    afterMove(false);

    m_evaluationPending = true;
    m_evaluationCountdown = -1.0f;
    saveUndoStep();
    m_cameraLimitsDirty = true;
    placeDynamicStapel();
}

void Kartenmanager::fitCameraToTable()
{
    // The room of the layout, not only its dealt cards: the table stays put while columns grow.
    m_cameraLimits = widenedTableBounds();
    if (!m_camera)
        return;
    m_camera->setLimits(m_cameraLimits);
    m_camera->setClampToLimits(true);
    const Lanthorn::RectF fit = getLayoutRoom();
    m_camera->fitToRect(D3DXVECTOR2(fit.left, fit.top), D3DXVECTOR2(fit.right, fit.bottom), true, 0.0f);
}

bool Kartenmanager::fitCardsToTable()
{
    Kartenset* kartenset = StyleManager::getInstance()->getKartenset();
    if (!m_camera || !kartenset || m_stapel.empty())
        return false;
    const RECT& screen = m_camera->getScreenRect();
    // A display over the area's side keeps that side free, and the other as well, so that the
    // layout stays centred.
    const float width = float(screen.right - screen.left) - 2.0f * std::max(0.0f, tableSideMargin);
    const D3DXVECTOR2 area(width, float(screen.bottom - screen.top));
    const Lanthorn::RectF room = getLayoutRoom();
    // The camera keeps the variant's spare room around the layout: it must fit too.
    const float fill = std::min({TABLE_FILL, 1.0f / (1.0f + m_extraSpace.x + m_extraSpace.z),
                                 1.0f / (1.0f + m_extraSpace.y + m_extraSpace.w)});
    const float fit = tableFitScale(D3DXVECTOR2(room.right - room.left, room.bottom - room.top), area, fill);
    // The layout grows with the card width: the card that fills the area is the current one
    // times the fit, and it is the card of the default size option, so that the option scales
    // the cards from the fitted size.
    const float standard = kartenset->sizeMin.x + (kartenset->sizeMax.x - kartenset->sizeMin.x) * TABLE_FIT_SCALE_PARAM;
    const float scale = kartenset->cardSize.x * fit / standard;
    if (!(fit > 0.0f) || !(standard > 0.0f) || !std::isfinite(scale) || !(scale > 0.0f))
        return false;
    if (std::fabs(scale - displayScale) > displayScale * 1e-4f) {
        displayScale = scale;
        StyleManager::getInstance()->setScaleParam(scaleParam);
    }
    return true;
}

// [SECTION] Clearing a played table

void Kartenmanager::clearDealtTable()
{
    if (m_karten.empty() && getUndoStepCount() == 0)
        return;
    discardUndoSteps(0);
    clearInputState();
    for (Kartenstapel* stapel : m_stapel)
        stapel->clearForNewGame();
    releaseKarten();

    // ANZAHL_KARTEN counts every wildcard and joker added; the new game adds its own.
    const size_t owned = m_wildcards.size() + m_jokers.size();
    m_anzahlKarten = m_anzahlKarten > owned ? unsigned(m_anzahlKarten - owned) : 0u;
    m_wildcards.clear();
    m_jokers.clear();
    clearProgress();
}

void Kartenstapel::clearForNewGame()
{
    for (Anordnung* anordnung : getAnordnungen()) {
        const std::vector<Karte*> karten = anordnung->getKarten();
        for (auto it = karten.rbegin(); it != karten.rend(); ++it) {
            Karte* karte = *it;
            karte->detachLinks(false, true, true);
            anordnung->removeKarte(karte);
            if (karte->getStapel() == this)
                karte->setStapel(nullptr, std::wstring());
        }
    }
    discardUndoSteps(0);
    m_restCountHolen = m_restCountHolenStart;
    setSelectState(SELECT_NONE, SELECT_TIME_UNLIMITED);
}

// [SECTION] Creating the deck

bool Kartenmanager::farbeAllowed(const Farbe& farbe) const
{
    switch (int(m_kartenFarbe)) {
    case 0:
    case 1:
    case 2:
    case 3:
        return int(farbe) == int(m_kartenFarbe);
    case 5: // ROT
        return int(farbe) == 1 || int(farbe) == 3;
    case 6: // SCHWARZ
        return int(farbe) == 0 || int(farbe) == 2;
    default:
        return true;
    }
}

bool Kartenmanager::wertAllowed(const Wert& wert) const
{
    return wertCodeAllows(int(m_kartenWert[0]), int(wert)) && wertCodeAllows(int(m_kartenWert[1]), int(wert));
}

Karte* Kartenmanager::createKarte(const Wert& wert, const Farbe& farbe, const int& backNumber,
                                  const D3DXVECTOR2& position)
{
    const std::uint8_t back = std::uint8_t(std::clamp(backNumber, 0, 3));
    auto* karte = new Karte(wert, farbe, back, unsigned(m_karten.size()));
    karte->moveTo(position, 0.0f, 0.0f);
    karte->rotateTo(Lanthorn::randomFloat(-180.0f, 180.0f), 0.0f, 0.0f, false);
    m_karten.push_back(karte);
    return karte;
}

unsigned Kartenmanager::createKartenPass(const unsigned& target, unsigned& created, const int& backNumber,
                                         const D3DXVECTOR2& position)
{
    unsigned madeNow = 0;
    for (int outer = 0; outer < (m_alternateCardCreation ? 13 : 4); ++outer) {
        for (int inner = 0; inner < (m_alternateCardCreation ? 4 : 13); ++inner) {
            if (created >= target)
                return madeNow;
            const Farbe farbe = Farbe(m_alternateCardCreation ? inner : outer);
            const Wert wert = Wert(m_alternateCardCreation ? outer : inner);
            if (!farbeAllowed(farbe) || !wertAllowed(wert))
                continue;
            createKarte(wert, farbe, backNumber, position);
            ++created;
            ++madeNow;
        }
    }
    return madeNow;
}

void Kartenmanager::createKarten()
{
    const Lanthorn::RectF bounds = getTableBounds();
    const D3DXVECTOR2 centre((bounds.left + bounds.right) * 0.5f, (bounds.top + bounds.bottom) * 0.5f);
    Style* style = currentStyle();
    const bool styleBack = style && style->useStyleBackground;
    const int firstBack = styleBack ? StyleManager::getInstance()->getCardsBgNr() : 0;

    const unsigned target = std::min(m_anzahlKarten, MAX_ANZAHL_KARTEN);
    unsigned created = 0;
    int back = firstBack;
    while (created < target) {
        if (createKartenPass(target, created, back, centre) == 0) {
            Lanthorn::logMessage(1, 100,
                                 L"Kartenmanager: variant \"" + m_name + L"\": the deck allows no card (KARTEN_FARBE " +
                                     farbeToString(m_kartenFarbe) + L", KARTEN_WERT " +
                                     wertToString(m_kartenWert[0]) + L" " + wertToString(m_kartenWert[1]) + L"); " +
                                     std::to_wstring(created) + L" of " + std::to_wstring(target) + L" cards created");
            break;
        }
        if (!styleBack)
            back = (back + 1) % 4;
    }

    back = firstBack;
    const unsigned sterne = std::min(m_anzahlSterne, MAX_ANZAHL_STERNE);
    const D3DXVECTOR2 sternPosition(centre.x, bounds.top - 1000.0f);
    for (unsigned i = 0; i < sterne; ++i) {
        createKarte(Wert(m_sterneTyp), FARBE_EXTRA, back, sternPosition);
        if (!styleBack)
            back = 1 - (back % 2);
    }
}

// [SECTION] Dealing

void Kartenmanager::deal(const unsigned& wildcardsOwned, const unsigned& jokersOwned, const bool& instant)
{
    DealState state;
    state.deck = m_karten;
    dealShuffle(state.deck);
    state.instant = instant;
    state.wildcardsMade = wildcardsOwned;
    state.jokersMade = jokersOwned;
    state.bounds = getTableBounds();

    std::vector<WunschKarte> collected;
    for (Kartenstapel* stapel : m_stapel)
        for (Kartenstapel::Anordnung* anordnung : stapel->getAnordnungen())
            anordnung->getWishCandidates(collected);

    // Each wish reserves the first card of the shuffled deck that fits it; a wish that no card
    // fits is dropped.
    for (WunschKarte& wish : collected) {
        for (size_t i = 0; i < state.deck.size(); ++i) {
            Karte* karte = state.deck[i];
            if (matchesWish(wish, wish.wert, karte->getFarbe(), karte->getWert())) {
                wish.karte = karte;
                state.deck.erase(state.deck.begin() + std::ptrdiff_t(i));
                state.wishes.push_back(wish);
                break;
            }
        }
    }

    for (size_t i = 0; i < m_stapel.size(); ++i) {
        if (state.deck.empty() && state.wishes.empty())
            break;
        dealStapel(m_stapel[i], unsigned(i), state);
    }

    for (Kartenstapel* stapel : m_stapel)
        turnAfterDeal(stapel, instant);
}

void Kartenmanager::dealStapel(Kartenstapel* stapel, const unsigned& index, DealState& state)
{
    const unsigned down = stapel->getInitKartenVerdeckt();
    const unsigned up = stapel->getInitKartenSichtbar();
    const std::uint64_t total = std::uint64_t(down) + up;
    WunschKarte rule;
    rule.farbe = stapel->getInitKartenFarbe();
    rule.wert = stapel->getInitKartenWert();

    if (total > 3 && !state.instant && m_gameStyle)
        m_scheduledSounds.emplace_back(0.2f * float(index), m_gameStyle->getSound(SOUND_MOVE_START));

    unsigned dealtDown = 0;
    unsigned dealtUp = 0;
    Kartenstapel::Anordnung* root = stapel->getRootAnordnung();
    while (dealtDown + dealtUp < total && (!state.deck.empty() || !state.wishes.empty())) {
        WunschKarte wanted[3];
        const unsigned n = root ? std::min(root->getNextWish(wanted[0], wanted[1], wanted[2]), 3u) : 0u;

        // The cards reserved for this slot's wish, else every deck card that fits the slot.
        std::vector<Karte*> candidates;
        if (n > 0) {
            for (size_t w = 0; w < state.wishes.size();) {
                if (state.wishes[w].wishId != wanted[0].wishId) {
                    ++w;
                    continue;
                }
                // A relational wish reserved its card before the card below was known; a
                // reserved card that does not fit the slot goes back to the deck instead.
                Karte* reserved = state.wishes[w].karte;
                if (matchesAnyWish(wanted, n, reserved->getFarbe(), reserved->getWert())) {
                    reserved->setUserName(state.wishes[w].userName);
                    candidates.push_back(reserved);
                } else {
                    state.deck.push_back(reserved);
                }
                state.wishes.erase(state.wishes.begin() + std::ptrdiff_t(w));
            }
        }
        if (candidates.empty()) {
            std::vector<Karte*> rest;
            for (Karte* karte : state.deck) {
                const bool extra = karte->getFarbe() == FARBE_EXTRA;
                const bool fitsRule = matchesWish(rule, rule.wert, karte->getFarbe(), karte->getWert());
                bool qualifies = false;
                if (n == 0)
                    qualifies = !extra && fitsRule;
                else
                    qualifies = (extra || fitsRule) && matchesAnyWish(wanted, n, karte->getFarbe(), karte->getWert());
                if (!qualifies) {
                    rest.push_back(karte);
                    continue;
                }
                karte->setUserName(n > 0 ? wanted[0].userName : std::wstring());
                candidates.push_back(karte);
            }
            state.deck.swap(rest);
        }
        if (candidates.empty())
            break;

        const size_t pick = size_t(unsigned(Lanthorn::crtRand())) % candidates.size();
        Karte* karte = candidates[pick];
        candidates.erase(candidates.begin() + std::ptrdiff_t(pick));
        if (!stapel->addKarte(karte, nullptr, false, true)) {
            // The pile has no room left: the card goes back to the deck, and so does every
            // other candidate, so no card is lost.
            Lanthorn::logMessage(1, 100,
                                 L"Kartenmanager: variant \"" + m_name + L"\": pile \"" + stapel->getName() +
                                     L"\" has no room for its deal; it keeps " +
                                     std::to_wstring(dealtDown + dealtUp) + L" cards");
            state.deck.push_back(karte);
            state.deck.insert(state.deck.end(), candidates.begin(), candidates.end());
            break;
        }
        placeAtDealStart(*karte, state.bounds, state.ordinal, *stapel);

        const unsigned dealt = dealtDown + dealtUp;
        if (!state.instant) {
            const std::uint64_t spread = std::min<std::uint64_t>(total, m_karten.size());
            karte->setDelay(float(dealt) / float(spread) + 0.2f * float(state.ordinal),
                            DELAY_POSITION | DELAY_VISIBLE | DELAY_SCALE | DELAY_ROTATION);
        }
        if (dealtDown < down) {
            karte->setVisible(false, 0.0f, 0.0f);
            ++dealtDown;
        } else {
            karte->setVisible(true, 0.0f, 0.0f);
            ++dealtUp;
        }
        if (n > 0) {
            if (wanted[0].visible != 0)
                karte->setVisible(wanted[0].visible > 0, 0.0f, 0.0f);
            karte->setLock(wanted[0].lock, 0.0f, 0.0f);
            karte->setKey(wanted[0].key, 0.0f, 0.0f);
        }
        if (karte->getFarbe() != FARBE_EXTRA)
            markWildcardOrJoker(karte, stapel, n > 0 ? wanted[0].wildcardProp : -1.0f,
                                dealtDown + dealtUp == total, state);
        if (stapel->getAutoMoveDealedCardsToGoal())
            tryAutoMove(karte, stapel, karte->getRun(false, 0, stapel->getMoveLimit()), 0, false, false, true);

        state.deck.insert(state.deck.end(), candidates.begin(), candidates.end());
    }

    if (stapel->getKartenCount() > 0)
        ++state.ordinal;
    arrangeDealtStapel(stapel, state.instant);
}

void Kartenmanager::markWildcardOrJoker(Karte* karte, Kartenstapel* stapel, const float& wishChance,
                                        const bool& lastKarte, DealState& state)
{
    float chance = m_globalMakeWildcardVerh * stapel->getWildcardProp();
    if (wishChance >= 0.0f)
        chance = wishChance;
    else if (lastKarte)
        chance = 0.0f;
    const unsigned maxWildcards = m_gameStyle ? m_gameStyle->maxWildcards : Kartenstapel::UNLIMITED;
    const unsigned maxJokers = m_gameStyle ? m_gameStyle->maxJokers : Kartenstapel::UNLIMITED;
    if (state.wildcardsMade < maxWildcards && chance > Lanthorn::randomFloat(0.0f, 1.0f)) {
        karte->setWildcard(true);
        ++state.wildcardsMade;
        return;
    }
    karte->setWildcard(false);
    const float jokerChance = m_globalMakeJokerVerh * stapel->getJokerProp();
    if (state.jokersMade < maxJokers && jokerChance > Lanthorn::randomFloat(0.0f, 1.0f)) {
        karte->setJoker(true);
        ++state.jokersMade;
        return;
    }
    karte->setJoker(false);
}

void Kartenmanager::arrangeDealtStapel(Kartenstapel* stapel, const bool& instant)
{
    stapel->arrange(dealArrangeSpeed(instant));
    stapel->relink();
}

void Kartenmanager::placeAtDealStart(Karte& karte, const Lanthorn::RectF& tableBounds, unsigned ordinal,
                                     Kartenstapel& stapel)
{
    (void)ordinal; // every pile's cards start from the same point
    const float width = tableBounds.right - tableBounds.left;
    const float height = tableBounds.bottom - tableBounds.top;
    const D3DXVECTOR2 centre(tableBounds.left + width * 0.5f, tableBounds.top + height * 0.5f);
    D3DXVECTOR2 start(centre.x, tableBounds.top - height - 1000.0f);

    if (m_gameStyle && !m_gameStyle->startPositions.empty()) {
        Lanthorn::RectF rect;
        stapel.getTableRect(rect, nullptr);
        D3DXVECTOR2 point((rect.left + rect.right) * 0.5f, (rect.top + rect.bottom) * 0.5f);
        for (const StapelPos& pos : m_dynamicStapelPoses)
            if (pos.name == stapel.getName())
                point = D3DXVECTOR2(tableBounds.left + width * pos.positionRel.x,
                                    tableBounds.top + height * pos.positionRel.y);
        D3DXVECTOR2 direction(point.x - centre.x, point.y - centre.y);
        const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y);
        if (direction.x == 0.0f || direction.y == 0.0f || !(length > 0.0f) || !std::isfinite(length))
            direction = D3DXVECTOR2(0.0f, 1.0f);
        else
            direction = D3DXVECTOR2(direction.x / length, direction.y / length);
        Lanthorn::D3DInterface* device = Lanthorn::D3DInterface::getInstance();
        const float screenWidth = float(device->getWidth());
        const float screenHeight = float(device->getHeight());
        start = D3DXVECTOR2(centre.x + screenWidth * direction.x * 1.25f,
                            tableBounds.top + 0.5f * height + screenHeight * direction.y * 1.25f);
    }
    karte.moveTo(start, 0.0f, 0.0f);
}

// [SECTION] After the deal

void Kartenmanager::turnAfterDeal(Kartenstapel* stapel, const bool& instant)
{
    const bool turnedUp = turnAtDepths(stapel, stapel->getPostInitKartenAufdecken(), true);
    const bool turnedDown = turnAtDepths(stapel, stapel->getPostInitKartenVerdecken(), false);
    if (turnedUp || turnedDown)
        arrangeDealtStapel(stapel, instant);
}

void Kartenstapel::revealRandomly(const float& globalFactor)
{
    const float chance = getMakeKartenVisibleVerh() * globalFactor;
    if (chance == 0.0f)
        return;
    const float speed = getStyle() ? getStyle()->makeVisibleSpeed : 0.0f;
    std::vector<Karte*> karten;
    getKarten(karten, true, false);
    for (Karte* karte : karten)
        if (chance > Lanthorn::randomFloat(0.0f, 1.0f))
            karte->setVisible(true, speed, 0.0f);
}

} // namespace Solitaire
