/*
 * One natural-order comparison template is instantiated for both UTF-16 and UTF-8 views. Each side
 * is decoded one code point at a time. Runs of ASCII digits compare by value, and everything else
 * compares by case-folded code point. Positions advance in code units, so digit runs are scanned
 * and compared on the raw units of either encoding. A difference in leading zeros is only
 * remembered, and is returned when the strings otherwise compare equal.
 */
#include "platform/NaturalCompare.h"

#include "platform/TextCodec.h"

#include <QChar>

namespace {

// Code points given to the bytes of invalid UTF-8, above every valid one.
constexpr char32_t INVALID_BYTE_BASE = 0x110000;

struct Unit {
    char32_t codePoint;
    size_t length; // code units taken
};

// A high surrogate followed by a low one becomes one code point over two units. Anything else,
// including a lone surrogate, stands as its own unit.
Unit Decode(std::u16string_view text, size_t pos) {
    const char32_t c = text[pos];
    if (c >= 0xD800 && c <= 0xDBFF && pos + 1 < text.size() && text[pos + 1] >= 0xDC00 &&
        text[pos + 1] <= 0xDFFF) {
        return {0x10000 + ((c - 0xD800) << 10) + (text[pos + 1] - 0xDC00), 2};
    }
    return {c, 1};
}

Unit Decode(std::string_view text, size_t pos) {
    const size_t length = Utf8SequenceLength(text, pos);
    const auto byte = [&](size_t i) { return char32_t(static_cast<unsigned char>(text[pos + i])); };
    switch (length) {
    case 1:
        return {byte(0), 1};
    case 2:
        return {((byte(0) & 0x1F) << 6) | (byte(1) & 0x3F), 2};
    case 3:
        return {((byte(0) & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F), 3};
    case 4:
        return {((byte(0) & 0x07) << 18) | ((byte(1) & 0x3F) << 12) | ((byte(2) & 0x3F) << 6) |
                    (byte(3) & 0x3F),
                4};
    default:
        // An invalid byte maps to 0x110000 plus the byte and takes one unit. Such values sort
        // after every valid code point and stay distinct from each other.
        return {INVALID_BYTE_BASE + byte(0), 1};
    }
}

bool IsDigit(char32_t c) {
    return c >= '0' && c <= '9';
}

char32_t Fold(char32_t c) {
    // Values for invalid bytes lie outside the code-point range, so they bypass case folding
    // unchanged.
    return c < INVALID_BYTE_BASE ? QChar::toCaseFolded(c) : c;
}

// A run of ASCII digits; digits are one code unit in both encodings.
struct DigitRun {
    size_t zeros = 0; // leading zeros
    size_t begin = 0; // first significant digit
    size_t end = 0;   // one past the run
};

template <typename View> DigitRun ScanDigits(View text, size_t pos) {
    DigitRun run;
    while (pos < text.size() && text[pos] == '0') {
        ++run.zeros;
        ++pos;
    }
    run.begin = pos;
    while (pos < text.size() && IsDigit(static_cast<char32_t>(text[pos]))) {
        ++pos;
    }
    run.end = pos;
    return run;
}

template <typename View> int Compare(View a, View b) {
    size_t i = 0, j = 0;
    int zerosTie = 0; // the first difference in leading zeros between equal numbers
    while (i < a.size() && j < b.size()) {
        const Unit ua = Decode(a, i);
        const Unit ub = Decode(b, j);
        if (IsDigit(ua.codePoint) && IsDigit(ub.codePoint)) {
            const DigitRun ra = ScanDigits(a, i);
            const DigitRun rb = ScanDigits(b, j);
            const size_t la = ra.end - ra.begin;
            const size_t lb = rb.end - rb.begin;
            // Only significant digits count here. A longer run is the larger number, and runs of
            // equal length compare digit by digit. For "file2" against "file10", the lengths are 1
            // and 2, so the result is -1 before any digit is read.
            if (la != lb) {
                return la < lb ? -1 : 1;
            }
            for (size_t k = 0; k < la; ++k) {
                if (a[ra.begin + k] != b[rb.begin + k]) {
                    return a[ra.begin + k] < b[rb.begin + k] ? -1 : 1;
                }
            }
            // For equal values, only the first run whose zeros differ counts, and the side with
            // more zeros sorts first. For "a01" against "a1", this stores -1, which is returned at
            // the end.
            if (zerosTie == 0 && ra.zeros != rb.zeros) {
                zerosTie = ra.zeros > rb.zeros ? -1 : 1;
            }
            i = ra.end;
            j = rb.end;
            continue;
        }
        const char32_t fa = Fold(ua.codePoint);
        const char32_t fb = Fold(ub.codePoint);
        if (fa != fb) {
            return fa < fb ? -1 : 1;
        }
        i += ua.length;
        j += ub.length;
    }
    // When one side runs out, the shorter one sorts first, and this outranks any zeros tie.
    if (i < a.size()) {
        return 1;
    }
    if (j < b.size()) {
        return -1;
    }
    return zerosTie;
}

} // namespace

int NaturalCompare(std::u16string_view a, std::u16string_view b) {
    return Compare(a, b);
}

int NaturalCompare(std::string_view a, std::string_view b) {
    return Compare(a, b);
}
