/*
 * Implements the audio test helpers. A global gtest environment starts the library once per test
 * process and shuts the engine down at the end. The helpers are file and fixture utilities, timed
 * polling, a sync recorder whose callbacks may arrive on other threads, a tap on the mixer's
 * output, and simple signal measures over interleaved stereo int16 samples. SyncRecorder and
 * MixCapture guard their collected data with a mutex because library threads write into it while
 * the test thread reads copies.
 */
#include "AudioTestSupport.h"

#include "audio/AudioEngine.h"
#include "audio/FileSource.h"
#include "audio/Mp3Decoder.h"
#include "audio/Mp3Probe.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace audiotest {

namespace {

// Every test process starts the library once on SDL's dummy driver (set by the test
// registration) and shuts it down at the end, so the leak checker sees every thread gone.
class EngineEnvironment : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_EQ(BASS_Init(-1, 44100, 0, nullptr, nullptr), 1); }
    void TearDown() override { AudioEngine::Instance().Shutdown(); }
};

// Registered at static initialisation, so the environment exists before any test runs; gtest takes
// ownership of the object.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new EngineEnvironment);

} // namespace

std::string Fixture(const std::string& name) {
    return std::string(ORVANE_TEST_DATA) + "/audio/" + name;
}

std::string AsTestName(const std::string& file) {
    std::string name = file;
    for (char& c : name) {
        // The cast keeps negative chars, such as UTF-8 bytes, valid for isalnum.
        if (!std::isalnum(static_cast<unsigned char>(c))) {
            c = '_';
        }
    }
    return name;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

uint64_t FileSize(const std::string& path) {
    struct stat st {};
    // A missing file gives 0, the same as an empty one.
    return stat(path.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
}

size_t Id3v2TagBytes(const std::string& bytes) {
    auto b = [&](size_t i) { return static_cast<size_t>(static_cast<uint8_t>(bytes[i])); };
    // Expects at least 10 bytes. The size in bytes 6 to 9 holds 7 bits per byte; for example 00 00
    // 08 00 gives 8 << 7 = 1024, plus the 10-byte header, which makes 1034.
    return 10 + ((b(6) << 21) | (b(7) << 14) | (b(8) << 7) | b(9));
}

bool WaitUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!pred()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return pred();
        }
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

TempFile::TempFile(const std::string& contents, const std::string& name) {
    char pattern[] = "/tmp/orvane-audio-XXXXXX";
    folder = mkdtemp(pattern);
    path = folder + "/" + name;
    std::ofstream(path, std::ios::binary) << contents;
}

TempFile::~TempFile() {
    unlink(path.c_str());
    rmdir(folder.c_str());
}

HSYNC SyncRecorder::Attach(DWORD channel, DWORD type, QWORD param) {
    Slot* slot;
    {
        std::lock_guard lock(mutex);
        // ONETIME is stripped from the stored type so that Count and WaitFor match on the plain
        // sync kind.
        slots.push_back({this, type & ~BASS_SYNC_ONETIME});
        slot = &slots.back();
    }
    // The lock is released before the sync is set, so a callback that fires at once, even on this
    // thread, can take the mutex without blocking.
    return BASS_ChannelSetSync(channel, type, param, Callback, slot);
}

void SyncRecorder::Callback(HSYNC, DWORD channel, DWORD data, void* user) {
    auto* slot = static_cast<Slot*>(user);
    std::lock_guard lock(slot->recorder->mutex);
    slot->recorder->events.push_back({slot->type, data, channel, std::this_thread::get_id()});
}

std::vector<SyncRecorder::Event> SyncRecorder::Events() const {
    std::lock_guard lock(mutex);
    return events;
}

size_t SyncRecorder::Count(DWORD type, DWORD data) const {
    std::lock_guard lock(mutex);
    size_t count = 0;
    for (const Event& e : events) {
        // A data of ~0u matches any data.
        count += e.type == type && (data == ~0u || e.data == data);
    }
    return count;
}

bool SyncRecorder::WaitFor(DWORD type, size_t count, std::chrono::milliseconds timeout, DWORD data) const {
    return WaitUntil([&] { return Count(type, data) >= count; }, timeout);
}

MixCapture::MixCapture() {
    // The tap receives count stereo frames, which are appended as count * 2 samples. The
    // destructor removes the tap so it never writes into a destroyed capture.
    AudioEngine::Instance().GetMixer().SetTap([this](const int16_t* frames, size_t count) {
        std::lock_guard lock(mutex);
        samples.insert(samples.end(), frames, frames + count * 2);
    });
}

MixCapture::~MixCapture() {
    AudioEngine::Instance().GetMixer().SetTap(nullptr);
}

std::vector<int16_t> MixCapture::Samples() const {
    std::lock_guard lock(mutex);
    return samples;
}

std::vector<int16_t> DecodeAt(const std::string& file, uint64_t frame, size_t count) {
    std::shared_ptr<ByteSource> source = FileSource::Open(Fixture(file), 0, 0);
    std::unique_ptr<Mp3Decoder> decoder = Mp3Decoder::Open(source, *Mp3Probe::Inspect(*source));
    std::vector<int16_t> samples(count * 2);
    size_t done = 0;
    // A failed seek returns an empty vector. A read with a non-Ok status still keeps its frames,
    // and then decoding stops.
    if (decoder->Seek(frame)) {
        while (done < count) {
            Decoder::Result r = decoder->Read(samples.data() + done * 2, count - done);
            done += r.frames;
            if (r.status != Decoder::Status::Ok) {
                break;
            }
        }
    }
    // Trims the buffer to the frames actually decoded.
    samples.resize(done * 2);
    return samples;
}

double Rms(const std::vector<int16_t>& samples) {
    if (samples.empty()) {
        return 0;
    }
    double sum = 0;
    for (int16_t s : samples) {
        sum += double(s) * s;
    }
    return std::sqrt(sum / samples.size());
}

double ToneFrequency(const std::vector<int16_t>& samples, uint32_t rate) {
    size_t frames = samples.size() / 2;
    size_t first = 0;
    size_t last = 0;
    size_t crossings = 0;
    for (size_t i = 1; i < frames; ++i) {
        // Counts rising crossings on the left channel only. Each pair of neighbouring crossings
        // spans one period.
        if (samples[(i - 1) * 2] < 0 && samples[i * 2] >= 0) {
            if (crossings == 0) {
                first = i;
            }
            last = i;
            ++crossings;
        }
    }
    // Takes (crossings − 1) periods over (last − first) frames. For example, 11 crossings spread
    // over 1002 frames at 44100 Hz give 10 × 44100 / 1002 ≈ 440 Hz. Fewer than two crossings give
    // 0.
    return crossings < 2 ? 0 : double(crossings - 1) * rate / double(last - first);
}

std::vector<int16_t> FromFirstSound(const std::vector<int16_t>& samples) {
    size_t i = 0;
    // Any sample with a magnitude of at least 64 counts as sound, on either channel.
    while (i < samples.size() && std::abs(samples[i]) < 64) {
        ++i;
    }
    // Rounds the index down to even so the result starts on a left sample. For example, a first
    // loud right sample at index 7 makes it start at 6.
    return std::vector<int16_t>(samples.begin() + static_cast<long>(i & ~size_t(1)), samples.end());
}

} // namespace audiotest
