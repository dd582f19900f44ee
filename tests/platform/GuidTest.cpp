/*
 * Checks how a Guid prints as uppercase hex groups in an 8-4-4-4-12 form, and that ten thousand
 * strings from NewGuidString all carry the version and variant marks and never repeat.
 */
#include "platform/Guid.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <set>

TEST(Guid, FormatMatchesTheSongIdForm) {
    Guid guid;
    guid.Data1 = 0x0123ABCD;
    guid.Data2 = 0x00EF;
    guid.Data3 = 0x4A0B;
    const uint8_t data4[8] = {0x8C, 0x0D, 0x01, 0x02, 0x03, 0x04, 0xFE, 0xFF};
    std::copy(std::begin(data4), std::end(data4), guid.Data4);
    // The first two bytes of Data4 make the fourth group, and its last six bytes make the fifth.
    EXPECT_EQ(FormatGuid(guid), "0123ABCD-00EF-4A0B-8C0D-01020304FEFF");
}

TEST(Guid, FreshGuidsAreVersion4AndUnique) {
    const auto format =
        testing::MatchesRegex("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
    std::set<std::string> seen;
    for (int i = 0; i < 10000; ++i) {
        const std::string text = NewGuidString();
        ASSERT_EQ(text.size(), 36u);
        ASSERT_THAT(text, format);
        seen.insert(text);
    }
    EXPECT_EQ(seen.size(), 10000u);
}
