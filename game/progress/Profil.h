#pragma once
// PLACEHOLDER (replaced by the real profile class at merge): Solitaire::Profil with only what
// the game application object calls.

#include "engine/core/NamedObject.h"

namespace Solitaire {

class Profil : public Lanthorn::NamedObject {
public:
    void activate() {}
    void deactivate() {}
};

} // namespace Solitaire
