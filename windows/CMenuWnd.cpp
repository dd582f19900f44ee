/*
 * Places the popup menu on the screen and hands row clicks to the opener through the shared item
 * table.
 */
#include "windows/CMenuWnd.h"

#include "platform/WindowOps.h"

namespace {

// The whole vocabulary of the popup menus, in the order the names are tried.
constexpr CPopupWnd::ItemCommand MENU_ITEMS[] = {
    {"menu_exit", MENU_CMD_EXIT, false},
    {"menu_about", MENU_CMD_ABOUT, false},
    {"ImportLocalFile", MENU_CMD_IMPORT_FILE, false},
    {"ImportLocalDir", MENU_CMD_IMPORT_DIR, false},
    {"addfolder", MENU_CMD_ADD_FOLDER, true},
    {"delfolder", MENU_CMD_DEL_FOLDER, true},
    {"RemoveSong", MENU_CMD_REMOVE_SONG, true},
};

} // namespace

void CMenuWnd::OnLayoutReady() {
    const SIZE size = WindowSize();
    // The menu flips left when it would pass the screen's right edge. For example, at x 1800 with
    // width 200 on a 1920-wide screen, 2000 > 1920, so left becomes 1600; top is chosen the same
    // way.
    const int left = x + size.cx <= GetSystemMetrics(SM_CXSCREEN) ? x : x - size.cx;
    const int top = y + size.cy <= GetSystemMetrics(SM_CYSCREEN) ? y : y - size.cy;
    MoveTopmost(left, top);
}

void CMenuWnd::Notify(TNotifyUI& msg) {
    if (msg.type == "click") {
        ::ShowWindow(GetHWND(), SW_HIDE);
    } else if (msg.type == "itemclick") {
        // Row names are looked up in MENU_ITEMS; a name that is not in the table only hides the
        // menu.
        DeliverItemCommand(MENU_ITEMS, msg.sender);
    }
}
