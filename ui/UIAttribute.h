#pragma once
// Parsing of layout-file attribute values. Every parser returns false and leaves its
// output untouched when the text is malformed, so a bad value in a skin is ignored
// instead of turning into a surprising size or colour.
#include <cstdint>

#include "platform/WinTypes.h"

// "#AARRGGBB", "#RRGGBB" (opaque) or "0xAARRGGBB" into 0xAARRGGBB.
bool ParseUIColor(const char* text, uint32_t& argb);
// A decimal integer, optionally signed, with surrounding spaces allowed.
bool ParseUIInt(const char* text, int& value);
// "true" or "false", in any letter case.
bool ParseUIBool(const char* text, bool& value);
// "l,t,r,b" and "cx,cy": exactly four or two integers.
bool ParseUIRect(const char* text, RECT& rect);
bool ParseUISize(const char* text, SIZE& size);
// Case-insensitive comparison of attribute names and keywords.
bool UIEqualNoCase(const char* a, const char* b);
