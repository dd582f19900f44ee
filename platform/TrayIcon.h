#pragma once
// The icon in the desktop's notification area. The tray icon's mouse input reaches the
// owner window as its callback message with lParam WM_LBUTTONDOWN (left press) or
// WM_RBUTTONUP (right release). Where the desktop has no tray yet, the icon is kept and
// appears when a tray does. UI thread only.
#include "platform/WinTypes.h"

constexpr DWORD NIM_ADD = 0;
constexpr DWORD NIM_MODIFY = 1;
constexpr DWORD NIM_DELETE = 2;
constexpr UINT NIF_MESSAGE = 0x1;
constexpr UINT NIF_ICON = 0x2;
constexpr UINT NIF_TIP = 0x4;

struct NOTIFYICONDATA {
    HWND hWnd = nullptr;
    UINT uID = 0;
    UINT uFlags = 0;
    UINT uCallbackMessage = 0;
    const char* iconFile = nullptr; // an SVG or PNG; the program's icon
    char szTip[128] = {};           // UTF-8, at most 127 bytes
};

BOOL Shell_NotifyIcon(DWORD message, const NOTIFYICONDATA* data);
// Whether an icon with this owner and id is in the tray now (for tests and diagnostics).
BOOL IsTrayIconShown(HWND window, UINT id);
