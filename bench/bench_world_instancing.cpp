// A frame of 1,000 copies of one mesh, drawn through a plain render pass with the world's mesh
// effect on the software renderer (640 x 480), without and with instancing (the argument is
// the instancing switch). Timed is the pass's render, from the scene graph's render list to the
// last draw; the clear before it and glFinish after it, where the rasteriser catches up, are
// not. Counters: the draw calls of a frame, and the copies the master gathered to draw (none
// without instancing, all 1,000 with it).

#include "bench/OffscreenDevice.h"

#include "engine/core/File.h"
#include "engine/core/Text.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/graphics/EffectCache.h"
#include "engine/graphics/EffectManager.h"
#include "engine/render3d/LookAtCamera.h"
#include "engine/render3d/RenderManager.h"
#include "engine/render3d/RenderPass.h"
#include "engine/render3d/SceneGraph.h"
#include "engine/world/MeshObjekt.h"
#include "engine/world/ObjektManager.h"
#include "tests/engine/world/MeshObjektTestSupport.h"

#include <filesystem>
#include <vector>

namespace {

constexpr unsigned kWidth = 640;
constexpr unsigned kHeight = 480;
constexpr int kCopies = 1000;

// The device, the repository's data folder, the world's mesh effect and a box mesh, once.
bool deviceReady()
{
    static const bool ready = [] {
        if (!BenchSupport::startOffscreenDevice(kWidth, kHeight, kWidth, kHeight))
            return false;
        const std::filesystem::path source = std::filesystem::path(__FILE__).parent_path().parent_path();
        Lanthorn::searchFolders().push_back(Lanthorn::fromOsPath(source.string()));
        Lanthorn::setEffectCacheEnabled(false);
        if (!Lanthorn::EffectManager::getInstance()->loadFile(L"data\\World\\Demo\\effects.fxf"))
            return false;
        MeshObjektTest::listBoxMesh(L"box");
        return true;
    }();
    return ready;
}

// The pass "Standard", a scene graph and 1,000 copies of one box in a 40 x 25 grid facing a
// camera that sees them all.
struct CopiesScene {
    Lanthorn::SceneGraph graph;
    Lanthorn::RenderManager manager{-1, -1};
    Lanthorn::ObjektManager objects;
    Lanthorn::LookAtCamera camera{L"Bench"};
    Lanthorn::RenderPass* pass = nullptr;
    std::vector<Lanthorn::BaseObjekt*> copies; // one reference each

    CopiesScene()
    {
        manager.setSceneGraph(&graph);
        Lanthorn::XMLNode passes;
        Lanthorn::readXML(passes,
                          L"<RENDERPASSES><RENDERPASS NAME=\"Standard\" TECHNIQUE=\"T_DIFFUSE\"/>"
                          L"<ACTIVE_RENDERPASSES> \"|Standard|\" </ACTIVE_RENDERPASSES></RENDERPASSES>",
                          1);
        manager.load(passes, L"bench.rp");
        pass = manager.findRenderPass(L"Standard");
        camera.setFov(60.0);
        camera.setAspectRatio(float(kWidth) / float(kHeight));
        camera.setNearFar(0.5, 200.0);
        camera.setEyePosition(D3DXVECTOR3(0, 0, -30));
        camera.setLookAt(D3DXVECTOR3(0, 0, 0));
        camera.updateMatrices();

        Lanthorn::XMLNode element;
        Lanthorn::readXML(element,
                          L"<OBJEKT NAME=\"Crate\" TYPE=\"MESH\"><BASE_DATA EFFECT=\"MeshFX\">"
                          L"<SCALE X=\"0.3\" Y=\"0.3\" Z=\"0.3\"/><ROTATION YAW=\"30\" PITCH=\"20\"/>"
                          L"<RENDERPASSES DEFAULT=\"0\"><Standard/></RENDERPASSES></BASE_DATA>"
                          L"<MESH_DATA NAME=\"box\"/></OBJEKT>",
                          1);
        auto* master = new Lanthorn::MeshObjekt(element, &objects);
        copies.push_back(master);
        for (int i = 1; i < kCopies; ++i)
            copies.push_back(master->clone());
        for (int i = 0; i < kCopies; ++i) {
            copies[size_t(i)]->setPosition(D3DXVECTOR3(-19.5f + float(i % 40), -12.0f + float(i / 40), 0));
            graph.addObject(copies[size_t(i)], true);
        }
    }

    ~CopiesScene()
    {
        for (Lanthorn::BaseObjekt* copy : copies)
            copy->release();
    }
};

void BM_WorldFrameOfCopies(benchmark::State& state)
{
    if (!deviceReady()) {
        state.SkipWithError("no device or no mesh effect");
        return;
    }
    Lanthorn::instancingEnabled = state.range(0) != 0;
    CopiesScene scene;
    Lanthorn::D3DDevice* device = Lanthorn::D3DInterface::getInstance()->getDevice();
    // One untimed frame: the driver builds its shader variants at their first use.
    device->clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    scene.pass->render(&scene.camera);
    glFinish();
    unsigned long long draws = 0;
    for (auto _ : state) {
        state.PauseTiming();
        device->clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
        const unsigned long long before = device->getDrawCallCount();
        state.ResumeTiming();
        scene.pass->render(&scene.camera);
        state.PauseTiming();
        draws = device->getDrawCallCount() - before;
        glFinish();
        state.ResumeTiming();
    }
    Lanthorn::instancingEnabled = false;
    state.counters["draw_calls"] = double(draws);
    state.counters["gathered"] = double(scene.copies.front()->getInstanceList().size());
}
BENCHMARK(BM_WorldFrameOfCopies)->Arg(0)->Arg(1)->ArgName("instancing")->Unit(benchmark::kMillisecond);

} // namespace
