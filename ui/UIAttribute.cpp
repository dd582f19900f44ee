/*
 * Parses skin attribute text into integers, integer lists, colours and booleans. Integers come
 * from std::from_chars, with spaces allowed around each one and a leading plus sign accepted;
 * colours take exactly six or eight hex digits; booleans are case-insensitive keywords. Each
 * public parser writes its output only after the whole text has been accepted.
 */
#include "ui/UIAttribute.h"

#include <cctype>
#include <charconv>
#include <cstring>

namespace {

const char* SkipSpaces(const char* p) {
    // Only space, tab, carriage return and line feed count as spaces.
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') {
        ++p;
    }
    return p;
}

// Reads one integer at `p` and advances past it and the spaces after it.
bool ReadInt(const char*& p, int& value) {
    p = SkipSpaces(p);
    // std::from_chars rejects a leading '+', so it is stepped over here; '-' is left for
    // from_chars.
    if (*p == '+') {
        ++p;
    }
    const char* end = p + std::strlen(p);
    auto [next, error] = std::from_chars(p, end, value);
    // An out-of-range value makes from_chars report an error, so overflowing text fails instead of
    // wrapping.
    if (error != std::errc() || next == p) {
        return false;
    }
    p = SkipSpaces(next);
    return true;
}

// Reads `count` comma-separated integers that make up the whole text.
bool ReadIntList(const char* text, int* values, int count) {
    if (text == nullptr) {
        return false;
    }
    const char* p = text;
    // For count 4, "1, 2 ,3,4" passes because spaces after a number are consumed before the comma
    // check; "1,2,3" fails at the missing comma and "1,2,3,4,5" fails the final end check.
    for (int i = 0; i < count; ++i) {
        if (!ReadInt(p, values[i])) {
            return false;
        }
        if (i + 1 < count) {
            if (*p != ',') {
                return false;
            }
            ++p;
        }
    }
    return *p == '\0';
}

} // namespace

bool UIEqualNoCase(const char* a, const char* b) {
    if (a == nullptr || b == nullptr) {
        return false;
    }
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) {
            return false;
        }
    }
    // True only when both strings end together, so "true" does not match "trueish".
    return *a == *b;
}

bool ParseUIColor(const char* text, uint32_t& argb) {
    if (text == nullptr) {
        return false;
    }
    const char* p = SkipSpaces(text);
    if (*p == '#') {
        ++p;
    } else if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        p += 2;
    } else {
        return false;
    }
    const char* digits = p;
    while (std::isxdigit(static_cast<unsigned char>(*p))) {
        ++p;
    }
    const size_t length = static_cast<size_t>(p - digits);
    // Trailing spaces are allowed but any other character fails, and so do lengths other than 6 or
    // 8, such as "#FFF".
    if (*SkipSpaces(p) != '\0' || (length != 6 && length != 8)) {
        return false;
    }
    uint32_t value = 0;
    std::from_chars(digits, p, value, 16);
    // At most eight hex digits always fit in 32 bits; for example "#336699" gives 0xFF336699, with
    // the alpha forced to opaque.
    argb = length == 6 ? (0xFF000000u | value) : value;
    return true;
}

bool ParseUIInt(const char* text, int& value) {
    int parsed = 0;
    if (!ReadIntList(text, &parsed, 1)) {
        return false;
    }
    value = parsed;
    return true;
}

bool ParseUIBool(const char* text, bool& value) {
    // Null text is treated as empty and therefore fails.
    const char* p = text == nullptr ? "" : SkipSpaces(text);
    if (UIEqualNoCase(p, "true")) {
        value = true;
        return true;
    }
    if (UIEqualNoCase(p, "false")) {
        value = false;
        return true;
    }
    return false;
}

bool ParseUIRect(const char* text, RECT& rect) {
    int v[4];
    if (!ReadIntList(text, v, 4)) {
        return false;
    }
    rect = RECT{v[0], v[1], v[2], v[3]};
    return true;
}

bool ParseUISize(const char* text, SIZE& size) {
    int v[2];
    if (!ReadIntList(text, v, 2)) {
        return false;
    }
    size = SIZE{v[0], v[1]};
    return true;
}
