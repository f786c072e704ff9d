// The 3D scene layer's steady work, one section per part of it; each section stands on its own.

#include <benchmark/benchmark.h>

// [SECTION] Cameras
// Classifying 10,000 boxes against a look-at camera's frustum, as culling a scene does every
// frame. The boxes are scattered around and in front of the camera so that all three results
// (outside, crossing, inside) occur. Goal: under 1 ms for the 10,000.

#include "engine/render3d/BoundingVolumes.h"
#include "engine/render3d/LookAtCamera.h"

#include <cstdint>
#include <vector>

namespace CameraBench {

constexpr int kBoxes = 10000;

// Boxes of edge 0.5 to 4.5 spread over a 200 x 40 x 200 region around the eye, from a small
// fixed generator, so every run sees the same scene.
std::vector<Lanthorn::AABB> makeBoxes()
{
    std::vector<Lanthorn::AABB> boxes;
    boxes.reserve(kBoxes);
    std::uint32_t state = 12345;
    auto next = [&state]() {
        state = state * 1664525u + 1013904223u;
        return float(state >> 8) / float(1u << 24);
    };
    for (int i = 0; i < kBoxes; ++i) {
        const D3DXVECTOR3 corner(next() * 200.0f - 100.0f, next() * 40.0f - 20.0f, next() * 200.0f - 100.0f);
        const float edge = 0.5f + next() * 4.0f;
        boxes.emplace_back(corner, corner + D3DXVECTOR3(edge, edge, edge));
    }
    return boxes;
}

void BM_CameraClassifyBoxes(benchmark::State& state)
{
    Lanthorn::LookAtCamera camera(L"Bench");
    camera.setEyePosition(D3DXVECTOR3(0.0f, 5.0f, -20.0f));
    camera.setLookAt(D3DXVECTOR3(10.0f, 0.0f, 30.0f));
    camera.setNearFar(0.5, 80.0);
    const std::vector<Lanthorn::AABB> boxes = makeBoxes();
    int counts[3] = {0, 0, 0};
    for (auto _ : state) {
        for (const Lanthorn::AABB& box : boxes)
            ++counts[camera.classifyBox(box)];
        benchmark::DoNotOptimize(counts);
    }
    const double runs = double(state.iterations());
    state.counters["outside"] = double(counts[0]) / runs;
    state.counters["crossing"] = double(counts[1]) / runs;
    state.counters["inside"] = double(counts[2]) / runs;
    state.SetItemsProcessed(state.iterations() * kBoxes);
}
BENCHMARK(BM_CameraClassifyBoxes)->Unit(benchmark::kMicrosecond);

} // namespace CameraBench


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

// [SECTION] Render manager
//
// `load` of a render-pass file of 200 passes of every kind, half of them active in both
// lists, with post effects, their activation and string mappings: what the game pays once at
// load for a full 3D configuration. The tree is read once; each iteration loads it into a
// fresh manager (no device, so no targets are made).

#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/render3d/RenderManager.h"

#include <string>

namespace {

std::wstring renderPassFile200()
{
    const wchar_t* kinds[] = {L"", L"SHADOW", L"WATER", L"REFLECTION", L"DEPTH_LINEAR", L"CUBE_MAP", L"TO_TEXTURE"};
    std::wstring text = L"<RENDERPASSES WATER_QUALITY=\"MEDIUM\" SHADOW_QUALITY=\"LOW\" SKIP_POSTEFFECTS=\"2\">\n";
    std::wstring active = L"<ACTIVE_RENDERPASSES>";
    std::wstring effects = L"<ACTIVE_POSTEFFECTS>";
    std::wstring mappings = L"<POSTEFFECTS_STRING_MAPPINGS>\n";
    for (int i = 0; i < 200; ++i) {
        const std::wstring name = L"Pass" + std::to_wstring(i);
        text += L"<RENDERPASS NAME=\"" + name + L"\" TYPE=\"" + kinds[i % 7] + L"\" TECHNIQUE=\"T_DEPTH\"/>\n";
        if (i % 2 == 0)
            active += L" \"|" + name + L"|\"";
    }
    for (int i = 0; i < 20; ++i) {
        const std::wstring name = L"Effect" + std::to_wstring(i);
        text += L"<POSTEFFECT NAME=\"" + name + L"\" PRIORITY=\"" + std::to_wstring(i % 5) +
                L"\"><STRING_MAPPING STRING=\"Amount\" MAPPING=\"FLOAT\"/></POSTEFFECT>\n";
        effects += L" \"|" + name + L"|\"";
        mappings += L"<STRING_MAPPING POSTEFFECT_NAME=\"" + name + L"\" STRING=\"All.Amount\" PARAM_TO_CHANGE=\"Amount\" "
                    L"INITIAL_VALUE=\"0.5\"/>\n";
    }
    return text + active + L"</ACTIVE_RENDERPASSES>\n" + effects + L"</ACTIVE_POSTEFFECTS>\n" + mappings +
           L"</POSTEFFECTS_STRING_MAPPINGS>\n</RENDERPASSES>\n";
}

void BM_RenderManagerLoad200Passes(benchmark::State& state)
{
    Lanthorn::XMLNode root;
    if (!Lanthorn::readXML(root, renderPassFile200(), 1)) {
        state.SkipWithError("the generated file does not read");
        return;
    }
    for (auto _ : state) {
        Lanthorn::RenderManager manager(1024, 768);
        manager.load(root, L"bench.rp");
        benchmark::DoNotOptimize(manager.getRenderPasses().data());
    }
}
BENCHMARK(BM_RenderManagerLoad200Passes)->Unit(benchmark::kMicrosecond);

} // namespace

// [SECTION] Scene graph
// A scene of 10,000 world objects: collecting them for a camera (every object is listed: the
// graph holds them all at its root) and sorting them into a render list as a sorted pass does.
// A quarter is transparent and every tenth carries a priority; the objects have no effect, so
// the opaque ones compare equal on it. Goals: collecting under 1 ms, sorting under 3 ms.

#include "engine/core/XMLFile.h"
#include "engine/render3d/SceneGraph.h"
#include "engine/world/BaseObjekt.h"

#include <algorithm>
#include <memory>
#include <string>

namespace SceneGraphBench {

constexpr int kObjects = 10000;

// A world object of no kind: a unit cube.
class CubeObjekt : public Lanthorn::BaseObjekt {
public:
    explicit CubeObjekt(const Lanthorn::XMLNode& element) : BaseObjekt(element, nullptr) {}
    BaseObjekt* clone() const override { return new CubeObjekt(*this); }
    void calcBoundingBox() override
    {
        calcBoundingBoxFrom(Lanthorn::AABB(D3DXVECTOR3(-1, -1, -1), D3DXVECTOR3(1, 1, 1)));
    }
    void calcBoundingSphere() override { calcBoundingSphereFrom(Lanthorn::BoundingSphere(D3DXVECTOR3(0, 0, 0), 1.8f)); }
};

// The scene: objects scattered over 200 x 200 in front of the camera, every fourth transparent,
// every tenth with a priority, all in the pass "Main".
struct Scene {
    Lanthorn::SceneGraph graph;
    std::vector<std::unique_ptr<CubeObjekt>> objects;
    Lanthorn::LookAtCamera camera{L"Bench"};

    Scene()
    {
        std::uint32_t state = 777;
        auto next = [&state]() {
            state = state * 1664525u + 1013904223u;
            return float(state >> 8) / float(1u << 24);
        };
        for (int i = 0; i < kObjects; ++i) {
            std::wstring text = L"<OBJEKT NAME=\"O" + std::to_wstring(i) + L"\"><BASE_DATA";
            if (i % 4 == 0)
                text += L" TRANSPARENT=\"1\"";
            if (i % 10 == 0)
                text += L" PRIORITY=\"" + std::to_wstring(i % 7) + L"\"";
            text += L"><POSITION X=\"" + std::to_wstring(next() * 200 - 100) + L"\" Y=\"0\" Z=\"" +
                    std::to_wstring(next() * 200) + L"\"/><RENDERPASSES DEFAULT=\"0\"><Main/></RENDERPASSES>"
                    L"</BASE_DATA></OBJEKT>";
            Lanthorn::XMLNode element;
            Lanthorn::readXML(element, text, 1);
            objects.push_back(std::make_unique<CubeObjekt>(element));
            graph.addObject(objects.back().get(), true);
        }
        camera.setEyePosition(D3DXVECTOR3(0.0f, 5.0f, -20.0f));
        camera.setLookAt(D3DXVECTOR3(0.0f, 0.0f, 50.0f));
    }
};

void BM_SceneGraphCollect(benchmark::State& state)
{
    Scene scene;
    std::vector<Lanthorn::BaseObjekt*> list;
    list.reserve(kObjects);
    for (auto _ : state) {
        list.clear();
        scene.graph.getVisibleObjects(&scene.camera, list);
        benchmark::DoNotOptimize(list.data());
    }
    state.counters["objects"] = double(list.size());
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_SceneGraphCollect)->Unit(benchmark::kMicrosecond);

void BM_SceneGraphSort(benchmark::State& state)
{
    Scene scene;
    std::vector<Lanthorn::BaseObjekt*> collected;
    scene.graph.getVisibleObjects(&scene.camera, collected);
    scene.graph.calcCameraParams(&scene.camera, collected, nullptr);
    std::vector<Lanthorn::BaseObjekt*> list;
    for (auto _ : state) {
        state.PauseTiming();
        list = collected; // every run sorts the list as collected
        state.ResumeTiming();
        scene.graph.sort(list);
        benchmark::DoNotOptimize(list.data());
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_SceneGraphSort)->Unit(benchmark::kMicrosecond);

} // namespace SceneGraphBench
