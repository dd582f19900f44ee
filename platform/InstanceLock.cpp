#include "platform/InstanceLock.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::mutex heldMutex;
// Paths whose lock this process holds, with the descriptor that holds it. The descriptors
// stay open until the process ends; that is what keeps the lock.
std::map<std::string, int>& HeldLocks() {
    static auto* held = new std::map<std::string, int>();
    return *held;
}

} // namespace

std::string InstanceLock::DefaultPath() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat info;
    if (runtime && runtime[0] == '/' && ::stat(runtime, &info) == 0 && S_ISDIR(info.st_mode) &&
        ::access(runtime, W_OK | X_OK) == 0) {
        std::string folder = runtime;
        if (folder.back() != '/') {
            folder += '/';
        }
        return folder + NAME;
    }
    return std::string("/tmp/") + NAME + "-" + std::to_string(::getuid());
}

bool InstanceLock::TryAcquire() {
    return TryAcquireAt(DefaultPath());
}

bool InstanceLock::TryAcquireAt(const std::string& path) {
    std::lock_guard lock(heldMutex);
    if (HeldLocks().count(path)) {
        return true;
    }
    // O_NOFOLLOW: in a shared folder like /tmp, never follow a link someone else planted.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        return true;
    }
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::getuid()) {
        // Not a lock file of ours: it can't tell whether another instance runs.
        ::close(fd);
        return true;
    }
    int result;
    do {
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        const bool heldElsewhere = errno == EWOULDBLOCK;
        ::close(fd);
        return !heldElsewhere;
    }
    HeldLocks()[path] = fd;
    return true;
}
