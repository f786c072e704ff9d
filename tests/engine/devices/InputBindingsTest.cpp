// Input bindings: activations that begin, go on and end with their triggers, their values,
// times and history, and the manager that evaluates its bindings on every update. Time comes
// from a fake tick clock, the input from records the tests fill themselves.

#include "engine/devices/InputBindings.h"

#include "engine/core/LanthornEngine.h"
#include "engine/core/PerfTimer.h"
#include "engine/devices/DirectInputInterface.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using namespace Lanthorn;

// One binding over input records of its own, a game clock on a fake tick clock, and a
// recording of its signals ("A" activated, "H" held, "R" released).
class InputBindingTest : public ::testing::Test, public has_slots {
protected:
    // Declared before the clock, so it is built first and destroyed last. It starts at 10000, so a
    // tick expected in these tests is 10000 plus all milliseconds passed to update() so far.
    Platform::ManualTickSource ticks{10000};
    PerfTimer clock;
    InputStates states;
    Input* binding = nullptr;
    std::string signals;

    // The binding keeps pointers to this fixture's records and clock, so a test changes its input
    // by writing to `states`. The fixture holds the reference that comes with `new`.
    InputBindingTest()
    {
        binding = new Input(&states, &clock);
        binding->activated.connect(this, &InputBindingTest::onActivated);
        binding->held.connect(this, &InputBindingTest::onHeld);
        binding->released.connect(this, &InputBindingTest::onReleased);
        addController(states);
    }
    // The destructor body runs before the members are destroyed, so the records and the clock
    // still exist while the binding is released.
    ~InputBindingTest() override { binding->release(); }

    void onActivated(Input& input) { signals += "A"; EXPECT_EQ(&input, binding); }
    void onHeld(Input&) { signals += "H"; }
    void onReleased(Input&) { signals += "R"; }

    // One update: `ms` milliseconds pass, the game clock advances, the binding is evaluated.
    void update(std::uint64_t ms, int kinds = INPUT_ALL)
    {
        // The order matters: ticks first, then the clock that reads them, then the binding.
        // Evaluated earlier, an activation would get the time of the previous update.
        ticks.advance(ms);
        clock.update();
        binding->evaluate(kinds);
    }
    // Gives the block one attached controller at rest.
    static void addController(InputStates& block)
    {
        // Exactly one controller, so index 0 is the one valid index and index 1 is already out of
        // range.
        block.controllers.resize(1);
        block.controllers[0].active = true;
    }
    // DirectInput marks a pressed key by the high bit of its byte, hence 0x80.
    void setKey(unsigned char key, bool down) { states.keyboard.keys[key] = down ? 0x80 : 0; }
    // The newest activation stands at the back. The history must not be empty here, as back() of
    // an empty container is undefined.
    const InputActivation& current() const { return binding->history.back(); }
};

TEST_F(InputBindingTest, AnActivationBeginsGoesOnAndEndsWithItsTimes)
{
    // Two keys are bound but just the second is pressed below: one held trigger is enough to
    // activate.
    binding->keys = {DIK_SPACE, DIK_RETURN};
    update(16);
    EXPECT_TRUE(binding->history.empty()) << "nothing held: no record";

    setKey(DIK_RETURN, true);
    // 10000 + 16 + 16 = 10032; the earlier update without a key moved the time on too.
    update(16); // begins at 10032
    update(20);
    update(30);
    setKey(DIK_RETURN, false);
    // 10032 + 20 + 30 + 40 = 10122. The update that finds the key up sets the end, and the one
    // after it adds no further signal.
    update(40); // ends at 10122
    update(16);
    EXPECT_EQ(signals, "AHHR");

    ASSERT_EQ(binding->history.size(), 1u);
    const InputActivation& record = current();
    EXPECT_EQ(record.startKinds, INPUT_KEYS);
    EXPECT_EQ(record.activeKinds, 0) << "ended";
    EXPECT_EQ(record.startTick, 10032u);
    EXPECT_EQ(record.endTick, 10122u);
    // 20 + 30 ms: neither the 16 ms of the update that began the activation nor the 40 ms of the
    // one that ended it counts, so this is less than the 90 ms between the two ticks.
    EXPECT_DOUBLE_EQ(record.activeTime, 0.050) << "the real deltas of the updates while held";
    // The range keeps to values seen while held; the 0 that `last` takes at the end does not lower
    // the smallest.
    EXPECT_EQ(record.smallest, 1.0);
    EXPECT_EQ(record.largest, 1.0);
    EXPECT_EQ(record.last, 0.0) << "an ended activation's value is 0";
    EXPECT_FALSE(record.analog);
    EXPECT_EQ(record.owner, binding);
    EXPECT_FALSE(binding->isActive());
}

TEST_F(InputBindingTest, EveryKindOfTriggerActivates)
{
    struct Case {
        const char* name;
        void (*bind)(Input&);
        void (*press)(InputStates&);
        int kind;
        double value;
        bool analog;
    };
    // Axis values are the size of the raw reading over 1000, so a mouse axis at -250 gives 0.25.
    // That same size on a controller axis would still lie in its dead zone.
    const Case cases[] = {
        {"key", [](Input& b) { b.keys = {DIK_A}; }, [](InputStates& s) { s.keyboard.keys[DIK_A] = 0x80; },
         INPUT_KEYS, 1.0, false},
        {"mouse button", [](Input& b) { b.mouseButtons = {MOUSE_RIGHT}; },
         [](InputStates& s) { s.mouse.rawState.rgbButtons[1] = 0x80; }, INPUT_MOUSE_BUTTONS, 1.0, false},
        {"mouse axis, either way", [](Input& b) { b.mouseAxes = {ACHSE_X}; },
         [](InputStates& s) { s.mouse.rawState.lX = -250; }, INPUT_MOUSE_AXES, 0.25, true},
        {"controller button", [](Input& b) { b.joystickButtons = {{0, 5}}; },
         [](InputStates& s) { s.controllers[0].state.rgbButtons[5] = 0x80; }, INPUT_JOYSTICK_BUTTONS, 1.0, false},
        {"controller axis", [](Input& b) { b.joystickAxes = {{0, ACHSE_Y2}}; },
         [](InputStates& s) { s.controllers[0].state.lRy = 1000; }, INPUT_JOYSTICK_AXES, 1.0, true},
    };
    for (const Case& c : cases) {
        Input input(&states, &clock);
        c.bind(input);
        input.evaluate(INPUT_ALL);
        EXPECT_TRUE(input.history.empty()) << c.name << ": at rest";
        // A separate block for the pressed input keeps `states` at rest for the cases that follow.
        // The controller has to be added before press(), which may write to controllers[0].
        InputStates pressed;
        addController(pressed);
        c.press(pressed);
        Input live(&pressed, &clock);
        c.bind(live);
        live.evaluate(INPUT_ALL);
        ASSERT_EQ(live.history.size(), 1u) << c.name;
        EXPECT_EQ(live.history[0].startKinds, c.kind) << c.name;
        EXPECT_DOUBLE_EQ(live.history[0].last, c.value) << c.name;
        EXPECT_EQ(live.history[0].analog, c.analog) << c.name;
    }
}

TEST_F(InputBindingTest, ControllerAxesHaveADeadZone)
{
    struct Case {
        LONG raw;
        bool active;
        double value;
        const char* why;
    };
    // The value is (|raw| / 1000 - 0.25) / 0.75, so it rises from 0 at the edge of the zone
    // without a jump: 251 gives 0.001 / 0.75, and -625 gives 0.375 / 0.75 = 0.5.
    const Case cases[] = {
        {250, false, 0.0, "exactly at the dead zone: inactive"},
        {251, true, 0.001 / 0.75, "just beyond it"},
        {1000, true, 1.0, "full travel gives 1"},
        {-625, true, 0.5, "the other direction counts by its size"},
        {0, false, 0.0, "at rest"},
    };
    for (const Case& c : cases) {
        InputStates pressed;
        addController(pressed);
        pressed.controllers[0].state.lX = c.raw;
        Input input(&pressed, &clock);
        input.joystickAxes = {{0, ACHSE_X}};
        input.evaluate(INPUT_ALL);
        ASSERT_EQ(input.isActive(), c.active) << c.why;
        // An inactive input has no record, so history[0] may be read for active cases only.
        if (c.active) {
            EXPECT_NEAR(input.history[0].last, c.value, 1e-9) << c.why;
        }
    }
}

TEST_F(InputBindingTest, TriggersThatCannotBeReadNeverActivate)
{
    struct Case {
        void (*bind)(Input&);
        const char* why;
    };
    const Case cases[] = {
        {[](Input& b) { b.joystickButtons = {{1, 0}}; }, "a controller index beyond the controllers"},
        {[](Input& b) { b.joystickAxes = {{7, ACHSE_X}}; }, "the same for an axis"},
        {[](Input& b) { b.joystickButtons = {{-1, 0}}; }, "a negative controller index"},
        {[](Input& b) { b.joystickButtons = {{0, 200}}; }, "a button past the controller's buttons"},
        {[](Input& b) { b.keys = {DIK_A}; b.keysDisabled = true; }, "keys switched off"},
        {[](Input& b) { b.mouseAxes = {ACHSE_W}; }, "the wheel is not read as an axis value"},
    };
    // Everything pressed and moved that could be.
    states.keyboard.keys[DIK_A] = 0x80;
    // With the inputs pressed or moved, an empty history can only mean that the trigger itself was
    // refused, not that it was at rest.
    states.controllers[0].state.lX = 1000;
    std::memset(states.controllers[0].state.rgbButtons, 0x80, sizeof(states.controllers[0].state.rgbButtons));
    states.mouse.rawState.lZ = 120;
    for (const Case& c : cases) {
        Input input(&states, &clock);
        c.bind(input);
        input.evaluate(INPUT_ALL);
        EXPECT_TRUE(input.history.empty()) << c.why;
    }
}

TEST_F(InputBindingTest, KeysAreNotSeenWhileTheConsoleIsOpen)
{
    DirectInputInterface devices(nullptr);
    devices.onConsoleToggled(true);
    // Written after the console opened and straight into the block, so no clearing on the toggle
    // can explain the result: the key is hidden when the binding reads it.
    devices.getStates().keyboard.keys[DIK_A] = 0x80;
    devices.getStates().mouse.rawState.rgbButtons[0] = 0x80;
    Input input(&devices.getStates(), &clock);
    input.keys = {DIK_A};
    input.evaluate(INPUT_ALL);
    EXPECT_TRUE(input.history.empty()) << "the key is hidden by the console";
    // The key stays bound and down; the mouse button alone activates the same binding.
    input.mouseButtons = {MOUSE_LEFT};
    input.evaluate(INPUT_ALL);
    EXPECT_TRUE(input.isActive()) << "the mouse goes on";
}

TEST_F(InputBindingTest, ValuesOfAnActivationCollectTheirRange)
{
    binding->joystickAxes = {{0, ACHSE_X}};
    states.controllers[0].state.lX = 625; // 0.5
    update(10);
    states.controllers[0].state.lX = 1000; // 1.0
    update(10);
    // 0.562 / 0.75 is about 0.749, between the two earlier values, so `last` differs from both the
    // smallest and the largest.
    states.controllers[0].state.lX = 812; // 0.749...
    update(10);
    EXPECT_EQ(signals, "AHH");
    EXPECT_DOUBLE_EQ(current().smallest, 0.5);
    EXPECT_DOUBLE_EQ(current().largest, 1.0);
    EXPECT_NEAR(current().last, (0.812 - 0.25) / 0.75, 1e-9);
    EXPECT_TRUE(current().analog);
}

TEST_F(InputBindingTest, KindsNotEvaluatedKeepTheirState)
{
    binding->keys = {DIK_A};
    binding->mouseButtons = {MOUSE_LEFT};
    setKey(DIK_A, true);
    update(10);
    setKey(DIK_A, false);
    // The key is up already, but this update asks for mouse buttons alone. The activation goes on
    // with "H" until an update that includes the keys sees the release.
    update(10, INPUT_MOUSE_BUTTONS);
    EXPECT_EQ(signals, "AH") << "the key was not asked, so it still counts";
    EXPECT_DOUBLE_EQ(current().last, 1.0) << "no trigger was active now: the last value stays";
    update(10, INPUT_KEYS);
    EXPECT_EQ(signals, "AHR");
    update(10, INPUT_MOUSE_BUTTONS);
    EXPECT_EQ(signals, "AHR") << "an ended activation is not carried";
}

TEST_F(InputBindingTest, HistoryKeepsTheLastTenActivations)
{
    binding->keys = {DIK_A};
    // Each round takes 200 ms and press n, counted from 0, begins at 10100 + 200 * n. The eleventh
    // begins at 12100 and pushes out the first, which leaves 10300 at the front.
    for (int press = 0; press < 11; ++press) {
        setKey(DIK_A, true);
        update(100);
        setKey(DIK_A, false);
        update(100);
    }
    ASSERT_EQ(binding->history.size(), INPUT_HISTORY_SIZE);
    EXPECT_EQ(binding->history.front().startTick, 10000u + 300u) << "the first activation (at 10100) was dropped";
    EXPECT_EQ(binding->history.back().startTick, 10000u + 2100u);
}

// [SECTION] The manager

TEST(Inputmanager, EvaluatesItsBindingsOnEveryUpdateAndReleasesThem)
{
    Platform::ManualTickSource ticks(0);
    PerfTimer clock;
    InputStates states;
    signal0 update;
    Input* first = new Input(&states, &clock);
    Input* second = new Input(&states, &clock);
    first->keys = {DIK_A};
    second->mouseButtons = {MOUSE_LEFT};
    {
        // The inner scope destroys the manager while the signal and both bindings still exist, so
        // its clean-up can be checked afterwards.
        Inputmanager manager(&update);
        update.emit(); // no bindings: nothing to do
        manager.addBinding(first);
        manager.addBinding(second);
        manager.addBinding(first);
        EXPECT_EQ(first->getRefCount(), 2) << "one reference for the manager, however often added";

        states.keyboard.keys[DIK_A] = 0x80;
        states.mouse.rawState.rgbButtons[0] = 0x80;
        update.emit();
        EXPECT_TRUE(first->isActive());
        EXPECT_TRUE(second->isActive());

        EXPECT_TRUE(manager.removeBinding(second));
        EXPECT_FALSE(manager.removeBinding(second));
        EXPECT_EQ(second->getRefCount(), 1);
        // With the button up, an evaluation would end the activation; that it stays active shows
        // that none took place.
        states.mouse.rawState.rgbButtons[0] = 0;
        update.emit();
        EXPECT_TRUE(second->isActive()) << "a removed binding is not evaluated";
    }
    EXPECT_EQ(first->getRefCount(), 1) << "the manager gave its reference back";
    update.emit(); // the destroyed manager is no longer connected
    first->release();
    second->release();
}

TEST(Inputmanager, ABindingRemovedByASlotIsNotEvaluatedAnyMore)
{
    Platform::ManualTickSource ticks(0);
    PerfTimer clock;
    InputStates states;
    // Without an update signal the manager is driven by calling evaluateAll() directly.
    Inputmanager manager(nullptr);
    Input* first = new Input(&states, &clock);
    Input* second = new Input(&states, &clock);
    first->keys = {DIK_A};
    second->keys = {DIK_A};
    manager.addBinding(first);
    manager.addBinding(second);
    // From here on removeBinding() drops the last reference and deletes the binding, which is what
    // makes the removal below a hard case.
    second->release(); // the manager holds the only reference
    first->release();

    // Declared after the manager, so it is destroyed first, while the manager still keeps the
    // first binding whose signal is connected to it.
    struct Remover : has_slots {
        Inputmanager* manager;
        Input* victim;
        void activated(Input&) { manager->removeBinding(victim); }
    } remover;
    remover.manager = &manager;
    remover.victim = second;
    first->activated.connect(&remover, &Remover::activated);
    states.keyboard.keys[DIK_A] = 0x80;
    // The first binding's signal fires inside its evaluation, so the list shrinks while the
    // manager is going through it.
    manager.evaluateAll(); // deletes the second binding before its turn: must not touch it
    // `second` dangles by now, so the check goes through the manager's list instead of that
    // pointer.
    ASSERT_EQ(manager.getBindings().size(), 1u);
    EXPECT_TRUE(manager.getBindings()[0]->isActive());
}

TEST(Inputmanager, TheProcessManagerIsTheEnginesAndListensToItsUpdate)
{
    // Asked before anyone asked for the engine: the engine is built first and builds the
    // manager on its way, so both agree on one manager.
    Inputmanager* manager = Inputmanager::getInstance();
    // Must come after the manager was asked for; the other way round, the test would not cover a
    // manager requested before the engine.
    LanthornEngine* engine = LanthornEngine::getInstance();
    EXPECT_EQ(engine->getInputmanager(), manager);

    Platform::ManualTickSource ticks(0);
    PerfTimer clock;
    InputStates states;
    Input* binding = new Input(&states, &clock);
    binding->keys = {DIK_A};
    states.keyboard.keys[DIK_A] = 0x80;
    manager->addBinding(binding);
    engine->onUpdate.emit();
    EXPECT_TRUE(binding->isActive());
    // The binding points to locals of this test, while the manager lives on. Left in the list, it
    // would be evaluated with dead records on a later update.
    manager->removeBinding(binding);
    binding->release();
}

} // namespace
