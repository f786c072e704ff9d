#pragma once
// Solitaire::SolTutorialManager: the game's own tutorials (the user tutorial file and each
// variant's tutorials), shown through the engine's tutorial overlay.
//
// What it does not do yet: it reads no tutorial file and shows no strip; it offers the
// signals the game application object connects while loading (a strip started, the strips
// ended, a table position to be turned into a screen position).

#include "engine/core/Signals.h"
#include "platform/D3DXMath.h"

namespace Lanthorn {
class XMLNode;
}

namespace Solitaire {

// See the file comment. One process-wide instance.
class SolTutorialManager {
public:
    // Emitted when a strip starts; the game stops game time meanwhile.
    Lanthorn::signal0 tutorialStarted;
    // Emitted when no strip runs any more and none is queued.
    Lanthorn::signal0 tutorialsEnded;
    // Emitted with a card-table position; the receiver rewrites it as a screen position.
    Lanthorn::signal1<D3DXVECTOR2&> convertTablePosition;

    // The process-wide manager.
    static SolTutorialManager* getInstance();

    // Reads the tutorials of one tutorial file's root (nothing yet).
    void loadUserTutorials(Lanthorn::XMLNode& root);
};

} // namespace Solitaire
