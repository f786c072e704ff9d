#pragma once
// Solitaire::StorySwitch, Solitaire::StorySwitchParam and Solitaire::StoryStartEndParam: the
// plain records of a story part, read from its SWITCH and START_END_PARAM children.
//
// A part runs through its switches in order; each switch ends after its timer (bit 0 of
// SWITCH_AT) or on a click (bit 1) and, when it becomes current, makes the changes of its
// parameter records to the named elements and plays its sound. The start and end parameters
// are what the game does around the part: menus, a tutorial strip, a campaign level and
// achievement increments.
//
// [SECTION] StorySwitchParam
// [SECTION] StorySwitch
// [SECTION] StoryStartEndParam

#include <string>
#include <vector>

namespace Lanthorn {
class XMLNode;
}

namespace Solitaire {

class StoryReader;

// [SECTION] StorySwitchParam

// The change one switch makes to the elements of one name.
struct StorySwitchParam {
    StorySwitchParam() = default;
    // Reads a SWITCH_PARM element.
    StorySwitchParam(const Lanthorn::XMLNode& node, const StoryReader& reader);

    std::wstring partPartName;
    int positionTrack = -1; // USE_DRAW_RECT; -1 (and any index past the list): no change
    int texRect = -1;       // USE_TEX_RECT
    int colourTrack = -1;   // USE_COLOR
    bool visible = true;
    float speed = 0.0f; // transitions per second; 0 or less: at once
    float overshootPercent = 0.0f;
    float overshootTime = 0.0f;
    bool startEmitter = false;
    bool stopEmitter = false;
    bool startSounds = false;
    bool stopSounds = false;
    bool stopStandardMusic = false;
    bool startStandardMusic = false;
    bool startMusic = false;
    bool stopMusic = false;
};

// [SECTION] StorySwitch

// One step of a part.
struct StorySwitch {
    // Trigger flags: the switch ends after its timer, or on a click.
    static constexpr unsigned AFTER_TIMER = 1;
    static constexpr unsigned ON_CLICK = 2;

    StorySwitch() = default;
    // Reads a SWITCH element.
    StorySwitch(const Lanthorn::XMLNode& node, const StoryReader& reader);

    unsigned triggers = ON_CLICK; // SWITCH_AT
    float timer = 1.0f;           // seconds of part time
    std::vector<StorySwitchParam> params;
    std::wstring sound; // PLAY_SOUND
};

// [SECTION] StoryStartEndParam

// An achievement the part raises when it ends, and by how much.
struct StoryAchivementIncrement {
    std::wstring name;
    float increment = 0.0f;
};

// A window the part would blend to a goal (read and kept; nothing acts on it).
struct StoryBlendGui {
    std::wstring windowName;
    std::wstring goalName;
    float speed = -1.0f;
};

// What the game does when the part starts and ends.
struct StoryStartEndParam {
    // Reads a START_END_PARAM element.
    void load(const Lanthorn::XMLNode& node, const StoryReader& reader);

    std::wstring startMenu; // ON_START_MENU
    std::wstring endMenu;   // ON_END_MENU
    bool startNextLevel = false;
    bool startLevel = false;
    unsigned chapter = 0;
    unsigned level = 0;
    std::wstring tutorial;
    bool startTutorial = false;
    unsigned minigame = 0;
    bool startMinigame = false;
    std::vector<std::wstring> buildings; // GEBAEUDE
    bool buildBuildings = false;
    bool buildBuildingsAtEnd = false;
    std::vector<StoryAchivementIncrement> achivements;
    std::vector<StoryBlendGui> windowBlends;
};

} // namespace Solitaire
