#pragma once
// The import of local MP3 files into the library: one file through the open-file dialog,
// or every MP3 file of one folder, in natural order of their names, while a modal dialog
// counts them. Every song reaches the main window as WM_ADD_SONG, like the web page's
// songs, so only the UI thread ever changes the library.
//
// Threads: ImportSingleFile, ImportFolder and ChooseFolder run on the UI thread.
// ScanFolderWorker runs on a thread of its own, one per folder import, that nobody waits
// for. It touches no control and no part of the library: it reaches the windows only with
// SendMessage, which blocks it until the UI thread has handled the message (so the records
// it sends may live on its stack), and with one PostMessage (WM_CLOSE). Before each it
// checks that the window still exists. When the message loop has ended, its sends return
// at once unhandled and it runs to its end without changing anything.
#include <string>
#include <vector>

#include "platform/TextCodec.h"
#include "platform/WinTypes.h"

class CPaintManagerUI;

// What the worker is given. The worker owns it and frees it when it ends, after its last
// message, whose wParam points into it.
struct ImportJob {
    std::string folderPath;           // the chosen folder, as the file system names it
    char listName[TEXT_BUFFER_BYTES]; // the text of "FolderText" when the import began
    HWND progressWindow;
    HWND mainWindow;
};

// One MP3 file found in the folder.
struct ScanEntry {
    char songName[TEXT_BUFFER_BYTES]; // the file name without its last extension
    char path[TEXT_BUFFER_BYTES];     // the folder path, "/" and the file name
};

class LocalImport {
public:
    // The list the single-file import adds to; the folder import adds to the shown list.
    static constexpr const char* SINGLE_FILE_LIST = "默认列表";

    // The main window's paint manager: its window is the dialogs' owner and the songs'
    // receiver, and it holds "ListMusic" and "FolderText".
    explicit LocalImport(CPaintManagerUI& manager) : manager(manager) {}

    // Adds the file the user picks; the library is saved with its next change.
    void ImportSingleFile();
    // Asks for a folder and imports it.
    void ImportFolder();
    // Imports the MP3 files of a folder, running the progress dialog modally until the
    // worker closes it. Nothing happens without "ListMusic" and "FolderText" or when the
    // folder does not exist.
    void ImportFolder(const std::string& folderPath);
    // The folder the user picks, or "" on cancel.
    std::string ChooseFolder();

    // The worker: scans job->folderPath, sorts, sends one WM_ADD_SONG per song (the last
    // one saving the library), reports to the progress dialog, closes it and has the list
    // refilled. Takes ownership of the job. Returns 0.
    static DWORD ScanFolderWorker(ImportJob* job);
    // Natural order of two song names (digit runs by value, letters ignoring case):
    // negative, zero or positive.
    static int CompareSongNames(const char* a, const char* b);

    // The MP3 files of the folder (not of its sub-folders), in the order the file system
    // lists them. A file whose path does not fit the library's 259 bytes, or whose path is
    // not UTF-8, is left out and counted in `skipped`. False when the folder can't be read.
    static bool ScanFolder(const std::string& folderPath, std::vector<ScanEntry>& found, int& skipped);
    // Ascending by CompareSongNames; entries with equal names keep their order.
    static void SortScanEntries(std::vector<ScanEntry>& entries);

private:
    bool HasListControls() const;
    void PlaceProgressDialog(HWND dialog) const;

    CPaintManagerUI& manager;
};
