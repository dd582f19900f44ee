/*
 * Serves frames of a parsed WAV from memory, four bytes per stereo frame. A seek to exactly the
 * end makes the next Read return no frames, with End.
 */
#include "audio/WavDecoder.h"

#include <algorithm>
#include <cstring>

Decoder::Result WavDecoder::Read(int16_t* out, size_t maxFrames) {
    size_t count = std::min(maxFrames, wav.FrameCount() - next);
    std::memcpy(out, wav.Frames().data() + next * 2, count * 4);
    next += count;
    return {count, next == wav.FrameCount() ? Status::End : Status::Ok};
}

bool WavDecoder::Seek(uint64_t frame) {
    if (frame > wav.FrameCount()) {
        return false;
    }
    next = static_cast<size_t>(frame);
    return true;
}
