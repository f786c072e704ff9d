// Tests of texture animations: the frame shown for each position and play type, updates with
// their bounds signal and the ONCE hold, speed terms on the engine clock, clones and reloads,
// the saved state, direction sets, the mapping of draw pieces onto frame parts, and the drawn
// frame in real pixels on an offscreen device.

#define QUINDLE_TEST_COMPILES_SHADERS
#include "tests/platform/OffscreenTestSupport.h"

#include "tests/engine/devices/GLDeviceTestSupport.h"

#include "engine/core/LanthornEngine.h"
#include "engine/core/Numbers.h"
#include "engine/core/PerfTimer.h"
#include "engine/core/Random.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/devices/D3DInterface.h"
#include "engine/graphics/BaseSprite.h"
#include "engine/graphics/D3DXSpriteStandIn.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/Texture2DAnimation.h"
#include "engine/graphics/TextureManager.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

using namespace Lanthorn;

namespace {

// The offscreen device of the program (textures live in GL); the textures the tests register
// are released before it goes.
class DeviceEnvironment : public ::testing::Environment {
public:
    // Runs once before the first test. Asking for the device here makes a failed start show up as
    // one clear failure instead of a null device inside some test.
    void SetUp() override { ASSERT_NE(DeviceTest::device(), nullptr); }
    // Runs after the last test. The tests never release the pointers they get from
    // addDeviceTexture, so this call ends those textures while the device still exists.
    void TearDown() override { D3DInterface::getInstance()->getTextureManager()->releaseAll(); }
};
// The initializer registers the environment during static initialization, before the tests are
// run. GoogleTest takes ownership of the object, so it must not be deleted here, and the variable
// exists just to make the call happen.
const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new DeviceEnvironment);

// Releases an animation made with new (a clone) at the end of a scope.
struct Released {
    // Animations are reference counted, so the smart pointer gives back its one reference instead
    // of deleting. A new animation and a fresh clone each start with that one reference, which is
    // what lets AnimationPtr hold either.
    void operator()(Texture2DAnimation* animation) const { animation->release(); }
};
using AnimationPtr = std::unique_ptr<Texture2DAnimation, Released>;

XMLNode parse(const std::wstring& text)
{
    XMLNode root;
    // A parse failure is recorded but does not stop the test: the caller still gets the root,
    // possibly empty, so later failures may just follow from this one. The failing text is
    // narrowed character by character, which is enough for the ASCII definitions used here.
    EXPECT_TRUE(readXML(root, text, 1)) << std::string(text.begin(), text.end());
    return root;
}

// An animation of `count` frames without textures; frame i is (i + 1) pixels wide, so the
// width of the current frame tells its index.
AnimationPtr makeAnimation(unsigned count, const std::wstring& attributes = L"")
{
    // The attributes are pasted into the tag as they are, so callers pass complete NAME="value"
    // pairs. With an empty string the animation has the default speed of 20 frames per second, no
    // play flags, and is not playing, which the numbers in the tests below rely on.
    std::wstring text = L"<ANIMATION_2D NAME=\"A\" " + attributes + L">";
    for (unsigned i = 0; i < count; ++i)
        text += L"<FRAME FRAME_SIZE=\"" + std::to_wstring(i + 1) + L"\"/>";
    text += L"</ANIMATION_2D>";
    XMLNode root = parse(text);
    // The definition node is a local that dies on return, while the animation lives on. Tests that
    // reload or clone with RELOAD_ON_CLONE therefore also show that the animation does not depend
    // on the caller's node.
    return AnimationPtr(new Texture2DAnimation(root));
}

// The index of the frame shown, told by its width; -1 for the empty frame.
int shownFrame(const Texture2DAnimation& animation)
{
    // Frame i was made i + 1 wide, so a width of 3 means frame 2. The empty frame has width 0 and
    // gives -1. This holds just for animations from makeAnimation, not for ones cut from textures.
    return int(animation.getCurrentFrame()->width) - 1;
}

// Counts the emissions of an animation's bounds signal.
struct BoundsCounter : has_slots {
    int count = 0;
    void onBounds(Texture2DAnimation*) { ++count; }
};

// A 2D texture of the given size, registered in the device's texture manager.
Texture2D* addDeviceTexture(const std::wstring& name, unsigned width, unsigned height)
{
    auto* texture = new Texture2D();
    // The name is what the TEXTUR attribute of a definition refers to, so the texture needs it
    // before it is registered, and it has to be registered before the animation using it is built.
    // Names must differ between tests, because the textures stay in the manager until the
    // environment's TearDown.
    texture->setName(name);
    EXPECT_TRUE(texture->createEmpty(width, height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED));
    D3DInterface::getInstance()->getTextureManager()->addTexture(texture, true);
    return texture;
}

} // namespace

// [SECTION] Frame choice

TEST(Texture2DAnimation, FrameShownForEachPositionAndPlayType)
{
    // With n = 4 frames, the table pins down the order of the steps: truncate, then wrap (or clamp
    // with ONCE), then reflect the second half when going back and forth, then raise a negative
    // index by n. For example, back and forth at 5 gives 2 * 4 - 5 - 1 = 2, and looping at -9
    // gives -1, then 3.
    const unsigned FB = Texture2DAnimation::FORWARD_BACKWARD;
    const unsigned ONCE = Texture2DAnimation::ONCE;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        unsigned flags;
        float position;
        int frame;
        const char* why;
    };
    const Case cases[] = {
        {0, 0.0f, 0, "start"},
        {0, 2.9f, 2, "the position is truncated"},
        {0, 10.0f, 2, "looping: 10 mod 4"},
        {0, -1.0f, 3, "a negative position shows the frames from the end"},
        {0, -0.5f, 0, "truncated toward zero"},
        {0, -9.0f, 3, "-9 mod 4 is -1, raised to 3"},
        {0, nan, 0, "not a number shows frame 0"},
        {0, inf, 0, "an infinite position shows frame 0"},
        {0, 1e30f, 0, "a huge position is still a multiple of 4, with no overflow"},
        {FB, 0.0f, 0, "back and forth: 0 1 2 3 3 2 1 0"},
        {FB, 3.0f, 3, ""},
        {FB, 4.0f, 3, "the last frame twice"},
        {FB, 5.0f, 2, ""},
        {FB, 7.0f, 0, ""},
        {FB, 8.0f, 0, "the next round"},
        {FB, 9.0f, 1, ""},
        {FB, -1.0f, 3, "-1 mod 8 is -1, raised to 3"},
        {ONCE, 3.0f, 3, "held at the end by update, shown as it is"},
        {ONCE, 4.0f, -1, "a position of n (only readState sets it) shows the empty frame"},
        {ONCE, 100.0f, -1, "clamped to n"},
        {ONCE, -2.0f, 2, "clamped to -n, then raised"},
        {ONCE | FB, 7.0f, 0, "reflected: 2n - 7 - 1"},
        {ONCE | FB, 50.0f, 3, "clamped to 2n = 8, reflected to -1, raised to 3"},
    };
    // One animation serves every case. That works because each round sets both the flags and the
    // position, so nothing carries over from the case before.
    AnimationPtr animation = makeAnimation(4);
    for (const Case& c : cases) {
        animation->setPlayFlags(c.flags);
        // The node holds FRAME alone, so the flags set just above survive the read. Going through
        // readState is what lets the table use positions such as 4 or 100 with ONCE, which
        // setPosition would pull back into range first.
        XMLNode state;
        // NaN and infinities as a file may spell them: the float setter writes none.
        state.addAttribute(std::isfinite(c.position) ? new XMLAttribute(L"FRAME", c.position)
                                                     : new XMLAttribute(L"FRAME", formatG(c.position)));
        animation->readState(state); // sets the position without clamping or signals
        if (std::isnan(c.position) || std::isinf(c.position)) {
            // The attribute text of NaN and infinities reads back as such.
            EXPECT_TRUE(!std::isfinite(animation->getPosition())) << c.why;
        }
        EXPECT_EQ(shownFrame(*animation), c.frame)
            << "flags " << c.flags << ", position " << c.position << ": " << c.why;
    }
}

TEST(Texture2DAnimation, WithoutFramesEverythingIsEmpty)
{
    // PLAY makes the animation run from the start, so the update below takes the playing path with
    // a frame count of zero, where wrapping a position by the count would have nothing to divide
    // by.
    AnimationPtr animation = makeAnimation(0, L"PLAY=\"1\"");
    EXPECT_EQ(animation->getFrameCount(), 0u);
    EXPECT_EQ(animation->getFrame(0), nullptr);
    // Callers may use the current frame without a null check: when there is nothing to show they
    // get an empty frame with no parts, no texture and zero size. getFrame differs and returns
    // null for an index out of range.
    const AnimationFrame* empty = animation->getCurrentFrame();
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->parts.empty());
    EXPECT_EQ(empty->texture, nullptr);
    EXPECT_EQ(empty->width, 0.0f);
    animation->update(1.0);
    // Compares addresses, not contents: the same empty frame object is handed out again after an
    // update.
    EXPECT_EQ(animation->getCurrentFrame(), empty);

    AnimationPtr four = makeAnimation(4);
    EXPECT_NE(four->getFrame(3), nullptr);
    EXPECT_EQ(four->getFrame(4), nullptr) << "an index equal to the frame count";
}

// [SECTION] Updates

TEST(Texture2DAnimation, UpdateAdvancesOnlyWhilePlaying)
{
    AnimationPtr animation = makeAnimation(4);
    int startedCount = 0;
    // A bare has_slots serves as the receiver that the signal ties the lambda to. The lambda
    // itself just needs the counter.
    has_slots listener;
    animation->started.connect(&listener, [&](Texture2DAnimation*) { ++startedCount; });

    // Half a second at speed 20 would move the position to 10, so a position still at 0 shows that
    // the update was ignored and not merely small.
    animation->update(0.5);
    EXPECT_EQ(animation->getPosition(), 0.0f) << "not playing yet";
    animation->play();
    animation->play();
    EXPECT_EQ(startedCount, 1) << "play emits only when it starts";
    animation->update(0.5);
    EXPECT_EQ(animation->getPosition(), 10.0f) << "speed 20 x 0.5 s; the position is not wrapped";
    EXPECT_EQ(shownFrame(*animation), 2);

    animation->setSpeed(-20.0f);
    // The step is -20 x 0.55 = -11, taking the stored position from 10 to -1. It is compared with
    // a tolerance because 0.55 has no exact binary form.
    animation->update(0.55);
    EXPECT_FLOAT_EQ(animation->getPosition(), -1.0f);
    EXPECT_EQ(shownFrame(*animation), 3) << "running backward past 0 shows the last frame";
}

TEST(Texture2DAnimation, BoundsSignalAndTheOnceHold)
{
    const unsigned FB = Texture2DAnimation::FORWARD_BACKWARD;
    const unsigned ONCE = Texture2DAnimation::ONCE;
    BoundsCounter bounds;

    // Back and forth: the update that reaches 8 emits, and so does every later one.
    AnimationPtr loop = makeAnimation(4);
    // In this mode a full round is 2n = 8 positions, there and back, so the bound lies at 8 and
    // not at the frame count of 4.
    loop->boundsReached.connect(&bounds, &BoundsCounter::onBounds);
    loop->setPlayFlags(FB);
    loop->play();
    loop->update(0.35); // 7
    EXPECT_EQ(bounds.count, 0);
    loop->update(0.05); // 8
    EXPECT_EQ(bounds.count, 1);
    EXPECT_EQ(shownFrame(*loop), 0);
    // The position goes on to 9 and is not wrapped back when the signal fires. A listener that
    // should react once per animation has to stop it or disconnect itself.
    loop->update(0.05);
    EXPECT_EQ(bounds.count, 2) << "a looping animation that left the range emits every update";

    // ONCE: carried to 4.5, held at 3; it climbs back to 4 and is reset to 3 again.
    bounds.count = 0;
    AnimationPtr once = makeAnimation(4);
    once->boundsReached.connect(&bounds, &BoundsCounter::onBounds);
    once->setPlayFlags(ONCE);
    once->play();
    // The step is 20 x 0.225 = 4.5, past the end at 4. With ONCE the update emits the signal and
    // then holds the position at n - 1 = 3, the last one that still shows a frame; at 4 the empty
    // frame would appear.
    once->update(0.225);
    EXPECT_EQ(bounds.count, 1);
    EXPECT_EQ(once->getPosition(), 3.0f);
    // One more step of 1 reaches exactly 4, which already counts as the end for update. The
    // animation is still playing, so ONCE does not mean that the signal comes just once.
    once->update(0.05);
    EXPECT_EQ(bounds.count, 2);
    EXPECT_EQ(once->getPosition(), 3.0f);
    EXPECT_EQ(shownFrame(*once), 3) << "the last frame stays on screen";
    EXPECT_TRUE(once->isPlaying());

    // ONCE backward is held at 0.
    once->setSpeed(-20.0f);
    // The step of -20 would lead from 3 to -17. Holding at 0 keeps the first frame on screen,
    // whereas a negative position would be read as a frame counted from the end.
    once->update(1.0);
    EXPECT_EQ(once->getPosition(), 0.0f);

    // ONCE with back and forth: reaching 8 becomes 7, which shows frame 0.
    AnimationPtr both = makeAnimation(4);
    both->setPlayFlags(ONCE | FB);
    both->play();
    // The step is 20 x 0.4 = 8, the full round for four frames. The hold is at 2n - 1 = 7, which
    // is reflected to 2 * 4 - 7 - 1 = 0, so the animation ends on the frame it began with.
    both->update(0.4);
    EXPECT_EQ(both->getPosition(), 7.0f);
    EXPECT_EQ(shownFrame(*both), 0);
}

TEST(Texture2DAnimation, SetPositionSignalsOutsideTheRangeAndClampsOnce)
{
    BoundsCounter bounds;
    AnimationPtr animation = makeAnimation(4);
    animation->boundsReached.connect(&bounds, &BoundsCounter::onBounds);
    // setPosition tests for strictly beyond the frame count, while update already reacts on
    // reaching it. Code that moves the position by hand therefore gets no signal at exactly 4.
    animation->setPosition(4.0f);
    EXPECT_EQ(bounds.count, 0) << "a position equal to the frame count emits nothing here, unlike update";
    animation->setPosition(4.5f);
    EXPECT_EQ(bounds.count, 1);
    animation->setPosition(-0.5f);
    EXPECT_EQ(bounds.count, 2);
    EXPECT_EQ(animation->getPosition(), -0.5f) << "without ONCE nothing is clamped";

    animation->setPlayFlags(Texture2DAnimation::ONCE);
    // The clamp is symmetric here: 9 becomes n - 1 = 3 and -9 becomes -3. That differs from
    // update, which holds a backward ONCE animation at 0.
    animation->setPosition(9.0f);
    EXPECT_EQ(animation->getPosition(), 3.0f);
    animation->setPosition(-9.0f);
    EXPECT_EQ(animation->getPosition(), -3.0f);
    animation->setPlayFlags(Texture2DAnimation::ONCE | Texture2DAnimation::FORWARD_BACKWARD);
    // With both flags the limit is 2 * (n - 1) = 6, one less than the 7 at which update holds. The
    // two limits are separate rules, so changing one does not carry over to the other.
    animation->setPosition(9.0f);
    EXPECT_EQ(animation->getPosition(), 6.0f);
}

TEST(Texture2DAnimation, ListenerMayReleaseTheAnimationOnBounds)
{
    // A particle ends itself (releases its animation) when the bounds are reached.
    Texture2DAnimation* animation = makeAnimation(2).release();
    has_slots particle;
    bool ended = false;
    // The release happens inside the emission, while update is still on the call stack. This is
    // the rule the test guards: once the signal has been emitted, update must not touch the
    // animation again unless it knows that it still exists.
    animation->boundsReached.connect(&particle, [&](Texture2DAnimation* a) {
        ended = true;
        a->release();
    });
    animation->play();
    animation->update(1.0); // the sanitizer build catches a use after the release
    // Checks a local flag because the animation is gone by now and cannot be asked anything.
    EXPECT_TRUE(ended);
}

TEST(Texture2DAnimation, SpeedTermReadsTheEngineClock)
{
    // The manual source replaces the system time, so the clock moves just when the test advances
    // it. It has to exist before the first clock update.
    Platform::ManualTickSource ticks(0);
    PerfTimer* clock = LanthornEngine::getInstance()->getPerfTimer();
    // This first update absorbs the jump from whatever time the clock held to the manual source.
    // Without it the next difference would not be exactly the 100 ticks advanced below.
    clock->update(); // from the fake clock's time on
    ticks.advance(100);
    clock->update(); // 0.1 s of real and game time

    // Both terms come to 0.1 x 10 = 1 after the step of 100 ms, so the two animations start out
    // alike and part just when the game is paused.
    AnimationPtr real = makeAnimation(4, L"ANIMSPEED_TERM=\"D_TIME_UP * 10\"");
    AnimationPtr game = makeAnimation(4, L"ANIMSPEED_TERM=\"D_TIME * 10\"");
    real->play();
    game->play();
    real->update(0.5);
    game->update(0.5);
    EXPECT_FLOAT_EQ(real->getPosition(), 10.0f) << "term 1 x speed 20 x 0.5 s";
    EXPECT_FLOAT_EQ(game->getPosition(), 10.0f);

    // While paused, the game time difference is 0, so the second term becomes 0 and its step
    // vanishes. The real time term stays at 1 and adds another 10. This also shows that the term
    // is evaluated at each update and not once when loading.
    clock->setPause(1, true);
    ticks.advance(100);
    clock->update();
    real->update(0.5);
    game->update(0.5);
    EXPECT_FLOAT_EQ(real->getPosition(), 20.0f) << "real time runs on while the game is paused";
    EXPECT_FLOAT_EQ(game->getPosition(), 10.0f) << "game time stands still";
    // The clock belongs to the engine singleton and is shared by the whole program, so a pause
    // left on would stop game time for the tests that follow.
    clock->setPause(1, false);
}

TEST(Texture2DAnimation, NonFiniteSpeedTermSkipsTheStep)
{
    BoundsCounter bounds;
    // The term divides by zero and has no finite value. PLAY starts the animation while loading,
    // so the update really tries to take a step.
    AnimationPtr animation = makeAnimation(4, L"ANIMSPEED_TERM=\"1 / 0\" PLAY=\"1\"");
    animation->boundsReached.connect(&bounds, &BoundsCounter::onBounds);
    // Position 2 lies inside the range and emits nothing, so the count of 0 below speaks for the
    // update alone. An infinite position would have left the range and could never be brought back
    // by later steps.
    animation->setPosition(2.0f);
    animation->update(0.1);
    EXPECT_EQ(animation->getPosition(), 2.0f) << "the position stays usable instead of becoming infinite";
    EXPECT_EQ(bounds.count, 0);
}

// [SECTION] Copies, reloads and saved state

TEST(Texture2DAnimation, CloneCopiesThePlayStateButNotTheListeners)
{
    // Each value differs from its default, so a clone that merely started afresh would fail the
    // checks below.
    AnimationPtr prototype = makeAnimation(4, L"ANIMSPEED=\"12\" PLAY_TYPE=\"FORWARD_BACKWARD\" ANIMSPEED_TERM=\"rand[ 1 , 3 ]\"");
    BoundsCounter bounds;
    prototype->boundsReached.connect(&bounds, &BoundsCounter::onBounds);
    prototype->play();
    prototype->setPosition(2.0f);

    AnimationPtr copy(prototype->clone());
    EXPECT_EQ(copy->getRefCount(), 1);
    EXPECT_EQ(copy->getName(), prototype->getName());
    EXPECT_EQ(copy->getFrameCount(), 4u);
    EXPECT_EQ(copy->getSpeed(), 12.0f);
    EXPECT_EQ(copy->getPlayFlags(), Texture2DAnimation::FORWARD_BACKWARD);
    EXPECT_TRUE(copy->isPlaying());
    EXPECT_EQ(copy->getPosition(), 2.0f);
    ASSERT_NE(copy->getSpeedTerm(), nullptr);
    // The random part of the term is settled when the definition is read and not at each
    // evaluation; otherwise even two evaluations of the same term could differ.
    EXPECT_EQ(evaluate(*copy->getSpeedTerm(), nullptr), evaluate(*prototype->getSpeedTerm(), nullptr))
        << "the term is copied with its random value";

    // Position 100 is out of range and makes the copy emit. Had the connection been copied too,
    // the prototype's counter would rise.
    copy->setPosition(100.0f);
    EXPECT_EQ(bounds.count, 0) << "the copy's signal has no listeners";
    EXPECT_EQ(prototype->getPosition(), 2.0f) << "independent play states";
}

TEST(Texture2DAnimation, RandomSpeedIsDrawnAgainOnlyWithReloadOnClone)
{
    const RandomState kept = getRandomState();
    // Puts the generator into its default state so that each run draws the same speeds. This must
    // come before the animations are built, because their constructors already draw from the range
    // 10 to 30. The previous state is put back at the end.
    setRandomState(RandomState());
    AnimationPtr copied = makeAnimation(4, L"ANIMSPEED=\"10 30\"");
    AnimationPtr reloaded = makeAnimation(4, L"ANIMSPEED=\"10 30\" RELOAD_ON_CLONE=\"1\" START_FRAME=\"0 4\"");
    for (const AnimationPtr* source : {&copied, &reloaded}) {
        EXPECT_GE((*source)->getSpeed(), 10.0f);
        EXPECT_LE((*source)->getSpeed(), 30.0f);
    }
    // A single new draw might happen to equal the old speed, so it is enough that one of five
    // clones differs. The plain clones, in contrast, must match their source every time.
    bool anotherSpeed = false;
    for (int i = 0; i < 5; ++i) {
        AnimationPtr a(copied->clone());
        EXPECT_EQ(a->getSpeed(), copied->getSpeed());
        AnimationPtr b(reloaded->clone());
        EXPECT_GE(b->getSpeed(), 10.0f);
        EXPECT_LE(b->getSpeed(), 30.0f);
        // START_FRAME is a range as well, and the reload draws the position from it, so the clone
        // does not take over the position of its source.
        EXPECT_GE(b->getPosition(), 0.0f);
        EXPECT_LE(b->getPosition(), 4.0f);
        EXPECT_EQ(b->getFrameCount(), 4u) << "the reload reads the frames again";
        anotherSpeed = anotherSpeed || b->getSpeed() != reloaded->getSpeed();
    }
    EXPECT_TRUE(anotherSpeed);
    setRandomState(kept);
}

TEST(Texture2DAnimation, ReloadRestoresTheDefinedStartState)
{
    AnimationPtr animation = makeAnimation(3, L"RELOAD_ON_CLONE=\"1\" ANIMSPEED=\"7\" PLAY_TYPE=\"ONCE\" REVERSE=\"1\"");
    EXPECT_EQ(shownFrame(*animation), 2) << "REVERSE reverses the loaded list";
    // The next four calls change the speed, the playing state, the flags and the order, so that
    // the reload has something to undo in each of them.
    animation->setSpeed(1.0f);
    animation->play();
    animation->setPlayFlags(0);
    animation->setReversed(false);
    EXPECT_EQ(shownFrame(*animation), 0) << "setReversed(false) restores the order as loaded";

    // Reversal has to be applied once to the freshly read list. Appending to the old frames would
    // give 6 instead of 3, and reversing twice would show frame 0 instead of 2.
    animation->reload();
    EXPECT_EQ(animation->getSpeed(), 7.0f);
    EXPECT_FALSE(animation->isPlaying());
    EXPECT_EQ(animation->getPlayFlags(), Texture2DAnimation::ONCE);
    EXPECT_EQ(animation->getFrameCount(), 3u) << "frames are read afresh, not appended";
    EXPECT_TRUE(animation->isReversed());
    EXPECT_EQ(shownFrame(*animation), 2);
}

TEST(Texture2DAnimation, StateRoundTripsThroughANode)
{
    AnimationPtr source = makeAnimation(4, L"PLAY_TYPE=\"ONCE FORWARD_BACKWARD\"");
    source->play();
    // Both this speed and the position 2.75 are exact in binary and short in decimal, so they can
    // be compared for equality after passing through an attribute.
    source->setSpeed(-12.5f);
    source->setPosition(2.75f);
    XMLNode state;
    source->writeState(state);
    // Stops the test when the count is off, because the lines below use the attributes by index
    // without a null check. Their order is part of what is tested.
    ASSERT_EQ(state.getAttributeCount(), 4u);
    EXPECT_EQ(state.getAttributeAt(0)->getName(), L"PLAY");
    EXPECT_EQ(state.getAttributeAt(1)->getName(), L"SPEED");
    EXPECT_EQ(state.getAttributeAt(2)->getName(), L"PLAYTYPE");
    EXPECT_EQ(state.getAttributeAt(3)->getName(), L"FRAME");

    AnimationPtr target = makeAnimation(4);
    int startedCount = 0;
    has_slots listener;
    target->started.connect(&listener, [&](Texture2DAnimation*) { ++startedCount; });
    target->readState(state);
    EXPECT_TRUE(target->isPlaying());
    EXPECT_EQ(startedCount, 0) << "reading the state emits nothing";
    EXPECT_EQ(target->getSpeed(), -12.5f);
    // Both flags together make 3, so they are two separate bits stored as one number.
    EXPECT_EQ(target->getPlayFlags(), 3u);
    EXPECT_EQ(target->getPosition(), 2.75f);

    // A node with SPEED alone: readState overwrites what it finds and leaves the rest, so a caller
    // who wants a full reset has to supply all four attributes.
    XMLNode partial;
    partial.addAttribute(new XMLAttribute(L"SPEED", 3.0f));
    target->readState(partial);
    EXPECT_TRUE(target->isPlaying()) << "missing keys keep their values";
    EXPECT_EQ(target->getSpeed(), 3.0f);
}

// [SECTION] Direction sets

TEST(Texture2DAnimation360, NearestSetByPlainDifferenceFirstWinsTies)
{
    // The widths differ per direction and the sets below have 1, 2, 3 and 1 frames, so the frame
    // count tells most of the sets apart. The textures must be registered before the animation is
    // built.
    addDeviceTexture(L"AN_Dir0", 8, 8);
    addDeviceTexture(L"AN_Dir90", 16, 8);
    addDeviceTexture(L"AN_Dir180", 24, 8);
    addDeviceTexture(L"AN_Dir270", 32, 8);
    XMLNode root = parse(
        L"<ANIMATION_2D NAME=\"Turner\" TYPE=\"360\" ANGLE=\"100\">"
        L"<ANGLE ANGLE=\"0\"><FRAMES TEXTUR=\"AN_Dir0\"/></ANGLE>"
        L"<ANGLE ANGLE=\"90\"><FRAMES TEXTUR=\"AN_Dir90\"/><FRAMES TEXTUR=\"AN_Dir90\"/></ANGLE>"
        L"<ANGLE ANGLE=\"180\"><FRAMES TEXTUR=\"AN_Dir180\"><FRAME_PARAMS ANZ_FRAMES=\"3\" SPALTEN=\"3\" RECT_START=\"0 0 8 8\"/></FRAMES></ANGLE>"
        L"<ANGLE ANGLE=\"270\"><FRAMES TEXTUR=\"AN_Dir270\"/></ANGLE>"
        L"</ANIMATION_2D>");
    AnimationPtr owner(new Texture2DAnimation360(root));
    auto* animation = static_cast<Texture2DAnimation360*>(owner.get());
    ASSERT_EQ(animation->getAngleSets().size(), 4u);
    // The given angle of 100 is 10 away from 90 and 80 away from 180, so the second set with its
    // two frames is current right after loading.
    EXPECT_EQ(animation->getFrameCount(), 2u) << "the ANGLE attribute picked the set at 90";

    struct Case {
        float set;
        float angle;
        float nearest;
    };
    // Angles are first brought into the range from 0 up to 360, then compared by plain difference.
    // For 350 the set at 270 is 80 away and the set at 0 is 350 away, so 270 wins although 0 is
    // closer on the circle. At 45 the sets at 0 and 90 are equally far.
    const Case cases[] = {
        {-45.0f, 315.0f, 270.0f},
        {45.0f, 45.0f, 0.0f},     // a tie: the first set wins
        {350.0f, 350.0f, 270.0f}, // plain difference, not around the circle
        {720.0f, 0.0f, 0.0f},
        {-1e30f, 240.0f, 270.0f}, // no endless adding of 360: the exact remainder
    };
    for (const Case& c : cases) {
        animation->setAngle(c.set);
        EXPECT_FLOAT_EQ(animation->getAngle(), c.angle) << c.set;
        ASSERT_NE(animation->getCurrentSet(), nullptr);
        EXPECT_EQ(animation->getCurrentSet()->angle, c.nearest) << c.set;
    }
    animation->setAngle(180.0f);
    ASSERT_EQ(animation->getFrameCount(), 3u);
    // Three columns of 8 pixels starting at 0 put the third frame at 16 to 24, which is the right
    // end of the 24 pixel wide texture.
    EXPECT_EQ(animation->getFrame(2)->rect.left, 16);
    EXPECT_EQ(animation->getFrame(2)->rect.right, 24);

    AnimationPtr copy(animation->clone());
    auto* turned = dynamic_cast<Texture2DAnimation360*>(copy.get());
    ASSERT_NE(turned, nullptr) << "a clone keeps the class";
    EXPECT_EQ(turned->getAngle(), 180.0f);
    EXPECT_EQ(turned->getAngleSets().size(), 4u);
    EXPECT_EQ(turned->getFrameCount(), 3u);
    // Turning the copy to 0 switches it to a set with one frame. The original must keep its three,
    // so clones can face different ways at the same time.
    turned->setAngle(0.0f);
    EXPECT_EQ(animation->getFrameCount(), 3u) << "the sets of the copy are its own";
}

// [SECTION] Drawing

TEST(Texture2DAnimation, PiecesAreClippedToTheFrameParts)
{
    Texture2D* left = addDeviceTexture(L"AN_PartLeft", 64, 64);
    Texture2D* right = addDeviceTexture(L"AN_PartRight", 64, 64);
    // A 20 x 10 frame of two parts: the left half shows 10 x 10 pixels of one texture, the
    // right half of the other.
    XMLNode root = parse(
        L"<ANIMATION_2D NAME=\"Halves\"><FRAME FRAME_SIZE=\"20 10\">"
        L"<FRAME_PART TEXTUR=\"AN_PartLeft\" TEX_RECT=\"0 0 10 10\" RB=\"-10 0\"/>"
        L"<FRAME_PART TEXTUR=\"AN_PartRight\" TEX_RECT=\"30 20 40 30\" TL=\"10 0\"/>"
        L"</FRAME></ANIMATION_2D>");
    Texture2DAnimation animation(root);

    // Drawn at (100, 50) twice the size: each part becomes one piece of its half.
    SpriteDrawParams placement(D3DXVECTOR2(100, 50), D3DXVECTOR2(40, 20), 0.0f, D3DXVECTOR2(0, 0));
    // The box of 40 x 20 is twice the frame's 20 x 10, so the scale is 2 on both axes. The second
    // part starts 10 frame pixels in, which puts it at 100 + 10 * 2 = 120, while its source
    // rectangle stays in texture pixels and is not scaled.
    std::vector<SpriteDrawPiece> pieces = animation.buildDrawPieces(placement, SDP_SCALE, SDP_SCALE);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0].texture, left);
    EXPECT_EQ(pieces[0].sourceRect.left, 0);
    EXPECT_EQ(pieces[0].sourceRect.right, 10);
    EXPECT_FLOAT_EQ(pieces[0].translation.x, 100.0f);
    EXPECT_EQ(pieces[1].texture, right);
    EXPECT_EQ(pieces[1].sourceRect.left, 30);
    EXPECT_EQ(pieces[1].sourceRect.top, 20);
    EXPECT_EQ(pieces[1].sourceRect.right, 40);
    EXPECT_EQ(pieces[1].sourceRect.bottom, 30);
    EXPECT_FLOAT_EQ(pieces[1].translation.x, 120.0f) << "moved right by half the frame, scaled";
    EXPECT_FLOAT_EQ(pieces[1].translation.y, 50.0f);
    EXPECT_FLOAT_EQ(pieces[1].scaling.x, 2.0f);

    // Tiled at 1:1 over 35 pixels: a whole tile, then a tile cut off after 15 pixels, which
    // shows the whole left part and the first half of the right part.
    SpriteDrawParams wide(D3DXVECTOR2(0, 0), D3DXVECTOR2(35, 10), 0.0f, D3DXVECTOR2(0, 0));
    // Pieces come tile by tile and, within a tile, part by part, so indexes 2 and 3 belong to the
    // second tile. That tile begins at 20 and is cut at 35: its left part fills 20 to 30, and its
    // right part has 5 of its 10 pixels left, so the source ends at 30 + 5 = 35.
    pieces = animation.buildDrawPieces(wide, SDP_REPEAT, SDP_SCALE);
    ASSERT_EQ(pieces.size(), 4u);
    EXPECT_EQ(pieces[2].texture, left);
    EXPECT_FLOAT_EQ(pieces[2].translation.x, 20.0f);
    EXPECT_EQ(pieces[2].sourceRect.left, 0);
    EXPECT_EQ(pieces[2].sourceRect.right, 10);
    EXPECT_EQ(pieces[3].texture, right);
    EXPECT_FLOAT_EQ(pieces[3].translation.x, 30.0f);
    EXPECT_EQ(pieces[3].sourceRect.left, 30);
    EXPECT_EQ(pieces[3].sourceRect.right, 35) << "the part is clipped where the tile ends";
}

namespace {

// The smallest sprite that draws for real: every DrawSprite2D goes straight to a simple
// sprite drawer on the test device, placed by the piece's 2D transformation.
class DirectSprite : public BaseSprite {
public:
    // Uses EXPECT because the fatal ASSERT macros cannot be used in a constructor. When creation
    // fails the object still exists, and init, Begin and End then return false.
    explicit DirectSprite(D3DDevice* device) { EXPECT_EQ(D3DXCreateSprite(device, &m_sprite), D3D_OK); }
    ~DirectSprite() override
    {
        if (m_sprite)
            m_sprite->Release();
    }
    bool init() override { return m_sprite != nullptr; }
    bool Begin(DWORD flags, Effect* = nullptr) override { return m_sprite && m_sprite->Begin(flags) == D3D_OK; }
    bool End() override { return m_sprite && m_sprite->End() == D3D_OK; }
    void resumeBatch() override {}
    void pauseBatch() override {}
    bool isInBatch() const override { return false; }
    void onLostDevice() override {}
    void onResetDevice() override {}
    bool draw2D(BaseTexture*, const RECT*, const D3DXVECTOR2*, const D3DXVECTOR2*, float, const D3DXVECTOR2*,
                D3DCOLOR) override
    {
        return false;
    }
    // Does not check the sprite for null, so it may be called just after Begin has succeeded, as
    // the test below asserts.
    bool DrawSprite2D(DeviceTexture2D* const& texture, const RECT* sourceRect, const D3DXVECTOR2* scaling,
                      const D3DXVECTOR2* rotationCentre, float rotation, const D3DXVECTOR2* translation,
                      D3DCOLOR colour) override
    {
        D3DXMATRIX transform;
        // Scales about the origin, turns about the given centre and then moves. The piece itself
        // is drawn at the origin, so the matrix alone places it: a 4 x 4 source scaled by 4 and
        // moved by (4, 4) covers the pixels 4 to 19 on both axes.
        D3DXMatrixTransformation2D(&transform, nullptr, 0.0f, scaling, rotationCentre, rotation, translation);
        m_sprite->SetTransform(&transform);
        // Counts calls and not successes, since it rises before the draw whose result is returned.
        ++draws;
        return m_sprite->Draw(texture, sourceRect, nullptr, nullptr, colour) == D3D_OK;
    }
    bool drawD3D3D(DeviceTexture2D* const&, const RECT*, const D3DXVECTOR3*, const D3DXQUATERNION*,
                   const D3DXVECTOR3*, const D3DXVECTOR3*, D3DCOLOR) override
    {
        return false;
    }

    int draws = 0;

private:
    ID3DXSprite* m_sprite = nullptr;
};

// Fills a texture's pixels: the left half red, the right half green, all opaque.
void paintHalves(Texture2D& texture)
{
    // A fatal failure in here leaves just this function, and the calling test goes on. For the 8 x
    // 4 sheet the split is at column 4, which matches the border between the two frames cut from
    // it.
    const unsigned width = texture.getWidth();
    const unsigned height = texture.getHeight();
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x)
            ASSERT_TRUE(texture.writePixel(D3DXCOLOR(x < width / 2 ? 0xFFFF0000u : 0xFF00FF00u), x, y));
}

} // namespace

TEST(Texture2DAnimation, DrawsTheCurrentFrameInRealPixels)
{
    D3DDevice* device = DeviceTest::device();
    ASSERT_NE(device, nullptr);
    Texture2D* sheet = addDeviceTexture(L"AN_Sheet", 8, 4);
    paintHalves(*sheet);
    // Two 4 x 4 frames: red, then green.
    XMLNode root = parse(L"<ANIMATION_2D NAME=\"Blink\"><FRAMES TEXTUR=\"AN_Sheet\">"
                         L"<FRAME_PARAMS ANZ_FRAMES=\"2\" SPALTEN=\"2\"/></FRAMES></ANIMATION_2D>");
    Texture2DAnimation animation(root);
    ASSERT_EQ(animation.getFrameCount(), 2u);

    DirectSprite sprite(device);
    // Clears to opaque black first, so the checks outside the boxes can tell stray drawing from
    // what earlier tests left in the target.
    device->clear(D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    ASSERT_TRUE(sprite.Begin(SPRITE_ALPHABLEND));
    // Frame 0 scaled up to 16 x 16 at (4, 4); frame 1 at (28, 4), tinted to half brightness.
    animation.draw(sprite, SpriteDrawParams(D3DXVECTOR2(4, 4), D3DXVECTOR2(16, 16), 0.0f, D3DXVECTOR2(0, 0)),
                   SDP_SCALE, SDP_SCALE, 0xFFFFFFFFu);
    // The position is changed between two draws of the same batch. The first piece must keep
    // showing frame 0, so the frame is chosen when draw is called and not when the batch ends.
    animation.setPosition(1.0f);
    animation.draw(sprite, SpriteDrawParams(D3DXVECTOR2(28, 4), D3DXVECTOR2(16, 16), 0.0f, D3DXVECTOR2(0, 0)),
                   SDP_SCALE, SDP_SCALE, 0xFF808080u);
    // The pixels may be read just after this, since a sprite may hold its quads back until the
    // batch ends.
    ASSERT_TRUE(sprite.End());
    EXPECT_EQ(sprite.draws, 2);

    // The boxes cover columns 4 to 19 and 28 to 43, and rows 4 to 19. So (5, 19) lies on the last
    // row of the first box, (24, 12) in the gap between them and (12, 22) just below. The tint
    // turns full green into 0xFF * 0x80 / 0xFF = 0x80, and the mask drops alpha from the
    // comparison.
    const DeviceTest::Pixels pixels = DeviceTest::readTarget(*device);
    using DeviceTest::hex;
    EXPECT_EQ(hex(pixels.at(12, 12) & 0xFFFFFF), hex(0xFF0000)) << "frame 0 inside its box";
    EXPECT_EQ(hex(pixels.at(5, 19) & 0xFFFFFF), hex(0xFF0000)) << "the whole frame, corner to corner";
    EXPECT_EQ(hex(pixels.at(36, 12) & 0xFFFFFF), hex(0x008000)) << "frame 1, tinted";
    EXPECT_EQ(hex(pixels.at(2, 2) & 0xFFFFFF), hex(0x000000)) << "nothing outside the boxes";
    EXPECT_EQ(hex(pixels.at(24, 12) & 0xFFFFFF), hex(0x000000));
    EXPECT_EQ(hex(pixels.at(12, 22) & 0xFFFFFF), hex(0x000000));
}
