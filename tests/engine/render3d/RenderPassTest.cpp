// Render passes and the forward renderer without a device: activation counts, the every
// frame / every tick rule, technique and quality words, the quality-sized target edge, where
// a pass switches effects and blending (read from its performance markers), and the forward
// target's settings.

#include "engine/core/XMLFile.h"
#include "engine/devices/PerfEvents.h"
#include "engine/graphics/Effect.h"
#include "engine/render3d/SceneGraph.h"
#include "engine/world/BaseObjekt.h"
#include "engine/core/XMLNode.h"
#include "engine/render3d/ForwardRenderer.h"
#include "engine/render3d/RenderManager.h"
#include "engine/render3d/RenderPass.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

using namespace Lanthorn;

namespace {

// A pass that records its activations ("+") and deactivations ("-").
struct CountingPass : RenderPass {
    // One character for each setActive call, in call order, so one comparison covers both how many
    // calls came and in which order.
    std::string calls;
    CountingPass(RenderManager& manager) : RenderPass(L"T", 0, 0, manager) {}
    // Replaces the base's activation altogether, so only the counting in incActiveRefCnt and
    // decActiveRefCnt is under test.
    void setActive(bool active) override { calls += active ? "+" : "-"; }
};

// A pass from one "RENDERPASS" element's text.
struct ElementPass {
    // Declared before the pass, so it is destroyed after it.
    XMLNode root;
    std::unique_ptr<RenderPass> pass;
    ElementPass(const std::wstring& element, RenderManager& manager)
    {
        // ASSERT_TRUE cannot stand in a constructor because it returns from the function. A failed
        // read is therefore only recorded, and the pass is still built from whatever the node
        // holds.
        EXPECT_TRUE(readXML(root, element, 1));
        pass.reset(new RenderPass(root, manager));
    }
};

// The count goes 1, 2, 1, 0 and then stays at 0. Only the step from 0 to 1 activates; the step
// from 1 to 0 and the surplus decrement each deactivate, which gives "+--".
TEST(RenderPassTest, TheFirstActivationActivatesAndEveryEmptyingDeactivates)
{
    RenderManager manager(32, 32);
    CountingPass pass(manager);
    pass.incActiveRefCnt();
    pass.incActiveRefCnt();
    pass.decActiveRefCnt();
    EXPECT_EQ(pass.calls, "+");
    EXPECT_EQ(pass.getActiveRefCnt(), 1);
    pass.decActiveRefCnt();
    pass.decActiveRefCnt();
    EXPECT_EQ(pass.calls, "+--") << "a decrement at 0 deactivates again";
    EXPECT_EQ(pass.getActiveRefCnt(), 0);
}

TEST(RenderPassTest, ShouldRenderFollowsEveryFrameAndEveryTick)
{
    struct Case {
        const wchar_t* element;
        // Per step: milliseconds to advance before asking, the frame asked, the answer.
        std::vector<std::tuple<int, unsigned, bool>> steps;
        const char* why;
    };
    // The steps of a case share one pass, so their order matters. In the last case the clock reads
    // 6000 at frame 1, 6010 at frame 2 (even: true), 6020 at frame 3 and 6520 at frame 5 (odd, 10
    // and 510 ms after the last true answer: false), 7520 at frame 7 (1510 ms: true) and 7530 at
    // frame 9 (false).
    const Case cases[] = {
        {L"<RENDERPASS NAME=\"P\"/>", {{0, 1, true}, {0, 2, true}, {0, 3, true}}, "defaults: always"},
        {L"<RENDERPASS NAME=\"P\" EVERY_FRAME=\"5\" EVERY_TICK=\"0\"/>", {{0, 1, true}, {0, 3, true}},
         "every tick 0: always, whatever every frame says"},
        {L"<RENDERPASS NAME=\"P\" EVERY_FRAME=\"0\" EVERY_TICK=\"1000\"/>", {{0, 1, true}, {0, 3, true}},
         "every frame 0: always"},
        {L"<RENDERPASS NAME=\"P\" EVERY_FRAME=\"2\" EVERY_TICK=\"1000\"/>",
         {{1000, 1, true}, {10, 2, true}, {10, 3, false}, {500, 5, false}, {1000, 7, true}, {10, 9, false}},
         "even frames, and odd ones only a second after the last true answer"},
    };
    for (const Case& c : cases) {
        // Made before the manager and the pass, so they live entirely under the manual clock, and
        // anew for each case, so that no time carries over.
        Platform::ManualTickSource clock(5000);
        RenderManager manager(32, 32);
        ElementPass made(c.element, manager);
        for (const auto& [advance, frame, answer] : c.steps) {
            clock.advance(std::uint64_t(advance));
            EXPECT_EQ(made.pass->shouldRender(frame), answer) << c.why << ", frame " << frame;
        }
    }
}

// The word must match whole and in capitals. Lower case, an empty word or a trailing space all
// give 0, the same value as T_DIFFUSE.
TEST(RenderPassTest, TechniqueAndQualityWords)
{
    // Plain numbers instead of the enumerators, so renumbering the techniques fails here.
    const std::pair<const wchar_t*, int> techniques[] = {
        {L"T_DIFFUSE", 0}, {L"T_DEPTH", 1},   {L"T_DEPTH_LINEAR", 2}, {L"T_DEPTH_WATER", 3}, {L"T_SHADOW", 4},
        {L"T_SPECIAL", 5}, {L"T_NORMAL", 6},  {L"T_MASK", 7},         {L"T_SSOA", 8},        {L"T_DEFERRED_3RT", 9},
        {L"T_DEFERRED_1RT", 10}, {L"T_DISTANCE", 11}, {L"t_depth", 0}, {L"", 0}, {L"T_DEPTH ", 0}};
    RenderManager manager(32, 32);
    for (const auto& [word, value] : techniques) {
        ElementPass made(std::wstring(L"<RENDERPASS NAME=\"P\" TECHNIQUE=\"") + word + L"\"/>", manager);
        // A failure prints the length of the word, for instance 8 for "T_DEPTH " with its trailing
        // space.
        EXPECT_EQ(made.pass->getTechnique(), value) << std::wstring(word).size();
        EXPECT_EQ(made.pass->getName(), L"P");
        // A plain pass answers to its own name only; the water and reflection passes add a second
        // word.
        EXPECT_EQ(made.pass->getRenderPassNames(), std::vector<std::wstring>{L"P"});
    }
}

// The numbers fit the longer side taken whole at quality 3, halved at 2 and quartered at 1, then
// raised to a power of two: 1680 / 4 = 420 becomes 512, while 1024 / 4 = 256 stays as it is.
// Quality 0 gives 0, but a tiny display still gets an edge of 1.
TEST(RenderPassTest, QualitySizedEdgesRoundUpToPowersOfTwo)
{
    struct Case {
        int quality, width, height;
        unsigned edge;
    };
    const Case cases[] = {
        {1, 1680, 1050, 512}, {2, 1680, 1050, 1024}, {3, 1680, 1050, 2048}, {0, 1680, 1050, 0},
        {1, 1024, 768, 256},  {3, 1024, 768, 1024},  {2, 600, 800, 512},    {1, 2, 2, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(qualityTargetEdge(c.quality, c.width, c.height), c.edge)
            << c.quality << " " << c.width << "x" << c.height;
}

TEST(RenderPassTest, TheForwardTargetFollowsItsSettings)
{
    struct Case {
        const wchar_t* block; // a FORWARD_RENDERING element, or empty for none
        // Taken as bits: the odd modes 1, 3, 5 and 7 give the float format, 0 and 6 do not, so the
        // lowest bit decides.
        int hdrMode;
        // Where this is false the format is not compared, since there is no target to ask.
        bool created;
        D3DFORMAT format;
        const char* why;
    };
    const Case cases[] = {
        {L"", 0, true, D3DFMT_A8R8G8B8, "defaults"},
        {L"<FORWARD_RENDERING USE_ALPHA=\"0\"/>", 0, true, D3DFMT_X8R8G8B8, "no alpha"},
        {L"<FORWARD_RENDERING USE_ALPHA=\"0\"/>", 1, true, D3DFMT_A16B16G16R16F, "the forward bit wins"},
        {L"", 3, true, D3DFMT_A16B16G16R16F, "mode 3"},
        {L"", 5, true, D3DFMT_A16B16G16R16F, "mode 5"},
        {L"", 7, true, D3DFMT_A16B16G16R16F, "mode 7"},
        {L"", 6, true, D3DFMT_A8R8G8B8, "modes without the forward bit"},
        {L"<FORWARD_RENDERING ENABLE=\"0\"/>", 0, false, D3DFMT_A8R8G8B8, "disabled: no target"},
    };
    for (const Case& c : cases) {
        RenderManager manager(64, 32);
        ForwardRenderer& forward = manager.getForwardRenderer();
        // Creates a target from the defaults first, so load has to deal with one that already
        // exists; in the disabled case it must be gone afterwards, and the second createTarget
        // must not bring it back.
        forward.createTarget();
        if (*c.block) {
            XMLNode block;
            ASSERT_TRUE(readXML(block, c.block, 1));
            forward.load(block);
            forward.createTarget();
        }
        // Set after the target was created: the mode has to reach an existing target without a
        // further createTarget.
        manager.setHDRMode(c.hdrMode);
        EXPECT_EQ(forward.isTargetCreated(), c.created) << c.why;
        if (c.created) {
            EXPECT_EQ(forward.getTargetFormat(), c.format) << c.why;
            EXPECT_EQ(forward.getTargetWidth(), 64);
            EXPECT_EQ(forward.getTargetHeight(), 32);
        }
        // Created and having storage are two states: a created target knows its size and format,
        // but its storage waits for the first use.
        EXPECT_FALSE(forward.hasTargetStorage()) << "no storage before first use";
    }

    // Opaque mid grey by default; CLEAR_COLOR bytes are AARRGGBB.
    RenderManager manager(64, 32);
    // A manager of its own, so the clear colour starts from the defaults, whatever the cases above
    // loaded.
    ForwardRenderer& forward = manager.getForwardRenderer();
    EXPECT_FLOAT_EQ(forward.getClearColour()[0], 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(forward.getClearColour()[3], 1.0f);
    XMLNode block;
    // Read as alpha 80, red FF, green 40, blue 00, while the array runs red, green, blue, alpha.
    // So 0x80 = 128 ends up in element 3 and 0x40 = 64 in element 1.
    ASSERT_TRUE(readXML(block, L"<FORWARD_RENDERING CLEAR_COLOR=\"80FF4000\"/>", 1));
    forward.load(block);
    EXPECT_FLOAT_EQ(forward.getClearColour()[0], 1.0f);
    EXPECT_FLOAT_EQ(forward.getClearColour()[1], 64.0f / 255.0f);
    EXPECT_FLOAT_EQ(forward.getClearColour()[2], 0.0f);
    EXPECT_FLOAT_EQ(forward.getClearColour()[3], 128.0f / 255.0f);
    // Switched off the target goes; switched on again it comes back (when a device is ready).
    forward.createTarget();
    forward.setEnabled(false);
    EXPECT_FALSE(forward.isTargetCreated());
    forward.setEnabled(true);
    forward.createTarget();
    EXPECT_TRUE(forward.isTargetCreated());
}

// An "OBJEKT" element with only a name.
XMLNode namedElement(const std::wstring& name)
{
    XMLNode element(L"OBJEKT");
    element.addAttribute(new XMLAttribute(L"NAME", name));
    return element;
}

// An object of a list handed to the pass: its effect (by number, 0 none), transparency and
// whether it can draw.
class ListedObject : public BaseObjekt {
public:
    // The effect is borrowed and the string is shared by reference, so both must outlive the
    // object.
    ListedObject(const std::wstring& name, Effect* effect, bool transparent, bool drawable, std::string& drawn)
        : BaseObjekt(namedElement(name), nullptr)
        , m_effect(effect)
        , m_transparent(transparent)
        , m_drawable(drawable)
        , m_drawn(drawn)
    {
    }
    BaseObjekt* clone() const override { return nullptr; } // never copied here
    void calcBoundingBox() override {}
    void calcBoundingSphere() override {}
    // Fixed for the object's life and independent of the technique, so effect changes come only
    // from the order of the list.
    Effect* getEffect() const override { return m_effect; }
    bool isTransparent() const override { return m_transparent; }
    bool isDrawable() const override { return m_drawable; }
    void render(Camera*) override { m_drawn += toNarrow(getName()); }

private:
    Effect* m_effect;
    bool m_transparent, m_drawable;
    std::string& m_drawn;
};

TEST(RenderPassTest, EffectsAndBlendingSwitchOnlyWhereTheyChange)
{
    struct Case {
        int technique;
        const char* objects; // per object: effect 1, 2 or 0 (none), "t" transparent / "o" opaque / "x" not drawable
        const char* markers; // E effect changed, T transparent changed, the drawn objects' names
        // One signal for each effect opened plus one when the last is closed: two effects give 3,
        // and a pass that opens none gives 0.
        int effectSignals;
        const char* why;
    };
    // In "1o 2o 2t" effect 1 opens and sets blending (ET a). Effect 2 sets it again although b is
    // opaque too (ET b). Then c keeps the effect and changes only the blending (T c).
    const Case cases[] = {
        {T_DIFFUSE, "1o 1o 1o", "ET a b c", 2, "one effect: opened once, two signals (start and end)"},
        {T_DIFFUSE, "1t 1o", "ET a T b", 2, "opaque after transparent switches blending off"},
        {T_DIFFUSE, "1t 1t", "ET a b", 2, "two transparent in a row set the blend states once"},
        {T_DIFFUSE, "1o 2o 2t", "ET a ET b T c", 3, "a new effect sets the blend states again"},
        {T_DEPTH, "1t 1o 2t", "E a b E c", 3, "depth passes never switch blending"},
        {T_DEPTH_LINEAR, "1t 1o", "E a b", 2, "nor linear depth"},
        {T_SSOA, "1t 1o", "E a b", 2, "nor ambient occlusion"},
        {T_DIFFUSE, "0o 1x 1o", "ET c", 2, "no effect or not drawable: skipped"},
        {T_DIFFUSE, "0o", "", 0, "nothing drawn: no effect opened"},
    };
    for (const Case& c : cases) {
        RenderManager manager(32, 32);
        SceneGraph graph;
        Effect first, second;
        std::string drawn;
        std::vector<std::unique_ptr<ListedObject>> objects;
        RenderParams params;
        params.useObjects = true;
        // Keeps the objects in list order; the expected markers depend on it.
        params.sort = false;
        const std::string layout = c.objects;
        // Each object takes three characters, its two letters and a space, and the last has no
        // space. In "1o 2o 2t" the index runs 0, 3, 6.
        for (size_t i = 0; i + 1 < layout.size(); i += 3) {
            Effect* effect = layout[i] == '1' ? &first : layout[i] == '2' ? &second : nullptr;
            // The index gives the names a, b, c. They must stay one letter long, because the event
            // reader below knows objects by that length.
            const std::wstring name(1, wchar_t(L'a' + i / 3));
            objects.push_back(std::make_unique<ListedObject>(name, effect, layout[i + 1] == 't', layout[i + 1] != 'x', drawn));
            // The list holds plain pointers; the vector of unique_ptr stays the owner and,
            // declared before the pass, outlives it.
            params.objects.push_back(objects.back().get());
        }
        RenderPass pass(L"P", c.technique, 0, manager);
        // The graph stays empty: what is drawn comes from the list in the parameters.
        pass.setSceneGraph(&graph);
        pass.setRenderParams(params);
        pass.incActiveRefCnt();
        int signals = 0;
        has_slots listener;
        pass.effectChanged.connect(&listener, [&](RenderPass&, Effect*, Effect*) { ++signals; });

        setPerfEventRecording(true);
        // No camera is needed, since ListedObject::render ignores it.
        pass.render(nullptr);
        // Markers in a row form one word ("ET"); each drawn object's event is a word of its own.
        std::string markers;
        bool inMarkers = false;
        for (const PerfEventRecord& record : getRecordedPerfEvents()) {
            const bool marker = record.kind == PerfEventRecord::MARKER;
            // One-letter names tell the objects' events from the pass's own, which have longer
            // names.
            const bool object = record.kind == PerfEventRecord::BEGIN && record.name.size() == 1;
            // A space goes before the first marker of a run and before each object, except at the
            // very start: E, T, begin a gives "E", "ET", "ET a".
            if ((marker && !inMarkers) || object)
                markers += markers.empty() ? "" : " ";
            if (marker)
                markers += record.name == L"Effect Changed" ? "E" : "T";
            if (object)
                markers += toNarrow(record.name);
            // Other records, such as the ends of events, leave the state alone and so do not split
            // a run of markers.
            if (marker || object)
                inMarkers = marker;
        }
        // The recording is a global switch, turned off only after the records have been read.
        setPerfEventRecording(false);
        EXPECT_EQ(markers, c.markers) << c.why;
        EXPECT_EQ(signals, c.effectSignals) << c.why;
    }
}

TEST(RenderPassTest, TheTargetSizeFollowsTheDisplayWhereItIsMinusOne)
{
    RenderManager fixed(300, 200), display(-1, -1);
    int width = 0, height = 0;
    fixed.getTargetSize(width, height);
    EXPECT_EQ(width, 300);
    EXPECT_EQ(height, 200);
    // Both managers count into this one number, so a signal from the fixed one as well would make
    // it 2.
    int changes = 0;
    has_slots listener;
    display.targetSizeChanged.connect(&listener, std::function<void(RenderManager&)>([&](RenderManager&) { ++changes; }));
    fixed.targetSizeChanged.connect(&listener, std::function<void(RenderManager&)>([&](RenderManager&) { ++changes; }));
    display.onDisplayResized(800, 600);
    fixed.onDisplayResized(800, 600);
    EXPECT_EQ(changes, 1) << "only the manager that follows the display tells its targets";
}

} // namespace
