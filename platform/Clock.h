#pragma once
// The program's one clock: a monotonic count of milliseconds (and, finer, microseconds) in
// 64 bits.
//
// Every tick count of the engine and the game (the game clock, stopwatches, timeouts of the
// device and input layers, texture and render-pass timers) reads `tickCountMs`; the main loop
// and the stopwatches read the same clock in microseconds, `tickCountUs`, so that they can
// wait for a time less than a millisecond away. It never jumps with the wall clock and never
// wraps. Tests replace the source with a fake clock of their own to make time-dependent code
// exact, and put the real one back afterwards.

#include <cstdint>
#include <functional>

namespace Platform {

// Milliseconds since an arbitrary fixed start (the real source: the system's monotonic
// clock). Never decreases with the real source. Always tickCountUs() / 1000.
std::uint64_t tickCountMs();

// The same milliseconds cut to 32 bits, as the system tick count of the Direct3D-era code
// (GetTickCount, timeGetTime): it wraps to 0 after about 49.7 days, so callers compare two
// counts only by their unsigned difference. Follows the tick source, fakes included.
std::uint32_t tickCount32();

// Microseconds since the same start as `tickCountMs`.
std::uint64_t tickCountUs();

// Makes `tickCountMs` return what `source` returns (and `tickCountUs` a thousand times that),
// until `resetTickSource`. An empty function puts the real clock back.
void setTickSource(std::function<std::uint64_t()> source);

// Makes `tickCountUs` return what `source` returns (and `tickCountMs` the whole milliseconds
// of it). An empty function puts the real clock back.
void setMicrosecondTickSource(std::function<std::uint64_t()> source);

// Puts the real monotonic clock back.
void resetTickSource();

// A fake clock for tests: installs itself as the tick source while it lives and answers
// the time it was set to. Not copyable; at most one should live at a time.
class ManualTickSource {
public:
    explicit ManualTickSource(std::uint64_t startMs = 0);
    ~ManualTickSource();
    ManualTickSource(const ManualTickSource&) = delete;
    ManualTickSource& operator=(const ManualTickSource&) = delete;

    // Sets the time that tickCountMs answers.
    void set(std::uint64_t nowMs) { m_nowUs = nowMs * 1000; }
    // Moves the time forward by the milliseconds.
    void advance(std::uint64_t ms) { m_nowUs += ms * 1000; }
    // Moves the time forward by the microseconds.
    void advanceMicroseconds(std::uint64_t us) { m_nowUs += us; }
    // Moves the time forward by the seconds, rounded up to whole microseconds, as a real wait
    // of that long would at least (nothing for 0 or less).
    void advanceSeconds(double seconds);
    std::uint64_t now() const { return m_nowUs / 1000; }
    std::uint64_t nowMicroseconds() const { return m_nowUs; }

private:
    std::uint64_t m_nowUs;
};

} // namespace Platform
