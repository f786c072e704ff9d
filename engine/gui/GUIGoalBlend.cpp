// A GUI window's named goals and the blend between them (see GUIGoalBlend.h).

#include "engine/gui/GUIGoalBlend.h"

#include "engine/core/Interpolation.h"

namespace Lanthorn {

// Both handlers are connected for the blend's whole life, so any change of its position ends in
// onValueChanged, which writes the window's state.
GUIGoalBlend::GUIGoalBlend(GUIWindowState& state) : m_state(state)
{
    m_blend.running = true;
    m_blend.valueChanged.connect(this, &GUIGoalBlend::onValueChanged);
    m_blend.atEnd.connect(this, &GUIGoalBlend::onAtEnd);
}

GUIGoalBlend::~GUIGoalBlend()
{
    // A signal handler may destroy the window and this object with it. The emit scopes still on
    // the stack learn of it here, so their methods return without touching a member.
    InterpolationEmitScope::markDestroyed(m_emitting);
}

const GUIAnimationsGoal& GUIGoalBlend::findGoal(const std::wstring& name) const
{
    // The first of several goals with one name wins. The reference points into m_goals, so adding
    // a goal can invalidate it; blendToGoal and setGoal therefore take a copy.
    for (const GUIAnimationsGoal& goal : m_goals)
        if (goal.name == name)
            return goal;
    return m_startGoal;
}

bool GUIGoalBlend::hasGoal(const std::wstring& name) const
{
    // The start goal is not searched, so this can be false for a name that findGoal still answers
    // with a goal.
    for (const GUIAnimationsGoal& goal : m_goals)
        if (goal.name == name)
            return true;
    return false;
}

bool GUIGoalBlend::isBlending() const
{
    return m_blend.length > m_blend.position;
}

GUIAnimationsGoal GUIGoalBlend::getBlendTargetGoal() const
{
    if (m_blend.getKeyCount() == 0)
        return m_currentGoal;
    return m_blend.getKeys().back().goal;
}

GUIAnimationsGoal GUIGoalBlend::overshootGoal(const GUIAnimationsGoal& origin, const GUIAnimationsGoal& goal)
{
    // With 10 percent, a move of X_REL from 0.2 to 0.6 goes on to 0.2 + 0.4 * 1.1 = 0.64. Options
    // and draw options stay those of the goal.
    const double factor = 1.0 + goal.overshootPercent / 100.0;
    auto past = [factor](float c, float g) { return float(c + (g - c) * factor); };
    GUIAnimationsGoal over = goal;
    GUIRectParams* blocks[2] = {&over.rect.position, &over.rect.size};
    const GUIRectParams* starts[2] = {&origin.rect.position, &origin.rect.size};
    for (int i = 0; i < 2; ++i) {
        blocks[i]->X_REL = past(starts[i]->X_REL, blocks[i]->X_REL);
        blocks[i]->Y_REL = past(starts[i]->Y_REL, blocks[i]->Y_REL);
        blocks[i]->X_OFF = past(starts[i]->X_OFF, blocks[i]->X_OFF);
        blocks[i]->Y_OFF = past(starts[i]->Y_OFF, blocks[i]->Y_OFF);
    }
    return over;
}

void GUIGoalBlend::blendToGoal(const std::wstring& name, const double& factor, const bool& force)
{
    const GUIAnimationsGoal goal = findGoal(name);
    if (!force) {
        // The found goal's name is compared, so an unknown name counts as the start goal. An empty
        // target name does not stop the blend from starting.
        const std::wstring target = getBlendTargetGoal().name;
        if (!target.empty() && target == goal.name)
            return;
    }
    // At a zero rate update would add no time and the blend would never arrive.
    if (factor * goal.speed == 0.0) {
        setGoal(name);
        return;
    }
    m_blend.clearKeys();
    m_blend.addKey(m_currentGoal, 0.0f, true);
    m_blend.addKey(goal, 1.0f, true);
    const float time = goal.overshootTime;
    // With an overshootTime of 0.8 and an overshootShare of 0.75, the overshoot lies at 0.6 and
    // the extra goal key at 0.2, both before the end key at 1.
    if (goal.overshootPercent != 0.0f && time > 0.0f) {
        const float share = goal.overshootShare;
        m_blend.addKey(overshootGoal(m_currentGoal, goal), time * share, true);
        m_blend.addKey(goal, (1.0f - share) * time, true);
    }
    InterpolationEmitScope scope(m_emitting);
    // Moving the position can run onValueChanged and the window's handlers, so the scope is asked
    // before the next member is touched.
    m_blend.setPosition(0.0f);
    if (scope.ownerDestroyed())
        return;
    m_blend.speed = float(factor * goal.speed);
    // Handlers get a reference they may write to; the copy keeps such changes away from the blend.
    GUIAnimationsGoal started = goal;
    goalStarted.emit(started);
}

void GUIGoalBlend::setGoal(const std::wstring& name)
{
    const GUIAnimationsGoal goal = findGoal(name);
    m_blend.clearKeys();
    // Interpolating at 1.0 instead of copying lets the state fill in as the fallback, as it does
    // in a running blend.
    GUIAnimationsGoal::interpolate(m_currentGoal, m_currentGoal, goal, m_currentGoal, stateGoal(), 1.0);
    InterpolationEmitScope scope(m_emitting);
    applyGoal(m_currentGoal);
    if (!scope.ownerDestroyed())
        goalStarted.emit(m_currentGoal);
    if (!scope.ownerDestroyed())
        goalReached.emit(m_currentGoal);
}

void GUIGoalBlend::retargetBlend(const GUIAnimationsGoal& goal)
{
    std::vector<MultiInterpolationUser::Key> keys = m_blend.getKeys();
    if (keys.empty()) {
        m_currentGoal = goal;
        applyGoal(m_currentGoal);
        return;
    }
    keys.back().goal = goal;
    // Four keys are what blendToGoal leaves with an overshoot; a plain blend has two.
    if (keys.size() == 4) {
        keys[1].goal = goal;
        keys[2].goal = overshootGoal(keys[0].goal, goal);
        keys[3].goal = goal;
    }
    m_blend.setKeys(keys);
}

void GUIGoalBlend::syncGoals()
{
    // Name, speed and overshoot values of the start goal stay; the current goal then takes over
    // the whole goal, name included.
    m_startGoal.rect = m_state.rect;
    m_startGoal.options = m_state.options;
    m_startGoal.drawOptions = m_state.drawOptions;
    m_currentGoal = m_startGoal;
}

void GUIGoalBlend::syncTargetGoal()
{
    // The next blend starts from the current goal, so without this it would begin at values the
    // state no longer has.
    m_currentGoal.rect = m_state.rect;
    m_currentGoal.options = m_state.options;
    m_currentGoal.drawOptions = m_state.drawOptions;
}

void GUIGoalBlend::applyGoal(const GUIAnimationsGoal& goal)
{
    m_state.rect = goal.rect;
    m_state.options = goal.options;
    m_state.drawOptions = goal.drawOptions;
    // Emitted after the three writes, so a listener sees the whole goal. It may destroy this
    // object, so callers that go on afterwards hold an emit scope.
    goalApplied.emit();
}

void GUIGoalBlend::update(const double& seconds)
{
    if (m_blend.running)
        m_blend.addTime(float(seconds) * m_blend.speed);
}

GUIAnimationsGoal GUIGoalBlend::stateGoal() const
{
    GUIAnimationsGoal goal;
    goal.rect = m_state.rect;
    goal.options = m_state.options;
    goal.drawOptions = m_state.drawOptions;
    return goal;
}

void GUIGoalBlend::onValueChanged(InterpolationUser&, const GUIAnimationsGoal& from, const GUIAnimationsGoal& to,
                                  const float& t, GUIAnimationsGoal& current)
{
    // Kept from before applyGoal overwrites it, for the comparison below.
    const unsigned layer = m_state.drawOptions.layer;
    GUIAnimationsGoal::interpolate(m_currentGoal, from, to, m_currentGoal, stateGoal(), double(t));
    // Handed back before the signals, since this object may be gone after them.
    current = m_currentGoal;
    InterpolationEmitScope scope(m_emitting);
    applyGoal(m_currentGoal);
    if (!scope.ownerDestroyed() && m_state.drawOptions.layer != layer)
        layerChanged.emit();
}

void GUIGoalBlend::onAtEnd(MultiInterpolationUser&)
{
    goalReached.emit(m_currentGoal);
}

} // namespace Lanthorn
