/*
 * Checks NaturalCompare on UTF-8 and UTF-16 text. Digit runs compare by value and letters compare
 * case-folded. When two numbers are equal, the run with more leading zeros sorts first, and bytes
 * that are not valid UTF-8 sort after every character. Each table row is also checked with its
 * operands swapped and, when valid, as UTF-16.
 */
#include "platform/NaturalCompare.h"

#include "platform/TextCodec.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Maps any comparison result to -1, 0 or 1, so the table only has to hold the sign.
int Sign(int value) {
    return (value > 0) - (value < 0);
}

} // namespace

TEST(NaturalCompare, Table) {
    const struct {
        const char* a;
        const char* b;
        int expected;
    } cases[] = {
        {"1", "2", -1},
        {"2", "10", -1},
        {"10", "2", 1},
        {"1", "10", -1},
        {"a", "A", 0},
        {"abc", "ABC", 0},
        {"file2", "file10", -1},
        {"File2.mp3", "file10.MP3", -1},
        {"file10", "file10", 0},
        {"file", "file1", -1},
        {"file.txt", "file1.txt", -1},
        {"a1b2", "a1b10", -1},
        {"第2集", "第10集", -1},
        {"三体 第一部 第012集", "三体 第一部 第12集", -1}, // equal values: more zeros first
        {"三体 第一部 第012集", "三体 第一部 第013集", -1},
        {"第9集", "第010集", -1},
        {"有声书", "有声书", 0},
        {"一", "二", -1}, // code point order: U+4E00 < U+4E8C
        {"01", "1", -1},
        {"1", "01", 1},
        {"001b", "1a", 1}, // a later difference decides before the zeros do
        {"0", "00", 1},
        {"123456789012345678901234567890", "123456789012345678901234567891", -1},
        {"x99999999999999999999999999999999", "x100000000000000000000000000000000", -1},
        {"x00000000000000000000000000000007", "x8", -1},
        {"", "", 0},
        {"", "a", -1},
        {"a", "", 1},
        {"Ä", "ä", 0}, // case folding beyond ASCII
        {"ΣΊΣΥΦΟΣ", "σίσυφος", 0},
        {"a\xFF", "a\xFE", 1}, // invalid bytes compare by value, after every character
        {"a\xFF", "a😀", 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Sign(NaturalCompare(std::string_view(c.a), std::string_view(c.b))), c.expected)
            << c.a << " vs " << c.b;
        // Swapping the operands must flip the sign, so every row also checks antisymmetry.
        EXPECT_EQ(Sign(NaturalCompare(std::string_view(c.b), std::string_view(c.a))), -c.expected)
            << c.b << " vs " << c.a;
        if (IsValidUtf8(c.a) && IsValidUtf8(c.b)) {
            // Invalid UTF-8 turns into replacement characters in UTF-16, so rows with raw bytes
            // are left out here.
            EXPECT_EQ(Sign(NaturalCompare(Utf8ToUtf16(c.a), Utf8ToUtf16(c.b))), c.expected)
                << "UTF-16: " << c.a << " vs " << c.b;
        }
    }
}

TEST(NaturalCompare, SortsAnAudiobookFolder) {
    std::vector<std::string> names = {"第10集",  "第1集",  "第2集",    "第02集", "序章",
                                      "第100集", "Ending", "ending 2", "第9集"};
    // Expected: Latin names before Chinese by code point, then 第1集, 第02集, 第2集, because 1 < 2 and
    // equal values put more zeros first.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return NaturalCompare(std::string_view(a), std::string_view(b)) < 0;
    });
    const std::vector<std::string> expected = {"Ending", "ending 2", "序章",   "第1集",  "第02集",
                                               "第2集",  "第9集",    "第10集", "第100集"};
    EXPECT_EQ(names, expected);
}

TEST(NaturalCompare, Utf16SurrogatesAndLoneUnits) {
    const std::u16string emoji = u"a😀";
    const std::u16string lone{u'a', char16_t(0xD800)};
    EXPECT_EQ(NaturalCompare(emoji, emoji), 0);
    EXPECT_LT(NaturalCompare(lone, emoji), 0); // U+D800 sorts before U+1F600
}
