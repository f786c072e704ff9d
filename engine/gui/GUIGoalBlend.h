#pragma once
// Lanthorn::GUIGoalBlend: a GUI window's named goals and the blend between them.
//
// A window owns one and hands it its state (rectangle, draw options, options). The blend walks
// from the goal the window stands at (the current goal) to a named goal, optionally swinging
// past it and back, and writes every step into the state; `setGoal` jumps at once. The window
// passes the frame's seconds to `update` and answers the signals: `goalApplied` (recompute
// the rectangle), `layerChanged` (re-sort among siblings), `goalStarted` and `goalReached`
// (passed on to the window's listeners).

#include "engine/core/Signals.h"
#include "engine/gui/GUIAnimationsGoal.h"
#include "engine/gui/GUIDrawOptions.h"
#include "engine/gui/GUIRect.h"
#include "engine/gui/GUIWindowOptions.h"
#include "engine/gui/MultiInterpolationUser.h"

#include <string>
#include <vector>

namespace Lanthorn {

class InterpolationEmitScope;

// The part of a window's state that goals describe.
struct GUIWindowState {
    GUIRect rect;
    GUIDrawOptions drawOptions;
    GUIWindowOptions options;
};

class GUIGoalBlend : public has_slots {
public:
    // A blend (or a jump) towards the goal started.
    signal1<GUIAnimationsGoal&> goalStarted;
    // The goal was reached.
    signal1<GUIAnimationsGoal&> goalReached;
    // A step changed the state's layer.
    signal0 layerChanged;
    // A goal was written into the state.
    signal0 goalApplied;

    // Works on `state`, which must outlive the blend.
    explicit GUIGoalBlend(GUIWindowState& state);
    GUIGoalBlend(const GUIGoalBlend&) = delete;
    GUIGoalBlend& operator=(const GUIGoalBlend&) = delete;
    ~GUIGoalBlend() override;

    // Starts a blend from the current goal to the named goal at factor x the goal's speed.
    // Nothing happens when the blend already heads to (or stands at) that name, unless
    // `force`; a zero rate takes the goal at once.
    void blendToGoal(const std::wstring& name, const double& factor, const bool& force);
    // Takes the named goal at once: the blend stops, goalStarted and goalReached follow.
    void setGoal(const std::wstring& name);
    // The first goal of that name, else the start goal.
    const GUIAnimationsGoal& findGoal(const std::wstring& name) const;
    bool hasGoal(const std::wstring& name) const;
    // True while the blend's position has not reached its length.
    bool isBlending() const;
    // A copy of the goal the blend heads to (the last key), or of the current goal.
    GUIAnimationsGoal getBlendTargetGoal() const;
    // Makes a running blend head to `goal` from where it is (an overshoot is rebuilt for it);
    // without a blend the goal is taken at once.
    void retargetBlend(const GUIAnimationsGoal& goal);
    // Copies the state into the start goal, then the start goal into the current goal.
    void syncGoals();
    // Copies the state into the current goal.
    void syncTargetGoal();
    // Writes the goal's rectangle, options and draw options into the state.
    void applyGoal(const GUIAnimationsGoal& goal);
    // Advances a running blend by the seconds x its speed.
    void update(const double& seconds);

    // The goal list, in definition order.
    std::vector<GUIAnimationsGoal>& getGoals() { return m_goals; }
    const std::vector<GUIAnimationsGoal>& getGoals() const { return m_goals; }
    void addGoal(const GUIAnimationsGoal& goal) { m_goals.push_back(goal); }
    GUIAnimationsGoal& getStartGoal() { return m_startGoal; }
    const GUIAnimationsGoal& getStartGoal() const { return m_startGoal; }
    void setStartGoal(const GUIAnimationsGoal& goal) { m_startGoal = goal; }
    GUIAnimationsGoal& getCurrentGoal() { return m_currentGoal; }
    const GUIAnimationsGoal& getCurrentGoal() const { return m_currentGoal; }
    MultiInterpolationUser& getBlend() { return m_blend; }
    const MultiInterpolationUser& getBlend() const { return m_blend; }

private:
    // The goal that carries the state's parts (the fallback of goal interpolation).
    GUIAnimationsGoal stateGoal() const;
    // The goal past `goal` by its overshoot percentage of the way from `origin`.
    static GUIAnimationsGoal overshootGoal(const GUIAnimationsGoal& origin, const GUIAnimationsGoal& goal);

    void onValueChanged(InterpolationUser& user, const GUIAnimationsGoal& from, const GUIAnimationsGoal& to,
                        const float& t, GUIAnimationsGoal& current);
    void onAtEnd(MultiInterpolationUser& blend);

    GUIWindowState& m_state;
    std::vector<GUIAnimationsGoal> m_goals;
    GUIAnimationsGoal m_startGoal;
    GUIAnimationsGoal m_currentGoal;
    MultiInterpolationUser m_blend;
    InterpolationEmitScope* m_emitting = nullptr;
};

} // namespace Lanthorn
