// Tests of the goal blend's key list and its segment: locating a position among keys
// (empty segments skipped), appending and prepending keys, and the order of the segment's
// signals.

#include "engine/gui/InterpolationUser.h"
#include "engine/gui/MultiInterpolationUser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Lanthorn;

namespace {

GUIAnimationsGoal named(const wchar_t* name)
{
    GUIAnimationsGoal goal;
    goal.name = name;
    return goal;
}

TEST(MultiInterpolationUserTest, LocateFindsTheSegmentAndFraction)
{
    MultiInterpolationUser blend;
    float t = -1.0f;
    EXPECT_EQ(blend.locate(t, 0.5f), 0);
    EXPECT_EQ(t, 0.0f) << "fewer than two keys";

    blend.addKey(named(L"B"), 0.0f, true);
    blend.addKey(named(L"C"), 2.0f, true); // B -> C is 2 long
    blend.addKey(named(L"D"), 0.0f, true); // C -> D is empty
    blend.addKey(named(L"E"), 1.0f, true); // D -> E is 1 long
    blend.addKey(named(L"A"), 1.0f, false); // A -> B is 1 long, in front
    ASSERT_EQ(blend.getKeyCount(), 5u);
    EXPECT_EQ(blend.getKeys()[0].goal.name, L"A");
    EXPECT_EQ(blend.length, 4.0f);
    struct Case {
        float at;
        int segment;
        float t;
    };
    const Case cases[] = {
        {0.0f, 0, 0.0f},  {0.5f, 0, 0.5f}, {1.0f, 1, 0.0f}, {2.0f, 1, 0.5f},
        {3.0f, 3, 0.0f},  // the empty segment C -> D never matches
        {3.5f, 3, 0.5f},  {4.0f, 3, 1.0f}, // at or past the length: the last segment at 1
        {9.0f, 3, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        EXPECT_EQ(blend.locate(t, c.at), c.segment);
        EXPECT_EQ(t, c.t);
    }
}

TEST(MultiInterpolationUserTest, SegmentSignalsInOrder)
{
    InterpolationUser segment;
    std::vector<std::string> events;
    has_slots listener;
    segment.valueChanged.connect(&listener, [&events](InterpolationUser&, const GUIAnimationsGoal&,
                                                      const GUIAnimationsGoal&, const float& t, GUIAnimationsGoal&) {
        events.push_back("value " + std::to_string(t).substr(0, 4));
    });
    segment.atStart.connect(&listener, [&events](InterpolationUser&) { events.push_back("start"); });
    segment.atEnd.connect(&listener, [&events](InterpolationUser&) { events.push_back("end"); });
    segment.changed.connect(&listener, [&events](InterpolationUser&) { events.push_back("changed"); });

    segment.set(named(L"A"), named(L"B"), 2.0f);
    EXPECT_EQ(events, (std::vector<std::string>{"value 1.00", "end", "changed"}));
    events.clear();
    segment.addPosition(-0.75f);
    segment.addPosition(-1.0f);
    segment.addPosition(-1.0f); // already at the start: nothing
    EXPECT_EQ(events, (std::vector<std::string>{"value 0.25", "changed", "value 0.00", "start", "changed"}));
    EXPECT_EQ(segment.start.name, L"A");
}

} // namespace
