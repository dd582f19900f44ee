/*
 * Carries out the window operations on the Qt widgets behind window handles. Each call first looks
 * the handle up in WindowRegistry and returns FALSE, 0 or null without acting when no live widget
 * is found. The rest maps the window-system commands and flags onto QWidget show, raise, move,
 * resize and flag calls. DestroyWindow also drives the target through WM_DESTROY and WM_NCDESTROY
 * before the registry forgets the handle, and SetWindowPos sends WM_SIZE itself for hidden
 * windows.
 */
#include "platform/WindowOps.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "platform/Messages.h"
#include "platform/WindowRegistry.h"

namespace {

// Null for an unknown handle, and also once Qt has deleted the widget, since the registry holds it
// in a QPointer.
QWidget* Widget(HWND window) {
    return WindowRegistry::Instance().Widget(window);
}

void Activate(QWidget* widget) {
    widget->raise();
    widget->activateWindow();
}

// Sets the attribute only for this one show and then puts the earlier value back, so later SW_SHOW
// calls still activate.
void ShowWithoutActivating(QWidget* widget) {
    const bool before = widget->testAttribute(Qt::WA_ShowWithoutActivating);
    widget->setAttribute(Qt::WA_ShowWithoutActivating, true);
    widget->show();
    widget->setAttribute(Qt::WA_ShowWithoutActivating, before);
}

// QRect's right() and bottom() are the last pixel inside, while RECT wants the edge past it. A
// widget at x 10 and 100 wide has right() 109, so the RECT's right is 110.
RECT ToRect(const QRect& rect) {
    return RECT{rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1};
}

} // namespace

BOOL ShowWindow(HWND window, int command) {
    QWidget* widget = Widget(window);
    if (widget == nullptr) {
        return FALSE;
    }
    // The result is the visibility before the command; an unknown command changes nothing and only
    // reports it.
    const BOOL wasVisible = widget->isVisible() ? TRUE : FALSE;
    switch (command) {
    case SW_HIDE:
        widget->hide();
        break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
        widget->showNormal();
        Activate(widget);
        break;
    case SW_SHOW:
        widget->show();
        Activate(widget);
        break;
    case SW_SHOWNOACTIVATE:
        // Clears only the minimised bit and keeps any other state, such as maximised, so the
        // window comes back on screen rather than staying minimised.
        widget->setWindowState(widget->windowState() & ~Qt::WindowMinimized);
        ShowWithoutActivating(widget);
        break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
        widget->showMinimized();
        break;
    default:
        break;
    }
    return wasVisible;
}

BOOL IsWindowVisible(HWND window) {
    QWidget* widget = Widget(window);
    return widget != nullptr && widget->isVisible() ? TRUE : FALSE;
}

BOOL IsIconic(HWND window) {
    QWidget* widget = Widget(window);
    return widget != nullptr && widget->isMinimized() ? TRUE : FALSE;
}

BOOL SetForegroundWindow(HWND window) {
    QWidget* widget = Widget(window);
    if (widget == nullptr) {
        return FALSE;
    }
    Activate(widget);
    return TRUE;
}

BOOL DestroyWindow(HWND window) {
    WindowRegistry& registry = WindowRegistry::Instance();
    IWindowTarget* target = registry.Target(window);
    // BeginDestroy fails on a second call for the same window, so a WM_DESTROY handler that calls
    // DestroyWindow again gets FALSE instead of a nested teardown.
    if (target == nullptr || !registry.BeginDestroy(window)) {
        return FALSE;
    }
    // Owned windows are Qt children of this widget and would die with it unannounced.
    for (HWND owned : registry.Owned(window)) {
        DestroyWindow(owned);
    }
    // Held in a QPointer so that the later checks see null if the widget is deleted while the
    // messages below run.
    QPointer<QWidget> widget = registry.Widget(window);
    if (widget) {
        widget->hide();
    }
    target->DispatchWindowMessage(WM_DESTROY, 0, 0);
    target->DispatchWindowMessage(WM_NCDESTROY, 0, 0);
    // Comes after the two messages, so their handlers can still reach the window through its
    // handle.
    UnregisterWindow(window);
    // The destruction may run inside one of the widget's own event handlers.
    if (widget) {
        widget->deleteLater();
    }
    // The target pointer was read before the handle was forgotten, so it can still be called here.
    target->OnWindowDestroyed(window);
    return TRUE;
}

HWND GetParent(HWND window) {
    QWidget* widget = Widget(window);
    return widget != nullptr ? HandleFromWidget(widget->parentWidget()) : nullptr;
}

BOOL SetWindowText(HWND window, const char* utf8Text) {
    QWidget* widget = Widget(window);
    if (widget == nullptr) {
        return FALSE;
    }
    widget->setWindowTitle(QString::fromUtf8(utf8Text != nullptr ? utf8Text : ""));
    return TRUE;
}

BOOL GetWindowRect(HWND window, RECT* rect) {
    QWidget* widget = Widget(window);
    if (widget == nullptr || rect == nullptr) {
        return FALSE;
    }
    *rect = ToRect(widget->geometry());
    return TRUE;
}

BOOL GetClientRect(HWND window, RECT* rect) {
    QWidget* widget = Widget(window);
    if (widget == nullptr || rect == nullptr) {
        return FALSE;
    }
    *rect = RECT{0, 0, widget->width(), widget->height()};
    return TRUE;
}

BOOL ScreenToClient(HWND window, POINT* point) {
    QWidget* widget = Widget(window);
    if (widget == nullptr || point == nullptr) {
        return FALSE;
    }
    const QPoint local = widget->mapFromGlobal(QPoint(point->x, point->y));
    *point = POINT{local.x(), local.y()};
    return TRUE;
}

BOOL ClientToScreen(HWND window, POINT* point) {
    QWidget* widget = Widget(window);
    if (widget == nullptr || point == nullptr) {
        return FALSE;
    }
    const QPoint global = widget->mapToGlobal(QPoint(point->x, point->y));
    *point = POINT{global.x(), global.y()};
    return TRUE;
}

BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    QWidget* widget = Widget(window);
    if (widget == nullptr) {
        return FALSE;
    }
    if ((flags & SWP_NOZORDER) == 0) {
        const bool onTop = widget->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        // HWND_TOPMOST turns "stays on top" on, HWND_NOTOPMOST turns it off, and any other value
        // keeps the current setting.
        const bool wantOnTop = insertAfter == HWND_TOPMOST || (onTop && insertAfter != HWND_NOTOPMOST);
        if (onTop != wantOnTop) {
            // Changing window flags hides the window; it comes back as it was.
            const bool visible = widget->isVisible();
            widget->setWindowFlag(Qt::WindowStaysOnTopHint, wantOnTop);
            if (visible) {
                ShowWithoutActivating(widget);
            }
        }
        if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST) {
            widget->raise();
        }
    }
    if ((flags & SWP_NOMOVE) == 0) {
        widget->move(x, y);
    }
    if ((flags & SWP_NOSIZE) == 0) {
        widget->resize(cx, cy);
        // The WM_SIZE carries the size Qt actually applied, which may differ from cx and cy if the
        // widget has size limits.
        if (!widget->isVisible()) {
            // Qt tells a hidden widget its size only when it is shown; the window needs it now.
            SendMessage(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(widget->width(), widget->height()));
        }
    }
    // SWP_HIDEWINDOW wins when both the show and the hide flag are given.
    if (flags & SWP_HIDEWINDOW) {
        widget->hide();
    } else if (flags & SWP_SHOWWINDOW) {
        ShowWithoutActivating(widget);
    }
    const bool activate = (flags & SWP_NOACTIVATE) == 0;
    const bool restacked = (flags & SWP_NOZORDER) == 0;
    const bool shown = (flags & SWP_SHOWWINDOW) != 0;
    // Activates only when asked, and only after a restack or a show; a plain move or resize never
    // takes the focus, and neither does anything on a hidden window.
    if (activate && (restacked || shown) && widget->isVisible()) {
        widget->activateWindow();
    }
    return TRUE;
}

BOOL EnableWindow(HWND window, BOOL enable) {
    WindowRegistry& registry = WindowRegistry::Instance();
    QWidget* widget = registry.Widget(window);
    if (widget == nullptr) {
        return FALSE;
    }
    const BOOL wasDisabled = registry.IsEnabled(window) ? FALSE : TRUE;
    registry.SetEnabled(window, enable != FALSE);
    // QWidget::setEnabled on the window itself would reach its owned windows as well, so
    // only the native children it hosts (the browser) are switched.
    for (QWidget* child : widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!child->isWindow()) {
            child->setEnabled(enable != FALSE);
        }
    }
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND window) {
    return WindowRegistry::Instance().IsEnabled(window) ? TRUE : FALSE;
}

BOOL GetCursorPos(POINT* point) {
    if (point == nullptr) {
        return FALSE;
    }
    const QPoint pos = QCursor::pos();
    *point = POINT{pos.x(), pos.y()};
    return TRUE;
}

// Reads the primary screen only; with no screen, or for any other index, the result is 0.
int GetSystemMetrics(int index) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return 0;
    }
    switch (index) {
    case SM_CXSCREEN:
        return screen->geometry().width();
    case SM_CYSCREEN:
        return screen->geometry().height();
    default:
        return 0;
    }
}
