#pragma once
// The clocks of the game's frame update, as small pure functions: the card table's fixed time
// steps, the reminder sparkles of full bonus bars, the count-down from a finished level to its
// results, the two banners of a level start, the squash-and-stretch pulse of a newly unlocked
// building and the once-a-second background preview of the options screen.
//
// The game application object keeps every value these functions advance as its own member and
// calls them from its frame update; they know nothing of windows or managers, so each can be
// driven with made-up deltas.
//
// [SECTION] Table steps
// [SECTION] Reminders and previews
// [SECTION] Result count-down
// [SECTION] Banners and pulses

namespace Solitaire {

// [SECTION] Table steps

// The card table's step length: 1/60 s.
constexpr double FIXED_FRAME_STEP = 1.0 / 60.0;

// The most table time one update may advance, so a long stall moves the table by 1 s at most.
constexpr double MAX_TABLE_STEP = 1.0;

// Adds the update's game time to the accumulator. Once it holds more than one step, the whole
// steps it holds (at most MAX_TABLE_STEP seconds of them) are returned and only the fraction of
// a step stays in it; otherwise 0 is returned and the time waits for the next update. A delta
// that is not a positive number adds nothing.
double takeFixedSteps(double& accumulator, const double& gameDelta, const double& step = FIXED_FRAME_STEP);

// [SECTION] Reminders and previews

// The shortest and longest real time between two reminders of a full bar.
constexpr float REMINDER_MIN_SECONDS = 5.0f;
constexpr float REMINDER_MAX_SECONDS = 10.0f;

// Counts a full bar's reminder timer down by the real time; when it reaches 0 (or was never
// started, as its -1 says) it is wound up again to a random 5 to 10 s and true is returned:
// time to remind the player once more.
bool countDownReminder(float& timer, const float& realDelta);

// Advances the options screen's preview timer by the real time; true (and the timer back to 0)
// each time a whole second has gathered, when the preview shows its next background.
bool advancePreviewTimer(double& timer, const double& realDelta);

// [SECTION] Result count-down

// The count-down value at which the medal windows of a campaign level fade out again.
constexpr float RESULT_MEDAL_HIDE_MARK = 1.0f;

// What one update of the result count-down passed.
struct ResultCountdownMarks {
    bool medalMark = false; // passed the campaign mark: the level's medal window fades in
    bool hideMark = false;  // passed 1 s before the end: the medal windows fade out
    bool ended = false;     // reached 0: the results are shown
};

// Counts the result count-down down by the real time; a skip (a click during the count-down)
// ends it at once. `medalMark` is the campaign count-down base: the count-down passes it when
// the value before the step was at or above it and the value after is at or below it.
ResultCountdownMarks countDownResult(float& countdown, const float& realDelta, const bool& skip,
                                     const float& medalMark);

// [SECTION] Banners and pulses

// Moves the level start's banners towards their targets by the real time, clamped to 0..1:
// the game-name banner first; the help banner only once the game-name banner has arrived.
void moveBanners(float& nameValue, const float& nameTarget, float& helpValue, const float& helpTarget,
                 const float& realDelta);

// The width and height factors of a pulsing building, by which its size is multiplied: they
// swing against each other by amplitude x timer / period, the swing going back and forth once
// every two units of the timer.
struct PulseScale {
    float width = 1.0f;
    float height = 1.0f;
};
PulseScale pulseScale(const float& timer, const float& period, const float& amplitude);

} // namespace Solitaire
