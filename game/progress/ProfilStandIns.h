#pragma once
// Solitaire::StandIn: the hand-over of a profile's data to managers that do not keep it yet.
//
// The profile file carries achievement states, which the achievement manager will read and
// write. Until it does, these stand-ins hold the element exactly as it was read and give it
// back unchanged when the file is saved, so nothing the player saved is lost. Each function
// has the signature of the manager operation it stands in for; the profile code calls only
// these.
//
// [SECTION] Achievements: states

namespace Lanthorn {
class XMLNode;
}

namespace Solitaire::StandIn {

// [SECTION] Achievements: states

// Keeps the active profile's ACHIVEMENT_DATA (the achievement manager's loadState).
void loadAchivementState(Lanthorn::XMLNode& achivementData);
// Fills an empty ACHIVEMENT_DATA with what was kept (the achievement manager's saveState).
void saveAchivementState(Lanthorn::XMLNode& achivementData);

} // namespace Solitaire::StandIn
