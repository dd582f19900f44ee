#pragma once
// Operations on native windows by handle, UI thread only. A handle that names no window
// makes each of them return FALSE (or an empty result) and change nothing.
#include "platform/WinTypes.h"
#include "platform/WindowRegion.h"

// Returns whether the window was visible before. SW_HIDE hides; SW_SHOWNORMAL and
// SW_RESTORE show a hidden or minimised window normal and activate it; SW_SHOW shows and
// activates; SW_SHOWNOACTIVATE shows without activating; SW_MINIMIZE and
// SW_SHOWMINIMIZED minimise.
BOOL ShowWindow(HWND window, int command);
BOOL IsWindowVisible(HWND window);
BOOL IsIconic(HWND window);
BOOL SetForegroundWindow(HWND window);
// Destroys the owned windows first, then sends WM_DESTROY and WM_NCDESTROY, forgets the
// handle (timers and waiting sends end with it), deletes the widget once control is back
// in the event loop, and calls the target's OnWindowDestroyed last.
BOOL DestroyWindow(HWND window);
HWND GetParent(HWND window); // the owner window
BOOL SetWindowText(HWND window, const char* utf8Text);
BOOL GetWindowRect(HWND window, RECT* rect); // screen coordinates
BOOL GetClientRect(HWND window, RECT* rect); // origin at 0,0
BOOL ScreenToClient(HWND window, POINT* point);
BOOL ClientToScreen(HWND window, POINT* point);
// HWND_TOPMOST and HWND_NOTOPMOST set and clear "stays on top" and keep the window's
// visibility; HWND_TOP raises it. SWP_SHOWWINDOW and SWP_HIDEWINDOW show and hide.
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
// A disabled window gets no mouse or key input (its owned windows still do). Returns
// whether the window was disabled before.
BOOL EnableWindow(HWND window, BOOL enable);
BOOL IsWindowEnabled(HWND window);
BOOL GetCursorPos(POINT* point);
int GetSystemMetrics(int index); // SM_CXSCREEN, SM_CYSCREEN of the primary screen
