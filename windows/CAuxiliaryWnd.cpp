/*
 * Gives the auxiliary windows their shared message handling. WM_CREATE builds the layout from the
 * skin path. Every later message goes in turn to the frameless helpers, the subclass's own
 * messages, the paint manager and finally the base window, stopping at the first one that handles
 * it. The object registers itself as its paint manager's pre-message filter and, when the layout
 * builds, as its notifier. It removes the filter and deletes itself on its final message.
 */
#include "windows/CAuxiliaryWnd.h"

#include <cassert>
#include <cstdio>

#include "windows/FramelessWindow.h"

void CAuxiliaryWnd::Notify(TNotifyUI&) {}

LRESULT CAuxiliaryWnd::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    bool handled = true;
    LRESULT result = 0;
    switch (message) {
    case WM_CREATE:
        return OnCreate();
    // The frameless window has no non-client area to size or paint.
    case WM_NCCALCSIZE:
    case WM_NCPAINT:
        return 0;
    case WM_NCHITTEST:
        return FramelessWindow::OnNcHitTest(GetHWND(), paintManager, lParam,
                                            FramelessWindow::AUXILIARY_DRAG_EXCLUDED);
    case WM_KILLFOCUS:
        // Otherwise focus loss goes on to the paint manager like any unhandled message.
        if (closeOnFocusLoss) {
            return FramelessWindow::OnKillFocusClose(GetHWND(), wParam);
        }
        handled = false;
        break;
    case WM_SIZE:
        result = FramelessWindow::OnSize(GetHWND(), paintManager, handled);
        break;
    case WM_NCACTIVATE:
        result = FramelessWindow::OnNcActivate(GetHWND(), wParam, handled);
        break;
    case WM_SYSCOMMAND:
        result = FramelessWindow::OnSysCommandQuit(wParam, handled);
        break;
    default:
        // Messages not named by a case go to the subclass; when it returns false they go on to the
        // paint manager.
        handled = HandleOwnMessage(message, wParam, lParam, result);
        break;
    }
    if (handled) {
        return result;
    }
    if (paintManager.MessageHandler(message, wParam, lParam, result)) {
        return result;
    }
    return CWindowWnd::HandleMessage(message, wParam, lParam);
}

bool CAuxiliaryWnd::HandleOwnMessage(UINT, WPARAM, LPARAM, LRESULT&) {
    return false;
}

LRESULT CAuxiliaryWnd::OnCreate() {
    paintManager.Init(GetHWND());
    paintManager.AddPreMessageFilter(this);
    CControlUI* root = dialogBuilder.Create(GetSkinPath(), nullptr, nullptr, &paintManager, nullptr);
    if (root == nullptr) {
        // A programming error in the skin; release builds go on with an empty window.
        std::fprintf(stderr, "orvane: Failed to parse XML (%s): %s\n", diagnosticSource,
                     GetSkinPath().c_str());
        assert(root && "Failed to parse XML");
        if (NeedsLayout()) {
            // Returning -1 from WM_CREATE makes creation fail, which is how CMsgBox::Ask sees that
            // Create failed.
            return -1;
        }
    } else {
        paintManager.AttachDialog(root);
        paintManager.AddNotifier(this);
    }
    // This runs even without a layout, so subclasses must cope with controls that are not found.
    OnLayoutReady();
    return 0;
}

LRESULT CAuxiliaryWnd::MessageHandler(UINT message, WPARAM wParam, LPARAM, bool&) {
    // Every auxiliary window applies the same key filter, whatever its subclass.
    return FramelessWindow::AuxiliaryKeyFilter(message, wParam);
}

void CAuxiliaryWnd::OnFinalMessage(HWND) {
    paintManager.RemovePreMessageFilter(this);
    // The object must have been allocated with new, and nothing may touch it after this.
    delete this;
}
