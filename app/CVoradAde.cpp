/*
 * Runs the main window. HandleMessage first routes window-level messages to the owned parts: frame
 * handling, timers, tray, player, list and web-panel events. Whatever is left goes to the paint
 * manager and finally to the base window. OnCreate builds the layout and runs InitWindow only when
 * it parses; InitWindow then starts the audio output, the tray icon, the library store, the timers
 * and the player thread, in that order. Control notifications arrive in Notify and are split into
 * clicks, menus, slider changes and list activation. The song list calls back through the
 * ISongListHost methods at the end to set the play location, show the title and release the
 * player's request semaphore.
 */
#include "app/CVoradAde.h"

#include <cassert>
#include <cstdio>
#include <strings.h>

#include "platform/Paths.h"
#include "platform/TextCodec.h"
#include "platform/WindowOps.h"
#include "player/PlayerThread.h"
#include "ui/CControlUI.h"
#include "windows/CMenuWnd.h"
#include "windows/CMsgBox.h"
#include "windows/CTrayMenuWnd.h"
#include "windows/FramelessWindow.h"
#include "windows/WindowProtocol.h"

namespace {

// The question ConfirmClearList shows before the song list is cleared.
constexpr const char* CLEAR_LIST_PROMPT = "你确定要清除本列表中的文件吗？";

// Icon 107: the program's window and tray icon.
std::string AppIconFile() { return GetInstancePath() + "Res/Icon/107.svg"; }

// Case-insensitive match that is false for a null control, so a control named "MinBtn" still
// matches "minbtn".
bool NameIs(const CControlUI* control, const char* name) {
    return control != nullptr && strcasecmp(control->GetName().c_str(), name) == 0;
}

// Case-sensitive match, so "Play" does not match "play"; only the four transport buttons use it.
bool NameIsExactly(const CControlUI* control, const char* name) {
    return control != nullptr && control->GetName() == name;
}

} // namespace

// songList and transport take references to store, player and songList, which the header declares
// before them; moving those members after their users would hand over objects not yet built.
CVoradAde::CVoradAde()
    : web(paintManager), songList(paintManager, store, *this), transport(paintManager, player, songList, store),
      importer(paintManager) {}

CVoradAde::~CVoradAde() = default;

// Three stages: a case below that leaves handled true returns its result at once; otherwise the
// paint manager may claim the message, and only what remains reaches the base window procedure.
LRESULT CVoradAde::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    bool handled = true;
    LRESULT result = 0;
    switch (message) {
    case WM_CREATE:
        return OnCreate();
    // Answered with 0 and never passed on, so no system frame is computed or drawn around the
    // layout.
    case WM_NCCALCSIZE:
    case WM_NCPAINT:
        return 0;
    // Returned directly, so neither the paint manager nor the base window sees hit testing.
    case WM_NCHITTEST:
        return FramelessWindow::OnNcHitTest(GetHWND(), paintManager, lParam,
                                            FramelessWindow::MAIN_WINDOW_DRAG_EXCLUDED);
    case WM_SIZE:
        result = FramelessWindow::OnSize(GetHWND(), paintManager, handled);
        break;
    case WM_NCACTIVATE:
        result = FramelessWindow::OnNcActivate(GetHWND(), wParam, handled);
        break;
    case WM_SYSCOMMAND:
        result = OnSysCommand(wParam, handled);
        break;
    case WM_TIMER:
        result = OnTimer(wParam, handled);
        break;
    case WM_TRAY_NOTIFY:
        result = OnTrayNotify(wParam, lParam);
        break;
    case WM_PLAYER_EVENT:
        result = transport.OnPlayerEvent(wParam, lParam);
        break;
    case WM_ADD_SONG:
        result = songList.OnAddSong(wParam, handled);
        // The list handlers may clear handled; it is forced back to true so these list messages
        // never reach the paint manager or the base window.
        handled = true;
        break;
    case WM_PLAY_SONG_BY_ID:
        result = songList.OnPlaySongById(wParam, handled);
        handled = true;
        break;
    case WM_LIST_RELOAD:
        result = songList.OnListReload(wParam, handled);
        handled = true;
        break;
    case WM_WEB_BACK_STATE:
        result = web.OnWebBackState(wParam);
        break;
    case WM_WEB_FORWARD_STATE:
        result = web.OnWebForwardState(wParam);
        break;
    case WM_ALLOW_CROSS_MID:
        result = transport.OnAllowCrossMid(wParam);
        break;
    case WM_WEB_NAVIGATE_ERROR:
        result = web.OnWebNavigateError();
        break;
    case WM_WEB_RELOAD:
        result = web.OnWebReload();
        break;
    default:
        handled = false;
        break;
    }
    if (handled) {
        return result;
    }
    // The paint manager's return says whether it consumed the message, and it writes its answer
    // into result.
    if (paintManager.MessageHandler(message, wParam, lParam, result)) {
        return result;
    }
    return CWindowWnd::HandleMessage(message, wParam, lParam);
}

// Runs inside Create, before main.cpp checks the layout; on a failed parse InitWindow is skipped
// and HasLayout then reports false.
LRESULT CVoradAde::OnCreate() {
    paintManager.Init(GetHWND());
    // The pre-message filter lets MessageHandler see key presses before the controls do.
    paintManager.AddPreMessageFilter(this);
    CControlUI* root = dialogBuilder.Create(SKIN_FILE, nullptr, nullptr, &paintManager, nullptr);
    if (root == nullptr) {
        // The window stays without content; the start-up code tells the user and ends.
        std::fprintf(stderr, "orvane: Failed to parse XML (VoradAde): %s\n", SKIN_FILE);
        // Builds with assertions stop here; without them the window lives on empty and main.cpp
        // reports the missing layout.
        assert(root && "Failed to parse XML");
        return 0;
    }
    paintManager.AttachDialog(root);
    paintManager.AddNotifier(this);
    InitWindow();
    return 0;
}

// The order matters: the store is opened before the list is filled from it, and the request
// semaphore exists before the player thread starts, because ReleasePlayRequest dereferences it
// without a check.
void CVoradAde::InitWindow() {
    player.Clear();
    // The result is ignored; BASS_Init falls back to a silent output when no device opens, so only
    // invalid arguments or a second start would leave stream creation returning 0.
    BASS_Init(-1, 44100, 0, GetHWND(), nullptr);
    transport.BindControls();
    SetWindowText(GetHWND(), TITLE);

    // trayIcon stays a member because ShowPlayingTitle and ExitProgram reuse its hWnd and uID for
    // NIM_MODIFY and NIM_DELETE.
    trayIcon = NOTIFYICONDATA{};
    trayIcon.hWnd = GetHWND();
    trayIcon.uID = ID_TRAY_ICON;
    trayIcon.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    trayIcon.uCallbackMessage = WM_TRAY_NOTIFY;
    // iconFile is a member because trayIcon keeps only its c_str pointer, which must outlive this
    // call.
    iconFile = AppIconFile();
    trayIcon.iconFile = iconFile.c_str();
    // Copying through "%s" with the buffer size truncates TITLE to fit szTip and always terminates
    // it.
    std::snprintf(trayIcon.szTip, sizeof trayIcon.szTip, "%s", TITLE);
    Shell_NotifyIcon(NIM_ADD, &trayIcon);

    dataFolderPath = GetLocalAppDataFolder() + "/" + LibraryStore::DATA_FOLDER_NAME;
    if (!PathFileExists(dataFolderPath)) {
        CreateDirectory(dataFolderPath);
    }
    store.Open(dataFolderPath + "/" + LibraryStore::DATA_FILE_NAME);
    songList.FillSongList(SongListView::DEFAULT_LIST_NAME);

    // The web-start timer fires once, a second after start, because OnTimer kills it; the position
    // timer repeats every second.
    SetTimer(GetHWND(), WEB_START_TIMER, 1000);
    SetTimer(GetHWND(), POSITION_TIMER, 1000);
    SetIcon(iconFile);

    player.requestSemaphore = std::make_unique<Semaphore>(0, 1);
    StartPlayerThread(player, GetHWND());
    songList.RestoreLastSong();
}

LRESULT CVoradAde::MessageHandler(UINT message, WPARAM wParam, LPARAM, bool&) {
    // Enter and Escape must not close or hide the main window.
    if (message == WM_KEYDOWN && (wParam == VK_RETURN || wParam == VK_ESCAPE)) {
        return 1;
    }
    return 0;
}

// Close from the system menu only hides the window. The low four bits of wParam are masked off
// before comparing, and other commands leave handled false for the default handling.
LRESULT CVoradAde::OnSysCommand(WPARAM wParam, bool& handled) {
    handled = false;
    if ((wParam & 0xFFF0) == SC_CLOSE) {
        ::ShowWindow(GetHWND(), SW_HIDE);
        handled = true;
    }
    return 0;
}

LRESULT CVoradAde::OnTimer(WPARAM wParam, bool& handled) {
    if (wParam == WEB_START_TIMER) {
        // Killed before the web panel starts, so the start runs once even if it takes longer than
        // the interval.
        KillTimer(GetHWND(), WEB_START_TIMER);
        web.OnWebStartTimer();
    } else if (wParam == POSITION_TIMER) {
        transport.OnPositionTimer(GetHWND());
    }
    // Every timer, the toolkit's own included, also goes on to the paint manager.
    handled = false;
    return 0;
}

// lParam carries either a mouse message from the shell or one of the TRAY_CMD_ codes; wParam
// matters only for TRAY_CMD_REGISTER_MENU.
LRESULT CVoradAde::OnTrayNotify(WPARAM wParam, LPARAM lParam) {
    switch (lParam) {
    case WM_LBUTTONDOWN:
        ::ShowWindow(GetHWND(), SW_SHOWNORMAL);
        SetForegroundWindow(GetHWND());
        break;
    case WM_RBUTTONUP:
        OpenTrayMenu();
        break;
    case TRAY_CMD_PLAY:
        transport.Play();
        break;
    case TRAY_CMD_PAUSE:
        transport.Pause();
        break;
    case TRAY_CMD_PREV:
        songList.PlayPrevious();
        break;
    case TRAY_CMD_NEXT:
        songList.PlayNext();
        break;
    case TRAY_CMD_REGISTER_MENU:
        // Stored atomically in the player state, where GetTrayMenuWindow reads it back.
        player.trayMenuWindow.store(reinterpret_cast<HWND>(wParam));
        break;
    default:
        break;
    }
    return 0;
}

void CVoradAde::Notify(TNotifyUI& msg) {
    if (msg.type == "click") {
        OnClick(msg);
    } else if (msg.type == "menu") {
        // A context menu opens at the cursor rather than at the control.
        POINT cursor;
        GetCursorPos(&cursor);
        ShowMenuAt(msg.sender, cursor, CMenuWnd::TRACK_MENU);
    } else if (msg.type == "menuclick") {
        OnMenuClick(msg);
    } else if (msg.type == "itemactivate") {
        songList.OnItemActivate(msg.sender);
    } else if (msg.type == "valuechanging") {
        transport.OnSliderChanging(msg);
    } else if (msg.type == "valuechanged") {
        transport.OnSliderChanged(msg);
    }
}

// The window and web-panel buttons match names case-insensitively, the four transport buttons only
// exactly. closebtn ends the program, while minbtn only hides the window, as the system close
// does.
void CVoradAde::OnClick(TNotifyUI& msg) {
    CControlUI* sender = msg.sender;
    if (NameIs(sender, "closebtn")) {
        ExitProgram();
    } else if (NameIs(sender, "minbtn")) {
        ::ShowWindow(GetHWND(), SW_HIDE);
    } else if (NameIs(sender, "SwithTab")) {
        web.OnSwitchTab(msg);
    } else if (NameIsExactly(sender, "prev")) {
        songList.PlayPrevious();
    } else if (NameIsExactly(sender, "next")) {
        songList.PlayNext();
    } else if (NameIsExactly(sender, "play")) {
        transport.Play();
    } else if (NameIsExactly(sender, "pause")) {
        transport.Pause();
    } else if (NameIs(sender, "goback")) {
        web.GoBack();
    } else if (NameIs(sender, "goforward")) {
        web.GoForward();
    } else if (NameIs(sender, "refresh")) {
        web.OnWebRefresh();
    } else if (NameIs(sender, "clear_file")) {
        songList.ClearSongList();
    } else if (NameIs(sender, "ImportLocalFile")) {
        // The menu opens below the button, over its bottom edge by one pixel.
        const RECT pos = sender->GetPos();
        POINT at{pos.left, pos.bottom - 1};
        // GetPos is in client coordinates, while ShowMenuAt takes screen coordinates.
        ClientToScreen(GetHWND(), &at);
        ShowMenuAt(sender, at, CMenuWnd::IMPORT_MENU);
    }
}

// msg.wParam holds the MENU_CMD_ code; both volume codes go to the transport together with lParam.
void CVoradAde::OnMenuClick(TNotifyUI& msg) {
    switch (msg.wParam) {
    case MENU_CMD_EXIT:
        ExitProgram();
        break;
    case MENU_CMD_ABOUT:
        web.OpenWebSite();
        break;
    case MENU_CMD_IMPORT_FILE:
        importer.ImportSingleFile();
        break;
    case MENU_CMD_IMPORT_DIR:
        importer.ImportFolder();
        break;
    case MENU_CMD_VOLUME_CHANGING:
    case MENU_CMD_VOLUME_CHANGED:
        transport.OnVolumeCommand(msg.wParam, msg.lParam);
        break;
    case MENU_CMD_REMOVE_SONG:
        songList.RemoveSongItem(msg.sender);
        break;
    default: // MENU_CMD_ADD_FOLDER and MENU_CMD_DEL_FOLDER have no action.
        break;
    }
}

// The menu is created with new and neither kept nor deleted here; the caller gives up the pointer
// after showing it.
void CVoradAde::ShowMenuAt(CControlUI* owner, POINT screenPoint, const char* skinFile) {
    auto* menu = new CMenuWnd();
    menu->SetOwnerControl(owner);
    menu->ShowMenuAt(&paintManager, screenPoint.x, screenPoint.y, skinFile);
}

void CVoradAde::OpenTrayMenu() {
    POINT cursor;
    GetCursorPos(&cursor);
    auto* menu = new CTrayMenuWnd();
    // The tray menu is given the current volume and whether play or pause should show before it
    // opens.
    menu->SetVolumeValue(transport.VolumeValue());
    menu->SetPlayVisible(transport.IsPlayLookShown());
    menu->ShowMenuAt(&paintManager, cursor.x, cursor.y, CTrayMenuWnd::SKIN_FILE);
}

// The tray icon is removed first because the window is not destroyed. The quit request ends the
// message loop, and main.cpp then ends the process without deleting this object.
void CVoradAde::ExitProgram() {
    Shell_NotifyIcon(NIM_DELETE, &trayIcon);
    PostQuitMessage(0);
}

void CVoradAde::OnFinalMessage(HWND) {
    // The reverse of the registrations made in OnCreate.
    paintManager.RemovePreMessageFilter(this);
    paintManager.RemoveNotifier(this);
    // A main window destroyed from outside ends the program. The object is not deleted:
    // the player thread and the audio callbacks still use its player state, and the
    // process ends with the quit request.
    PostQuitMessage(0);
}

void CVoradAde::SetPlayLocation(const char* url) { player.location.Write(url); }

// Updates both the window title and the tray tooltip. NIF_TIP is set again so the modify call
// applies the new tip, which CopyUtf8 writes into the fixed-size szTip.
void CVoradAde::ShowPlayingTitle(const std::string& title) {
    SetWindowText(GetHWND(), title.c_str());
    trayIcon.uFlags |= NIF_TIP;
    CopyUtf8(trayIcon.szTip, title);
    Shell_NotifyIcon(NIM_MODIFY, &trayIcon);
}

// Adds one count to the player's request semaphore; InitWindow must have run first, since it
// creates the pointer.
void CVoradAde::ReleasePlayRequest() { player.requestSemaphore->Release(1); }

// Shows the prompt in a message box owned by the main window and returns the answer to the song
// list.
UINT CVoradAde::ConfirmClearList() { return CMsgBox::Ask(GetHWND(), CLEAR_LIST_PROMPT); }
