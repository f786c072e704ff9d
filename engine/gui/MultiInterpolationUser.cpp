// A GUI goal blend over a list of keys (see MultiInterpolationUser.h).

#include "engine/gui/MultiInterpolationUser.h"

#include "engine/core/Interpolation.h"

#include <cmath>

namespace Lanthorn {

MultiInterpolationUser::MultiInterpolationUser()
{
    // The inner segment cannot mix goals itself; this connection lets listeners of the blend do it
    // without knowing about the segment.
    segment.valueChanged.connect(this, &MultiInterpolationUser::passValueChanged);
}

MultiInterpolationUser::~MultiInterpolationUser()
{
    InterpolationEmitScope::markDestroyed(m_emitting);
}

void MultiInterpolationUser::passValueChanged(InterpolationUser& user, const GUIAnimationsGoal& from,
                                              const GUIAnimationsGoal& to, const float& t, GUIAnimationsGoal& current)
{
    valueChanged.emit(user, from, to, t, current);
}

void MultiInterpolationUser::addKey(const GUIAnimationsGoal& goal, const float& segmentLength, const bool& append)
{
    // An appended key closes the segment of the key before it, while a key put in front opens a
    // new one. Appending A, then B with 2, then putting C in front with 3 gives C(3), A(2), B(0)
    // and a total of 5. The length passed with the very first append is not used.
    if (append) {
        m_keys.push_back(Key{goal, 0.0f});
        if (m_keys.size() >= 2)
            m_keys[m_keys.size() - 2].length = segmentLength;
    } else {
        m_keys.insert(m_keys.begin(), Key{goal, segmentLength});
    }
    // Every change of the key list raises this counter; addTime() compares it to notice that a
    // listener changed the keys during an emit.
    ++m_keysVersion;
    recomputeLength();
}

void MultiInterpolationUser::clearKeys()
{
    m_keys.clear();
    ++m_keysVersion;
    recomputeLength();
}

void MultiInterpolationUser::setKeys(const std::vector<Key>& keys)
{
    m_keys = keys;
    ++m_keysVersion;
    recomputeLength();
}

void MultiInterpolationUser::recomputeLength()
{
    // Only the length is updated. The position may lie beyond a shortened length until addTime()
    // or setPosition() clamps it.
    length = 0.0f;
    for (size_t i = 0; i + 1 < m_keys.size(); ++i)
        length += m_keys[i].length;
}

int MultiInterpolationUser::locate(float& t, const float& at) const
{
    if (m_keys.size() < 2) {
        t = 0.0f;
        return 0;
    }
    float sum = 0.0f;
    for (size_t i = 0; i + 1 < m_keys.size(); ++i) {
        const float segmentLength = m_keys[i].length;
        // With segment lengths 2 and 3, at = 3.5 fails the first test and matches the second,
        // giving index 1 and t = 1.5 / 3 = 0.5. An empty segment cannot match, so the division
        // never sees a zero length.
        if (sum <= at && at < sum + segmentLength) {
            t = (at - sum) / segmentLength;
            return int(i);
        }
        sum += segmentLength;
    }
    // The total length itself matches no half-open segment and ends up here, at the end of the
    // last one.
    t = 1.0f;
    return int(m_keys.size()) - 2;
}

namespace {

float clampTo(float value, float high)
{
    if (value >= high)
        return high;
    return value > 0.0f ? value : 0.0f;
}

} // namespace

void MultiInterpolationUser::addTime(const float& delta)
{
    const float old = position;
    // The unclamped value is kept because the reached signals report the overshoot: with length 5,
    // position 4.5 and delta 1, raw is 5.5 and reachedEnd gets -0.5. A NaN delta counts as no
    // movement.
    const float raw = std::isnan(delta) ? old : old + delta;
    const float moved = clampTo(raw, length);
    // A blend resting at an end returns here, so its end signals are not repeated on each step
    // unless dirty is set.
    if (moved == old && !dirty)
        return;
    dirty = false;
    position = moved;

    float t = 0.0f;
    const int i = locate(t, position);
    if (m_keys.size() < 2)
        return;

    InterpolationEmitScope scope(m_emitting);
    // The index and fraction were computed for the current keys; the version tells after the
    // signals whether they still apply.
    const unsigned version = m_keysVersion;
    if (position <= 0.0f) {
        position = 0.0f;
        reachedStart.emit(*this, -raw);
        if (!scope.ownerDestroyed())
            atStart.emit(*this);
    } else if (position >= length) {
        position = length;
        reachedEnd.emit(*this, length - raw);
        if (!scope.ownerDestroyed())
            atEnd.emit(*this);
    }
    // The destroyed check has to come first, since reading m_keysVersion of a destroyed blend
    // would be invalid.
    if (scope.ownerDestroyed() || version != m_keysVersion)
        return;
    segment.set(m_keys[size_t(i)].goal, m_keys[size_t(i) + 1].goal, t);
    if (!scope.ownerDestroyed())
        changed.emit(*this);
}

void MultiInterpolationUser::setPosition(const float& p)
{
    const float old = position;
    position = clampTo(std::isnan(p) ? old : p, length);
    float t = 0.0f;
    const int i = locate(t, position);
    InterpolationEmitScope scope(m_emitting);
    // With fewer than two keys locate() returns 0 and this test fails, so no goal is evaluated.
    if (size_t(i) + 1 < m_keys.size()) {
        segment.set(m_keys[size_t(i)].goal, m_keys[size_t(i) + 1].goal, t);
        if (scope.ownerDestroyed())
            return;
        if (position != old)
            changed.emit(*this);
        if (scope.ownerDestroyed())
            return;
    }
    // No end signals are emitted here. Setting dirty makes the next addTime() evaluate even with a
    // delta of 0, and that step signals an end if the position lies on one.
    dirty = true;
}

} // namespace Lanthorn
