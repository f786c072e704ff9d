#pragma once
// Element and attribute names of the profile file that several of its readers and writers use
// (the profile, its campaign records, the highscores and the variants' records).

namespace Solitaire {

constexpr const wchar_t* KEY_KAMPAGNE = L"KAMPAGNE";
constexpr const wchar_t* KEY_STATISTIK = L"STATISTIK";
// The names by which a record points at its variant: category, game, variant.
constexpr const wchar_t* KEY_CAT_NAME = L"CAT_NAME";
constexpr const wchar_t* KEY_GAME_NAME = L"GAME_NAME";
constexpr const wchar_t* KEY_VAR_NAME = L"VAR_NAME";

} // namespace Solitaire
