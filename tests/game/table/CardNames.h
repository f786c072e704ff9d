#pragma once
// Short names of the suits and values for the tests of the card rules: KREUZ for FARBE_KREUZ,
// SIEBEN for the value 7 (whose code is 6), and so on.

#include "game/table/RuleWords.h"

constexpr Solitaire::Farbe KREUZ = Solitaire::FARBE_KREUZ;
constexpr Solitaire::Farbe KARO = Solitaire::FARBE_KARO;
constexpr Solitaire::Farbe PIK = Solitaire::FARBE_PIK;
constexpr Solitaire::Farbe HERZ = Solitaire::FARBE_HERZ;

constexpr Solitaire::Wert ASS = Solitaire::WERT_ASS;
constexpr Solitaire::Wert ZWEI = 1;
constexpr Solitaire::Wert DREI = 2;
constexpr Solitaire::Wert VIER = 3;
constexpr Solitaire::Wert FUENF = 4;
constexpr Solitaire::Wert SECHS = 5;
constexpr Solitaire::Wert SIEBEN = 6;
constexpr Solitaire::Wert ACHT = 7;
constexpr Solitaire::Wert NEUN = 8;
constexpr Solitaire::Wert ZEHN = Solitaire::WERT_10;
constexpr Solitaire::Wert BUBE = Solitaire::WERT_BUBE;
constexpr Solitaire::Wert KOENIG = Solitaire::WERT_KOENIG;
