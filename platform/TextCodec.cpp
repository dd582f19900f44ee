/*
 * Validates, repairs and cuts UTF-8 using one strict decoder, Utf8SequenceLength, which every
 * other function here relies on. The GB18030 conversions wrap iconv in a Converter that lives for
 * one call. When iconv stops, the caller writes a substitute for the offending input, skips past
 * it and resumes on the same descriptor. The UTF-16 conversions are done by hand with surrogate
 * arithmetic.
 */
#include "platform/TextCodec.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iconv.h>

namespace {

constexpr char32_t REPLACEMENT = 0xFFFD;

// Encodes one code point as 1 to 4 bytes, chosen by its range. The callers here pass only decoded
// code points or U+FFFD.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Decodes the well-formed sequence of the given length at text[pos].
char32_t DecodeUtf8(std::string_view text, size_t pos, size_t length) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[pos + i]); };
    switch (length) {
    case 1:
        return byte(0);
    case 2:
        return (char32_t(byte(0) & 0x1F) << 6) | (byte(1) & 0x3F);
    case 3:
        return (char32_t(byte(0) & 0x0F) << 12) | (char32_t(byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
    default:
        return (char32_t(byte(0) & 0x07) << 18) | (char32_t(byte(1) & 0x3F) << 12) |
               (char32_t(byte(2) & 0x3F) << 6) | (byte(3) & 0x3F);
    }
}

// One iconv conversion descriptor for the length of a call.
class Converter {
public:
    // iconv_open reports failure as (iconv_t)-1, which Ok tests and which the destructor never
    // closes.
    Converter(const char* to, const char* from) : cd(iconv_open(to, from)) {}
    ~Converter() {
        if (Ok()) {
            iconv_close(cd);
        }
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool Ok() const { return cd != reinterpret_cast<iconv_t>(-1); }

    // Converts as much of the input as it can, appending to out. Returns 0 when all of it
    // was converted, else the errno that stopped it (EILSEQ or EINVAL) with `input`
    // advanced to the offending bytes.
    int Convert(std::string_view& input, std::string& out) {
        char* in = const_cast<char*>(input.data());
        size_t inLeft = input.size();
        int stop = 0;
        while (inLeft > 0) {
            const size_t used = out.size();
            // Each pass adds output room of twice the remaining input plus 16. E2BIG only means
            // that room filled up, so the loop grows the string and goes on.
            const size_t room = inLeft * 2 + 16;
            out.resize(used + room);
            char* outPtr = out.data() + used;
            size_t outLeft = room;
            const size_t result = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
            // Trims the string back to the bytes iconv actually wrote.
            out.resize(static_cast<size_t>(outPtr - out.data()));
            if (result == static_cast<size_t>(-1) && errno != E2BIG) {
                stop = errno;
                break;
            }
        }
        input = std::string_view(in, inLeft);
        return stop;
    }

private:
    iconv_t cd;
};

} // namespace

size_t Utf8SequenceLength(std::string_view text, size_t pos) {
    if (pos >= text.size()) {
        return 0;
    }
    const auto at = [&](size_t i) -> unsigned { return static_cast<unsigned char>(text[pos + i]); };
    const unsigned lead = at(0);
    if (lead < 0x80) {
        return 1;
    }
    size_t length;
    unsigned low = 0x80, high = 0xBF; // allowed range of the second byte
    // Leads C0 and C1 could only start overlong two-byte forms, and leads F5 and above only values
    // past U+10FFFF. Both therefore fall to the final else.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) {
            low = 0xA0; // no overlong forms
        } else if (lead == 0xED) {
            high = 0x9F; // no surrogates
        }
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) {
            low = 0x90;
        } else if (lead == 0xF4) {
            high = 0x8F; // nothing past U+10FFFF
        }
    } else {
        return 0;
    }
    // A sequence cut short by the end of the text is rejected before any of its bytes is read.
    if (text.size() - pos < length) {
        return 0;
    }
    if (at(1) < low || at(1) > high) {
        return 0;
    }
    // Bytes after the second only need the 10xxxxxx continuation pattern, because the second
    // byte's range already ruled out every bad value.
    for (size_t i = 2; i < length; ++i) {
        if ((at(i) & 0xC0) != 0x80) {
            return 0;
        }
    }
    return length;
}

bool IsValidUtf8(std::string_view text) {
    size_t pos = 0;
    while (pos < text.size()) {
        // ASCII runs are by far the most common (all of the markup); step over them eight
        // bytes at a time without the full check.
        uint64_t word;
        // memcpy reads the eight bytes with no alignment requirement. A set top bit in any of them
        // ends the fast path.
        while (pos + sizeof word <= text.size() &&
               (std::memcpy(&word, text.data() + pos, sizeof word), (word & 0x8080808080808080ULL) == 0)) {
            pos += sizeof word;
        }
        if (pos >= text.size()) {
            break;
        }
        // This handles a lone ASCII byte that sits before a non-ASCII byte, or in the final
        // partial word.
        if (static_cast<unsigned char>(text[pos]) < 0x80) {
            ++pos;
            continue;
        }
        const size_t length = Utf8SequenceLength(text, pos);
        if (length == 0) {
            return false;
        }
        pos += length;
    }
    return true;
}

std::string SanitizeUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t length = Utf8SequenceLength(text, pos);
        // Each bad byte gets its own three-byte U+FFFD, so "E2 82" at the end of the text becomes
        // two replacements.
        if (length == 0) {
            AppendUtf8(out, REPLACEMENT);
            ++pos;
        } else {
            out.append(text.substr(pos, length));
            pos += length;
        }
    }
    return out;
}

std::string_view Utf8Prefix(std::string_view text, size_t maxBytes) {
    if (text.size() <= maxBytes) {
        return text;
    }
    size_t pos = 0;
    while (pos < maxBytes) {
        // A bad byte counts as one byte. With "aé" (61 C3 A9) and maxBytes 2, the "a" fits, but
        // "é" would end at byte 3, so the prefix is "a".
        const size_t length = std::max<size_t>(1, Utf8SequenceLength(text, pos));
        if (pos + length > maxBytes) {
            break;
        }
        pos += length;
    }
    return text.substr(0, pos);
}

size_t CopyUtf8(char* buffer, size_t bufferSize, std::string_view text) {
    // A null or zero-sized buffer is left untouched. Otherwise one byte is kept back for the
    // terminating zero.
    if (!buffer || bufferSize == 0) {
        return 0;
    }
    const std::string_view prefix = Utf8Prefix(text, bufferSize - 1);
    std::memcpy(buffer, prefix.data(), prefix.size());
    buffer[prefix.size()] = '\0';
    return prefix.size();
}

bool Utf8ToGb18030(std::string_view utf8, std::string& gb18030, UnmappableFn unmappable) {
    gb18030.clear();
    Converter converter("GB18030", "UTF-8");
    if (!converter.Ok()) {
        return false;
    }
    bool clean = true;
    std::string sanitized;
    // Because invalid UTF-8 is repaired first, iconv can only stop at characters that GB18030 has
    // no code for.
    if (!IsValidUtf8(utf8)) {
        sanitized = SanitizeUtf8(utf8);
        utf8 = sanitized;
        clean = false;
    }
    gb18030.reserve(utf8.size() + utf8.size() / 2 + 16);
    std::string_view input = utf8;
    while (!input.empty()) {
        if (converter.Convert(input, gb18030) == 0) {
            break;
        }
        // The input is well-formed, so iconv stopped at a character it cannot map.
        clean = false;
        // Convert left the input at the character it could not map. The whole sequence is replaced
        // and skipped, and the max guards against a zero length.
        const size_t length = std::max<size_t>(1, Utf8SequenceLength(input, 0));
        gb18030 += unmappable ? unmappable(DecodeUtf8(input, 0, length)) : std::string("?");
        input.remove_prefix(std::min(length, input.size()));
    }
    return clean;
}

bool Gb18030ToUtf8(std::string_view gb18030, std::string& utf8) {
    utf8.clear();
    Converter converter("UTF-8", "GB18030");
    if (!converter.Ok()) {
        return false;
    }
    bool clean = true;
    utf8.reserve(gb18030.size() + gb18030.size() / 2 + 16);
    std::string_view input = gb18030;
    while (!input.empty()) {
        if (converter.Convert(input, utf8) == 0) {
            break;
        }
        // An invalid byte, or a sequence cut short by the end of the input: one U+FFFD
        // for its first byte, then go on from the next.
        clean = false;
        AppendUtf8(utf8, REPLACEMENT);
        input.remove_prefix(1);
    }
    return clean;
}

std::u16string Utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    size_t pos = 0;
    while (pos < utf8.size()) {
        const size_t length = Utf8SequenceLength(utf8, pos);
        // An invalid byte decodes to U+FFFD and advances one byte.
        const char32_t c = length ? DecodeUtf8(utf8, pos, length) : REPLACEMENT;
        pos += length ? length : 1;
        // Beyond the BMP a surrogate pair is written. U+1F600 minus 0x10000 is 0xF600, which gives
        // D83D (0xF600 >> 10 = 0x3D) and DE00 (0xF600 & 0x3FF = 0x200).
        if (c >= 0x10000) {
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
    std::string out;
    // Three bytes per unit is enough: a lone unit takes at most three bytes, and a pair takes four
    // bytes for two units.
    out.reserve(utf16.size() * 3);
    for (size_t i = 0; i < utf16.size(); ++i) {
        char32_t c = utf16[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = REPLACEMENT;
        }
        AppendUtf8(out, c);
    }
    return out;
}
