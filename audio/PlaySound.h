#pragma once
// The synchronous failure sound: plays a WAV file (16-bit PCM, mono or stereo, any rate)
// through the library's output at full volume, whatever the global stream volume.
#include "audio/Bass.h"

// Returns TRUE once the sound has played to its end, or FALSE at once when the file is
// missing or not a WAV file the library can play. Before BASS_Init (no output at all) it
// waits for the sound's duration instead, like a silent device. Blocks the calling thread:
// not from callbacks.
BOOL PlaySoundFile(const char* path);
