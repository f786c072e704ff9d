#pragma once
// Solitaire::SolTutorialManager: the game's own tutorials (the user tutorial file and each
// variant's tutorials), shown through the engine's tutorial overlay.
//
// What it does not do yet: it reads no tutorial file and shows no strip; it offers the
// signals the game application object connects while loading (a strip started, the strips
// ended, a table position to be turned into a screen position) and takes the requests of the
// game start. Until strips are shown, it keeps the names of the strips asked for and answers
// the texts of user tutorials given to it by `setUserTutorialText`, so that the callers can
// be checked.

#include "engine/core/Signals.h"
#include "platform/D3DXMath.h"

#include <map>
#include <string>
#include <vector>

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

    // Asks for the strip of that name, `force` even when the profile has seen it, pointed at
    // `position` when `useCoordinates`. True when the strip started or was queued; no strip
    // starts yet, so the request is only recorded and the answer is false.
    bool showTutorial(const std::wstring& name, const bool& force, const bool& useCoordinates,
                      const D3DXVECTOR2& position);
    // Ends the running strip and starts the next queued one (none runs yet).
    void startNextQueued();
    // The text of the user tutorial of that name for the mode; empty when there is none.
    std::wstring getUserTutorialText(const std::wstring& name, long mode) const;

    // Stand-in: gives the user tutorial of that name its text (an empty text removes it).
    void setUserTutorialText(const std::wstring& name, const std::wstring& text);
    // Stand-in: the strip names asked for by showTutorial, oldest first, and the number of
    // startNextQueued calls; both can be cleared.
    std::vector<std::wstring> requestedStrips;
    int nextQueuedCalls = 0;

private:
    std::map<std::wstring, std::wstring> m_userTutorialTexts;
};

} // namespace Solitaire
