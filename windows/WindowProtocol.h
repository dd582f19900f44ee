#pragma once
// The private messages, commands and timers through which the program's windows, the
// player thread and the import worker reach the main window, and through which the main
// window and the player reach the tray menu. Numbers are fixed: other senders rely on them.
#include "platform/WinTypes.h"

constexpr UINT WM_TRAY_NOTIFY = WM_USER + 50;        // 1074
constexpr UINT WM_PLAYER_EVENT = WM_USER + 120;      // 1144: wParam value, lParam PlayerEvent
constexpr UINT WM_ADD_SONG = WM_USER + 161;          // 1185: wParam SongRequest*, sent
constexpr UINT WM_PLAY_SONG_BY_ID = WM_USER + 162;   // 1186: wParam SongRequest*, sent
constexpr UINT WM_WEB_BACK_STATE = WM_USER + 170;    // 1194
constexpr UINT WM_WEB_FORWARD_STATE = WM_USER + 171; // 1195
constexpr UINT WM_IMPORT_TOTAL = WM_USER + 180;      // 1204: to the progress dialog
constexpr UINT WM_IMPORT_PROGRESS = WM_USER + 181;   // 1205: to the progress dialog
constexpr UINT WM_LIST_RELOAD = WM_USER + 182;       // 1206: wParam const char* list name, sent
constexpr UINT WM_ALLOW_CROSS_MID = WM_USER + 190;   // 1214
constexpr UINT WM_WEB_NAVIGATE_ERROR = WM_USER + 404; // 1428
constexpr UINT WM_WEB_RELOAD = WM_USER + 505;        // 1529

// lParam of WM_PLAYER_EVENT.
enum PlayerEvent : LPARAM {
    PLAYER_EVENT_LENGTH = 1,      // wParam: length in whole seconds
    PLAYER_EVENT_DOWNLOADED = 2,  // wParam: bytes received so far
    PLAYER_EVENT_POSITION = 3,    // wParam: position in whole seconds
    PLAYER_EVENT_ENDED = 4,
    PLAYER_EVENT_PAUSED = 5,
    PLAYER_EVENT_PLAYING = 6,
    PLAYER_EVENT_STOPPED = 7,
    PLAYER_EVENT_OPEN_FAILED = 8,
};

// wParam of the "menuclick" notification.
enum MenuCommand : WPARAM {
    MENU_CMD_EXIT = 5001,
    MENU_CMD_ABOUT = 5002,
    MENU_CMD_ADD_FOLDER = 5003,
    MENU_CMD_DEL_FOLDER = 5004,
    MENU_CMD_IMPORT_FILE = 5005,
    MENU_CMD_IMPORT_DIR = 5006,
    MENU_CMD_VOLUME_CHANGING = 5007, // lParam: the tray volume slider's value
    MENU_CMD_VOLUME_CHANGED = 5008,  // lParam: the tray volume slider's value
    MENU_CMD_REMOVE_SONG = 5010,
};

// lParam of WM_TRAY_NOTIFY when the tray menu posts it; the tray icon itself sends
// mouse messages (WM_LBUTTONDOWN, WM_RBUTTONUP) there instead.
enum TrayCommand : LPARAM {
    TRAY_CMD_PLAY = 5050,
    TRAY_CMD_PAUSE = 5051,
    TRAY_CMD_PREV = 5052,
    TRAY_CMD_NEXT = 5053,
    TRAY_CMD_REGISTER_MENU = 5059, // wParam: the tray menu's window handle
};

constexpr UINT ID_TRAY_ICON = 107;
constexpr UINT_PTR WEB_START_TIMER = 507;
constexpr UINT_PTR POSITION_TIMER = 510;
