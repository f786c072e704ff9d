// The campaign map's refreshes on the game application object, loaded as the program loads it
// (shipped data from the build's quindle.gob, "-SHOW_VIDEO 0") on Mesa llvmpipe through SDL's
// offscreen driver, for an active profile halfway through the whole campaign (chapters 0 and 1
// played with medals of every kind, chapter 2 open, chapter 3 locked; every building unlocked
// and shown): `refreshCampaignResults` (each time the map opens and at each level end) and
// `refreshCampaignMap` (at start, after a story part and on a profile switch). A catalogue
// without a campaign gets one of four chapters of eight levels, as the map is laid out for.
// Run from the build folder.

#include "bench/GameEngine.h"
#include "engine/core/XMLNode.h"
#include "engine/core/XMLFile.h"
#include "engine/gui/GUIWindow.h"
#include "game/app/SolitaireGame2.h"
#include "game/progress/Profil.h"
#include "game/progress/ProfilManager.h"
#include "game/progress/SolitaireManager.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A campaign of four chapters of eight levels, each a shipped variant's game file.
std::wstring standInCampaign()
{
    std::wstring text = L"<CATALOGUE><KATEGORIE NAME=\"KAMPAGNE\" IS_STORY=\"1\">";
    for (int chapter = 0; chapter < 4; ++chapter) {
        text += L"<GAME NAME=\"KAPITEL_" + std::to_wstring(chapter) + L"\" EXTRA_CARDS=\"8 4 2\">";
        for (int level = 0; level < 8; ++level)
            text += L"<VARIANTE NAME=\"LEVEL_" + std::to_wstring(level) +
                    L"\" FILE=\"data\\Level\\Pyramid.sol\" PREVIEW_FILE=\"\" PUNKTE=\"300 200 100\" "
                    L"EXTRA_CARDS=\"2 1 0 2\"/>";
        text += L"</GAME>";
    }
    return text + L"</KATEGORIE></CATALOGUE>";
}

// The engine and the game object, started once, with the profile described at the top.
struct Campaign {
    Campaign()
    {
        if (!BenchSupport::gameEngine().ready)
            return;
        game = std::make_unique<Solitaire::SolitaireGame2>();
        if (!game->loaded)
            return;
        if (!game->solitaireManager->getCategorie(L"KAMPAGNE")) {
            Lanthorn::XMLNode root;
            if (!Lanthorn::readXML(root, standInCampaign(), 1))
                return;
            game->solitaireManager->load(root, L"bench");
            game->initGui();
        }
        Solitaire::Profil* profil = BenchSupport::addActiveProfil(*game);
        std::vector<std::vector<std::wstring>> layout;
        for (const std::vector<Lanthorn::GUIWindow*>& row : game->campaignLevelWindows) {
            layout.emplace_back();
            for (const Lanthorn::GUIWindow* level : row)
                layout.back().push_back(level->getName());
        }
        game->profilManager->initKampagne(layout);
        const int chapterResults[4] = {4, 2, 1, 0};
        for (int c = 0; Solitaire::Profil::Kapitel* kapitel = profil->getKapitel(c); ++c) {
            kapitel->result = c < 4 ? chapterResults[c] : 0;
            for (std::size_t l = 0; l < kapitel->levels.size(); ++l) {
                kapitel->levels[l].result = kapitel->result == 0 ? 0 : int((l + 2 * c) % 6);
                kapitel->levels[l].starsFound = unsigned(l % 3);
            }
        }
        for (std::size_t b = 0; b < game->buildings.size(); ++b) {
            const std::wstring name = game->buildings[b]->getName();
            profil->addUnlock(name, false);
            profil->addUnlock(name + L"_SHOWN", false);
        }
        levels = 0;
        for (const std::vector<Lanthorn::GUIWindow*>& row : game->campaignLevelWindows)
            levels += row.size();
        ready = levels > 0;
    }

    std::unique_ptr<Solitaire::SolitaireGame2> game;
    std::size_t levels = 0;
    bool ready = false;
};

Campaign& shared()
{
    static Campaign instance;
    return instance;
}

void BM_RefreshCampaignResults(benchmark::State& state)
{
    Campaign& c = shared();
    if (!c.ready)
        return state.SkipWithError("no device, no quindle.gob in the working folder, or no map buttons");
    for (auto _ : state)
        c.game->refreshCampaignResults();
    state.counters["levels"] = double(c.levels);
}
BENCHMARK(BM_RefreshCampaignResults)->Unit(benchmark::kMicrosecond);

void BM_RefreshCampaignMap(benchmark::State& state)
{
    Campaign& c = shared();
    if (!c.ready)
        return state.SkipWithError("no device, no quindle.gob in the working folder, or no map buttons");
    for (auto _ : state)
        c.game->refreshCampaignMap();
    state.counters["buildings"] = double(c.game->buildings.size());
}
BENCHMARK(BM_RefreshCampaignMap)->Unit(benchmark::kMicrosecond);

} // namespace
