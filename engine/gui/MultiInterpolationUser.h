#pragma once
// Lanthorn::MultiInterpolationUser: a GUI goal blend over a list of keys.
//
// Each key is a goal and the length of the segment from it to the next; a position runs from 0
// to the total length, and the inner segment (InterpolationUser.h) is set to the two keys
// around it, whose `valueChanged` this blend passes on. A window's goal blend
// (GUIGoalBlend.h) builds the keys and advances the position once per frame.

#include "engine/core/Signals.h"
#include "engine/gui/GUIAnimationsGoal.h"
#include "engine/gui/InterpolationUser.h"

#include <vector>

namespace Lanthorn {

class InterpolationEmitScope;

class MultiInterpolationUser : public has_slots {
public:
    // One key: its goal and the length of the segment to the next key (the last key's length
    // does not count).
    struct Key {
        GUIAnimationsGoal goal;
        float length = 0.0f;
    };

    signal1<MultiInterpolationUser&> atEnd;
    signal1<MultiInterpolationUser&> atStart;
    // The end was reached, with the length minus the unclamped position (0 or less).
    signal2<MultiInterpolationUser&, const float&> reachedEnd;
    // The start was reached, with the negated unclamped position (0 or more).
    signal2<MultiInterpolationUser&, const float&> reachedStart;
    signal1<MultiInterpolationUser&> changed;
    // The inner segment's request for the current goal, passed on.
    signal5<InterpolationUser&, const GUIAnimationsGoal&, const GUIAnimationsGoal&, const float&, GUIAnimationsGoal&>
        valueChanged;

    float length = 0.0f;   // the sum of the segment lengths
    float position = 0.0f; // 0..length
    InterpolationUser segment;
    bool running = false;
    float speed = 1.0f;    // position units per second
    bool dirty = true;     // makes the next step evaluate even if the position did not move

    // No keys; passes the segment's valueChanged on.
    MultiInterpolationUser();
    MultiInterpolationUser(const MultiInterpolationUser&) = delete;
    MultiInterpolationUser& operator=(const MultiInterpolationUser&) = delete;
    ~MultiInterpolationUser() override;

    // Appends the goal (the previous last key's segment gets `segmentLength`) or puts it in
    // front with that length; recomputes the length.
    void addKey(const GUIAnimationsGoal& goal, const float& segmentLength, const bool& append);
    // Removes every key; the length becomes 0.
    void clearKeys();
    // Replaces the keys and recomputes the length.
    void setKeys(const std::vector<Key>& keys);
    // A copy of the key list.
    std::vector<Key> getKeys() const { return m_keys; }
    size_t getKeyCount() const { return m_keys.size(); }
    // length = the sum of the lengths of all keys but the last.
    void recomputeLength();

    // The segment holding `at` and the fraction `t` within it: the first segment i with
    // sum_i <= at < sum_i + length_i (empty segments never match), else the last segment with
    // t = 1; fewer than two keys give 0 and t = 0.
    int locate(float& t, const float& at) const;

    // One time step: moves the position by delta (clamped), signals reaching an end, then sets
    // the inner segment (unless a listener replaced the keys) and emits changed.
    void addTime(const float& delta);
    // Puts the position at p (clamped) and sets the inner segment there; marks the blend dirty.
    void setPosition(const float& p);

private:
    void passValueChanged(InterpolationUser& user, const GUIAnimationsGoal& from, const GUIAnimationsGoal& to,
                          const float& t, GUIAnimationsGoal& current);

    std::vector<Key> m_keys;
    unsigned m_keysVersion = 0; // counts replacements of the key list
    InterpolationEmitScope* m_emitting = nullptr;
};

} // namespace Lanthorn
