// The record of what a frame showed: where a later record differs from an earlier one.

#include "engine/core/PictureRecord.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace Lanthorn;

namespace {

// One drawn thing: `key` identifies it across records, `area` is its place and `look` stands for
// its appearance, so a change of either of the last two counts as a change.
struct Thing {
    unsigned key;
    RectF area;
    std::uint64_t look;
};

// The things are added in list order, and that order is part of the record. The keys share the
// same null first argument, so the number alone tells things apart.
PictureRecord recordOf(const std::vector<Thing>& things)
{
    PictureRecord record;
    for (const Thing& thing : things)
        record.add(pictureKey(nullptr, thing.key), thing.area, thing.look);
    return record;
}

// Cuts the coordinates to whole numbers, which loses nothing for the whole-numbered areas used
// here.
std::string text(const RectF& r)
{
    return std::to_string(int(r.left)) + "," + std::to_string(int(r.top)) + " " + std::to_string(int(r.right)) + "," +
           std::to_string(int(r.bottom));
}

// The three areas do not touch, so the reported rectangle shows which thing was counted as
// changed.
const RectF A(0, 0, 10, 10);
const RectF B(20, 0, 30, 10);
const RectF C(40, 40, 50, 50);

TEST(PictureRecord, TheChangedAreaCoversWhatChangedAppearedWentOrWasReordered)
{
    const std::vector<Thing> before = {{1, A, 100}, {2, B, 200}, {3, C, 300}};
    struct Case {
        const char* why;
        std::vector<Thing> after;
        const char* area; // "" for no change
    };
    // The result is the bounding box of all that changed. For the moved thing, 20,0 30,10 and
    // 20,20 30,30 join to 20,0 30,30. In the reorder rows only one thing counts as moved: swapping
    // B and C reports B alone, and moving A to the end reports A alone, although the other things
    // have new positions too.
    const Case cases[] = {
        {"the same picture", before, ""},
        {"a look changed", {{1, A, 100}, {2, B, 201}, {3, C, 300}}, "20,0 30,10"},
        {"a thing moved: old and new place", {{1, A, 100}, {2, RectF(20, 20, 30, 30), 200}, {3, C, 300}},
         "20,0 30,30"},
        {"a thing went", {{1, A, 100}, {3, C, 300}}, "20,0 30,10"},
        {"a thing appeared in the middle", {{1, A, 100}, {4, RectF(5, 5, 8, 8), 1}, {2, B, 200}, {3, C, 300}},
         "5,5 8,8"},
        {"two things changed places in the order", {{1, A, 100}, {3, C, 300}, {2, B, 200}}, "20,0 30,10"},
        {"the first went behind the last", {{2, B, 200}, {3, C, 300}, {1, A, 100}}, "0,0 10,10"},
    };
    for (const Case& c : cases) {
        const PictureRecord earlier = recordOf(before);
        const PictureRecord later = recordOf(c.after);
        // No row expects -1, so finding these values afterwards proves that changedArea did not
        // write to its output.
        RectF area(-1, -1, -1, -1);
        // The later record is asked and the earlier one passed in; the return value tells whether
        // anything differs.
        const bool changed = later.changedArea(earlier, area);
        EXPECT_EQ(changed, c.area[0] != '\0') << c.why;
        if (changed)
            EXPECT_EQ(text(area), c.area) << c.why;
        else
            EXPECT_EQ(text(area), "-1,-1 -1,-1") << c.why << ": the area stays untouched";
    }
}

TEST(PictureRecord, ChangesFarApartStaySeparateAreasAndCloseOnesMerge)
{
    // The clock in the top right and a sparkle at the bottom: two small areas, not one over
    // the screen between them; a thing that moved a little: one area over its old and new place.
    const RectF clock(666, 0, 808, 45), sparkle(300, 690, 370, 760);
    // The third thing stays the same in the first comparison and is the only one to change in the
    // second.
    const PictureRecord earlier = recordOf({{1, clock, 1}, {2, sparkle, 1}, {3, A, 1}});
    std::vector<RectF> areas;
    EXPECT_TRUE(recordOf({{1, clock, 2}, {2, sparkle, 2}, {3, A, 1}}).changedAreas(earlier, areas));
    // ASSERT rather than EXPECT, because the next line indexes both elements.
    ASSERT_EQ(areas.size(), 2u);
    EXPECT_EQ(text(areas[0]) + " " + text(areas[1]), "666,0 808,45 300,690 370,760");

    // The old place 0,0 10,10 and the new place 2,2 12,12 overlap, so they become one area, 0,0
    // 12,12.
    EXPECT_TRUE(recordOf({{1, clock, 1}, {2, sparkle, 1}, {3, RectF(2, 2, 12, 12), 1}}).changedAreas(earlier, areas));
    ASSERT_EQ(areas.size(), 1u);
    EXPECT_EQ(text(areas[0]), "0,0 12,12");

    // `areas` still holds the result of the call before, so this also checks that an unchanged
    // picture empties the list, whereas changedArea leaves its output alone.
    EXPECT_FALSE(earlier.changedAreas(earlier, areas));
    EXPECT_TRUE(areas.empty());

    // Many scattered changes end as at most MAX_CHANGED_AREAS areas that hold them all.
    std::vector<Thing> before, after;
    // Lays out 40 spots of 10 by 10 in 8 columns and 5 rows, with wide gaps between them. Spot 9,
    // for example, is in column 1 and row 1 and covers 120,140 130,150. Each changes only its
    // look, so all 40 places are changed areas.
    for (unsigned i = 0; i < 40; ++i) {
        const RectF spot(float(i % 8) * 120.0f, float(i / 8) * 140.0f, float(i % 8) * 120.0f + 10.0f,
                         float(i / 8) * 140.0f + 10.0f);
        before.push_back({i, spot, 1});
        after.push_back({i, spot, 2});
    }
    EXPECT_TRUE(recordOf(after).changedAreas(recordOf(before), areas));
    EXPECT_LE(areas.size(), MAX_CHANGED_AREAS);
    // Merging may make areas larger but must not lose a change: each spot has to lie wholly inside
    // a single area, not just be covered by several together.
    for (const Thing& thing : after) {
        const bool held = std::any_of(areas.begin(), areas.end(), [&](const RectF& r) {
            return r.left <= thing.area.left && r.top <= thing.area.top && r.right >= thing.area.right &&
                   r.bottom >= thing.area.bottom;
        });
        EXPECT_TRUE(held) << text(thing.area);
    }
}

TEST(PictureRecord, EveryValueOfALookCounts)
{
    // The reference look; the order of the add calls belongs to it as much as the values do.
    const auto base = [] {
        LookHash look;
        look.addInt(7).addNumber(0.5).addText(L"Klondike").addRect(RectF(1, 2, 3, 4)).addBool(true);
        return look.value();
    };
    LookHash sameAgain;
    sameAgain.addInt(7).addNumber(0.5).addText(L"Klondike").addRect(RectF(1, 2, 3, 4)).addBool(true);
    // The same values in the same order must give the same hash from a separate LookHash, or
    // unchanged things would be reported as changed.
    EXPECT_EQ(sameAgain.value(), base());
    // The first five rows each alter a single value of the reference: 7 to 8, 0.5 to 0.5001, the
    // last letter of the text, the last edge of the rectangle, and the flag.
    const std::uint64_t others[] = {
        LookHash().addInt(8).addNumber(0.5).addText(L"Klondike").addRect(RectF(1, 2, 3, 4)).addBool(true).value(),
        LookHash().addInt(7).addNumber(0.5001).addText(L"Klondike").addRect(RectF(1, 2, 3, 4)).addBool(true).value(),
        LookHash().addInt(7).addNumber(0.5).addText(L"Klondikf").addRect(RectF(1, 2, 3, 4)).addBool(true).value(),
        LookHash().addInt(7).addNumber(0.5).addText(L"Klondike").addRect(RectF(1, 2, 3, 5)).addBool(true).value(),
        LookHash().addInt(7).addNumber(0.5).addText(L"Klondike").addRect(RectF(1, 2, 3, 4)).addBool(false).value(),
        // Text and numbers do not run into each other.
        LookHash().addInt(7).addNumber(0.5).addText(L"Klondik").addText(L"e").addRect(RectF(1, 2, 3, 4)).value(),
    };
    for (std::uint64_t other : others)
        EXPECT_NE(other, base());
}

} // namespace
