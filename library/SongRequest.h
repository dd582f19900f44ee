#pragma once
// The add/play record sent by address with WM_ADD_SONG and WM_PLAY_SONG_BY_ID. The sender
// clears it, fills it and sends it synchronously, so it may live on the sender's stack;
// the handler copies what it keeps.
#include <cstdint>

#include "platform/TextCodec.h"

struct SongRequest {
    char folderName[TEXT_BUFFER_BYTES]; // list to create when the library has none
    char songName[TEXT_BUFFER_BYTES];
    char url[TEXT_BUFFER_BYTES];
    char songId[TEXT_BUFFER_BYTES];     // for WM_PLAY_SONG_BY_ID: the id to look up
    int32_t hasId;                     // nonzero: keep songId; zero: make a new id
    int32_t saveNow;                   // nonzero: save the library right after adding
};
