#pragma once
// Values animated over time: Lanthorn::Interpolation and Lanthorn::MultiInterpolation.
//
// Both are plain value objects that their owners embed as members and advance from their own
// per-frame update with the game clock's delta; they report what happens through signals
// (value changed, start reached, end reached). Cards use them for motion and colour, the table
// camera for scroll and zoom, GUI windows for colour and movement, particles for colour and
// scale over their life, the splash images and story sequences for fades.
//
// A value type T needs subtraction, addition and multiplication by a float, component by
// component: float, D3DXVECTOR2, D3DXVECTOR4 and D3DXCOLOR are built into the engine library
// (see the extern declarations at the end). The time type TTime is float throughout.
//
// Every position is kept in [0, 1] and every time in [0, totalDuration]. A NaN delta, time or
// position from a caller moves nothing, and a NaN easing exponent eases linearly, so a bad
// number never spreads into the animated value.
//
// [SECTION] Shared helpers
// [SECTION] Interpolation
// [SECTION] MultiInterpolation
// [SECTION] Instances built into the engine

#include "engine/core/Signals.h"
#include "platform/D3DXMath.h"

#include <cmath>
#include <cstddef>
#include <vector>

namespace Lanthorn {

// [SECTION] Shared helpers

// Marks one signal-emitting call of an interpolation, so that the call notices when a slot
// destroyed the interpolation (as the engine's signals allow) and then touches nothing more.
// The interpolation keeps its innermost open scope in `head` and calls markDestroyed from its
// destructor.
class InterpolationEmitScope {
public:
    // g++ 12 cannot see that the destructor unlinks the scope again and warns wrongly.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdangling-pointer"
#endif
    explicit InterpolationEmitScope(InterpolationEmitScope*& head) : m_head(head), m_outer(head) { head = this; }
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic pop
#endif
    ~InterpolationEmitScope()
    {
        if (!m_destroyed)
            m_head = m_outer;
    }
    InterpolationEmitScope(const InterpolationEmitScope&) = delete;
    InterpolationEmitScope& operator=(const InterpolationEmitScope&) = delete;

    // True once the interpolation that opened this scope was destroyed.
    bool ownerDestroyed() const { return m_destroyed; }

    // Tells every open scope of a dying interpolation that it is gone.
    static void markDestroyed(InterpolationEmitScope* head)
    {
        for (; head; head = head->m_outer)
            head->m_destroyed = true;
    }

private:
    InterpolationEmitScope*& m_head;
    InterpolationEmitScope* m_outer;
    bool m_destroyed = false;
};

// A progress value clamped to [0, 1]; NaN becomes 0.
template <class TTime>
TTime clampToUnit(TTime value)
{
    if (value >= TTime(1))
        return TTime(1);
    if (value > TTime(0))
        return value;
    return TTime(0);
}

// The weight of the end value at a position: position^exponent, computed in double precision
// and clamped to [0, 1]. A NaN result (a NaN exponent) falls back to the position itself.
inline float interpolationWeight(double position, double exponent)
{
    double weight = exponent == 1.0 ? position : std::pow(position, exponent);
    if (std::isnan(weight))
        weight = position;
    return float(clampToUnit(weight));
}

// start + (end - start) * weight, exact at the two ends (so huge values cannot turn the ends
// into NaN through end - start overflowing).
template <class T>
T blendValues(const T& start, const T& end, float weight)
{
    if (weight <= 0.0f)
        return start;
    if (weight >= 1.0f)
        return end;
    return start + (end - start) * weight;
}

// [SECTION] Interpolation

// Moves a value from `start` to `end` while `position` runs from 0 to 1; the weight of `end`
// is position^exponent, and `update` advances the position by the frame's delta times
// `speed` while `running` is set. It never stops itself: reaching an end only emits the
// signal, and the owner clears `running` or starts a new leg in its slot. Members are public;
// owners read and set them directly.
template <class T, class TTime = float>
class Interpolation {
public:
    // The position arrived at 1.
    signal1<Interpolation&> reachedEnd;
    // The position arrived at 0.
    signal1<Interpolation&> reachedStart;
    // `current` was recomputed.
    signal1<Interpolation&> changed;

    T start{};   // value at position 0
    T end{};     // value at position 1
    T current{}; // value at the present position
    TTime position = TTime(0);
    float exponent = 1.0f; // easing: 1 linear, above 1 slow start, below 1 fast start
    bool running = false;  // update moves the position only while set
    TTime speed = TTime(1); // factor on the delta given to update

    // Values zero, position 0, linear, not running, speed 1.
    Interpolation() = default;

    // Holds `value` as start, end and current.
    explicit Interpolation(const T& value) : start(value), end(value), current(value) {}

    // Copies the values and settings; the copy's signals keep the source's connections, so
    // receivers of the source hear the copy too.
    Interpolation(const Interpolation& other)
        : reachedEnd(other.reachedEnd), reachedStart(other.reachedStart), changed(other.changed)
    {
        copyValuesFrom(other);
    }

    // Copies the values and settings; this object's signals keep their own connections.
    Interpolation& operator=(const Interpolation& other)
    {
        copyValuesFrom(other);
        return *this;
    }

    // Disconnects every receiver.
    virtual ~Interpolation() { InterpolationEmitScope::markDestroyed(m_emitting); }

    // The per-frame step: while `running`, advances by dt * speed and returns what advance
    // returns; otherwise returns 0 and changes nothing.
    virtual int update(const TTime& dt)
    {
        if (!running)
            return 0;
        return advance(dt * speed);
    }

    // Moves the position by `delta` (clamped to [0, 1]) and recomputes `current`. Returns 0
    // when the position did not move, 1 when the value was recomputed, 3 when an end (0 or 1)
    // was reached in this call. Emits reachedStart or reachedEnd, then changed.
    int advance(const TTime& delta)
    {
        if (delta == TTime(0) || std::isnan(delta))
            return 0;
        const TTime old = position;
        const TTime moved = clampToUnit<TTime>(old + delta);
        position = moved;
        if (moved == old)
            return 0;
        current = blendValues(start, end, weightAt(moved));

        InterpolationEmitScope scope(m_emitting);
        int result = 0;
        if (moved <= TTime(0) && old > TTime(0)) {
            reachedStart.emit(*this);
            result = 2;
        } else if (moved >= TTime(1) && old < TTime(1)) {
            reachedEnd.emit(*this);
            result = 3;
        }
        if (scope.ownerDestroyed())
            return result | 1;
        changed.emit(*this);
        return result | 1;
    }

    // Jumps to position t (meant for 0 to 1; clamped). `current` is recomputed on every call,
    // even when t is the present position; only a real move emits reachedStart or reachedEnd
    // (on arriving at an end) and then changed. A NaN t keeps the present position.
    void setPosition(const TTime& t)
    {
        const TTime old = position;
        const TTime target = std::isnan(t) ? old : t;
        const TTime clamped = clampToUnit(target);
        current = blendValues(start, end, weightAt(clamped));
        if (target == old)
            return;
        position = clamped;

        InterpolationEmitScope scope(m_emitting);
        if (clamped <= TTime(0) && old > TTime(0))
            reachedStart.emit(*this);
        else if (clamped >= TTime(1) && old < TTime(1))
            reachedEnd.emit(*this);
        if (!scope.ownerDestroyed())
            changed.emit(*this);
    }

    // Starts a new leg: `start` = from, `end` = to, position t (clamped). Always emits: first
    // reachedEnd when t >= 1, reachedStart when t <= 0, then changed, whatever the position
    // was before. A NaN t keeps the present position.
    void setRange(const T& from, const T& to, const TTime& t)
    {
        start = from;
        end = to;
        position = clampToUnit(std::isnan(t) ? position : t);
        current = blendValues(start, end, weightAt(position));

        InterpolationEmitScope scope(m_emitting);
        if (t >= TTime(1))
            reachedEnd.emit(*this);
        if (scope.ownerDestroyed())
            return;
        if (t <= TTime(0))
            reachedStart.emit(*this);
        if (scope.ownerDestroyed())
            return;
        changed.emit(*this);
    }

private:
    // Every member but the signals.
    void copyValuesFrom(const Interpolation& other)
    {
        start = other.start;
        end = other.end;
        current = other.current;
        position = other.position;
        exponent = other.exponent;
        running = other.running;
        speed = other.speed;
    }

    float weightAt(TTime at) const { return interpolationWeight(double(at), double(exponent)); }

    InterpolationEmitScope* m_emitting = nullptr;
};

// [SECTION] MultiInterpolation

// Runs a value through a list of key values: each key is held for its duration on the way to
// the next, and an inner Interpolation (`segment`) blends the two keys around the present
// `time`. Driven absolutely by setTime (particles set it from their age) or relatively by
// advance and update (story sequences, splash images). With fewer than two keys it keeps its
// time but never evaluates or signals. Members are public.
template <class T, class TTime = float>
class MultiInterpolation {
public:
    // One key: its value and the time from it to the next key (the last key's is not counted).
    struct Key {
        T value{};
        TTime duration = TTime(0);
    };

    // The time arrived at totalDuration.
    signal1<MultiInterpolation&> reachedEnd;
    // The time arrived at 0.
    signal1<MultiInterpolation&> reachedStart;
    // Emitted just before reachedEnd with the clamped minus the unclamped time (0 or less).
    signal2<MultiInterpolation&, const TTime&> reachedEndOvershoot;
    // Emitted just before reachedStart with the clamped minus the unclamped time (0 or more).
    signal2<MultiInterpolation&, const TTime&> reachedStartOvershoot;
    // The segment was re-evaluated.
    signal1<MultiInterpolation&> changed;

    TTime totalDuration = TTime(0); // sum of the key durations but the last
    TTime time = TTime(0);          // present time, in [0, totalDuration]
    std::vector<Key> keys;          // the key list in time order
    Interpolation<T, TTime> segment; // the blend between the two keys around `time`
    bool running = false;           // update advances only while set
    TTime speed = TTime(1);         // factor on the delta given to update
    bool dirty = true;              // makes the next advance evaluate even without a move

    // No keys, time 0, not running.
    MultiInterpolation()
    {
        setTime(TTime(0));
        updateTotalDuration();
    }

    // Two keys: `from` held for `duration` on the way to `to`; the segment starts at `from`
    // (at `to` when the duration is 0).
    MultiInterpolation(const T& from, const T& to, const TTime& duration) : segment(from)
    {
        keys.push_back(Key{from, duration});
        keys.push_back(Key{to, TTime(0)});
        setTime(TTime(0));
        updateTotalDuration();
    }

    // Copies keys, time and settings; the copy's own signals start without connections,
    // while its segment keeps the source segment's connections.
    MultiInterpolation(const MultiInterpolation& other)
        : segment(other.segment)
    {
        copyValuesFrom(other);
    }

    // Copies keys, time, settings and the segment's values; all signals keep their own
    // connections.
    MultiInterpolation& operator=(const MultiInterpolation& other)
    {
        copyValuesFrom(other);
        return *this;
    }

    // Disconnects every receiver.
    virtual ~MultiInterpolation() { InterpolationEmitScope::markDestroyed(m_emitting); }

    // Adds a key: at the end (the former last key then gets `duration` as the time to the new
    // one) or in front of the first key (holding it for `duration`). Recomputes totalDuration;
    // time, segment and dirty are left alone.
    void addKey(const T& value, const TTime& duration, const bool& atEnd)
    {
        if (atEnd) {
            keys.push_back(Key{value, TTime(0)});
            if (keys.size() >= 2)
                keys[keys.size() - 2].duration = duration;
        } else {
            keys.insert(keys.begin(), Key{value, duration});
        }
        updateTotalDuration();
    }

    // Recomputes totalDuration from the keys (0 with fewer than two keys).
    void updateTotalDuration()
    {
        totalDuration = TTime(0);
        for (size_t i = 0; i + 1 < keys.size(); ++i)
            totalDuration += usableDuration(keys[i]);
    }

    // The index of the key that starts the segment holding time `at`, with the fraction of
    // that segment in `fraction`. A time on a key boundary belongs to the later segment; at or
    // past the total it is the last segment with fraction 1; fewer than two keys give 0, 0.
    int getSegmentAt(TTime& fraction, const TTime& at) const
    {
        const int count = keyCount();
        if (count <= 1) {
            fraction = TTime(0);
            return 0;
        }
        TTime sum = TTime(0);
        for (int i = 0; i + 1 < count; ++i) {
            const TTime duration = usableDuration(keys[size_t(i)]);
            if (at >= sum && at < sum + duration) {
                fraction = (at - sum) / duration;
                return i;
            }
            sum += duration;
        }
        fraction = TTime(1);
        return count - 2;
    }

    // Jumps to time t (clamped to [0, totalDuration]; NaN keeps the present time), sets the
    // segment there, emits changed when the time moved, and marks the object dirty so that
    // the next advance evaluates (and signals an end it stands on) again.
    void setTime(const TTime& t)
    {
        const TTime old = time;
        time = clampTime(std::isnan(t) ? old : t);
        TTime fraction = TTime(0);
        const int i = getSegmentAt(fraction, time);
        if (i < keyCount() - 1) {
            InterpolationEmitScope scope(m_emitting);
            segment.setRange(keys[size_t(i)].value, keys[size_t(i) + 1].value, fraction);
            if (scope.ownerDestroyed())
                return;
            if (time != old)
                changed.emit(*this);
            if (scope.ownerDestroyed())
                return;
        }
        dirty = true;
    }

    // Puts `time` at `fraction` of segment `segmentIndex` (fraction not clamped; a negative
    // index gives 0, one past the last segment the total). Evaluates and emits nothing: the
    // next advance brings the segment to the new time.
    void setTimeAtSegment(const int& segmentIndex, const TTime& fraction)
    {
        const int count = keyCount();
        if (count < 2 || segmentIndex < 0) {
            time = TTime(0);
            return;
        }
        if (segmentIndex >= count - 1) {
            time = totalDuration;
            return;
        }
        TTime sum = TTime(0);
        for (int i = 0; i < segmentIndex; ++i)
            sum += usableDuration(keys[size_t(i)]);
        const TTime t = sum + usableDuration(keys[size_t(segmentIndex)]) * fraction;
        time = std::isnan(t) ? sum : t;
    }

    // Moves the time by dt (clamped to [0, totalDuration]) and re-evaluates the segment.
    // Returns 0 when nothing was evaluated, 1 when it was, 3 when the start or the end was
    // reached. At the start emits reachedStartOvershoot and reachedStart, at the end
    // reachedEndOvershoot and reachedEnd; then changed.
    int advance(const TTime& dt)
    {
        const TTime old = time;
        TTime raw = time + dt;
        if (std::isnan(raw))
            raw = std::isnan(time) ? TTime(0) : time;
        time = clampTime(raw);
        if (time == old && !dirty)
            return 0;
        dirty = false;

        TTime fraction = TTime(0);
        const int i = getSegmentAt(fraction, time);
        if (i >= keyCount() - 1)
            return 0;

        InterpolationEmitScope scope(m_emitting);
        int result = 0;
        if (time <= TTime(0)) {
            time = TTime(0);
            reachedStartOvershoot.emit(*this, TTime(0) - raw);
            if (!scope.ownerDestroyed())
                reachedStart.emit(*this);
            result = 2;
        } else if (time >= totalDuration) {
            time = totalDuration;
            reachedEndOvershoot.emit(*this, totalDuration - raw);
            if (!scope.ownerDestroyed())
                reachedEnd.emit(*this);
            result = 3;
        }
        if (scope.ownerDestroyed())
            return result | 1;
        // A slot above may have changed the keys; blend only keys that are still there.
        if (size_t(i) + 1 < keys.size())
            segment.setRange(keys[size_t(i)].value, keys[size_t(i) + 1].value, fraction);
        if (scope.ownerDestroyed())
            return result | 1;
        changed.emit(*this);
        return result | 1;
    }

    // The per-frame step: while `running`, advances by speed * dt.
    void update(const TTime& dt)
    {
        if (running)
            advance(speed * dt);
    }

private:
    // Every member but the signals; the segment's signals stay as they are.
    void copyValuesFrom(const MultiInterpolation& other)
    {
        segment = other.segment;
        time = other.time;
        running = other.running;
        speed = other.speed;
        keys = other.keys;
        totalDuration = other.totalDuration;
        dirty = other.dirty;
    }

    int keyCount() const { return int(keys.size()); }

    // A key's duration as the timeline counts it: negative and NaN durations count as 0.
    static TTime usableDuration(const Key& key) { return key.duration > TTime(0) ? key.duration : TTime(0); }

    // A time clamped to [0, totalDuration]; a total below 0 (or NaN) gives 0.
    TTime clampTime(TTime t) const
    {
        const TTime limited = t < totalDuration ? t : totalDuration;
        return limited > TTime(0) ? limited : TTime(0);
    }

    InterpolationEmitScope* m_emitting = nullptr;
};

// [SECTION] Instances built into the engine

extern template class Interpolation<float, float>;
extern template class Interpolation<D3DXVECTOR2, float>;
extern template class Interpolation<D3DXVECTOR4, float>;
extern template class Interpolation<D3DXCOLOR, float>;
extern template class MultiInterpolation<float, float>;
extern template class MultiInterpolation<D3DXVECTOR2, float>;
extern template class MultiInterpolation<D3DXVECTOR4, float>;
extern template class MultiInterpolation<D3DXCOLOR, float>;

} // namespace Lanthorn
