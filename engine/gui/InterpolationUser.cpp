// One segment of a GUI goal blend (see InterpolationUser.h).

#include "engine/gui/InterpolationUser.h"

#include "engine/core/Interpolation.h"

#include <cmath>

namespace Lanthorn {

InterpolationUser::~InterpolationUser()
{
    // Tells an emission still running in set() or addPosition() that this object is gone, so that
    // it stops before touching another member.
    InterpolationEmitScope::markDestroyed(m_emitting);
}

void InterpolationUser::update(const float& seconds)
{
    if (running)
        addPosition(seconds * speed);
}

float InterpolationUser::eased() const
{
    return interpolationWeight(double(position), double(exponent));
}

void InterpolationUser::set(const GUIAnimationsGoal& from, const GUIAnimationsGoal& to, const float& t)
{
    start = from;
    end = to;
    // The position is stored before any signal goes out, so listeners already see the new value.
    position = clampToUnit(t);
    InterpolationEmitScope scope(m_emitting);
    valueChanged.emit(*this, start, end, eased(), current);
    // A listener may destroy this segment during any emit, so the scope is asked before each
    // further access to a member.
    if (!scope.ownerDestroyed() && t >= 1.0f)
        atEnd.emit(*this);
    if (!scope.ownerDestroyed() && t <= 0.0f)
        atStart.emit(*this);
    if (!scope.ownerDestroyed())
        changed.emit(*this);
}

void InterpolationUser::addPosition(const float& delta)
{
    if (delta == 0.0f || std::isnan(delta))
        return;
    const float old = position;
    position = clampToUnit(old + delta);
    // A segment already resting at an end stops here when pushed further, so atStart and atEnd
    // fire on arrival only. From 0.9 a delta of 0.3 is clamped to 1 and emits atEnd; the next 0.3
    // emits nothing.
    if (position == old)
        return;
    InterpolationEmitScope scope(m_emitting);
    valueChanged.emit(*this, start, end, eased(), current);
    if (!scope.ownerDestroyed() && position <= 0.0f && old > 0.0f)
        atStart.emit(*this);
    else if (!scope.ownerDestroyed() && position >= 1.0f && old < 1.0f)
        atEnd.emit(*this);
    if (!scope.ownerDestroyed())
        changed.emit(*this);
}

} // namespace Lanthorn
