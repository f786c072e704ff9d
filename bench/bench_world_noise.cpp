// Value noise and terrain parameter trees as terrain generation samples them: 1,000,000
// samples of 3-octave value noise over a 1000 x 1000 grid, and the same grid through a
// small layer tree (noise mapped into a range and multiplied by a distance falloff).

#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/world/Parameter.h"
#include "engine/world/ValueNoise.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace Lanthorn;

namespace {

constexpr int kEdge = 1000; // samples per row and column

void BM_ValueNoise3Octaves(benchmark::State& state)
{
    for (auto _ : state) {
        double sum = 0.0;
        for (int y = 0; y < kEdge; ++y)
            for (int x = 0; x < kEdge; ++x)
                sum += valueNoise2D(x * 0.004, y * 0.004, 0.5, 3, 7);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kEdge * kEdge);
}
BENCHMARK(BM_ValueNoise3Octaves)->Unit(benchmark::kMillisecond);

void BM_ParameterTree(benchmark::State& state)
{
    XMLNode root;
    readXML(root,
            L"<PARAMETER TYPE=\"MUL\">"
            L"<PARAMETER TYPE=\"RANGE\" MIN=\"0.2\" MAX=\"0.9\">"
            L"<PARAMETER TYPE=\"PERLIN\" ANZAHL=\"3\" SEED=\"7\" SCALE=\"4 4\"/></PARAMETER>"
            L"<PARAMETER TYPE=\"DIST\" FALLOFF=\"0.2 0.5\" VALUE=\"1 0\"/>"
            L"</PARAMETER>",
            1);
    const std::unique_ptr<Parameter> tree(createParameter(root));
    for (auto _ : state) {
        float sum = 0.0f;
        for (int y = 0; y < kEdge; ++y)
            for (int x = 0; x < kEdge; ++x)
                sum += tree->evaluate(D3DXVECTOR2(float(x) / kEdge, float(y) / kEdge));
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kEdge * kEdge);
}
BENCHMARK(BM_ParameterTree)->Unit(benchmark::kMillisecond);

} // namespace
