// The shadow pass at 1024 x 768 with the software renderer: a ground plane and nine boxes over
// it under a slanted sun, drawn through a two-slice shadow pass at low quality (1024 maps) and
// medium quality (2048 maps), and, for comparison, with quality 0 (the receivers unshadowed).
// Each iteration is one render of the pass into the forward target, glFinish included.

#include "bench/OffscreenDevice.h"

#include "engine/core/File.h"
#include "engine/core/Text.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/devices/GLRenderTarget.h"
#include "engine/graphics/EffectCache.h"
#include "engine/graphics/EffectManager.h"
#include "engine/render3d/LookAtCamera.h"
#include "engine/render3d/RenderManager.h"
#include "engine/render3d/RenderPassShadow.h"
#include "engine/render3d/SceneGraph.h"
#include "engine/world/MeshObjekt.h"
#include "engine/world/ObjektManager.h"
#include "tests/engine/world/MeshObjektTestSupport.h"

#include <vector>

namespace {

using namespace Lanthorn;

// The device, the repository's data folder, the demo world's effects and a box mesh, once.
bool shadowReady()
{
    // The static result is worked out by the first benchmark to ask and then kept: a failure is
    // not tried again, and the later benchmarks skip as well.
    static const bool ready = [] {
        if (!BenchSupport::startOffscreenDevice(1024, 768, 1024, 768))
            return false;
        // Two steps up from the source file give the repository root:
        // /src/bench/bench_world_shadow.cpp becomes /src. The source tree must therefore still be
        // where it was compiled.
        const std::filesystem::path source = std::filesystem::path(__FILE__).parent_path().parent_path();
        searchFolders().push_back(fromOsPath(source.string()));
        if (!EffectManager::getInstance()->loadFile(L"data\\World\\Demo\\effects.fxf"))
            return false;
        MeshObjektTest::listBoxMesh(L"box");
        return true;
    }();
    return ready;
}

// A sun phase of white light from (1, 1, 0.5).
std::wstring sunPhase(const wchar_t* name, const wchar_t* share)
{
    // The name serves as the element's opening and closing tag: MITTAG with share 0.5 gives a
    // MITTAG element whose TAG_PARAM is 0.5. The four phases differ in nothing else, so they all
    // describe the same light.
    return std::wstring(L"<") + name + L" TAG_PARAM=\"" + share + L"\" INTENSITY=\"1\">" +
           L"<COLORS DIFFUSE=\"FFFFFFFF\" AMBIENT=\"FF404040\"/><LIGHTDIR X=\"1\" Y=\"1\" Z=\"0.5\"/></" + name + L">";
}

// The scene: graph, manager with the shadow pass, objects and camera.
struct ShadowScene {
    // Declared before the manager, which is given its address, and so destroyed after it.
    SceneGraph graph;
    RenderManager manager{1024, 768};
    ObjektManager objects;
    LookAtCamera camera{L"Bench"};
    // One reference each, given back in the destructor.
    std::vector<MeshObjekt*> made;
    // Borrowed from the manager and never deleted here; the caller must check it for null before
    // drawing.
    RenderPass* pass = nullptr;

    explicit ShadowScene(const wchar_t* quality)
    {
        manager.setSceneGraph(&graph);
        XMLNode sun;
        readXML(sun,
                L"<SUN TAGES_DAUER=\"240\"><UHRZEIT STUNDE=\"12\"/>" + sunPhase(L"NACHT", L"0") +
                    sunPhase(L"MORGEN", L"0.25") + sunPhase(L"MITTAG", L"0.5") + sunPhase(L"ABEND", L"0.75") +
                    L"</SUN>",
                1);
        graph.getSunLightSystem().load(sun, L"bench.sun");
        XMLNode passes;
        readXML(passes,
                std::wstring(L"<RENDERPASSES><RENDERPASS NAME=\"Shadow\" TYPE=\"SHADOW\" SHADOW_QUALITY=\"") + quality +
                    L"\"><PSSM LIGHTDIST=\"100\" ZMIN_OFFSET=\"1\" SPLITS=\"2\"/></RENDERPASS>"
                    L"<ACTIVE_RENDERPASSES> \"|Shadow|\" </ACTIVE_RENDERPASSES></RENDERPASSES>",
                1);
        manager.load(passes, L"bench.rp");
        pass = manager.findRenderPass(L"Shadow");
        camera.setFov(60.0);
        camera.setAspectRatio(1024.0f / 768.0f);
        camera.setNearFar(0.5, 60.0);
        camera.setEyePosition(D3DXVECTOR3(0, 8, -14));
        camera.setLookAt(D3DXVECTOR3(0, 0, 0));
        camera.updateMatrices();
        objects.createBoxBuffers();
        add(L"<POSITION X=\"0\" Y=\"-0.1\" Z=\"0\"/><SCALE X=\"12\" Y=\"0.1\" Z=\"12\"/>");
        // Three columns and three rows, 4 apart and centred on the origin: i = 5 gives x = 2 * 4 -
        // 4 = 4 and z = 1 * 4 - 4 = 0.
        for (int i = 0; i < 9; ++i)
            add(L"<POSITION X=\"" + std::to_wstring(i % 3 * 4 - 4) + L"\" Y=\"1.5\" Z=\"" + std::to_wstring(i / 3 * 4 - 4) +
                L"\"/><SCALE X=\"0.7\" Y=\"0.7\" Z=\"0.7\"/>");
    }

    ~ShadowScene()
    {
        for (MeshObjekt* object : made) {
            // Each object leaves the graph before its reference is released. The graph and the
            // object manager are still alive here, because members are destroyed only after this
            // body.
            graph.removeObject(object, true);
            object->release();
        }
    }

    void add(const std::wstring& placement)
    {
        XMLNode element;
        // The number in the name is the count made so far, so the ground is Thing0 and the boxes
        // are Thing1 to Thing9. The element names Shadow as its one render pass.
        readXML(element,
                L"<OBJEKT NAME=\"Thing" + std::to_wstring(made.size()) + L"\" TYPE=\"MESH\"><BASE_DATA EFFECT=\"MeshFX\">" +
                    placement + L"<RENDERPASSES DEFAULT=\"0\"><Shadow/></RENDERPASSES></BASE_DATA>"
                                L"<MESH_DATA NAME=\"box\"/></OBJEKT>",
                1);
        auto* object = new MeshObjekt(element, &objects);
        made.push_back(object);
        graph.addObject(object, true);
    }

    // One render of the pass into the forward target.
    void frame()
    {
        D3DDevice* device = D3DInterface::getInstance()->getDevice();
        // Bound before the clear, which acts on the current target; afterwards the target is
        // unbound again, so a frame leaves no binding behind.
        device->SetRenderTarget(manager.getForwardRenderer().getSurface());
        device->clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF102030u, 1.0f, 0);
        pass->render(&camera);
        device->SetRenderTarget(nullptr);
        // Waits for the drawing to finish, so its cost falls in this iteration and not in the
        // next.
        glFinish();
    }
};

void shadowFrames(benchmark::State& state, const wchar_t* quality)
{
    if (!shadowReady()) {
        state.SkipWithError("no device or no effects");
        return;
    }
    // Built before the timing loop, so loading and object creation are not measured.
    ShadowScene scene(quality);
    if (!scene.pass || !scene.manager.getForwardRenderer().getSurface()) {
        state.SkipWithError("no shadow pass or no forward target");
        return;
    }
    scene.frame(); // compiles the permutations once, untimed
    for (auto _ : state)
        scene.frame();
    // The quality the pass itself reports, not the text asked for, so the output shows which level
    // was really drawn.
    state.counters["quality"] = scene.pass->getQuality();
}

void BM_WorldShadowPassLow(benchmark::State& state)
{
    shadowFrames(state, L"LOW");
}
// Wall time, because a software rasteriser may work in threads of its own, which the calling
// thread's CPU time leaves out.
BENCHMARK(BM_WorldShadowPassLow)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WorldShadowPassMedium(benchmark::State& state)
{
    shadowFrames(state, L"MEDIUM");
}
BENCHMARK(BM_WorldShadowPassMedium)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WorldShadowPassOff(benchmark::State& state)
{
    shadowFrames(state, L"NONE");
}
BENCHMARK(BM_WorldShadowPassOff)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
