// Fuzz target of the profile file: the input bytes are the player's "profile.prf". The
// profile manager loads it (a damaged file is kept aside), activates the profile it names as
// the game does, and saves; loading and saving that file again must give the same bytes and
// the same profiles. Then every quick save the active profile holds for a variant of the
// catalogue (two shipped variants, Klondike draw one and Pyramid) is restored into a table as
// the in-game load button does: the variant starts, a game is dealt, the quick save is loaded.
// Nothing may crash, hang or allocate without bound.

#include "engine/core/ApplicationInfo.h"
#include "engine/core/File.h"
#include "engine/core/Logger.h"
#include "engine/core/XMLFile.h"
#include "game/progress/ProfilManager.h"
#include "game/progress/SolVariant.h"
#include "game/progress/SolitaireManager.h"
#include "game/table/Kartenmanager.h"
#include "platform/FileSystem.h"
#include "tools/tablesolver/TablePlayer.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <unistd.h>

using namespace Solitaire;
namespace fs = std::filesystem;

namespace {

// Hands the active profile's data to the managers as the game does.
struct Activation : Lanthorn::has_slots {
    void onActiveProfilChanged(Profil* old, Profil* now)
    {
        if (old)
            old->deactivate();
        if (now)
            now->activate();
    }
};

// A shipped variant file, by its place in the source tree.
std::wstring shippedVariant(const char* file)
{
    return Lanthorn::fromOsPath((fs::path(QUINDLE_SOURCE_DIR) / "data" / "Level" / file).string());
}

// The catalogue the quick saves are restored into, and a style and card set to deal with.
void loadCatalogueAndStyles()
{
    Lanthorn::XMLNode catalogue;
    Lanthorn::readXML(catalogue,
                      L"<C><KATEGORIE NAME=\"KLASSIK\"><GAME NAME=\"KLONDIKE\"><VARIANTE NAME=\"DRAW1\" FILE=\"" +
                          shippedVariant("KlondikeDrawOne.sol") +
                          L"\" PREVIEW_FILE=\"\"/></GAME><GAME NAME=\"PYRAMID\"><VARIANTE NAME=\"PYRAMID\" FILE=\"" +
                          shippedVariant("Pyramid.sol") + L"\" PREVIEW_FILE=\"\"/></GAME></KATEGORIE></C>",
                      1);
    SolitaireManager::getInstance()->load(catalogue);
    Lanthorn::XMLNode styles;
    Lanthorn::readXML(styles, L"<STYLES><STYLE NAME=\"S\"/><GAMESTYLE NAME=\"G\"/></STYLES>", 1);
    Lanthorn::XMLNode set;
    Lanthorn::readXML(set, L"<KARTENSET NAME=\"K\" DEFAULT_SIZE=\"88 128\"/>", 1);
    startCleanManagers(styles, set);
}

// Restores every quick save of the catalogue into a freshly dealt table of its variant.
void restoreQuickSaves()
{
    SolitaireManager* catalogue = SolitaireManager::getInstance();
    const std::pair<const wchar_t*, const wchar_t*> variants[] = {{L"KLONDIKE", L"DRAW1"}, {L"PYRAMID", L"PYRAMID"}};
    for (const auto& [game, variant] : variants) {
        if (!catalogue->selectVariantByNames(L"KLASSIK", game, variant) || !catalogue->hasQuickSave())
            continue;
        if (!catalogue->startVariant()) {
            std::fprintf(stderr, "a shipped variant did not start\n");
            std::abort();
        }
        Kartenmanager::getInstance()->startGame(nullptr, L"1", true, {}, {}, 0.0f);
        catalogue->loadQuickSave();
        catalogue->endStatistik(false);
    }
}

// The user data folder of this process, in memory where the machine has it, made once.
fs::path saveFolder()
{
    static const fs::path folder = [] {
        setenv("QUINDLE_NO_DIALOGS", "1", 1);
        const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        const fs::path home = base / ("fuzz_profile_file_" + std::to_string(getpid()));
        setenv("XDG_DATA_HOME", home.c_str(), 1);
        Lanthorn::ApplicationInfo::resetInstance();
        Lanthorn::ApplicationInfo::getInstance()->setSavePathBase(Lanthorn::ApplicationInfo::BASE_USER_DATA);
        Lanthorn::MyLogger_buff::getInstance().showConsole(false); // damaged inputs are expected
        loadCatalogueAndStyles();
        static Activation activation;
        ProfilManager::getInstance()->activeProfilChanged.connect(&activation, &Activation::onActiveProfilChanged);
        std::atexit([] { fs::remove_all(fs::path(std::getenv("XDG_DATA_HOME"))); });
        return fs::path(Platform::toOsPath(Lanthorn::ApplicationInfo::getInstance()->getSavePath()));
    }();
    return folder;
}

std::string readBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The number of damaged files kept aside in the folder.
unsigned keptAsideCount(const fs::path& folder)
{
    unsigned count = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        count += entry.path().filename().string().find(".broken") != std::string::npos;
    return count;
}

// Loads the profile file and saves it; the saved bytes.
std::string loadAndSave(const fs::path& file)
{
    ProfilManager* manager = ProfilManager::getInstance();
    manager->load();
    if (!manager->save()) {
        std::fprintf(stderr, "the profiles could not be saved\n");
        std::abort();
    }
    return readBytes(file);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const fs::path folder = saveFolder();
    fs::remove_all(folder); // the kept-aside files and the backup of the input before
    fs::create_directories(folder);
    const fs::path file = folder / "profile.prf";
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
    // No highscores or kept style choices from the input before.
    Lanthorn::XMLNode none;
    SolitaireManager::getInstance()->loadHighscores(none);
    SolitaireManager::getInstance()->getSavedStyle() = SolOverrides();

    ProfilManager* manager = ProfilManager::getInstance();
    const std::string first = loadAndSave(file);
    const unsigned count = manager->getProfilCount();
    const unsigned kept = keptAsideCount(folder);
    const std::string second = loadAndSave(file);
    // A saved file that does not read cleanly would be kept aside.
    if (second != first || manager->getProfilCount() != count || keptAsideCount(folder) != kept) {
        std::fprintf(stderr, "a saved profile file did not read back as it was written (%u profiles, then %u)\n",
                     count, manager->getProfilCount());
        std::abort();
    }
    restoreQuickSaves();
    return 0;
}
