// The options' arrows stepping through the style manager's lists: round at either end in both
// directions, and nothing at all for an empty list. The manager is loaded from card-set and
// background files written to a temp folder, each card-set set holding its card set under one
// listed name, as the shipped sets do.

#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "game/app/OptionCycling.h"
#include "game/table/Background.h"
#include "game/table/Kartenset.h"
#include "game/table/StyleManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

using namespace Lanthorn;
using namespace Solitaire;
namespace fs = std::filesystem;

namespace {

std::string narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

class OptionCyclingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = fs::temp_directory_path() / ("quindle-optioncycling-test-" + std::to_string(::getpid()));
        fs::create_directories(m_folder);
    }
    void TearDown() override { fs::remove_all(m_folder); }

    // The element naming a new file of that content.
    std::wstring listed(const std::wstring& element, const std::wstring& content)
    {
        const fs::path path = m_folder / ("file" + std::to_string(m_files++));
        std::ofstream(path, std::ios::binary) << narrow(content);
        return L"<" + element + L" FILE=\"" + path.wstring() + L"\"/>";
    }

    // Loads card sets (each in a set of its own name, listed as "STANDARD") and backgrounds.
    void load(StyleManager& manager, std::initializer_list<const wchar_t*> cardSets,
              std::initializer_list<const wchar_t*> backgrounds)
    {
        std::wstring children;
        for (const wchar_t* name : cardSets)
            children += listed(L"KARTENSET", L"<KARTENSET NAME=\"" + std::wstring(name) +
                                                 L"\" DEFAULT_SIZE=\"88 128 132 192\"><KARTENSET_SETS> \"|" + name +
                                                 L"|\" \"|STANDARD|\" </KARTENSET_SETS></KARTENSET>");
        for (const wchar_t* name : backgrounds)
            children += listed(L"BACKGROUND", L"<BACKGROUND NAME=\"" + std::wstring(name) + L"\"/>");
        XMLNode root;
        ASSERT_TRUE(readXML(root, L"<STYLES>" + children + L"</STYLES>", 1));
        manager.load(root, L"test.sty");
    }

    fs::path m_folder;
    int m_files = 0;
};

TEST(CycledIndex, StepsRoundAtEitherEnd)
{
    struct Case {
        unsigned index, count;
        int step, expected;
    };
    const Case cases[] = {
        {2, 3, 1, 0},  {0, 3, -1, 2}, {1, 3, 1, 2}, {1, 3, -1, 0}, {0, 1, 1, 0},
        {0, 1, -1, 0}, {3, 4, 1, 0},  {0, 4, -1, 3}, {7, 3, 1, 1}, // outside the list: from the first
        {0, 0, 1, -1}, {0, 0, -1, -1},                             // empty: nowhere to go
    };
    for (const Case& c : cases)
        EXPECT_EQ(cycledIndex(c.index, c.count, c.step), c.expected)
            << c.index << " of " << c.count << " step " << c.step;
}

TEST_F(OptionCyclingTest, BackgroundsAndCardSetSetsGoRoundBothWays)
{
    StyleManager manager;
    load(manager, {L"Classic", L"Contrast"}, {L"Felt", L"Wood", L"Slate"});
    manager.selectBackgroundByName(L"Slate");
    cycleBackground(manager, 1);
    EXPECT_EQ(manager.getBackground()->getName(), L"Felt") << "after the third comes the first";
    cycleBackground(manager, -1);
    EXPECT_EQ(manager.getBackground()->getName(), L"Slate") << "before the first comes the third";
    cycleBackground(manager, -1);
    EXPECT_EQ(manager.getBackground()->getName(), L"Wood");

    ASSERT_EQ(manager.getKartensetSet()->name, L"Classic");
    cycleKartensetSet(manager, 1);
    EXPECT_EQ(manager.getKartensetSet()->name, L"Contrast");
    EXPECT_EQ(manager.getKartenset()->getName(), L"Contrast") << "the set's card set under the same listed name";
    cycleKartensetSet(manager, 1);
    EXPECT_EQ(manager.getKartenset()->getName(), L"Classic");
    cycleKartensetSet(manager, -1);
    EXPECT_EQ(manager.getKartenset()->getName(), L"Contrast");
}

TEST_F(OptionCyclingTest, CardBacksAreFourRoundBothWays)
{
    StyleManager manager;
    load(manager, {L"Classic"}, {});
    struct Case {
        int from, step, expected;
    };
    for (const Case& c : {Case{3, 1, 0}, Case{0, -1, 3}, Case{1, 1, 2}, Case{2, -1, 1}}) {
        manager.setCardsBgNr(c.from);
        cycleCardBack(manager, c.step);
        EXPECT_EQ(manager.getCardsBgNr(), c.expected) << c.from << " step " << c.step;
    }
}

TEST_F(OptionCyclingTest, EmptyListsChangeNothing)
{
    StyleManager manager;
    load(manager, {}, {});
    for (int step : {1, -1}) {
        cycleBackground(manager, step);
        cycleKartensetSet(manager, step);
        EXPECT_EQ(manager.getBackground(), nullptr);
        EXPECT_EQ(manager.getKartensetSet(), nullptr);
        EXPECT_EQ(manager.getKartenset(), nullptr);
    }
    // A single entry stays chosen.
    load(manager, {L"Classic"}, {L"Felt"});
    cycleBackground(manager, 1);
    cycleKartensetSet(manager, -1);
    EXPECT_EQ(manager.getBackground()->getName(), L"Felt");
    EXPECT_EQ(manager.getKartenset()->getName(), L"Classic");
}

} // namespace
