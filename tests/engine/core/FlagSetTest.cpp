// Tests of Lanthorn::FlagSet: bit numbers modulo 32, the mask rule and loading from a node.

#include "engine/core/FlagSet.h"
#include "engine/core/XMLNode.h"

#include <gtest/gtest.h>

#include <initializer_list>

using namespace Lanthorn;

namespace {

// A "FLAG" node with the given bare values under "SET" and "UNSET" (no child for an empty list).
XMLNode flagNode(std::initializer_list<const wchar_t*> set, std::initializer_list<const wchar_t*> unset)
{
    XMLNode node(L"FLAG");
    auto addList = [&node](const wchar_t* name, std::initializer_list<const wchar_t*> values) {
        if (values.size() == 0)
            return;
        XMLNode* child = new XMLNode(name);
        for (const wchar_t* value : values)
            child->addProperty(new XMLProperty(value));
        node.addChild(child);
    };
    addList(L"SET", set);
    addList(L"UNSET", unset);
    return node;
}

} // namespace

TEST(FlagSetTest, BitNumbersAreTakenModulo32)
{
    FlagSet flags;
    flags.setBit(35, true);
    EXPECT_EQ(flags.bits, 1u << 3);
    EXPECT_TRUE(flags.isSet(3));
    EXPECT_TRUE(flags.isSet(67));
    EXPECT_FALSE(flags.isSet(4));

    flags.setBit(31, true);
    EXPECT_TRUE(flags.isSet(-1)) << "-1 names bit 31";
    flags.setBit(3, false);
    EXPECT_EQ(flags.bits, 1u << 31);
}

TEST(FlagSetTest, AssignClearAndMasks)
{
    FlagSet flags;
    flags.assign(0b1010u);
    flags.applyMask(0b0101u, true);
    EXPECT_EQ(flags.bits, 0b1111u) << "set true: every bit of the mask is set";

    flags.assign(0b1010u);
    flags.applyMask(0b0110u, false);
    EXPECT_EQ(flags.bits, 0b0010u) << "set false: only the mask's bits keep their values";

    flags.clear();
    EXPECT_EQ(flags.bits, 0u);
}

TEST(FlagSetTest, LoadSetsThenUnsetsAndKeepsOtherBits)
{
    struct Case {
        const char* why;
        unsigned before;
        XMLNode node;
        unsigned expected;
    };
    const Case cases[] = {
        {"3 and 35 are the same bit", 0u, flagNode({L"3", L"35"}, {}), 1u << 3},
        {"UNSET comes after SET", 0u, flagNode({L"3", L"35", L"5"}, {L"3"}), 1u << 5},
        {"load does not clear first", 1u << 4 | 1u << 9, flagNode({L"5"}, {L"4"}), 1u << 5 | 1u << 9},
        {"a negative number names a high bit", 0u, flagNode({L"-1"}, {}), 1u << 31},
        {"blanks around a number are fine", 0u, flagNode({L" 7 "}, {}), 1u << 7},
        {"no SET or UNSET child changes nothing", 0xF0u, flagNode({}, {}), 0xF0u},
    };
    for (const Case& c : cases) {
        FlagSet flags(c.before);
        XMLNode node = c.node;
        flags.load(node);
        EXPECT_EQ(flags.bits, c.expected) << c.why;
    }
}

TEST(FlagSetTest, LoadSkipsValuesThatAreNoBitNumber)
{
    // Read as C's atoi would, "abc" would set bit 0 and "zero" clear it; both are skipped
    // (with a log line), and so is "2x".
    XMLNode setNode = flagNode({L"abc", L"", L"2x", L"6"}, {});
    FlagSet flags;
    flags.load(setNode);
    EXPECT_EQ(flags.bits, 1u << 6);

    XMLNode unsetNode = flagNode({}, {L"zero"});
    flags.assign(1u);
    flags.load(unsetNode);
    EXPECT_EQ(flags.bits, 1u);
}
