#pragma once
// The program's one clock: a monotonic count of milliseconds in 64 bits.
//
// Every tick count of the engine and the game (the game clock, stopwatches, timeouts of the
// device and input layers, texture and render-pass timers) reads `tickCountMs`. It never
// jumps with the wall clock and never wraps. Tests replace the source with a fake clock of
// their own to make time-dependent code exact, and put the real one back afterwards.

#include <cstdint>
#include <functional>

namespace Platform {

// Milliseconds since an arbitrary fixed start (the real source: the system's monotonic
// clock). Never decreases with the real source.
std::uint64_t tickCountMs();

// Makes `tickCountMs` return what `source` returns, until `resetTickSource`. An empty
// function puts the real clock back.
void setTickSource(std::function<std::uint64_t()> source);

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
    void set(std::uint64_t nowMs) { m_now = nowMs; }
    // Moves the time forward by the milliseconds.
    void advance(std::uint64_t ms) { m_now += ms; }
    std::uint64_t now() const { return m_now; }

private:
    std::uint64_t m_now;
};

} // namespace Platform
