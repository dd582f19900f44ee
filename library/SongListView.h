#pragma once
// The main window's track list "ListMusic": filling it from the library, adding, finding,
// activating, stepping through, removing and clearing tracks. Everything runs on the UI
// thread; the import worker and the web page reach it through sent messages.
#include <string>
#include <string_view>

#include "platform/WinTypes.h"

class CControlUI;
class CListUI;
class CPaintManagerUI;
class LibraryStore;

// What the list needs from the window that shows it.
class ISongListHost {
public:
    virtual ~ISongListHost() = default;
    // Copies a location into the player's request buffer (before the release below).
    virtual void SetPlayLocation(const char* url) = 0;
    // "正在播放-%s": the window caption and the tray tip (which the host fits to its record).
    virtual void ShowPlayingTitle(const std::string& title) = 0;
    // Wakes the player thread for the location set last.
    virtual void ReleasePlayRequest() = 0;
    virtual HWND GetTrayMenuWindow() const = 0;
    // Asks the user to confirm clearing the list; IDOK to go on.
    virtual UINT ConfirmClearList() = 0;
};

class SongListView {
public:
    static constexpr const char* DEFAULT_LIST_NAME = "默认列表";
    static constexpr const char* PLAYING_TITLE_PREFIX = "正在播放-";
    static constexpr const char* LOCATING_TEXT = "正在定位文件...";

    SongListView(CPaintManagerUI& manager, LibraryStore& store, ISongListHost& host);

    void FillSongList(const std::string& listName);
    // WM_ADD_SONG, WM_PLAY_SONG_BY_ID, WM_LIST_RELOAD: wParam as the messages define it.
    LRESULT OnAddSong(WPARAM wParam, bool& handled);
    LRESULT OnPlaySongById(WPARAM wParam, bool& handled);
    LRESULT OnListReload(WPARAM wParam, bool& handled);
    // Makes the item the activated one, then sends it "itemactivate" synchronously.
    void ActivateSongItem(CControlUI* item);
    // The play request for an item of "ListMusic".
    void OnItemActivate(CControlUI* item);
    void PlayPrevious();
    void PlayNext();
    void RestoreLastSong();
    // The item the list's popup menu was opened on.
    void RemoveSongItem(CControlUI* item);
    void ClearSongList();

    // The list item of one song, built as the skin expects it (icon and name labels). The
    // caller owns it until it is added to a list.
    static CControlUI* MakeSongItem(const std::string& name, const std::string& id, const std::string& url);

private:
    CListUI* List() const;
    // The first item whose song id equals id ignoring case; an empty id matches nothing.
    CControlUI* FindItemById(std::string_view id) const;
    void Step(int direction);

    CPaintManagerUI& manager;
    LibraryStore& store;
    ISongListHost& host;
};
