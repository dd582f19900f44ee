/*
 * Reads a whole WAV file into memory and walks its RIFF chunks. An fmt chunk sets channels and
 * rate, and the first data chunk after one is converted to interleaved 16-bit stereo frames, with
 * mono copied to both sides. Other chunks are skipped.
 */
#include "audio/WavFile.h"

#include <algorithm>
#include <cstring>
#include <fstream>

namespace {

uint32_t Little32(const uint8_t* p) {
    // Byte 3 is widened to 32 bits before shifting so that its top bit cannot reach an int's sign.
    // The bytes 10 27 00 00 (hex) give 10000.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24);
}
uint16_t Little16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

constexpr uint16_t FORMAT_PCM = 1;
constexpr uint16_t FORMAT_EXTENSIBLE = 0xFFFE;

} // namespace

std::optional<WavFile> WavFile::Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::vector<uint8_t> bytes;
    char block[16384];
    // The test also takes the last, partial block, where read fails but gcount is nonzero. Reading
    // stops as soon as MAX_BYTES is passed, rather than after the whole file.
    while (in.read(block, sizeof block) || in.gcount() > 0) {
        bytes.insert(bytes.end(), block, block + in.gcount());
        if (bytes.size() > MAX_BYTES) {
            return std::nullopt;
        }
    }
    return Parse(bytes);
}

std::optional<WavFile> WavFile::Parse(const std::vector<uint8_t>& bytes) {
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        return std::nullopt;
    }
    uint16_t channels = 0;
    uint32_t rate = 0;
    bool formatSeen = false;
    size_t at = 12;
    // The step at the bottom rounds an odd size up (7 becomes 8) and is capped at the buffer's
    // end. So at never passes the end, and the loop stops once fewer than 8 bytes remain.
    while (at + 8 <= bytes.size()) {
        const uint8_t* chunk = bytes.data() + at;
        uint64_t size = Little32(chunk + 4);
        size_t body = at + 8;
        size_t available = bytes.size() - body;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size < 16 || available < 16) {
                return std::nullopt;
            }
            uint16_t format = Little16(chunk + 8);
            channels = Little16(chunk + 10);
            rate = Little32(chunk + 12);
            uint16_t bits = Little16(chunk + 22);
            // An extensible header counts as PCM when its sub-format identifier, at body offset
            // 24, begins with the PCM code 1. That needs 40 bytes both declared and present.
            bool pcm = format == FORMAT_PCM || (format == FORMAT_EXTENSIBLE && size >= 40 &&
                                                available >= 40 && Little16(chunk + 32) == 1);
            if (!pcm || bits != 16 || channels < 1 || channels > 2 || rate < 1000 || rate > 384000) {
                return std::nullopt;
            }
            formatSeen = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!formatSeen) {
                return std::nullopt;
            }
            // A size larger than the file is cut to what is present, and a trailing partial frame
            // is dropped. 1001 bytes of stereo give 250 frames, or 150 frames if only 600 bytes
            // remain.
            size_t count = static_cast<size_t>(std::min<uint64_t>(size, available)) / (2 * channels);
            if (count == 0) {
                return std::nullopt;
            }
            WavFile wav;
            wav.sampleRate = rate;
            wav.frames.resize(count * 2);
            const uint8_t* data = bytes.data() + body;
            for (size_t i = 0; i < count; ++i) {
                // Mono frames are two bytes apart and stereo frames four, so the left sample sits
                // at i*2*channels, and a right sample exists only in stereo.
                int16_t left = static_cast<int16_t>(Little16(data + i * 2 * channels));
                int16_t right = channels == 2 ? static_cast<int16_t>(Little16(data + i * 4 + 2)) : left;
                wav.frames[i * 2] = left;
                wav.frames[i * 2 + 1] = right;
            }
            return wav;
        }
        // Chunks are padded to an even size.
        at = body + static_cast<size_t>(std::min<uint64_t>(size + (size & 1), bytes.size() - body));
    }
    return std::nullopt;
}
