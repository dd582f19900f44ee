#include "player/PlayerThread.h"

#include <strings.h>
#include <thread>

#include "audio/PlaySound.h"
#include "platform/Paths.h"
#include "player/PlayerState.h"
#include "windows/WindowProtocol.h"

namespace {

// Played to its end before a failed request is reported; installed beside the program.
constexpr const char* FAILURE_SOUND = "Res/Wav/PlayNext.wav";

// The audio library's 64-bit byte counts in the 32-bit fields: its error value (-1) is
// "unknown" (0), and a size past 4 GiB keeps the largest value.
uint32_t ByteCount(QWORD bytes) {
    if (bytes == static_cast<QWORD>(-1)) {
        return 0;
    }
    return bytes > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(bytes);
}

// Whole seconds, the fraction dropped; an error result (negative) is "unknown" (0).
uint32_t WholeSeconds(double seconds) {
    if (!(seconds > 0)) {
        return 0;
    }
    return seconds >= UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(seconds);
}

// Size and length of the current stream, as far as the audio library knows them now.
void TakeLength(PlayerState& player, HSTREAM stream) {
    player.totalBytes = ByteCount(BASS_StreamGetFilePosition(stream, BASS_FILEPOS_END));
    const QWORD lengthBytes = BASS_ChannelGetLength(stream, BASS_POS_BYTE);
    player.lengthSeconds = lengthBytes == static_cast<QWORD>(-1)
                               ? 0
                               : WholeSeconds(BASS_ChannelBytes2Seconds(stream, lengthBytes));
}

void SetSyncsAndPlay(PlayerState& player, HSTREAM stream) {
    BASS_ChannelSetSync(stream, BASS_SYNC_POS, 0, OnSyncStart, &player);
    BASS_ChannelSetSync(stream, BASS_SYNC_STALL, 0, OnSyncStall, &player);
    BASS_ChannelSetSync(stream, BASS_SYNC_END | BASS_SYNC_ONETIME, 0, OnSyncEnd, &player);
    BASS_ChannelPlay(stream, FALSE);
}

// Called from the download thread, and from the player thread when no notification is
// coming any more. Both may get here at once; the length may be taken twice (the same
// values), but the syncs are set and playback started only once, so a short stream
// neither starts twice nor reports its start and end twice.
void StartNetworkStream(PlayerState& player) {
    const HSTREAM stream = player.stream;
    TakeLength(player, stream);
    player.PostToMainWindow(PLAYER_EVENT_LENGTH, player.lengthSeconds);
    if (player.streamStarted.exchange(1) == 0) {
        SetSyncsAndPlay(player, stream);
    }
}

// Whether the whole file arrived while the creation call ran, so that no download
// notification will start the stream. A size the server did not announce reads as what
// has arrived, which also counts as all of it.
bool AllDataArrived(const PlayerState& player, HSTREAM stream) {
    const uint32_t downloaded = player.downloadedBytes;
    return downloaded > 0 && downloaded >= ByteCount(BASS_StreamGetFilePosition(stream, BASS_FILEPOS_END));
}

void StartLocalFile(PlayerState& player, HSTREAM stream) {
    TakeLength(player, stream);
    player.downloadedBytes = player.totalBytes.load();
    player.streamStarted = 1;
    player.PostToMainWindow(PLAYER_EVENT_LENGTH, player.lengthSeconds);
    player.PostToMainWindow(PLAYER_EVENT_DOWNLOADED, player.totalBytes);
    SetSyncsAndPlay(player, stream);
}

void ReportOpenFailed(PlayerState& player) {
    PlaySoundFile((GetInstancePath() + FAILURE_SOUND).c_str());
    player.PostToMainWindow(PLAYER_EVENT_OPEN_FAILED);
}

void TakeRequest(PlayerState& player) {
    // The previous stream goes first, before the counters are reset: once it is freed none
    // of its callbacks can add its bytes to the new request's.
    player.streamReady = 0;
    const HSTREAM previous = player.stream.exchange(0);
    BASS_ChannelStop(previous);
    BASS_StreamFree(previous);
    player.downloadedBytes = 0;
    player.totalBytes = 0;
    player.lengthSeconds = 0;
    player.isUrl = 0;
    player.streamStarted = 0;
    player.PostToMainWindow(PLAYER_EVENT_STOPPED);

    char location[TEXT_BUFFER_BYTES];
    // A location too long for the buffer was refused whole: it fails like a missing file
    // rather than open whatever its first 259 bytes happen to name.
    const bool fits = player.location.Read(location);
    player.isUrl = IsNetworkLocation(location);
    HSTREAM stream = 0;
    if (fits && player.isUrl) {
        stream = BASS_StreamCreateURL(location, 0, BASS_STREAM_AUTOFREE, OnDownload, &player);
    } else if (fits) {
        stream = BASS_StreamCreateFile(FALSE, location, 0, 0, 0);
    }
    if (stream == 0) {
        ReportOpenFailed(player);
        return;
    }
    player.stream = stream;
    player.streamReady = 1;
    if (!player.isUrl) {
        StartLocalFile(player, stream);
    } else if (player.lengthSeconds == 0 && AllDataArrived(player, stream)) {
        StartNetworkStream(player);
    }
}

PlayerState& Player(void* user) {
    return *static_cast<PlayerState*>(user);
}

void ReportSync(void* user, LPARAM code) {
    Player(user).PostToMainWindow(code);
    Player(user).PostToTrayMenu(code);
}

} // namespace

void StartPlayerThread(PlayerState& player, HWND mainWindow) {
    player.mainWindow = mainWindow;
    std::thread thread(PlayerThreadProc, &player);
    player.playerThread = thread.native_handle();
    thread.detach();
}

void PlayerThreadProc(PlayerState* player) {
    for (;;) {
        player->requestSemaphore->Wait(Semaphore::INFINITE_WAIT);
        TakeRequest(*player);
    }
}

void OnDownload(const void*, DWORD length, void* user) {
    PlayerState& player = Player(user);
    player.downloadedBytes += length;
    // Until the creation call has returned, `stream` is not set yet.
    if (!player.streamReady) {
        return;
    }
    if (player.lengthSeconds == 0) {
        StartNetworkStream(player);
    }
    player.PostToMainWindow(PLAYER_EVENT_DOWNLOADED, player.downloadedBytes);
}

void OnSyncStart(HSYNC, DWORD, DWORD, void* user) {
    ReportSync(user, PLAYER_EVENT_PLAYING);
}

void OnSyncStall(HSYNC, DWORD, DWORD data, void* user) {
    if (data == 0) {
        ReportSync(user, PLAYER_EVENT_PAUSED);
    } else if (data == 1) {
        ReportSync(user, PLAYER_EVENT_PLAYING);
    }
}

void OnSyncEnd(HSYNC, DWORD, DWORD, void* user) {
    ReportSync(user, PLAYER_EVENT_ENDED);
}

bool IsNetworkLocation(const char* location) {
    return strncasecmp(location, "http", 4) == 0 || strncasecmp(location, "www", 3) == 0;
}
