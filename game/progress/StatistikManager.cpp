// Statistics: the counter sets and the manager that counts into every recording set.
//
// [SECTION] Statistik
// [SECTION] StatistikManager

#include "game/progress/StatistikManager.h"

#include "engine/core/Numbers.h"
#include "engine/core/XMLNode.h"

#include <algorithm>

namespace Solitaire {

// [SECTION] Statistik

namespace {

// The unsigned counters by key, in the order a set is saved (TIME goes between UNDOS and
// TIPPS).
struct CounterKey {
    const wchar_t* key;
    unsigned Statistik::*counter;
};
const CounterKey COUNTERS_BEFORE_TIME[] = {
    {L"MOUSE_KM", &Statistik::mouseKm}, {L"CLICK", &Statistik::click},     {L"DBL_CLICK", &Statistik::dblClick},
    {L"FAIL_DBL_CLICK", &Statistik::failDblClick}, {L"STARTED", &Statistik::started}, {L"WON", &Statistik::won},
    {L"END", &Statistik::end},         {L"UNDOS", &Statistik::undos},
};
const CounterKey COUNTERS_AFTER_TIME[] = {
    {L"TIPPS", &Statistik::tipps},         {L"MOVED", &Statistik::moved},   {L"MIX", &Statistik::mix},
    {L"MAX_COMBO", &Statistik::maxCombo}, {L"ANZ_COMBOS", &Statistik::anzCombos}, {L"COMBOS", &Statistik::combos},
};
const wchar_t* const TIME_KEY = L"TIME";

// Reads each counter of the table that the element holds.
template <size_t N>
void loadCounters(Statistik& statistik, const CounterKey (&keys)[N], const Lanthorn::XMLNode& element)
{
    for (const CounterKey& entry : keys)
        if (const Lanthorn::XMLAttribute* value = element.getAttribute(entry.key))
            statistik.*entry.counter = value->getUnsigned();
}

// Appends each counter of the table to the element.
template <size_t N>
void saveCounters(const Statistik& statistik, const CounterKey (&keys)[N], Lanthorn::XMLNode& element)
{
    for (const CounterKey& entry : keys)
        element.addAttribute(new Lanthorn::XMLAttribute(entry.key, statistik.*entry.counter));
}

} // namespace

Statistik::Statistik(const std::wstring& name) : Lanthorn::NamedObject(name)
{
}

Statistik::Statistik(Lanthorn::XMLNode& element) : Lanthorn::NamedObject(element)
{
    load(element);
}

void Statistik::load(Lanthorn::XMLNode& element)
{
    Lanthorn::NamedObject::load(element);
    loadCounters(*this, COUNTERS_BEFORE_TIME, element);
    Lanthorn::readFloat(element, TIME_KEY, time);
    loadCounters(*this, COUNTERS_AFTER_TIME, element);
}

void Statistik::save(Lanthorn::XMLNode& element)
{
    Lanthorn::NamedObject::save(element);
    saveCounters(*this, COUNTERS_BEFORE_TIME, element);
    // Six digits would round a long playing time at every save; the reader takes any digits.
    element.addAttribute(new Lanthorn::XMLAttribute(TIME_KEY, Lanthorn::formatFloatRoundTrip(time)));
    saveCounters(*this, COUNTERS_AFTER_TIME, element);
}

void Statistik::reset()
{
    mouseKm = 0;
    click = 0;
    dblClick = 0;
    failDblClick = 0;
    started = 0;
    won = 0;
    end = 0;
    undos = 0;
    time = 0.0f;
    tipps = 0;
    mix = 0;
    moved = 0;
    anzCombos = 0;
    maxCombo = 0;
    combos = 0;
    maxMultiplier = 1.0f;
}

// [SECTION] StatistikManager

namespace {
// The name of the profile-wide set.
const wchar_t* const DEFAULT_STATISTIK_NAME = L"DEFAULT";
// The element that holds the profile-wide set in a profile's stored statistics.
const wchar_t* const STATISTIK_ELEMENT = L"STATISTIK";
} // namespace

StatistikManager* StatistikManager::getInstance()
{
    static StatistikManager instance;
    return &instance;
}

StatistikManager::StatistikManager()
{
    reset();
}

StatistikManager::~StatistikManager()
{
    for (Statistik* statistik : m_recording)
        statistik->release();
}

// Counters are unsigned 32-bit and wrap as such: a negative n subtracts.
void StatistikManager::addUndos(const int& n)
{
    for (Statistik* s : m_recording)
        s->undos += unsigned(n);
}

void StatistikManager::incTipps()
{
    for (Statistik* s : m_recording)
        ++s->tipps;
}

void StatistikManager::incMix()
{
    for (Statistik* s : m_recording)
        ++s->mix;
}

void StatistikManager::addTime(const float& seconds)
{
    for (Statistik* s : m_recording)
        s->time += seconds;
}

void StatistikManager::setMaxCombo(const int& n)
{
    for (Statistik* s : m_recording)
        if (unsigned(n) > s->maxCombo)
            s->maxCombo = unsigned(n);
}

void StatistikManager::setMaxMultiplier(const float& m)
{
    for (Statistik* s : m_recording)
        if (m > s->maxMultiplier)
            s->maxMultiplier = m;
}

void StatistikManager::incCombos()
{
    for (Statistik* s : m_recording)
        ++s->combos;
}

void StatistikManager::incAnzCombos()
{
    for (Statistik* s : m_recording)
        ++s->anzCombos;
}

void StatistikManager::incClick()
{
    for (Statistik* s : m_recording)
        ++s->click;
}

void StatistikManager::incDblClick()
{
    for (Statistik* s : m_recording)
        ++s->dblClick;
}

void StatistikManager::incFailDblClick()
{
    for (Statistik* s : m_recording)
        ++s->failDblClick;
}

void StatistikManager::incStarted()
{
    for (Statistik* s : m_recording)
        ++s->started;
}

void StatistikManager::incWon()
{
    for (Statistik* s : m_recording)
        ++s->won;
}

void StatistikManager::incEnd()
{
    for (Statistik* s : m_recording)
        ++s->end;
}

void StatistikManager::addMoved(const int& n)
{
    for (Statistik* s : m_recording)
        s->moved += unsigned(n);
}

void StatistikManager::addMouseKm(const int& n)
{
    for (Statistik* s : m_recording)
        s->mouseKm += unsigned(n);
}

Statistik* StatistikManager::startStatistik(const std::wstring& name)
{
    Statistik* statistik = new Statistik(name);
    addStatistik(statistik);
    return statistik;
}

void StatistikManager::addStatistik(Statistik* statistik)
{
    if (!statistik)
        return;
    // A set that is listed already must outlive its own removal; the list's reference it had
    // then stays the list's, otherwise the list takes over the caller's.
    const bool listed = std::find(m_recording.begin(), m_recording.end(), statistik) != m_recording.end();
    statistik->addRef();
    removeStatistik(statistik->getName());
    m_recording.push_back(statistik);
    if (statistik->getName() == DEFAULT_STATISTIK_NAME)
        m_defaultStatistik = statistik;
    if (!listed)
        statistik->release();
}

void StatistikManager::removeStatistik(const std::wstring& name)
{
    std::vector<Statistik*> kept;
    std::vector<Statistik*> removed;
    for (Statistik* statistik : m_recording)
        (statistik->getName() == name ? removed : kept).push_back(statistik);
    m_recording.swap(kept);
    for (Statistik* statistik : removed) {
        if (statistik == m_defaultStatistik)
            m_defaultStatistik = nullptr;
        statistik->release();
    }
}

void StatistikManager::reset()
{
    std::vector<Statistik*> old;
    old.swap(m_recording);
    for (Statistik* statistik : old)
        statistik->release();
    m_defaultStatistik = new Statistik(DEFAULT_STATISTIK_NAME);
    m_recording.push_back(m_defaultStatistik);
}

void StatistikManager::load(Lanthorn::XMLNode& stored)
{
    Lanthorn::XMLNode* element = stored.getChild(STATISTIK_ELEMENT);
    if (element && m_defaultStatistik)
        m_defaultStatistik->load(*element);
}

void StatistikManager::save(Lanthorn::XMLNode& stored)
{
    Lanthorn::XMLNode* element = new Lanthorn::XMLNode(STATISTIK_ELEMENT);
    stored.addChild(element);
    if (m_defaultStatistik)
        m_defaultStatistik->save(*element);
}

} // namespace Solitaire
