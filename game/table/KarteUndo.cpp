// The card's snapshot for the table's undo and putting it back.
//
// A snapshot records where the card is going, not where it happens to be in the middle of a
// motion: while a delayed change still waits, the value it waits with; otherwise the end of
// the running motion. Putting it back first lets a waiting change happen, then sends every
// motion towards the recorded values at the style's undo speeds.

#include "game/table/Karte.h"

#include "game/table/Style.h"
#include "game/table/StyleManager.h"

namespace Solitaire {

Karte::KartenUndoData::KartenUndoData(Karte* karte)
    : UndoData(karte)
    , karte(karte)
    , kartenBelow(karte->m_kartenBelow)
    , kartenAbove(karte->m_kartenAbove)
    , farbe(karte->m_farbe)
    , wert(karte->m_wert)
    , slotNumber(karte->m_slotNumber)
    , stapel(karte->m_stapel)
    , faceUp(karte->isVisible())
    , stapelName(karte->m_stapelName)
    , wildcard(karte->m_wildcard)
    , joker(karte->m_joker)
    , movable(karte->m_movable)
    , lastGoalKind(karte->m_lastGoalKind)
{
    // A change parked behind the delay timer counts with the value it waits with.
    const bool delayRunning = karte->m_delayTimer > 0.0f;
    const auto waits = [&](const int bit) { return delayRunning && (karte->m_delayBits & bit) != 0; };
    position = waits(DELAY_POSITION) ? karte->m_pendingPosition : karte->position.end;
    rotation = waits(DELAY_ROTATION) ? karte->m_pendingRotation : karte->rotation.end;
    alpha = waits(DELAY_ALPHA) ? karte->m_pendingAlpha : karte->alpha.end;
    scale = waits(DELAY_SCALE) ? karte->m_pendingScale : karte->scale.end;
    key = waits(DELAY_KEY) ? karte->m_pendingKey : karte->key.end;
    lock = waits(DELAY_LOCK) ? karte->m_pendingLock : karte->lock.end;
    ready = karte->m_readyTimer > 0.0f ? karte->m_pendingReady : karte->m_ready;
}

void Karte::KartenUndoData::restore()
{
    if (!karte)
        return;
    const Style* style = StyleManager::getInstance()->getStyle();
    const float arrangeSpeed = style ? style->anordnenSpeedUndo : 0.0f;
    const float turnSpeed = style ? style->undoVisibilitySpeed : 0.0f;
    const float fadeSpeed = style ? style->undoAlphaSpeed : 0.0f;

    // A waiting change happens now, so the values below are not overwritten when it would end.
    karte->setDelay(0.0f, DELAY_ALL);

    karte->m_kartenBelow = kartenBelow;
    karte->m_kartenAbove = kartenAbove;

    karte->moveTo(position, arrangeSpeed, 0.0f);
    karte->rotateTo(rotation, arrangeSpeed, 0.0f, true);
    // The offsets follow the restored links, so that every link has its offset.
    karte->updateLinkOffsets();

    karte->m_wert = wert;
    karte->m_farbe = farbe;
    karte->m_slotNumber = slotNumber;

    karte->setVisible(faceUp, turnSpeed, 0.0f);

    karte->m_stapelName = stapelName;
    karte->m_stapel = stapel;

    karte->setAlpha(alpha, fadeSpeed, 0.0f);
    karte->setScale(scale, fadeSpeed, 0.0f);
    karte->setLock(lock, fadeSpeed, 0.0f);
    karte->setKey(key, fadeSpeed, 0.0f);

    karte->m_waitTimer = -1.0f;

    // A staggered action still under way hands its card the restored value when it ends.
    karte->m_pendingReady = ready;
    if (karte->m_readyTimer <= 0.0f)
        karte->m_ready = ready;

    karte->m_wildcard = wildcard;
    karte->m_joker = joker;
    karte->m_movable = movable;
    karte->m_lastGoalKind = lastGoalKind;

    karte->setTooltipOutdated();
}

void Karte::saveUndoStep()
{
    UndoObjekt::saveUndoStep();
    appendUndoData(new KartenUndoData(this));
}

} // namespace Solitaire
