/*
 * Steps timers that the caller owns and passes by reference, so nothing is remembered here between
 * calls and each timer has to come back on the next update. pulseScale is the exception: it
 * changes no timer and computes its result from its arguments alone.
 */
#include "game/app/FrameTiming.h"

#include "engine/core/Random.h"

#include <algorithm>
#include <cmath>

namespace Solitaire {

// [SECTION] Table steps

double takeFixedSteps(double& accumulator, const double& gameDelta, const double& step)
{
    if (gameDelta > 0.0)
        accumulator += gameDelta;
    if (!(step > 0.0) || !(accumulator > step))
        return 0.0;
    const double steps = std::floor(accumulator / step);
    // This removes the steps above the cap too, so time beyond MAX_TABLE_STEP is dropped, not
    // caught up later. With 0.04 s gathered and a step of 1/60 s, 2 steps (0.0333 s) are returned
    // and about 0.0067 s stays.
    accumulator = std::fmod(accumulator, step);
    return std::min(steps * step, MAX_TABLE_STEP);
}

// [SECTION] Reminders and previews

bool countDownReminder(float& timer, const float& realDelta)
{
    timer -= realDelta;
    if (timer > 0.0f)
        return false;
    timer = Lanthorn::randomFloat(REMINDER_MIN_SECONDS, REMINDER_MAX_SECONDS);
    return true;
}

bool advancePreviewTimer(double& timer, const double& realDelta)
{
    timer += realDelta;
    if (timer < 1.0)
        return false;
    // The surplus is discarded: 0.9 + 0.3 gives true once and restarts at 0, not at 0.2.
    timer = 0.0;
    return true;
}

// [SECTION] Result count-down

ResultCountdownMarks countDownResult(float& countdown, const float& realDelta, const bool& skip,
                                     const float& medalMark)
{
    const float previous = countdown;
    countdown -= realDelta;
    // Set after `previous` was taken, so a skip from 3 with a medal mark of 2 still reports both
    // marks along with the end.
    if (skip)
        countdown = -1.0f;
    ResultCountdownMarks marks;
    marks.medalMark = previous >= medalMark && medalMark >= countdown;
    marks.hideMark = previous > RESULT_MEDAL_HIDE_MARK && RESULT_MEDAL_HIDE_MARK >= countdown;
    marks.ended = countdown <= 0.0f;
    return marks;
}

// [SECTION] Banners and pulses

namespace {

// One step of a banner towards its target, clamped to 0..1.
void moveBanner(float& value, const float& target, const float& realDelta)
{
    value += value < target ? realDelta : -realDelta;
    // The clamp makes a banner land exactly on 0 or 1, which the equality tests in moveBanners
    // rely on.
    value = std::clamp(value, 0.0f, 1.0f);
}

} // namespace

void moveBanners(float& nameValue, const float& nameTarget, float& helpValue, const float& helpTarget,
                 const float& realDelta)
{
    if (nameValue != nameTarget)
        moveBanner(nameValue, nameTarget, realDelta);
    else if (helpValue != helpTarget)
        moveBanner(helpValue, helpTarget, realDelta);
}

PulseScale pulseScale(const float& timer, const float& period, const float& amplitude)
{
    // The offset of 0.5 starts the swing at its middle, where both factors are 1. Timer 0.5,
    // period 1 and amplitude 0.2 give phase 1 and k 0.1, so width 0.9 and height 1.1.
    float phase = std::fmod(timer + 0.5f, 2.0f);
    if (phase > 1.0f)
        phase = 2.0f - phase;
    // A pulse record without a period has no swing (its timer cannot be measured against it).
    const float k = period != 0.0f ? timer / period * amplitude : 0.0f;
    PulseScale scale;
    scale.width = ((1.0f - k) - (1.0f + k)) * phase + (1.0f + k);
    scale.height = ((1.0f + k) - (1.0f - k)) * phase + (1.0f - k);
    return scale;
}

} // namespace Solitaire
