/*
 * Turns Qt widget events into Windows-style messages for the CWindowWnd registered under the
 * widget's handle, and hands painting to that window's paint manager. Mouse and key input goes
 * through SendInput, which drops it while the window is disabled and lets the paint manager's
 * PreMessageHandler consume it before the window sees it. A left press that the window hit-tests
 * as caption starts a system move, or a manual follow of the mouse when that fails; captionPress
 * and followingMouse carry that drag across press, move and release so the controls never see its
 * input.
 */
#include "ui/UIWindowWidget.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <QWindow>

#include "platform/Messages.h"
#include "platform/VirtualKeys.h"
#include "platform/WindowOps.h"
#include "ui/CWindowWnd.h"

namespace {

WPARAM MouseKeys(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
    // Builds the MK_* button and modifier flags that mouse messages carry in wParam.
    WPARAM keys = 0;
    if (buttons & Qt::LeftButton) {
        keys |= MK_LBUTTON;
    }
    if (buttons & Qt::RightButton) {
        keys |= MK_RBUTTON;
    }
    if (modifiers & Qt::ShiftModifier) {
        keys |= MK_SHIFT;
    }
    if (modifiers & Qt::ControlModifier) {
        keys |= MK_CONTROL;
    }
    return keys;
}

LPARAM PointParam(const QPointF& point) {
    const QPoint p = point.toPoint();
    // Rounds the position to whole pixels and packs x into the low word and y into the high word.
    return MAKELPARAM(p.x(), p.y());
}

} // namespace

UIWindowWidget::UIWindowWidget(QWidget* owner, Qt::WindowFlags flags) : QWidget(owner, flags) {
    // The paint manager paints every pixel of the window.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
}

CWindowWnd* UIWindowWidget::Window() const {
    // Only CWindowWnd registers UIWindowWidgets, so the target is one.
    return static_cast<CWindowWnd*>(TargetFromHandle(window));
}

LRESULT UIWindowWidget::Send(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::SendMessage(window, message, wParam, lParam);
}

void UIWindowWidget::SendInput(UINT message, WPARAM wParam, LPARAM lParam) {
    CWindowWnd* owner = Window();
    // Input is dropped entirely while no window is registered or the window is disabled.
    if (owner == nullptr || !IsWindowEnabled(window)) {
        return;
    }
    LRESULT result = 0;
    // When the paint manager consumes the message, the window never receives it, and its result is
    // discarded.
    if (owner->paintManager.PreMessageHandler(message, wParam, lParam, result)) {
        return;
    }
    Send(message, wParam, lParam);
}

bool UIWindowWidget::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::WindowActivate:
        // Activation is reported to the window first as a non-client activation and then as a
        // focus gain.
        Send(WM_NCACTIVATE, TRUE, 0);
        Send(WM_SETFOCUS, 0, 0);
        break;
    case QEvent::WindowDeactivate: {
        // Qt has made the other window active already; one that is not ours counts as none.
        const HWND gaining = HandleFromWidget(QApplication::activeWindow());
        Send(WM_NCACTIVATE, FALSE, 0);
        Send(WM_KILLFOCUS, reinterpret_cast<WPARAM>(gaining), 0);
        break;
    }
    default:
        break;
    }
    return QWidget::event(event);
}

void UIWindowWidget::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const QRect dirty = event->rect();
    CWindowWnd* owner = Window();
    if (owner == nullptr) {
        painter.fillRect(dirty, Qt::white);
        return;
    }
    // QRect's right() and bottom() are inclusive while RECT's are exclusive, so a dirty rectangle
    // of 100 by 50 at the origin becomes RECT right 100 and bottom 50.
    owner->paintManager.Paint(painter,
                              RECT{dirty.left(), dirty.top(), dirty.right() + 1, dirty.bottom() + 1});
}

void UIWindowWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Resizes while minimized are not reported; changeEvent sends the size when the window is
    // restored.
    if (!isMinimized()) {
        Send(WM_SIZE, SIZE_RESTORED, MAKELPARAM(width(), height()));
    }
}

void UIWindowWidget::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange) {
        return;
    }
    // Only transitions into or out of the minimized state send WM_SIZE, so repeated state changes
    // within one state are not reported.
    const bool wasMinimized = static_cast<QWindowStateChangeEvent*>(event)->oldState() & Qt::WindowMinimized;
    if (isMinimized() && !wasMinimized) {
        Send(WM_SIZE, SIZE_MINIMIZED, 0);
    } else if (!isMinimized() && wasMinimized) {
        Send(WM_SIZE, SIZE_RESTORED, MAKELPARAM(width(), height()));
    }
}

void UIWindowWidget::closeEvent(QCloseEvent* event) {
    // The window manager's close (Alt+F4 among others) is a request the window answers
    // itself; by default it closes through WM_CLOSE.
    event->ignore();
    Send(WM_SYSCOMMAND, SC_CLOSE, 0);
}

bool UIWindowWidget::StartCaptionDrag(const QPoint& globalPos) {
    // The window's WM_NCHITTEST answer, given screen coordinates, decides whether a left press is
    // a caption drag; a disabled window never starts one.
    if (!IsWindowEnabled(window) ||
        Send(WM_NCHITTEST, 0, MAKELPARAM(globalPos.x(), globalPos.y())) != HTCAPTION) {
        return false;
    }
    captionPress = true;
    QWindow* native = windowHandle();
    if (native == nullptr || !native->startSystemMove()) {
        followingMouse = true;
        // Fallback drag: for a press at (300,200) with the window at (250,180) the offset is
        // (50,20), so a later cursor at (310,260) moves the window to (260,240).
        dragOffset = globalPos - pos();
    }
    return true;
}

void UIWindowWidget::mousePressEvent(QMouseEvent* event) {
    const LPARAM point = PointParam(event->position());
    const WPARAM keys = MouseKeys(event->buttons(), event->modifiers());
    if (event->button() == Qt::LeftButton) {
        // Cleared before each left press so a stale drag from an unseen release cannot swallow
        // this press.
        captionPress = false;
        if (!StartCaptionDrag(event->globalPosition().toPoint())) {
            SendInput(WM_LBUTTONDOWN, keys, point);
        }
    } else if (event->button() == Qt::RightButton) {
        SendInput(WM_RBUTTONDOWN, keys, point);
    }
}

void UIWindowWidget::mouseReleaseEvent(QMouseEvent* event) {
    const LPARAM point = PointParam(event->position());
    const WPARAM keys = MouseKeys(event->buttons(), event->modifiers());
    if (event->button() == Qt::LeftButton) {
        const bool caption = captionPress;
        captionPress = false;
        followingMouse = false;
        // A release that ends a caption drag is not forwarded, so controls never see an up without
        // its down.
        if (!caption) {
            SendInput(WM_LBUTTONUP, keys, point);
        }
    } else if (event->button() == Qt::RightButton) {
        SendInput(WM_RBUTTONUP, keys, point);
    }
}

void UIWindowWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        // Non-left double clicks are handled as ordinary presses, so a right double click sends a
        // second WM_RBUTTONDOWN.
        mousePressEvent(event);
        return;
    }
    captionPress = false;
    if (!StartCaptionDrag(event->globalPosition().toPoint())) {
        SendInput(WM_LBUTTONDBLCLK, MouseKeys(event->buttons(), event->modifiers()),
                  PointParam(event->position()));
    }
}

void UIWindowWidget::mouseMoveEvent(QMouseEvent* event) {
    if (followingMouse) {
        // While following the mouse the window moves and controls get no move messages.
        move(event->globalPosition().toPoint() - dragOffset);
        return;
    }
    if (captionPress && !(event->buttons() & Qt::LeftButton)) {
        captionPress = false; // the window manager's move ended without showing us the release
    }
    if (captionPress) {
        return; // the window manager moves the window
    }
    SendInput(WM_MOUSEMOVE, MouseKeys(event->buttons(), event->modifiers()), PointParam(event->position()));
}

void UIWindowWidget::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    SendInput(WM_MOUSELEAVE, 0, 0);
}

void UIWindowWidget::wheelEvent(QWheelEvent* event) {
    // Only vertical wheel motion is sent; a purely horizontal scroll is ignored.
    const int delta = event->angleDelta().y();
    if (delta == 0) {
        return;
    }
    // As with the system message, the wheel's point is in screen coordinates.
    const WPARAM keys = MouseKeys(event->buttons(), event->modifiers());
    // Keys go in the low word and the delta, 120 per notch, in the high word.
    SendInput(WM_MOUSEWHEEL, MAKEWPARAM(static_cast<int>(keys), delta), PointParam(event->globalPosition()));
}

void UIWindowWidget::keyPressEvent(QKeyEvent* event) {
    const WPARAM key = VirtualKeyFromQtKey(event->key());
    // Keys with no virtual-key mapping go to Qt's default handling instead.
    if (key == 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    // lParam: a repeat count of 1, and bit 30 set for an auto-repeated key.
    SendInput(WM_KEYDOWN, key, event->isAutoRepeat() ? (1 | (1 << 30)) : 1);
}

void UIWindowWidget::keyReleaseEvent(QKeyEvent* event) {
    const WPARAM key = VirtualKeyFromQtKey(event->key());
    // Auto-repeat releases are dropped, so a held key sends repeated WM_KEYDOWNs and a single
    // WM_KEYUP.
    if (key == 0 || event->isAutoRepeat()) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    // The lParam has a repeat count of 1 with bits 30 and 31 set, marking a key that was down and
    // is now released.
    SendInput(WM_KEYUP, key, 1 | (1 << 30) | (1u << 31));
}

bool UIWindowWidget::focusNextPrevChild(bool) {
    return false; // Tab is a key for the controls, not Qt's focus chain
}
