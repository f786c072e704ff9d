/*
 * Checks elapsed-time readings and per-frame totals against a hand-moved clock, so exact results
 * can be expected without waiting. One tick counts as a millisecond. The measure manager is shared
 * by the tests that use it, so their fixture resets it around each one. The measuring switch
 * decides whether getMeasure hands back the manager itself or a named entry below it.
 */
#include "engine/core/Stopwatch.h"

#include "platform/Clock.h"

#include <gtest/gtest.h>

using namespace Lanthorn;

namespace {

TEST(MeasureTime, EachReadingRestarts)
{
    // Starts at 2^40 ticks, where a float could no longer tell 16 ticks apart; the difference has
    // to be taken in integers first.
    Platform::ManualTickSource clock(std::uint64_t(1) << 40);
    MeasureTime frame(L"Frame");
    EXPECT_EQ(frame.getName(), L"Frame");
    EXPECT_EQ(frame.getLastElapsed(), 0.0);
    clock.advance(16);
    EXPECT_DOUBLE_EQ(frame.getElapsed(), 0.016);
    EXPECT_EQ(frame.getElapsed(), 0.0) << "no time since the last reading";
    EXPECT_EQ(frame.getLastElapsed(), 0.0);
    clock.advance(1500);
    EXPECT_DOUBLE_EQ(frame.getElapsed(), 1.5);
    EXPECT_DOUBLE_EQ(frame.getLastElapsed(), 1.5);
    // The clock now stands below the last reading, where a plain unsigned subtraction would wrap
    // to a huge time.
    clock.set(0);
    EXPECT_EQ(frame.getElapsed(), 0.0) << "a clock that goes back gives no time";
}

// The process's measure manager, fresh for each test and switched off afterwards.
class MeasureManagerTest : public ::testing::Test {
protected:
    MeasureManagerTest() { manager->reset(); }
    ~MeasureManagerTest() override
    {
        Measures::setMeasuring(false);
        manager->reset();
    }

    // Declared before the manager and destroyed after the destructor body, so both resets run
    // while this clock exists.
    Platform::ManualTickSource clock{100};
    MeasureManager* manager = MeasureManager::getInstance();
};

TEST_F(MeasureManagerTest, SwitchedOffOnlyTheManagerCounts)
{
    EXPECT_EQ(manager->getName(), L"MeasureManager");
    EXPECT_FALSE(Measures::isMeasuring());
    bool create = true;
    Measures* update = manager->getMeasure(L"UpdateLoop", create);
    Measures* render = manager->getMeasure(L"RenderLoop", create);
    EXPECT_EQ(update, manager);
    EXPECT_EQ(render, manager);

    // Both pointers are the manager, so the two intervals add up there: 5 + 3 ticks give 0.008
    // seconds and a count of 2.
    update->start();
    clock.advance(5);
    update->stop();
    render->start();
    clock.advance(3);
    render->stop();
    manager->closeFrame();

    EXPECT_TRUE(manager->getChildren().empty()) << "the tree never grows";
    EXPECT_DOUBLE_EQ(manager->getFrameSeconds(), 0.008);
    EXPECT_EQ(manager->getFrameCount(), 2u);
    EXPECT_EQ(manager->getLastFrameCount(), 0u) << "the frame close does nothing";
}

TEST_F(MeasureManagerTest, SwitchedOnEntriesAreFoundOrCreatedByName)
{
    Measures::setMeasuring(true);
    bool create = false;
    EXPECT_EQ(manager->getMeasure(L"UpdateLoop", create), nullptr);
    create = true;
    Measures* update = manager->getMeasure(L"UpdateLoop", create);
    ASSERT_NE(update, nullptr);
    EXPECT_NE(update, manager);
    EXPECT_EQ(update->getName(), L"UpdateLoop");
    EXPECT_EQ(manager->getMeasure(L"UpdateLoop", create), update) << "found again, not created twice";
    EXPECT_EQ(manager->getChildren().size(), 1u);

    update->start();
    clock.advance(7);
    update->stop();
    EXPECT_DOUBLE_EQ(update->getFrameSeconds(), 0.007);
    // Closing the frame moves the running totals into the last-frame values and sets the running
    // ones back to zero.
    manager->closeFrame();
    EXPECT_DOUBLE_EQ(update->getLastFrameSeconds(), 0.007);
    EXPECT_EQ(update->getLastFrameCount(), 1u);
    EXPECT_EQ(update->getFrameSeconds(), 0.0);
    EXPECT_EQ(update->getFrameCount(), 0u);
}

} // namespace
