// Starting a game on the card table: reading a shipped variant file (from the disk), loading
// it into the card manager and dealing it at once, for Klondike (52 cards, 13 piles) and
// four-suit Spider (104 cards, 19 piles); the goal is under 2 ms each. Then the 104-card
// two-deck table of four-suit Spider: built from its parsed variant and dealt, and laid out
// again pile by pile on a dealt table; the goal is under 1 ms.

#include "engine/core/File.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "game/table/Kartenmanager.h"
#include "game/table/Kartenset.h"
#include "game/table/Kartenstapel.h"
#include "game/table/StyleManager.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

using namespace Solitaire;

namespace {

// The engine path of a shipped variant file, found beside this source file's folder.
std::wstring variantPath(const char* file)
{
    const std::filesystem::path path =
        std::filesystem::path(__FILE__).parent_path().parent_path() / "data" / "Level" / file;
    return Lanthorn::fromOsPath(path.string());
}

// A style manager with one style (offsets in card sizes) and a card set of 88 x 128, and a
// fresh card manager; both are dropped again at the end.
class Table {
public:
    Table()
    {
        Kartenmanager::destroyInstance();
        StyleManager::destroyInstance();
        Lanthorn::XMLNode styles;
        Lanthorn::readXML(styles,
                          L"<STYLES><STYLE NAME=\"CLASSIC\"><STAPEL VERSCHIEBUNG=\"1 1\"/></STYLE>"
                          L"<GAMESTYLE NAME=\"CLASSIC\"/></STYLES>",
                          1);
        StyleManager::getInstance()->load(styles);
        Lanthorn::XMLNode set;
        Lanthorn::readXML(set, L"<KARTENSET NAME=\"BENCH\" DEFAULT_SIZE=\"88 128\"/>", 1);
        auto* kartenset = new Kartenset(set);
        StyleManager::getInstance()->addKartenset(kartenset);
        StyleManager::getInstance()->selectKartenset(kartenset);
        kartenset->release();
    }
    ~Table()
    {
        Kartenmanager::destroyInstance();
        StyleManager::destroyInstance();
    }
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;
};

// Reset, read and load the file, deal game 12345 at once.
void loadAndDeal(benchmark::State& state, const char* file)
{
    Table table;
    const std::wstring path = variantPath(file);
    Kartenmanager* manager = Kartenmanager::getInstance();
    for (auto _ : state) {
        manager->reset();
        if (!manager->loadFile(path)) {
            state.SkipWithError("the variant file cannot be read");
            return;
        }
        manager->startGame(nullptr, L"12345", true, {}, {}, 0.0f);
        benchmark::DoNotOptimize(manager->getKarten().data());
    }
    state.counters["cards"] = double(manager->getKarten().size());
}

void BM_LoadAndDealKlondike(benchmark::State& state)
{
    loadAndDeal(state, "KlondikeDrawOne.sol");
}
BENCHMARK(BM_LoadAndDealKlondike)->Unit(benchmark::kMicrosecond);

void BM_LoadAndDealSpiderFourSuits(benchmark::State& state)
{
    loadAndDeal(state, "SpiderFourSuits.sol");
}
BENCHMARK(BM_LoadAndDealSpiderFourSuits)->Unit(benchmark::kMicrosecond);

// The two-deck table from a variant tree read beforehand: piles and layouts built, 104 cards
// created, dealt and laid out.
void BM_BuildTable104(benchmark::State& state)
{
    Table table;
    Lanthorn::XMLNode root;
    if (!Lanthorn::readXML(root, variantPath("SpiderFourSuits.sol"), 0)) {
        state.SkipWithError("the variant file cannot be read");
        return;
    }
    Kartenmanager* manager = Kartenmanager::getInstance();
    for (auto _ : state) {
        manager->reset();
        manager->load(root);
        manager->startGame(nullptr, L"12345", true, {}, {}, 0.0f);
        benchmark::DoNotOptimize(manager->getKarten().data());
    }
    state.counters["cards"] = double(manager->getKarten().size());
}
BENCHMARK(BM_BuildTable104)->Unit(benchmark::kMicrosecond);

// Laying out every pile of the dealt two-deck table again: every card to its slot.
void BM_LayOutTable104(benchmark::State& state)
{
    Table table;
    Kartenmanager* manager = Kartenmanager::getInstance();
    if (!manager->loadFile(variantPath("SpiderFourSuits.sol"))) {
        state.SkipWithError("the variant file cannot be read");
        return;
    }
    manager->startGame(nullptr, L"12345", true, {}, {}, 0.0f);
    for (auto _ : state) {
        for (Kartenstapel* stapel : manager->getStapel())
            stapel->arrange(0.0f);
        benchmark::ClobberMemory();
    }
    state.counters["cards"] = double(manager->getKarten().size());
}
BENCHMARK(BM_LayOutTable104)->Unit(benchmark::kMicrosecond);

} // namespace
