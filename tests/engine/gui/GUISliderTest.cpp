// Tests of the value slider: reading, the value rules (clamp, snap, signal only on a change),
// ranges, step buttons and knob drags by real mouse events through the GUI system, the parts
// it keeps, and that its parts cannot call back into a slider that is gone.

#include "tests/engine/gui/GUISystemTestSupport.h"

#include "engine/gui/GUIButton.h"
#include "engine/gui/GUILabel.h"
#include "engine/gui/GUISlider.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace Lanthorn;
using namespace GUISystemTestSupport;
using namespace GUIWindowTestSupport;

namespace {

// A horizontal slider at (100, 100) of 200 x 20 that docks its parts, with a 20 x 20 knob.
std::wstring sliderText(const std::wstring& params, const std::wstring& parts = L"")
{
    // Extra parts land inside SLIDER_PARAMS behind the knob, so `params` must hold only attributes
    // and `parts` only whole elements. Without buttons the track spans the slider's full width, x
    // = 100 to 300, and the pixel numbers in the tests below are worked out from that.
    return L"<WINDOW TYPE=\"SLIDER\" NAME=\"S\"><WINDOW_PARAMS>" + placed(100, 100, 200, 20) +
           L"<OPTIONS LAYOUTMANAGER=\"DEFAULT\"/></WINDOW_PARAMS><SLIDER_PARAMS " + params + L">" +
           L"<SLIDER_INNEN NAME=\"Knob\"><WINDOW_PARAMS>" + placed(0, 0, 20, 20) +
           L"</WINDOW_PARAMS></SLIDER_INNEN>" + parts + L"</SLIDER_PARAMS></WINDOW>";
}

// The two 20 x 20 step buttons.
const std::wstring kButtons = L"<BUTTON_LEFT NAME=\"L\"><WINDOW_PARAMS>" + placed(0, 0, 20, 20) +
                              L"</WINDOW_PARAMS></BUTTON_LEFT><BUTTON_RIGHT NAME=\"R\"><WINDOW_PARAMS>" +
                              placed(0, 0, 20, 20) + L"</WINDOW_PARAMS></BUTTON_RIGHT>";

// Each test loads a slider named "S" and compares its state with the values collected in
// `signalled`. The list belongs to the fixture, not to a slider, so it keeps growing across a
// second loadSlider unless the test clears it.
class GUISliderTest : public GUISystemFixture {
protected:
    // Returns null when "S" is missing or is no slider. Only an EXPECT is possible here, because
    // ASSERT needs a function returning void, so callers assert the pointer themselves before
    // using it.
    GUISlider* loadSlider(const std::wstring& params, const std::wstring& parts = L"")
    {
        load(guiFile(sliderText(params, parts)));
        auto* slider = dynamic_cast<GUISlider*>(find(L"S"));
        EXPECT_NE(slider, nullptr);
        // The listener is connected after the file is read, so the list holds what the test causes
        // and nothing from loading.
        if (slider)
            slider->valueChanged.connect(this, [this](GUISlider&, const float& value) { signalled.push_back(value); });
        return slider;
    }
    // Presses and releases at the same point with one frame of 1/60 second between them. That is
    // far below the two seconds after which a release no longer counts as a click.
    void click(float x, float y)
    {
        moveMouse(x, y);
        press();
        system()->update(1.0 / 60.0);
        release();
    }
    // The value is in screen pixels, so it includes the slider's own 100 and, where there is a
    // left button, its 20 as well.
    static float knobLeft(const GUISlider& slider) { return slider.getInner()->getAbsoluteRect().left; }

    std::vector<float> signalled;
};

TEST_F(GUISliderTest, DefaultsAndDataKeys)
{
    // This window has no SLIDER_PARAMS at all, so every number checked here is a default. The knob
    // and the track must exist even so, under their default names, while label and buttons are
    // absent.
    load(guiFile(L"<WINDOW TYPE=\"SLIDER\" NAME=\"Plain\"/>"));
    auto* plain = dynamic_cast<GUISlider*>(find(L"Plain"));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getMinimum(), 0.0f);
    EXPECT_EQ(plain->getMaximum(), 10.0f);
    EXPECT_EQ(plain->getValue(), 5.0f);
    EXPECT_EQ(plain->getStep(), 3.0f);
    EXPECT_EQ(plain->getLabel(), nullptr);
    EXPECT_EQ(plain->getLeftButton(), nullptr);
    EXPECT_EQ(plain->getInner()->getName(), L"_INNEN");
    EXPECT_EQ(plain->getOuter()->getName(), L"_AUSSEN");
    // Only the track is a direct child of the slider. The knob hangs below the track, as the next
    // check shows.
    EXPECT_EQ(childNames(*plain), std::vector<std::wstring>{L"_AUSSEN"});
    EXPECT_EQ(plain->getInner()->getParent(), plain->getOuter());

    struct Case {
        std::wstring params;
        float minimum, maximum, value;
    };
    // A single number sets both ends, and the default value 5 is then clamped to 2. Two numbers
    // without VALUE give the value 0 and not the default 5.
    const Case cases[] = {{L"VALUE_RANGE=\"2\"", 2, 2, 2},
                          {L"VALUE_RANGE=\"0 100\" VALUE=\"30\"", 0, 100, 30},
                          {L"VALUE_RANGE=\"\"", 0, 10, 5},
                          {L"VALUE_RANGE=\"0 100\"", 0, 100, 0}};
    for (const Case& c : cases) {
        // Without the reset the slider of the round before would still be there under the same
        // name "S", and the lookup could return that one.
        system()->reset();
        GUISlider* slider = loadSlider(c.params);
        ASSERT_NE(slider, nullptr);
        EXPECT_EQ(slider->getMinimum(), c.minimum) << std::string(c.params.begin(), c.params.end());
        EXPECT_EQ(slider->getMaximum(), c.maximum);
        EXPECT_EQ(slider->getValue(), c.value);
    }
}

TEST_F(GUISliderTest, ValuesAreClampedSnappedAndSignalledOnlyOnAChange)
{
    GUISlider* slider = loadSlider(L"");
    ASSERT_NE(slider, nullptr);
    // 50 is clamped to the default maximum 10 and signalled. The second call arrives at 10 again,
    // so the list must still hold a single entry.
    slider->setValue(50.0f);
    slider->setValue(50.0f);
    EXPECT_EQ(slider->getValue(), 10.0f);
    EXPECT_EQ(signalled, std::vector<float>{10.0f});
    slider->setValue(-3.0f);
    EXPECT_EQ(slider->getValue(), 0.0f);

    // The knob travels the track less its own width: 180 pixels for the range.
    EXPECT_FLOAT_EQ(knobLeft(*slider), 100.0f);
    // Half of the range is half of the travel: 100 + 5 / 10 * 180 = 190.
    slider->setValue(5.0f);
    EXPECT_FLOAT_EQ(knobLeft(*slider), 190.0f);

    // The calls with -3 and 5 have signalled too, so the list is emptied before the range is
    // tested on its own.
    signalled.clear();
    // Shrinking the range must clamp the current value again: 5 becomes 4, which is a change and
    // is signalled. As 4 is the new maximum, the knob goes to the right end, 100 + 180 = 280.
    slider->setRange(0.0f, 4.0f);
    EXPECT_EQ(slider->getValue(), 4.0f);
    EXPECT_EQ(signalled, std::vector<float>{4.0f});
    EXPECT_FLOAT_EQ(knobLeft(*slider), 280.0f);

    system()->reset();
    GUISlider* snapping = loadSlider(L"GRANULARITAET=\"0.5\"");
    ASSERT_NE(snapping, nullptr);
    // 3.3 / 0.5 = 6.6 rounds to 7 steps, and 7 * 0.5 = 3.5. Both numbers are exact as floats, so a
    // plain EXPECT_EQ will do.
    snapping->setValue(3.3f);
    EXPECT_EQ(snapping->getValue(), 3.5f);
    // The snap follows the clamp, so it may leave the range.
    system()->reset();
    GUISlider* coarse = loadSlider(L"GRANULARITAET=\"4\"");
    ASSERT_NE(coarse, nullptr);
    // 10 passes the clamp unchanged, then 10 / 4 = 2.5 rounds up to 3 steps, which makes 12
    // although the maximum is 10.
    coarse->setValue(10.0f);
    EXPECT_EQ(coarse->getValue(), 12.0f);
}

TEST_F(GUISliderTest, AnEqualRangeOrAKnobWithoutTravelKeepsTheValue)
{
    GUISlider* slider = loadSlider(L"VALUE_RANGE=\"2\"");
    ASSERT_NE(slider, nullptr);
    // 7 is clamped to 2, the value the slider already has, so this call must not signal either.
    // The check for an empty list further down covers both this call and the drag.
    slider->setValue(7.0f);
    EXPECT_EQ(slider->getValue(), 2.0f);
    // Maximum less minimum is 0 here, so the knob's place cannot be worked out as a share of the
    // range. It has to rest at the left end with a finite position.
    EXPECT_FLOAT_EQ(knobLeft(*slider), 100.0f);
    // A drag cannot change a value that has nowhere to go, nor lose the knob.
    dragMouse(110, 110, 250, 110);
    EXPECT_EQ(slider->getValue(), 2.0f);
    EXPECT_TRUE(signalled.empty());
    EXPECT_FLOAT_EQ(knobLeft(*slider), 100.0f);

    // A knob as wide as its track has no room to travel: a drag changes nothing.
    system()->reset();
    GUISlider* full = loadSlider(L"VALUE=\"4\"");
    ASSERT_NE(full, nullptr);
    // The knob is widened to the 200 pixels of the track by writing its rectangle directly, and
    // updateRect makes the change count. The travel is now 200 - 200 = 0.
    full->getInner()->getGuiRect().size.X_OFF = 200.0f;
    full->getInner()->updateRect();
    full->setValue(4.0f);
    dragMouse(150, 110, 250, 110);
    EXPECT_EQ(full->getValue(), 4.0f);
    EXPECT_TRUE(signalled.empty());
    EXPECT_FLOAT_EQ(knobLeft(*full), 100.0f);
}

TEST_F(GUISliderTest, ASliderTemplateGivesItsPartsValuesAndSwitches)
{
    // The template is applied again once the parts exist, so its options (the docking layout) win.
    load(guiFile(L"<VORLAGEN><WINDOW TYPE=\"SLIDER\" NAME=\"Tpl\" IS_VORLAGE_FOR=\"ALL\"><WINDOW_PARAMS><OPTIONS "
                 L"LAYOUTMANAGER=\"DEFAULT\"/></WINDOW_PARAMS><SLIDER_PARAMS "
                 L"SHOW_BUTTONS=\"1\" VALUE_RANGE=\"0 100\" VALUE=\"20\" VALUE_CHANGE=\"10\">" +
                 kButtons + L"</SLIDER_PARAMS></WINDOW></VORLAGEN>" +
                 L"<WINDOW TYPE=\"SLIDER\" NAME=\"S\" VORLAGE_PRE=\"Tpl ALL !POSITION !SIZE\"><WINDOW_PARAMS>" +
                 placed(100, 100, 200, 20) + L"<OPTIONS LAYOUTMANAGER=\"DEFAULT\"/></WINDOW_PARAMS></WINDOW>"));
    auto* slider = dynamic_cast<GUISlider*>(find(L"S"));
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->getMaximum(), 100.0f);
    EXPECT_EQ(slider->getValue(), 20.0f);
    ASSERT_NE(slider->getLeftButton(), nullptr);
    EXPECT_EQ(childNames(*slider), (std::vector<std::wstring>{L"L", L"R", L"_AUSSEN"}));
    // The left button takes the first 20 pixels, so the track starts at 120. This only holds if
    // the docking layout is in force for the parts that came from the template.
    EXPECT_FLOAT_EQ(slider->getOuter()->getAbsoluteRect().left, 120.0f);
    // x = 290 lies in the right button, which covers 280 to 300. One click adds the template's
    // VALUE_CHANGE: 20 + 10 = 30.
    click(290, 110);
    EXPECT_EQ(slider->getValue(), 30.0f);
}

TEST_F(GUISliderTest, StepButtonsDockAndStopAtTheEnds)
{
    GUISlider* slider = loadSlider(L"SHOW_BUTTONS=\"1\" VALUE=\"1\"", kButtons);
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(childNames(*slider), (std::vector<std::wstring>{L"L", L"R", L"_AUSSEN"}));
    const RectF& track = slider->getOuter()->getAbsoluteRect();
    EXPECT_FLOAT_EQ(track.left, 120.0f);
    EXPECT_FLOAT_EQ(track.right, 280.0f);
    EXPECT_FLOAT_EQ(slider->getRightButton()->getAbsoluteRect().left, 280.0f);

    click(110, 110); // left: 1 - 3 is clamped to 0
    EXPECT_EQ(slider->getValue(), 0.0f);
    click(110, 110); // at the minimum nothing changes
    EXPECT_EQ(signalled, std::vector<float>{0.0f});
    // Two clicks on the right button add the default step 3 twice: 0 + 3 + 3 = 6.
    click(290, 110);
    click(290, 110);
    EXPECT_EQ(slider->getValue(), 6.0f);
    // The track is 160 wide between the buttons, which leaves 160 - 20 = 140 for the travel. The
    // value 6 of 10 puts the knob at 120 + 84 = 204.
    EXPECT_FLOAT_EQ(knobLeft(*slider), 120.0f + 0.6f * 140.0f);
}

TEST_F(GUISliderTest, DraggingTheKnobSetsTheValueAndStopsAtTheEnds)
{
    // The range of 180 equals the 180 pixels of travel, so one pixel of dragging is one unit of
    // value.
    GUISlider* slider = loadSlider(L"VALUE_RANGE=\"0 180\" VALUE=\"0\"");
    ASSERT_NE(slider, nullptr);
    // The cursor also drifts 3 pixels down, yet the knob's top must stay at 100, as the slider
    // moves it only sideways.
    dragMouse(110, 110, 200, 113); // 90 pixels to the right
    EXPECT_FLOAT_EQ(slider->getValue(), 90.0f);
    EXPECT_FLOAT_EQ(slider->getInner()->getAbsoluteRect().top, 100.0f);
    dragMouse(200, 110, 700, 110); // far past the end
    EXPECT_FLOAT_EQ(slider->getValue(), 180.0f);
    EXPECT_FLOAT_EQ(slider->getInner()->getAbsoluteRect().right, 300.0f);
    // The knob now covers 280 to 300, so the press at 290 takes hold of it. Each drag has to start
    // where the one before left the knob.
    dragMouse(290, 110, 0, 110);
    EXPECT_FLOAT_EQ(slider->getValue(), 0.0f);
    EXPECT_FLOAT_EQ(knobLeft(*slider), 100.0f);
}

TEST_F(GUISliderTest, KeepsItsPartsAndRefusesChildren)
{
    GUISlider* slider = loadSlider(L"SHOW_LABEL=\"1\"");
    ASSERT_NE(slider, nullptr);
    ASSERT_NE(slider->getLabel(), nullptr);
    EXPECT_EQ(slider->getLabel()->getName(), L"S_LABEL");
    EXPECT_EQ(slider->getLabel()->getParent(), slider->getOuter());
    GUIWindow* extra = new GUIWindow(std::wstring(L"Extra"));
    // A refused child stays with the caller, so the test gives up its own reference in the next
    // line.
    EXPECT_FALSE(slider->addChild(extra, false, true));
    extra->release();
    // The track must survive even a call that removes all children, as the slider cannot work
    // without it.
    slider->removeAllChildren();
    EXPECT_EQ(childNames(*slider), std::vector<std::wstring>{L"_AUSSEN"});
    // The user id is handed on to the knob, while the slider still answers with "S".
    slider->setUserId(L"VOLUME");
    EXPECT_EQ(slider->getUserId(), L"S");
    EXPECT_EQ(slider->getInner()->getUserId(), L"VOLUME");
}

TEST_F(GUISliderTest, ACopyIsWholeAndPartsOutlivingTheSliderDoNotCallBack)
{
    GUISlider* slider = loadSlider(L"SHOW_BUTTONS=\"1\" VALUE=\"4\"", kButtons);
    ASSERT_NE(slider, nullptr);
    auto* copy = static_cast<GUISlider*>(slider->clone());
    EXPECT_EQ(copy->getValue(), 4.0f);
    EXPECT_EQ(childNames(*copy), (std::vector<std::wstring>{L"L", L"R", L"_AUSSEN"}));
    GUIWindow* track = copy->getOuter();
    GUIWindow* knob = copy->getInner();
    // The additional references keep the track and the knob alive beyond the copy. They must be
    // taken before copy->release(), which gives up the copy's own hold on its parts.
    track->addRef();
    knob->addRef();
    copy->release();
    // The parts live on; their signals must not reach the slider any more.
    track->getGuiRect().size.X_OFF = 500.0f;
    // Resizing the track and moving the knob are changes a living slider has to react to. No value
    // is checked afterwards; the test passes if both calls run through without reaching the slider
    // that is gone.
    track->updateRect();
    knob->moveTo(D3DXVECTOR2(30.0f, 0.0f));
    knob->release();
    track->release();
}

} // namespace
