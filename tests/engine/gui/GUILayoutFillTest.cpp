// Tests of the fill layouts: docking children to the sides of the free space in list order,
// children that opt out, the offset layout, overrun and degenerate sizes, layouts read from a
// GUI file and layout managers of copied windows.

#include "engine/gui/GUILayoutFILL.h"
#include "engine/gui/GUILayoutFILL_WOffset.h"
#include "engine/gui/GUIWindow.h"
#include "engine/gui/GUIWindowOptions.h"
#include "tests/engine/gui/GUIWindowTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

using namespace Lanthorn;
using namespace GUIWindowTestSupport;

namespace {

// A child window with its LAYOUT_PARAM, its own placement and further OPTIONS keys.
std::wstring child(const std::wstring& name, const std::wstring& param, const std::wstring& rect,
                   const std::wstring& options = L"")
{
    // The extra keys go into the same OPTIONS element as LAYOUT_PARAM. The placement stands before
    // it and still matters for a docked child: LEFT and RIGHT use its width, TOP and BOTTOM its
    // height.
    return windowText(name, rect + L"<OPTIONS LAYOUT_PARAM=\"" + param + L"\" " + options + L"/>");
}

// A top-level window of 200 x 50 at the origin with the named layout manager and children.
std::wstring panel(const std::wstring& manager, const std::wstring& children)
{
    return windowText(L"Panel",
                      placed(0, 0, 200, 50) + L"<MAX_SIZE X_REL=\"-1\" Y_REL=\"-1\"/><OPTIONS LAYOUTMANAGER=\"" +
                          manager + L"\"/>",
                      children);
}

// The edges of a rectangle as "left,top - right,bottom".
std::string edges(const RectF& rect)
{
    // %g prints six significant digits and drops trailing zeros, so tiny float errors do not fail
    // a comparison and whole numbers stay readable, as in "30,0 - 170,50".
    char text[128];
    std::snprintf(text, sizeof text, "%g,%g - %g,%g", rect.left, rect.top, rect.right, rect.bottom);
    return text;
}

// The rectangle a child is expected to have in absolute coordinates. The panel sits at the origin,
// so these equal coordinates within the panel.
struct Placed {
    std::wstring name;
    RectF rect;
};

class GUILayoutFillTest : public GUIWindowFixture {};

// The free space starts as the whole panel, 200 by 50. Each docked child takes a strip from one
// side, as thick as its own size and as long as the space still free, and the next child sees only
// the rest. List order therefore decides who gets the corners.
TEST_F(GUILayoutFillTest, DocksChildrenToTheFreeSpaceInListOrder)
{
    struct Case {
        std::wstring manager;
        float offsetX, offsetY;
        std::wstring children;
        std::vector<Placed> expected;
        const char* why;
    };
    // In the five-child case T cuts the free space to 0,10 - 200,50, L to 30,10 - 200,50, B to
    // 30,10 - 200,45 and R to 30,10 - 180,45, which F then fills. In the overrun case 70 of 50
    // pixels are used, so L gets height 0 at 70 instead of -20. The negative width of -30
    // collapses to the middle of its span, at -15, and L still starts at 0.
    const Case cases[] = {
        {L"DEFAULT", 0, 0,
         child(L"L", L"LEFT", placed(0, 0, 30, 10)) + child(L"R", L"RIGHT", placed(0, 0, 30, 10)) +
             child(L"F", L"FILL", placed(0, 0, 10, 10)),
         {{L"L", RectF(0, 0, 30, 50)}, {L"R", RectF(170, 0, 200, 50)}, {L"F", RectF(30, 0, 170, 50)}},
         "left and right strips keep their widths, the filling child takes what is between"},
        {L"DEFAULT", 0, 0, child(L"T1", L"TOP", placed(0, 0, 10, 20)) + child(L"T2", L"TOP", placed(0, 0, 10, 30)),
         {{L"T1", RectF(0, 0, 200, 20)}, {L"T2", RectF(0, 20, 200, 50)}},
         "TOP children stack downwards at the full width"},
        {L"DEFAULT", 0, 0,
         child(L"B1", L"BOTTOM", placed(0, 0, 10, 10)) + child(L"B2", L"BOTTOM", placed(0, 0, 10, 15)),
         {{L"B1", RectF(0, 40, 200, 50)}, {L"B2", RectF(0, 25, 200, 40)}}, "BOTTOM children stack upwards"},
        {L"DEFAULT", 0, 0,
         child(L"T", L"TOP", placed(0, 0, 1, 10)) + child(L"L", L"LEFT", placed(0, 0, 30, 1)) +
             child(L"B", L"BOTTOM", placed(0, 0, 1, 5)) + child(L"R", L"RIGHT", placed(0, 0, 20, 1)) +
             child(L"F", L"FILL", placed(0, 0, 1, 1)),
         {{L"T", RectF(0, 0, 200, 10)},
          {L"L", RectF(0, 10, 30, 50)},
          {L"B", RectF(30, 45, 200, 50)},
          {L"R", RectF(180, 10, 200, 45)},
          {L"F", RectF(30, 10, 180, 45)}},
         "each side takes its strip of what earlier children left"},
        {L"DEFAULT", 0, 0,
         child(L"N", L"NULL", placed(5, 5, 10, 10)) +
             child(L"U", L"LEFT", placed(50, 5, 10, 10), L"USABLE_FOR_LAYOUTMANAGER=\"0\"") +
             child(L"W", L"left", placed(70, 5, 10, 10)) + child(L"L", L"LEFT", placed(0, 0, 30, 10)),
         {{L"N", RectF(5, 5, 15, 15)},
          {L"U", RectF(50, 5, 60, 15)},
          {L"W", RectF(70, 5, 80, 15)},
          {L"L", RectF(0, 0, 30, 50)}},
         "NULL, an opted-out child and an unknown (lower-case) side keep their own rectangles and take no strip"},
        {L"DEFAULT_USEOFFEST", 5, -40,
         child(L"T1", L"TOP", placed(0, 0, 10, 20)) + child(L"T2", L"TOP", placed(0, 0, 10, 30)) +
             child(L"N", L"NULL", placed(5, 5, 10, 10)),
         {{L"T1", RectF(5, -40, 205, -20)}, {L"T2", RectF(5, -20, 205, 10)}, {L"N", RectF(5, 5, 15, 15)}},
         "the offset shifts every child placed, and only those"},
        {L"DEFAULT_USEOFFEST", 0, 0, child(L"T1", L"TOP", placed(0, 0, 10, 20)),
         {{L"T1", RectF(0, 0, 200, 20)}}, "the offset is 0 until it is set"},
        {L"DEFAULT", 0, 0,
         child(L"T1", L"TOP", placed(0, 0, 10, 40)) + child(L"T2", L"TOP", placed(0, 0, 10, 30)) +
             child(L"L", L"LEFT", placed(0, 0, 30, 10)),
         {{L"T1", RectF(0, 0, 200, 40)}, {L"T2", RectF(0, 40, 200, 70)}, {L"L", RectF(0, 70, 30, 70)}},
         "children that do not fit stack on past the edge; the overrun free space gives no negative height"},
        {L"DEFAULT", 0, 0, child(L"Neg", L"LEFT", placed(0, 0, -30, 10)) + child(L"L", L"LEFT", placed(0, 0, 20, 10)),
         {{L"Neg", RectF(-15, 0, -15, 50)}, {L"L", RectF(0, 0, 20, 50)}},
         "a child of negative width shows none and takes no strip"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        GUIWindow* window = windowFrom(panel(c.manager, c.children));
        // The cast gives null for the plain manager, so the offsets in its cases are not used.
        if (auto* withOffset = dynamic_cast<GUILayoutFILL_WOffset*>(window->getOptions().getLayoutManager()))
            withOffset->setOffset(c.offsetX, c.offsetY);
        // The panel was already laid out when it was built, before the offset was known. This
        // second pass moves the children to their shifted places.
        window->updateRect();
        for (const Placed& expected : c.expected) {
            SCOPED_TRACE(std::string(expected.name.begin(), expected.name.end()));
            EXPECT_EQ(edges(window->findWindow(expected.name)->getAbsoluteRect()), edges(expected.rect));
        }
        window->release();
    }
}

TEST_F(GUILayoutFillTest, RightChildWhoseWidthFollowsItsHeightEndsAtTheRightEdge)
{
    // AS_VERH with X_REL 1 makes the width equal to the height the child ends up with, so the
    // X_OFF of 10 is not the width. The layout must settle the height first and only then measure
    // how wide the strip is.
    const std::wstring squareRect = L"<GUIRECT PARAMS_X=\"AS_VERH\"><PARAMS X_REL=\"1\"/><POS_TL/>"
                                    L"<SIZE X_OFF=\"10\" Y_OFF=\"10\"/></GUIRECT>";
    GUIWindow* window = windowFrom(panel(L"DEFAULT", child(L"T", L"TOP", placed(0, 0, 10, 10)) +
                                                         child(L"R", L"RIGHT", squareRect) +
                                                         child(L"F", L"FILL", placed(0, 0, 10, 10))));
    // T leaves a height of 40, so R is 40 wide and starts at 200 - 40 = 160.
    EXPECT_EQ(edges(window->findWindow(L"R")->getAbsoluteRect()), edges(RectF(160, 10, 200, 50)));
    // Raising T to 30 leaves a height of 20, and R should now start at 180. Measured at the old
    // height of 40, it would be placed at 160 and, being only 20 wide, end short of the right
    // edge.
    window->findWindow(L"T")->getGuiRect().size.Y_OFF = 30;
    window->updateRect();
    EXPECT_EQ(edges(window->findWindow(L"R")->getAbsoluteRect()), edges(RectF(180, 30, 200, 50)))
        << "the width is measured at the height the child gets now";
    EXPECT_EQ(edges(window->findWindow(L"F")->getAbsoluteRect()), edges(RectF(0, 30, 180, 50)));
    window->release();
}

TEST_F(GUILayoutFillTest, HugeSizesNeverGiveAChildEdgesThatAreNotFinite)
{
    GUIWindow* window = windowFrom(panel(L"DEFAULT", child(L"A", L"LEFT", placed(0, 0, 10, 10)) +
                                                         child(L"B", L"LEFT", placed(0, 0, 10, 10)) +
                                                         child(L"F", L"FILL", placed(0, 0, 10, 10))));
    // The sizes are changed after a normal layout, which has put B at x 10, just behind A. 3e38 is
    // still a valid float, but two of them add up to more than the largest one, about 3.4e38, so
    // A's strip is finite and B's end would be infinite.
    window->findWindow(L"A")->getGuiRect().size.X_OFF = 3e38f;
    window->findWindow(L"B")->getGuiRect().size.X_OFF = 3e38f;
    window->updateRect();
    for (const wchar_t* name : {L"A", L"B", L"F"}) {
        // F is checked too, although its size is unchanged: it comes after both wide children, so
        // a free space gone infinite would reach its edges.
        const RectF& rect = window->findWindow(name)->getAbsoluteRect();
        EXPECT_TRUE(std::isfinite(rect.left) && std::isfinite(rect.right) && std::isfinite(rect.top) &&
                    std::isfinite(rect.bottom))
            << "child " << char(name[0]) << ": " << edges(rect);
    }
    EXPECT_EQ(window->findWindow(L"B")->getGuiRect().position.X_OFF, 10.0f)
        << "a child whose strip would run to infinity stays where the last layout put it";
    window->release();
}

TEST_F(GUILayoutFillTest, WindowFromAGuiFileLaysOutWithTheManagerItsOptionsName)
{
    // This window belongs to the GUI system that loaded it, so unlike the windows made with
    // windowFrom it is not released here.
    load(L"<GUI>" +
         panel(L"DEFAULT_USEOFFEST", child(L"Top", L"TOP", placed(0, 0, 10, 20)) +
                                         child(L"Rest", L"FILL", placed(0, 0, 10, 10))) +
         L"</GUI>");
    GUIWindow* window = find(L"Panel");
    ASSERT_NE(window, nullptr);
    auto* manager = dynamic_cast<GUILayoutFILL_WOffset*>(window->getOptions().getLayoutManager());
    ASSERT_NE(manager, nullptr);
    // Checked before any setOffset, so this also shows that a new offset manager starts at 0.
    EXPECT_EQ(edges(find(L"Top")->getAbsoluteRect()), edges(RectF(0, 0, 200, 20)));
    EXPECT_EQ(edges(find(L"Rest")->getAbsoluteRect()), edges(RectF(0, 20, 200, 50)));

    // Top keeps its height of 20 and moves to -5 to 15. Rest still fills the remaining 30 pixels
    // and moves along, from 20 - 5 = 15 to 50 - 5 = 45, while its right edge follows the new width
    // of 300.
    window->getGuiRect().size.X_OFF = 300;
    manager->setOffset(0, -5);
    window->updateRect();
    EXPECT_EQ(edges(find(L"Rest")->getAbsoluteRect()), edges(RectF(0, 15, 300, 45)))
        << "the placements follow the window's new size and the offset";
}

TEST_F(GUILayoutFillTest, CopiesOfAWindowGetAFreshManagerOfTheSameKind)
{
    struct Case {
        std::wstring name;
        const wchar_t* kind; // null: no manager
    };
    const Case cases[] = {
        {L"DEFAULT", L"DEFAULT"},
        {L"DEFAULT_USEOFFEST", L"DEFAULT_USEOFFEST"},
        {L"NULL", nullptr},
        {L"default", nullptr}, // names are compared exactly
    };
    // Both windows are checked in each case, so a name that yields no manager must not produce one
    // in the copy either.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name.begin(), c.name.end()));
        GUIWindow* original = windowFrom(panel(c.name, child(L"L", L"LEFT", placed(0, 0, 30, 10))));
        GUIWindow* copy = original->clone();
        const GUILayoutManager* own = original->getOptions().getLayoutManager();
        const GUILayoutManager* copied = copy->getOptions().getLayoutManager();
        if (!c.kind) {
            EXPECT_EQ(own, nullptr);
            EXPECT_EQ(copied, nullptr);
        } else {
            // These two stop the test on null because the pointers are dereferenced right after.
            ASSERT_NE(own, nullptr);
            ASSERT_NE(copied, nullptr);
            EXPECT_EQ(own->getKindName(), c.kind);
            EXPECT_EQ(copied->getKindName(), c.kind);
            // An offset manager holds a value of its own. With a shared one, setOffset for one
            // window would also shift the children of the other.
            EXPECT_NE(copied, own) << "managers are never shared";
        }
        // An unknown name does not keep the manager set before: windows that had one lose it, and
        // those without stay without.
        original->getOptions().setLayoutManager(L"NONE_SUCH");
        EXPECT_EQ(original->getOptions().getLayoutManager(), nullptr) << "any other name leaves none";
        // The copy is a separate window with its own release; letting go of the original does not
        // cover it.
        copy->release();
        original->release();
    }
}

} // namespace
