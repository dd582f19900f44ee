#pragma once
// The desktop's file dialogs: choosing one existing file, and choosing a folder. Each runs
// modally over its owner window (the owner keeps receiving messages, sends from other
// threads included) and returns the chosen path as UTF-8, or "" when the user cancels.
//
// Threads: the UI thread only.
#include <string>
#include <vector>

#include "platform/WinTypes.h"

struct FileDialogFilter {
    std::string label;   // what the filter list shows, "音乐文件(*.mp3)"
    std::string pattern; // names it shows, "*.mp3"; letter case is ignored
};

// The open-file dialog: one existing file, the first filter active. No title of its own.
std::string GetOpenFileName(HWND owner, const std::vector<FileDialogFilter>& filters);
// The folder chooser with a title.
std::string BrowseForFolder(HWND owner, const std::string& title);
