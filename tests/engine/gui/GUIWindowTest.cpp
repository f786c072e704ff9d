// Tests of the GUI window itself: reading a WINDOW node, the tree kept in layer order, the
// reference counts of children (also when listeners release windows inside signals), copies,
// the absolute rectangle with its size limits, the per-frame update and the lookups.

#include "engine/core/XMLNode.h"
#include "engine/gui/GUITooltipParam.h"
#include "engine/gui/GUIWindow.h"
#include "tests/engine/core/LogCapture.h"
#include "tests/engine/gui/GUIWindowTestSupport.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <vector>

using namespace Lanthorn;
using namespace GUIWindowTestSupport;

namespace {

using Names = std::vector<std::wstring>;

class GUIWindowTest : public GUIWindowFixture {
protected:
    // A window of layer `layer` (EBENE).
    static GUIWindow* layered(const std::wstring& name, unsigned layer)
    {
        return windowFrom(windowText(name, L"<DRAWOPTIONS EBENE=\"" + std::to_wstring(layer) + L"\"/>"));
    }
};

// [SECTION] Reading

TEST_F(GUIWindowTest, ReadsItsOwnLookGoalsTooltipsAndChildren)
{
    // The arguments of windowText are the name, the content of WINDOW_PARAMS, the child windows
    // and further attributes. The goal AN carries a rectangle of its own inside the same
    // parameters; its 30 must stay in the goal and not replace the window's 10.
    GUIWindow* window = windowFrom(windowText(
        L"Panel",
        placed(10, 20, 100, 50) + L"<DRAWOPTIONS EBENE=\"4\"/>"
        L"<ANIMATION_GOAL NAME=\"AUS\"><DRAWOPTIONS ALPHA=\"0\"/></ANIMATION_GOAL>"
        L"<ANIMATION_GOAL NAME=\"AN\">" + placed(30, 40, 100, 50) + L"</ANIMATION_GOAL>"
        L"<TOOLTIP NAME=\"tip\" TEXT=\"Hello\" TOOLTIP_ID=\"7\"/>",
        windowText(L"First", L"") + windowText(L"Second", L"", windowText(L"Inner", L"")),
        L"USER_ID=\"panel-link\""));
    // Only "Panel" is watched, so it is the only name expected in `destroyed` at the end, although
    // its children go with it.
    watch(*window);
    EXPECT_EQ(window->getUserId(), L"panel-link");
    EXPECT_EQ(window->getDrawOptions().layer, 4u);
    EXPECT_EQ(window->getGuiRect().position.X_OFF, 10.0f) << "WINDOW_PARAMS is the window's own look";
    ASSERT_EQ(window->getGoalBlend().getGoals().size(), 2u);
    EXPECT_EQ(window->findGoal(L"AN").rect.position.X_OFF, 30.0f);
    ASSERT_NE(window->findTooltipParamById(7), nullptr);
    EXPECT_EQ(window->findTooltipParam(L"tip"), window->getTooltipParam());
    EXPECT_EQ(window->getTooltipParam()->getOwner(), window);
    // childNames lists direct children only; the window nested in "Second" appears just in the
    // list of descendants below.
    EXPECT_EQ(childNames(*window), (Names{L"First", L"Second"}));
    std::vector<GUIWindow*> all;
    window->getAllDescendants(all);
    EXPECT_EQ(namesOf(all), (Names{L"First", L"Second", L"Inner"}));
    EXPECT_EQ(window->findWindow(L"Inner")->getParent()->getName(), L"Second");
    // The search includes the window it starts from.
    EXPECT_EQ(window->findWindow(L"Panel"), window);
    EXPECT_EQ(window->findWindow(L"Nobody"), nullptr);
    EXPECT_EQ(window->children()[0]->getRefCount(), 1) << "the parent holds the one reference of a child";
    window->release();
    EXPECT_EQ(destroyed, Names{L"Panel"});
}

TEST_F(GUIWindowTest, UserIdDefaultsToTheNameAndTheNamedGoalIsTakenAtOnce)
{
    // ANIMATION_GOAL on WINDOW_PARAMS names the goal to begin with. The position is 70 right after
    // reading, with no update in between, so the goal is taken over at once and not blended to
    // from 0.
    GUIWindow* window = windowFrom(L"<WINDOW NAME=\"Box\"><WINDOW_PARAMS ANIMATION_GOAL=\"AN\">" + placed(0, 0, 10, 10) +
                                   L"<ANIMATION_GOAL NAME=\"AN\">" + placed(70, 0, 10, 10) +
                                   L"</ANIMATION_GOAL></WINDOW_PARAMS></WINDOW>");
    EXPECT_EQ(window->getUserId(), L"Box");
    EXPECT_EQ(window->getGuiRect().position.X_OFF, 70.0f);
    EXPECT_EQ(window->getGoalBlend().getCurrentGoal().name, L"AN");
    window->release();
}

TEST_F(GUIWindowTest, UnresolvedNamesAreLoggedAndSkipped)
{
    LogCapture log;
    GUIWindow* window = windowFrom(L"<WINDOW NAME=\"Box\" VORLAGE_PRE=\"NoSuchTemplate ALL\">"
                                   L"<WINDOW_PARAMS ANIMATION_GOAL=\"NoSuchGoal\"/></WINDOW>");
    EXPECT_NE(log.text.find("NoSuchTemplate"), std::string::npos) << log.text;
    EXPECT_NE(log.text.find("NoSuchGoal"), std::string::npos) << log.text;
    // The reference keeps the name although no such template was found; the failed lookup costs
    // the window nothing but the copied values.
    EXPECT_EQ(window->getTemplatePre().name, L"NoSuchTemplate");
    window->release();
}

// [SECTION] Tree and order

TEST_F(GUIWindowTest, ChildrenStayInLayerOrderAndEqualLayersInPlacementOrder)
{
    GUIWindow* parent = windowFrom(rootText(L"P"));
    struct Step {
        const wchar_t* name;
        unsigned layer;
        // True places the child behind siblings of the same layer, false in front of them. D with
        // layer 1 thus goes before A and B but still after C of layer 0. E is alone in layer 2, so
        // for it the flag makes no difference.
        bool append;
        Names order;
    };
    const Step steps[] = {
        {L"A", 1, true, {L"A"}},
        {L"B", 1, true, {L"A", L"B"}},
        {L"C", 0, true, {L"C", L"A", L"B"}},
        {L"D", 1, false, {L"C", L"D", L"A", L"B"}},
        {L"E", 2, false, {L"C", L"D", L"A", L"B", L"E"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.name, step.name + 1));
        // With adopt set, the parent takes over the reference the new window was created with, and
        // the test need not release the child.
        EXPECT_TRUE(parent->addChild(layered(step.name, step.layer), true, step.append));
        EXPECT_EQ(childNames(*parent), step.order);
    }
    GUIWindow& a = *parent->findWindow(L"A");
    parent->bringChildToFront(a);
    EXPECT_EQ(childNames(*parent), (Names{L"C", L"D", L"B", L"A", L"E"})) << "front of its own layer only";
    // Back means the first place within layer 1; C, in layer 0, stays before it.
    parent->sendChildToBack(a);
    EXPECT_EQ(childNames(*parent), (Names{L"C", L"A", L"D", L"B", L"E"}));
    a.bringToFront();
    EXPECT_EQ(childNames(*parent), (Names{L"C", L"D", L"B", L"A", L"E"}));

    // A blend that changes a child's layer re-sorts its parent.
    GUIWindow& c = *parent->findWindow(L"C");
    // Makes the goal from a copy of the start goal, so only the layer differs. The name and layer
    // must be set before blendToGoal looks "UP" up.
    c.getGoalBlend().addGoal(c.getGoalBlend().getStartGoal());
    c.getGoalBlend().getGoals().back().name = L"UP";
    c.getGoalBlend().getGoals().back().drawOptions.layer = 9;
    c.blendToGoal(L"UP");
    // blendToGoal only begins the blend. The layer changes from 0 to 9 during this update, and C
    // moves from the first place to the last.
    c.update(1.0);
    EXPECT_EQ(childNames(*parent), (Names{L"D", L"B", L"A", L"E", L"C"}));
    parent->release();
}

TEST_F(GUIWindowTest, AddingAndRemovingKeepOneReferencePerChild)
{
    GUIWindow* parent = windowFrom(rootText(L"P"));
    GUIWindow* other = windowFrom(rootText(L"Q"));
    GUIWindow* child = windowFrom(windowText(L"C", placed(10, 0, 20, 5)));
    Names events;
    // Only the signals of `parent` are recorded; what `other` emits does not show up in the list.
    parent->childAdding.connect(this, [&](GUIWindow& w) { events.push_back(L"adding " + w.getName()); });
    parent->childAdded.connect(this, [&](GUIWindow& w, const bool& added) {
        events.push_back(L"added " + w.getName() + (added ? L" true" : L" false"));
    });
    parent->childRemoved.connect(this, [&](GUIWindow& w, const bool& removed) {
        events.push_back(L"removed " + w.getName() + (removed ? L" true" : L" false"));
    });

    EXPECT_TRUE(parent->addChild(child, false, true));
    EXPECT_EQ(child->getRefCount(), 2) << "without adopt the caller keeps its reference";
    // Adding a window that is already a child returns false and takes no second reference.
    // childAdding is still emitted, followed by childAdded with false.
    EXPECT_FALSE(parent->addChild(child, false, true));
    EXPECT_EQ(child->getRefCount(), 2);
    EXPECT_EQ(child->getAbsoluteRect().right, 30.0f) << "a new child is placed in its parent";

    // The first parent gives up its reference and the new one takes its own, so the count stays at
    // 2: one for the caller and one for the current parent.
    EXPECT_TRUE(other->addChild(child, false, true));
    EXPECT_EQ(child->getParent(), other);
    EXPECT_TRUE(parent->children().empty()) << "joining another parent leaves the first";
    EXPECT_EQ(child->getRefCount(), 2);

    EXPECT_FALSE(parent->removeChild(child));
    // Null is handled without any signal in both directions, yet the results differ: removing it
    // returns false, adding it returns true.
    EXPECT_FALSE(parent->removeChild(nullptr));
    EXPECT_TRUE(parent->addChild(nullptr, true, true));
    // The last two entries come from the move to `other`, which removes C from here, and from the
    // later attempt to remove it from a parent it had already left.
    EXPECT_EQ(events, (Names{L"adding C", L"added C true", L"adding C", L"added C false", L"removed C true",
                             L"removed C false"}));

    EXPECT_TRUE(other->removeChild(child));
    EXPECT_EQ(child->getParent(), nullptr);
    // What remains is the caller's reference, kept because the child was added without adopt, so
    // the test must release it.
    EXPECT_EQ(child->getRefCount(), 1);
    child->release();
    parent->release();
    other->release();
}

TEST_F(GUIWindowTest, DestructionRemovesChildrenFromTheLastWithSignals)
{
    GUIWindow* parent = windowFrom(rootText(L"P", windowText(L"A", L"") + windowText(L"B", L"")));
    watch(*parent);
    watch(*parent->findWindow(L"A"));
    watch(*parent->findWindow(L"B"));
    Names events;
    parent->childRemoving.connect(this, [&](GUIWindow& w) { events.push_back(L"removing " + w.getName()); });
    // This drops the only reference to the parent. Its children leave one at a time from the end
    // of the list, each announced by childRemoving, and both are gone before the parent is
    // recorded as destroyed.
    parent->release();
    EXPECT_EQ(events, (Names{L"removing B", L"removing A"}));
    EXPECT_EQ(destroyed, (Names{L"B", L"A", L"P"}));
}

// Listeners that release windows while the window emits: nothing is destroyed before the
// emitting operation ends, and everything exactly once.
TEST_F(GUIWindowTest, ListenersMayReleaseWindowsInsideSignals)
{
    {
        SCOPED_TRACE("the parent's last reference is dropped inside childAdded");
        GUIWindow* parent = windowFrom(rootText(L"P"));
        GUIWindow* child = windowFrom(windowText(L"C", L""));
        watch(*parent);
        watch(*child);
        parent->childAdded.connect(this, [&](GUIWindow&, const bool&) {
            // Drops the parent's only reference while addChild is still running on it. Had this
            // destroyed the parent at once, "P" would be recorded before "listener done". After
            // addChild returns, neither pointer may be used again.
            parent->release();
            destroyed.push_back(L"listener done");
        });
        parent->addChild(child, true, true);
        EXPECT_EQ(destroyed, (Names{L"listener done", L"P", L"C"}))
            << "the child outlives the operation that added it, then goes with its parent";
        destroyed.clear();
    }
    {
        SCOPED_TRACE("a child's goal listener removes a later sibling during the update");
        GUIWindow* parent = windowFrom(rootText(L"P", windowText(L"A", L"<ANIMATION_GOAL NAME=\"GO\"/>") +
                                                          windowText(L"B", L"") + windowText(L"C", L"")));
        GUIWindow* a = parent->findWindow(L"A");
        GUIWindow* b = parent->findWindow(L"B");
        watch(*b);
        // The listener runs while the parent is walking its children, and B's only reference is
        // the parent's, so the list shrinks and B dies in the middle of the walk.
        a->goalReached.connect(this, [&](GUIWindow&, GUIAnimationsGoal&) { parent->removeChild(b); });
        a->blendToGoal(L"GO");
        parent->update(2.0);
        EXPECT_EQ(destroyed, Names{L"B"});
        EXPECT_EQ(childNames(*parent), (Names{L"A", L"C"}));
        // A walk that lost its place when B left would skip C and leave 0 here, or visit it twice
        // and count 4.
        EXPECT_EQ(parent->findWindow(L"C")->getInteractionState().unfocusedSeconds, 2.0)
            << "the later sibling is updated once";
        destroyed.clear();
        parent->release();
    }
    {
        SCOPED_TRACE("a copy's tooltip outlives the copy");
        GUIWindow* original = windowFrom(windowText(L"O", L"<TOOLTIP TEXT=\"x\"/>"));
        GUIWindow* copy = original->clone();
        GUITooltipParam* param = copy->getTooltipParam();
        // This extra reference keeps the parameter alive after the copy is gone; without it the
        // calls below would use a destroyed object.
        param->addRef();
        bool asked = false;
        // Connected so that a request would be noticed. With no owner left, getText must return
        // the stored text "x" without emitting this signal.
        param->textRequested.connect(this, [&](GUIWindow&, GUITooltipParam&, std::wstring&) { asked = true; });
        EXPECT_EQ(param->getOwner(), copy);
        copy->release();
        std::wstring text;
        param->getText(text);
        EXPECT_EQ(text, L"x");
        EXPECT_FALSE(asked) << "a parameter whose window is gone asks no one";
        EXPECT_EQ(param->getOwner(), nullptr);
        param->release();
        original->release();
    }
}

TEST_F(GUIWindowTest, CopyHasNoTreeAndOwnsItsTooltipsAndMovers)
{
    GUIWindow* original = windowFrom(rootText(
        L"O", windowText(L"Kid", L""),
        L"<ANIMATION_GOAL NAME=\"AN\"/><TOOLTIP TEXT=\"t\"/><GUI_MOVER DISTANCE=\"5\"/>"));
    int moved = 0;
    // Gives the original a listener and user data, the two things a copy must not take over: it
    // starts with no connections and a null pointer.
    original->rectChanged.connect(this, [&](GUIWindow&) { ++moved; });
    original->setUserData(&moved);
    GUIWindow* copy = original->clone();
    // Both windows are called "O", but only the copy is watched, so a single "O" is expected at
    // the end even though the original is released as well.
    watch(*copy);
    EXPECT_EQ(copy->getName(), L"O");
    EXPECT_TRUE(copy->children().empty());
    EXPECT_EQ(copy->getParent(), nullptr);
    EXPECT_EQ(copy->getUserData(), nullptr);
    EXPECT_EQ(copy->rectChanged.connectionCount(), 0u) << "signals start unconnected";
    EXPECT_EQ(copy->getGoalBlend().getGoals().size(), 1u);
    EXPECT_NE(copy->getTooltipParam(), original->getTooltipParam());
    EXPECT_EQ(copy->getTooltipParam()->getOwner(), copy);
    ASSERT_EQ(copy->getMovers().size(), 1u);
    EXPECT_NE(copy->getMovers()[0].get(), original->getMovers()[0].get());
    EXPECT_NE(copy->getDrawer(), original->getDrawer());
    EXPECT_EQ(copy->getAbsoluteRect().right, 0.0f) << "placed only when asked";

    GUIWindow* sharing = windowFrom(windowText(L"S", L""));
    // Sharing adds a reference to the same object instead of copying it, hence the count of 2, and
    // the owner stays the original. Releasing the sharing window must give back just its own
    // reference.
    sharing->shareTooltipParams(*original);
    EXPECT_EQ(sharing->getTooltipParam(), original->getTooltipParam());
    EXPECT_EQ(original->getTooltipParam()->getRefCount(), 2);
    EXPECT_EQ(sharing->getTooltipParam()->getOwner(), original);
    sharing->release();
    EXPECT_EQ(original->getTooltipParam()->getRefCount(), 1);
    copy->release();
    original->release();
    EXPECT_EQ(destroyed, Names{L"O"});
}

// [SECTION] Placement

TEST_F(GUIWindowTest, AbsoluteRectangleKeepsToTheSizeLimitsAroundItsCentre)
{
    struct Case {
        std::wstring params;
        RectF expected;
        const char* why;
    };
    // The expected values follow from a parent of 800 x 600. In the second row the centre is (150,
    // 125) and the minimum 200 x 300, which gives 50 to 250 and -25 to 275. In the last row the
    // maximum is 0.5 * 800 + 10 = 410 by 300 around (250, 250), which gives 45 to 455 and 100 to
    // 400.
    const Case cases[] = {
        {placed(100, 100, 100, 50), RectF(100, 100, 200, 150), "inside the limits"},
        {placed(100, 100, 100, 50) + L"<MIN_SIZE X_OFF=\"200\" Y_REL=\"0.5\"/>", RectF(50, -25, 250, 275),
         "too small: grows equally to both sides"},
        {placed(0, 0, 1000, 50), RectF(100, 0, 900, 50), "wider than the parent: shrinks to its width"},
        {placed(0, 0, 1000, 50) + L"<MAX_SIZE X_REL=\"-1\" Y_REL=\"1\"/>", RectF(0, 0, 1000, 50),
         "MAX_SIZE X_REL -1 lets it grow past its parent"},
        {placed(0, 0, 100, 50) + L"<MAX_SIZE X_REL=\"1\"/>", RectF(0, 25, 100, 25),
         "a MAX_SIZE block starts from zero: a height it does not give is a maximum of 0"},
        {placed(0, 0, 500, 500) + L"<MAX_SIZE X_REL=\"0.5\" X_OFF=\"10\" Y_REL=\"0.5\"/>", RectF(45, 100, 455, 400),
         "maximum of a fraction plus pixels"},
    };
    GUIWindow* parent = windowFrom(rootText(L"P"));
    // The limits are fractions of the parent's absolute rectangle, so that must be current before
    // children are placed in it.
    parent->updateRect();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        GUIWindow* child = windowFrom(windowText(L"C", c.params));
        parent->addChild(child, true, true);
        const RectF& rect = child->getAbsoluteRect();
        EXPECT_EQ(rect.left, c.expected.left);
        EXPECT_EQ(rect.top, c.expected.top);
        EXPECT_EQ(rect.right, c.expected.right);
        EXPECT_EQ(rect.bottom, c.expected.bottom);
        // The parent holds the only reference, so this destroys the child. `rect` refers into it
        // and must not be read afterwards.
        parent->removeChild(child);
    }
    parent->release();
}

TEST_F(GUIWindowTest, RectChangedOnlyWhenTheRectangleMoves)
{
    GUIWindow* parent = windowFrom(rootText(L"P", windowText(L"C", placed(10, 10, 20, 20))));
    GUIWindow* child = parent->findWindow(L"C");
    int changes = 0;
    child->rectChanged.connect(this, [&](GUIWindow&) { ++changes; });
    // Nothing has moved since the tree was read, so this works out the same rectangle again and
    // the signal stays silent.
    parent->updateRect();
    EXPECT_EQ(changes, 0);
    // Writing the field alone moves nothing; the new place counts from the next updateRect. The
    // child keeps its own offset of 10 and lands at 5 + 10 = 15.
    parent->getGuiRect().position.X_OFF = 5;
    parent->updateRect();
    EXPECT_EQ(changes, 1) << "a parent that moves moves its children";
    EXPECT_EQ(child->getAbsoluteRect().left, 15.0f);
    parent->release();
}

// [SECTION] Per frame and state

TEST_F(GUIWindowTest, UpdateCountsInteractionTimesAndTheActiveFactor)
{
    struct Case {
        bool marked;
        const wchar_t* blend;
        double start;
        double expected;
    };
    // A blend value is the number of seconds a full change of the factor takes. One step of 0.25
    // adds 0.25 / 0.5 = 0.5 in the first row; with 0.1 it would add 2.5, so the factor stops at 1,
    // and when fading at 0. A blend of 0 jumps straight to the end value.
    const Case cases[] = {
        {true, L"ACTIVE_BLEND=\"0.5\"", 0.0, 0.5},
        {true, L"ACTIVE_BLEND=\"0\"", 0.0, 1.0},
        {true, L"ACTIVE_BLEND=\"0.1\"", 0.5, 1.0},
        {false, L"INACTIVE_BLEND=\"1\"", 1.0, 0.75},
        {false, L"INACTIVE_BLEND=\"0\"", 1.0, 0.0},
        {false, L"INACTIVE_BLEND=\"0.1\"", 0.5, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.blend, c.blend + wcslen(c.blend)));
        GUIWindow* window = windowFrom(windowText(L"W", std::wstring(L"<DRAWOPTIONS ") + c.blend + L"/>"));
        GUIInteractionState& state = window->getInteractionState();
        state.marked = c.marked;
        state.activeFactor = c.start;
        window->update(0.25);
        EXPECT_DOUBLE_EQ(state.activeFactor, c.expected);
        // Only the clock of the present state is checked here. The unfocused and released clocks
        // run in each row, as the windows are neither focused nor pressed.
        EXPECT_EQ(state.marked ? state.markedSeconds : state.unmarkedSeconds, 0.25);
        EXPECT_EQ(state.unfocusedSeconds, 0.25);
        EXPECT_EQ(state.releasedSeconds, 0.25);
        window->release();
    }
}

// A hidden tree with nothing moving rests after one update, and its clocks catch up when it
// is shown; a hidden window that moves by itself never rests.
TEST_F(GUIWindowTest, HiddenStillTreesRestAndCatchUpWhenShown)
{
    GUIWindow* root = windowFrom(rootText(L"R", windowText(L"H", L"", windowText(L"C", L"")) +
                                                    windowText(L"M", L"<GUI_MOVER DISTANCE=\"5\"/>")));
    GUIWindow* hidden = root->findWindow(L"H");
    GUIWindow* child = root->findWindow(L"C");
    GUIWindow* moving = root->findWindow(L"M");
    // The flags are written directly, with no call that could tell the tree about it, so update()
    // itself has to notice when a window is hidden or shown again.
    hidden->getOptions().visible = false;
    moving->getOptions().visible = false;
    for (int i = 0; i < 4; ++i)
        root->update(0.25);
    EXPECT_EQ(child->getInteractionState().unfocusedSeconds, 0.25) << "only the first update walked the still tree";
    EXPECT_EQ(moving->getInteractionState().unfocusedSeconds, 1.0) << "a window with a mover never rests";
    hidden->getOptions().visible = true;
    root->update(0.25);
    // Made up of 0.25 from the first update, 0.75 rested during the next three and 0.25 from this
    // one. The hidden window itself catches up by the same amount as its child.
    EXPECT_EQ(child->getInteractionState().unfocusedSeconds, 1.25);
    EXPECT_EQ(hidden->getInteractionState().unfocusedSeconds, 1.25);
    root->release();
}

// Whatever sets a resting tree moving or restarts a clock in it wakes the tree first: the rest
// counts to the old state, the time after it to the new one.
TEST_F(GUIWindowTest, ABlendOrAMarkWakesARestingTreeFirst)
{
    struct Case {
        const char* what;
        // A plain function pointer is enough, because the lambdas in the table capture nothing.
        void (*act)(GUIWindow& child);
        double markedSeconds;
        double unmarkedSeconds;
        bool blending;
    };
    // Each action comes after one second, of which 0.75 was rested, and half a second follows it.
    // A blend leaves the mark alone, so the unmarked clock reads 1.0 + 0.5 = 1.5. A mark sets that
    // clock back to 0 and counts only the later 0.5 as marked; the rested time must not end up
    // there.
    const Case cases[] = {
        {"blend", [](GUIWindow& child) { child.blendToGoal(L"GO"); }, 0.0, 1.5, true},
        {"mark", [](GUIWindow& child) { child.setMarked(true, nullptr); }, 0.5, 0.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GUIWindow* root = windowFrom(rootText(
            L"R", windowText(L"H", L"", windowText(L"C", L"<ANIMATION_GOAL NAME=\"GO\" SPEED=\"0.5\"/>"))));
        GUIWindow* hidden = root->findWindow(L"H");
        GUIWindow* child = root->findWindow(L"C");
        hidden->getOptions().visible = false;
        for (int i = 0; i < 4; ++i)
            root->update(0.25);
        // The tree is hidden and resting at this point, so the action has to settle the rested
        // time before it changes anything.
        c.act(*child);
        root->update(0.25);
        root->update(0.25);
        hidden->getOptions().visible = true;
        // Adds no time of its own, but lets a tree that is visible again take in what it may have
        // rested, so the clocks can be compared.
        root->update(0.0);
        const GUIInteractionState& state = child->getInteractionState();
        EXPECT_EQ(state.markedSeconds, c.markedSeconds);
        EXPECT_EQ(state.unmarkedSeconds, c.unmarkedSeconds);
        EXPECT_EQ(state.unfocusedSeconds, 1.5);
        EXPECT_EQ(child->getGoalBlend().isBlending(), c.blending) << "the blend has run half a second of two";
        child->setMarked(false, nullptr);
        root->release();
    }
}

TEST_F(GUIWindowTest, EnabledAsksVisibleOfItselfAndEnabledOfItsAncestors)
{
    GUIWindow* root = windowFrom(rootText(L"R", windowText(L"M", L"", windowText(L"L", L""))));
    GUIWindow* middle = root->findWindow(L"M");
    GUIWindow* leaf = root->findWindow(L"L");
    EXPECT_TRUE(leaf->isEnabled());
    // Stays false for the rest of the test, so the later checks also show that the root's
    // visibility has no part in either result.
    root->getOptions().visible = false;
    EXPECT_TRUE(leaf->isEnabled()) << "an ancestor's VISIBLE is not asked";
    middle->getOptions().enabled = false;
    // One disabled ancestor is enough to disable the leaf, although its own flags are untouched.
    EXPECT_FALSE(leaf->isEnabled());
    EXPECT_FALSE(leaf->isEnabledUpwards());
    middle->getOptions().enabled = true;
    leaf->getOptions().visible = false;
    EXPECT_FALSE(leaf->isEnabled());
    // isEnabledUpwards looks at the enabled flags along the chain and leaves out the leaf's own
    // visibility, which isEnabled also demands. Hiding just the leaf is what makes the two answers
    // differ.
    EXPECT_TRUE(leaf->isEnabledUpwards());
    root->release();
}

} // namespace
