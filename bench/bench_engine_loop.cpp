// What the engine's main loop costs while the game has nothing to do.
//
// BM_IdleLoopPass: one pass of the loop in which no message waits, the device is usable and
// nothing is due (a fake clock that stands still; the wait is skipped), so the figure is
// the loop's own overhead: the message peek, the device check, the clock reading and the
// wait computation.
//
// BM_IdleCoreShare: the engine running in real time at the game's rates (update 60 per
// second, render 600 per second) for a few seconds, with the real wait. The process's
// processor time (getrusage: every thread, the GL driver's included) divided by the wall
// time is the share of one core it uses while idle; counters report it for an empty render
// slot and for a frame that clears and presents (presentation interval immediate).
//
// Runs on the offscreen video driver; set SDL_VIDEODRIVER yourself to measure another.

#include "engine/core/LanthornEngine.h"
#include "engine/devices/D3DDevice.h"
#include "platform/Clock.h"
#include "platform/MessageQueue.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdlib>

using namespace Lanthorn;

namespace {

// The engine, initialised once with a small window on the offscreen driver.
LanthornEngine* initialisedEngine()
{
    static LanthornEngine* engine = [] {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        setenv("QUINDLE_NO_DIALOGS", "1", 1);
        LanthornEngine* e = LanthornEngine::getInstance();
        D3DInitParams& d3d = e->getEngineParams().d3dParams;
        d3d.presentParams.Windowed = TRUE;
        d3d.presentParams.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
        d3d.displayMode.Width = 640;
        d3d.displayMode.Height = 480;
        e->getD3DInterface()->createWindow();
        if (!e->init())
            return static_cast<LanthornEngine*>(nullptr);
        return e;
    }();
    return engine;
}

// Empties the message queue (window events of the start).
void drainMessages()
{
    MSG message;
    while (Platform::peekMessage(message, PM_REMOVE)) {
    }
}

double processorSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Clears and presents each frame, as the smallest real frame does.
class EmptyFrame : public has_slots {
public:
    void render()
    {
        D3DDevice* device = LanthornEngine::getInstance()->getD3DInterface()->getDevice();
        device->beginScene();
        device->clear(0xFF000000);
        device->endScene();
        device->present();
    }
};

void BM_IdleLoopPass(benchmark::State& state)
{
    LanthornEngine* engine = initialisedEngine();
    if (!engine) {
        state.SkipWithError("the engine could not be initialised");
        return;
    }
    drainMessages();
    Platform::ManualTickSource clock(1000);
    const int passesPerRun = 1000;
    int passes = 0;
    // Every pass of a still clock ends in a wait request; count them instead of waiting.
    engine->setWaitFunction([&](double) {
        if (++passes == passesPerRun)
            engine->quit(0);
    });
    for (auto _ : state) {
        passes = 0;
        engine->run();
    }
    engine->setWaitFunction(nullptr);
    state.SetItemsProcessed(state.iterations() * passesPerRun);
    state.counters["ns_per_pass"] = benchmark::Counter(
        static_cast<double>(state.iterations() * passesPerRun), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_IdleLoopPass)->Unit(benchmark::kMillisecond);

void BM_IdleCoreShare(benchmark::State& state)
{
    LanthornEngine* engine = initialisedEngine();
    if (!engine) {
        state.SkipWithError("the engine could not be initialised");
        return;
    }
    drainMessages();
    const bool drawFrames = state.range(0) != 0;
    const double seconds = 3.0;
    EmptyFrame frame;
    if (drawFrames)
        engine->onRender.connect(&frame, &EmptyFrame::render);
    engine->setUpdateRate(60);
    engine->setRenderRate(600);

    double share = 0;
    for (auto _ : state) {
        const auto wallStart = std::chrono::steady_clock::now();
        const double cpuStart = processorSeconds();
        engine->setWaitFunction(nullptr);
        // End the loop from an update once the time is up.
        has_slots timer;
        engine->onUpdate.connect(&timer, [&] {
            if (std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count() >= seconds)
                engine->quit(0);
        });
        engine->run();
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        share = (processorSeconds() - cpuStart) / wall;
        state.SetIterationTime(wall);
    }
    engine->onRender.disconnect(&frame);
    state.counters["core_share_percent"] = share * 100.0;
}
BENCHMARK(BM_IdleCoreShare)->ArgName("clear_and_present")->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace
