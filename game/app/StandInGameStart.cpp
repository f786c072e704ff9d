// Stand-in for starting a game: only the music, which the menus already need. The table's track
// "INGAME" plays while a game runs (music state 2), the menus' "MENU" otherwise.

#include "game/app/SolitaireGame2.h"

#include "engine/devices/MusicManager.h"

namespace Solitaire {

void SolitaireGame2::playMusic(const bool& restart)
{
    Lanthorn::MusicManager::getInstance()->play(musicState == 2 ? L"INGAME" : L"MENU", restart);
}

} // namespace Solitaire
