#pragma once
// Decides whether a byte source holds MPEG audio before the decoder sees it: the decoder
// would happily find "frames" in any large enough file, so a source is accepted only when
// a run of consecutive, mutually consistent frame headers (or a Xing/Info/VBRI header and
// the frame after it) starts near its beginning, after any ID3v2 tags.
#include "audio/ByteSource.h"

#include <optional>

struct Mp3Layout {
    uint64_t firstFrame = 0;      // byte offset of the first frame, after the ID3v2 tags
    uint64_t audioStart = 0;      // byte offset of the first frame that carries audio
    uint32_t sampleRate = 0;      // Hz
    uint32_t samplesPerFrame = 0; // sample frames per MPEG frame
    uint32_t bitrate = 0;         // bits per second of the first audio frame
    uint64_t frameCount = 0;      // audio frames announced by a Xing/Info/VBRI header; 0 when none
    bool constantBitrate = false; // an "Info" header (CBR) or no header at all
    uint8_t headerKey = 0;        // MPEG version, layer, rate and mode bits every frame shares
};

class Mp3Probe {
public:
    // Reads the beginning of source (blocking for a network source) and describes the
    // stream, or returns nothing when it is not MPEG audio. Caller's thread.
    static std::optional<Mp3Layout> Inspect(ByteSource& source);
    // The first offset at or after from (within a few kilobytes) where a run of frames of
    // this stream starts, so a seek can land on a real frame instead of on bytes inside a
    // frame that happen to look like a header. Decoder thread.
    static std::optional<uint64_t> FindFrame(ByteSource& source, uint64_t from, const Mp3Layout& layout);
};
