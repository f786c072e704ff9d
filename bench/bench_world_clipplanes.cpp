// What user clip planes cost the device's draws: 256 indexed draws of a quad through the
// built-in colour shader with no plane in force (as every 2D draw of the card game), and with
// two planes in force (as a shadow slice or a mirrored water pass draws), once with planes
// that stay and once with planes that change before every draw (each change is one upload).

#include "bench/OffscreenDevice.h"

#include <cstring>
#include <vector>

namespace {

struct ColourVertex {
    float x, y, z;
    DWORD colour;
};

// The device interface with a device, started once for the program.
bool deviceReady()
{
    static const bool ready = BenchSupport::startOffscreenDevice(640, 480, 1024, 768);
    return ready;
}

// range(0): planes in force (0 or 2); range(1): 1 when the planes change before every draw.
void BM_DeviceDrawsWithClipPlanes(benchmark::State& state)
{
    if (!deviceReady()) {
        state.SkipWithError("no device");
        return;
    }
    Lanthorn::D3DDevice& device = *Lanthorn::D3DInterface::getInstance()->getDevice();
    const std::vector<ColourVertex> quad = {{-0.1f, -0.1f, 0.5f, 0xFFFF0000},
                                            {0.1f, -0.1f, 0.5f, 0xFF00FF00},
                                            {-0.1f, 0.1f, 0.5f, 0xFF0000FF},
                                            {0.1f, 0.1f, 0.5f, 0xFFFFFFFF}};
    std::unique_ptr<Lanthorn::D3DVertexBuffer> vertices;
    std::unique_ptr<Lanthorn::D3DIndexBuffer> indices;
    if (device.CreateVertexBuffer(UINT(quad.size() * sizeof(ColourVertex)), 0, D3DFVF_XYZ | D3DFVF_DIFFUSE,
                                  vertices) != D3D_OK
        || device.CreateIndexBuffer(12, 0, D3DFMT_INDEX16, indices) != D3D_OK) {
        state.SkipWithError("no buffers");
        return;
    }
    void* data = nullptr;
    vertices->Lock(0, 0, &data, 0);
    std::memcpy(data, quad.data(), quad.size() * sizeof(ColourVertex));
    vertices->Unlock();
    const WORD order[] = {0, 2, 1, 1, 2, 3};
    indices->Lock(0, 0, &data, 0);
    std::memcpy(data, order, sizeof order);
    indices->Unlock();

    const bool changing = state.range(1) != 0;
    float plane[4] = {1, 0, 0, 0.05f};
    const float lower[4] = {0, -1, 0, 0.05f};
    device.SetClipPlane(0, plane);
    device.SetClipPlane(1, lower);
    device.SetRenderState(D3DRS_CLIPPLANEENABLE, state.range(0) == 2 ? 3 : 0);
    device.beginScene();
    device.SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    device.SetStreamSource(0, vertices.get(), 0, sizeof(ColourVertex));
    device.SetIndices(indices.get());
    for (auto _ : state) {
        for (int i = 0; i < 256; ++i) {
            if (changing) {
                plane[3] = float(i & 1) * 0.01f;
                device.SetClipPlane(0, plane);
            }
            device.DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2);
        }
        glFinish();
    }
    device.SetStreamSource(0, nullptr, 0, 0);
    device.SetIndices(nullptr);
    device.SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
    device.endScene();
    state.SetItemsProcessed(state.iterations() * 256);
}
BENCHMARK(BM_DeviceDrawsWithClipPlanes)
    ->Args({0, 0})
    ->Args({2, 0})
    ->Args({2, 1})
    ->Unit(benchmark::kMicrosecond);

} // namespace
