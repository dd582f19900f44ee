#include "platform/LocationSlot.h"

#include <cstring>

bool LocationSlot::Write(std::string_view value) {
    value = value.substr(0, value.find('\0'));
    std::lock_guard lock(mutex);
    refused = value.size() > TEXT_MAX_BYTES;
    const size_t length = refused ? 0 : value.size();
    // An empty view may have no data at all, which memcpy must not be given.
    if (length > 0) {
        std::memcpy(text, value.data(), length);
    }
    text[length] = '\0';
    return !refused;
}

void LocationSlot::Clear() {
    Write({});
}

bool LocationSlot::Read(char (&buffer)[TEXT_BUFFER_BYTES]) const {
    std::lock_guard lock(mutex);
    std::memcpy(buffer, text, sizeof text);
    return !refused;
}
