// The stand-ins that keep a profile's achievement states as read until their manager keeps
// them.
//
// [SECTION] Keeping an element
// [SECTION] Achievements: states

#include "game/progress/ProfilStandIns.h"

#include "engine/core/XMLNode.h"

namespace Solitaire::StandIn {

// [SECTION] Keeping an element

namespace {

// Keeps a deep copy of the element.
void keep(Lanthorn::XMLNode& kept, const Lanthorn::XMLNode& element)
{
    kept = element;
}

// Gives the element what was kept: its attributes, bare values and children; the element
// keeps its own name.
void giveBack(const Lanthorn::XMLNode& kept, Lanthorn::XMLNode& element)
{
    const std::wstring name = element.getName();
    element = kept;
    element.setName(name);
}

Lanthorn::XMLNode& keptAchivementState()
{
    static Lanthorn::XMLNode node;
    return node;
}

} // namespace

// [SECTION] Achievements: states

void loadAchivementState(Lanthorn::XMLNode& achivementData)
{
    keep(keptAchivementState(), achivementData);
}

void saveAchivementState(Lanthorn::XMLNode& achivementData)
{
    giveBack(keptAchivementState(), achivementData);
}

} // namespace Solitaire::StandIn
