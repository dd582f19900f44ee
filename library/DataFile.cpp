/*
 * Implements the data file's whole-file operations with plain POSIX calls: ReadAll reads a regular
 * file to its real end, Replace writes "<path>.tmp-XXXXXX" and renames it over the path, and
 * KeepCopy and MoveAside put a damaged file under a ".bad-" name from BadSuffix, numbered by
 * CopyName until one is free. FolderOf and NameOf keep temporaries, copies and folder flushes in
 * the file's own folder.
 */
#include "library/DataFile.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* TEMP_MARK = ".tmp-";
// RemoveStaleTemporaries accepts only names exactly this many characters longer than the prefix,
// so it has to match the count of X's that mkostemp replaces.
constexpr size_t TEMP_RANDOM_LENGTH = 6; // the XXXXXX of mkostemp

// A bare name lies in the current folder ".", and "/a" gives "/" rather than an empty string;
// "lib/data.xml" gives "lib".
std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// write may take fewer bytes than asked or be interrupted by a signal, so this loops until every
// byte is out; EINTR retries, and any other error returns false.
bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

bool SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Candidate names for a kept copy, the first free one wins.
std::string CopyName(const std::string& path, const std::string& suffix, int attempt) {
    return attempt == 1 ? path + suffix : path + suffix + "-" + std::to_string(attempt);
}

constexpr int MAX_COPY_ATTEMPTS = 1000;

} // namespace

DataFile::ReadStatus DataFile::ReadAll(const std::string& path, std::string& bytes) {
    bytes.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return errno == ENOENT ? ReadStatus::Missing : ReadStatus::Unreadable;
    }
    struct stat info;
    // Sizing the buffer by st_size only makes sense for a regular file, so folders and devices are
    // refused as Unreadable.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return ReadStatus::Unreadable;
    }
    bytes.resize(static_cast<size_t>(info.st_size));
    size_t filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            // The file may have grown since fstat; read on until the end.
            bytes.resize(bytes.size() + 4096);
        }
        const ssize_t got = ::read(fd, bytes.data() + filled, bytes.size() - filled);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            ::close(fd);
            bytes.clear();
            return ReadStatus::Unreadable;
        }
        if (got == 0) {
            break;
        }
        filled += static_cast<size_t>(got);
    }
    ::close(fd);
    // Cuts the buffer back to the bytes actually read, so a file that shrank after fstat leaves no
    // zero padding and one that grew leaves no unused 4096-byte tail.
    bytes.resize(filled);
    return ReadStatus::Ok;
}

bool DataFile::Replace(const std::string& path, std::string_view bytes, bool sync) {
    // mkostemp replaces the six trailing X's with a unique part and creates the file with mode
    // 0600, which a new library file keeps.
    std::string temp = path + TEMP_MARK + std::string(TEMP_RANDOM_LENGTH, 'X');
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat old;
    bool ok = true;
    // Only an existing regular file passes on its permission bits; a failing fchmod fails the save
    // before anything is written.
    if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
        ok = ::fchmod(fd, old.st_mode & 07777) == 0;
    }
    ok = ok && WriteAll(fd, bytes);
    // Without the flush a power loss after the rename could leave the new name on an
    // empty or partly written file.
    ok = ok && (!sync || ::fsync(fd) == 0);
    // close runs even after an earlier failure so the descriptor is not left open, and an error
    // from close also fails the save.
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    if (sync) {
        // The rename is done and visible; a failing folder flush only weakens its
        // durability, so it does not turn the save into a failure.
        SyncFolder(FolderOf(path));
    }
    return true;
}

std::string DataFile::BadSuffix() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, ".bad-%Y%m%d-%H%M%S", &local);
    return text;
}

std::string DataFile::FindKeptCopy(const std::string& path, std::string_view bytes) {
    const std::string prefix = NameOf(path) + ".bad-";
    const std::string folder = FolderOf(path);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) {
        return {};
    }
    std::string found;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.compare(0, prefix.size(), prefix) != 0) {
            continue;
        }
        const std::string candidate = folder + "/" + name;
        struct stat info;
        std::string content;
        // The size check runs before ReadAll, so only regular files of the same size are read and
        // compared byte for byte.
        if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            static_cast<size_t>(info.st_size) == bytes.size() &&
            ReadAll(candidate, content) == ReadStatus::Ok && content == bytes) {
            found = candidate;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

std::string DataFile::KeepCopy(const std::string& path, std::string_view bytes) {
    // A damaged file that no save has replaced yet is met again at every start; one copy
    // of it is enough.
    if (std::string existing = FindKeptCopy(path, bytes); !existing.empty()) {
        return existing;
    }
    const std::string suffix = BadSuffix();
    for (int attempt = 1; attempt <= MAX_COPY_ATTEMPTS; ++attempt) {
        const std::string name = CopyName(path, suffix, attempt);
        // O_EXCL makes the create fail with EEXIST on a taken name instead of overwriting an
        // earlier copy, and that sends the loop on to the next numbered name.
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) {
                continue;
            }
            return {};
        }
        // The copy is flushed whatever the caller's sync setting; a short write or a failed flush
        // removes the partial copy and returns "".
        bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
        ok = (::close(fd) == 0) && ok;
        if (!ok) {
            ::unlink(name.c_str());
            return {};
        }
        SyncFolder(FolderOf(path));
        return name;
    }
    return {};
}

std::string DataFile::MoveAside(const std::string& path) {
    const std::string suffix = BadSuffix();
    for (int attempt = 1; attempt <= MAX_COPY_ATTEMPTS; ++attempt) {
        const std::string name = CopyName(path, suffix, attempt);
        // A plain rename would replace a copy kept earlier under the same name.
        int result = ::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE);
        if (result != 0 && errno == EINVAL) {
            // The file system can't refuse to replace; look first instead.
            struct stat info;
            // lstat, not stat, so that a symbolic link at the name counts as taken even when it
            // points nowhere.
            if (::lstat(name.c_str(), &info) == 0) {
                continue;
            }
            result = ::rename(path.c_str(), name.c_str());
        }
        if (result == 0) {
            SyncFolder(FolderOf(path));
            return name;
        }
        // EEXIST from RENAME_NOREPLACE means the name is taken, so the next attempt follows; any
        // other error ends the search with "".
        if (errno != EEXIST) {
            return {};
        }
    }
    return {};
}

void DataFile::RemoveStaleTemporaries(const std::string& path) {
    const std::string prefix = NameOf(path) + TEMP_MARK;
    const std::string folder = FolderOf(path);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) {
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        // The exact length keeps names that merely start with the prefix but have a longer tail;
        // unlinkat works relative to the open folder, so no full path is built.
        if (name.size() == prefix.size() + TEMP_RANDOM_LENGTH &&
            name.compare(0, prefix.size(), prefix) == 0) {
            ::unlinkat(::dirfd(dir), name.c_str(), 0);
        }
    }
    ::closedir(dir);
}
