// The behaviour every window of the program shares: which points drag the window and
// when the window gets its rounded region.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>
#include <string>

#include "platform/Messages.h"
#include "platform/WindowOps.h"
#include "tests/ui/QtTestApp.h"
#include "ui/CWindowWnd.h"
#include "windows/FramelessWindow.h"

namespace {

// A window whose layout comes from text, with the shared size and hit-test handlers.
class FramelessProbe : public CWindowWnd {
public:
    FramelessProbe(std::string layout, bool mainWindow) : layout(std::move(layout)), mainWindow(mainWindow) {}

protected:
    const char* GetWindowClassName() const override { return "FramelessProbe"; }
    // WM_CREATE builds the controls and WM_NCHITTEST is answered directly. WM_SIZE is given to
    // OnSize. Every message left unhandled goes to the paint manager first, then to the base
    // window.
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        bool handled = true;
        LRESULT result = 0;
        switch (message) {
        case WM_CREATE:
            // The manager is bound to the window before the layout text is parsed and its root
            // attached to that manager.
            paintManager.Init(GetHWND());
            paintManager.AttachDialog(dialogBuilder.CreateFromText(layout, nullptr, &paintManager));
            return 0;
        case WM_NCHITTEST:
            // The main window's set of drag-excluded controls is passed when mainWindow is set,
            // the auxiliary one otherwise, and the result is returned as is.
            return FramelessWindow::OnNcHitTest(GetHWND(), paintManager, lParam,
                                                mainWindow ? FramelessWindow::MAIN_WINDOW_DRAG_EXCLUDED
                                                           : FramelessWindow::AUXILIARY_DRAG_EXCLUDED);
        case WM_SIZE:
            // OnSize takes handled by reference and may clear it, which passes the message on to
            // the paint manager and the base window below.
            result = FramelessWindow::OnSize(GetHWND(), paintManager, handled);
            break;
        default:
            handled = false;
        }
        if (!handled && paintManager.MessageHandler(message, wParam, lParam, result)) {
            return result;
        }
        return handled ? result : CWindowWnd::HandleMessage(message, wParam, lParam);
    }

private:
    std::string layout;
    bool mainWindow;
};

std::string Layout(const char* roundCorner) {
    // Per the cases below, x 5, x 285 and y 40 all lie outside the caption band of a 300 by 200
    // window, while points between fall inside it.
    return std::string("<Window size=\"300,200\" caption=\"10,0,20,40\" roundcorner=\"") + roundCorner +
           "\"><Container>"
           "<Button float=\"true\" pos=\"20,5,50,35\" />"
           "<Slider float=\"true\" pos=\"60,5,100,35\" />"
           "<Option float=\"true\" pos=\"110,5,140,35\" />"
           "<Label float=\"true\" pos=\"150,5,200,35\" text=\"title\" />"
           "</Container></Window>";
}

LRESULT HitTest(FramelessProbe& window, int x, int y) {
    POINT pt{x, y};
    // WM_NCHITTEST carries a screen point, so the client point is converted and packed with
    // MAKELPARAM.
    ClientToScreen(window.GetHWND(), &pt);
    return SendMessage(window.GetHWND(), WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y));
}

TEST(FramelessWindow, CaptionDragsExceptOverTheExcludedControls) {
    EnsureTestApp();
    struct Case {
        const char* where;
        int x, y;
        LRESULT mainWindow, auxiliary;
    };
    // The button is excluded in both windows, while the slider and option are excluded only in the
    // main window; the label and bare background drag in both.
    const Case cases[] = {
        {"label in the caption", 160, 20, HTCAPTION, HTCAPTION},
        {"background in the caption", 220, 20, HTCAPTION, HTCAPTION},
        {"button", 30, 20, HTCLIENT, HTCLIENT},
        {"slider", 70, 20, HTCLIENT, HTCAPTION},
        {"option", 120, 20, HTCLIENT, HTCAPTION},
        {"left margin", 5, 20, HTCLIENT, HTCLIENT},
        {"right margin", 285, 20, HTCLIENT, HTCLIENT},
        {"below the caption", 220, 40, HTCLIENT, HTCLIENT},
    };
    FramelessProbe main(Layout("0,0"), true);
    FramelessProbe auxiliary(Layout("0,0"), false);
    for (FramelessProbe* window : {&main, &auxiliary}) {
        // The windows are created at zero size; the cases assume the 300 by 200 layout size has
        // been applied once pending events are processed.
        window->Create(nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 0, 0);
        QCoreApplication::processEvents();
    }
    for (const Case& c : cases) {
        EXPECT_EQ(HitTest(main, c.x, c.y), c.mainWindow) << "main window, " << c.where;
        EXPECT_EQ(HitTest(auxiliary, c.x, c.y), c.auxiliary) << "auxiliary window, " << c.where;
    }
    DestroyWindow(main.GetHWND());
    DestroyWindow(auxiliary.GetHWND());
}

TEST(FramelessWindow, RoundedRegionOnlyWithARoundCornerSize) {
    EnsureTestApp();
    FramelessProbe square(Layout("0,0"), true);
    FramelessProbe rounded(Layout("12,12"), true);
    square.Create(nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 0, 0);
    rounded.Create(nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 0, 0);
    QCoreApplication::processEvents();

    // With a round corner of "0,0" no mask is set at all.
    EXPECT_TRUE(WidgetFromHandle(square.GetHWND())->mask().isEmpty());
    const QRegion region = WidgetFromHandle(rounded.GetHWND())->mask();
    EXPECT_FALSE(region.contains(QPoint(0, 0))) << "the corner is cut";
    EXPECT_TRUE(region.contains(QPoint(150, 100)));
    // Column 299 is the last one of a window 300 wide.
    EXPECT_TRUE(region.contains(QPoint(299, 100))) << "the region covers the last column";
    DestroyWindow(square.GetHWND());
    DestroyWindow(rounded.GetHWND());
}

} // namespace
