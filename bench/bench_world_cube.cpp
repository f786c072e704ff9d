// Drawing a small scene into the six faces of a 256 x 256 cube render target with the software
// renderer, as a cube-map pass does: one render-to-surface helper of the cube's edge, for each
// face a scene begun on that face, a clear of colour and depth, a face camera (90 degrees,
// Direct3D's up vectors) and the scene's draws (a floor and eight boxes through the device's
// colour shader), then the scene ended. Each iteration is the six faces, glFinish included.
// The time per iteration is wall time; the CPU column is what the engine thread spends.
//
// The passes themselves, with the world's mesh effect on a scene of mesh objects (a floor and
// eight boxes around the origin): the cube-map pass drawing its six 256 x 256 faces, and a
// camera's focus probe of 8 samples (4 at the centre, 4 on one ring) with the depth-buffer pass
// it draws first (the camera moves a little every iteration, so every probe draws the depth
// image at 1024 x 1024 and copies it to system memory; goal under 3 ms).

#include "bench/OffscreenDevice.h"

#include "engine/core/File.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/devices/D3DRenderToSurface.h"
#include "engine/devices/GLTexture.h"
#include "engine/graphics/EffectCache.h"
#include "engine/graphics/EffectManager.h"
#include "engine/graphics/TextureCube.h"
#include "engine/graphics/TextureManager.h"
#include "engine/render3d/LookAtCamera.h"
#include "engine/render3d/RenderManager.h"
#include "engine/render3d/RenderPassCubeMap.h"
#include "engine/render3d/RenderPassDepth.h"
#include "engine/render3d/SceneGraph.h"
#include "engine/world/MeshCache.h"
#include "engine/world/MeshObjekt.h"
#include "engine/world/ObjektManager.h"
#include "platform/D3DXMath.h"
#include "tests/engine/world/MeshObjektTestSupport.h"

#include <filesystem>
#include <string>

#include <cstring>
#include <vector>

namespace {

using Lanthorn::D3DDevice;

struct ColourVertex {
    float x, y, z;
    DWORD colour;
};

bool deviceReady()
{
    static const bool ready = BenchSupport::startOffscreenDevice(640, 480, 1024, 768);
    return ready;
}

// A box of half size `half` at `centre`: 8 corners and 36 indices into them.
void addBox(std::vector<ColourVertex>& vertices, std::vector<WORD>& indices, const D3DXVECTOR3& centre,
            const D3DXVECTOR3& half, DWORD colour)
{
    const WORD first = WORD(vertices.size());
    for (int corner = 0; corner < 8; ++corner) {
        vertices.push_back({centre.x + ((corner & 1) ? half.x : -half.x), centre.y + ((corner & 2) ? half.y : -half.y),
                            centre.z + ((corner & 4) ? half.z : -half.z), colour});
    }
    const WORD faces[36] = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                            2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    for (WORD index : faces)
        indices.push_back(WORD(first + index));
}

// The scene in a vertex and an index buffer.
struct CubeScene {
    std::unique_ptr<Lanthorn::D3DVertexBuffer> vertices;
    std::unique_ptr<Lanthorn::D3DIndexBuffer> indices;
    UINT vertexCount = 0;
    UINT triangleCount = 0;
};

bool buildScene(D3DDevice& device, CubeScene& scene)
{
    std::vector<ColourVertex> vertices;
    std::vector<WORD> indices;
    addBox(vertices, indices, D3DXVECTOR3(0, -2, 0), D3DXVECTOR3(20, 0.1f, 20), 0xFF406040u);  // the floor
    const DWORD colours[4] = {0xFFC04040u, 0xFF40C040u, 0xFF4040C0u, 0xFFC0C040u};
    for (int i = 0; i < 8; ++i) {
        const float angle = float(i) * D3DX_PI / 4;
        addBox(vertices, indices, D3DXVECTOR3(6 * std::cos(angle), float(i % 3) - 1, 6 * std::sin(angle)),
               D3DXVECTOR3(1, 1, 1), colours[i % 4]);
    }
    const UINT vertexBytes = UINT(vertices.size() * sizeof(ColourVertex));
    const UINT indexBytes = UINT(indices.size() * sizeof(WORD));
    if (device.CreateVertexBuffer(vertexBytes, 0, D3DFVF_XYZ | D3DFVF_DIFFUSE, scene.vertices) != D3D_OK ||
        device.CreateIndexBuffer(indexBytes, 0, D3DFMT_INDEX16, scene.indices) != D3D_OK)
        return false;
    void* data = nullptr;
    scene.vertices->Lock(0, 0, &data, 0);
    std::memcpy(data, vertices.data(), vertexBytes);
    scene.vertices->Unlock();
    scene.indices->Lock(0, 0, &data, 0);
    std::memcpy(data, indices.data(), indexBytes);
    scene.indices->Unlock();
    scene.vertexCount = UINT(vertices.size());
    scene.triangleCount = UINT(indices.size() / 3);
    return true;
}

// The view of each face camera at the origin, in face order.
D3DXMATRIX faceView(int face)
{
    const D3DXVECTOR3 axes[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    const D3DXVECTOR3 ups[6] = {{0, 1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}, {0, 1, 0}, {0, 1, 0}};
    const D3DXVECTOR3 eye(0, 0, 0);
    D3DXMATRIX view;
    D3DXMatrixLookAtLH(&view, &eye, &axes[face], &ups[face]);
    return view;
}

void BM_CubeTargetSixFaces(benchmark::State& state)
{
    if (!deviceReady()) {
        state.SkipWithError("no device");
        return;
    }
    D3DDevice& device = *Lanthorn::D3DInterface::getInstance()->getDevice();
    constexpr UINT kEdge = 256;
    std::string error;
    std::unique_ptr<Lanthorn::GLTexture> cube = Lanthorn::GLTexture::createCube(
        kEdge, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &error);
    CubeScene scene;
    if (!cube || !buildScene(device, scene)) {
        state.SkipWithError("no cube target or scene");
        return;
    }
    Lanthorn::D3DRenderToSurface helper(device, kEdge, kEdge, D3DFMT_A8R8G8B8, true, D3DFMT_D24X8);
    D3DXMATRIX projection, identity;
    D3DXMatrixPerspectiveFovLH(&projection, D3DX_PI / 2, 1.0f, 0.1f, 50.0f);
    D3DXMatrixIdentity(&identity);
    device.SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    device.SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    device.SetTransform(D3DTS_WORLD, &identity);
    device.SetTransform(D3DTS_PROJECTION, &projection);
    device.beginScene();
    for (auto _ : state) {
        for (int face = 0; face < 6; ++face) {
            if (helper.BeginScene(cube.get(), D3DCUBEMAP_FACES(face), nullptr) != D3D_OK) {
                state.SkipWithError("face not begun");
                break;
            }
            device.clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF8090A0u, 1.0f, 0);
            const D3DXMATRIX view = faceView(face);
            device.SetTransform(D3DTS_VIEW, &view);
            device.SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
            device.SetStreamSource(0, scene.vertices.get(), 0, sizeof(ColourVertex));
            device.SetIndices(scene.indices.get());
            device.DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, scene.vertexCount, 0, scene.triangleCount);
            helper.EndScene();
        }
        glFinish();
    }
    device.SetStreamSource(0, nullptr, 0, 0);
    device.SetIndices(nullptr);
    device.endScene();
    device.SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
}
BENCHMARK(BM_CubeTargetSixFaces)->Unit(benchmark::kMicrosecond);

// [SECTION] The passes

// The device, the repository's data folder, the demo world's effects and a box mesh, once.
bool passesReady()
{
    static const bool ready = [] {
        if (!deviceReady())
            return false;
        const std::filesystem::path source = std::filesystem::path(__FILE__).parent_path().parent_path();
        Lanthorn::searchFolders().push_back(Lanthorn::fromOsPath(source.string()));
        Lanthorn::setEffectCacheEnabled(false);
        if (!Lanthorn::EffectManager::getInstance()->loadFile(L"data\\World\\Demo\\effects.fxf"))
            return false;
        MeshObjektTest::listBoxMesh(L"benchBox");
        auto* cube = new Lanthorn::TextureCube();
        cube->setName(L"BenchCube");
        if (!cube->createEmpty(256, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT))
            return false;
        Lanthorn::D3DInterface::getInstance()->getTextureManager()->addTexture(cube, true);
        return true;
    }();
    return ready;
}

// The floor and eight boxes as mesh objects in the pass "Cube", drawn by a render manager
// whose depth-buffer pass the camera's focus reads.
struct PassScene {
    Lanthorn::SceneGraph graph;
    Lanthorn::RenderManager manager{-1, -1};
    Lanthorn::ObjektManager objects;
    Lanthorn::LookAtCamera camera{L"Bench"};
    std::vector<Lanthorn::BaseObjekt*> made;

    PassScene()
    {
        manager.setSceneGraph(&graph);
        objects.setSceneGraph(&graph);
        Lanthorn::XMLNode passes;
        Lanthorn::readXML(passes,
                          L"<RENDERPASSES><RENDERPASS NAME=\"Cube\" TYPE=\"CUBE_MAP\" CUBE_MAP=\"BenchCube\" "
                          L"POSITION=\"0 0 0\"><CLEAR_PARAMS CLEAR=\"COLOR ZBUFFER\"/></RENDERPASS>"
                          L"<ACTIVE_RENDERPASSES> \"|Cube|\" </ACTIVE_RENDERPASSES></RENDERPASSES>",
                          1);
        manager.load(passes, L"bench.rp");
        add(D3DXVECTOR3(0, -2, 0), D3DXVECTOR3(20, 0.1f, 20));
        for (int i = 0; i < 8; ++i) {
            const float angle = float(i) * D3DX_PI / 4;
            add(D3DXVECTOR3(6 * std::cos(angle), float(i % 3) - 1, 6 * std::sin(angle)), D3DXVECTOR3(1, 1, 1));
        }
        camera.setFov(60.0);
        camera.setAspectRatio(4.0f / 3.0f);
        camera.setNearFar(0.5, 50.0);
        camera.setEyePosition(D3DXVECTOR3(0, 0, -1));
        camera.setLookAt(D3DXVECTOR3(0, 0, 6));
        camera.updateMatrices();
    }
    ~PassScene()
    {
        Lanthorn::Camera::setDefaultDepthProbe(nullptr);
        for (Lanthorn::BaseObjekt* object : made) {
            graph.removeObject(object, true);
            object->release();
        }
    }

    void add(const D3DXVECTOR3& position, const D3DXVECTOR3& scale)
    {
        auto number = [](float value) { return std::to_wstring(value); };
        Lanthorn::XMLNode element;
        Lanthorn::readXML(element,
                          L"<OBJEKT NAME=\"Box" + std::to_wstring(made.size()) +
                              L"\" TYPE=\"MESH\"><BASE_DATA EFFECT=\"MeshFX\"><POSITION X=\"" + number(position.x) +
                              L"\" Y=\"" + number(position.y) + L"\" Z=\"" + number(position.z) + L"\"/><SCALE X=\"" +
                              number(scale.x) + L"\" Y=\"" + number(scale.y) + L"\" Z=\"" + number(scale.z) +
                              L"\"/><RENDERPASSES DEFAULT=\"0\"><Cube/></RENDERPASSES></BASE_DATA>"
                              L"<MESH_DATA NAME=\"benchBox\"/></OBJEKT>",
                          1);
        made.push_back(new Lanthorn::MeshObjekt(element, &objects));
        graph.addObject(made.back(), true);
    }
};

void BM_CubeMapPassSixFaces(benchmark::State& state)
{
    if (!passesReady()) {
        state.SkipWithError("no device or no effects");
        return;
    }
    PassScene scene;
    Lanthorn::RenderPass* pass = scene.manager.findRenderPass(L"Cube");
    if (!pass) {
        state.SkipWithError("no cube-map pass");
        return;
    }
    D3DDevice& device = *Lanthorn::D3DInterface::getInstance()->getDevice();
    device.beginScene();
    pass->render(&scene.camera); // the first render builds the shaders
    glFinish();
    for (auto _ : state) {
        pass->render(&scene.camera);
        glFinish();
    }
    device.endScene();
}
BENCHMARK(BM_CubeMapPassSixFaces)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_FocusProbeEightSamples(benchmark::State& state)
{
    if (!passesReady()) {
        state.SkipWithError("no device or no effects");
        return;
    }
    PassScene scene;
    Lanthorn::RenderManager* manager = &scene.manager;
    Lanthorn::Camera::setDefaultDepthProbe(
        [manager](D3DXVECTOR3& out, Lanthorn::Camera& camera, float u, float v, int mode) {
            return manager->getZBufferPass().readDepthAt(out, &camera, D3DXVECTOR2(u, v), mode);
        });
    Lanthorn::FocusParams& focus = scene.camera.getFocusParams();
    focus.calcType = Lanthorn::FDCT_ZBUFFER;
    focus.samples = 4;
    focus.rings = 1;
    scene.camera.calcFocalDistance(); // the first probe builds the shaders
    float step = 0.01f;
    for (auto _ : state) {
        step = -step;
        scene.camera.setEyePosition(D3DXVECTOR3(step, 0, -1));
        scene.camera.updateMatrices();
        benchmark::DoNotOptimize(scene.camera.calcFocalDistance());
    }
    state.counters["hits"] = double(scene.camera.getFocalHitCount());
    state.counters["edge"] = double(scene.manager.getZBufferPass().getDepthTarget()
                                        ? scene.manager.getZBufferPass().getDepthTarget()->getWidth(0)
                                        : 0);
}
BENCHMARK(BM_FocusProbeEightSamples)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
