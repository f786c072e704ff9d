#pragma once
// Solitaire::HighscoreEintrag: one line of a variant's highscore list, named after the player
// who played it.
//
// An entry keeps the game's score, the local date and time it was made (to the minute), the
// statistics of the game and the game number that seeded its deal, so that the same deal can
// be played again from the highscore page. The catalogue's variants hold their lists, best
// first; the profile file keeps them in its HIGHSCORES element, one HIGHSCORE element each:
//
//     <HIGHSCORE NAME="Anna" GAME_NAME="4711" SCORE="5120" DATE="14 5 3 11 2025">
//         <STATISTIK NAME="STATS" .../>
//     </HIGHSCORE>
//
// DATE holds hour, minute, day, month and year; SCORE is written so that it reads back to the
// same float.

#include "engine/core/NamedObject.h"

#include <string>

namespace Lanthorn {
class XMLNode;
}

namespace Solitaire {

class Statistik;

class HighscoreEintrag : public Lanthorn::NamedObject {
public:
    // An entry read from a HIGHSCORE element. Date pieces the element lacks keep the present
    // date and time; without SCORE the score is 0; a STATISTIK child becomes the entry's own
    // statistics.
    explicit HighscoreEintrag(Lanthorn::XMLNode& element);
    // A new entry dated now; it shares `statistik` (one reference taken) when that is given.
    HighscoreEintrag(const std::wstring& name, const float& score, const std::wstring& gameName,
                     Statistik* statistik);
    // A new entry of score 0 dated now without statistics.
    HighscoreEintrag(const std::wstring& name, const std::wstring& gameName);
    // Releases the statistics.
    ~HighscoreEintrag() override;
    HighscoreEintrag(const HighscoreEintrag&) = delete;
    HighscoreEintrag& operator=(const HighscoreEintrag&) = delete;

    // Writes NAME, GAME_NAME, SCORE and DATE, then a STATISTIK child when the entry has
    // statistics.
    void save(Lanthorn::XMLNode& element) override;

    // Whether entry `a` ranks before `b`: its score is strictly greater. A score that is no
    // number ranks behind every other.
    static bool ranksBefore(const HighscoreEintrag* a, const HighscoreEintrag* b);

    float getScore() const { return m_score; }
    unsigned getDay() const { return m_day; }
    unsigned getMonth() const { return m_month; }
    unsigned getYear() const { return m_year; }
    unsigned getHour() const { return m_hour; }
    unsigned getMinute() const { return m_minute; }
    // The game's statistics, or null.
    Statistik* getStatistik() const { return m_statistik; }
    // The game number text that seeded the entry's deal (GAME_NAME), so it can be played again.
    const std::wstring& getGameName() const { return m_gameName; }

private:
    // Sets the date fields to the local date and time now.
    void dateNow();

    float m_score = 0.0f;
    unsigned m_day = 0;
    unsigned m_month = 0;
    unsigned m_year = 0;
    unsigned m_hour = 0;
    unsigned m_minute = 0;
    Statistik* m_statistik = nullptr; // one reference
    std::wstring m_gameName;
};

} // namespace Solitaire
