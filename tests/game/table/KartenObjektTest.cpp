// Table objects: the per-object undo history, the highlight (select state) of cards and piles,
// and the render list that holds references on what it collects.

#include "game/table/KartenObjekt.h"
#include "game/table/Kartenset.h"
#include "game/table/StyleManager.h"

#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/graphics/SpriteDrawParams.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <climits>
#include <cstdint>
#include <vector>

using namespace Solitaire;

namespace {

// [SECTION] Fixtures

// What happened to the snapshots of one history: which were restored, which deleted.
struct UndoLog {
    std::vector<int> restored;
    std::vector<int> deleted;
};

// A snapshot that records its restore and its deletion under its number.
class NumberedUndoData : public UndoData {
public:
    NumberedUndoData(UndoObjekt* owner, int number, UndoLog& log) : UndoData(owner), m_number(number), m_log(log) {}
    ~NumberedUndoData() override { m_log.deleted.push_back(m_number); }
    void restore() override { m_log.restored.push_back(m_number); }

private:
    int m_number;
    UndoLog& m_log;
};

// An object whose every save appends a numbered snapshot, as cards and piles do.
class NumberedHistory : public UndoObjekt {
public:
    explicit NumberedHistory(UndoLog& log) : m_log(log) {}
    void saveUndoStep() override
    {
        UndoObjekt::saveUndoStep();
        appendUndoData(new NumberedUndoData(this, m_next++, m_log));
    }
    void saveSteps(int count)
    {
        for (int i = 0; i < count; ++i)
            saveUndoStep();
    }

private:
    int m_next = 0;
    UndoLog& m_log;
};

// The smallest complete table object: draws nothing, has no tooltip and no saved state.
class PlainObjekt : public KartenObjekt {
public:
    explicit PlainObjekt(unsigned index) : KartenObjekt(index) {}
    void addToRenderList(RenderContext&, RenderList& list) override { list.add(this, getRenderDepth()); }
    void render(RenderContext&) override {}
    Lanthorn::SpriteDrawParams getBoundingRect() override { return Lanthorn::SpriteDrawParams(); }
    Lanthorn::Texture2D* getTexture() override { return nullptr; }
    std::wstring getTooltipText(const bool&, const bool&, bool&) override
    {
        m_tooltipOutdated = false;
        return std::wstring();
    }
    void saveState(Lanthorn::XMLNode&) override {}
    void loadState(Lanthorn::XMLNode&) override {}
};

// [SECTION] Undo history

TEST(UndoObjektTest, FirstSaveStandsAtTheFirstSnapshot)
{
    UndoLog log;
    NumberedHistory history(log);
    EXPECT_EQ(history.getUndoPosition(), -1);
    history.saveUndoStep();
    EXPECT_EQ(history.getUndoPosition(), 0);
    EXPECT_EQ(history.getUndoStepCount(), 1);
}

TEST(UndoObjektTest, SavingAfterStepsBackDropsTheRedoTail)
{
    UndoLog log;
    NumberedHistory history(log);
    history.saveSteps(5);
    EXPECT_EQ(history.stepUndo(-2), -2);
    EXPECT_EQ(log.restored, std::vector<int>{2});

    history.saveUndoStep(); // snapshot number 5
    EXPECT_EQ(log.deleted, (std::vector<int>{4, 3}));
    EXPECT_EQ(history.getUndoPosition(), 3);
    EXPECT_EQ(history.getUndoStepCount(), 4);
    // The new snapshot sits at index 3: stepping back one and forward again restores it.
    history.stepUndo(-1);
    history.stepUndo(1);
    EXPECT_EQ(log.restored.back(), 5);
}

TEST(UndoObjektTest, SteppingIsClampedToTheHistory)
{
    struct Case {
        int snapshots;
        int stepsBack; // taken after saving, to place the cursor
        int delta;
        int expectedChange;
        int expectedCursor;
        int expectedRestore; // -1: nothing restored
    };
    const Case cases[] = {
        {4, 0, -10, -3, 0, 0},
        {4, 3, 10, 3, 3, 3},
        {4, 1, 0, 0, 2, 2},        // a step of 0 restores the present snapshot again
        {0, 0, -1, 1, 0, -1},      // empty: the cursor goes from -1 to 0, nothing restored
        {0, 0, 5, 1, 0, -1},
        {3, 0, INT_MAX, 0, 2, 2},  // no overflow at the ends of int
        {3, 0, INT_MIN, -2, 0, 0},
    };
    for (const Case& c : cases) {
        UndoLog log;
        NumberedHistory history(log);
        history.saveSteps(c.snapshots);
        if (c.stepsBack)
            history.stepUndo(-c.stepsBack);
        log.restored.clear();
        EXPECT_EQ(history.stepUndo(c.delta), c.expectedChange) << c.snapshots << " " << c.delta;
        EXPECT_EQ(history.getUndoPosition(), c.expectedCursor);
        if (c.expectedRestore < 0)
            EXPECT_TRUE(log.restored.empty());
        else
            EXPECT_EQ(log.restored, std::vector<int>{c.expectedRestore});
    }
}

TEST(UndoObjektTest, DiscardingDeletesFromTheEndDownToTheFirstStep)
{
    struct Case {
        int firstStep;
        std::vector<int> deleted;
        int cursor;
    };
    const Case cases[] = {
        {2, {4, 3, 2}, 1},
        {5, {}, 4},          // beyond the last: nothing deleted, the cursor still moves
        {9, {}, 8},
        {0, {4, 3, 2, 1, 0}, -1},
        {-3, {4, 3, 2, 1, 0}, -4},
        {INT_MIN, {4, 3, 2, 1, 0}, INT_MIN},
    };
    for (const Case& c : cases) {
        UndoLog log;
        NumberedHistory history(log);
        history.saveSteps(5);
        history.discardUndoSteps(c.firstStep);
        EXPECT_EQ(log.deleted, c.deleted) << c.firstStep;
        EXPECT_EQ(history.getUndoPosition(), c.cursor) << c.firstStep;
        EXPECT_EQ(history.getUndoStepCount(), 5 - int(c.deleted.size()));
    }
}

TEST(UndoObjektTest, TheHistoryOwnsItsSnapshots)
{
    UndoLog log;
    {
        NumberedHistory history(log);
        history.saveSteps(3);
        EXPECT_TRUE(log.deleted.empty());
    }
    EXPECT_EQ(log.deleted.size(), 3u);
}

// [SECTION] Select states

class KartenObjektTest : public ::testing::Test {
protected:
    void SetUp() override { StyleManager::destroyInstance(); }
    void TearDown() override { StyleManager::destroyInstance(); }

    // Makes a card set with the given hint colours the current one.
    void selectKartenset(const wchar_t* tipColor1, const wchar_t* tipColor2)
    {
        Lanthorn::XMLNode root;
        const std::wstring text = std::wstring(L"<KARTENSET NAME=\"TEST\" TIP_COLOR1=\"") + tipColor1 +
                                  L"\" TIP_COLOR2=\"" + tipColor2 + L"\"/>";
        ASSERT_TRUE(Lanthorn::readXML(root, text, 1));
        auto* kartenset = new Kartenset(root);
        StyleManager::getInstance()->addKartenset(kartenset);
        StyleManager::getInstance()->selectKartenset(kartenset);
        kartenset->release();
    }
};

void expectColour(const D3DXCOLOR& colour, float r, float g, float b, float a)
{
    EXPECT_FLOAT_EQ(colour.r, r);
    EXPECT_FLOAT_EQ(colour.g, g);
    EXPECT_FLOAT_EQ(colour.b, b);
    EXPECT_FLOAT_EQ(colour.a, a);
}

TEST_F(KartenObjektTest, StartsReadyWithoutHighlight)
{
    PlainObjekt objekt(7);
    EXPECT_EQ(objekt.getIndex(), 7u);
    EXPECT_EQ(objekt.getSelectState(), SELECT_NONE);
    EXPECT_FLOAT_EQ(objekt.getSelectTime(), -11.0f);
    expectColour(objekt.getSelectColor(), 0, 0, 0, 0);
    EXPECT_TRUE(objekt.isReady());
    EXPECT_TRUE(objekt.isTooltipOutdated());
    bool acceptsMore = true;
    objekt.getTooltipText(true, true, acceptsMore);
    EXPECT_FALSE(objekt.isTooltipOutdated());
}

TEST_F(KartenObjektTest, HintStatesTakeTheirColourFromTheCardSet)
{
    selectKartenset(L"ff336699", L"80ff0000");
    PlainObjekt objekt(0);

    objekt.setSelectState(SELECT_TIP_KARTE, 1.25f);
    EXPECT_EQ(objekt.getSelectState(), 64);
    EXPECT_FLOAT_EQ(objekt.getSelectTime(), 1.25f);
    expectColour(objekt.getSelectColor(), 0x33 / 255.0f, 0x66 / 255.0f, 0x99 / 255.0f, 1.0f);

    objekt.setSelectState(SELECT_TIP_ZIEL, 2.0f);
    expectColour(objekt.getSelectColor(), 1.0f, 0.0f, 0.0f, 0x80 / 255.0f);

    // Every other state clears the colour again.
    for (int state : {0, 1, 2, 32, 256}) {
        objekt.setSelectState(SELECT_TIP_ZIEL, 2.0f);
        objekt.setSelectState(state, -10.0f);
        EXPECT_EQ(objekt.getSelectState(), state);
        expectColour(objekt.getSelectColor(), 0, 0, 0, 0);
    }
}

TEST_F(KartenObjektTest, HintStatesWithoutCardSetStayColourless)
{
    PlainObjekt objekt(0);
    objekt.setSelectState(SELECT_TIP_KARTE, 1.0f);
    EXPECT_EQ(objekt.getSelectState(), 64);
    expectColour(objekt.getSelectColor(), 0, 0, 0, 0);
}

// [SECTION] Render depth and render list

TEST_F(KartenObjektTest, DefaultDepthIsAQuarterOfTheLargestFloat)
{
    PlainObjekt objekt(0);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(objekt.getRenderDepth()), 0x7E7FFFFFu);
    EXPECT_FLOAT_EQ(objekt.getRenderDepth(), 8.5070587e37f);
    EXPECT_LT(objekt.getRenderDepth(), FLT_MAX);
}

TEST_F(KartenObjektTest, RenderListSortsStablyAndHoldsReferences)
{
    auto* a = new PlainObjekt(0);
    auto* b = new PlainObjekt(1);
    auto* c = new PlainObjekt(2);
    {
        RenderList list(3);
        list.add(a, 5.0f);
        list.add(b, 1.0f);
        list.add(c, 5.0f);
        list.add(a, 0.5f);
        EXPECT_EQ(a->getRefCount(), 3);
        EXPECT_EQ(b->getRefCount(), 2);

        list.sortByDepth();
        std::vector<RenderObjekt*> order;
        for (const RenderListEntry& entry : list.getEntries())
            order.push_back(entry.getObjekt());
        // Equal depths keep the order they were added in.
        EXPECT_EQ(order, (std::vector<RenderObjekt*>{a, b, a, c}));
        EXPECT_EQ(a->getRefCount(), 3); // sorting neither adds nor drops references

        // The list keeps an object alive after its owner let go.
        b->release();
        EXPECT_EQ(list.getEntries()[1].getObjekt()->getName(), b->getName());
    }
    EXPECT_EQ(a->getRefCount(), 1);
    EXPECT_EQ(c->getRefCount(), 1);
    a->release();
    c->release();
}

} // namespace
