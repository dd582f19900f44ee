/*
 * Opens a popup over its owner's window, places it as a topmost window, and hands its items'
 * commands back through the owner's paint manager.
 */
#include "windows/CPopupWnd.h"

#include <strings.h>

#include "platform/WindowOps.h"
#include "ui/CControlUI.h"

void CPopupWnd::ShowMenuAt(CPaintManagerUI* owner, int atX, int atY, const char* skinFile) {
    if (owner == nullptr) {
        return;
    }
    x = atX;
    y = atY;
    ownerManager = owner;
    SetSkinPath(skinFile);
    // Create runs WM_CREATE, during which the subclass places the window, before the window is
    // shown below.
    if (Create(owner->GetPaintWindow(), "", WS_POPUP, WS_EX_TOOLWINDOW) == nullptr) {
        return;
    }
    HWND topLevel = GetHWND();
    // Walks up the parents to the top-level window, whose frame then gets WM_NCACTIVATE.
    while (HWND parent = GetParent(topLevel)) {
        topLevel = parent;
    }
    ::ShowWindow(GetHWND(), SW_SHOW);
    // The owner's frame keeps its active look while the popup holds the focus.
    ::SendMessage(topLevel, WM_NCACTIVATE, TRUE, 0);
    SetForegroundWindow(GetHWND());
}

SIZE CPopupWnd::WindowSize() const {
    // During WM_CREATE the window does not have the layout's size yet; it takes it as soon
    // as creation returns.
    const SIZE layoutSize = paintManager.GetInitSize();
    // A zero in either dimension means the layout gives no size, so the window's rectangle is used
    // instead.
    if (layoutSize.cx > 0 && layoutSize.cy > 0) {
        return layoutSize;
    }
    RECT rc;
    GetWindowRect(GetHWND(), &rc);
    return {rc.right - rc.left, rc.bottom - rc.top};
}

void CPopupWnd::MoveTopmost(int left, int top) {
    // Only the position and the topmost order change; the size is kept and activation is left
    // alone.
    SetWindowPos(GetHWND(), HWND_TOPMOST, left, top, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
}

void CPopupWnd::DeliverItemCommand(std::span<const ItemCommand> table, const CControlUI* item) {
    ::ShowWindow(GetHWND(), SW_HIDE);
    if (item == nullptr || ownerManager == nullptr) {
        return;
    }
    const CStdString name = item->GetName();
    for (const ItemCommand& entry : table) {
        // The first case-insensitive match wins; a name that is not in the table delivers nothing.
        if (strcasecmp(name.c_str(), entry.itemName) == 0) {
            // The owner control goes along only for entries that ask for it; the others carry a
            // null sender.
            ownerManager->SendNotify(entry.withOwnerControl ? ownerControl : nullptr, "menuclick",
                                     entry.command, 0, true);
            return;
        }
    }
}
