/*
 * Brings local MP3 files into the library without touching it directly: each song is packed into a
 * zeroed SongRequest and sent to the main window as WM_ADD_SONG. A single file is handled on the
 * UI thread in one send. A folder import creates the progress dialog, hands a heap ImportJob to a
 * detached thread running ScanFolderWorker, and runs the dialog modally until that thread posts
 * WM_CLOSE. The worker scans the folder, reports the total, sorts by natural name order, and sends
 * the songs one by one with progress after each. It then asks the main window to refill the list
 * named in the job.
 */
#include "library/LocalImport.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string_view>
#include <system_error>
#include <thread>

#include "library/CImportLocalFilePrgDlg.h"
#include "library/LibraryStore.h"
#include "library/SongRequest.h"
#include "platform/FileDialogs.h"
#include "platform/Messages.h"
#include "platform/NaturalCompare.h"
#include "platform/Paths.h"
#include "platform/WindowOps.h"
#include "ui/CControlUI.h"
#include "ui/CPaintManagerUI.h"
#include "windows/CMsgBox.h"
#include "windows/WindowProtocol.h"

namespace {

constexpr const char* FOLDER_TITLE = "请选择文件夹";
constexpr const char* PATH_NOT_STORABLE =
    "无法导入这个文件：它的完整路径超过 259 字节，或文件名不是有效的 UTF-8 文本。";
constexpr const char* MP3_EXTENSION = ".mp3";
// Between two songs, so that the UI thread gets its turn and the list grows visibly.
constexpr auto SONG_PAUSE = std::chrono::milliseconds(1);

// Everything after the last slash; a path without one is taken whole.
std::string_view FileNamePart(std::string_view path) {
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The name without its last extension; a name without a dot is taken whole.
std::string_view SongNameOf(std::string_view fileName) {
    // With no dot, rfind gives npos and substr keeps the whole name. "a.b.mp3" gives "a.b", and
    // ".mp3" gives "".
    return fileName.substr(0, fileName.rfind('.'));
}

bool IsMp3Name(std::string_view fileName) {
    // Only the text from the last dot counts, compared ignoring ASCII case. "X.MP3" qualifies,
    // "x.mp3.bak" does not, and "mp3" has no dot.
    const size_t dot = fileName.rfind('.');
    return dot != std::string_view::npos &&
           LibraryStore::EqualsIgnoreCase(fileName.substr(dot), MP3_EXTENSION);
}

bool IsDirectory(const std::string& folder, const dirent& entry) {
    if (entry.d_type != DT_UNKNOWN && entry.d_type != DT_LNK) {
        return entry.d_type == DT_DIR;
    }
    // The entry's type is not known, or it is a link: what it leads to decides.
    struct stat info;
    // A stat failure counts as not a folder. A dangling link named "x.mp3" is therefore kept as a
    // file, while a link to a folder is skipped.
    return ::stat((folder + entry.d_name).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

void SendSongs(const ImportJob& job, const std::vector<ScanEntry>& entries) {
    const size_t count = entries.size();
    // Counting from 1 makes j both the number of songs handled so far, sent as progress, and equal
    // to count on the last song.
    for (size_t j = 1; j <= count; ++j) {
        const ScanEntry& entry = entries[j - 1];
        if (IsWindow(job.mainWindow)) {
            // The record lives on this stack, which works because SendMessage returns only after
            // it is handled. Zeroing leaves hasId unset, so the main window makes a new id for
            // each song.
            SongRequest request{};
            CopyUtf8(request.folderName, job.listName);
            CopyUtf8(request.songName, entry.songName);
            CopyUtf8(request.url, entry.path);
            // One save for the whole folder, with its last song.
            request.saveNow = j == count ? 1 : 0;
            SendMessage(job.mainWindow, WM_ADD_SONG, reinterpret_cast<WPARAM>(&request), 0);
        }
        if (IsWindow(job.progressWindow)) {
            SendMessage(job.progressWindow, WM_IMPORT_PROGRESS, j, 0);
        }
        std::this_thread::sleep_for(SONG_PAUSE);
    }
}

} // namespace

// No save is asked for (saveNow stays 0), so the song reaches the file with the library's next
// save.
void LocalImport::ImportSingleFile() {
    const HWND mainWindow = manager.GetPaintWindow();
    const std::string path =
        GetOpenFileName(mainWindow, {{"音乐文件(*.mp3)", "*.mp3"}, {"mp3文件(*.mp3)", "*.mp3"}});
    if (path.empty()) {
        return;
    }
    // A path the library can't hold whole would name another file once cut.
    if (path.size() > TEXT_MAX_BYTES || !IsValidUtf8(path)) {
        CMsgBox::Ask(mainWindow, PATH_NOT_STORABLE);
        return;
    }
    SongRequest request{};
    CopyUtf8(request.url, path);
    CopyUtf8(request.songName, SongNameOf(FileNamePart(path)));
    CopyUtf8(request.folderName, SINGLE_FILE_LIST);
    SendMessage(mainWindow, WM_ADD_SONG, reinterpret_cast<WPARAM>(&request), 0);
}

void LocalImport::ImportFolder() {
    // The controls are checked before the folder dialog opens, so no folder is asked for when
    // there is nowhere to show songs.
    if (HasListControls()) {
        ImportFolder(ChooseFolder());
    }
}

std::string LocalImport::ChooseFolder() {
    return BrowseForFolder(manager.GetPaintWindow(), FOLDER_TITLE);
}

bool LocalImport::HasListControls() const {
    return manager.FindControl("ListMusic") != nullptr && manager.FindControl("FolderText") != nullptr;
}

void LocalImport::ImportFolder(const std::string& folderPath) {
    if (!HasListControls() || folderPath.empty() || !PathFileExists(folderPath)) {
        return;
    }
    const HWND mainWindow = manager.GetPaintWindow();
    // The dialog deletes itself when its window is gone; its size comes from the skin.
    auto* dialog = new CImportLocalFilePrgDlg();
    dialog->SetSkinPath(CImportLocalFilePrgDlg::SKIN_FILE);
    dialog->Create(mainWindow, "", WS_VISIBLE | WS_OVERLAPPEDWINDOW, 0, 0, 0, 0, 0);
    auto* job = new ImportJob{folderPath, {}, dialog->GetHWND(), mainWindow};
    // The list name is copied now, so switching the shown list during the import does not change
    // where the songs go.
    CopyUtf8(job->listName, manager.FindControl("FolderText")->GetText());
    try {
        std::thread(ScanFolderWorker, job).detach();
    } catch (const std::system_error&) {
        // No worker: nothing would ever close the dialog.
        delete job;
        // The dialog is destroyed here because no worker exists to post WM_CLOSE to it. The job is
        // deleted because no worker took ownership.
        DestroyWindow(dialog->GetHWND());
        return;
    }
    PlaceProgressDialog(dialog->GetHWND());
    // Returns once the worker has closed the dialog, which has deleted itself by then.
    dialog->DoModal();
}

void LocalImport::PlaceProgressDialog(HWND dialog) const {
    const RECT list = manager.FindControl("ListMusic")->GetPos();
    RECT rc;
    GetWindowRect(dialog, &rc);
    // Centred on the list's width measured from the window's left edge, just over its top.
    POINT at{((list.right - list.left) - (rc.right - rc.left)) / 2, list.top - 1};
    ClientToScreen(manager.GetPaintWindow(), &at);
    SetWindowPos(dialog, nullptr, at.x, at.y, 0, 0, SWP_NOZORDER | SWP_NOSIZE);
}

DWORD LocalImport::ScanFolderWorker(ImportJob* job) {
    // The job is freed only on return, after the WM_LIST_RELOAD send. That send blocks until the
    // main window has used listName.
    const std::unique_ptr<ImportJob> owned(job);
    std::vector<ScanEntry> entries;
    int skipped = 0;
    if (!job->folderPath.empty() && ScanFolder(job->folderPath, entries, skipped)) {
        if (IsWindow(job->progressWindow)) {
            // The total is sent before sorting, together with the count of files left out.
            SendMessage(job->progressWindow, WM_IMPORT_TOTAL, entries.size(), skipped);
        }
        SortScanEntries(entries);
        SendSongs(*job, entries);
    }
    // WM_CLOSE is posted even when the scan failed, so the modal loop in ImportFolder always ends.
    if (IsWindow(job->progressWindow)) {
        PostMessage(job->progressWindow, WM_CLOSE, 0, 0);
    }
    if (IsWindow(job->mainWindow)) {
        SendMessage(job->mainWindow, WM_LIST_RELOAD, reinterpret_cast<WPARAM>(job->listName), 0);
    }
    return 0;
}

bool LocalImport::ScanFolder(const std::string& folderPath, std::vector<ScanEntry>& found, int& skipped) {
    // A trailing slash is added so folder plus entry name forms a path. "." and ".." fail
    // IsMp3Name and are skipped before any stat.
    const std::string folder = folderPath.ends_with('/') ? folderPath : folderPath + '/';
    DIR* directory = ::opendir(folder.c_str());
    if (directory == nullptr) {
        return false;
    }
    while (const dirent* entry = ::readdir(directory)) {
        const std::string_view name = entry->d_name;
        if (!IsMp3Name(name) || IsDirectory(folder, *entry)) {
            continue;
        }
        const std::string path = folder + entry->d_name;
        if (path.size() > TEXT_MAX_BYTES || !IsValidUtf8(path)) {
            ++skipped;
            continue;
        }
        ScanEntry& scanned = found.emplace_back();
        CopyUtf8(scanned.songName, SongNameOf(name));
        CopyUtf8(scanned.path, path);
    }
    ::closedir(directory);
    return true;
}

void LocalImport::SortScanEntries(std::vector<ScanEntry>& entries) {
    // A stable sort keeps the readdir order among names that CompareSongNames ranks equal.
    std::stable_sort(entries.begin(), entries.end(), [](const ScanEntry& a, const ScanEntry& b) {
        return CompareSongNames(a.songName, b.songName) < 0;
    });
}

int LocalImport::CompareSongNames(const char* a, const char* b) {
    return NaturalCompare(a, b);
}
