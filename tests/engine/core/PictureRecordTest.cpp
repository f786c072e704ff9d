// The record of what a frame showed: where a later record differs from an earlier one.

#include "engine/core/PictureRecord.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Lanthorn;

namespace {

struct Thing {
    unsigned key;
    RectF area;
    std::uint64_t look;
};

PictureRecord recordOf(const std::vector<Thing>& things)
{
    PictureRecord record;
    for (const Thing& thing : things)
        record.add(pictureKey(nullptr, thing.key), thing.area, thing.look);
    return record;
}

std::string text(const RectF& r)
{
    return std::to_string(int(r.left)) + "," + std::to_string(int(r.top)) + " " + std::to_string(int(r.right)) + "," +
           std::to_string(int(r.bottom));
}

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
        RectF area(-1, -1, -1, -1);
        const bool changed = later.changedArea(earlier, area);
        EXPECT_EQ(changed, c.area[0] != '\0') << c.why;
        if (changed)
            EXPECT_EQ(text(area), c.area) << c.why;
        else
            EXPECT_EQ(text(area), "-1,-1 -1,-1") << c.why << ": the area stays untouched";
    }
}

TEST(PictureRecord, EveryValueOfALookCounts)
{
    const auto base = [] {
        LookHash look;
        look.addInt(7).addNumber(0.5).addText(L"Klondike").addRect(RectF(1, 2, 3, 4)).addBool(true);
        return look.value();
    };
    LookHash sameAgain;
    sameAgain.addInt(7).addNumber(0.5).addText(L"Klondike").addRect(RectF(1, 2, 3, 4)).addBool(true);
    EXPECT_EQ(sameAgain.value(), base());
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
