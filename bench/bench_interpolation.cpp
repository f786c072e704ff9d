// Advancing 10,000 animated values by one frame, as a table full of moving cards or a screen
// of particles does: every interpolation eases with exponent 2 and has one connected slot
// (its owner copying the new value), so each frame pays for the weight, the blend and the
// signal. The goal is well under 1 ms per frame.

#include "engine/core/Interpolation.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace Lanthorn;

namespace {

constexpr int kCount = 10000;
constexpr float kFrame = 1.0f / 60.0f;

// An owner of one animation, like a card: its slot copies the value it will draw.
template <class T>
struct Animated : has_slots {
    Interpolation<T, float> motion;
    T shown{};

    void onChanged(Interpolation<T, float>& source) { shown = source.current; }
};

template <class T>
std::vector<std::unique_ptr<Animated<T>>> makeAnimated(const T& from, const T& to)
{
    std::vector<std::unique_ptr<Animated<T>>> all;
    for (int i = 0; i < kCount; ++i) {
        auto owner = std::make_unique<Animated<T>>();
        owner->motion.exponent = 2.0f;
        owner->motion.running = true;
        // Spread over the middle of the way, so one frame back or forth never reaches an end.
        owner->motion.setRange(from, to, 0.1f + 0.8f * float(i) / float(kCount));
        owner->motion.changed.connect(owner.get(), &Animated<T>::onChanged);
        all.push_back(std::move(owner));
    }
    return all;
}

// Runs the benchmark's frames over all owners: forth and back on alternate frames, so that
// every frame really moves and re-evaluates. `step(owner, dt)` advances one owner.
template <class Owner, class Step>
void runFrames(benchmark::State& state, std::vector<std::unique_ptr<Owner>>& all, Step step)
{
    float direction = 1.0f;
    for (auto _ : state) {
        const float dt = kFrame * direction;
        for (auto& owner : all)
            step(*owner, dt);
        direction = -direction;
        benchmark::DoNotOptimize(all.front()->shown);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}

template <class T>
void advanceAll(benchmark::State& state, const T& from, const T& to)
{
    auto all = makeAnimated(from, to);
    runFrames(state, all, [](Animated<T>& owner, float dt) { owner.motion.update(dt); });
}

void BM_AdvanceFloat(benchmark::State& state)
{
    advanceAll(state, 0.0f, 100.0f);
}

void BM_AdvanceVector2(benchmark::State& state)
{
    advanceAll(state, D3DXVECTOR2(0, 0), D3DXVECTOR2(640, 480));
}

void BM_AdvanceVector4(benchmark::State& state)
{
    advanceAll(state, D3DXVECTOR4(0, 0, 0, 0), D3DXVECTOR4(1, 2, 3, 4));
}

void BM_AdvanceColour(benchmark::State& state)
{
    advanceAll(state, D3DXCOLOR(1, 1, 1, 0), D3DXCOLOR(1, 0.5f, 0, 1));
}

// 10,000 particles fading through three colour keys, each with a slot on its key list.
struct Particle : has_slots {
    MultiInterpolation<D3DXCOLOR, float> colour{D3DXCOLOR(1, 1, 1, 0), D3DXCOLOR(1, 1, 0, 1), 1.0f};
    D3DXCOLOR shown{};

    void onChanged(MultiInterpolation<D3DXCOLOR, float>& source) { shown = source.segment.current; }
};

void BM_AdvanceColourKeyLists(benchmark::State& state)
{
    std::vector<std::unique_ptr<Particle>> all;
    for (int i = 0; i < kCount; ++i) {
        auto particle = std::make_unique<Particle>();
        particle->colour.addKey(D3DXCOLOR(1, 0, 0, 0), 1.0f, true);
        particle->colour.segment.exponent = 2.0f;
        particle->colour.running = true;
        particle->colour.setTime(0.1f + 1.8f * float(i) / float(kCount));
        particle->colour.changed.connect(particle.get(), &Particle::onChanged);
        all.push_back(std::move(particle));
    }
    runFrames(state, all, [](Particle& particle, float dt) { particle.colour.update(dt); });
}

} // namespace

BENCHMARK(BM_AdvanceFloat)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AdvanceVector2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AdvanceVector4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AdvanceColour)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AdvanceColourKeyLists)->Unit(benchmark::kMicrosecond);
