#pragma once
// Solitaire::StoryPart: one animated scene of the campaign's story, read from a STORY_PART.
//
// A part is a set of elements (part-parts) and a list of switches. The story manager starts
// it, which applies its first switch at once; from then on the game updates it every frame,
// hands it the clicks in the story window and draws it into that window. Each switch holds
// until its timer runs out (strictly past it) or a click comes, as its flags say; past the
// last switch, or when its skip element is clicked, the part finishes, stopping its sounds
// and asking for the game's standard music again. The part's name is also its unlock name;
// it lists the unlocks it needs and the ones it grants before and after it plays.
//
// [SECTION] Reading
// [SECTION] Running
// [SECTION] Unlocks

#include "engine/core/NamedObject.h"
#include "engine/core/RectF.h"
#include "game/story/StorySwitch.h"
#include "platform/D3DXMath.h"

#include <string>
#include <vector>

namespace Lanthorn {
class GUIWindow;
class XMLNode;
} // namespace Lanthorn

namespace Solitaire {

class Profil;
class StoryManager;
class StoryPartPart;
class StoryReader;

class StoryPart : public Lanthorn::NamedObject {
public:
    // An empty part of that name (no switches, no elements).
    explicit StoryPart(const std::wstring& name = std::wstring());
    // Reads a STORY_PART element, then finds each element's RELATIV_TO element in the part.
    StoryPart(const Lanthorn::XMLNode& node, const StoryReader& reader);
    StoryPart(const StoryPart&) = delete;
    StoryPart& operator=(const StoryPart&) = delete;
    // Releases the elements.
    ~StoryPart() override;

    // [SECTION] Reading

    // The first element of that name, or null.
    StoryPartPart* findPartPart(const std::wstring& name) const;
    // Appends an element; the part takes over the caller's reference.
    void addPartPart(StoryPartPart* partPart);
    // Points each element at the first element of the part named by its RELATIV_TO (none for
    // an empty or unknown name); names that find nothing, and chains that come back to an
    // element, are logged through the reader when one is given.
    void resolveRelatives(const StoryReader* reader, const Lanthorn::XMLNode* node);

    // [SECTION] Running

    // Advances the part by a time step in seconds (times SPEEDMULT); true when it finished.
    bool update(const float& seconds);
    // A click at a point of the story window's unit square; true when the part finished.
    virtual bool onClick(const D3DXVECTOR2& point);
    // Draws every element into the story window, later ones over earlier ones.
    void render(Lanthorn::GUIWindow& window);
    // The same into a window rectangle at an alpha.
    void renderInto(const Lanthorn::RectF& window, const float& windowAlpha);
    // Moves to the next switch and applies it, its speeds times `speedFactor` (0 when the part
    // starts: every change at once); past the last switch the part finishes and true returns.
    bool doSwitch(const float& speedFactor);
    // Ends the part: stops every element's sounds, stops the story music and asks for the
    // standard music.
    void finish();

    // [SECTION] Unlocks

    // Grants UNLOCK_PRE for good and UNLOCK_TMP_PRE until the program ends.
    void applyPreUnlocks(Profil* profil) const;
    // Grants UNLOCK_POST and UNLOCK_TMP_POST.
    void applyPostUnlocks(Profil* profil) const;
    // Grants UNLOCK_POST_POST and UNLOCK_TMP_POST_POST.
    void applyPostPostUnlocks(Profil* profil) const;

    StoryManager* manager = nullptr; // whose music signals the part emits; null: the process's
    StoryStartEndParam startEndParam;
    std::vector<StorySwitch> switches;
    std::vector<StoryPartPart*> partParts;
    int currentSwitch = -1;
    float switchTime = 0.0f;
    std::vector<std::wstring> neededUnlocks;
    std::vector<std::wstring> postPostUnlocks;
    std::vector<std::wstring> tmpPostPostUnlocks;
    std::vector<std::wstring> postUnlocks;
    std::vector<std::wstring> tmpPostUnlocks;
    std::vector<std::wstring> preUnlocks;
    std::vector<std::wstring> tmpPreUnlocks;
    std::wstring skipPart;
    bool temporary = false; // UNLOCK_TMP
    float speedMult = 1.0f;

private:
    // Applies one parameter record to one element, speeds times `speedFactor`.
    void applyParam(const StorySwitchParam& param, StoryPartPart& partPart, const float& speedFactor);
    StoryManager& signals() const;
};

} // namespace Solitaire
