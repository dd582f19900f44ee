#pragma once
// What the program's two popup menus share beyond the auxiliary windows' behaviour:
// opening at a screen point over the window that owns them while that window keeps its
// active look, closing as soon as the focus goes to another window, being placed as a
// topmost window, and handing an item's command to the owner. UI thread only.
#include <span>

#include "windows/CAuxiliaryWnd.h"
#include "windows/WindowProtocol.h"

class CPopupWnd : public CAuxiliaryWnd {
public:
    // A menu item and the "menuclick" command it delivers.
    struct ItemCommand {
        const char* itemName; // compared ignoring case
        MenuCommand command;
        bool withOwnerControl; // the owner control goes along as the sender, else none
    };

    // Creates the popup owned by the owner manager's window, lets the subclass place it
    // (WM_CREATE), shows it and makes it the foreground window. Without an owner manager
    // nothing happens.
    void ShowMenuAt(CPaintManagerUI* owner, int x, int y, const char* skinFile);

protected:
    explicit CPopupWnd(const char* diagnosticSource) : CAuxiliaryWnd(diagnosticSource, true) {}

    // The popup's size as the layout gives it (the window's own while it has no layout).
    SIZE WindowSize() const;
    // Top-left corner in screen coordinates; keeps the size, topmost, without activation.
    void MoveTopmost(int left, int top);
    // Hides the popup, then delivers the command of the item's row of the table, if it has
    // one, as "menuclick" through the owner manager. Asynchronous: the owner handles it
    // from its own message processing, after this popup's handler has returned.
    void DeliverItemCommand(std::span<const ItemCommand> table, const CControlUI* item);

    int x = 0; // requested point, screen coordinates
    int y = 0;
    CPaintManagerUI* ownerManager = nullptr; // not owned
    CControlUI* ownerControl = nullptr;      // the control the popup was opened for; not owned
};
