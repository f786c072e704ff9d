#pragma once
// The scoring rules of the card table and the running combo of the game in progress.
//
// A game style holds the points for cards reaching a goal pile and for a win, the penalties
// for undo, wrong double clicks, shuffles and hints, the score's decline over time, the
// prices and limits of jokers and wildcards, and the names of the sounds played for game
// events. It also counts good moves in a row (the combo) and turns them into a score
// multiplier. Game styles come from the "GAMESTYLE" elements of the styles file; the style
// manager keeps them, and the card manager holds the current one and follows its signals.

#include "engine/core/NamedObject.h"
#include "engine/core/Signals.h"

#include <string>
#include <vector>

namespace Lanthorn {
class XMLNode;
}

namespace Solitaire {

// The game events that play a sound, in the order of the game style's sound names.
enum GameSound : int {
    SOUND_ERROR_MOVE,
    SOUND_MOVE_START,
    SOUND_MOVE,
    SOUND_WIN,
    SOUND_END,
    SOUND_UNDO,
    SOUND_TIPP,
    SOUND_MIX,
    SOUND_TO_ZIEL,
    SOUND_LOSE,
    SOUND_BRONZE,
    SOUND_SILBER,
    SOUND_GOLD,
    SOUND_PERFEKT,
    SOUND_COMBO_START,
    SOUND_COMBO_END,
    SOUND_COMBO,
    SOUND_BONI_SHUFFLE,
    SOUND_BONI_MAKE_VISIBLE,
    SOUND_BONI_REMOVE,
    SOUND_EXTRACARD,
    SOUND_UNLOCKED,
    SOUND_UNLOCKED1,
    SOUND_UNLOCKED2,
    SOUND_UNLOCKED3,
    SOUND_UNLOCKED4,
    SOUND_WILDCARD_FOUND,
    SOUND_JOKER_FOUND,
    SOUND_KARTEN_FLY_START,
    SOUND_UNKEYED,
    SOUND_UNKEYED1,
    SOUND_UNKEYED2,
    SOUND_UNKEYED3,
    SOUND_UNKEYED4,
    GAME_SOUND_COUNT
};

// Where cards fly in from at the deal: relative position and two further values.
struct StartPosition {
    float x = 0.5f;
    float y = 0.5f;
    float z = 0.0f;
    float w = 0.0f;
};

class GameStyle : public Lanthorn::NamedObject {
public:
    // [SECTION] Combo signals, emitted synchronously in connection order.
    Lanthorn::signal1<float> multiplierRaised;          // addCombo raised the multiplier: the new one
    Lanthorn::signal1<float> multiplierDropped;         // endCombo lowered it: the new one
    Lanthorn::signal2<float, float> multiplierChanged;  // either of them: old, new
    Lanthorn::signal1<unsigned> comboEnded;             // endCombo lowered it: the combo count at its end
    Lanthorn::signal1<unsigned> comboCountChanged;      // addCombo: the new combo count
    Lanthorn::signal1<unsigned> maxComboRaised;         // addCombo made a new longest combo
    Lanthorn::signal0 comboStep;                        // addCombo

    // A game style named by the node's "NAME", with the defaults, then `load`(node).
    // `sourceFile` names the file in log lines.
    explicit GameStyle(Lanthorn::XMLNode& node, const std::wstring& sourceFile = std::wstring());
    // A game style with the given name and the defaults (the style manager's "DEFAULT").
    explicit GameStyle(const std::wstring& name);

    // Reads the keys of a "GAMESTYLE" element; absent keys keep their values, and floats that
    // are no finite number are logged and left as they were.
    void load(Lanthorn::XMLNode& node) override;

    // The current multiplier: 1.0 below MIN_MULTIPLIERS_FOR_BONUS steps, otherwise
    // 1 + min(steps, MAX_MULTIPLIERS_FOR_BONUS) * MULTIPLIER_BONUS.
    float getMultiplier() const;
    // One good move: raises the combo and the multiplier and emits the combo signals.
    void addCombo();
    // Ends the running combo: multiplier back to 1.0, combo count to 0.
    void endCombo();
    // The number of good moves in the running combo.
    unsigned getComboCount() const { return comboCount; }
    // The longest combo since the last `resetComboCounts`.
    unsigned getMaxCombo() const { return maxCombo; }
    // Sets the longest combo and the combo count to 0, without signals (the start of a game).
    void resetComboCounts();

    // The undo penalty; with AUTO_MULTIPLIER set and `endsCombo` true, ends the combo first.
    float getUndoPenalty(const bool& endsCombo);
    // The wrong double-click penalty; with AUTO_MULTIPLIER set, ends the combo first.
    float getWrongDblPenalty();
    unsigned getPriceJoker() const { return priceJoker; }
    unsigned getPriceWildcard() const { return priceWildcard; }

    // The sound name of a game event (an empty name for a value outside the enumeration).
    const std::wstring& getSound(GameSound sound) const;

    // [SECTION] Values, read directly by the scoring code.

    std::wstring sounds[GAME_SOUND_COUNT];      // indexed by GameSound ("SOUNDS")
    std::vector<StartPosition> startPositions;  // one per "STARTPOSITION"

    float startScore = 0.0f;               // START_SCORE (kept only)
    float undoPenalty = -100.0f;           // UNDO_PENALTY
    float wrongDblPenalty = -50.0f;        // WRONG_DBL_PENALTY
    float moveOnZiel = 100.0f;             // MOVE_ON_ZIEL: a card reaching a goal pile
    float moveFromZielPenalty = -150.0f;   // MOVE_FROM_ZIEL_PENALTY
    float win = 500.0f;                    // WIN
    float mischenPenalty = -500.0f;        // MISCHEN_PENALTY: a shuffle
    float tippPenalty = -100.0f;           // TIPP_PENALTY: a hint
    bool autoMultiplier = true;            // AUTO_MULTIPLIER
    float multiplierBonus = 0.1f;          // MULTIPLIER_BONUS per combo step
    unsigned multiplierCount = 0;          // running: steps counted for the multiplier
    unsigned minMultipliersForBonus = 0;   // MIN_MULTIPLIERS_FOR_BONUS
    unsigned maxMultipliersForBonus = 10;  // MAX_MULTIPLIERS_FOR_BONUS
    float scoreDownMultiplier = 1.0f;      // SCORE_DOWN_MULTIPLIER: points lost per second
    unsigned maxWildcards = 4294967295u;   // MAX_WILDCARDS (no limit)
    unsigned maxJokers = 4294967295u;      // MAX_JOKERS (no limit)
    unsigned comboCount = 0;               // running: good moves in a row
    unsigned maxCombo = 0;                 // running: longest combo
    unsigned priceWildcard = 10000;        // PRICE_WILDCARD
    unsigned priceJoker = 25000;           // PRICE_JOKER

private:
    void setDefaultSounds();

    std::wstring m_sourceFile;
};

} // namespace Solitaire
