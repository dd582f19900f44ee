#include "audio/Mp3Probe.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr size_t SEARCH_BYTES = 64 * 1024; // how far after the tags the first frame may start
constexpr int CHAIN_FRAMES = 4;            // consecutive frames required without a header
constexpr int TAGGED_CHAIN_FRAMES = 2;     // with a Xing/Info/VBRI header
constexpr int MAX_ID3_TAGS = 4;

struct FrameHeader {
    uint8_t key = 0;         // version, layer, rate and mono bits, equal in every frame of a stream
    int version = 0;         // 1: MPEG 1, 2: MPEG 2, 3: MPEG 2.5
    int layer = 0;           // 1 to 3
    uint32_t bitrate = 0;    // bits per second
    uint32_t sampleRate = 0; // Hz
    bool mono = false;
    uint32_t length = 0;          // bytes including the header
    uint32_t samplesPerFrame = 0; // sample frames
};

constexpr uint16_t BITRATES[5][14] = {
    {32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448}, // MPEG 1 layer I
    {32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},    // MPEG 1 layer II
    {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},     // MPEG 1 layer III
    {32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},    // MPEG 2/2.5 layer I
    {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},         // MPEG 2/2.5 layers II, III
};
constexpr uint32_t SAMPLE_RATES[3][3] = {{44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};

std::optional<FrameHeader> ParseHeader(const uint8_t* p) {
    if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0) {
        return std::nullopt;
    }
    int versionBits = (p[1] >> 3) & 3;
    int layerBits = (p[1] >> 1) & 3;
    int bitrateIndex = p[2] >> 4;
    int rateIndex = (p[2] >> 2) & 3;
    if (versionBits == 1 || layerBits == 0 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3 ||
        (p[3] & 3) == 2) {
        return std::nullopt; // reserved values, or free format, which we do not accept
    }
    FrameHeader h;
    h.key = static_cast<uint8_t>(((p[1] >> 1) & 0x0F) << 4 | rateIndex << 2 | (p[3] >> 6 == 3 ? 1 : 0));
    h.version = versionBits == 3 ? 1 : versionBits == 2 ? 2 : 3;
    h.layer = 4 - layerBits;
    int table = h.version == 1 ? h.layer - 1 : (h.layer == 1 ? 3 : 4);
    h.bitrate = BITRATES[table][bitrateIndex - 1] * 1000u;
    h.sampleRate = SAMPLE_RATES[h.version - 1][rateIndex];
    h.mono = (p[3] >> 6) == 3;
    uint32_t padding = (p[2] >> 1) & 1;
    if (h.layer == 1) {
        h.length = (12 * h.bitrate / h.sampleRate + padding) * 4;
        h.samplesPerFrame = 384;
    } else if (h.layer == 2 || h.version == 1) {
        h.length = 144 * h.bitrate / h.sampleRate + padding;
        h.samplesPerFrame = 1152;
    } else {
        h.length = 72 * h.bitrate / h.sampleRate + padding;
        h.samplesPerFrame = 576;
    }
    return h;
}

constexpr size_t FIND_FRAME_BYTES = 8 * 1024; // how far FindFrame looks
constexpr int FIND_FRAME_CHAIN = 3;

// True when CHAIN frames of the given key follow each other from pos.
bool ChainAt(const std::vector<uint8_t>& data, size_t pos, uint8_t key, int chain) {
    for (int i = 0; i < chain; ++i) {
        if (pos + 4 > data.size()) {
            return false;
        }
        std::optional<FrameHeader> h = ParseHeader(&data[pos]);
        if (!h || h->key != key) {
            return false;
        }
        pos += h->length;
    }
    return true;
}

uint32_t BigEndian32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

// Fills the layout's header fields when the frame at p (h.length bytes available) is a
// Xing/Info or VBRI header rather than audio.
bool ParseInfoFrame(const uint8_t* p, const FrameHeader& h, Mp3Layout& layout) {
    if (h.layer != 3) {
        return false;
    }
    uint32_t sideInfo = h.version == 1 ? (h.mono ? 17 : 32) : (h.mono ? 9 : 17);
    uint32_t at = 4 + sideInfo;
    if (at + 16 <= h.length && (std::memcmp(p + at, "Xing", 4) == 0 || std::memcmp(p + at, "Info", 4) == 0)) {
        layout.constantBitrate = std::memcmp(p + at, "Info", 4) == 0;
        uint32_t flags = BigEndian32(p + at + 4);
        if (flags & 1) {
            layout.frameCount = BigEndian32(p + at + 8);
        }
        return true;
    }
    if (36 + 18 <= h.length && std::memcmp(p + 36, "VBRI", 4) == 0) {
        layout.frameCount = BigEndian32(p + 36 + 14);
        return true;
    }
    return false;
}

// Reads up to size bytes at offset, fewer only at the end of the data (or on failure).
std::vector<uint8_t> ReadFully(ByteSource& source, uint64_t offset, size_t size) {
    std::vector<uint8_t> data(size);
    size_t filled = 0;
    while (filled < size) {
        int64_t got = source.ReadAt(offset + filled, data.data() + filled, size - filled);
        if (got <= 0) {
            break;
        }
        filled += static_cast<size_t>(got);
    }
    data.resize(filled);
    return data;
}

// The bytes after the tags, read only as far as the search needs them: a network source
// delivers them as they arrive, and a real stream is recognised after its first frames.
class Window {
public:
    Window(ByteSource& source, uint64_t base) : source(source), base(base) {}

    // True when the first count bytes are there (false only at the end of the data).
    bool Ensure(size_t count) {
        while (bytes.size() < count && !ended) {
            size_t want = std::max<size_t>(count - bytes.size(), READ_BYTES);
            size_t old = bytes.size();
            bytes.resize(old + want);
            int64_t got = source.ReadAt(base + old, bytes.data() + old, want);
            bytes.resize(old + static_cast<size_t>(std::max<int64_t>(got, 0)));
            ended = got <= 0;
        }
        return bytes.size() >= count;
    }
    // Whether the data ends exactly after count bytes.
    bool EndsAt(size_t count) { return !Ensure(count + 1) && bytes.size() == count; }
    const uint8_t* At(size_t offset) const { return bytes.data() + offset; }

private:
    static constexpr size_t READ_BYTES = 4096;

    ByteSource& source;
    const uint64_t base;
    std::vector<uint8_t> bytes;
    bool ended = false;
};

// Skips ID3v2 tags (a file may carry more than one); returns the offset after them.
uint64_t SkipId3v2(ByteSource& source) {
    uint64_t offset = 0;
    for (int i = 0; i < MAX_ID3_TAGS; ++i) {
        std::vector<uint8_t> h = ReadFully(source, offset, 10);
        if (h.size() < 10 || std::memcmp(h.data(), "ID3", 3) != 0 || h[3] == 0xFF || h[4] == 0xFF ||
            ((h[6] | h[7] | h[8] | h[9]) & 0x80) != 0) {
            break;
        }
        uint64_t size = (uint64_t(h[6]) << 21) | (uint64_t(h[7]) << 14) | (uint64_t(h[8]) << 7) | h[9];
        bool footer = (h[5] & 0x10) != 0;
        offset += 10 + size + (footer ? 10 : 0);
    }
    return offset;
}

} // namespace

std::optional<Mp3Layout> Mp3Probe::Inspect(ByteSource& source) {
    uint64_t base = SkipId3v2(source);
    Window window(source, base);
    for (size_t pos = 0; pos < SEARCH_BYTES && window.Ensure(pos + 4); ++pos) {
        std::optional<FrameHeader> first = ParseHeader(window.At(pos));
        if (!first || !window.Ensure(pos + first->length)) {
            continue;
        }
        Mp3Layout layout;
        bool tagged = ParseInfoFrame(window.At(pos), *first, layout);
        int needed = tagged ? TAGGED_CHAIN_FRAMES : CHAIN_FRAMES;
        int chained = 1;
        size_t next = pos + first->length;
        // The first frame that carries audio: this one, or the one after the header frame.
        size_t audioOffset = pos;
        uint32_t audioBitrate = first->bitrate;
        while (chained < needed && window.Ensure(next + 4)) {
            std::optional<FrameHeader> h = ParseHeader(window.At(next));
            if (!h || h->key != first->key) {
                break;
            }
            if (tagged && chained == 1) {
                audioOffset = next;
                audioBitrate = h->bitrate;
            }
            next += h->length;
            ++chained;
        }
        // A stream shorter than the chain is accepted when its frames end exactly at the end.
        if (chained < needed && !(chained >= 2 && window.EndsAt(next))) {
            continue;
        }
        layout.firstFrame = base + pos;
        layout.audioStart = base + audioOffset;
        layout.sampleRate = first->sampleRate;
        layout.samplesPerFrame = first->samplesPerFrame;
        layout.bitrate = audioBitrate;
        layout.headerKey = first->key;
        if (!tagged) {
            layout.constantBitrate = true;
        }
        return layout;
    }
    return std::nullopt;
}

std::optional<uint64_t> Mp3Probe::FindFrame(ByteSource& source, uint64_t from, const Mp3Layout& layout) {
    std::vector<uint8_t> data = ReadFully(source, from, FIND_FRAME_BYTES);
    for (size_t pos = 0; pos + 4 <= data.size(); ++pos) {
        if (ChainAt(data, pos, layout.headerKey, FIND_FRAME_CHAIN)) {
            return from + pos;
        }
    }
    return std::nullopt;
}
