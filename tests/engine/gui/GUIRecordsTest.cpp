// Tests of the window state records: reading draw options, options and goals from GUI nodes,
// their copy rules (textures shared, animations cloned, layout managers never shared), and the
// goal interpolation with its texture modes and switches.

#include "engine/devices/D3DInterface.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/Texture2DAnimation.h"
#include "engine/graphics/TextureAnimationLibrary.h"
#include "engine/graphics/TextureManager.h"
#include "engine/gui/GUIAnimationsGoal.h"
#include "engine/gui/GUIDrawOptions.h"
#include "engine/gui/GUIInteractionState.h"
#include "engine/gui/GUIWindowOptions.h"
#include "tests/engine/core/LogCapture.h"
#include "tests/engine/gui/GUITestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace Lanthorn;
using GUITestSupport::parseNode;

namespace {

// Three named textures in the device's manager and an animation "Glow" in the library.
class GUIRecordsTest : public ::testing::Test {
protected:
    // The device's texture manager and the animation library are shared by the whole process, so
    // what is put in here is visible to the records when they look names up.
    void SetUp() override
    {
        for (const wchar_t* name : {L"Btn_Normal", L"Btn_Mark", L"Back"}) {
            Texture2D* texture = new Texture2D();
            texture->setName(name);
            manager()->addTexture(texture, true);
        }
        // A name is all the animation needs here: the tests ask whether a slot holds a clone and
        // never play it.
        XMLNode animations = parseNode(L"<ANIMATIONS><ANIMATION_2D NAME=\"Glow\"/></ANIMATIONS>");
        TextureAnimationLibrary::getInstance()->load(animations, L"test.ani");
    }
    void TearDown() override
    {
        // Both stores outlive the fixture. Without emptying them, the next SetUp would add the
        // same names on top of the old ones.
        TextureAnimationLibrary::getInstance()->reset();
        manager()->releaseAll();
    }

    static TextureManager* manager() { return D3DInterface::getInstance()->getTextureManager(); }
    static Texture2D* texture(const wchar_t* name) { return manager()->getTexture2D(name); }

    // Returning by value relies on the copy rules tested below: a temporary made on the way gives
    // its references back, so one loaded set counts as one texture reference.
    static GUIDrawOptions loadDrawOptions(const std::wstring& text)
    {
        XMLNode node = parseNode(text);
        GUIDrawOptions options;
        options.load(node);
        return options;
    }
};

TEST_F(GUIRecordsTest, DrawOptionsRead)
{
    // The colour text is hexadecimal in the order alpha, red, green, blue: 80 is 128 of 255 and FF
    // is 1. Words in a draw type are separated by spaces and combined as flags.
    const GUIDrawOptions options = loadDrawOptions(
        L"<DRAWOPTIONS ALPHA=\"0.25\" ACTIVE_BLEND=\"0.15\" MODULATE_COLOR=\"80FF0000\" EBENE=\"3\" CROSSBLEND=\"true\" "
        L"DRAW_USE_FRECT=\"0\" TEX_NORMAL=\"Btn_Normal\" TEX_BACKGROUND=\"Back\" ANI_MARK=\"Glow\">"
        L"<DRAW_TYPE X=\"REPEAT SDP_ALIGN_BACK\"/><BACK_DRAW_TYPE Y=\"CLAMP\"/></DRAWOPTIONS>");
    EXPECT_EQ(options.alpha, 0.25);
    // 0.15 has no exact binary form, so this exact comparison holds only while the value is read
    // in double precision; a detour through float would break it.
    EXPECT_EQ(options.activeBlend, 0.15);
    EXPECT_FLOAT_EQ(options.modulateColor.a, 128.0f / 255.0f);
    EXPECT_EQ(options.modulateColor.r, 1.0f);
    EXPECT_EQ(options.modulateColor.g, 0.0f);
    EXPECT_EQ(options.layer, 3u);
    EXPECT_FALSE(options.crossBlend) << "booleans are integers: \"true\" reads as false";
    EXPECT_FALSE(options.useFloatRect);
    EXPECT_EQ(options.drawTypeX, SDP_REPEAT | SDP_ALIGN_BACK);
    EXPECT_EQ(options.drawTypeY, SDP_SCALE) << "an absent axis keeps its set";
    // The background set has its own default, STRETCH, where the front set starts from SCALE; each
    // axis of each set is read independently.
    EXPECT_EQ(options.backDrawTypeX, SDP_STRETCH);
    EXPECT_EQ(options.backDrawTypeY, SDP_CLAMP);
    // Comparing pointers shows that the slot refers to the manager's texture itself, unlike the
    // animation slots, which hold clones.
    EXPECT_EQ(options.getTexNormal(), texture(L"Btn_Normal"));
    EXPECT_EQ(options.getTexBackground(), texture(L"Back"));
    ASSERT_NE(options.getAniMark(), nullptr);
    EXPECT_NE(options.getAniMark(), TextureAnimationLibrary::getInstance()->getAnimation(L"Glow"))
        << "the slot holds a clone, not the library's prototype";
}

// The slots are filled first and then read again with names nobody knows. The texture slot is
// emptied and the animation slot keeps the very same object, so the two kinds must not be handled
// alike.
TEST_F(GUIRecordsTest, UnknownNamesEmptyTextureSlotsButKeepAnimations)
{
    GUIDrawOptions options = loadDrawOptions(L"<DRAWOPTIONS TEX_MARK=\"Btn_Mark\" ANI_NORMAL=\"Glow\"/>");
    Texture2DAnimation* animation = options.getAniNormal();
    // Started after the first load, so only messages of the second one can contain the name.
    LogCapture log;
    XMLNode node = parseNode(L"<DRAWOPTIONS TEX_MARK=\"Missing\" ANI_NORMAL=\"Missing\"/>");
    options.loadTextures(node);
    EXPECT_EQ(options.getTexMark(), nullptr);
    EXPECT_EQ(options.getAniNormal(), animation);
    EXPECT_NE(log.text.find("Missing"), std::string::npos) << log.text;
}

TEST_F(GUIRecordsTest, CopiesShareTexturesAndCloneAnimations)
{
    Texture2D* normal = texture(L"Btn_Normal");
    // Taken before a record refers to the texture; later counts are relative to it, so references
    // held elsewhere do not matter.
    const int countAlone = normal->getRefCount();
    {
        // The records live in an inner block so that their destructors have run before the last
        // count. The count goes up by one each for the original, the copy and the assigned set,
        // giving 3.
        GUIDrawOptions original = loadDrawOptions(L"<DRAWOPTIONS TEX_NORMAL=\"Btn_Normal\" ANI_BACKGROUND=\"Glow\"/>");
        EXPECT_EQ(normal->getRefCount(), countAlone + 1);
        GUIDrawOptions copy(original);
        GUIDrawOptions assigned;
        assigned = original;
        EXPECT_EQ(copy.getTexNormal(), normal);
        EXPECT_EQ(assigned.getTexNormal(), normal);
        EXPECT_EQ(normal->getRefCount(), countAlone + 3);
        ASSERT_NE(copy.getAniBackground(), nullptr);
        EXPECT_NE(copy.getAniBackground(), original.getAniBackground());
        EXPECT_NE(assigned.getAniBackground(), original.getAniBackground());
        // The clone belongs to the copy alone. A higher count would leave it alive after the copy
        // is destroyed.
        EXPECT_EQ(copy.getAniBackground()->getRefCount(), 1);

        assigned = assigned; // self-assignment keeps everything
        EXPECT_EQ(assigned.getTexNormal(), normal);
        // Emptying a slot gives back this record's reference only: 3 becomes 2, and the original
        // and the copy keep theirs.
        assigned.setTexNormal(nullptr);
        EXPECT_EQ(normal->getRefCount(), countAlone + 2);
    }
    EXPECT_EQ(normal->getRefCount(), countAlone) << "every copy released its reference";
}

TEST_F(GUIRecordsTest, WindowOptionsRead)
{
    // Switches are read as integers, which is why the word "true" turns one off and 2 turns one
    // on. The check value is stored in one byte: 300 = 256 + 44 leaves 44.
    XMLNode node = parseNode(L"<OPTIONS VISIBLE=\"true\" ENABLED=\"0\" TEXTURE_CHECK_VALUE=\"300\" INPUT_IGNORE=\"3\" "
                             L"MOUSE_MOVE=\"2\" LAYOUTMANAGER=\"NULL\" LAYOUT_PARAM=\"LEFT\"/>");
    GUIWindowOptions options;
    options.load(node);
    EXPECT_FALSE(options.visible) << "\"true\" reads as false";
    EXPECT_FALSE(options.enabled);
    EXPECT_EQ(options.textureCheckValue, 44) << "the low byte of 300";
    EXPECT_EQ(options.inputIgnore, 3u);
    EXPECT_TRUE(options.mouseMove) << "any non-zero number is true";
    EXPECT_TRUE(options.canBringToFront) << "absent keys keep their defaults";
    // The word NULL stands for having no layout manager and is not looked up as the name of one.
    EXPECT_EQ(options.getLayoutManager(), nullptr);
    EXPECT_EQ(options.layoutParam, L"LEFT");
    const GUIWindowOptions copy(options);
    EXPECT_EQ(copy.layoutParam, L"LEFT");
    EXPECT_EQ(copy.textureCheckValue, 44);
}

TEST_F(GUIRecordsTest, GoalKeys)
{
    // The expected modes are plain numbers. rectMode is a set of bits, so -1 selects each block
    // and words add their bits; the two texture modes are single choices from 0 to 3.
    struct Case {
        const wchar_t* attributes;
        int rectMode;
        float share;
        int stateMode;
        int layerMode;
        const char* why;
    };
    // In the texture key the position of a word decides its target: the first sets the state
    // group, the second the layer group, and a third is ignored. Words are case-sensitive:
    // "start_goal" is unknown and leaves the first mode at 0, yet still uses up its place, so
    // START_STATIC sets the second to 3.
    const Case cases[] = {
        {L"", -1, 0.5f, 0, 0, "defaults: all blocks, share 0.5, both STATIC"},
        {L"INTERPOLATE_GUIRECT_MODE=\"POS NONE SIZE\"", 2, 0.5f, 0, 0, "NONE clears the words before it"},
        {L"INTERPOLATE_GUIRECT_MODE=\"PARAM POS\"", 5, 0.5f, 0, 0, "words add up"},
        {L"UEBERSCHWING_TIME_VERH=\"1.5\"", -1, 1.0f, 0, 0, "the share is clamped to 1"},
        {L"UEBERSCHWING_TIME_VERH=\"-2\"", -1, 0.0f, 0, 0, "and to 0"},
        {L"INTERPOLATE_TEXTURES=\"START_GOAL STATIC_GOAL START_STATIC\"", -1, 0.5f, 1, 2, "two words at most"},
        {L"INTERPOLATE_TEXTURES=\"start_goal START_STATIC\"", -1, 0.5f, 0, 3, "an unknown word leaves its slot"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        XMLNode node = parseNode(std::wstring(L"<ANIMATION_GOAL ") + c.attributes + L"/>");
        // The null pointers mean that no window state is given, so what the attributes leave open
        // comes from the defaults.
        const GUIAnimationsGoal goal(node, nullptr, nullptr, nullptr);
        EXPECT_EQ(goal.rectMode, c.rectMode);
        EXPECT_EQ(goal.overshootShare, c.share);
        EXPECT_EQ(goal.textureModeState, c.stateMode);
        EXPECT_EQ(goal.textureModeLayers, c.layerMode);
    }
}

TEST_F(GUIRecordsTest, GoalStartsFromTheGivenStateOrTheDefaults)
{
    GUIRect rect;
    rect.position.X_OFF = 40;
    GUIDrawOptions drawOptions;
    drawOptions.layer = 7;
    XMLNode node = parseNode(L"<ANIMATION_GOAL NAME=\"AN\" SPEED=\"3\"><DRAWOPTIONS ALPHA=\"0\"/></ANIMATION_GOAL>");
    // The node has no rectangle, so the given one is taken over. Its DRAWOPTIONS block overrides
    // just the alpha, and the layer 7 of the given state survives.
    const GUIAnimationsGoal withState(node, &rect, &drawOptions, nullptr);
    EXPECT_EQ(withState.getName(), L"AN");
    EXPECT_EQ(withState.speed, 3.0);
    EXPECT_EQ(withState.rect.position.X_OFF, 40);
    EXPECT_EQ(withState.drawOptions.layer, 7u);
    EXPECT_EQ(withState.drawOptions.alpha, 0.0);
    const GUIAnimationsGoal alone(node, nullptr, nullptr, nullptr);
    EXPECT_EQ(alone.rect, GUIRect()) << "without a GUIRECT and a state: all terms 0";
    EXPECT_EQ(alone.drawOptions.layer, 0u);
}

TEST_F(GUIRecordsTest, TextureModesPickTheSideOfEachGroup)
{
    // Each of the three sides has a texture of its own, so the one found in the result tells which
    // side was picked.
    GUIDrawOptions from, to, fixed;
    from.setTexNormal(texture(L"Btn_Normal"));
    to.setTexNormal(texture(L"Btn_Mark"));
    fixed.setTexNormal(texture(L"Back"));
    from.setTexBackground(texture(L"Btn_Normal"));
    to.setTexBackground(texture(L"Btn_Mark"));
    fixed.setTexBackground(texture(L"Back"));
    struct Case {
        int mode;
        const wchar_t* early; // t = 0.5
        const wchar_t* late;  // t = 0.51
    };
    // The sides change only above one half: START_STATIC still shows the start texture at t = 0.5
    // and the static one at 0.51.
    const Case cases[] = {
        {GUIDrawOptions::STATIC, L"Back", L"Back"},
        {GUIDrawOptions::START_GOAL, L"Btn_Normal", L"Btn_Mark"},
        {GUIDrawOptions::STATIC_GOAL, L"Back", L"Btn_Mark"},
        {GUIDrawOptions::START_STATIC, L"Btn_Normal", L"Back"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // The mode is applied to the state group here and to the layer group in the next call,
        // with the other group held at STATIC. Mixed-up arguments would therefore show in the
        // wrong texture.
        const GUIDrawOptions early = GUIDrawOptions::interpolate(from, to, fixed, 0.5, c.mode, GUIDrawOptions::STATIC);
        const GUIDrawOptions late = GUIDrawOptions::interpolate(from, to, fixed, 0.51, GUIDrawOptions::STATIC, c.mode);
        EXPECT_EQ(early.getTexNormal(), texture(c.early));
        EXPECT_EQ(early.getTexBackground(), texture(L"Back")) << "the other group stays static";
        EXPECT_EQ(late.getTexBackground(), texture(c.late));
        EXPECT_EQ(late.getTexNormal(), texture(L"Back"));
    }
}

TEST_F(GUIRecordsTest, DrawOptionsMixNumbersAndTruncateTheLayer)
{
    GUIDrawOptions from, to;
    from.alpha = 0.0;
    to.alpha = 1.0;
    from.layer = 2;
    to.layer = 5;
    to.modulateColor = D3DXCOLOR(0.0f, 0.5f, 1.0f, 1.0f);
    to.crossBlend = true;
    // The colour of `from` is the default white, so red is 1 - 1 x 0.6 = 0.4 and green 1 - 0.5 x
    // 0.6 = 0.7. Both modes are 0, which is STATIC, so the switches come from the third argument
    // and not from `to`.
    const GUIDrawOptions mixed = GUIDrawOptions::interpolate(from, to, GUIDrawOptions(), 0.6, 0, 0);
    EXPECT_DOUBLE_EQ(mixed.alpha, 0.6);
    EXPECT_EQ(mixed.layer, 3u) << "2 + 3 x 0.6 = 3.8 truncates to 3";
    EXPECT_FLOAT_EQ(mixed.modulateColor.r, 0.4f);
    EXPECT_FLOAT_EQ(mixed.modulateColor.g, 0.7f);
    EXPECT_FALSE(mixed.crossBlend) << "a STATIC state group keeps the static side's switches";
}

// Between the ends, `visible` holds if either side has it and `mouseMove` only if both do, so a
// window fading out stays visible until t = 1 but stops being movable at once.
TEST_F(GUIRecordsTest, OptionsBlendWithOrAndAndRules)
{
    GUIWindowOptions from, to;
    from.visible = true;
    to.visible = false;
    from.mouseMove = true;
    to.mouseMove = false;
    from.enabled = true;
    to.enabled = false;
    to.textureCheckValue = 99;
    struct Case {
        // The ends are special cases that copy one side. A t below 0 does not count as the start:
        // -0.5 gives the values of `to`.
        double t;
        bool visible, mouseMove, enabled;
        // `from` keeps the default of 16. At 0.55 `enabled` has already changed but this value has
        // not; at 0.7 it is 99.
        unsigned char checkValue;
    };
    const Case cases[] = {
        {0.0, true, true, true, 16},    // t = 0: all from's
        {0.3, true, false, true, 16},   // OR, AND, enabled switches at 0.5
        {0.55, true, false, false, 16}, // the check value switches at 0.6
        {0.7, true, false, false, 99},
        {1.0, false, false, false, 99}, // t = 1: all to's
        {-0.5, false, false, false, 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        const GUIWindowOptions out = GUIWindowOptions::interpolate(from, to, GUIWindowOptions(), c.t);
        EXPECT_EQ(out.visible, c.visible);
        EXPECT_EQ(out.mouseMove, c.mouseMove);
        EXPECT_EQ(out.enabled, c.enabled);
        EXPECT_EQ(out.textureCheckValue, c.checkValue);
    }
}

TEST_F(GUIRecordsTest, GoalInterpolationSwitchesAboveOneHalf)
{
    GUIAnimationsGoal a, b, fallback;
    a.name = L"A";
    b.name = L"B";
    a.rect.position.X_OFF = 0;
    b.rect.position.X_OFF = 100;
    // 555 and 66 can't result from mixing the two goals, so finding them in the output proves that
    // the fallback was used.
    fallback.rect.position.X_OFF = 555;
    fallback.rect.size.X_OFF = 66;
    b.interpolateDrawOptions = false;
    a.speed = 1.0;
    b.speed = 3.0;
    GUIAnimationsGoal out;
    // Numbers are mixed evenly at one half: the speed is 1 + 2 x 0.5 = 2 and the offset 50. The
    // name cannot be mixed and is still that of the first goal.
    GUIAnimationsGoal::interpolate(out, a, b, a, fallback, 0.5);
    EXPECT_EQ(out.name, L"A") << "names switch after 0.5";
    EXPECT_EQ(out.speed, 2.0);
    EXPECT_FALSE(out.interpolateDrawOptions) << "0.5 is not above 0.5";
    EXPECT_EQ(out.rect.position.X_OFF, 50.0f);
    GUIAnimationsGoal::interpolate(out, a, b, a, fallback, 0.51);
    EXPECT_EQ(out.name, L"B");

    // Only B moves rectangles: B's selected blocks over the fallback.
    a.interpolateRects = false;
    // With one side moving rectangles there is nothing to mix: at 0.75 the position is B's full
    // 100, not 75. The size is not among B's selected blocks and so comes from the fallback.
    b.rectMode = GUIRect::MODE_POSITION;
    GUIAnimationsGoal::interpolate(out, a, b, a, fallback, 0.75);
    EXPECT_EQ(out.rect.position.X_OFF, 100.0f);
    EXPECT_EQ(out.rect.size.X_OFF, 66.0f);
    // Neither does: the fallback (the window's own state) stays.
    b.interpolateRects = false;
    GUIAnimationsGoal::interpolate(out, a, b, a, fallback, 0.75);
    EXPECT_EQ(out.rect, fallback.rect);
}

// The times start at different non-zero values, so a setter that clears the wrong ones is noticed.
// None is negative, so a sum of 0 means that both times of the pair were cleared.
TEST(GUIInteractionStateTest, StateChangesRestartTheirTimes)
{
    GUIInteractionState state;
    state.focusedSeconds = 3.0;
    state.unfocusedSeconds = 2.0;
    state.markedSeconds = 1.0;
    state.pressedSeconds = 4.0;
    state.releasedSeconds = 5.0;
    state.setFocused(true);
    EXPECT_TRUE(state.focused);
    EXPECT_EQ(state.focusedSeconds + state.unfocusedSeconds, 0.0);
    EXPECT_EQ(state.markedSeconds, 1.0) << "the mark times stay";
    state.setMarked(false);
    // Changing the mark clears its own time, which the change of focus above had left at 1.
    EXPECT_EQ(state.markedSeconds, 0.0);
    state.setPressed(false);
    EXPECT_EQ(state.pressedSeconds + state.releasedSeconds, 0.0);
}

} // namespace
