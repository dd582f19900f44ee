#pragma once
// What the program's auxiliary skinned windows share (the popup menus, the message box
// and the import progress dialog): building the layout in WM_CREATE, the frameless behaviour, the key
// filter (Enter swallowed, Escape asks the program to quit), the close command asking the
// program to quit, and deleting the object once its window is gone. They are allocated
// with new and never freed by whoever opened them. UI thread only.
#include "ui/CWindowWnd.h"

class CAuxiliaryWnd : public CWindowWnd, public INotifyUI, public IMessageFilterUI {
public:
    void Notify(TNotifyUI& msg) override;
    LRESULT MessageHandler(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;

protected:
    // `diagnosticSource` names the window in the "Failed to parse XML" report. A window
    // that closes on focus loss closes as soon as the focus goes to another window.
    CAuxiliaryWnd(const char* diagnosticSource, bool closeOnFocusLoss)
        : diagnosticSource(diagnosticSource), closeOnFocusLoss(closeOnFocusLoss) {}

    UINT GetClassStyle() const override { return 0x80B; }
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnFinalMessage(HWND window) override;

    // Runs inside WM_CREATE once the layout is attached (or failed to build): the window
    // looks up its controls and places itself.
    virtual void OnLayoutReady() {}
    // A window that cannot work without its layout (a modal box with no button to leave
    // it by) refuses to be created when the layout fails to build.
    virtual bool NeedsLayout() const { return false; }
    // The window's own messages, before the paint manager sees them; true when the message
    // was handled and `result` holds its result, false to let it go on.
    virtual bool HandleOwnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

private:
    LRESULT OnCreate();

    const char* diagnosticSource;
    bool closeOnFocusLoss;
};
