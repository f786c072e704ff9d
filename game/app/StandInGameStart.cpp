// Stand-in for starting a game: only the music, which the menus already need. The table's track
// "INGAME" plays while a game runs (music state 2), the menus' "MENU" otherwise. No game starts
// yet and no story part runs.

#include "game/app/SolitaireGame2.h"

#include "engine/devices/MusicManager.h"

namespace Solitaire {

void SolitaireGame2::playMusic(const bool& restart)
{
    Lanthorn::MusicManager::getInstance()->play(musicState == 2 ? L"INGAME" : L"MENU", restart);
}

int SolitaireGame2::beginGame(const bool&, const bool&, const std::wstring&, const bool&, const bool&)
{
    return 0;
}

int SolitaireGame2::startCampaignLevel(int, int, bool)
{
    return 0;
}

bool SolitaireGame2::startPendingStoryPart()
{
    return false;
}

bool SolitaireGame2::finishStoryPart()
{
    return true;
}

} // namespace Solitaire
