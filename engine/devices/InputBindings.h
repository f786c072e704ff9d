#pragma once
// Input bindings: named actions bound to keys, buttons and axes.
//
// `Inputmanager` is minimal for now: the engine object keeps its pointer and nothing binds
// anything yet. The bindings and their evaluation on every update come with the input
// bindings work and replace its insides, not its place.

#include "engine/core/Signals.h"

namespace Lanthorn {

class Inputmanager : public has_slots {
public:
    // The one manager, built on first use (by the engine's constructor).
    static Inputmanager* getInstance()
    {
        static Inputmanager manager;
        return &manager;
    }

private:
    Inputmanager() = default;
};

} // namespace Lanthorn
