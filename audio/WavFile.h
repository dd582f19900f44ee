#pragma once
// A small RIFF/WAVE reader for the failure sound: 16-bit PCM, mono or stereo, any rate.
// The samples come back as stereo frames.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class WavFile {
public:
    // Null when the file is missing, unreadable, larger than MAX_BYTES or not 16-bit PCM
    // with one or two channels. A data chunk that claims more than the file holds is cut
    // to what is there.
    static std::optional<WavFile> Load(const std::string& path);
    static std::optional<WavFile> Parse(const std::vector<uint8_t>& bytes);

    uint32_t SampleRate() const { return sampleRate; }
    const std::vector<int16_t>& Frames() const { return frames; } // interleaved stereo
    size_t FrameCount() const { return frames.size() / 2; }

    static constexpr size_t MAX_BYTES = 64 * 1024 * 1024;

private:
    uint32_t sampleRate = 0; // Hz
    std::vector<int16_t> frames;
};
