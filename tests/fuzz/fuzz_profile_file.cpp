// Fuzz target of the profile file: the input bytes are the player's "profile.prf". The
// profile manager loads it (a damaged file is kept aside), activates the profile it names as
// the game does, and saves; loading and saving that file again must give the same bytes and
// the same profiles. Nothing may crash, hang or allocate without bound.

#include "engine/core/ApplicationInfo.h"
#include "engine/core/Logger.h"
#include "game/progress/ProfilManager.h"
#include "game/progress/ProfilStandIns.h"
#include "platform/FileSystem.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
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
    Lanthorn::XMLNode none;
    StandIn::loadHighscores(none); // no highscores kept from the input before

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
    return 0;
}
