#include "engine/core/LatencyLog.h"

#include "engine/core/Logger.h"

#include <chrono>
#include <cstdio>
#include <vector>

namespace Lanthorn {

namespace LatencyLog {

namespace {

using Clock = std::chrono::steady_clock;

// The program's start: the static initialisation of this file.
const Clock::time_point g_start = Clock::now();

// Above every log threshold: the lines were asked for.
constexpr int LATENCY_IMPORTANCE = 1000;

// Key presses kept while they wait for their frame; older ones are dropped beyond it.
constexpr size_t MAX_WAITING_KEYS = 64;

struct State {
    bool enabled = false;
    Clock::time_point lastStep = g_start;
    bool firstFrameShown = false;
    bool dealWaiting = false;
    Clock::time_point dealTime;
    // Key presses taken off the queue: when, and when the game got them (not yet: taken).
    struct Key {
        Clock::time_point taken;
        Clock::time_point handled;
        bool isHandled = false;
    };
    std::vector<Key> keys;
    std::wstring framePart; // what the next frame shown draws again, when the game tells
};

State& state()
{
    static State instance;
    return instance;
}

double milliseconds(Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

// A time as the log shows it: milliseconds with two decimals.
std::wstring ms(double value)
{
    wchar_t text[32];
    std::swprintf(text, sizeof text / sizeof text[0], L"%.2f ms", value);
    return text;
}

void log(const std::wstring& text)
{
    logMessage(LOG_KIND_INFO, LATENCY_IMPORTANCE, L"latency: " + text);
}

} // namespace

void setEnabled(bool on)
{
    state().enabled = on;
}

bool isEnabled()
{
    return state().enabled;
}

double millisecondsSinceStart()
{
    return milliseconds(Clock::now() - g_start);
}

void noteStep(const std::wstring& name)
{
    State& s = state();
    if (!s.enabled)
        return;
    const Clock::time_point now = Clock::now();
    log(name + L": " + ms(milliseconds(now - s.lastStep)) + L" (" + ms(milliseconds(now - g_start)) +
        L" after the start)");
    s.lastStep = now;
}

void noteKeyTaken()
{
    State& s = state();
    if (!s.enabled)
        return;
    if (s.keys.size() >= MAX_WAITING_KEYS)
        s.keys.erase(s.keys.begin());
    s.keys.push_back(State::Key{Clock::now(), {}, false});
}

void noteKeyHandled()
{
    State& s = state();
    if (!s.enabled)
        return;
    for (State::Key& key : s.keys) {
        if (!key.isHandled) {
            key.isHandled = true;
            key.handled = Clock::now();
            return;
        }
    }
}

void noteDeal()
{
    State& s = state();
    if (!s.enabled)
        return;
    s.dealWaiting = true;
    s.dealTime = Clock::now();
}

void noteFramePart(const std::wstring& what)
{
    State& s = state();
    if (s.enabled)
        s.framePart = what;
}

void noteFrameShown()
{
    State& s = state();
    if (!s.enabled)
        return;
    const std::wstring part = s.framePart.empty() ? L"" : L"; the frame: " + s.framePart;
    s.framePart.clear();
    const Clock::time_point now = Clock::now();
    if (!s.firstFrameShown) {
        s.firstFrameShown = true;
        log(L"first frame shown " + ms(milliseconds(now - g_start)) + L" after the start");
    }
    if (s.dealWaiting) {
        s.dealWaiting = false;
        log(L"first frame of the dealt table shown " + ms(milliseconds(now - g_start)) + L" after the start, " +
            ms(milliseconds(now - s.dealTime)) + L" after the deal");
    }
    // Keys still waiting for the game wait for a later frame.
    std::vector<State::Key> waiting;
    for (const State::Key& key : s.keys) {
        if (!key.isHandled) {
            waiting.push_back(key);
            continue;
        }
        log(L"key press shown " + ms(milliseconds(now - key.taken)) + L" after it was taken off the queue (handled " +
            ms(milliseconds(key.handled - key.taken)) + L" after it" + part + L")");
    }
    s.keys.swap(waiting);
}

} // namespace LatencyLog

} // namespace Lanthorn
