#pragma once
// Solitaire::Achivement and Solitaire::AchivementManager: named counters with three medal
// goals.
//
// An achievement counts something the player does (cards moved, points scored, ...); each
// change of its value recomputes its medal (none, bronze, silver, gold), and a change of medal
// is announced by its medalChanged signal. The definitions come from the achievement file;
// the card manager looks achievements up by name or alias and raises their values.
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
    // UNLOCKED (default false) and the aliases as bare values of the child NAMEN.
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

    // True when the name or one of the aliases equals `name` exactly.
    bool isNamed(const std::wstring& name) const;

    float goals[4] = {0.0f, 0.0f, 0.0f, 0.0f}; // indexed by medal; entry 0 equals entry 1
    float value = 0.0f;                        // the counter, read directly by callers
    bool unlocked = false;
    bool unlockedDefault = false;              // the file's UNLOCKED
    std::vector<std::wstring> aliases;         // further names it is found under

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

    // Appends one achievement per ACHIVEMENT child of the root, in order.
    void load(Lanthorn::XMLNode& root);
    // Appends an achievement; the manager takes over the caller's reference.
    void addAchivement(Achivement* achivement);
    // The first achievement whose name, or one of whose aliases, equals `name` exactly; null
    // when none does.
    Achivement* findAchivement(const std::wstring& name) const;
    // A copy of the list.
    std::vector<Achivement*> getAchivements() const { return m_achivements; }

    // Every value back to 0 and every lock to its default; no signal.
    void reset();
    // Releases every achievement: the manager is as new.
    void clear();

private:
    std::vector<Achivement*> m_achivements;
};

} // namespace Solitaire
