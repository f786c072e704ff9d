// The engine object: its initialisation order and its main loop.
//
// The engine is the process's one engine, initialised once for the whole test program on
// the offscreen video driver (a real window and GL device). The loop runs against a fake
// clock, messages posted straight into the queue, and a sleep that records what the loop
// asked for; a test ends the loop from inside (a slot, the sleep, or a posted quit message).

#include "engine/core/ConsoleCommand.h"
#include "engine/core/LanthornEngine.h"
#include "engine/core/Logger.h"
#include "engine/devices/SoundManager.h"
#include "engine/graphics/TextureInitParams.h"
#include "engine/render3d/RenderManager.h"
#include "engine/world/ObjektManager.h"
#include "platform/Clock.h"
#include "platform/MessageQueue.h"
#include "platform/Window.h"

#include "tests/engine/core/ConsoleLines.h"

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
        engine()->setSleepFunction([this](int ms) {
            sleeps.push_back(ms);
            recorder.events += "s";
            if (onSleep)
                onSleep(ms);
        });
    }
    void TearDown() override
    {
        engine()->setSleepFunction(nullptr);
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
    std::vector<int> sleeps;
    std::function<void(int)> onSleep;
};

TEST_F(LoopTest, HalfSecondBacklogRunsNineTicksAndFiveUpdatesInConsecutivePasses)
{
    engine()->setUpdateRate(60);
    engine()->setRenderRate(0.001); // no render in this test
    int sleepCount = 0;
    onSleep = [&](int) {
        if (++sleepCount == 1)
            clock.advance(500); // the first pass finds nothing due; then 0.5 s pass at once
        else
            engine()->quit(0); // the backlog is spent when the loop sleeps again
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

TEST_F(LoopTest, DueTickUpdateAndRenderRunInOrderAndTheSleepStaysShort)
{
    engine()->setUpdateRate(60);
    engine()->setRenderRate(600);
    int sleepCount = 0;
    onSleep = [&](int) {
        if (++sleepCount == 1)
            clock.advance(17); // enough for all three
        else
            engine()->quit(0);
    };
    EXPECT_EQ(engine()->run(), 0);
    EXPECT_EQ(recorder.events.substr(0, 9), "st(u)[r]t") << recorder.events;
    ASSERT_EQ(sleeps.size(), 2u);
    EXPECT_EQ(sleeps[1], 1) << "with the next tick less than 2 ms away the loop sleeps 1 ms";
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
    EXPECT_TRUE(sleeps.empty()) << "a pass that handled a message goes on at once";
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
    onSleep = [&](int) { clock.advance(5); };
    EXPECT_EQ(engine()->run(), 0);
    EXPECT_EQ(recorder.ticks, 1);
    engine()->onTick.disconnect(&recorder);
}

TEST_F(LoopTest, SleepsAreShortAndAnUnusableDeviceIsWaitedForAsleep)
{
    Platform::Window* window = Platform::Window::fromHandle(engine()->getWindow()->getHWND());
    ASSERT_NE(window, nullptr);
    // A clock that moves on by 1 ms every tenth reading, so that passes that do not sleep
    // (the next tick less than 1 ms away) still see time pass, as with the real clock.
    std::uint64_t readings = 0;
    Platform::setTickSource([&readings] { return 1000000 + readings++ / 10; });
    std::vector<bool> minimisedAtSleep;
    onSleep = [&](int ms) {
        minimisedAtSleep.push_back(window->isMinimized());
        const size_t count = minimisedAtSleep.size();
        if (count == 3)
            window->setMinimizedState(true); // counts as a lost device
        if (count == 6)
            window->setMinimizedState(false); // the next pass resets the device
        if (count == 12)
            engine()->quit(0);
    };
    EXPECT_EQ(engine()->run(), 0);
    window->setMinimizedState(false);
    ASSERT_EQ(sleeps.size(), 12u);
    for (size_t i = 0; i < sleeps.size(); ++i) {
        if (minimisedAtSleep[i]) {
            EXPECT_GE(sleeps[i], 10) << "pass " << i << " waits for the device without spinning";
            EXPECT_LE(sleeps[i], 50) << "pass " << i;
        } else {
            EXPECT_GE(sleeps[i], 1) << "pass " << i;
            EXPECT_LE(sleeps[i], 100) << "pass " << i;
        }
    }
    EXPECT_EQ(std::count(minimisedAtSleep.begin(), minimisedAtSleep.end(), true), 3);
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
