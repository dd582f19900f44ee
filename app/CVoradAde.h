#pragma once
// The main window and the hub of the program: it builds "VoradAde.xml", owns the library,
// the list view, the player state and thread, the transport and the tray icon, and routes
// every window message, control notification and menu command to them. UI thread only,
// except where the player's callbacks read the player state (see PlayerState.h).
#include <string>

#include "library/LibraryStore.h"
#include "library/LocalImport.h"
#include "library/SongListView.h"
#include "platform/TrayIcon.h"
#include "player/PlayerState.h"
#include "player/Transport.h"
#include "ui/CWindowWnd.h"
#include "web/WebPanel.h"

class CVoradAde : public CWindowWnd, public INotifyUI, public IMessageFilterUI, private ISongListHost {
public:
    static constexpr const char* SKIN_FILE = "VoradAde.xml";
    static constexpr const char* TITLE = "Orvane";

    CVoradAde();
    ~CVoradAde() override;

    HWND GetTrayMenuWindow() const override { return player.trayMenuWindow.load(); }
    // Whether building the layout failed; the window then has no content.
    bool HasLayout() const { return paintManager.GetRoot() != nullptr; }

    void Notify(TNotifyUI& msg) override;
    LRESULT MessageHandler(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;

protected:
    const char* GetWindowClassName() const override { return "UIMusicFrame"; }
    UINT GetClassStyle() const override { return 0x80B; }
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnFinalMessage(HWND window) override;

private:
    LRESULT OnCreate();
    void InitWindow();
    LRESULT OnSysCommand(WPARAM wParam, bool& handled);
    LRESULT OnTimer(WPARAM wParam, bool& handled);
    LRESULT OnTrayNotify(WPARAM wParam, LPARAM lParam);
    void OnClick(TNotifyUI& msg);
    void OnMenuClick(TNotifyUI& msg);
    void ShowMenuAt(CControlUI* owner, POINT screenPoint, const char* skinFile);
    void OpenTrayMenu();
    void ExitProgram();

    // ISongListHost
    void SetPlayLocation(const char* url) override;
    void ShowPlayingTitle(const std::string& title) override;
    void ReleasePlayRequest() override;
    UINT ConfirmClearList() override;

    PlayerState player;
    NOTIFYICONDATA trayIcon;
    WebPanel web;
    LibraryStore store;
    std::string dataFolderPath;
    std::string iconFile;
    SongListView songList;
    Transport transport;
    LocalImport importer;
};
