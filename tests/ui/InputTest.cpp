// Real pointer and key input through a window's paint manager to its controls: hover,
// capture, double and right clicks, the wheel, keys to the focused control, and timers.
#include <QTest>
#include <QWheelEvent>
#include <QWidget>
#include <gtest/gtest.h>

#include "QtTestApp.h"
#include "WindowTestSupport.h"
#include "platform/WindowOps.h"
#include "ui/CContainerUI.h"
#include "ui/CControlUI.h"

namespace {

// One delivered event: the name of the control that got it, its type, and the wParam and wheel
// delta it carried.
struct Seen {
    std::string control;
    UIEventType type;
    WPARAM wParam;
    int wheelDelta;
};

// Records the events it gets, then behaves as a plain control (which passes what it does
// not use on to its parent).
class RecordingControl : public CControlUI {
public:
    // The log is held by reference and shared with the fixture, which outlives every control built
    // in it.
    explicit RecordingControl(std::vector<Seen>& log) : log(log) {}
    void DoEvent(TEventUI& event) override {
        // The event is logged before the base class handles it. An event the control passes up to
        // its parent is therefore logged under this control first.
        log.push_back({GetName(), event.type, event.wParam, event.wheelDelta});
        CControlUI::DoEvent(event);
    }

private:
    std::vector<Seen>& log;
};

class ProbeFactory : public IDialogBuilderCallback {
public:
    explicit ProbeFactory(std::vector<Seen>& log) : log(log) {}
    CControlUI* CreateControl(const char* className) override {
        // Only "Probe" elements become recording controls, and all of them write to the one shared
        // log.
        return std::string(className) == "Probe" ? new RecordingControl(log) : nullptr;
    }

private:
    std::vector<Seen>& log;
};

// Three 100 px rows in a 200 px window: the list scrolls.
const char* const LAYOUT = R"(<Window size="300,200">
  <VerticalLayout name="list" vscrollbar="true">
    <Probe name="a" height="100" />
    <Probe name="b" height="100" />
    <Probe name="c" height="100" />
  </VerticalLayout>
</Window>)";

class Input : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureTestApp();
        // The frame is made from a minimal layout and shown. Its tree is then replaced with
        // LAYOUT, built by the probe factory into the same manager.
        frame = std::make_unique<TestFrame>("<Window size=\"300,200\"><Container/></Window>");
        frame->CreateShown();
        CPaintManagerUI& manager = frame->GetPaintManager();
        // The factory only has to live while CreateFromText runs. The controls it makes keep the
        // log reference, not the factory.
        ProbeFactory factory(log);
        CDialogBuilder builder;
        manager.AttachDialog(builder.CreateFromText(LAYOUT, &factory, &manager));
        widget = frame->Widget();
    }
    void TearDown() override {
        // The native window is destroyed before the frame object. Deferred deletions posted during
        // that teardown are then delivered, so nothing from one test survives into the next.
        DestroyWindow(frame->GetHWND());
        frame.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The pointer events of the log, as "control:type" with the noisy moves left out.
    std::vector<std::string> Summary(bool withMoves = false) const {
        // Indexed by the integer value of UIEventType, so the order of these names must follow the
        // enum's order.
        static const char* const NAMES[] = {"move",     "leave",     "enter", "down",  "up",
                                            "dblclick", "rdown",     "rup",   "wheel", "key",
                                            "setfocus", "killfocus", "timer", "cursor"};
        std::vector<std::string> lines;
        for (const Seen& seen : log) {
            if (seen.type == UIEventType::MouseMove && !withMoves) {
                continue;
            }
            // Focus changes are always left out, whatever `withMoves` says.
            if (seen.type == UIEventType::SetFocus || seen.type == UIEventType::KillFocus) {
                continue;
            }
            lines.push_back(seen.control + ":" + NAMES[static_cast<int>(seen.type)]);
        }
        return lines;
    }
    using Lines = std::vector<std::string>;

    std::vector<Seen> log;
    std::unique_ptr<TestFrame> frame;
    QWidget* widget = nullptr;
};

TEST_F(Input, HoverFollowsThePointerAndEndsWhenItLeaves) {
    // Rows are 100 px tall, so y 50 and 60 are in "a" and y 150 is in "b". The second move only
    // yields a move event, which Summary filters out.
    QTest::mouseMove(widget, QPoint(10, 50));
    QTest::mouseMove(widget, QPoint(10, 60));
    QTest::mouseMove(widget, QPoint(10, 150));
    EXPECT_EQ(Summary(), (Lines{"a:enter", "a:leave", "b:enter"}));
    EXPECT_EQ(frame->GetPaintManager().GetHot()->GetName(), "b");
    QEvent leave(QEvent::Leave);
    // A Leave event on the widget ends the hover: the hot control gets a leave, and the manager
    // then has no hot control.
    QCoreApplication::sendEvent(widget, &leave);
    EXPECT_EQ(Summary().back(), "b:leave");
    EXPECT_EQ(frame->GetPaintManager().GetHot(), nullptr);
}

TEST_F(Input, ThePressedControlKeepsTheMouseUntilRelease) {
    QTest::mouseMove(widget, QPoint(10, 50));
    // Drops the enter from the first move, so the check starts at the press.
    log.clear();
    QTest::mousePress(widget, Qt::LeftButton, {}, QPoint(10, 50));
    QTest::mouseMove(widget, QPoint(10, 150));
    QTest::mouseRelease(widget, Qt::LeftButton, {}, QPoint(10, 150));
    // Moves and the release go to "a"; hover passes to "b" only after the release.
    EXPECT_EQ(Summary(true), (Lines{"a:down", "a:move", "a:up", "a:leave", "b:enter"}));
}

TEST_F(Input, DoubleAndRightClicksReachTheControlUnderThePointer) {
    // What a real double click gives a widget: press, release, double click, release.
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(10, 150));
    QTest::mouseDClick(widget, Qt::LeftButton, {}, QPoint(10, 150));
    QTest::mouseRelease(widget, Qt::LeftButton, {}, QPoint(10, 150));
    QTest::mouseClick(widget, Qt::RightButton, {}, QPoint(10, 50));
    Lines clicks;
    // Keeps only the click events by removing the hover lines that the moves between rows add.
    for (const std::string& line : Summary()) {
        if (line.find("enter") == std::string::npos && line.find("leave") == std::string::npos) {
            clicks.push_back(line);
        }
    }
    EXPECT_EQ(clicks, (Lines{"b:down", "b:up", "b:dblclick", "b:up", "a:rdown", "a:rup"}));
}

TEST_F(Input, TheWheelGoesToTheControlUnderThePointerAndScrollsItsList) {
    auto* list = static_cast<CContainerUI*>(frame->GetPaintManager().FindControl("list"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetScrollPos(), 0);
    const QPoint local(10, 150);
    // A y delta of -120 is one wheel notch downward, so a list that moves must move to a larger
    // scroll position.
    QWheelEvent wheel(local, widget->mapToGlobal(local), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(widget, &wheel);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().control, "b");
    EXPECT_EQ(log.back().type, UIEventType::ScrollWheel);
    EXPECT_EQ(log.back().wheelDelta, -120);
    // "b" does not scroll itself. A positive position shows the wheel reached the list through the
    // base DoEvent.
    EXPECT_GT(list->GetScrollPos(), 0); // the row passed the wheel on to its list
}

TEST_F(Input, KeysGoToTheFocusedControl) {
    // The click on "b" also gives it keyboard focus, and the key below is delivered to that
    // control.
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(10, 150));
    EXPECT_EQ(frame->GetPaintManager().GetFocus()->GetName(), "b");
    log.clear();
    QTest::keyClick(widget, Qt::Key_Down);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].control, "b");
    EXPECT_EQ(log[0].type, UIEventType::KeyDown);
    // Qt's Key_Down arrives in wParam as the key code VK_DOWN.
    EXPECT_EQ(log[0].wParam, VK_DOWN);
}

TEST_F(Input, ControlTimersTickUntilKilledOrTheControlIsGone) {
    CPaintManagerUI& manager = frame->GetPaintManager();
    CControlUI* a = manager.FindControl("a");
    CControlUI* c = manager.FindControl("c");
    // Both controls use id 3 with a 5 ms interval. The same id on two controls makes two separate
    // timers.
    ASSERT_TRUE(manager.SetTimer(a, 3, 5));
    ASSERT_TRUE(manager.SetTimer(c, 3, 5));
    auto ticks = [this](const std::string& name) {
        return std::count_if(log.begin(), log.end(), [&name](const Seen& seen) {
            return seen.control == name && seen.type == UIEventType::Timer && seen.wParam == 3;
        });
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticks("a") >= 2 && ticks("c") >= 2; }));
    EXPECT_TRUE(manager.KillTimer(a, 3));
    // The first kill removes the timer, so the second finds nothing and returns false.
    EXPECT_FALSE(manager.KillTimer(a, 3));
    static_cast<CContainerUI*>(manager.FindControl("list"))->Remove(c); // deletes it
    log.clear();
    // 40 ms covers about eight 5 ms intervals, enough for either timer to tick if it were still
    // alive.
    QTest::qWait(40);
    EXPECT_EQ(ticks("a"), 0);
    EXPECT_EQ(ticks("c"), 0);
}

} // namespace
