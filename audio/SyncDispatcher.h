#pragma once
// Runs sync callbacks (and the freeing of streams that end with BASS_STREAM_AUTOFREE) on
// one thread of its own, in the order the mixer raised them, so that a callback that
// blocks never holds up the output device.
//
// Threads: the mixer posts (output thread, under the mixer's lock; the queue's lock is
// taken last and held only to queue); the dispatcher thread runs the callbacks with no
// lock held; Forget may be called from any thread.
#include "audio/Bass.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

struct SyncEvent {
    DWORD channel = 0;
    HSYNC sync = 0;
    SYNCPROC* proc = nullptr;
    void* user = nullptr;
    DWORD data = 0;
    bool freeChannel = false; // instead of a callback: free the channel (auto-free)
};

class SyncDispatcher {
public:
    explicit SyncDispatcher(std::function<void(DWORD)> freeChannel) : freeChannel(std::move(freeChannel)) {}
    ~SyncDispatcher() { Stop(); }

    void Start();
    // Drops events not yet run and joins the thread. Not from a callback.
    void Stop();
    void Post(const std::vector<SyncEvent>& events);
    // Drops the channel's queued events and, unless called from a callback, waits until no
    // callback of the channel runs; afterwards none starts.
    void Forget(DWORD channel);

private:
    void Run();

    const std::function<void(DWORD)> freeChannel;
    std::mutex mutex;
    std::condition_variable wake; // events queued, or stopping
    std::condition_variable idle; // a callback returned
    std::deque<SyncEvent> queue;
    DWORD running = 0; // channel whose callback runs now; 0 when none
    bool stopping = false;
    std::thread thread;
};
