#pragma once
// MPEG audio through libmpg123, read from a ByteSource through replaced I/O. Output is
// 16-bit stereo at the file's own rate, with the encoder delay and padding removed when a
// LAME header gives them. Opening never decodes the whole file: the length comes from the
// Xing/Info/VBRI header, from a scan of small local files, or from the size and bitrate.
// Constant-bitrate files that were not scanned get a seek index computed from their
// bitrate, so a seek anywhere reads at most a few hundred frames; other long files seek
// by the Xing table of contents.
#include "audio/Decoder.h"
#include "audio/Mp3Probe.h"

#include <memory>
#include <sys/types.h>
#include <vector>

struct mpg123_handle_struct;

class Mp3Decoder : public Decoder {
public:
    // Null when libmpg123 cannot open the source or find its format. Caller's thread.
    static std::unique_ptr<Mp3Decoder> Open(std::shared_ptr<ByteSource> source, const Mp3Layout& layout);
    ~Mp3Decoder() override;

    uint32_t SampleRate() const override { return layout.sampleRate; }
    uint64_t LengthFrames() const override;
    bool LengthExact() const { return exactLength >= 0; }
    Result Read(int16_t* out, size_t maxFrames) override;
    bool Seek(uint64_t frame) override;

private:
    Mp3Decoder(std::shared_ptr<ByteSource> source, const Mp3Layout& layout)
        : source(std::move(source)), layout(layout) {}
    bool Start();
    void BuildSeekIndex(uint64_t size);
    void VerifySeekEntries(uint64_t frame);
    uint64_t EstimateFrames(uint64_t bytes) const;

    static ssize_t ReadCallback(void* self, void* buffer, size_t size);
    static off_t SeekCallback(void* self, off_t offset, int whence);

    std::shared_ptr<ByteSource> source;
    Mp3Layout layout;
    mpg123_handle_struct* handle = nullptr;
    uint64_t readPosition = 0; // bytes; libmpg123's file position in the source
    int64_t exactLength = -1;  // sample frames, or -1 when only an estimate is possible
    // The computed seek index: byte offsets of every seekStep-th MPEG frame, estimated from
    // the bitrate and moved onto a real frame start the first time a seek uses them.
    std::vector<off_t> seekOffsets;
    std::vector<bool> seekVerified;
    uint64_t seekStep = 0; // MPEG frames per entry
};
