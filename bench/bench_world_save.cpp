// "OBJ_SaveAllVisibleObjects" of a scene of 1,000 copies of one mesh object in the scene graph,
// written to a file in the temporary folder through the atomic writer (fsync of the file and
// the folder included, as every save does): mode 0 writes one arrangement with 1,000 transform
// records, mode 3 writes the master and every copy as a whole object. No device is needed.

#include "engine/core/ConsoleCommand.h"
#include "engine/core/XMLFile.h"
#include "engine/render3d/SceneGraph.h"
#include "engine/world/MeshObjekt.h"
#include "engine/world/ObjektManager.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

namespace {

using namespace Lanthorn;

// The master "Crate" and `count` copies of it on a grid (each copy an instance of the master),
// all in the scene graph.
struct CrateScene {
    SceneGraph graph;
    ObjektManager manager;

    explicit CrateScene(int count)
    {
        manager.setSceneGraph(&graph);
        XMLNode element;
        readXML(element,
                L"<OBJEKT NAME=\"Crate\" TYPE=\"MESH\"><BASE_DATA>"
                L"<RENDERPASSES DEFAULT=\"0\"><Standard/><Shadow><CAST ENABLED=\"0\"/></Shadow></RENDERPASSES>"
                L"</BASE_DATA><MESH_DATA NAME=\"crate\" SPECULAR_AMOUNT=\"0.3\"/></OBJEKT>",
                1);
        auto* master = new MeshObjekt(element, nullptr);
        manager.add(master, true);
        graph.addObject(master, true);
        for (int i = 0; i < count; ++i) {
            BaseObjekt* copy = master->clone();
            copy->setName(L"Crate_INSTANZ_" + std::to_wstring(copy->getId()));
            copy->setPosition(D3DXVECTOR3(float(i % 40) * 2.5f, 0.0f, float(i / 40) * 2.5f));
            copy->setRotationYawPitchRoll(D3DXVECTOR3(float(i * 7 % 360), 0.0f, 0.0f));
            manager.add(copy, true);
            graph.addObject(copy, true);
        }
    }
    ~CrateScene() { manager.deleteAll(); }
};

void BM_SaveAllVisibleObjects(benchmark::State& state)
{
    CrateScene scene(1000);
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "bench_world_save.wld";
    const std::string text = "OBJ_SaveAllVisibleObjects " + file.string() + " " + std::to_string(state.range(0));
    const TypedConsoleCommand line(std::wstring(text.begin(), text.end()));
    for (auto _ : state) {
        TypedConsoleCommand typed = line;
        bool handled = false;
        scene.manager.onExecute(typed, handled);
        if (typed.answer != L"\nObjekte gespeichert!")
            state.SkipWithError("the save failed");
    }
    state.counters["bytes"] = double(std::filesystem::file_size(file));
    std::filesystem::remove(file);
    std::filesystem::remove(file.string() + ".bak");
}
BENCHMARK(BM_SaveAllVisibleObjects)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond);

} // namespace
