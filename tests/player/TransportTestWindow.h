#pragma once
// The main window as far as the transport needs it: the layout tests/data/player/
// transport.xml, a library in a temporary data file, the track list, the player state with
// its running thread, the position timer, and the routing of player events and slider
// notifications that the program's main window does. It records the player events it
// handles and, for each play request, the location and what the time text showed then.
#include <string>
#include <vector>

#include "PlayerTestSupport.h"
#include "library/LibraryStore.h"
#include "library/SongListView.h"
#include "player/Transport.h"
#include "ui/CWindowWnd.h"

class CButtonUI;
class CLabelUI;
class CListUI;
class CSliderUI;

struct TestSong {
    std::string name;
    std::string url;
};

class TransportTestWindow : public CWindowWnd, public INotifyUI, private ISongListHost {
public:
    // Writes a library with the songs in the default list to a fresh data file, with the
    // song at lastSong (if any) as the one started last and the volume when given (0..100).
    TransportTestWindow(const std::vector<TestSong>& songs, int lastSong = -1, int volume = -1);
    ~TransportTestWindow() override;

    // Creates and shows the window, fills the list, starts the player thread and restores
    // the last song, in the program's order.
    void Start();

    void Notify(TNotifyUI& msg) override;

    PlayerState& Player() { return player; }
    LibraryStore& Store() { return store; }
    SongListView& SongList() { return songList; }
    Transport& TransportBar() { return transport; }
    CListUI* List();
    CButtonUI* Button(const char* name);
    CSliderUI* Slider(const char* name);
    CLabelUI* TimeText();
    const std::string& DataFile() const { return dataFile; }
    // Whether the Play button shows and the Pause button is hidden.
    bool PlayLookShown();
    bool PauseLookShown();

    EventLog log;
    std::vector<std::string> requestedLocations;
    std::vector<std::string> timeTextAtRequest;
    HWND trayMenuWindow = nullptr;

protected:
    const char* GetWindowClassName() const override { return "TransportTestWindow"; }
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void SetPlayLocation(const char* url) override;
    void ShowPlayingTitle(const std::string& title) override;
    void ReleasePlayRequest() override;
    HWND GetTrayMenuWindow() const override { return trayMenuWindow; }
    UINT ConfirmClearList() override { return IDOK; }

    PlayerState& player;
    std::string dataFile;
    LibraryStore store;
    SongListView songList;
    Transport transport;
};
