/*
 * Builds, shows and drives a toolkit window for tests. The constructor wraps the layout body in a
 * sized Window element, creates the native window and waits until Qt exposes its widget. Creation
 * delivers WM_CREATE to HandleMessage, which initialises the paint manager, builds the tree from
 * the stored text and registers the window as notifier. Every later message goes to the paint
 * manager first. The input helpers send Qt test events to the widget, most after Settle has
 * repainted and drained the queue. Notify appends each notification to `notes` before calling
 * `onNotify`.
 */
#include "ControlTestWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>

#include "QtTestApp.h"
#include "platform/WindowOps.h"

ControlTestWindow::ControlTestWindow(const std::string& body, int width, int height) {
    EnsureTestApp();
    // This must be set before Create, because Create delivers WM_CREATE, which parses it. For
    // example, width 200 and height 120 give size="200,120".
    xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?><Window size=\"" + std::to_string(width) + "," +
          std::to_string(height) + "\">" + body + "</Window>";
    Create(nullptr, "controls", WS_POPUP, 0, 0, 0, width, height);
    ShowWindow(true);
    if (!QTest::qWaitForWindowExposed(Widget())) {
        ADD_FAILURE() << "the test window never showed";
    }
    Settle();
}

ControlTestWindow::~ControlTestWindow() {
    // Unregisters the window, so the paint manager does not call Notify on an object that is being
    // destroyed.
    GetPaintManager().RemoveNotifier(this);
}

QWidget* ControlTestWindow::Widget() const {
    return WidgetFromHandle(GetHWND());
}

LRESULT ControlTestWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        paintManager.Init(GetHWND());
        CControlUI* root = dialogBuilder.CreateFromText(xml, nullptr, &paintManager);
        if (root == nullptr) {
            // Returning -1 from WM_CREATE refuses the creation when the layout text builds no
            // control.
            return -1;
        }
        paintManager.AttachDialog(root);
        paintManager.AddNotifier(this);
        return 0;
    }
    LRESULT result = 0;
    // The paint manager sees each message first. Only the messages it leaves unhandled reach the
    // base window's handler.
    if (paintManager.MessageHandler(message, wParam, lParam, result)) {
        return result;
    }
    return CWindowWnd::HandleMessage(message, wParam, lParam);
}

void ControlTestWindow::Notify(TNotifyUI& msg) {
    notes.push_back({msg.type, msg.sender});
    if (onNotify) {
        onNotify(msg);
    }
}

std::vector<std::string> ControlTestWindow::Types() const {
    std::vector<std::string> types;
    for (const RecordedNotify& note : notes) {
        types.push_back(note.type);
    }
    return types;
}

void ControlTestWindow::Settle() {
    Widget()->repaint();
    // The repaint runs layout and paint now, and processEvents then delivers whatever that and any
    // earlier input has queued.
    QApplication::processEvents();
}

void ControlTestWindow::Press(QPoint at) {
    Settle();
    QTest::mousePress(Widget(), Qt::LeftButton, {}, at);
}

void ControlTestWindow::Release(QPoint at) {
    QTest::mouseRelease(Widget(), Qt::LeftButton, {}, at);
}

void ControlTestWindow::Move(QPoint at) {
    QTest::mouseMove(Widget(), at);
}

void ControlTestWindow::Click(QPoint at) {
    Settle();
    QTest::mouseClick(Widget(), Qt::LeftButton, {}, at);
}

void ControlTestWindow::DoubleClick(QPoint at) {
    // What the window system delivers: press, release, then the second press as a double
    // click, and its release. QTest's double click alone is only the third of these.
    Settle();
    // The click supplies the first press and release, so the double click that follows arrives as
    // the second press.
    QTest::mouseClick(Widget(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(Widget(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(Widget(), Qt::LeftButton, {}, at);
}

void ControlTestWindow::RightClick(QPoint at) {
    Settle();
    QTest::mouseClick(Widget(), Qt::RightButton, {}, at);
}

void ControlTestWindow::Wheel(QPoint at, int delta) {
    Settle();
    // The wheel event carries both the local and the global position, so the global one is mapped
    // from the widget.
    const QPointF global = Widget()->mapToGlobal(QPointF(at));
    QWheelEvent event(QPointF(at), global, QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(Widget(), &event);
}

QPoint CenterOf(CControlUI* control) {
    const RECT& rc = control->GetPos();
    // Integer midpoint, truncated toward zero: a rectangle from 0 to 35 gives 17.
    return QPoint((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
}
