// The 3D scene layer's steady work, one section per part of it.
//
// [SECTION] Sun

#include <benchmark/benchmark.h>

// [SECTION] Sun
// One update of the scene graph's sun in the evening (the phase found last), as a time change
// sets off: phase, progress, light, colours and the values handed to each cloud target. The
// argument is the number of cloud records with a target.

#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/render3d/SceneGraph.h"
#include "engine/render3d/SunLightSystem.h"

#include <string>

namespace {

// Takes the cloud values and keeps them from being optimised away.
class SunBenchClouds : public Lanthorn::CloudTarget {
public:
    void setCloudColor(const D3DXVECTOR4& colour) override { benchmark::DoNotOptimize(colour); }
    void setCloudDensityOffset(const D3DXVECTOR2& density) override { benchmark::DoNotOptimize(density); }
    void setCloudSpeed(const float& speed) override { benchmark::DoNotOptimize(speed); }
};

void BM_SunUpdate(benchmark::State& state)
{
    Lanthorn::SceneGraph graph;
    Lanthorn::SunLightSystem& sun = graph.getSunLightSystem();
    std::wstring text = L"<SUN><UHRZEIT STUNDE=\"21\"/>";
    for (int64_t i = 0; i < state.range(0); ++i)
        text += L"<CLOUD_PARAM><ABEND COLOR=\"FFFF9080\" SPEED=\"0.2\" DENSITY=\"0.6 0.1\"/>"
                L"<NACHT COLOR=\"FF202020\" SPEED=\"0.1\" DENSITY=\"0.8 0.2\"/></CLOUD_PARAM>";
    Lanthorn::XMLNode root;
    Lanthorn::readXML(root, text + L"</SUN>", 1);
    sun.load(root, L"bench.sun");
    SunBenchClouds clouds;
    for (const auto& cloud : sun.getClouds())
        cloud->setTarget(&clouds);
    for (auto _ : state) {
        sun.update();
        benchmark::DoNotOptimize(sun.getLightDiffuse());
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(BM_SunUpdate)->Arg(0)->Arg(8)->Arg(64);
