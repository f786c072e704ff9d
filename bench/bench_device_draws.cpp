// The device's own draw calls: what one indexed draw through a vertex declaration costs
// (state application, attribute binding, the built-in colour shader), and what a discard
// lock of a dynamic vertex buffer costs, as the 3D passes and world objects will use them.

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

// A small grid of quads in front of an identity camera.
struct DrawScene {
    std::unique_ptr<Lanthorn::D3DVertexBuffer> vertices;
    std::unique_ptr<Lanthorn::D3DIndexBuffer> indices;
};

bool buildScene(Lanthorn::D3DDevice& device, D3DFORMAT indexFormat, DrawScene& scene)
{
    std::vector<ColourVertex> quad = {{-0.1f, -0.1f, 0.5f, 0xFFFF0000},
                                      {0.1f, -0.1f, 0.5f, 0xFF00FF00},
                                      {-0.1f, 0.1f, 0.5f, 0xFF0000FF},
                                      {0.1f, 0.1f, 0.5f, 0xFFFFFFFF}};
    if (device.CreateVertexBuffer(UINT(quad.size() * sizeof(ColourVertex)), 0, D3DFVF_XYZ | D3DFVF_DIFFUSE,
                                  scene.vertices) != D3D_OK
        || device.CreateIndexBuffer(indexFormat == D3DFMT_INDEX32 ? 24 : 12, 0, indexFormat, scene.indices) != D3D_OK)
        return false;
    void* data = nullptr;
    scene.vertices->Lock(0, 0, &data, 0);
    std::memcpy(data, quad.data(), quad.size() * sizeof(ColourVertex));
    scene.vertices->Unlock();
    const unsigned order[] = {0, 2, 1, 1, 2, 3};
    scene.indices->Lock(0, 0, &data, 0);
    for (int i = 0; i < 6; ++i) {
        if (indexFormat == D3DFMT_INDEX32) {
            static_cast<DWORD*>(data)[i] = order[i];
        } else {
            static_cast<WORD*>(data)[i] = WORD(order[i]);
        }
    }
    scene.indices->Unlock();
    return true;
}

// 256 indexed draws of a quad per iteration; range(0) is 16 or 32 (bits per index).
void BM_DeviceIndexedDraws(benchmark::State& state)
{
    if (!deviceReady()) {
        state.SkipWithError("no device");
        return;
    }
    Lanthorn::D3DDevice& device = *Lanthorn::D3DInterface::getInstance()->getDevice();
    DrawScene scene;
    if (!buildScene(device, state.range(0) == 32 ? D3DFMT_INDEX32 : D3DFMT_INDEX16, scene)) {
        state.SkipWithError("no buffers");
        return;
    }
    device.beginScene();
    device.SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    device.SetStreamSource(0, scene.vertices.get(), 0, sizeof(ColourVertex));
    device.SetIndices(scene.indices.get());
    for (auto _ : state) {
        for (int i = 0; i < 256; ++i)
            device.DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2);
        glFinish();
    }
    device.SetStreamSource(0, nullptr, 0, 0);
    device.SetIndices(nullptr);
    device.endScene();
    state.SetItemsProcessed(state.iterations() * 256);
}
BENCHMARK(BM_DeviceIndexedDraws)->Arg(16)->Arg(32)->Unit(benchmark::kMicrosecond);

// A discard lock, a 64 KiB write and the unlock of a dynamic vertex buffer.
void BM_DeviceDiscardLock(benchmark::State& state)
{
    if (!deviceReady()) {
        state.SkipWithError("no device");
        return;
    }
    Lanthorn::D3DDevice& device = *Lanthorn::D3DInterface::getInstance()->getDevice();
    constexpr UINT kBytes = 64 * 1024;
    std::unique_ptr<Lanthorn::D3DVertexBuffer> buffer;
    if (device.CreateVertexBuffer(kBytes, D3DUSAGE_DYNAMIC, 0, buffer) != D3D_OK) {
        state.SkipWithError("no buffer");
        return;
    }
    BYTE value = 0;
    for (auto _ : state) {
        void* data = nullptr;
        buffer->Lock(0, 0, &data, D3DLOCK_DISCARD);
        std::memset(data, value++, kBytes);
        buffer->Unlock();
    }
    state.SetBytesProcessed(state.iterations() * kBytes);
}
BENCHMARK(BM_DeviceDiscardLock)->Unit(benchmark::kMicrosecond);

} // namespace
