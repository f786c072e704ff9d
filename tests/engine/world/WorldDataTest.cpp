// The demo world's data (data/World/Demo), loaded through the loaders the world view uses: the
// effect list, the texture list, the mesh list (its meshes and pictures made by the build's
// mesh and picture tools, read from the game's archive), the render-pass file, the sun file,
// the camera file and the object file. The loading must log nothing, every key of the files
// must have been read, every object must be a mesh object (or the coordinate marker, whose
// parts are) of a known "TYPE" with its mesh (an animated one with its animated mesh and
// animation), its own textures,
// its effect bundle and, for every pass that may draw it, the permutation that pass's
// technique selects.

#include "tests/engine/world/WorldDrawTestSupport.h"

#include "engine/core/ConsoleCommand.h"
#include "engine/core/Text.h"
#include "engine/render3d/CameraManager.h"
#include "engine/render3d/DirectionalCamera.h"
#include "engine/render3d/ForwardRenderer.h"
#include "engine/render3d/LookAtCamera.h"
#include "engine/render3d/RenderManager.h"
#include "engine/render3d/RenderPass.h"
#include "engine/render3d/SceneGraph.h"
#include "engine/render3d/SunLightSystem.h"
#include "engine/render3d/WorldView.h"
#include "engine/devices/D3DDevice.h"
#include "engine/world/AnimatedMeshObjekt.h"
#include "engine/world/CoordsObjekt.h"
#include "engine/world/HeightMapObjekt.h"
#include "engine/world/MeshCache.h"
#include "engine/world/MeshObjekt.h"
#include "engine/world/ObjektManager.h"
#include "tests/engine/core/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace Lanthorn;

namespace {

const std::wstring kFolder = L"data\\World\\Demo\\";
// The kinds built today.
const wchar_t* const kTypes[] = {L"MESH", L"IMESH", L"COORDS", L"ANI_MESH", L"HEIGHTMAP",
                                 L"WATER", L"ICE", L"REFLECTION", L"SUN"};

// The meshes and pictures the build makes come from the game's archive, as in the game.
const ::testing::Environment* const g_environment = ::testing::AddGlobalTestEnvironment(
    new WorldDrawTest::DeviceEnvironment([] { ASSERT_TRUE(WorldDrawTest::openGameArchive()); }));

// Reads a demo file into the root; fails the test when it cannot be read or needed repairs.
void readDemoFile(XMLNode& root, const std::wstring& name)
{
    bool recovered = true;
    EXPECT_TRUE(readXML(root, kFolder + name, 0, recovered)) << toNarrow(name);
    EXPECT_FALSE(recovered) << toNarrow(name) << " is not clean";
}

// Whether a loader took the element: found it by name, or read one of its keys or children
// (loaders that walk a list of children look only at what they need of each).
bool wasTaken(const XMLNode& node)
{
    if (node.wasRead())
        return true;
    for (const XMLAttribute* attribute : node.attributes())
        if (attribute->wasRead())
            return true;
    for (const XMLNode* child : node.children())
        if (child->wasRead())
            return true;
    return false;
}

// An element in a path: its name, and its NAME when it has one.
std::wstring label(const XMLNode& node)
{
    const XMLAttribute* name = nullptr;
    for (const XMLAttribute* attribute : node.attributes())
        if (attribute->getName() == L"NAME")
            name = attribute;
    return node.getName() + (name ? L" \"" + name->getValueCopy() + L"\"" : std::wstring());
}

// Fails the test for every key and element below the node that no loader took.
void expectAllRead(const XMLNode& node, const std::wstring& path)
{
    for (const XMLAttribute* attribute : node.attributes())
        if (!attribute->wasRead())
            ADD_FAILURE() << toNarrow(path) << ": no loader reads " << toNarrow(attribute->getName()) << " (line "
                          << node.getLine() << ")";
    for (const XMLNode* child : node.children()) {
        if (!child)
            continue;
        const std::wstring childPath = path + L"/" + label(*child);
        if (!wasTaken(*child))
            ADD_FAILURE() << toNarrow(childPath) << ": no loader reads it (line " << child->getLine() << ")";
        else
            expectAllRead(*child, childPath);
    }
}

bool isKnownType(const XMLNode& element)
{
    const XMLAttribute* type = element.getAttribute(L"TYPE");
    if (!type)
        return false;
    for (const wchar_t* known : kTypes)
        if (type->getValue() == known)
            return true;
    return false;
}

TEST(WorldDataTest, TheDemoWorldLoadsSilentlyWithEveryKeyReadAndEveryNameFound)
{
    D3DInterface* d3d = D3DInterface::getInstance();
    ASSERT_NE(d3d->getTextureManager(), nullptr);
    ASSERT_NE(d3d->getMeshCache(), nullptr);
    LogCapture log;

    XMLNode effects, textures, meshList, passes, sun, cameras, objects;
    readDemoFile(effects, L"effects.fxf");
    EffectManager::getInstance()->load(effects);
    readDemoFile(textures, L"textures.tex");
    d3d->getTextureManager()->loadTextures(textures, TextureSizeLimits(1, 4294967295u, true, true));
    // The mesh list is read by the cache itself; a second reading counts its entries.
    readDemoFile(meshList, L"meshes.msh");
    EXPECT_EQ(d3d->getMeshCache()->loadList(kFolder + L"meshes.msh"),
              meshList.getChildCount(L"MESH") + meshList.getChildCount(L"ANIMESH"));
    readDemoFile(passes, L"renderpass.rp");
    int width = 128, height = 96;
    RenderManager renderManager(width, height);
    renderManager.load(passes, kFolder + L"renderpass.rp");
    readDemoFile(sun, L"sunlight.sun");
    SunLightSystem sunLight;
    sunLight.load(sun, kFolder + L"sunlight.sun");
    readDemoFile(cameras, L"cameras.cam");
    CameraManager* cameraManager = CameraManager::getInstance();
    const std::vector<Camera*> loadedCameras = cameraManager->loadCameras(cameras, kFolder + L"cameras.cam");
    readDemoFile(objects, L"objects.wld");
    WorldView::registerSplines(kFolder);
    SceneGraph graph;
    ObjektManager manager;
    manager.setSceneGraph(&graph);
    std::vector<BaseObjekt*> loaded;
    {
        ObjektReadScope scope(kFolder + L"objects.wld");
        loaded = manager.loadObjects(objects);
    }

    EXPECT_EQ(log.text, "") << "the loading logs nothing";
    expectAllRead(effects, L"effects.fxf");
    expectAllRead(textures, L"textures.tex");
    expectAllRead(passes, L"renderpass.rp");
    expectAllRead(sun, L"sunlight.sun");
    expectAllRead(cameras, L"cameras.cam");
    expectAllRead(objects, L"objects.wld");

    EXPECT_EQ(loaded.size(), objects.getChildCount(L"OBJEKT")) << "every object is made under its own name";
    for (XMLNode* element : objects.children())
        if (element && element->getName() == L"OBJEKT")
            EXPECT_TRUE(isKnownType(*element)) << "line " << element->getLine() << ": a TYPE no kind is built for";
    // The objects, and the coordinate marker's parts, which draw through it in its passes.
    std::vector<BaseObjekt*> checked = loaded;
    std::vector<BaseObjekt*> parts;
    for (BaseObjekt* object : loaded)
        if (auto* coords = dynamic_cast<CoordsObjekt*>(object))
            for (int p = 0; p < CoordsObjekt::PART_COUNT; ++p)
                if (BaseObjekt* part = coords->getPart(CoordsObjekt::Part(p)))
                    parts.push_back(part);
    EXPECT_EQ(parts.size(), 10u) << "the marker's ten parts";
    checked.insert(checked.end(), parts.begin(), parts.end());
    size_t joined = 0;
    for (BaseObjekt* object : checked) {
        const std::string name = toNarrow(object->getName());
        const bool isPart = std::find(parts.begin(), parts.end(), object) != parts.end();
        joined += !isPart && object->getInsertInSceneGraph() ? 1 : 0;
        BaseObjekt* drawer = isPart ? manager.find(L"COORDS") : object;
        ASSERT_NE(drawer, nullptr) << name;
        EffectBundle* bundle = object->getEffectBundle();
        ASSERT_NE(bundle, nullptr) << name << ": no effect bundle";
        if (dynamic_cast<CoordsObjekt*>(object))
            continue;
        auto* mesh = dynamic_cast<MeshObjekt*>(object);
        if (auto* terrain = dynamic_cast<HeightMapObjekt*>(object)) {
            EXPECT_GT(terrain->getGridSize(), 0u) << name << ": no grid";
        } else if (auto* animated = dynamic_cast<AnimatedMeshObjekt*>(object)) {
            EXPECT_NE(animated->getAnimatedMesh(), nullptr) << name << ": no animated mesh";
            EXPECT_NE(animated->getController(), nullptr) << name << ": no animation";
        } else {
            ASSERT_NE(mesh, nullptr) << name;
            EXPECT_NE(mesh->getMesh(), nullptr) << name << ": no mesh";
        }
        if (mesh && mesh->getOverrideDiffuse())
            EXPECT_NE(mesh->getDiffuseTexture(), nullptr) << name << ": TEX_DIFFUSE names no texture";
        if (mesh && mesh->getOwnBump())
            EXPECT_NE(mesh->getBumpTexture(), nullptr) << name << ": TEX_BUMP names no texture";
        if (mesh && mesh->getOwnReflection())
            EXPECT_NE(mesh->getReflectionTexture(), nullptr) << name << ": TEX_REFLECTION names no texture";
        int drawnBy = 0;
        for (const BaseObjekt::RenderPassNode& node : drawer->getRenderPassNodes())
            EXPECT_NE(renderManager.findRenderPass(node.passName), nullptr)
                << name << ": RENDERPASSES names no pass \"" << toNarrow(node.passName) << "\"";
        for (RenderPass* pass : renderManager.getRenderPasses()) {
            if (!pass || !drawer->isInRenderPass(pass->getRenderPassNames()))
                continue;
            ++drawnBy;
            const std::wstring permutation = BaseObjekt::permutationName(pass->getTechnique(), pass->getQuality());
            EXPECT_NE(bundle->getPermutation(permutation), nullptr)
                << name << ": no permutation \"" << toNarrow(permutation) << "\" for pass " << toNarrow(pass->getName());
        }
        EXPECT_GT(drawnBy, 0) << name << ": no pass draws it";
    }
    // The world's cameras: three look-at views and the sun's orthographic one.
    ASSERT_EQ(loadedCameras.size(), 4u);
    EXPECT_NE(dynamic_cast<LookAtCamera*>(cameraManager->getCamera(L"Overview")), nullptr);
    EXPECT_NE(dynamic_cast<LookAtCamera*>(cameraManager->getCamera(L"See")), nullptr);
    EXPECT_NE(dynamic_cast<LookAtCamera*>(cameraManager->getCamera(L"Ground")), nullptr);
    EXPECT_NE(dynamic_cast<DirectionalCamera*>(cameraManager->getCamera(L"Sun")), nullptr);
    for (Camera* camera : loadedCameras)
        cameraManager->removeCamera(camera);
    std::vector<BaseObjekt*> inGraph;
    graph.getAllObjects(inGraph);
    EXPECT_EQ(inGraph.size(), joined) << "all but the marker, which joins while the mouse edits";
    EXPECT_EQ(joined + 1, loaded.size());
    for (BaseObjekt* object : loaded)
        graph.removeObject(object, true);
    d3d->getMeshCache()->clear();
}

// [SECTION] The world view

// The world view's own scene: its graph, a manager drawing at the test's size, its objects.
struct ViewScene {
    SceneGraph graph;
    RenderManager renderManager{128, 96};
    ObjektManager objects;
    WorldView view{graph, renderManager, objects};

    ViewScene() { objects.setSceneGraph(&graph); }
    ~ViewScene()
    {
        objects.deleteAll();
        D3DInterface::getInstance()->getMeshCache()->clear();
    }

    // One frame of the view, read back from the back buffer (0xAARRGGBB, rows from the top).
    std::vector<DWORD> frame()
    {
        view.update(0.0, true);
        EXPECT_TRUE(view.render());
        D3DDevice* device = D3DInterface::getInstance()->getDevice();
        std::vector<DWORD> pixels;
        UINT width = 0, height = 0;
        EXPECT_TRUE(device->readPixels(pixels, width, height));
        EXPECT_EQ(width, 128u);
        return pixels;
    }
};

// Runs a console line and gives its answer.
std::wstring runCommand(const std::wstring& line)
{
    TypedConsoleCommand typed(line);
    ConsoleCommandBus::getInstance()->execute(typed);
    return typed.answer;
}

// The brightness of a pixel: red + green + blue.
int brightness(DWORD pixel) { return int((pixel >> 16) & 0xFF) + int((pixel >> 8) & 0xFF) + int(pixel & 0xFF); }

TEST(WorldViewTest, TheCourtyardShowsUnderItsSkyAndTheSameFrameComesAfterADeviceReset)
{
    ViewScene scene;
    EXPECT_EQ(scene.view.load(L"data/World/Demo"), 6);
    std::vector<BaseObjekt*> inGraph;
    scene.graph.getAllObjects(inGraph);
    EXPECT_FALSE(inGraph.empty());

    const std::vector<DWORD> noon = scene.frame();
    ASSERT_EQ(noon.size(), 128u * 96u);
    const DWORD sky = noon[2 * 128 + 64];
    EXPECT_GT(int(sky & 0xFF), int((sky >> 16) & 0xFF) + 30) << "the sky is blue at the top";
    // The floor in front, lit and not sky.
    const DWORD floor = noon[80 * 128 + 64];
    EXPECT_LT(int(floor & 0xFF), int((floor >> 16) & 0xFF) + 30);
    EXPECT_GT(brightness(floor), 300);

    scene.graph.getSunLightSystem().setTime(0, 0, 0);
    EXPECT_LT(brightness(scene.frame()[80 * 128 + 64]) * 2, brightness(floor)) << "midnight darkens the floor";
    scene.graph.getSunLightSystem().setTime(12, 0, 0);

    D3DInterface::getInstance()->resetDevice(*D3DInterface::getInstance()->getPresentParameters());
    EXPECT_EQ(scene.frame(), noon) << "the same frame after a reset";
}

TEST(WorldViewTest, TheWorldsCamerasJoinTheManagerAndTheActiveOneDrivesTheView)
{
    CameraManager* cameras = CameraManager::getInstance();
    {
        ViewScene scene;
        EXPECT_EQ(scene.view.load(L"data/World/Demo"), 6);
        EXPECT_EQ(runCommand(L"CAM_getAllCameraNames"), L"Overview\nSee\nGround\nSun\n") << "the file's cameras, not WORLD";
        ASSERT_NE(cameras->getActiveCamera(), nullptr);
        EXPECT_EQ(cameras->getActiveCamera()->getName(), L"Overview");
        EXPECT_EQ(&scene.view.getViewCamera(), cameras->getActiveCamera());
        const std::vector<DWORD> fromAbove = scene.frame();

        EXPECT_EQ(runCommand(L"CAM_setActiveCamera Ground"), L"Camera ist Aktiv!");
        EXPECT_EQ(scene.view.getViewCamera().getName(), L"Ground");
        EXPECT_NE(scene.frame(), fromAbove) << "the ground view shows another picture";
        EXPECT_EQ(runCommand(L"CAM_setActiveCamera Overview"), L"Camera ist Aktiv!");
        EXPECT_EQ(scene.frame(), fromAbove);
    }
    EXPECT_TRUE(cameras->getCameras().empty()) << "the world's cameras leave with the view";
    EXPECT_EQ(cameras->getActiveCamera(), nullptr);
}

// The height of the terrain as drawn at (x, z), between its grid's vertices (bilinear, inside
// the grid's stretched border rows): the grid's own height queries map a point to the grid by
// the terrain's size alone, which lands up to a cell away from the vertices that are drawn.
float drawnHeightAt(const HeightMapObjekt& terrain, float x, float z)
{
    const unsigned size = terrain.getGridSize();
    const float x1 = terrain.getVertex(1, 1).position.x, z1 = terrain.getVertex(1, 1).position.z;
    const float step = terrain.getVertex(2, 1).position.x - x1;
    const float fi = (x - x1) / step + 1.0f, fj = (z - z1) / step + 1.0f;
    const unsigned i = unsigned(std::clamp(fi, 1.0f, float(size - 3))), j = unsigned(std::clamp(fj, 1.0f, float(size - 3)));
    const float tx = fi - float(i), tz = fj - float(j);
    auto y = [&](unsigned a, unsigned b) { return terrain.getVertex(a, b).position.y; };
    return (y(i, j) * (1 - tx) + y(i + 1, j) * tx) * (1 - tz) + (y(i, j + 1) * (1 - tx) + y(i + 1, j + 1) * tx) * tz;
}

TEST(WorldViewTest, TheLakesBankRisesOutOfTheWaterWellInsideItsSurfaceAllRound)
{
    ViewScene scene;
    ASSERT_EQ(scene.view.load(L"data/World/Demo"), 6);
    auto* ground = dynamic_cast<HeightMapObjekt*>(scene.objects.find(L"Tal"));
    BaseObjekt* lake = scene.objects.find(L"See");
    BaseObjekt* pillar = scene.objects.find(L"Saeule_See");
    ASSERT_TRUE(ground && lake && pillar);
    const float water = lake->getPosition().y;
    const float centreX = lake->getPosition().x, centreZ = lake->getPosition().z;
    // The water is the 10 x 10 plane, scaled.
    const float halfX = 5.0f * lake->getScale().x, halfZ = 5.0f * lake->getScale().z;

    // Along rays from the centre: the ground comes out of the water once, at least 1.5 units
    // inside the surface's edge, and stays out up to the edge, so that no edge of the surface
    // shows over ground below it; the shore is round, not drawn out or dented.
    float nearest = 1e30f, farthest = 0.0f;
    for (int ray = 0; ray < 72; ++ray) {
        const float angle = float(ray) * 2.0f * float(D3DX_PI) / 72.0f;
        const float dx = std::cos(angle), dz = std::sin(angle);
        const float toEdge = std::min(halfX / std::max(std::fabs(dx), 1e-6f), halfZ / std::max(std::fabs(dz), 1e-6f));
        float shore = -1.0f;
        for (float r = 0.0f; r <= toEdge; r += 0.05f) {
            const bool dry = drawnHeightAt(*ground, centreX + dx * r, centreZ + dz * r) > water;
            if (dry && shore < 0.0f)
                shore = r;
            EXPECT_TRUE(dry || shore < 0.0f) << "ray " << ray << ": the ground dips under the water again at " << r;
            if (!dry && shore >= 0.0f)
                break;
        }
        ASSERT_GE(shore, 0.0f) << "ray " << ray << ": the ground stays under the water up to the surface's edge";
        EXPECT_LE(shore, toEdge - 1.5f) << "ray " << ray;
        nearest = std::min(nearest, shore);
        farthest = std::max(farthest, shore);
    }
    EXPECT_LT(farthest, nearest * 1.15f) << "shore between " << nearest << " and " << farthest << " from the centre";

    // The shore pillar (0.6 across) stands on dry ground, its foot on it all round.
    const D3DXVECTOR3& foot = pillar->getPosition();
    for (int point = 0; point <= 8; ++point) {
        const float angle = float(point) * 2.0f * float(D3DX_PI) / 8.0f, r = point == 8 ? 0.0f : 0.3f;
        const float height = drawnHeightAt(*ground, foot.x + r * std::cos(angle), foot.z + r * std::sin(angle));
        EXPECT_GT(height, water + 0.1f) << "point " << point;
        EXPECT_NEAR(height, foot.y, 0.2f) << "point " << point;
    }
}

TEST(WorldViewTest, TheShoreIsDrawnWithTheFinestTrianglesSeenFromAcrossTheLake)
{
    // Where the terrain's level of detail leaves coarse triangles along the shore, the water
    // line follows their long straight edges and the lake looks cut from a polygon.
    ViewScene scene;
    ASSERT_EQ(scene.view.load(L"data/World/Demo"), 6);
    auto* ground = dynamic_cast<HeightMapObjekt*>(scene.objects.find(L"Tal"));
    BaseObjekt* lake = scene.objects.find(L"See");
    ASSERT_TRUE(ground && lake);
    EXPECT_EQ(runCommand(L"CAM_setActiveCamera See"), L"Camera ist Aktiv!");
    scene.frame();
    // The frame's last draw of the ground may be a mirror's; the view's own one again.
    Camera* see = CameraManager::getInstance()->getCamera(L"See");
    ASSERT_NE(see, nullptr);
    ground->calcCameraParams(see, nullptr);
    ground->render(see);

    ASSERT_NE(ground->getIndexBuffer(), nullptr);
    void* bytes = nullptr;
    ASSERT_TRUE(SUCCEEDED(ground->getIndexBuffer()->Lock(0, 0, &bytes, D3DLOCK_READONLY)));
    const auto* indices = static_cast<const std::uint32_t*>(bytes);
    const std::vector<TerrainVertex>& vertices = ground->getVertices();
    const float water = lake->getPosition().y;
    const D3DXVECTOR2 centre(lake->getPosition().x, lake->getPosition().z);
    // The longest side of a triangle of one grid cell: its diagonal.
    const D3DXVECTOR3 cell = ground->getVertex(2, 2).position - ground->getVertex(1, 1).position;
    const float finest = std::sqrt(cell.x * cell.x + cell.z * cell.z) * 1.01f;
    int shoreTriangles = 0;
    for (std::uint32_t t = 0; t + 2 < ground->getIndexCount(); t += 3) {
        const D3DXVECTOR3* corner[3];
        int wet = 0;
        for (int k = 0; k < 3; ++k) {
            ASSERT_LT(indices[t + k], vertices.size());
            corner[k] = &vertices[indices[t + k]].position;
            wet += corner[k]->y < water ? 1 : 0;
        }
        const D3DXVECTOR2 middle((corner[0]->x + corner[1]->x + corner[2]->x) / 3.0f,
                                 (corner[0]->z + corner[1]->z + corner[2]->z) / 3.0f);
        const D3DXVECTOR2 fromCentre = middle - centre;
        if (wet == 0 || wet == 3 || D3DXVec2Length(&fromCentre) > 15.0f)
            continue;
        ++shoreTriangles;
        for (int k = 0; k < 3; ++k) {
            const D3DXVECTOR3 side = *corner[(k + 1) % 3] - *corner[k];
            EXPECT_LE(std::sqrt(side.x * side.x + side.z * side.z), finest)
                << "a shore triangle around (" << middle.x << ", " << middle.y << ")";
        }
    }
    ground->getIndexBuffer()->Unlock();
    EXPECT_GT(shoreTriangles, 40) << "the shore runs all round the lake";
}

TEST(WorldViewTest, SeeThroughObjectsDrawNoEarlierThanTheGroundBehindThem)
{
    // A see-through object drawn before the ground writes its depth first, and the ground
    // behind it is then never drawn: the sky shows through it instead. The sky's layers, drawn
    // first by their priority, are meant to lie behind everything.
    ViewScene scene;
    ASSERT_EQ(scene.view.load(L"data/World/Demo"), 6);
    BaseObjekt* ground = scene.objects.find(L"Tal");
    ASSERT_NE(ground, nullptr);
    const std::vector<RenderPass*>& passes = scene.renderManager.getForwardRenderer().getRenderPasses(0);
    auto firstPassDrawing = [&](const BaseObjekt& object) {
        for (size_t i = 0; i < passes.size(); ++i)
            if (object.isInRenderPass(passes[i]->getRenderPassNames()))
                return i;
        return passes.size();
    };
    const size_t groundPass = firstPassDrawing(*ground);
    ASSERT_LT(groundPass, passes.size());
    std::vector<BaseObjekt*> inGraph;
    scene.graph.getAllObjects(inGraph);
    int seeThrough = 0;
    for (BaseObjekt* object : inGraph) {
        if (!object->isTransparent() || object->getPriority() != 0)
            continue;
        ++seeThrough;
        EXPECT_GE(firstPassDrawing(*object), groundPass)
            << toNarrow(object->getName()) << " draws in " << toNarrow(passes[firstPassDrawing(*object)]->getName());
    }
    EXPECT_GE(seeThrough, 4) << "the glass, the tower, the lake and the ice";
}

TEST(WorldViewTest, AFolderMissingFilesLoadsWhatItHasAndNamesWhatIsMissing)
{
    const std::filesystem::path folder = std::filesystem::path(QUINDLE_BINARY_DIR) / "tests" / "world-missing";
    std::filesystem::create_directories(folder);
    std::filesystem::remove(folder / "objects.wld");
    std::ofstream(folder / "renderpass.rp") << "<RENDERPASSES><RENDERPASS NAME=\"Standard\" TECHNIQUE=\"T_DIFFUSE\"/>"
                                               "<ACTIVE_RENDERPASSES_FORWARD> \"|Standard|\" </ACTIVE_RENDERPASSES_FORWARD>"
                                               "</RENDERPASSES>";
    ViewScene scene;
    LogCapture log;
    EXPECT_EQ(scene.view.load(fromOsPath(folder.string())), 1);
    EXPECT_NE(scene.renderManager.findRenderPass(L"Standard"), nullptr);
    for (const char* missing : {"effects.fxf", "textures.tex", "meshes.msh", "sunlight.sun", "objects.wld"})
        EXPECT_NE(log.text.find(missing), std::string::npos) << missing << " is not named in the log";
    // Nothing to see: the view draws its sky and keeps going, through its own camera.
    const std::vector<DWORD> pixels = scene.frame();
    ASSERT_FALSE(pixels.empty());
    EXPECT_EQ(log.text.find("cameras.cam"), std::string::npos) << "the camera file is optional";
    CameraManager* cameras = CameraManager::getInstance();
    ASSERT_EQ(cameras->getCameras().size(), 1u);
    EXPECT_EQ(cameras->getCameras().front(), &scene.view.getCamera());
    EXPECT_EQ(cameras->getActiveCamera(), &scene.view.getCamera());
}

} // namespace
