#pragma once
// Solitaire::Achivement and Solitaire::AchivementManager: named counters with three medal
// goals.
//
// An achievement counts something the player does (cards moved, points scored, ...); each
// change of its value recomputes its medal (none, bronze, silver, gold), and a change of medal
// is announced by its medalChanged signal. The definitions come from "data\achivement.acv";
// the game looks achievements up by name or alias and raises their values. The values and
// locks belong to the active profile, which keeps them in its ACHIVEMENT_DATA element:
//
//     <ACHIVEMENT_DATA>
//         <ACHIVEMENT NAME="KARTEN_MOVED" VALUE="12" UNLOCKED="1"/>   one per achievement
//     </ACHIVEMENT_DATA>
//
// [SECTION] Achivement
// [SECTION] AchivementManager

#include "engine/core/NamedObject.h"
#include "engine/core/Signals.h"

#include <string>
#include <vector>

namespace Lanthorn {
class XMLNode;
}

namespace Solitaire {

// The achievement definitions, as the loading sequence reads them.
constexpr const wchar_t* ACHIVEMENT_FILE = L"data\\achivement.acv";

// The medal an achievement's value has reached.
enum AchivementMedal : int {
    MEDAL_NONE = 0,
    MEDAL_BRONZE = 1,
    MEDAL_SILVER = 2,
    MEDAL_GOLD = 3
};

// [SECTION] Achivement

// One achievement: its name, further names (aliases) it is found under, its bronze, silver and
// gold goals, its value and whether it is unlocked (a locked one has no medal). Setting the
// value emits medalChanged when the medal changes.
class Achivement : public Lanthorn::NamedObject {
public:
    // Emitted by setValue with the achievement and its new medal when the medal changed.
    Lanthorn::signal2<Achivement&, const AchivementMedal&> medalChanged;

    // An achievement from an ACHIVEMENT element: NAME, GOALS (up to three numbers separated by
    // blanks: bronze, silver, gold; one number serves all three, a second one silver and gold),
    // UNLOCKED (default false), ADD_PRE and ADD_POST (default true), the aliases as bare values
    // of the child NAMEN and the text ids for medals 0 to 3 as the first four bare values of the
    // child POST_TEXT_ID.
    explicit Achivement(Lanthorn::XMLNode& element);
    // An achievement with the given name and goals, unlocked or not; for code and tests.
    Achivement(const std::wstring& name, const float& bronze, const float& silver, const float& gold,
               const bool& unlocked);

    // Stores the value; emits medalChanged when the medal changes.
    void setValue(const float& value);
    // The medal of the present value: none while locked, else the highest goal reached.
    AchivementMedal getMedal() const;
    // Puts the value back to 0 and the lock to the file's default; no signal.
    void reset();

    // Reads a profile's state of the achievement: VALUE and UNLOCKED, each when present; no
    // signal. The name stays the achievement's own.
    void load(Lanthorn::XMLNode& state) override;
    // Adds VALUE (written so that it reads back exactly) and UNLOCKED ("1" or "0"); the
    // manager writes the name.
    void save(Lanthorn::XMLNode& state) override;

    // True when the name or one of the aliases equals `name` exactly.
    bool isNamed(const std::wstring& name) const;

    float goals[4] = {0.0f, 0.0f, 0.0f, 0.0f}; // indexed by medal; entry 0 equals entry 1
    float value = 0.0f;                        // the counter, read directly by callers
    bool unlocked = false;
    bool unlockedDefault = false;              // the file's UNLOCKED
    std::vector<std::wstring> aliases;         // further names it is found under
    bool addPre = true;  // ADD_PRE: the achievements page puts its medal's standard text before
    bool addPost = true; // ADD_POST: ... and after the achievement's own text
    std::wstring postTextIds[4]; // POST_TEXT_ID: text ids the page shows, by medal; empty by default

private:
    // The medal a value would reach.
    AchivementMedal medalFor(const float& v) const;
};

// [SECTION] AchivementManager

// The process-wide list of achievements in file order, each entry holding a reference.
// Callers find achievements by name or alias and raise their values.
class AchivementManager {
public:
    // The process-wide manager, made on first use with no achievements.
    static AchivementManager* getInstance();

    AchivementManager() = default;
    AchivementManager(const AchivementManager&) = delete;
    AchivementManager& operator=(const AchivementManager&) = delete;
    // Releases every achievement.
    ~AchivementManager();

    // Appends one achievement per ACHIVEMENT child of the root, in order. What cannot be read
    // as meant (no NAME, a goal that is no number, a name given twice) is logged with
    // `fileName` and the element's line, and loading goes on.
    void load(Lanthorn::XMLNode& root, const std::wstring& fileName = ACHIVEMENT_FILE);
    // Appends an achievement; the manager takes over the caller's reference.
    void addAchivement(Achivement* achivement);
    // The first achievement whose name, or one of whose aliases, equals `name` exactly; null
    // when none does.
    Achivement* findAchivement(const std::wstring& name) const;
    // A copy of the list.
    std::vector<Achivement*> getAchivements() const { return m_achivements; }

    // Every value back to 0 and every lock to its default; no signal.
    void reset();
    // Reads a profile's ACHIVEMENT_DATA: each ACHIVEMENT child sets the state of the
    // achievement of its NAME, else of the first one with that alias; the others are skipped
    // (logged), and so vanish at the next save. No signal.
    void loadState(Lanthorn::XMLNode& achivementData);
    // Appends one ACHIVEMENT child per achievement, in list order, with its NAME and state
    // (the caller clears the element first).
    void saveState(Lanthorn::XMLNode& achivementData);
    // Releases every achievement: the manager is as new.
    void clear();

private:
    Achivement* findState(const std::wstring& name) const;

    std::vector<Achivement*> m_achivements;
};

// Raises the achievement of that name (or alias) in the game's manager by `amount`; a name no
// achievement carries is skipped.
void raiseAchivement(const std::wstring& name, const float& amount);

} // namespace Solitaire
