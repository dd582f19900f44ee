// The BASS_* operations: argument checks and the mapping onto the engine's streams.
#include "audio/Bass.h"

#include "audio/AudioEngine.h"
#include "audio/FileSource.h"
#include "audio/HttpSource.h"
#include "audio/MemorySource.h"
#include "audio/Mp3Decoder.h"
#include "audio/Mp3Probe.h"

#include <chrono>
#include <cmath>
#include <limits>

namespace {

// All bits set: the (QWORD)-1 that Bass.h gives as the failure value for QWORD results.
constexpr QWORD QWORD_ERROR = std::numeric_limits<QWORD>::max();
constexpr DWORD MAX_VOLUME = 10000;

AudioEngine& Engine() {
    return AudioEngine::Instance();
}

// Probes and opens source, then registers a stream over it; 0 when it is not MPEG audio.
HSTREAM CreateStream(const std::shared_ptr<ByteSource>& source, DWORD flags) {
    // Only a found layout lets the decoder open. On failure the source is closed here, since no
    // stream has taken it over.
    std::optional<Mp3Layout> layout = Mp3Probe::Inspect(*source);
    std::unique_ptr<Mp3Decoder> decoder = layout ? Mp3Decoder::Open(source, *layout) : nullptr;
    if (!decoder) {
        source->Close();
        return 0;
    }
    // Decoding starts before registration, so Find can reach a stream only once it is already
    // decoding.
    auto stream = std::make_shared<Stream>(Engine().NewHandle(), std::move(decoder), source, flags);
    stream->StartDecoding();
    HSTREAM handle = stream->Handle();
    Engine().Register(std::move(stream));
    return handle;
}

} // namespace

BOOL BASS_Init(int device, DWORD freq, DWORD, void*, const void*) {
    // flags, window and GUID are dropped; only device and freq reach the engine.
    return Engine().Init(device, freq) ? 1 : 0;
}

BOOL BASS_SetConfig(DWORD option, DWORD value) {
    // Only the global stream volume option is known; e.g. 12000 fails and 5000 sets half the
    // linear gain.
    if (option != BASS_CONFIG_GVOL_STREAM || value > MAX_VOLUME) {
        return 0;
    }
    Engine().GetMixer().SetVolume(static_cast<int32_t>(value));
    return 1;
}

HSTREAM BASS_StreamCreateFile(BOOL mem, const void* file, QWORD offset, QWORD length, DWORD flags) {
    if (!file || !Engine().Initialised()) {
        return 0;
    }
    std::shared_ptr<ByteSource> source;
    if (mem) {
        // In memory, offset counts from the buffer's start and length is the buffer's total size:
        // offset 100 with length 1000 gives a 900-byte source, and an offset at or past length
        // gives 0.
        if (length == 0 || offset >= length) {
            return 0;
        }
        source = std::make_shared<MemorySource>(static_cast<const uint8_t*>(file) + offset, length - offset);
    } else {
        // Range checks for files are left to FileSource::Open; a null result becomes 0.
        source = FileSource::Open(static_cast<const char*>(file), offset, length);
    }
    return source ? CreateStream(source, flags) : 0;
}

HSTREAM BASS_StreamCreateURL(const char* url, DWORD offset, DWORD flags, DOWNLOADPROC* proc, void* user) {
    if (!url || !*url || !Engine().Initialised()) {
        return 0;
    }
    HttpSource::Timeouts timeouts = Engine().NetworkTimeouts();
    std::shared_ptr<HttpSource> source = HttpSource::Start(url, offset, proc, user, timeouts);
    if (!source) {
        return 0;
    }
    // Each time-out bounds one stage; the whole creation may take as long as both.
    source->LimitWaits(std::chrono::steady_clock::now() + std::chrono::milliseconds(timeouts.connectMs) +
                       std::chrono::seconds(timeouts.stallSeconds));
    // The deadline covers only the probe and decoder opening; nullopt then clears it, whether
    // creation succeeded or not.
    HSTREAM handle = CreateStream(source, flags);
    source->LimitWaits(std::nullopt);
    return handle;
}

QWORD BASS_StreamGetFilePosition(DWORD handle, DWORD mode) {
    std::shared_ptr<Stream> stream = Engine().Find(handle);
    // Only BASS_FILEPOS_END is supported; other modes give QWORD_ERROR.
    if (!stream || mode != BASS_FILEPOS_END) {
        return QWORD_ERROR;
    }
    return stream->FileSize();
}

BOOL BASS_StreamFree(HSTREAM handle) {
    return Engine().Free(handle) ? 1 : 0;
}

QWORD BASS_ChannelGetLength(DWORD handle, DWORD mode) {
    std::shared_ptr<Stream> stream = Engine().Find(handle);
    if (!stream || mode != BASS_POS_BYTE) {
        return QWORD_ERROR;
    }
    return stream->LengthBytes();
}

QWORD BASS_ChannelGetPosition(DWORD handle, DWORD mode) {
    std::shared_ptr<Stream> stream = Engine().Find(handle);
    if (!stream || mode != BASS_POS_BYTE) {
        return QWORD_ERROR;
    }
    return stream->PositionBytes();
}

BOOL BASS_ChannelSetPosition(DWORD handle, QWORD pos, DWORD mode) {
    std::shared_ptr<Stream> stream = Engine().Find(handle);
    if (!stream || mode != BASS_POS_BYTE) {
        return 0;
    }
    return stream->Seek(pos) ? 1 : 0;
}

double BASS_ChannelBytes2Seconds(DWORD handle, QWORD pos) {
    std::shared_ptr<Stream> stream = Engine().Find(handle);
    if (!stream) {
        return -1;
    }
    // Four bytes per 16-bit stereo frame: at 44100 Hz, 176400 bytes are 1.0 s.
    return static_cast<double>(pos) / (stream->SampleRate() * 4.0);
}

QWORD BASS_ChannelSeconds2Bytes(DWORD handle, double pos) {
    std::shared_ptr<Stream> stream = Engine().Find(handle);
    // NaN fails the pos >= 0 test and infinity fails the finite check, so neither reaches the
    // cast.
    if (!stream || !(pos >= 0) || !std::isfinite(pos)) {
        return QWORD_ERROR;
    }
    // The small allowance keeps a value that came from Bytes2Seconds on its own frame.
    return static_cast<QWORD>(std::floor(pos * stream->SampleRate() + 1e-6)) * 4;
}

HSYNC BASS_ChannelSetSync(DWORD handle, DWORD type, QWORD param, SYNCPROC* proc, void* user) {
    std::shared_ptr<Stream> stream = Engine().Find(handle);
    if (!stream) {
        return 0;
    }
    return stream->AddSync(Engine().NewSyncHandle(), type, param, proc, user);
}

BOOL BASS_ChannelPlay(DWORD handle, BOOL restart) {
    std::shared_ptr<Stream> stream = Engine().Find(handle);
    // restart seeks to 0 first, and a failed seek fails the call before the mixer is touched.
    if (!stream || (restart && !stream->Seek(0))) {
        return 0;
    }
    return Engine().GetMixer().Play(*stream) ? 1 : 0;
}

BOOL BASS_ChannelPause(DWORD handle) {
    std::shared_ptr<Stream> stream = Engine().Find(handle);
    return stream && Engine().GetMixer().Pause(*stream) ? 1 : 0;
}

BOOL BASS_ChannelStop(DWORD handle) {
    std::shared_ptr<Stream> stream = Engine().Find(handle);
    if (!stream) {
        return 0;
    }
    // An auto-free stream is freed rather than stopped, so its handle is invalid afterwards.
    if (stream->AutoFree()) {
        return Engine().Free(handle) ? 1 : 0;
    }
    Engine().GetMixer().Stop(*stream);
    return 1;
}

DWORD BASS_ChannelIsActive(DWORD handle) {
    std::shared_ptr<Stream> stream = Engine().Find(handle);
    // An unknown handle reports stopped rather than an error value.
    return stream ? stream->ActiveState() : BASS_ACTIVE_STOPPED;
}
