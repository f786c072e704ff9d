#pragma once
// Solitaire::StandIn: the hand-over of a profile's data to managers that do not keep it yet.
//
// The profile file carries highscores and achievement states, which the catalogue and the
// achievement manager will read and write. Until they do, these stand-ins hold each element
// exactly as it was read and give it back unchanged when the file is saved, so nothing the
// player saved is lost. Each function has the signature of the manager
// operation it stands in for; the profile code calls only these.
//
// [SECTION] Catalogue: highscores
// [SECTION] Achievements: states

namespace Lanthorn {
class XMLNode;
}

namespace Solitaire::StandIn {

// [SECTION] Catalogue: highscores

// Keeps the profile file's HIGHSCORES element (the catalogue's loadHighscores).
void loadHighscores(Lanthorn::XMLNode& highscores);
// Fills a new HIGHSCORES element with what was kept (the catalogue's saveHighscores).
void saveHighscores(Lanthorn::XMLNode& highscores);

// [SECTION] Achievements: states

// Keeps the active profile's ACHIVEMENT_DATA (the achievement manager's loadState).
void loadAchivementState(Lanthorn::XMLNode& achivementData);
// Fills an empty ACHIVEMENT_DATA with what was kept (the achievement manager's saveState).
void saveAchivementState(Lanthorn::XMLNode& achivementData);

} // namespace Solitaire::StandIn
