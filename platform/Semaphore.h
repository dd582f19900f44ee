#pragma once
// A counting semaphore with a maximum count, in the manner of CreateSemaphore.
//
// Threads: every member may be called from any thread at the same time. Wait blocks the
// calling thread, so the UI thread should only ever Release.
#include <condition_variable>
#include <cstdint>
#include <mutex>

class Semaphore {
public:
    // Wait's timeout for "no time-out".
    static constexpr uint32_t INFINITE_WAIT = UINT32_MAX;

    // A maximum below 1 is taken as 1; the initial count is clamped to 0..maximum.
    Semaphore(long initialCount, long maximumCount);
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    // Adds releaseCount (at least 1) to the count and wakes that many waiters. When the new
    // count would pass the maximum, or releaseCount is below 1, it fails and changes nothing.
    // previousCount, when given, receives the count before a successful release.
    bool Release(long releaseCount = 1, long* previousCount = nullptr);

    // Takes one from the count, waiting up to timeoutMs milliseconds for it to become
    // positive (INFINITE_WAIT: as long as it takes; 0: just a test). True when one was taken,
    // false on time-out.
    bool Wait(uint32_t timeoutMs = INFINITE_WAIT);

    long Count() const;
    long Maximum() const { return maximum; }

private:
    mutable std::mutex mutex;
    std::condition_variable positive;
    long count = 0;   // guarded by mutex
    long maximum = 1; // fixed at construction
};
