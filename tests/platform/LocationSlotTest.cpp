/*
 * Checks LocationSlot, a text slot that stores a string only when all of it fits. The slot
 * remembers a refusal until the next Write or Clear, and a reader running during writes never gets
 * a mix of two texts. ReadText fills a TEXT_BUFFER_BYTES buffer through Read and returns the text
 * up to its zero byte.
 */
#include "platform/LocationSlot.h"

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include <gtest/gtest.h>

namespace {

std::string ReadText(const LocationSlot& slot, bool* fits = nullptr) {
    char buffer[TEXT_BUFFER_BYTES];
    // The 'x' fill exposes a missing terminator: strnlen then runs to the end of the buffer, and
    // the junk lands in the returned text.
    std::memset(buffer, 'x', sizeof buffer);
    const bool ok = slot.Read(buffer);
    if (fits) {
        *fits = ok;
    }
    return std::string(buffer, strnlen(buffer, sizeof buffer));
}

struct WriteCase {
    const char* label;
    std::string text;
    bool fits;
    std::string stored;
};

TEST(LocationSlotTest, StoresWhatFitsAndRefusesTheRestWhole) {
    const std::string han = "书"; // 3 bytes in UTF-8
    std::string hanFull;
    // Builds the longest run of whole three-byte characters that fits in TEXT_MAX_BYTES, so one
    // more character passes the limit.
    while (hanFull.size() + han.size() <= TEXT_MAX_BYTES) {
        hanFull += han;
    }
    const WriteCase cases[] = {
        {"empty", "", true, ""},
        {"path", "/home/u/Music/一.mp3", true, "/home/u/Music/一.mp3"},
        {"exactly 259 bytes", std::string(259, 'a'), true, std::string(259, 'a')},
        {"whole characters up to the limit", hanFull, true, hanFull},
        {"260 bytes", std::string(260, 'a'), false, ""},
        {"one character past the limit", hanFull + han, false, ""},
        {"ends at a zero byte", std::string("/a.mp3\0/b.mp3", 13), true, "/a.mp3"},
    };
    for (const WriteCase& c : cases) {
        LocationSlot slot;
        // Each case starts from a text already stored, so a refusal must visibly wipe it: Read
        // then gives the empty string and reports false.
        ASSERT_TRUE(slot.Write("/previous.mp3"));
        EXPECT_EQ(slot.Write(c.text), c.fits) << c.label;
        bool fits = false;
        EXPECT_EQ(ReadText(slot, &fits), c.stored) << c.label;
        EXPECT_EQ(fits, c.fits) << c.label;
    }
}

TEST(LocationSlotTest, ARefusalLastsUntilTheNextWriteOrClear) {
    LocationSlot slot;
    ASSERT_FALSE(slot.Write(std::string(400, 'p')));
    bool fits = true;
    EXPECT_EQ(ReadText(slot, &fits), "");
    EXPECT_FALSE(fits);
    EXPECT_TRUE(slot.Write("/ok.mp3"));
    EXPECT_EQ(ReadText(slot, &fits), "/ok.mp3");
    EXPECT_TRUE(fits);
    ASSERT_FALSE(slot.Write(std::string(400, 'p')));
    slot.Clear();
    EXPECT_EQ(ReadText(slot, &fits), "");
    EXPECT_TRUE(fits);
}

// The reader runs while the writer alternates between two texts of different lengths and
// bytes: a torn read would mix them or cut the long one at the short one's end.
TEST(LocationSlotTest, AReaderNeverSeesATornText) {
    const std::string longText(TEXT_MAX_BYTES, 'L');
    const std::string shortText(37, 's');
    LocationSlot slot;
    slot.Write(shortText);
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int i = 0; i < 200000; ++i) {
            slot.Write(i % 2 ? longText : shortText);
        }
        done = true;
    });
    int reads = 0;
    int torn = 0;
    // Reads go on until the writer is done and at least 1000 reads are counted, so a fast writer
    // still leaves enough samples.
    while (!done || reads < 1000) {
        const std::string seen = ReadText(slot);
        torn += seen != longText && seen != shortText;
        ++reads;
    }
    writer.join();
    EXPECT_EQ(torn, 0) << "of " << reads << " reads";
}

} // namespace
