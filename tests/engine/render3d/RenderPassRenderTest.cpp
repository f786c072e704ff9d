// A plain render pass drawing two world objects into the forward renderer's target on a real
// device (SDL's offscreen driver): the performance events of each step in order, the objects
// in the scene graph's order (opaque before transparent), alpha blending switched between
// them, the device's states given back, and the same picture again after a device reset and
// after the display changes size.

#define QUINDLE_TEST_COMPILES_SHADERS
#include "tests/platform/OffscreenTestSupport.h"
#include "tests/engine/devices/DeviceInterfaceTestSupport.h"

#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/devices/D3DDevice.h"
#include "engine/devices/D3DInterface.h"
#include "engine/devices/GLRenderTarget.h"
#include "engine/devices/GLTexture.h"
#include "engine/devices/PerfEvents.h"
#include "engine/graphics/Effect.h"
#include "engine/render3d/RenderManager.h"
#include "engine/render3d/RenderPass.h"
#include "engine/render3d/SceneGraph.h"
#include "engine/world/BaseObjekt.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Lanthorn;

namespace {

// A full-screen triangle pair in the effect's colour.
const char* const FILL_EFFECT = R"(
param float4 g_Colour = 0 0 0 1
code VS
const vec2 corners[6] = vec2[6](vec2(-1,-1), vec2(1,-1), vec2(1,1), vec2(-1,-1), vec2(1,1), vec2(-1,1));
void main() { gl_Position = vec4(corners[gl_VertexID], 0.0, 1.0); }
end
code PS
out vec4 o_Colour;
void main() { o_Colour = g_Colour; }
end
technique Fill
  pass
    vertex VS
    fragment PS
  end
end
)";

GLuint g_vao = 0;

class DeviceEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        ASSERT_TRUE(startDeviceInterface(64, 48, 1024, 768,
                                         {{64, 48, 60, 22}, {96, 64, 60, 22}, {1024, 768, 60, 22}}));
        glGenVertexArrays(1, &g_vao);
    }
};

const ::testing::Environment* const g_environment = ::testing::AddGlobalTestEnvironment(new DeviceEnvironment);

D3DDevice* device()
{
    return D3DInterface::getInstance()->getDevice();
}

// An "OBJEKT" element of that name that joins the pass "Main".
XMLNode mainPassElement(const std::wstring& name)
{
    XMLNode element;
    EXPECT_TRUE(readXML(element,
                        L"<OBJEKT NAME=\"" + name + L"\"><BASE_DATA><RENDERPASSES><Main/></RENDERPASSES>"
                        L"</BASE_DATA></OBJEKT>",
                        1));
    return element;
}

// A world object that fills the target with its colour through its effect.
class FillObject : public BaseObjekt {
public:
    FillObject(const std::wstring& name, Effect& effect, D3DXVECTOR4 colour, bool transparent,
               std::vector<std::wstring>& drawn)
        : BaseObjekt(mainPassElement(name), nullptr)
        , m_effect(effect)
        , m_colour(colour)
        , m_transparent(transparent)
        , m_drawn(drawn)
    {
    }
    BaseObjekt* clone() const override { return nullptr; } // never copied here
    void calcBoundingBox() override {}
    void calcBoundingSphere() override {}
    Effect* getEffect() const override { return &m_effect; }
    bool isTransparent() const override { return m_transparent; }
    void render(Camera*) override
    {
        m_drawn.push_back(getName());
        m_effect.setVector(m_effect.getParameter(L"g_Colour"), m_colour);
        m_effect.commitChanges();
        device()->applyStateChanges();
        glBindVertexArray(g_vao);
        glDrawArrays(GL_TRIANGLES, 0, 6);
    }

private:
    Effect& m_effect;
    D3DXVECTOR4 m_colour;
    bool m_transparent;
    std::vector<std::wstring>& m_drawn;
};

// The render manager as the engine has it, with the file's pass active, and two objects:
// transparent red glass listed before an opaque blue wall.
struct Scene {
    SceneGraph graph;
    RenderManager manager{-1, -1};
    Effect effect;
    std::vector<std::wstring> drawn;
    std::unique_ptr<FillObject> glass, wall;

    Scene()
    {
        EXPECT_TRUE(effect.loadFromSource(FILL_EFFECT, L"data\\FX\\Fill.fx"));
        glass = std::make_unique<FillObject>(L"Glass", effect, D3DXVECTOR4(1.0f, 0.0f, 0.0f, 0.5f), true, drawn);
        wall = std::make_unique<FillObject>(L"Wall", effect, D3DXVECTOR4(0.0f, 0.0f, 1.0f, 1.0f), false, drawn);
        graph.addObject(glass.get(), true);
        graph.addObject(wall.get(), true);
        // The engine hands the graph over before the game loads the file.
        manager.setSceneGraph(&graph);
        XMLNode root;
        EXPECT_TRUE(readXML(root, L"<RENDERPASSES><RENDERPASS NAME=\"Main\"/><RENDERPASS NAME=\"Idle\"/>"
                                  L"<ACTIVE_RENDERPASSES> \"|Main|\" </ACTIVE_RENDERPASSES></RENDERPASSES>",
                            1));
        manager.load(root, L"scene.rp");
    }

    // Draws the pass into the forward target and returns the middle pixel (0xAARRGGBB).
    DWORD frame()
    {
        drawn.clear();
        GLRenderTarget* surface = manager.getForwardRenderer().getSurface();
        if (!surface)
            return 0xDEADBEEF;
        device()->SetRenderTarget(surface);
        device()->clear(D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        manager.findRenderPass(L"Main")->render(nullptr);
        std::vector<DWORD> pixels;
        UINT width = 0, height = 0;
        const bool read = device()->readPixels(pixels, width, height);
        device()->SetRenderTarget(nullptr);
        return read ? pixels[(height / 2) * width + width / 2] : 0xDEADBEEF;
    }
};

// Whether the pixel is blue under half-transparent red: about (128, 0, 127).
::testing::AssertionResult isGlassOverWall(DWORD pixel)
{
    const int r = int((pixel >> 16) & 0xFF), g = int((pixel >> 8) & 0xFF), b = int(pixel & 0xFF);
    if (std::abs(r - 128) <= 2 && g <= 2 && std::abs(b - 127) <= 2)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel " << r << "," << g << "," << b;
}

TEST(RenderPassRenderTest, DrawsTheSortedObjectsWithMarkersAndGivesTheStatesBack)
{
    Scene scene;
    std::vector<std::string> effects;
    has_slots listener;
    scene.manager.findRenderPass(L"Main")->effectChanged.connect(&listener, [&](RenderPass&, Effect* now, Effect* before) {
        effects.push_back(std::string(now ? "effect" : "null") + "<-" + (before ? "effect" : "null"));
    });
    device()->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    device()->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device()->SetRenderState(D3DRS_ZENABLE, TRUE);

    setPerfEventRecording(true);
    const DWORD pixel = scene.frame();
    const std::vector<std::wstring> events = describeRecordedPerfEvents();
    setPerfEventRecording(false);

    EXPECT_TRUE(isGlassOverWall(pixel)) << "the wall first, then the glass blended over it";
    EXPECT_EQ(scene.drawn, (std::vector<std::wstring>{L"Wall", L"Glass"}));
    EXPECT_EQ(events, (std::vector<std::wstring>{
                          L"+RenderPass::render",
                          L"+m_scenegraph->getRenderList", L"-",
                          L"+m_scenegraph->calcCameraParams", L"-",
                          L"+Nicht zeichenbare Objekte rausnehmen", L"-",
                          L"+m_scenegraph->createInstanceList", L"-",
                          L"+m_scenegraph->sort", L"-",
                          L"+m_scenegraph->setLightParams", L"-",
                          L"*Effect Changed", L"*Transparent Changed", L"+Wall", L"-",
                          L"*Transparent Changed", L"+Glass", L"-",
                          L"-"}));
    EXPECT_EQ(effects, (std::vector<std::string>{"effect<-null", "null<-effect"})) << "one effect opened once";
    DWORD value = 0;
    device()->GetRenderState(D3DRS_ALPHABLENDENABLE, &value);
    EXPECT_EQ(value, DWORD(FALSE));
    device()->GetRenderState(D3DRS_SRCBLEND, &value);
    EXPECT_EQ(value, DWORD(D3DBLEND_ONE));
    device()->GetRenderState(D3DRS_ZENABLE, &value);
    EXPECT_EQ(value, DWORD(TRUE));

    // An inactive pass (nothing holds it) draws nothing, but still opens its outer event.
    setPerfEventRecording(true);
    scene.drawn.clear();
    scene.manager.findRenderPass(L"Idle")->render(nullptr);
    EXPECT_EQ(describeRecordedPerfEvents(), (std::vector<std::wstring>{L"+RenderPass::render", L"-"}));
    setPerfEventRecording(false);
    EXPECT_TRUE(scene.drawn.empty());
}

TEST(RenderPassRenderTest, TheSameFrameAfterAResetAndAfterAResize)
{
    Scene scene;
    ForwardRenderer& forward = scene.manager.getForwardRenderer();
    EXPECT_FALSE(forward.hasTargetStorage()) << "the target takes storage at first use";
    EXPECT_TRUE(isGlassOverWall(scene.frame()));
    EXPECT_TRUE(forward.hasTargetStorage());
    EXPECT_EQ(forward.getTarget()->getWidth(), 64u);

    // A loss and reset drop the target and set it up again; the next frame builds it.
    D3DInterface::getInstance()->deviceLost.emit();
    EXPECT_FALSE(forward.isTargetCreated());
    D3DInterface::getInstance()->deviceReset.emit();
    EXPECT_TRUE(forward.isTargetCreated());
    EXPECT_FALSE(forward.hasTargetStorage());
    EXPECT_TRUE(isGlassOverWall(scene.frame()));

    // A new display size reaches the full-screen target through targetSizeChanged.
    int sizeChanges = 0;
    has_slots listener;
    scene.manager.targetSizeChanged.connect(&listener, [&](RenderManager&) { ++sizeChanges; });
    ASSERT_TRUE(D3DInterface::getInstance()->changeDisplayMode(D3DDISPLAYMODE{96, 64, 60, D3DFMT_X8R8G8B8}, 0, false));
    EXPECT_EQ(sizeChanges, 1);
    EXPECT_TRUE(isGlassOverWall(scene.frame()));
    ASSERT_NE(forward.getTarget(), nullptr);
    EXPECT_EQ(forward.getTarget()->getWidth(), 96u);
    EXPECT_EQ(forward.getTarget()->getHeight(), 64u);
    int width = 0, height = 0;
    scene.manager.getTargetSize(width, height);
    EXPECT_EQ(width, 96);
    EXPECT_EQ(height, 64);
    ASSERT_TRUE(D3DInterface::getInstance()->changeDisplayMode(D3DDISPLAYMODE{64, 48, 60, D3DFMT_X8R8G8B8}, 0, false));
}

} // namespace
