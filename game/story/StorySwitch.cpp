/*
 * Loads the settings of story switches and of what accompanies the start and end of a story from
 * their XML elements. A switch builds one parameter object for each SWITCH_PARM child, and those
 * read their own keys through the same reader. Nothing is acted on here: the code fills fields,
 * and keys that are absent leave the defaults in place.
 */
#include "game/story/StorySwitch.h"

#include "engine/core/XMLNode.h"
#include "game/story/StoryReader.h"

namespace Solitaire {

// [SECTION] StorySwitchParam

StorySwitchParam::StorySwitchParam(const Lanthorn::XMLNode& node, const StoryReader& reader)
{
    reader.readText(node, L"PART_PART_NAME", partPartName);
    // The three indices go through readIndex so that "-1" stays -1 and can mean no index.
    reader.readIndex(node, L"USE_DRAW_RECT", positionTrack);
    reader.readIndex(node, L"USE_TEX_RECT", texRect);
    reader.readIndex(node, L"USE_COLOR", colourTrack);
    reader.readBool(node, L"VISIBLE", visible);
    reader.readNumber(node, L"SPEED", speed);
    reader.readNumber(node, L"UEBERSCHWING_PERC", overshootPercent);
    reader.readNumber(node, L"UEBERSCHWING_TIME", overshootTime);
    reader.readBool(node, L"START_EMITTER", startEmitter);
    reader.readBool(node, L"STOP_EMITTER", stopEmitter);
    reader.readBool(node, L"START_SOUND", startSounds);
    reader.readBool(node, L"STOP_SOUND", stopSounds);
    reader.readBool(node, L"START_MUSIK", startMusic);
    reader.readBool(node, L"STOP_MUSIK", stopMusic);
    reader.readBool(node, L"START_STD_MUSIK", startStandardMusic);
    reader.readBool(node, L"STOP_STD_MUSIK", stopStandardMusic);
}

// [SECTION] StorySwitch

StorySwitch::StorySwitch(const Lanthorn::XMLNode& node, const StoryReader& reader)
{
    // Read as unsigned, so "-1" becomes the largest value here, not -1 as with the indices above.
    reader.readUnsigned(node, L"SWITCH_AT", triggers);
    reader.readNumber(node, L"TIMER", timer);
    reader.readText(node, L"PLAY_SOUND", sound);
    // Parameters are kept in the order of the file.
    for (const Lanthorn::XMLNode* child : reader.children(node, L"SWITCH_PARM"))
        params.emplace_back(*child, reader);
}

// [SECTION] StoryStartEndParam

void StoryStartEndParam::load(const Lanthorn::XMLNode& node, const StoryReader& reader)
{
    reader.readText(node, L"ON_START_MENU", startMenu);
    reader.readText(node, L"ON_END_MENU", endMenu);
    reader.readBool(node, L"START_NEXT_LEVEL", startNextLevel);
    reader.readBool(node, L"START_LEVEL", startLevel);
    reader.readUnsigned(node, L"LEVEL", level);
    reader.readUnsigned(node, L"CHAPTER", chapter);
    reader.readText(node, L"TUTORIAL", tutorial);
    reader.readBool(node, L"START_TUTORIAL", startTutorial);
    reader.readUnsigned(node, L"MINIGAME", minigame);
    reader.readBool(node, L"START_MINIGAME", startMinigame);
    // This list and the two filled below are appended to, so a second load on the same object
    // would add entries while the single fields are overwritten.
    reader.appendValues(node, L"GEBAEUDE", buildings);
    reader.readBool(node, L"BUILD_GEBAEUDE", buildBuildings);
    reader.readBool(node, L"BUILD_GEBAEUDE_AT_END", buildBuildingsAtEnd);
    for (const Lanthorn::XMLNode* child : reader.children(node, L"BLEND_GUI")) {
        // A fresh object for each child keeps a missing key at its default instead of the previous
        // child's value.
        StoryBlendGui blend;
        reader.readText(*child, L"GUI_NAME", blend.windowName);
        reader.readText(*child, L"GOAL", blend.goalName);
        reader.readNumber(*child, L"SPEED", blend.speed);
        windowBlends.push_back(blend);
    }
    for (const Lanthorn::XMLNode* child : reader.children(node, L"ACHIVEMENT")) {
        StoryAchivementIncrement entry;
        // Both keys must be present for an entry to count. An increment that is present but not a
        // number still passes, with 0, because readNumber returns true for it.
        if (reader.readText(*child, L"ACHIVEMENT", entry.name) && reader.readNumber(*child, L"INC_ACHIVEMENT", entry.increment))
            achivements.push_back(entry);
        else
            reader.report(*child, L"an ACHIVEMENT needs both ACHIVEMENT and INC_ACHIVEMENT; skipped");
    }
}

} // namespace Solitaire
