/*
 * Turns the differences between millisecond tick readings into two running sums, real and game
 * seconds. Each update measures from the reading the previous one stored, so a long gap between
 * calls arrives as one large delta. Console commands go through the same setters as code, so the
 * same checks and signals apply.
 */
#include "engine/core/PerfTimer.h"

#include "platform/Clock.h"

#include <cmath>

namespace Lanthorn {

PerfTimer::PerfTimer() : m_lastReading(Platform::tickCountMs())
{
    addCommand(new ConsoleCommand(L"TIME_Pause", 2, L"TIME_Pause 0/1 Pauseslot; pausiert oder aktiviert den Pauseslot"));
    addCommand(new ConsoleCommand(
        L"TIME_UserTimeFaktor", 1,
        L"TIME_UserTimeFaktor faktor; multipliziert die echtzeit mit dem faktor um die spielzeit zu berechnen"));
}

void PerfTimer::update()
{
    const std::uint64_t now = Platform::tickCountMs();
    // A source that went back (a test swapping clocks) gives no time rather than ages.
    const std::uint64_t elapsed = now >= m_lastReading ? now - m_lastReading : 0;
    m_realDelta = static_cast<double>(elapsed) * m_secondsPerUnit;
    if (m_pauseMask != 0) {
        m_gameDelta = 0;
    } else {
        m_gameDelta = m_timeFactor * m_realDelta;
        m_gameTime += m_gameDelta;
    }
    // Stored even after a backward jump, so the next update measures from the new, lower reading.
    m_lastReading = now;
    m_realTime += m_realDelta;
    onGameDelta.emit(m_gameDelta);
    onRealDelta.emit(m_realDelta);
}

void PerfTimer::setPause(const unsigned char& slot, const bool& paused)
{
    // Slots 1 and 33 share bit 1, yet the signal below passes on the slot number as given.
    const std::uint32_t bit = std::uint32_t(1) << (slot % 32);
    const std::uint32_t oldMask = m_pauseMask;
    m_pauseMask = paused ? (oldMask | bit) : (oldMask & ~bit);
    if (m_pauseMask == oldMask)
        return;
    const bool running = m_pauseMask == 0;
    onPauseSlotChanged.emit(slot, running);
    // Mask 0 to 2 emits true; 2 to 130 emits nothing here, since another slot already held the
    // clock.
    if ((oldMask == 0) != running)
        onPauseChanged.emit(!running);
}

bool PerfTimer::setTimeFactor(double factor)
{
    // NaN < 0 is false, so only the finiteness test rejects NaN.
    if (!std::isfinite(factor) || factor < 0)
        return false;
    m_timeFactor = factor;
    return true;
}

void PerfTimer::handleCommand(ConsoleCommand& command, TypedConsoleCommand& typed)
{
    if (command.is(L"TIME_Pause")) {
        // The slot is the second argument; 256 wraps to slot 0.
        const unsigned char slot = static_cast<unsigned char>(typed.getInt(1) & 0xFF);
        setPause(slot, typed.getInt(0) != 0);
        typed.answer.clear();
    } else if (command.is(L"TIME_UserTimeFaktor")) {
        // A factor that is no number would poison game time for good, a negative one would
        // run it backwards: refuse both.
        if (setTimeFactor(typed.getDouble(0)))
            typed.answer.clear();
        else
            typed.answer = command.helpText;
    }
}

} // namespace Lanthorn
