// A card on the table: its animated properties, delayed changes, highlight motions and the
// links to the card set and style it follows.
//
// [SECTION] Construction
// [SECTION] Setters
// [SECTION] Starting changes
// [SECTION] Delay and per-frame update
// [SECTION] Highlight motions
// [SECTION] Card graph
// [SECTION] Style manager slots
// [SECTION] Render object, tooltip and quick save

#include "game/table/Karte.h"

#include "game/table/Kartenset.h"
#include "game/table/Kartenstapel.h"
#include "game/table/Style.h"
#include "game/table/StyleManager.h"

#include "engine/core/Random.h"
#include "engine/graphics/SpriteDrawParams.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace Solitaire {

namespace {

// The highlight states whose motion comes from a style child of their own.
bool isStyleMotionState(int state)
{
    return state == SELECT_ERROR || state == SELECT_MOVEABLE || state == SELECT_ACCEPT ||
           state == SELECT_NACCEPT || state == SELECT_HASLEGALMOVE || state == SELECT_HASGOALMOVE;
}

bool isHintState(int state)
{
    return state == SELECT_TIP_KARTE || state == SELECT_TIP_ZIEL;
}

// The speed factor of the two hint motions.
constexpr float HINT_MOTION_SPEED = 4.0f;

// An angle folded into -90 to 90 degrees by steps of 180 (90 and -90 stay as they are). Works
// in one step for every size of angle, so a huge angle costs no more than a small one.
float foldAngle(float angle)
{
    // fmod keeps the sign of the angle and leaves a remainder strictly between -180 and 180, so a
    // single step of 180 is enough afterwards. 135 becomes -45, 270 leaves 90 and stays there, and
    // -500 leaves -140, which becomes 40.
    double folded = std::fmod(double(angle), 180.0);
    if (folded > 90.0)
        folded -= 180.0;
    else if (folded < -90.0)
        folded += 180.0;
    return float(folded);
}

// Only a positive speed animates; 0, a negative speed and NaN jump to the end.
bool animates(float speed)
{
    return speed > 0.0f;
}

// Starts a new leg of a motion from where it stands now to `value`: at `speed` when it
// animates, else at once (the motion then signals its arrival).
template <class T>
void startLeg(Lanthorn::Interpolation<T, float>& motion, const T& value, float speed)
{
    // Starting from the current value lets a motion be redirected halfway without a visible jump.
    // The new end has to be stored before setPosition(1.0f) below, because that call takes the
    // motion to whatever end is set. On such a jump the motion's own speed keeps its former value.
    motion.start = motion.current;
    motion.position = 0.0f;
    motion.end = value;
    if (animates(speed))
        motion.speed = speed;
    else
        motion.setPosition(1.0f);
}

} // namespace

// [SECTION] Construction

Karte::Karte(const Wert& wert, const Farbe& farbe, const std::uint8_t& backNumber, const unsigned& index)
    : KartenObjekt(index), position(D3DXVECTOR2(0.0f, 0.0f)), alpha(1.0f), rotation(0.0f), scale(1.0f),
      turn(0.0f), lock(D3DXVECTOR4(0.0f, 0.0f, 0.0f, 0.0f)), key(D3DXVECTOR4(0.0f, 0.0f, 0.0f, 0.0f)),
      selectOffset(D3DXVECTOR2(0.0f, 0.0f)), selectRotation(0.0f), m_wert(wert), m_farbe(farbe),
      m_backNumber(backNumber)
{
    // rotation is missing from this list because startRotation sets its running flag when it
    // begins a turn.
    position.running = true;
    alpha.running = true;
    scale.running = true;
    turn.running = true;
    lock.running = true;
    key.running = true;
    selectOffset.running = true;
    selectOffset.speed = HINT_MOTION_SPEED;
    selectRotation.running = true;
    selectRotation.speed = HINT_MOTION_SPEED;

    setName(farbeToString(farbe) + L" " + wertToString(wert));

    // These two connections make a highlight swing back and forth: when a swing reaches its end,
    // the slot starts the next one while a select state is set.
    selectOffset.reachedEnd.connect(this, &Karte::onSelectOffsetEnd);
    selectRotation.reachedEnd.connect(this, &Karte::onSelectRotationEnd);

    // The signals report later changes, so the present style and card set are fetched by hand
    // below. The style comes first because onKartensetChanged reads its arrange speed.
    StyleManager* manager = StyleManager::getInstance();
    manager->kartensetChanged.connect(this, &Karte::onKartensetChanged);
    manager->styleChanged.connect(this, &Karte::onStyleChanged);
    if (Style* style = manager->getStyle()) {
        // This reference is given back in the destructor or when onStyleChanged replaces the
        // style.
        style->addRef();
        m_style = style;
    }
    onKartensetChanged(manager->getKartenset());
}

Karte::~Karte()
{
    // The card owns its flight, and handing over null deletes the previous one.
    setFlight(nullptr);
    if (m_kartenset)
        m_kartenset->release();
    if (m_style)
        m_style->release();
}

void Karte::getPosition(D3DXVECTOR2& out, const bool& current) const
{
    out = current ? position.current : position.end;
}

bool Karte::isVisible() const
{
    // Both tests are needed. While setDelay starts the waiting changes, the bit is still set
    // although the timer has run out, and the answer must then come from the turn itself.
    if ((m_delayBits & DELAY_VISIBLE) && m_delayTimer > 0.0f)
        return m_pendingVisible;
    // The end of the turn counts and not its present value, so a card is face up from the moment
    // it begins to turn up.
    return turn.end > 0.5f;
}

// [SECTION] Setters

bool Karte::parkChange(const int& bit, const float& delay)
{
    // A delay without end would park the change for good; it starts now instead.
    if (delay > 0.0f && std::isfinite(delay)) {
        // All properties share this one timer, so the latest delay replaces the earlier one for
        // everything that waits. A move parked for 2 seconds followed by a fade parked for 0.5
        // seconds makes both start after 0.5 seconds.
        m_delayTimer = delay;
        m_delayBits |= bit;
        return true;
    }
    // A request without a delay still waits when the same property is already parked. The setter
    // has stored the new value by then, so moveTo A with a delay of 1 followed by moveTo B with
    // none leads to B once the timer ends.
    return m_delayTimer > 0.0f && (m_delayBits & bit);
}

void Karte::moveTo(const D3DXVECTOR2& target, const float& speed, const float& delay)
{
    // Refused before anything is stored, so a bad target cannot replace the one a parked move is
    // waiting to use.
    if (!isFinite(target))
        return;
    m_pendingPosition = target;
    m_pendingSpeeds[SPEED_POSITION] = speed;
    if (!parkChange(DELAY_POSITION, delay))
        startMove(target, speed);
}

void Karte::rotateTo(const float& angle, const float& speed, const float& delay, const bool& normalise)
{
    if (!std::isfinite(angle))
        return;
    // The folded angle is what gets stored. When setDelay replays it through this method it is
    // folded a second time, which changes nothing for a value already within -90 to 90.
    m_pendingRotation = normalise ? foldAngle(angle) : angle;
    m_pendingSpeeds[SPEED_ROTATION] = speed;
    m_pendingNormalise = normalise;
    if (!parkChange(DELAY_ROTATION, delay))
        startRotation(m_pendingRotation, speed);
}

void Karte::setVisible(const bool& faceUp, const float& speed, const float& delay)
{
    // The wish is stored even if the card already lies that way; startVisible compares it with the
    // turn at the moment the change really starts.
    m_pendingVisible = faceUp;
    m_pendingSpeeds[SPEED_VISIBLE] = speed;
    if (!parkChange(DELAY_VISIBLE, delay))
        startVisible(faceUp, speed);
}

void Karte::setScale(const float& value, const float& speed, const float& delay)
{
    if (!std::isfinite(value))
        return;
    m_pendingScale = value;
    m_pendingSpeeds[SPEED_SCALE] = speed;
    if (!parkChange(DELAY_SCALE, delay))
        startFloat(scale, value, speed);
}

void Karte::setAlpha(const float& value, const float& speed, const float& delay)
{
    if (!std::isfinite(value))
        return;
    m_pendingAlpha = value;
    m_pendingSpeeds[SPEED_ALPHA] = speed;
    if (!parkChange(DELAY_ALPHA, delay))
        startFloat(alpha, value, speed);
}

void Karte::setLock(const D3DXVECTOR4& value, const float& speed, const float& delay)
{
    if (!isFinite(value))
        return;
    m_pendingLock = value;
    m_pendingSpeeds[SPEED_LOCK] = speed;
    if (!parkChange(DELAY_LOCK, delay))
        startVector(lock, value, speed);
}

void Karte::setKey(const D3DXVECTOR4& value, const float& speed, const float& delay)
{
    if (!isFinite(value))
        return;
    m_pendingKey = value;
    m_pendingSpeeds[SPEED_KEY] = speed;
    if (!parkChange(DELAY_KEY, delay))
        startVector(key, value, speed);
}

// [SECTION] Starting changes

void Karte::startMove(const D3DXVECTOR2& target, const float& speed)
{
    float effectiveSpeed = speed;
    // The comparison is with the end of the running move, not with where the card is now, so
    // repeated requests for the same place let that move run on undisturbed.
    if (std::fabs(target.x - position.end.x) > 0.1f || std::fabs(target.y - position.end.y) > 0.1f) {
        position.start = position.current;
        position.position = 0.0f;
        position.end = target;
        const D3DXVECTOR2 way = target - position.current;
        const float distance = std::sqrt(way.x * way.x + way.y * way.y);
        // Skipping a distance of 0 avoids dividing by it. A speed of 0 must stay 0 so that the
        // test at the end sees a jump.
        if (distance != 0.0f && speed != 0.0f && m_style) {
            // A steady pace up to the style's distance, the same time for every longer one.
            const float limited = std::min(distance, m_style->anordnenSpeedMaxLinDist);
            // With speed 2, a multiplier of 50 and a maximum distance of 400, a way of 100 gives 2
            // / 100 * 50 = 1, and a way of 400 or 800 gives 0.25. A maximum of 0 or below leaves
            // the speed as requested.
            if (limited > 0.0f)
                effectiveSpeed = speed / limited * m_style->anordnenSpeedSpeedMult;
        }
        position.speed = effectiveSpeed;
    }
    // This stands outside the distance test on purpose of reach: a request for the present target
    // at speed 0 still finishes a move that is under way.
    if (!animates(effectiveSpeed))
        position.setPosition(1.0f);
}

void Karte::startRotation(const float& angle, const float& speed)
{
    // Turns start fast and ease out.
    rotation.running = true;
    rotation.exponent = 0.5f;
    // The leg begins at the present angle, so a turn that interrupts another carries on from
    // there.
    startLeg(rotation, angle, speed);
}

void Karte::startVisible(const bool& faceUp, const float& speed)
{
    // Because the end of the turn is compared, a turn can be reversed midway: at 0.3 on the way to
    // 1, a request for face down starts a leg from 0.3 to 0. Repeating the present request, even
    // at speed 0, does not cut the running turn short.
    if (faceUp == (turn.end > 0.5f))
        return;
    startFloat(turn, faceUp ? 1.0f : 0.0f, speed);
}

void Karte::startFloat(Lanthorn::Interpolation<float, float>& motion, const float& value, const float& speed)
{
    startLeg(motion, value, speed);
}

void Karte::startVector(Lanthorn::Interpolation<D3DXVECTOR4, float>& motion, const D3DXVECTOR4& value,
                        const float& speed)
{
    // Unlike startFloat, a request for the end already set is dropped, so a running change goes on
    // at its old speed even if the new request asks for a jump.
    if (value != motion.end)
        startLeg(motion, value, speed);
}

// [SECTION] Delay and per-frame update

void Karte::setDelay(const float& time, const int& bits)
{
    // The old value tells a timer that runs out now from one that was not running. In the second
    // case nothing is started, and the bits passed in are cleared again at the end when the time
    // is 0 or below.
    const float oldTimer = m_delayTimer;
    // A timer without end would hold the changes for good; it ends now instead.
    m_delayTimer = std::isfinite(time) ? time : 0.0f;
    m_delayBits |= bits;
    if (oldTimer > 0.0f && m_delayTimer <= 0.0f) {
        // With the timer no longer above 0, parkChange returns false for the calls below, so the
        // setters start their changes instead of parking them again.
        m_delayTimer = 0.0f;
        // Working from a copy fixes the set of changes to start, whatever the calls below do to
        // the member.
        const int waiting = m_delayBits;
        if (waiting & DELAY_POSITION)
            moveTo(m_pendingPosition, m_pendingSpeeds[SPEED_POSITION], 0.0f);
        if (waiting & DELAY_VISIBLE)
            setVisible(m_pendingVisible, m_pendingSpeeds[SPEED_VISIBLE], 0.0f);
        if (waiting & DELAY_SCALE)
            setScale(m_pendingScale, m_pendingSpeeds[SPEED_SCALE], 0.0f);
        if (waiting & DELAY_ROTATION)
            rotateTo(m_pendingRotation, m_pendingSpeeds[SPEED_ROTATION], 0.0f, m_pendingNormalise);
        if (waiting & DELAY_LOCK)
            setLock(m_pendingLock, m_pendingSpeeds[SPEED_LOCK], 0.0f);
        if (waiting & DELAY_KEY)
            setKey(m_pendingKey, m_pendingSpeeds[SPEED_KEY], 0.0f);
        if (waiting & DELAY_ALPHA)
            setAlpha(m_pendingAlpha, m_pendingSpeeds[SPEED_ALPHA], 0.0f);
    }
    // The timer is tested again because a new delay may have been set while the changes were
    // starting; its bits must then survive.
    if (m_delayTimer <= 0.0f)
        m_delayBits = 0;
}

void Karte::update(const float& dt)
{
    // Written as a negation because comparisons with NaN are false, so NaN returns here together
    // with negative values.
    if (!(dt >= 0.0f))
        return;
    advanceFlight(dt);
    position.update(dt);
    rotation.update(dt);
    turn.update(dt);
    alpha.update(dt);
    scale.update(dt);
    lock.update(dt);
    key.update(dt);
    selectRotation.update(dt);
    selectOffset.update(dt);

    // A time at or below SELECT_TIME_UNLIMITED is not counted down, and such a highlight stays
    // until the state is changed elsewhere.
    if (m_selectState != SELECT_NONE && m_selectTime > SELECT_TIME_UNLIMITED) {
        m_selectTime -= dt;
        if (m_selectTime <= 0.0f) {
            m_selectTime = SELECT_TIME_OFF;
            // The state must be cleared before the two restarts: they then find an amount of 0 and
            // send the card back to rest, at the speed its last highlight left in the motions.
            m_selectState = SELECT_NONE;
            restartSelectOffset();
            restartSelectRotation();
        }
    }
    // The motions have already advanced in this frame, so a change started here takes its first
    // animated step in the next update. The overrun is not carried over: 0.01 left and a dt of
    // 0.016 simply start the change.
    if (m_delayTimer > 0.0f)
        setDelay(m_delayTimer - dt, 0);
    if (m_readyTimer > 0.0f) {
        m_readyTimer -= dt;
        // The pending flag is read when the timer ends, so a setPendingReady call made during the
        // countdown still takes effect.
        if (m_readyTimer <= 0.0f)
            m_ready = m_pendingReady;
    }
    if (m_waitTimer > 0.0f)
        m_waitTimer -= dt;
}

void Karte::setReadyAfter(const float& time, const bool& ready)
{
    m_pendingReady = ready;
    if (time > 0.0f && std::isfinite(time)) {
        m_readyTimer = time;
    } else {
        // Stopping a countdown that may be running keeps it from overwriting the flag later with a
        // newer pending value.
        m_readyTimer = -1.0f;
        m_ready = ready;
    }
}

void Karte::fitToRatio(float& w, float& h, const float& ratio)
{
    // One side is reduced and neither grows, so the result stays inside the given size. A square
    // of 100 by 100 becomes 50 by 100 for a ratio of 0.5 and 100 by 50 for a ratio of 2.
    if (w > 0.0f && h > 0.0f && ratio > 0.0f && std::isfinite(ratio)) {
        if (w / h > ratio)
            w = h * ratio;
        else if (ratio > w / h)
            h = w / ratio;
    }
}

void Karte::getTableRect(Lanthorn::RectF& out, const bool& animated) const
{
    const float turned = animated ? turn.current : turn.end;
    // The width factor is 1 when the card lies flat on either side and 0 when it stands on edge: a
    // turn of 0 or 1 gives 1, 0.25 gives 0.5 and 0.5 gives 0.
    const float flip = std::fabs(turned - 0.5f) * 2.0f;
    D3DXVECTOR2 centre;
    if (animated)
        centre = position.current + selectOffset.current;
    else if ((m_delayBits & DELAY_POSITION) && m_delayTimer > 0.0f)
        centre = m_pendingPosition + selectOffset.end;
    else
        centre = position.end + selectOffset.end;
    const float s = animated ? scale.current : scale.end;

    float w = m_cardSize.x;
    float h = m_cardSize.y;
    // The ratio is fitted to the flat card, before scale and turn. Fitting afterwards would take
    // the narrowing of a turning card for a wrong ratio and shrink its height too.
    fitToRatio(w, h, faceRatio());
    out.left = centre.x - w * s * flip / 2.0f;
    out.top = centre.y - h * s / 2.0f;
    out.right = centre.x + w * s * flip / 2.0f;
    out.bottom = centre.y + h * s / 2.0f;
}

float Karte::faceRatio() const
{
    // A ratio of 0 makes fitToRatio leave the card-set size untouched.
    if (!m_kartenset)
        return 0.0f;
    if (m_joker)
        return m_kartenset->jokerRatio;
    if (m_farbe == FARBE_EXTRA)
        return m_kartenset->getExtraRatio(m_wert);
    return m_kartenset->getFaceRatio(m_farbe, m_wert);
}

// [SECTION] Highlight motions

void Karte::setSelectState(const int& state, const float& time)
{
    // The base class has to store the state first, since both restarts choose their motion from
    // m_selectState.
    KartenObjekt::setSelectState(state, time);
    restartSelectOffset();
    restartSelectRotation();
}

void Karte::restartSelectOffset()
{
    // An amount of 0 is the way back to rest. It also applies when the style or its motion for
    // this state is missing, and the speed then stays as it was.
    D3DXVECTOR2 amount(0.0f, 0.0f);
    if (isStyleMotionState(m_selectState)) {
        const SelectMotion* motion = m_style ? m_style->getSelectMotion(unsigned(m_selectState)) : nullptr;
        if (motion) {
            amount = D3DXVECTOR2(motion->offsetX, motion->offsetY);
            selectOffset.speed = motion->speed;
        }
    } else if (isHintState(m_selectState)) {
        if (m_style)
            amount = m_style->tipVerschiebung;
        selectOffset.speed = HINT_MOTION_SPEED;
    }

    // Swing to the other side of where the offset is now.
    const D3DXVECTOR2 current = selectOffset.current;
    float signX = 1.0f;
    float signY = 1.0f;
    // With movement along one axis the sign simply alternates: at an amount of 3 the offset goes
    // from 0 to 3, then to -3, then to 3 again. An offset of exactly 0 goes to the positive side.
    if (amount.x == 0.0f) {
        signY = current.y <= 0.0f ? 1.0f : -1.0f;
    } else if (amount.y == 0.0f) {
        signX = current.x <= 0.0f ? 1.0f : -1.0f;
    } else {
        // A random quadrant other than the present one; after many equal draws (which a
        // sound generator never gives) the opposite quadrant is taken.
        const bool inX = current.x > 0.0f;
        // The fallback signs are the opposite of the present quadrant. For an offset of (2, -1) a
        // draw of plus x and minus y is rejected, and the other three combinations are accepted.
        const bool inY = current.y > 0.0f;
        bool plusX = !inX;
        bool plusY = !inY;
        for (int attempt = 0; attempt < 64; ++attempt) {
            const unsigned bits = Lanthorn::randomUnsigned(0u, 4294967295u);
            const bool drawnX = (bits & 1u) != 0;
            const bool drawnY = (bits & 2u) != 0;
            if (drawnX != inX || drawnY != inY) {
                plusX = drawnX;
                plusY = drawnY;
                break;
            }
        }
        signX = plusX ? 1.0f : -1.0f;
        signY = plusY ? 1.0f : -1.0f;
    }

    // The swing starts at the present offset with its progress at 0, so a change of state in the
    // middle of a swing causes no jump.
    selectOffset.start = current;
    selectOffset.end = D3DXVECTOR2(signX * amount.x, signY * amount.y);
    selectOffset.position = 0.0f;
    selectOffset.setPosition(0.0f);
}

void Karte::restartSelectRotation()
{
    float amount = 0.0f;
    if (isStyleMotionState(m_selectState)) {
        const SelectMotion* motion = m_style ? m_style->getSelectMotion(unsigned(m_selectState)) : nullptr;
        if (motion) {
            amount = motion->rotation;
            selectRotation.speed = motion->speed;
        }
    } else if (isHintState(m_selectState)) {
        if (m_style)
            amount = m_style->tipRotation;
        selectRotation.speed = HINT_MOTION_SPEED;
    }
    const float current = selectRotation.current;
    selectRotation.start = current;
    // An amount of 5 takes the angle from 0 to 5, then to -5, then back to 5.
    selectRotation.end = current > 0.0f ? -amount : amount;
    selectRotation.position = 0.0f;
    selectRotation.setPosition(0.0f);
}

void Karte::onSelectOffsetEnd(Lanthorn::Interpolation<D3DXVECTOR2, float>&)
{
    // Once the state is SELECT_NONE the return to rest is the last leg; without this test the
    // motion would keep restarting.
    if (m_selectState != SELECT_NONE)
        restartSelectOffset();
}

void Karte::onSelectRotationEnd(Lanthorn::Interpolation<float, float>&)
{
    if (m_selectState != SELECT_NONE)
        restartSelectRotation();
}

// [SECTION] Card graph

void Karte::getRootKarten(std::vector<KarteDistance>& out)
{
    // The vector serves as a queue for a breadth-first walk, so nearer roots are appended before
    // farther ones. If the links below form a closed ring, no root is found and nothing is
    // appended.
    std::vector<KarteDistance> walk{{this, 0}};
    std::unordered_set<Karte*> seen{this};
    for (size_t i = 0; i < walk.size(); ++i) {
        // Card and distance are copied out because emplace_back below may move the vector's
        // storage.
        Karte* karte = walk[i].first;
        const int distance = walk[i].second;
        if (karte->m_kartenBelow.empty()) {
            out.push_back(walk[i]);
            continue;
        }
        for (Karte* below : karte->m_kartenBelow)
            if (below && seen.insert(below).second)
                walk.emplace_back(below, distance + 1);
    }
}

namespace {

// Removes every entry equal to `karte` from a link list, and the offset stored at the same
// place while the offsets line up with the list. Returns how many entries went.
int eraseLink(std::vector<Karte*>& list, std::vector<D3DXVECTOR2>& offsets, Karte* karte)
{
    int erased = 0;
    for (size_t i = 0; i < list.size();) {
        if (list[i] != karte) {
            ++i;
            continue;
        }
        // The offset goes first, while the two sizes can still be compared. It has to go with its
        // card: a leftover offset plus a newly linked card would make the counts match again, and
        // rearrange would use the old offset for the new card.
        if (offsets.size() == list.size())
            offsets.erase(offsets.begin() + std::ptrdiff_t(i));
        list.erase(list.begin() + std::ptrdiff_t(i));
        ++erased;
    }
    return erased;
}

} // namespace

bool inRun(const std::vector<Karte::KarteDistance>& run, const Karte* karte)
{
    for (const Karte::KarteDistance& entry : run)
        if (entry.first == karte)
            return true;
    return false;
}

void Karte::linkAbove(Karte* other)
{
    if (!other || other == this || m_linkGuard)
        return;
    if (std::find(m_kartenAbove.begin(), m_kartenAbove.end(), other) != m_kartenAbove.end())
        return;
    // The call on the other card calls back into linkAbove here, and the guard ends that exchange.
    // No offset is stored for the new link, so the counts differ until updateLinkOffsets runs.
    m_linkGuard = true;
    m_kartenAbove.push_back(other);
    other->linkBelow(this);
    m_linkGuard = false;
}

void Karte::linkBelow(Karte* other)
{
    if (!other || other == this || m_linkGuard)
        return;
    if (std::find(m_kartenBelow.begin(), m_kartenBelow.end(), other) != m_kartenBelow.end())
        return;
    m_linkGuard = true;
    m_kartenBelow.push_back(other);
    other->linkAbove(this);
    m_linkGuard = false;
}

void Karte::unlinkAbove(Karte* other)
{
    if (m_linkGuard)
        return;
    // Null entries are erased as well, but there is no other side to inform. A card that was not
    // linked also ends the call here, which stops the two sides from calling each other endlessly.
    if (eraseLink(m_kartenAbove, m_offsetsAbove, other) == 0 || !other)
        return;
    m_linkGuard = true;
    other->unlinkBelow(this);
    m_linkGuard = false;
}

void Karte::unlinkBelow(Karte* other)
{
    if (m_linkGuard)
        return;
    if (eraseLink(m_kartenBelow, m_offsetsBelow, other) == 0 || !other)
        return;
    m_linkGuard = true;
    other->unlinkAbove(this);
    m_linkGuard = false;
}

void Karte::unlinkByRun(const std::vector<KarteDistance>& run, const bool& keepRun)
{
    // The walk uses a copy because unlinkBelow erases from the member list. With keepRun set, a
    // neighbour outside the run is cut; without it, a neighbour inside the run is cut.
    const std::vector<Karte*> below = m_kartenBelow;
    for (Karte* karte : below)
        if (inRun(run, karte) != keepRun)
            unlinkBelow(karte);
    const std::vector<Karte*> above = m_kartenAbove;
    for (Karte* karte : above)
        if (inRun(run, karte) != keepRun)
            unlinkAbove(karte);
}

void Karte::detachLinks(const bool& bridge, const bool& below, const bool& above)
{
    // For a card lying on A and carrying B, A ends up carrying B. With two cards below and two
    // above, up to four links are made; linkAbove skips null cards and pairs already linked.
    if (bridge && below && above) {
        const std::vector<Karte*> unders = m_kartenBelow;
        const std::vector<Karte*> overs = m_kartenAbove;
        m_linkGuard = true;
        for (auto it = unders.rbegin(); it != unders.rend(); ++it)
            if (*it)
                eraseLink((*it)->m_kartenAbove, (*it)->m_offsetsAbove, this);
        for (auto it = overs.rbegin(); it != overs.rend(); ++it)
            if (*it)
                eraseLink((*it)->m_kartenBelow, (*it)->m_offsetsBelow, this);
        m_kartenBelow.clear();
        m_kartenAbove.clear();
        m_linkGuard = false;
        // The chain closes over the gap this card leaves.
        for (Karte* under : unders)
            for (Karte* over : overs)
                if (under && under != over)
                    under->linkAbove(over);
    } else {
        while (below && !m_kartenBelow.empty()) {
            Karte* karte = m_kartenBelow.front();
            unlinkBelow(karte);
            // unlinkBelow returns without erasing while the link guard is set. Taking the front
            // entry off here makes sure that the list shrinks on each pass and the loop ends.
            if (!m_kartenBelow.empty() && m_kartenBelow.front() == karte)
                m_kartenBelow.erase(m_kartenBelow.begin()); // a null entry: nothing to tell
        }
        while (above && !m_kartenAbove.empty()) {
            Karte* karte = m_kartenAbove.front();
            unlinkAbove(karte);
            if (!m_kartenAbove.empty() && m_kartenAbove.front() == karte)
                m_kartenAbove.erase(m_kartenAbove.begin());
        }
    }
    // Neighbours keep their own offset lists; where a bridge gave them a new link, their counts
    // differ and rearrange records them anew.
    updateLinkOffsets();
}

void Karte::updateLinkOffsets()
{
    // Ends of motions are used, so the offsets describe the cards at rest even while they move. A
    // card bound for (100, 50) and a neighbour bound for (100, 80) give (0, 30). Null entries get
    // a zero offset to keep both lists in step.
    const D3DXVECTOR2 own = position.end;
    m_offsetsBelow.clear();
    for (Karte* karte : m_kartenBelow)
        m_offsetsBelow.push_back(karte ? karte->position.end - own : D3DXVECTOR2(0.0f, 0.0f));
    m_offsetsAbove.clear();
    for (Karte* karte : m_kartenAbove)
        m_offsetsAbove.push_back(karte ? karte->position.end - own : D3DXVECTOR2(0.0f, 0.0f));
}

void Karte::rearrange(const float& speed)
{
    if (m_stapel) {
        m_stapel->arrange(speed); // a card in a pile lies where its pile's layout puts it
        return;
    }

    // Every card linked to this one, nearest first; each follows its neighbour's target.
    std::vector<Karte*> walk{this};
    std::unordered_set<Karte*> seen{this};
    for (size_t i = 0; i < walk.size(); ++i) {
        for (Karte* below : walk[i]->m_kartenBelow)
            if (below && seen.insert(below).second)
                walk.push_back(below);
        for (Karte* above : walk[i]->m_kartenAbove)
            if (above && seen.insert(above).second)
                walk.push_back(above);
    }
    // Nearest first matters: moveTo changes position.end at once unless a move is parked, so a
    // card passes on the target it has just received. The link back yields the sender's own target
    // again, which startMove treats as unchanged.
    for (Karte* karte : walk) {
        if (karte->m_kartenBelow.size() != karte->m_offsetsBelow.size() ||
            karte->m_kartenAbove.size() != karte->m_offsetsAbove.size())
            karte->updateLinkOffsets(); // the links changed since the offsets were recorded
        const D3DXVECTOR2 target = karte->position.end;
        for (size_t i = 0; i < karte->m_kartenBelow.size(); ++i)
            if (karte->m_kartenBelow[i])
                karte->m_kartenBelow[i]->moveTo(target + karte->m_offsetsBelow[i], speed, 0.0f);
        for (size_t i = 0; i < karte->m_kartenAbove.size(); ++i)
            if (karte->m_kartenAbove[i])
                karte->m_kartenAbove[i]->moveTo(target + karte->m_offsetsAbove[i], speed, 0.0f);
    }
}

// [SECTION] Style manager slots

void Karte::onKartensetChanged(Kartenset* kartenset)
{
    if (!kartenset)
        return;
    // The new reference is taken before the old one is released. If both are the same set, its
    // count cannot drop to 0 in between.
    kartenset->addRef();
    if (m_kartenset)
        m_kartenset->release();
    m_kartenset = kartenset;
    m_cardSize = kartenset->cardSize;

    // One root is enough, because rearrange follows the links both downward and upward from it and
    // so reaches the whole connected group. The new card size is already in place by then.
    std::vector<KarteDistance> roots;
    getRootKarten(roots);
    if (!roots.empty())
        roots.front().first->rearrange(m_style ? m_style->anordnenSpeed : 0.0f);
}

void Karte::onStyleChanged(Style* style)
{
    if (!style)
        return;
    // As with the card set, taking the new reference first keeps the style alive when it is the
    // one already held.
    style->addRef();
    if (m_style)
        m_style->release();
    m_style = style;
}

// [SECTION] Render object, tooltip and quick save

} // namespace Solitaire
