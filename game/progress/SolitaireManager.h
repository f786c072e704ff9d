#pragma once
// PLACEHOLDER (replaced by the real game catalogue at merge): Solitaire::SolitaireManager with
// only what the game application object calls.

namespace Lanthorn {
class XMLNode;
}

namespace Solitaire {

class SolitaireManager {
public:
    static SolitaireManager* getInstance()
    {
        static SolitaireManager manager;
        return &manager;
    }
    void load(Lanthorn::XMLNode& root) {}
    bool connectFreeGameFrame() { return false; }
};

} // namespace Solitaire
