#pragma once
// GUIDs in the manner of CoCreateGuid, printed the way the program stores song ids.
//
// Threads: any thread.
#include <cstdint>
#include <string>

struct Guid {
    uint32_t Data1 = 0;
    uint16_t Data2 = 0;
    uint16_t Data3 = 0;
    uint8_t Data4[8] = {};
};

// A random (version 4, RFC 4122 variant) GUID from 16 bytes of the kernel's random source.
// False, with the GUID left as it was, when the kernel gives no random bytes.
bool CreateGuid(Guid& guid);

// "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X" of Data1, Data2, Data3 and the eight
// Data4 bytes: 36 characters of upper-case hexadecimal digits and hyphens, no braces.
std::string FormatGuid(const Guid& guid);

// A fresh GUID in that form, or "" when none could be made.
std::string NewGuidString();
