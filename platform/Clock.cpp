/*
 * Derives the tick counts from one microsecond reading, taken from steady_clock or from an
 * injected function. The setters all end in `setMicrosecondTickSource`, which swaps the function
 * under the mutex and then publishes the flag that readers test first.
 */
#include "platform/Clock.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>

namespace Platform {

namespace {

// The injected source (microseconds) and its guard. The flag lets the real clock be read
// without a lock.
std::mutex& sourceMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::function<std::uint64_t()>& injectedSource()
{
    static std::function<std::uint64_t()> source;
    return source;
}

std::atomic<bool> g_injected{false};

std::uint64_t realTickCountUs()
{
    const auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(sinceStart).count());
}

} // namespace

std::uint64_t tickCountUs()
{
    if (!g_injected.load(std::memory_order_acquire))
        return realTickCountUs();
    std::lock_guard<std::mutex> lock(sourceMutex());
    const auto& source = injectedSource();
    // The source may have been removed between the flag test and the lock, so it is tested again.
    // It runs with the non-recursive mutex held and must not read or replace the clock itself.
    return source ? source() : realTickCountUs();
}

std::uint64_t tickCountMs()
{
    return tickCountUs() / 1000;
}

std::uint32_t tickCount32()
{
    return std::uint32_t(tickCountMs() & 0xFFFFFFFFu);
}

void setMicrosecondTickSource(std::function<std::uint64_t()> source)
{
    std::lock_guard<std::mutex> lock(sourceMutex());
    // Taken before the move, which leaves `source` unspecified.
    const bool injected = static_cast<bool>(source);
    injectedSource() = std::move(source);
    g_injected.store(injected, std::memory_order_release);
}

void setTickSource(std::function<std::uint64_t()> source)
{
    // Wrapped in the lambda below, an empty function would look like a real source.
    if (!source) {
        setMicrosecondTickSource(nullptr);
        return;
    }
    setMicrosecondTickSource([source = std::move(source)] { return source() * 1000; });
}

void resetTickSource()
{
    setMicrosecondTickSource(nullptr);
}

ManualTickSource::ManualTickSource(std::uint64_t startMs) : m_nowUs(startMs * 1000)
{
    setMicrosecondTickSource([this] { return m_nowUs; });
}

ManualTickSource::~ManualTickSource()
{
    resetTickSource();
}

void ManualTickSource::advanceSeconds(double seconds)
{
    // Rounding up turns 0.0000015 s into 2 microseconds.
    if (seconds > 0.0)
        m_nowUs += static_cast<std::uint64_t>(std::ceil(seconds * 1e6));
}

} // namespace Platform
