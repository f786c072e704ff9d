// The demo world (data/World/Demo) through the world view, as "-WORLD data/World/Demo" shows it:
// loading its six files (effects, textures, meshes, passes, sun, objects) into a fresh scene,
// and drawing one frame of it at 1024 x 768 with the software renderer (shadows, water and
// mirror at low quality). Goal for a frame: 33 ms of wall time on 8 cores. The game's archive
// (build/quindle.gob, beside this program's folder) holds the generated meshes and pictures and
// is searched before the repository's folder, so it also gives the world's data files and
// effects: rebuild the target quindle_data after changing anything under data/, or the
// benchmark still draws the old files. LP_NUM_THREADS=0 draws on one thread, which shows
// the work without the machine's other load. BENCH_WORLD_FRAME=file.png writes the last frame
// drawn, to compare pictures before and after a change.

#include "bench/OffscreenDevice.h"

#include "engine/core/File.h"
#include "engine/core/GOBFile.h"
#include "engine/core/Text.h"
#include "engine/graphics/EffectManager.h"
#include "engine/graphics/ImageFile.h"
#include "engine/render3d/RenderManager.h"
#include "engine/render3d/SceneGraph.h"
#include "engine/render3d/WorldView.h"
#include "engine/world/MeshCache.h"
#include "engine/world/ObjektManager.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <vector>

#include <unistd.h>

namespace {

// The device at 1024 x 768, the repository's data folder and the game's archive, once.
bool worldReady()
{
    static const bool ready = [] {
        if (!BenchSupport::startOffscreenDevice(1024, 768, 1024, 768))
            return false;
        const std::filesystem::path source = std::filesystem::path(__FILE__).parent_path().parent_path();
        Lanthorn::searchFolders().push_back(Lanthorn::fromOsPath(source.string()));
        char self[4096] = {};
        const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
        if (length <= 0)
            return false;
        const std::filesystem::path archive = std::filesystem::path(self).parent_path().parent_path() / "quindle.gob";
        auto* gob = new Lanthorn::GOBFile(L"GAME", Lanthorn::fromOsPath(archive.string()), 0);
        if (!gob->isOpen())
            return false;
        Lanthorn::GOBManager::getInstance()->addGOBFile(gob);
        Lanthorn::GOBManager::getInstance()->sortDefaultOrder(1);
        return true;
    }();
    return ready;
}

// Writes the back buffer (`width` x `height`) as a PNG file when BENCH_WORLD_FRAME names one.
void writeFrameIfAsked(unsigned width, unsigned height)
{
    const char* file = std::getenv("BENCH_WORLD_FRAME");
    if (!file || !*file)
        return;
    std::vector<std::uint8_t> rows(std::size_t(width) * height * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, GLsizei(width), GLsizei(height), GL_BGRA, GL_UNSIGNED_BYTE, rows.data());
    std::vector<std::uint8_t> pixels(rows.size()); // top row first
    const std::size_t pitch = std::size_t(width) * 4;
    for (unsigned y = 0; y < height; ++y)
        std::copy_n(rows.begin() + std::ptrdiff_t((height - 1 - y) * pitch), pitch, pixels.begin() + std::ptrdiff_t(y * pitch));
    for (std::size_t i = 3; i < pixels.size(); i += 4)
        pixels[i] = 255; // as the screen shows it
    std::vector<std::uint8_t> png;
    if (Lanthorn::encodePngToMemory(pixels.data(), width, height, png))
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
}

// A scene the world view draws: its own graph, manager and objects.
struct WorldScene {
    Lanthorn::SceneGraph graph;
    Lanthorn::RenderManager renderManager{1024, 768};
    Lanthorn::ObjektManager objects;
    Lanthorn::WorldView view{graph, renderManager, objects};

    WorldScene() { objects.setSceneGraph(&graph); }
    ~WorldScene()
    {
        objects.deleteAll();
        Lanthorn::D3DInterface::getInstance()->getMeshCache()->clear();
    }
};

void BM_WorldLoadDemo(benchmark::State& state)
{
    if (!worldReady()) {
        state.SkipWithError("no device or no archive (build the game first)");
        return;
    }
    int files = 0;
    for (auto _ : state) {
        WorldScene scene;
        files = scene.view.load(L"data/World/Demo");
        benchmark::DoNotOptimize(files);
    }
    state.counters["files"] = files;
}
BENCHMARK(BM_WorldLoadDemo)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WorldFrameDemo(benchmark::State& state)
{
    if (!worldReady()) {
        state.SkipWithError("no device or no archive (build the game first)");
        return;
    }
    WorldScene scene;
    scene.view.load(L"data/World/Demo");
    Lanthorn::D3DDevice* device = Lanthorn::D3DInterface::getInstance()->getDevice();
    // The first frame builds the shaders; the timed ones draw and wait for the picture.
    scene.view.update(0.0, true);
    scene.view.render();
    glFinish();
    for (auto _ : state) {
        scene.view.update(1.0 / 60.0, true);
        scene.view.render();
        glFinish();
    }
    writeFrameIfAsked(1024, 768);
    benchmark::DoNotOptimize(device);
}
BENCHMARK(BM_WorldFrameDemo)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
