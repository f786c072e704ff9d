#include "platform/Clock.h"

#include <atomic>
#include <chrono>
#include <mutex>

namespace Platform {

namespace {

// The injected source and its guard. The flag lets the real clock be read without a lock.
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

std::uint64_t realTickCountMs()
{
    const auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(sinceStart).count());
}

} // namespace

std::uint64_t tickCountMs()
{
    if (!g_injected.load(std::memory_order_acquire))
        return realTickCountMs();
    std::lock_guard<std::mutex> lock(sourceMutex());
    const auto& source = injectedSource();
    return source ? source() : realTickCountMs();
}

void setTickSource(std::function<std::uint64_t()> source)
{
    std::lock_guard<std::mutex> lock(sourceMutex());
    const bool injected = static_cast<bool>(source);
    injectedSource() = std::move(source);
    g_injected.store(injected, std::memory_order_release);
}

void resetTickSource()
{
    setTickSource(nullptr);
}

ManualTickSource::ManualTickSource(std::uint64_t startMs) : m_now(startMs)
{
    setTickSource([this] { return m_now; });
}

ManualTickSource::~ManualTickSource()
{
    resetTickSource();
}

} // namespace Platform
