#pragma once
// Window handles, messages, timers and the quit request.
//
// Threads: every window lives on the UI thread (the thread that runs the QApplication).
// PostMessage, SendMessage, IsWindow and PostQuitMessage may be called from any thread;
// everything else here only from the UI thread.
//
// Order: posts and sends from one sender to the UI thread are delivered in the order they
// were made. A send from another thread blocks its sender until the handler has returned,
// and is served by the running loop or by any modal loop nested in it. It returns 0
// without waiting any longer when its window is destroyed before the send is served, and
// once the message loop has ended.
#include "platform/WinTypes.h"

class QEventLoop;
class QWidget;

// What a registered window receives. The UI toolkit's CWindowWnd implements it.
class IWindowTarget {
public:
    virtual ~IWindowTarget() = default;
    virtual LRESULT DispatchWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;
    // The last call DestroyWindow makes: the handle names no window any more and the widget
    // is on its way out. The target may delete itself here.
    virtual void OnWindowDestroyed(HWND window) { (void)window; }
};

// Registry. Handles count up from 1 and are never reused while the process runs, so a
// stale handle can only ever mean "no window". The widget is the window's native surface;
// DestroyWindow deletes it, UnregisterWindow only forgets it (and the window's timers and
// the sends still waiting for it).
HWND RegisterWindow(IWindowTarget* target, QWidget* widget);
void UnregisterWindow(HWND window);
QWidget* WidgetFromHandle(HWND window);
IWindowTarget* TargetFromHandle(HWND window);
HWND HandleFromWidget(const QWidget* widget);

BOOL IsWindow(HWND window);
BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Ends the running message loop and every modal loop inside it; the outermost loop
// returns the code. A request made while no message loop runs ends the modal loops that
// run and is kept for the next RunMessageLoop, which then returns at once.
void PostQuitMessage(int exitCode);
// Runs the UI thread's message loop until the quit request; returns its code.
int RunMessageLoop();
// Runs a modal loop nested in whatever runs now until the caller exits `loop`, or a quit
// request ends it. Messages, timers and other threads' sends are served meanwhile. False
// when a quit request ended it.
bool RunModalLoop(QEventLoop& loop);

// Per-window timers by id: WM_TIMER with wParam = id reaches the window's target.
// Setting an id that runs already restarts it with the new period. SetTimer returns the
// id (0 for no window or an id of 0); timers end with their window.
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT periodMs);
BOOL KillTimer(HWND window, UINT_PTR id);
