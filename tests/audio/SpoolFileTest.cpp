// The download spool's bookkeeping of which byte ranges have arrived.
#include "audio/SpoolFile.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Data goes in at a million bytes before anything is at offset 0, so the spool must take writes
// far past its current end and in any order, and each region must read back intact.
TEST(SpoolFile, ReadsBackWhatWasWrittenAnywhere) {
    SpoolFile spool;
    ASSERT_TRUE(spool.Open());
    std::string tail = "the end";
    std::string head = "beginning";
    ASSERT_TRUE(spool.Write(1000000, tail.data(), tail.size()));
    ASSERT_TRUE(spool.Write(0, head.data(), head.size()));
    std::string got(tail.size(), '\0');
    EXPECT_EQ(spool.ReadAt(1000000, got.data(), got.size()), int64_t(tail.size()));
    EXPECT_EQ(got, tail);
    got.assign(head.size(), '\0');
    EXPECT_EQ(spool.ReadAt(0, got.data(), got.size()), int64_t(head.size()));
    EXPECT_EQ(got, head);
}

TEST(SpoolFile, TracksPresentRangesAndGaps) {
    SpoolFile spool;
    ASSERT_TRUE(spool.Open());
    std::string block(100, 'x');
    // Arrivals: [0,100), [300,400), [100,200) touching the first, [350,450) overlapping.
    spool.Write(0, block.data(), 100);
    spool.Write(300, block.data(), 100);
    spool.Write(100, block.data(), 100);
    spool.Write(350, block.data(), 100);
    // Each pair is an offset and the count of contiguous present bytes from it. For example, from
    // 50 the merged range [0,200) leaves 150, and from 300 the overlapping [300,400) and [350,450)
    // count as one run of 150. Offsets inside the gap (200, 299) or at the end (450) give 0.
    const std::pair<uint64_t, uint64_t> present[] = {{0, 200}, {50, 150},  {199, 1}, {200, 0},
                                                     {299, 0}, {300, 150}, {449, 1}, {450, 0}};
    for (auto [offset, count] : present) {
        EXPECT_EQ(spool.PresentFrom(offset), count) << offset;
    }
    // The second argument bounds the search. From 300 with bound 450 every byte up to the bound is
    // present, so the search continues at the front and finds the gap at 200.
    EXPECT_EQ(spool.FirstGap(0, 1000), std::optional<uint64_t>(200));
    EXPECT_EQ(spool.FirstGap(300, 1000), std::optional<uint64_t>(450));
    EXPECT_EQ(spool.FirstGap(300, 450), std::optional<uint64_t>(200)); // wraps to the front
    // Filling [200,300) joins everything into [0,450), so no gap is left below 450 from any start.
    spool.Write(200, block.data(), 100);
    EXPECT_EQ(spool.PresentFrom(0), 450u);
    EXPECT_EQ(spool.FirstGap(100, 450), std::nullopt);
}

} // namespace
