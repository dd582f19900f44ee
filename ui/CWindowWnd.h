#pragma once
// A native top-level window (one QWidget) whose events arrive as window messages at
// HandleMessage. The base HandleMessage is the default processing: it closes, destroys,
// minimises and moves the window as the window system would. UI thread only.
#include "platform/Messages.h"
#include "ui/CDialogBuilder.h"
#include "ui/CPaintManagerUI.h"

class QWidget;

class CWindowWnd : public IWindowTarget {
public:
    CWindowWnd();
    ~CWindowWnd() override;
    CWindowWnd(const CWindowWnd&) = delete;
    CWindowWnd& operator=(const CWindowWnd&) = delete;

    HWND GetHWND() const { return window; }
    operator HWND() const { return window; }

    // Creates the native window; WM_CREATE reaches HandleMessage before Create returns
    // (a result of -1 destroys the window again and Create returns null). A parent makes
    // the window owned (it stays above the parent and has no taskbar entry);
    // WS_EX_TOOLWINDOW makes a tool window, WS_EX_TOPMOST one that stays on top. Sizes of
    // 0 or CW_USEDEFAULT take the layout's size once it is attached; positions of
    // CW_USEDEFAULT leave the place to the window manager (or to CenterWindow).
    HWND Create(HWND parent, const char* name, DWORD style, DWORD exStyle, int x = CW_USEDEFAULT,
                int y = CW_USEDEFAULT, int cx = CW_USEDEFAULT, int cy = CW_USEDEFAULT, void* menu = nullptr);
    void ShowWindow(bool show = true, bool takeFocus = true);
    // Runs a modal loop (the owner disabled) until Close or the window's destruction, and
    // returns the code given to Close; a quit request ends it as well (then IDCANCEL).
    // The window may have deleted itself (OnFinalMessage) by the time DoModal returns.
    UINT DoModal();
    // Keeps the code for DoModal and posts WM_CLOSE, which destroys the window by default.
    void Close(UINT result = IDOK);
    // Centres on the owner window, or on the screen when there is none.
    void CenterWindow(HWND over = nullptr);
    void SetIcon(const CStdString& iconFile); // window icon from the skin

    void SetSkinPath(const CStdString& path) { skinPath = path; }
    CStdString GetSkinPath() const { return skinPath; }

    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

    CPaintManagerUI& GetPaintManager() { return paintManager; }

protected:
    virtual const char* GetWindowClassName() const = 0;
    virtual const char* GetSuperClassName() const { return nullptr; }
    virtual UINT GetClassStyle() const { return 0; }
    virtual void OnPreCreate() {}
    virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    // After the window is destroyed; windows allocated with new delete themselves here.
    virtual void OnFinalMessage(HWND window);

    LRESULT DispatchWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) final;

    CPaintManagerUI paintManager;
    CDialogBuilder dialogBuilder;

private:
    friend class UIWindowWidget;
    struct ModalRun;
    void OnWindowDestroyed(HWND destroyed) final;
    // Ends a running DoModal because the window is going away.
    void EndModalForDestruction();

    HWND window = nullptr;
    QWidget* widget = nullptr; // owned by the handle registry's DestroyWindow
    CStdString skinPath;
    ModalRun* modal = nullptr; // on DoModal's stack while it runs
};
