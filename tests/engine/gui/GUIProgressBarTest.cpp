// Tests of the progress bar: its parts, setting values with the signals and the clamp, the
// granularity, a maximum of 0 or less, ONLY_1_FINISH_MSG, the progress window of each fill
// type, children, copies, templates and a destruction that emits no child signals for the parts.

#include "tests/engine/gui/GUISystemTestSupport.h"

#include "engine/gui/GUILabel.h"
#include "engine/gui/GUIProgressBar.h"
#include "tests/engine/core/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace Lanthorn;
using namespace GUISystemTestSupport;
using GUIWindowTestSupport::childNames;
using GUIWindowTestSupport::edgesOf;

namespace {

using Names = std::vector<std::wstring>;

// A PROGRESSBAR window text at (100, 50), 200 x 100 on the screen, with PROGRESSBAR_PARAMS
// attributes (no block when empty).
std::wstring barText(const std::wstring& barParams, const std::wstring& children = L"",
                     const std::wstring& attributes = L"", const std::wstring& name = L"P")
{
    // Left out entirely, the block gives a bar with its defaults, which the tests read as value 0
    // of a maximum of 1; an empty block would test reading absent attributes instead.
    const std::wstring block = barParams.empty() ? L"" : L"<PROGRESSBAR_PARAMS " + barParams + L"/>";
    return widgetText(L"PROGRESSBAR", name, block + children, attributes);
}

// Loads one bar per round and turns its signals into text lines. The fixture, and with it the list
// of lines, outlives the bars of a test, so a test that loads or copies several has to clear the
// list itself.
class GUIProgressBarTest : public GUISystemFixture {
protected:
    static GUIProgressBar& loadBar(const std::wstring& text, const std::wstring& name = L"P")
    {
        return loadWidget<GUIProgressBar>(text, name);
    }
    // Records the signals of the bar as text: "changed <progress>" and "finished".
    void record(GUIProgressBar& bar)
    {
        // The progress arrives before the bar clamps its value, so it can lie outside 0 to 1.
        // std::to_string writes six decimals, hence "changed 1.500000"; the tests compare this
        // text exactly.
        bar.valueChanged.connect(this, [this](GUIProgressBar&, const float& progress) {
            events.push_back("changed " + std::to_string(progress));
        });
        bar.finished.connect(this, [this](GUIProgressBar&) { events.push_back("finished"); });
    }

    // Both signals go into one list, so the order between "changed" and "finished" can be checked
    // too.
    std::vector<std::string> events;
};

TEST_F(GUIProgressBarTest, ABarOwnsAPassiveProgressWindowAndALabelAndClipsThemToItself)
{
    // "Inner" comes from the loaded text, the one way shown here to give a bar a child. It lands
    // between the two parts: the progress window comes first in the child order and the label
    // last.
    GUIProgressBar& bar = loadBar(barText(L"", GUIWindowTestSupport::windowText(L"Inner", L""), L"USER_ID=\"ID\""));
    EXPECT_EQ(childNames(bar), (Names{L"P_PROGRESS", L"Inner", L"P_LABEL"}));
    EXPECT_TRUE(bar.getOptions().drawInClientOnly);
    EXPECT_FALSE(bar.getOptions().drawSubWindows);
    // The braces need a single element type, so the label is cast to its base class.
    for (GUIWindow* part : {bar.getProgressWindow(), static_cast<GUIWindow*>(bar.getLabel())}) {
        EXPECT_TRUE(part->getOptions().activateParent);
        EXPECT_TRUE(part->getOptions().moveParent);
        EXPECT_EQ(part->getOptions().inputIgnore, 1u);
        EXPECT_FALSE(part->getOptions().usableForLayoutManager);
        EXPECT_EQ(part->getUserId(), L"ID");
    }
    EXPECT_EQ(edgesOf(*bar.getLabel()), (std::vector<float>{100, 50, 300, 150}));
    // A value of 0 leaves the left edge in place and gives the window no width, so left and right
    // are both 100 while the height stays that of the bar.
    EXPECT_EQ(edgesOf(*bar.getProgressWindow()), (std::vector<float>{100, 50, 100, 150})) << "value 0 of 1";
    GUIWindow* late = new GUIWindow(L"Late");
    // A refused child gets no parent and stays with the caller, which is why the test releases it
    // itself.
    EXPECT_FALSE(bar.addChild(late, false, true));
    EXPECT_EQ(late->getParent(), nullptr);
    late->release();
    EXPECT_EQ(bar.children().size(), 3u) << "no child after construction";
    // Removing a single child is refused even for one that came from the file. Removing all
    // children does take "Inner" away but leaves the two parts, which the bar goes on using.
    EXPECT_FALSE(bar.removeChild(bar.findWindow(L"Inner")));
    bar.removeAllChildren();
    EXPECT_EQ(childNames(bar), (Names{L"P_PROGRESS", L"P_LABEL"}));
}

TEST_F(GUIProgressBarTest, AValueAboveTheMaximumSignalsItsProgressThenFinishesAndIsClamped)
{
    GUIProgressBar& bar = loadBar(barText(L"MAX_WERT=\"4\""));
    record(bar);
    // 6 / 4 = 1.5 is signalled first, then the finish, and the stored value ends at 4. A listener
    // therefore sees how far the value overshot, while getProgress() afterwards gives 1.
    bar.setValue(6);
    EXPECT_EQ(events, (std::vector<std::string>{"changed 1.500000", "finished"}));
    EXPECT_EQ(bar.getValue(), 4.0f);
    EXPECT_EQ(bar.getProgress(), 1.0f);
    events.clear();
    // The same order at the lower end: -2 / 4 = -0.5 is signalled, then the value becomes 0. No
    // finish is sent.
    bar.setValue(-2);
    EXPECT_EQ(events, (std::vector<std::string>{"changed -0.500000"}));
    EXPECT_EQ(bar.getValue(), 0.0f);
    EXPECT_EQ(edgesOf(*bar.getProgressWindow()), (std::vector<float>{100, 50, 100, 150})) << "width 0";
    // From 0 this gives 1. setProgress then replaces the value with 0.75 x 4 = 3; had it added to
    // the value, the result would be 4.
    bar.addValue(1);
    bar.setProgress(0.75f);
    EXPECT_EQ(bar.getValue(), 3.0f);
}

TEST_F(GUIProgressBarTest, TheProgressSnapsToTheGranularity)
{
    GUIProgressBar& bar = loadBar(barText(L"GRANULARITAET=\"0.25\""));
    const struct {
        // The maximum is 1, so value and raw progress are equal. The nearest step wins: 0.3 / 0.25
        // = 1.2 gives one step, 0.38 / 0.25 = 1.52 gives two, and 0.12 / 0.25 = 0.48 gives none.
        float value, progress;
    } cases[] = {{0.3f, 0.25f}, {0.38f, 0.5f}, {0.12f, 0.0f}, {1.0f, 1.0f}};
    for (const auto& c : cases) {
        bar.setValue(c.value);
        EXPECT_FLOAT_EQ(bar.getProgress(), c.progress) << c.value;
    }
}

// With such a maximum the sign of the value decides: above 0 the bar is full, otherwise empty. The
// granularity still applies: in the third case 1 / 0.3 = 3.33 snaps to 3 steps, or 0.9. Setting -1
// there signals 0, where a division by -2 would have given 0.5.
TEST_F(GUIProgressBarTest, AMaximumOfZeroOrLessMeansEmptyOrFullWithoutDividing)
{
    // The value as loaded is not clamped; a set value is signalled before it is clamped.
    const struct {
        const wchar_t* params;
        float loaded;      // the progress as loaded
        float value;       // then set
        const char* signalled;
    } cases[] = {{L"MAX_WERT=\"0\"", 0.0f, 0.5f, "changed 1.000000"},
                 {L"MAX_WERT=\"0\" AKT_WERT=\"0.5\"", 1.0f, 0.0f, "changed 0.000000"},
                 {L"MAX_WERT=\"-2\" AKT_WERT=\"1\" GRANULARITAET=\"0.3\"", 0.9f, -1.0f, "changed 0.000000"},
                 {L"MAX_WERT=\"0\" AKT_WERT=\"3\" TYP=\"MODULATE\"", 1.0f, 2.0f, "changed 1.000000"},
                 {L"MAX_WERT=\"0\" AKT_WERT=\"3\" TYP=\"BOTTOM_TOP\"", 1.0f, 0.0f, "changed 0.000000"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.params, c.params + wcslen(c.params)));
        events.clear();
        GUIProgressBar& bar = loadBar(barText(c.params));
        EXPECT_FLOAT_EQ(bar.getProgress(), c.loaded);
        // A division by 0 would show up here as an infinite or NaN edge, which would then spread
        // through the layout of the window.
        for (float edge : edgesOf(*bar.getProgressWindow()))
            EXPECT_TRUE(std::isfinite(edge)) << "as loaded";
        record(bar);
        bar.setValue(c.value);
        // Has to stop the test on failure, since front() of an empty vector is undefined.
        ASSERT_FALSE(events.empty());
        // Just the first line is compared, because a "finished" may follow it.
        EXPECT_EQ(events.front(), c.signalled);
        EXPECT_TRUE(std::isfinite(bar.getProgress()));
        EXPECT_TRUE(std::isfinite(bar.getProgressWindow()->getDrawOptions().alpha));
        for (float edge : edgesOf(*bar.getProgressWindow()))
            EXPECT_TRUE(std::isfinite(edge));
        // Empties the GUI system so that the next round can load its own bar under the same name;
        // `bar` must not be used after this.
        system()->reset();
    }
}

// Reaching the maximum exactly is enough to finish. Setting 1, 1, 0, 1 reports the first 1,
// swallows the second when the switch is on, is armed again by the 0 and reports the last: 2
// messages against 3.
TEST_F(GUIProgressBarTest, OnlyOneFinishMessageUntilTheValueDropsBelowTheMaximum)
{
    for (const bool once : {true, false}) {
        SCOPED_TRACE(once ? "ONLY_1_FINISH_MSG" : "every time");
        events.clear();
        GUIProgressBar& bar = loadBar(barText(once ? L"ONLY_1_FINISH_MSG=\"1\"" : L"ONLY_1_FINISH_MSG=\"0\""));
        record(bar);
        bar.setValue(1);
        bar.setValue(1);
        bar.setValue(0);
        bar.setValue(1);
        const long count = std::count(events.begin(), events.end(), "finished");
        EXPECT_EQ(count, once ? 2 : 3);
        GUIWindow* copy = bar.clone();
        events.clear();
        auto* copied = static_cast<GUIProgressBar*>(copy);
        record(*copied);
        // Two settings at the maximum give two messages in both rounds, so the copy does not take
        // over the switch even from a bar that has it on.
        copied->setValue(1);
        copied->setValue(1);
        EXPECT_EQ(std::count(events.begin(), events.end(), "finished"), 2) << "a copy starts with it off";
        // The test holds the copy itself and has to give it back; the system's reset below is for
        // the loaded bar.
        copy->release();
        system()->reset();
    }
}

// A quarter of the 200 x 100 bar is 50 wide or 25 high, placed at the side the fill starts from.
// MODULATE keeps the full area and puts the progress into alpha instead. An unknown type fills
// like LEFT_RIGHT.
TEST_F(GUIProgressBarTest, EachFillTypePlacesOrFadesTheProgressWindow)
{
    const struct {
        const wchar_t* type;
        std::vector<float> edges;
        double alpha;
    } cases[] = {
        {L"LEFT_RIGHT", {100, 50, 150, 150}, 1.0},  {L"RIGHT_LEFT", {250, 50, 300, 150}, 1.0},
        {L"TOP_BOTTOM", {100, 50, 300, 75}, 1.0},   {L"BOTTOM_TOP", {100, 125, 300, 150}, 1.0},
        {L"MODULATE", {100.5f, 50.5f, 300.5f, 150.5f}, 0.25},   {L"NO_SUCH_TYPE", {100, 50, 150, 150}, 1.0},
    };
    // MODULATE's size is one pixel larger each way, and the bar's size limit centres it.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type, c.type + wcslen(c.type)));
        // Lives for one round, so a message from one type cannot satisfy the check of another.
        LogCapture log;
        GUIProgressBar& bar = loadBar(barText(std::wstring(L"AKT_WERT=\"0.25\" TYP=\"") + c.type + L"\""));
        EXPECT_EQ(edgesOf(*bar.getProgressWindow()), c.edges);
        EXPECT_DOUBLE_EQ(bar.getProgressWindow()->getDrawOptions().alpha, c.alpha);
        // Compares two booleans: the message must appear for the unknown type and must be absent
        // for the known ones.
        EXPECT_EQ(log.text.find("is no fill type") != std::string::npos, std::wstring(c.type) == L"NO_SUCH_TYPE");
        system()->reset();
    }
}

TEST_F(GUIProgressBarTest, AMaximumBelowTheValueFillsTheBarButLeavesTheValue)
{
    GUIProgressBar& bar = loadBar(barText(L"MAX_WERT=\"4\" AKT_WERT=\"2\" TYP=\"MODULATE\""));
    // Lowering the maximum does not clamp the value, so the progress becomes 2 / 1 = 2. The window
    // stays at the size of the full bar, but the alpha takes the 2 as it is.
    bar.setMaxValue(1);
    EXPECT_EQ(bar.getValue(), 2.0f);
    EXPECT_EQ(edgesOf(*bar.getProgressWindow()), (std::vector<float>{100.5f, 50.5f, 300.5f, 150.5f}));
    EXPECT_DOUBLE_EQ(bar.getProgressWindow()->getDrawOptions().alpha, 2.0) << "the fade is not clamped";
}

TEST_F(GUIProgressBarTest, ACopyHasItsOwnPartsAndValues)
{
    GUIProgressBar& bar = loadBar(barText(L"MAX_WERT=\"10\" AKT_WERT=\"5\" CUT_TEXTURE=\"1\" TYP=\"RIGHT_LEFT\""));
    // Set after loading, so the copy has to take the text from the live label and not from what
    // the file gave.
    bar.getLabel()->setText(L"Loading");
    auto* copy = static_cast<GUIProgressBar*>(bar.clone());
    EXPECT_EQ(copy->getValue(), 5.0f);
    EXPECT_EQ(copy->getMaxValue(), 10.0f);
    EXPECT_TRUE(copy->isCutTexture());
    EXPECT_EQ(copy->getFillType(), GUIProgressBar::RIGHT_LEFT);
    EXPECT_NE(copy->getLabel(), bar.getLabel());
    EXPECT_EQ(copy->getLabel()->getText(), L"Loading");
    EXPECT_EQ(childNames(*copy), (Names{L"P_PROGRESS", L"P_LABEL"}));
    EXPECT_FALSE(copy->shouldDrawChild(0, *copy->getProgressWindow()));
    // Value 5 of 10 filled from the right: the copy's progress window starts halfway across.
    EXPECT_EQ(copy->getProgressWindow()->getGuiRect().position.X_REL, 0.5f);
    copy->release();
}

TEST_F(GUIProgressBarTest, ATemplateBarGivesItsValuesWithTheOptionsGroup)
{
    // The template has to be loaded before the bar that names it.
    load(guiFile(L"<VORLAGEN>" + barText(L"MAX_WERT=\"8\" AKT_WERT=\"2\" TYP=\"TOP_BOTTOM\" GRANULARITAET=\"0.5\"",
                                         L"", L"", L"T") +
                 L"</VORLAGEN>"));
    // This bar has no parameter block of its own, so the maximum, type and granularity checked
    // below can come only from T. Its progress is 2 / 8 = 0.25, exactly half a step of 0.5, and
    // the tie goes up.
    GUIProgressBar& bar = loadBar(barText(L"", L"", L"VORLAGE_PRE=\"T OPTIONS\""));
    EXPECT_EQ(bar.getMaxValue(), 8.0f);
    EXPECT_EQ(bar.getFillType(), GUIProgressBar::TOP_BOTTOM);
    EXPECT_EQ(bar.getProgress(), 0.5f) << "0.25 rounds up to a half";
    EXPECT_FALSE(bar.getOptions().drawSubWindows) << "the bar's own switches come after the template";
}

TEST_F(GUIProgressBarTest, DestroyingABarEmitsChildSignalsForItsOwnChildrenOnly)
{
    GUIProgressBar& bar = loadBar(barText(L"", GUIWindowTestSupport::windowText(L"Inner", L"")));
    Names removed;
    // The name is copied while the child still exists. `removed` is captured by reference and so
    // has to outlive the reset below, which destroys the bar.
    bar.childRemoving.connect(this, [&](GUIWindow& child) { removed.push_back(child.getName()); });
    system()->reset();
    EXPECT_EQ(removed, Names{L"Inner"});
}

} // namespace
