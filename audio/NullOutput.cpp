/*
 * Drives the render callback from its own thread, paced by a steady clock. Each pass works out how
 * many frames are due since Open, renders whole blocks up to that count into a scratch block that
 * is then dropped, and sleeps until the next block falls due or Close sets stopping.
 */
#include "audio/NullOutput.h"

#include <chrono>
#include <vector>

namespace {

constexpr size_t BLOCK_FRAMES = 1024;

} // namespace

bool NullOutput::Open(uint32_t newRate, Render newRender) {
    rate = newRate;
    render = std::move(newRender);
    stopping = false;
    thread = std::thread([this] { Run(); });
    return true;
}

void NullOutput::Close() {
    {
        std::lock_guard lock(mutex);
        stopping = true;
    }
    wake.notify_all();
    if (thread.joinable()) {
        thread.join();
    }
}

void NullOutput::Run() {
    using Clock = std::chrono::steady_clock;
    std::vector<int16_t> block(BLOCK_FRAMES * 2);
    Clock::time_point start = Clock::now();
    uint64_t rendered = 0; // frames since start
    std::unique_lock lock(mutex);
    while (!stopping) {
        lock.unlock();
        auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
        // Frames are counted from the fixed start, so rounding never builds up drift, and a
        // partial block waits for the next wakeup.
        uint64_t due = static_cast<uint64_t>(elapsed.count()) * rate / 1000000;
        while (rendered + BLOCK_FRAMES <= due) {
            render(block.data(), BLOCK_FRAMES);
            rendered += BLOCK_FRAMES;
        }
        lock.lock();
        auto next = start + std::chrono::microseconds((rendered + BLOCK_FRAMES) * 1000000 / rate);
        wake.wait_until(lock, next, [&] { return stopping; });
    }
}
