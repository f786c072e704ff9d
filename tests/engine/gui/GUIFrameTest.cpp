// Tests of the nine-piece frame: pieces and their names, margins from REL and OFF (divisors,
// refused divisors), the piece rectangles, REPEAT edges, the mouse passing through the pieces,
// children, copies, templates, and a destruction that emits no child signals for the pieces.

#include "tests/engine/gui/GUISystemTestSupport.h"

#include "engine/graphics/SpriteDrawParams.h"
#include "engine/gui/GUIFrame.h"
#include "tests/engine/core/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Lanthorn;
using namespace GUISystemTestSupport;
using GUIWindowTestSupport::childNames;
using GUIWindowTestSupport::edgesOf;

namespace {

using Names = std::vector<std::wstring>;

// A FRAME window text at (100, 50), 200 x 100 on the screen, with FRAME_PARAMS content.
std::wstring frameText(const std::wstring& frameParams, const std::wstring& params = L"",
                       const std::wstring& children = L"", const std::wstring& attributes = L"")
{
    // An empty frameParams leaves the FRAME_PARAMS element out altogether instead of writing an
    // empty one, so a test can load a frame that has no such element. The children follow the
    // block in the same body.
    const std::wstring block = frameParams.empty() ? L"" : L"<FRAME_PARAMS>" + frameParams + L"</FRAME_PARAMS>";
    return widgetText(L"FRAME", L"F", block + children, attributes, params);
}

// The frame is always named F, both in frameText and in loadFrame. The piece names the tests look
// for, such as F_FILL, are built on that name.
class GUIFrameTest : public GUISystemFixture {
protected:
    static GUIFrame& loadFrame(const std::wstring& text) { return loadWidget<GUIFrame>(text, L"F"); }
    static std::vector<float> relativeMargins(const GUIFrame& frame)
    {
        // The list follows the Side enumeration, which the expected values below write as left,
        // top, right, bottom.
        std::vector<float> margins;
        for (int side = 0; side < GUIFrame::SIDE_COUNT; ++side)
            margins.push_back(frame.getRelativeMargin(GUIFrame::Side(side)));
        return margins;
    }
    static std::vector<float> pixelMargins(const GUIFrame& frame)
    {
        std::vector<float> margins;
        for (int side = 0; side < GUIFrame::SIDE_COUNT; ++side)
            margins.push_back(frame.getPixelMargin(GUIFrame::Side(side)));
        return margins;
    }
};

// The child list runs opposite to the Piece numbering: FILL is the last piece and stands first,
// TOP is the first piece and stands last among the nine. Inner comes after them although the file
// declares it.
TEST_F(GUIFrameTest, WithoutParametersThePiecesAreEmptyWindowsInFrontOfTheOtherChildren)
{
    GUIFrame& frame = loadFrame(frameText(L"", L"", GUIWindowTestSupport::windowText(L"Inner", L"")));
    // The fill, put in front last, comes first; the corners repeat the side names.
    EXPECT_EQ(childNames(frame), (Names{L"F_FILL", L"F_LEFT", L"F_RIGHT", L"F_RIGHT", L"F_LEFT", L"F_LEFT",
                                       L"F_RIGHT", L"F_BOTTOM", L"F_TOP", L"Inner"}));
    // Three pieces share the name F_LEFT: the left edge and the two left corners. The search
    // returns the first in child order, which is the bottom left corner at index 1, so code that
    // needs a certain piece has to ask getPiece.
    EXPECT_EQ(frame.findWindow(L"F_LEFT"), frame.getPiece(GUIFrame::BOTTOM_LEFT)) << "the first of that name";
    for (int piece = 0; piece < GUIFrame::PIECE_COUNT; ++piece) {
        GUIWindow& window = *frame.getPiece(GUIFrame::Piece(piece));
        SCOPED_TRACE(piece);
        EXPECT_EQ(window.getGuiRect(), GUIRect()) << "the rectangle of a window made by name";
        EXPECT_EQ(window.getDrawOptions().getTexNormal(), nullptr);
        EXPECT_TRUE(window.getOptions().activateParent);
        EXPECT_TRUE(window.getOptions().moveParent);
        EXPECT_EQ(window.getOptions().inputIgnore, 1u);
        EXPECT_FALSE(window.getOptions().usableForLayoutManager);
        EXPECT_FALSE(frame.shouldDrawChild(0, window));
    }
    // Inner has index 9 because the nine pieces hold 0 to 8. It is the one child here that the
    // frame lets the normal child drawing handle.
    EXPECT_TRUE(frame.shouldDrawChild(9, *frame.findWindow(L"Inner")));
}

// The number of values decides their meaning. One goes to all sides; of two, the first goes to
// left and right and the second to top and bottom; a third sets the right side alone while the
// bottom repeats the top.
TEST_F(GUIFrameTest, MarginListsSpreadOverTheFourSidesAndRelativeOnesDivideByTextureSizes)
{
    struct Case {
        const wchar_t* attributes;
        std::vector<float> relative; // left, top, right, bottom
        std::vector<float> pixels;
        const char* why;
    };
    // REL and OFF fall back separately: without OFF the pixel margins stay 20, without REL the
    // relative ones stay 0. For the divisors, 8 / 64 = 0.125 on all sides, and with a sixth number
    // the top and bottom use it instead, 4 / 32 = 0.125. These quotients are exact in binary, so
    // the vectors can be compared without a tolerance.
    const Case cases[] = {
        {L"", {0, 0, 0, 0}, {20, 20, 20, 20}, "the defaults"},
        {L"REL=\"0.1\" OFF=\"5\"", {0.1f, 0.1f, 0.1f, 0.1f}, {5, 5, 5, 5}, "one number for all sides"},
        {L"OFF=\"10 30\"", {0, 0, 0, 0}, {10, 30, 10, 30}, "left and right, top and bottom"},
        {L"REL=\"0.1 0.2 0.3\"", {0.1f, 0.2f, 0.3f, 0.2f}, {20, 20, 20, 20}, "the bottom as the top"},
        {L"OFF=\"1 2 3 4 5 6\"", {0, 0, 0, 0}, {1, 2, 3, 4}, "OFF ignores numbers past the fourth"},
        {L"REL=\"8 8 8 8 64\"", {0.125f, 0.125f, 0.125f, 0.125f}, {20, 20, 20, 20}, "a fifth number divides all"},
        {L"REL=\"8 4 8 4 64 32\"", {0.125f, 0.125f, 0.125f, 0.125f}, {20, 20, 20, 20}, "a sixth divides y"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        GUIFrame& frame = loadFrame(frameText(std::wstring(L"<RAND_SIZE ") + c.attributes + L"/>"));
        EXPECT_EQ(relativeMargins(frame), c.relative);
        EXPECT_EQ(pixelMargins(frame), c.pixels);
        // The reset destroys the loaded windows, so the next round finds its own F and not this
        // one. The reference `frame` dangles from here on and must not be used again in the round.
        system()->reset();
    }
}

// A refused divisor drops the whole REL list, not just the axis it belongs to: with 64 and 0 the
// left and right margins could be divided, yet all four stay 0. OFF is read independently and
// still gives 4.
TEST_F(GUIFrameTest, ADivisorOfNearlyZeroIsRefusedWithALogLineAndTheMarginsStay)
{
    // The log line names the divisor at fault, so the second case reports 0 and not the valid 64
    // before it. Tiny values of either sign count as zero too.
    const struct {
        const wchar_t* rel;
        const char* logged;
    } cases[] = {{L"8 8 8 8 0", "REL divides by 0,"},
                 {L"8 8 8 8 64 0", "REL divides by 0,"},
                 {L"8 8 8 8 1e-30", "REL divides by 1e-30,"},
                 {L"8 8 8 8 -0.0000001 64", "REL divides by -0.0000001,"}};
    for (const auto& c : cases) {
        const wchar_t* rel = c.rel;
        SCOPED_TRACE(std::string(rel, rel + wcslen(rel)));
        // The capture has to exist before the load, since the refusal is logged while the frame is
        // being read. One capture for each round keeps a line of an earlier case from satisfying a
        // later one.
        LogCapture log;
        GUIFrame& frame = loadFrame(frameText(std::wstring(L"<RAND_SIZE REL=\"") + rel + L"\" OFF=\"4\"/>"));
        EXPECT_EQ(relativeMargins(frame), (std::vector<float>{0, 0, 0, 0}));
        EXPECT_EQ(pixelMargins(frame), (std::vector<float>{4, 4, 4, 4})) << "OFF is still read";
        EXPECT_NE(log.text.find(std::string("RAND_SIZE: ") + c.logged), std::string::npos) << log.text;
        // A division by zero would put infinity or NaN into the margins and from there into the
        // piece rectangles, so the edges are checked as well as the margins.
        for (int piece = 0; piece < GUIFrame::PIECE_COUNT; ++piece)
            for (float edge : edgesOf(*frame.getPiece(GUIFrame::Piece(piece))))
                EXPECT_TRUE(std::isfinite(edge));
        system()->reset();
    }
}

TEST_F(GUIFrameTest, PiecesCoverTheBorderAndTheFillTheRest)
{
    // Relative 0.1 of 200 x 100 plus 10 and 5 pixels: left and right borders 30 wide, top and
    // bottom 15 high.
    GUIFrame& frame = loadFrame(frameText(L"<RAND_SIZE REL=\"0.1\" OFF=\"10 5\"/>"));
    // The entries are left, top, right, bottom on the screen and are indexed by Piece, so
    // reordering that enumeration means reordering this table. The fill, for example, runs from
    // 100 + 30 to 300 - 30 across and from 50 + 15 to 150 - 15 down. The four corners are 30 x 15
    // each.
    const std::vector<float> expected[GUIFrame::PIECE_COUNT] = {
        {130, 50, 270, 65},  {130, 135, 270, 150}, {270, 65, 300, 135}, {100, 65, 130, 135}, {100, 50, 130, 65},
        {270, 50, 300, 65},  {270, 135, 300, 150}, {100, 135, 130, 150}, {130, 65, 270, 135}};
    for (int piece = 0; piece < GUIFrame::PIECE_COUNT; ++piece) {
        SCOPED_TRACE(piece);
        const std::vector<float> actual = edgesOf(*frame.getPiece(GUIFrame::Piece(piece)));
        // 0.1 has no exact binary form, so the edges are compared with a small tolerance.
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(actual[i], expected[piece][i], 1e-3f);
    }
}

TEST_F(GUIFrameTest, ARepeatingFrameRepeatsItsEdgesAlongTheirLengthOnly)
{
    // The frame repeats in x and scales in y. Only the pieces that stretch across the width, top,
    // bottom and fill, take over the x setting.
    GUIFrame& frame =
        loadFrame(frameText(L"<RAND_SIZE OFF=\"8\"/>", L"<DRAWOPTIONS><DRAW_TYPE X=\"REPEAT\" Y=\"SCALE\"/></DRAWOPTIONS>"));
    // The first two values are the foreground's draw types in x and y. The other two sample the
    // background and the shape, which stay on SCALE even where the foreground repeats.
    auto types = [&](GUIFrame::Piece piece) {
        const GUIDrawOptions& look = frame.getPiece(piece)->getDrawOptions();
        return std::vector<int>{look.drawTypeX, look.drawTypeY, look.backDrawTypeX, look.shapeDrawTypeY};
    };
    EXPECT_EQ(types(GUIFrame::TOP), (std::vector<int>{SDP_REPEAT, SDP_SCALE, SDP_SCALE, SDP_SCALE}));
    EXPECT_EQ(types(GUIFrame::BOTTOM), (std::vector<int>{SDP_REPEAT, SDP_SCALE, SDP_SCALE, SDP_SCALE}));
    EXPECT_EQ(types(GUIFrame::FILL), (std::vector<int>{SDP_REPEAT, SDP_SCALE, SDP_SCALE, SDP_SCALE}));
    // The left and right edges run along y, where this frame scales, so its REPEAT in x must not
    // reach them. Corners scale in both directions.
    for (GUIFrame::Piece piece : {GUIFrame::LEFT, GUIFrame::RIGHT, GUIFrame::TOP_LEFT, GUIFrame::BOTTOM_RIGHT})
        EXPECT_EQ(types(piece), (std::vector<int>{SDP_SCALE, SDP_SCALE, SDP_SCALE, SDP_SCALE})) << piece;
}

TEST_F(GUIFrameTest, APressOnTheBorderIsAPressOnTheFrame)
{
    GUIFrame& frame = loadFrame(frameText(L"<RAND_SIZE OFF=\"20\"/>"));
    bool pressed = false;
    frame.leftButtonDown.connect(this, [&](GUIWindow&, const bool&) { pressed = true; });
    // With borders of 20 pixels the top left corner covers 100 to 120 by 50 to 70, so the cursor
    // is over that piece. The marked window must still be the frame. The move comes before the
    // press so that the cursor is already there.
    moveMouse(105, 55);
    EXPECT_EQ(system()->getMarkedWindow(), &frame);
    press();
    release();
    EXPECT_TRUE(pressed);
    // The same holds for a direct hit test on the top edge, which covers y 50 to 70 here.
    EXPECT_EQ(frame.hitTest(D3DXVECTOR2(200, 55), frame.getAbsoluteRect(), 2), &frame);
}

TEST_F(GUIFrameTest, ThePiecesStayWhenChildrenGo)
{
    GUIFrame& frame = loadFrame(frameText(L"", L"",
                                          GUIWindowTestSupport::windowText(L"A", L"") +
                                              GUIWindowTestSupport::windowText(L"B", L"")));
    // Removing a piece is refused with false, while an ordinary child goes. removeAllChildren then
    // takes B but keeps the nine pieces, and their parent links stay intact.
    EXPECT_FALSE(frame.removeChild(frame.getPiece(GUIFrame::TOP)));
    EXPECT_TRUE(frame.removeChild(frame.findWindow(L"A")));
    frame.removeAllChildren();
    EXPECT_EQ(frame.children().size(), 9u);
    for (int piece = 0; piece < GUIFrame::PIECE_COUNT; ++piece)
        EXPECT_EQ(frame.getPiece(GUIFrame::Piece(piece))->getParent(), &frame);
}

TEST_F(GUIFrameTest, ACopyHasItsOwnPiecesWithTheMarginsAndTheUserId)
{
    GUIFrame& frame = loadFrame(frameText(L"<RAND_SIZE OFF=\"7\"/>", L"", L"", L"USER_ID=\"ID\""));
    // The caller owns the clone and releases it at the end. `copied` is the same object seen as a
    // GUIFrame, not a second reference.
    GUIWindow* copy = frame.clone();
    auto* copied = dynamic_cast<GUIFrame*>(copy);
    ASSERT_NE(copied, nullptr);
    // Nine and not eighteen: the copy must not end up with pieces of its own plus copies of the
    // source's pieces.
    EXPECT_EQ(copy->children().size(), 9u);
    EXPECT_EQ(pixelMargins(*copied), pixelMargins(frame));
    for (int piece = 0; piece < GUIFrame::PIECE_COUNT; ++piece) {
        GUIWindow* own = copied->getPiece(GUIFrame::Piece(piece));
        EXPECT_NE(own, frame.getPiece(GUIFrame::Piece(piece)));
        EXPECT_EQ(own->getParent(), copy);
        EXPECT_EQ(own->getGuiRect(), frame.getPiece(GUIFrame::Piece(piece))->getGuiRect());
        EXPECT_EQ(own->getUserId(), L"ID");
    }
    // A user id set later is handed on to the pieces as well, just like the one read from the
    // file.
    copy->setUserId(L"OTHER");
    EXPECT_EQ(copied->getPiece(GUIFrame::FILL)->getUserId(), L"OTHER");
    copy->release();
}

TEST_F(GUIFrameTest, ATemplateFrameGivesItsPiecesPlacesWhateverGroupsItOffers)
{
    // The template offers only its textures, yet its pieces' positions and sizes reach ours.
    load(guiFile(L"<VORLAGEN><WINDOW TYPE=\"FRAME\" NAME=\"T\" IS_VORLAGE_FOR=\"TEXTURES\"><FRAME_PARAMS>"
                 L"<RAND_SIZE OFF=\"3\"/></FRAME_PARAMS></WINDOW></VORLAGEN>"));
    // The template has to be loaded before the frame that names it. This frame has no
    // FRAME_PARAMS, so the 3 pixel border of its pieces can only come from T: the top left corner
    // spans 100 to 103 and 50 to 53.
    GUIFrame& frame = loadFrame(frameText(L"", L"", L"", L"VORLAGE_PRE=\"T TEXTURES\""));
    GUIFrame* source = dynamic_cast<GUIFrame*>(system()->findTemplate(L"T"));
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(frame.getPiece(GUIFrame::TOP_RIGHT)->getGuiRect(), source->getPiece(GUIFrame::TOP_RIGHT)->getGuiRect());
    EXPECT_EQ(edgesOf(*frame.getPiece(GUIFrame::TOP_LEFT)), (std::vector<float>{100, 50, 103, 53}));
    EXPECT_EQ(frame.getGuiRect().size.X_OFF, 200.0f) << "the frame itself keeps its size";
}

TEST_F(GUIFrameTest, DestroyingAFrameEmitsChildSignalsForItsOwnChildrenOnly)
{
    GUIFrame& frame = loadFrame(frameText(L"", L"", GUIWindowTestSupport::windowText(L"Inner", L"")));
    // The list is filled through a reference while the reset below destroys the frame, so it has
    // to be declared outside the frame's lifetime.
    Names removed;
    frame.childRemoving.connect(this, [&](GUIWindow& child) { removed.push_back(child.getName()); });
    GUIWindow* pieceHeld = frame.getPiece(GUIFrame::FILL);
    // The extra reference keeps the fill piece alive past its frame, so that its parent can still
    // be read afterwards. Without it `pieceHeld` would dangle after the reset, and the release at
    // the end balances it.
    pieceHeld->addRef();
    system()->reset();
    EXPECT_EQ(removed, Names{L"Inner"});
    EXPECT_EQ(pieceHeld->getParent(), nullptr) << "the piece left its frame";
    pieceHeld->release();
}

} // namespace
