/*
 * A count guarded by a mutex, with a condition variable that Release signals and Wait sleeps on.
 */
#include "platform/Semaphore.h"

#include <algorithm>
#include <chrono>

Semaphore::Semaphore(long initialCount, long maximumCount)
    : count(std::clamp(initialCount, 0L, std::max(1L, maximumCount))), maximum(std::max(1L, maximumCount)) {}

bool Semaphore::Release(long releaseCount, long* previousCount) {
    {
        std::lock_guard lock(mutex);
        // Comparing against maximum - count, instead of adding first, cannot overflow. With count
        // 2 and maximum 3, a release of 1 is accepted and a release of 2 is refused.
        if (releaseCount < 1 || releaseCount > maximum - count) {
            return false;
        }
        if (previousCount) {
            *previousCount = count;
        }
        count += releaseCount;
    }
    // Waiters are woken after the lock is released. For a release of several units all waiters are
    // woken, and each one rechecks the count before taking a unit.
    if (releaseCount == 1) {
        positive.notify_one();
    } else {
        positive.notify_all();
    }
    return true;
}

bool Semaphore::Wait(uint32_t timeoutMs) {
    std::unique_lock lock(mutex);
    const auto available = [this] { return count > 0; };
    if (timeoutMs == INFINITE_WAIT) {
        positive.wait(lock, available);
    } else if (!positive.wait_for(lock, std::chrono::milliseconds(timeoutMs), available)) {
        return false;
    }
    --count;
    return true;
}

long Semaphore::Count() const {
    std::lock_guard lock(mutex);
    return count;
}
