#include "audio/PlaySound.h"

#include "audio/AudioEngine.h"
#include "audio/WavDecoder.h"
#include "audio/WavFile.h"

#include <chrono>
#include <thread>

namespace {

// How often the caller looks whether the sound has ended.
constexpr std::chrono::milliseconds POLL_INTERVAL{5};
// An output that stops pulling (a device that vanished) cannot hold the caller longer
// than the sound's duration plus this.
constexpr std::chrono::seconds GRACE{2};

} // namespace

BOOL PlaySoundFile(const char* path) {
    std::optional<WavFile> wav = path ? WavFile::Load(path) : std::nullopt;
    if (!wav) {
        return 0;
    }
    auto duration = std::chrono::microseconds(wav->FrameCount() * 1000000 / wav->SampleRate());
    AudioEngine& engine = AudioEngine::Instance();
    if (!engine.Initialised()) {
        std::this_thread::sleep_for(duration);
        return 1;
    }
    Stream sound(engine.NewHandle(), std::make_unique<WavDecoder>(std::move(*wav)), nullptr, 0, false);
    sound.StartDecoding();
    auto start = std::chrono::steady_clock::now();
    engine.GetMixer().Play(sound);
    // The mixer is done with the sound a device buffer before it has been heard, and
    // nothing is heard faster than its duration.
    auto deadline = start + duration + GRACE;
    for (;;) {
        auto now = std::chrono::steady_clock::now();
        bool heard = sound.ActiveState() != BASS_ACTIVE_PLAYING && now >= start + duration;
        if (heard || now >= deadline) {
            break;
        }
        std::this_thread::sleep_for(POLL_INTERVAL);
    }
    engine.Discard(sound);
    return 1;
}
