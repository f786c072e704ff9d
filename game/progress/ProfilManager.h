#pragma once
// PLACEHOLDER (replaced by the real profile manager at merge): Solitaire::ProfilManager with
// only what the game application object calls. It reads and writes no file.

#include "engine/core/Signals.h"

#include <vector>

namespace Lanthorn {
class GUIWindow;
}

namespace Solitaire {

class Profil;

class ProfilManager {
public:
    Lanthorn::signal0 profilesChanged;
    Lanthorn::signal2<Profil*, Profil*> activeProfilChanged;

    static ProfilManager* getInstance()
    {
        static ProfilManager manager;
        return &manager;
    }
    void load() {}
    void save() {}
    void initKampagne(const std::vector<std::vector<Lanthorn::GUIWindow*>>& chapters) {}
};

} // namespace Solitaire
