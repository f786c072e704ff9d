// Tests of what a world object brings to a render pass: membership by the "RENDERPASSES"
// nodes, the permutation chosen for a technique and quality from an effect bundle of the effect
// list, and the shader constants (transforms, the sun's light shared through the effect pool,
// mask colour, far distances, camera position). The effects are only parsed; nothing draws.

#include "engine/core/File.h"
#include "engine/core/Text.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/graphics/Effect.h"
#include "engine/graphics/EffectManager.h"
#include "engine/render3d/LookAtCamera.h"
#include "engine/render3d/RenderPass.h"
#include "engine/world/BaseObjekt.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace Lanthorn;

namespace {

// An effect with the constants the base sets; the sun's are shared through the pool.
const char* const WORLD_EFFECT = R"(
shared float3 g_LightDir
shared float4 g_LightDiffuse
shared float4 g_LightAmbient
param float4x4 g_World
param float4x4 g_WorldView
param float4x4 g_ViewInv
param float4x4 g_WorldTransposeInv
param float4x4 g_WorldViewProjection
param float4 g_MaskColor
param float4 g_fardist
param float3 g_CameraPosWorld
code VS
void main() { gl_Position = vec4(0.0); }
end
code PS
out vec4 c;
void main() { c = vec4(1.0); }
end
technique T
  pass
    vertex VS
    fragment PS
  end
end
)";

// A kind with no bounds of its own.
class PlainObjekt : public BaseObjekt {
public:
    // Passes a null owner, so an object of this kind is built without an ObjektManager and its
    // lifetime is that of the unique_ptr or stack variable the test keeps it in.
    explicit PlainObjekt(const XMLNode& element) : BaseObjekt(element, nullptr) {}
    // Copies through the copy constructor onto the heap. The caller owns the result, so the tests
    // here put it in a unique_ptr at once.
    BaseObjekt* clone() const override { return new PlainObjekt(*this); }
    // Both overrides leave the stored bounds untouched, so nothing tested with this kind may
    // depend on a box or a sphere.
    void calcBoundingBox() override {}
    void calcBoundingSphere() override {}
};

// Parses the text into a local element and builds the object from it. The element is gone once the
// helper returns, so the object must have taken over during construction whatever it needs from
// it.
std::unique_ptr<PlainObjekt> plainObjectFrom(const std::wstring& text)
{
    XMLNode element;
    // EXPECT rather than ASSERT, because the fatal gtest macros need a function returning void.
    // After a failed parse the object is still built, from whatever the element then holds.
    EXPECT_TRUE(readXML(element, text, 1)) << toNarrow(text);
    return std::make_unique<PlainObjekt>(element);
}

// An object of the bundle "MeshFX" (from the effect list the fixture loads).
std::unique_ptr<PlainObjekt> meshFxObject(const std::wstring& children = std::wstring())
{
    // The children are spliced inside BASE_DATA, so callers can add POSITION, SCALE or ROTATION
    // but no sibling of that block. The bundle has to be loaded already, which is why the callers
    // are tests of the fixture. No effect is current on the new object until selectTechnique has
    // run.
    return plainObjectFrom(L"<OBJEKT NAME=\"Lit\"><BASE_DATA EFFECT=\"MeshFX\">" + children + L"</BASE_DATA></OBJEKT>");
}

// The parameter's numbers in the effect (zeros when it lacks it).
std::vector<float> valuesOf(Effect* effect, const wchar_t* name, unsigned count)
{
    // Starts as zeros, so a null effect gives zeros instead of a crash. A zero in an expectation
    // therefore says little alone; the non-zero numbers beside it show that the constant was
    // really set.
    std::vector<float> values(count, 0.0f);
    if (effect)
        effect->getFloatArray(effect->getParameter(name), values.data(), count);
    return values;
}

// Compares with a tolerance, because products and inverses of matrices carry rounding; values that
// are stored unchanged are compared exactly elsewhere in these tests.
void expectMatrixParameter(Effect* effect, const wchar_t* name, const D3DXMATRIX& expected, float tolerance = 1e-4f)
{
    const std::vector<float> values = valuesOf(effect, name, 16);
    // Walks the sixteen floats in memory order from _11, row by row. Index 12, for example, is
    // _41, the x of the translation, which helps when reading the index in a failure message.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(values[size_t(i)], (&expected._11)[i], tolerance) << toNarrow(name) << " [" << i << "]";
}

// Loads an effect list with the pool "World" and the bundle "MeshFX", whose permutations
// all parse the effect above.
class BaseObjektRenderingTest : public ::testing::Test {
protected:
    // Runs once, before the first SetUp of the fixture. It puts the effect source on disk and adds
    // its folder to the search folders, so that the relative FILENAME in the effect list of SetUp
    // can be found.
    static void SetUpTestSuite()
    {
        // The process id keeps two test runs on one machine from writing to, or removing, each
        // other's folder.
        s_folder = std::filesystem::temp_directory_path() / ("world_objekt_test_" + std::to_string(getpid()));
        std::filesystem::create_directories(s_folder / "data" / "FX");
        // An output stream does not create folders, so the line above has to come first. The
        // temporary stream is destroyed at the end of this statement, which flushes and closes the
        // file before an effect is loaded from it.
        std::ofstream(s_folder / "data" / "FX" / "WorldObjekt.fx") << WORLD_EFFECT;
        searchFolders().push_back(fromOsPath(s_folder.string()));
    }

    // Undoes SetUpTestSuite. The search folders are shared by the whole process, so an entry left
    // behind would still be searched by later suites.
    static void TearDownTestSuite()
    {
        std::vector<std::wstring>& folders = searchFolders();
        // Removes the entry by value rather than popping the last one, so it does not matter what
        // was appended since. The string must be formed exactly as it was when it was added.
        folders.erase(std::remove(folders.begin(), folders.end(), fromOsPath(s_folder.string())), folders.end());
        std::error_code ignored;
        // The overload with an error code reports a failure there instead of throwing, so a folder
        // that cannot be removed does not fail the suite.
        std::filesystem::remove_all(s_folder, ignored);
    }

    void SetUp() override
    {
        // The manager is one shared instance that outlives each test, so it is emptied before the
        // list is loaded again.
        EffectManager::getInstance()->clear();
        XMLNode root;
        // The list names five permutations and has no "RenderNormal". The step table of the
        // technique test relies on that gap for its row in which the bundle lacks the permutation.
        ASSERT_TRUE(readXML(root,
                            L"<FX><EFFECT_POOL NAME=\"World\"/><EFFECT_BUNDLE NAME=\"MeshFX\">"
                            L"<EFFECT EFFECT_POOL=\"World\" PRE_COMPILE=\"0\">"
                            L"<FILE FILENAME=\"data\\FX\\WorldObjekt.fx\"/></EFFECT>"
                            L"<PERMUTATION NAME=\"Render\"/><PERMUTATION NAME=\"RenderDepth\"/>"
                            L"<PERMUTATION NAME=\"RenderShadowLOW\"/><PERMUTATION NAME=\"RenderShadowMED\"/>"
                            L"<PERMUTATION NAME=\"Render_Deferred_3Rts\"/></EFFECT_BUNDLE></FX>",
                            1));
        EffectManager::getInstance()->load(root);
        // A fatal failure in SetUp skips the test body, so the tests may use the bundle without
        // checking it for null.
        ASSERT_NE(EffectManager::getInstance()->getEffectBundle(L"MeshFX"), nullptr);
    }

    // Runs after the test body has ended, when the objects local to it have already given back
    // their references to the bundle.
    void TearDown() override { EffectManager::getInstance()->clear(); }

    // Static because the two suite functions are static and share it; inline so that it needs no
    // separate definition outside the class.
    static inline std::filesystem::path s_folder;
};

} // namespace

// [SECTION] Render-pass membership

TEST(BaseObjektMembershipTest, LastDecidingNodeAdmitsOrRefusesThePassPath)
{
    // The path runs from the outer pass to the nested one. With the block `mixed`, the empty path
    // and /Q meet no node and keep DEFAULT="1", while /P meets ENABLED="0" and is refused, and so
    // is /P/CAST below it.
    struct Case {
        const wchar_t* block; // the RENDERPASSES element, or empty for none
        std::vector<std::wstring> path;
        bool admitted;
    };
    // The table keeps c_str() pointers into these three strings, so they must stay alive and
    // unchanged for as long as the table is used.
    const std::wstring mixed = L"<RENDERPASSES DEFAULT=\"1\"><P ENABLED=\"0\"/></RENDERPASSES>";
    const std::wstring renamed = L"<RENDERPASSES><A PASS=\"B\"/></RENDERPASSES>";
    const std::wstring nested = L"<RENDERPASSES><A><C ENABLED=\"0\"/></A></RENDERPASSES>";
    // A later match overrides an earlier one: for /A/C in the row with two A nodes, the first A
    // refuses through its child C, then the second, which has no children, admits again. PASS
    // replaces the element's name, names are case-sensitive, and matching starts at the top level,
    // so a top-level CAST does not admit /Shadow/CAST.
    const Case cases[] = {
        {L"", {L"Standard"}, false},
        {mixed.c_str(), {L"Q"}, true},
        {mixed.c_str(), {L"P"}, false},
        {mixed.c_str(), {L"P", L"CAST"}, false},
        {mixed.c_str(), {}, true},
        {renamed.c_str(), {L"B"}, true},
        {renamed.c_str(), {L"A"}, false},
        {nested.c_str(), {L"A"}, true},
        {nested.c_str(), {L"A", L"C"}, false},
        {nested.c_str(), {L"A", L"D"}, true},
        {L"<RENDERPASSES><S/><S ENABLED=\"0\"/></RENDERPASSES>", {L"S"}, false},
        {L"<RENDERPASSES><S ENABLED=\"0\"/><S/></RENDERPASSES>", {L"S"}, true},
        {L"<RENDERPASSES><A><C ENABLED=\"0\"/><C/></A></RENDERPASSES>", {L"A", L"C"}, true},
        {L"<RENDERPASSES><A><C ENABLED=\"0\"/></A><A/></RENDERPASSES>", {L"A", L"C"}, true},
        {L"<RENDERPASSES><Shadow/></RENDERPASSES>", {L"shadow"}, false},
        {L"<RENDERPASSES><Shadow/></RENDERPASSES>", {L"Shadow", L"CAST"}, true},
        {L"<RENDERPASSES><CAST/></RENDERPASSES>", {L"Shadow", L"CAST"}, false},
        {L"<RENDERPASSES><W><X><Y ENABLED=\"0\"/></X></W></RENDERPASSES>", {L"W", L"X", L"Y"}, false},
    };
    for (const Case& c : cases) {
        std::wstring path;
        for (const std::wstring& name : c.path)
            path += L"/" + name;
        SCOPED_TRACE(toNarrow(std::wstring(c.block) + L" " + path));
        std::unique_ptr<PlainObjekt> object =
            plainObjectFrom(L"<OBJEKT><BASE_DATA>" + std::wstring(c.block) + L"</BASE_DATA></OBJEKT>");
        EXPECT_EQ(object->isInRenderPass(c.path), c.admitted);
        std::unique_ptr<BaseObjekt> copy(object->clone());
        EXPECT_EQ(copy->isInRenderPass(c.path), c.admitted) << "copies keep the nodes";
    }
}

// [SECTION] Techniques

TEST(BaseObjektTechniqueTest, EachTechniqueTypeAndQualityNamesItsPermutation)
{
    struct Case {
        int type;
        int quality;
        const wchar_t* permutation;
    };
    // Quality is varied for T_SHADOW, where QUALITY_OFF and the unlisted 4 both give the plain
    // "Render". T_SPECIAL and T_DEFERRED_3RT share one name. Types without a permutation, such as
    // 12 and -1, give an empty name.
    const Case cases[] = {
        {T_DIFFUSE, 3, L"Render"},
        {T_DEPTH, 0, L"RenderDepth"},
        {T_DEPTH_LINEAR, 0, L"RenderDepthLinear"},
        {T_DEPTH_WATER, 0, L"RenderWaterDepth"},
        {T_SHADOW, QUALITY_OFF, L"Render"},
        {T_SHADOW, QUALITY_LOW, L"RenderShadowLOW"},
        {T_SHADOW, QUALITY_MEDIUM, L"RenderShadowMED"},
        {T_SHADOW, QUALITY_HIGH, L"RenderShadowHIGH"},
        {T_SHADOW, 4, L"Render"},
        {T_SPECIAL, 0, L"Render_Deferred_3Rts"},
        {T_NORMAL, 0, L"RenderNormal"},
        {T_MASK, 0, L"RenderMask"},
        {T_SSOA, 0, L"RenderSSOA"},
        {T_DEFERRED_3RT, 0, L"Render_Deferred_3Rts"},
        {T_DEFERRED_1RT, 0, L"Render_Deferred_1Rt"},
        {T_DISTANCE, 0, L"RenderDistance"},
        {12, 0, L""},
        {-1, 0, L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BaseObjekt::permutationName(c.type, c.quality), c.permutation) << c.type << " " << c.quality;
}

TEST_F(BaseObjektRenderingTest, SelectTechniqueSwitchesThePermutationOnlyWhenItsNameDiffers)
{
    EffectBundle* bundle = EffectManager::getInstance()->getEffectBundle(L"MeshFX");
    // Counts are checked relative to this number, so references held elsewhere, such as the
    // manager's, do not matter.
    const int referencesBefore = bundle->getRefCount();
    std::unique_ptr<PlainObjekt> object = meshFxObject();
    EXPECT_EQ(object->getEffectBundle(), bundle);
    EXPECT_EQ(bundle->getRefCount(), referencesBefore + 1);
    EXPECT_EQ(object->getEffect(), nullptr) << "nothing selected yet";

    struct Step {
        int type;
        int quality;
        const wchar_t* effect;
        int techniqueType;
    };
    // The steps run on one object, so each row starts from the state the row above left. In the
    // fourth the effect stays but the type becomes T_NORMAL; the fifth asks for the permutation
    // that is already current, so not even the type changes back to T_SHADOW.
    const Step steps[] = {
        {T_DIFFUSE, 0, L"Render", T_DIFFUSE},
        {T_SHADOW, QUALITY_MEDIUM, L"RenderShadowMED", T_SHADOW},
        {12, 0, L"RenderShadowMED", T_SHADOW},          // unknown type: no change
        {T_NORMAL, 0, L"RenderShadowMED", T_NORMAL},    // the bundle lacks it: its current stays
        {T_SHADOW, QUALITY_MEDIUM, L"RenderShadowMED", T_NORMAL}, // already current: nothing
        {T_DEFERRED_3RT, 0, L"Render_Deferred_3Rts", T_DEFERRED_3RT},
        {T_DEPTH, 0, L"RenderDepth", T_DEPTH},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.type);
        object->selectTechnique(step.type, step.quality);
        ASSERT_NE(object->getEffect(), nullptr);
        EXPECT_EQ(object->getEffect()->getName(), step.effect);
        // The object keeps its own effect pointer, which has to be the bundle's current one after
        // each step.
        EXPECT_EQ(object->getEffect(), bundle->getEffect());
        EXPECT_EQ(object->getTechniqueType(), step.techniqueType);
    }

    // A copy draws with the same bundle and effect, and holds the bundle too.
    std::unique_ptr<BaseObjekt> copy(object->clone());
    EXPECT_EQ(copy->getEffect(), object->getEffect());
    EXPECT_EQ(bundle->getRefCount(), referencesBefore + 2);
    // Each destroyed object gives back one reference, so the count falls from two above the start
    // to the start itself.
    copy.reset();
    object.reset();
    EXPECT_EQ(bundle->getRefCount(), referencesBefore);

    // Without a bundle there is nothing to select and no constant to set.
    std::unique_ptr<PlainObjekt> bare = plainObjectFrom(L"<OBJEKT/>");
    bare->selectTechnique(T_DIFFUSE, 0);
    EXPECT_EQ(bare->getEffect(), nullptr);
    LookAtCamera camera(L"Eye");
    // No expectation follows these three calls: they have to return normally although there is no
    // effect to write to.
    bare->setTransformConstants(&camera, nullptr);
    bare->setLightParams(D3DXVECTOR3(0, -1, 0), D3DXCOLOR(1, 1, 1, 1), D3DXCOLOR(0, 0, 0, 1));
    bare->setCommonConstants();
}

TEST_F(BaseObjektRenderingTest, KindsThatChooseTheirOwnPermutationAdoptTheBundlesEffect)
{
    // Picks its own permutation for the diffuse technique, as the water kinds do.
    class OwnChoiceObjekt : public PlainObjekt {
    public:
        using PlainObjekt::PlainObjekt;
        // For T_DIFFUSE the bundle is switched directly, which leaves the object's own effect
        // pointer behind; other types go through the base first. Both ways end in
        // adoptBundleEffect.
        void selectTechnique(int type, int quality) override
        {
            if (type != T_DIFFUSE)
                BaseObjekt::selectTechnique(type, quality);
            else if (getEffectBundle())
                getEffectBundle()->selectPermutation(L"RenderShadowLOW");
            // Has to come after the selection, since it takes the effect current in the bundle at
            // that moment and records the type. For type 12 the base selects nothing, so
            // "RenderDepth" stays while the type becomes 12.
            adoptBundleEffect(type);
        }
    };
    XMLNode element;
    ASSERT_TRUE(readXML(element, L"<OBJEKT><BASE_DATA EFFECT=\"MeshFX\"/></OBJEKT>", 1));
    OwnChoiceObjekt object(element);
    object.selectTechnique(T_DIFFUSE, 0);
    EXPECT_EQ(object.getEffect()->getName(), L"RenderShadowLOW");
    EXPECT_EQ(object.getTechniqueType(), T_DIFFUSE);
    object.selectTechnique(T_DEPTH, 0);
    EXPECT_EQ(object.getEffect()->getName(), L"RenderDepth");
    object.selectTechnique(12, 0);
    EXPECT_EQ(object.getEffect()->getName(), L"RenderDepth");
    EXPECT_EQ(object.getTechniqueType(), 12) << "recorded also for a type the base does not know";
}

// [SECTION] Shader constants

TEST_F(BaseObjektRenderingTest, SunLightSetOnOneObjectReachesEveryEffectOfThePool)
{
    std::unique_ptr<PlainObjekt> first = meshFxObject();
    std::unique_ptr<PlainObjekt> second = meshFxObject();
    first->selectTechnique(T_DIFFUSE, 0);
    // Fetched before the second object switches the shared bundle to another permutation, so this
    // still points to the "Render" effect.
    Effect* firstEffect = first->getEffect();
    second->selectTechnique(T_DEPTH, 0);
    Effect* secondEffect = second->getEffect();
    // With one and the same effect the test would show nothing about sharing through the pool.
    ASSERT_NE(firstEffect, secondEffect);

    first->setLightParams(D3DXVECTOR3(0.5f, -1, 0.25f), D3DXCOLOR(1, 0.9f, 0.8f, 1), D3DXCOLOR(0.1f, 0.2f, 0.3f, 0.4f));
    for (Effect* effect : {firstEffect, secondEffect}) {
        SCOPED_TRACE(toNarrow(effect->getName()));
        EXPECT_EQ(valuesOf(effect, L"g_LightDir", 3), (std::vector<float>{0.5f, -1, 0.25f}));
        EXPECT_EQ(valuesOf(effect, L"g_LightDiffuse", 4), (std::vector<float>{1, 0.9f, 0.8f, 1}));
        EXPECT_EQ(valuesOf(effect, L"g_LightAmbient", 4), (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f}));
    }
}

TEST_F(BaseObjektRenderingTest, TransformConstantsComeFromTheWorldAndTheCamera)
{
    std::unique_ptr<PlainObjekt> object =
        meshFxObject(L"<POSITION X=\"1\" Y=\"2\" Z=\"3\"/><SCALE X=\"2\" Y=\"2\" Z=\"2\"/><ROTATION YAW=\"30\"/>");
    object->selectTechnique(T_DIFFUSE, 0);
    Effect* effect = object->getEffect();
    LookAtCamera camera(L"Eye");
    camera.setEyePosition(D3DXVECTOR3(0, 5, -10));
    camera.setLookAt(D3DXVECTOR3(1, 2, 3));
    // Brings the matrices up to date with the eye and target set above, before they are read for
    // the expectations.
    camera.updateMatrices();

    const D3DXMATRIX& world = object->getWorldMatrix();
    object->setTransformConstants(&camera, nullptr);
    D3DXMATRIX inverse, inverseTransposed;
    D3DXMatrixInverse(&inverse, nullptr, &world);
    D3DXMatrixTranspose(&inverseTransposed, &inverse);
    expectMatrixParameter(effect, L"g_World", world);
    // Points are row vectors here, so the matrix applied first stands on the left: world, then
    // view, then projection.
    expectMatrixParameter(effect, L"g_WorldView", world * camera.getViewMatrix());
    expectMatrixParameter(effect, L"g_ViewInv", camera.getInverseViewMatrix());
    expectMatrixParameter(effect, L"g_WorldTransposeInv", inverseTransposed);
    expectMatrixParameter(effect, L"g_WorldViewProjection",
                          world * camera.getViewMatrix() * camera.getProjectionMatrix());

    // A world matrix handed in replaces the object's own.
    D3DXMATRIX other;
    D3DXMatrixTranslation(&other, -4, 0, 0);
    object->setTransformConstants(&camera, &other);
    expectMatrixParameter(effect, L"g_World", other);
    D3DXMATRIX otherInverse;
    // The inverse of a move by -4 along x is a move by 4, so it can be written down without
    // D3DXMatrixInverse.
    D3DXMatrixTranslation(&otherInverse, 4, 0, 0);
    D3DXMatrixTranspose(&inverseTransposed, &otherInverse);
    expectMatrixParameter(effect, L"g_WorldTransposeInv", inverseTransposed);

    // Without a camera nothing is set.
    object->setTransformConstants(nullptr, nullptr);
    expectMatrixParameter(effect, L"g_World", other);
}

TEST_F(BaseObjektRenderingTest, CommonConstantsCarryMaskFarDistancesAndTheLastCameraPosition)
{
    struct Case {
        const wchar_t* attributes;
        std::vector<float> mask;
        std::vector<float> farDist;
    };
    // About 1/255, the step of one colour byte. The mask is compared exactly, so the expectations
    // multiply by this factor instead of writing 1.
    const float perByte = 0.003921569f;
    // MASK_COLOR is read as alpha, red, green, blue, so FF00FF00 is opaque green. In FAR_DIST the
    // first number is the switch: "1 40 80" fills the last two slots, while with a leading 0 the
    // constant shows no limit, whatever numbers follow.
    const Case cases[] = {
        {L"", {1, 1, 1, 1}, {0, 0, FLT_MAX, FLT_MAX}},
        {L"FAR_DIST=\"1 40 80\" MASK_COLOR=\"FF00FF00\"", {0, 255 * perByte, 0, 255 * perByte}, {0, 0, 40, 80}},
        {L"FAR_DIST=\"0 1 2 3 4\"", {1, 1, 1, 1}, {0, 0, FLT_MAX, FLT_MAX}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(toNarrow(c.attributes));
        std::unique_ptr<PlainObjekt> object =
            plainObjectFrom(L"<OBJEKT><BASE_DATA EFFECT=\"MeshFX\" " + std::wstring(c.attributes) + L"/></OBJEKT>");
        object->selectTechnique(T_DIFFUSE, 0);
        LookAtCamera camera(L"Eye");
        camera.setEyePosition(D3DXVECTOR3(3, 4, 5));
        camera.setLookAt(D3DXVECTOR3(0, 0, 0));
        camera.updateMatrices();
        // Has to run before setCommonConstants, because it stores the camera position that
        // g_CameraPosWorld then carries.
        object->calcCameraParams(&camera, nullptr);
        object->setCommonConstants();
        Effect* effect = object->getEffect();
        EXPECT_EQ(valuesOf(effect, L"g_MaskColor", 4), c.mask);
        EXPECT_EQ(valuesOf(effect, L"g_fardist", 4), c.farDist);
        const std::vector<float> eye = valuesOf(effect, L"g_CameraPosWorld", 3);
        EXPECT_NEAR(eye[0], 3, 1e-4f);
        EXPECT_NEAR(eye[1], 4, 1e-4f);
        EXPECT_NEAR(eye[2], 5, 1e-4f);
    }

    // A mask colour set later is what the next draw sets.
    std::unique_ptr<PlainObjekt> object = meshFxObject();
    object->selectTechnique(T_DIFFUSE, 0);
    object->setMaskColor(D3DXCOLOR(0.25f, 0.5f, 0.75f, 1));
    object->setCommonConstants();
    EXPECT_EQ(valuesOf(object->getEffect(), L"g_MaskColor", 4), (std::vector<float>{0.25f, 0.5f, 0.75f, 1}));
}

TEST(BaseObjektAlphaTest, AlphaIsLimitedToZeroToOne)
{
    struct Case {
        float given;
        float kept;
        bool transparent;
    };
    // The value is limited before transparency is decided, so 7 becomes 1 and counts as opaque.
    // NaN ends as 0, fully transparent, and is not kept.
    const Case cases[] = {{-1, 0, true}, {7, 1, false}, {0.5f, 0.5f, true}, {1, 1, false}, {std::nanf(""), 0, true}};
    for (const Case& c : cases) {
        std::unique_ptr<PlainObjekt> object = plainObjectFrom(L"<OBJEKT/>");
        object->setAlpha(c.given);
        EXPECT_EQ(object->getAlpha(), c.kept) << c.given;
        EXPECT_EQ(object->isTransparent(), c.transparent) << c.given;
    }
}
