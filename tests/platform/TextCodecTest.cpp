/*
 * Checks the text helpers. These cover cutting UTF-8 to the byte limit without splitting a
 * character, copying into fixed buffers, and checking and repairing UTF-8. They also cover GB18030
 * conversion over all of Unicode, and UTF-8 to UTF-16 with replacement characters for bad input.
 */
#include "platform/TextCodec.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Builds a code point's UTF-8 through UTF-16. For U+1F600, c - 0x10000 is 0xF600, which gives the
// high unit 0xD83D and the low unit 0xDE00.
std::string Utf8(char32_t c) {
    return Utf16ToUtf8(c >= 0x10000 ? std::u16string{char16_t(0xD800 + ((c - 0x10000) >> 10)),
                                                     char16_t(0xDC00 + ((c - 0x10000) & 0x3FF))}
                                    : std::u16string{char16_t(c)});
}

} // namespace

TEST(TextCodec, CutTable) {
    const std::string a259(259, 'a');
    const struct {
        const char* what;
        std::string text;
        size_t expected; // bytes kept of 259
    } cases[] = {
        {"ASCII exact fit", a259, 259},
        {"ASCII one over", a259 + "b", 259},
        {"short", "abc", 3},
        {"empty", "", 0},
        {"3-byte char ends at the limit", std::string(256, 'a') + "书", 259},
        {"3-byte char straddles the limit by one", std::string(257, 'a') + "书", 257},
        {"3-byte char straddles the limit by two", std::string(258, 'a') + "书", 258},
        {"2-byte char straddles", std::string(258, 'a') + "é", 258},
        {"4-byte char straddles", std::string(256, 'a') + "😀", 256},
        {"4-byte char ends at the limit", std::string(255, 'a') + "😀", 259},
        {"all Chinese",
         [] {
             // 100 three-byte characters: 86 of them fit whole in 258 bytes, and the 87th would
             // end at byte 261.
             std::string s;
             for (int i = 0; i < 100; ++i)
                 s += "书";
             return s;
         }(),
         258},
        {"invalid bytes count one by one", std::string(258, 'a') + "\xFF\xFE", 259},
        {"stray continuation bytes", std::string(300, '\x80'), 259},
        {"truncated sequence at the limit", std::string(257, 'a') + "\xE4\xB9", 259},
        {"truncated sequence then a valid char",
         std::string(255, 'a') + "\xE4\xB9"
                                 "书",
         257},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string_view cut = Utf8Prefix(c.text);
        EXPECT_EQ(cut.size(), c.expected);
        EXPECT_EQ(cut, std::string_view(c.text).substr(0, c.expected));
        char buffer[TEXT_BUFFER_BYTES];
        std::memset(buffer, 'x', sizeof buffer);
        // CopyUtf8 must keep the same bytes as Utf8Prefix and end them with a zero; the 'x' fill
        // makes a missing terminator show in strlen.
        EXPECT_EQ(CopyUtf8(buffer, c.text), c.expected);
        EXPECT_EQ(std::strlen(buffer), c.expected);
        EXPECT_EQ(std::memcmp(buffer, c.text.data(), c.expected), 0);
        // A cut of valid text must stay valid; invalid input only has to be cut at the right
        // count.
        if (IsValidUtf8(c.text)) {
            EXPECT_TRUE(IsValidUtf8(cut));
        }
    }
}

TEST(TextCodec, CopyIntoSmallBuffers) {
    char one[1];
    // A one-byte buffer holds only the terminator. Four bytes hold 'a' and a zero, but not the
    // three-byte character after it.
    EXPECT_EQ(CopyUtf8(one, "abc"), 0u);
    EXPECT_EQ(one[0], '\0');
    char four[4];
    EXPECT_EQ(CopyUtf8(four, "a书"), 1u);
    EXPECT_STREQ(four, "a");
    // A null buffer of size zero copies nothing and returns 0.
    EXPECT_EQ(CopyUtf8(nullptr, 0, "abc"), 0u);
}

TEST(TextCodec, Utf8Validation) {
    const struct {
        std::string text;
        bool valid;
    } cases[] = {
        {"plain", true},
        {"书 😀 é", true},
        {"\xC0\x80", false},
        {"\xE0\x80\x80", false},
        {"\xED\xA0\x80", false},
        {"\xF4\x90\x80\x80", false},
        {"\xF5\x80\x80\x80", false},
        {"\x80", false},
        {"\xE4\xB9", false},
        {"\xEF\xBF\xBD", true},
        {std::string("a\0b", 3), true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsValidUtf8(c.text), c.valid) << c.text;
        // Sanitizing must give valid UTF-8 for every row and leave valid text unchanged.
        EXPECT_TRUE(IsValidUtf8(SanitizeUtf8(c.text)));
        if (c.valid) {
            EXPECT_EQ(SanitizeUtf8(c.text), c.text);
        }
    }
    // The bad byte becomes one U+FFFD, and so does each of the two bytes of the cut sequence.
    EXPECT_EQ(SanitizeUtf8("a\xFF"
                           "b\xE4\xB9"),
              "a\xEF\xBF\xBD"
              "b\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(TextCodec, Gb18030RoundTrip) {
    const struct {
        std::string utf8;
        std::string gb18030;
    } cases[] = {
        {"默认列表", "\xC4\xAC\xC8\xCF\xC1\xD0\xB1\xED"},
        {"abc <x/>", "abc <x/>"},
        {"€", "\xA2\xE3"},
        {"한", "\x83\x36\x84\x33"}, // Hangul: a four-byte GB18030 code (checked with Python)
        {"😀", "\x94\x39\xFC\x36"},  // outside the BMP: four bytes from 0x90308130
        {"\xEF\xBF\xBD", "\x84\x31\xA4\x37"},
    };
    for (const auto& c : cases) {
        std::string gb, back;
        EXPECT_TRUE(Utf8ToGb18030(c.utf8, gb));
        EXPECT_EQ(gb, c.gb18030) << c.utf8;
        EXPECT_TRUE(Gb18030ToUtf8(gb, back));
        EXPECT_EQ(back, c.utf8);
    }
}

TEST(TextCodec, EveryCodePointRoundTripsThroughGb18030ExceptGlibcsPrivateUseGaps) {
    // Static so the captureless lambda given as the fallback can record into it; it is cleared in
    // case the test runs again.
    static std::vector<char32_t> unmappable;
    unmappable.clear();
    std::string all;
    // Every code point from 1 up, except the surrogate range 0xD800..0xDFFF, which has no UTF-8
    // form.
    for (char32_t c = 1; c <= 0x10FFFF; ++c) {
        if (c < 0xD800 || c > 0xDFFF) {
            all += Utf8(c);
        }
    }
    std::string gb;
    // The conversion reports false when the callback was needed, and the callback records each
    // point that could not be mapped.
    EXPECT_FALSE(Utf8ToGb18030(all, gb, [](char32_t c) {
        unmappable.push_back(c);
        return std::string("?");
    }));
    ASSERT_EQ(unmappable.size(), 24u);
    for (char32_t c : unmappable) {
        EXPECT_TRUE(c >= 0xE000 && c <= 0xF8FF) << std::hex << unsigned(c);
    }

    std::string mappable;
    for (char32_t c = 1; c <= 0x10FFFF; ++c) {
        if ((c < 0xD800 || c > 0xDFFF) &&
            std::find(unmappable.begin(), unmappable.end(), c) == unmappable.end()) {
            mappable += Utf8(c);
        }
    }
    std::string back;
    // With those points removed, the whole range must convert both ways and come back byte for
    // byte.
    EXPECT_TRUE(Utf8ToGb18030(mappable, gb));
    EXPECT_TRUE(Gb18030ToUtf8(gb, back));
    EXPECT_TRUE(back == mappable);
}

TEST(TextCodec, InvalidInputBecomesReplacementCharacters) {
    std::string gb;
    // Invalid input still converts, with replacement characters, but the conversion returns false.
    EXPECT_FALSE(Utf8ToGb18030("a\xFF"
                               "b",
                               gb));
    EXPECT_EQ(gb, "a\x84\x31\xA4\x37"
                  "b");
    std::string utf8;
    EXPECT_FALSE(Gb18030ToUtf8("a\x80"
                               "b\xFF",
                               utf8));
    EXPECT_EQ(utf8, "a\xEF\xBF\xBD"
                    "b\xEF\xBF\xBD");
    EXPECT_FALSE(Gb18030ToUtf8("ab\x81", utf8)); // cut short at the end
    EXPECT_EQ(utf8, "ab\xEF\xBF\xBD");
    // Empty input converts with true and clears the earlier output.
    EXPECT_TRUE(Gb18030ToUtf8("", utf8));
    EXPECT_EQ(utf8, "");
}

TEST(TextCodec, Utf16) {
    EXPECT_EQ(Utf8ToUtf16("a书😀"), u"a书😀");
    EXPECT_EQ(Utf16ToUtf8(u"a书😀"), "a书😀");
    EXPECT_EQ(Utf8ToUtf16("a\xFF"), u"a\uFFFD");
    // A lone surrogate becomes U+FFFD, whether it is a high or a low unit.
    EXPECT_EQ(Utf16ToUtf8(std::u16string{u'a', char16_t(0xD800), u'b'}), "a\xEF\xBF\xBD"
                                                                         "b");
    EXPECT_EQ(Utf16ToUtf8(std::u16string{char16_t(0xDC00)}), "\xEF\xBF\xBD");
}
