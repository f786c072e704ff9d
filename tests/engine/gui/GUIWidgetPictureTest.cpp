// Tests of widget drawing on a real device (SDL's offscreen driver), through the batched sprite
// into a 64 x 64 target: frame corners that keep their size as frames grow and edges that
// repeat; progress pictures cut, not stretched, at half progress; check buttons cross-fading
// under their foreground. Pictures are small textures made here, drawn 1:1, so the probes are exact; each
// test writes its picture into test-output/ for inspection.

#include "tests/engine/gui/GUIDrawingTestSupport.h"

#include "engine/core/PictureRecord.h"
#include "engine/gui/GUICheckboxButton.h"
#include "engine/gui/GUIFrame.h"
#include "engine/gui/GUIProgressBar.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Lanthorn;
using namespace GUIWindowTestSupport;
using namespace GUIDrawingTestSupport;

namespace {

// A 640 x 480 screen.
const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new GUIDrawingEnvironment(640, 480));

constexpr DWORD kYellow = 0xFFFFFF00;
constexpr DWORD kGrey = 0xFF404040;

class GUIWidgetPictureTest : public GUIDrawingFixture {
protected:
    // Gives the slot a texture of width x height texels coloured by `texel` (x, y).
    static void paintPattern(GUIWindow& window, GUIDrawOptions::TextureSlot slot, unsigned width, unsigned height,
                             const std::function<DWORD(unsigned, unsigned)>& texel)
    {
        Texture2D* texture = createTexelTexture(width, height, texel);
        window.getDrawOptions().setTexture(slot, texture);
        texture->release();
    }
};

// [SECTION] Frames

// The corner picture: a red quadrant at its top left, green elsewhere.
DWORD cornerTexel(unsigned x, unsigned y)
{
    return x < 3 && y < 3 ? kRed : kGreen;
}

// The edge picture: two blue columns, then two white ones.
DWORD edgeTexel(unsigned x, unsigned)
{
    return x < 2 ? kBlue : kWhite;
}

// A frame with borders of 6 pixels, repeating in x.
std::wstring frameText(const std::wstring& name, float x, float y, float w, float h)
{
    return L"<WINDOW TYPE=\"FRAME\" NAME=\"" + name + L"\"><WINDOW_PARAMS>" + placed(x, y, w, h) +
           L"<DRAWOPTIONS><DRAW_TYPE X=\"REPEAT\" Y=\"SCALE\"/></DRAWOPTIONS></WINDOW_PARAMS>"
           L"<FRAME_PARAMS><RAND_SIZE OFF=\"6\"/></FRAME_PARAMS></WINDOW>";
}

// What a frame of frameText at (fx, fy), fw x fh shows at (x, y); 0 outside it.
DWORD framePixel(int fx, int fy, int fw, int fh, int x, int y)
{
    const int right = fx + fw, bottom = fy + fh;
    if (x < fx || x >= right || y < fy || y >= bottom)
        return 0;
    const bool leftColumn = x < fx + 6, rightColumn = x >= right - 6;
    const bool topRow = y < fy + 6, bottomRow = y >= bottom - 6;
    if ((leftColumn || rightColumn) && (topRow || bottomRow)) {
        const int cornerX = leftColumn ? fx : right - 6;
        const int cornerY = topRow ? fy : bottom - 6;
        return cornerTexel(unsigned(x - cornerX), unsigned(y - cornerY));
    }
    if (topRow || bottomRow)
        return edgeTexel(unsigned((x - fx - 6) % 4), 0);
    if (leftColumn || rightColumn)
        return kYellow;
    return kGrey;
}

TEST_F(GUIWidgetPictureTest, FrameCornersKeepTheirSizeAndEdgesRepeatAlongTheirLength)
{
    // Two frames of the same look: 25 x 24 and 34 x 40; their edges end in a quarter and in half
    // a tile. (A repeating picture that fits a whole number of times draws one more column of
    // one pixel, so no width here is a multiple of the tiles.)
    GUIWindow& root = build(rootText(L"Root", frameText(L"Small", 2, 2, 25, 24) + frameText(L"Big", 30, 2, 34, 40)));
    for (const wchar_t* name : {L"Small", L"Big"}) {
        auto* frame = dynamic_cast<GUIFrame*>(&child(root, name));
        ASSERT_NE(frame, nullptr);
        for (GUIFrame::Piece corner : {GUIFrame::TOP_LEFT, GUIFrame::TOP_RIGHT, GUIFrame::BOTTOM_LEFT,
                                       GUIFrame::BOTTOM_RIGHT})
            paintPattern(*frame->getPiece(corner), GUIDrawOptions::TEX_NORMAL, 6, 6, cornerTexel);
        for (GUIFrame::Piece edge : {GUIFrame::TOP, GUIFrame::BOTTOM})
            paintPattern(*frame->getPiece(edge), GUIDrawOptions::TEX_NORMAL, 4, 6, edgeTexel);
        paint(*frame->getPiece(GUIFrame::LEFT), GUIDrawOptions::TEX_NORMAL, kYellow);
        paint(*frame->getPiece(GUIFrame::RIGHT), GUIDrawOptions::TEX_NORMAL, kYellow);
        paint(*frame->getPiece(GUIFrame::FILL), GUIDrawOptions::TEX_NORMAL, kGrey, 4, 4);
        paint(*frame, GUIDrawOptions::TEX_NORMAL, kWhite); // the frame's own picture is not drawn
    }
    drawRoot(root);
    EXPECT_TRUE(writePng(pixels(), "gui-frames.png"));
    expectPicture(
        [](int x, int y) {
            if (const DWORD small = framePixel(2, 2, 25, 24, x, y))
                return small;
            const DWORD big = framePixel(30, 2, 34, 40, x, y);
            return big ? big : kBlack;
        },
        "two frames");
}

// [SECTION] Progress bars

// The progress picture: 32 columns, each its own colour.
DWORD progressTexel(unsigned x, unsigned)
{
    return 0xFF008000 | (DWORD(x * 8) << 16) | DWORD(255 - x * 8);
}

// A bar of 32 x 8 at half progress with a cut progress picture.
std::wstring cutBarText(const std::wstring& name, float y, const std::wstring& type)
{
    return L"<WINDOW TYPE=\"PROGRESSBAR\" NAME=\"" + name + L"\"><WINDOW_PARAMS>" + placed(4, y, 32, 8) +
           L"</WINDOW_PARAMS><PROGRESSBAR_PARAMS AKT_WERT=\"0.5\" CUT_TEXTURE=\"1\" TYP=\"" + type + L"\"/></WINDOW>";
}

TEST_F(GUIWidgetPictureTest, ACutProgressPictureShowsTheHalfTheProgressCovers)
{
    // Filling from the left, the left half of the picture shows in the left half of the bar;
    // filling from the right, the right half in the right half: each column where it belongs.
    // A bar whose maximum dropped below its value shows the whole picture once, not squeezed.
    GUIWindow& root = build(rootText(L"Root", cutBarText(L"FromLeft", 4, L"LEFT_RIGHT") +
                                                  cutBarText(L"FromRight", 20, L"RIGHT_LEFT") +
                                                  cutBarText(L"Over", 36, L"LEFT_RIGHT")));
    dynamic_cast<GUIProgressBar&>(child(root, L"Over")).setMaxValue(0.25f);
    for (const wchar_t* name : {L"FromLeft", L"FromRight", L"Over"}) {
        auto* bar = dynamic_cast<GUIProgressBar*>(&child(root, name));
        ASSERT_NE(bar, nullptr);
        paint(*bar, GUIDrawOptions::TEX_NORMAL, kGrey);
        paintPattern(*bar->getProgressWindow(), GUIDrawOptions::TEX_NORMAL, 32, 8, progressTexel);
    }
    drawRoot(root);
    EXPECT_TRUE(writePng(pixels(), "gui-progress-cut.png"));
    expectPicture(
        [](int x, int y) {
            const bool leftBar = Box{4, 4, 36, 12}.contains(x, y), rightBar = Box{4, 20, 36, 28}.contains(x, y);
            if (Box{4, 36, 36, 44}.contains(x, y))
                return progressTexel(unsigned(x - 4), 0);
            if (!leftBar && !rightBar)
                return kBlack;
            const bool filled = leftBar ? x < 20 : x >= 20;
            return filled ? progressTexel(unsigned(x - 4), 0) : kGrey;
        },
        "two bars at half progress and one over full");
}

TEST_F(GUIWidgetPictureTest, ACutBarsRecordChangesOnlyWhenItsCutMovesByATexel)
{
    // A bar filling slowly (a timer's bar) must not count as changed on every small step of its
    // value: only when the cut picture or its place on screen moves. The progress window, which
    // the bar draws itself, is not recorded at all.
    GUIWindow& root = build(rootText(L"Root", cutBarText(L"Bar", 4, L"BOTTOM_TOP") + cutBarText(L"Wide", 20, L"LEFT_RIGHT")));
    for (const wchar_t* name : {L"Bar", L"Wide"}) {
        auto& bar = dynamic_cast<GUIProgressBar&>(child(root, name));
        paint(bar, GUIDrawOptions::TEX_NORMAL, kGrey);
        paintPattern(*bar.getProgressWindow(), GUIDrawOptions::TEX_NORMAL, 32, 8, progressTexel);
    }
    auto lookOf = [&](const wchar_t* name) {
        PictureRecord record;
        root.recordPicture(record);
        GUIWindow& bar = child(root, name);
        std::uint64_t look = 0;
        for (const PictureRecord::Item& item : record.items()) {
            EXPECT_NE(item.key, pictureKey(dynamic_cast<GUIProgressBar&>(bar).getProgressWindow()));
            if (item.key == pictureKey(&bar))
                look = item.look;
        }
        return look;
    };
    const struct {
        const wchar_t* bar;
        float value;
        bool changes;
    } steps[] = {
        {L"Bar", 0.51f, false}, // the top edge at 7.92, under row 7's centre: 4 of 8 rows cut
        {L"Bar", 0.57f, true},  // top at 7.44: row 7 is covered now
        {L"Bar", 0.62f, false}, // top at 7.04, 4.96 rows cut: nothing new covered or cut
        {L"Bar", 0.63f, true},  // 5.04 rows: the cut moved a texel
        {L"Wide", 0.505f, false}, // right edge at 20.16 of a bar from 4 to 36
        {L"Wide", 0.54f, true},   // 21.28: a pixel more, and 17 columns cut
    };
    for (const auto& step : steps) {
        auto& bar = dynamic_cast<GUIProgressBar&>(child(root, step.bar));
        const std::uint64_t before = lookOf(step.bar);
        bar.setValue(step.value);
        EXPECT_EQ(lookOf(step.bar) != before, step.changes) << "value " << step.value;
    }
}

// [SECTION] Check buttons

// A check button of 12 x 12 at (x, y) with a clamped foreground; `full` is DRAW_ENABLED_FULL.
std::wstring checkButtonText(const std::wstring& name, float x, float y, bool full)
{
    return L"<WINDOW TYPE=\"CHECKBOX_BUTTON\" NAME=\"" + name + L"\"><WINDOW_PARAMS>" + placed(x, y, 12, 12) +
           L"<DRAWOPTIONS><FORE_DRAW_TYPE X=\"CLAMP\" Y=\"CLAMP\"/></DRAWOPTIONS></WINDOW_PARAMS>"
           L"<CHECKBOX_BUTTON_PARAMS ENABLE_TIMER=\"1\" DRAW_ENABLED_FULL=\"" +
           (full ? L"1" : L"0") + L"\"/></WINDOW>";
}

TEST_F(GUIWidgetPictureTest, ACheckButtonCrossFadesItsPicturesBetweenBackgroundAndForeground)
{
    // Red is the checked picture, green the unchecked one, over a blue background and under a
    // white 2 x 2 foreground. Unchecked buttons fade from the checked look (fade 1) to their
    // own (fade 0); "Full" keeps the checked picture whole under the fading green.
    GUIWindow& root = build(rootText(L"Root", checkButtonText(L"Fade1", 4, 4, false) +
                                                  checkButtonText(L"Fade05", 20, 4, false) +
                                                  checkButtonText(L"Fade0", 36, 4, false) +
                                                  checkButtonText(L"Full", 4, 24, true)));
    const struct {
        const wchar_t* name;
        double seconds;
        int x, y;
        DWORD state;
    } buttons[] = {{L"Fade1", 0.0, 4, 4, kRed},
                   {L"Fade05", 0.5, 20, 4, 0xFF408040},
                   {L"Fade0", 1.0, 36, 4, kGreen},
                   {L"Full", 0.5, 4, 24, 0xFF808000}};
    for (const auto& b : buttons) {
        auto* button = dynamic_cast<GUICheckboxButton*>(&child(root, b.name));
        ASSERT_NE(button, nullptr);
        button->update(b.seconds);
        paint(*button, GUIDrawOptions::TEX_BACKGROUND, kBlue);
        paint(*button, GUIDrawOptions::TEX_PRESS, kRed);
        paint(*button, GUIDrawOptions::TEX_NORMAL, kGreen);
        paint(*button, GUIDrawOptions::TEX_FOREGROUND, kWhite, 2, 2);
    }
    drawRoot(root);
    const std::vector<DWORD> values = pixels();
    EXPECT_TRUE(writePng(values, "gui-check-buttons.png"));
    for (const auto& b : buttons) {
        const std::string name(b.name, b.name + wcslen(b.name));
        expectColourNear(at(values, b.x + 2, b.y + 2), b.state, name + ": the state over the background", 2);
        expectColourNear(at(values, b.x + 9, b.y + 10), b.state, name + ": elsewhere too", 2);
        EXPECT_EQ(hexColour(at(values, b.x + 5, b.y + 6)), hexColour(kWhite)) << name << ": the foreground on top";
        EXPECT_EQ(hexColour(at(values, b.x + 12, b.y + 2)), hexColour(kBlack)) << name << ": nothing beside it";
    }
}

} // namespace
