/*
 * Makes random version-4 GUIDs from 16 bytes of the kernel's random source and prints them as
 * 36-character upper-case hex strings; NewGuidString joins the two and gives "" when no random
 * bytes could be had.
 */
#include "platform/Guid.h"

#include <cerrno>
#include <cstdio>
#include <sys/random.h>

bool CreateGuid(Guid& guid) {
    uint8_t bytes[16];
    size_t filled = 0;
    // getrandom may fill fewer bytes than asked or be interrupted by a signal, so it is called
    // again for the rest until all 16 are filled; any other error gives up.
    while (filled < sizeof bytes) {
        const ssize_t got = getrandom(bytes + filled, sizeof bytes - filled, 0);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        filled += static_cast<size_t>(got);
    }
    Guid result;
    // Bytes 0 to 3 become Data1 with the first byte most significant, so the printed text shows
    // the bytes in order.
    result.Data1 =
        (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | bytes[3];
    result.Data2 = static_cast<uint16_t>((bytes[4] << 8) | bytes[5]);
    // Version 4 in the top four bits of Data3, variant 10 in the top two bits of Data4[0].
    result.Data3 = static_cast<uint16_t>((((bytes[6] & 0x0F) | 0x40) << 8) | bytes[7]);
    result.Data4[0] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);
    for (int i = 1; i < 8; ++i) {
        result.Data4[i] = bytes[8 + i];
    }
    // The caller's GUID is written only here, after all bytes were filled, so a failure leaves it
    // as it was.
    guid = result;
    return true;
}

std::string FormatGuid(const Guid& guid) {
    char text[40];
    std::snprintf(text, sizeof text, "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", unsigned(guid.Data1),
                  unsigned(guid.Data2), unsigned(guid.Data3), guid.Data4[0], guid.Data4[1], guid.Data4[2],
                  guid.Data4[3], guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
    return text;
}

std::string NewGuidString() {
    Guid guid;
    return CreateGuid(guid) ? FormatGuid(guid) : std::string();
}
