/*
 * Runs queued sync events one at a time on a dedicated thread. Post appends under the mutex and
 * wakes Run, which pops the oldest event, records its channel in running and calls it with the
 * lock released. Forget waits on that record and the idle signal to outlast a callback of a freed
 * channel.
 */
#include "audio/SyncDispatcher.h"

#include <algorithm>

void SyncDispatcher::Start() {
    std::lock_guard lock(mutex);
    if (thread.joinable()) {
        return;
    }
    stopping = false;
    thread = std::thread([this] { Run(); });
}

void SyncDispatcher::Stop() {
    {
        std::lock_guard lock(mutex);
        stopping = true;
        // Clearing the queue means events posted before Stop never run.
        queue.clear();
    }
    wake.notify_all();
    if (thread.joinable()) {
        thread.join();
    }
}

void SyncDispatcher::Post(const std::vector<SyncEvent>& events) {
    {
        std::lock_guard lock(mutex);
        if (stopping) {
            return;
        }
        queue.insert(queue.end(), events.begin(), events.end());
    }
    wake.notify_one();
}

void SyncDispatcher::Forget(DWORD channel) {
    std::unique_lock lock(mutex);
    std::erase_if(queue, [channel](const SyncEvent& e) { return e.channel == channel; });
    // The dispatcher thread itself skips the wait, since it would wait forever on its own
    // callback.
    if (std::this_thread::get_id() != thread.get_id()) {
        idle.wait(lock, [&] { return running != channel; });
    }
}

void SyncDispatcher::Run() {
    std::unique_lock lock(mutex);
    for (;;) {
        wake.wait(lock, [&] { return stopping || !queue.empty(); });
        if (stopping) {
            return;
        }
        SyncEvent event = queue.front();
        queue.pop_front();
        running = event.channel;
        lock.unlock();
        if (event.freeChannel) {
            freeChannel(event.channel);
        } else {
            event.proc(event.sync, event.channel, event.data, event.user);
        }
        lock.lock();
        running = 0;
        idle.notify_all();
    }
}
