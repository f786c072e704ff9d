// The pile's share of the per-frame update: its highlight time, cards turned up by
// themselves, "AUTO_FILL" refills, and moving and scaling the pile with its cards (and the
// card's shift that lets a pile carry its cards).
//
// [SECTION] Per-frame step
// [SECTION] Position and scale

#include "game/table/Kartenstapel.h"

#include "game/table/Anordnung.h"
#include "game/table/Kartenmanager.h"
#include "game/table/Style.h"

#include <cmath>

namespace Solitaire {

namespace {

// Turns the free cards face up that lie face down and are not locked.
void turnUpFreeKarten(const std::vector<Karte*>& free, const float& speed)
{
    for (Karte* karte : free)
        if (karte && !karte->isVisible() && !karte->isLocked())
            karte->setVisible(true, speed, 0.0f);
}

// Moves a free card of `from` onto the empty pile `to`. When `to` takes nothing after all,
// the card goes back on top of the layout it came from and the result is false.
bool moveFreeKarte(Kartenstapel& from, Karte* karte, Kartenstapel& to)
{
    Kartenstapel::Anordnung* home = nullptr;
    for (Kartenstapel::Anordnung* anordnung : from.getAnordnungen())
        if (anordnung->containsKarte(karte))
            home = anordnung;
    if (!home || !from.removeKarte(karte, true))
        return false;
    if (!to.addKarte(karte, nullptr, true, true)) {
        home->addKarte(karte);
        from.relink();
        return false;
    }
    karte->updateLinkOffsets();
    Style* style = from.getStyle();
    if (from.getAutoFillMakeVisible())
        karte->setVisible(true, style ? style->makeVisibleSpeed : 0.0f, 0.0f);
    const float speed = style ? style->anordnenSpeed : 0.0f;
    to.arrange(speed);
    from.arrange(speed);
    return true;
}

// "AUTO_FILL": every empty pile named in the list, in order, gets the first free card of
// `stapel` while it has one. Only a pile with a layout and room for the card is refilled, so
// a card never leaves for a place that cannot take it.
void refillAutoFillStapel(Kartenstapel& stapel, std::vector<Karte*>& free)
{
    Kartenmanager* manager = Kartenmanager::getInstance();
    for (const std::wstring& name : stapel.getAutoFillStapel()) {
        for (Kartenstapel* target : manager->findAllStapel(name)) {
            if (free.empty())
                return;
            const Kartenstapel::Anordnung* root = target->getRootAnordnung();
            if (target == &stapel || !root || root->getKartenCount() != 0 || !target->hasRoomFor(1))
                continue;
            if (moveFreeKarte(stapel, free.front(), *target))
                stapel.getFreeKarten(free);
        }
    }
}

} // namespace

// [SECTION] Per-frame step

void Kartenstapel::update(const float& dt)
{
    if (m_selectState != SELECT_NONE && m_selectTime > SELECT_TIME_UNLIMITED) {
        m_selectTime -= dt;
        if (m_selectTime < 0.0f) {
            m_selectTime = SELECT_TIME_OFF;
            m_selectState = SELECT_NONE;
        }
    }

    const bool turnUp = (m_deckeTopkarteAuf && m_clickOnVerdeckt == 1) || m_topkarteImmerAufgedeckt;
    if ((!turnUp && !m_autoFill) || !m_rootAnordnung)
        return;

    std::vector<Karte*> free;
    getFreeKarten(free);
    if (turnUp)
        turnUpFreeKarten(free, m_style ? m_style->makeVisibleSpeed : 0.0f);
    if (m_autoFill)
        refillAutoFillStapel(*this, free);
}

// [SECTION] Position and scale

void Karte::shiftPosition(const D3DXVECTOR2& delta)
{
    if (!std::isfinite(delta.x) || !std::isfinite(delta.y))
        return;
    position.start += delta;
    position.end += delta;
    position.current += delta;
    m_pendingPosition += delta;
}

void Kartenstapel::setPosition(const D3DXVECTOR2& position)
{
    const D3DXVECTOR2 delta = position - m_position;
    // Keeps the relative position in step, so a new card set or an undo step finds the pile
    // where it was put.
    setStapelPosition(position);
    if (delta.x == 0.0f && delta.y == 0.0f)
        return;
    std::vector<Karte*> karten;
    getKarten(karten, true, true);
    for (Karte* karte : karten)
        karte->shiftPosition(delta);
}

void Kartenstapel::setScale(const float& scale)
{
    if (scale == m_scale || !std::isfinite(scale))
        return;
    m_scale = scale;
    std::vector<Karte*> karten;
    getKarten(karten, true, true);
    for (Karte* karte : karten)
        karte->setScale(scale, 0.0f, 0.0f);
}

} // namespace Solitaire
