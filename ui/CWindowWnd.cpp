/*
 * Hosts a window object on a Qt widget that a handle registry maps back to it, so window messages
 * reach HandleMessage through DispatchWindowMessage. Create builds and registers the widget, runs
 * WM_CREATE, then sizes the window from the layout. Destruction arrives through OnWindowDestroyed,
 * which clears the handle and widget before OnFinalMessage may delete the object. DoModal, Close
 * and EndModalForDestruction share one ModalRun: Close stores the code, and destruction marks the
 * run as gone and quits its loop, so DoModal touches no member once the window is gone.
 */
#include "ui/CWindowWnd.h"

#include <algorithm>

#include <QEventLoop>
#include <QGuiApplication>
#include <QIcon>
#include <QScreen>

#include "platform/WindowOps.h"
#include "ui/UIWindowWidget.h"

// The state of one DoModal run. It lives on DoModal's stack, so DoModal can read the
// result after the window (and maybe the CWindowWnd) is gone.
struct CWindowWnd::ModalRun {
    QEventLoop loop;
    // Stays IDCANCEL when the loop ends without Close, for example when the window is destroyed
    // directly.
    UINT result = IDCANCEL;
    bool windowGone = false;
};

namespace {

bool IsDefault(int value) {
    return value == 0 || value == CW_USEDEFAULT;
}

// Always frameless; WS_EX_TOOLWINDOW selects Qt::Tool, otherwise an ordinary window, and
// WS_EX_TOPMOST adds stay-on-top.
Qt::WindowFlags FlagsFor(DWORD exStyle) {
    Qt::WindowFlags flags = Qt::FramelessWindowHint;
    flags |= (exStyle & WS_EX_TOOLWINDOW) ? Qt::Tool : Qt::Window;
    if (exStyle & WS_EX_TOPMOST) {
        flags |= Qt::WindowStaysOnTopHint;
    }
    return flags;
}

} // namespace

CWindowWnd::CWindowWnd() = default;

CWindowWnd::~CWindowWnd() {
    // Ends any running DoModal first, so its loop does not keep waiting on an object that is being
    // deleted.
    EndModalForDestruction();
    if (window != nullptr) {
        // Deleted without DestroyWindow: the handle must not lead here any more.
        UnregisterWindow(window);
        if (widget != nullptr) {
            widget->hide();
            // deleteLater rather than delete, so the widget is not destroyed while Qt may still be
            // delivering one of its events.
            widget->deleteLater();
        }
    }
}

HWND CWindowWnd::Create(HWND parent, const char* name, DWORD style, DWORD exStyle, int x, int y, int cx,
                        int cy, void* /*menu*/) {
    // A second Create returns the existing handle and makes no new window.
    if (window != nullptr) {
        return window;
    }
    OnPreCreate();
    auto* surface = new UIWindowWidget(WidgetFromHandle(parent), FlagsFor(exStyle));
    const QString className = QString::fromUtf8(GetWindowClassName());
    surface->setObjectName(className);
    surface->setWindowRole(className);
    surface->setWindowTitle(QString::fromUtf8(name != nullptr ? name : ""));
    // An explicit size is applied now; default sizes are resolved after WM_CREATE from the paint
    // manager's initial size.
    if (!IsDefault(cx) && !IsDefault(cy)) {
        surface->resize(cx, cy);
    }
    if (x != CW_USEDEFAULT && y != CW_USEDEFAULT) {
        surface->move(x, y);
    }
    widget = surface;
    // Registered before WM_CREATE, so handlers can already use the handle and calls made by handle
    // reach this object.
    window = RegisterWindow(this, surface);
    surface->SetHandle(window);

    const HWND created = window;
    if (HandleMessage(WM_CREATE, 0, 0) == -1) {
        // OnFinalMessage may delete this object: nothing of it is touched afterwards.
        DestroyWindow(created);
        return nullptr;
    }
    // If the layout reports no positive size, the widget keeps Qt's default size.
    if (IsDefault(cx) || IsDefault(cy)) {
        const SIZE layoutSize = paintManager.GetInitSize();
        if (layoutSize.cx > 0 && layoutSize.cy > 0) {
            surface->resize(layoutSize.cx, layoutSize.cy);
        }
    }
    if (!(style & WS_VISIBLE)) {
        // Qt reports a hidden window's size only when it is shown; the window and its
        // layout need it now, as the window system would tell them.
        SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(surface->width(), surface->height()));
    }
    if (style & WS_VISIBLE) {
        ::ShowWindow(window, SW_SHOWNORMAL);
    }
    return window;
}

void CWindowWnd::ShowWindow(bool show, bool takeFocus) {
    ::ShowWindow(window, !show ? SW_HIDE : takeFocus ? SW_SHOWNORMAL : SW_SHOWNOACTIVATE);
}

UINT CWindowWnd::DoModal() {
    // Refuses without a window, or while a DoModal on this object is already running, by returning
    // IDCANCEL.
    if (window == nullptr || modal != nullptr) {
        return IDCANCEL;
    }
    const HWND owner = ::GetParent(window);
    // The owner is re-enabled afterwards only if this call disabled it, so an owner that was
    // already disabled stays disabled.
    const bool disableOwner = owner != nullptr && IsWindowEnabled(owner);
    if (disableOwner) {
        EnableWindow(owner, FALSE);
    }
    ModalRun run;
    modal = &run;
    ::ShowWindow(window, SW_SHOWNORMAL);
    // A false result is a quit request, which gives IDCANCEL whatever Close stored.
    const bool ended = RunModalLoop(run.loop);
    // The run's end may have destroyed the window and deleted this object.
    if (!run.windowGone) {
        modal = nullptr;
    }
    if (disableOwner) {
        EnableWindow(owner, TRUE);
        // Activating the owner sends focus back to it rather than to some other window.
        SetForegroundWindow(owner);
    }
    return ended ? run.result : IDCANCEL;
}

// Without a running DoModal the code is dropped. Posting rather than sending lets the caller's
// current handler finish before the window is destroyed.
void CWindowWnd::Close(UINT result) {
    if (modal != nullptr) {
        modal->result = result;
    }
    PostMessage(WM_CLOSE);
}

void CWindowWnd::EndModalForDestruction() {
    if (modal == nullptr) {
        return;
    }
    modal->windowGone = true;
    modal->loop.exit(0);
    // Clearing modal makes a second call, from WM_NCDESTROY and later the destructor, do nothing.
    modal = nullptr;
}

void CWindowWnd::CenterWindow(HWND over) {
    if (widget == nullptr) {
        return;
    }
    // The reference is the given window, otherwise the parent, otherwise the available area of the
    // widget's screen.
    const HWND reference = over != nullptr ? over : ::GetParent(window);
    RECT around;
    const QScreen* screen = widget->screen() != nullptr ? widget->screen() : QGuiApplication::primaryScreen();
    const QRect available = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 800, 600);
    QRect area = available;
    if (reference != nullptr && GetWindowRect(reference, &around)) {
        area = QRect(around.left, around.top, around.right - around.left, around.bottom - around.top);
    }
    QRect frame = widget->geometry();
    frame.moveCenter(area.center());
    // Keep the window on the screen even over an owner that hangs off its edge.
    frame.moveLeft(std::clamp(frame.left(), available.left(),
                              std::max(available.left(), available.right() - frame.width() + 1)));
    frame.moveTop(std::clamp(frame.top(), available.top(),
                             std::max(available.top(), available.bottom() - frame.height() + 1)));
    widget->move(frame.topLeft());
}

void CWindowWnd::SetIcon(const CStdString& iconFile) {
    if (widget == nullptr) {
        return;
    }
    const QPixmap icon = paintManager.GetImage(iconFile, SIZE{64, 64});
    // A null image, for a missing file or data that is not an image, leaves the current icon in
    // place.
    if (!icon.isNull()) {
        widget->setWindowIcon(QIcon(icon));
    }
}

LRESULT CWindowWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::SendMessage(window, message, wParam, lParam);
}

BOOL CWindowWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::PostMessage(window, message, wParam, lParam);
}

// Default processing: WM_CLOSE destroys the window, and system commands are matched with their low
// four bits masked. Non-client activation and hit tests treat the whole window as client area;
// every other message gives 0.
LRESULT CWindowWnd::HandleMessage(UINT message, WPARAM wParam, LPARAM /*lParam*/) {
    switch (message) {
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_SYSCOMMAND:
        switch (wParam & 0xFFF0) {
        case SC_CLOSE:
            // Routed through WM_CLOSE, so a subclass that handles WM_CLOSE decides whether the
            // window is destroyed.
            return SendMessage(WM_CLOSE);
        case SC_MINIMIZE:
            ::ShowWindow(window, SW_MINIMIZE);
            return 0;
        case SC_RESTORE:
            ::ShowWindow(window, SW_RESTORE);
            return 0;
        default:
            return 0;
        }
    case WM_NCACTIVATE:
        return TRUE;
    case WM_NCHITTEST:
        return HTCLIENT;
    default:
        return 0;
    }
}

void CWindowWnd::OnFinalMessage(HWND /*window*/) {}

LRESULT CWindowWnd::DispatchWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    const LRESULT result = HandleMessage(message, wParam, lParam);
    // WM_NCDESTROY is the last message; the modal run is ended after the handler sees it, while
    // the object still exists.
    if (message == WM_NCDESTROY) {
        EndModalForDestruction();
    }
    return result;
}

void CWindowWnd::OnWindowDestroyed(HWND destroyed) {
    // Cleared before OnFinalMessage, which may delete this object, so the destructor then finds
    // nothing to unregister.
    window = nullptr;
    widget = nullptr;
    OnFinalMessage(destroyed);
}
