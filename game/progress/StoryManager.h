#pragma once
// Solitaire::StoryManager: the story sequences of the campaign, their parts and their music
// requests.
//
// What it does not do yet: it reads nothing of the story file and plays no part; it offers the
// music signals the game application object connects while loading.

#include "engine/core/Signals.h"

#include <string>

namespace Lanthorn {
class XMLNode;
}

namespace Solitaire {

// See the file comment. One process-wide instance.
class StoryManager {
public:
    // A story part asks for a music track, for the game's standard music again, or for either
    // to stop.
    Lanthorn::signal1<const std::wstring&> startMusic;
    Lanthorn::signal0 stopMusic;
    Lanthorn::signal0 startStandardMusic;
    Lanthorn::signal0 stopStandardMusic;

    // The process-wide manager.
    static StoryManager* getInstance();

    // Appends the parts and templates of the story file's root (nothing yet).
    void load(Lanthorn::XMLNode& root);
};

} // namespace Solitaire
