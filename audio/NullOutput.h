#pragma once
// A silent output that behaves like an ideal device: a thread with a clock pulls frames
// at exactly the output rate, so positions advance and streams end in real time without
// a sound card. The thread calls Render with no lock held; the lock only guards stopping.
#include "audio/AudioOutput.h"

#include <condition_variable>
#include <mutex>
#include <thread>

class NullOutput : public AudioOutput {
public:
    ~NullOutput() override { Close(); }
    bool Open(uint32_t rate, Render render) override;
    void Close() override;
    const char* Name() const override { return "null"; }

private:
    void Run();

    Render render;
    uint32_t rate = 0; // Hz
    std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    std::thread thread;
};
