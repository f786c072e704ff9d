#pragma once
// The game clock.
//
// `PerfTimer` keeps real time and game time apart. The engine object holds one and advances
// it once per update of the main loop; animations, the game's countdowns, particles and
// music fades read its deltas. Game time stands still while any of 32 pause slots is set
// (the game pauses slot 1 for its pause menu, slot 7 for tutorials) and otherwise runs at a
// settable multiple of real time. The developer console reaches it through "TIME_Pause" and
// "TIME_UserTimeFaktor". The clock reads the program's one millisecond tick count
// (platform/Clock.h), so tests drive it with a fake clock.

#include "engine/core/ConsoleCommand.h"
#include "engine/core/Signals.h"

#include <cstdint>

namespace Lanthorn {

class PerfTimer : public ConsoleCommandReceiver {
public:
    // Emitted by every update with the real delta (seconds), after onGameDelta.
    signal1<const double&> onRealDelta;
    // Emitted by every update with the game delta (seconds).
    signal1<const double&> onGameDelta;
    // The clock became paused (true) or runs again (false).
    signal1<const bool&> onPauseChanged;
    // A pause slot changed: the slot, and whether the clock now runs (no slot set).
    signal2<const unsigned char&, const bool&> onPauseSlotChanged;

    // A running clock at time 0, factor 1, reading the tick count from now on; registers
    // "TIME_Pause" and "TIME_UserTimeFaktor".
    PerfTimer();

    // Advances the clock by the real time since the previous update (or construction):
    // real time always, game time by factor x real time unless paused. Emits onGameDelta,
    // then onRealDelta. Allocates nothing.
    void update();

    // Seconds of game time of the last update (0 while paused).
    const double& getGameDelta() const { return m_gameDelta; }
    // Seconds of real time of the last update.
    const double& getRealDelta() const { return m_realDelta; }
    // Sum of the game deltas.
    const double& getGameTime() const { return m_gameTime; }
    // Sum of the real deltas.
    const double& getRealTime() const { return m_realTime; }

    // Sets or clears pause slot `slot` (taken modulo 32). Emits onPauseSlotChanged when the
    // slot changed, and onPauseChanged after it when the clock stopped or started running.
    void setPause(const unsigned char& slot, const bool& paused);
    // True while any pause slot is set.
    bool isPaused() const { return m_pauseMask != 0; }
    // The pause slots as bits: bit n set = slot n set.
    std::uint32_t getPauseMask() const { return m_pauseMask; }

    // Game time runs at this multiple of real time (1 at start; 0 stops it).
    const double& getTimeFactor() const { return m_timeFactor; }
    // Sets the factor; a value that is negative or not finite is ignored (false), since it
    // would run game time backwards or poison it for good.
    bool setTimeFactor(double factor);

    // Runs "TIME_Pause 0/1 slot" and "TIME_UserTimeFaktor factor".
    void handleCommand(ConsoleCommand& command, TypedConsoleCommand& typed) override;

private:
    double m_gameTime = 0;
    double m_realTime = 0;
    double m_gameDelta = 0;
    double m_realDelta = 0;
    double m_secondsPerUnit = 0.001;
    double m_timeFactor = 1.0;
    std::uint32_t m_pauseMask = 0;
    std::uint64_t m_lastReading;
};

} // namespace Lanthorn
