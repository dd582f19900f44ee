#pragma once
// The player thread and the audio library's callbacks. The thread takes each play
// request, stops and frees the previous stream, opens the requested location and starts
// a local file; a network stream is started by its first download notification after it
// was created (or by the thread itself when its data all arrived during the creation).
//
// Threads, and what each touches (fields: PlayerState.h):
// - the UI thread calls StartPlayerThread once; afterwards it only hands requests over
//   (location.Write, then requestSemaphore->Release).
// - the player thread runs PlayerThreadProc; it alone creates, stops and frees streams.
// - a network stream's download thread runs OnDownload.
// - the audio library's sync thread runs OnSyncStart, OnSyncStall and OnSyncEnd.
// None of them touches a control or waits on the UI thread: they post WM_PLAYER_EVENT.
#include "audio/Bass.h"
#include "platform/WinTypes.h"

struct PlayerState;

// UI thread, once, after requestSemaphore exists: sets the main window that receives the
// events and starts the thread, which is never joined.
void StartPlayerThread(PlayerState& player, HWND mainWindow);
// The thread routine; never returns.
[[noreturn]] void PlayerThreadProc(PlayerState* player);

// The audio library's callbacks; user is the PlayerState.
void OnDownload(const void* buffer, DWORD length, void* user);
void OnSyncStart(HSYNC handle, DWORD channel, DWORD data, void* user);
void OnSyncStall(HSYNC handle, DWORD channel, DWORD data, void* user);
void OnSyncEnd(HSYNC handle, DWORD channel, DWORD data, void* user);

// Whether a location names a network stream: it starts with "http" or "www", ignoring the
// case of ASCII letters. Every other location is a local path.
bool IsNetworkLocation(const char* location);
