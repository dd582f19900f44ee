/*
 * Implements the process-wide engine as a leaked singleton whose mutex guards the stream table,
 * the output and the network time-outs. Init starts the sync dispatcher, sets the mixer's rate and
 * opens an SDL output, falling back to a silent one. Shutdown frees every stream, then closes the
 * output outside the lock and stops the dispatcher. Free takes a stream out of the table under the
 * lock but stops it only after releasing it, through Discard.
 */
#include "audio/AudioEngine.h"

#include "audio/NullOutput.h"
#include "audio/SdlOutput.h"

#include <vector>

AudioEngine& AudioEngine::Instance() {
    // Never destroyed: callbacks and the output may still run while the process exits.
    static AudioEngine* engine = new AudioEngine();
    return *engine;
}

// The dispatcher's callback frees a stream by handle. The mixer is built after the dispatcher and
// holds a reference to it, matching the member order in the header.
AudioEngine::AudioEngine() : dispatcher([this](DWORD handle) { Free(handle); }), mixer(dispatcher) {}

bool AudioEngine::Init(int device, uint32_t rate) {
    std::lock_guard lock(mutex);
    // Only device -1 and rates from 8000 to 192000 Hz pass, and only while no output exists; e.g.
    // 44100 passes, 4000 fails.
    if (output || device != -1 || rate < 8000 || rate > 192000) {
        return false;
    }
    dispatcher.Start();
    mixer.SetOutputRate(rate);
    auto render = [this](int16_t* frames, size_t count) { mixer.Render(frames, count); };
    output = std::make_unique<SdlOutput>();
    if (!output->Open(rate, render)) {
        // The silent output's Open result is not checked, so Init returns true on this path too.
        output = std::make_unique<NullOutput>();
        output->Open(rate, render);
    }
    return true;
}

void AudioEngine::Shutdown() {
    // Handles are copied out first because Free takes the same lock and stops each stream outside
    // it.
    std::vector<DWORD> handles;
    {
        std::lock_guard lock(mutex);
        for (const auto& entry : streams) {
            handles.push_back(entry.first);
        }
    }
    for (DWORD handle : handles) {
        Free(handle);
    }
    std::unique_ptr<AudioOutput> closing;
    {
        std::lock_guard lock(mutex);
        // The output is moved out under the lock and closed after the lock is released.
        closing = std::move(output);
    }
    if (closing) {
        closing->Close();
    }
    dispatcher.Stop();
}

bool AudioEngine::Initialised() const {
    std::lock_guard lock(mutex);
    return output != nullptr;
}

const char* AudioEngine::OutputName() const {
    std::lock_guard lock(mutex);
    return output ? output->Name() : "";
}

void AudioEngine::Register(std::shared_ptr<Stream> stream) {
    std::lock_guard lock(mutex);
    DWORD handle = stream->Handle();
    streams.emplace(handle, std::move(stream));
}

std::shared_ptr<Stream> AudioEngine::Find(DWORD handle) const {
    std::lock_guard lock(mutex);
    auto it = streams.find(handle);
    return it == streams.end() ? nullptr : it->second;
}

bool AudioEngine::Free(DWORD handle) {
    std::shared_ptr<Stream> stream;
    {
        std::lock_guard lock(mutex);
        auto it = streams.find(handle);
        if (it == streams.end()) {
            return false;
        }
        // The shared pointer outlives the erase, so the stream stays alive until Discard finishes.
        stream = std::move(it->second);
        streams.erase(it);
    }
    Discard(*stream);
    return true;
}

// Takes the stream off the mixer first so nothing renders it, then has the dispatcher forget its
// handle, then stops its threads.
void AudioEngine::Discard(Stream& stream) {
    mixer.Remove(stream);
    dispatcher.Forget(stream.Handle());
    stream.Shutdown();
}

HttpSource::Timeouts AudioEngine::NetworkTimeouts() const {
    std::lock_guard lock(mutex);
    return timeouts;
}

void AudioEngine::SetNetworkTimeouts(HttpSource::Timeouts newTimeouts) {
    std::lock_guard lock(mutex);
    timeouts = newTimeouts;
}
