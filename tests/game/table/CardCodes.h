#pragma once
// Short names of the suit and value codes for the rule and pile tests' cases: KREUZ for
// FARBE_KREUZ, SIEBEN for the value 7 (code 6), and so on.

#include "game/table/RuleWords.h"

inline constexpr Solitaire::Farbe KREUZ = Solitaire::FARBE_KREUZ;
inline constexpr Solitaire::Farbe KARO = Solitaire::FARBE_KARO;
inline constexpr Solitaire::Farbe PIK = Solitaire::FARBE_PIK;
inline constexpr Solitaire::Farbe HERZ = Solitaire::FARBE_HERZ;

inline constexpr Solitaire::Wert ASS = Solitaire::WERT_ASS;
inline constexpr Solitaire::Wert ZWEI = 1;
inline constexpr Solitaire::Wert DREI = 2;
inline constexpr Solitaire::Wert VIER = 3;
inline constexpr Solitaire::Wert FUENF = 4;
inline constexpr Solitaire::Wert SECHS = 5;
inline constexpr Solitaire::Wert SIEBEN = 6;
inline constexpr Solitaire::Wert ACHT = 7;
inline constexpr Solitaire::Wert NEUN = 8;
inline constexpr Solitaire::Wert ZEHN = Solitaire::WERT_10;
inline constexpr Solitaire::Wert BUBE = Solitaire::WERT_BUBE;
inline constexpr Solitaire::Wert KOENIG = Solitaire::WERT_KOENIG;
