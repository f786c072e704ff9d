#pragma once
// Solitaire::StoryManager and Solitaire::StoryPart: the story sequences of the campaign, their
// parts and their music requests.
//
// What it does not do yet: it reads nothing of the story file and draws no part. It offers the
// music signals the game application object connects while loading, and the part bookkeeping
// the level start and end use: parts added by `addPart` start in order once the active
// profile holds the unlock they need, each once (its name is recorded as the profile's
// unlock), and grant their unlocks when they end.
//
// [SECTION] StoryPart
// [SECTION] StoryManager

#include "engine/core/Signals.h"
#include "engine/core/XMLNode.h"
#include "platform/D3DXMath.h"

#include <memory>
#include <string>
#include <vector>

namespace Solitaire {

class Profil;

// [SECTION] StoryPart

// One part of the story: a name, the unlock it waits for, its start and end parameters and the
// unlocks it grants when it ends.
class StoryPart {
public:
    StoryPart() = default;
    explicit StoryPart(const std::wstring& partName) : name(partName) {}
    virtual ~StoryPart() = default;

    std::wstring name;
    std::wstring neededUnlock; // the part is due once the profile holds it; empty: at once
    // START_END_PARAM: ON_START_MENU, ON_END_MENU, START_NEXT_LEVEL, START_LEVEL, LEVEL,
    // CHAPTER, TUTORIAL, START_TUTORIAL as attributes, ACHIVEMENT children with the attributes
    // ACHIVEMENT and INC_ACHIVEMENT.
    Lanthorn::XMLNode startEndParam{L"START_END_PARAM"};
    std::vector<std::wstring> postUnlocks;     // UNLOCK_POST: granted when the part ends
    std::vector<std::wstring> postPostUnlocks; // UNLOCK_POST_POST: granted after that

    // Grants the UNLOCK_POST names to the profile, for good.
    void applyPostUnlocks(Profil* profil);
    // Grants the UNLOCK_POST_POST names to the profile, for good.
    void applyPostPostUnlocks(Profil* profil);
    // A click at a point of the story window's unit square (0 at its left and top edge, 1 at
    // its right and bottom edge); true when the part finished with it (nothing finishes a part
    // yet).
    virtual bool onClick(const D3DXVECTOR2& point);
};

// [SECTION] StoryManager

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
    // Appends a part; the manager owns it.
    void addPart(std::unique_ptr<StoryPart> part);
    // Drops every part.
    void clear() { m_parts.clear(); }

    // Starts the first part, in order, that the profile has not played and whose needed unlock
    // it holds: its name becomes the profile's unlock. Null without a profile or a due part.
    StoryPart* startNextPart(Profil* profil);

private:
    std::vector<std::unique_ptr<StoryPart>> m_parts;
};

} // namespace Solitaire
