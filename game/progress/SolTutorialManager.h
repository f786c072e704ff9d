#pragma once
// Solitaire::SolTutorialManager: the game's own tutorials (the user tutorial file and each
// variant's tutorials), shown through the engine's tutorial overlay.
//
// What it does not do yet: it reads no tutorial file, keeps no queue and no profile of its
// own; it shows the engine's strips of the menus file by name for the active profile, moves
// the shown strip on with its "TUT_Next" button, keeps the requests it was given in a list (so
// the game's requests can be followed), and offers the signals the game application object
// connects while loading (a strip started, the strips ended, a table position to be turned
// into a screen position). It answers the texts of user tutorials given to it by
// `setUserTutorialText`, so that the callers can be checked.

#include "engine/core/Signals.h"
#include "platform/D3DXMath.h"

#include <map>
#include <string>
#include <vector>

namespace Lanthorn {
class GUIWindow;
class XMLNode;
} // namespace Lanthorn

namespace Solitaire {

// One request for a tutorial strip: its name, whether it was forced, and whether its arrows
// point at a screen position, and which.
struct TutorialRequest {
    std::wstring name;
    bool force = false;
    bool useCoordinates = false;
    D3DXVECTOR2 coordinates{0.0f, 0.0f};
};

class Profil;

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

    // The profile whose tutorials are tracked: the one handed over by setProfil, else the
    // active profile (null when none is).
    Profil* getProfil() const;
    // Tracks the tutorials of a profile that is not active yet (a new profile while it is
    // created); null goes back to the active profile. The caller keeps the profile alive
    // meanwhile.
    void setProfil(Profil* profil) { m_profil = profil; }
    // Shows the tutorial strip of that name for the tracked profile: unless forced, only one
    // the profile still wants to see, and it counts as seen afterwards. Emits tutorialStarted
    // and returns true when the strip shows; false without a profile, for an empty name (which
    // is not recorded), a strip already seen or one that does not exist. (Coordinates are not
    // used yet.)
    bool showTutorial(const std::wstring& name, const bool& force, const bool& useCoordinates,
                      const D3DXVECTOR2& coordinates);
    // Offers a clicked window to the shown strip; true when the click belongs to it, and the
    // caller then handles it no further. The strip's next button "TUT_Next" moves it to its next
    // page and hides it after the last (emitting tutorialsEnded).
    bool onGUIClick(Lanthorn::GUIWindow& window);
    // Ends the running strip and starts the next queued one (none runs yet).
    void startNextQueued();
    // The text of the user tutorial of that name for the mode; empty when there is none.
    std::wstring getUserTutorialText(const std::wstring& name, long mode) const;
    // Stand-in: gives the user tutorial of that name its text (an empty text removes it).
    void setUserTutorialText(const std::wstring& name, const std::wstring& text);
    // Stand-in: the number of startNextQueued calls.
    int nextQueuedCalls = 0;
    // The requests since the last clearRequests, oldest first.
    const std::vector<TutorialRequest>& getRequests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }

private:
    Profil* m_profil = nullptr;
    std::vector<TutorialRequest> m_requests;
    std::map<std::wstring, std::wstring> m_userTutorialTexts;
};

} // namespace Solitaire
