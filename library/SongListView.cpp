/*
 * Keeps the ListMusic control in step with the LibraryStore and turns list activity into playback.
 * MakeSongItem builds each row: the item's user data holds the url, and the inner songname label
 * holds the title as text and the song id as user data. FindItemById, OnItemActivate and
 * RemoveSongItem all read these back from the row. Messages from other threads arrive as pointers
 * to records whose texts are read only within their buffers. Playing a row means marking it with
 * SetDbCurSel and sending itemactivate. OnItemActivate then updates the host, the title labels,
 * the progress display and the stored last song.
 */
#include "library/SongListView.h"

#include <cstring>
#include <tinyxml.h>

#include "audio/Bass.h"
#include "library/LibraryStore.h"
#include "library/SongRequest.h"
#include "platform/Messages.h"
#include "ui/CLabelUI.h"
#include "ui/CListUI.h"
#include "ui/CPaintManagerUI.h"
#include "ui/CProgressUI.h"
#include "windows/WindowProtocol.h"

namespace {

constexpr const char* ITEM_ATTRIBUTES = R"(height="35" menu="true")";
constexpr const char* ICON_ATTRIBUTES =
    R"(bkimage="file='MusicIcon_nor.png' xcentered='true' ycentered='true'" mouse="false" width="80")";
constexpr const char* NAME_ATTRIBUTES =
    R"(name="songname" align="left" mouse="false" textcolor="#FF666666" font="2")";
constexpr const char* NAME_LABEL = "songname";

// A text field of a record or a name sent by another thread: zero-terminated within its
// buffer, and never read past it even when the sender forgot the terminator.
std::string_view BufferText(const char* buffer) {
    // strnlen stops at the buffer size. A full buffer with no terminator yields exactly
    // TEXT_BUFFER_BYTES bytes.
    return {buffer, strnlen(buffer, TEXT_BUFFER_BYTES)};
}

CProgressUI* AsProgress(CControlUI* control) {
    // GetInterface gives null when the control is not a progress control, so callers then skip it.
    return control ? static_cast<CProgressUI*>(control->GetInterface("Progress")) : nullptr;
}

} // namespace

SongListView::SongListView(CPaintManagerUI& manager, LibraryStore& store, ISongListHost& host)
    : manager(manager), store(store), host(host) {}

CListUI* SongListView::List() const {
    CControlUI* control = manager.FindControl("ListMusic");
    return control ? static_cast<CListUI*>(control->GetInterface("List")) : nullptr;
}

CControlUI* SongListView::MakeSongItem(const std::string& name, const std::string& id,
                                       const std::string& url) {
    // The new controls belong to the item, and the caller either adds it to the list or deletes
    // it.
    auto* item = new CListContainerElementUI();
    item->ApplyAttributeList(ITEM_ATTRIBUTES);
    item->SetUserData(url);
    auto* row = new CHorizontalLayoutUI();
    auto* icon = new CLabelUI();
    icon->ApplyAttributeList(ICON_ATTRIBUTES);
    auto* label = new CLabelUI();
    label->ApplyAttributeList(NAME_ATTRIBUTES);
    label->SetText(name);
    label->SetUserData(id);
    row->Add(icon);
    row->Add(label);
    item->Add(row);
    return item;
}

void SongListView::FillSongList(const std::string& listName) {
    // An empty name shows the default list.
    const std::string name = listName.empty() ? DEFAULT_LIST_NAME : listName;
    CListUI* list = List();
    if (list) {
        // The list is cleared before the folder is looked up. An unknown name therefore shows an
        // empty list under that name.
        list->RemoveAll();
    }
    if (CControlUI* folderText = manager.FindControl("FolderText")) {
        folderText->SetText(name);
    }
    TiXmlElement* folder = store.FindFolder(name);
    if (!folder) {
        return;
    }
    bool changed = false;
    for (TiXmlElement* media = folder->FirstChildElement(); media; media = media->NextSiblingElement()) {
        if (!LibraryStore::EqualsIgnoreCase(media->ValueStr(), "media")) {
            continue;
        }
        std::string id = LibraryStore::GetAttr(media, "id");
        // A media element without an id gets a fresh one and a save. If NewSongId gives "", the
        // row keeps an empty id, which FindItemById never matches.
        if (id.empty()) {
            id = LibraryStore::NewSongId();
            if (!id.empty()) {
                LibraryStore::SetAttr(media, "id", id);
                changed = true;
            }
        }
        if (list) {
            list->Add(
                MakeSongItem(LibraryStore::GetAttr(media, "name"), id, LibraryStore::GetAttr(media, "url")));
        }
    }
    // One save for the whole fill, however many songs were given ids.
    if (changed) {
        store.Save();
    }
}

LRESULT SongListView::OnAddSong(WPARAM wParam, bool& handled) {
    if (wParam == 0) {
        return 0;
    }
    const auto& request = *reinterpret_cast<const SongRequest*>(wParam);
    // A supplied id is used as sent; otherwise a new one is made here.
    const std::string id =
        request.hasId ? std::string(BufferText(request.songId)) : LibraryStore::NewSongId();
    // AppendSong adds to the first folder and gives null only before Open. In that case the item
    // below is built from the raw request texts.
    const TiXmlElement* media = store.AppendSong(BufferText(request.folderName), BufferText(request.songName),
                                                 BufferText(request.url), id);
    // saveNow is set on the last song of a folder import, so one save covers the whole folder.
    if (request.saveNow) {
        store.Save();
    }
    // The item shows what the library holds (the store limits and repairs the texts), so
    // the song looks and is found the same way after the next start.
    CControlUI* item =
        media ? MakeSongItem(LibraryStore::GetAttr(media, "name"), LibraryStore::GetAttr(media, "id"),
                             LibraryStore::GetAttr(media, "url"))
              : MakeSongItem(std::string(BufferText(request.songName)), id,
                             std::string(BufferText(request.url)));
    if (CListUI* list = List()) {
        list->Add(item);
    } else {
        // With no list to own the item, it is freed here.
        delete item;
    }
    handled = true;
    return 0;
}

LRESULT SongListView::OnPlaySongById(WPARAM wParam, bool& handled) {
    if (wParam == 0) {
        return 0;
    }
    if (!List()) {
        return 0;
    }
    const auto& request = *reinterpret_cast<const SongRequest*>(wParam);
    if (CControlUI* item = FindItemById(BufferText(request.songId))) {
        ActivateSongItem(item);
    }
    handled = true;
    return 0;
}

LRESULT SongListView::OnListReload(WPARAM wParam, bool& handled) {
    // A null or empty name is ignored, but the message still counts as handled.
    const auto* name = reinterpret_cast<const char*>(wParam);
    if (name && *name) {
        FillSongList(std::string(BufferText(name)));
    }
    handled = true;
    return 0;
}

CControlUI* SongListView::FindItemById(std::string_view id) const {
    CListUI* list = List();
    // An empty id never matches, so rows without an id cannot be found by id.
    if (!list || id.empty()) {
        return nullptr;
    }
    for (int i = 0; i < list->GetCount(); ++i) {
        CControlUI* item = list->GetItemAt(i);
        CControlUI* label = manager.FindSubControlByName(item, NAME_LABEL);
        if (label && LibraryStore::EqualsIgnoreCase(label->GetUserData(), id)) {
            return item;
        }
    }
    return nullptr;
}

void SongListView::ActivateSongItem(CControlUI* item) {
    CListUI* list = List();
    if (!item || !list) {
        return;
    }
    // SetDbCurSel records the activated row. Step reads that row back with GetDbCurSel, not the
    // ordinary selection.
    list->SetDbCurSel(list->GetItemIndex(item));
    manager.SendNotify(item, "itemactivate", 0, 0, false);
}

void SongListView::OnItemActivate(CControlUI* item) {
    if (!item) {
        return;
    }
    const std::string url = item->GetUserData();
    // An item without a url does nothing, not even recording the last song.
    if (url.empty()) {
        return;
    }
    host.SetPlayLocation(url.c_str());
    std::string id;
    if (CControlUI* label = manager.FindSubControlByName(item, NAME_LABEL)) {
        id = label->GetUserData();
        const std::string name = label->GetText();
        host.ShowPlayingTitle(PLAYING_TITLE_PREFIX + name);
        if (CControlUI* title = manager.FindControl("SongTitle")) {
            title->SetText(name);
        }
    }
    CProgressUI* progress = AsProgress(manager.FindControl("ProgressSlider"));
    CControlUI* timeText = manager.FindControl("musiclength");
    if (progress && timeText) {
        progress->SetValue(0);
        progress->SetMidValue(0);
        timeText->SetText(LOCATING_TEXT);
    }
    // Without a label, id stays "" and an empty last-song id is stored.
    store.SetLastSong(id);
    host.ReleasePlayRequest();
}

void SongListView::PlayPrevious() {
    Step(-1);
}

void SongListView::PlayNext() {
    Step(+1);
}

void SongListView::Step(int direction) {
    CControlUI* play = manager.FindControl("play");
    CControlUI* pause = manager.FindControl("pause");
    if (play && pause) {
        // Stepping first shows the play button and hides pause, and tells the tray menu that
        // playback stopped. This happens even when no neighbour row exists.
        play->SetVisible(true);
        pause->SetVisible(false);
    }
    const HWND trayMenu = host.GetTrayMenuWindow();
    if (IsWindow(trayMenu)) {
        PostMessage(trayMenu, WM_PLAYER_EVENT, 0, PLAYER_EVENT_STOPPED);
    }
    CListUI* list = List();
    if (!list) {
        return;
    }
    // Without an activated item there is nothing to step from; the ordinary selection
    // does not count.
    const int current = list->GetDbCurSel();
    // Examples: current 3 and direction -1 give 2. With no activated row, current -1 stays -1.
    // Only an item that GetItemAt returns is activated.
    const int target = current >= 0 ? current + direction : current;
    if (CControlUI* item = list->GetItemAt(target)) {
        ActivateSongItem(item);
    }
}

void SongListView::RestoreLastSong() {
    const std::optional<std::string> lastSongId = store.GetLastSongId();
    // Without bakMedia the volume is not restored either.
    if (!lastSongId) {
        return;
    }
    if (CControlUI* item = FindItemById(*lastSongId)) {
        ActivateSongItem(item);
    }
    const std::optional<int> volume = store.GetVolume();
    if (!volume) {
        return;
    }
    if (CProgressUI* slider = AsProgress(manager.FindControl("VolumeSlider"))) {
        slider->SetValue(*volume);
    }
    // The 0 to 100 value times 100 gives BASS's global stream volume scale, so 100 becomes 10000.
    BASS_SetConfig(BASS_CONFIG_GVOL_STREAM, static_cast<DWORD>(*volume) * 100);
}

void SongListView::RemoveSongItem(CControlUI* item) {
    CListUI* list = List();
    // The menu may outlive its item (a folder import can refill the list meanwhile), so
    // the pointer is only followed while the list still holds it.
    if (!item || !list || list->GetItemIndex(item) < 0) {
        return;
    }
    CControlUI* label = manager.FindSubControlByName(item, NAME_LABEL);
    if (!label) {
        return;
    }
    // The id is read while the item is still in the list. DeleteSong then removes the song from
    // the store and saves.
    const std::string id = label->GetUserData();
    list->Remove(item);
    store.DeleteSong(id);
}

void SongListView::ClearSongList() {
    // Only an IDOK answer clears. The store is emptied and saved before the rows are removed.
    if (host.ConfirmClearList() != IDOK) {
        return;
    }
    store.ClearSongs();
    if (CListUI* list = List()) {
        list->RemoveAll();
    }
}
