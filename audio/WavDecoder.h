#pragma once
// Plays the frames of a parsed WAV file from memory.
#include "audio/Decoder.h"
#include "audio/WavFile.h"

class WavDecoder : public Decoder {
public:
    explicit WavDecoder(WavFile wav) : wav(std::move(wav)) {}

    uint32_t SampleRate() const override { return wav.SampleRate(); }
    uint64_t LengthFrames() const override { return wav.FrameCount(); }
    Result Read(int16_t* out, size_t maxFrames) override;
    bool Seek(uint64_t frame) override;

private:
    WavFile wav;
    size_t next = 0; // frame index of the next Read
};
