#pragma once
// Solitaire::StoryManager: the story of the campaign, read from "data\Story\Story.str".
//
// The manager owns the story parts and the element templates of the story file, in file
// order, and chooses the part that is due for a player profile: the first one whose needed
// unlocks the profile holds and whose own name it does not, started by recording its name as
// an unlock (so it plays once) and applying its first switch. The game keeps the running part
// (SolitaireGame2::startPendingStoryPart); the manager only carries the parts' requests for
// music to the game through its four signals.
//
// [SECTION] Signals
// [SECTION] Loading
// [SECTION] Playing

#include "engine/core/Signals.h"

#include <memory>
#include <string>
#include <vector>

namespace Lanthorn {
class XMLNode;
}

namespace Solitaire {

class Profil;
class StoryPart;
class StoryPartPart;

// The story file the game reads while loading.
inline const std::wstring STORY_FILE = L"data\\Story\\Story.str";

class StoryManager {
public:
    // [SECTION] Signals

    // A switch asks for an element's music track.
    Lanthorn::signal1<const std::wstring&> startMusic;
    // A switch asks to stop the story's music; also when a part finishes.
    Lanthorn::signal0 stopMusic;
    // A switch asks for the game's standard music again; also when a part finishes.
    Lanthorn::signal0 startStandardMusic;
    // A switch asks to silence the game's standard music.
    Lanthorn::signal0 stopStandardMusic;

    // The process-wide manager, made on first use.
    static StoryManager* getInstance();

    StoryManager() = default;
    StoryManager(const StoryManager&) = delete;
    StoryManager& operator=(const StoryManager&) = delete;
    // Releases every part and template.
    ~StoryManager();

    // [SECTION] Loading

    // Reads the story file's root: every ANIMATIONEN_FILE into the animation library, the
    // templates of the first VORLAGEN, then every STORY_PART; appends to what is there.
    // `fileName` names the file in log lines.
    void load(Lanthorn::XMLNode& root, const std::wstring& fileName = STORY_FILE);
    // The first template of that name, or null.
    StoryPartPart* findTemplate(const std::wstring& name) const;
    // Appends a part; the manager owns it and the part emits this manager's signals.
    void addPart(std::unique_ptr<StoryPart> part);
    // Releases every part and template.
    void clear();

    const std::vector<StoryPart*>& getParts() const { return m_parts; }
    const std::vector<StoryPartPart*>& getTemplates() const { return m_templates; }

    // [SECTION] Playing

    // Starts the first part, in file order, that is due for the profile: its name is
    // recorded as the profile's unlock (temporary with UNLOCK_TMP), its pre unlocks granted
    // and its first switch applied. A part without switches ends at once and the search goes
    // on. Null without a profile or a due part.
    StoryPart* startNextPart(Profil* profil);

private:
    std::vector<StoryPart*> m_parts;
    std::vector<StoryPartPart*> m_templates;
};

} // namespace Solitaire
