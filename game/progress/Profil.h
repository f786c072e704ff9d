#pragma once
// Solitaire::Profil: everything the game remembers about one player.
//
// A profile holds the player's name, the tutorial switch and the tutorial strips already
// shown, the campaign progress (chapters and levels with their results and stars), the names
// of unlocked content, the jokers and wildcards held, the charge of each god power, the
// spendable points, and three stored subtrees that belong to the managers of the active
// player (per-variant data, statistics, achievement states). The profile manager keeps the
// profiles and writes them as PROFIL elements of the profile file; while a profile is the
// active one the managers hold its live data, which `deactivate` and `save` take back.
//
// [SECTION] Profil
// [SECTION] Tutorials
// [SECTION] Unlocks, cards, gods and points
// [SECTION] Campaign
// [SECTION] Activation

#include "engine/core/NamedObject.h"
#include "engine/core/XMLNode.h"
#include "game/table/Kartenmanager.h"

#include <string>
#include <vector>

namespace Solitaire {

// The number of god powers a profile keeps a charge for: the user settings' god count.
constexpr unsigned PROFIL_GOD_COUNT = 4;

// The element of a profile that holds its campaign progress.
inline constexpr const wchar_t* KEY_KAMPAGNE = L"KAMPAGNE";

// [SECTION] Profil

// One player's profile. Reference counted; its name is the player's name.
class Profil : public Lanthorn::NamedObject {
public:
    // One campaign level: its number in the chapter, its result (a LevelResult: 0 locked,
    // 1 open, 2 to 5 the medals) and the stars found, best and in the current attempt.
    struct Level {
        int result = 0;
        unsigned starsFound = 0;
        unsigned starsFoundRun = 0; // not saved
        unsigned number = 0;
    };

    // One campaign chapter: its number, its result and its levels in file order.
    struct Kapitel {
        int result = 0;
        unsigned number = 0;
        std::vector<Level> levels;

        // The first level with that number, null when none.
        Level* getLevel(const int& number);
    };

    // A new profile: tutorials on, nothing shown, unlocked or held, no campaign records,
    // every god charge 0, no points.
    explicit Profil(const std::wstring& name);
    // A profile read from a PROFIL element: named by its NAME (else after its id), then
    // loaded.
    explicit Profil(Lanthorn::XMLNode& profil);

    // Reads a PROFIL element into a new profile: every key present is taken, lists are
    // appended to (the tutorial lists without empty names), the campaign is replaced when the element has one, keys it does not know
    // are ignored.
    void load(Lanthorn::XMLNode& profil) override;
    // Writes the profile into a PROFIL element; an active profile first takes its live data
    // back from the managers.
    void save(Lanthorn::XMLNode& profil) override;

    // [SECTION] Tutorials

    // Whether a tutorial strip should be shown: "STORY" strips once each, "SOLITAIRE_"
    // strips once each while tutorials are on, others once each while tutorials are on.
    bool shouldShowTutorial(const std::wstring& name) const;
    // Records a strip as shown (a "STORY" or "SOLITAIRE_" strip only when it should show);
    // an empty name is not recorded.
    void setTutorialShown(const std::wstring& name);
    // True for "STORY" and "SOLITAIRE_" strips, else the tutorial switch.
    bool isTutorialEnabled(const std::wstring& name) const;
    // Whether a general strip of that name has been shown.
    bool hasShownTutorial(const std::wstring& name) const;
    void setShowTutorials(const bool& show) { showTutorials = show; }
    bool getShowTutorials() const { return showTutorials; }
    // Forgets the story strips shown.
    void clearStory() { storyShown.clear(); }
    // Forgets the general and variant strips shown.
    void resetTutorials();

    // [SECTION] Unlocks, cards, gods and points

    // Whether the name is unlocked, for good or until the program ends.
    bool isUnlocked(const std::wstring& name) const;
    // Unlocks a name until the program ends (`temporary`) or for good; a lasting unlock
    // replaces a temporary one.
    void addUnlock(const std::wstring& name, const bool& temporary);

    std::vector<FarbeWert> getWildcards() const { return wildcards; }
    std::vector<FarbeWert> getJokers() const { return jokers; }
    void setWildcards(const std::vector<FarbeWert>& cards) { wildcards = cards; }
    void setJokers(const std::vector<FarbeWert>& cards) { jokers = cards; }

    // The charge of a god; an index past the end reads the last god.
    float getPercentGod(const unsigned& god) const;
    // Sets the charge of a god; an index past the end sets the last god.
    void setPercentGod(const unsigned& god, const float& percent);
    float getPoints() const { return points; }
    void setPoints(const float& value) { points = value; }

    // [SECTION] Campaign

    // The first chapter with that number, null when none.
    Kapitel* getKapitel(const int& number);
    // Adds a locked record for every chapter of the campaign (one entry per chapter, each
    // the list of its levels) that the profile lacks, then opens the first record's chapter
    // and its level 0. Records the profile has are kept as they are.
    void initKampagne(const std::vector<std::vector<std::wstring>>& chapters);
    // Opens every locked chapter and level; medals stay.
    void unlockAllLevels();
    // Opens the level after (kapitelNumber, level), or with `intoNextKapitel` level 0 of the next
    // chapter when the chapter has no further level; true with its position in the outputs,
    // false (outputs untouched) when there is none.
    bool unlockNextLevel(const int& kapitelNumber, const int& level, int& outKapitel, int& outLevel,
                         const bool& intoNextKapitel);
    // Makes the best and the current stars of every level the larger of the two.
    void mergeStarsFound();

    // [SECTION] Activation

    // Hands the stored statistics, achievement states and per-variant data to their
    // managers; the profile is active until `deactivate`.
    void activate();
    // Takes the live data back from the managers into the stored nodes.
    void deactivate();
    bool isActive() const { return active; }

    // Read by the screens and tests; changed through the operations above.
    std::vector<std::wstring> tutorialsShown;
    bool showTutorials = true;
    bool active = false; // not saved
    std::vector<std::wstring> storyShown;
    std::vector<std::wstring> solitaireTutorialsShown;
    std::vector<std::wstring> unlocks;
    std::vector<std::wstring> temporaryUnlocks; // not saved
    Lanthorn::XMLNode profileData;              // PROFILE_DATA: per-variant data
    Lanthorn::XMLNode statistik;                // STATISTIK: the profile's statistics
    Lanthorn::XMLNode achivementData;           // ACHIVEMENT_DATA: achievement states
    std::vector<FarbeWert> wildcards;
    std::vector<FarbeWert> jokers;
    std::vector<Kapitel> kapitel;
    std::vector<float> percentGods = std::vector<float>(PROFIL_GOD_COUNT, 0.0f);
    float points = 0.0f;

private:
    // Brings the stored nodes up to date from the managers.
    void takeBackManagedData();
    void loadKampagne(const Lanthorn::XMLNode& kampagne);
    void saveKampagne(Lanthorn::XMLNode& profil) const;
};

} // namespace Solitaire
