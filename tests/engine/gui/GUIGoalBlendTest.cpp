// Tests of goal blending on a fake clock (fixed update steps): timings with speed and
// overshoot, when goalReached comes and what the window shows then, retargeting mid-blend,
// jumps, unknown names, negative rates, layer changes, goals that leave the rectangle alone,
// and listeners that delete the blend.

#include "engine/gui/GUIGoalBlend.h"
#include "tests/engine/gui/GUITestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Lanthorn;
using GUITestSupport::parseNode;

namespace {

// Builds a goal straight from XML text, so each test states its timing keys in the same form as a
// GUI file.
GUIAnimationsGoal goalFrom(const std::wstring& text)
{
    XMLNode node = parseNode(text);
    return GUIAnimationsGoal(node, nullptr, nullptr, nullptr);
}

// A goal "NAME" with the window at X_OFF x, and further goal keys.
GUIAnimationsGoal goalAt(const std::wstring& name, float x, const std::wstring& keys = L"")
{
    // The extra keys become attributes of the ANIMATION_GOAL element itself, beside NAME. The
    // position is written with six decimals, so the whole numbers used here are read back exactly.
    return goalFrom(L"<ANIMATION_GOAL NAME=\"" + name + L"\" " + keys + L"><GUIRECT><POS_TL X_OFF=\"" +
                    std::to_wstring(x) + L"\"/></GUIRECT></ANIMATION_GOAL>");
}

// A window state at X_OFF 0 with its blend, the start goal standing there, and a log of the
// blend's signals.
class GUIGoalBlendTest : public ::testing::Test, public has_slots {
protected:
    void SetUp() override
    {
        // The blend works directly on m_state, so the tests read its results there. syncGoals then
        // copies the state into the goals, which puts START at the window's position 0.
        m_blend = std::make_unique<GUIGoalBlend>(m_state);
        m_blend->getStartGoal().name = L"START";
        m_blend->syncGoals();
        m_blend->goalStarted.connect(this, &GUIGoalBlendTest::onStarted);
        m_blend->goalReached.connect(this, &GUIGoalBlendTest::onReached);
        m_blend->layerChanged.connect(this, &GUIGoalBlendTest::onLayerChanged);
    }

    void onStarted(GUIAnimationsGoal& goal) { m_events.push_back(L"started " + goal.name); }
    void onReached(GUIAnimationsGoal& goal)
    {
        // The position is recorded inside the emission, because by the time update returns the
        // state has already moved on to the goal.
        m_events.push_back(L"reached " + goal.name);
        m_shownAtReached = x();
    }
    void onLayerChanged() { m_events.push_back(L"layer " + std::to_wstring(m_state.drawOptions.layer)); }

    float x() const { return m_state.rect.position.X_OFF; }
    // Steps the fake clock n times by `seconds` and returns the positions shown after each.
    std::vector<float> steps(int n, double seconds)
    {
        // The tests use steps such as 1/8 or 1/16 s, which are exact in binary. The positions can
        // therefore be compared for equality.
        std::vector<float> shown;
        for (int i = 0; i < n; ++i) {
            m_blend->update(seconds);
            shown.push_back(x());
        }
        return shown;
    }

    // The state is declared before the blend, so it is destroyed after it and the blend never
    // outlives the state it writes.
    GUIWindowState m_state;
    std::unique_ptr<GUIGoalBlend> m_blend;
    std::vector<std::wstring> m_events;
    float m_shownAtReached = -1.0f;
};

TEST_F(GUIGoalBlendTest, SpeedSetsTheDurationAndGoalReachedComesOnce)
{
    // SPEED 2 with factor 1 makes the blend last 0.5 s, so each step of 0.125 s covers a quarter
    // of the way, 25 units.
    m_blend->addGoal(goalAt(L"AN", 100, L"SPEED=\"2\""));
    m_blend->blendToGoal(L"AN", 1.0, false);
    EXPECT_EQ(m_events, std::vector<std::wstring>{L"started AN"});
    EXPECT_TRUE(m_blend->isBlending());
    EXPECT_EQ(x(), 0.0f) << "the blend starts where the window stands";
    EXPECT_EQ(steps(4, 0.125), (std::vector<float>{25, 50, 75, 100}));
    EXPECT_EQ(m_events, (std::vector<std::wstring>{L"started AN", L"reached AN"}));
    // The fourth step emits goalReached first and writes the end state afterwards. A listener
    // therefore still sees 75, although the position is 100 once update returns.
    EXPECT_EQ(m_shownAtReached, 75.0f) << "goalReached sees the state of the previous update";
    EXPECT_FALSE(m_blend->isBlending());
    steps(3, 0.125);
    EXPECT_EQ(m_events.size(), 2u) << "no second goalReached";
    EXPECT_EQ(x(), 100.0f);
}

TEST_F(GUIGoalBlendTest, OvershootSwingsPastTheGoalAndBack)
{
    m_blend->addGoal(goalAt(L"AN", 100, L"SPEED=\"2\" UEBERSCHWING_PERC=\"20\" UEBERSCHWING_TIME=\"0.5\""));
    m_blend->blendToGoal(L"AN", 1.0, false);
    // The overshoot time is split in half, 0.25 out to the peak and 0.25 back, which gives 1 +
    // 0.25 + 0.25 = 1.5 in all. The peak lies 20 % of the distance beyond the goal: 100 + 0.2 *
    // (100 - 0) = 120. At speed 2 the whole run takes 0.75 s.
    const std::vector<MultiInterpolationUser::Key> keys = m_blend->getBlend().getKeys();
    ASSERT_EQ(keys.size(), 4u);
    EXPECT_EQ(keys[0].length, 1.0f);
    EXPECT_EQ(keys[1].length, 0.25f);
    EXPECT_EQ(keys[2].length, 0.25f);
    EXPECT_EQ(keys[2].goal.rect.position.X_OFF, 120.0f);
    EXPECT_EQ(m_blend->getBlend().length, 1.5f);
    // Steps of 1/16 s move the position by 1/8: the goal at 0.5 s, 10 % past it at 0.5625 s,
    // the full 20 % at 0.625 s, back at the goal at 0.75 s.
    const std::vector<float> shown = steps(12, 0.0625);
    EXPECT_EQ(shown[7], 100.0f);
    EXPECT_EQ(shown[8], 110.0f);
    EXPECT_EQ(shown[9], 120.0f);
    EXPECT_EQ(shown[10], 110.0f);
    EXPECT_EQ(shown[11], 100.0f);
    EXPECT_FALSE(m_blend->isBlending());
    EXPECT_EQ(m_events.back(), L"reached AN");
}

TEST_F(GUIGoalBlendTest, RetargetingKeepsThePositionAndHeadsToTheNewGoal)
{
    m_blend->addGoal(goalAt(L"AN", 100, L"UEBERSCHWING_PERC=\"10\" UEBERSCHWING_TIME=\"1\""));
    m_blend->blendToGoal(L"AN", 1.0, false);
    steps(1, 0.5);
    EXPECT_EQ(x(), 50.0f);
    // The start key stays at 0 and only the goal and the overshoot change: the new peak is 300 +
    // 0.5 * 300 = 450. The blend position stays 0.5, so after another 0.25 s the window stands at
    // 0.75 * 300 = 225. It does not continue smoothly from 50.
    m_blend->retargetBlend(goalAt(L"AN", 300, L"UEBERSCHWING_PERC=\"50\""));
    const std::vector<MultiInterpolationUser::Key> keys = m_blend->getBlend().getKeys();
    EXPECT_EQ(keys[2].goal.rect.position.X_OFF, 450.0f) << "the overshoot follows the new goal and percentage";
    EXPECT_EQ(m_blend->getBlend().length, 2.0f) << "segment lengths stay";
    EXPECT_EQ(steps(1, 0.25), std::vector<float>{225.0f}) << "from the same position towards the new goal";
    // Two more seconds carry the position from 0.75 past the length of 2, so the blend ends
    // exactly on the goal.
    steps(4, 0.5);
    EXPECT_EQ(x(), 300.0f);
}

TEST_F(GUIGoalBlendTest, RetargetWithoutABlendTakesTheGoal)
{
    // With no blend running the goal is applied at once. It also becomes the current goal,
    // although it was never added to the list.
    m_blend->retargetBlend(goalAt(L"X", 70));
    EXPECT_EQ(x(), 70.0f);
    EXPECT_EQ(m_blend->getCurrentGoal().name, L"X");
}

TEST_F(GUIGoalBlendTest, SameTargetIsKeptUnlessForced)
{
    m_blend->addGoal(goalAt(L"AN", 100));
    m_blend->blendToGoal(L"AN", 1.0, false);
    steps(1, 0.5);
    // Asking again for the goal that is already the target changes nothing, so callers may repeat
    // the request without restarting the movement.
    m_blend->blendToGoal(L"AN", 1.0, false);
    EXPECT_EQ(m_events.size(), 1u);
    EXPECT_EQ(m_blend->getBlend().position, 0.5f) << "the running blend goes on";
    // The forced blend starts at 50 and has 50 units to go in one second, so half a second later
    // the window stands at 75. The abandoned blend emits no goalReached; the second event is the
    // new start.
    m_blend->blendToGoal(L"AN", 1.0, true);
    EXPECT_EQ(m_events.size(), 2u);
    EXPECT_EQ(steps(1, 0.5), std::vector<float>{75.0f}) << "a forced blend restarts from where the window stands";
}

TEST_F(GUIGoalBlendTest, JumpsEmitStartedAndReachedBackToBack)
{
    m_blend->addGoal(goalAt(L"AUS", 40));
    struct Case {
        const char* how;
        void (*jump)(GUIGoalBlend&);
    };
    const Case cases[] = {
        {"setGoal", [](GUIGoalBlend& blend) { blend.setGoal(L"AUS"); }},
        {"factor 0", [](GUIGoalBlend& blend) { blend.blendToGoal(L"AUS", 0.0, false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // Each round first puts the window back to 0. That jump emits signals of its own, so the
        // log is cleared after it and not before.
        m_blend->setGoal(L"START");
        m_events.clear();
        c.jump(*m_blend);
        EXPECT_EQ(m_events, (std::vector<std::wstring>{L"started AUS", L"reached AUS"}));
        EXPECT_EQ(x(), 40.0f);
        EXPECT_FALSE(m_blend->isBlending());
    }
}

TEST_F(GUIGoalBlendTest, UnknownNameBlendsToTheStartGoal)
{
    m_blend->addGoal(goalAt(L"AN", 100));
    m_blend->setGoal(L"AN");
    // Goal names are case sensitive, so "an" does not find AN. The blend then heads for the start
    // goal, from 100 back to 0, instead of doing nothing.
    EXPECT_FALSE(m_blend->hasGoal(L"an"));
    m_blend->blendToGoal(L"an", 1.0, false);
    steps(2, 0.5);
    EXPECT_EQ(x(), 0.0f);
    EXPECT_EQ(m_blend->getCurrentGoal().name, L"START");
}

TEST_F(GUIGoalBlendTest, NegativeRateStandsAtTheStart)
{
    m_blend->addGoal(goalAt(L"AN", 100));
    // A negative factor does not run the blend backwards past its beginning: the position stays at
    // 0 and the end is never reached. The blend thus counts as running until something like
    // setGoal ends it.
    m_blend->blendToGoal(L"AN", -1.0, false);
    steps(3, 0.25);
    EXPECT_EQ(x(), 0.0f);
    EXPECT_TRUE(m_blend->isBlending());
    m_blend->setGoal(L"AN");
    EXPECT_FALSE(m_blend->isBlending());
}

TEST_F(GUIGoalBlendTest, LayerChangesAreSignalledAsTheyHappen)
{
    m_blend->addGoal(goalFrom(L"<ANIMATION_GOAL NAME=\"UP\"><DRAWOPTIONS EBENE=\"2\"/></ANIMATION_GOAL>"));
    m_blend->blendToGoal(L"UP", 1.0, false);
    steps(4, 0.25);
    // The step at three quarters of the way brings no further layer signal, so layer 2 appears
    // only with the end state. It follows the reached event because that state is written after
    // goalReached is emitted.
    EXPECT_EQ(m_events, (std::vector<std::wstring>{L"started UP", L"layer 1", L"reached UP", L"layer 2"}));
}

TEST_F(GUIGoalBlendTest, GoalsWithoutRectanglesLeaveTheWindowWhereTheGameMovesIt)
{
    m_blend->addGoal(goalFrom(L"<ANIMATION_GOAL NAME=\"FADE\" INTERPOLATE_GUIRECTS=\"0\"><DRAWOPTIONS ALPHA=\"0\"/>"
                              L"</ANIMATION_GOAL>"));
    // START is switched off as well as FADE, so neither end of the blend carries a rectangle to
    // interpolate. syncGoals follows the change.
    m_blend->getStartGoal().interpolateRects = false;
    m_blend->syncGoals();
    m_blend->blendToGoal(L"FADE", 1.0, false);
    steps(1, 0.5);
    m_state.rect.position.X_OFF = 333; // the game moves the window while it fades
    steps(1, 0.25);
    EXPECT_EQ(x(), 333.0f);
    // Alpha keeps blending towards 0 while the rectangle is left alone: after 0.75 s of one second
    // a quarter remains.
    EXPECT_DOUBLE_EQ(m_state.drawOptions.alpha, 0.25);
}

TEST_F(GUIGoalBlendTest, TargetAndSyncFollowTheState)
{
    m_blend->addGoal(goalAt(L"AN", 100));
    // Without a running blend the target is the goal the window stands at, here START.
    EXPECT_EQ(m_blend->getBlendTargetGoal().name, L"START");
    m_blend->blendToGoal(L"AN", 1.0, false);
    EXPECT_EQ(m_blend->getBlendTargetGoal().name, L"AN");
    m_state.rect.position.X_OFF = 12;
    // syncTargetGoal copies the state into the target goal alone, so START keeps its 0. syncGoals
    // afterwards brings START to 12 too.
    m_blend->syncTargetGoal();
    EXPECT_EQ(m_blend->getCurrentGoal().rect.position.X_OFF, 12.0f);
    EXPECT_EQ(m_blend->getStartGoal().rect.position.X_OFF, 0.0f);
    m_blend->syncGoals();
    EXPECT_EQ(m_blend->getStartGoal().rect.position.X_OFF, 12.0f);
}

TEST_F(GUIGoalBlendTest, ListenerMayStartANewBlendOrDeleteTheBlend)
{
    m_blend->addGoal(goalAt(L"AN", 100));
    m_blend->addGoal(goalAt(L"AUS", 0));
    // A goalReached listener that starts the way back: the step ends with the new blend.
    GUIGoalBlend* blend = m_blend.get();
    // A separate slot owner lets disconnect_all drop this listener alone, while the fixture's own
    // handlers stay connected.
    has_slots listener;
    blend->goalReached.connect(&listener, [blend](GUIAnimationsGoal&) { blend->blendToGoal(L"AUS", 1.0, false); });
    blend->blendToGoal(L"AN", 1.0, false);
    // The second step reaches AN while the state still shows 50, and the listener starts the way
    // to AUS from there. The old blend must not write its end state after that, or the window
    // would jump to 100.
    steps(2, 0.5);
    EXPECT_EQ(blend->getBlendTargetGoal().name, L"AUS");
    EXPECT_EQ(x(), 50.0f) << "the new blend starts from the state shown before the end step";
    // The first listener has to go before the next step. Otherwise reaching AUS would also call it
    // and request another blend.
    listener.disconnect_all();

    // A listener that deletes the blend inside the emission.
    blend->goalReached.connect(&listener, [this](GUIAnimationsGoal&) { m_blend.reset(); });
    // Exactly one step is allowed, since another round would call update through the emptied
    // m_blend. The reset happens while update is still running, so update may not touch the blend
    // after the emission. Reading x() afterwards works because the state belongs to the fixture.
    steps(1, 1.0);
    EXPECT_EQ(m_blend, nullptr);
}

} // namespace
