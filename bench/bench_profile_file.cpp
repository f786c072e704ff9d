// Speed of the profile file: twenty profiles, each with its campaign, its statistics and the
// statistics of all thirteen variants, and five highscores per variant, read and written by
// the profile manager as the game does at start and on every save.
//
// BM_LoadProfiles reads the file into the list (parse and build the profiles); BM_SaveProfiles
// writes it through the atomic writer, fsync included; BM_FormatProfiles builds the same file
// in memory only, the writing without the disk. Goals: reading and formatting under 20 ms
// each, saving with fsync under 40 ms.
//
// [SECTION] The generated profiles
// [SECTION] Benchmarks

#include "engine/core/ApplicationInfo.h"
#include "engine/core/XMLFile.h"
#include "game/progress/ProfilManager.h"
#include "game/progress/SolitaireManager.h"
#include "game/progress/StatistikManager.h"
#include "platform/FileSystem.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

using namespace Solitaire;
using Lanthorn::XMLAttribute;
using Lanthorn::XMLNode;

namespace {

// [SECTION] The generated profiles

const unsigned PROFILE_COUNT = 20;
const unsigned VARIANT_COUNT = 13;
const unsigned HIGHSCORES_PER_VARIANT = 5;

// A statistics set with every counter in use.
Statistik* makeStatistik(const std::wstring& name, unsigned seed)
{
    Statistik* statistik = new Statistik(name);
    statistik->mouseKm = 100000 + seed;
    statistik->click = 3000 + seed;
    statistik->started = 40 + seed % 7;
    statistik->won = 20 + seed % 5;
    statistik->moved = 5000 + seed;
    statistik->time = 12345.6f + float(seed);
    statistik->maxCombo = seed % 11;
    return statistik;
}

// An element naming a variant of the catalogue.
XMLNode* variantElement(const wchar_t* name, unsigned variant)
{
    XMLNode* element = new XMLNode(name);
    element->addAttribute(new XMLAttribute(L"CAT_NAME", L"KLASSIK"));
    element->addAttribute(new XMLAttribute(L"GAME_NAME", L"GAME_" + std::to_wstring(variant)));
    element->addAttribute(new XMLAttribute(L"VAR_NAME", L"VARIANT_" + std::to_wstring(variant)));
    return element;
}

// Appends the set, saved under the name STATISTIK, to the element.
void addStatistik(XMLNode& element, const std::wstring& name, unsigned seed)
{
    Statistik* statistik = makeStatistik(name, seed);
    XMLNode* saved = new XMLNode(L"STATISTIK");
    statistik->save(*saved);
    element.addChild(saved);
    statistik->release();
}

// A profile that has played every variant.
Profil* makeProfil(unsigned index)
{
    Profil* profil = new Profil(L"Player " + std::to_wstring(index));
    profil->initKampagne(std::vector<std::vector<std::wstring>>(5, std::vector<std::wstring>(8, L"LEVEL")));
    profil->addUnlock(L"GOD0", false);
    profil->setTutorialShown(L"HAUPTMENU");
    profil->setPoints(1234567.0f + float(index));
    profil->profileData.setName(L"PROFILE_DATA");
    for (unsigned variant = 0; variant < VARIANT_COUNT; ++variant) {
        XMLNode* data = variantElement(L"VARIANT_DATA", variant);
        addStatistik(*data, L"VAR_STATS", index * VARIANT_COUNT + variant);
        profil->profileData.addChild(data);
    }
    addStatistik(profil->statistik, L"DEFAULT", index);
    return profil;
}

// A catalogue of the variants the profiles and highscores name.
void loadCatalogue()
{
    std::wstring text = L"<C><KATEGORIE NAME=\"KLASSIK\">";
    for (unsigned variant = 0; variant < VARIANT_COUNT; ++variant)
        text += L"<GAME NAME=\"GAME_" + std::to_wstring(variant) + L"\"><VARIANTE NAME=\"VARIANT_" +
                std::to_wstring(variant) + L"\" FILE=\"v.sol\" PREVIEW_FILE=\"\"/></GAME>";
    XMLNode catalogue;
    Lanthorn::readXML(catalogue, text + L"</KATEGORIE></C>", 1);
    SolitaireManager::getInstance()->load(catalogue);
}

// Five highscores with their game's statistics for every variant.
void keepHighscores()
{
    loadCatalogue();
    XMLNode highscores(L"HIGHSCORES");
    for (unsigned variant = 0; variant < VARIANT_COUNT; ++variant) {
        XMLNode* list = variantElement(L"VARIANT_HIGHSCORES", variant);
        for (unsigned rank = 0; rank < HIGHSCORES_PER_VARIANT; ++rank) {
            XMLNode* entry = new XMLNode(L"HIGHSCORE");
            entry->addAttribute(new XMLAttribute(L"NAME", L"Player " + std::to_wstring(rank)));
            entry->addAttribute(new XMLAttribute(L"SCORE", 10000u - rank));
            addStatistik(*entry, L"STATS", rank);
            list->addChild(entry);
        }
        highscores.addChild(list);
    }
    SolitaireManager::getInstance()->loadHighscores(highscores);
}

// Points the user data folder at a fresh folder and fills the manager with the profiles,
// once per process.
void prepare()
{
    static bool prepared = false;
    if (prepared)
        return;
    prepared = true;
    const std::filesystem::path home =
        std::filesystem::temp_directory_path() / ("bench_profile_file_" + std::to_string(getpid()));
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    std::atexit([] { std::filesystem::remove_all(std::getenv("XDG_DATA_HOME")); });
    Lanthorn::ApplicationInfo::resetInstance();
    Lanthorn::ApplicationInfo::getInstance()->setSavePathBase(Lanthorn::ApplicationInfo::BASE_USER_DATA);
    Lanthorn::ApplicationInfo::getInstance()->createSaveFolder();
    keepHighscores();
    ProfilManager* manager = ProfilManager::getInstance();
    manager->load();
    for (unsigned i = 0; i < PROFILE_COUNT; ++i)
        manager->addProfil(makeProfil(i));
    manager->setActiveProfil(nullptr);
    manager->save();
}

// [SECTION] Benchmarks

void BM_LoadProfiles(benchmark::State& state)
{
    prepare();
    for (auto _ : state)
        ProfilManager::getInstance()->load();
    state.counters["profiles"] = double(ProfilManager::getInstance()->getProfilCount());
    state.counters["bytes"] = double(std::filesystem::file_size(Platform::toOsPath(ProfilManager::getFilePath())));
}
BENCHMARK(BM_LoadProfiles)->Unit(benchmark::kMillisecond);

void BM_FormatProfiles(benchmark::State& state)
{
    prepare();
    ProfilManager* manager = ProfilManager::getInstance();
    for (auto _ : state) {
        XMLNode root(L"PROFILE");
        for (unsigned i = 0; i < manager->getProfilCount(); ++i) {
            XMLNode* element = new XMLNode(L"PROFIL");
            manager->getProfil(i)->save(*element);
            root.addChild(element);
        }
        XMLNode* highscores = new XMLNode(L"HIGHSCORES");
        SolitaireManager::getInstance()->saveHighscores(*highscores);
        root.addChild(highscores);
        benchmark::DoNotOptimize(Lanthorn::formatXML(root));
    }
}
BENCHMARK(BM_FormatProfiles)->Unit(benchmark::kMillisecond);

void BM_SaveProfiles(benchmark::State& state)
{
    prepare();
    for (auto _ : state)
        benchmark::DoNotOptimize(ProfilManager::getInstance()->save());
}
BENCHMARK(BM_SaveProfiles)->Unit(benchmark::kMillisecond);

} // namespace
