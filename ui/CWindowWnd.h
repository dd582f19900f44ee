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

    // Creates the native window; WM_CREATE reaches HandleMessage before Create returns.
    // A parent makes the window owned (it stays above the parent and has no taskbar
    // entry). Sizes of 0 or CW_USEDEFAULT take the layout's size once it is attached.
    HWND Create(HWND parent, const char* name, DWORD style, DWORD exStyle, int x = CW_USEDEFAULT,
                int y = CW_USEDEFAULT, int cx = CW_USEDEFAULT, int cy = CW_USEDEFAULT, void* menu = nullptr);
    void ShowWindow(bool show = true, bool takeFocus = true);
    // Runs a modal loop (the owner disabled) until Close or the window's destruction, and
    // returns the code given to Close; a quit request ends it as well (then IDCANCEL).
    UINT DoModal();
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
    HWND window = nullptr;
    QWidget* widget = nullptr;
    CStdString skinPath;
    UINT modalResult = IDCANCEL;
    class QEventLoop* modalLoop = nullptr;
};
