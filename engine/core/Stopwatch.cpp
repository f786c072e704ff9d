/*
 * Times bracketed work from differences between clock readings and sums it per frame in a tree. A
 * stop adds the time since the last reading to the running totals, and closeFrame moves these into
 * the last-frame values, entry by entry. One process-wide flag decides whether getMeasure looks up
 * children and closeFrame acts; start and stop ignore it.
 */
#include "engine/core/Stopwatch.h"

#include "platform/Clock.h"

namespace Lanthorn {

namespace {

bool g_measuring = false;

} // namespace

// [SECTION] MeasureTime

MeasureTime::MeasureTime() : m_lastReading(Platform::tickCountUs())
{
}

MeasureTime::MeasureTime(const std::wstring& name) : NamedObject(name), m_lastReading(Platform::tickCountUs())
{
}

double MeasureTime::getElapsed()
{
    const std::uint64_t now = Platform::tickCountUs();
    // A source that went back (a test swapping clocks) gives no time rather than ages.
    const std::uint64_t elapsed = now >= m_lastReading ? now - m_lastReading : 0;
    // Each reading is the next start: readings of 1000000 and 1016000 give 0.016 seconds.
    m_lastReading = now;
    m_lastElapsed = static_cast<double>(elapsed) / m_unitsPerSecond;
    return m_lastElapsed;
}

// [SECTION] Measures

Measures::Measures(const std::wstring& name) : NamedObject(name), m_stopwatch(name)
{
}

Measures::~Measures() = default;

Measures* Measures::getMeasure(const std::wstring& name, bool& create)
{
    if (!g_measuring)
        return this;
    for (auto& child : m_children)
        if (child->getName() == name)
            return child.get();
    if (!create)
        return nullptr;
    m_children.push_back(std::make_unique<Measures>(name));
    return m_children.back().get();
}

void Measures::start()
{
    // The result is dropped: the call only moves the starting point, so time since the previous
    // stop is not counted.
    m_stopwatch.getElapsed();
}

void Measures::stop()
{
    m_frameSeconds += m_stopwatch.getElapsed();
    ++m_frameCount;
}

void Measures::closeFrame()
{
    if (!g_measuring)
        return;
    m_lastFrameSeconds = m_frameSeconds;
    m_lastFrameCount = m_frameCount;
    m_frameSeconds = 0;
    m_frameCount = 0;
    for (auto& child : m_children)
        child->closeFrame();
}

void Measures::clear()
{
    // Destroys the child entries, so pointers to them from getMeasure become invalid.
    m_children.clear();
    m_frameSeconds = 0;
    m_frameCount = 0;
    m_lastFrameSeconds = 0;
    m_lastFrameCount = 0;
}

void Measures::setMeasuring(bool on)
{
    // Totals gathered while off are kept; the first closeFrame after switching on reports them as
    // one frame.
    g_measuring = on;
}

bool Measures::isMeasuring()
{
    return g_measuring;
}

// [SECTION] MeasureManager

MeasureManager::MeasureManager() : Measures(L"MeasureManager")
{
}

MeasureManager* MeasureManager::getInstance()
{
    // Never destroyed: the engine may bracket work while static objects are torn down.
    static MeasureManager* instance = new MeasureManager();
    return instance;
}

} // namespace Lanthorn
