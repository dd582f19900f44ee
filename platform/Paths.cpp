/*
 * Finds the executable's folder and the user's data folder from the process environment, and
 * checks or creates paths with stat and mkdir. The home folder lookup prefers an absolute HOME and
 * falls back to the password database.
 */
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QString>

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

bool IsDirectory(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
        return home;
    }
    // sysconf may report no limit (-1), in which case 16384 bytes is used as the buffer size.
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    struct passwd entry;
    struct passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir && found->pw_dir[0] == '/') {
        return found->pw_dir;
    }
    return {};
}

} // namespace

std::string GetInstancePath() {
    std::vector<char> buffer(4096);
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    // readlink does not terminate its text, and a result that fills the whole buffer may be cut
    // off, so only a shorter result is used. For example, "/usr/bin/app" gives "/usr/bin/".
    if (length > 0 && static_cast<size_t>(length) < buffer.size()) {
        std::string path(buffer.data(), static_cast<size_t>(length));
        const size_t slash = path.rfind('/');
        if (slash != std::string::npos) {
            return path.substr(0, slash + 1);
        }
    }
    if (QCoreApplication::instance()) {
        return QCoreApplication::applicationDirPath().toStdString() + "/";
    }
    return "./";
}

std::string GetLocalAppDataFolder() {
    if (const char* dataHome = std::getenv("XDG_DATA_HOME"); dataHome && dataHome[0] == '/') {
        std::string folder = dataHome;
        // Trailing slashes are trimmed, but a bare "/" is kept.
        while (folder.size() > 1 && folder.back() == '/') {
            folder.pop_back();
        }
        return folder;
    }
    const std::string home = HomeFolder();
    if (home.empty()) {
        return {};
    }
    return (home.back() == '/' ? home : home + "/") + ".local/share";
}

bool PathFileExists(const std::string& path) {
    struct stat info;
    return !path.empty() && ::stat(path.c_str(), &info) == 0;
}

bool CreateDirectory(const std::string& path) {
    if (path.empty()) {
        return false;
    }
    // Every prefix that ends before a "/", then the whole path.
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = slash == std::string::npos ? path : path.substr(0, slash);
        // The search starts at 1 so that a leading "/" yields no empty prefix: "/a/b" tries "/a"
        // and then "/a/b". Parts ending in "/" (from "//" or a trailing slash) are skipped.
        // EEXIST, or any error on a part that is already a folder, lets the walk go on.
        if (!part.empty() && part.back() != '/' && ::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST &&
            !IsDirectory(part)) {
            return false;
        }
        if (slash == std::string::npos) {
            break;
        }
    }
    // The final check also fails when the path is an existing file rather than a folder.
    return IsDirectory(path);
}
