#pragma once
// Window handles, messages, timers and the quit request.
//
// Threads: every window lives on the UI thread (the thread that runs the QApplication).
// PostMessage, SendMessage, IsWindow and PostQuitMessage may be called from any thread;
// everything else here only from the UI thread.
//
// Order: posts and sends from one sender to the UI thread are delivered in the order they
// were made. A send from another thread blocks its sender until the handler has returned,
// and is served by the running loop or by any modal loop nested in it.
#include "platform/WinTypes.h"

class QWidget;

// What a registered window receives. The UI toolkit's CWindowWnd implements it.
class IWindowTarget {
public:
    virtual ~IWindowTarget() = default;
    virtual LRESULT DispatchWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;
};

// Registry. Handles count up from 1 and are never reused while the process runs, so a
// stale handle can only ever mean "no window". The widget is the window's native surface.
HWND RegisterWindow(IWindowTarget* target, QWidget* widget);
void UnregisterWindow(HWND window);
QWidget* WidgetFromHandle(HWND window);
IWindowTarget* TargetFromHandle(HWND window);
HWND HandleFromWidget(const QWidget* widget);

BOOL IsWindow(HWND window);
BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Ends the running message loop and every modal loop inside it; the outermost loop
// returns the code.
void PostQuitMessage(int exitCode);
// Runs the UI thread's message loop until the quit request; returns its code.
int RunMessageLoop();

// Per-window timers by id: WM_TIMER with wParam = id reaches the window's target.
// Setting an id that runs already restarts it with the new period.
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT periodMs);
BOOL KillTimer(HWND window, UINT_PTR id);
