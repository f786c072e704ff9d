// Statistics: the counter sets and the manager that counts into every recording set.
//
// [SECTION] Statistik
// [SECTION] StatistikManager

#include "game/progress/StatistikManager.h"

namespace Solitaire {

// [SECTION] Statistik

Statistik::Statistik(const std::wstring& name) : Lanthorn::NamedObject(name)
{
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
    removeStatistik(name);
    Statistik* statistik = new Statistik(name);
    m_recording.push_back(statistik);
    if (name == DEFAULT_STATISTIK_NAME)
        m_defaultStatistik = statistik;
    return statistik;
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

} // namespace Solitaire
