// One frame of the terrain's level of detail on a 257 x 257 grid of hills (2 units apart): the
// quadtree's refine from an eye walking a few metres above the ground, with the frustum test,
// then the emission of the triangles into an index list, as the height map does each frame.
// The argument switches geomorphing off (0) or on (1). Goal: under 1 ms of CPU time.

#include "engine/render3d/LookAtCamera.h"
#include "engine/world/TerrainQuadNode.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

constexpr int kSize = 257;
constexpr float kSpacing = 2.0f;

void BM_QuadtreeRefineAndEmit(benchmark::State& state)
{
    const bool morphing = state.range(0) != 0;
    std::vector<Lanthorn::TerrainVertex> vertices(kSize * kSize);
    for (int row = 0; row < kSize; ++row) {
        for (int column = 0; column < kSize; ++column) {
            const float height = 20.0f * std::sin(row * 0.05f) * std::cos(column * 0.04f) +
                                 3.0f * std::sin(row * 0.31f + column * 0.23f);
            vertices[row * kSize + column].position = D3DXVECTOR3(column * kSpacing, height, row * kSpacing);
        }
    }
    std::vector<D3DXVECTOR3> fine;
    for (const Lanthorn::TerrainVertex& vertex : vertices)
        fine.push_back(vertex.position);
    std::vector<D3DXVECTOR3> targets = fine;
    std::vector<uint8_t> flags(vertices.size(), 0);
    std::vector<uint32_t> indices(static_cast<size_t>((kSize - 1) * (kSize - 1) * 6));
    const int h = (kSize - 1) / 2;
    Lanthorn::TerrainQuadNode root(h, h, kSize, h, flags.data(), vertices.data(), morphing ? fine.data() : nullptr,
                                   morphing ? targets.data() : nullptr, false);

    Lanthorn::LookAtCamera camera(L"Walker");
    camera.setFov(60.0);
    camera.setNearFar(0.5, 1000.0);
    uint32_t count = 0;
    int frame = 0;
    for (auto _ : state) {
        // A slow walk across the valley, looking ahead along the walk.
        const float step = static_cast<float>(frame++ % 200);
        const D3DXVECTOR3 eye(60.0f + step, 25.0f, 40.0f + step * 0.5f);
        camera.setEyePosition(eye);
        camera.setLookAt(D3DXVECTOR3(300.0f, 0.0f, 260.0f));
        camera.updateMatrices();
        root.refine(camera, eye, 4.0, 10.0, true);
        count = 0;
        root.emitTriangles(indices.data(), count);
        benchmark::DoNotOptimize(indices.data());
    }
    state.counters["triangles"] = static_cast<double>(count / 3);
}

} // namespace

BENCHMARK(BM_QuadtreeRefineAndEmit)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
