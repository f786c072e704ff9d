// The engine object: its initialisation order and its main loop.
//
// The engine is the process's one engine, initialised once for the whole test program on
// the offscreen video driver (a real window and GL device). The loop runs against a fake
// clock, messages posted straight into the queue, and a wait that records what the loop
// asked for (and may move the fake clock on by it); a test ends the loop from inside (a
// slot, the wait, or a posted quit message).

#include "engine/core/ConsoleCommand.h"
#include "engine/core/LanthornEngine.h"
#include "engine/core/LatencyLog.h"
#include "engine/core/Logger.h"
#include "engine/devices/SoundManager.h"
#include "engine/graphics/TextureInitParams.h"
#include "engine/render3d/RenderManager.h"
#include "engine/world/ObjektManager.h"
#include "platform/Clock.h"
#include "platform/DirectInputKeys.h"
#include "platform/MessageQueue.h"
#include "platform/Window.h"

#include "tests/engine/core/ConsoleLines.h"
#include "tests/engine/core/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using namespace Lanthorn;

extern "C" void __lsan_do_leak_check(void) __attribute__((weak));

namespace {

LanthornEngine* engine()
{
    return LanthornEngine::getInstance();
}

// [SECTION] Initialisation, once for the program

// What the hooks and signals around init saw, in order.
std::vector<std::string>& initRecord()
{
    static std::vector<std::string> record;
    return record;
}

// A snapshot of what init has done so far.
std::string initState()
{
    LanthornEngine* e = engine();
    std::string state;
    state += e->getD3DInterface()->isDeviceReady() ? " device" : "";
    state += e->getSoundManager()->isInitialised() ? " sound" : "";
    state += e->getObjektManager()->hasBoxBuffers() ? " boxes" : "";
    state += e->getRenderManager()->getSceneGraph() ? " scene" : "";
    state += TextureSystemSettings::get().textureClock == 4242u ? " textures" : "";
    return state;
}

class RecordingGlobals : public UserGlobals {
public:
    bool onPreInit(EngineParams& params) override
    {
        initRecord().push_back("preInit:" + initState());
        return true;
    }
    bool onPostInit(EngineParams& params) override
    {
        initRecord().push_back("postInit:" + initState());
        return true;
    }
};

class InitSignals : public has_slots {
public:
    void before(bool& ok) { initRecord().push_back(std::string("beforeInit ") + (ok ? "ok" : "failed")); }
    void after(bool& ok) { initRecord().push_back(std::string("afterInit ") + (ok ? "ok" : "failed")); }
};

class EngineEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("QUINDLE_NO_DIALOGS", "1", 1);
        LanthornEngine* e = engine();
        e->parseCommandLine("-ENABLE_INGAME_CONSOLE 1");
        EngineParams& params = e->getEngineParams();
        params.d3dParams.presentParams.Windowed = TRUE;
        params.d3dParams.displayMode.Width = 320;
        params.d3dParams.displayMode.Height = 240;
        params.textureParams.actualTickCount = 4242;
        e->setUserGlobals(new RecordingGlobals());
        params.onBeforeInit.connect(&m_signals, &InitSignals::before);
        params.onAfterInit.connect(&m_signals, &InitSignals::after);
        m_initResult = e->init();
        initRecord().push_back(std::string("init returned ") + (m_initResult ? "true" : "false"));
    }

    // Under the leak checker: check once all tests ran, while the GL driver is still loaded
    // (at exit it unloads first, and what it still holds would look lost).
    void TearDown() override
    {
        if (__lsan_do_leak_check)
            __lsan_do_leak_check();
    }

private:
    InitSignals m_signals;
    bool m_initResult = false;
};

const ::testing::Environment* const g_environment = ::testing::AddGlobalTestEnvironment(new EngineEnvironment);

TEST(EngineInitTest, HooksAndSignalsSurroundTheDevicesInOrder)
{
    const std::vector<std::string> expected = {
        "beforeInit ok",
        "preInit:",
        "postInit: device sound boxes scene textures",
        "afterInit ok",
        "init returned true",
    };
    EXPECT_EQ(initRecord(), expected);
    EXPECT_TRUE(engine()->isInitialised());
}

TEST(EngineInitTest, InitRunsOnceAndTheCommandLineIsRefusedAfterIt)
{
    const std::vector<std::string> before = initRecord();
    EXPECT_TRUE(engine()->init());
    EXPECT_EQ(initRecord(), before) << "a second init returns at once";

    const bool debug = engine()->isDebug();
    EXPECT_FALSE(engine()->parseCommandLine(debug ? "-DEBUG 0" : "-DEBUG 1"));
    EXPECT_EQ(engine()->isDebug(), debug);
}

// [SECTION] The main loop

// Records the loop's signals as letters: t tick, u update, r render, and the brackets
// around update and render as ( ) [ ].
class LoopRecorder : public has_slots {
public:
    explicit LoopRecorder(LanthornEngine* e)
    {
        e->onTick.connect(this, &LoopRecorder::tick);
        e->onBeforeUpdate.connect(this, [this] { events += "("; });
        e->onUpdate.connect(this, &LoopRecorder::update);
        e->onAfterUpdate.connect(this, [this] { events += ")"; });
        e->onBeforeRender.connect(this, [this] { events += "["; });
        e->onRender.connect(this, &LoopRecorder::render);
        e->onAfterRender.connect(this, [this] { events += "]"; });
        e->onExit.connect(this, &LoopRecorder::exit);
    }

    void tick() { events += "t"; ++ticks; }
    void update() { events += "u"; ++updates; }
    void render() { events += "r"; ++renders; }
    void exit(const DWORD& code) { exitCodes.push_back(code); }

    std::string events;
    int ticks = 0;
    int updates = 0;
    int renders = 0;
    std::vector<DWORD> exitCodes;
};

class LoopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(engine()->isInitialised());
        drainMessages();
        engine()->setUpdateRate(600);
        engine()->setRenderRate(40);
        engine()->setWaitFunction([this](double seconds) {
            waits.push_back(seconds);
            recorder.events += "s";
            if (onWait)
                onWait(seconds);
        });
    }
    void TearDown() override
    {
        engine()->setWaitFunction(nullptr);
        drainMessages();
    }

    static void drainMessages()
    {
        Platform::MessageQueue& queue = Platform::MessageQueue::instance();
        queue.setMessageSource(nullptr);
        MSG message;
        while (queue.peek(message, true)) {
        }
        queue.clear();
    }

    Platform::ManualTickSource clock{1000000};
    LoopRecorder recorder{engine()};
    std::vector<double> waits;
    std::function<void(double)> onWait;
};

TEST_F(LoopTest, HalfSecondBacklogRunsNineTicksAndFiveUpdatesInConsecutivePasses)
{
    engine()->setUpdateRate(60);
    engine()->setRenderRate(0.001); // no render in this test
    int waitCount = 0;
    onWait = [&](double) {
        if (++waitCount == 1)
            clock.advance(500); // the first pass finds nothing due; then 0.5 s pass at once
        else
            engine()->quit(0); // the backlog is spent when the loop waits again
    };
    EXPECT_EQ(engine()->run(), 0);

    // The second pass sees 0.5 s; every later pass sees none, and each of them still ticks
    // (0.5, 0.25, ... 1/256 s before each), running update while its accumulator is due.
    EXPECT_EQ(recorder.events, "st(u)t(u)t(u)t(u)t(u)tttts");
    double tick = 0, update = 0, render = 0;
    engine()->getLoopAccumulators(tick, update, render);
    EXPECT_NEAR(tick, 1.0 / 512 - 1.0 / 600, 1e-9);
    EXPECT_NEAR(update, 0.5 / 16 - 1.0 / 60, 1e-9) << "0.03125 s was the last due update";
}

TEST_F(LoopTest, DueTickUpdateAndRenderRunInOrderAndTheWaitStaysShort)
{
    engine()->setUpdateRate(60);
    engine()->setRenderRate(600);
    int waitCount = 0;
    onWait = [&](double) {
        if (++waitCount == 1)
            clock.advance(17); // enough for all three
        else
            engine()->quit(0);
    };
    EXPECT_EQ(engine()->run(), 0);
    EXPECT_EQ(recorder.events.substr(0, 9), "st(u)[r]t") << recorder.events;
    ASSERT_EQ(waits.size(), 2u);
    EXPECT_GT(waits[1], 0.0);
    EXPECT_LE(waits[1], 1.0 / 600.0) << "the loop waits no longer than until the next tick";
}

TEST_F(LoopTest, QuitMessageEndsTheLoopWithItsCode)
{
    Platform::postQuitMessage(7);
    EXPECT_EQ(engine()->run(), 7);
    ASSERT_EQ(recorder.exitCodes.size(), 1u);
    EXPECT_EQ(recorder.exitCodes[0], 7u);
    EXPECT_EQ(recorder.ticks, 0);
}

TEST_F(LoopTest, QuitBeforeRunEndsItAtOnceWithoutExitSignal)
{
    engine()->quit(0);
    EXPECT_EQ(engine()->run(), -1);
    EXPECT_TRUE(recorder.exitCodes.empty());
    EXPECT_EQ(recorder.events, "");

    // The request is used up: the next run loops again.
    Platform::postQuitMessage(3);
    EXPECT_EQ(engine()->run(), 3);
}

TEST_F(LoopTest, AMessageInEveryPassStarvesTickUpdateAndRender)
{
    int messages = 0;
    Platform::MessageQueue::instance().setMessageSource([&](MSG& out) {
        clock.advance(10); // time passes, but no pass ever gets to read it
        out = MSG{};
        out.message = ++messages < 200 ? WM_USER : WM_QUIT;
        out.wParam = 5;
        return true;
    });
    EXPECT_EQ(engine()->run(), 5);
    EXPECT_EQ(recorder.events, "");
    EXPECT_TRUE(waits.empty()) << "a pass that handled a message goes on at once";
}

TEST_F(LoopTest, ExitCommandEndsTheLoopWithCodeZero)
{
    engine()->onTick.connect(&recorder, [] {
        TypedConsoleCommand still(L"e_exit 0");
        ConsoleCommandBus::getInstance()->execute(still);
        EXPECT_EQ(still.answer, L" still running!");
        TypedConsoleCommand exit(L"e_exit 1");
        ConsoleCommandBus::getInstance()->execute(exit);
    });
    onWait = [&](double) { clock.advance(5); };
    EXPECT_EQ(engine()->run(), 0);
    EXPECT_EQ(recorder.ticks, 1);
    engine()->onTick.disconnect(&recorder);
}

TEST_F(LoopTest, WaitsAreShortAndAnUnusableDeviceIsWaitedForAsleep)
{
    Platform::Window* window = Platform::Window::fromHandle(engine()->getWindow()->getHWND());
    ASSERT_NE(window, nullptr);
    // A clock that moves on by 1 ms every tenth reading, so that passes that do not wait
    // (a backlog of ticks) still see time pass, as with the real clock.
    std::uint64_t readings = 0;
    Platform::setTickSource([&readings] { return 1000000 + readings++ / 10; });
    std::vector<bool> minimisedAtWait;
    onWait = [&](double) {
        minimisedAtWait.push_back(window->isMinimized());
        const size_t count = minimisedAtWait.size();
        if (count == 3)
            window->setMinimizedState(true); // counts as a lost device
        if (count == 6)
            window->setMinimizedState(false); // the next pass resets the device
        if (count == 12)
            engine()->quit(0);
    };
    EXPECT_EQ(engine()->run(), 0);
    window->setMinimizedState(false);
    ASSERT_EQ(waits.size(), 12u);
    for (size_t i = 0; i < waits.size(); ++i) {
        if (minimisedAtWait[i]) {
            EXPECT_GE(waits[i], 0.01) << "pass " << i << " waits for the device without spinning";
            EXPECT_LE(waits[i], 0.05) << "pass " << i;
        } else {
            EXPECT_GT(waits[i], 0.0) << "pass " << i;
            EXPECT_LE(waits[i], 0.1) << "pass " << i;
        }
    }
    EXPECT_EQ(std::count(minimisedAtWait.begin(), minimisedAtWait.end(), true), 3);
}

// [SECTION] Waiting and redraw tracking
//
// These run the loop at the game's rates (update 60, render 600 per second) on a fake clock
// that the wait moves on by exactly the time asked for, as a real wait would, and with a
// redraw query standing in for the game's.

// Answers the loop's redraw query: changed always, or for the next `pending` questions.
class RedrawAnswer : public has_slots {
public:
    explicit RedrawAnswer(LanthornEngine* e) { e->onNeedsRedraw.connect(this, &RedrawAnswer::answer); }
    void answer(bool& flag)
    {
        ++questions;
        flag = flag || always || pending > 0;
        if (pending > 0)
            --pending;
    }
    bool always = false;
    int pending = 0;
    int questions = 0;
};

class WaitingLoopTest : public LoopTest {
protected:
    void SetUp() override
    {
        LoopTest::SetUp();
        engine()->setUpdateRate(60);
        engine()->setRenderRate(600);
        onWait = [this](double seconds) {
            clock.advanceSeconds(seconds);
            if (beforeNextPass)
                beforeNextPass();
            if (double(clock.nowMicroseconds() - start) >= runFor * 1e6)
                engine()->quit(0);
        };
    }

    // Runs the loop for `seconds` of fake time.
    void runFor_(double seconds)
    {
        runFor = seconds;
        start = clock.nowMicroseconds();
        EXPECT_EQ(engine()->run(), 0);
    }

    RedrawAnswer redraw{engine()};
    std::function<void()> beforeNextPass;
    double runFor = 0.0;
    std::uint64_t start = 0;
};

// Posts a message to the engine's window.
void postToEngine(UINT message, WPARAM wParam, LPARAM lParam)
{
    Platform::postMessage(engine()->getWindow()->getHWND(), message, wParam, lParam);
}

// Counts the loop's ticks, updates and waits within spans of a run's fake time.
class LoopTimes : public has_slots {
public:
    LoopTimes(LanthornEngine* e, Platform::ManualTickSource& clock, const std::uint64_t& start)
        : m_clock(clock), m_start(start)
    {
        e->onTick.connect(this, [this] { ticks.push_back(now()); });
        e->onUpdate.connect(this, [this] { updates.push_back(now()); });
    }
    double now() const { return double(m_clock.nowMicroseconds() - m_start) / 1e6; }
    // How many of the times lie in [from, to).
    static int within(const std::vector<double>& times, double from, double to)
    {
        return int(std::count_if(times.begin(), times.end(), [&](double t) { return t >= from && t < to; }));
    }
    std::vector<double> ticks, updates;

private:
    Platform::ManualTickSource& m_clock;
    const std::uint64_t& m_start;
};

TEST_F(WaitingLoopTest, AnIdleLoopKeepsItsRatesForAFifthOfASecondThenRests)
{
    LoopTimes times(engine(), clock, start);
    std::vector<double> waitTimes;
    onWait = [&, next = onWait](double seconds) {
        waitTimes.push_back(times.now());
        next(seconds);
    };
    runFor_(2.5);
    // A fifth of a second at the full rate: 60 updates a second, whose pictures stand still,
    // and with nothing held a tick with each update only (no 600 a second polling for nothing).
    EXPECT_NEAR(LoopTimes::within(times.ticks, 0.0, 0.2), 12, 2);
    EXPECT_NEAR(LoopTimes::within(times.updates, 0.0, 0.2), 12, 1);
    EXPECT_EQ(recorder.renders, 1) << "the first frame, then none while nothing changes";
    // Then it rests: four updates a second, a tick with each, and a pass wakes only for them.
    EXPECT_NEAR(LoopTimes::within(times.updates, 0.25, 2.5), 9, 1);
    EXPECT_EQ(LoopTimes::within(times.ticks, 0.25, 2.5), LoopTimes::within(times.updates, 0.25, 2.5));
    EXPECT_LE(LoopTimes::within(waitTimes, 0.25, 2.5), 10);
    EXPECT_GT(*std::min_element(waits.begin(), waits.end()), 0.0) << "no pass waits 0";
    EXPECT_LE(*std::max_element(waits.begin(), waits.end()), 0.25 + 1e-6);
    EXPECT_LE(redraw.questions, recorder.updates) << "asked once per update at most";
}

TEST_F(WaitingLoopTest, SlowFrameAnimationsStayAwakeAndFinishedSparklesRestSoon)
{
    // A picture that changes `perSecond` times a second until `stopAt`, then stands; the
    // updates from 1.25 s to 2 s tell whether the loop is awake (60 a second) or rests (4).
    struct Case {
        double perSecond;
        double stopAt;
        int updates;
        const char* why;
    };
    const Case cases[] = {
        {6.0, 10.0, 45, "the slowest frame animation keeps its pace between its frames"},
        {60.0, 1.0, 3, "a quarter of a second after the last sparkle the loop rests"},
    };
    for (const Case& c : cases) {
        LoopTimes times(engine(), clock, start);
        double nextChange = 0.0;
        beforeNextPass = [&] {
            const double now = times.now();
            if (now < c.stopAt && now >= nextChange) {
                redraw.pending = 1;
                nextChange += 1.0 / c.perSecond;
            }
        };
        const int rendersBefore = recorder.renders;
        runFor_(2.0);
        EXPECT_NEAR(LoopTimes::within(times.updates, 1.25, 2.0), c.updates, 2) << c.why;
        if (c.stopAt > 2.0) {
            EXPECT_NEAR(recorder.renders - rendersBefore, int(2.0 * c.perSecond) + 1, 2) << "each frame of it drawn";
        }
    }
}

TEST_F(WaitingLoopTest, AtRestAMessageWakesTheLoopAtOnce)
{
    // A key a second in, when the loop rests: the pass after its message ticks and updates at
    // once, with no backlog of the time slept, and the loop is awake again.
    LoopTimes times(engine(), clock, start);
    size_t eventsAtPost = 0;
    double postedAt = 0.0;
    beforeNextPass = [&] {
        if (eventsAtPost == 0 && times.now() >= 1.0) {
            eventsAtPost = recorder.events.size();
            postedAt = times.now();
            postToEngine(WM_KEYDOWN, 0x41, 0);
        }
    };
    runFor_(1.5);
    ASSERT_GT(eventsAtPost, 0u);
    EXPECT_EQ(recorder.events.substr(eventsAtPost, 4), "t(u)") << recorder.events.substr(eventsAtPost);
    EXPECT_LE(LoopTimes::within(times.updates, postedAt, postedAt + 0.05), 4) << "no catching up on the rest";
    EXPECT_GE(LoopTimes::within(times.updates, postedAt, postedAt + 0.05), 2) << "awake: 60 updates a second";
}

TEST_F(WaitingLoopTest, AChangeSeenAtRestIsDrawnAndTheLoopRestsOn)
{
    // At 1.5 s a resting update finds the picture changed (a clock's second): it is drawn in
    // that pass; one update at the full rate later the loop rests again.
    LoopTimes times(engine(), clock, start);
    bool changed = false;
    beforeNextPass = [&] {
        if (!changed && times.now() >= 1.5) {
            changed = true;
            redraw.pending = 1;
        }
    };
    runFor_(2.5);
    EXPECT_EQ(recorder.renders, 2);
    EXPECT_LE(LoopTimes::within(times.updates, 1.5, 2.5), 6) << "four a second and one more";
    EXPECT_LE(LoopTimes::within(times.ticks, 1.5, 2.5), 20) << "resting again";
}

TEST_F(WaitingLoopTest, HeldInputAndMovingPicturesKeepTheLoopAwake)
{
    // A held key: no message comes while it is held, but the engine repeats it on its ticks,
    // 600 a second.
    DirectInputInterface::getInputStates()->keyboard.keys[0x1E] = 0x80;
    runFor_(1.0);
    DirectInputInterface::getInputStates()->keyboard.keys[0x1E] = 0x00;
    EXPECT_NEAR(recorder.updates, 60, 1);
    EXPECT_NEAR(recorder.ticks, 600, 2);

    // A picture that changes with every update, nothing held: awake at 60 updates a second,
    // ticking only with its updates and frames.
    redraw.always = true;
    runFor_(1.0);
    EXPECT_NEAR(recorder.updates, 120, 2);
    EXPECT_GE(recorder.ticks - 600, 58);
    EXPECT_LE(recorder.ticks - 600, 2 * 60 + 2);
}

TEST_F(WaitingLoopTest, MovingFramesFollowTheDisplayRefreshNotTheRenderRate)
{
    redraw.always = true;
    runFor_(1.0);
    const double refresh = 1.0 / engine()->getFrameInterval();
    EXPECT_GE(recorder.renders, int(refresh) - 3);
    EXPECT_LE(recorder.renders, int(refresh) + 1) << "not 600 frames a second";
}

TEST_F(WaitingLoopTest, AKeyIsDrawnInThePassTheInputDevicesHandItOver)
{
    // A key press arrives while the loop waits, a third of a second in: its message and its
    // event for the input devices, which the game polls on every tick. The pass after the
    // message ticks at once; the frame comes in the pass the devices hand the key over, before
    // the loop waits again, and no frame is drawn for the message alone.
    Platform::InputEvent key;
    key.key = 0x1E; // A
    std::string eventsAtPost;
    beforeNextPass = [&] {
        if (eventsAtPost.empty() && clock.nowMicroseconds() - start >= 333000) {
            eventsAtPost = recorder.events;
            postToEngine(WM_KEYDOWN, 0x41, 0);
            key.kind = Platform::InputEvent::KEY_DOWN;
            engine()->getDirectInputInterface()->onInputEvent(key);
        }
    };
    has_slots poller;
    engine()->onTick.connect(&poller, [] { engine()->getDirectInputInterface()->update(); });
    DirectInputInterface::getInputStates()->keyboard.rawKeyTyped.connect(
        &poller, [this](KeyState&, const unsigned char&) {
            recorder.events += "k";
            redraw.pending = 1; // the key changes the picture
        });
    std::vector<bool> wholeWanted;
    engine()->onRender.connect(&poller, [&] { wholeWanted.push_back(engine()->isWholeFrameWanted()); });
    runFor_(0.5);
    engine()->onTick.disconnect(&poller);
    engine()->onRender.disconnect(&poller);
    DirectInputInterface::getInputStates()->keyboard.rawKeyTyped.disconnect(&poller);
    key.kind = Platform::InputEvent::KEY_UP;
    engine()->getDirectInputInterface()->onInputEvent(key);
    engine()->getDirectInputInterface()->update();

    ASSERT_FALSE(eventsAtPost.empty());
    EXPECT_EQ(recorder.renders, 2) << "the first frame and the one for the key";
    EXPECT_EQ(wholeWanted, (std::vector<bool>{true, false})) << "the key's frame draws what changed";
    const std::string after = recorder.events.substr(eventsAtPost.size());
    EXPECT_EQ(after[0], 't') << "ticked at once: " << after;
    const size_t handed = after.find('k');
    ASSERT_NE(handed, std::string::npos) << after;
    EXPECT_EQ(after.find('['), after.find('[', handed)) << "no frame before the key was handed over: " << after;
    EXPECT_LT(after.find('[', handed), after.find('s', handed)) << "drawn before the next wait: " << after;
}

TEST_F(WaitingLoopTest, MouseMotionIsDrawnOnlyWhenThePictureChanged)
{
    // With one update a second, only the motion makes the loop ask; it draws when the answer
    // is yes, in the pass after the motion.
    engine()->setUpdateRate(1);
    int moves = 0;
    std::string eventsAtSecondMove;
    beforeNextPass = [&] {
        const std::uint64_t t = clock.nowMicroseconds() - start;
        if ((moves == 0 && t >= 200000) || (moves == 1 && t >= 400000)) {
            ++moves;
            redraw.pending = moves == 2 ? 1 : 0; // the second motion moves something drawn
            if (moves == 2)
                eventsAtSecondMove = recorder.events;
            postToEngine(WM_MOUSEMOVE, 0, MAKELPARAM(10 * moves, 10));
        }
    };
    runFor_(0.6);
    EXPECT_EQ(moves, 2);
    EXPECT_EQ(redraw.questions, 2) << "asked after each motion, not on every due frame";
    EXPECT_EQ(recorder.renders, 2) << "the first frame, and one after the motion that changed the picture";
    EXPECT_EQ(recorder.events.substr(eventsAtSecondMove.size(), 4), "t[r]");
}

TEST_F(WaitingLoopTest, WithoutARedrawQueryEveryDueFrameIsDrawn)
{
    engine()->onNeedsRedraw.disconnect(&redraw);
    runFor_(0.1);
    EXPECT_NEAR(recorder.renders, 60, 2) << "600 frames a second, as the render rate says";
}

TEST_F(WaitingLoopTest, TheLatencyLogTimesAKeyPressToItsFrame)
{
    DefaultLogThresholds thresholds;
    LogCapture log;
    MyLogger_buff& logger = MyLogger_buff::getInstance();
    const bool shown = logger.isConsoleShown();
    logger.showConsole(true); // the capture reads the console's lines
    LatencyLog::setEnabled(true);
    // The key's message, and its events as the input devices see them.
    Platform::InputEvent key;
    key.key = 0x1E; // A
    int step = 0;
    beforeNextPass = [&] {
        const std::uint64_t t = clock.nowMicroseconds() - start;
        if (step == 0 && t >= 100000) {
            ++step;
            postToEngine(WM_KEYDOWN, 0x41, 0);
            key.kind = Platform::InputEvent::KEY_DOWN;
            engine()->getDirectInputInterface()->onInputEvent(key);
        } else if (step == 1 && t >= 150000) {
            ++step;
            key.kind = Platform::InputEvent::KEY_UP;
            engine()->getDirectInputInterface()->onInputEvent(key);
        }
    };
    // The game polls the input devices on every tick; the key changes the picture.
    has_slots poller;
    engine()->onTick.connect(&poller, [] { engine()->getDirectInputInterface()->update(); });
    DirectInputInterface::getInputStates()->keyboard.rawKeyTyped.connect(
        &poller, [this](KeyState&, const unsigned char&) { redraw.pending = 1; });
    runFor_(0.2);
    engine()->onTick.disconnect(&poller);
    DirectInputInterface::getInputStates()->keyboard.rawKeyTyped.disconnect(&poller);
    LatencyLog::setEnabled(false);
    logger.showConsole(shown);
    EXPECT_NE(log.text.find("latency: first frame shown"), std::string::npos) << log.text;
    const size_t line = log.text.find("latency: key press shown ");
    ASSERT_NE(line, std::string::npos) << log.text;
    EXPECT_NE(log.text.find("after it was taken off the queue (handled", line), std::string::npos) << log.text;
}

// [SECTION] Engine commands

TEST(EngineCommandTest, CommandsAnswerAsTheConsoleShowsThem)
{
    struct Case {
        const wchar_t* line;
        const wchar_t* answer;
    };
    const Case cases[] = {
        {L"E_Exit", L"E_Exit 1; um Anwendung zu beenden"},
        {L"e_debug 1", L""},
        {L"E_MaxConsoleHistory 1", L""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(runConsoleLine(c.line), c.answer) << c.line;
    }
    EXPECT_TRUE(engine()->isDebug());
    EXPECT_EQ(engine()->getMaxConsoleHistory(), 2) << "the history never holds fewer than two lines";
    EXPECT_EQ(engine()->getConsoleHistory().size(), 1u) << "trimming makes the line being edited";

    TypedConsoleCommand priority(L"E_SetWarningOutputPriority 42");
    ConsoleCommandBus::getInstance()->execute(priority);
    EXPECT_EQ(MyLogger_buff::getInstance().getPriority(LOG_KIND_WARNING), 42);
    TypedConsoleCommand debugOff(L"E_Debug 0");
    ConsoleCommandBus::getInstance()->execute(debugOff);
    EXPECT_FALSE(engine()->isDebug());
}

class ConsoleRecorder : public has_slots {
public:
    void toggled(const bool& visible) { events.push_back(visible ? "opened" : "closed"); }
    std::vector<std::string> events;
};

TEST(EngineConsoleTest, ToggleKeyOpensAndClosesTheConsoleAndOtherKeysWaitForALayout)
{
    ConsoleRecorder recorder;
    engine()->onConsoleToggled.connect(&recorder, &ConsoleRecorder::toggled);
    KeyState keys;
    const unsigned char toggle = 41;
    const unsigned char letterA = 30;

    ASSERT_FALSE(engine()->isConsoleVisible());
    engine()->handleConsoleKey(keys, toggle);
    EXPECT_TRUE(engine()->isConsoleVisible());
    ASSERT_FALSE(engine()->getConsoleHistory().empty()) << "opening makes the line being edited";
    TypedConsoleCommand* line = engine()->getConsoleHistory().back();
    engine()->handleConsoleKey(keys, letterA);
    EXPECT_EQ(line->text, L"") << "no keyboard layout is active yet, so letters are ignored";

    engine()->insertConsoleText(L"E_Debug 1");
    EXPECT_EQ(line->text, L"E_Debug 1");
    EXPECT_EQ(line->cursor, 9);

    engine()->handleConsoleKey(keys, toggle);
    EXPECT_FALSE(engine()->isConsoleVisible());
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"opened", "closed"}));
}

} // namespace
