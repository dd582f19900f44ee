#pragma once
// Text conversions at the program's boundaries. The program holds UTF-8; the library data
// file holds GB18030; the natural comparison and the browser use UTF-16.
//
// Threads: every function may be called from any thread.
//
// Invalid input never stops a conversion: an invalid UTF-8 or GB18030 sequence becomes
// U+FFFD and the conversion goes on with the next byte. The functions that can meet one
// say so in their result.
#include <cstddef>
#include <string>
#include <string_view>

// Every name, id, location and path of the program fits a buffer of this many bytes:
// at most TEXT_MAX_BYTES of text and a terminating zero.
constexpr size_t TEXT_BUFFER_BYTES = 260;
constexpr size_t TEXT_MAX_BYTES = TEXT_BUFFER_BYTES - 1;

// Length of the well-formed UTF-8 sequence that starts text[pos] (1 to 4), or 0 when the
// bytes there are not one (stray continuation byte, overlong form, surrogate, a code point
// past U+10FFFF, or a sequence cut short).
size_t Utf8SequenceLength(std::string_view text, size_t pos);
bool IsValidUtf8(std::string_view text);
// The text with every invalid sequence replaced by U+FFFD, one per offending byte.
std::string SanitizeUtf8(std::string_view text);

// The longest prefix of text of at most maxBytes bytes that does not end inside a UTF-8
// character. Each byte of an invalid sequence counts as a character of its own, so invalid
// text is cut at any of its bad bytes but never inside a valid character next to them.
std::string_view Utf8Prefix(std::string_view text, size_t maxBytes = TEXT_MAX_BYTES);
// Copies that prefix of text into a buffer of bufferSize bytes (bufferSize - 1 bytes of
// text at most) and terminates it. Returns the number of text bytes copied.
size_t CopyUtf8(char* buffer, size_t bufferSize, std::string_view text);
template <size_t N> size_t CopyUtf8(char (&buffer)[N], std::string_view text) {
    return CopyUtf8(buffer, N, text);
}

// UTF-8 to GB18030 through the C library's iconv. Invalid UTF-8 becomes U+FFFD. glibc's
// GB18030 covers all of Unicode except 24 private-use code points (U+E78D..U+E796,
// U+E816 and others that GB18030-2005 gave to standard characters); each such character is
// written as the ASCII text that `unmappable` returns for its code point, or as "?" without
// it. Returns false when the input held invalid UTF-8 or an unmappable character (the output
// is complete all the same) or when iconv is not available (the output is then empty).
using UnmappableFn = std::string (*)(char32_t codePoint);
bool Utf8ToGb18030(std::string_view utf8, std::string& gb18030, UnmappableFn unmappable = nullptr);
// GB18030 to UTF-8. Returns false when the input held invalid sequences (each became
// U+FFFD) or iconv is not available (the output is then empty).
bool Gb18030ToUtf8(std::string_view gb18030, std::string& utf8);

// UTF-8 <-> UTF-16. Invalid UTF-8 and unpaired surrogates become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);
