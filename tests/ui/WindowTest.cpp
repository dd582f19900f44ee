// CWindowWnd and its widget: creation, window-system events as messages, the caption
// drag, keys through the filters, closing, activation and modal runs.
#include <atomic>
#include <thread>

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include "QtTestApp.h"
#include "WindowTestSupport.h"
#include "platform/WindowOps.h"
#include "ui/CControlUI.h"

namespace {

// A private message id that the worker thread sends to the modal dialog.
constexpr UINT MSG_WORK = WM_USER + 5;

// Caption strip 40 px high with a title label and a close button; an OK button below.
const char* const LAYOUT = R"(<?xml version="1.0" encoding="utf-8"?>
<Window size="300,200" caption="0,0,0,40" roundcorner="8,8">
  <VerticalLayout name="root">
    <HorizontalLayout height="40">
      <Label name="title" text="标题" />
      <Button name="closebtn" width="40" />
    </HorizontalLayout>
    <Button name="ok" height="40" />
    <Control name="rest" />
  </VerticalLayout>
</Window>)";

// The fixture owns the frames in `frames` and destroys their windows in TearDown. Frames set to
// delete themselves on their final message are never added here.
class Window : public ::testing::Test {
protected:
    void SetUp() override { EnsureTestApp(); }
    void TearDown() override {
        for (TestFrame* frame : frames) {
            DestroyWindow(frame->GetHWND());
            delete frame;
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    TestFrame& NewFrame() {
        frames.push_back(new TestFrame(LAYOUT));
        return *frames.back();
    }
    std::vector<TestFrame*> frames;
};

TEST_F(Window, CreateSendsWmCreateFirstAndTakesTheLayoutSize) {
    TestFrame& frame = NewFrame();
    // Zero width and height leave the size to the layout, giving 300 by 200.
    const HWND handle = frame.Create(nullptr, "标题", 0, 0, 10, 20, 0, 0);
    ASSERT_NE(handle, nullptr);
    ASSERT_FALSE(frame.messages.empty());
    EXPECT_EQ(frame.messages.front().message, WM_CREATE);
    QWidget* widget = frame.Widget();
    EXPECT_EQ(widget->geometry(), QRect(10, 20, 300, 200));
    EXPECT_EQ(widget->objectName(), "UITestFrame");
    EXPECT_TRUE(widget->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_FALSE(widget->isVisible()); // no WS_VISIBLE
    // The hidden window was told its size, so its layout is in place already.
    ASSERT_TRUE(frame.Received(WM_SIZE));
    // MAKELPARAM packs the width into the low word and the height into the high word.
    EXPECT_EQ(frame.messages.back().lParam, MAKELPARAM(300, 200));
    CControlUI* ok = frame.GetPaintManager().FindControl("ok");
    ASSERT_NE(ok, nullptr);
    // The caption row (40) plus the OK button (40) puts the button's bottom at 80.
    EXPECT_EQ(ok->GetPos().bottom, 80);
}

TEST_F(Window, CreateFailsCleanlyWhenWmCreateFails) {
    int finalCalls = 0;
    auto* frame = new TestFrame("<Window><Broken"); // the layout cannot be parsed
    frame->deleteOnFinal = true;
    frame->finalCalls = &finalCalls;
    // Because WM_CREATE fails, Create returns null. The final message runs exactly once, and the
    // frame deletes itself there, so it is kept out of `frames`.
    EXPECT_EQ(frame->Create(nullptr, "", WS_VISIBLE, 0), nullptr);
    EXPECT_EQ(finalCalls, 1); // and the frame deleted itself there
}

TEST_F(Window, OwnerStyleAndCentring) {
    TestFrame& owner = NewFrame();
    owner.CreateShown(nullptr, 40, 30);
    TestFrame& tool = NewFrame();
    // WS_EX_TOOLWINDOW maps to a Qt tool window and WS_EX_TOPMOST to stay-on-top. Explicit sizes
    // replace the layout's 300 by 200.
    tool.Create(owner.GetHWND(), "", WS_POPUP, WS_EX_TOOLWINDOW | WS_EX_TOPMOST, CW_USEDEFAULT, CW_USEDEFAULT,
                100, 60);
    QWidget* widget = tool.Widget();
    EXPECT_EQ(widget->parentWidget(), owner.Widget());
    EXPECT_EQ(widget->windowType(), Qt::Tool);
    EXPECT_TRUE(widget->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(widget->size(), QSize(100, 60)); // given sizes win over the layout's

    tool.CenterWindow();
    // With an owner, centring uses the owner's centre. Without one, it uses the primary screen's
    // available area, with a tolerance of one pixel in Manhattan distance.
    EXPECT_EQ(widget->geometry().center(), owner.Widget()->geometry().center());
    TestFrame& alone = NewFrame();
    alone.Create(nullptr, "", 0, 0);
    alone.CenterWindow();
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LE((alone.Widget()->geometry().center() - available.center()).manhattanLength(), 1);
}

TEST_F(Window, ClicksReachControlsExceptOnTheCaptionWhichDragsTheWindow) {
    TestFrame& frame = NewFrame();
    // Makes the frame answer WM_NCHITTEST for the caption strip.
    frame.captionHitTest = true;
    frame.CreateShown(nullptr, 50, 50);
    QWidget* widget = frame.Widget();

    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(150, 60));
    // (280,20) is inside the 40-pixel caption but on the close button (x 260 to 300), so the click
    // still reaches the button.
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(280, 20)); // a button on the caption
    EXPECT_EQ(frame.notifications, (std::vector<std::string>{"click:ok", "click:closebtn"}));

    frame.messages.clear();
    const QPoint before = widget->pos();
    // Pressing on the title label starts a window drag. Only WM_NCHITTEST arrives, with no button
    // messages and no new notification, and the window moves by (130-100, 35-20) = (30,15).
    QTest::mousePress(widget, Qt::LeftButton, {}, QPoint(100, 20)); // the title label
    QTest::mouseMove(widget, QPoint(130, 35));
    QTest::mouseRelease(widget, Qt::LeftButton, {}, QPoint(130, 35));
    EXPECT_TRUE(frame.Received(WM_NCHITTEST));
    EXPECT_FALSE(frame.Received(WM_LBUTTONDOWN));
    EXPECT_FALSE(frame.Received(WM_LBUTTONUP));
    EXPECT_EQ(frame.notifications.size(), 2u);
    // Without a window manager to move it, the window follows the pointer itself.
    EXPECT_EQ(widget->pos() - before, QPoint(30, 15));
}

TEST_F(Window, KeysGoThroughThePreMessageFiltersFirst) {
    TestFrame& frame = NewFrame();
    // Returning 1 for an Escape key-down consumes it before the window sees WM_KEYDOWN. Other keys
    // pass through.
    frame.keyFilter = [](UINT message, WPARAM key, LPARAM) -> LRESULT {
        return message == WM_KEYDOWN && key == VK_ESCAPE ? 1 : 0;
    };
    frame.CreateShown();
    struct Case {
        Qt::Key key;
        WPARAM virtualKey;
        bool reachesWindow;
    };
    // Return and keypad Enter both map to VK_RETURN.
    const Case cases[] = {
        {Qt::Key_Escape, VK_ESCAPE, false}, {Qt::Key_Return, VK_RETURN, true},
        {Qt::Key_Enter, VK_RETURN, true},   {Qt::Key_A, 'A', true},
        {Qt::Key_Down, VK_DOWN, true},      {Qt::Key_Tab, VK_TAB, true},
    };
    for (const Case& c : cases) {
        frame.messages.clear();
        QTest::keyClick(frame.Widget(), c.key);
        const auto keyDown = std::find_if(frame.messages.begin(), frame.messages.end(),
                                          [](const WindowMessage& m) { return m.message == WM_KEYDOWN; });
        EXPECT_EQ(keyDown != frame.messages.end(), c.reachesWindow) << c.key;
        if (keyDown != frame.messages.end()) {
            EXPECT_EQ(keyDown->wParam, c.virtualKey) << c.key;
        }
    }
}

TEST_F(Window, DisabledWindowGetsNoInput) {
    TestFrame& frame = NewFrame();
    frame.CreateShown();
    // While disabled, neither the click on OK nor the Return key produces messages or
    // notifications. Once re-enabled, the same click reaches OK.
    EnableWindow(frame.GetHWND(), FALSE);
    QTest::mouseClick(frame.Widget(), Qt::LeftButton, {}, QPoint(150, 60));
    QTest::keyClick(frame.Widget(), Qt::Key_Return);
    EXPECT_TRUE(frame.notifications.empty());
    EXPECT_FALSE(frame.Received(WM_KEYDOWN));
    EnableWindow(frame.GetHWND(), TRUE);
    QTest::mouseClick(frame.Widget(), Qt::LeftButton, {}, QPoint(150, 60));
    EXPECT_EQ(frame.notifications, (std::vector<std::string>{"click:ok"}));
}

TEST_F(Window, WindowManagerCloseArrivesAsScCloseAndDestroysByDefault) {
    int finalCalls = 0;
    auto* frame = new TestFrame(LAYOUT);
    frame->deleteOnFinal = true;
    frame->finalCalls = &finalCalls;
    const HWND handle = frame->CreateShown();
    std::vector<UINT> seen;
    frame->onMessage = [&seen](UINT message, WPARAM wParam, LPARAM, LRESULT&) {
        if (message == WM_SYSCOMMAND) {
            // The low four bits of a WM_SYSCOMMAND wParam are masked off before comparing with
            // SC_CLOSE.
            EXPECT_EQ(wParam & 0xFFF0, SC_CLOSE);
        }
        if (message == WM_SYSCOMMAND || message == WM_CLOSE || message == WM_DESTROY ||
            message == WM_NCDESTROY) {
            seen.push_back(message);
        }
        // Returning false leaves each message to default handling, which carries the close through
        // to destruction.
        return false;
    };
    QWidget* widget = frame->Widget();
    EXPECT_FALSE(widget->close()); // Qt's close is refused; the window closes itself
    EXPECT_EQ(seen, (std::vector<UINT>{WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY, WM_NCDESTROY}));
    EXPECT_EQ(finalCalls, 1);
    EXPECT_FALSE(IsWindow(handle));

    // A window that answers the close command itself (the main window hides) stays.
    TestFrame& hides = NewFrame();
    // Returning true after hiding the window stops the default close, so no WM_CLOSE follows. The
    // window stays alive but hidden.
    hides.onMessage = [&hides](UINT message, WPARAM wParam, LPARAM, LRESULT&) {
        if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE) {
            ShowWindow(hides.GetHWND(), SW_HIDE);
            return true;
        }
        return false;
    };
    hides.CreateShown();
    EXPECT_FALSE(hides.Widget()->close());
    EXPECT_TRUE(IsWindow(hides.GetHWND()));
    EXPECT_FALSE(IsWindowVisible(hides.GetHWND()));
}

TEST_F(Window, ActivationChangesReportTheWindowGainingFocus) {
    TestFrame& first = NewFrame();
    TestFrame& second = NewFrame();
    first.CreateShown(nullptr, 10, 10);
    second.CreateShown(nullptr, 400, 10);
    SetForegroundWindow(first.GetHWND());
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.Widget()->isActiveWindow(); }));
    // Clearing after the first window becomes active keeps only the messages caused by the switch.
    first.messages.clear();
    second.messages.clear();

    SetForegroundWindow(second.GetHWND());
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.Widget()->isActiveWindow(); }));
    std::vector<std::pair<UINT, WPARAM>> lost;
    for (const WindowMessage& m : first.messages) {
        if (m.message == WM_NCACTIVATE || m.message == WM_KILLFOCUS) {
            lost.emplace_back(m.message, m.wParam);
        }
    }
    const std::vector<std::pair<UINT, WPARAM>> expected = {
        {WM_NCACTIVATE, FALSE}, {WM_KILLFOCUS, reinterpret_cast<WPARAM>(second.GetHWND())}};
    EXPECT_EQ(lost, expected);
    EXPECT_TRUE(second.Received(WM_SETFOCUS));
    // The gaining window's first message after the switch is WM_NCACTIVATE with TRUE.
    const auto gained = second.messages.front();
    EXPECT_EQ(gained.message, WM_NCACTIVATE);
    EXPECT_EQ(gained.wParam, WPARAM{TRUE});
}

TEST_F(Window, SizeMessagesFollowResizeAndMinimise) {
    TestFrame& frame = NewFrame();
    frame.CreateShown();
    frame.messages.clear();
    frame.Widget()->resize(320, 260);
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame.Received(WM_SIZE); }));
    EXPECT_EQ(frame.messages.back().wParam, SIZE_RESTORED);
    EXPECT_EQ(frame.messages.back().lParam, MAKELPARAM(320, 260));
    // After the resize, the layout runs again, and the last control stretches down to the new
    // height of 260.
    EXPECT_EQ(frame.GetPaintManager().FindControl("rest")->GetPos().bottom, 260); // laid out again

    frame.messages.clear();
    ShowWindow(frame.GetHWND(), SW_MINIMIZE);
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame.Received(WM_SIZE); }));
    EXPECT_EQ(frame.messages.back().wParam, SIZE_MINIMIZED);
}

TEST_F(Window, DoModalServesAWorkersSendAndReturnsTheCloseCode) {
    TestFrame& owner = NewFrame();
    owner.CreateShown();
    int finalCalls = 0;
    // The dialog deletes itself on its final message, so it is not added to `frames`.
    auto* dialog = new TestFrame(LAYOUT);
    dialog->deleteOnFinal = true;
    dialog->finalCalls = &finalCalls;
    dialog->Create(owner.GetHWND(), "", 0, 0);
    bool ownerDisabledMeanwhile = false;
    std::atomic<LRESULT> workerResult{0};
    std::thread worker;
    // Runs on the UI thread while the worker waits in SendMessage. It records whether the owner is
    // disabled during the modal run, ends the run with code 7, and returns 42 to the worker.
    dialog->onMessage = [&](UINT message, WPARAM, LPARAM, LRESULT& result) {
        if (message != MSG_WORK) {
            return false;
        }
        ownerDisabledMeanwhile = !IsWindowEnabled(owner.GetHWND());
        dialog->Close(7);
        result = 42;
        return true;
    };
    // Started from inside the modal loop, so the send is made while it runs.
    const HWND dialogHandle = dialog->GetHWND();
    // The zero-delay timer first fires inside DoModal's loop, so the worker's send arrives while
    // the modal run is active.
    QTimer::singleShot(
        0, [&] { worker = std::thread([&] { workerResult = SendMessage(dialogHandle, MSG_WORK, 0, 0); }); });
    EXPECT_EQ(dialog->DoModal(), 7u);
    // The thread must be joined before it goes out of scope, and only after DoModal has returned.
    worker.join();
    EXPECT_EQ(workerResult.load(), 42);
    EXPECT_TRUE(ownerDisabledMeanwhile);
    EXPECT_TRUE(IsWindowEnabled(owner.GetHWND()));
    EXPECT_EQ(finalCalls, 1);
    EXPECT_FALSE(IsWindow(dialogHandle));
}

TEST_F(Window, DoModalEndsOnDestructionAndOnTheQuitRequest) {
    TestFrame& destroyed = NewFrame();
    destroyed.Create(nullptr, "", 0, 0);
    const HWND handle = destroyed.GetHWND();
    QTimer::singleShot(0, [handle] { DestroyWindow(handle); });
    // Destroying the window from inside the modal run ends it with IDCANCEL.
    EXPECT_EQ(destroyed.DoModal(), UINT{IDCANCEL});

    TestFrame& quit = NewFrame();
    quit.Create(nullptr, "", 0, 0);
    UINT modalResult = 0;
    // The outer timer starts DoModal inside RunMessageLoop. The inner timer fires within the modal
    // run and posts quit code 3. DoModal returns IDCANCEL, and the quit request then also ends the
    // outer loop with 3.
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(0, [] { PostQuitMessage(3); });
        modalResult = quit.DoModal();
    });
    EXPECT_EQ(RunMessageLoop(), 3);
    EXPECT_EQ(modalResult, UINT{IDCANCEL});
    EXPECT_TRUE(IsWindow(quit.GetHWND())); // the quit ended the run, not the window
}

} // namespace
