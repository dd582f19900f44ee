// Native window operations by handle: visibility, geometry, stacking, input state,
// destruction and the rounded region.
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include "tests/ui/QtTestApp.h"
#include "TestWindow.h"
#include "platform/WindowOps.h"

namespace {

// Every test gets a fresh window placed at (100, 120) with a 300×200 client area by SetUp, and
// each expected coordinate below is derived from those four numbers. The first ShowWindow in the
// next test returning false shows that the tests expect the window to start hidden.
class WindowOps : public ::testing::Test {
protected:
    void SetUp() override { window.Widget()->setGeometry(100, 120, 300, 200); }
    TestWindow window;
};

TEST_F(WindowOps, ShowCommandsHideMinimiseAndRestore) {
    EXPECT_FALSE(ShowWindow(window.Handle(), SW_SHOW)); // was hidden
    EXPECT_TRUE(IsWindowVisible(window.Handle()));
    // ShowWindow reports whether the window was visible before the call, so it is true here
    // because the previous SW_SHOW already showed it.
    EXPECT_TRUE(ShowWindow(window.Handle(), SW_MINIMIZE));
    EXPECT_TRUE(IsIconic(window.Handle()));
    ShowWindow(window.Handle(), SW_SHOWNORMAL);
    EXPECT_FALSE(IsIconic(window.Handle()));
    EXPECT_TRUE(IsWindowVisible(window.Handle()));
    ShowWindow(window.Handle(), SW_HIDE);
    EXPECT_FALSE(IsWindowVisible(window.Handle()));
    // Minimised and then hidden, the window carries both states at once, and the checks below show
    // that SW_SHOWNORMAL clears both of them.
    ShowWindow(window.Handle(), SW_MINIMIZE);
    ShowWindow(window.Handle(), SW_HIDE);
    // Hidden while minimised: SW_SHOWNORMAL brings it back normal.
    ShowWindow(window.Handle(), SW_SHOWNORMAL);
    EXPECT_TRUE(IsWindowVisible(window.Handle()));
    EXPECT_FALSE(IsIconic(window.Handle()));
}

TEST_F(WindowOps, RectanglesAndCoordinateConversion) {
    RECT rect;
    ASSERT_TRUE(GetWindowRect(window.Handle(), &rect));
    // The window rectangle is the widget geometry in screen coordinates, with exclusive right and
    // bottom edges: 100 + 300 = 400 and 120 + 200 = 320.
    EXPECT_EQ((std::array{rect.left, rect.top, rect.right, rect.bottom}), (std::array{100, 120, 400, 320}));
    ASSERT_TRUE(GetClientRect(window.Handle(), &rect));
    EXPECT_EQ((std::array{rect.left, rect.top, rect.right, rect.bottom}), (std::array{0, 0, 300, 200}));

    POINT point{110, 125};
    ASSERT_TRUE(ScreenToClient(window.Handle(), &point));
    // The client origin is the widget's top-left corner, with no frame offset: 110 − 100 = 10 and
    // 125 − 120 = 5. The reverse conversion must restore the screen point exactly.
    EXPECT_EQ((std::array{point.x, point.y}), (std::array{10, 5}));
    ASSERT_TRUE(ClientToScreen(window.Handle(), &point));
    EXPECT_EQ((std::array{point.x, point.y}), (std::array{110, 125}));
}

TEST_F(WindowOps, SetWindowPosMovesSizesAndStacksWithoutLosingVisibility) {
    ShowWindow(window.Handle(), SW_SHOW);
    // With SWP_NOMOVE | SWP_NOSIZE the zero position and size are ignored. Topmost maps to
    // Qt::WindowStaysOnTopHint, and because changing a Qt widget's window flags hides it, the
    // visibility check confirms that the window is shown again.
    ASSERT_TRUE(SetWindowPos(window.Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
    EXPECT_TRUE(window.Widget()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(IsWindowVisible(window.Handle()));
    EXPECT_EQ(window.Widget()->geometry(), QRect(100, 120, 300, 200));

    // SWP_NOZORDER makes the null insert-after handle irrelevant, and SWP_NOSIZE keeps the 300×200
    // size while only the origin moves.
    SetWindowPos(window.Handle(), nullptr, 5, 6, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_EQ(window.Widget()->geometry(), QRect(5, 6, 300, 200));
    // HWND_NOTOPMOST must clear the stays-on-top hint. SWP_NOMOVE keeps the origin at (5, 6) from
    // the previous call.
    SetWindowPos(window.Handle(), HWND_NOTOPMOST, 0, 0, 50, 40, SWP_NOMOVE);
    EXPECT_EQ(window.Widget()->geometry(), QRect(5, 6, 50, 40));
    EXPECT_FALSE(window.Widget()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(IsWindowVisible(window.Handle()));
    SetWindowPos(window.Handle(), nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_HIDEWINDOW);
    EXPECT_FALSE(IsWindowVisible(window.Handle()));
    // A hidden window learns its new size at once, as a shown one does from Qt.
    SetWindowPos(window.Handle(), nullptr, 0, 0, 70, 30, SWP_NOMOVE | SWP_NOZORDER);
    ASSERT_FALSE(window.Received().empty());
    // MAKELPARAM puts the width in the low word and the height in the high word, so the value is
    // 70 | (30 << 16).
    EXPECT_EQ(window.Received().back(), (ReceivedMessage{WM_SIZE, SIZE_RESTORED, MAKELPARAM(70, 30)}));
}

TEST_F(WindowOps, TitleOwnerAndInputState) {
    TestWindow owned(window.Widget());
    // The text is taken as UTF-8, which is why the title is compared against QString::fromUtf8 of
    // the same bytes.
    ASSERT_TRUE(SetWindowText(window.Handle(), "正在播放-歌"));
    EXPECT_EQ(window.Widget()->windowTitle(), QString::fromUtf8("正在播放-歌"));
    // A window built on an owner widget reports that owner through GetParent, while a top-level
    // window reports null.
    EXPECT_EQ(GetParent(owned.Handle()), window.Handle());
    EXPECT_EQ(GetParent(window.Handle()), nullptr);

    // EnableWindow returns whether the window was disabled before the call.
    EXPECT_FALSE(EnableWindow(window.Handle(), FALSE)); // was enabled
    EXPECT_FALSE(IsWindowEnabled(window.Handle()));
    EXPECT_TRUE(IsWindowEnabled(owned.Handle())); // a modal child of a disabled owner works
    EXPECT_TRUE(owned.Widget()->isEnabled());
    EXPECT_TRUE(EnableWindow(window.Handle(), TRUE)); // was disabled
    EXPECT_TRUE(IsWindowEnabled(window.Handle()));
}

TEST_F(WindowOps, DestroyWindowGoesOwnedFirstThenDestroyThenFinal) {
    TestWindow owned(window.Widget());
    // The record lambda builds one handler per window that logs (handle, message). The expected
    // list shows that only WM_DESTROY and WM_NCDESTROY reach these handlers during destruction.
    std::vector<std::pair<HWND, UINT>> order;
    auto record = [&order](HWND handle) {
        return [&order, handle](UINT message, WPARAM, LPARAM, LRESULT&) {
            order.emplace_back(handle, message);
            return false;
        };
    };
    window.onMessage = record(window.Handle());
    owned.onMessage = record(owned.Handle());
    bool stillAWindowAtFinal = true;
    // The final callback logs message 0 as a marker after all messages, and it captures whether
    // the handle still counts as a window at that point.
    window.onDestroyed = [&](HWND handle) {
        order.emplace_back(handle, 0);
        stillAWindowAtFinal = IsWindow(handle);
    };
    // A live timer is set so the test can check that destruction also removes it; KillTimer fails
    // afterwards.
    SetTimer(window.Handle(), 9, 1000);

    ASSERT_TRUE(DestroyWindow(window.Handle()));
    const std::vector<std::pair<HWND, UINT>> expected = {{owned.Handle(), WM_DESTROY},
                                                         {owned.Handle(), WM_NCDESTROY},
                                                         {window.Handle(), WM_DESTROY},
                                                         {window.Handle(), WM_NCDESTROY},
                                                         {window.Handle(), 0}};
    EXPECT_EQ(order, expected);
    EXPECT_FALSE(stillAWindowAtFinal);
    EXPECT_FALSE(IsWindow(owned.Handle()));
    EXPECT_FALSE(KillTimer(window.Handle(), 9));
    EXPECT_FALSE(DestroyWindow(window.Handle()));
    // The widget is released by deferred deletion: the QPointer goes null only once the posted
    // DeferredDelete events have been processed.
    QPointer<QWidget> widget = window.Widget();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(widget.isNull());
}

TEST_F(WindowOps, RoundedRegionCutsTheCornersAndCoversTheWindow) {
    ShowWindow(window.Handle(), SW_SHOW);
    // The asserts show that the region covers columns 0–299 and rows 0–199, so the extra pixel in
    // 301 and 201 is not covered and the region matches the 300×200 window. The 20×20 ellipses cut
    // away corner pixels such as (0, 0) and (299, 199).
    ASSERT_TRUE(SetWindowRgn(window.Handle(), CreateRoundRectRgn(0, 0, 301, 201, 20, 20), TRUE));
    const QRegion mask = window.Widget()->mask();
    EXPECT_FALSE(mask.contains(QPoint(0, 0)));
    EXPECT_FALSE(mask.contains(QPoint(299, 199)));
    EXPECT_TRUE(mask.contains(QPoint(150, 100)));
    EXPECT_TRUE(mask.contains(QPoint(0, 100)));
    EXPECT_TRUE(mask.contains(QPoint(299, 100)));
    EXPECT_TRUE(mask.contains(QPoint(150, 199)));
    EXPECT_FALSE(mask.contains(QPoint(300, 100)));

    ASSERT_TRUE(SetWindowRgn(window.Handle(), nullptr, TRUE));
    EXPECT_TRUE(window.Widget()->mask().isEmpty());
    // A region given to no window is still taken (the leak checker watches this).
    EXPECT_EQ(SetWindowRgn(nullptr, CreateRoundRectRgn(0, 0, 10, 10, 4, 4), TRUE), 0);
    EXPECT_TRUE(DeleteObject(CreateRoundRectRgn(0, 0, 10, 10, 4, 4)));
}

// The TestWindow is destroyed at the end of the inner scope, which leaves a handle that names no
// window.
TEST(WindowOpsWithoutWindow, EveryOperationRefusesAStaleHandle) {
    HWND stale = nullptr;
    {
        TestWindow gone;
        stale = gone.Handle();
    }
    RECT rect{1, 2, 3, 4};
    POINT point{7, 8};
    EXPECT_FALSE(ShowWindow(stale, SW_SHOW));
    EXPECT_FALSE(IsWindowVisible(stale));
    EXPECT_FALSE(IsIconic(stale));
    EXPECT_FALSE(SetForegroundWindow(stale));
    EXPECT_FALSE(DestroyWindow(stale));
    EXPECT_EQ(GetParent(stale), nullptr);
    EXPECT_FALSE(SetWindowText(stale, "x"));
    EXPECT_FALSE(GetWindowRect(stale, &rect));
    EXPECT_FALSE(GetClientRect(stale, &rect));
    EXPECT_FALSE(ScreenToClient(stale, &point));
    EXPECT_FALSE(ClientToScreen(stale, &point));
    EXPECT_FALSE(SetWindowPos(stale, HWND_TOPMOST, 0, 0, 0, 0, 0));
    EXPECT_FALSE(EnableWindow(stale, FALSE));
    EXPECT_FALSE(IsWindowEnabled(stale));
    // The failed calls must leave their output arguments untouched.
    EXPECT_EQ((std::array{rect.left, rect.top, rect.right, rect.bottom}), (std::array{1, 2, 3, 4}));
    EXPECT_EQ((std::array{point.x, point.y}), (std::array{7, 8}));
}

} // namespace
