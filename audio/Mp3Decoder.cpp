#include "audio/Mp3Decoder.h"

#include <mpg123.h>

#include <cstdio>
#include <mutex>
#include <vector>

namespace {

// Local files up to this size without a frame count are scanned once for an exact length
// and a complete seek index: about 3 ms per megabyte.
constexpr uint64_t SCAN_LIMIT_BYTES = 2 * 1024 * 1024;
// Entries of the computed seek index; a seek reads at most length/ENTRIES of the file.
constexpr uint64_t SEEK_INDEX_ENTRIES = 4096;
// Frames a seek may read beyond the known index before it estimates the offset instead.
constexpr uint64_t EXACT_SEEK_SLACK_FRAMES = 2000;
// Frames decoded and dropped before the target of a seek. The bit reservoir of small VBR
// frames reaches back further than libmpg123's default of four, which gives wrong samples
// for the first frame after a seek; sixteen makes seeks sample-exact.
constexpr long SEEK_PREFRAMES = 16;
// Reads that yield nothing in a row before the stream is taken as ended.
constexpr int MAX_EMPTY_READS = 64;

void InitLibrary() {
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
}

} // namespace

std::unique_ptr<Mp3Decoder> Mp3Decoder::Open(std::shared_ptr<ByteSource> source, const Mp3Layout& layout) {
    InitLibrary();
    std::unique_ptr<Mp3Decoder> decoder(new Mp3Decoder(std::move(source), layout));
    if (!decoder->Start()) {
        return nullptr;
    }
    return decoder;
}

bool Mp3Decoder::Start() {
    int error = MPG123_OK;
    handle = mpg123_new(nullptr, &error);
    if (!handle) {
        return false;
    }
    int64_t size = source->Size();
    long flags =
        MPG123_GAPLESS | MPG123_QUIET | MPG123_FORCE_STEREO | MPG123_NO_FRANKENSTEIN | MPG123_SKIP_ID3V2;
    if (source->IsNetwork()) {
        // Looking for a tag at the end would wait for the whole download; and the source can
        // read at any offset even while the size is unknown.
        flags |= MPG123_NO_PEEK_END | MPG123_FORCE_SEEKABLE;
    }
    mpg123_param(handle, MPG123_FLAGS, flags, 0);
    mpg123_param(handle, MPG123_PREFRAMES, SEEK_PREFRAMES, 0);
    mpg123_format_none(handle);
    if (mpg123_format(handle, layout.sampleRate, MPG123_STEREO, MPG123_ENC_SIGNED_16) != MPG123_OK ||
        mpg123_replace_reader_handle(handle, ReadCallback, SeekCallback, nullptr) != MPG123_OK ||
        mpg123_open_handle(handle, this) != MPG123_OK) {
        return false;
    }
    if (source->IsNetwork() && size >= 0) {
        mpg123_set_filesize(handle, size);
    }
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    if (mpg123_getformat(handle, &rate, &channels, &encoding) != MPG123_OK ||
        rate != static_cast<long>(layout.sampleRate) || channels != 2 || encoding != MPG123_ENC_SIGNED_16) {
        return false;
    }
    bool scanned = false;
    if (layout.frameCount > 0) {
        exactLength = mpg123_length(handle);
    } else if (!source->IsNetwork() && size >= 0 && static_cast<uint64_t>(size) <= SCAN_LIMIT_BYTES) {
        scanned = mpg123_scan(handle) == MPG123_OK;
        if (scanned) {
            exactLength = mpg123_length(handle);
        }
    }
    if (!scanned && size >= 0 && layout.constantBitrate) {
        BuildSeekIndex(static_cast<uint64_t>(size));
    }
    return true;
}

Mp3Decoder::~Mp3Decoder() {
    if (handle) {
        mpg123_delete(handle);
    }
}

uint64_t Mp3Decoder::EstimateFrames(uint64_t bytes) const {
    if (bytes <= layout.audioStart || layout.bitrate == 0) {
        return 0;
    }
    return (bytes - layout.audioStart) * 8 * layout.sampleRate / layout.bitrate;
}

uint64_t Mp3Decoder::LengthFrames() const {
    if (exactLength >= 0) {
        return static_cast<uint64_t>(exactLength);
    }
    int64_t size = source->Size();
    return EstimateFrames(size >= 0 ? static_cast<uint64_t>(size) : source->Received());
}

// Frame offsets of a constant-bitrate stream follow from its mean frame size, give or take
// the padding byte of some frames. Entries are only estimates until VerifySeekEntries has
// moved them onto a frame start: libmpg123 would take bytes inside a frame that look like a
// header for a change of format and stop.
void Mp3Decoder::BuildSeekIndex(uint64_t size) {
    if (size <= layout.audioStart) {
        return;
    }
    uint64_t audioBytes = size - layout.audioStart;
    double frameBytes = double(layout.bitrate) * layout.samplesPerFrame / 8.0 / layout.sampleRate;
    uint64_t frames = static_cast<uint64_t>(double(audioBytes) / frameBytes);
    seekStep = frames / SEEK_INDEX_ENTRIES + 1;
    for (uint64_t frame = 0; frame < frames; frame += seekStep) {
        seekOffsets.push_back(
            static_cast<off_t>(layout.audioStart + static_cast<uint64_t>(double(frame) * frameBytes)));
    }
    seekVerified.assign(seekOffsets.size(), false);
    seekVerified[0] = true;
    mpg123_set_index(handle, seekOffsets.data(), static_cast<off_t>(seekStep), seekOffsets.size());
}

// A seek to frame starts decoding SEEK_PREFRAMES before it, from the entry at or below
// that; the encoder delay may move the choice by one more, so that range is checked.
void Mp3Decoder::VerifySeekEntries(uint64_t frame) {
    uint64_t mpegFrame = frame / layout.samplesPerFrame;
    uint64_t firstFrame = mpegFrame > SEEK_PREFRAMES + 2 ? mpegFrame - SEEK_PREFRAMES - 2 : 0;
    bool changed = false;
    for (uint64_t i = firstFrame / seekStep; i <= (mpegFrame + 1) / seekStep && i < seekOffsets.size(); ++i) {
        if (seekVerified[i]) {
            continue;
        }
        std::optional<uint64_t> start =
            Mp3Probe::FindFrame(*source, static_cast<uint64_t>(seekOffsets[i]), layout);
        if (!start) {
            continue; // unreadable here, or interrupted: try again on the next seek
        }
        seekOffsets[i] = static_cast<off_t>(*start);
        seekVerified[i] = true;
        changed = true;
    }
    if (changed) {
        mpg123_set_index(handle, seekOffsets.data(), static_cast<off_t>(seekStep), seekOffsets.size());
    }
}

Decoder::Result Mp3Decoder::Read(int16_t* out, size_t maxFrames) {
    Result result;
    for (int attempt = 0; attempt < MAX_EMPTY_READS; ++attempt) {
        size_t bytes = 0;
        int error = mpg123_read(handle, out, maxFrames * 4, &bytes);
        result.frames = bytes / 4;
        if (error == MPG123_DONE) {
            result.status = Status::End;
            return result;
        }
        if (error != MPG123_OK && error != MPG123_NEW_FORMAT) {
            result.status = source->Interrupted() ? Status::Interrupted : Status::Failed;
            return result;
        }
        if (result.frames > 0) {
            return result;
        }
    }
    result.status = Status::End;
    return result;
}

bool Mp3Decoder::Seek(uint64_t frame) {
    if (!seekOffsets.empty()) {
        VerifySeekEntries(frame);
    }
    off_t* offsets = nullptr;
    off_t step = 0;
    size_t fill = 0;
    uint64_t indexed = 0;
    if (mpg123_index(handle, &offsets, &step, &fill) == MPG123_OK && step > 0) {
        indexed = uint64_t(step) * fill;
    }
    // Far beyond the index an exact seek would read every frame up to the target, so the
    // offset is estimated (from the Xing table of contents or the bitrate) instead.
    bool fuzzy = frame / layout.samplesPerFrame > indexed + EXACT_SEEK_SLACK_FRAMES;
    mpg123_param(handle, fuzzy ? MPG123_ADD_FLAGS : MPG123_REMOVE_FLAGS, MPG123_FUZZY, 0);
    return mpg123_seek(handle, static_cast<off_t>(frame), SEEK_SET) >= 0;
}

ssize_t Mp3Decoder::ReadCallback(void* self, void* buffer, size_t size) {
    auto* decoder = static_cast<Mp3Decoder*>(self);
    int64_t got = decoder->source->ReadAt(decoder->readPosition, buffer, size);
    if (got > 0) {
        decoder->readPosition += static_cast<uint64_t>(got);
    }
    return static_cast<ssize_t>(got);
}

off_t Mp3Decoder::SeekCallback(void* self, off_t offset, int whence) {
    auto* decoder = static_cast<Mp3Decoder*>(self);
    int64_t base = 0;
    if (whence == SEEK_CUR) {
        base = static_cast<int64_t>(decoder->readPosition);
    } else if (whence == SEEK_END) {
        base = decoder->source->Size();
        if (base < 0) {
            return -1;
        }
    } else if (whence != SEEK_SET) {
        return -1;
    }
    int64_t target = base + offset;
    if (target < 0) {
        return -1;
    }
    decoder->readPosition = static_cast<uint64_t>(target);
    return static_cast<off_t>(target);
}
