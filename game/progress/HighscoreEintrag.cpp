// A highscore entry: made at a game's end, read from and written to the profile file.

#include "game/progress/HighscoreEintrag.h"

#include "engine/core/Numbers.h"
#include "engine/core/Text.h"
#include "engine/core/XMLNode.h"
#include "game/progress/StatistikManager.h"

#include <cmath>
#include <ctime>
#include <limits>

using Lanthorn::XMLAttribute;
using Lanthorn::XMLNode;

namespace Solitaire {

namespace {

// The name of the deal the score was played in.
const wchar_t* const KEY_DEAL_NAME = L"GAME_NAME";
const wchar_t* const KEY_SCORE = L"SCORE";
const wchar_t* const KEY_DATE = L"DATE";

// The score by which entries are ordered: one that is no number ranks lowest, so the order
// stays a strict one.
float rankingScore(const float& score)
{
    return std::isnan(score) ? -std::numeric_limits<float>::infinity() : score;
}

} // namespace

HighscoreEintrag::HighscoreEintrag(XMLNode& element) : Lanthorn::NamedObject(element)
{
    dateNow();
    Lanthorn::readFloat(element, KEY_SCORE, m_score);
    if (XMLAttribute* date = element.getAttribute(KEY_DATE)) {
        unsigned* fields[5] = {&m_hour, &m_minute, &m_day, &m_month, &m_year};
        const std::vector<std::wstring> pieces = Lanthorn::splitWords(date->getValue());
        for (size_t i = 0; i < pieces.size() && i < 5; ++i)
            *fields[i] = Lanthorn::XMLProperty(pieces[i]).getUnsigned();
    }
    if (XMLAttribute* gameName = element.getAttribute(KEY_DEAL_NAME))
        m_gameName = gameName->getValue();
    if (XMLNode* statistik = element.getChild(KEY_STATISTIK))
        m_statistik = new Statistik(*statistik);
}

HighscoreEintrag::HighscoreEintrag(const std::wstring& name, const float& score, const std::wstring& gameName,
                                   Statistik* statistik)
    : Lanthorn::NamedObject(name), m_score(score), m_statistik(statistik), m_gameName(gameName)
{
    dateNow();
    if (m_statistik)
        m_statistik->addRef();
}

HighscoreEintrag::HighscoreEintrag(const std::wstring& name, const std::wstring& gameName)
    : HighscoreEintrag(name, 0.0f, gameName, nullptr)
{
}

HighscoreEintrag::~HighscoreEintrag()
{
    if (m_statistik)
        m_statistik->release();
}

void HighscoreEintrag::dateNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    m_hour = unsigned(local.tm_hour);
    m_minute = unsigned(local.tm_min);
    m_day = unsigned(local.tm_mday);
    m_month = unsigned(local.tm_mon + 1);
    m_year = unsigned(local.tm_year + 1900);
}

void HighscoreEintrag::save(XMLNode& element)
{
    Lanthorn::NamedObject::save(element);
    element.addAttribute(new XMLAttribute(KEY_DEAL_NAME, m_gameName));
    // Six digits would round scores above 999999 at every save; the reader takes any digits.
    element.addAttribute(new XMLAttribute(KEY_SCORE, Lanthorn::formatFloatRoundTrip(m_score)));
    element.addAttribute(new XMLAttribute(KEY_DATE, std::to_wstring(m_hour) + L" " + std::to_wstring(m_minute) + L" " +
                                                        std::to_wstring(m_day) + L" " + std::to_wstring(m_month) +
                                                        L" " + std::to_wstring(m_year)));
    if (m_statistik) {
        XMLNode* statistik = new XMLNode(KEY_STATISTIK);
        m_statistik->save(*statistik);
        element.addChild(statistik);
    }
}

bool HighscoreEintrag::ranksBefore(const HighscoreEintrag* a, const HighscoreEintrag* b)
{
    return rankingScore(a->m_score) > rankingScore(b->m_score);
}

} // namespace Solitaire
