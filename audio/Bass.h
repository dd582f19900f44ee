#pragma once
// The audio library's public operations: streams from MP3 files and network locations,
// their transport and position, syncs, the download callback and the global stream
// volume. Every operation reports failure by its result (0, FALSE or -1) and never throws.
//
// Byte counts and positions are in the stream's decoded PCM: 16-bit stereo at the
// stream's own sample rate (mono sources are played as stereo), 4 bytes per sample frame,
// so byte and second conversions are exact. The mixer converts each stream to the
// output's rate.
//
// Threads: every operation may be called from any thread, including the library's own
// callback threads (syncs and download callbacks), unless its comment says otherwise.
// Callbacks run on the library's threads, never on the caller's and never on the output
// device's thread.
#include <cstdint>

// The same aliases as the platform layer's, so both headers can meet in one file.
using DWORD = uint32_t;
using BOOL = int;
using QWORD = uint64_t;
using HSTREAM = DWORD;
using HSYNC = DWORD;

// Called for each block of a network stream's data as it arrives, on the stream's
// download thread; also while BASS_StreamCreateURL still runs.
typedef void DOWNLOADPROC(const void* buffer, DWORD length, void* user);
// Called when a sync's event occurs, on the library's sync thread.
typedef void SYNCPROC(HSYNC handle, DWORD channel, DWORD data, void* user);

constexpr DWORD BASS_CONFIG_GVOL_STREAM = 5; // global stream volume, 0 (silent) to 10000 (full)

constexpr DWORD BASS_STREAM_AUTOFREE = 0x40000; // free the stream when it ends or is stopped

constexpr DWORD BASS_POS_BYTE = 0;
constexpr DWORD BASS_FILEPOS_END = 2; // size of the file in bytes

constexpr DWORD BASS_SYNC_POS = 0;              // param: byte position
constexpr DWORD BASS_SYNC_END = 2;              // the stream has played to its end
constexpr DWORD BASS_SYNC_STALL = 6;            // data 0: playback stalled; 1: it resumed
constexpr DWORD BASS_SYNC_ONETIME = 0x80000000; // combined with a type: remove after firing once

constexpr DWORD BASS_ACTIVE_STOPPED = 0;
constexpr DWORD BASS_ACTIVE_PLAYING = 1;
constexpr DWORD BASS_ACTIVE_STALLED = 2;
constexpr DWORD BASS_ACTIVE_PAUSED = 3;

// Starts the library on an output device: -1 is the default device; freq is the
// output's sample rate in Hz; flags, win and dsguid are not used. When no device can be
// opened, a silent output keeps real-time pace instead, so streams still advance and end.
// FALSE when already started or when the arguments are invalid. Not from callbacks.
BOOL BASS_Init(int device, DWORD freq, DWORD flags, void* win, const void* dsguid);

// BASS_CONFIG_GVOL_STREAM: value 0 to 10000, a linear gain applied to every stream from
// the next output block on. Works before BASS_Init. FALSE for other options or values.
BOOL BASS_SetConfig(DWORD option, DWORD value);

// Opens an MP3 stream from a file (mem FALSE: file is a UTF-8 path; offset and length
// select part of it, length 0 meaning to its end) or from memory (mem TRUE: file points at
// length bytes, of which the first offset are skipped; they must stay valid until the
// stream is freed). flags may hold BASS_STREAM_AUTOFREE. Returns 0 when the data is not
// decodable MPEG audio, the file cannot be read or the library is not started. Returns
// quickly: nothing is decoded beyond the first frames.
HSTREAM BASS_StreamCreateFile(BOOL mem, const void* file, QWORD offset, QWORD length, DWORD flags);

// Opens an MP3 stream from an http, https or scheme-less ("www...") location, starting
// offset bytes into the resource. Blocks the calling thread until the format is known, at
// most for the connect and stall time-outs together (30 s); 0 on failure: refused, HTTP
// error, not audio, time-out. The download then goes on in the background. proc (may be
// null) receives every block of data, each before the stream can play it. Not from
// callbacks.
HSTREAM BASS_StreamCreateURL(const char* url, DWORD offset, DWORD flags, DOWNLOADPROC* proc, void* user);

// BASS_FILEPOS_END: the file's size in bytes; for a network stream the announced size,
// or the bytes received so far while the size is unknown. -1 on failure.
QWORD BASS_StreamGetFilePosition(DWORD handle, DWORD mode);

// Stops and frees the stream and its threads; after it returns no callback of the stream
// starts any more. A callback may free its own stream. FALSE for an unknown handle.
BOOL BASS_StreamFree(HSTREAM handle);

// Length in bytes (BASS_POS_BYTE). Exact for files with a Xing/LAME header and for small
// files; otherwise estimated from the size and the bitrate. -1 on failure.
QWORD BASS_ChannelGetLength(DWORD handle, DWORD mode);
// Playing position in bytes (BASS_POS_BYTE). -1 on failure.
QWORD BASS_ChannelGetPosition(DWORD handle, DWORD mode);
// Moves the playing position (BASS_POS_BYTE; rounded down to a whole sample frame). Returns
// at once; a network stream whose data has not arrived there stalls until it does.
// FALSE beyond the end or on failure.
BOOL BASS_ChannelSetPosition(DWORD handle, QWORD pos, DWORD mode);
// Exact conversions at the stream's own rate; -1 (or (QWORD)-1) for an unknown handle.
double BASS_ChannelBytes2Seconds(DWORD handle, QWORD pos);
QWORD BASS_ChannelSeconds2Bytes(DWORD handle, double pos);

// Adds a sync (BASS_SYNC_POS, BASS_SYNC_END or BASS_SYNC_STALL, optionally with
// BASS_SYNC_ONETIME); param is the byte position for BASS_SYNC_POS and ignored otherwise.
// Returns the sync's handle, or 0.
HSYNC BASS_ChannelSetSync(DWORD handle, DWORD type, QWORD param, SYNCPROC* proc, void* user);

// Starts or resumes playback from the current position, or from the beginning when restart
// is TRUE or the stream has played to its end. TRUE when the stream plays afterwards.
BOOL BASS_ChannelPlay(DWORD handle, BOOL restart);
// Pauses a playing or stalled stream; FALSE when it was not playing.
BOOL BASS_ChannelPause(DWORD handle);
// Stops playback and keeps the position; frees the stream when it has BASS_STREAM_AUTOFREE.
BOOL BASS_ChannelStop(DWORD handle);
// BASS_ACTIVE_STOPPED (also for an ended stream or an unknown handle), _PLAYING,
// _STALLED (playing but waiting for data) or _PAUSED.
DWORD BASS_ChannelIsActive(DWORD handle);
