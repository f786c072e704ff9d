#pragma once
// Solitaire::LevelResult and Solitaire::ResultProgress: what a campaign level or chapter has
// earned, and how far a chapter still is from a medal.
//
// A level's result is stored as RESULT in the profile's campaign records; the level end
// stores it, the campaign screens show it. The catalogue's variants and games compute medals
// from their goals (SolVariant::calcResult, SolSolitaire::calcResult); the progress record is
// what SolSolitaire::getResultProgress fills for the level information texts.

namespace Solitaire {

// The result of a campaign level or chapter, as stored in the profile.
enum LevelResult : int {
    RESULT_LOCKED = 0,
    RESULT_OPEN = 1, // unlocked, or played without a medal
    RESULT_BRONZE = 2,
    RESULT_SILVER = 3,
    RESULT_GOLD = 4,
    RESULT_PERFECT = 5 // given by the level end, never by the medal rules
};

// How far a chapter is from a wanted medal: what is missing (each level counted once, for the
// best medal it still needs) and what it has.
struct ResultProgress {
    int target = 0;             // the wanted chapter result: 2, 3 or 4
    unsigned missingGold = 0;   // gold levels still missing
    unsigned missingSilver = 0; // silver-or-better levels missing beyond the missing gold ones
    unsigned missingBronze = 0; // bronze-or-better levels missing beyond gold and silver
    unsigned missingStars = 0;  // stars still to find
    unsigned goldLevels = 0;    // levels with gold or perfect
    unsigned silverLevels = 0;  // levels with silver or better
    unsigned bronzeLevels = 0;  // levels with bronze or better
    unsigned starsFound = 0;    // stars found in the chapter
    unsigned totalStars = 0;    // the stars the chapter offers
};

} // namespace Solitaire
