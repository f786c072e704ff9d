#pragma once
// Lanthorn::InterpolationUser: one segment of a GUI goal blend.
//
// The segment holds a start goal and an end goal and a position between them; it does not mix
// goals itself but asks its listener through `valueChanged`, which gets both goals and the
// eased fraction and fills in the current goal. Goal blends (MultiInterpolationUser.h) walk a
// list of goals with one of these.

#include "engine/core/Signals.h"
#include "engine/gui/GUIAnimationsGoal.h"

namespace Lanthorn {

class InterpolationEmitScope;

class InterpolationUser {
public:
    // The segment reached its end.
    signal1<InterpolationUser&> atEnd;
    // The segment reached its start.
    signal1<InterpolationUser&> atStart;
    // Emitted after every change.
    signal1<InterpolationUser&> changed;
    // Asks the listener for the current goal between start and end at the eased fraction t.
    signal5<InterpolationUser&, const GUIAnimationsGoal&, const GUIAnimationsGoal&, const float&, GUIAnimationsGoal&>
        valueChanged;

    GUIAnimationsGoal start;
    GUIAnimationsGoal end;
    GUIAnimationsGoal current;
    float position = 0.0f; // 0..1
    float exponent = 1.0f; // the eased fraction is position^exponent
    bool running = false;  // update moves the position only while set
    float speed = 1.0f;    // position units per second

    InterpolationUser() = default;
    InterpolationUser(const InterpolationUser&) = delete;
    InterpolationUser& operator=(const InterpolationUser&) = delete;
    virtual ~InterpolationUser();

    // Advances a running segment by seconds x speed.
    virtual void update(const float& seconds);

    // Stores the two goals and puts the position at t (clamped to 0..1); emits valueChanged,
    // then atEnd when t >= 1, atStart when t <= 0, then changed.
    void set(const GUIAnimationsGoal& from, const GUIAnimationsGoal& to, const float& t);

    // Moves the position by delta (clamped to 0..1); when it moved, emits valueChanged, atStart
    // or atEnd on arriving at an end, then changed.
    void addPosition(const float& delta);

private:
    float eased() const;

    InterpolationEmitScope* m_emitting = nullptr;
};

} // namespace Lanthorn
