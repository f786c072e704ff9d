// Tests of window placement: GUIRECT points and anchors, rectangles from REL, OFF and screen
// terms, aspect modes with each anchor, the effective size of the fill layouts, and the
// division rule of "a b" values.

#include "engine/gui/GUIRect.h"
#include "engine/gui/GUIValues.h"
#include "tests/engine/core/LogCapture.h"
#include "tests/engine/gui/GUITestSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace Lanthorn;
using GUITestSupport::parseNode;

namespace {

// Keeps just the low part of each wide character, which is enough for the ASCII text printed here
// but would garble anything beyond it.
std::string narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

// Loads the text into a freshly constructed rectangle, so whatever the text leaves out shows the
// default value and no case can inherit from the one before it.
GUIRect loadRect(const std::wstring& text)
{
    XMLNode node = parseNode(text);
    GUIRect rect;
    rect.load(node);
    return rect;
}

// Checks what load() makes of the point elements, before any reference rectangle comes in. The
// expected anchors fit a sum of a vertical part (top 1, centre 2, bottom 4) and a horizontal part
// (left 8, centre 16, right 32): POS_BR gives 4 + 32 = 36, POS_TC 1 + 16 = 17, POS_LC 2 + 8 = 10.
TEST(GUIRectTest, PointsSetPositionSizeAndAnchor)
{
    struct Case {
        const wchar_t* text;
        int anchor;
        GUIRectParams position;
        GUIRectParams size;
        const char* why;
    };
    // The three pairs of a GUIRectParams are REL, OFF and REL_SCREEN. The position is the top-left
    // corner after the anchor is worked in: a centre point at 100 with a corner at 130 gives a
    // width of 2 x 30 = 60 and a left edge of 100 - 30 = 70. In the last case the centred Y of 0.5
    // loses half of the height 0.1 and becomes 0.45, while X stays at 8 because the point lies on
    // the left edge.
    const Case cases[] = {
        {L"<GUIRECT><POS_BR X_REL=\"1\" Y_REL=\"1\"/><SIZE X_OFF=\"100\" Y_OFF=\"50\"/></GUIRECT>", 36,
         GUIRectParams({1, 1}, {-100, -50}, {0, 0}), GUIRectParams({0, 0}, {100, 50}, {0, 0}),
         "bottom-right corner with a size: the window sits in the corner"},
        {L"<GUIRECT><PARAMS X_REL=\"2\"/><POS_CC X_REL=\"0.5\" Y_REL=\"0.5\"/><SIZE X_OFF=\"40\" Y_OFF=\"20\"/></GUIRECT>",
         18, GUIRectParams({0.5f, 0.5f}, {-20, -10}, {0, 0}), GUIRectParams({0, 0}, {40, 20}, {0, 0}),
         "PARAMS is no point: the centre point sets the anchor"},
        {L"<GUIRECT><POS_TL X_OFF=\"10\" Y_OFF=\"20\"/><POS_BR X_OFF=\"110\" Y_OFF=\"70\"/></GUIRECT>", 36,
         GUIRectParams({0, 0}, {10, 20}, {0, 0}), GUIRectParams({0, 0}, {100, 50}, {0, 0}),
         "two corners: the size is their difference; the second point's code is the anchor"},
        {L"<GUIRECT><POS_CC X_OFF=\"100\" Y_OFF=\"100\"/><POS_BR X_OFF=\"130\" Y_OFF=\"120\"/></GUIRECT>", 36,
         GUIRectParams({0, 0}, {70, 80}, {0, 0}), GUIRectParams({0, 0}, {60, 40}, {0, 0}),
         "centre and corner: twice the difference, centred on the first point"},
        {L"<GUIRECT><POS_BR X_OFF=\"100\" Y_OFF=\"100\"/><POS_TL X_OFF=\"40\" Y_OFF=\"70\"/></GUIRECT>", 9,
         GUIRectParams({0, 0}, {40, 70}, {0, 0}), GUIRectParams({0, 0}, {60, 30}, {0, 0}),
         "corner points in either order give the same rectangle"},
        {L"<GUIRECT><POS_TC X_REL=\"0.5\"/><SIZE X_OFF=\"80\" Y_OFF=\"30\"/><POS_BR X_OFF=\"999\"/></GUIRECT>", 17,
         GUIRectParams({0.5f, 0}, {-40, 0}, {0, 0}), GUIRectParams({0, 0}, {80, 30}, {0, 0}),
         "a third point is ignored"},
        {L"<GUIRECT><SIZE X_OFF=\"80\" Y_OFF=\"30\"/><POS_BR X_OFF=\"5\"/></GUIRECT>", 36, GUIRectParams(),
         GUIRectParams(), "a first point SIZE leaves position and size alone"},
        {L"<GUIRECT><POS_LC Y_REL_SCREEN=\"0.5\" X_OFF=\"8\"/><SIZE X_REL_SCREEN=\"0.25\" Y_REL_SCREEN=\"0.1\"/></GUIRECT>",
         10, GUIRectParams({0, 0}, {8, 0}, {0, 0.45f}), GUIRectParams({0, 0}, {0, 0}, {0.25f, 0.1f}),
         "screen terms are placed like the others"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const GUIRect rect = loadRect(c.text);
        EXPECT_EQ(rect.anchor, c.anchor);
        EXPECT_EQ(rect.position, c.position);
        EXPECT_EQ(rect.size, c.size);
    }
}

// Loading over a rectangle that already has values must change just what the text names. The node
// has two attributes and no child elements, so the position and size set beforehand have to
// survive.
TEST(GUIRectTest, AbsentChildrenKeepTheCurrentPlacement)
{
    GUIRect rect;
    rect.position.X_OFF = 7;
    rect.size.Y_REL = 0.5f;
    XMLNode node = parseNode(L"<GUIRECT PARAMS_X=\"AS_VERH\" PARAMS_Y=\"as_verh\"/>");
    rect.load(node);
    EXPECT_EQ(rect.PARAMS_X, 1);
    EXPECT_EQ(rect.PARAMS_Y, 0) << "the aspect word is compared exactly";
    EXPECT_EQ(rect.position.X_OFF, 7);
    EXPECT_EQ(rect.size.Y_REL, 0.5f);
    // The same code as a POS_TL point gives: without any point the rectangle counts as anchored at
    // its top left.
    EXPECT_EQ(rect.anchor, 9);
}

TEST(GUIRectTest, ComputeRectFromTerms)
{
    // The corner lies off the origin and the sides differ, so a result that forgot the corner or
    // mixed up the axes would not match.
    const RectF reference(100, 50, 500, 350); // 400 x 300
    struct Case {
        const wchar_t* text;
        RectF expected;
        const char* why;
    };
    // The inverted size runs from 150 to 120 across and from 50 to 40 down, hence the means 135
    // and 45. With a centre anchor the aspect offset counts twice: 2 x 100 + 2 x 5 = 210, half of
    // it on each side of 400. The screen term of a derived width is 0.25 x 768 = 192, not a share
    // of 1024.
    const Case cases[] = {
        {L"<GUIRECT><POS_TL X_REL=\"0.25\" Y_REL=\"0.5\" X_OFF=\"3\" Y_OFF=\"-4\"/><SIZE X_REL=\"0.5\" Y_OFF=\"20\"/></GUIRECT>",
         RectF(203, 196, 403, 216), "REL of the reference, OFF in pixels, relative to its corner"},
        {L"<GUIRECT><POS_TL X_REL_SCREEN=\"0.5\" Y_REL_SCREEN=\"0.25\"/><SIZE X_REL_SCREEN=\"0.125\" Y_REL_SCREEN=\"0.5\"/></GUIRECT>",
         RectF(612, 242, 740, 626), "screen terms use the 1024 x 768 display"},
        {L"<GUIRECT><POS_BR X_REL=\"1\" Y_REL=\"1\"/><SIZE X_OFF=\"100\" Y_OFF=\"50\"/></GUIRECT>",
         RectF(400, 300, 500, 350), "the bottom-right corner of the parent"},
        {L"<GUIRECT><POS_TL X_OFF=\"50\"/><SIZE X_OFF=\"-30\" Y_OFF=\"-10\"/></GUIRECT>", RectF(135, 45, 135, 45),
         "an inverted size collapses to the mean on both axes"},
        // Aspect: the derived width is 2 x the height (100), whichever edge the anchor keeps.
        {L"<GUIRECT PARAMS_X=\"AS_VERH\"><PARAMS X_REL=\"2\"/><POS_TL X_OFF=\"10\"/><SIZE X_OFF=\"40\" Y_OFF=\"100\"/></GUIRECT>",
         RectF(110, 50, 310, 150), "anchor left: the left edge stays"},
        {L"<GUIRECT PARAMS_X=\"AS_VERH\"><PARAMS X_REL=\"2\"/><POS_TR X_OFF=\"300\"/><SIZE X_OFF=\"40\" Y_OFF=\"100\"/></GUIRECT>",
         RectF(200, 50, 400, 150), "anchor right: the right edge stays"},
        {L"<GUIRECT PARAMS_X=\"AS_VERH\"><PARAMS X_REL=\"2\" X_OFF=\"5\"/><POS_TC X_OFF=\"300\"/><SIZE X_OFF=\"40\" Y_OFF=\"100\"/></GUIRECT>",
         RectF(295, 50, 505, 150), "anchor centre: centred, with the aspect offset on both sides"},
        {L"<GUIRECT PARAMS_Y=\"AS_VERH\"><PARAMS Y_REL=\"0.5\"/><POS_BL Y_OFF=\"300\"/><SIZE X_OFF=\"80\" Y_OFF=\"10\"/></GUIRECT>",
         RectF(100, 310, 180, 350), "derived height, anchor bottom: the bottom edge stays"},
        {L"<GUIRECT PARAMS_X=\"AS_VERH\"><PARAMS X_REL_SCREEN=\"0.25\"/><POS_TL/><SIZE Y_OFF=\"10\"/></GUIRECT>",
         RectF(100, 50, 292, 60), "the screen term of a derived width is a fraction of the screen height"},
        {L"<GUIRECT PARAMS_X=\"AS_VERH\" PARAMS_Y=\"AS_VERH\"><PARAMS X_REL=\"2\" Y_REL=\"1\"/><POS_TL/><SIZE X_OFF=\"400\" Y_OFF=\"100\"/></GUIRECT>",
         RectF(100, 50, 300, 150), "both modes: a box wider than the ratio (w/h 4 > 2) derives its width"},
        {L"<GUIRECT PARAMS_X=\"AS_VERH\" PARAMS_Y=\"AS_VERH\"><PARAMS X_REL=\"2\" Y_REL=\"0.5\"/><POS_TL/><SIZE X_OFF=\"100\" Y_OFF=\"400\"/></GUIRECT>",
         RectF(100, 50, 200, 100), "both modes: a box taller than the ratio (h/w 4 > 0.5) derives its height"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        RectF out;
        loadRect(c.text).computeRect(out, reference, 1024.0f, 768.0f);
        // Edges are compared one at a time so that a failure names the edge. Exact comparison
        // works because the factors are binary fractions and the results whole pixels.
        EXPECT_EQ(out.left, c.expected.left);
        EXPECT_EQ(out.top, c.expected.top);
        EXPECT_EQ(out.right, c.expected.right);
        EXPECT_EQ(out.bottom, c.expected.bottom);
    }
}

// The effective size has to express a derived side as plain REL and OFF terms, so that code which
// reads just those terms arrives at the same width.
TEST(GUIRectTest, EffectiveSizeFoldsTheAspectIntoOffsets)
{
    const GUIRect rect = loadRect(
        L"<GUIRECT PARAMS_X=\"AS_VERH\"><PARAMS X_REL=\"2\"/><POS_TL/><SIZE X_REL=\"0.5\" Y_REL=\"0.5\" X_OFF=\"4\"/></GUIRECT>");
    const GUIRectParams effective = rect.getEffectiveSize(RectF(0, 0, 400, 300));
    // Height 150, so the derived width is 300 where the block said 204.
    EXPECT_EQ(effective.X_REL, 0.5f);
    // REL stays as loaded and yields 0.5 x 400 = 200, so the offset must supply the other 100 of
    // the derived 300. It replaces the 4 from the text and is not added to it.
    EXPECT_EQ(effective.X_OFF, 100.0f);
    EXPECT_EQ(effective.Y_OFF, 0.0f);
}

// Separates three outcomes of readGUIQuotient: a quotient is stored, a useless divisor is dropped
// and the first word stored, or the value is refused, which leaves the field as it was and writes
// to the log.
TEST(GUIRectTest, DividedValuesFollowOneRule)
{
    struct Case {
        const wchar_t* value;
        float expected; // the field starts at 0.5
        bool logged;
        const char* why;
    };
    // 1e30 divided by 1e-30 is 1e60, too large for a float although both words fit, so the
    // quotient has to be checked as well as its parts. The last case gives 1e20, which fits.
    const Case cases[] = {
        {L"1 3", 1.0f / 3.0f, false, "a b means a / b"},
        {L"2 4 8", 0.5f, false, "further words are ignored"},
        {L"5 0", 5.0f, false, "a divisor of 0 is ignored"},
        {L"-3 abc", -3.0f, false, "a divisor that reads as 0 is ignored too"},
        {L"abc", 0.0f, false, "a word that is no number reads as 0"},
        {L"nan", 0.5f, true, "NaN is refused"},
        {L"inf 2", 0.5f, true, "an infinite value is refused"},
        {L"1 nan", 0.5f, true, "a NaN divisor is refused"},
        {L"1 inf", 0.5f, true, "an infinite divisor is refused"},
        {L"1e39", 0.5f, true, "beyond the float range is refused"},
        {L"1e30 1e-30", 0.5f, true, "a quotient beyond the float range is refused"},
        {L"1e30 1e10", 1e20f, false, "huge but finite values stay"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        XMLNode node = parseNode(std::wstring(L"<POS_TL X_OFF=\"") + c.value + L"\"/>");
        float value = 0.5f;
        LogCapture log;
        {
            // The scope supplies the file name that the refused cases look for in the log, so it
            // has to be alive while the value is read.
            GUIReadScope scope(L"data\\GUI\\Broken.gui");
            readGUIQuotient(node, L"X_OFF", value);
        }
        // Compared with a tolerance of a few float steps, since 1 / 3 has no exact binary form. A
        // refused value shows the starting 0.5.
        EXPECT_FLOAT_EQ(value, c.expected);
        if (c.logged) {
            EXPECT_NE(log.text.find("data\\GUI\\Broken.gui"), std::string::npos) << log.text;
            EXPECT_NE(log.text.find("X_OFF"), std::string::npos) << log.text;
        } else {
            // Odd but accepted input, such as a word that is no number, has to stay silent.
            EXPECT_EQ(log.text, "");
        }
    }
}

// Carries refused values on into a computed rectangle. "1 0" reads as 1, so the left edge is 1 x
// 100; the other three terms are refused and stay 0, which leaves an empty rectangle at (100, 0)
// and no NaN in any edge.
TEST(GUIRectTest, RefusedTermKeepsTheRectangleFinite)
{
    LogCapture log;
    const GUIRect rect =
        loadRect(L"<GUIRECT><POS_TL X_REL=\"1 0\" Y_OFF=\"nan\"/><SIZE X_OFF=\"inf\" Y_OFF=\"1e40\"/></GUIRECT>");
    RectF out;
    rect.computeRect(out, RectF(0, 0, 100, 100), 1024.0f, 768.0f);
    EXPECT_EQ(out, RectF(100, 0, 100, 0)) << narrow(std::wstring(log.text.begin(), log.text.end()));
}

// Covers terms that are finite floats and yet too large to compute with, and then growth through
// nested rectangles.
TEST(GUIRectTest, HugeTermsAndReferencesKeepTheRectangleFinite)
{
    LogCapture log;
    const GUIRect refused = loadRect(L"<GUIRECT><POS_TL X_REL=\"3e38\" Y_OFF=\"2000000\"/><SIZE X_OFF=\"10\"/></GUIRECT>");
    // 3e38 still fits a float, so this refusal comes from the limit of 1000000 on a term and not
    // from the check for infinity.
    EXPECT_NE(log.text.find("X_REL lies beyond 1000000"), std::string::npos) << log.text;
    RectF out;
    refused.computeRect(out, RectF(0, 0, 100, 100), 1024.0f, 768.0f);
    // Both position terms were refused and count as 0; the size of 10 from the same text still
    // applies.
    EXPECT_EQ(out, RectF(0, 0, 10, 0));

    // A reference rectangle as wide as the terms allow, many levels deep.
    const GUIRect wide = loadRect(L"<GUIRECT><POS_TL X_REL=\"-1000000\"/><SIZE X_REL=\"1000000\"/></GUIRECT>");
    // The terms of exactly 1000000 are accepted. The first level already asks for a left edge of
    // -1000000 x 1000 = -1e9, far beyond the -1e7 expected at the end.
    RectF reference(0, 0, 1000, 1000);
    for (int level = 0; level < 4; ++level) {
        wide.computeRect(out, reference, 1024.0f, 768.0f);
        // Each result becomes the parent of the next level, as with nested windows; without a
        // bound on the edges the values would grow by a huge factor per level.
        reference = out;
    }
    EXPECT_EQ(out.left, -1.0e7f);
    // The right edge is pinned down just by its order and its bound, because its exact place
    // depends on where the limiting is applied.
    EXPECT_GE(out.right, out.left);
    EXPECT_LE(out.right, 1.0e7f);
}

} // namespace
