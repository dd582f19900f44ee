// Progress bars and sliders: value ranges and clamping, the two bands, and the slider's
// notifications under real dragging and track presses, with and without the mid limit.
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include "ControlTestWindow.h"
#include "ui/CSliderUI.h"

namespace {

using Types = std::vector<std::string>;

TEST(ProgressValue, ValuesStayInsideTheRange) {
    CProgressUI bar;
    struct Step {
        const char* attributes;
        int min, max, value, mid;
    };
    const Step steps[] = {
        {R"(value="40")", 0, 100, 40, 0},
        {R"(value="150")", 0, 100, 100, 0},
        {R"(value="-5")", 0, 100, 0, 0},
        {R"(min="200" max="300")", 200, 300, 200, 200}, // min past max drags max along first
        {R"(max="50")", 50, 50, 50, 50},                // and max below min drags min
        {R"(min="0" max="100" value="70")", 0, 100, 70, 50},
        {R"(value="7x")", 0, 100, 70, 50},
    };
    for (const Step& s : steps) {
        bar.ApplyAttributeList(s.attributes);
        EXPECT_EQ(bar.GetMinValue(), s.min) << s.attributes;
        EXPECT_EQ(bar.GetMaxValue(), s.max) << s.attributes;
        EXPECT_EQ(bar.GetValue(), s.value) << s.attributes;
        EXPECT_EQ(bar.GetMidValue(), s.mid) << s.attributes;
    }
    bar.SetMidValue(1000);
    EXPECT_EQ(bar.GetMidValue(), 100);
}

TEST(ProgressPaint, TheMidBandLiesUnderTheValueBand) {
    ControlTestWindow window(R"(
        <VerticalLayout>
          <Progress name="p" height="10" width="200" bkcolor="#FF0000FF" midcolor="#FF00FF00" forecolor="#FFFF0000"/>
        </VerticalLayout>)",
                             200, 50);
    auto* bar = window.Find<CProgressUI>("p");
    bar->SetValue(25);
    bar->SetMidValue(60);
    window.Settle();
    const QImage image = window.Widget()->grab().toImage();
    EXPECT_EQ(image.pixelColor(20, 5), QColor(255, 0, 0));  // value band
    EXPECT_EQ(image.pixelColor(80, 5), QColor(0, 255, 0));  // mid band beyond the value
    EXPECT_EQ(image.pixelColor(160, 5), QColor(0, 0, 255)); // the track
}

// A 212-pixel slider with a 12-pixel thumb: 200 pixels of travel, two per unit, so value
// v has its thumb centre at x = 6 + 2v.
const char* const SLIDER = R"(
    <VerticalLayout>
      <Slider name="s" width="212" height="20" thumbsize="12,12" thumbcolor="#FF333333"/>
    </VerticalLayout>)";

QPoint AtValue(int value) {
    return QPoint(6 + 2 * value, 10);
}

TEST(SliderDrag, ChangingForEachMoveThenOneChangedOnRelease) {
    ControlTestWindow window(SLIDER);
    auto* slider = window.Find<CSliderUI>("s");
    std::vector<bool> slidingSeen;
    window.onNotify = [&](TNotifyUI& msg) {
        slidingSeen.push_back(static_cast<CSliderUI*>(msg.sender)->IsSliding());
    };

    window.Press(AtValue(0));
    EXPECT_TRUE(slider->IsSliding());
    window.Move(AtValue(10));
    window.Move(AtValue(20));
    window.Move(AtValue(20) + QPoint(0, 1)); // no new value: no notification
    EXPECT_EQ(slider->GetValue(), 20);
    window.Release(AtValue(20));
    EXPECT_FALSE(slider->IsSliding());
    EXPECT_EQ(window.Types(), (Types{"valuechanging", "valuechanging", "valuechanged"}));
    EXPECT_EQ(slidingSeen, (std::vector<bool>{true, true, false}));

    // Pressing the thumb and letting go without a change says nothing.
    window.notes.clear();
    window.Press(AtValue(20));
    window.Release(AtValue(20));
    EXPECT_TRUE(window.notes.empty());

    // Dragged out and back to where it started: listeners saw changes, so it ends with one.
    window.Press(AtValue(20));
    window.Move(AtValue(40));
    window.Move(AtValue(20));
    window.Release(AtValue(20));
    EXPECT_EQ(window.Types(), (Types{"valuechanging", "valuechanging", "valuechanged"}));
}

TEST(SliderTrack, APressOnTheTrackJumpsAndNotifiesOnce) {
    ControlTestWindow window(SLIDER);
    auto* slider = window.Find<CSliderUI>("s");
    window.Click(AtValue(75));
    EXPECT_EQ(slider->GetValue(), 75);
    EXPECT_FALSE(slider->IsSliding());
    EXPECT_EQ(window.Types(), (Types{"valuechanging", "valuechanged"}));

    slider->SetStep(5);
    window.notes.clear();
    window.Click(AtValue(12));
    EXPECT_EQ(slider->GetValue(), 10);
}

TEST(SliderCrossMid, TheThumbStopsAtTheMidValueUnlessAllowed) {
    ControlTestWindow window(SLIDER);
    auto* slider = window.Find<CSliderUI>("s");
    slider->SetAllowCrossMid(false);
    slider->SetMidValue(30);

    window.Press(AtValue(0));
    window.Move(AtValue(80));
    EXPECT_EQ(slider->GetValue(), 30);
    window.Release(AtValue(80));
    EXPECT_EQ(slider->GetValue(), 30);

    window.Click(AtValue(90));
    EXPECT_EQ(slider->GetValue(), 30);
    window.Click(AtValue(10));
    EXPECT_EQ(slider->GetValue(), 10);

    slider->SetAllowCrossMid(true);
    window.Click(AtValue(90));
    EXPECT_EQ(slider->GetValue(), 90);
}

TEST(SliderValue, CodeSetsValuesSilentlyAndUserChangesNotify) {
    ControlTestWindow window(SLIDER);
    auto* slider = window.Find<CSliderUI>("s");
    slider->SetValue(40);
    slider->SetValue(400);
    EXPECT_EQ(slider->GetValue(), 100);
    slider->SetMidValue(55);
    EXPECT_TRUE(window.notes.empty());

    slider->SetAllowCrossMid(false);
    slider->SetValueAsUser(70);
    EXPECT_EQ(slider->GetValue(), 55);
    EXPECT_EQ(window.Types(), (Types{"valuechanging", "valuechanged"}));
    window.notes.clear();
    slider->SetValueAsUser(55); // no change, no notification
    EXPECT_TRUE(window.notes.empty());

    // The thumb follows the value: at 55 its centre is at 6 + 110.
    const RECT thumb = slider->GetThumbRect();
    EXPECT_EQ((thumb.left + thumb.right) / 2, 116);
    EXPECT_EQ(thumb.bottom - thumb.top, 12);
}

} // namespace
