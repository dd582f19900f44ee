#pragma once
// Shared helpers of the audio tests: fixture paths, waits with a time limit (so no test
// can hang), a recorder for sync callbacks, a capture of the mixer's output, and small
// signal measurements.
#include "audio/Bass.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace audiotest {

using namespace std::chrono_literals;

std::string Fixture(const std::string& name);
// A fixture file name as a test name part: "cbr440.mp3" -> "cbr440_mp3".
std::string AsTestName(const std::string& file);
std::string ReadFile(const std::string& path);
uint64_t FileSize(const std::string& path);
// Size of the ID3v2 tag at the start of an MP3 file's bytes, header included.
size_t Id3v2TagBytes(const std::string& bytes);

// Polls pred until it holds or timeout passes; returns its last value.
bool WaitUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout);

// A file in a fresh temporary folder, removed with the object.
class TempFile {
public:
    explicit TempFile(const std::string& contents, const std::string& name = "file");
    ~TempFile();
    const std::string& Path() const { return path; }

private:
    std::string folder;
    std::string path;
};

// Records the sync callbacks of streams: which kind fired, with what data, on which thread.
class SyncRecorder {
public:
    struct Event {
        DWORD type;
        DWORD data;
        DWORD channel;
        std::thread::id thread;
    };

    // Sets a sync through the public operation; returns its handle.
    HSYNC Attach(DWORD channel, DWORD type, QWORD param = 0);
    std::vector<Event> Events() const;
    size_t Count(DWORD type, DWORD data = ~0u) const;
    bool WaitFor(DWORD type, size_t count, std::chrono::milliseconds timeout, DWORD data = ~0u) const;

private:
    struct Slot {
        SyncRecorder* recorder;
        DWORD type;
    };
    static void Callback(HSYNC handle, DWORD channel, DWORD data, void* user);

    mutable std::mutex mutex;
    std::deque<Slot> slots; // stable addresses for the user pointers
    std::vector<Event> events;
};

// Collects what the mixer sends to the output while it exists.
class MixCapture {
public:
    MixCapture();
    ~MixCapture();
    std::vector<int16_t> Samples() const; // interleaved stereo

private:
    mutable std::mutex mutex;
    std::vector<int16_t> samples;
};

// count frames of a fixture decoded straight from frame on, as the library decodes them.
std::vector<int16_t> DecodeAt(const std::string& file, uint64_t frame, size_t count);

double Rms(const std::vector<int16_t>& samples);
// Frequency of a tone in interleaved stereo samples (left channel), from its zero crossings.
double ToneFrequency(const std::vector<int16_t>& samples, uint32_t rate);
// The samples from the first non-silent frame on.
std::vector<int16_t> FromFirstSound(const std::vector<int16_t>& samples);

} // namespace audiotest
