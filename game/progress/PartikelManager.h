#pragma once
// The particle manager and the particles live in game/particles; this header keeps the
// includes of the card table and the screens working.

#include "game/particles/PartikelManager.h"
