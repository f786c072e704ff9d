// Tests of the C library generator the deals are drawn from.

#include "engine/core/CRandom.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

using namespace Lanthorn;

namespace {

// Keeps the shared generator state of the process unchanged around each test.
class CRandomTest : public testing::Test {
protected:
    void SetUp() override { m_saved = crtGetState(); }
    void TearDown() override { crtSetState(m_saved); }

    static std::vector<int> draw(int count)
    {
        std::vector<int> values;
        for (int i = 0; i < count; ++i)
            values.push_back(crtRand());
        return values;
    }

private:
    unsigned m_saved = 0;
};

} // namespace

TEST_F(CRandomTest, KnownSequences)
{
    crtSrand(1);
    EXPECT_EQ(draw(5), (std::vector<int>{41, 18467, 6334, 26500, 19169}));
    crtSrand(0);
    EXPECT_EQ(draw(5), (std::vector<int>{38, 7719, 21238, 2437, 8855}));
}

TEST_F(CRandomTest, StartsAsAfterSeedOne)
{
    // A fresh process, so that no other test has drawn before.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(crtGetState() == 1 && crtRand() == 41 ? 0 : 1),
                testing::ExitedWithCode(0), "");
}

TEST_F(CRandomTest, StateCanBeKeptAndRestored)
{
    crtSrand(12345);
    draw(3);
    const unsigned kept = crtGetState();
    const std::vector<int> first = draw(10);
    crtSetState(kept);
    EXPECT_EQ(draw(10), first);
}

TEST_F(CRandomTest, StateWrapsModulo2To32)
{
    crtSetState(0xFFFFFFFFu);
    // 0xFFFFFFFF * 214013 + 2531011 = 2531011 - 214013 modulo 2^32.
    EXPECT_EQ(crtRand(), static_cast<int>((2316998u >> 16) & 0x7FFF));
    EXPECT_EQ(crtGetState(), 2316998u);
}
