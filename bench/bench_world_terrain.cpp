// Building a 257 x 257 height-map terrain as an object file describes it: three octaves of
// value noise plus an expression (the argument: 0 a crater of one distance term, 1 the crater
// over a second noise of three octaves), then the normals, bounds and quadtree of the first
// rebuild. No device: the device storage is made at
// the first draw, which this does not reach. Goal: under 30 ms of CPU time.

#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/world/HeightMapObjekt.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

const wchar_t* const kNoise =
    L"<OBJEKT NAME=\"Valley\" TYPE=\"HEIGHTMAP\"><BASE_DATA><SCALE X=\"256\" Y=\"24\" Z=\"256\"/></BASE_DATA>"
    L"<HEIGHTMAP_DATA SIZE=\"257\">"
    L"<PERLIN_NOISE ENABLE=\"1\" PERSITANCE=\"0.5\" SCALE=\"6\" ANZAHL=\"3\" SEED=\"11\" FAKTOR=\"0.5\"/>";
const wchar_t* const kCrater =
    L"<HEIGHT_PARAMETER ENABLE=\"1\" FAKTOR=\"0.5\">"
    L"<PARAMETER TYPE=\"DIST\" CENTER=\"0.5 0.5\" FALLOFF=\"0.15 0.45\" VALUE=\"0 1\"/></HEIGHT_PARAMETER>";
const wchar_t* const kCraterOverNoise =
    L"<HEIGHT_PARAMETER ENABLE=\"1\" FAKTOR=\"0.5\"><PARAMETER TYPE=\"SUM\">"
    L"<PARAMETER TYPE=\"DIST\" CENTER=\"0.5 0.5\" FALLOFF=\"0.15 0.45\" VALUE=\"0 1\"/>"
    L"<PARAMETER TYPE=\"PERLIN\" SCALE=\"3\" ANZAHL=\"3\"/></PARAMETER></HEIGHT_PARAMETER>";

void BM_HeightMapFromNoiseAndExpression(benchmark::State& state)
{
    const std::wstring text =
        std::wstring(kNoise) + (state.range(0) ? kCraterOverNoise : kCrater) + L"</HEIGHTMAP_DATA></OBJEKT>";
    Lanthorn::XMLNode element;
    if (!Lanthorn::readXML(element, text, 1)) {
        state.SkipWithError("the terrain element does not read");
        return;
    }
    unsigned size = 0;
    for (auto _ : state) {
        auto* terrain = new Lanthorn::HeightMapObjekt(element, nullptr);
        size = terrain->getGridSize();
        benchmark::DoNotOptimize(terrain->getVertices().data());
        terrain->release();
    }
    state.counters["side"] = size;
}

} // namespace

BENCHMARK(BM_HeightMapFromNoiseAndExpression)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
