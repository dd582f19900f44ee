#pragma once
// Operations on native windows by handle, UI thread only. A handle that names no window
// makes each of them return FALSE (or an empty result) and change nothing.
#include "platform/WinTypes.h"

BOOL ShowWindow(HWND window, int command);
BOOL IsWindowVisible(HWND window);
BOOL IsIconic(HWND window);
BOOL SetForegroundWindow(HWND window);
BOOL DestroyWindow(HWND window);
HWND GetParent(HWND window);
BOOL SetWindowText(HWND window, const char* utf8Text);
BOOL GetWindowRect(HWND window, RECT* rect); // screen coordinates
BOOL GetClientRect(HWND window, RECT* rect); // origin at 0,0
BOOL ScreenToClient(HWND window, POINT* point);
BOOL ClientToScreen(HWND window, POINT* point);
BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL EnableWindow(HWND window, BOOL enable);
BOOL GetCursorPos(POINT* point);
int GetSystemMetrics(int index); // SM_CXSCREEN, SM_CYSCREEN of the primary screen
