// Stand-in for the player profile screens: there is no profile panel and no new-profile dialog
// yet (their buttons do nothing), but a profile that becomes active gets its stored data
// handed to the managers (and the one before takes its data back), so that saving the profiles
// writes what each player has.

#include "game/app/SolitaireGame2.h"

#include "game/progress/Profil.h"

namespace Solitaire {

void SolitaireGame2::rebuildProfilePanel()
{
}

void SolitaireGame2::openNewProfileDialog()
{
}

void SolitaireGame2::cancelNewProfileDialog()
{
}

void SolitaireGame2::createDialogProfil()
{
}

void SolitaireGame2::deleteActiveProfil()
{
}

void SolitaireGame2::leaveProfileScreen()
{
}

void SolitaireGame2::onActiveProfilChanged(Profil* oldProfil, Profil* newProfil)
{
    if (oldProfil == newProfil)
        return;
    if (oldProfil)
        oldProfil->deactivate();
    if (newProfil)
        newProfil->activate();
}

} // namespace Solitaire
