#pragma once
// Solitaire::Statistik and Solitaire::StatistikManager: what the player does at the card
// table, counted.
//
// Counts live in named sets (Statistik). The statistics manager holds the sets that are
// recording now and adds every event to each of them, so one click reaches the profile-wide
// set "DEFAULT", the running game's set and the variant's set at once. The card manager calls
// the counting operations; the game start and end add and remove the game's sets. The
// profile-wide set travels with the active profile: the profile hands its stored STATISTIK
// element to `load` when it becomes active and takes it back from `save`.
//
// [SECTION] Statistik
// [SECTION] StatistikManager

#include "engine/core/NamedObject.h"

#include <string>
#include <vector>

namespace Lanthorn {
class XMLNode;
}

namespace Solitaire {

// The element a saved set is written as, in profiles, highscores and variant data.
inline constexpr const wchar_t* KEY_STATISTIK = L"STATISTIK";

// [SECTION] Statistik

// One named set of counters. The statistics manager raises the counters of every set it holds
// as recording; the screens read them.
class Statistik : public Lanthorn::NamedObject {
public:
    // A set of the given name with every counter 0 and the highest multiplier 1.
    explicit Statistik(const std::wstring& name);
    // A set read from a saved element: named by its NAME (else after its id), every counter
    // the element does not hold 0.
    explicit Statistik(Lanthorn::XMLNode& element);

    // Takes the element's NAME when it has one and each counter the element holds; the
    // others stay as they are.
    void load(Lanthorn::XMLNode& element) override;
    // Appends NAME and the fifteen counters to the element, TIME written so that it reads
    // back exactly. The highest multiplier is not saved.
    void save(Lanthorn::XMLNode& element) override;

    // Every counter 0, the highest multiplier 1.
    void reset();

    unsigned mouseKm = 0;      // MOUSE_KM: mouse travel over the table, each axis on its own
    unsigned click = 0;        // CLICK: presses on the table
    unsigned dblClick = 0;     // DBL_CLICK: double-clicks on the table
    unsigned failDblClick = 0; // FAIL_DBL_CLICK: double-clicks that found no move
    unsigned started = 0;      // STARTED: games started
    unsigned won = 0;          // WON: games won
    unsigned end = 0;          // END: games ended without a win
    unsigned undos = 0;        // UNDOS: undo steps taken
    float time = 0.0f;         // TIME: seconds of game time played
    unsigned tipps = 0;        // TIPPS: hints shown
    unsigned mix = 0;          // MIX: shuffles
    unsigned moved = 0;        // MOVED: cards moved
    unsigned anzCombos = 0;    // ANZ_COMBOS: combo steps
    unsigned maxCombo = 0;     // MAX_COMBO: the longest combo reached
    unsigned combos = 0;       // COMBOS: combo-count changes
    float maxMultiplier = 1.0f; // the highest score multiplier reached
};

// [SECTION] StatistikManager

// The process-wide statistics manager: the list of recording sets, "DEFAULT" always among
// them. Every counting operation changes the same counter in every recording set.
class StatistikManager {
public:
    // The process-wide manager, made on first use with the set "DEFAULT" recording.
    static StatistikManager* getInstance();

    // Only "DEFAULT" recording.
    StatistikManager();
    StatistikManager(const StatistikManager&) = delete;
    StatistikManager& operator=(const StatistikManager&) = delete;
    // Releases every set.
    ~StatistikManager();

    // Counting, applied to every recording set.
    void addUndos(const int& n);           // UNDOS += n
    void incTipps();                       // TIPPS += 1
    void incMix();                         // MIX += 1
    void addTime(const float& seconds);    // TIME += seconds
    void setMaxCombo(const int& n);        // MAX_COMBO = the larger of MAX_COMBO and n
    void setMaxMultiplier(const float& m); // keeps the largest multiplier reached
    void incCombos();                      // COMBOS += 1
    void incAnzCombos();                   // ANZ_COMBOS += 1
    void incClick();                       // CLICK += 1
    void incDblClick();                    // DBL_CLICK += 1
    void incFailDblClick();                // FAIL_DBL_CLICK += 1
    void incStarted();                     // STARTED += 1
    void incWon();                         // WON += 1
    void incEnd();                         // END += 1
    void addMoved(const int& n);           // MOVED += n
    void addMouseKm(const int& n);         // MOUSE_KM += n

    // Removes any recording set of that name, appends a fresh one and returns it; the list
    // holds its only reference (a caller that keeps the pointer adds its own).
    Statistik* startStatistik(const std::wstring& name);
    // Removes every recording set named as `statistik` and appends it (nothing for null). The
    // list takes over the reference the caller hands in.
    void addStatistik(Statistik* statistik);
    // Removes every recording set of that name and releases it.
    void removeStatistik(const std::wstring& name);
    // Releases every set; only a fresh "DEFAULT" records afterwards.
    void reset();

    // Loads "DEFAULT" from the first STATISTIK child of a profile's stored element, when it
    // has one.
    void load(Lanthorn::XMLNode& stored);
    // Appends a STATISTIK child holding "DEFAULT" to a profile's stored element.
    void save(Lanthorn::XMLNode& stored);

    // The recording sets in the order they were added.
    const std::vector<Statistik*>& getRecording() const { return m_recording; }
    // The profile-wide set "DEFAULT".
    Statistik* getDefaultStatistik() const { return m_defaultStatistik; }

private:
    std::vector<Statistik*> m_recording;
    Statistik* m_defaultStatistik = nullptr;
};

} // namespace Solitaire
