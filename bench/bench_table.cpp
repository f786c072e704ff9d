// Starting a game on the card table: reading a shipped variant file (from the disk), loading
// it into the card manager and dealing it at once, for Klondike (52 cards, 13 piles) and
// four-suit Spider (104 cards, 19 piles); the goal is under 2 ms each. Then the 104-card
// two-deck table of four-suit Spider: built from its parsed variant and dealt, and laid out
// again pile by pile on a dealt table; the goal is under 1 ms. Last, play on the dealt Spider
// table: one per-frame update at 60 frames a second (goal under 100 us), one rebuild of the
// move candidates (under 500 us) and one render-list build with its depth sort (under 100 us).
// Last, the quick save of the dealt Spider table: writing it into a fresh node and restoring
// a node saved from the same table; the goal is under 1 ms each.

#include "engine/core/File.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "game/progress/SolitaireCamera.h"
#include "game/table/KartenObjekt.h"
#include "game/table/Kartenmanager.h"
#include "game/table/Kartenset.h"
#include "game/table/Kartenstapel.h"
#include "game/table/StyleManager.h"
#include "platform/Clock.h"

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

// Play on a dealt four-suit Spider table (104 cards, a table camera, a fake clock), after the
// evaluation of the deal has run.
class SpiderInPlay {
public:
    SpiderInPlay() : m_clock(1000000)
    {
        m_ready = manager()->loadFile(variantPath("SpiderFourSuits.sol"));
        if (!m_ready)
            return;
        manager()->startGame(&m_camera, L"12345", true, {}, {}, 0.0f);
        m_clock.advance(200);
        manager()->update(0.1, 0.1, D3DXVECTOR2(0.0f, 0.0f));
    }
    // True when the table is dealt; otherwise marks the benchmark as failed.
    bool readyFor(benchmark::State& state) const
    {
        if (!m_ready)
            state.SkipWithError("the variant file cannot be read");
        return m_ready;
    }
    static Kartenmanager* manager() { return Kartenmanager::getInstance(); }
    SolitaireCamera& camera() { return m_camera; }
    Platform::ManualTickSource& clock() { return m_clock; }
    // A point over the middle of the table: the hover examines the cards there.
    D3DXVECTOR2 cursor()
    {
        const Lanthorn::RectF bounds = manager()->getTableBounds();
        D3DXVECTOR2 point;
        m_camera.tableToScreen(point, D3DXVECTOR2((bounds.left + bounds.right) * 0.5f, bounds.top + 200.0f), false);
        return point;
    }

private:
    // The managers go first when the table goes, while the camera they point to still lives.
    SolitaireCamera m_camera;
    Platform::ManualTickSource m_clock;
    Table m_table;
    bool m_ready = false;
};

// One frame of 1/60 s with the cursor over the cards: the clock moves on 16 ms a frame, so the
// hover handling runs in about every seventh frame, as in play.
void BM_UpdateSpider(benchmark::State& state)
{
    SpiderInPlay table;
    if (!table.readyFor(state))
        return;
    const D3DXVECTOR2 cursor = table.cursor();
    for (auto _ : state) {
        table.clock().advance(16);
        SpiderInPlay::manager()->update(1.0 / 60.0, 1.0 / 60.0, cursor);
        benchmark::ClobberMemory();
    }
    state.counters["cards"] = double(SpiderInPlay::manager()->getKarten().size());
}
BENCHMARK(BM_UpdateSpider)->Unit(benchmark::kMicrosecond);

// The evaluation's rebuild of the move candidates (every pickable card against every free
// card of every pile).
void BM_FindMoveCandidatesSpider(benchmark::State& state)
{
    SpiderInPlay table;
    if (!table.readyFor(state))
        return;
    for (auto _ : state) {
        SpiderInPlay::manager()->findMoveCandidates();
        benchmark::DoNotOptimize(SpiderInPlay::manager()->getMoveCandidates().data());
    }
    state.counters["candidates"] = double(SpiderInPlay::manager()->getMoveCandidates().size());
}
BENCHMARK(BM_FindMoveCandidatesSpider)->Unit(benchmark::kMicrosecond);

// Collecting the table for drawing through the camera and sorting it by depth.
void BM_RenderListSpider(benchmark::State& state)
{
    SpiderInPlay table;
    if (!table.readyFor(state))
        return;
    size_t entries = 0;
    for (auto _ : state) {
        RenderContext context(nullptr, &table.camera());
        RenderList list;
        SpiderInPlay::manager()->addToRenderList(context, list);
        list.sortByDepth();
        entries = list.getEntries().size();
        benchmark::DoNotOptimize(entries);
    }
    state.counters["entries"] = double(entries);
}
BENCHMARK(BM_RenderListSpider)->Unit(benchmark::kMicrosecond);

// Writing the quick save of the dealt two-deck table into a fresh node: 104 cards, 19 piles
// with their layouts.
void BM_QuickSaveSpider(benchmark::State& state)
{
    SpiderInPlay table;
    if (!table.readyFor(state))
        return;
    size_t entries = 0;
    for (auto _ : state) {
        Lanthorn::XMLNode node(L"QUICK_SAVE");
        SpiderInPlay::manager()->saveQuickSave(node);
        entries = node.getChildCount(L"");
        benchmark::DoNotOptimize(entries);
    }
    state.counters["entries"] = double(entries);
}
BENCHMARK(BM_QuickSaveSpider)->Unit(benchmark::kMicrosecond);

// Restoring a quick save of the dealt two-deck table into that same table, again and again:
// the node is checked against the table, every card and pile takes its state back, the piles
// are laid out again and the histories start afresh.
void BM_QuickRestoreSpider(benchmark::State& state)
{
    SpiderInPlay table;
    if (!table.readyFor(state))
        return;
    Lanthorn::XMLNode node(L"QUICK_SAVE");
    SpiderInPlay::manager()->saveQuickSave(node);
    for (auto _ : state) {
        if (!SpiderInPlay::manager()->loadQuickSave(node)) {
            state.SkipWithError("the quick save was refused");
            return;
        }
        benchmark::ClobberMemory();
    }
    state.counters["cards"] = double(SpiderInPlay::manager()->getKarten().size());
}
BENCHMARK(BM_QuickRestoreSpider)->Unit(benchmark::kMicrosecond);

} // namespace
