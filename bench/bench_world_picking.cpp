// Picking with the object editor among 1,000 visible box meshes (a 10 x 10 x 10 grid in front
// of the active camera, 12 triangles each) on a 1024 x 768 display: one pick of the object under
// the cursor per iteration, once with the cursor on the grid's nearest box and once beside the
// grid, where every box is tried and missed. Goal: under 1 ms of CPU time per pick.

#include "bench/OffscreenDevice.h"

#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/devices/InputStates.h"
#include "engine/render3d/CameraManager.h"
#include "engine/render3d/LookAtCamera.h"
#include "engine/render3d/SceneGraph.h"
#include "engine/world/MeshObjekt.h"
#include "engine/world/ObjektManager.h"
#include "tests/engine/world/MeshObjektTestSupport.h"

#include <memory>
#include <string>

namespace {

// The grid of boxes, the camera 40 in front of it and the manager that picks, made once.
struct PickingScene {
    Lanthorn::SceneGraph graph;
    Lanthorn::ObjektManager objects;
    Lanthorn::LookAtCamera* camera = nullptr;
    bool ready = false;

    PickingScene()
    {
        if (!BenchSupport::startOffscreenDevice(1024, 768, 1024, 768))
            return;
        MeshObjektTest::listBoxMesh(L"box");
        objects.setSceneGraph(&graph);
        for (int i = 0; i < 1000; ++i) {
            const int x = i % 10, y = (i / 10) % 10, z = i / 100;
            Lanthorn::XMLNode element;
            Lanthorn::readXML(element,
                              L"<OBJEKT TYPE=\"MESH\" NAME=\"Box" + std::to_wstring(i) + L"\"><BASE_DATA><POSITION X=\"" +
                                  std::to_wstring(3 * x - 13.5) + L"\" Y=\"" + std::to_wstring(3 * y - 13.5) +
                                  L"\" Z=\"" + std::to_wstring(3 * z) + L"\"/><SCALE X=\"0.5\" Y=\"0.5\" Z=\"0.5\"/>"
                                  L"</BASE_DATA><MESH_DATA NAME=\"box\"/></OBJEKT>",
                              1);
            auto* box = new Lanthorn::MeshObjekt(element, &objects);
            objects.add(box, true);
            graph.addObject(box, true);
        }
        camera = new Lanthorn::LookAtCamera(L"Picking");
        camera->setFov(60.0);
        camera->setNearFar(0.5, 200.0);
        camera->setEyePosition(D3DXVECTOR3(0, 0, -40));
        camera->setLookAt(D3DXVECTOR3(0, 0, 0));
        camera->updateMatrices();
        Lanthorn::CameraManager::getInstance()->addCamera(camera);
        Lanthorn::CameraManager::getInstance()->setActiveCamera(camera);
        ready = true;
    }
};

PickingScene& scene()
{
    static PickingScene instance;
    return instance;
}

void pickAt(benchmark::State& state, float x, float y, bool expectHit)
{
    PickingScene& s = scene();
    if (!s.ready) {
        state.SkipWithError("no device");
        return;
    }
    Lanthorn::MouseState& mouse = Lanthorn::InputStates::getInstance()->mouse;
    mouse.absoluteX = x;
    mouse.absoluteY = y;
    std::vector<Lanthorn::BaseObjekt*> visible;
    s.graph.getVisibleObjects(s.camera, visible);
    state.counters["visible"] = double(visible.size());
    Lanthorn::BaseObjekt* picked = nullptr;
    for (auto _ : state) {
        picked = s.objects.pickObject();
        benchmark::DoNotOptimize(picked);
    }
    if ((picked != nullptr) != expectHit)
        state.SkipWithError(expectHit ? "nothing was picked" : "something was picked beside the grid");
}

// The cursor on the box nearest the eye at the grid's middle (boxes at -1.5 and 1.5 around it:
// the centre of the screen sees between them, so aim a little to the side).
void BM_PickAmongThousandBoxes(benchmark::State& state)
{
    pickAt(state, 512.0f + 20.0f, 384.0f + 20.0f, true);
}
BENCHMARK(BM_PickAmongThousandBoxes)->Unit(benchmark::kMicrosecond);

void BM_PickBesideThousandBoxes(benchmark::State& state)
{
    pickAt(state, 2.0f, 2.0f, false);
}
BENCHMARK(BM_PickBesideThousandBoxes)->Unit(benchmark::kMicrosecond);

} // namespace
