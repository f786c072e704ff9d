#pragma once
// Solitaire::SolTutorialManager: the game's own tutorials (the user tutorial file and each
// variant's tutorials), shown through the engine's tutorial overlay.
//
// What it does not do yet: it reads no tutorial file and shows no strip. It offers the signals
// the game application object connects while loading (a strip started, the strips ended, a
// table position to be turned into a screen position) and takes requests for strips, which it
// keeps in a list (so the game's requests can be followed) and refuses.

#include "engine/core/Signals.h"
#include "platform/D3DXMath.h"

#include <string>
#include <vector>

namespace Lanthorn {
class XMLNode;
}

namespace Solitaire {

// One request for a tutorial strip: its name, whether it was forced, and whether its arrows
// point at a screen position, and which.
struct TutorialRequest {
    std::wstring name;
    bool force = false;
    bool useCoordinates = false;
    D3DXVECTOR2 coordinates{0.0f, 0.0f};
};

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

    // Asks for the strip of that name (`force` shows it even when the player has seen it),
    // pointing its arrows at `coordinates` when `useCoordinates` is set. True when the strip
    // started or was queued; no strip exists yet, so the request is kept and refused.
    bool showTutorial(const std::wstring& name, const bool& force, const bool& useCoordinates,
                      const D3DXVECTOR2& coordinates);
    // The requests since the last clearRequests, oldest first.
    const std::vector<TutorialRequest>& getRequests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }

private:
    std::vector<TutorialRequest> m_requests;
};

} // namespace Solitaire
