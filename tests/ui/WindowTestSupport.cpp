/*
 * Drives TestFrame: CreateShown makes the visible window and waits until it is exposed, and the
 * WM_CREATE that creation sends builds the layout from the XML text. HandleMessage then registers
 * the frame as a pre-message filter and as a notifier on its paint manager. Every message is
 * logged first. It is then offered, in this order, to onMessage, the caption hit test, the paint
 * manager and default processing.
 */
#include "WindowTestSupport.h"

#include <QTest>
#include <QWidget>

#include "QtTestApp.h"
#include "platform/WindowOps.h"
#include "ui/CControlUI.h"

HWND TestFrame::CreateShown(HWND owner, int x, int y, DWORD exStyle) {
    EnsureTestApp();
    const HWND handle = Create(owner, "test", WS_VISIBLE, exStyle, x, y, 0, 0);
    // The wait runs only when creation gave a handle, because Widget() looks the widget up from
    // that handle; the wait's own result is ignored.
    if (handle != nullptr) {
        (void)QTest::qWaitForWindowExposed(Widget());
    }
    return handle;
}

std::vector<UINT> TestFrame::MessagesOf(UINT message) const {
    std::vector<UINT> found;
    for (const WindowMessage& each : messages) {
        if (each.message == message) {
            // The matching message value itself is stored, so only the count matters; three
            // WM_SIZE messages give {WM_SIZE, WM_SIZE, WM_SIZE}.
            found.push_back(each.message);
        }
    }
    return found;
}

LRESULT TestFrame::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    messages.push_back({message, wParam, lParam});
    if (message == WM_CREATE) {
        paintManager.Init(GetHWND());
        paintManager.AddPreMessageFilter(this);
        CControlUI* root = dialogBuilder.CreateFromText(layout, nullptr, &paintManager);
        // Answering -1 to WM_CREATE refuses creation, so a layout that cannot be built leaves
        // CreateShown with a null handle.
        if (root == nullptr) {
            return -1;
        }
        paintManager.AttachDialog(root);
        paintManager.AddNotifier(this);
        return 0;
    }
    LRESULT result = 0;
    // onMessage runs only after logging and after the WM_CREATE branch, so a test cannot intercept
    // creation through it.
    if (onMessage && onMessage(message, wParam, lParam, result)) {
        return result;
    }
    if (message == WM_NCHITTEST && captionHitTest) {
        return CaptionHitTest(lParam);
    }
    if (paintManager.MessageHandler(message, wParam, lParam, result)) {
        return result;
    }
    return CWindowWnd::HandleMessage(message, wParam, lParam);
}

LRESULT TestFrame::CaptionHitTest(LPARAM lParam) {
    // lParam carries screen coordinates, and the caption rect and FindControl work in client
    // space, so the point is converted first.
    POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ScreenToClient(GetHWND(), &point);
    const RECT caption = paintManager.GetCaptionRect();
    if (point.y < caption.top || point.y >= caption.bottom) {
        return HTCLIENT;
    }
    CControlUI* control = paintManager.FindControl(point);
    // Inside the caption strip a ButtonUI stays clickable (HTCLIENT), and any other spot or empty
    // space drags the window (HTCAPTION).
    return control != nullptr && std::string(control->GetClass()) == "ButtonUI" ? HTCLIENT : HTCAPTION;
}

void TestFrame::Notify(TNotifyUI& msg) {
    notifications.push_back(msg.type + ":" + (msg.sender != nullptr ? msg.sender->GetName() : ""));
    if (onNotify) {
        onNotify(msg);
    }
}

LRESULT TestFrame::MessageHandler(UINT message, WPARAM wParam, LPARAM lParam, bool&) {
    return keyFilter ? keyFilter(message, wParam, lParam) : 0;
}

void TestFrame::OnFinalMessage(HWND) {
    if (finalCalls != nullptr) {
        ++*finalCalls;
    }
    // finalCalls is counted before any self-deletion, and nothing touches members after delete
    // this.
    if (deleteOnFinal) {
        delete this;
    }
}
