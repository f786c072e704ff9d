// Solitaire::SolitaireGame2's extras screen: the game's table backgrounds offered as wallpapers.
//
// A click on a wallpaper writes its picture as a PNG file into the "Wallpapers" folder of the
// user data folder (SolitaireGame2Buttons.cpp, through the atomic writer); the screen's folder
// button passes through the menu "WALLPAPER_FOLDER", and leaving that menu shows the same
// folder in the desktop's file browser (SolitaireGame2Menus.cpp). Both find the folder here,
// so that what the player saves is what the folder button shows.

#include "game/app/SolitaireGame2.h"

#include "engine/core/ApplicationInfo.h"
#include "engine/core/LanthornEngine.h"
#include "engine/core/Logger.h"
#include "engine/core/Text.h"
#include "platform/FileSystem.h"

using namespace Lanthorn;

namespace Solitaire {

std::string SolitaireGame2::wallpaperFolder()
{
    const std::string folder = Platform::toOsPath(engine->getAppInfo()->getSavePath()) + "/Wallpapers";
    std::string error;
    if (!Platform::folderExists(folder) && !Platform::createFolders(folder, error))
        logMessage(LOG_KIND_WARNING, LOG_IMPORTANCE_PROBLEM,
                   L"The wallpaper folder " + fromUtf8(folder) + L" cannot be made: " + fromUtf8(error));
    return folder;
}

} // namespace Solitaire
