#pragma once
// Opening a URL with the desktop's handler (a web address in the default browser), in the
// manner of ShellExecute "open".
//
// Threads: the UI thread only (it goes through Qt's desktop services).
#include <string>

// True when a handler accepted the URL. The URL is UTF-8 text.
bool OpenUrl(const std::string& url);
