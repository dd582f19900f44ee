#pragma once
// The play request's location: a local path or a URL in UTF-8, at most TEXT_MAX_BYTES
// bytes, handed from the UI thread (the only writer) to the player thread (the only
// reader). A reader always gets one written text whole, never half of an older one and
// half of a newer one; the newest write wins.
//
// A location that does not fit is refused whole rather than cut: the cut text could name
// another file. The slot then holds the refusal, so that the request still reaches the
// player thread and fails there like any location that cannot be opened.
//
// Threads: Write and Clear on the UI thread, Read on the player thread; each may run while
// the other does. Neither blocks for longer than a copy of the buffer.
#include <mutex>
#include <string_view>

#include "platform/TextCodec.h"

class LocationSlot {
public:
    // Stores the text (up to its first zero byte). False when it is longer than
    // TEXT_MAX_BYTES: the slot is then refused and Read reports it.
    bool Write(std::string_view text);
    // Back to the empty location.
    void Clear();
    // Copies the location into buffer, terminated. False when the last Write was refused;
    // buffer is then empty.
    bool Read(char (&buffer)[TEXT_BUFFER_BYTES]) const;

private:
    mutable std::mutex mutex;
    char text[TEXT_BUFFER_BYTES] = {}; // guarded by mutex
    bool refused = false;              // guarded by mutex
};
