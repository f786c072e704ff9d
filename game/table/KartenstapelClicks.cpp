// The pile's click actions (the click on the empty pile and on a face-down card), the cards
// it offers to the shuffle, and two cards trading places.
//
// A click action takes cards from one pile and gives them to another. It never takes a card
// that the receiver cannot hold: the receiver's room is asked first, and a card that still
// finds no place goes back into the layout it came from, which ends the action. So no card
// ever ends up lying on no pile.
//
// [SECTION] Shuffle selection
// [SECTION] Trading places
// [SECTION] Click on the empty pile
// [SECTION] Click on a face-down card

#include "game/table/Kartenstapel.h"

#include "game/table/Anordnung.h"
#include "game/table/DealRandom.h"
#include "game/table/GameStyle.h"
#include "game/table/Kartenmanager.h"
#include "game/table/Style.h"

#include "engine/core/Logger.h"

#include <algorithm>
#include <string>
#include <vector>

namespace Solitaire {

namespace {

// Keeps the cards for which `test` answers `keep`, in their order.
template <typename Test>
void keepWhere(std::vector<Karte*>& list, const bool& keep, Test test)
{
    list.erase(std::remove_if(list.begin(), list.end(), [&](Karte* karte) { return test(karte) != keep; }),
               list.end());
}

// Exactly one of the two bits is set.
bool exactlyOne(const int& bits, const int& first, const int& second)
{
    return ((bits & first) != 0) != ((bits & second) != 0);
}

// The position of the card in the list, or the list's length when it is not there.
size_t indexOf(const std::vector<Karte*>& list, Karte* karte)
{
    return size_t(std::find(list.begin(), list.end(), karte) - list.begin());
}

// The speeds and waits of the current style, with the style's defaults when there is none.
struct ClickSpeeds {
    float arrange = 1.0f;       // ANORDNENSPEED_AUFDECKEN
    float makeVisible = 2.0f;   // MAKE_VISIBLE_SPEED
    float makeInvisible = 4.0f; // MAKE_INVISIBLE_SPEED
    float wait = 0.75f;         // AUFDECKEN_WAITTIMER
    float wait2 = 0.0f;         // AUFDECKEN_WAITTIMER2
};

ClickSpeeds speedsOf(const Style* style)
{
    ClickSpeeds speeds;
    if (style) {
        speeds.arrange = style->anordnenSpeedAufdecken;
        speeds.makeVisible = style->makeVisibleSpeed;
        speeds.makeInvisible = style->makeInvisibleSpeed;
        speeds.wait = style->aufdeckenWaitTimer;
        speeds.wait2 = style->aufdeckenWaitTimer2;
    }
    return speeds;
}

// Puts `karte` at `index` of the layout's own card list (the list keeps its length). The
// layout's snapshot type is the one way in from outside to write its card list.
void replaceInLayout(Kartenstapel::Anordnung* layout, const size_t& index, Karte* karte)
{
    Kartenstapel::Anordnung::AnordnungUndoData list(layout);
    list.karten[index] = karte;
    list.restore();
}

// Moves one card of `source` onto `receiver` (no pairing; the receiver relinks with
// `relinkReceiver`, the source with `relinkSource`). The receiver's room is asked before the
// card leaves; a card that still finds no place goes back to its very place in the source.
// False, with the card where it was, when the card did not move: the click action then stops.
bool passKarte(Kartenstapel* source, Karte* karte, Kartenstapel* receiver, const bool& relinkSource,
               const bool& relinkReceiver)
{
    if (!source || !karte || !receiver || !source->getRootAnordnung())
        return false;
    if (!receiver->hasRoomFor(1)) {
        Lanthorn::logMessage(Lanthorn::LOG_KIND_WARNING, 10,
                             L"Pile \"" + receiver->getName() + L"\" has no room for \"" + karte->getName() +
                                 L"\" from \"" + source->getName() + L"\"; the click action stops");
        return false;
    }
    Kartenstapel::Anordnung* layout = source->findAnordnungOfKarte(karte);
    if (!layout)
        return false;
    // The layout's card list as it is, so that the card can go back to its very place.
    Kartenstapel::Anordnung::AnordnungUndoData before(layout);
    if (!source->removeKarte(karte, relinkSource))
        return false;
    if (receiver->addKarte(karte, nullptr, relinkReceiver, true))
        return true;

    before.restore();
    source->relink();
    karte->setStapel(source);
    Lanthorn::logMessage(Lanthorn::LOG_KIND_WARNING, 10,
                         L"Pile \"" + receiver->getName() + L"\" found no place for \"" + karte->getName() +
                             L"\"; it stays on \"" + source->getName() + L"\" and the click action stops");
    return false;
}

} // namespace

// [SECTION] Shuffle selection

std::vector<Karte*>& Kartenstapel::getMischenKarten(std::vector<Karte*>& out) const
{
    const int bits = m_mischenMode;
    getKarten(out, (bits & MISCHEN_VERDECKT) != 0, (bits & MISCHEN_SICHTBAR) != 0);
    if (exactlyOne(bits, MISCHEN_NICHT_VERSCHIEBBAR, MISCHEN_VERSCHIEBBAR))
        keepWhere(out, (bits & MISCHEN_VERSCHIEBBAR) != 0, [this](Karte* karte) { return canPickUp(karte); });
    if (exactlyOne(bits, MISCHEN_NICHT_ACCEPTED, MISCHEN_ACCEPTED))
        keepWhere(out, (bits & MISCHEN_ACCEPTED) != 0, [this](Karte* karte) { return liesInOrder(karte); });
    return out;
}

bool Kartenstapel::liesInOrder(Karte* karte) const
{
    if (!karte)
        return false;
    // The card and everything lying on it must follow the accept rules pair by pair.
    const Run run = karte->getRun(false, 0, UNLIMITED);
    for (size_t i = 0; i + 1 < run.size(); ++i) {
        if (!matchesRule(run[i].first, run[i + 1].first, m_acceptKartenFarbe, m_acceptKartenWert, run))
            return false;
    }
    if (run.size() > 1)
        return true;
    // A top card is in order when it follows the rules on the card it lies on.
    const Run below = karte->getRun(false, 1, 0);
    if (below.size() < 2)
        return false;
    return matchesRule(below[1].first, karte, m_acceptKartenFarbe, m_acceptKartenWert, below);
}

Kartenstapel::Anordnung* Kartenstapel::findAnordnungOfKarte(Karte* karte) const
{
    for (Anordnung* anordnung : m_anordnungen)
        if (anordnung->containsKarte(karte))
            return anordnung;
    return nullptr;
}

// [SECTION] Trading places

void Karte::setStapel(Kartenstapel* stapel)
{
    m_stapel = stapel;
    if (stapel)
        m_stapelName = stapel->getName();
    setTooltipOutdated();
}

bool tradeKarten(Karte* a, Kartenstapel::Anordnung* la, Karte* b, Kartenstapel::Anordnung* lb)
{
    if (!a || !b || !la || !lb)
        return false;
    const std::vector<Karte*>& listA = la->getKarten();
    const std::vector<Karte*>& listB = lb->getKarten();
    const size_t i = indexOf(listA, a);
    const size_t j = indexOf(listB, b);
    if (i == listA.size() || j == listB.size())
        return false;
    if (!swapKartenState(a, b))
        return false;
    replaceInLayout(la, i, b);
    replaceInLayout(lb, j, a);
    la->relink();
    lb->relink();
    return true;
}

bool tradePlaces(Karte* a, Karte* b)
{
    if (!a || !b)
        return false;
    Kartenstapel* stapelA = a->getStapel();
    Kartenstapel* stapelB = b->getStapel();
    if (!stapelA || !stapelB)
        return false;
    Kartenstapel::Anordnung* layoutA = stapelA->findAnordnungOfKarte(a);
    Kartenstapel::Anordnung* layoutB = stapelB->findAnordnungOfKarte(b);
    if (!layoutA || !layoutB || !tradeKarten(a, layoutA, b, layoutB))
        return false;
    a->setStapel(stapelB);
    b->setStapel(stapelA);
    return true;
}

bool swapKartenState(Karte* a, Karte* b)
{
    if (!a || !b)
        return false;
    if (a->getFarbe() == FARBE_EXTRA || b->getFarbe() == FARBE_EXTRA)
        return false;
    if (a->isWildcard() || b->isWildcard() || a->isJoker() || b->isJoker())
        return false;
    if (a == b)
        return true;

    std::swap(a->getOffsetsBelow(), b->getOffsetsBelow());
    std::swap(a->getOffsetsAbove(), b->getOffsetsAbove());

    const int slotA = a->getSlotNumber();
    a->setSlotNumber(b->getSlotNumber());
    b->setSlotNumber(slotA);

    // The pile pointers only: the callers give each card its new pile name.
    Kartenstapel* stapelA = a->getStapel();
    a->setStapel(b->getStapel(), a->getStapelName());
    b->setStapel(stapelA, b->getStapelName());

    // Face, KEY and LOCK stay with the place.
    const bool faceA = a->isVisible();
    const bool faceB = b->isVisible();
    a->setVisible(faceB, 0.0f, 0.0f);
    b->setVisible(faceA, 0.0f, 0.0f);
    const D3DXVECTOR4 keyA = a->key.end;
    const D3DXVECTOR4 keyB = b->key.end;
    a->setKey(keyB, 0.0f, 0.0f);
    b->setKey(keyA, 0.0f, 0.0f);
    const D3DXVECTOR4 lockA = a->lock.end;
    const D3DXVECTOR4 lockB = b->lock.end;
    a->setLock(lockB, 0.0f, 0.0f);
    b->setLock(lockA, 0.0f, 0.0f);

    const unsigned goalA = a->getLastGoalKind();
    a->setLastGoalKind(b->getLastGoalKind());
    b->setLastGoalKind(goalA);

    // Assignment copies the motion's values; each card keeps its own connections.
    Lanthorn::Interpolation<float, float> scaleA;
    scaleA = a->scale;
    a->scale = b->scale;
    b->scale = scaleA;
    return true;
}


// [SECTION] Click on the empty pile

// The piles the empty-pile click fetches from, each once, without the pile itself.
static std::vector<Kartenstapel*> fetchSources(const Kartenstapel* self, const std::vector<std::wstring>& names)
{
    std::vector<Kartenstapel*> sources;
    Kartenmanager* manager = Kartenmanager::getInstance();
    for (const std::wstring& name : names) {
        Kartenstapel* linked = manager->findStapel(name);
        if (linked && linked != self && std::find(sources.begin(), sources.end(), linked) == sources.end())
            sources.push_back(linked);
    }
    return sources;
}

bool Kartenstapel::runClickOnLeer()
{
    const int bits = m_clickOnLeer;
    if (bits == 0)
        return false;
    if ((bits & CLICK_LEER_HOLEN_XMULT) && m_restCountHolen == 0)
        return false;

    const bool fetch = (bits & (CLICK_LEER_HOLEN_VERKN_VERDECKT | CLICK_LEER_HOLEN_VERKN_SICHTBAR)) != 0;
    if (fetch) {
        // Every card fetched must find room here, or nothing is fetched at all.
        unsigned wanted = 0;
        for (Kartenstapel* linked : fetchSources(this, m_verknuepft))
            wanted += linked->getKartenCount();
        if (wanted > 0 && !hasRoomFor(wanted)) {
            Lanthorn::logMessage(Lanthorn::LOG_KIND_WARNING, 10,
                                 L"Pile \"" + getName() + L"\" has no room for the " + std::to_wstring(wanted) +
                                     L" cards of its linked piles; the click does nothing");
            return false;
        }
    }
    if (bits & CLICK_LEER_HOLEN_XMULT)
        --m_restCountHolen;

    const ClickSpeeds speeds = speedsOf(m_style);
    Kartenmanager* manager = Kartenmanager::getInstance();
    bool stopped = false;
    for (const std::wstring& name : m_verknuepft) {
        Kartenstapel* linked = manager->findStapel(name);
        // A pile does not fetch from itself.
        if (!linked || linked == this)
            continue;
        std::vector<Karte*> karten;
        if (fetch && !stopped)
            linked->getKarten(karten, true, true);
        if (bits & CLICK_LEER_STAPEL_MISCHEN)
            dealShuffle(karten);
        // The top card of the linked pile becomes the lowest of the fetched cards here.
        for (auto it = karten.rbegin(); it != karten.rend(); ++it) {
            Karte* karte = *it;
            if (!passKarte(linked, karte, this, false, false)) {
                stopped = true;
                break;
            }
            karte->updateLinkOffsets();
            if (bits & CLICK_LEER_STAPEL_SICHTBAR)
                karte->setVisible(true, speeds.makeVisible, 0.0f);
            else if (bits & CLICK_LEER_STAPEL_VERDECKEN)
                karte->setVisible(false, speeds.makeInvisible, 0.0f);
        }
        linked->relink();
        relink();
        linked->arrange(speeds.arrange);
    }
    arrange(speeds.arrange);

    if ((bits & CLICK_LEER_DO_KOVA) && !stopped && m_rootAnordnung) {
        std::vector<Karte*> free;
        getFreeKarten(free);
        if (!free.empty())
            runClickOnVerdeckt(free.front());
    }
    return true;
}

// [SECTION] Click on a face-down card

// Deals `karte` of the clicked pile onto `receiver` as the staggered deal does: not ready until
// `wait` (plus `wait2`) has passed, every change held back for `wait`, turned up with
// `turnUp`. False when the receiver could not take the card (which then stays).
static bool dealStaggered(Kartenstapel* stapel, Karte* karte, Kartenstapel* receiver, const float& wait,
                          const float& wait2, const bool& turnUp, const float& makeVisibleSpeed)
{
    if (!passKarte(stapel, karte, receiver, true, true))
        return false;
    karte->setPendingReady(false);
    if (!karte->isReadyTimerRunning())
        karte->setReady(false);
    karte->setWaitTimer(wait);
    karte->updateLinkOffsets();
    karte->setDelay(wait, DELAY_ALL);
    karte->setPendingReady(true);
    const float readyAfter = wait + wait2;
    if (readyAfter > 0.0f)
        karte->setReadyTimer(readyAfter);
    else if (!karte->isReadyTimerRunning())
        karte->setReady(true);
    if (turnUp)
        karte->setVisible(true, makeVisibleSpeed, 0.0f);
    return true;
}

bool Kartenstapel::runClickOnVerdeckt(Karte* karte)
{
    const int bits = m_clickOnVerdeckt;
    if (!karte || !m_rootAnordnung || bits == 0)
        return false;
    std::vector<Karte*> free;
    getFreeKarten(free);
    size_t idx = indexOf(free, karte);
    if (idx == free.size())
        return false;
    if (karte->isVisible() && !m_clickOnVerdecktIgnoreVerdeckt)
        return false;
    if (karte->isLocked())
        return false;

    Kartenmanager* manager = Kartenmanager::getInstance();
    const ClickSpeeds speeds = speedsOf(m_style);
    if (bits & CLICK_VERDECKT_RESET_MULTIPLIER) {
        if (GameStyle* gameStyle = manager->getGameStyle())
            gameStyle->endCombo();
    }
    if (bits & CLICK_VERDECKT_MAKE_AUTOTIP)
        manager->showTipp(true);

    const unsigned repetitions = (bits & CLICK_VERDECKT_XMULT) ? m_anzahlAufdecken : 1u;
    const bool turnUp = (bits & CLICK_VERDECKT_AUFDECKEN) != 0;
    bool stopped = false;
    // The piles that took a card, in the order they first did.
    std::vector<Kartenstapel*> receivers;

    for (unsigned h = 0; h < repetitions && !stopped; ++h) {
        getFreeKarten(free);
        if (free.empty())
            break;
        if (idx >= free.size())
            idx = 0;
        Karte* current = free[idx];

        if ((bits & CLICK_VERDECKT_VERKN_VERDECKEN) && h == 0) {
            for (const std::wstring& name : m_verknuepft)
                for (Kartenstapel* linked : manager->findAllStapel(name))
                    linked->setAllVisible(false, speeds.makeInvisible);
        }

        bool dealt = false;
        if (bits & CLICK_VERDECKT_MOVE_VERKN_STAPEL) {
            unsigned k = h;
            for (const std::wstring& name : m_verknuepft) {
                for (Kartenstapel* receiver : manager->findAllStapel(name)) {
                    // A pile does not deal onto itself.
                    if (free.empty() || stopped || receiver == this)
                        continue;
                    Karte* moving = free[idx];
                    if (!dealStaggered(this, moving, receiver, speeds.wait * float(k), speeds.wait2, turnUp,
                                       speeds.makeVisible)) {
                        stopped = true;
                        continue;
                    }
                    if (receivers.empty()) {
                        if (GameStyle* gameStyle = manager->getGameStyle())
                            playSound(gameStyle->getSound(SOUND_MOVE));
                    }
                    if (std::find(receivers.begin(), receivers.end(), receiver) == receivers.end())
                        receivers.push_back(receiver);
                    current = moving;
                    dealt = true;
                    getFreeKarten(free);
                    if (idx >= free.size())
                        idx = 0;
                    if (h + 1 == repetitions || free.empty())
                        receiver->arrange(speeds.arrange);
                }
                ++k;
            }
        }
        if (stopped)
            break;
        if (turnUp)
            current->setVisible(true, speeds.makeVisible, 0.0f);
        // A repetition that dealt no card would only do the same again.
        if (!dealt)
            break;
    }

    // Dealing that stopped early lays out the piles that took cards (the last repetition would
    // have).
    if (stopped) {
        for (Kartenstapel* receiver : receivers)
            receiver->arrange(speeds.arrange);
    }
    arrange(speeds.arrange);
    const int otherActions = CLICK_VERDECKT_RESET_MULTIPLIER | CLICK_VERDECKT_MAKE_AUTOTIP | CLICK_VERDECKT_VERKN_VERDECKEN;
    return !stopped || !receivers.empty() || (bits & otherActions) != 0;
}

} // namespace Solitaire
