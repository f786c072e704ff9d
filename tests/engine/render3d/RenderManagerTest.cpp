// The render manager without a device: what `load` makes of a render-pass file (passes, post
// effects, the forward renderer's lists, qualities, mappings, depth-stencil settings), how
// activations move when deferred shading is switched, and what a broken file logs.

#include "engine/core/Text.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/render3d/PostEffect.h"
#include "engine/render3d/RenderManager.h"
#include "engine/render3d/RenderPass.h"
#include "engine/render3d/RenderPassCubeMap.h"
#include "engine/render3d/RenderPassDepth.h"
#include "engine/render3d/RenderPassShadow.h"
#include "engine/render3d/RenderPassToTexture.h"
#include "engine/render3d/RenderPassWater.h"
#include "engine/render3d/SceneGraph.h"

#include "tests/engine/core/LogCapture.h"

#include <gtest/gtest.h>

#include <climits>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace Lanthorn;

namespace {

// A manager with fixed-size targets, so nothing depends on a display.
struct Manager {
    // This size comes back in the "depth 320x240" that describe prints when a file asks for a
    // depth-stencil surface.
    RenderManager manager{320, 240};

    // Reads the text as a render-pass file and loads it; false when it does not read.
    bool load(const std::wstring& text, const std::wstring& file = L"test.rp")
    {
        // The node tree dies when this function returns, so all that the tests check afterwards
        // must already live in the manager.
        XMLNode root;
        if (!readXML(root, text, 1))
            return false;
        // Loading adds to what the manager holds, so a test may call this twice on one Manager to
        // see how a second file meets the first.
        manager.load(root, file);
        return true;
    }
};

// The kind of a pass, by the class the factory chose.
std::string kindOf(RenderPass* pass)
{
    // The first cast that succeeds decides, so a class that derives from another one in this chain
    // has to be asked before its base. A pass that no cast matches, or a null pointer, reads as
    // "plain"; a new pass class needs its own line here to be told apart.
    if (dynamic_cast<RenderPassShadow*>(pass))
        return "shadow";
    if (dynamic_cast<RenderPassPSSMShadowMap*>(pass))
        return "shadowmap";
    if (dynamic_cast<RenderPassWater*>(pass))
        return "water";
    if (dynamic_cast<RenderPassReflection*>(pass))
        return "reflection";
    if (dynamic_cast<RenderPassDepthLinear*>(pass))
        return "depthlinear";
    if (dynamic_cast<RenderPassCubeMap*>(pass))
        return "cubemap";
    if (dynamic_cast<RenderPassToTexture*>(pass))
        return "totexture";
    return "plain";
}

// Joins the names in list order with commas. An empty list gives an empty string, which is why the
// expected texts have two spaces in places such as "forward  | deferred".
std::string names(const std::vector<RenderPass*>& passes)
{
    std::string out;
    for (RenderPass* pass : passes)
        out += (out.empty() ? "" : ",") + toNarrow(pass->getName());
    return out;
}

// The same for post effects. Nothing is sorted here, so the text shows the order the manager
// itself keeps, which the priority case relies on.
std::string names(const std::vector<PostEffect*>& effects)
{
    std::string out;
    for (PostEffect* effect : effects)
        out += (out.empty() ? "" : ",") + toNarrow(effect->getName());
    return out;
}

// The manager in one line: passes (name:kind:activations:technique:quality), forward lists,
// overlays, post effects and the active chain, qualities, skip level, stretch flag and
// depth stencil.
std::string describe(RenderManager& manager)
{
    // The tests compare this text character by character, so a changed word or space here must be
    // carried into their expected strings.
    std::string out = "passes";
    // For example "B:shadow:0:4:1" is pass B of the shadow class with no activation, technique 4
    // and quality 1.
    for (RenderPass* pass : manager.getRenderPasses())
        out += " " + toNarrow(pass->getName()) + ":" + kindOf(pass) + ":" + std::to_string(pass->getActiveRefCnt()) +
               ":" + std::to_string(pass->getTechnique()) + ":" + std::to_string(pass->getQuality());
    // List 0 holds the activations while deferred shading is off, list 1 while it is on. A pass
    // named in ACTIVE_RENDERPASSES stands in both.
    ForwardRenderer& forward = manager.getForwardRenderer();
    out += " | forward " + names(forward.getRenderPasses(0)) + " | deferred " + names(forward.getRenderPasses(1));
    out += " | overlay " + names(manager.getOverlayPasses());
    out += " | effects " + names(manager.getPostEffects());
    // Two lists on purpose: the effects in the order the file defines them, then the active ones
    // in the order the chain runs them.
    out += " | active " + names(manager.getPostEffectRenderer().getActiveList());
    out += " | water " + std::to_string(manager.getWaterQuality()) + " shadow " +
           std::to_string(manager.getShadowQuality()) + " skip " + std::to_string(manager.getSkipPostEffects());
    out += manager.getStretchToOriginal() ? " stretch" : " nostretch";
    // Without a surface the stored format is still printed, so a format that was read but makes no
    // surface remains visible: 75 is the default D24S8, 21 is A8R8G8B8.
    if (const DepthStencilSurface* surface = manager.getDepthStencilSurface())
        out += " depth " + std::to_string(surface->width) + "x" + std::to_string(surface->height) + ":" +
               std::to_string(int(surface->format));
    else
        out += " nodepth " + std::to_string(manager.getDepthStencilFormat());
    return out;
}

// A pass that records its activations and deactivations.
struct TrackingPass : RenderPass {
    // One sign for each setActive call, in order: "+-+" means switched on, off and on again.
    std::string calls;
    int lowest = 0; // the lowest count seen after the first activation
    // Keeps decrements that come before any activation out of lowest.
    bool started = false;

    TrackingPass(const std::wstring& name, RenderManager& manager) : RenderPass(name, 0, 0, manager) {}
    // The base version is not called, so the switch is recorded and nothing else happens. The
    // tests expect a call when the count leaves 0 or returns to it, not for each change of the
    // count.
    void setActive(bool active) override { calls += active ? "+" : "-"; }
    void incActiveRefCnt() override
    {
        RenderPass::incActiveRefCnt();
        started = true;
    }
    void decActiveRefCnt() override
    {
        // The base goes first, because the count read below must be the one after the drop.
        RenderPass::decActiveRefCnt();
        // lowest starts at 0, so the first decrement stores its count as it is and later ones only
        // store a smaller one. A shared pass that goes 1, 2, 1 leaves 1 here; if it were released
        // before being activated again it would go 1, 0, 1 and leave 0.
        if (started && (lowest == 0 || getActiveRefCnt() < lowest))
            lowest = getActiveRefCnt();
    }
};

// [SECTION] Loading

TEST(RenderManagerTest, LoadFollowsTheFileStepByStep)
{
    struct Case {
        const wchar_t* file;
        const char* expected;
        const char* why;
    };
    // Some results in the third case need working out. "HIGH" gives water 3, and that overrides
    // W's own QUALITY "NONE"; "high" is not a known word and gives shadow 1, which S takes over.
    // Both counts 1 although it stands in two lists, since only list 0 is held; Def counts 0 for
    // the same reason. Fwd and Over are named twice and still count 1.
    const Case cases[] = {
        {L"<RENDERPASSES/>",
         "passes | forward  | deferred  | overlay  | effects  | active  | water 4 shadow 4 skip 0 stretch nodepth 75",
         "an empty file keeps every default: qualities wait at 4, D24S8"},
        {L"<RENDERPASSES>"
         L"<RENDERPASS NAME=\"A\" TECHNIQUE=\"T_DEPTH\"/><RENDERPASS NAME=\"B\" TYPE=\"SHADOW\" SHADOW_QUALITY=\"LOW\"/>"
         L"<RENDERPASS NAME=\"C\" TYPE=\"WATER\"/><RENDERPASS NAME=\"D\" TYPE=\"REFLECTION\"/>"
         L"<RENDERPASS NAME=\"E\" TYPE=\"SHADOW_MAP\"/><RENDERPASS NAME=\"F\" TYPE=\"DEPTH_LINEAR\"/>"
         L"<RENDERPASS NAME=\"G\" TYPE=\"CUBE_MAP\"/><RENDERPASS NAME=\"H\" TYPE=\"TO_TEXTURE\" TECHNIQUE=\"t_depth\"/>"
         L"</RENDERPASSES>",
         "passes A:plain:0:1:0 B:shadow:0:4:1 C:water:0:0:0 D:reflection:0:0:0 E:shadowmap:0:4:0 F:depthlinear:0:0:0 "
         "G:cubemap:0:0:0 H:totexture:0:0:0 | forward  | deferred  | overlay  | effects  | active  | water 4 shadow 4 "
         "skip 0 stretch nodepth 75",
         "every TYPE builds its kind, none is active; a lower-case technique word is 0"},
        {L"<RENDERPASSES STRETCH_TO_ORG=\"0\" CREATE_DEPTH_STENCIL=\"1\" DEPTH_STENCIL_FORMAT=\"D3DFMT_D24X8\" "
         L"WATER_QUALITY=\"HIGH\" SHADOW_QUALITY=\"high\" SKIP_POSTEFFECTS=\"3\">"
         L"<RENDERPASS NAME=\"Both\"/><RENDERPASS NAME=\"Def\"/><RENDERPASS NAME=\"Fwd\"/><RENDERPASS NAME=\"Over\"/>"
         L"<RENDERPASS NAME=\"W\" TYPE=\"WATER\" QUALITY=\"NONE\"/><RENDERPASS NAME=\"S\" TYPE=\"SHADOW\"/>"
         L"<ACTIVE_RENDERPASSES> \"|Both|\" </ACTIVE_RENDERPASSES>"
         L"<ACTIVE_RENDERPASSES_DEFERRED> \"|Def|\" </ACTIVE_RENDERPASSES_DEFERRED>"
         L"<ACTIVE_RENDERPASSES_FORWARD> \"|Fwd|\" \"|Fwd|\" </ACTIVE_RENDERPASSES_FORWARD>"
         L"<ACTIVE_OVERLAYPASSES> \"|Over|\" \"|Over|\" </ACTIVE_OVERLAYPASSES>"
         L"</RENDERPASSES>",
         "passes Both:plain:1:0:0 Def:plain:0:0:0 Fwd:plain:1:0:0 Over:plain:1:0:0 W:water:0:0:3 S:shadow:0:4:1 "
         "| forward Both,Fwd | deferred Both,Def | overlay Over | effects  | active  | water 3 shadow 1 skip 3 "
         "nostretch depth 320x240:77",
         "lists go to their renderer lists once each; qualities reach the water and shadow passes; depth stencil "
         "at the target size in the named format"},
        {L"<RENDERPASSES CREATE_DEPTH_STENCIL=\"1\" DEPTH_STENCIL_FORMAT=\"A8R8G8B8\"/>",
         "passes | forward  | deferred  | overlay  | effects  | active  | water 4 shadow 4 skip 0 stretch nodepth 21",
         "a colour format makes no depth-stencil surface"},
        {L"<RENDERPASSES>"
         L"<POSTEFFECT NAME=\"Late\" PRIORITY=\"HIGH\"/><POSTEFFECT NAME=\"Early\" PRIORITY=\"LOW 20\"/>"
         L"<POSTEFFECT NAME=\"Mid1\"/><POSTEFFECT NAME=\"Mid2\" PRIORITY=\"MED\"/><POSTEFFECT NAME=\"Off\"/>"
         L"<ACTIVE_POSTEFFECTS> \"|Late|\" \"|Mid1|\" \"|Early|\" \"|Mid2|\" \"|Mid1|\" \"|Off|\" </ACTIVE_POSTEFFECTS>"
         L"<INACTIVE_POSTEFFECTS> \"|Off|\" </INACTIVE_POSTEFFECTS>"
         L"</RENDERPASSES>",
         "passes | forward  | deferred  | overlay  | effects Late,Early,Mid1,Mid2,Off | active Early,Mid1,Mid2,Late | "
         "water 4 shadow 4 skip 0 stretch nodepth 75",
         "the chain is ordered by priority, equal priorities keep their order, a repeated name activates once"},
    };
    for (const Case& c : cases) {
        // A fresh manager for each file, because loads add up and passes of one case would show in
        // the next.
        Manager m;
        ASSERT_TRUE(m.load(c.file)) << c.why;
        // Comparing the whole state at once also catches a setting that changed although the file
        // did not mention it.
        EXPECT_EQ(describe(m.manager), c.expected) << c.why;
    }
}

// A priority is a base plus the numbers in the text: LOW is 500, so "LOW 20" gives 520, and with
// no word the base is 1500, so "7" gives 1507. The sum is held at the ends of the int range
// instead of wrapping: 2147483647 on top of 1500 stays INT_MAX, and twice the lowest int stays
// INT_MIN.
TEST(RenderManagerTest, PostEffectPrioritiesStayInsideTheIntRange)
{
    const std::pair<const wchar_t*, int> cases[] = {
        {L"HIGH", 2500}, {L"LOW 20", 520}, {L"7", 1507}, {L"", 1500},
        {L"2147483647", INT_MAX}, {L"2147483647 2147483647", INT_MAX}, {L"-2147483648 -2147483648", INT_MIN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PostEffect::priorityFromText(c.first), c.second) << toNarrow(c.first);
}

TEST(RenderManagerTest, QualityWordsAndTheFirstSettingEmits)
{
    struct Case {
        const wchar_t* word;
        int quality;
    };
    // Words match only in upper case, and a word that is not known falls to 1. That covers "high"
    // as well as "MED", which is a priority word but not a quality word.
    const Case cases[] = {{L"HIGH", 3}, {L"MEDIUM", 2}, {L"NONE", 0}, {L"LOW", 1}, {L"high", 1}, {L"MED", 1}};
    for (const Case& c : cases) {
        Manager m;
        std::vector<int> water, shadow;
        // Declared after the vectors its slots write to, so it is destroyed, and its connections
        // with it, before they are.
        has_slots listener;
        m.manager.waterQualityChanged.connect(&listener, std::function<void(MyQuality)>([&](MyQuality q) { water.push_back(q); }));
        m.manager.shadowQualityChanged.connect(&listener, std::function<void(MyQuality)>([&](MyQuality q) { shadow.push_back(q); }));
        // The slots are connected before this line because the emission under test happens inside
        // the load.
        ASSERT_TRUE(m.load(std::wstring(L"<RENDERPASSES WATER_QUALITY=\"") + c.word + L"\"/>"));
        EXPECT_EQ(water, std::vector<int>{c.quality}) << toNarrow(c.word);
        m.manager.setWaterQuality(MyQuality(c.quality));
        EXPECT_EQ(water.size(), 1u) << "the same quality again emits nothing";
        // The stored 4 before the first setting makes even quality 0 emit.
        m.manager.setShadowQuality(QUALITY_OFF);
        m.manager.setShadowQuality(QUALITY_OFF);
        // A single entry proves three things: the load emitted no shadow quality, as the file sets
        // none, the first call emitted and the repeated one did not.
        EXPECT_EQ(shadow, std::vector<int>{0});
    }
}

// The replacement inherits nothing. The new A stands at the end of the pass list, behind B, has no
// activation, and the forward list has lost the old A without gaining the new one.
TEST(RenderManagerTest, ALaterPassOfANameReplacesAndReleasesTheEarlier)
{
    Manager m;
    ASSERT_TRUE(m.load(L"<RENDERPASSES><RENDERPASS NAME=\"A\"/><RENDERPASS NAME=\"B\"/>"
                       L"<ACTIVE_RENDERPASSES_FORWARD> \"|A|\" \"|B|\" </ACTIVE_RENDERPASSES_FORWARD></RENDERPASSES>"));
    // This pointer is good only until the second load, which destroys the pass. After that the
    // test may look at the destroyed flag but not at the pass.
    RenderPass* first = m.manager.findRenderPass(L"A");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getActiveRefCnt(), 1);
    bool destroyed = false;
    has_slots listener;
    first->onDestroyed.connect(&listener, std::function<void(NamedObject*)>([&](NamedObject*) { destroyed = true; }));

    // A second load adds to the first: its "A" takes the place of the active one.
    ASSERT_TRUE(m.load(L"<RENDERPASSES><RENDERPASS NAME=\"A\" TYPE=\"SHADOW\"/></RENDERPASSES>"));
    EXPECT_TRUE(destroyed) << "the manager held the only reference";
    EXPECT_EQ(describe(m.manager),
              "passes B:plain:1:0:0 A:shadow:0:4:0 | forward B | deferred  | overlay  | effects  | active  | "
              "water 4 shadow 4 skip 0 stretch nodepth 75");
}

TEST(RenderManagerTest, AReplacedPassLeavesEveryListItWasIn)
{
    // "A" sits in both forward lists and among the overlays; a second load replaces it. No
    // list may keep the released pass: switching the lists afterwards touches every entry.
    Manager m;
    ASSERT_TRUE(m.load(L"<RENDERPASSES><RENDERPASS NAME=\"A\"/><ACTIVE_RENDERPASSES> \"|A|\" </ACTIVE_RENDERPASSES>"
                       L"<ACTIVE_OVERLAYPASSES> \"|A|\" </ACTIVE_OVERLAYPASSES></RENDERPASSES>"));
    // One activation comes from forward list 0 and one from the overlays. The entry in list 1 adds
    // none while deferred shading is off.
    EXPECT_EQ(m.manager.findRenderPass(L"A")->getActiveRefCnt(), 2);
    // The second file names A for deferred shading only, so the new pass starts with count 0 and
    // sits in list 1 alone.
    ASSERT_TRUE(m.load(L"<RENDERPASSES><RENDERPASS NAME=\"A\"/><ACTIVE_RENDERPASSES_DEFERRED> \"|A|\" "
                       L"</ACTIVE_RENDERPASSES_DEFERRED></RENDERPASSES>"));
    EXPECT_EQ(describe(m.manager), "passes A:plain:0:0:0 | forward  | deferred A | overlay  | effects  | active  | "
                                  "water 4 shadow 4 skip 0 stretch nodepth 75");
    // Switching on releases list 0 and activates list 1, so A goes from 0 to 1, and back to 0 when
    // it is switched off.
    m.manager.getDeferredRenderer().setEnabled(true);
    EXPECT_EQ(m.manager.findRenderPass(L"A")->getActiveRefCnt(), 1);
    m.manager.getDeferredRenderer().setEnabled(false);
    EXPECT_EQ(m.manager.findRenderPass(L"A")->getActiveRefCnt(), 0);
}

TEST(RenderManagerTest, LoadHandsTheStoredSceneGraphToItsPasses)
{
    // Declared before the manager so that it outlives the manager and the passes that point to it.
    SceneGraph graph;
    Manager m;
    m.manager.setSceneGraph(&graph);
    // The graph was set before any pass existed, so the passes can only have received it while
    // they were being loaded.
    ASSERT_TRUE(m.load(L"<RENDERPASSES><RENDERPASS NAME=\"A\"/><RENDERPASS NAME=\"W\" TYPE=\"WATER\"/></RENDERPASSES>"));
    for (RenderPass* pass : m.manager.getRenderPasses())
        EXPECT_EQ(pass->getSceneGraph(), &graph) << toNarrow(pass->getName());
    // The depth-buffer pass is not in the list walked above and is made on request, so it needs a
    // check of its own.
    EXPECT_EQ(m.manager.getZBufferPass().getSceneGraph(), &graph);
}

// Follows three passes, one in both lists and one in each alone, through a switch of deferred
// shading and back. The new list must be activated before the old one is released: the shared pass
// then counts 1, 2, 1 and is never switched off. The other order would take it through 0 and
// record "+-+".
TEST(RenderManagerTest, ActivationsMoveWithDeferredShadingWithoutDroppingAShared)
{
    Manager m;
    // These live on the stack and are destroyed before the manager, as they are declared after it.
    // The clears at the end empty the lists while the passes still exist.
    TrackingPass both(L"Both", m.manager), forwardOnly(L"Fwd", m.manager), deferredOnly(L"Def", m.manager);
    ForwardRenderer& forward = m.manager.getForwardRenderer();
    forward.addRenderPass(&both, 0);
    forward.addRenderPass(&both, 1);
    forward.addRenderPass(&forwardOnly, 0);
    forward.addRenderPass(&forwardOnly, 0);
    forward.addRenderPass(&deferredOnly, 1);
    // In two lists but held once, because list 1 gives no activation until deferred shading is on.
    EXPECT_EQ(both.getActiveRefCnt(), 1);
    EXPECT_EQ(forwardOnly.getActiveRefCnt(), 1) << "a pass added twice to a list is held once";
    EXPECT_EQ(deferredOnly.getActiveRefCnt(), 0);

    // The deferred renderer's switch reaches the forward renderer through the manager.
    m.manager.getDeferredRenderer().setEnabled(true);
    EXPECT_EQ(both.getActiveRefCnt(), 1);
    EXPECT_EQ(both.calls, "+") << "the shared pass never lost its targets";
    EXPECT_EQ(both.lowest, 1);
    EXPECT_EQ(forwardOnly.calls, "+-");
    EXPECT_EQ(deferredOnly.calls, "+");

    m.manager.getDeferredRenderer().setEnabled(false);
    // The way back follows the same order, now with list 0 activated first, so the shared pass
    // again stays on.
    EXPECT_EQ(both.calls, "+");
    EXPECT_EQ(forwardOnly.calls, "+-+");
    EXPECT_EQ(deferredOnly.calls, "+-");

    // Removing a pass that is not in the list changes nothing; removing from the active list
    // gives its activation back.
    forward.removeRenderPass(&deferredOnly, -1);
    EXPECT_EQ(deferredOnly.calls, "+-");
    forward.removeRenderPass(&forwardOnly, -1);
    // One removal is enough after two adds, since the second add had left the list and the count
    // as they were.
    EXPECT_EQ(forwardOnly.getActiveRefCnt(), 0);
    EXPECT_EQ(forwardOnly.calls, "+-+-");
    forward.clearRenderPasses(0);
    forward.clearRenderPasses(1);
    // Of the two clears only the first gives an activation back, since list 1 is not the active
    // one, so there is one "-" and not two.
    EXPECT_EQ(both.calls, "+-");
}

// [SECTION] Post effects and mappings

TEST(RenderManagerTest, PostEffectsOfOneNameBothStayAndTheFirstIsFound)
{
    Manager m;
    ASSERT_TRUE(m.load(L"<RENDERPASSES><POSTEFFECT NAME=\"P\" PRIORITY=\"1\"/><POSTEFFECT NAME=\"P\" PRIORITY=\"2\"/>"
                       L"<POSTEFFECT NAME=\"Q\"/><INACTIVE_POSTEFFECTS> \"|Q|\" </INACTIVE_POSTEFFECTS></RENDERPASSES>"));
    // Unlike passes, a second post effect of a name does not replace the first: both P and Q make
    // three.
    ASSERT_EQ(m.manager.getPostEffects().size(), 3u);
    EXPECT_EQ(m.manager.findPostEffect(L"P"), m.manager.getPostEffects()[0]);
    PostEffect* q = m.manager.findPostEffect(L"Q");
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->getDeferredCalls(), 1) << "an inactive effect named there is still told the deferred state";
    EXPECT_FALSE(q->hasTargets());

    // Skip level: the same level changes nothing but still reaches every active effect.
    m.manager.activatePostEffect(q);
    int emitted = 0;
    has_slots listener;
    m.manager.skipPostEffectsChanged.connect(&listener, std::function<void(unsigned long)>([&](unsigned long) { ++emitted; }));
    // The level starts at 0, so this sets what is already there and must not emit.
    m.manager.setSkipPostEffects(0);
    EXPECT_EQ(emitted, 0);
    m.manager.setSkipPostEffects(7);
    EXPECT_EQ(emitted, 1);
    // q was activated above, which puts it in the chain that receives the level.
    EXPECT_EQ(q->getSkipLevel(), 7u);
}

TEST(RenderManagerTest, StringMappingsReachEveryEntryInTheOrderMade)
{
    Manager m;
    // Entries are made in file order, and an initial value goes to the entries that exist by then:
    // 0.5 reaches A alone, then 0.75 comes with B's entry and is written to A and B. The second
    // line for A with the same name and parameter adds no entry.
    ASSERT_TRUE(m.load(
        L"<RENDERPASSES>"
        L"<POSTEFFECT NAME=\"A\"><STRING_MAPPING STRING=\"Amount\" MAPPING=\"FLOAT\"/>"
        L"<STRING_MAPPING STRING=\"Tint\" MAPPING=\"VECTOR\"/><STRING_MAPPING STRING=\"M\" MAPPING=\"MATRIX\"/></POSTEFFECT>"
        L"<POSTEFFECT NAME=\"B\"><STRING_MAPPING STRING=\"Amount\" MAPPING=\"FLOAT\"/></POSTEFFECT>"
        L"<INITIALIZE STRING=\"Both\" INITIAL_VALUE=\"9\"/>"
        L"<POSTEFFECTS_STRING_MAPPINGS>"
        L"<STRING_MAPPING POSTEFFECT_NAME=\"A\" STRING=\"Both\" PARAM_TO_CHANGE=\"Amount\" INITIAL_VALUE=\"0.5\"/>"
        L"<STRING_MAPPING POSTEFFECT_NAME=\"A\" STRING=\"Both\" PARAM_TO_CHANGE=\"Amount\"/>"
        L"<STRING_MAPPING POSTEFFECT_NAME=\"B\" STRING=\"Both\" PARAM_TO_CHANGE=\"Amount\" INITIAL_VALUE=\"0.75\"/>"
        L"<STRING_MAPPING POSTEFFECT_NAME=\"A\" STRING=\"Colour\" PARAM_TO_CHANGE=\"Tint\" INITIAL_VECTOR=\"1 2 3\"/>"
        L"<STRING_MAPPING POSTEFFECT_NAME=\"A\" STRING=\"Matrix\" PARAM_TO_CHANGE=\"M\" "
        L"INITIAL_MATRIX=\"1 2 3 4 5 6 7 8 9 10 11 12 13 14 15\"/>"
        L"<STRING_MAPPING POSTEFFECT_NAME=\"Nobody\" STRING=\"Lost\" PARAM_TO_CHANGE=\"Amount\"/>"
        L"<INITIALIZE STRING=\"Colour\" INITIAL_VECTOR=\"4 3 2 1 0\"/>"
        L"</POSTEFFECTS_STRING_MAPPINGS></RENDERPASSES>"));
    PostEffect* a = m.manager.findPostEffect(L"A");
    PostEffect* b = m.manager.findPostEffect(L"B");
    ASSERT_TRUE(a && b);
    // "Both" reaches both effects once each; the second initial value went to both.
    EXPECT_EQ(a->getParamFloat(L"Amount"), 0.75f);
    EXPECT_EQ(b->getParamFloat(L"Amount"), 0.75f);
    // One call writes to each entry of the name, so A and B change together.
    EXPECT_TRUE(m.manager.setMappedParamFloat(L"Both", 2.0f));
    EXPECT_EQ(a->getParamFloat(L"Amount"), 2.0f);
    // Set on the effect itself, past the mapping, so A keeps 2 while B has 5 and the read below
    // shows which entry answers.
    b->setParamFloat(L"Amount", 5.0f);
    float value = 0.0f;
    EXPECT_TRUE(m.manager.getMappedParamFloat(L"Both", value));
    EXPECT_EQ(value, 5.0f) << "the last entry's value remains";
    // Three numbers make no vector, fifteen no matrix; the INITIALIZE at the root is not read.
    D3DXVECTOR4 colour;
    // "1 2 3" is refused for being too short, so the value comes from the INITIALIZE in the
    // mappings block. It has five numbers, 4 3 2 1 0, and the first four are taken: x is 4 and w
    // is 1.
    EXPECT_TRUE(m.manager.getMappedParamVector(L"Colour", colour));
    EXPECT_EQ(colour.x, 4.0f);
    EXPECT_EQ(colour.w, 1.0f);
    EXPECT_FALSE(m.manager.setMappedParamFloat(L"Lost", 1.0f)) << "a mapping of a missing effect is not made";
    EXPECT_FALSE(m.manager.setMappedParamFloat(L"Colour", 1.0f)) << "a vector refuses a float";
    std::string listed;
    for (const PostEffectParamDescription& d : m.manager.getMappedParams())
        listed += toNarrow(d.mappingName + L"/" + d.effectName + L"/" + d.paramName) + ":" + std::to_string(d.kind) + " ";
    // The number after each entry is its kind: 0 for a float, 1 for a vector, 12 for a matrix. The
    // mapping to "Nobody" does not appear.
    EXPECT_EQ(listed, "Both/A/Amount:0 Both/B/Amount:0 Colour/A/Tint:1 Matrix/A/M:12 ");
}

TEST(RenderManagerTest, TheDepthBufferPassIsMadeOnceWithOneActivation)
{
    Manager m;
    // The first call makes the pass and later calls return the same object, so a reference to it
    // may be kept across calls.
    RenderPassZBuffer& first = m.manager.getZBufferPass();
    EXPECT_EQ(&m.manager.getZBufferPass(), &first);
    // This activation comes with the pass, as no list holds it.
    EXPECT_EQ(first.getActiveRefCnt(), 1);
    EXPECT_EQ(first.getName(), L"ZBUFFER");
    EXPECT_EQ(m.manager.findRenderPass(L"ZBUFFER"), nullptr) << "it is no pass of the list";
}

// [SECTION] Broken files

TEST(RenderManagerTest, BrokenFilesLogTheFileAndLineAndLoadTheRest)
{
    struct Case {
        const wchar_t* file;
        const char* logged;
        const char* state;
    };
    // A message gives file, line and the path of the element. The number in brackets counts
    // elements of the same tag from 1, so the second RENDERPASS is RENDERPASS[2]. The third column
    // shows what was loaded all the same; an unknown pass TYPE, for one, still gives a plain pass.
    const Case cases[] = {
        {L"<RENDERPASSES>\n<RENDERPASS NAME=\"A\" TYPE=\"SHADOWS\"/>\n</RENDERPASSES>",
         "broken.rp:2: RENDERPASSES/RENDERPASS[1]: unknown render pass TYPE \"SHADOWS\"", "A:plain"},
        {L"<RENDERPASSES>\n\n<POSTEFFECT NAME=\"P\" TYPE=\"BLUR\"/>\n</RENDERPASSES>",
         "broken.rp:3: RENDERPASSES/POSTEFFECT[1]: unknown post effect TYPE \"BLUR\"", ""},
        {L"<RENDERPASSES>\n<RENDERPASS NAME=\"A\"/>\n<RENDERPASS TECHNIQUE=\"T_DEPTH\"/>\n</RENDERPASSES>",
         "broken.rp:3: RENDERPASSES/RENDERPASS[2]: render pass without NAME", "A:plain #:plain"},
        {L"<RENDERPASSES>\n<RENDERPASS NAME=\"A\"/>\n<ACTIVE_RENDERPASSES> \"|A|\" \"|a|\" </ACTIVE_RENDERPASSES>\n</RENDERPASSES>",
         "broken.rp:3: RENDERPASSES/ACTIVE_RENDERPASSES: no render pass named \"a\"", "A:plain"},
        {L"<RENDERPASSES>\n<ACTIVE_POSTEFFECTS> \"|X|\" </ACTIVE_POSTEFFECTS>\n</RENDERPASSES>",
         "broken.rp:2: RENDERPASSES/ACTIVE_POSTEFFECTS: no post effect named \"X\"", ""},
        {L"<RENDERPASSES>\n<RENDERPASS NAME=\"A\"/>\n<RENDERPASS NAME=\"A\" TYPE=\"WATER\"/>\n</RENDERPASSES>",
         "broken.rp:3: RENDERPASSES/RENDERPASS[2]: a second pass named \"A\" replaces the earlier one", "A:water"},
        {L"<RENDERPASSES>\n<POSTEFFECTS_STRING_MAPPINGS>\n<STRING_MAPPING STRING=\"S\" PARAM_TO_CHANGE=\"x\"/>\n"
         L"</POSTEFFECTS_STRING_MAPPINGS>\n</RENDERPASSES>",
         "broken.rp:3: RENDERPASSES/POSTEFFECTS_STRING_MAPPINGS/STRING_MAPPING[1]: needs POSTEFFECT_NAME", ""},
    };
    for (const Case& c : cases) {
        // Made before the load, as the messages are logged during it.
        LogCapture log;
        Manager m;
        ASSERT_TRUE(m.load(c.file, L"broken.rp"));
        // Searches the log for the message instead of comparing the whole text, so further lines
        // do not fail the case.
        EXPECT_NE(log.text.find(c.logged), std::string::npos) << log.text;
        std::string state;
        // A pass without a name is named by its serial id, shown as "#".
        for (RenderPass* pass : m.manager.getRenderPasses()) {
            const std::string name = toNarrow(pass->getName());
            // The serial id cannot be written into the expected text, so a name of digits alone is
            // shown as "#" instead.
            const bool number = name.find_first_not_of("0123456789") == std::string::npos;
            state += (state.empty() ? "" : " ") + (number ? std::string("#") : name) + ":" + kindOf(pass);
        }
        EXPECT_EQ(state, c.state) << c.logged;
    }
}

TEST(RenderManagerTest, NumbersThatAreNotFiniteAreRefusedLikeMissingOnes)
{
    // "1e999" is written as an ordinary number but is too large for a double, so it counts as
    // infinite. In the vector and the matrix a single bad number is enough to refuse the whole
    // value.
    const wchar_t* values[] = {L"INITIAL_VALUE=\"nan\"", L"INITIAL_VALUE=\"inf\"", L"INITIAL_VALUE=\"1e999\"",
                               L"INITIAL_VECTOR=\"1 nan 3 4\"", L"INITIAL_MATRIX=\"1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 -inf\""};
    for (const wchar_t* value : values) {
        LogCapture log;
        Manager m;
        ASSERT_TRUE(m.load(std::wstring(L"<RENDERPASSES>\n<POSTEFFECT NAME=\"A\"><STRING_MAPPING STRING=\"F\" MAPPING=\"FLOAT\"/>"
                                        L"<STRING_MAPPING STRING=\"V\" MAPPING=\"VECTOR\"/><STRING_MAPPING STRING=\"M\" MAPPING=\"MATRIX\"/>"
                                        L"</POSTEFFECT>\n<POSTEFFECTS_STRING_MAPPINGS>\n<INITIALIZE STRING=\"x\"/>\n"
                                        L"<STRING_MAPPING POSTEFFECT_NAME=\"A\" STRING=\"x\" PARAM_TO_CHANGE=\"F\" ") +
                               value + L"/>\n</POSTEFFECTS_STRING_MAPPINGS></RENDERPASSES>",
                           L"broken.rp"));
        // The text stops at "INITIAL_" so that it fits the value, vector and matrix attributes
        // alike.
        EXPECT_NE(log.text.find("broken.rp:5: RENDERPASSES/POSTEFFECTS_STRING_MAPPINGS/STRING_MAPPING[1]: INITIAL_"),
                  std::string::npos)
            << toNarrow(value) << "\n" << log.text;
        PostEffect* a = m.manager.findPostEffect(L"A");
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->getParamFloat(L"F"), 0.0f) << toNarrow(value);
        // y is the component given as nan. A nan equals nothing, itself included, so this fails if
        // it ever gets through.
        EXPECT_EQ(a->getParamVector(L"V").y, 0.0f) << toNarrow(value);
    }
}

TEST(RenderManagerTest, HugeAndDeepFilesLoadWithoutHarm)
{
    // Ten thousand passes, every one active, and a second definition of each tenth.
    std::wstring many = L"<RENDERPASSES>\n";
    // Built apart from the definitions and appended after them, so each name already stands for
    // its final pass when the list is read.
    std::wstring active = L"<ACTIVE_RENDERPASSES>";
    for (int i = 0; i < 10000; ++i) {
        many += L"<RENDERPASS NAME=\"P" + std::to_wstring(i) + L"\"/>\n";
        active += L" \"|P" + std::to_wstring(i) + L"|\"";
    }
    // A thousand second definitions, P0, P10 and so on up to P9990, each of another class so that
    // the replacement can be recognised.
    for (int i = 0; i < 10000; i += 10)
        many += L"<RENDERPASS NAME=\"P" + std::to_wstring(i) + L"\" TYPE=\"SHADOW\"/>\n";
    {
        LogCapture log;
        Manager m;
        ASSERT_TRUE(m.load(many + active + L"</ACTIVE_RENDERPASSES></RENDERPASSES>", L"many.rp"));
        // 11000 definitions leave 10000 passes, as each second one takes the place of an earlier
        // one.
        EXPECT_EQ(m.manager.getRenderPasses().size(), 10000u);
        EXPECT_EQ(m.manager.getForwardRenderer().getRenderPasses(0).size(), 10000u);
        EXPECT_EQ(kindOf(m.manager.findRenderPass(L"P9990")), "shadow");
        // 9991 is not a multiple of ten, so this pass was defined once and its activation comes
        // from the list.
        EXPECT_EQ(m.manager.findRenderPass(L"P9991")->getActiveRefCnt(), 1);
        EXPECT_NE(log.text.find("many.rp:10002: RENDERPASSES/RENDERPASS[10001]: a second pass named \"P0\""),
                  std::string::npos);
    }
    // Passes nested a thousand deep: the reader drops what is too deep, the manager reads the
    // outer one.
    std::wstring deep = L"<RENDERPASSES>";
    // Opens all the passes without closing one, so each lies inside the one before; the loop below
    // closes them.
    for (int i = 0; i < 1000; ++i)
        deep += L"<RENDERPASS NAME=\"D" + std::to_wstring(i) + L"\">";
    for (int i = 0; i < 1000; ++i)
        deep += L"</RENDERPASS>";
    deep += L"</RENDERPASSES>";
    LogCapture log;
    Manager m;
    ASSERT_TRUE(m.load(deep, L"deep.rp"));
    // D1, which is nested in D0, is not a pass of the manager: only elements directly under the
    // root are.
    EXPECT_EQ(names(m.manager.getRenderPasses()), "D0");
}

TEST(RenderManagerTest, TheGamesRenderPassFileLoadsSilently)
{
    // Opened as binary so that the decoder gets the bytes exactly as they are on disk, with no
    // line-end translation.
    std::ifstream in(std::string(QUINDLE_SOURCE_DIR) + "/data/GUI/renderpass.rp", std::ios::binary);
    ASSERT_TRUE(in);
    // The extra parentheses around the first iterator keep this from being read as a function
    // declaration.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    XMLNode root;
    ASSERT_TRUE(readXML(root, decodeFileText(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()), 1));
    // Starts after the file has been read, so the empty log asked for below speaks of the
    // manager's load alone.
    LogCapture log;
    RenderManager manager(-1, -1);
    manager.load(root, L"data\\GUI\\renderpass.rp");
    EXPECT_EQ(log.text, "");
    // The file is expected to define no pass, so this has to change as soon as one is added to it.
    EXPECT_TRUE(manager.getRenderPasses().empty());
}

} // namespace
