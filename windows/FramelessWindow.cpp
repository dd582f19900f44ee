/*
 * Each handler gets the window, paint manager or message words it needs as arguments and keeps no
 * state of its own, so window procedures can call them in any order.
 */
#include "windows/FramelessWindow.h"

#include <strings.h>

#include "platform/Messages.h"
#include "platform/WindowOps.h"
#include "platform/WindowRegion.h"
#include "ui/CControlUI.h"
#include "ui/CPaintManagerUI.h"

namespace FramelessWindow {

LRESULT OnSize(HWND window, CPaintManagerUI& manager, bool& handled) {
    const SIZE corner = manager.GetRoundCorner();
    if (!IsIconic(window) && (corner.cx != 0 || corner.cy != 0)) {
        RECT rc;
        GetWindowRect(window, &rc);
        const int width = rc.right - rc.left;
        const int height = rc.bottom - rc.top;
        // The region's right and bottom edges are exclusive, hence the extra pixel.
        SetWindowRgn(window, CreateRoundRectRgn(0, 0, width + 1, height + 1, corner.cx, corner.cy), TRUE);
    }
    handled = false;
    return 0;
}

LRESULT OnNcHitTest(HWND window, CPaintManagerUI& manager, LPARAM lParam,
                    std::initializer_list<const char*> excludedClasses) {
    POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ScreenToClient(window, &pt);
    RECT client;
    GetClientRect(window, &client);
    const RECT caption = manager.GetCaptionRect();
    // The caption's right edge counts inward from the client's right edge, its top and bottom from
    // the client's top: with a 400-pixel-wide client and caption {0,0,150,30}, points with x in
    // [0,250) and y in [0,30) drag.
    const bool inCaption = pt.x >= client.left + caption.left && pt.x < client.right - caption.right &&
                           pt.y >= caption.top && pt.y < caption.bottom;
    if (!inCaption) {
        return HTCLIENT;
    }
    CControlUI* control = manager.FindControl(pt);
    if (control == nullptr) {
        return HTCLIENT;
    }
    // Class names match case-insensitively; a match keeps buttons and similar controls clickable.
    for (const char* excluded : excludedClasses) {
        if (strcasecmp(control->GetClass(), excluded) == 0) {
            return HTCLIENT;
        }
    }
    return HTCAPTION;
}

LRESULT OnNcActivate(HWND window, WPARAM wParam, bool& handled) {
    if (IsIconic(window)) {
        handled = false;
    }
    // When deactivating, wParam is 0, and a nonzero return lets the deactivation go ahead.
    return wParam == 0 ? 1 : 0;
}

LRESULT OnSysCommandQuit(WPARAM wParam, bool& handled) {
    // The low four bits of a system command are used by the system, hence the mask.
    if ((wParam & 0xFFF0) == SC_CLOSE) {
        PostQuitMessage(0);
    }
    handled = false;
    return 0;
}

LRESULT OnKillFocusClose(HWND window, WPARAM wParam) {
    // wParam is the window getting the focus, or null when none does, which also closes.
    if (reinterpret_cast<HWND>(wParam) != window) {
        PostMessage(window, WM_CLOSE, 0, 0);
    }
    return 0;
}

LRESULT AuxiliaryKeyFilter(UINT message, WPARAM wParam) {
    if (message != WM_KEYDOWN) {
        return 0;
    }
    // A return of 1 marks the key as consumed.
    if (wParam == VK_RETURN) {
        return 1;
    }
    if (wParam == VK_ESCAPE) {
        PostQuitMessage(0);
        return 1;
    }
    return 0;
}

} // namespace FramelessWindow
