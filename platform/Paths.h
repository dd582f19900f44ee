#pragma once
// Folders and files the program finds its way by.
//
// Threads: any thread.
#include <string>

// The executable's folder, ending in "/" (the system's "instance path"): from
// /proc/self/exe, else from the running QCoreApplication, else "./".
std::string GetInstancePath();

// The user's local application-data folder, without a trailing "/": $XDG_DATA_HOME when it
// is set to an absolute path, else $HOME/.local/share (the home folder from the password
// database when HOME is unset). "" when neither can be found.
std::string GetLocalAppDataFolder();

// True when something (a file, a folder, anything) exists at the path; a dangling symbolic
// link does not count.
bool PathFileExists(const std::string& path);

// Creates the folder with mode 0700 (the XDG rule for data folders), and every missing
// folder above it: on a fresh account even ~/.local/share may not exist yet. True when the
// path is a folder afterwards.
bool CreateDirectory(const std::string& path);
