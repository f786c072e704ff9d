// The per-frame update of a full double deck on the table: 104 cards, each advancing its nine
// motions (position, rotation, turn, alpha, scale, LOCK, KEY and the two highlight motions) and
// counting down its timers. Two tables: every card in motion with a quarter of them
// highlighted (their highlight keeps swinging and restarting), and every card at rest. The
// goal is under 50 microseconds per frame.

#include "game/table/Karte.h"
#include "game/table/Style.h"
#include "game/table/StyleManager.h"

#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace Solitaire;

namespace {

constexpr int kCardCount = 104;
constexpr float kFrame = 1.0f / 60.0f;
// So slow that no move ends while the benchmark runs: every frame pays for every motion.
constexpr float kCrawl = 1e-7f;

// A style manager with one style, and 104 cards; released again at the end.
class Table {
public:
    Table()
    {
        StyleManager::destroyInstance();
        Lanthorn::XMLNode root;
        Lanthorn::readXML(root, L"<STYLES><STYLE NAME=\"BENCH\"/></STYLES>", 1);
        StyleManager::getInstance()->load(root);
        Style* style = StyleManager::getInstance()->getStyle();
        for (SelectMotion& motion : style->selectMotions)
            motion = SelectMotion{3.0f, 2.0f, 4.0f, 8.0f};
        for (int i = 0; i < kCardCount; ++i)
            karten.push_back(new Karte(i % 13, (i / 13) % 4, 0, unsigned(i)));
    }
    ~Table()
    {
        for (Karte* karte : karten)
            karte->release();
        StyleManager::destroyInstance();
    }
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    // Starts a change of every visible property of every card, and highlights every fourth.
    void setAllMoving()
    {
        for (int i = 0; i < kCardCount; ++i) {
            Karte* karte = karten[size_t(i)];
            karte->moveTo(D3DXVECTOR2(float(i) * 20.0f, 500.0f), kCrawl, 0.0f);
            karte->rotateTo(float(i), kCrawl, 0.0f, false);
            karte->setVisible(true, kCrawl, 0.0f);
            karte->setAlpha(0.5f, kCrawl, 0.0f);
            karte->setScale(1.5f, kCrawl, 0.0f);
            karte->setLock(D3DXVECTOR4(1.0f, 0.0f, 0.0f, 1.0f), kCrawl, 0.0f);
            karte->setKey(D3DXVECTOR4(0.0f, 1.0f, 1.0f, 0.0f), kCrawl, 0.0f);
            if (i % 4 == 0)
                karte->setSelectState(SELECT_MOVEABLE, SELECT_TIME_UNLIMITED);
        }
    }

    void updateAll()
    {
        for (Karte* karte : karten)
            karte->update(kFrame);
    }

    std::vector<Karte*> karten;
};

void BM_UpdateCardsAllMoving(benchmark::State& state)
{
    Table table;
    table.setAllMoving();
    for (auto _ : state) {
        table.updateAll();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCardCount);
}
BENCHMARK(BM_UpdateCardsAllMoving)->Unit(benchmark::kMicrosecond);

void BM_UpdateCardsAtRest(benchmark::State& state)
{
    Table table;
    for (auto _ : state) {
        table.updateAll();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCardCount);
}
BENCHMARK(BM_UpdateCardsAtRest)->Unit(benchmark::kMicrosecond);

} // namespace
