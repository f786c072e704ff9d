#pragma once
// Stopwatches and the profiling tree.
//
// `MeasureTime` is a named stopwatch: each `getElapsed` answers the seconds since the
// previous reading and starts again; the main loop measures its frame time with one.
// `Measures` is an entry of a profiling tree: a named stopwatch with a total and a count of
// the work it bracketed, and child entries found or created by name. `MeasureManager` is
// the process-wide root of that tree ("MeasureManager"). A process-wide measuring switch
// governs the tree; while it is off (as in the game), `getMeasure` answers the root itself,
// so the main loop's "UpdateLoop" and "RenderLoop" brackets only add to the root's totals
// and the tree never grows. All of them read the program's one clock in microseconds.
//
// [SECTION] MeasureTime
// [SECTION] Measures
// [SECTION] MeasureManager

#include "engine/core/NamedObject.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Lanthorn {

// [SECTION] MeasureTime

class MeasureTime : public NamedObject {
public:
    // A stopwatch named after its id, started now.
    MeasureTime();
    // A named stopwatch, started now.
    explicit MeasureTime(const std::wstring& name);

    // Seconds since the previous reading (or construction); starts counting again.
    // Allocates nothing.
    double getElapsed();
    // What the last getElapsed answered (0 before the first).
    double getLastElapsed() const { return m_lastElapsed; }

private:
    double m_unitsPerSecond = 1e6;
    std::uint64_t m_lastReading;
    double m_lastElapsed = 0;
};

// [SECTION] Measures

class Measures : public NamedObject {
public:
    // An empty entry of that name.
    explicit Measures(const std::wstring& name);
    ~Measures() override;

    // The child entry of that name. With measuring off: this entry itself. With measuring
    // on: the child, created when missing if `create` is true; null when it is missing and
    // `create` is false.
    Measures* getMeasure(const std::wstring& name, bool& create);

    // Starts the stopwatch before the measured work.
    void start();
    // Stops it after the measured work: adds the seconds since start to this frame's total
    // and counts one run.
    void stop();
    // Ends a frame. With measuring on: the frame's total and count become the last frame's,
    // the frame's start at 0, for this entry and every child. With measuring off: nothing.
    void closeFrame();

    // Seconds and runs measured in the current frame (with measuring off: since the start).
    double getFrameSeconds() const { return m_frameSeconds; }
    unsigned getFrameCount() const { return m_frameCount; }
    // Seconds and runs of the last closed frame.
    double getLastFrameSeconds() const { return m_lastFrameSeconds; }
    unsigned getLastFrameCount() const { return m_lastFrameCount; }
    // The child entries in creation order.
    const std::vector<std::unique_ptr<Measures>>& getChildren() const { return m_children; }

    // The process-wide measuring switch (off at start).
    static void setMeasuring(bool on);
    static bool isMeasuring();

protected:
    // Forgets every child and every total.
    void clear();

private:
    MeasureTime m_stopwatch;
    double m_frameSeconds = 0;
    unsigned m_frameCount = 0;
    double m_lastFrameSeconds = 0;
    unsigned m_lastFrameCount = 0;
    std::vector<std::unique_ptr<Measures>> m_children;
};

// [SECTION] MeasureManager

class MeasureManager : public Measures {
public:
    // The root of the process's profiling tree, named "MeasureManager".
    static MeasureManager* getInstance();

    // Drops the tree and the totals (for tests that want a fresh manager).
    void reset() { clear(); }

private:
    MeasureManager();
};

} // namespace Lanthorn
