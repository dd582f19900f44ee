#pragma once
// The single-instance guard's lock: a per-user lock file held with flock(2) for the rest
// of the process. The kernel lets go of it when the process ends, however it ends, so a
// crash never keeps a later start from becoming the first instance.
//
// Threads: any thread.
#include <string>

class InstanceLock {
public:
    // The name of the lock file (and of the local socket the first instance listens on).
    static constexpr const char* NAME = "KESTRIX_YY_XX_SS_UU_MM";

    // $XDG_RUNTIME_DIR/KESTRIX_YY_XX_SS_UU_MM; without a usable XDG_RUNTIME_DIR,
    // /tmp/KESTRIX_YY_XX_SS_UU_MM-<uid>, so that users never share one.
    static std::string DefaultPath();

    // Takes the lock at DefaultPath(). True when this process is the first instance: it now
    // holds the lock (or held it already), or the lock could not be made at all (the
    // program then runs as the first instance, as the system does when its mapping can't
    // be created). False only when another process holds it.
    static bool TryAcquire();
    // The same at a given path (tests).
    static bool TryAcquireAt(const std::string& path);
};
